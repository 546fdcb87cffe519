// The run report RAPORT.TXT.
#include "frame/raport.h"

#include <cinttypes>
#include <cstdio>

#include "frame/bledy.h"
#include "frame/hasla.h"
#include "frame/linie.h"
#include "frame/logi.h"
#include "frame/sysproc.h"
#include "link/parametr.h"

// Keeps one global record of a run's counters, last lines and goods numbers, and writes it out as
// text to PlikRaportu. The reset and copy helpers handle the record's parts field by field. The
// writer reads the record together with the globals NumerBledu, NumerBleduRozszerzonego and
// DodatkowyNapisDlaBleduRozszerzonego, so these must still hold the error being reported when it
// is called. The error number decides both which stored line is shown and how the last line is
// formed.
TypDaneKompletneDoRaportu DaneKompletneDoRaportu;

void ZerowanieStrukturyTypDaneLiniiDoRaportu(TypDaneLiniiDoRaportu& r) {
  r.Tekst.Wyczysc();
  r.Linie = 0;
  r.LinieDanych = 0;
  r.NumerPola = 0;
}

void ZerowanieStrukturyTypDaneTowaruDoRaportu(TypDaneTowaruDoRaportu& r) { r.Numer1 = r.Numer2 = 0; }

void ZerowanieStrukturyTypDaneKompletneDoRaportu(TypDaneKompletneDoRaportu& r) {
  r.Sekwencje = 0;
  r.OstatniPlik = 255;
  ZerowanieStrukturyTypDaneLiniiDoRaportu(r.Wejscie);
  ZerowanieStrukturyTypDaneLiniiDoRaportu(r.Inny);
  ZerowanieStrukturyTypDaneLiniiDoRaportu(r.Wyjscie);
  ZerowanieStrukturyTypDaneTowaruDoRaportu(r.Towar);
}

// Copies field by field, so a field added to the struct has to be added here and in the matching
// reset routine, or it keeps its old value.
void KopiowanieStrukturyTypDaneLiniiDoRaportu(TypDaneLiniiDoRaportu& cel, const TypDaneLiniiDoRaportu& zrodlo) {
  cel.Tekst = zrodlo.Tekst;
  cel.Linie = zrodlo.Linie;
  cel.LinieDanych = zrodlo.LinieDanych;
  cel.NumerPola = zrodlo.NumerPola;
}

void KopiowanieStrukturyTypDaneTowaruDoRaportu(TypDaneTowaruDoRaportu& r, uint32_t pierwszy, uint32_t drugi) {
  r.Numer1 = pierwszy;
  r.Numer2 = drugi;
}

namespace {

// Errors whose cause lies in the configuration, modem configuration or
// type-cache file: line 10 then shows that file's line.  A line of the
// configuration file gets its authorisation masked.
struct BladInnegoPliku {
  uint8_t numer;
  bool konfiguracja;
};
constexpr BladInnegoPliku BledyInnegoPliku[] = {{13, true}, {14, true}, {15, true},
                                                {16, true}, {28, false}, {60, false}};

// Gives a pointer into the constant table; null, for an error not listed there, makes the writer
// show the input file's line.
const BladInnegoPliku* InnyPlikBledu(uint8_t numer) {
  for (const auto& b : BledyInnegoPliku)
    if (b.numer == numer) return &b;
  return nullptr;
}

// The report's data lines are written through the data-line writer, so they
// are reformatted under TervoSTX like output lines.
bool Linia(const char* tekst) { return ZapisanoDoPlikuLinieDanych(PlikRaportu, tekst); }

}  // namespace

bool ZapisanoDoPlikuRaportuNaglowekIDane() {
  const auto& r = DaneKompletneDoRaportu;
  if (!ZapisanoDoPlikuNaglowek(PlikRaportu)) return false;
  char bufor[64];
  const int32_t liczniki[] = {r.Sekwencje, r.Wejscie.LinieDanych, r.Wyjscie.LinieDanych, r.Wejscie.Linie,
                              r.Wyjscie.Linie};
  for (int32_t l : liczniki) {
    std::snprintf(bufor, sizeof bufor, "%" PRId32, l);
    if (!Linia(bufor)) return false;
  }
  // Five digits are a minimum width: 7 prints as 00007, while a larger 32-bit number prints in
  // full.
  std::snprintf(bufor, sizeof bufor, "%05" PRIu32 "\t%05" PRIu32, r.Towar.Numer1, r.Towar.Numer2);
  if (!Linia(bufor)) return false;

  const BladInnegoPliku* inny = InnyPlikBledu(NumerBledu);
  const TypDaneLiniiDoRaportu& dane = inny ? r.Inny : r.Wejscie;
  // The masking below works on this local text and must come before the text is appended to the
  // report line.
  Napis tekst = dane.Tekst;
  if (inny == nullptr) {
    ZamaskowanieHaselWLiniiPliku(tekst, false);
  } else if (inny->konfiguracja) {
    ZamaskowanieAutoryzacjiWLiniiKonfiguracji(tekst);
  }
  Napis linia;
  std::snprintf(bufor, sizeof bufor, "%" PRId32 "\t%u\t", dane.Linie, static_cast<unsigned>(dane.NumerPola));
  linia = bufor;
  linia.Dolacz(tekst.Widok());
  if (!Linia(linia.c_str())) return false;

  linia.Wyczysc();
  Napis dodatkowy = DodatkowyNapisDlaBleduRozszerzonego;
  OczyszczenieTekstuZUrzadzenia(dodatkowy);
  if (NumerBledu == 235 || NumerBledu == 241) {
    linia = dodatkowy;
  } else if (NumerBledu == 236) {
    std::snprintf(bufor, sizeof bufor, "%" PRId32, NumerBleduRozszerzonego);
    linia = bufor;
    if (!dodatkowy.empty()) {
      linia.Dolacz('\t');
      linia.Dolacz(dodatkowy.Widok());
    }
  } else {
    // Four hex digits at least: 26 gives 001A, and -1, cast to unsigned, gives FFFFFFFF.
    std::snprintf(bufor, sizeof bufor, "%04" PRIX32, static_cast<uint32_t>(NumerBleduRozszerzonego));
    linia = bufor;
  }
  return Linia(linia.c_str());
}
