// The sales totals programs against simulated registers: the totals of the
// goods of the occupied PLU range and of listed PLUs, the sales per tax rate
// and the turnover of the sellers, in both protocols.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports_shop.h"

namespace {

using namespace reports_shop;

// Builds the [goods] section from a list of PLUs, each named "T" plus its number: {5, 9} gives "5
// n=T5" and "9 n=T9". The totals come from a separate [totals] section, so a test can hold goods
// without sales.
std::string Towary(const std::vector<int>& plu) {
  std::string t = "[goods]\n";
  for (int p : plu) t += std::to_string(p) + " n=T" + std::to_string(p) + "\n";
  return t;
}

// ---- RdAllGoodsTotals ----------------------------------------------------------------

TEST(RdAllGoodsTotalsESC, PominietyTowarBezSprzedazyIBajtyPLUOdNajnizszego) {
  for (Lacze l : {Lacze::Pty, Lacze::Tcp}) {
    Shop s;
    // PLU 258: bytes 02h 01h; PLU 259 has sold nothing.
    auto& u = Podlacz(s, RejestrESC(116, 2) + Towary({257, 258, 259, 260}) +
                             "[totals]\n257 1500 3 10000\n258 2 0 30\n259 0 2 0\n260 0 0 7\n", l);
    // The walk takes no input lines: it finds the PLUs itself and asks for the totals one PLU at a
    // time.
    RunResult r = Uruchom(s, "RdAllGoodsTotals");
    ASSERT_EQ(r.status, 0) << s.Report();
    // A line is dropped only when quantity and amount are both zero. 259 goes although its row has
    // 2 decimals; 260 stays because of its amount 7. The second number of a row places the decimal
    // point: 1500 with 3 decimals is written 1.500, and 2 with 0 decimals stays 2.
    EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{"00257\t1.500\t10000", "00258\t2\t30", "00260\t0\t7"}));
    // Every check of the device's record in these tests comes after Stop, once the program has
    // ended and the exchange is complete.
    u.Stop();
    // From PLU 1 (no lowest-PLU query on this register) to the highest, 260.
    EXPECT_EQ(Ile(u, "esc CB"), 260);
    // 258 is 0102h and goes out low byte first, as 02 01. In the answer 1Eh is the amount, 30.
    EXPECT_NE(u.Exchanges().find("> 1B CB\n< 06\n> 02 01\n< 00 02 00 00 00 00 1E 00 00 00\n"), std::string::npos);
  }
}

// A refused PLU ends the walk as if the goods had run out: the lines already read stay and the
// status is 0, although goods 41 to 50 exist.
TEST(RdAllGoodsTotalsESC, OdrzuconyNrPLUKonczyOdczytBezBledu) {
  Shop s;
  std::string sumy = "[totals]\n";
  for (int p = 1; p <= 50; ++p) sumy += std::to_string(p) + " 1 0 " + std::to_string(p) + "\n";
  // Goods and totals cover the same 50 PLUs, each with a quantity of 1 and an amount equal to its
  // number, so no line before the refusal is dropped as unsold and each line can be told by its
  // amount.
  std::vector<int> plu;
  for (int p = 1; p <= 50; ++p) plu.push_back(p);
  // The register holds goods up to 50 but refuses the totals of PLU 40.
  auto& u = Podlacz(s, RejestrESC(116, 2) + Towary(plu) + sumy, Lacze::Pty, "esc=CB/40 status 5\n");
  RunResult r = Uruchom(s, "RdAllGoodsTotals");
  EXPECT_EQ(r.status, 0) << s.Report();
  auto linie = LinieWyjscia(s);
  // The size must hold before back() is used, as back() on an empty vector is undefined.
  ASSERT_EQ(linie.size(), 39u);
  EXPECT_EQ(linie.back(), "00039\t1\t39");
  u.Stop();
  // The walk starts at PLU 1, so the 40th CB request is the one for PLU 40. A count of 40 shows
  // that the refused request is not repeated and that PLU 41 is not asked.
  EXPECT_EQ(Ile(u, "esc CB"), 40);
}

// 65535 is the largest PLU that fits two bytes. The end has to be noticed before the step to the
// next PLU: a 16-bit counter would go from 65535 to 0 and the walk would not end.
TEST(RdAllGoodsTotalsESC, PrzejscieKonczySieNaNajwyzszymTakzeNa65535) {
  Shop s;
  // A Hungarian register tells its lowest PLU (05h) as well.
  auto& u = Podlacz(s,
                    "[profile]\nprotocols esc\ntype 117\nversion 2\nletter A\nunique HU000000001\nnumber 01\n"
                    "blocks nak\nmax_plu 65535\n" +
                        Towary({65534, 65535}) + "[totals]\n65534 1 0 1\n65535 2 0 2\n",
                    Lacze::Pty);
  RunResult r = Uruchom(s, "RdAllGoodsTotals");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{"65534\t1\t1", "65535\t2\t2"}));
  u.Stop();
  // Two requests prove both ends of the walk: it begins at 65534, the lowest PLU the register
  // tells, not at 1, and stops after 65535.
  EXPECT_EQ(Ile(u, "esc CB"), 2);
  EXPECT_NE(u.Exchanges().find("> 1B CB\n< 06\n> FF FF\n"), std::string::npos);
}

// An empty goods range is a success, not an error: the output holds its three "#" lines and no
// data.
TEST(RdAllGoodsTotals, RejestrBezTowarowTylkoNaglowek) {
  for (bool stx : {false, true}) {
    Shop s;
    auto& u = Podlacz(s, (stx ? RejestrSTX() : RejestrESC(116, 2)) + "[goods]\n", Lacze::Tcp);
    RunResult r = Uruchom(s, "RdAllGoodsTotals");
    EXPECT_EQ(r.status, 0) << s.Report();
    EXPECT_TRUE(LinieWyjscia(s).empty());
    EXPECT_EQ(Dane(s.Read("WY.TXT"), '#').size(), 3u);
    u.Stop();
    // The counts of both protocols are added, so one check serves either register: no totals and
    // no next-PLU request may go out when there are no goods.
    EXPECT_EQ(Ile(u, "esc CB") + Ile(u, "stx SCR") + Ile(u, "stx ADR"), 0);
  }
}

TEST(RdAllGoodsTotalsSTX, LancuchADRIBrakTowaruPrzechodziDalej) {
  Shop s;
  // "ADR" 9 comes back with 202 (result code 101): the walk goes on with
  // 10 and 11, which hold no goods either, and ends after 12.
  auto& u = Podlacz(s, RejestrSTX() + Towary({5, 9, 12}) + "[totals]\n5 1500 3 1250\n9 0 0 0\n12 2 0 100\n",
                    Lacze::Tcp, "stx=ADR/2 refuse 101\n");
  RunResult r = Uruchom(s, "RdAllGoodsTotals");
  ASSERT_EQ(r.status, 0) << s.Report();
  // Goods 9 sold nothing; the amounts are written without decimals.
  EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{"5\t1,500\t1250", "12\t2\t100"}));
  u.Stop();
  // Both request kinds are gathered in one list in the order sent. Separate counts would not show
  // that each "SCR" is followed by the "ADR" of the same PLU, nor that the answer for 5 leads
  // straight to 9.
  std::vector<std::string> z;
  for (const auto& t : Zadania(u))
    if (t.rfind("SCR", 0) == 0 || t.rfind("ADR", 0) == 0) z.push_back(t);
  // "ADR" carries an empty Q.
  EXPECT_EQ(z, (std::vector<std::string>{"SCR\x1D" "B5", "ADR\x1D" "A5\x1DQ", "SCR\x1D" "B9", "ADR\x1D" "A9\x1DQ",
                                          "SCR\x1D" "B10", "ADR\x1D" "A10\x1DQ", "SCR\x1D" "B11", "ADR\x1D" "A11\x1DQ",
                                          "SCR\x1D" "B12", "ADR\x1D" "A12\x1DQ"}));
}

TEST(RdAllGoodsTotalsSTX, OdpowiedziKtoreKoncaBiegZBledem23) {
  struct P {
    const char* Opis;
    const char* Skrypt;
    // Lines written before the walk fails: a line is kept if its own totals were good, even when
    // the next step then ends with 23.
    std::size_t Linii;
  };
  // Each script replaces one answer, chosen by its request's count, with a result code 0 and
  // fields that do not fit. In the second case the walk asks for 9 and is told of 10, so only the
  // line of 5 is written.
  const P przypadki[] = {
      {"a next PLU not above the current one", "stx=ADR/1 refuse 0 A5 Q3\n", 1},
      {"the totals of another goods", "stx=SCR/2 refuse 0 CA10\x1E" "B1\x1E" "C1,00\n", 1},
      {"an answer without field C", "stx=SCR/1 refuse 0 D1\n", 0},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Opis);
    Shop s;
    auto& u = Podlacz(s, RejestrSTX() + Towary({5, 9}) + "[totals]\n5 1 0 100\n9 1 0 100\n", Lacze::Tcp, p.Skrypt);
    RunResult r = Uruchom(s, "RdAllGoodsTotals");
    EXPECT_EQ(r.status, 23) << s.Report();
    EXPECT_EQ(LinieWyjscia(s).size(), p.Linii);
    u.Stop();
    EXPECT_LE(Ile(u, "stx SCR"), 2);
  }
}

// A next PLU equal to or below the one asked ends the walk with 23 at once:
// the line of the PLU asked is written, and no request follows the "ADR".
TEST(RdAllGoodsTotalsSTX, NastepnyPLUNiePowyzejPytanegoNiczegoNiePonawia) {
  // Q5 would ask for the same PLU again, and Q3 or Q1 would send the walk back. Taking any of them
  // as the next PLU could repeat lines without end, so the next PLU has to be strictly greater.
  for (const char* q : {"Q5", "Q3", "Q1"}) {
    SCOPED_TRACE(q);
    Shop s;
    // Goods 1 come first, so the second "ADR" is the one sent for PLU 5, and Q1 points to goods
    // already read.
    auto& u = Podlacz(s, RejestrSTX() + Towary({1, 5, 9}) + "[totals]\n1 1 0 100\n5 2 0 200\n9 3 0 300\n",
                      Lacze::Tcp, std::string("stx=ADR/2 refuse 0 A5 ") + q + "\n");
    RunResult r = Uruchom(s, "RdAllGoodsTotals");
    EXPECT_EQ(r.status, 23) << s.Report();
    EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{"1\t1\t100", "5\t2\t200"}));
    u.Stop();
    std::vector<std::string> z;
    for (const auto& t : Zadania(u))
      if (t.rfind("SCR", 0) == 0 || t.rfind("ADR", 0) == 0) z.push_back(t);
    EXPECT_EQ(z, (std::vector<std::string>{"SCR\x1D" "B1", "ADR\x1D" "A1\x1DQ", "SCR\x1D" "B5", "ADR\x1D" "A5\x1DQ"}));
  }
}

// Against the goods writer: the walk visits exactly the PLUs written, and
// the counters give the highest PLU and the free slots.
TEST(RdAllGoodsTotalsSTX, PoZapisieTowarowWizytujeDokladnieZapisane) {
  Shop s;
  // The register starts with no goods but already has totals for PLU 17, so the one line expected
  // later depends on WrGoods having created that PLU.
  auto& u = Podlacz(s, ZMaksymalnymPLU(RejestrSTX(), "100000") + "[goods]\n[totals]\n17 3 0 450\n", Lacze::Tcp);
  // The goods are written out of order (17, 70000, 300), and 70000 is beyond two bytes. The walk
  // must still visit them in ascending order.
  const std::vector<std::string> towary = {
      Shop::Line({"17", "Mleko", "1", "2", "3", "1", "0", "5901234567890", "1250", "0", "0", "1", "0", "2", "", "0"}),
      Shop::Line({"70000", "Chleb", "2", "3", "0", "2", "1", "42", "1", "1", "1", "0", "1", "4", "", "17"}),
      Shop::Line({"300", "Maslo", "2", "3", "0", "2", "1", "43", "1", "1", "1", "0", "1", "4", "", "0"})};
  s.WriteInput("WE.TXT", "1", towary);
  ASSERT_EQ(s.Run("WrGoods", {"WE.TXT"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdAllGoodsTotals").status, 0) << s.Report();
  // 300 and 70000 are visited as well but have sold nothing, so only 17 gives a line.
  EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{"17\t3\t450"}));
  ASSERT_EQ(Uruchom(s, "RdGoodsNo").status, 0) << s.Report();
  EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{"70000"}));
  // The number read is that of the free places: 100000 less the 3 goods written is 99997.
  ASSERT_EQ(Uruchom(s, "RdUsedItemCount").status, 0) << s.Report();
  EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{"99997"}));
  u.Stop();
  EXPECT_EQ(Zadania(u, "SCR"),
            (std::vector<std::string>{"SCR\x1D" "B17", "SCR\x1D" "B300", "SCR\x1D" "B70000"}));
}

// ---- RdGoodsTotals ----------------------------------------------------------------------

TEST(RdGoodsTotals, WymienionePLUZZerowymiSumami) {
  // Listed PLUs get a line even when both totals are zero, unlike in RdAllGoodsTotals. TervoESC
  // pads the PLU to five digits and uses a decimal point; TervoSTX leaves the PLU as it is, uses a
  // comma in the quantity, and writes a zero amount as 000.
  struct P {
    bool Stx;
    Lacze L;
    std::vector<std::string> Linie;
  };
  const P przypadki[] = {
      {false, Lacze::Pty, {"00005\t1.500\t10000", "00007\t0\t0"}},
      {false, Lacze::Tcp, {"00005\t1.500\t10000", "00007\t0\t0"}},
      {true, Lacze::Pty, {"5\t1,500\t10000", "7\t0\t000"}},
      {true, Lacze::Tcp, {"5\t1,500\t10000", "7\t0\t000"}},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Stx ? "TervoSTX" : "TervoESC");
    Shop s;
    auto& u = Podlacz(s, (p.Stx ? RejestrSTX() : RejestrESC(116, 2)) + "[totals]\n5 1500 3 10000\n", p.L);
    // Only the first field of an input line is the PLU; the text after the TAB is ignored.
    RunResult r = Uruchom(s, "RdGoodsTotals", {"5\tdalej", "7"});
    ASSERT_EQ(r.status, 0) << s.Report();
    EXPECT_EQ(LinieWyjscia(s), p.Linie);
    u.Stop();
    EXPECT_EQ(Ile(u, p.Stx ? "stx SCR" : "esc CB"), 2);
  }
}

TEST(RdGoodsTotals, ZleWejscie) {
  struct P {
    const char* Opis;
    bool Stx;
    std::vector<std::string> Dane;
    int Status;
    std::size_t Linii;
    // Requests that reached the register. It tells a line rejected by the program, which sends
    // nothing, from a PLU refused by the register, which costs one request.
    int Prosb;
    std::string Blad;
  };
  // The lines are handled in turn, so PLU 5 is read and written before a bad second line stops the
  // run. 70000 does not fit the two bytes of TervoESC, while under TervoSTX it is sent and the
  // register refuses it, so the 5 after it is never asked. A GS inside a PLU would split the
  // request into another field.
  const P przypadki[] = {
      {"a PLU beyond 65535 under TervoESC", false, {"5", "70000"}, 11, 1, 1, "5\t1\t$70000"},
      {"no data line", false, {}, 10, 0, 0, ""},
      {"frame control bytes under TervoSTX", true, {"5", "7\x1D" "1"}, 11, 1, 1, "5\t1\t$7\x1D" "1"},
      {"a PLU the register refuses under TervoSTX", true, {"70000", "5"}, 105, 0, 1, ""},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Opis);
    Shop s;
    auto& u = Podlacz(s, (p.Stx ? RejestrSTX() : RejestrESC(116, 2)) + "[totals]\n5 1 0 1\n", Lacze::Tcp);
    RunResult r = Uruchom(s, "RdGoodsTotals", p.Dane);
    EXPECT_EQ(r.status, p.Status) << s.Report();
    EXPECT_EQ(LinieWyjscia(s).size(), p.Linii);
    if (!p.Blad.empty()) {
      EXPECT_EQ(LiniaBledu(s), p.Blad);
    }
    u.Stop();
    EXPECT_EQ(Ile(u, p.Stx ? "stx SCR" : "esc CB"), p.Prosb);
  }
}

// ---- RdTaxRateSales -------------------------------------------------------------------

TEST(RdTaxRateSales, SiedemStawekTervoESC) {
  for (Lacze l : {Lacze::Pty, Lacze::Tcp}) {
    Shop s;
    // 1099511627775 is 2^40 - 1, the largest value of five unsigned bytes. It must come out whole
    // and positive, and rates without a row are written with 0.
    Podlacz(s, RejestrESC(116, 2) + "[tax_rates]\n1 12345\n3 1099511627775\n", l);
    RunResult r = Uruchom(s, "RdTaxRateSales");
    ASSERT_EQ(r.status, 0) << s.Report();
    EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{"1\t12345", "2\t0", "3\t1099511627775", "4\t0", "5\t0",
                                                         "6\t0", "7\t0"}));
  }
}

TEST(RdTaxRateSales, StawkiTervoSTX) {
  struct P {
    const char* Opis;
    std::string Stawki;
    int Status;
    std::vector<std::string> Linie;
  };
  // Letters A to G stand for rates 1 to 7, and an amount loses its comma: "A1,00" gives 100 and a
  // total of 50 gives 050. A faulty rate costs only its own line: with B given twice, neither
  // value is written, but A and C are, and the status is 23. "B2,5" fails for having one decimal
  // instead of two.
  const P przypadki[] = {
      {"every rate", "", 0, {"1\t000", "2\t000", "3\t000", "4\t000", "5\t000", "6\t000", "7\t000"}},
      {"rates the register has not are left out", "1 12345\n3 50\n", 0, {"1\t12345", "3\t050"}},
      {"a rate given twice", "raw A1,00\x1E" "B2,00\x1E" "B3,00\x1E" "C4,00\n", 23, {"1\t100", "3\t400"}},
      {"a rate that is no amount", "raw A1,00\x1E" "B2,5\x1E" "G7,00\n", 23, {"1\t100", "7\t700"}},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Opis);
    for (Lacze l : {Lacze::Pty, Lacze::Tcp}) {
      Shop s;
      Podlacz(s, RejestrSTX() + (p.Stawki.empty() ? "" : "[tax_rates]\n" + p.Stawki), l);
      RunResult r = Uruchom(s, "RdTaxRateSales");
      EXPECT_EQ(r.status, p.Status) << s.Report();
      EXPECT_EQ(LinieWyjscia(s), p.Linie);
    }
  }
}

// ---- RdSellerTurnover, RdSellerTurnoverAlt -------------------------------------------

TEST(RdSellerTurnover, SprzedawcyDoOdmowy) {
  // Both programs must give the same lines; only the sequence code differs.
  const struct {
    const char* Program;
    const char* Kod;
  } programy[] = {{"RdSellerTurnover", "esc 93"}, {"RdSellerTurnoverAlt", "esc 74"}};
  for (const auto& p : programy) {
    SCOPED_TRACE(p.Program);
    for (Lacze l : {Lacze::Pty, Lacze::Tcp}) {
      Shop s;
      // Seller 2 has all zeros; seller 3 an amount of FFh x 5.
      auto& u = Podlacz(s, RejestrESC(116, 2) + "[sellers]\n1 3 65535 1234567\n2 0 0 0\n3 1 2 -1\n", l);
      RunResult r = Uruchom(s, p.Program);
      ASSERT_EQ(r.status, 0) << s.Report();
      // Seller 2 is asked but left out, as all its values are zero. Five bytes of FFh read as -1,
      // so the amount is signed, while the count 65535 is not.
      EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{"01\t3\t65535\t1234567", "03\t1\t2\t-1"}));
      u.Stop();
      // Sellers 1 to 3 and then 4, whose refusal ends the walk with status 0.
      EXPECT_EQ(Ile(u, p.Kod), 4);
      // Kod + 4 skips "esc " and leaves the two hex digits of the code as the exchange text shows
      // them.
      EXPECT_NE(u.Exchanges().find("> 1B " + std::string(p.Kod + 4) + "\n< 06\n> 04\n< 6C\n"), std::string::npos)
          << u.Exchanges();
    }
  }
}

// Each field of the line from its own bytes: a negative amount (U2), and
// the two counts apart, in both sequences.
TEST(RdSellerTurnover, LiniaZUjemnejKwoty) {
  for (const char* program : {"RdSellerTurnover", "RdSellerTurnoverAlt"}) {
    SCOPED_TRACE(program);
    Shop s;
    // 40000 is above 32767: read as a signed 16-bit number it would come out as -25536.
    auto& u = Podlacz(s, RejestrESC(116, 2) + "[sellers]\n4 9 40000 -1234567890\n", Lacze::Tcp);
    RunResult r = Uruchom(s, program);
    ASSERT_EQ(r.status, 0) << s.Report();
    EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{"04\t9\t40000\t-1234567890"}));
    u.Stop();
  }
}

TEST(RdSellerTurnover, KoniecPoSprzedawcy255) {
  Shop s;
  // With 300 sellers the register does not refuse number 256, so the program has to stop by itself
  // after 255, the last number one byte can hold.
  auto& u = Podlacz(s, RejestrESC(116, 2, "sellers 300\n") + "[sellers]\n255 1 1 1\n", Lacze::Tcp);
  RunResult r = Uruchom(s, "RdSellerTurnover");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(LinieWyjscia(s), (std::vector<std::string>{"255\t1\t1\t1"}));
  u.Stop();
  // One request for each seller from 1 to 255; all but the last have nothing to write.
  EXPECT_EQ(Ile(u, "esc 93"), 255);
}

TEST(RdSellerTurnover, NiedostepneWTervoSTX) {
  for (const char* program : {"RdSellerTurnover", "RdSellerTurnoverAlt"}) {
    Shop s;
    auto& u = Podlacz(s, RejestrSTX(), Lacze::Tcp);
    // The protocol is rejected with 238 before either sequence is sent, as the zero counts below
    // show.
    EXPECT_EQ(Uruchom(s, program).status, 238) << s.Report();
    EXPECT_TRUE(LinieWyjscia(s).empty());
    u.Stop();
    EXPECT_EQ(Ile(u, "esc 93") + Ile(u, "esc 74"), 0);
  }
}

}  // namespace
