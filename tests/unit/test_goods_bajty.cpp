// Configuration-byte groups against the simulated register: the bit lines,
// the generic and the fixed group sequences, changing bits from a file.
#include <gtest/gtest.h>

#include <cstring>

#include "services/bajtypro.h"
#include "test_goods_sim.h"

using namespace towary_testy;

namespace {

// Runs the configuration-byte services against a simulated register and checks three things: the
// bit lines they write, the bytes they leave in Tablica8kB and the exchanges the simulator
// counted. Reads fill the table, a test may change a byte there, and writes send it back to the
// register. The helper here builds the expected lines, numbering the bits upwards from its first
// argument. Exchange counts and the register's state are read after Rozlaczenie and Stop.
std::vector<std::string> LinieGrupy(int od, const std::string& bity) {
  std::vector<std::string> w;
  for (std::size_t i = 0; i < bity.size(); ++i) {
    char b[16];
    std::snprintf(b, sizeof b, "%03d\t%c", od + static_cast<int>(i), bity[i]);
    w.push_back(b);
  }
  return w;
}

// Bits run from the lowest of each byte: 05h gives 10100000, 00h eight zeros and 80h 00000001,
// which makes 24 characters.
const std::string Bity050080 = "101" + std::string(20, '0') + "1";

TEST(GrupyBajtow, LinieBitowGrupy) {
  Symulator sym("[profile]\nprotocols esc\ntype 116\n[confbytes]\n02 05 00 80\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 116, 2));
  Pliki p;
  p.Wyjscie();
  EXPECT_TRUE(OdczytanoPojedynczaGrupeBajtowKonfiguracji(2, true, true));
  EXPECT_EQ(p.DaneWyjscia(), LinieGrupy(1, Bity050080));
  p.Wyjscie();
  EXPECT_TRUE(OdczytanoPojedynczaGrupeBajtowKonfiguracji(2, true, false));
  // With false as the last argument the numbers run through all groups, so group 2 starts at 2 *
  // 24 + 1 = 49 instead of 1.
  EXPECT_EQ(p.DaneWyjscia(), LinieGrupy(49, Bity050080));
  // Group g starts at index 3 * g + 1, so group 2 takes 7 to 9 and index 0 belongs to no group.
  EXPECT_EQ(Tablica8kB[7], 0x05);
  EXPECT_EQ(Tablica8kB[9], 0x80);
  EXPECT_EQ(MaksymalnyNumerGrupyBajtowKonfiguracji, 2);
  Rozlaczenie();
}

TEST(GrupyBajtow, BezDFhKodyStaleGrup0Do3) {
  Symulator sym("[profile]\nprotocols esc\ntype 103\nconf_generic no\n[confbytes]\n00 01 02 03\n03 0A 0B 0C\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 103, 5));
  Pliki p;
  p.Wyjscie();
  EXPECT_TRUE(OdczytanoWszystkieGrupyBajtowKonfiguracji(true));
  EXPECT_EQ(p.DaneWyjscia().size(), 4u * 24u);
  // The refused DFh clears this flag, and the later reads go straight to the fixed codes; that is
  // why DFh is counted once below.
  EXPECT_EQ(UzywacKodOdeslijGrupeBajtowKonfiguracji, 0);
  EXPECT_EQ(Tablica8kB[12], 0x0C);
  // Group 1 changed and written back with its fixed code.
  Tablica8kB[4] = 0xFF;
  EXPECT_TRUE(ZapisanoPojedynczaGrupeBajtowKonfiguracji(1));
  Rozlaczenie();
  sym.Stop();
  EXPECT_EQ(sym.LiczbaWymian("esc DF"), 1);
  for (const char* k : {"esc C3", "esc B4", "esc DB", "esc DD"}) EXPECT_EQ(sym.LiczbaWymian(k), 1) << k;
  EXPECT_EQ(sym.LiczbaWymian("esc B3"), 1);
  EXPECT_NE(sym.Stan().find("01 FF 00 00"), std::string::npos);
}

TEST(GrupyBajtow, OdczytIZapisWszystkichSekwencjamiOgolnymi) {
  Symulator sym("[profile]\nprotocols esc\ntype 116\nconf_groups 6\n[confbytes]\n05 11 22 33\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 116, 2));
  EXPECT_TRUE(OdczytanoWszystkieGrupyBajtowKonfiguracji(false));
  EXPECT_EQ(MaksymalnyNumerGrupyBajtowKonfiguracji, 5);
  // Index 16 is the first byte of group 5, 3 * 5 + 1, so 11 22 33 becomes 44 22 33 in the
  // register.
  Tablica8kB[16] = 0x44;
  EXPECT_TRUE(ZapisanoWszystkieGrupyBajtowKonfiguracji());
  Rozlaczenie();
  sym.Stop();
  EXPECT_EQ(sym.LiczbaWymian("esc DF"), 7);  // groups 0 to 5, and 6 that it has not
  EXPECT_EQ(sym.LiczbaWymian("esc DE"), 6);
  EXPECT_NE(sym.Stan().find("05 44 22 33"), std::string::npos);
}

TEST(GrupyBajtow, OdczytWszystkichKonczySiePoGrupie255) {
  Symulator sym("[profile]\nprotocols esc\ntype 116\nconf_groups 1000\n[confbytes]\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 116, 2));
  EXPECT_TRUE(OdczytanoWszystkieGrupyBajtowKonfiguracji(false));
  // The register has 1000 groups and refuses none of these reads, so the limit of 255 has to end
  // the loop.
  EXPECT_EQ(MaksymalnyNumerGrupyBajtowKonfiguracji, 255);
  Rozlaczenie();
  sym.Stop();
  EXPECT_EQ(sym.LiczbaWymian("esc DF"), 256);
}

TEST(GrupyBajtow, GrupaPowyzej3BezSekwencjiOgolnych) {
  Symulator sym("[profile]\nprotocols esc\ntype 103\nconf_generic no\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 103, 5));
  EXPECT_FALSE(OdczytanoPojedynczaGrupeBajtowKonfiguracji(4, false, true));
  EXPECT_EQ(NumerBledu, 208);
  NumerBledu = 0;
  EXPECT_FALSE(ZapisanoPojedynczaGrupeBajtowKonfiguracji(4));
  EXPECT_EQ(NumerBledu, 208);
  Rozlaczenie();
}

// Bit b of group g lands in byte 3 * g + 1 + (b - 1) / 8. Bit 24 of group 1 is the top bit of byte
// 6; bit 255 counted from group 0 is bit 6 of byte 32, hence 40h. Refused input must leave the
// cleared byte at 0.
TEST(GrupyBajtow, BityZPliku) {
  const struct {
    const char* opis;
    uint8_t grupa, bajty;
    std::vector<std::string> linie;
    uint8_t blad;
    std::size_t bajt;
    uint8_t wartosc;
  } p[] = {
      {"bit 24 of a group", 1, 3, {"24\t1"}, 0, 6, 0x80},
      {"bit 25 of a group of three bytes", 1, 3, {"25\t1"}, 11, 6, 0x00},
      {"Y as the value", 2, 3, {"9\tY"}, 0, 8, 0x01},
      {"bit 0", 0, 3, {"0\t1"}, 11, 1, 0x00},
      {"not a boolean", 0, 3, {"1\t2"}, 11, 1, 0x00},
      {"the last value of a bit counts", 0, 3, {"2\t1", "1\t1", "2\t0"}, 0, 1, 0x01},
      {"no data line", 0, 3, {}, 10, 1, 0x00},
      {"all groups, bit 255", 0, 255, {"255\tT"}, 0, 32, 0x40},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.opis);
    NumerBledu = 0;
    std::memset(Tablica8kB, 0, sizeof Tablica8kB);
    Pliki pl;
    pl.Wejscie(c.linie);
    EXPECT_EQ(OdczytanoBityZPlikuWejsciowegoIUaktualnionoTablice8kB(c.grupa, c.bajty), c.blad == 0);
    EXPECT_EQ(NumerBledu, c.blad);
    EXPECT_EQ(Tablica8kB[c.bajt], c.wartosc);
  }
  NumerBledu = 0;
}

}  // namespace
