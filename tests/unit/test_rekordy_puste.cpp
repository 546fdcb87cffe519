// Empty and damaged fiscal records against the simulated register: the
// record reader and the record table take a record whose first byte is
// FFh, FEh, BFh or BEh alike, on registers with one check byte and on
// those whose answers begin with a status and end with a CRC-16.
#include <gtest/gtest.h>

#include "reserve/rekordy.h"
#include "services/rekorpro.h"
#include "test_goods_sim.h"

using namespace towary_testy;

namespace {

struct Rejestr {
  const char* Nazwa;
  int Typ;
};
constexpr Rejestr Rejestry[] = {{"one check byte", 103}, {"status and CRC-16", 116}};

std::string Profil(int typ) {
  return "[profile]\nprotocols esc\ntype " + std::to_string(typ) +
         "\n[fiscal_memory]\n"
         "3 FC 24 01 17 0C 00\n"
         "4 FE\n"
         "5 BF\n"
         "6 BE\n";
}

TEST(PustyRekordFiskalny, LiniaRekorduNaKazdejKasie) {
  for (const auto& k : Rejestry) {
    SCOPED_TRACE(k.Nazwa);
    Symulator sym(Profil(k.Typ));
    ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, k.Typ, 2));
    Pliki p;
    p.Wyjscie();
    // 7 is not in the fixture: an empty record (FFh).
    for (int32_t n : {3, 4, 5, 6, 7}) {
      OdczytajDaneZRekorduIZapiszJeNaDysk(n);
      ASSERT_EQ(NumerBledu, 0) << n;
    }
    auto linie = p.DaneWyjscia();
    ASSERT_EQ(linie.size(), 5u);
    EXPECT_EQ(linie[0].substr(0, 19), "0003\t1\t12\t24.01.17\t");
    EXPECT_EQ(std::vector<std::string>(linie.begin() + 1, linie.end()),
              (std::vector<std::string>{"0004\t4", "0005\t5", "0006\t4", "0007\t5"}));
    Rozlaczenie();
  }
}

TEST(PustyRekordFiskalny, TablicaRekordowTakSamo) {
  for (const auto& k : Rejestry) {
    SCOPED_TRACE(k.Nazwa);
    Symulator sym(Profil(k.Typ));
    ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, k.Typ, 2));
    auto& d = SzczegoloweDaneOTypieUrzadzenia;
    d.MaxNrRekorduObjetegoSumaKontrolna.Znany = 1;
    d.MaxNrRekorduObjetegoSumaKontrolna.Wartosc = 10;
    d.DlugoscRekorduZPamieciFiskalnej.Znany = 1;
    d.DlugoscRekorduZPamieciFiskalnej.Wartosc = 63;
    WykonanoResetTablicyRekordZPamieciFiskalnej();
    for (uint32_t n : {3u, 5u, 6u, 7u}) {
      ASSERT_TRUE(OdczytanoRekordZPamieciFiskalnej(n)) << n << " " << int(NumerBledu);
      EXPECT_EQ(RekordJestPusty(n), n == 5 || n == 7) << n;
      // An empty or damaged record carries no check sum to be right.
      EXPECT_EQ(RekordMaPoprawnaSumeKontrolna(n), n == 3) << n;
    }
    // One read each: an empty record has no check sum to try again.
    sym.Stop();
    EXPECT_EQ(sym.LiczbaWymian("esc 9A"), 4);
    Rozlaczenie();
  }
}

// The record types beyond the tables, and the RAM-reset flag (bit 6 clear)
// of the first generation, whose answer is as long as its type says.
TEST(PustyRekordFiskalny, TypyPozaTablicaIFlagaZerowaniaRAM) {
  struct P {
    const char* Nazwa;
    int Typ;
    const char* Rekord;
    const char* Linia;
  };
  const P przypadki[] = {
      {"FBh on the second generation: no first-generation type", 103, "FB 24 01 17 05 00", "0008\t?"},
      {"FDh on the second generation", 116, "FD 24 01 17 05 00", "0008\t?"},
      {"RAM reset, first generation, flag set", 28, "FC 24 01 17 05 01 02 03 00", "0008\t3\t5\t24.01.17\t12:30\t0"},
      {"RAM reset, first generation, bit 6 clear", 28, "BC 24 01 17 05 01 02 03 00", "0008\t3\t5\t24.01.17\t12:30\t1"},
      {"tax rates, first generation, bit 6 clear", 28, "BB 24 01 17 05 00 03 20 FF 00 FF 00 FF 00 FF 00 FF 00",
       "0008\t2\t5\t24.01.17\t8.00\tREZERWA\tREZERWA\tREZERWA\tREZERWA\tREZERWA"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Nazwa);
    Symulator sym("[profile]\nprotocols esc\ntype " + std::to_string(p.Typ) + "\n[fiscal_memory]\n8 " + p.Rekord + "\n");
    ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, p.Typ, 2));
    Pliki pl;
    pl.Wyjscie();
    OdczytajDaneZRekorduIZapiszJeNaDysk(8);
    EXPECT_EQ(NumerBledu, 0);
    EXPECT_EQ(pl.DaneWyjscia(), std::vector<std::string>{p.Linia});
    Rozlaczenie();
  }
}

}  // namespace
