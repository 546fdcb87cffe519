// RdSales: the sales buffer of a register, page by page, appended to the
// output file (over TervoSTX through the temporary and flag files).
#include "frame/bledy.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "programs/program.h"
#include "programs/sales/sprzedaz.h"

namespace {
constexpr uint8_t BladParametruPozaZakresem = 208;
}  // namespace

void Praca_RdSales() {
  if (NumerBledu) return;
  uint8_t tryb = TrybSprzedazyA2h;
  if (TypProtokoluTransmisji == ProtokolTervoSTX)
    tryb = TrybSprzedazySTX;
  else if (KasaObslugujacaSekwencjeA1h())
    tryb = TrybSprzedazyA1h14;
  uint8_t licznik = 0;
  OdbierzDaneOSprzedazach(0, tryb, &licznik);
  // A register that knows A1h but not its long pages gives them in short ones.
  if (NumerBledu == BladParametruPozaZakresem && tryb == TrybSprzedazyA1h14) {
    WyczyszczenieBleduIRozszerzenia();
    tryb = TrybSprzedazyA1h5;
    OdbierzDaneOSprzedazach(0, tryb, &licznik);
  }
  while (NumerBledu == 0 && licznik != 0) OdbierzDaneOSprzedazach(1, tryb, &licznik);
}
