// PLU de-duplication of sales files.
//
// The fast pass keeps one record per line of the processed part in a
// temporary file: the line's mark as it is to become, the mark it has, and
// the PLU as read (five digits), so that a PLU field of any length is judged
// by its value.  The records are walked from the last to the first with one
// bit per PLU; then the marks that changed are written over the first
// characters of the input's lines.
#include "services/sortpro.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "frame/tablica.h"

int64_t PoPierwszejLiniiWTrakcieObrobki = 0;
int64_t AktualnePolozenieWskaznika = 0;
int64_t PoprzedniePolozenieWskaznika = 0;

namespace {

constexpr std::size_t DlugoscRekordu = 7;  // mark now, mark before, PLU in five digits
constexpr char PustaLinia = ' ';
constexpr uint8_t BladZapisuZnacznika = 17;  // a mark that cannot be written is a write error

std::size_t DlugoscRekorduZKoncem() { return DlugoscRekordu + KoniecLiniiTekstu.size(); }

// The PLU of a data line given without its mark: field 1 as 0..65535.
bool PluLinii(std::string_view bezZnacznika, uint32_t* plu) {
  Napis pole;
  if (!NapisZawieraPodnapis(bezZnacznika, 1, ZnakOddzielajacyDane, pole)) return false;
  uint32_t w = 0;
  if (!PoprawnaLiczbaTypuWord(pole, &w)) return false;
  *plu = w;
  return true;
}

// Bytes a line took in the file: its text and, when it had one, its end.
int64_t DlugoscWPliku(const Napis& linia) {
  return static_cast<int64_t>(linia.size() +
                              (OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii ? KoniecLiniiTekstu.size() : 0));
}

// Writes the comment mark over the byte at `pozycja` without moving the
// file's position (the block reader goes on where it was).
bool ZakomentowanoWMiejscu(int plik, int64_t pozycja) {
  const char znak = ZnakRozpoczynajacyKomentarz;
  return ::pwrite(plik, &znak, 1, pozycja) == 1;
}

bool Pozycja(int plik, int64_t* pozycja) { return PrzesunietoWskaznikPliku(plik, 1, 0, pozycja); }

// Where each line of the processed part begins, as the fast pass's first
// step read them (one per record of the temporary file), and where the
// part ends.
std::vector<int64_t> PozycjeLinii;
int64_t KoniecObrobki = 0;

}  // namespace

bool ZakomentowanoLinieWBlokach(int plik, std::vector<int64_t>& pozycje) {
  // The positions come mostly in the order of the file already.
  if (!std::is_sorted(pozycje.begin(), pozycje.end())) std::sort(pozycje.begin(), pozycje.end());
  constexpr std::size_t RozmiarBloku = 1 << 20;
  static std::vector<char> blok(RozmiarBloku);
  std::size_t i = 0;
  while (i < pozycje.size()) {
    const int64_t poczatek = pozycje[i];
    std::size_t wczytane = 0;
    while (wczytane < RozmiarBloku) {
      const ssize_t r = ::pread(plik, blok.data() + wczytane, RozmiarBloku - wczytane,
                                static_cast<off_t>(poczatek + static_cast<int64_t>(wczytane)));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return false;
      if (r == 0) break;
      wczytane += static_cast<std::size_t>(r);
    }
    if (wczytane == 0) return false;
    std::size_t j = i;
    for (; j < pozycje.size() && pozycje[j] < poczatek + static_cast<int64_t>(wczytane); ++j)
      blok[static_cast<std::size_t>(pozycje[j] - poczatek)] = ZnakRozpoczynajacyKomentarz;
    // Up to the last mark of the block; the bytes between are written as
    // they were read.
    const std::size_t dlugosc = static_cast<std::size_t>(pozycje[j - 1] - poczatek) + 1;
    for (std::size_t zapisane = 0; zapisane < dlugosc;) {
      const ssize_t w = ::pwrite(plik, blok.data() + zapisane, dlugosc - zapisane,
                                 static_cast<off_t>(poczatek + static_cast<int64_t>(zapisane)));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      zapisane += static_cast<std::size_t>(w);
    }
    i = j;
  }
  ZapomnienieBuforaOdczytu(plik);
  return true;
}

bool ToPLUJuzBylo(uint32_t plu) {
  const uint32_t bajt = (plu >> 3) & (RozmiarTablicy8kB - 1);
  const uint8_t maska = static_cast<uint8_t>(1u << (plu & 7));
  if (Tablica8kB[bajt] & maska) return true;
  Tablica8kB[bajt] |= maska;
  return false;
}

bool StworzonoPlikTymczasowy() {
  ZamknieciePliku(&PlikTymczasowy);
  if (!OtwartoPlik(&PlikTymczasowy, PelnaNazwaPlikuTymczasowego.c_str(), TrybZapisNowy)) return false;
  std::vector<char> rekordy;
  rekordy.reserve(1 << 16);
  auto oproznij = [&]() {
    bool ok = rekordy.empty() || OdczytanoLubZapisanoDoPliku(1, PlikTymczasowy, rekordy.data(), rekordy.size());
    rekordy.clear();
    return ok;
  };
  PozycjeLinii.clear();
  int64_t pozycja = PoPierwszejLiniiWTrakcieObrobki;
  Napis linia;
  for (;;) {
    bool jest = OdczytanoZPlikuLinie(PlikWejsciowy, linia);
    const int64_t poczatek = pozycja;
    pozycja += DlugoscWPliku(linia);
    char rekord[DlugoscRekordu];
    std::memset(rekord, ' ', sizeof rekord);
    if (!jest) {
      if (!OdczytanaLiniaZawieralaTylkoZnakKoncaLinii) {
        if (OdczytanaLiniaBylaZaDluga || OdczytanaLiniaBladOdczytu) {
          UstawienieBledu(11);
          return false;
        }
        break;  // the end of the file
      }
      // An empty line is left as it is.
      rekord[0] = rekord[1] = PustaLinia;
    } else {
      const char znak = linia[0];
      if (znak != ZnakRozpoczynajacyKomentarz && znak != ZnakRozpoczynajacyNaglowek && znak != ZnakRozpoczynajacyDane) {
        UstawienieBledu(11);
        return false;
      }
      rekord[0] = rekord[1] = znak;
      if (znak == ZnakRozpoczynajacyDane) {
        uint32_t plu = 0;
        if (!PluLinii(linia.Widok().substr(1), &plu)) {
          UstawienieBledu(11);
          return false;
        }
        for (int i = 6; i >= 2; --i, plu /= 10) rekord[i] = static_cast<char>('0' + plu % 10);
      }
    }
    PozycjeLinii.push_back(poczatek);
    KoniecObrobki = pozycja;
    rekordy.insert(rekordy.end(), rekord, rekord + DlugoscRekordu);
    rekordy.insert(rekordy.end(), KoniecLiniiTekstu.c_str(), KoniecLiniiTekstu.c_str() + KoniecLiniiTekstu.size());
    if (rekordy.size() >= (1 << 16) && !oproznij()) return false;
    if (!OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii) break;
  }
  bool ok = oproznij();
  if (!ZamknietoPlikBezBledu(&PlikTymczasowy)) ok = false;
  return ok;
}

bool PosortowanoPlikTymczasowy() {
  ZamknieciePliku(&PlikTymczasowy);
  int64_t wielkosc = 0;
  if (!UstalonoWielkoscPliku(PelnaNazwaPlikuTymczasowego.c_str(), &wielkosc)) return false;
  if (!OtwartoPlik(&PlikTymczasowy, PelnaNazwaPlikuTymczasowego.c_str(), TrybOdczytZapis)) return false;
  std::vector<char> dane(static_cast<std::size_t>(wielkosc));
  bool ok = dane.empty() || OdczytanoLubZapisanoDoPliku(0, PlikTymczasowy, dane.data(), dane.size());
  const std::size_t r = DlugoscRekorduZKoncem();
  if (ok && dane.size() % r != 0) ok = false;
  std::memset(Tablica8kB, 0, RozmiarTablicy8kB);
  // From the last record to the first: of the records of one PLU the last
  // keeps its data mark; header lines become comments.
  for (std::size_t n = ok ? dane.size() / r : 0; n > 0; --n) {
    char* rekord = dane.data() + (n - 1) * r;
    if (rekord[0] == ZnakRozpoczynajacyDane) {
      uint32_t plu = 0;
      for (int i = 2; i < 7; ++i) plu = plu * 10 + static_cast<uint32_t>(rekord[i] - '0');
      if (ToPLUJuzBylo(plu)) rekord[0] = ZnakRozpoczynajacyKomentarz;
    } else if (rekord[0] != PustaLinia) {
      rekord[0] = ZnakRozpoczynajacyKomentarz;
    }
  }
  int64_t poczatek = 0;
  if (ok) ok = PrzesunietoWskaznikPliku(PlikTymczasowy, 0, 0, &poczatek);
  if (ok && !dane.empty()) ok = OdczytanoLubZapisanoDoPliku(1, PlikTymczasowy, dane.data(), dane.size());
  if (!ZamknietoPlikBezBledu(&PlikTymczasowy)) ok = false;
  return ok;
}

bool PosortowanoPlikWejsciowy() {
  ZamknieciePliku(&PlikTymczasowy);
  int64_t wielkosc = 0;
  if (!UstalonoWielkoscPliku(PelnaNazwaPlikuTymczasowego.c_str(), &wielkosc)) return false;
  if (!OtwartoPlik(&PlikTymczasowy, PelnaNazwaPlikuTymczasowego.c_str(), TrybOdczyt)) return false;
  std::vector<char> dane(static_cast<std::size_t>(wielkosc));
  bool ok = dane.empty() || OdczytanoLubZapisanoDoPliku(0, PlikTymczasowy, dane.data(), dane.size());
  ZamknieciePliku(&PlikTymczasowy);
  const std::size_t r = DlugoscRekorduZKoncem();
  if (!ok || dane.size() % r != 0 || dane.size() / r != PozycjeLinii.size()) return false;
  // The marks that changed go over the lines' first characters, block by
  // block.
  std::vector<int64_t> znaczone;
  for (std::size_t n = 0; n < PozycjeLinii.size(); ++n)
    if (dane[n * r] != dane[n * r + 1]) znaczone.push_back(PozycjeLinii[n]);
  ok = znaczone.empty() || ZakomentowanoLinieWBlokach(PlikWejsciowy, znaczone);
  if (!ok) UstawienieBledu(BladZapisuZnacznika);
  // What the block reader holds of the input may predate the marks.
  ZapomnienieBuforaOdczytu(PlikWejsciowy);
  ::lseek(PlikWejsciowy, KoniecObrobki, SEEK_SET);
  return ok;
}

bool PoprawniePosortowanoZUzyciemPlikuTymczasowego() {
  bool ok = StworzonoPlikTymczasowy() && PosortowanoPlikTymczasowy();
  // Once the marks go into the input, a failure is the Sorter's error: the
  // slower pass must not report success over a half-marked file.
  if (ok && !PosortowanoPlikWejsciowy()) {
    UstawienieBleduJesliBrak(11);
    ok = false;
  }
  ZamknieciePliku(&PlikTymczasowy);
  Moje_remove(PelnaNazwaPlikuTymczasowego.c_str());
  return ok;
}

bool OdczytanoZPlikuKolejnaLinieDanych(Napis& linia) {
  for (;;) {
    int64_t poczatek = 0;
    if (!Pozycja(PlikWejsciowy, &poczatek)) break;
    PoprzedniePolozenieWskaznika = poczatek;
    bool jest = OdczytanoZPlikuLinie(PlikWejsciowy, linia);
    if (!jest) {
      if (OdczytanaLiniaZawieralaTylkoZnakKoncaLinii) continue;
      break;
    }
    if (linia[0] == ZnakRozpoczynajacyDane) {
      AktualnePolozenieWskaznika = poczatek + DlugoscWPliku(linia);
      linia.Ustaw(linia.Widok().substr(1));
      return true;
    }
    if (linia[0] == ZnakRozpoczynajacyKomentarz) continue;
    if (!ZakomentowanoWMiejscu(PlikWejsciowy, poczatek)) {
      UstawienieBledu(11);
      break;
    }
  }
  linia.Wyczysc();
  return false;
}

bool WyluskanoKryteriumSortowania(const Napis& linia, int32_t* plu) {
  uint32_t w = 0;
  if (!PluLinii(linia, &w)) return false;
  *plu = static_cast<int32_t>(w);
  return true;
}

bool PosortowanoPlikWejsciowyBezPlikuTymczasowego(int64_t od) {
  int64_t pozycja = 0;
  if (!PrzesunietoWskaznikPliku(PlikWejsciowy, 0, od, &pozycja)) return false;
  struct LiniaDanych {
    int64_t pozycja;
    uint32_t plu;
  };
  std::vector<LiniaDanych> dane;
  Napis linia;
  for (;;) {
    bool jest = OdczytanoZPlikuLinie(PlikWejsciowy, linia);
    const int64_t poczatek = pozycja;
    pozycja += DlugoscWPliku(linia);
    if (!jest) {
      if (OdczytanaLiniaZawieralaTylkoZnakKoncaLinii) continue;
      if (OdczytanaLiniaBylaZaDluga || OdczytanaLiniaBladOdczytu) {
        UstawienieBledu(11);
        return false;
      }
      break;
    }
    if (linia[0] == ZnakRozpoczynajacyDane) {
      uint32_t plu = 0;
      if (!PluLinii(linia.Widok().substr(1), &plu)) {
        UstawienieBledu(11);
        return false;
      }
      dane.push_back({poczatek, plu});
    } else if (linia[0] != ZnakRozpoczynajacyKomentarz) {
      if (!ZakomentowanoWMiejscu(PlikWejsciowy, poczatek)) {
        UstawienieBledu(11);
        return false;
      }
    }
    if (!OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii) break;
  }
  std::memset(Tablica8kB, 0, RozmiarTablicy8kB);
  std::vector<int64_t> znaczone;
  for (auto it = dane.rbegin(); it != dane.rend(); ++it)
    if (ToPLUJuzBylo(it->plu)) znaczone.push_back(it->pozycja);
  // Every mark is checked: a PLU left unmarked would be counted twice.
  if (!znaczone.empty() && !ZakomentowanoLinieWBlokach(PlikWejsciowy, znaczone)) {
    UstawienieBledu(BladZapisuZnacznika);
    return false;
  }
  ZapomnienieBuforaOdczytu(PlikWejsciowy);
  ::lseek(PlikWejsciowy, pozycja, SEEK_SET);
  return true;
}
