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
    }
    EXPECT_TRUE(RekordMaPoprawnaSumeKontrolna(3));
    // One read each: an empty record has no check sum to try again.
    sym.Stop();
    EXPECT_EQ(sym.LiczbaWymian("esc 9A"), 4);
    Rozlaczenie();
  }
}

}  // namespace
