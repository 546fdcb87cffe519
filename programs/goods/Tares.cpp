// RdTares, WrTares: the tare containers of the register with a built-in
// scale (numbers 2 to 64, a name of 19 characters and a weight each);
// RdGoodsTares, WrGoodsTares: the container linked to each goods the input
// file lists.  On any other device the four end with 25 before they read
// their input.
#include <cstdio>
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "programs/bajtyesc.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/uklady.h"
#include "programs/wyjscie.h"

namespace {

constexpr uint8_t BladRozkazuNiedostepnego = 25;
constexpr uint32_t PierwszyPojemnik = 2;
constexpr uint32_t OstatniPojemnik = 64;
// The status of a status-first answer, which the engine hands on unjudged.
constexpr std::size_t StatusNaPoczatku = 255;

// The container: number, name, weight.  FBh answers bytes 1-21 of it, FAh
// takes bytes 0-21.
constexpr PoleRekordu PolaPojemnika[] = {
    {RodzajPola::Bajt, 0, 0, 0, 2},
    {RodzajPola::Tekst, 1, 19},
    {RodzajPola::Slowo, 20},
};
constexpr UkladRekordu UkladPojemnika{PolaPojemnika, 22};
static_assert(UkladWObrazie(UkladPojemnika));
constexpr std::size_t DaneOdczytuPojemnika = 21;

constexpr Pole PolaNumeru[] = {Pole::Word};
constexpr Pole PolaNumeruIPojemnika[] = {Pole::Word, Pole::Byte};

bool UrzadzenieZWaga() {
  if (NumerBledu) return false;
  if (KasaQelnWaga()) return true;
  UstawienieBledu(BladRozkazuNiedostepnego);
  return false;
}

bool OdczytanoPojemnik(uint32_t n) {
  BajtyDoPoslania[1] = static_cast<uint8_t>(n);
  PoslanieSekwencjiSterujacej(0xFB, 1, 1, 22);
  if (NumerBledu) return true;
  ObrazRekordu obraz{};
  obraz[0] = static_cast<uint8_t>(n);
  std::memcpy(obraz + 1, &BajtyOdebrane[1], DaneOdczytuPojemnika);
  ZapisanoLinieRekordu(UkladPojemnika, obraz);
  return true;
}

void ZapisPojemnika(const Wiersz&) {
  std::memcpy(&BajtyDoPoslania[1], ObrazWiersza(), UkladPojemnika.Dlugosc);
  PoslanieSekwencjiSterujacej(0xFA, 1, 22, 1);
}

void OdczytPojemnikaTowaru(const Wiersz& w) {
  const uint32_t plu = w.Liczby[1];
  NrPLUDoWyslania(plu);
  PoslanieSekwencjiSterujacej(0xFD, 1, 2, 2);
  if (NumerBledu) return;
  char b[32];
  std::snprintf(b, sizeof b, "%05u\t%02u", plu, BajtyOdebrane[1]);
  ZapisanoLinieWyjscia(b);
}

void ZapisPojemnikaTowaru(const Wiersz& w) {
  NrPLUDoWyslania(w.Liczby[1]);
  BajtyDoPoslania[3] = static_cast<uint8_t>(w.Liczby[2]);
  PoslanieSekwencjiSterujacej(0xFC, 1, 3, 1);
  // The answer's status comes first and the engine leaves it to the caller.
  if (NumerBledu == 0 && BajtyOdebrane[StatusNaPoczatku] != 0)
    UstawienieBledu(BladStatusuUrzadzenia(BajtyOdebrane[StatusNaPoczatku]));
}

}  // namespace

void Praca_RdTares() {
  if (!UrzadzenieZWaga()) return;
  PrzejsciePoLiczniku({.Pierwszy = PierwszyPojemnik, .Ostatni = OstatniPojemnik}, OdczytanoPojemnik);
}

void Praca_WrTares() {
  if (!UrzadzenieZWaga()) return;
  PetlaPoLiniach({.Sprawdzenie = RekordWiersza<UkladPojemnika>}, ZapisPojemnika);
}

void Praca_RdGoodsTares() {
  if (!UrzadzenieZWaga()) return;
  PetlaPoLiniach({.Pola = PolaNumeru}, OdczytPojemnikaTowaru);
}

void Praca_WrGoodsTares() {
  if (!UrzadzenieZWaga()) return;
  PetlaPoLiniach({.Pola = PolaNumeruIPojemnika}, ZapisPojemnikaTowaru);
}
