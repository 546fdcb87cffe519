// XOR check sums and the control-sequence byte buffers.
#include "frame/xorpro.h"

#include "frame/bledy.h"

// Folds byte ranges of the two shared sequence buffers into XOR sums through one bounded loop, and
// accepts a received range only when the sum of all but its last byte equals that last byte.
uint8_t BajtyDoPoslania[DlugoscBuforaSekwencji];
uint8_t BajtyOdebrane[DlugoscBuforaSekwencji];

namespace {
constexpr uint8_t BladNiezgodnaSumaKontrolna = 46;
}

uint8_t SumaXORBajtow(std::span<const uint8_t> bufor, uint8_t start, uint32_t pierwszy, uint32_t ile) {
  uint8_t suma = start;
  // The 64-bit index keeps pierwszy + ile from wrapping, so an oversized count stops at the
  // buffer's end.
  for (uint64_t i = pierwszy; i < uint64_t{pierwszy} + ile && i < bufor.size(); ++i) suma ^= bufor[i];
  return suma;
}

uint8_t SumaXORBajtowOdebranych(uint8_t start, uint32_t pierwszy, uint32_t ile) {
  return SumaXORBajtow(BajtyOdebrane, start, pierwszy, ile);
}

uint8_t SumaXORBajtowDoPoslania(uint8_t start, uint32_t pierwszy, uint32_t ile) {
  return SumaXORBajtow(BajtyDoPoslania, start, pierwszy, ile);
}

bool SprawdzSumeXORBajtowOdebranych(uint8_t start, uint32_t pierwszy, uint32_t ile) {
  // For pierwszy 1 and ile 4, bytes 1 to 3 are summed and byte 4 is compared.
  const uint64_t sprawdzany = uint64_t{pierwszy} + ile - 1;
  const bool zgodna = ile > 0 && sprawdzany < DlugoscBuforaSekwencji &&
                      SumaXORBajtowOdebranych(start, pierwszy, ile - 1) == BajtyOdebrane[sprawdzany];
  if (!zgodna) UstawienieBledu(BladNiezgodnaSumaKontrolna);
  return zgodna;
}
