// Sales collection against simulated registers: RdSales in every page mode,
// the returns, the discount turnover, the clearing, and the collection cycle
// from end to end in both protocols.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "checks.h"
#include "sales_shop.h"

namespace {

using namespace sales_shop;
using tervo::harness::RunResult;
using tervo::harness::Simulator;
namespace fs = std::filesystem;

// The requests of a run by the device's notes ("esc A2", "stx SCR"), those
// of the identification left out.
std::vector<std::string> Prosby(const Simulator& u) {
  static const std::vector<std::string> kIdentyfikacja = {
      "esc FF", "esc FE",  "esc 5B",  "esc 1D",  "esc C0",  "esc 71",  "esc 65",  "esc 54",  "esc E6",
      "esc 6F", "stx XTR", "stx YSR", "stx FNR", "stx YNR", "stx AIR", "stx YYR", "stx XHR", "stx YER"};
  std::vector<std::string> w;
  for (const auto& n : u.Notes()) {
    if (n.rfind("exchange ", 0) != 0) continue;
    // "exchange N esc A2 [fault ...]": the kind and the code.
    std::size_t p = n.find(' ', 9);
    std::string kod = n.substr(p + 1);
    kod = kod.substr(0, kod.find(' ', kod.find(' ') + 1));
    bool identyfikacja = false;
    for (const auto& i : kIdentyfikacja) identyfikacja = identyfikacja || kod == i;
    if (!identyfikacja) w.push_back(kod);
  }
  return w;
}

// The device's notes about its sales buffers.
std::vector<std::string> NotatkiBufora(const Simulator& u) {
  std::vector<std::string> w;
  for (const auto& n : u.Notes())
    if (n.rfind("sales buffer: ", 0) == 0) w.push_back(n.substr(14));
  return w;
}

RunResult Uruchom(Shop& s, const std::string& program, const std::vector<std::string>& dane = {}) {
  s.WriteInput("WE.TXT", "1", dane);
  return s.Run(program, {"WE.TXT", "WY.TXT"});
}

std::vector<std::string> LinieWyjscia(const Shop& s) { return Dane(s.Read("WY.TXT")); }

// ---- RdSales over TervoESC ------------------------------------------------------

TEST(RdSalesESC, StronyBezSekwencjiA1h) {
  Shop s;
  // PLU 7 (bytes 00h 07h), 1500 with 3 decimals (DCh 05h 00h 00h), 10000.
  auto& u = s.Attach("1", "COM1:9600:MUX0:0",
                     {.fixtureText = RejestrESC(100, 1) +
                                     "[sales]\n7 1500 3 10000\n8 5 3 20\n12345 2 0 30\n10 1 0 1\n11 1 0 1\n12 1 0 1\n"
                                     "13 0 0 0\n"},
                     1);
  RunResult r = Uruchom(s, "RdSales");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{"0007\t1.500\t10000", "0008\t0.005\t20", "12345\t2\t30",
                                                       "0010\t1\t1", "0011\t1\t1", "0012\t1\t1", "0013\t0\t0"}));
  EXPECT_EQ(Prosby(u), (std::vector<std::string>{"esc A2", "esc A3", "esc A3"}));
  EXPECT_EQ(NotatkiBufora(u),
            (std::vector<std::string>{"A2h/A3h first, records 0+5 of 7", "A2h/A3h next, records 5+2 of 7",
                                      "A2h/A3h next, records 7+0 of 7"}));
  // Every run appends its header and its lines; the register keeps its
  // buffer until it is cleared.
  ASSERT_EQ(Uruchom(s, "RdSales").status, 0);
  EXPECT_EQ(LinieWyjscia(s).size(), 14u);
  EXPECT_EQ(Dane(s.Read("WY.TXT"), '#').size(), 6u);
}

TEST(RdSalesESC, SekwencjaA1hZKrotkimiStronamiGdyDlugichNieMa) {
  std::string bufor = "[sales]\n";
  for (int k = 1; k <= 16; ++k) bufor += std::to_string(k) + " 1 0 " + std::to_string(k) + "\n";
  for (bool dlugie : {true, false}) {
    Shop sk;
    auto& u = sk.Attach("1", "COM1:9600:MUX0:0",
                        {.fixtureText = RejestrESC(116, 2, dlugie ? "" : "a1_long no\n") + bufor}, 1);
    ASSERT_EQ(Uruchom(sk, "RdSales").status, 0) << sk.Report();
    EXPECT_EQ(LinieWyjscia(sk).size(), 16u) << dlugie;
    u.Stop();
    const std::vector<std::string> dlugieStrony = {"A1h 11h/91h first, records 0+14 of 16",
                                                   "A1h 11h/91h next, records 14+2 of 16",
                                                   "A1h 11h/91h next, records 16+0 of 16"};
    const std::vector<std::string> krotkieStrony = {"A1h 11h not known",
                                                    "A1h 10h/90h first, records 0+5 of 16",
                                                    "A1h 10h/90h next, records 5+5 of 16",
                                                    "A1h 10h/90h next, records 10+5 of 16",
                                                    "A1h 10h/90h next, records 15+1 of 16",
                                                    "A1h 10h/90h next, records 16+0 of 16"};
    EXPECT_EQ(NotatkiBufora(u), dlugie ? dlugieStrony : krotkieStrony);
  }
}

// A page damaged on the line (a wrong check byte) reaches the output not
// even in part; the pages before it stay.
TEST(RdSalesESC, ZlyBajtKontrolnyZostawiaWyjsciePrzedStrona) {
  Shop s;
  s.Attach("1", "COM1:9600:MUX0:0",
           {.fixtureText = RejestrESC(116, 2, "a1_long no\n") +
                           "[sales]\n1 1 0 1\n2 1 0 2\n3 1 0 3\n4 1 0 4\n5 1 0 5\n6 1 0 6\nbad 7 1 0 7\n8 1 0 8\n"},
           1);
  RunResult r = Uruchom(s, "RdSales");
  EXPECT_EQ(r.status, 46);
  EXPECT_EQ(LinieWyjscia(s),
            (std::vector<std::string>{"0001\t1\t1", "0002\t1\t2", "0003\t1\t3", "0004\t1\t4", "0005\t1\t5"}));
}

TEST(RdSalesESC, UrzadzenieMilknieWSrodkuStrony) {
  Shop s;
  s.Attach("1", "COM1:9600:MUX0:0",
           {.fixtureText = RejestrESC(100, 1) + Rekordy("sales", 12, 1), .script = "esc=A3/2 drop 20\n"}, 1);
  RunResult r = Uruchom(s, "RdSales");
  EXPECT_NE(r.status, 0);
  // Pages 1 and 2; nothing of page 3.
  EXPECT_EQ(LinieWyjscia(s).size(), 10u);
}

TEST(RdSales, PustyBuforTylkoNaglowek) {
  struct Przypadek {
    std::string Fixture;
    std::vector<std::string> Prosby;
  };
  const Przypadek przypadki[] = {
      {RejestrESC(100, 1), {"esc A2"}},
      {RejestrSTX(), {"stx SCR"}},
  };
  for (const auto& p : przypadki) {
    Shop s;
    auto& u = PodlaczPrzezTCP(s, p.Fixture);
    ASSERT_EQ(Uruchom(s, "RdSales").status, 0) << s.Report();
    EXPECT_TRUE(LinieWyjscia(s).empty());
    EXPECT_EQ(Dane(s.Read("WY.TXT"), '#').size(), 3u);
    u.Stop();
    EXPECT_EQ(Prosby(u), p.Prosby);
  }
}

// ---- RdSales over TervoSTX -------------------------------------------------------

TEST(RdSalesSTX, PolaCWKolejnosciStronaPoStronie) {
  Shop s;
  auto& u =
      PodlaczPrzezTCP(s, RejestrSTX("sales_page 3\n") + "[sales]\n7 1500 3 1234\n8 5 3 20\n12 2 0 30\n13 1 0 1\n");
  ASSERT_EQ(Uruchom(s, "RdSales").status, 0) << s.Report();
  EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{"7\t1.500\t1234", "8\t0.005\t020", "12\t2\t030", "13\t1\t001"}));
  EXPECT_FALSE(s.Exists("~FILE_SALES_WY.TXT") || s.Exists("~FLAG_SALES_WY.TXT"));
  u.Stop();
  EXPECT_EQ(NotatkiBufora(u),
            (std::vector<std::string>{"SCR first, taken 0, sent 0+3 of 4", "SCR next, taken 3, sent 3+1 of 4",
                                      "SCR next, taken 4, sent 4+0 of 4"}));
}

// A record that fails its checks ends the run with 23; its page reaches
// nothing and stays on the register.
TEST(RdSalesSTX, ZlyRekordToBlad23AStronaZostajeWKasie) {
  const char* rekordy[] = {
      "raw A7\\x1EB1\\x1EC12.3",         // one decimal of the amount
      "raw A7\\x1EB1",                   // no amount
      "raw A7\\x1EA8\\x1EB1\\x1EC1.00",  // two PLU numbers
      "raw A-7\\x1EB1\\x1EC1.00",        // signed values
      "raw A7\\x1EB-1\\x1EC1.00",
      "raw A7\\x1EB1\\x1EC-1.00",
      "raw A+7\\x1EB1\\x1EC1.00",
      "raw A7\\x1EB1.2345\\x1EC1.00",  // four decimals of the quantity
  };
  for (const char* zly : rekordy) {
    Shop s;
    auto& u = PodlaczPrzezTCP(
        s, RejestrSTX("sales_page 3\n") + "[sales]\n1 1 0 100\n2 1 0 200\n3 1 0 300\n4 1 0 400\n" + zly + "\n");
    RunResult r = Uruchom(s, "RdSales");
    EXPECT_EQ(r.status, 23) << zly;
    // Page 1 was committed by the request for page 2; page 2 is not there.
    EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{"1\t1\t100", "2\t1\t200", "3\t1\t300"})) << zly;
    EXPECT_FALSE(s.Exists("~FLAG_SALES_WY.TXT")) << zly;
    u.Stop();
    EXPECT_EQ(NotatkiBufora(u).back(), "SCR next, taken 3, sent 3+2 of 5") << zly;
  }
}

// ---- RdDepositReturns ---------------------------------------------------------

TEST(RdDepositReturnsESC, StronyDoBledu208IPlikOdNowa) {
  struct Przypadek {
    std::string Zwroty;
    std::vector<std::string> Linie;
    std::vector<std::string> Notatki;
  };
  const Przypadek przypadki[] = {
      {"[returns]\n5 1 0 50\npage\n6 2 3 60\n",
       {"0005\t1\t50", "0006\t0.002\t60"},
       {"returns page 0, records 1", "returns page 1, records 1", "returns page 2 beyond the last"}},
      {"[returns]\npage\n6 2 0 60\n",
       {"0006\t2\t60"},
       {"returns page 0, records 0", "returns page 1, records 1", "returns page 2 beyond the last"}},
  };
  for (const auto& p : przypadki) {
    Shop s;
    auto& u = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = RejestrESC(100, 1) + p.Zwroty}, 1);
    s.Write("WY.TXT", "#stary\r\n#\r\n#\r\n$0099\t1\t1\r\n");
    ASSERT_EQ(Uruchom(s, "RdDepositReturns").status, 0) << s.Report();
    EXPECT_EQ(LinieWyjscia(s), p.Linie);
    EXPECT_EQ(Dane(s.Read("WY.TXT"), '#').size(), 3u) << "only this run's header";
    u.Stop();
    EXPECT_EQ(NotatkiBufora(u), p.Notatki);
  }
}

TEST(RdDepositReturnsSTX, PolaDDopisywanePrzezPlikTymczasowy) {
  Shop s;
  auto& u = PodlaczPrzezTCP(s, RejestrSTX("sales_page 2\n") + Rekordy("returns", 3, 201));
  s.Write("WY.TXT", "#stary\r\n#\r\n#\r\n$99\t1\t1\r\n");
  ASSERT_EQ(Uruchom(s, "RdDepositReturns").status, 0) << s.Report();
  EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{"99\t1\t1", "201\t1\t20100", "202\t1\t20200", "203\t1\t20300"}));
  EXPECT_FALSE(s.Exists("~FILE_RETURNS_WY.TXT") || s.Exists("~FLAG_RETURNS_WY.TXT"));
  u.Stop();
  EXPECT_EQ(Prosby(u), (std::vector<std::string>{"stx SRR", "stx SRR", "stx SRR"}));
}

// ---- RdDiscountTurnover --------------------------------------------------------

TEST(RdDiscountTurnover, DwieLubTrzyKwotyAWTervoSTXZera) {
  struct Przypadek {
    std::string Fixture;
    std::string Linia;
    std::string Odpowiedz;  // the confirmation of A7h, as the transcript shows it
  };
  const Przypadek przypadki[] = {
      {RejestrESC(100, 1, "discount_turnover 1099511627775 2\n"), "1099511627775\t2",
       "< 06 FF FF FF FF FF 02 00 00 00 00"},
      {RejestrESC(103, 1, "markups yes\ndiscount_turnover 1 256 65536\n"), "1\t256\t65536",
       "< 06 01 00 00 00 00 00 01 00 00 00 00 00 01 00 00"},
      {RejestrSTX(), "0\t0\t0", ""},
  };
  for (const auto& p : przypadki) {
    Shop s;
    auto& u = PodlaczPrzezTCP(s, p.Fixture);
    ASSERT_EQ(Uruchom(s, "RdDiscountTurnover").status, 0) << s.Report();
    EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{p.Linia}));
    u.Stop();
    if (p.Odpowiedz.empty()) {
      EXPECT_TRUE(Prosby(u).empty()) << "no frame beyond the identification";
    } else {
      EXPECT_EQ(Prosby(u), (std::vector<std::string>{"esc A7"}));
      EXPECT_NE(u.Exchanges().find("> 1B A7\n" + p.Odpowiedz + "\n"), std::string::npos) << u.Exchanges();
    }
  }
}

// ---- DelSalesBuffers -------------------------------------------------------------

TEST(DelSalesBuffers, SlowoKluczoweWybieraCzyszczenie) {
  struct Przypadek {
    bool TervoSTX;
    std::vector<std::string> Dane;
    std::vector<std::string> Prosby;
    std::string Bajty;  // what follows the code, from the PC
  };
  const Przypadek przypadki[] = {
      {false, {"CNT"}, {"esc 90"}, "> 43 4E 54"},
      {false, {"CLR"}, {"esc 90"}, "> 43 4C 52"},
      {false, {"CLA"}, {"esc A8"}, "> 06"},
      {false, {"cnt"}, {"esc A8"}, "> 06"},
      {false, {}, {"esc A8"}, "> 06"},
      {true, {"CLR"}, {"stx SCD"}, ""},
      {true, {"CLA"}, {}, ""},
      {true, {"CNT"}, {}, ""},
  };
  for (const auto& p : przypadki) {
    Shop s;
    auto& u = PodlaczPrzezTCP(s, p.TervoSTX ? RejestrSTX() : RejestrESC(100, 1));
    s.WriteInput("WE.TXT", "1", p.Dane);
    RunResult r = s.Run("DelSalesBuffers", {"WE.TXT"});
    const std::string opis = (p.TervoSTX ? "STX " : "ESC ") + (p.Dane.empty() ? std::string("-") : p.Dane[0]);
    EXPECT_EQ(r.status, 0) << opis << s.Report();
    u.Stop();
    EXPECT_EQ(Prosby(u), p.Prosby) << opis;
    if (!p.Bajty.empty()) {
      EXPECT_NE(u.Exchanges().find("< 06\n" + p.Bajty + "\n"), std::string::npos) << opis;
    }
  }
}

// A refused clearing: error 25 in the report, the register's sales and the
// run's files as they were.
TEST(DelSalesBuffers, OdmowaNAKToBlad25) {
  Shop s;
  auto& u = PodlaczPrzezTCP(s, RejestrESC(100, 1) + Rekordy("sales", 2, 7), "esc=A8 nak\n");
  s.WriteInput("WE.TXT", "1");
  const auto przed = checks::StanPlikow(s);
  EXPECT_EQ(s.Run("DelSalesBuffers", {"WE.TXT"}).status, 25);
  EXPECT_EQ(checks::LiniaBleduRaportu(s), "#25\t; rozkaz niedostepny w tej wersji programu kasy");
  EXPECT_EQ(checks::Zmiany(przed, checks::StanPlikow(s)), std::vector<std::string>{});
  u.Stop();
  EXPECT_EQ(u.State().Lines("sales").size(), 2u) << "nothing cleared";
}

// ---- RdSalesCycle --------------------------------------------------------------------

struct Cykl {
  Shop s;
  Simulator* u;
  explicit Cykl(const std::string& fixture, const std::string& skrypt = "") {
    u = &PodlaczPrzezTCP(s, fixture, skrypt);
  }
  RunResult Uruchom(const std::vector<std::string>& pola) {
    s.WriteInput("WE.TXT", "1", {Shop::Line(pola)});
    return s.Run("RdSalesCycle", {"WE.TXT"});
  }
};

// Over TervoESC the clearing is refused twice (data still unread) and the
// pass runs three times; S keeps every reading, O only the last, and the
// tidy step packs S into P.
TEST(RdSalesCycleESC, TrzyPrzejsciaPoOdmowachCzyszczenia) {
  Cykl c(RejestrESC(103, 1, "markups yes\ndiscount_turnover 5 6 7\nclear_refusals 2\n") +
         "[sales]\n7 1500 3 10000\n8 2 0 20\n[returns]\n5 1 0 50\n");
  RunResult r = c.Uruchom({"S.TXT", "P.TXT", "O.TXT", "R.TXT"});
  ASSERT_EQ(r.status, 0) << c.s.Report();
  EXPECT_EQ(Dane(c.s.Read("S.TXT")).size(), 2u) << "the Sorter leaves the last reading's lines";
  EXPECT_EQ(Dane(c.s.Read("S.TXT"), ';').size(), 4u + 6u) << "the earlier readings and their headers marked";
  EXPECT_EQ(Dane(c.s.Read("P.TXT")), (std::vector<std::string>{"0007\t1.500\t10000", "0008\t2\t20"}));
  EXPECT_EQ(Dane(c.s.Read("O.TXT")), (std::vector<std::string>{"0005\t1\t50"}));
  EXPECT_EQ(Dane(c.s.Read("R.TXT")), (std::vector<std::string>{"5\t6\t7"}));
  c.u->Stop();
  EXPECT_EQ(Prosby(*c.u), (std::vector<std::string>{"esc A2", "esc A3", "esc A5", "esc A5", "esc A7", "esc A8",
                                                    "esc A2", "esc A3", "esc A5", "esc A5", "esc A7", "esc A8",
                                                    "esc A2", "esc A3", "esc A5", "esc A5", "esc A7", "esc A8"}));
  EXPECT_TRUE(c.u->State().Lines("sales").empty()) << "cleared by the third pass";
  // One connection for the whole cycle.
  int polaczen = 0;
  for (const auto& n : c.u->Notes()) polaczen += n == "connection accepted";
  EXPECT_EQ(polaczen, 1);
}

TEST(RdSalesCycleSTX, ZwrotyPrzezPlikRoboczyIPorzadek) {
  Cykl c(RejestrSTX("sales_page 2\n") +
         "[sales]\n7 1500 3 1000\n8 2 0 20\n7 500 3 500\n[returns]\n5 1 0 50\n5 2 0 50\n");
  fs::create_directories(c.s.Dir() / "dane");
  RunResult r = c.Uruchom({"S.TXT", "P.TXT", "dane/zw.txt", "R.TXT"});
  ASSERT_EQ(r.status, 0) << c.s.Report();
  // Amounts at precision 2 come without their point: 0.20 gives 020.
  EXPECT_EQ(Dane(c.s.Read("S.TXT")), (std::vector<std::string>{"7\t1.500\t1000", "8\t2\t020", "7\t0.500\t500"}));
  EXPECT_EQ(Dane(c.s.Read("P.TXT")), (std::vector<std::string>{"7\t2.000\t1500", "8\t2\t20"}));
  EXPECT_EQ(Dane(c.s.Read("dane/zw.txt")), (std::vector<std::string>{"5\t3\t100"}));
  EXPECT_FALSE(c.s.Exists("dane/~zw.txt"));
  EXPECT_EQ(Dane(c.s.Read("R.TXT")), (std::vector<std::string>{"0\t0\t0"}));
  c.u->Stop();
  // No clearing frame: the clearing step has no keyword.
  EXPECT_EQ(Prosby(*c.u), (std::vector<std::string>{"stx SCR", "stx SCR", "stx SCR", "stx SRR", "stx SRR"}));
}

// With a done-marker the files stay raw: no tidy step, the returns stay in
// O' and O is not written; a marker of an earlier cycle goes first.
TEST(RdSalesCycle, ZnacznikZamiastPorzadku) {
  for (bool stx : {false, true}) {
    Cykl c(stx ? RejestrSTX() + Rekordy("sales", 2, 7) + Rekordy("returns", 1, 5)
               : RejestrESC(100, 1) + Rekordy("sales", 2, 7) + Rekordy("returns", 1, 5));
    c.s.Write("GOTOWE", "z poprzedniego cyklu");
    RunResult r = c.Uruchom({"S.TXT", "P.TXT", "O.TXT", "*", "GOTOWE"});
    ASSERT_EQ(r.status, 0) << c.s.Report();
    EXPECT_EQ(c.s.Read("GOTOWE"), "") << stx;
    EXPECT_FALSE(c.s.Exists("P.TXT")) << stx;
    EXPECT_EQ(Dane(c.s.Read("S.TXT")).size(), 2u) << stx;
    EXPECT_EQ(c.s.Exists("O.TXT"), !stx);
    EXPECT_EQ(c.s.Exists("~O.TXT"), stx);
  }
}

// A cycle that fails in its pass leaves no marker behind, and one whose
// marker cannot be made ends with 8 in its report and log.
TEST(RdSalesCycle, ZnacznikTylkoPoUdanymPrzejsciu) {
  {
    Cykl c(RejestrSTX() + Rekordy("sales", 2, 7), "stx=SCR refuse 5\n");
    c.s.Write("GOTOWE", "");
    RunResult r = c.Uruchom({"S.TXT", "P.TXT", "O.TXT", "*", "GOTOWE"});
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(c.s.Exists("GOTOWE"));
  }
  {
    Cykl c(RejestrESC(100, 1) + Rekordy("sales", 2, 7));
    c.s.Write("TRANS.TXT", "");
    RunResult r = c.Uruchom({"S.TXT", "P.TXT", "O.TXT", "*", "brak/GOTOWE"});
    EXPECT_EQ(r.status, 8);
    auto raport = c.s.Lines("RAPORT.TXT");
    ASSERT_GT(raport.size(), 1u);
    EXPECT_EQ(raport[1].substr(0, 3), "#8\t");
    EXPECT_NE(raport[0].find("DelSalesBuffers"), std::string::npos) << "the report of the last step's run";
    const std::string log = c.s.Read("TRANS.TXT");
    EXPECT_NE(log.find(": 8 "), std::string::npos) << log;
    c.u->Stop();
    EXPECT_TRUE(c.u->State().Lines("sales").empty()) << "the pass ran to its end";
  }
  {
    // A directory where the marker should be is not removed.
    Cykl c(RejestrESC(100, 1) + Rekordy("sales", 2, 7));
    fs::create_directories(c.s.Dir() / "GOTOWE");
    EXPECT_EQ(c.Uruchom({"S.TXT", "P.TXT", "O.TXT", "*", "GOTOWE"}).status, 8);
    EXPECT_EQ(checks::LiniaBleduRaportu(c.s).rfind("#8\t; nie mozna otworzyc pliku wyjsciowego", 0), 0u)
        << checks::LiniaBleduRaportu(c.s);
    EXPECT_TRUE(fs::is_directory(c.s.Dir() / "GOTOWE"));
  }
}

TEST(RdSalesCycle, BledyLiniiDanychINazw) {
  struct Przypadek {
    std::vector<std::string> Dane;  // the input's lines after its header (TAB-joined fields)
    int Blad;
  };
  const std::map<int, std::string> teksty = {{5, "jednakowe nazwy plikow wejsciowego i wyjsciowego"},
                                             {10, "niekompletne dane w pliku wejsciowym"},
                                             {11, "niepoprawny format pliku wejsciowego"}};
  const Przypadek przypadki[] = {
      {{"$" + Shop::Line({"S.TXT", "P.TXT"})}, 10},
      {{}, 10},
      {{"$" + Shop::Line({"S.TXT", "", "O.TXT"})}, 10},
      {{"%S.TXT"}, 11},                                                    // not a data line
      {{"$" + Shop::Line({"S.TXT", "P.TXT", "O.TXT", "?"})}, 5},           // R equals the marker's default
      {{"$" + Shop::Line({"S.TXT", "P.TXT", "S.TXT"})}, 5},                // two equal names
      {{"$" + Shop::Line({"WE.TXT", "P.TXT", "O.TXT"})}, 5},               // the input itself
      {{"$" + Shop::Line({"./WE.TXT", "P.TXT", "O.TXT"})}, 5},             // the input under another name
      {{"$" + Shop::Line({"S.TXT", "P.TXT", "O.TXT", "x/../S.TXT"})}, 5},  // one place, two names
  };
  for (const auto& p : przypadki) {
    Cykl c(RejestrESC(100, 1) + Rekordy("sales", 2, 7));
    fs::create_directories(c.s.Dir() / "x");
    std::string wejscie = "#1\r\n#\r\n#\r\n";
    for (const auto& l : p.Dane) wejscie += l + "\r\n";
    c.s.Write("WE.TXT", wejscie);
    const auto przed = checks::StanPlikow(c.s);
    RunResult r = c.s.Run("RdSalesCycle", {"WE.TXT"});
    const std::string opis = p.Dane.empty() ? "-" : p.Dane[0];
    EXPECT_EQ(r.status, p.Blad) << opis;
    const std::string blad = checks::LiniaBleduRaportu(c.s);
    EXPECT_EQ(blad.rfind("#" + std::to_string(p.Blad) + "\t; " + teksty.at(p.Blad), 0), 0u) << opis << ": " << blad;
    EXPECT_EQ(checks::Zmiany(przed, checks::StanPlikow(c.s)), std::vector<std::string>{}) << opis << ": no step ran";
    c.u->Stop();
    EXPECT_TRUE(Prosby(*c.u).empty()) << opis;
  }
}

// A returns work file O' that is also S under TervoSTX: two names of one file.
TEST(RdSalesCycleSTX, PlikRoboczyZwrotowNieMozeBycInnymPlikiem) {
  Cykl c(RejestrSTX() + Rekordy("sales", 2, 7));
  c.s.WriteInput("WE.TXT", "1", {Shop::Line({"~O.TXT", "P.TXT", "O.TXT"})});
  const auto przed = checks::StanPlikow(c.s);
  EXPECT_EQ(c.s.Run("RdSalesCycle", {"WE.TXT"}).status, 5);
  EXPECT_EQ(checks::LiniaBleduRaportu(c.s).rfind("#5\t; jednakowe nazwy plikow wejsciowego i wyjsciowego", 0), 0u)
      << checks::LiniaBleduRaportu(c.s);
  EXPECT_EQ(checks::Zmiany(przed, checks::StanPlikow(c.s)), std::vector<std::string>{});
  c.u->Stop();
  EXPECT_TRUE(Prosby(*c.u).empty());
  EXPECT_EQ(c.u->State().Lines("sales").size(), 2u);
}

// The clearing step takes no keyword from the input, whatever S is called.
TEST(RdSalesCycle, CzyszczenieBezSlowaKluczowego) {
  {
    Cykl c(RejestrESC(100, 1) + Rekordy("sales", 1, 7));
    ASSERT_EQ(c.Uruchom({"CLR", "P.TXT", "O.TXT"}).status, 0) << c.s.Report();
    c.u->Stop();
    EXPECT_EQ(Prosby(*c.u).back(), "esc A8");
  }
  {
    Cykl c(RejestrSTX() + Rekordy("sales", 1, 7));
    ASSERT_EQ(c.Uruchom({"CLR", "P.TXT", "O.TXT"}).status, 0) << c.s.Report();
    c.u->Stop();
    for (const auto& p : Prosby(*c.u)) EXPECT_NE(p, "stx SCD");
  }
}

}  // namespace

namespace {

// Under a server configuration every step gets it as well: each step's run
// tells the server that it is available, and the files reach their names.
TEST(RdSalesCycle, KrokiZKonfiguracjaSerwera) {
  Cykl c(RejestrESC(100, 1) + Rekordy("sales", 2, 7) + Rekordy("returns", 1, 5));
  const std::string serwer = c.s.WriteServerConfig();
  c.s.WriteInput("WE.TXT", "1", {Shop::Line({"S.TXT", "P.TXT", "O.TXT"})});
  RunResult r = c.s.Run("RdSalesCycle", {"WE.TXT;" + serwer});
  ASSERT_EQ(r.status, 0) << c.s.Report();
  EXPECT_EQ(Dane(c.s.Read("P.TXT")), (std::vector<std::string>{"0007\t1\t700", "0008\t1\t800"}));
  EXPECT_EQ(Dane(c.s.Read("O.TXT")), (std::vector<std::string>{"0005\t1\t500"}));
  // The cycle, RdSales, RdDepositReturns, DelSalesBuffers, SalesTidy, Sorter
  // and Compactor.
  ASSERT_TRUE(c.s.Server().WaitFor('A', 7));
  const std::string kody = c.s.Server().Codes();
  EXPECT_EQ(std::count(kody.begin(), kody.end(), 'A'), 7) << kody;
}

}  // namespace
