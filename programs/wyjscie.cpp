// The output file's data lines.
#include "programs/wyjscie.h"

#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/logi.h"
#include "frame/raport.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "services/opsppro.h"

// Starts the output file again and builds the pieces of its data lines. The restart closes and
// truncates the file, then clears the line counts and the header mark before it writes the header.
// The appending functions only extend the line they are given; those that add a TAB put it before
// their value, so a line's first field has to be added without one.
void OtwarcieOdNowaPlikuWyjsciowego() {
  constexpr uint8_t BladOtwarciaPlikuWyjsciowego = 8;
  ZamknieciePliku(&PlikWyjsciowy);
  if (!OtwartoPlik(&PlikWyjsciowy, PelnaNazwaPlikuWyjsciowego(), TrybZapisNowy)) {
    // No open file is left behind for later writes to use.
    PlikWyjsciowy = -1;
    return UstawienieBledu(BladOtwarciaPlikuWyjsciowego);
  }
  // The report and the server count the file as it now stands: what the
  // truncation discarded is no longer written.
  DaneKompletneDoRaportu.Wyjscie.Linie = 0;
  DaneKompletneDoRaportu.Wyjscie.LinieDanych = 0;
  ZapisanoJuzNaglowekDoPlikuWyjsciowego = 0;
  if (!ZapisanoDoPlikuNaglowek(PlikWyjsciowy)) UstawienieBleduJesliBrak(17);
}

// The cleaning changes its text in place, so it works on a copy.
void DolaczPole(Napis& linia, std::string_view tekst) {
  Napis t(tekst);
  OczyszczenieTekstuZUrzadzenia(t);
  linia.Dolacz('\t');
  linia.Dolacz(t.Widok());
}

// The width is a minimum: 5 with width 3 gives "005", and a longer number is not cut.
void DolaczenieLiczby(Napis& linia, uint64_t liczba, int szerokosc) {
  char t[32];
  std::snprintf(t, sizeof t, "%0*llu", szerokosc, static_cast<unsigned long long>(liczba));
  linia.Dolacz(t);
}

void DolaczenieLiczbyPoTAB(Napis& linia, uint64_t liczba, int szerokosc) {
  linia.Dolacz(ZnakOddzielajacyDane);
  DolaczenieLiczby(linia, liczba, szerokosc);
}

void DolaczenieTekstuPoTAB(Napis& linia, std::string_view tekst) {
  linia.Dolacz(ZnakOddzielajacyDane);
  DolaczenieTekstuUrzadzeniaDoLinii(linia, tekst);
}

// Both ends are included; with od above do_ only the TAB is added, which makes an empty field.
void DolaczenieBajtowPoTAB(Napis& linia, int od, int do_) {
  linia.Dolacz(ZnakOddzielajacyDane);
  for (int i = od; i <= do_; ++i) {
    const char c = static_cast<char>(BajtyOdebrane[i]);
    DolaczenieTekstuUrzadzeniaDoLinii(linia, std::string_view(&c, 1));
  }
}
