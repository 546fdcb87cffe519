// The line reader and writers of data files.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frame/linie.h"
#include "frame/raport.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "link/parametr.h"

namespace {

// A file in memory holding the given bytes, positioned at its start.
int PlikZ(const std::string& tresc) {
  int f = ::memfd_create("linie", 0);
  EXPECT_GE(f, 0);
  EXPECT_EQ(::write(f, tresc.data(), tresc.size()), static_cast<ssize_t>(tresc.size()));
  ::lseek(f, 0, SEEK_SET);
  ZapomnienieBuforaOdczytu(f);
  return f;
}

std::string Zawartosc(int f) {
  ::lseek(f, 0, SEEK_SET);
  std::string t;
  char b[4096];
  ssize_t n;
  while ((n = ::read(f, b, sizeof b)) > 0) t.append(b, static_cast<std::size_t>(n));
  return t;
}

struct Odczyt {
  std::vector<std::string> linie;  // texts of the reads that gave true
  int puste = 0;                   // reads of a line with only the end sequence
  bool zaDluga = false;
};

Odczyt CzytajWszystko(const std::string& tresc, const char* koniec = "\r\n") {
  KoniecLiniiTekstu = koniec;
  int f = PlikZ(tresc);
  Odczyt o;
  Napis l;
  for (int i = 0; i < 100000; ++i) {
    if (OdczytanoZPlikuLinie(f, l)) {
      o.linie.emplace_back(l.Widok());
    } else if (OdczytanaLiniaZawieralaTylkoZnakKoncaLinii) {
      ++o.puste;
    } else {
      o.zaDluga = OdczytanaLiniaBylaZaDluga;
      break;
    }
  }
  Moje_fclose(f);
  KoniecLiniiTekstu = "\r\n";
  return o;
}

class Linie : public ::testing::Test {
 protected:
  void SetUp() override {
    PrzypisanieZmiennymWartosciPoczatkowych();
    TypProtokoluTransmisji = ProtokolTervoESC;
    ZapisanoJuzNaglowekDoPlikuWyjsciowego = 0;
    PisacNaglowekDoPlikuWyjsciowego = 1;
    PisacNaglowekDoPlikuWyjsciowegoTylkoJesliSaDane = 0;
  }
  void TearDown() override { TypProtokoluTransmisji = ProtokolTervoESC; }
};

}  // namespace

TEST_F(Linie, PhysicalLinesAndTheirEnds) {
  struct Przypadek {
    std::string tresc;
    const char* koniec;
    std::vector<std::string> linie;
    int puste;
  } przypadki[] = {
      {"a\r\nb\r\n", "\r\n", {"a", "b"}, 0},
      {"a\nb\n", "\r\n", {"a\nb\n"}, 0},  // LF alone does not end a line
      {"a\r\n\r\nb", "\r\n", {"a", "b"}, 1},  // the last line needs no end
      {"a\r", "\r\n", {"a\r"}, 0},  // a partial end at the end of the file is text
      {"a\r\r\nb\r\n", "\r\n", {"a\r\r\nb"}, 0},  // after a mismatch matching starts afresh
      {"x;y\n\nz\n", "\n", {"x;y", "z"}, 1},
      {std::string(16384 - 1, 'q') + "\r\nend\r\n", "\r\n", {}, 0},  // over the limit
  };
  for (const auto& p : przypadki) {
    Odczyt o = CzytajWszystko(p.tresc, p.koniec);
    if (p.tresc.size() > 5000) {
      EXPECT_TRUE(o.linie.empty());
      EXPECT_TRUE(o.zaDluga);
      continue;
    }
    EXPECT_EQ(o.linie, p.linie) << p.tresc;
    EXPECT_EQ(o.puste, p.puste) << p.tresc;
  }
}

TEST_F(Linie, LinesAcrossBlockBoundariesAreWhole) {
  std::string tresc;
  std::vector<std::string> oczekiwane;
  for (int i = 0; i < 3000; ++i) {
    std::string l = "$" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 50), 'x');
    oczekiwane.push_back(l);
    tresc += l + "\r\n";
  }
  EXPECT_EQ(CzytajWszystko(tresc).linie, oczekiwane);
}

TEST_F(Linie, ExactlyTheLimitIsALine) {
  std::string l(MaksymalnaDlugoscNapisu, 'a');
  Odczyt o = CzytajWszystko(l + "\r\n" + l + "b\r\n");
  ASSERT_EQ(o.linie.size(), 1u);
  EXPECT_EQ(o.linie[0], l);
  EXPECT_TRUE(o.zaDluga);
}

TEST_F(Linie, MarkedLinesSkipCommentsAndStopAtTheWrongKind) {
  int f = PlikZ("#h1\r\n;c\r\n\r\n#h2\r\n$\r\n$d1\r\n; x\r\n#late\r\n$d2\r\n");
  PlikWejsciowy = f;
  Napis l;
  uint8_t zly = 9;
  ASSERT_TRUE(OdczytanoZPlikuLinieNaglowka(f, l, &zly));
  EXPECT_EQ(l.Widok(), "h1");
  ASSERT_TRUE(OdczytanoZPlikuLinieNaglowka(f, l, &zly));
  EXPECT_EQ(l.Widok(), "h2");
  ASSERT_TRUE(OdczytanoZPlikuLinieDanych(f, l, &zly));
  EXPECT_EQ(l.Widok(), "");  // "$" alone is an empty data line
  EXPECT_EQ(zly, 0);
  EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.LinieDanych, 0) << "fewer than three header lines read";
  ASSERT_TRUE(OdczytanoZPlikuLinieDanych(f, l, &zly));
  EXPECT_EQ(l.Widok(), "d1");
  EXPECT_FALSE(OdczytanoZPlikuLinieDanych(f, l, &zly));
  EXPECT_EQ(zly, 1);
  EXPECT_TRUE(l.empty());
  ASSERT_TRUE(OdczytanoZPlikuLinieDanych(f, l, &zly));
  EXPECT_EQ(l.Widok(), "d2");
  EXPECT_FALSE(OdczytanoZPlikuLinieDanych(f, l, &zly));
  EXPECT_EQ(zly, 0);
  EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.Linie, 10);  // every read counts, the last at the end too
  Moje_fclose(f);
  PlikWejsciowy = -1;
}

TEST_F(Linie, OverLongDataLineIsAMalformedLine) {
  int f = PlikZ("$" + std::string(5000, 'a') + "\r\n$next\r\n");
  Napis l;
  uint8_t zly = 0;
  EXPECT_FALSE(OdczytanoZPlikuLinieDanych(f, l, &zly));
  EXPECT_EQ(zly, 1);
  Moje_fclose(f);
}

TEST_F(Linie, PositionStaysExactForInPlaceWriters) {
  int f = PlikZ("$one\r\n$two\r\n$three\r\n");
  Napis l;
  uint8_t zly = 0;
  ASSERT_TRUE(OdczytanoZPlikuLinieDanych(f, l, &zly));
  int64_t pozycja = -1;
  ASSERT_TRUE(PrzesunietoWskaznikPliku(f, 1, 0, &pozycja));
  EXPECT_EQ(pozycja, 6);
  EXPECT_FALSE(Moje_feof(f));
  // Withdraw the second line by writing the comment mark over its mark.
  uint8_t srednik = ';';
  ASSERT_TRUE(OdczytanoLubZapisanoDoPliku(1, f, &srednik, 1));
  ASSERT_TRUE(PrzesunietoWskaznikPliku(f, 0, 6, &pozycja));
  ASSERT_TRUE(OdczytanoZPlikuLinieDanych(f, l, &zly));
  EXPECT_EQ(l.Widok(), "three");
  EXPECT_TRUE(Moje_feof(f));
  EXPECT_EQ(Zawartosc(f), "$one\r\n;two\r\n$three\r\n");
  Moje_fclose(f);
}

TEST_F(Linie, HeaderIsWrittenOnceAndDataLinesAreCounted) {
  int f = PlikZ("");
  PlikWyjsciowy = f;
  LinieNaglowka[0] = "a\tb";
  LinieNaglowka[2] = "dev";
  ASSERT_TRUE(ZapisanoDoPlikuNaglowek(f));
  ASSERT_TRUE(ZapisanoDoPlikuNaglowek(f));
  ASSERT_TRUE(ZapisanoDoPlikuLinieDanych(f, "x\ty"));
  EXPECT_EQ(Zawartosc(f), "#a\tb\r\n#\r\n#dev\r\n$x\ty\r\n");
  EXPECT_EQ(DaneKompletneDoRaportu.Wyjscie.Linie, 4);
  EXPECT_EQ(DaneKompletneDoRaportu.Wyjscie.LinieDanych, 1);
  Moje_fclose(f);
  PlikWyjsciowy = -1;
}

TEST_F(Linie, DeferredHeaderComesWithTheFirstDataLine) {
  int f = PlikZ("");
  PlikWyjsciowy = f;
  PisacNaglowekDoPlikuWyjsciowegoTylkoJesliSaDane = 1;
  ASSERT_TRUE(ZapisanoDoPlikuLinieDanych(f, "1"));
  ASSERT_TRUE(ZapisanoDoPlikuLinieDanych(f, "2"));
  EXPECT_EQ(Zawartosc(f), "#\r\n#\r\n#\r\n$1\r\n$2\r\n");
  Moje_fclose(f);
  PlikWyjsciowy = -1;
}

TEST_F(Linie, NumbersAreReformattedUnderTervoSTX) {
  struct Przypadek {
    const char* wejscie;
    const char* stx;
  } przypadki[] = {
      {"12.50", "12,50"}, {" 7 ", "7"}, {"-1.5", "-1.5"}, {"ABC", "ABC"}, {"3,25", "3,25"}, {"", ""},
  };
  for (const auto& p : przypadki) {
    Napis pole(p.wejscie);
    KonwertowaniePojedynczegoNapisuMiedzyProtokolamiTransmisji(pole, ProtokolTervoSTX, 0xFFFF);
    EXPECT_EQ(pole.Widok(), p.stx) << p.wejscie;
  }
  Napis pole("1,5");
  KonwertowaniePojedynczegoNapisuMiedzyProtokolamiTransmisji(pole, ProtokolTervoESC, 6);
  EXPECT_EQ(pole.Widok(), "1.5   ");

  int f = PlikZ("");
  TypProtokoluTransmisji = ProtokolTervoSTX;
  ASSERT_TRUE(ZapisanoDoPlikuLinieDanych(f, "00012\t12.50\t\tx y "));
  EXPECT_EQ(Zawartosc(f), "$00012\t12,50\t\tx y\r\n");
  Moje_fclose(f);
}

TEST_F(Linie, DeviceTextKeepsTheLineAndItsFields) {
  // TAB, CR, LF, NUL and the bytes of the line end become spaces; ESC, DEL
  // and the other bytes stay; a NUL adds nothing or keeps the width.
  const std::string tekst("a\tb\r\nc\0d\x1B" "e|f\x7F\x1E\xA5", 15);
  struct Przypadek {
    const char* koniec;
    ZeroWTekscie zero;
    std::string wynik;
  } przypadki[] = {
      {"\r\n", ZeroWTekscie::NicNieDodaje, "a b  cd\x1B" "e|f\x7F\x1E\xA5"},
      {"\r\n", ZeroWTekscie::ZachowujeSzerokosc, "a b  c d\x1B" "e|f\x7F\x1E\xA5"},
      {"|", ZeroWTekscie::NicNieDodaje, "a b  cd\x1B" "e f\x7F\x1E\xA5"},
      {"|", ZeroWTekscie::ZachowujeSzerokosc, "a b  c d\x1B" "e f\x7F\x1E\xA5"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.koniec);
    KoniecLiniiTekstu = p.koniec;
    Napis linia("$");
    DolaczenieTekstuUrzadzeniaDoLinii(linia, tekst, p.zero);
    EXPECT_EQ(std::string(linia.Widok()), "$" + p.wynik);
    if (p.zero == ZeroWTekscie::ZachowujeSzerokosc) {
      // The same rule in place.
      std::string t = tekst;
      OczyszczenieTekstuZUrzadzenia(t.data(), t.size());
      EXPECT_EQ(t, p.wynik);
    }
  }
  KoniecLiniiTekstu = "\r\n";
}
