// The field codec of the programs: numbers read back from an answer by one
// rule, numbers and texts into fields, and a field of sub-fields.
#include <gtest/gtest.h>

#include <string>

#include "frame/bledy.h"
#include "link/tervostx.h"
#include "programs/polastx.h"

namespace {

struct Odczyt {
  const char* Sekcja;   // the answer's data section, fields joined by GS
  uint32_t Najwyzsza;
  bool Przyjety;
  uint32_t Wartosc;
};

TEST(PolaSTX, LiczbaZOdpowiedzi) {
  const Odczyt przypadki[] = {
      {"A12", UINT32_MAX, true, 12},
      {"A 12 ", UINT32_MAX, true, 12},
      {"A4294967295", UINT32_MAX, true, 4294967295u},
      {"A000000000007", UINT32_MAX, true, 7},
      {"A4294967296", UINT32_MAX, false, 0},
      {"A-1", UINT32_MAX, false, 0},
      {"A+1", UINT32_MAX, false, 0},
      {"A", UINT32_MAX, false, 0},
      {"A1 2", UINT32_MAX, false, 0},
      {"A12x", UINT32_MAX, false, 0},
      {"B12", UINT32_MAX, false, 0},
      {"A1\x1D" "A2", UINT32_MAX, false, 0},
      {"A23", 23, true, 23},
      {"A24", 23, false, 0},
  };
  for (const Odczyt& p : przypadki) {
    NumerBledu = 0;
    TF_RamkaOdebrana.data_section.UstawTekst(p.Sekcja);
    uint32_t v = 99;
    EXPECT_EQ(LiczbaZOdpowiedzi('A', &v, p.Najwyzsza), p.Przyjety) << p.Sekcja;
    EXPECT_EQ(NumerBledu, p.Przyjety ? 0 : 23) << p.Sekcja;
    EXPECT_EQ(v, p.Przyjety ? p.Wartosc : 99u) << p.Sekcja;
  }
}

TEST(PolaSTX, LiczbaZPoddanej) {
  TFraMeString pole;
  pole.UstawTekst("A 59\x1E" "B-3");
  uint32_t v = 0;
  NumerBledu = 0;
  EXPECT_TRUE(LiczbaZPoddanej(pole, 'A', &v));
  EXPECT_EQ(v, 59u);
  EXPECT_FALSE(LiczbaZPoddanej(pole, 'B', &v));
  EXPECT_EQ(NumerBledu, 23);
}

TEST(PolaSTX, NumerITekstDoPola) {
  NumerBledu = 0;
  TFraMeString p;
  NumerDoPola(4294967295u, 'A', &p);
  EXPECT_EQ(p.dsc, 'A');
  EXPECT_EQ(std::string(p.Widok()), "4294967295");
  NumerDoPola(0, 'B', &p);
  EXPECT_EQ(std::string(p.Widok()), "0");
  EXPECT_EQ(std::string(TekstNumeru(59012).Widok()), "59012");

  // A text holding a frame control byte is refused, naming its input field.
  WartoscPola({'C', "a\x1D" "b", 3}, &p);
  EXPECT_EQ(NumerBledu, 11);
  NumerBledu = 0;
}

TEST(PolaSTX, PoleZPoddanych) {
  NumerBledu = 0;
  const TekstNumeru plu(59);
  const Poddana v[] = {{'A', plu.Widok(), 1}, {'B', "", 2}, {'C', "590 12", 3}};
  TFraMeString pole;
  PoleZPoddanych('V', v, &pole);
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(pole.dsc, 'V');
  EXPECT_EQ(pole.present, 1);
  EXPECT_EQ(std::string(pole.Widok()), "A59\x1E" "B\x1E" "C590 12");
}

}  // namespace
