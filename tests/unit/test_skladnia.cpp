// Field extraction and value checkers.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "frame/raport.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "link/parametr.h"

namespace {

// Gives the six-byte number as one integer, so that a row can hold a plain expected value and a
// failed comparison prints a number instead of six bytes.
uint64_t Wartosc(const LiczbaSzesciobajtowa& l) { return WartoscLiczbySzesciobajtowej(l); }

// Sets the protocol for one test and puts it back.
struct Protokol {
  // Initialised before the constructor body runs, so it holds the protocol from before the change;
  // read any later it would hold the new one.
  int32_t stary = TypProtokoluTransmisji;
  explicit Protokol(int32_t p) { TypProtokoluTransmisji = p; }
  // Being a destructor, this also runs when a test returns early, so a changed protocol cannot
  // leak into the next test.
  ~Protokol() { TypProtokoluTransmisji = stary; }
};

// ------------------------------------------------------------------ fields

struct PrzypadekPola {
  const char* linia;
  // Field number, counted from 1; rows with 0 check that it is refused and not taken for the first
  // field.
  uint32_t k;
  bool jest;
  // Expected content of the target after the call, also when the call returns false.
  const char* pole;
};

// Fields are split by tabs, and an empty field counts as absent: in "a\t\tc" field 2 gives false,
// yet it still takes a number, so "c" is field 3. Spaces inside a field are kept, as in " x ".
TEST(Pola, NapisZawieraDana) {
  const PrzypadekPola przypadki[] = {
      {"a\t\tc", 1, true, "a"},   {"a\t\tc", 2, false, ""},  {"a\t\tc", 3, true, "c"},
      {"a\t\tc", 4, false, ""},   {"a\t\tc", 0, false, ""},  {"", 1, false, ""},
      {"a\t", 2, false, ""},      {" x \ty", 1, true, " x "}, {"\tb", 1, false, ""},
      {"\tb", 2, true, "b"},
  };
  for (const auto& p : przypadki) {
    // Old content in the target shows that a refused field clears it; with an empty start a
    // function that forgot to do so would pass.
    Napis cel("stare");
    EXPECT_EQ(NapisZawieraDana(p.linia, p.k, cel), p.jest) << p.linia << " k=" << p.k;
    EXPECT_EQ(cel.Widok(), p.pole) << p.linia << " k=" << p.k;
  }
}

// Unlike NapisZawieraDana, this variant accepts an empty field that exists and gives false just
// for number 0 or one past the last. "a\t" therefore has two fields, and the empty line has one.
TEST(Pola, PustePoleIstniejace) {
  const PrzypadekPola przypadki[] = {
      {"a\t\tc", 2, true, ""}, {"a\t\tc", 3, true, "c"}, {"a\t\tc", 4, false, ""},
      {"a\t\tc", 0, false, ""}, {"", 1, true, ""},       {"a\t", 2, true, ""},
  };
  for (const auto& p : przypadki) {
    Napis cel("stare");
    EXPECT_EQ(NapisZawieraDanaLubPustyString(p.linia, p.k, cel), p.jest) << p.linia << " k=" << p.k;
    EXPECT_EQ(cel.Widok(), p.pole);
  }
}

// The same extraction with other separators: a colon for subfields and a semicolon for file names.
// An empty file name between two semicolons is refused, like an empty field.
TEST(Pola, PodpolaNazwyPlikowIWzorzec) {
  Napis cel;
  EXPECT_TRUE(NapisZawieraPoddana("12:34:56", 3, cel));
  EXPECT_EQ(cel.Widok(), "56");
  EXPECT_TRUE(NapisZawieraNazwePliku("we.txt;wy.txt;serw.txt", 2, cel));
  EXPECT_EQ(cel.Widok(), "wy.txt");
  EXPECT_FALSE(NapisZawieraNazwePliku("we.txt;;serw.txt", 2, cel));

  // Positions count from 1, so "ca" in "abcabc" is found at 3, and 0 is free to mean not found.
  // The starting 99 shows that the position is written; an empty pattern is never found here.
  uint32_t poz = 99;
  EXPECT_TRUE(NapisZawieraWzorzec("abcabc", "ca", &poz));
  EXPECT_EQ(poz, 3u);
  EXPECT_FALSE(NapisZawieraWzorzec("abc", "x", &poz));
  EXPECT_EQ(poz, 0u);
  EXPECT_FALSE(NapisZawieraWzorzec("abc", "", &poz));
}

TEST(Pola, CalyDlugiTekstJestPrzegladany) {
  // 299 fields "x" and then "koniec": far beyond 255 characters and fields.
  std::string linia;
  // Each round adds two characters and one tab: 299 tabs make "koniec" field 300, and the 598
  // characters before it put its start at position 599.
  for (int i = 0; i < 299; ++i) linia += "x\t";
  linia += "koniec";
  EXPECT_EQ(IleZnakowOddzielajacychDaneZawieraNapis(linia), 299u);
  Napis cel;
  EXPECT_TRUE(NapisZawieraDana(linia, 300, cel));
  EXPECT_EQ(cel.Widok(), "koniec");
  uint32_t poz = 0;
  EXPECT_TRUE(NapisZawieraWzorzec(linia, "koniec", &poz));
  EXPECT_EQ(poz, 599u);
}

// Source and target are the same object here, so the field has to survive the overwriting of its
// own line. Clearing the target before the field is taken would leave nothing to copy. The empty
// field in the second case must still empty the buffer.
TEST(Pola, PoleWTymSamymBuforze) {
  Napis linia("jeden\tdwa\ttrzy");
  EXPECT_TRUE(NapisZawieraDana(linia, 2, linia));
  EXPECT_EQ(linia.Widok(), "dwa");
  Napis druga("a\t\tc");
  EXPECT_TRUE(NapisZawieraDanaLubPustyString(druga, 2, druga));
  EXPECT_EQ(druga.Widok(), "");
}

// The field being checked is recorded for the report.
class NumerPolaDoRaportu : public ::testing::Test {
 protected:
  // The report data and the comments file number are globals shared with other tests, so they are
  // saved before being changed. The stored lines keep their leading $ or #, while the tests pass
  // the text without it, as the extraction functions receive it.
  void SetUp() override {
    zapas_ = DaneKompletneDoRaportu;
    plik_ = PlikKomentarzy;
    auto& r = DaneKompletneDoRaportu;
    r.Wejscie.Tekst = "$12\tabc\t7";
    r.Wejscie.NumerPola = 0;
    r.Inny.Tekst = "#inna\tlinia";
    r.Inny.NumerPola = 0;
    // The last line read is said to come from file 3. With PlikKomentarzy at -1 the two differ, so
    // field numbers are recorded; one test below makes them equal to turn recording off.
    r.OstatniPlik = 3;
    PlikKomentarzy = -1;
  }
  // Puts both globals back after each test of this fixture, also after a failed one.
  void TearDown() override {
    DaneKompletneDoRaportu = zapas_;
    PlikKomentarzy = plik_;
  }
  TypDaneKompletneDoRaportu zapas_;
  int plik_ = -1;
};

// The line being checked is recognised by comparing it with the stored text regardless of letter
// case, since the stored line still has the case of the file.
TEST_F(NumerPolaDoRaportu, LiniaWejsciowaPoPrzetworzeniu) {
  Napis cel;
  NapisZawieraDana("12\tABC\t7", 3, cel);  // upper case as after preprocessing
  EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.NumerPola, 3);
  EXPECT_EQ(DaneKompletneDoRaportu.Inny.NumerPola, 0);
  NapisZawieraDana("12\tabc\t7", 5, cel);  // also for an absent field
  EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.NumerPola, 5);
}

// The second stored line is matched the same way and gets its own field number. A text equal to
// neither leaves both numbers as they were, so the 2 recorded first must still be there at the
// end.
TEST_F(NumerPolaDoRaportu, InnyPlikIObcaLinia) {
  Napis cel;
  NapisZawieraDana("INNA\tLINIA", 2, cel);
  EXPECT_EQ(DaneKompletneDoRaportu.Inny.NumerPola, 2);
  NapisZawieraDana("cos innego", 1, cel);
  EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.NumerPola, 0);
  EXPECT_EQ(DaneKompletneDoRaportu.Inny.NumerPola, 2);
}

TEST_F(NumerPolaDoRaportu, NieZPlikuKomentarzyINieZaKrotka) {
  Napis cel;
  PlikKomentarzy = 3;  // the last line came from the comments file
  NapisZawieraDana("12\tabc\t7", 2, cel);
  EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.NumerPola, 0);
  PlikKomentarzy = -1;
  // Without its mark this stored line is empty and would equal the empty text passed below, yet no
  // field number may be recorded for it.
  DaneKompletneDoRaportu.Wejscie.Tekst = "$";  // a stored line of one character
  NapisZawieraDana("", 1, cel);
  EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.NumerPola, 0);
}

// ---------------------------------------------------------- preprocessing

TEST(Przetworzenie, WstepnePrzetworzenieLinii) {
  // The text from the first semicolon on is dropped, then spaces and tabs are trimmed at both ends
  // and letters raised. " \tab c\t ;uwaga" first becomes " \tab c\t " and then "AB C"; the inner
  // space stays.
  const std::pair<const char*, const char*> przypadki[] = {
      {"", ""},
      {"; komentarz", ""},
      {"x", "X"},
      {" ", ""},
      {" \t ", ""},
      {" \tab c\t ;uwaga", "AB C"},
      {"ab;cd;ef", "AB"},
      {"\xB9la", "\xB9LA"},  // only ASCII letters change
  };
  for (const auto& [we, wy] : przypadki) {
    Napis t(we);
    WstepnePrzetworzenieLiniiTekstu(t);
    EXPECT_EQ(t.Widok(), wy) << we;
  }
  // The semicolon stands after 299 characters, so the search for a comment must cover the whole
  // line and not stop at some shorter limit.
  std::string dluga(299, 'a');
  dluga += ";komentarz";
  Napis t(dluga);
  WstepnePrzetworzenieLiniiTekstu(t);
  EXPECT_EQ(t.Widok(), std::string(299, 'A'));
}

// The first function removes spaces alone, so the tab after them stops it and stays. The other two
// take a whole run of the given character, each from its own end.
TEST(Przetworzenie, Przycinanie) {
  Napis t("  \tab  ");
  UsuniecieSpacjiNaPoczatkuIKoncuNapisu(t);
  EXPECT_EQ(t.Widok(), "\tab");
  Napis z("xxabxx");
  UsuniecieZnakuNaPoczatkuNapisu(z, 'x');
  EXPECT_EQ(z.Widok(), "abxx");
  UsuniecieZnakuNaKoncuNapisu(z, 'x');
  EXPECT_EQ(z.Widok(), "ab");
  uint8_t c = 0;
  EXPECT_TRUE(ZnakJestCyfra('7', &c));
  EXPECT_EQ(c, 7);
  EXPECT_FALSE(ZnakJestCyfra('a', &c));
  EXPECT_TRUE(ZnakJestKropkaLubPrzecinkiem(','));
  EXPECT_FALSE(ZnakJestKropkaLubPrzecinkiem(';'));
}

// ---------------------------------------------------------------- numbers

struct PrzypadekLiczby {
  const char* tekst;
  bool ok;
  // Expected value after the call; refused rows expect 0 because the target is zeroed on failure.
  uint64_t wartosc;
};

// Digits with A to F need a hex mark: a leading $, H, X or 0x, or a trailing H, so "1A" alone is
// refused. Quoted characters fill the number from the lowest byte, so 'AB' (41h, 42h) gives 4241h.
// The limit is six bytes: 281474976710655 fits, while one more, a seventh character or a
// thirteenth significant hex digit does not.
TEST(Liczby, SzesciobajtowaWKazdejPostaci) {
  const PrzypadekLiczby przypadki[] = {
      {"26", true, 26},
      {"  26  ", true, 26},
      {"1A", false, 0},
      {"1AH", true, 0x1A},
      {"1ah", true, 0x1A},
      {"$1A", true, 0x1A},
      {"H1A", true, 0x1A},
      {"X1A", true, 0x1A},
      {"0x1a", true, 0x1A},
      {"'AB'", true, 0x4241},
      {"'ABCDEF'", true, 0x464544434241},
      {"'ABCDEFG'", false, 0},
      {"''", false, 0},
      {"281474976710655", true, 281474976710655u},
      {"281474976710656", false, 0},
      {"$FFFFFFFFFFFF", true, 281474976710655u},
      {"$1FFFFFFFFFFFF", false, 0},
      {"$ABC", true, 0xABC},
      {"", false, 0},
      {"H", false, 0},
      {"12 3", false, 0},
      {"-1", false, 0},
  };
  for (const auto& p : przypadki) {
    LiczbaSzesciobajtowa l{};
    // A pattern other than zero, so that bytes left unwritten, on success or on failure, show up
    // in the comparison.
    l.fill(0x55);
    EXPECT_EQ(PoprawnaLiczbaSzesciobajtowa(p.tekst, l), p.ok) << p.tekst;
    EXPECT_EQ(Wartosc(l), p.wartosc) << p.tekst;
  }
  LiczbaSzesciobajtowa l{};
  EXPECT_TRUE(PoprawnaLiczbaSzesciobajtowaWCudzyslowie("'AB'", l));
  EXPECT_EQ(l, (LiczbaSzesciobajtowa{0x41, 0x42, 0, 0, 0, 0}));
  EXPECT_TRUE(PoprawnaLiczbaSzesciobajtowaHex("$ABC", l));
  EXPECT_EQ(l, (LiczbaSzesciobajtowa{0xBC, 0x0A, 0, 0, 0, 0}));  // an odd first digit stands alone
}

// The checkers differ in what they leave behind on failure: the long one sets the target to 0,
// while the word, byte and range ones keep the caller's value. Callers may rely on a default
// surviving, so the difference matters.
TEST(Liczby, LongWordByteIZakres) {
  uint32_t w = 7;
  EXPECT_TRUE(PoprawnaLiczbaTypuLong("4294967295", &w));
  EXPECT_EQ(w, 4294967295u);
  EXPECT_FALSE(PoprawnaLiczbaTypuLong("4294967296", &w));
  EXPECT_EQ(w, 0u);

  w = 7;
  EXPECT_TRUE(PoprawnaLiczbaTypuWord("65535", &w));
  EXPECT_EQ(w, 65535u);
  w = 7;
  EXPECT_FALSE(PoprawnaLiczbaTypuWord("65536", &w));
  EXPECT_EQ(w, 7u);  // untouched

  // A value of -1 marks a text that must be refused; the target then keeps the 9 set before the
  // call.
  const std::pair<const char*, int> bajty[] = {
      {"'A'", 65}, {"41H", 65}, {"$41", 65}, {"255", 255}, {"256", -1}, {"0", 0}, {"x", -1}, {"10h", 16},
  };
  for (const auto& [t, spodziewany] : bajty) {
    uint8_t b = 9;
    EXPECT_EQ(PoprawnaLiczbaTypuByte(t, &b), spodziewany >= 0) << t;
    EXPECT_EQ(b, spodziewany >= 0 ? spodziewany : 9) << t;
  }
  // This checker reads bare hex digits, so a trailing H is an error here and not a mark. "100" is
  // 256 and exceeds one byte.
  uint8_t b = 0;
  EXPECT_TRUE(PoprawnaLiczbaHEXTypuByte("1a", &b));
  EXPECT_EQ(b, 0x1A);
  EXPECT_FALSE(PoprawnaLiczbaHEXTypuByte("1AH", &b));
  EXPECT_FALSE(PoprawnaLiczbaHEXTypuByte("100", &b));

  w = 3;
  EXPECT_FALSE(PoprawnaLiczbaZPodanegoZakresu("10", 11, 20, &w));
  EXPECT_EQ(w, 3u);
  // The value and the upper bound exceed 2147483647, so a signed 32-bit comparison would go wrong
  // here.
  EXPECT_TRUE(PoprawnaLiczbaZPodanegoZakresu("3000000000", 0, 4000000000u, &w));
  EXPECT_EQ(w, 3000000000u);
}

// T, Y and 1 give 1, N and 0 give 0, in either case, and longer words are refused. Parity takes
// the full word or its first letter; "NO" is neither, so a mere beginning of NONE does not pass.
TEST(Liczby, BooleanIParzystosc) {
  const std::pair<const char*, int> flagi[] = {
      {"t", 1}, {"T", 1}, {"y", 1}, {"N", 0}, {"n", 0}, {"0", 0}, {"1", 1}, {"2", -1}, {"TAK", -1}, {"", -1},
  };
  for (const auto& [t, spodziewany] : flagi) {
    uint8_t b = 9;
    EXPECT_EQ(PoprawnaLiczbaTypuBoolean(t, &b), spodziewany >= 0) << t;
    EXPECT_EQ(b, spodziewany >= 0 ? spodziewany : 9) << t;
  }
  const std::pair<const char*, int> parzystosci[] = {
      {"NONE", 0}, {"n", 0}, {"odd", 1}, {"O", 1}, {"Even", 2}, {"E", 2},
      {"MARK", 3}, {"m", 3}, {"space", 4}, {"S", 4}, {"X", -1}, {"NO", -1},
  };
  for (const auto& [t, spodziewany] : parzystosci) {
    uint8_t b = 9;
    EXPECT_EQ(PoprawnyNapisOpisujacyParzystosc(t, &b), spodziewany >= 0) << t;
    EXPECT_EQ(b, spodziewany >= 0 ? spodziewany : 9) << t;
  }
}

TEST(Liczby, Zmiennoprzecinkowa) {
  struct P {
    const char* tekst;
    // Asks for zeros at the end of the fraction to be dropped from the number and from its count
    // of decimals.
    bool bezZer;
    bool ok;
    // The digits read as a whole number with the separator left out; dziesietne says how many of
    // them stood after it.
    uint32_t liczba;
    uint8_t dziesietne;
    // The text itself loses just its outer spaces; dropped zeros remain in it.
    const char* poPrzycieciu;
  };
  // "12.50" gives 1250 with 2 decimals, or 125 with 1 once the zero is dropped, and "12,000"
  // shrinks to 12 with none. The separator needs a digit on both sides. 42949672.95 makes
  // 4294967295, the largest 32-bit value, so one hundredth more is refused. On failure both
  // results are 0.
  const P przypadki[] = {
      {" 12.50 ", false, true, 1250, 2, "12.50"},
      {"12.50", true, true, 125, 1, "12.50"},
      {"12,000", true, true, 12, 0, "12,000"},
      {"7", false, true, 7, 0, "7"},
      {".5", false, false, 0, 0, ".5"},
      {"5.", false, false, 0, 0, "5."},
      {"1.2.3", false, false, 0, 0, "1.2.3"},
      {"-1.5", false, false, 0, 0, "-1.5"},
      {"", false, false, 0, 0, ""},
      {"   ", false, false, 0, 0, ""},
      {"42949672.95", false, true, 4294967295u, 2, "42949672.95"},
      {"42949672.96", false, false, 0, 0, "42949672.96"},
      {"1 2", false, false, 0, 0, "1 2"},
  };
  for (const auto& p : przypadki) {
    Napis t(p.tekst);
    uint32_t l = 99;
    uint8_t d = 99;
    EXPECT_EQ(PoprawnaLiczbaZmiennoprzecinkowa(t, &l, &d, p.bezZer), p.ok) << p.tekst;
    EXPECT_EQ(l, p.liczba) << p.tekst;
    EXPECT_EQ(d, p.dziesietne) << p.tekst;
    EXPECT_EQ(t.Widok(), p.poPrzycieciu) << p.tekst;
  }
  // Leading zeros over the whole length still form a small number.
  Napis zera(std::string(4000, '0') + "1.5");
  uint32_t l = 0;
  uint8_t d = 0;
  EXPECT_TRUE(PoprawnaLiczbaZmiennoprzecinkowa(zera, &l, &d, false));
  EXPECT_EQ(l, 15u);
  // The digits alone make the number 1, but the 301 decimal places do not fit the one-byte count,
  // so the text must be refused.
  Napis dlugiUlamek("0." + std::string(300, '0') + "1");
  EXPECT_FALSE(PoprawnaLiczbaZmiennoprzecinkowa(dlugiUlamek, &l, &d, false));
}

TEST(Liczby, WynikDoubleICena) {
  Napis t("12,5");
  double w = 0;
  EXPECT_TRUE(PoprawnaLiczbaZmiennoprzecinkowaWynikDouble(t, &w));
  EXPECT_DOUBLE_EQ(w, 12.5);
  Napis u(" 3.250 ");
  EXPECT_TRUE(PoprawnaLiczbaZmiennoprzecinkowaWynikDouble(u, &w));
  EXPECT_DOUBLE_EQ(w, 3.25);
  // The result still holds 3.25 from the call above, which shows that a failure sets it to zero.
  Napis zle("3..2");
  EXPECT_FALSE(PoprawnaLiczbaZmiennoprzecinkowaWynikDouble(zle, &w));
  EXPECT_EQ(w, 0.0);

  // A price is a whole number or has exactly two decimals, with a period or a comma. The digits
  // are taken without scaling: "12" gives 12 and "12.50" gives 1250. Here -1 marks a refused text,
  // which leaves the 77 in place.
  const std::pair<const char*, int64_t> ceny[] = {
      {"12", 12}, {"12.50", 1250}, {"12,50", 1250}, {"12.5", -1}, {"12.500", -1}, {"0.01", 1}, {"abc", -1},
  };
  for (const auto& [tekst, spodziewana] : ceny) {
    Napis c(tekst);
    uint32_t cena = 77;
    EXPECT_EQ(PoprawnaLiczbaTypuCena(c, &cena), spodziewana >= 0) << tekst;
    EXPECT_EQ(cena, spodziewana >= 0 ? spodziewana : 77) << tekst;
  }
}

// Looser than the six-byte checker: spaces are skipped even between digits, so " 1 2 " is 12, and
// an empty text is a valid 0. A value past the 64-bit limit is refused and zeroes the target.
TEST(Liczby, OsmiobajtowaIPomocnicze) {
  LiczbaOsmiobajtowa l{};
  EXPECT_TRUE(PoprawnaLiczbaOsmiobajtowa("18446744073709551615", l));
  EXPECT_EQ(WartoscLiczbyOsmiobajtowej(l), UINT64_MAX);
  EXPECT_FALSE(PoprawnaLiczbaOsmiobajtowa("18446744073709551616", l));
  EXPECT_EQ(WartoscLiczbyOsmiobajtowej(l), 0u);
  EXPECT_TRUE(PoprawnaLiczbaOsmiobajtowa(" 1 2 ", l));
  EXPECT_EQ(WartoscLiczbyOsmiobajtowej(l), 12u);
  EXPECT_TRUE(PoprawnaLiczbaOsmiobajtowa("", l));
  EXPECT_EQ(WartoscLiczbyOsmiobajtowej(l), 0u);

  // Zero still takes one byte, and 10000h needs three because its highest set bit is in the third.
  EXPECT_EQ(IleBajtowMaLiczba(LiczbaSzesciobajtowa{}), 1);
  EXPECT_EQ(IleBajtowMaLiczba(LiczbaSzesciobajtowaZWartosci(0x10000)), 3);
  EXPECT_EQ(IleBajtowMaLiczba(LiczbaSzesciobajtowaZWartosci(MaksymalnaLiczbaSzesciobajtowa)), 6);

  // Bytes are numbered from 1 at the least significant end; a number outside 1 to 4 gives 0
  // instead of shifting out of range.
  EXPECT_EQ(BajtZLiczby(1, 0x11223344), 0x44);
  EXPECT_EQ(BajtZLiczby(4, 0x11223344), 0x11);
  EXPECT_EQ(BajtZLiczby(5, 0x11223344), 0);
  EXPECT_EQ(BajtZLiczby(0, 0x11223344), 0);

  Napis q("  'abc'  ");
  EXPECT_TRUE(PoprawnyNapisWCudzyslowie(q));
  EXPECT_EQ(q.Widok(), "abc");
  // Empty quotes are refused, and the text then keeps even its leading space, so nothing is
  // trimmed before the check succeeds.
  Napis r(" ''");
  EXPECT_FALSE(PoprawnyNapisWCudzyslowie(r));
  EXPECT_EQ(r.Widok(), " ''");
}

// ---------------------------------------------------- dates and times

TEST(DatyIGodziny, Data) {
  struct P {
    const char* tekst;
    bool ok;
    // Year, month and day as numbers, followed by the tens and ones digit of each: 24.02.29 gives
    // 24, 2, 29, then 2 4, 0 2 and 2 9.
    std::array<uint8_t, 9> czesci;
  };
  // A four-digit year is cut to its last two digits, and the character after it may be a letter.
  // Month and day need two digits each, and the day must exist in that month, so 29 February
  // passes for 24 but not for 23. Nothing may follow the day.
  const P przypadki[] = {
      {"24.02.29", true, {24, 2, 29, 2, 4, 0, 2, 2, 9}},
      {"2024.02.29", true, {24, 2, 29, 2, 4, 0, 2, 2, 9}},
      {"2024r02.29", true, {24, 2, 29, 2, 4, 0, 2, 2, 9}},
      {"23.12.31", true, {23, 12, 31, 2, 3, 1, 2, 3, 1}},
      {"24.02.30", false, {}},
      {"23.02.29", false, {}},
      {"24.2.29", false, {}},
      {"24.13.01", false, {}},
      {"24.04.31", false, {}},
      {"24.02.29.", false, {}},
      {"24.02.29x", false, {}},
      {"24.02", false, {}},
      {"024.02.01", false, {}},
      {"$1.02.01", false, {}},
      {"", false, {}},
  };
  for (const auto& p : przypadki) {
    std::array<uint8_t, 9> wynik;
    // A filler that is no valid part, so a position the function forgot to write cannot pass for a
    // correct zero.
    wynik.fill(0xEE);
    EXPECT_EQ(PoprawnyNapisTypuData(p.tekst, 0, wynik), p.ok) << p.tekst;
    if (p.ok) {
      EXPECT_EQ(wynik, p.czesci) << p.tekst;
    }
  }
  // The first argument is the year within the century, and year 0 counts as a leap year. Months
  // outside 1 to 12 give 0 days, so no day can be valid in them.
  EXPECT_EQ(LiczbaDniWMiesiacu(0, 2), 29);
  EXPECT_EQ(LiczbaDniWMiesiacu(1, 2), 28);
  EXPECT_EQ(LiczbaDniWMiesiacu(1, 11), 30);
  EXPECT_EQ(LiczbaDniWMiesiacu(1, 0), 0);
  EXPECT_EQ(LiczbaDniWMiesiacu(1, 13), 0);
}

TEST(DatyIGodziny, Godzina) {
  struct P {
    const char* tekst;
    bool ok;
    std::array<uint8_t, 9> czesci;
  };
  // Seconds may be left out and are then 0, but a colon after the minutes demands them. Text after
  // complete seconds is ignored, as in "07:05:30:99", which differs from the date check above.
  const P przypadki[] = {
      {"07:05", true, {7, 5, 0, 0, 7, 0, 5, 0, 0}},
      {"23:59:59", true, {23, 59, 59, 2, 3, 5, 9, 5, 9}},
      {"07:05:30:99", true, {7, 5, 30, 0, 7, 0, 5, 3, 0}},
      {"7:05", false, {}},
      {"07:05:", false, {}},
      {"24:00", false, {}},
      {"12:60", false, {}},
      {"12:00:60", false, {}},
      {"1200", false, {}},
      {"", false, {}},
  };
  for (const auto& p : przypadki) {
    std::array<uint8_t, 9> wynik{};
    EXPECT_EQ(PoprawnyNapisTypuGodzina(p.tekst, 0, wynik), p.ok) << p.tekst;
    if (p.ok) {
      EXPECT_EQ(wynik, p.czesci) << p.tekst;
    }
  }
}

TEST(DatyIGodziny, ZnacznikCzasuTowaru) {
  // The letter D or S, then year, month, day, hour, minute and second in two digits each. Twelve
  // zeros are accepted after S although month 0 is no date; otherwise the date and the hour must
  // be real ones.
  const std::pair<const char*, bool> przypadki[] = {
      {"D240229235959", true},  {"S000000000000", true}, {"X240229235959", false},
      {"D240230000000", false}, {"D24022923595", false}, {"D240229240000", false},
  };
  for (const auto& [t, ok] : przypadki) {
    Napis cel("stare");
    EXPECT_EQ(PoprawnyNapisTypuDataIGodzinaKiedyTowarBylDefiniowanyLubSprzedany(t, cel), ok) << t;
    // A refused stamp empties the target. Both branches are string views because the conditional
    // needs one common type.
    EXPECT_EQ(cel.Widok(), ok ? std::string_view(t) : std::string_view()) << t;
  }
}

TEST(DatyIGodziny, DodawanieCzasu) {
  uint8_t czas[3] = {23, 59, 50};
  uint32_t dni = 0;
  // The arguments are hours, minutes and seconds. 50 + 15 = 65 seconds leave 5 and carry a minute,
  // 59 + 1 leaves 0 and carries an hour, and 23 + 1 leaves 0 and carries a day.
  ZwiekszenieGodziny(czas, &dni, 0, 0, 15);
  EXPECT_EQ(czas[0], 0);
  EXPECT_EQ(czas[1], 0);
  EXPECT_EQ(czas[2], 5);
  EXPECT_EQ(dni, 1u);
  // The days add up over calls: 61 minutes leave 1 and carry an hour, 0 + 49 + 1 = 50 hours leave
  // 2 and carry two days, and 1 + 2 = 3.
  ZwiekszenieGodziny(czas, &dni, 49, 61, 0);
  EXPECT_EQ(czas[0], 2);
  EXPECT_EQ(czas[1], 1);
  EXPECT_EQ(dni, 3u);

  uint32_t akumulator = 1, wartosc = 125;
  // The carry step on its own: 125 holds two full sixties, added to the 1 already there, and 5
  // remains.
  UwzglednienieMlodszejPozycji(&akumulator, &wartosc, 60);
  EXPECT_EQ(akumulator, 3u);
  EXPECT_EQ(wartosc, 5u);
  UwzglednienieMlodszejPozycji(&akumulator, &wartosc, 0);  // no division by zero
  EXPECT_EQ(wartosc, 5u);
}

// ------------------------------------------------------- device formats

TEST(FormatyUrzadzen, Procent) {
  struct P {
    const char* tekst;
    int32_t protokol;
    bool ok;
    const char* wynik;
  };
  // TervoSTX takes one decimal and gets it added when missing, with a comma; TervoESC takes whole
  // numbers alone. Above 100 both refuse, and a refused text stays as it was.
  const P przypadki[] = {
      {"15", ProtokolTervoSTX, true, "15,0"},   {"15", ProtokolTervoESC, true, "15"},
      {"100", ProtokolTervoSTX, true, "100,0"}, {"101", ProtokolTervoESC, false, "101"},
      {"12.5", ProtokolTervoSTX, true, "12,5"}, {"12.5", ProtokolTervoESC, false, "12.5"},
      {"100.0", ProtokolTervoSTX, true, "100,0"}, {"100.5", ProtokolTervoSTX, false, "100.5"},
      {"1.25", ProtokolTervoSTX, false, "1.25"}, {" 7 ", ProtokolTervoESC, true, "7"},
  };
  for (const auto& p : przypadki) {
    // Lives for one row, so the former protocol is back before the next row sets its own.
    Protokol protokol(p.protokol);
    Napis t(p.tekst);
    EXPECT_EQ(PoprawnyNapisTypuProcent(t), p.ok) << p.tekst << " " << p.protokol;
    EXPECT_EQ(t.Widok(), p.wynik) << p.tekst << " " << p.protokol;
  }
}

TEST(FormatyUrzadzen, PrzelicznikWalutyIStawka) {
  // Nine characters fit, the separator included: "1.1234567" passes, while "1.12345678" and
  // "1234567890" have ten and fail. A period is turned into a comma.
  const std::pair<const char*, const char*> dobre[] = {
      {"12", "12"}, {"4.1234", "4,1234"}, {"123456789", "123456789"}, {"1.1234567", "1,1234567"}};
  for (const auto& [t, wynik] : dobre) {
    Napis n(t);
    EXPECT_TRUE(PoprawnyNapisTypuPrzelicznikWaluty(n)) << t;
    EXPECT_EQ(n.Widok(), wynik);
  }
  for (const char* t : {".5", "12.", "1.12345678", "1234567890", "1.2.3", "", "1 2"}) {
    Napis n(t);
    EXPECT_FALSE(PoprawnyNapisTypuPrzelicznikWaluty(n)) << t;
  }

  // The two words become one-character codes in either letter case. Other rates need exactly two
  // decimals and may not exceed 100, so "23" and "23.0" are refused below.
  const std::pair<const char*, const char*> stawki[] = {
      {"rezerwa", "?"}, {"ZWOLNIONA", "="}, {"23.00", "23,00"}, {"100,00", "100,00"}};
  for (const auto& [t, wynik] : stawki) {
    Napis n(t);
    EXPECT_TRUE(PoprawnyNapisTypuStawka(n)) << t;
    EXPECT_EQ(n.Widok(), wynik);
  }
  for (const char* t : {"23", "23.0", "100.01", "x"}) {
    Napis n(t);
    EXPECT_FALSE(PoprawnyNapisTypuStawka(n)) << t;
  }
}

TEST(FormatyUrzadzen, PrzedrostekKoduKreskowego) {
  // Exactly two characters from 21h to 7Eh, or two spaces, which stand for no prefix. One space
  // beside another character is refused, as are 7Fh and 80h.
  const std::pair<const char*, int> przypadki[] = {
      {"  ", 1}, {"AB", 1}, {"!~", 1}, {"A ", 0}, {" A", 0}, {"A", 0}, {"ABC", 0}, {"A\x7F", 0}, {"A\x80", 0},
  };
  for (const auto& [t, ok] : przypadki) {
    Napis n(t);
    EXPECT_EQ(PoprawnyNapisTypuPrzedrostekKoduKreskowego(n), ok == 1) << t;
    // Two spaces are valid but must leave an empty text, so that no blanks are taken as a prefix
    // later.
    if (std::string_view(t) == "  ") {
      EXPECT_TRUE(n.empty());
    }
  }
}

}  // namespace

// The protocol decides which of the two outputs carries the code: TervoESC gives the number and
// leaves the text empty, which also rules out letters, while TervoSTX gives the text as written.
TEST(SkladniaKodKreskowy, MainBarcodeByProtocol) {
  const int32_t przed = TypProtokoluTransmisji;
  LiczbaSzesciobajtowa kod{};
  Napis tekst;
  TypProtokoluTransmisji = ProtokolTervoESC;
  EXPECT_TRUE(PoprawnyNapisTypuPodstawowyKodKreskowy("5901234123457", kod, tekst));
  EXPECT_EQ(kod[0], 0xC1);  // 5901234123457 = 0x055DFCF6B2C1
  EXPECT_TRUE(tekst.empty());
  EXPECT_FALSE(PoprawnyNapisTypuPodstawowyKodKreskowy("abc", kod, tekst));
  TypProtokoluTransmisji = ProtokolTervoSTX;
  EXPECT_TRUE(PoprawnyNapisTypuPodstawowyKodKreskowy("5901234123457", kod, tekst));
  EXPECT_EQ(tekst.Widok(), "5901234123457");
  // Reached even after a failed check, because EXPECT macros do not leave the test; an ASSERT
  // added above would skip this and leave TervoSTX set for later tests.
  TypProtokoluTransmisji = przed;
}
