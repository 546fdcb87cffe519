// Long numbers, byte texts, check sums and integer texts.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "frame/bledy.h"
#include "frame/io_util.h"
#include "frame/konwers.h"
#include "frame/napzbpro.h"
#include "frame/sysstrin.h"
#include "frame/xorpro.h"

namespace {

// Digits become a number of eight bytes, and f_konwersja tells how it went: 0 for success, 1 for a
// character that is neither digit nor space, 2 for a value past 64 bits. 18446744073709551615 is
// the largest that fits; one more gives 2. A failed conversion yields 0, so the value alone cannot
// tell failure from a real zero or from blank text, which is accepted as 0.
TEST(LiczbyOsmiobajtowe, AtobIBtoa) {
  const struct {
    const char* tekst;
    uint8_t f;
    uint64_t wartosc;
  } przypadki[] = {
      {"1 234", 0, 1234},
      {"", 0, 0},
      {"   ", 0, 0},
      {"18446744073709551615", 0, UINT64_MAX},
      {"18446744073709551616", 2, 0},
      {"99999999999999999999", 2, 0},
      {"12a", 1, 0},
      {"-1", 1, 0},
      {"0000000000000000000000000042", 0, 42},
  };
  for (const auto& p : przypadki) {
    const LiczbaOsmiobajtowa& l = atob(p.tekst);
    EXPECT_EQ(f_konwersja, p.f) << p.tekst;
    EXPECT_EQ(WartoscLiczbyOsmiobajtowej(l), p.wartosc) << p.tekst;
  }
  EXPECT_STREQ(btoa(LiczbaOsmiobajtowaZWartosci(UINT64_MAX)), "18446744073709551615");
  EXPECT_STREQ(btoa(LiczbaOsmiobajtowa{}), "0");
  // The lowest byte comes first: 0x0102 is stored as 2, 1 and six zeros.
  EXPECT_EQ(LiczbaOsmiobajtowaZWartosci(0x0102), (LiczbaOsmiobajtowa{2, 1, 0, 0, 0, 0, 0, 0}));
}

TEST(LiczbyOsmiobajtowe, TekstyIZerowanie) {
  Napis t;
  KonwersjaLiczbyOsmiobajtowejNaString(LiczbaOsmiobajtowaZWartosci(1234567890123ull), t);
  EXPECT_EQ(t.Widok(), "1234567890123");
  // Six bytes of 0xFF are 2^48 - 1, the largest value this type holds.
  LiczbaSzesciobajtowa s = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  KonwersjaLiczbySzesciobajtowejNaString(s, t);
  EXPECT_EQ(t.Widok(), "281474976710655");
  ZerowanieLiczbySzesciobajtowej(s);
  KonwersjaLiczbySzesciobajtowejNaString(s, t);
  EXPECT_EQ(t.Widok(), "0");
  LiczbaOsmiobajtowa o = LiczbaOsmiobajtowaZWartosci(5);
  ZerowanieLiczbyOsmiobajtowej(o);
  EXPECT_EQ(WartoscLiczbyOsmiobajtowej(o), 0u);
  // Each half of the byte is a decimal digit: 5 * 10 + 9 = 59. For 0xFA the same sum gives 15 * 10
  // + 10 = 160.
  EXPECT_EQ(BCD2BIN(0x59), 59);
  EXPECT_EQ(BCD2BIN(0x00), 0);
  EXPECT_EQ(BCD2BIN(0xFA), 160);  // the halves are not checked
}

// Bytes pierwszy to ostatni, both included, form one number with the lowest byte first, and
// dziesietne places the point. In the first case 0x39, 0x30 is 0x3039 = 12345, shown as 123.45.
// With the sign on, the top bit of the last byte used decides, so a lone 0xFF is -1 and not 255.
TEST(TekstyBajtow, ZKropkaIZnakiem) {
  const struct {
    std::array<uint8_t, 4> bajty;
    uint32_t pierwszy, ostatni;
    uint8_t dziesietne;
    bool zeZnakiem;
    const char* wynik;
  } przypadki[] = {
      {{0, 0x39, 0x30, 0}, 1, 2, 2, false, "123.45"},
      {{0xFF, 0, 0, 0}, 0, 0, 2, true, "-0.01"},
      {{0xFF, 0, 0, 0}, 0, 0, 2, false, "2.55"},
      {{0x00, 0x80, 0, 0}, 0, 1, 0, true, "-32768"},
      {{0x05, 0, 0, 0}, 0, 0, 3, false, "0.005"},
      {{0x00, 0, 0, 0}, 0, 3, 0, true, "0"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0, 3, 0, false, "4294967295"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0, 3, 1, true, "-0.1"},
      {{0x07, 0, 0, 0}, 2, 1, 0, false, "0"},  // empty stretch
      {{0x07, 0, 0, 0}, 0, 99, 0, false, "7"}, // beyond the buffer
  };
  for (const auto& p : przypadki) {
    EXPECT_STREQ(NapisZBajtowOpisujacychOgolnie(p.bajty, p.pierwszy, p.ostatni, p.dziesietne, p.zeZnakiem), p.wynik)
        << p.wynik;
    // The text is also left in this shared variable, so a later call replaces it.
    EXPECT_EQ(StringZwracanyPrzezFunkcje.Widok(), p.wynik);
  }
  std::array<uint8_t, 10> dlugi;
  dlugi.fill(0xFF);
  EXPECT_STREQ(NapisZBajtowOpisujacych(dlugi, 0, 9, 0), "18446744073709551615");  // cut to 8 bytes
  EXPECT_STREQ(NapisZBajtowOpisujacychWKodzieU2(dlugi, 0, 7, 0), "-1");
}

// A set top bit in the last byte means negative, and the bytes are then replaced in place by the
// magnitude: 0xFFFE is -2 and becomes 2. 0x8000 is its own magnitude, 32768, so those bytes look
// untouched. Non-negative bytes stay as they were.
TEST(TekstyBajtow, UjemnaLiczbaIZerowanie) {
  uint8_t b[2] = {0x00, 0x80};
  EXPECT_TRUE(UjemnaLiczbaWKodzieU2(b));
  EXPECT_EQ(b[0], 0x00);
  EXPECT_EQ(b[1], 0x80);
  uint8_t c[2] = {0xFE, 0xFF};
  EXPECT_TRUE(UjemnaLiczbaWKodzieU2(c));
  EXPECT_EQ(c[0], 0x02);
  EXPECT_EQ(c[1], 0x00);
  uint8_t d[2] = {0xFF, 0x7F};
  EXPECT_FALSE(UjemnaLiczbaWKodzieU2(d));
  EXPECT_EQ(d[0], 0xFF);
  EXPECT_FALSE(UjemnaLiczbaWKodzieU2({}));

  std::array<uint8_t, DlugoscBajtowOpisujacych> bufor;
  // Filled with ones first, so that the zeros found afterwards must come from the call.
  bufor.fill(1);
  ZerowanieBajtowOpisujacych(bufor);
  for (uint8_t x : bufor) EXPECT_EQ(x, 0);
}

TEST(SumyKontrolne, XOR) {
  // The second argument is the starting value of the sum: 0x0F ^ 0xF0 is 0xFF from 0, while
  // starting at 0xFF those two cancel it and leave 0x33.
  const uint8_t bufor[] = {0x00, 0x0F, 0xF0, 0x33};
  EXPECT_EQ(SumaXORBajtow(bufor, 0, 1, 2), 0xFF);
  EXPECT_EQ(SumaXORBajtow(bufor, 0xFF, 1, 3), 0x33);
  EXPECT_EQ(SumaXORBajtow(bufor, 0x11, 2, 100), 0xF0 ^ 0x33 ^ 0x11);  // not read beyond the buffer

  BajtyDoPoslania[1] = 0x12;
  BajtyDoPoslania[2] = 0x34;
  EXPECT_EQ(SumaXORBajtowDoPoslania(0, 1, 2), 0x26);

  // NumerBledu is global, so it is saved here and put back at the end for the tests that follow.
  const uint8_t bylBlad = NumerBledu;
  NumerBledu = 0;
  BajtyOdebrane[1] = 0x12;
  BajtyOdebrane[2] = 0x34;
  BajtyOdebrane[3] = 0x26;
  // The stretch includes the check byte itself, so a good one sums to 0: 0x12 ^ 0x34 ^ 0x26. With
  // 0x27 a 1 remains and error 46 is set.
  EXPECT_TRUE(SprawdzSumeXORBajtowOdebranych(0, 1, 3));
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(SumaXORBajtowOdebranych(0, 1, 3), 0);
  BajtyOdebrane[3] = 0x27;
  EXPECT_FALSE(SprawdzSumeXORBajtowOdebranych(0, 1, 3));
  EXPECT_EQ(NumerBledu, 46);
  NumerBledu = 0;
  // An empty stretch would leave the sum at its starting 0 and look correct, so it has to be
  // refused.
  EXPECT_FALSE(SprawdzSumeXORBajtowOdebranych(0, 1, 0));
  EXPECT_EQ(NumerBledu, 46);
  NumerBledu = 0;
  EXPECT_FALSE(SprawdzSumeXORBajtowOdebranych(0, 1020, 10));
  EXPECT_EQ(NumerBledu, 46);
  NumerBledu = bylBlad;
}

// The minimum counts digits without the sign, so -5 with 3 gives -005. Kind 'u' reads the same 32
// bits as unsigned, turning -1 into 4294967295.
TEST(TekstyLiczb, NumToStr) {
  char b[16];
  const struct {
    int32_t w;
    uint32_t minimum;
    char rodzaj;
    const char* wynik;
  } przypadki[] = {
      {5, 3, 'i', "005"}, {-5, 0, 'i', "-5"},   {-5, 3, 'i', "-005"}, {0, 0, 'i', "0"},
      {0, 2, 'u', "00"},  {-1, 0, 'u', "4294967295"}, {123, 2, 'i', "123"},
      {INT32_MIN, 0, 'i', "-2147483648"},
  };
  for (const auto& p : przypadki) EXPECT_STREQ(NumToStr(p.w, b, sizeof b, p.minimum, p.rodzaj), p.wynik);
  EXPECT_STREQ(IntToStr(7, b, sizeof b, 2), "07");
  EXPECT_STREQ(IntToStr(7, b, sizeof b, 100), "000000000000007");  // zeros cut to fit
  // Padding may be cut, digits may not: 1234 needs five bytes with its NUL, so the result is empty
  // and not a shortened number.
  char maly[3];
  EXPECT_STREQ(IntToStr(1234, maly, sizeof maly, 0), "");  // does not fit
}

}  // namespace
