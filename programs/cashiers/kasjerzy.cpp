// What the cashier and seller programs share.
#include "programs/cashiers/kasjerzy.h"

#include "frame/bledy.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"

// An error already pending returns false with nothing sent. After true, take the answer from
// BajtyOdebrane before another sequence is sent; after false, NumerBledu tells why.
bool OdczytanoDefinicjeKasjera(uint8_t n) {
  constexpr uint8_t KodTablic = 0x89;
  constexpr uint8_t PodtablicaOdczytu = 0x26;
  constexpr uint8_t DlugoscOdpowiedzi = 36;
  if (NumerBledu) return false;
  BajtyDoPoslania[1] = PodtablicaOdczytu;
  BajtyDoPoslania[2] = n;
  PoslanieSekwencjiSterujacej(KodTablic, 1, 2, DlugoscOdpowiedzi);
  return NumerBledu == 0;
}
