// TervoESC codes that two families of programs would send with two layouts
// to one kind of device: the family the kind belongs to keeps the code; the
// other family's programs end with 25 and send nothing of it there; on the
// other kinds both families work as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks.h"
#include "harness.h"
#include "sales_shop.h"
#include "wymiany.h"

namespace {

using sales_shop::Dane;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::Simulator;
using wymiany::Wymiany;

std::string Kasa(int typ, int wersja, const std::string& d = "") { return sales_shop::RejestrESC(typ, wersja, d); }

RunResult Uruchom(Shop& s, const std::string& program, const std::vector<std::string>& dane = {}) {
  s.WriteInput("WE.TXT", "1", dane);
  return s.Run(program, {"WE.TXT", "WY.TXT"});
}

std::vector<std::string> Wyjscie(const Shop& s) { return Dane(s.Read("WY.TXT")); }

// ---- The refusals: 25 before any sequence of the code ----------------------------------

struct Odmowa {
  const char* Program;
  int Typ, Wersja;
  std::vector<std::string> Dane;
  std::vector<std::string> Kody;  // the exchanges the device must not see
};

TEST(Nakladania, ProgramBezKoduNaRodzajuKonczy25) {
  const std::vector<Odmowa> przypadki = {
      // 81h is limit 3 on a Hungarian register above version 3.
      {"WrReceiptSignal", 117, 4, {"1234"}, {"esc 81"}},
      {"RdReceiptSignal", 117, 4, {}, {"esc 81"}},
      {"RdReceiptSignal", 157, 5, {}, {"esc 81"}},
      // C6h/C7h are the 42-character text pair with a tax control unit.
      {"RdGroups", 151, 2, {}, {"esc C7", "esc C6"}},
      {"WrGroups", 151, 2, {"1\tNABIAL"}, {"esc C7", "esc C6"}},
      {"DelGroups", 152, 2, {"1"}, {"esc C7", "esc C6"}},
      {"DelAllGroups", 157, 2, {}, {"esc C7", "esc C6"}},
      // 09h is the goods write with a tax control unit.
      {"WrLockBytes", 151, 2, {"513\t255", "2\t0"}, {"esc 09"}},
      // 06h and 05h are goods sequences of the Hungarian registers.
      {"RdCheckerUnits", 117, 4, {}, {"esc 06"}},
      {"WrCheckerUnits", 117, 2, {"1\tkg  "}, {"esc 05"}},
      {"WrCheckerUnits", 151, 2, {"1\tkg  "}, {"esc 05"}},
      // 03h is the goods read of a Hungarian register before program 03.
      {"RdCheckerGoods", 117, 2, {"1"}, {"esc 03"}},
      {"RdAllCheckerGoods", 118, 1, {}, {"esc 03", "esc 05"}},
      // 0Ah/0Bh are the authorisation of a register with a tax control unit.
      {"RdCheckerPrefixes", 151, 2, {}, {"esc 0B"}},
      {"WrCheckerPrefixes", 151, 2, {"AB\tCD\tEF\tGH\tIJ\tKL"}, {"esc 0A"}},
      // FBh reads key definitions on old Polish devices and Hungarian
      // registers, and tare containers on the register with a scale.
      {"RdAllDiscCards", 100, 4, {}, {"esc FB", "esc BA", "esc DD"}},
      {"RdAllDiscCards", 117, 2, {}, {"esc FB", "esc BA", "esc DD"}},
      {"WrAllDiscCards", 151, 2, {"1\t1\t6\tABCDEF"}, {"esc FB", "esc B9", "esc DD"}},
      {"RdKeyDefs", 38, 1, {}, {"esc FB"}},
      {"WrKeyDefs", 38, 1, {"034\t1\t512\t0\t0\t0"}, {"esc FA"}},
      {"DelKeyDefs", 38, 1, {"034"}, {"esc FA"}},
      {"DelAllKeyDefs", 38, 1, {}, {"esc FA"}},
      // 9Eh reads the header lines of the Fruva F printer.
      {"WrGoods", 106, 1, {"1\tMLEKO\t1\t1\t1\t1\t0\t5900000000001\t199"}, {"esc 9E"}},
      {"WrGoodsLenient", 106, 1, {"1\tMLEKO\t1\t1\t1\t1\t0\t5900000000001\t199"}, {"esc 9E"}},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.Program) + " type " + std::to_string(p.Typ) + " version " + std::to_string(p.Wersja));
    Shop s;
    auto& d = sales_shop::PodlaczPrzezTCP(s, Kasa(p.Typ, p.Wersja));
    s.WriteInput("WE.TXT", "1", p.Dane);
    const std::string wejscie = s.Read("WE.TXT");
    RunResult r = s.Run(p.Program, {"WE.TXT", "WY.TXT"});
    d.Stop();
    EXPECT_EQ(r.status, 25) << s.Report();
    EXPECT_EQ(checks::LiniaBleduRaportu(s).rfind("#25\t", 0), 0u) << s.Report();
    for (const auto& kod : p.Kody) EXPECT_EQ(Wymiany(d, kod), 0) << kod << "\n" << d.Exchanges();
    EXPECT_EQ(s.Read("WE.TXT"), wejscie);
  }
}

// ---- The owners' round trips on the same kinds ----------------------------------------

TEST(Nakladania, LimitTrzeciNaKasieWegierskiejPowyzejWersji3) {
  Shop s;
  auto& d = sales_shop::PodlaczPrzezTCP(s, Kasa(117, 4));
  ASSERT_EQ(Uruchom(s, "WrLimitAmounts", {"100\t200\t305419896"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdLimitAmounts").status, 0) << s.Report();
  EXPECT_EQ(Uruchom(s, "RdReceiptSignal").status, 25) << s.Report();
  d.Stop();
  EXPECT_EQ(Wyjscie(s), std::vector<std::string>{});
  const auto st = d.State();
  EXPECT_EQ(st.Get("limit3", "", "settings"), "305419896");
  EXPECT_EQ(st.Get("receipt_signal", "", "settings"), "");
}

TEST(Nakladania, DwieLinie42ZnakowNaKasieZTCU) {
  Shop s;
  auto& d = sales_shop::PodlaczPrzezTCP(s, Kasa(151, 2, "group_max 255\n[groups]\n1 n=NABIAL\n"));
  const std::string a = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEF", b = "ABCDEFGHIJKLMNOPQRSTUVWXYZ9876543210abcdef";
  ASSERT_EQ(Uruchom(s, "WrTwinText", {a + "\t" + b}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdTwinText").status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), std::vector<std::string>{a + "\t" + b});
  d.Stop();
  const auto st = d.State();
  EXPECT_EQ(st.Get("long.1", "", "twin_text"), a);
  EXPECT_EQ(st.Get("long.2", "", "twin_text"), b);
  // No goods group was touched.
  const auto* g = st.FindLines("groups");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(*g, std::vector<std::string>{"1 n=NABIAL"});
}

TEST(Nakladania, LinieNaglowkaDrukarkiFruvaF) {
  // On the Fruva F printer 9Eh reads the header lines.
  Shop s;
  auto& d = sales_shop::PodlaczPrzezTCP(s, Kasa(106, 1, "header.1 APTEKA POD LWEM\n"));
  ASSERT_EQ(Uruchom(s, "RdHeaderLines").status, 0) << s.Report();
  d.Stop();
  const auto wy = Wyjscie(s);
  ASSERT_EQ(wy.size(), 4u);
  EXPECT_NE(wy[0].find("APTEKA POD LWEM"), std::string::npos) << wy[0];
  EXPECT_EQ(Wymiany(d, "esc 9E"), 4);
}

// ---- The other kinds: both families as before -----------------------------------------

TEST(Nakladania, SygnalParagonuIGrupyNaInnychRodzajach) {
  for (int wersja : {2, 3}) {
    SCOPED_TRACE(wersja);
    Shop s;
    auto& d = sales_shop::PodlaczPrzezTCP(s, Kasa(117, wersja));
    ASSERT_EQ(Uruchom(s, "WrReceiptSignal", {"1234"}).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "RdReceiptSignal").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s), std::vector<std::string>{"1234"});
    d.Stop();
    EXPECT_EQ(d.State().Get("receipt_signal", "", "settings"), "1234");
  }
  // Goods groups on a Hungarian register without a tax control unit.
  Shop s;
  auto& d = sales_shop::PodlaczPrzezTCP(s, Kasa(117, 4, "group_max 3\n"));
  // A group name has its 19 characters.
  ASSERT_EQ(Uruchom(s, "WrGroups", {"2\tNABIAL" + std::string(13, ' ')}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdGroups").status, 0) << s.Report();
  const auto wy = Wyjscie(s);
  ASSERT_EQ(wy.size(), 3u);
  EXPECT_EQ(wy[1].rfind("02\tNABIAL", 0), 0u) << wy[1];
  ASSERT_EQ(Uruchom(s, "DelGroups", {"2"}).status, 0) << s.Report();
  d.Stop();
  EXPECT_GE(Wymiany(d, "esc C6"), 2);
}

TEST(Nakladania, BajtyBlokadBezTCU) {
  // 09h is the lock byte on a Hungarian register without a tax control unit.
  Shop s;
  auto& d = sales_shop::PodlaczPrzezTCP(s, Kasa(117, 2));
  ASSERT_EQ(Uruchom(s, "WrLockBytes", {"513\t255", "2\t0"}).status, 0) << s.Report();
  d.Stop();
  const auto st = d.State();
  const auto* b = st.FindLines("lock_bytes");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(*b, (std::vector<std::string>{"513 255", "2 0"}));
}

}  // namespace
