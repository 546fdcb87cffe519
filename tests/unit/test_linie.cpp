// The line reader and writers of data files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "frame/bufodczyt.h"
#include "frame/linie.h"
#include "frame/raport.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "link/parametr.h"
#include "programs/stx.h"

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

// Lines at the limit and one past it, placed so that the block reader's
// block ends before, inside or right after them; each line is followed by
// "end", which must be read whole whatever came before it.
TEST_F(Linie, TheLimitHoldsWhereverTheBlockEnds) {
  constexpr std::size_t B = bufor_odczytu::RozmiarBloku;
  constexpr std::size_t L = MaksymalnaDlugoscNapisu;
  struct Przypadek {
    std::size_t dlugosc;  // of the line's text
    std::size_t koniecW;  // offset of the line's end sequence in the file
    const char* koniec;
  } przypadki[] = {
      {L, B - 100, "\r\n"},     // whole in the first block
      {L + 1, B - 100, "\r\n"},
      {L, B + 2000, "\r\n"},    // the block ends inside the text
      {L + 1, B + 2000, "\r\n"},
      {L, B + L - 1, "\r\n"},   // one character in the first block
      {L + 1, B + L, "\r\n"},
      {L, B, "\r\n"},           // the text fills the block, its end in the next
      {L + 1, B, "\r\n"},
      {L, B - 1, "\r\n"},       // the CR is the block's last byte
      {L + 1, B - 1, "\r\n"},
      {L, B + 2000, "\n"},
      {L + 1, B + 2000, "\n"},
      {L, B, "\n"},
      {L + 1, B, "\n"},
      {L, B + 2000, "\x1e\r\n"},
      {L + 1, B + 2000, "\x1e\r\n"},
      {L, B - 2, "\x1e\r\n"},  // the end sequence split by the block's end
      {L + 1, B - 1, "\x1e\r\n"},
      {L, L, ""},                 // no end sequence: the whole file is one line
      {L + 1, L + 1, ""},
  };
  for (const auto& p : przypadki) {
    const std::string koniec = p.koniec;
    const std::size_t k = koniec.size();
    // Filler lines of at most 1,000 characters up to the line's start.
    std::string tresc;
    std::vector<long> oczekiwane;  // the length of each line read, -1 for a line over the limit
    std::size_t reszta = p.koniecW - p.dlugosc;
    while (reszta > 0) {
      std::size_t t = reszta < 1000 + k ? reszta : 1000 + k;
      if (reszta - t > 0 && reszta - t < k + 1) t -= k + 1;
      tresc += std::string(t - k, 'f') + koniec;
      oczekiwane.push_back(static_cast<long>(t - k));
      reszta -= t;
    }
    ASSERT_EQ(tresc.size(), p.koniecW - p.dlugosc);
    const std::string linia(p.dlugosc, 'a');
    tresc += linia;
    const bool wGranicy = p.dlugosc <= L;
    oczekiwane.push_back(wGranicy ? static_cast<long>(p.dlugosc) : -1);
    if (k > 0) {
      tresc += koniec + "end" + koniec;
      oczekiwane.push_back(3);
    }

    KoniecLiniiTekstu = p.koniec;
    int f = PlikZ(tresc);
    std::vector<long> odczytane;
    std::string przeczytana;
    Napis l;
    for (int i = 0; i < 1000; ++i) {
      if (OdczytanoZPlikuLinie(f, l)) {
        odczytane.push_back(static_cast<long>(l.size()));
        if (l.size() == p.dlugosc) przeczytana = std::string(l.Widok());
      } else if (OdczytanaLiniaBylaZaDluga) {
        odczytane.push_back(-1);
      } else if (!OdczytanaLiniaZawieralaTylkoZnakKoncaLinii) {
        break;
      }
    }
    Moje_fclose(f);
    KoniecLiniiTekstu = "\r\n";
    const std::string gdzie = "line of " + std::to_string(p.dlugosc) + " ending at " + std::to_string(p.koniecW) +
                              " (block " + std::to_string(B) + "), end sequence of " + std::to_string(k);
    EXPECT_EQ(odczytane, oczekiwane) << gdzie;
    if (wGranicy) {
      EXPECT_EQ(przeczytana, linia) << gdzie;
    }
  }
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

// Data lines written in pieces leave the file, the counts and the answer
// as line by line, also when the file cannot grow past a size (the limit
// inside a line, at a line's end, in the first piece or the second).
TEST_F(Linie, DataLinesInPiecesEndAsLineByLine) {
  std::vector<std::string> linie;
  for (int i = 0; i < 7000; ++i)
    linie.push_back(std::to_string(i) + "\t1.5\t" + std::string(static_cast<std::size_t>(i % 40), 'v'));
  struct Wynik {
    std::string tresc;
    int32_t linie, danych;
    bool ok;
  };
  auto zapisz = [&](bool kawalkami, rlim_t granica) {
    int f = PlikZ("");
    PlikWyjsciowy = f;
    DaneKompletneDoRaportu.Wyjscie.Linie = DaneKompletneDoRaportu.Wyjscie.LinieDanych = 0;
    struct rlimit stary {};
    ::getrlimit(RLIMIT_FSIZE, &stary);
    auto sygnal = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit nowy = stary;
    nowy.rlim_cur = granica;
    ::setrlimit(RLIMIT_FSIZE, &nowy);
    bool ok = true;
    ZapisLiniiDanych zapis(f);
    for (const auto& l : linie) {
      ok = kawalkami ? zapis.Dodano(l.c_str()) : ZapisanoDoPlikuLinieDanych(f, l.c_str());
      if (!ok) break;
    }
    if (ok && kawalkami) ok = zapis.Zapisano();
    ::setrlimit(RLIMIT_FSIZE, &stary);
    ::signal(SIGXFSZ, sygnal);
    Wynik w{Zawartosc(f), DaneKompletneDoRaportu.Wyjscie.Linie, DaneKompletneDoRaportu.Wyjscie.LinieDanych, ok};
    Moje_fclose(f);
    PlikWyjsciowy = -1;
    return w;
  };
  const Wynik calosc = zapisz(false, RLIM_INFINITY);
  ASSERT_TRUE(calosc.ok);
  ASSERT_GT(calosc.tresc.size(), 2 * 65536u);
  const std::size_t koniecLinii100 = calosc.tresc.find("100\t");
  for (rlim_t granica : {rlim_t{10}, rlim_t{1000}, rlim_t{koniecLinii100}, rlim_t{65536 + 500}, rlim_t{2 * 65536 + 100},
                         rlim_t{calosc.tresc.size() - 1}, rlim_t{calosc.tresc.size()}, RLIM_INFINITY}) {
    const Wynik poLinii = zapisz(false, granica), kawalkami = zapisz(true, granica);
    EXPECT_EQ(kawalkami.tresc, poLinii.tresc) << granica;
    EXPECT_EQ(kawalkami.linie, poLinii.linie) << granica;
    EXPECT_EQ(kawalkami.danych, poLinii.danych) << granica;
    EXPECT_EQ(kawalkami.ok, poLinii.ok) << granica;
    EXPECT_EQ(poLinii.ok, granica >= calosc.tresc.size()) << granica;
  }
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

// The guard writes its lines as built and gives the switch back as it
// found it, for the lines after it and for a switch already off.
TEST_F(Linie, LinesUnderTheGuardAreWrittenAsBuilt) {
  int f = PlikZ("");
  TypProtokoluTransmisji = ProtokolTervoSTX;
  KonwertowacPlikiDlaProtokoluTervoSTX = 1;
  {
    const BezKonwersjiLiniiSTX bezKonwersji;
    ASSERT_TRUE(ZapisanoDoPlikuLinieDanych(f, "12.50\tx "));
    {
      const BezKonwersjiLiniiSTX wewnetrzna;
    }
    EXPECT_EQ(KonwertowacPlikiDlaProtokoluTervoSTX, 0);
    const BezKonwersjiLiniiSTX bezZmiany(false);
    EXPECT_EQ(KonwertowacPlikiDlaProtokoluTervoSTX, 0);
  }
  EXPECT_EQ(KonwertowacPlikiDlaProtokoluTervoSTX, 1);
  ASSERT_TRUE(ZapisanoDoPlikuLinieDanych(f, "12.50\tx "));
  EXPECT_EQ(Zawartosc(f), "$12.50\tx \r\n$12,50\tx\r\n");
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
