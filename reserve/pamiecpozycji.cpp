// The receipt-item memory hook.  The memory itself (its records, its
// switch-on and its test dump) belongs to the fiscal test facilities; while
// it is switched off, or the register is not Hungarian, the hook does
// nothing.
#include "reserve/pamiecpozycji.h"

#include "link/rodzaje.h"

uint8_t PassReceiptItemsThroughMemory = 0;

void ZapisaniePozycjiDoPamieciDlaKasWegierskich(const char* liniaPozycji) {
  if (liniaPozycji == nullptr) return;
  if (!PassReceiptItemsThroughMemory || !KasaWegierska()) return;
  // Nothing collects the item yet: the callers expect no result and no
  // error, so an item that reaches this point is simply not kept.
}
