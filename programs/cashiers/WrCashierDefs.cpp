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

struct DefinicjaKasjera {
  uint8_t Numer = 0;
  Napis Nazwa, Haslo;
};

constexpr Pole PoleKasjera[] = {Pole::Byte};

bool SprawdzenieDefinicji(Wiersz& w, DefinicjaKasjera& d) {
  return PoleTekstu(w.Linia, 2, DlugoscNazwyKasjera, d.Nazwa) && PoleTekstu(w.Linia, 3, DlugoscHaslaKasjera, d.Haslo) &&
         PoleBajtu(w.Linia, 4, &d.Numer);
}

void ZapisDefinicjiESC(const Wiersz& w, const DefinicjaKasjera& d) {
  const auto n = static_cast<uint8_t>(w.Liczby[1]);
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
  std::memcpy(&BajtyDoPoslania[i], d.Nazwa.c_str(), DlugoscNazwyKasjera);
  i += DlugoscNazwyKasjera;
  std::memcpy(&BajtyDoPoslania[i], d.Haslo.c_str(), DlugoscHaslaKasjera);
  i += DlugoscHaslaKasjera;
  BajtyDoPoslania[i++] = flagi;
  BajtyDoPoslania[i++] = dalszy;
  BajtyDoPoslania[i] = d.Numer;
  PoslanieSekwencjiSterujacej(KodTablic, 1, DlugoscZapisu, 1);
}

void ZapisDefinicjiSTX(const Wiersz& w) {
  TFraMeString pola[4];
  constexpr char litery[] = {'A', 'B', 'C', 'D'};
  for (uint8_t k = 0; k < 4 && NumerBledu == 0; ++k) {
    Napis t;
    PoleLubPuste(w.Linia, k + 1u, t);
    WartoscPola({litery[k], t.Widok(), static_cast<uint8_t>(k + 1)}, &pola[k]);
  }
  ZadanieTervoSTX("CDW", {&pola[0], &pola[1], &pola[2], &pola[3]});
}

}  // namespace

void Praca_WrCashierDefs() {
  if (TypProtokoluTransmisji == ProtokolTervoSTX)
    PetlaPoLiniach({}, ZapisDefinicjiSTX);
  else
    PetlaPoLiniach<DefinicjaKasjera>({.Pola = PoleKasjera}, SprawdzenieDefinicji, ZapisDefinicjiESC);
}
