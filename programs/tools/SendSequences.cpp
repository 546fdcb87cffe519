// SendSequences: TervoESC control sequences written in the input file, sent
// once each, with the bytes the device answered.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frame/bledy.h"
#include "frame/konwers.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/tools/narzedzia.h"
#include "programs/wyjscie.h"

namespace {

struct Sekwencja {
  uint8_t Kod = 0, Potwierdzenie = 0, Dane = 0, Odpowiedz = 0;
};

// Fields 1 to 4 and the data bytes of field 5 (into BajtyDoPoslania);
// false for a faulty line (the report names the field).  The sub-fields
// must end exactly at the data count: one left over is not cut off.
bool OdczytanoSekwencje(const Napis& linia, Sekwencja& s) {
  uint8_t* wartosci[] = {&s.Kod, &s.Potwierdzenie, &s.Dane, &s.Odpowiedz};
  Napis pole;
  for (uint32_t k = 1; k <= 4; ++k)
    if (!NapisZawieraDana(linia.Widok(), k, pole) || !PoprawnaLiczbaTypuByte(pole.Widok(), wartosci[k - 1])) return false;
  if (s.Dane == 0) return true;
  if (!NapisZawieraDana(linia.Widok(), 5, pole)) return false;
  unsigned ile = 0;
  Napis poddana;
  uint32_t k = 1;
  for (; ile < s.Dane; ++k) {
    if (!NapisZawieraPoddana(pole.Widok(), k, poddana)) return false;
    LiczbaSzesciobajtowa liczba{};
    if (PoprawnaLiczbaSzesciobajtowa(poddana.Widok(), liczba)) {
      const uint8_t n = IleBajtowMaLiczba(liczba);
      if (ile + n > s.Dane) return false;
      for (uint8_t i = 0; i < n; ++i) BajtyDoPoslania[1 + ile++] = liczba[i];
    } else if (PoprawnyNapisWCudzyslowie(poddana)) {
      if (ile + poddana.size() > s.Dane) return false;
      for (std::size_t i = 0; i < poddana.size(); ++i) BajtyDoPoslania[1 + ile++] = static_cast<uint8_t>(poddana[i]);
    } else {
      return false;
    }
  }
  const std::string_view dane = pole.Widok();
  return static_cast<uint32_t>(std::count(dane.begin(), dane.end(), ZnakOddzielajacyPoddane)) == k - 2;
}

// Field 5 as written (the placeholder without one), then the received bytes.
void DolaczenieBajtowOdebranych(Napis& wynik, const Napis& linia, const Sekwencja& s) {
  Napis pole;
  wynik.Dolacz(ZnakOddzielajacyDane);
  if (NapisZawieraDanaLubPustyString(linia.Widok(), 5, pole) && IleZnakowOddzielajacychDaneZawieraNapis(linia.Widok()) >= 4)
    wynik.Dolacz(pole.Widok());
  else
    wynik.Dolacz(ZastepnikBrakujacychBajtow);
  wynik.Dolacz(ZnakOddzielajacyDane);
  if (s.Potwierdzenie == 0 && s.Odpowiedz == 0) {
    wynik.Dolacz(ZastepnikBrakujacychBajtow);
    return;
  }
  int m = s.Odpowiedz > 0 ? s.Odpowiedz - 1 : s.Potwierdzenie - 1;
  if (m < 1) m = 1;
  char bajt[8];
  for (int i = 1; i <= m; ++i) {
    std::snprintf(bajt, sizeof bajt, "%s%02XH", i > 1 ? ":" : "", BajtyOdebrane[i]);
    wynik.Dolacz(bajt);
  }
}

// One input line: the sequence sent, then its output line, the error
// number first (0 when it went through).  A faulty line or a failed
// exchange still has its line; then the run ends with its error.
void PoslanieLinii(const Wiersz& w) {
  const Napis& linia = w.Linia;
  std::memset(BajtyDoPoslania, 0, sizeof BajtyDoPoslania);
  std::memset(BajtyOdebrane, 0, sizeof BajtyOdebrane);
  Sekwencja s;
  if (!OdczytanoSekwencje(linia, s)) {
    UstawienieBledu(11);
  } else {
    PoslanieSekwencjiSterujacej(s.Kod, s.Potwierdzenie, s.Dane, s.Odpowiedz);
  }
  Napis wynik;
  if (NumerBledu == 0) {
    wynik = "0";
    Napis pole;
    for (uint32_t k = 1; k <= 4; ++k) {
      NapisZawieraDanaLubPustyString(linia.Widok(), k, pole);
      wynik.Dolacz(ZnakOddzielajacyDane);
      wynik.Dolacz(pole.Widok());
    }
    DolaczenieBajtowOdebranych(wynik, linia, s);
  } else {
    char numer[8];
    std::snprintf(numer, sizeof numer, "%u", static_cast<unsigned>(NumerBledu));
    wynik = numer;
    wynik.Dolacz(ZnakOddzielajacyDane);
    wynik.Dolacz(linia.Widok());
  }
  const uint8_t blad = NumerBledu;
  NumerBledu = 0;
  if (!ZapisanoLinieWyjscia(wynik)) return;
  if (blad) UstawienieBledu(blad);
}

}  // namespace

void Praca_SendSequences() {
  if (NumerBledu) return;
  RetransmitowacSekwencjeSterujaca = 0;
  PetlaPoLiniach({}, PoslanieLinii);
}
