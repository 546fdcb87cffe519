// WrCashierDefs: the cashier definitions of the input file written to the
// register.  Over TervoESC the register's flag byte and further byte of a
// defined cashier are kept (0 for a new one); over TervoSTX the four fields
// go as they stand and the register decides.
#include <cstring>

#include "frame/bledy.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/cashiers/kasjerzy.h"
#include "programs/petle.h"
#include "programs/pola.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/stx.h"

namespace {

constexpr uint8_t KodTablic = 0x89;
constexpr uint8_t PodtablicaZapisu = 0x25;
constexpr uint8_t DlugoscZapisu = 37;
constexpr uint8_t BladBrakuDanychKasjera = 204;

void ZapisDefinicjiESC(const Napis& linia) {
  UstawienieBledu(11);
  uint8_t n = 0, numer = 0;
  Napis nazwa, haslo;
  if (!PoleBajtu(linia, 1, &n) || !PoleTekstu(linia, 2, DlugoscNazwyKasjera, nazwa) ||
      !PoleTekstu(linia, 3, DlugoscHaslaKasjera, haslo) || !PoleBajtu(linia, 4, &numer))
    return;
  WyczyszczenieBleduIRozszerzenia();
  uint8_t flagi = 0, dalszy = 0;
  if (OdczytanoDefinicjeKasjera(n)) {
    flagi = BajtyOdebrane[BajtFlagDefinicji];
    dalszy = BajtyOdebrane[BajtDalszyDefinicji];
  } else if (NumerBledu == BladBrakuDanychKasjera) {
    WyczyszczenieBleduIRozszerzenia();  // a new cashier
  } else {
    return;
  }
  int i = 1;
  BajtyDoPoslania[i++] = PodtablicaZapisu;
  BajtyDoPoslania[i++] = n;
  std::memcpy(&BajtyDoPoslania[i], nazwa.c_str(), DlugoscNazwyKasjera);
  i += DlugoscNazwyKasjera;
  std::memcpy(&BajtyDoPoslania[i], haslo.c_str(), DlugoscHaslaKasjera);
  i += DlugoscHaslaKasjera;
  BajtyDoPoslania[i++] = flagi;
  BajtyDoPoslania[i++] = dalszy;
  BajtyDoPoslania[i] = numer;
  PoslanieSekwencjiSterujacej(KodTablic, 1, DlugoscZapisu, 1);
}

void ZapisDefinicjiSTX(const Napis& linia) {
  TFraMeString pola[4];
  constexpr char litery[] = {'A', 'B', 'C', 'D'};
  for (uint8_t k = 0; k < 4 && NumerBledu == 0; ++k) {
    Napis t;
    PoleLubPuste(linia, k + 1u, t);
    WartoscPola({litery[k], t.Widok(), static_cast<uint8_t>(k + 1)}, &pola[k]);
  }
  ZadanieTervoSTX("CDW", {&pola[0], &pola[1], &pola[2], &pola[3]});
}

}  // namespace

void Praca_WrCashierDefs() {
  PetlaPoLiniachWejscia(TypProtokoluTransmisji == ProtokolTervoSTX ? ZapisDefinicjiSTX : ZapisDefinicjiESC);
}
