// Field extraction and value checkers.
#include "frame/skladnia.h"

#include "link/tervostx.h"

#include <array>
#include <charconv>

#include "frame/raport.h"
#include "frame/sysproc.h"
#include "frame/sysstrin.h"
#include "link/parametr.h"

namespace {

// Cuts fields out of text lines and checks the values in them, turning text into numbers, dates,
// codes or a normalised text. GranicePola finds a field's bounds for the extraction routines, and
// the TAB-field ones also note the field number in DaneKompletneDoRaportu. The number checkers are
// layered: the six-byte forms feed the 32-bit one, that feeds the range check, and the word, byte
// and boolean checks start from the range check. Checkers that take a Napis may edit the caller's
// text in place, while those on a string_view leave it alone. TypProtokoluTransmisji selects the
// accepted form of percentages and main barcodes.
constexpr char Tab = '\t';

std::string_view BezSpacji(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool SameCyfry(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Value of a non-empty run of decimal digits; false above `maksimum`.
bool WartoscCyfr(std::string_view s, uint64_t maksimum, uint64_t* wynik) {
  if (!SameCyfry(s)) return false;
  uint64_t w = 0;
  for (char c : s) {
    w = w * 10 + static_cast<uint64_t>(c - '0');
    if (w > maksimum) return false;  // maksimum < 2^60, so no wrap before this test
  }
  *wynik = w;
  return true;
}

bool JednakoweBezWielkosciLiter(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // the usual case, without a byte-wise loop
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (DuzaLiteraASCII(a[i]) != DuzaLiteraASCII(b[i])) return false;
  }
  return true;
}

// The line given equals the stored line read from a file without its mark.
bool LiniaZRaportu(std::string_view linia, const Napis& zapamietana) {
  // A stored text of one character holds the mark alone, and on an empty one substr(1) would
  // throw; both count as no match, so an empty line never claims a field number.
  if (zapamietana.size() <= 1) return false;
  return JednakoweBezWielkosciLiter(linia, zapamietana.Widok().substr(1));
}

// Bounds of field k: true with its start and length when it exists (it may
// be empty).
bool GranicePola(std::string_view tekst, uint32_t k, char separator, std::size_t* poczatek, std::size_t* dlugosc) {
  if (k == 0) return false;
  // Walks past k - 1 separators, then ends at the next one or at the end of the text. In "A;;C"
  // field 2 starts at 2 with length 0, field 3 starts at 3 with length 1, and field 4 gives false
  // because no third separator is found.
  std::size_t p = 0;
  for (uint32_t i = 1; i < k; ++i) {
    const std::size_t s = tekst.find(separator, p);
    if (s == std::string_view::npos) return false;
    p = s + 1;
  }
  std::size_t koniec = tekst.find(separator, p);
  if (koniec == std::string_view::npos) koniec = tekst.size();
  *poczatek = p;
  *dlugosc = koniec - p;
  return true;
}

void UstawienieLiczby(LiczbaSzesciobajtowa& wynik, uint64_t w) { wynik = LiczbaSzesciobajtowaZWartosci(w); }

}  // namespace

void ZapamietanieNumeruPola(std::string_view linia, uint32_t k) {
  auto& r = DaneKompletneDoRaportu;
  if (PlikKomentarzy >= 0 && static_cast<int>(r.OstatniPlik) == PlikKomentarzy) return;
  // NumerPola is one byte: field 300 is recorded as 255 instead of wrapping to 44.
  const uint8_t numer = k > 255 ? uint8_t{255} : static_cast<uint8_t>(k);
  if (LiniaZRaportu(linia, r.Wejscie.Tekst)) r.Wejscie.NumerPola = numer;
  if (LiniaZRaportu(linia, r.Inny.Tekst)) r.Inny.NumerPola = numer;
}

// ---------------------------------------------------------------- fields

bool NapisZawieraPodnapis(std::string_view tekst, uint32_t k, char separator, Napis& cel) {
  std::size_t p = 0, n = 0;
  if (!GranicePola(tekst, k, separator, &p, &n) || n == 0) {
    cel.Wyczysc();
    return false;
  }
  cel.Ustaw(tekst.substr(p, n));  // a move within the buffer when `cel` is the text
  return true;
}

bool NapisZawieraDana(std::string_view linia, uint32_t k, Napis& cel) {
  // The number is recorded before the field is taken, because `cel` may be the line itself and
  // taking the field would overwrite the text being compared.
  ZapamietanieNumeruPola(linia, k);
  return NapisZawieraPodnapis(linia, k, Tab, cel);
}

bool NapisZawieraDanaLubPustyString(std::string_view linia, uint32_t k, Napis& cel) {
  // TABs are counted first for the same reason: extraction into the same text would remove them.
  // With "A", two TABs and "C", field 2 is empty, and 2 <= 2 + 1 gives true.
  const uint32_t taby = IleZnakowOddzielajacychDaneZawieraNapis(linia);
  if (NapisZawieraDana(linia, k, cel)) return true;
  return k >= 1 && k <= taby + 1;
}

uint32_t IleZnakowOddzielajacychDaneZawieraNapis(std::string_view tekst) {
  uint32_t n = 0;
  for (char c : tekst) {
    if (c == Tab) ++n;
  }
  return n;
}

bool NapisZawieraPoddana(std::string_view tekst, uint32_t k, Napis& cel) {
  return NapisZawieraPodnapis(tekst, k, ':', cel);
}

bool NapisZawieraNazwePliku(std::string_view tekst, uint32_t k, Napis& cel) {
  return NapisZawieraPodnapis(tekst, k, ';', cel);
}

bool NapisZawieraWzorzec(std::string_view tekst, std::string_view wzorzec, uint32_t* pozycja) {
  const std::size_t p = wzorzec.empty() ? std::string_view::npos : tekst.find(wzorzec);
  const bool jest = p != std::string_view::npos;
  if (pozycja) *pozycja = jest ? static_cast<uint32_t>(p + 1) : 0;
  return jest;
}

// -------------------------------------------------------------- trimming

void UsuniecieZnakuNaPoczatkuNapisu(Napis& tekst, char znak) {
  std::string_view s = tekst.Widok();
  std::size_t n = 0;
  while (n < s.size() && s[n] == znak) ++n;
  if (n) tekst.Ustaw(s.substr(n));
}

void UsuniecieZnakuNaKoncuNapisu(Napis& tekst, char znak) {
  std::string_view s = tekst.Widok();
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == znak) --n;
  tekst.Skroc(n);
}

void UsuniecieSpacjiNaPoczatkuNapisu(Napis& tekst) { UsuniecieZnakuNaPoczatkuNapisu(tekst, ' '); }

void UsuniecieSpacjiNaKoncuNapisu(Napis& tekst) { UsuniecieZnakuNaKoncuNapisu(tekst, ' '); }

void UsuniecieSpacjiNaPoczatkuIKoncuNapisu(Napis& tekst) {
  UsuniecieSpacjiNaKoncuNapisu(tekst);
  UsuniecieSpacjiNaPoczatkuNapisu(tekst);
}

void WstepnePrzetworzenieLiniiTekstu(Napis& tekst) {
  std::string_view s = tekst.Widok();
  const std::size_t komentarz = s.find(';');
  // Cutting before trimming also removes the blanks in front of the comment: " ab ; x" becomes
  // "AB", and a line starting with ";" becomes empty.
  if (komentarz != std::string_view::npos) s = s.substr(0, komentarz);
  while (!s.empty() && (s.front() == ' ' || s.front() == Tab)) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == Tab)) s.remove_suffix(1);
  tekst.Ustaw(s);
  char* b = tekst.Bufor();
  for (std::size_t i = 0; i < tekst.size(); ++i) b[i] = DuzaLiteraASCII(b[i]);
}

bool ZnakJestCyfra(char znak, uint8_t* wartosc) {
  if (znak < '0' || znak > '9') return false;
  if (wartosc) *wartosc = static_cast<uint8_t>(znak - '0');
  return true;
}

bool ZnakJestKropkaLubPrzecinkiem(int znak) { return znak == '.' || znak == ','; }

// --------------------------------------------------------------- numbers

bool PoprawnaLiczbaZmiennoprzecinkowa(Napis& tekst, uint32_t* liczba, uint8_t* dziesietne, bool bezKoncowychZer) {
  if (liczba) *liczba = 0;
  if (dziesietne) *dziesietne = 0;
  UsuniecieSpacjiNaPoczatkuIKoncuNapisu(tekst);
  const std::string_view s = tekst.Widok();
  if (s.empty() || ZnakJestKropkaLubPrzecinkiem(s.front()) || !ZnakJestCyfra(s.back(), nullptr)) return false;
  Napis cyfry;
  std::size_t poPrzecinku = 0;
  bool separator = false;
  for (char c : s) {
    if (ZnakJestKropkaLubPrzecinkiem(c)) {
      if (separator) return false;
      separator = true;
    } else if (ZnakJestCyfra(c, nullptr)) {
      cyfry.Dolacz(c);
      if (separator) ++poPrzecinku;
    } else {
      return false;
    }
  }
  // Zeros go only while decimals remain: 1.500 becomes 15 with 1 decimal, 100.00 becomes 100 with
  // none. Integer zeros stay, so `cyfry` cannot run empty.
  if (bezKoncowychZer) {
    while (poPrzecinku > 0 && cyfry[cyfry.size() - 1] == '0') {
      cyfry.Skroc(cyfry.size() - 1);
      --poPrzecinku;
    }
  }
  uint64_t w = 0;
  // The 32-bit limit is on all digits together: 42949672.96 fails, since 4294967296 is one above
  // UINT32_MAX.
  if (poPrzecinku > 255 || !WartoscCyfr(cyfry.Widok(), UINT32_MAX, &w)) return false;
  if (liczba) *liczba = static_cast<uint32_t>(w);
  if (dziesietne) *dziesietne = static_cast<uint8_t>(poPrzecinku);
  return true;
}

bool PoprawnaLiczbaZmiennoprzecinkowaWynikDouble(Napis& tekst, double* wynik) {
  if (wynik) *wynik = 0.0;
  // Runs the syntax check alone, which trims `tekst`. Its 32-bit digit limit still applies, so
  // 0.12345678901 fails although from_chars would read it; trailing zeros of the fraction do not
  // count towards the limit.
  if (!PoprawnaLiczbaZmiennoprzecinkowa(tekst, nullptr, nullptr, true)) return false;
  // from_chars knows only "." as the decimal point; the change is made in a copy so that the
  // caller's text keeps its own separator.
  Napis kopia(tekst);
  char* b = kopia.Bufor();
  for (std::size_t i = 0; i < kopia.size(); ++i) {
    if (b[i] == ',') b[i] = '.';
  }
  double w = 0.0;
  auto [koniec, blad] = std::from_chars(b, b + kopia.size(), w);
  if (blad != std::errc() || koniec != b + kopia.size()) return false;
  if (wynik) *wynik = w;
  return true;
}

bool PoprawnaLiczbaTypuCena(Napis& tekst, uint32_t* wynik) {
  uint32_t w = 0;
  uint8_t d = 0;
  if (!PoprawnaLiczbaZmiennoprzecinkowa(tekst, &w, &d, false)) return false;
  if (d != 0 && d != 2) return false;
  if (wynik) *wynik = w;
  return true;
}

bool PoprawnaLiczbaOsmiobajtowa(std::string_view tekst, LiczbaOsmiobajtowa& wynik) {
  wynik = atob(tekst);
  return f_konwersja == 0;
}

bool PoprawnaLiczbaSzesciobajtowaDec(std::string_view tekst, LiczbaSzesciobajtowa& wynik) {
  uint64_t w = 0;
  const bool ok = WartoscCyfr(BezSpacji(tekst), MaksymalnaLiczbaSzesciobajtowa, &w);
  UstawienieLiczby(wynik, ok ? w : 0);
  return ok;
}

bool PoprawnaLiczbaSzesciobajtowaHex(std::string_view tekst, LiczbaSzesciobajtowa& wynik) {
  UstawienieLiczby(wynik, 0);
  std::string_view s = BezSpacji(tekst);
  auto duza = [](char c) { return DuzaLiteraASCII(c); };
  // One marker is stripped, and the first match wins: "$1F", "1FH" and "0x1F" all leave "1F". With
  // "0x1H" the trailing H is taken, the x stays and the digit loop refuses it.
  if (!s.empty() && (s.front() == '$' || duza(s.front()) == 'H' || duza(s.front()) == 'X')) {
    s.remove_prefix(1);
  } else if (!s.empty() && duza(s.back()) == 'H') {
    s.remove_suffix(1);
  } else if (s.size() >= 2 && s[0] == '0' && duza(s[1]) == 'X') {
    s.remove_prefix(2);
  }
  // Twelve digits are 48 bits, the full width of the six bytes, so the shifts below cannot lose a
  // high digit.
  if (s.empty() || s.size() > 12 || s.size() >= tekst.size()) return false;
  uint64_t w = 0;
  for (char c : s) {
    const char d = duza(c);
    uint64_t cyfra;
    if (d >= '0' && d <= '9') {
      cyfra = static_cast<uint64_t>(d - '0');
    } else if (d >= 'A' && d <= 'F') {
      cyfra = static_cast<uint64_t>(d - 'A' + 10);
    } else {
      return false;
    }
    w = (w << 4) | cyfra;
  }
  UstawienieLiczby(wynik, w);
  return true;
}

bool PoprawnaLiczbaSzesciobajtowaWCudzyslowie(std::string_view tekst, LiczbaSzesciobajtowa& wynik) {
  UstawienieLiczby(wynik, 0);
  const std::string_view s = BezSpacji(tekst);
  if (s.size() < 3 || s.size() > 8 || s.front() != '\'' || s.back() != '\'') return false;
  const std::string_view znaki = s.substr(1, s.size() - 2);
  // All bytes were set to 0 above, so a short text leaves the upper ones 0: 'A' in quotes is the
  // number 65.
  for (std::size_t i = 0; i < znaki.size(); ++i) wynik[i] = static_cast<uint8_t>(znaki[i]);
  return true;
}

bool PoprawnaLiczbaSzesciobajtowa(std::string_view tekst, LiczbaSzesciobajtowa& wynik) {
  // Decimal comes first, so plain "12" is twelve, while "12H" falls through to hexadecimal and
  // gives 18. Each form sets `wynik` itself, so a failed try leaves nothing behind for the next.
  return PoprawnaLiczbaSzesciobajtowaDec(tekst, wynik) || PoprawnaLiczbaSzesciobajtowaHex(tekst, wynik) ||
         PoprawnaLiczbaSzesciobajtowaWCudzyslowie(tekst, wynik);
}

bool PoprawnyNapisWCudzyslowie(Napis& tekst) {
  const std::string_view s = BezSpacji(tekst.Widok());
  if (s.size() < 3 || s.front() != '\'' || s.back() != '\'') return false;
  tekst.Ustaw(s.substr(1, s.size() - 2));
  return true;
}

uint8_t IleBajtowMaLiczba(const LiczbaSzesciobajtowa& liczba) {
  uint8_t n = 6;
  while (n > 1 && liczba[n - 1] == 0) --n;
  return n;
}

bool PoprawnaLiczbaTypuLong(std::string_view tekst, uint32_t* wynik) {
  LiczbaSzesciobajtowa l{};
  // Bytes 4 and 5 lie above bit 31, so a non-zero value there means the number needs more than 32
  // bits.
  const bool ok = PoprawnaLiczbaSzesciobajtowa(tekst, l) && l[4] == 0 && l[5] == 0;
  if (wynik) *wynik = ok ? static_cast<uint32_t>(WartoscLiczbySzesciobajtowej(l)) : 0;
  return ok;
}

bool PoprawnaLiczbaZPodanegoZakresu(std::string_view tekst, uint32_t minimum, uint32_t maksimum, uint32_t* wynik) {
  uint32_t w = 0;
  // The local w protects the caller's value: PoprawnaLiczbaTypuLong writes 0 on failure, while
  // this routine has to leave `wynik` alone.
  if (!PoprawnaLiczbaTypuLong(tekst, &w) || w < minimum || w > maksimum) return false;
  if (wynik) *wynik = w;
  return true;
}

bool PoprawnaLiczbaTypuWord(std::string_view tekst, uint32_t* wynik) {
  return PoprawnaLiczbaZPodanegoZakresu(tekst, 0, 0xFFFF, wynik);
}

bool PoprawnaLiczbaTypuByte(std::string_view tekst, uint8_t* wynik) {
  uint32_t w = 0;
  if (!PoprawnaLiczbaZPodanegoZakresu(tekst, 0, 0xFF, &w)) return false;
  if (wynik) *wynik = static_cast<uint8_t>(w);
  return true;
}

bool PoprawnaLiczbaHEXTypuByte(std::string_view tekst, uint8_t* wynik) {
  // The added prefix forces the hexadecimal reading: "10" becomes "0x10" and gives 16, not 10. The
  // byte check then holds the value to 255.
  Napis z("0x");
  if (!z.Dolacz(tekst)) return false;
  return PoprawnaLiczbaTypuByte(z.Widok(), wynik);
}

bool PoprawnaLiczbaTypuBoolean(std::string_view tekst, uint8_t* wynik) {
  uint32_t w = 0;
  uint8_t b;
  // Letters are tried only when the numeric forms fail. They are compared without trimming, unlike
  // the numbers, so " 1" passes and " Y" does not.
  if (PoprawnaLiczbaZPodanegoZakresu(tekst, 0, 1, &w)) {
    b = static_cast<uint8_t>(w);
  } else if (JednakoweBezWielkosciLiter(tekst, "Y") || JednakoweBezWielkosciLiter(tekst, "T")) {
    b = 1;
  } else if (JednakoweBezWielkosciLiter(tekst, "N")) {
    b = 0;
  } else {
    return false;
  }
  if (wynik) *wynik = b;
  return true;
}

namespace {

struct OpisParzystosci {
  std::string_view slowo;
  uint8_t kod;
};

// The first letters must stay distinct, since a lone letter is enough and the first match wins.
constexpr std::array<OpisParzystosci, 5> Parzystosci = {{
    {"NONE", 0},
    {"ODD", 1},
    {"EVEN", 2},
    {"MARK", 3},
    {"SPACE", 4},
}};

}  // namespace

bool PoprawnyNapisOpisujacyParzystosc(std::string_view tekst, uint8_t* wynik) {
  for (const auto& p : Parzystosci) {
    if (JednakoweBezWielkosciLiter(tekst, p.slowo) || JednakoweBezWielkosciLiter(tekst, p.slowo.substr(0, 1))) {
      if (wynik) *wynik = p.kod;
      return true;
    }
  }
  return false;
}

uint8_t BajtZLiczby(uint8_t n, uint32_t wartosc) {
  // Keeps the shift within 0 to 24 bits. Byte 2 of 0x1234 is 0x12: shift by 8, then mask.
  if (n < 1 || n > 4) return 0;
  return static_cast<uint8_t>((wartosc >> (8 * (n - 1))) & 0xFF);
}

// ------------------------------------------------------- dates and times

namespace {

// Entry 0 fills the place of month 0, so the month number is the index; February holds 28, and
// LiczbaDniWMiesiacu deals with the leap day.
constexpr std::array<uint8_t, 13> DniMiesiecy = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The part of `s` from `*p` up to the first of `konce` (or the end); the
// terminating character is consumed.
std::string_view KolejnaCzesc(std::string_view s, std::size_t* p, std::string_view konce) {
  const std::size_t start = *p;
  std::size_t k = s.find_first_of(konce, start);
  if (k == std::string_view::npos) {
    *p = s.size();
    return s.substr(start);
  }
  *p = k + 1;
  return s.substr(start, k - start);
}

// Two decimal digits within [minimum, maksimum].
bool DwieCyfry(std::string_view czesc, uint8_t minimum, uint8_t maksimum, uint8_t* wynik) {
  uint64_t w = 0;
  if (czesc.size() != 2 || !WartoscCyfr(czesc, 99, &w) || w < minimum || w > maksimum) return false;
  *wynik = static_cast<uint8_t>(w);
  return true;
}

void CyfryCzesci(CzesciDatyLubGodziny wynik) {
  for (std::size_t i = 0; i < 3; ++i) {
    wynik[3 + 2 * i] = static_cast<uint8_t>(wynik[i] / 10);
    wynik[4 + 2 * i] = static_cast<uint8_t>(wynik[i] % 10);
  }
}

}  // namespace

uint8_t LiczbaDniWMiesiacu(uint8_t rok, uint8_t miesiac) {
  if (miesiac == 0 || miesiac > 12) return 0;
  // PoprawnyNapisTypuData passes the last two digits of the year, and 00 counts as a leap year.
  if (miesiac == 2 && rok % 4 == 0) return 29;
  return DniMiesiecy[miesiac];
}

bool PoprawnyNapisTypuData(std::string_view tekst, uint8_t /*flaga*/, CzesciDatyLubGodziny wynik) {
  for (auto& b : wynik) b = 0;
  if (tekst.empty()) return false;
  std::size_t p = 0;
  std::string_view rok = KolejnaCzesc(tekst, &p, ".r");
  if (rok.size() == 4 && SameCyfry(rok)) rok.remove_prefix(2);
  const std::string_view miesiac = KolejnaCzesc(tekst, &p, ".");
  const std::string_view dzien = KolejnaCzesc(tekst, &p, ".");
  uint8_t r = 0, m = 0, d = 0;
  if (!DwieCyfry(rok, 0, 99, &r) || !DwieCyfry(miesiac, 1, 12, &m)) return false;
  // The day is checked last because its upper bound needs r and m: 24.02.29 passes, 23.02.29 does
  // not, as 23 is not divisible by 4.
  if (!DwieCyfry(dzien, 1, LiczbaDniWMiesiacu(r, m), &d)) return false;
  // p short of the end means a fourth part. A trailing "." was consumed by KolejnaCzesc and so
  // needs its own test.
  if (p != tekst.size() || tekst.back() == '.' || tekst.back() == 'r') return false;
  wynik[0] = r;
  wynik[1] = m;
  wynik[2] = d;
  CyfryCzesci(wynik);
  return true;
}

bool PoprawnyNapisTypuGodzina(std::string_view tekst, uint8_t /*flaga*/, CzesciDatyLubGodziny wynik) {
  for (auto& b : wynik) b = 0;
  const std::size_t poGodzinach = tekst.find(':');
  if (poGodzinach == std::string_view::npos) return false;
  const std::string_view godziny = tekst.substr(0, poGodzinach);
  std::string_view minuty = tekst.substr(poGodzinach + 1);
  std::string_view sekundy = "00";  // the text ends after the minutes
  const std::size_t poMinutach = minuty.find(':');
  if (poMinutach != std::string_view::npos) {
    // Seconds are taken before `minuty` is shortened, as poMinutach is an offset into the uncut
    // text. An empty third part, as in "12:30:", replaces the default "00" and fails.
    sekundy = minuty.substr(poMinutach + 1);
    minuty = minuty.substr(0, poMinutach);
    sekundy = sekundy.substr(0, sekundy.find(':'));  // what follows the seconds is not looked at
  }
  uint8_t h = 0, m = 0, s = 0;
  if (!DwieCyfry(godziny, 0, 23, &h) || !DwieCyfry(minuty, 0, 59, &m) || !DwieCyfry(sekundy, 0, 59, &s)) {
    return false;
  }
  wynik[0] = h;
  wynik[1] = m;
  wynik[2] = s;
  CyfryCzesci(wynik);
  return true;
}

bool PoprawnyNapisTypuDataIGodzinaKiedyTowarBylDefiniowanyLubSprzedany(std::string_view tekst, Napis& cel) {
  std::array<uint8_t, 9> czesci{};
  bool ok = tekst.size() == 13 && (tekst[0] == 'D' || tekst[0] == 'S');
  if (ok) {
    const std::string_view data = tekst.substr(1, 6);
    const std::string_view czas = tekst.substr(7, 6);
    // An all-zero date skips a check that month 00 would fail; the time is still checked.
    if (data != "000000") {
      // Separators are put in so that the ordinary checkers can be used: S240229123000 is tested
      // as 24.02.29 and 12:30:00. The parts they write to czesci are dropped; only their verdicts
      // count.
      Napis d(data.substr(0, 2));
      d.Dolacz('.');
      d.Dolacz(data.substr(2, 2));
      d.Dolacz('.');
      d.Dolacz(data.substr(4, 2));
      ok = PoprawnyNapisTypuData(d.Widok(), 0, czesci);
    }
    Napis g(czas.substr(0, 2));
    g.Dolacz(':');
    g.Dolacz(czas.substr(2, 2));
    g.Dolacz(':');
    g.Dolacz(czas.substr(4, 2));
    ok = ok && PoprawnyNapisTypuGodzina(g.Widok(), 0, czesci);
  }
  if (ok) {
    cel.Ustaw(tekst);
  } else {
    cel.Wyczysc();
  }
  return ok;
}

bool PoprawnyNapisTypuPrzedrostekKoduKreskowego(Napis& tekst) {
  if (tekst.size() != 2) return false;
  // Must come before the range test, which refuses a space (32); a single space beside another
  // character therefore fails.
  if (tekst[0] == ' ' && tekst[1] == ' ') {
    tekst.Wyczysc();
    return true;
  }
  for (std::size_t i = 0; i < 2; ++i) {
    const auto c = static_cast<uint8_t>(tekst[i]);
    if (c < 33 || c > 126) return false;
  }
  return true;
}

namespace {

void SeparatorNaPrzecinek(Napis& tekst) {
  char* b = tekst.Bufor();
  for (std::size_t i = 0; i < tekst.size(); ++i) {
    if (b[i] == '.') b[i] = ',';
  }
}

}  // namespace

bool PoprawnyNapisTypuProcent(Napis& tekst) {
  uint32_t w = 0;
  uint8_t d = 0;
  if (!PoprawnaLiczbaZmiennoprzecinkowa(tekst, &w, &d, false)) return false;
  const bool stx = TypProtokoluTransmisji == ProtokolTervoSTX;
  if (d == 0 && w <= 100) {
    if (stx) tekst.Dolacz(",0");
    return true;
  }
  // With one decimal w counts tenths, so 1000 is 100.0 and 12.5 arrives as 125.
  if (stx && d == 1 && w <= 1000) {
    SeparatorNaPrzecinek(tekst);
    return true;
  }
  return false;
}

bool PoprawnyNapisTypuPrzelicznikWaluty(Napis& tekst) {
  std::size_t przed = 0, po = 0, separatory = 0;
  char* b = tekst.Bufor();
  for (std::size_t i = 0; i < tekst.size(); ++i) {
    if (ZnakJestKropkaLubPrzecinkiem(b[i])) {
      b[i] = ',';
      ++separatory;
    } else if (ZnakJestCyfra(b[i], nullptr)) {
      if (separatory) {
        ++po;
      } else {
        ++przed;
      }
    } else {
      return false;
    }
  }
  // The limits are on digits, not characters: 12,3456789 has 2 + 7 and passes, 123,4567890 has 10
  // and fails.
  if (przed == 0 || przed + po > 9 || po > 7 || separatory > 1) return false;
  return separatory == 0 || po > 0;
}

bool PoprawnyNapisTypuStawka(Napis& tekst) {
  const std::string_view s = BezSpacji(tekst.Widok());
  if (JednakoweBezWielkosciLiter(s, "REZERWA")) {
    tekst.Ustaw("?");
    return true;
  }
  if (JednakoweBezWielkosciLiter(s, "ZWOLNIONA")) {
    tekst.Ustaw("=");
    return true;
  }
  uint32_t w = 0;
  uint8_t d = 0;
  // w has the decimals included, so 10000 is 100.00; 23 fails for lack of decimals, and 23.00
  // becomes 23,00.
  if (!PoprawnaLiczbaZmiennoprzecinkowa(tekst, &w, &d, false) || d != 2 || w > 10000) return false;
  SeparatorNaPrzecinek(tekst);
  return true;
}

void UwzglednienieMlodszejPozycji(uint32_t* akumulator, uint32_t* wartosc, uint32_t podstawa) {
  // A base of 0 would divide by zero. The quotient is added before the remainder overwrites the
  // value: 125 with base 60 adds 2 and leaves 5.
  if (!akumulator || !wartosc || podstawa == 0) return;
  *akumulator += *wartosc / podstawa;
  *wartosc %= podstawa;
}

void ZwiekszenieGodziny(std::span<uint8_t> czas, uint32_t* dni, uint32_t godziny, uint32_t minuty,
                        uint32_t sekundy) {
  if (czas.size() < 3) return;
  // Sums are 64-bit so that large 32-bit amounts cannot wrap. For 23:59:50 plus 20 seconds, s is
  // 70 and leaves 10, m is 60 and leaves 0, h is 24 and leaves 0 with one day carried.
  uint64_t s = uint64_t{czas[2]} + sekundy;
  uint64_t m = uint64_t{czas[1]} + minuty + s / 60;
  uint64_t h = uint64_t{czas[0]} + godziny + m / 60;
  czas[2] = static_cast<uint8_t>(s % 60);
  czas[1] = static_cast<uint8_t>(m % 60);
  czas[0] = static_cast<uint8_t>(h % 24);
  if (dni) *dni += static_cast<uint32_t>(h / 24);
}

bool PoprawnyNapisTypuPodstawowyKodKreskowy(std::string_view tekst, LiczbaSzesciobajtowa& kod, Napis& tekstKodu) {
  if (TypProtokoluTransmisji == ProtokolTervoSTX) {
    static TFraMeString s;  // 4 KB: kept out of the stack
    // The static buffer outlives the call, so it is reset before each use; being shared, it must
    // not be used by two threads at once.
    ResetFrameString(&s);
    s.UstawTekst(tekst);
    if (!FrameStringContainsBarcode(&s)) return false;
    tekstKodu.Ustaw(s.Widok());
    return true;
  }
  return PoprawnaLiczbaSzesciobajtowa(tekst, kod);
}
