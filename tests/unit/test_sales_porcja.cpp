// The page-wise temporary file of the sales readers: a page of data lines
// in one write behind a copy of the output file.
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

TEST(PorcjaLiniiDanych, KopiaWyjsciaIStronaWJednymPlikuTymczasowym) {
  StanPrzebiegu stan;
  Katalog k;
  const fs::path wyjscie = k.p / "WY.TXT", tymczasowy = k.p / "~FILE_SALES_WY.TXT";
  std::ofstream(wyjscie, std::ios::binary) << "#h\r\n#\r\n#\r\n$1\t1\t1\r\n";
  TablicaParametrowProgramu[2] = wyjscie.c_str();
  PelnaNazwaPlikuTymczasowego = tymczasowy.c_str();
  PorcjaLiniiDanych p;
  p.Dodanie("7\t1\t100");
  p.Dodanie("8\t1\t200");
  ASSERT_TRUE(SkopiowanoPlikWyjsciowyZPorcjaDoPlikuTymczasowego(p));
  EXPECT_EQ(Czytaj(tymczasowy), "#h\r\n#\r\n#\r\n$1\t1\t1\r\n$7\t1\t100\r\n$8\t1\t200\r\n");
  EXPECT_EQ(Czytaj(wyjscie), "#h\r\n#\r\n#\r\n$1\t1\t1\r\n") << "the output is not touched";
  // A second page for the same temporary file is appended to it.
  p.Wyczyszczenie();
  p.Dodanie("9\t1\t300");
  ASSERT_TRUE(ZapisanoPorcjeDoPlikuTymczasowego(p));
  EXPECT_EQ(Czytaj(tymczasowy), "#h\r\n#\r\n#\r\n$1\t1\t1\r\n$7\t1\t100\r\n$8\t1\t200\r\n$9\t1\t300\r\n");
}

// A full disk: the copy fails with step 7, the page alone with step 9.
TEST(PorcjaLiniiDanych, PelnyDysk) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  StanPrzebiegu stan;
  Katalog k;
  const fs::path wyjscie = k.p / "WY.TXT";
  PorcjaLiniiDanych p;
  p.Dodanie("7\t1\t100");
  TablicaParametrowProgramu[2] = wyjscie.c_str();
  PelnaNazwaPlikuTymczasowego = "/dev/full";
  const struct {
    const char* Wyjscie;
    int32_t Krok;
  } przypadki[] = {{"#h\r\n#\r\n#\r\n", 7}, {"", 9}};
  for (const auto& c : przypadki) {
    std::ofstream(wyjscie, std::ios::binary | std::ios::trunc) << c.Wyjscie;
    NumerBledu = 0;
    EXPECT_FALSE(SkopiowanoPlikWyjsciowyZPorcjaDoPlikuTymczasowego(p));
    EXPECT_EQ(NumerBledu, 237);
    EXPECT_EQ(NumerBleduRozszerzonego, c.Krok);
  }
  NumerBledu = 0;
  EXPECT_FALSE(ZapisanoPorcjeDoPlikuTymczasowego(p));
  EXPECT_EQ(NumerBleduRozszerzonego, 9);
}

}  // namespace
