// What the cashier, seller, buffer-name and payout programs share.
#include "programs/cashiers/kasjerzy.h"

#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/polastx.h"
#include "services/opsppro.h"

void PetlaPoLiniachWejscia(ObslugaLiniiWejscia obsluga) {
  if (NumerBledu) return;
  bool nicNieOdczytano = true;
  uint8_t zlyFormat = 0;
  Napis linia;
  while (NumerBledu == 0 && OdczytanoZPlikuLinieDanych(PlikWejsciowy, linia, &zlyFormat)) {
    nicNieOdczytano = false;
    obsluga(linia);
  }
  if (NumerBledu) return;
  if (zlyFormat) UstawienieBledu(11);
  else if (nicNieOdczytano) UstawienieBledu(10);
}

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
