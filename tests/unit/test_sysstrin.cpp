// Text helpers and code-page conversion.
#include <gtest/gtest.h>

#include <string>

#include "frame/linkonw.h"
#include "frame/sysstrin.h"

namespace {

// Turns a Napis into a std::string so that comparisons with byte literals go by content and a
// failure prints the bytes.
std::string Bajty(std::string_view s) { return std::string(s); }

TEST(KodowanieLiter, LodzWeWszystkichStronach) {
  // The letter d is written as \x64 because it is itself a hex digit: after \xF3 a plain d would
  // be taken into the escape.
  const std::string lodz1250 = "\xA3\xF3\x64\x9F";  // Łódź in CP1250
  Napis t(lodz1250);
  EXPECT_TRUE(PrzekonwertowanoNapisDoZadanejStronyKodowej(t, StronaKodowaCP1250, StronaKodowaCP852, 0));
  EXPECT_EQ(Bajty(t), "\x9D\xA2\x64\xAB");
  Napis a(lodz1250);
  EXPECT_TRUE(PrzekonwertowanoNapisZWindowsNaPlainText(a));
  EXPECT_EQ(Bajty(a), "Lodz");
  Napis m(lodz1250);
  // The way to Mazovia and back must return the starting bytes, since these letters have a place
  // in both pages. The plain-text form above cannot be turned back, as Ł and L end up the same.
  EXPECT_TRUE(PrzekonwertowanoNapisDoZadanejStronyKodowej(m, StronaKodowaCP1250, StronaKodowaMazovia, 0));
  EXPECT_EQ(Bajty(m), "\x9C\xA2\x64\xA6");
  EXPECT_TRUE(PrzekonwertowanoNapisDoZadanejStronyKodowej(m, StronaKodowaMazovia, StronaKodowaCP1250, 0));
  EXPECT_EQ(Bajty(m), lodz1250);
}

TEST(KodowanieLiter, TrybyWielkosciLiter) {
  struct P {
    const char* we;
    uint8_t tryb;
    const char* wy;
  };
  // Source and target page are the same in this test, so the case mode alone changes bytes. The
  // two first-letter modes touch the first character and leave the rest as it was.
  const P przypadki[] = {
      {"\x9Fle", WielkoscLiterDuze, "\x8FLE"},                // źle -> ŹLE
      {"\x8FLE", WielkoscLiterMale, "\x9Fle"},                // ŹLE -> źle
      {"\x8FLE Ab", WielkoscLiterPierwszaMala, "\x9FLE Ab"},  // only the first letter
      {"\x9Fle ab", WielkoscLiterPierwszaDuza, "\x8Fle ab"},
      {"ab", WielkoscLiterPierwszaDuza, "Ab"},
      {"", WielkoscLiterDuze, ""},
  };
  for (const auto& p : przypadki) {
    Napis t(p.we);
    EXPECT_TRUE(PrzekonwertowanoNapisDoZadanejStronyKodowej(t, StronaKodowaCP1250, StronaKodowaCP1250, p.tryb));
    EXPECT_EQ(Bajty(t), p.wy) << p.we;
  }
}

TEST(KodowanieLiter, ZleStronyIWskaznikZerowy) {
  Napis t("abc");
  EXPECT_FALSE(PrzekonwertowanoNapisDoZadanejStronyKodowej(t, 4, 0, 0));
  EXPECT_FALSE(PrzekonwertowanoNapisDoZadanejStronyKodowej(t, 0, 4, 0));
  // The cast picks the overload for a raw char pointer; a bare nullptr would not say which one is
  // meant.
  EXPECT_FALSE(PrzekonwertowanoNapisDoZadanejStronyKodowej(static_cast<char*>(nullptr), 0, 1, 0));
  char znak = static_cast<char>(0xA5);  // ą in CP852
  EXPECT_TRUE(PrzekonwertowanoZnakDoZadanejStronyKodowej(&znak, StronaKodowaCP852, StronaKodowaCP1250, 2));
  // The byte value is the same before and after, yet the letter differs: without the upper-case
  // mode the result would be ą, B9h in CP1250.
  EXPECT_EQ(static_cast<uint8_t>(znak), 0xA5);  // Ą in CP1250
  // A writable array is needed because the text is converted in place.
  char bufor[] = "\xB9\x62";
  EXPECT_TRUE(PrzekonwertowanoNapisDoZadanejStronyKodowej(bufor, StronaKodowaCP1250, StronaKodowaASCII, 2));
  EXPECT_STREQ(bufor, "AB");
}

TEST(Napisy, WycinanieIDzielenie) {
  // Both positions count from 1 and are inclusive. An end past the text is clipped, so 3 to 99
  // gives cdef, while a start of 0, a start past the end or a reversed range empties the text.
  const struct {
    uint32_t od, po;
    const char* wynik;
  } wyciecia[] = {{3, 99, "cdef"}, {1, 1, "a"}, {0, 3, ""}, {7, 9, ""}, {4, 3, ""}, {6, 6, "f"}};
  for (const auto& w : wyciecia) {
    Napis t("abcdef");
    WyciecieFragmentuZNapisu(t, w.od, w.po);
    EXPECT_EQ(t.Widok(), w.wynik) << w.od << ".." << w.po;
  }

  // The split is at the last separator, not the first. With true the separator goes out with the
  // left part, with false it stays at the front of the rest. Without a separator the result is
  // empty and the text is untouched.
  Napis t("a/b/c");
  EXPECT_STREQ(NapisZLewejStronyZnakuRozdzielajacego(t, '/', true), "a/b/");
  EXPECT_EQ(t.Widok(), "c");
  Napis u("a/b/c");
  EXPECT_STREQ(NapisZLewejStronyZnakuRozdzielajacego(u, '/', false), "a/b");
  EXPECT_EQ(u.Widok(), "/c");
  Napis v("/c");
  EXPECT_STREQ(NapisZLewejStronyZnakuRozdzielajacego(v, '/', false), "");
  EXPECT_EQ(v.Widok(), "/c");
  Napis x("abc");
  EXPECT_STREQ(NapisZLewejStronyZnakuRozdzielajacego(x, '/', true), "");
  EXPECT_EQ(x.Widok(), "abc");
}

TEST(Napisy, Uzupelnianie) {
  // Three characters are missing. Mode 0 pads on the left and 1 on the right; 2 and 3 centre the
  // text and differ in the side that gets the odd character, left for 2 and right for 3. An
  // unknown mode leaves the text as it is.
  const struct {
    uint8_t tryb;
    const char* wynik;
  } tryby[] = {{0, "***ab"}, {1, "ab***"}, {2, "**ab*"}, {3, "*ab**"}, {4, "ab"}};
  for (const auto& p : tryby) {
    Napis t("ab");
    const uint32_t dl = UzupelnienieNapisuDoWymaganejDlugosci(t, 5, '*', p.tryb);
    EXPECT_EQ(t.Widok(), p.wynik) << int(p.tryb);
    EXPECT_EQ(dl, t.size());
  }
  Napis dluga("abcdef");
  // A text already longer than asked for is not cut, and the present length is returned. The next
  // check shows the upper bound: padding stops at MaksymalnaDlugoscNapisu.
  EXPECT_EQ(UzupelnienieNapisuZLewejStrony(dluga, 3, '0'), 6u);
  Napis max;
  EXPECT_EQ(UzupelnienieNapisuZPrawejStrony(max, 100000, ' '), MaksymalnaDlugoscNapisu);
}

TEST(Napisy, RozstrzelenieIDoklejanie) {
  Napis lewy("Suma"), cel;
  // Suma and 12,50 take 9 of the 12 places, so three dots fill the gap. The padding is done on the
  // left text itself, which the caller gets back changed.
  RozstrzelenieDwochNapisow(cel, lewy, "12,50", 12, '.');
  EXPECT_EQ(cel.Widok(), "Suma...12,50");
  EXPECT_EQ(lewy.Widok(), "Suma...");
  Napis w("ab");
  RozstrzelenieNapisuSpacjami(w);
  EXPECT_EQ(w.Widok(), "a b ");
  Napis z("ab");
  RozstrzelenieNapisuPodanymZnakiem(z, '-', 2);
  EXPECT_EQ(z.Widok(), "a--b--");
  // Spacing out would double a text that is already full, so the result has to stop at the maximum
  // length.
  Napis pelny(std::string(MaksymalnaDlugoscNapisu, 'x'));
  RozstrzelenieNapisuSpacjami(pelny);
  EXPECT_EQ(pelny.size(), MaksymalnaDlugoscNapisu);

  Napis d("x");
  // The target is also one of the parts, so its old content must be read before it is overwritten;
  // otherwise the second x would be lost or wrong.
  DoklejenieTrzechNapisow(d, "1", d, "3");
  EXPECT_EQ(d.Widok(), "x1x3");
  DolaczenieNapisuDoZnaku('>', d);
  DolaczenieZnakuDoNapisu(d, '<');
  DolaczenieSpacjiDoNapisu(d);
  DolaczenieNapisuDoSpacji(d);
  EXPECT_EQ(d.Widok(), " >x1x3< ");
  EXPECT_TRUE(NapisZawieraZnak(d, '<'));
  EXPECT_FALSE(NapisZawieraZnak(d, '#'));
  EXPECT_TRUE(JednakoweNapisy("Ab", "Ab"));
  EXPECT_FALSE(JednakoweNapisy("Ab", "AB"));
  ZerowanieNapisu(d);
  EXPECT_TRUE(d.empty());
}

TEST(Napisy, ZnakiDrukowalneUrzadzenia) {
  Napis t;
  EXPECT_TRUE(DodanoZnakDrukowalnyV37DoNapisu(29, t, false));
  EXPECT_TRUE(DodanoZnakDrukowalnyV37DoNapisu(30, t, false));
  EXPECT_TRUE(DodanoZnakDrukowalnyV37DoNapisu(31, t, false));
  EXPECT_TRUE(DodanoZnakDrukowalnyV37DoNapisu(254, t, false));
  // A code with no printable form adds nothing, not even the space that true puts after a
  // character, so the A follows the minus sign directly.
  EXPECT_FALSE(DodanoZnakDrukowalnyV37DoNapisu(7, t, true));
  EXPECT_TRUE(DodanoZnakDrukowalnyV37DoNapisu('A', t, true));
  EXPECT_EQ(t.Widok(), " ,.-A ");
}

TEST(LiczbyIWielkoscLiter, ItoaLtoaStrupr) {
  char b[DlugoscBuforaItoa];
  // In base 16 a negative number is written as its 32-bit pattern, in base 10 with a sign.
  // INT32_MIN is there because its positive counterpart does not fit in an int32_t.
  const struct {
    int32_t w;
    int podstawa;
    const char* wynik;
  } przypadki[] = {{255, 16, "FF"}, {10, 16, "A"},  {255, 10, "255"},       {10, 10, "10"},
                   {-5, 10, "-5"},  {0, 16, "0"},   {-1, 16, "FFFFFFFF"},   {5, 2, "101"},
                   {INT32_MIN, 10, "-2147483648"},  {7, 99, "7"}};
  for (const auto& p : przypadki) EXPECT_STREQ(itoa(p.w, b, p.podstawa), p.wynik) << p.w << "/" << p.podstawa;
  // The longest result is 32 binary digits, so with the ending zero the buffer needs at least 33
  // characters.
  EXPECT_STREQ(itoa(-2147483647 - 1, b, 2), "10000000000000000000000000000000");
  EXPECT_STREQ(ltoa(-42, b, 16), "-42");
  // B9h is ą in CP1250 and stays as it is both ways: these two functions change ASCII letters, and
  // Polish ones need the code-page conversion with a case mode.
  char t[] = "Ab\xB9z";
  EXPECT_STREQ(strupr(t), "AB\xB9Z");
  EXPECT_STREQ(strlwr(t), "ab\xB9z");
  EXPECT_EQ(strupr(nullptr), nullptr);
}

}  // namespace
