// Compactor: writes the packed sales file.  Under TervoSTX one packing line
// per PLU with its quantities and values added up (in the order in which
// each PLU first occurs); under TervoESC a copy of the data lines that the
// Sorter left.
#include <unistd.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "frame/tymczas.h"
#include "link/parametr.h"
#include "programs/program.h"
#include "programs/wyjscie.h"
#include "services/sortpro.h"

namespace {

bool Blad237(int32_t krok) {
  UstawienieBledu(237, krok);
  return false;
}

// The usual data line, "digits TAB number TAB digits" (at most nine digits
// in each number, the number with one "." or "," between digits; further
// fields are not looked at), read in one pass without the general
// checkers, which give the same values for it; false for anything else,
// which the checkers then judge.
bool RozebranoZwyklaLinie(std::string_view d, uint32_t* plu, uint32_t* ilosc, uint8_t* miejsca, uint32_t* wartosc) {
  const char* z = d.data();
  const char* const koniec = z + d.size();
  // A run of digits at z (none is allowed here), looked at up to its tenth
  // digit: its value and length.
  auto cyfry = [&](uint32_t* w) {
    const char* const start = z;
    const char* const granica = koniec - z > 10 ? z + 10 : koniec;
    uint32_t v = 0;
    for (unsigned c; z < granica && (c = static_cast<unsigned char>(*z) - unsigned{'0'}) < 10; ++z) v = v * 10 + c;
    *w = v;
    return static_cast<std::size_t>(z - start);
  };
  auto tab = [&] { return z < koniec && *z == '\t' ? (++z, true) : false; };
  uint32_t p = 0, c1 = 0, c2 = 0, w = 0;
  const std::size_t np = cyfry(&p);
  if (np == 0 || np > 9 || !tab()) return false;
  const std::size_t n1 = cyfry(&c1);
  std::size_t n2 = 0;
  if (z < koniec && (*z == '.' || *z == ',')) {
    ++z;
    n2 = cyfry(&c2);
    if (n1 == 0 || n2 == 0 || n1 + n2 > 9) return false;
  } else if (n1 == 0 || n1 > 9) {
    return false;
  }
  if (!tab()) return false;
  const std::size_t nw = cyfry(&w);
  if (nw == 0 || nw > 9 || (z < koniec && *z != '\t')) return false;
  uint32_t mnoznik = 1;
  for (std::size_t i = 0; i < n2; ++i) mnoznik *= 10;
  *plu = p;
  *ilosc = c1 * mnoznik + c2;
  *miejsca = static_cast<uint8_t>(n2);
  *wartosc = w;
  return true;
}

// The decimal digits of v written before `koniec`; returns where they
// begin.
char* Dziesietnie(uint64_t v, char* koniec) {
  do {
    *--koniec = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return koniec;
}

// Where the next line of the temporary file begins.
int64_t PozycjaWPlikuTymczasowym = 0;

}  // namespace

bool OtwartoPlikTymczasowyDoPakowania() {
  ZamknieciePliku(&PlikTymczasowy);
  if (!OtwartoPlik(&PlikTymczasowy, PelnaNazwaPlikuTymczasowego.c_str(), TrybOdczytZapis)) return Blad237(16);
  Napis linia;
  uint8_t zly = 0;
  for (int i = 0; i < 3; ++i)
    if (!OdczytanoZPlikuLinieNaglowka(PlikTymczasowy, linia, &zly)) return Blad237(zly ? 18 : 17);
  if (!PrzesunietoWskaznikPliku(PlikTymczasowy, 1, 0, &PozycjaWPlikuTymczasowym)) return Blad237(19);
  return true;
}

bool OdczytanoZPlikuTymczasowegoLinieDanychDoPakowania(uint32_t* plu, uint32_t* ilosc, uint8_t* miejsca,
                                                       uint32_t* wartosc, int64_t* poczatek, int64_t* koniec) {
  Napis linia;
  for (;;) {
    const int64_t start = PozycjaWPlikuTymczasowym;
    bool jest = OdczytanoZPlikuLinie(PlikTymczasowy, linia);
    PozycjaWPlikuTymczasowym +=
        static_cast<int64_t>(linia.size() + (OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii ? KoniecLiniiTekstu.size() : 0));
    if (!jest) {
      if (OdczytanaLiniaZawieralaTylkoZnakKoncaLinii) continue;
      if (OdczytanaLiniaBladOdczytu) return Blad237(19);
      if (OdczytanaLiniaBylaZaDluga) return Blad237(18);
      return false;  // the end of the file
    }
    if (linia[0] == ZnakRozpoczynajacyKomentarz) continue;
    if (linia[0] != ZnakRozpoczynajacyDane) return Blad237(18);
    std::string_view dane = linia.Widok().substr(1);
    Napis pole;
    if (RozebranoZwyklaLinie(dane, plu, ilosc, miejsca, wartosc)) {
      ZapamietanieNumeruPola(dane, 3);  // the field the report points at, as the checkers leave it
      *poczatek = start;
      *koniec = PozycjaWPlikuTymczasowym;
      return true;
    }
    if (!NapisZawieraDana(dane, 1, pole) || !PoprawnaLiczbaTypuLong(pole, plu)) return Blad237(18);
    if (!NapisZawieraDana(dane, 2, pole) || !PoprawnaLiczbaZmiennoprzecinkowa(pole, ilosc, miejsca, false))
      return Blad237(18);
    if (!NapisZawieraDana(dane, 3, pole) || !PoprawnaLiczbaTypuLong(pole, wartosc)) return Blad237(18);
    *poczatek = start;
    *koniec = PozycjaWPlikuTymczasowym;
    return true;
  }
}

bool ZakomentarzowanoWPlikuTymczasowymLinieDanychDoPakowania(int64_t poczatek, int64_t /*koniec*/) {
  // The mark goes over the line's first character; the reading position of
  // the temporary file does not move.
  const char znak = ZnakRozpoczynajacyKomentarz;
  if (::pwrite(PlikTymczasowy, &znak, 1, poczatek) != 1) return Blad237(20);
  return true;
}

namespace {

// The packing line of a PLU: "PLU TAB quantity TAB value", written from
// its end into `bufor`: the quantity has at least one digit before its
// `miejsca` decimals and a "." between them.  Returns where it begins.
constexpr std::size_t DlugoscLiniiPakowania = 20 + 1 + 255 + 2 + 1 + 20 + 1;
char* LiniaPakowania(char (&bufor)[DlugoscLiniiPakowania], uint32_t plu, uint64_t ilosc, uint8_t miejsca,
                     uint64_t wartosc) {
  char* z = bufor + sizeof bufor;
  *--z = '\0';
  z = Dziesietnie(wartosc, z);
  *--z = '\t';
  char* const poIlosci = z;
  z = Dziesietnie(ilosc, z);
  while (static_cast<std::size_t>(poIlosci - z) < static_cast<std::size_t>(miejsca) + 1) *--z = '0';
  if (miejsca > 0) {
    char* const ulamek = poIlosci - miejsca;
    std::memmove(z - 1, z, static_cast<std::size_t>(ulamek - z));
    --z;
    ulamek[-1] = '.';
  }
  *--z = '\t';
  return Dziesietnie(plu, z);
}

}  // namespace

bool ZapisanoDoPlikuWyjsciowegoLinieZWynikiemPakowania(uint32_t plu, uint64_t ilosc, uint8_t miejsca, uint64_t wartosc) {
  char bufor[DlugoscLiniiPakowania];
  return ZapisanoLinieWyjscia(LiniaPakowania(bufor, plu, ilosc, miejsca, wartosc));
}

namespace {

// One pass over the copy: the lines of each PLU are gathered under its
// first line; sums are kept in 64 bits.  The packing lines, the errors and
// the marks in the copy are those of comparing every line with every later
// one: a malformed line anywhere ends the packing before any line is
// written, and a PLU whose lines differ in their decimals ends it after the
// packing lines of the PLUs that come first.
void PakowanieTervoSTX() {
  if (!SkopiowanoPlikWejsciowyDoPlikuTymczasowego() || !OtwartoPlikTymczasowyDoPakowania()) return;
  struct Suma {
    uint32_t plu;
    uint8_t miejsca;
    bool rozne;
    uint64_t ilosc, wartosc;
  };
  struct DalszaLinia {
    std::size_t suma;  // the PLU's place in `sumy`
    int64_t poczatek;  // where the further line begins
  };
  std::vector<Suma> sumy;
  std::vector<DalszaLinia> dalsze;
  // The usual PLUs are found by their number, their sums kept right there
  // (one place in memory a line); the rest through a map.
  struct StanPLU {
    uint32_t Suma = 0;  // place in `sumy` + 1; 0: not seen yet
    uint8_t Miejsca = 0;
    bool Rozne = false;
    uint64_t Ilosc = 0, Wartosc = 0;
  };
  constexpr uint32_t BezposrednichPLU = 1u << 17;
  std::vector<StanPLU> bezposredni(BezposrednichPLU);
  std::unordered_map<uint32_t, StanPLU> inne;
  auto stan = [&](uint32_t p) -> StanPLU& { return p < BezposrednichPLU ? bezposredni[p] : inne[p]; };
  // Lines are read a few ahead of their sums, so that the places of their
  // PLUs are fetched into the cache while the next lines are read; the sums
  // still follow the order of the lines.
  struct Linia {
    uint32_t plu = 0, ilosc = 0, wartosc = 0;
    uint8_t miejsca = 0;
    int64_t poczatek = 0;
  };
  constexpr std::size_t Naprzod = 16;
  Linia linie[Naprzod];
  for (bool dalej = true; dalej;) {
    std::size_t ile = 0;
    int64_t koniec = 0;
    while (ile < Naprzod) {
      Linia& l = linie[ile];
      dalej = OdczytanoZPlikuTymczasowegoLinieDanychDoPakowania(&l.plu, &l.ilosc, &l.miejsca, &l.wartosc, &l.poczatek,
                                                                &koniec);
      if (!dalej) break;
      if (l.plu < BezposrednichPLU) __builtin_prefetch(&bezposredni[l.plu], 1);
      ++ile;
    }
    for (std::size_t i = 0; i < ile; ++i) {
      const Linia& l = linie[i];
      StanPLU& b = stan(l.plu);
      if (b.Suma == 0) {
        b = {static_cast<uint32_t>(sumy.size() + 1), l.miejsca, false, l.ilosc, l.wartosc};
        sumy.push_back({l.plu, l.miejsca, false, 0, 0});
        continue;
      }
      if (b.Rozne) continue;
      if (l.miejsca != b.Miejsca) {
        b.Rozne = true;
        continue;
      }
      b.Ilosc += l.ilosc;
      b.Wartosc += l.wartosc;
      dalsze.push_back({b.Suma - 1, l.poczatek});
    }
  }
  if (NumerBledu) return;
  for (Suma& su : sumy) {
    const StanPLU& b = stan(su.plu);
    su.rozne = b.Rozne;
    su.ilosc = b.Ilosc;
    su.wartosc = b.Wartosc;
  }
  // The marks of the further lines go into the copy block by block, up to
  // the PLU whose lines differ in their decimals; then the packing lines of
  // the PLUs before it.
  std::size_t pakowane = sumy.size();
  for (std::size_t i = 0; i < sumy.size(); ++i)
    if (sumy[i].rozne) {
      pakowane = i;
      break;
    }
  std::vector<int64_t> znaczone;
  znaczone.reserve(dalsze.size());
  for (const auto& d : dalsze)
    if (d.suma <= pakowane) znaczone.push_back(d.poczatek);
  if (!znaczone.empty() && !ZakomentowanoLinieWBlokach(PlikTymczasowy, znaczone)) {
    Blad237(20);
    return;
  }
  ZapisLiniiDanych zapis(PlikWyjsciowy);
  for (std::size_t i = 0; i <= pakowane; ++i) {
    char bufor[DlugoscLiniiPakowania];
    const bool ok = i < pakowane ? zapis.Dodano(LiniaPakowania(bufor, sumy[i].plu, sumy[i].ilosc, sumy[i].miejsca,
                                                               sumy[i].wartosc))
                                 : zapis.Zapisano();
    if (!ok) {
      UstawienieBleduJesliBrak(17);
      return;
    }
  }
  if (pakowane < sumy.size()) {
    Blad237(18);
    return;
  }
  ZamknieciePliku(&PlikTymczasowy);
  if (!SkasowanoPlikTymczasowy()) UstawienieBledu(237, 13);
}

// The start sequence has read the input's three header lines already.
void KopiaTervoESC() {
  Napis linia;
  for (;;) {
    bool jest = OdczytanoZPlikuLinie(PlikWejsciowy, linia);
    if (!jest) {
      if (OdczytanaLiniaZawieralaTylkoZnakKoncaLinii) continue;
      if (OdczytanaLiniaBylaZaDluga || OdczytanaLiniaBladOdczytu) UstawienieBledu(11);
      return;
    }
    if (linia[0] == ZnakRozpoczynajacyKomentarz) continue;
    if (linia[0] != ZnakRozpoczynajacyDane) return UstawienieBledu(11);
    if (!ZapisanoLinieWyjscia(linia.c_str() + 1)) return;
    if (!OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii) return;
  }
}

}  // namespace

void Praca_Compactor() {
  if (NumerBledu) return;
  if (TypProtokoluTransmisji == ProtokolTervoSTX)
    PakowanieTervoSTX();
  else
    KopiaTervoESC();
}
