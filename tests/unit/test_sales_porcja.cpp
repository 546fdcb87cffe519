// The page-wise temporary file of the sales readers: a page of data lines
// in one write, committed by appending it to the output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/sysproc.h"
#include "frame/tymczas.h"
#include "link/parametr.h"

namespace {

namespace fs = std::filesystem;

std::string Czytaj(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Katalog {
  fs::path p;
  Katalog() {
    char wzor[] = "/tmp/tervo-porcja-XXXXXX";
    p = ::mkdtemp(wzor);
  }
  ~Katalog() { fs::remove_all(p); }
};

struct StanPrzebiegu {
  StanPrzebiegu() {
    PrzypisanieZmiennymWartosciPoczatkowych();
    KoniecLiniiTekstu = "\r\n";
  }
  ~StanPrzebiegu() {
    PrzypisanieZmiennymWartosciPoczatkowych();
    KoniecLiniiTekstu = "\r\n";
  }
};

TEST(PorcjaLiniiDanych, ZnakDanychIKoniecLiniiPrzebiegu) {
  StanPrzebiegu stan;
  PorcjaLiniiDanych p;
  p.Dodanie("7\t1.500\t100");
  KoniecLiniiTekstu = "\n";
  p.Dodanie("8\t2\t200");
  EXPECT_EQ(p.LiczbaLinii(), 2u);
  EXPECT_EQ(p.Tekst(), "$7\t1.500\t100\r\n$8\t2\t200\n");
  // Numbers reformatted for TervoSTX, as the data-line writer does it.
  TypProtokoluTransmisji = ProtokolTervoSTX;
  KonwertowacPlikiDlaProtokoluTervoSTX = 1;
  p.Wyczyszczenie();
  p.Dodanie("7\t1.500\t100");
  EXPECT_EQ(p.Tekst(), "$7\t1,500\t100\n");
}

// The page alone goes to the temporary file; the flag records the output's
// length before it; completing cuts the output back to that length and
// appends the page, so that completing twice gives the same file.
TEST(PorcjaLiniiDanych, StronaWPlikuTymczasowymIDopisanieDoWyjscia) {
  StanPrzebiegu stan;
  Katalog k;
  const fs::path wyjscie = k.p / "WY.TXT", tymczasowy = k.p / "~FILE_SALES_WY.TXT", flaga = k.p / "~FLAG_SALES_WY.TXT";
  const std::string stare = "#h\r\n#\r\n#\r\n$1\t1\t1\r\n";
  std::ofstream(wyjscie, std::ios::binary) << stare;
  TablicaParametrowProgramu[2] = wyjscie.c_str();
  PelnaNazwaPlikuTymczasowego = tymczasowy.c_str();
  PelnaNazwaPlikuFlagi = flaga.c_str();
  ASSERT_TRUE(ZablokowanoPlikTymczasowy());
  PorcjaLiniiDanych p;
  p.Dodanie("7\t1\t100");
  p.Dodanie("8\t1\t200");
  ASSERT_TRUE(PrzygotowanoStroneWPlikuTymczasowym(p));
  EXPECT_EQ(Czytaj(tymczasowy), "$7\t1\t100\r\n$8\t1\t200\r\n");
  EXPECT_EQ(Czytaj(wyjscie), stare) << "the output is not touched";
  ASSERT_TRUE(UtworzonoPlikFlagi());
  const std::string f = Czytaj(flaga);
  EXPECT_EQ(f.substr(0, 6), "~PAGE\t");
  EXPECT_NE(f.find("\t" + std::to_string(stare.size()) + "\t" + fs::canonical(wyjscie).string()), std::string::npos) << f;
  ASSERT_TRUE(NadpisanoPlikWyjsciowyPlikiemTymczasowym());
  const std::string nowe = stare + "$7\t1\t100\r\n$8\t1\t200\r\n";
  EXPECT_EQ(Czytaj(wyjscie), nowe);
  // Completed once more (a run killed before the flag went): the same file.
  ASSERT_TRUE(UwzglednionoIstnieniePlikuTymczasowegoIPlikuFlagi());
  EXPECT_EQ(Czytaj(wyjscie), nowe);
  EXPECT_FALSE(fs::exists(tymczasowy) || fs::exists(flaga));
  ZwolnieniePlikuTymczasowego();
  EXPECT_FALSE(fs::exists(k.p / "~LOCK_SALES_WY.TXT")) << "no lock file is left";
}

// A second run in one process (the sales cycle, the tidy-up) starts with
// nothing of the first: its page and flag speak of its own output, not of
// the path the first run resolved.
TEST(PorcjaLiniiDanych, DrugiPrzebiegNieDziedziczyWyjscia) {
  StanPrzebiegu stan;
  Katalog a, b;
  const fs::path pierwsze = a.p / "WY.TXT", drugie = b.p / "WY.TXT";
  std::ofstream(pierwsze, std::ios::binary) << "#h\r\n#\r\n#\r\n";
  std::ofstream(drugie, std::ios::binary) << "#h\r\n#\r\n#\r\n$1\t1\t1\r\n";
  TablicaParametrowProgramu[2] = pierwsze.c_str();
  PelnaNazwaPlikuTymczasowego = (a.p / "~FILE_SALES_WY.TXT").c_str();
  PelnaNazwaPlikuFlagi = (a.p / "~FLAG_SALES_WY.TXT").c_str();
  ASSERT_TRUE(ZablokowanoPlikTymczasowy());
  ZwolnieniePlikuTymczasowego();

  PrzypisanieZmiennymWartosciPoczatkowych();
  TablicaParametrowProgramu[2] = drugie.c_str();
  PelnaNazwaPlikuTymczasowego = (b.p / "~FILE_SALES_WY.TXT").c_str();
  PelnaNazwaPlikuFlagi = (b.p / "~FLAG_SALES_WY.TXT").c_str();
  PorcjaLiniiDanych p;
  p.Dodanie("7\t1\t100");
  ASSERT_TRUE(PrzygotowanoStroneWPlikuTymczasowym(p));
  ASSERT_TRUE(UtworzonoPlikFlagi());
  const std::string f = Czytaj(b.p / "~FLAG_SALES_WY.TXT");
  EXPECT_NE(f.find("\t" + fs::canonical(drugie).string()), std::string::npos) << f;
  EXPECT_EQ(f.find(a.p.string()), std::string::npos) << f;
}

// A full disk: the page cannot be written, step 9.
TEST(PorcjaLiniiDanych, PelnyDysk) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  StanPrzebiegu stan;
  Katalog k;
  const fs::path wyjscie = k.p / "WY.TXT";
  PorcjaLiniiDanych p;
  p.Dodanie("7\t1\t100");
  TablicaParametrowProgramu[2] = wyjscie.c_str();
  PelnaNazwaPlikuTymczasowego = "/dev/full";
  std::ofstream(wyjscie, std::ios::binary | std::ios::trunc) << "#h\r\n#\r\n#\r\n";
  NumerBledu = 0;
  EXPECT_FALSE(PrzygotowanoStroneWPlikuTymczasowym(p));
  EXPECT_EQ(NumerBledu, 237);
  EXPECT_EQ(NumerBleduRozszerzonego, 9);
  NumerBledu = 0;
  EXPECT_FALSE(ZapisanoPorcjeDoPlikuTymczasowego(p));
  EXPECT_EQ(NumerBleduRozszerzonego, 9);
}

}  // namespace
