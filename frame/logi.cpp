// The transmission log, the fiscal-test log and the archive copies.
#include "frame/logi.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "frame/hasla.h"
#include "frame/linie.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "frame/sysstrin.h"
#include "link/parametr.h"

// Appends time-stamped lines to the transmission log and the fiscal-test log, and copies the run's
// files into an archive directory. Both logs share one line writer that takes a descriptor, opens
// the file when it is -1 and hands back the descriptor to keep. Archive copies are read line by
// line, masked where the file kind calls for it, and gathered into blocks before writing. The date
// and time functions return one shared text, so each result lasts only until the next of them is
// called.
uint8_t LogowacTransmisje = 0;
uint8_t TymczasoweWylaczenieLoga = 0;
Napis LiniaZapisanaOstatnioDoLoga;
Napis LogTransmisji;
Napis LogTransmisjiProtokolemDromix;
Napis NapisRozpoczynajacyKopiePlikuWArchiwum;
Napis NapisKonczacyKopiePlikuWArchiwum;

namespace {

std::tm Teraz() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

// A nonzero argument gives a four-digit year, as in 2031.04.09; zero gives 31.04.09.
const char* Data(int zWiekiem) {
  std::tm tm = Teraz();
  char b[32];
  if (zWiekiem)
    std::snprintf(b, sizeof b, "%04d.%02d.%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  else
    std::snprintf(b, sizeof b, "%02d.%02d.%02d", (tm.tm_year + 1900) % 100, tm.tm_mon + 1, tm.tm_mday);
  StringZwracanyPrzezFunkcje = b;
  return StringZwracanyPrzezFunkcje.c_str();
}

const char* Godzina(int zSekundami) {
  std::tm tm = Teraz();
  char b[32];
  if (zSekundami)
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  else
    std::snprintf(b, sizeof b, "%02d:%02d", tm.tm_hour, tm.tm_min);
  StringZwracanyPrzezFunkcje = b;
  return StringZwracanyPrzezFunkcje.c_str();
}

const char* DataIGodzinaDoPlikuLoga() {
  // Built in a local text because Data and Godzina both overwrite the shared one; each result is
  // appended before the next call replaces it.
  Napis wynik("[");
  wynik.Dolacz(Data(1));
  wynik.Dolacz(' ');
  wynik.Dolacz(Godzina(1));
  wynik.Dolacz("]: ");
  StringZwracanyPrzezFunkcje = wynik;
  return StringZwracanyPrzezFunkcje.c_str();
}

// Returns 0 when the file cannot be opened, otherwise the descriptor as ZamknieciePliku leaves it.
// LiniaZapisanaOstatnioDoLoga holds the stamped line only if the write succeeded, and is empty
// after a failure.
int ZapisanieLiniiDoPlikuLoga(int plik, const char* sciezka, const char* tekst) {
  LiniaZapisanaOstatnioDoLoga.Wyczysc();
  if (plik == -1) {
    plik = Moje_fopen(sciezka, TrybDopisywanie);
    if (plik == -1) return 0;
  }
  Napis linia(tekst ? tekst : "");
  // An empty or null text gets no stamp and comes out as a blank line.
  if (!linia.empty()) {
    // Whatever reaches the log (device texts among it) is kept to one line.
    OczyszczenieTekstuZUrzadzenia(linia);
    linia.Poprzedz(DataIGodzinaDoPlikuLoga());
  }
  LiniaZapisanaOstatnioDoLoga = linia;
  if (!ZapisanoDoPlikuLinie(plik, linia.c_str()))
    LiniaZapisanaOstatnioDoLoga.Wyczysc();
  else if (std::strstr(linia.c_str(), "STOP") != nullptr)
    ZapisanoDoPlikuLinie(plik, "");
  ZamknieciePliku(&plik);
  return plik;
}

void ZapisanieLiniiDoPlikuLogaTransmisji(const char* tekst) {
  if (!LogowacTransmisje || TymczasoweWylaczenieLoga) return;
  PlikLogaTransmisji = ZapisanieLiniiDoPlikuLoga(PlikLogaTransmisji, PelnaNazwaPlikuLogaTransmisji.c_str(), tekst);
  // Turns the failure value 0 back into -1, so the next line tries to open the log again instead
  // of writing to descriptor 0.
  if (PlikLogaTransmisji == 0) PlikLogaTransmisji = -1;
}

void ZapisanieLiniiDoPlikuLogaTestowDF(const char* tekst) {
  if (!LogowacTestyDF) return;
  PlikLogaTestowDF = ZapisanieLiniiDoPlikuLoga(PlikLogaTestowDF, PelnaNazwaPlikuLogaTestowDF.c_str(), tekst);
  if (PlikLogaTestowDF == 0) PlikLogaTestowDF = -1;
}

namespace {

// Collects whole lines and appends them in blocks, so that a copy costs a
// few synchronous writes instead of one per line, and no line is ever split
// between two writes.
class ZapisBlokami {
 public:
  void Zacznij(int plik) {
    plik_ = plik;
    zajete_ = 0;
  }
  bool Linia(std::string_view tekst) {
    // The line end counts too, so a line and its end go into the same block. The sum must not
    // exceed the buffer size, as the space is not checked again after emptying.
    const std::size_t potrzeba = tekst.size() + KoniecLiniiTekstu.size();
    if (zajete_ + potrzeba > sizeof bufor_ && !Oproznij()) return false;
    std::memcpy(bufor_ + zajete_, tekst.data(), tekst.size());
    zajete_ += tekst.size();
    std::memcpy(bufor_ + zajete_, KoniecLiniiTekstu.c_str(), KoniecLiniiTekstu.size());
    zajete_ += KoniecLiniiTekstu.size();
    return true;
  }
  bool Oproznij() {
    if (zajete_ == 0) return true;
    bool ok = OdczytanoLubZapisanoDoPliku(1, plik_, bufor_, zajete_);
    // Reset even when the write failed, so a later call does not write the same block again.
    zajete_ = 0;
    return ok;
  }

 private:
  int plik_ = -1;
  std::size_t zajete_ = 0;
  char bufor_[65536];
};

enum class Maskowanie { Brak, Wejscie, Wyjscie, Konfiguracja };

void KopiaPlikuDoArchiwum(const char* zrodlo, const char* nazwaWArchiwum, Maskowanie maska) {
  if (zrodlo == nullptr || *zrodlo == '\0') return;
  int we = Moje_fopen(zrodlo, TrybOdczyt);
  if (we == -1) return;
  // The two names are joined as they stand, so the directory name must already end with its
  // separator.
  Napis cel(NazwaKartotekiZArchiwamiPlikow);
  cel.Dolacz(nazwaWArchiwum);
  int wy = Moje_fopen(cel.c_str(), TrybDopisywanie);
  if (wy == -1) {
    Moje_fclose(we);
    return;
  }
  // Shared by all copies, so Zacznij has to set the descriptor and clear the fill before the first
  // line, and copies must run one after another.
  static ZapisBlokami bloki;  // 64 KB, touched only when an archive exists
  ZapisBlokami* zapis = &bloki;
  zapis->Zacznij(wy);
  bool ok = zapis->Linia(NapisRozpoczynajacyKopiePlikuWArchiwum);
  if (ok) {
    Napis linia;
    for (;;) {
      bool jest = OdczytanoZPlikuLinie(we, linia);
      // The reader also returns false for an empty line; the flag tells that case apart, so blank
      // lines are copied and do not end the loop.
      if (!jest && !OdczytanaLiniaZawieralaTylkoZnakKoncaLinii) {
        // The end of the file, a read failure or an over-long line; a last
        // line without an end-of-line sequence has been read as text.
        break;
      }
      // Masking changes the line in memory before it enters the block, so the source file keeps
      // its contents and the unmasked text is not written to the archive.
      switch (maska) {
        case Maskowanie::Wejscie: ZamaskowanieHaselWLiniiPliku(linia, false); break;
        case Maskowanie::Wyjscie: ZamaskowanieHaselWLiniiPliku(linia, true); break;
        case Maskowanie::Konfiguracja: ZamaskowanieAutoryzacjiWLiniiKonfiguracji(linia); break;
        case Maskowanie::Brak: break;
      }
      if (!zapis->Linia(linia)) {
        ok = false;
        break;
      }
      // A last line without an end sequence has been copied by now, so the loop stops without
      // another read.
      if (!OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii) break;
    }
  }
  // The closing text and a blank line are attempted even after a failed read or write, to mark
  // where this copy ends in a file that later copies are appended to.
  zapis->Linia(NapisKonczacyKopiePlikuWArchiwum);
  zapis->Linia("");
  zapis->Oproznij();
  ZamknieciePliku(&wy);
  Moje_fclose(we);
}

}  // namespace

void ZapisanieKopiiPlikowDoArchiwum() {
  // The archive is on when its directory exists and can be entered.
  const char* kartoteka = NazwaKartotekiZArchiwamiPlikow.c_str();
  if (!IstniejeKartoteka(kartoteka) || ::access(kartoteka, X_OK) != 0) return;
  if (ZdefiniowanoPlikWejsciowy()) KopiaPlikuDoArchiwum(PelnaNazwaPlikuWejsciowego(), "IN.TXT", Maskowanie::Wejscie);
  // The output is copied only when the run requires one and its name is defined.
  if (WymaganyPlikWyjsciowy && ZdefiniowanoPlikWyjsciowy())
    KopiaPlikuDoArchiwum(PelnaNazwaPlikuWyjsciowego(), "OUT.TXT", Maskowanie::Wyjscie);
  KopiaPlikuDoArchiwum(PelnaNazwaPlikuRaportu.c_str(), "RAPORT.TXT", Maskowanie::Brak);
  KopiaPlikuDoArchiwum(PelnaNazwaPlikuKonfiguracji.c_str(), "KONFIG.TXT", Maskowanie::Konfiguracja);
  if (ZdefiniowanoPlikKonfiguracjiZSerwera())
    KopiaPlikuDoArchiwum(PelnaNazwaPlikuKonfiguracjiZSerwera(), "SERWKONF.TXT", Maskowanie::Brak);
}
