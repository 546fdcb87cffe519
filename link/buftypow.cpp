// The device-type cache ECRTBUF.TXT.
#include "link/buftypow.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/logi.h"
#include "frame/skladnia.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "link/identyf.h"
#include "link/start.h"
#include "link/typkasy.h"

namespace {

// Keeps a text cache of device types, one line of eight fields per device, found by its first
// field. The lookup needs NumerUnikatowy filled in the shared SzczegoloweDaneOTypieUrzadzenia and
// takes only the highest article number from the matching line. Saving builds a line from that
// same record, puts it through the lookup's checks and appends it. A bad line met during a lookup
// costs the whole file, so both sides must keep the same checks.
constexpr int LiczbaPolLiniiTypu = 8;
constexpr const char* NumerWSystemieNieznany = "xx";
constexpr const char* MaksymalnyPLUNieznany = "?????";

bool LiczbaCalkowita(std::string_view t) {
  uint32_t w = 0;
  return PoprawnaLiczbaTypuLong(t, &w);
}

// The fields of a device-type line; false when one fails its check.
struct PolaLiniiTypu {
  // Index 0 stays unused, so that indexes equal the field numbers passed to NapisZawieraPodnapis.
  Napis Pole[LiczbaPolLiniiTypu + 1];  // 1..8
};

bool PoprawnaLiniaTypu(std::string_view linia, PolaLiniiTypu& p) {
  for (int k = 1; k <= LiczbaPolLiniiTypu; ++k)
    if (!NapisZawieraPodnapis(linia, static_cast<uint32_t>(k), ZnakOddzielajacyDane, p.Pole[k])) return false;
  if (!LiczbaCalkowita(p.Pole[3].Widok())) return false;
  // Field 5 alone may hold the unknown mark instead of a number.
  if (!LiczbaCalkowita(p.Pole[5].Widok()) && p.Pole[5].Widok() != MaksymalnyPLUNieznany) return false;
  if (!LiczbaCalkowita(p.Pole[7].Widok())) return false;
  return true;
}

// The full name rebuilt from fields 4 to 7.
void PelnaNazwaZPol(const PolaLiniiTypu& p, Napis& nazwa) {
  // Part 0 with empty text goes first; fields 4 to 7 then follow as parts 1 to 4.
  KompletowaniePelnejNazwyUrzadzenia(nazwa, 0, {});
  for (int k = 4; k <= 7; ++k) KompletowaniePelnejNazwyUrzadzenia(nazwa, k - 3, p.Pole[k].Widok());
}

void DoPola(Napis& linia, std::string_view tekst, bool pierwsze) {
  // The text is cleaned as a separate copy, before the separator is joined to the line, so
  // cleaning cannot touch separators already there.
  Napis pole(tekst);
  OczyszczenieTekstuZUrzadzenia(pole);
  if (!pierwsze) linia.Dolacz(ZnakOddzielajacyDane);
  linia.Dolacz(pole.Widok());
}

// The last bytes of a non-empty file are the line end.
bool KonczySieKoncemLinii(const char* sciezka, bool* pusty) {
  *pusty = true;
  int plik = Moje_fopen(sciezka, TrybOdczyt);
  // A file that cannot be opened counts as empty and properly ended, so the caller adds no line
  // end.
  if (plik == -1) return true;
  const off_t dlugosc = ::lseek(plik, 0, SEEK_END);
  bool wynik = true;
  if (dlugosc > 0) {
    *pusty = false;
    const std::string_view koniec = KoniecLiniiTekstu.Widok();
    char bufor[16] = {};
    const std::size_t n = std::min<std::size_t>(koniec.size(), sizeof bufor);
    // With a two-byte line end and a length of 100, bytes 98 and 99 are compared. A file shorter
    // than the line end, or a short read, counts as not ended.
    if (n == 0 || dlugosc < static_cast<off_t>(n) || ::pread(plik, bufor, n, dlugosc - static_cast<off_t>(n)) !=
                                                        static_cast<ssize_t>(n))
      wynik = n == 0;
    else
      wynik = std::string_view(bufor, n) == koniec.substr(0, n);
  }
  ZamknieciePliku(&plik);
  return wynik;
}

}  // namespace

void ZbudowanieLiniiTypuUrzadzenia(Napis& linia) {
  const auto& d = SzczegoloweDaneOTypieUrzadzenia;
  linia.Wyczysc();
  DoPola(linia, d.NumerUnikatowy.Tekst.Widok(), true);
  DoPola(linia, d.NumerUrzadzeniaWSystemie.Tekst.empty() ? NumerWSystemieNieznany : d.NumerUrzadzeniaWSystemie.Tekst.Widok(),
         false);
  DoPola(linia, d.KodTypu.Tekst.Widok(), false);
  DoPola(linia, d.KrotkaNazwa.Tekst.Widok(), false);
  DoPola(linia, d.MaksymalnyNumerTowaru.Tekst.Widok(), false);
  DoPola(linia, d.Generacja.Tekst.Widok(), false);
  DoPola(linia, d.NumerWersji.Tekst.Widok(), false);
  DoPola(linia, d.PelnaNazwa.Tekst.Widok(), false);
}

bool ZapisanoDoPlikuTypUrzadzenia(int plik) {
  // Written as it is (no reformatting of numbers): the line must read back
  // exactly as the device gave it.
  Napis linia;
  ZbudowanieLiniiTypuUrzadzenia(linia);
  // The mark is added only here, so the checks before saving see the bare line.
  linia.Poprzedz("$");
  return ZapisanoDoPlikuLinie(plik, linia.c_str());
}

bool OdczytanoTypUrzadzeniaZPlikuBuforujacegoTypyKas() {
  ZamknieciePliku(&PlikBuforujacyTypyKas);
  if (!OtwartoPlik(&PlikBuforujacyTypyKas, PelnaNazwaPlikuBuforujacegoTypyKas.c_str(), TrybOdczyt)) return false;
  auto& d = SzczegoloweDaneOTypieUrzadzenia;
  // Cleared only once the file is open: a failed open leaves the earlier value, a plain miss
  // leaves 0.
  d.MaksymalnyNumerTowaru.Wartosc = 0;
  bool znaleziono = false;
  bool zlyPlik = false;
  Napis linia;
  uint8_t zly = 0;
  while (!znaleziono && !zlyPlik) {
    if (!OdczytanoZPlikuLinieDanych(PlikBuforujacyTypyKas, linia, &zly)) {
      // A failed read with zly still 0 ends the search as a plain miss; any other value condemns
      // the file.
      zlyPlik = zly != 0;
      break;
    }
    PolaLiniiTypu p;
    if (!PoprawnaLiniaTypu(linia.Widok(), p)) {
      zlyPlik = true;
      break;
    }
    // The first matching line wins, and lines after it are not checked.
    if (p.Pole[1].Widok() != d.NumerUnikatowy.Tekst.Widok()) continue;
    Napis nazwa;
    PelnaNazwaZPol(p, nazwa);
    if (nazwa.Widok() != p.Pole[8].Widok()) {
      zlyPlik = true;
      break;
    }
    uint32_t max = 0;
    // An unknown maximum leaves max at 0, yet the entry still counts as found and Znany becomes 1.
    if (p.Pole[5].Widok() != MaksymalnyPLUNieznany) PoprawnaLiczbaTypuLong(p.Pole[5].Widok(), &max);
    d.MaksymalnyNumerTowaru.Wartosc = static_cast<int32_t>(max);
    d.MaksymalnyNumerTowaru.Znany = 1;
    znaleziono = true;
  }
  ZamknieciePliku(&PlikBuforujacyTypyKas);
  // The error is cleared so that a bad cache looks to the caller like a device not found.
  if (zlyPlik) {
    // A file that cannot be trusted is dropped and built again.
    WyczyszczenieBleduIRozszerzenia();
    Moje_remove(PelnaNazwaPlikuBuforujacegoTypyKas.c_str());
    return false;
  }
  return znaleziono;
}

bool ZapisanoTypUrzadzeniaDoPlikuBuforujacegoTypyKas() {
  if (NumerBledu != 0) return false;
  ZamknieciePliku(&PlikBuforujacyTypyKas);
  // A device whose line would not pass the checks of the lookup is not
  // written: the next run would otherwise delete the whole file.
  Napis linia;
  ZbudowanieLiniiTypuUrzadzenia(linia);
  PolaLiniiTypu p;
  // Skipping the write returns true, since a device that cannot be cached is no failure.
  if (!PoprawnaLiniaTypu(linia.Widok(), p)) return true;
  Napis nazwa;
  PelnaNazwaZPol(p, nazwa);
  if (nazwa.Widok() != p.Pole[8].Widok()) return true;

  const char* sciezka = PelnaNazwaPlikuBuforujacegoTypyKas.c_str();
  bool pusty = true;
  const bool konczySie = KonczySieKoncemLinii(sciezka, &pusty);
  if (!OtwartoPlik(&PlikBuforujacyTypyKas, sciezka, TrybDopisywanie)) {
    UstawienieBledu(59);
    return false;
  }
  // Without this line end the new entry would run on from an unfinished last line.
  if (!pusty && !konczySie && !ZapisanoMoim_fprintf(PlikBuforujacyTypyKas, KoniecLiniiTekstu.c_str()))
    UstawienieBledu(61);
  if (NumerBledu == 0 && !ZapisanoDoPlikuTypUrzadzenia(PlikBuforujacyTypyKas)) UstawienieBledu(61);
  ZamknieciePliku(&PlikBuforujacyTypyKas);
  return NumerBledu == 0;
}
