// The report programs against simulated registers: every program over the
// pty and TCP in the protocols it speaks, the daily reports of the fiscal
// memory, the fiscal records, the hourly report, the counters and the
// report printing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "reports_shop.h"

namespace {

using namespace reports_shop;

// ---- Every program on both lines ----------------------------------------------------

const char* const kRejestrESC =
    "receipts 17\nreports 5\nrecords 3\nfree_items 123\nhourly_date 24 1 17 0 0 0\n"
    "[goods]\n1 n=A\n2 n=B\n3 n=C\n[totals]\n1 1 0 100\n3 2 0 300\n"
    "[tax_rates]\n1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n[sellers]\n1 1 1 1\n2 0 0 0\n3 3 3 3\n"
    "[fiscal_memory]\n0 FC 24 01 17 00 05\n1 FA 24 01 18 00 06\n2 EE 24 01 19 00 07\n[hourly]\n0 100 1 2\n23 -5 3 4\n";
// The line counts that kProgramy expects under TervoSTX come from this data, so the two must
// change together. "records 3" gives two record lines, since this protocol reads numbers 1 to 2
// and [fiscal_memory_stx] holds just those. Reports 1 and 2 are the range that the RdDailyReports
// row asks for.
const char* const kRejestrSTX =
    "receipts 17\nreports 5\nrecords 3\n"
    "[goods]\n1 n=A\n2 n=B\n3 n=C\n[totals]\n1 1 0 100\n3 2 0 300\n"
    "[tax_rates]\n1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n[daily_reports]\n1\n2\n"
    "[fiscal_memory_stx]\n1 00 FC 24 01 17 00 05\n2 00 FA 24 01 18 00 06\n";

// One row of expectations: the exit status and the number of output lines in both protocols. A row
// that expects 238 or 239 also needs ProsbaCiala, because the test then counts that request and
// wants none of it.
struct Program {
  const char* Nazwa;
  std::vector<std::string> Dane;
  int StatusESC;
  std::size_t LiniiESC;
  int StatusSTX;
  std::size_t LiniiSTX;
  const char* ProsbaCiala;  // a request of the body, for the runs refused at the start
  bool Czytnik;             // reads only: the register's state stays
};

// The counts follow from the two register texts above. Goods 1 and 3 have totals and goods 2 has
// none, so the totals programs give 2 lines. Three sellers are listed but the one with zeros gives
// no line. RdAllFiscalRecords gives 3 lines under TervoESC (records 0 to 2) and 2 under TervoSTX
// (records 1 and 2). RdHourlyReport gives 24 lines though two hours have figures.
const Program kProgramy[] = {
    {"RdAllGoodsTotals", {}, 0, 2, 0, 2, "", true},
    {"RdGoodsTotals", {"1", "3"}, 0, 2, 0, 2, "", true},
    {"RdTaxRateSales", {}, 0, 7, 0, 7, "", true},
    {"RdSellerTurnover", {}, 0, 2, 238, 0, "esc 93", true},
    {"RdSellerTurnoverAlt", {}, 0, 2, 238, 0, "esc 74", true},
    {"RdDailyReports", {"1\t2"}, 239, 0, 0, 2, "stx RDR", true},
    {"RdAllFiscalRecords", {}, 0, 3, 0, 2, "", true},
    {"RdFiscalRecords", {"1", "2"}, 0, 2, 0, 2, "", true},
    {"RdHourlyReport", {}, 0, 24, 238, 0, "esc E3", true},
    {"RdHourlyDate", {}, 0, 1, 238, 0, "esc E2", true},
    {"RdArchHourlyDate", {}, 0, 1, 238, 0, "esc E0", true},
    {"RdReceiptNo", {}, 0, 1, 0, 1, "", true},
    {"RdReportNo", {}, 0, 1, 0, 1, "", true},
    {"RdRecordNo", {}, 0, 1, 0, 1, "", true},
    {"RdGoodsNo", {}, 0, 1, 0, 1, "", true},
    {"RdUsedItemCount", {}, 0, 1, 0, 1, "", true},
    {"PrintDailyReport", {}, 0, 1, 0, 1, "", false},
    {"PrintReport", {}, 0, 1, 0, 1, "", false},
};

// One parameter of the suite. P points into kProgramy, which lives as long as the test program, so
// copies of this struct stay valid.
struct Przebieg {
  const Program* P;
  bool Stx;
  Lacze L;
};

class KazdyProgram : public ::testing::TestWithParam<Przebieg> {};

// Runs one program on one protocol and one line. The status and the line count are checked first;
// the simulator is then stopped before its exchanges and its state are examined.
TEST_P(KazdyProgram, NaObuLaczach) {
  const Przebieg& b = GetParam();
  const Program& p = *b.P;
  Shop s;
  const std::string fixture = b.Stx ? RejestrSTX(kRejestrSTX) : RejestrESC(116, 2, kRejestrESC);
  auto& u = Podlacz(s, fixture, b.L);
  RunResult r = Uruchom(s, p.Nazwa, p.Dane);
  EXPECT_EQ(r.status, b.Stx ? p.StatusSTX : p.StatusESC) << s.Report();
  EXPECT_EQ(LinieWyjscia(s).size(), b.Stx ? p.LiniiSTX : p.LiniiESC) << s.Read("WY.TXT");
  u.Stop();
  // 238 and 239 are the refusals at the start, so the request of the program's body must not have
  // reached the register. Without this check a program that sent the request and then failed with
  // the same status would pass.
  if (r.status == 238 || r.status == 239) {
    EXPECT_EQ(Ile(u, p.ProsbaCiala), 0) << u.TranscriptText();
  }
  // A reader must leave the register as the fixture described it, so a stray write fails here even
  // when the status and the line count are right. A printing program changes the state, and for it
  // the mark of the printout is checked instead.
  if (p.Czytnik) {
    EXPECT_EQ(StanBezLicznikow(u.StateText()), StanPoczatkowy(fixture));
  } else if (r.status == 0) {
    // The name is turned into a std::string because comparing two const char pointers would
    // compare addresses, not text.
    const char* klucz = std::string(p.Nazwa) == "PrintReport" ? "printed_report" : "printed_daily";
    EXPECT_EQ(u.State().Get(klucz, "", "reports_state"), "1");
  }
}

std::vector<Przebieg> Przebiegi() {
  std::vector<Przebieg> w;
  // The loop variable has to be a reference: its address goes into the parameter, and the address
  // of a copy would dangle after the loop step. The 18 programs on two protocols and two lines
  // make 72 cases.
  for (const auto& p : kProgramy)
    for (bool stx : {false, true})
      for (Lacze l : {Lacze::Pty, Lacze::Tcp}) w.push_back({&p, stx, l});
  return w;
}

// GoogleTest needs test names that are unique and made of letters, digits and underscores, so the
// name is built from all three parts of the parameter, for example RdReceiptNo_STX_TCP.
INSTANTIATE_TEST_SUITE_P(Raporty, KazdyProgram, ::testing::ValuesIn(Przebiegi()), [](const auto& i) {
  return std::string(i.param.P->Nazwa) + (i.param.Stx ? "_STX" : "_ESC") + (i.param.L == Lacze::Tcp ? "_TCP" : "_Pty");
});

// ---- RdDailyReports -----------------------------------------------------------------

// The line of a report that the simulated register builds from its number.
std::string LiniaRaportu(long long n) {
  // The line has 49 fields, counted from 1: the number, 28 amounts (2 to 29), 7 rates (30 to 36),
  // 4 dates and times (37 to 40), 8 counts (41 to 48) and the text (49). The tests below address
  // fields by these positions, so a change in the order here moves them all.
  std::vector<std::string> w = {std::to_string(n)};
  for (int k = 0; k < 28; ++k) w.push_back(std::to_string(n * 1000 + k));
  for (const char* t : {"23,00", "8,00", "5,00", "0,00", "REZERWA", "ZWOLNIONA", "REZERWA"}) w.push_back(t);
  for (const char* t : {"2024.01.17", "15:30", "2024.01.17", "23:59"}) w.push_back(t);
  // Counts 3 and 5 use another formula than their neighbours, so a shifted or swapped field shows.
  // For report 3 the eight values are 3, 4, 5, 303, 7, 305, 9 and 10.
  for (int g = 0; g < 8; ++g) w.push_back(std::to_string(g == 3 || g == 5 ? n * 100 + g : n + g));
  w.push_back("Raport " + std::to_string(n));
  return Shop::Line(w);
}

// Value k (1-based) of a line.
std::string Wartosc(const std::string& linia, std::size_t k) {
  std::size_t p = 0;
  for (std::size_t i = 1; i < k && p != std::string::npos; ++i) {
    p = linia.find('\t', p);
    if (p != std::string::npos) ++p;
  }
  // "?" stands for a line with too few fields, which keeps it apart from a field that is present
  // but empty, such as field 38 in the "short dates" case. For the last field no TAB follows, and
  // the huge count passed to substr then takes the rest of the line.
  if (p == std::string::npos) return "?";
  return linia.substr(p, linia.find('\t', p) - p);
}

TEST(RdDailyReports, JedenRaport) {
  for (Lacze l : {Lacze::Pty, Lacze::Tcp}) {
    Shop s;
    auto& u = Podlacz(s, RejestrSTX() + "[daily_reports]\n3\n", l);
    RunResult r = Uruchom(s, "RdDailyReports", {"3\t3"});
    ASSERT_EQ(r.status, 0) << s.Report();
    EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{LiniaRaportu(3)}));
    u.Stop();
    // The literal is split in two because a hex escape takes every hex digit that follows: written
    // in one piece, the A and the 3 would become part of the escape.
    EXPECT_EQ(Zadania(u, "RDR"), (std::vector<std::string>{"RDR\x1D" "A3"}));
  }
}

// Negative amounts and counts keep their sign in the whole line, each in
// its own field.
TEST(RdDailyReports, UjemneWartosciWCalejLinii) {
  Shop s;
  auto& u = Podlacz(s, RejestrSTX() + "[daily_reports]\n4 B.A.A=-12,50 B.B.C=-0,05 G.B=-3\n", Lacze::Tcp);
  RunResult r = Uruchom(s, "RdDailyReports", {"4\t4"});
  ASSERT_EQ(r.status, 0) << s.Report();
  std::vector<std::string> pola;
  std::istringstream in(LiniaRaportu(4));
  for (std::string p; std::getline(in, p, '\t');) pola.push_back(p);
  // Guards the indexes below, which count from 0: index 1 is field 2 (B.A.A), 10 is field 11
  // (B.B.C) and 41 is field 42 (G.B). With two decimals -12,50 is written as -1250 and -0,05 as
  // -5.
  ASSERT_EQ(pola.size(), 49u);
  pola[1] = "-1250";
  pola[10] = "-5";
  pola[41] = "-3";
  EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{Shop::Line(pola)}));
  u.Stop();
}

TEST(RdDailyReports, ZakresZWejscia) {
  struct P {
    const char* Opis;
    std::vector<std::string> Dane;
    int Status;
    std::vector<std::string> Prosby;
    std::string Blad;
  };
  const P przypadki[] = {
      {"last below first", {"5\t3"}, 11, {}, "4\t2\t$5\t3"},
      {"first 0", {"0\t4"}, 11, {}, "4\t1\t$0\t4"},
      {"no data line", {}, 11, {}, ""},
      {"a field missing", {"3"}, 11, {}, "4\t2\t$3"},
      {"beyond 32 bits", {"1\t4294967296"}, 11, {}, "4\t2\t$1\t4294967296"},
      {"text after the digits", {"2x\t4"}, 0, {"RDR\x1D" "A2", "RDR\x1D" "A3", "RDR\x1D" "A4"}, ""},
      {"the last number there is", {"4294967295\t4294967295"}, 0, {"RDR\x1D" "A4294967295"}, ""},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Opis);
    Shop s;
    auto& u = Podlacz(s, RejestrSTX() + "[daily_reports]\n2\n3\n4\n4294967295\n", Lacze::Tcp);
    RunResult r = Uruchom(s, "RdDailyReports", p.Dane);
    EXPECT_EQ(r.status, p.Status) << s.Report();
    EXPECT_EQ(LinieWyjscia(s).size(), p.Prosby.size());
    if (!p.Blad.empty()) {
      EXPECT_EQ(LiniaBledu(s), p.Blad);
    }
    u.Stop();
    // A range that ends at 4294967295 must give one request. A 32-bit unsigned counter stepped
    // past that number would wrap to 0 and stay below the limit, so the end of the range has to be
    // noticed before the step.
    EXPECT_EQ(Zadania(u, "RDR"), p.Prosby);
  }
}

TEST(RdDailyReports, RaportKtoregoNieMaKonczyZBledemUrzadzenia) {
  Shop s;
  // A report the register lacks: result code 20 (the simulator's choice).
  auto& u = Podlacz(s, RejestrSTX() + "[daily_reports]\n1\n2\n", Lacze::Tcp);
  RunResult r = Uruchom(s, "RdDailyReports", {"1\t3"});
  EXPECT_EQ(r.status, 236) << s.Report();
  // Reports 1 and 2 were already read when report 3 failed, and their lines stay in the output
  // although the run ends with an error.
  EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{LiniaRaportu(1), LiniaRaportu(2)}));
  u.Stop();
  EXPECT_EQ(Zadania(u, "RDR").size(), 3u);
}

TEST(RdDailyReports, CzesciOdpowiedzi) {
  struct P {
    const char* Opis;
    std::string Raport2;  // the parts of report 2
    int Precyzja;
    int Status;
    std::vector<std::pair<std::size_t, std::string>> Wartosci;  // of the line of report 2
  };
  const P przypadki[] = {
      {"rates", "E.A=23,00 E.C=? E.D==", 2, 0, {{30, "23,00"}, {32, "REZERWA"}, {33, "ZWOLNIONA"}}},
      {"an amount at precision 2", "B.A.A=1234,56", 2, 0, {{2, "123456"}}},
      {"an amount at precision 0", "B.A.A=1234", 0, 0, {{2, "1234"}}},
      {"leading zeros", "B.A.B=0001234,56 B.A.C=0,05", 2, 0, {{3, "123456"}, {4, "5"}}},
      {"decimals at precision 0", "B.A.A=12,50", 0, 23, {}},
      {"2^31 and more stay positive", "B.A.A=21474836,48 G.A=4294967296 C.B.G=184467440737095516,15", 2, 0,
       {{2, "2147483648"}, {41, "4294967296"}, {29, "18446744073709551615"}}},
      {"a negative amount and count", "B.B.A=-12,50 G.B=-3", 2, 0, {{9, "-1250"}, {42, "-3"}}},
      {"beyond 64 bits", "C.A.A=184467440737095516,16", 2, 23, {}},
      {"a count that is no number", "G.C=7x", 2, 23, {}},
      {"field I missing", "drop=I", 2, 23, {}},
      {"field G twice", "twice=G", 2, 23, {}},
      {"a shorter text I", "I=ab", 2, 0, {{49, "ab"}}},
      {"device text with control bytes", "I=a\\tb\\rc E.B=x\\ny", 2, 0, {{49, "a b c"}, {31, "x y"}}},
      {"short dates", "F.A=2401 F.B=24011715", 2, 0, {{37, "2024.01."}, {38, ""}, {39, "2024.01.17"}, {40, "15:"}}},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Opis);
    Shop s;
    std::string f = RejestrSTX();
    // The 17 is the length of "price_precision 2". The register text must contain exactly that
    // setting, since replace throws when find returns npos.
    f.replace(f.find("price_precision 2"), 17, "price_precision " + std::to_string(p.Precyzja));
    // Report 1 is well formed and has a long text. When report 2 has a shorter one ("ab"), a
    // remainder of the first text left in a buffer would show in field 49.
    Podlacz(s, f + "[daily_reports]\n1 I=Dluzszy\\stekst\\sraportu\n2 " + p.Raport2 + "\n", Lacze::Tcp);
    RunResult r = Uruchom(s, "RdDailyReports", {"1\t2"});
    EXPECT_EQ(r.status, p.Status) << s.Report();
    auto linie = LinieWyjscia(s);
    // Report 1's line is expected even when report 2 is rejected, so a failing case has one line,
    // not none.
    ASSERT_EQ(linie.size(), p.Status == 0 ? 2u : 1u);
    EXPECT_EQ(Wartosc(linie[0], 49), "Dluzszy tekst raportu");
    if (p.Status != 0) continue;
    for (const auto& [k, w] : p.Wartosci) EXPECT_EQ(Wartosc(linie[1], k), w) << "value " << k;
    // 48 TABs separate 49 fields. A TAB or line break inside the device's text must have become a
    // space, or it would split the line.
    EXPECT_EQ(std::count(linie[1].begin(), linie[1].end(), '\t'), 48);
  }
}

// ---- RdAllFiscalRecords, RdFiscalRecords ------------------------------------------------

TEST(RdAllFiscalRecords, LiczbaRekordow) {
  struct P {
    const char* Opis;
    bool Stx;
    std::string Rekordy;
    std::vector<std::string> Numery;  // field 1 of the lines
    int Status;
  };
  // Numery also sets how many record requests are expected. A count of 3 gives records 1 and 2
  // under TervoSTX. 2147483650 fits in 32 unsigned bits but lies above 2147483647, and it is
  // refused before any record is requested.
  const P przypadki[] = {
      {"TervoESC, none", false, "0", {}, 0},
      {"TervoESC, one: record 0", false, "1", {"0000"}, 0},
      // Records 1 to N - 1 under TervoSTX against 0 to N - 1 under TervoESC:
      // kept as the devices are described, though record 0 may be one a
      // TervoSTX register holds too.
      {"TervoSTX, none", true, "0", {}, 0},
      {"TervoSTX, one: none read", true, "1", {}, 0},
      {"TervoSTX, three", true, "3", {"1", "2"}, 0},
      {"TervoSTX, a negative count", true, "-1", {}, 23},
      {"TervoSTX, not a number", true, "17a", {}, 23},
      {"TervoSTX, beyond 32 bits", true, "4294967296", {}, 23},
      {"TervoSTX, beyond the record numbers of the reader", true, "2147483650", {}, 23},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Opis);
    Shop s;
    auto& u = Podlacz(s, (p.Stx ? RejestrSTX("records " + p.Rekordy + "\n") : RejestrESC(116, 2, "records " + p.Rekordy + "\n")),
                      Lacze::Tcp);
    RunResult r = Uruchom(s, "RdAllFiscalRecords");
    EXPECT_EQ(r.status, p.Status) << s.Report();
    std::vector<std::string> numery;
    for (const auto& l : LinieWyjscia(s)) numery.push_back(l.substr(0, l.find('\t')));
    EXPECT_EQ(numery, p.Numery);
    u.Stop();
    EXPECT_EQ(static_cast<std::size_t>(Ile(u, p.Stx ? "stx RRR" : "esc 9A")), p.Numery.size());
  }
}

TEST(RdAllFiscalRecords, TrzystaRekordowTervoESC) {
  Shop s;
  // E4h answers 2Ch 01h.
  auto& u = Podlacz(s, RejestrESC(116, 2, "records 300\n"), Lacze::Tcp);
  RunResult r = Uruchom(s, "RdAllFiscalRecords");
  ASSERT_EQ(r.status, 0) << s.Report();
  auto linie = LinieWyjscia(s);
  ASSERT_EQ(linie.size(), 300u);
  EXPECT_EQ(linie.front().substr(0, 5), "0000\t");
  EXPECT_EQ(linie.back().substr(0, 5), "0299\t");
  u.Stop();
  // The count comes low byte first: 2Ch 01h is 012Ch, or 300. A count above 255 is needed here,
  // because with a smaller one the high byte would be zero and a reader that ignored it would
  // pass.
  EXPECT_NE(u.Exchanges().find("> 1B E4\n< 06 2C 01\n"), std::string::npos);
}

TEST(RdFiscalRecords, TeSameLinieCoOdczytWszystkich) {
  for (bool stx : {false, true}) {
    SCOPED_TRACE(stx ? "TervoSTX" : "TervoESC");
    Shop s;
    Podlacz(s, stx ? RejestrSTX(kRejestrSTX) : RejestrESC(116, 2, kRejestrESC), Lacze::Tcp);
    ASSERT_EQ(Uruchom(s, "RdAllFiscalRecords").status, 0) << s.Report();
    const auto wszystkie = LinieWyjscia(s);
    // The exact count is asserted before the second run, so the comparison below cannot succeed
    // with two empty outputs.
    ASSERT_EQ(wszystkie.size(), stx ? 2u : 3u);
    ASSERT_EQ(Uruchom(s, "RdFiscalRecords", stx ? std::vector<std::string>{"1", "2"}
                                                : std::vector<std::string>{"0", "1", "2"})
                  .status,
              0)
        << s.Report();
    EXPECT_EQ(LinieWyjscia(s), wszystkie);
  }
}

TEST(RdFiscalRecords, ZleWejscie) {
  struct P {
    const char* Opis;
    std::vector<std::string> Dane;
    int Status;
    std::size_t Linii;
    std::string Blad;
  };
  const P przypadki[] = {
      {"a number beyond 65535", {"5", "70000", "6"}, 11, 1, "5\t1\t$70000"},
      {"no data line", {}, 10, 0, ""},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Opis);
    Shop s;
    auto& u = Podlacz(s, RejestrESC(116, 2), Lacze::Pty);
    RunResult r = Uruchom(s, "RdFiscalRecords", p.Dane);
    EXPECT_EQ(r.status, p.Status) << s.Report();
    EXPECT_EQ(LinieWyjscia(s).size(), p.Linii);
    if (!p.Blad.empty()) {
      EXPECT_EQ(LiniaBledu(s), p.Blad);
    }
    u.Stop();
    EXPECT_EQ(static_cast<std::size_t>(Ile(u, "esc 9A")), p.Linii);
  }
}

// ---- Counters -----------------------------------------------------------------------------

TEST(Liczniki, JednaLiczba) {
  struct P {
    const char* Program;
    bool Stx;
    std::string Profil;
    std::string Skrypt;
    int Status;
    std::vector<std::string> Linie;
  };
  // RdGoodsNo gives the highest number, not how many goods there are: goods 7 and 300 give 300.
  // From the scripted AIR answer RdUsedItemCount gives a difference, 5000 - 4990 = 10, and 10 - 12
  // is written as -2, not cut off at 0.
  const P przypadki[] = {
      {"RdRecordNo", false, "records 10000\n", "", 0, {"10000"}},
      {"RdReceiptNo", false, "receipts 17\n", "", 0, {"17"}},
      {"RdReportNo", false, "reports 65535\n", "", 0, {"65535"}},
      {"RdGoodsNo", false, "[goods]\n7 n=A\n300 n=B\n", "", 0, {"300"}},
      {"RdUsedItemCount", false, "free_items 123\n", "", 0, {"123"}},
      {"RdRecordNo", true, "records 17\n", "", 0, {"17"}},
      {"RdRecordNo", true, "records 17a\n", "", 23, {}},
      {"RdRecordNo", true, "records -1\n", "", 23, {}},
      {"RdReceiptNo", true, "receipts 17\n", "", 0, {"17"}},
      {"RdReportNo", true, "reports \\s5\\s\n", "", 0, {"5"}},
      {"RdGoodsNo", true, "", "stx=AIR refuse 0 R5000 S4990 T1 U4990\n", 0, {"4990"}},
      {"RdUsedItemCount", true, "", "stx=AIR refuse 0 R5000 S4990 T1 U4990\n", 0, {"10"}},
      {"RdUsedItemCount", true, "", "stx=AIR refuse 0 R10 S12 T1 U12\n", 0, {"-2"}},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.Program) + " " + p.Profil);
    Shop s;
    // A Profil that starts with "[" is a section of its own and goes after the whole register
    // text. Other values are settings and are handed to the function that builds the register.
    const bool sekcja = !p.Profil.empty() && p.Profil[0] == '[';
    const std::string f = p.Stx ? RejestrSTX(sekcja ? "" : p.Profil) : RejestrESC(116, 2, sekcja ? "" : p.Profil);
    auto& u = Podlacz(s, f + (sekcja ? p.Profil : ""), Lacze::Tcp, p.Skrypt);
    RunResult r = Uruchom(s, p.Program);
    EXPECT_EQ(r.status, p.Status) << s.Report();
    EXPECT_EQ(LinieWyjscia(s), p.Linie);
    u.Stop();
    if (std::string(p.Program) == "RdRecordNo" && !p.Stx) {
      // 10000 is 2710h, sent low byte first as 10 27.
      EXPECT_NE(u.Exchanges().find("> 1B E4\n< 06 10 27\n"), std::string::npos);
    }
  }
}

// ---- Hourly report ------------------------------------------------------------------

TEST(RdHourlyReport, DwadziesciaCzteryGodziny) {
  // Each line is an hour and three numbers, which the program writes in reverse order: "5 10000
  // 65535 7" becomes 05, 7, 65535, 10000. Hours not listed must come out as zeros.
  const std::string godziny = "[hourly]\n0 -1 1 2\n5 10000 65535 7\n23 3 4 5\n";
  for (bool wegierska : {false, true}) {
    SCOPED_TRACE(wegierska ? "Hungarian" : "Polish");
    Shop s;
    const std::string f = wegierska ? "[profile]\nprotocols esc\ntype 117\nversion 2\nletter A\nunique HU000000001\n"
                                      "number 01\nblocks nak\nmax_plu 2000\nhourly_date 12 3 0 1 0 5\n"
                                    : RejestrESC(116, 2, "hourly_date 12 3 0 1 0 5\n");
    auto& u = Podlacz(s, f + godziny, Lacze::Pty);
    RunResult r = Uruchom(s, "RdHourlyReport");
    ASSERT_EQ(r.status, 0) << s.Report();
    auto linie = LinieWyjscia(s);
    ASSERT_EQ(linie.size(), wegierska ? 25u : 24u);
    std::size_t i = 0;
    // The Hungarian register's output starts with a date line, so i moves past it and the hour
    // checks below serve both kinds.
    if (wegierska) {
      EXPECT_EQ(linie[i++], "123.01.05");
    }
    EXPECT_EQ(linie[i], "00\t2\t1\t-1");
    EXPECT_EQ(linie[i + 1], "01\t0\t0\t0");
    EXPECT_EQ(linie[i + 5], "05\t7\t65535\t10000");
    EXPECT_EQ(linie[i + 23], "23\t5\t4\t3");
    u.Stop();
    EXPECT_EQ(Ile(u, "esc E2"), wegierska ? 1 : 0);
    EXPECT_EQ(Ile(u, "esc E3"), 4);
    const std::string e = u.Exchanges();
    // The 24 hours come in four pages of six. For each page E3h is sent, acknowledged with 06, and
    // only then followed by the page number.
    for (const char* strona : {"00", "01", "02", "03"})
      EXPECT_NE(e.find(std::string("> 1B E3\n< 06\n> ") + strona + "\n"), std::string::npos) << strona;
  }
}

TEST(RdHourlyReport, BladStrony2ZostawiaDwanascieLinii) {
  Shop s;
  // The third E3h request is the one for page 02. Pages 00 and 01 are complete by then, so 2 x 6 =
  // 12 lines remain in the output.
  auto& u = Podlacz(s, RejestrESC(116, 2), Lacze::Tcp, "esc=E3/3 status 2\n");
  RunResult r = Uruchom(s, "RdHourlyReport");
  EXPECT_EQ(r.status, 102) << s.Report();
  EXPECT_EQ(LinieWyjscia(s).size(), 12u);
  u.Stop();
  EXPECT_EQ(Ile(u, "esc E3"), 3);
}

TEST(RdHourlyDate, BajtyDaty) {
  struct P {
    const char* Program;
    const char* Kod;
  } programy[] = {{"RdHourlyDate", "E2"}, {"RdArchHourlyDate", "E0"}};
  for (const auto& p : programy) {
    SCOPED_TRACE(p.Program);
    Shop s;
    // The two dates differ, so a program that asked for the other one would be caught. The six
    // values are written one after another with a dot after every second: 1 2 0 3 2 4 gives
    // 12.03.24, and 12 3 0 1 0 5 gives 123.01.05.
    auto& u = Podlacz(s, RejestrESC(116, 2, "hourly_date 1 2 0 3 2 4\nhourly_arch_date 12 3 0 1 0 5\n"), Lacze::Pty);
    ASSERT_EQ(Uruchom(s, p.Program).status, 0) << s.Report();
    EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{p.Kod[1] == '2' ? "12.03.24" : "123.01.05"}));
    u.Stop();
    EXPECT_NE(u.Exchanges().find(std::string("> 1B ") + p.Kod + "\n< 06 "), std::string::npos);
  }
}

// ---- Report printing -----------------------------------------------------------------

TEST(PrintDailyReport, WynikDrugiegoBajtuPotwierdzenia) {
  struct P {
    const char* Program;
    const char* Wynik;
    const char* Kod;
  };
  const P przypadki[] = {
      {"PrintDailyReport", "0", "25"}, {"PrintDailyReport", "3", "25"}, {"PrintReport", "3", "8F"}};
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Program);
    Shop s;
    auto& u = Podlacz(s, RejestrESC(116, 2, std::string("print_result ") + p.Wynik + "\n"), Lacze::Pty);
    ASSERT_EQ(Uruchom(s, p.Program).status, 0) << s.Report();
    // The byte after the acknowledgement is passed on as the output line and does not decide the
    // status: a result of 3 still ends with 0.
    EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{p.Wynik}));
    u.Stop();
    EXPECT_NE(u.Exchanges().find(std::string("> 1B ") + p.Kod + "\n< 06 0" + p.Wynik + "\n"), std::string::npos);
  }
}

TEST(PrintDailyReport, UtraconePotwierdzenieBezDrugiegoWydruku) {
  for (Lacze l : {Lacze::Pty, Lacze::Tcp}) {
    Shop s;
    auto& u = Podlacz(s, RejestrESC(116, 2), l, "esc=25 silent\n");
    RunResult r = Uruchom(s, "PrintDailyReport");
    EXPECT_EQ(r.status, l == Lacze::Pty ? 21 : 64) << s.Report();
    EXPECT_TRUE(LinieWyjscia(s).empty());
    u.Stop();
    // The register has printed but its answer is lost. Sending the request again would print a
    // second report, so the program must give up after one, with 21 on the pty and 64 over TCP.
    EXPECT_EQ(Ile(u, "esc 25"), 1);
    EXPECT_EQ(u.State().Get("printed_daily", "", "reports_state"), "1");
  }
}

TEST(PrintReport, ProsbaRRPIKodyWyniku) {
  struct P {
    const char* Program;
    int KodWyniku;
    int Status;
    const char* Zadanie;
  };
  const P przypadki[] = {
      {"PrintDailyReport", 0, 0, "RRP\x1DI1\x1DJ1"},  {"PrintReport", 0, 0, "RRP\x1DI2\x1DJ1"},
      {"PrintReport", 502, 0, "RRP\x1DI2\x1DJ1"},     {"PrintReport", 501, 236, "RRP\x1DI2\x1DJ1"},
      {"PrintDailyReport", 502, 236, "RRP\x1DI1\x1DJ1"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.Program) + " " + std::to_string(p.KodWyniku));
    Shop s;
    auto& u = Podlacz(s, RejestrSTX("rrp_code " + std::to_string(p.KodWyniku) + "\n"), Lacze::Tcp);
    RunResult r = Uruchom(s, p.Program);
    EXPECT_EQ(r.status, p.Status) << s.Report();
    EXPECT_EQ(LinieWyjscia(s), p.Status == 0 ? std::vector<std::string>{"0"} : std::vector<std::string>{});
    if (p.Status == 236) {
      EXPECT_NE(s.Report().find(std::to_string(p.KodWyniku)), std::string::npos) << s.Report();
    }
    u.Stop();
    // One request is expected in the failing cases too, so a refused printout is not asked for
    // again.
    EXPECT_EQ(Zadania(u, "RRP"), (std::vector<std::string>{p.Zadanie}));
  }
}

}  // namespace
