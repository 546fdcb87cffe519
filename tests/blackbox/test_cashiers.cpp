// The cashier information, cashier definition, seller, receipt-buffer name,
// checker clearing and cash payout programs against simulated registers:
// round trips with the register's state checked, the programs refused in
// the other protocol, bad input lines, the ends of the lists, the masking of
// passwords and the longer answer time of a price checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness.h"
#include "sales_shop.h"
#include "wymiany.h"

namespace {

using sales_shop::Dane;
using sales_shop::LiniaBleduWejscia;
using sales_shop::OdPc;
using sales_shop::Wymiany;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::Simulator;
using wymiany::LiniaBledu;
using wymiany::WszystkiePliki;
using wymiany::Zamaskowana;

// The extra state text comes first because most callers change only that. Type 116 version 2 is
// the default register, and the order is turned round for RejestrESC, which takes type and version
// before the text.
std::string KasaESC(const std::string& dodatki = "", int typ = 116, int wersja = 2) {
  return sales_shop::RejestrESC(typ, wersja, dodatki);
}
std::string KasaSTX(const std::string& dodatki = "") { return sales_shop::RejestrSTX(dodatki); }

// Network counterpart of PrzezPty with the same arguments, so a test changes its transport by
// changing one name. The Shop must outlive the returned reference's use, and a test stops the
// simulator through it.
Simulator& PrzezTCP(Shop& s, const std::string& fixture, const std::string& skrypt = "") {
  return sales_shop::PodlaczPrzezTCP(s, fixture, skrypt);
}
Simulator& PrzezPty(Shop& s, const std::string& fixture, const std::string& skrypt = "") {
  // The protocol is read from the fixture text itself. A fixture without the words "protocols stx"
  // is attached as MUX0, so the connection string cannot disagree with the simulated register as
  // long as the fixture keeps that wording.
  const bool stx = fixture.find("protocols stx") != std::string::npos;
  return s.Attach("1", stx ? "COM1:9600:STX0:0" : "COM1:9600:MUX0:0", {.fixtureText = fixture, .script = skrypt}, 1);
}

// Every run uses the same two file names and rewrites WE.TXT, so a test that needs the lines of
// one run takes them with Wyjscie before it starts the next. Without dane the input has no data
// lines, which the readers accept and the writers answer with error 10.
RunResult Uruchom(Shop& s, const std::string& program, const std::vector<std::string>& dane = {}) {
  s.WriteInput("WE.TXT", "1", dane);
  return s.Run(program, {"WE.TXT", "WY.TXT"});
}

// Only the data lines. Tests that count the '#' lines of the same file call Dane themselves with
// that marker.
std::vector<std::string> Wyjscie(const Shop& s) { return Dane(s.Read("WY.TXT")); }


// Pads on the right and never cuts: Pola(19, "JAN") is JAN and 16 spaces, and a text longer than n
// comes back whole. The comparison guards the unsigned subtraction, which would otherwise wrap to
// a huge count for such a text.
std::string Pola(std::size_t n, const std::string& t) { return std::string(t).append(n > t.size() ? n - t.size() : 0, ' '); }

// A cashier of the register's store.
std::string Kasjer(int n, const std::string& nazwa, int flagi, const std::string& reszta = "") {
  std::string w;
  // Spaces separate the fields of a store line, so a space inside the name has to be written as
  // \s: JAN KOWALSKI becomes JAN\sKOWALSKI.
  for (char c : nazwa) w += c == ' ' ? std::string("\\s") : std::string(1, c);
  // The password follows from the number, so Kasjer(2, "B", 2) gives "2 n=B p=HASLO2 f=2" and a
  // later check of the state can name it without keeping it.
  return std::to_string(n) + " n=" + w + " p=HASLO" + std::to_string(n) + " f=" + std::to_string(flagi) + " " + reszta +
         "\n";
}

// Cashier 3 with the whole shift information.
const std::string PelneInformacje =
    "i=1,-2,3,4,5,6,7,8,9,10,11,12,13,1099511627775 d=191226 t=1030 w=1,2,3,4,65535 v=10,20,30,40,1099511627775";
// What a TervoESC reader prints for PelneInformacje: the number in two digits, the 14 values of i,
// 191226 as 19.12.26, 1030 as 10:30, then five values of w and five of v, 27 fields in all. The
// values include a negative one, the two-byte limit 65535 and the five-byte limit 1099511627775.
const std::string LiniaInformacji =
    "03\t1\t-2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t1099511627775\t19.12.26\t10:30\t1\t2\t3\t4\t65535\t10\t20\t30\t40\t"
    "1099511627775";

// ---- The programs in both protocols and in the other one -----------------------

TEST(Kasjerzy, ProgramyWObuProtokolachIWInnym) {
  struct Przypadek {
    const char* Program;
    // Which protocol the program supports. Exactly these two columns decide whether the run must
    // end with 0 or be refused.
    bool ESC, STX;
    std::vector<std::string> Dane;
  };
  // Name and password are padded to 19 and 13 characters, the exact widths WrCashierDefs demands
  // under TervoESC. The same line also passes under TervoSTX, so one row serves both protocols.
  const std::string def = Shop::Line({"1", Pola(19, "JAN"), Pola(13, "TAJNE"), "0"});
  // Each of the 17 programs runs under both protocols, and its input is valid, so a status other
  // than 0 can only come from the protocol or the program and not from a bad line.
  const std::vector<Przypadek> programy = {
      {"RdActiveCashierInfo", true, true, {}},
      {"RdOpenShiftCashiers", true, false, {}},
      {"RdClosedShiftCashiers", true, false, {}},
      {"RdCashierInfo", true, false, {"1"}},
      {"RdCloseCashierShifts", true, false, {"1"}},
      {"RdActiveCashierNo", true, false, {}},
      {"RdCashierDefs", true, true, {}},
      {"WrCashierDefs", true, true, {def}},
      {"DelCashierDefs", false, true, {"1"}},
      {"RdSellerNames", true, false, {}},
      {"WrSellerNames", true, false, {Shop::Line({"1", Pola(19, "ADAM")})}},
      {"RdBufferNames", false, true, {}},
      {"WrBufferDefs", false, true, {"1\tA"}},
      {"WrBufferNames", false, true, {"1\tA"}},
      {"DelBufferNames", false, true, {"1"}},
      {"ClearChecker", true, false, {}},
      {"CashPayout", true, false, {"1\t100"}},
  };
  // Cashier 1 and buffer 1 exist because the input lines name number 1, and flag 2 makes the
  // cashier's shift open so that there is one to close.
  const std::string kasjerzy = "[cashiers]\n" + Kasjer(1, "JAN", 2) + "[buffer_names]\n1 PARAGONY\n";
  for (const auto& p : programy)
    for (bool stx : {false, true}) {
      SCOPED_TRACE(std::string(p.Program) + (stx ? " TervoSTX" : " TervoESC"));
      Shop s;
      auto& d = PrzezTCP(s, stx ? KasaSTX(kasjerzy) : KasaESC("checker yes\n" + kasjerzy));
      RunResult r = Uruchom(s, p.Program, p.Dane);
      // The simulator is stopped before its exchanges are counted, so the record can no longer
      // change under the checks.
      d.Stop();
      const bool moze = stx ? p.STX : p.ESC;
      if (moze) {
        EXPECT_EQ(r.status, 0) << s.Report();
        continue;
      }
      // The two refusals have their own codes: 238 for a TervoESC program on a TervoSTX connection
      // and 239 for the reverse.
      EXPECT_EQ(r.status, stx ? 238 : 239) << s.Report();
      // Nothing of the operation went out: a TervoESC-only program speaks
      // to nobody, a TervoSTX-only one only identified the register.
      if (stx) {
        EXPECT_TRUE(d.BytesFromPc().empty()) << d.Exchanges();
      }
      // Under TervoESC an empty transmission cannot be asked for, because the identification of
      // the register went out. The codes of the operations are counted instead, and none of them
      // may appear.
      for (const char* kod : {"esc B0", "esc B7", "esc 89", "esc 76", "esc 75", "esc D1", "esc 01", "stx SNR", "stx CDD"})
        EXPECT_EQ(Wymiany(d, kod), 0) << kod;
    }
}

// ---- Round trips ------------------------------------------------------------------

TEST(DefinicjeKasjerow, ESCNowyDostajeZeraStaryZachowujeSwoje) {
  Shop s;
  // Cashier 2 already exists with values in f and x that no input line can carry, and cashier 5
  // does not exist. The test shows what a write does to f and x in each case.
  auto& d = PrzezPty(s, KasaESC("[cashiers]\n2 n=STARY p=1111111111111 f=6 x=9 k=1\n"));
  const std::vector<std::string> we = {Shop::Line({"2", Pola(19, "ANNA NOWAK"), "2222222222222", "7"}),
                                       Shop::Line({"5", Pola(19, "JAN KOWALSKI"), "5555555555555", "255"})};
  ASSERT_EQ(Uruchom(s, "WrCashierDefs", we).status, 0) << s.Report();
  RunResult r = Uruchom(s, "RdCashierDefs");
  ASSERT_EQ(r.status, 0) << s.Report();
  // The fifth field is not part of the written lines. It is 1 for cashier 2, who keeps the old f
  // and x, and 0 for cashier 5, who starts from zeros.
  EXPECT_EQ(Wyjscie(s), (std::vector<std::string>{Shop::Line({"02", Pola(19, "ANNA NOWAK"), "2222222222222", "7", "1"}),
                                                  Shop::Line({"05", Pola(19, "JAN KOWALSKI"), "5555555555555", "255", "0"})}));
  d.Stop();
  const std::string stan = d.StateText();
  EXPECT_NE(stan.find("2 n=ANNA\\sNOWAK"), std::string::npos) << stan;
  // Field 4 of the line replaced k (1 became 7) while f=6 and x=9 stayed. A writer that sent zeros
  // for them would silently change an existing cashier.
  EXPECT_NE(stan.find("f=6 x=9 k=7"), std::string::npos) << stan;
  EXPECT_NE(stan.find("f=0 x=0 k=255"), std::string::npos) << stan;
}

TEST(DefinicjeKasjerow, STXPolaJakStojaIDziuraPoKasowaniu) {
  Shop s;
  auto& d = PrzezTCP(s, KasaSTX("[cashiers]\n1 n=PIERWSZY p=1 k=0\n"));
  // A password that looks like a number and a name with spaces at its ends
  // come back as they were written; the register decides on their lengths.
  const std::vector<std::string> we = {"2\t  Ola Zawada \t12.34\t3", "3\tTRZECI\t0003\t4", "4\tCZWARTY\t\t"};
  ASSERT_EQ(Uruchom(s, "WrCashierDefs", we).status, 0) << s.Report();
  // Deleting 3 leaves a hole between 2 and 4, so the following read shows that an undefined number
  // inside the list does not end it.
  ASSERT_EQ(Uruchom(s, "DelCashierDefs", {"3"}).status, 0) << s.Report();
  RunResult r = Uruchom(s, "RdCashierDefs");
  ASSERT_EQ(r.status, 0) << s.Report();
  // Under TervoSTX numbers are not padded to two digits, names and passwords keep their own
  // lengths, and the empty fourth field of cashier 4 reads back as 0.
  EXPECT_EQ(Wyjscie(s), (std::vector<std::string>{"1\tPIERWSZY\t1\t0\t0", "2\t  Ola Zawada \t12.34\t3\t0",
                                                  "4\tCZWARTY\t\t0\t0"}));
  // A cashier the register does not have: 204.
  EXPECT_EQ(Uruchom(s, "DelCashierDefs", {"3"}).status, 204) << s.Report();
  d.Stop();
  // The deleted cashier is gone from the register's own state, not just left out of the listing.
  EXPECT_EQ(d.StateText().find("n=TRZECI"), std::string::npos);
}

TEST(Sprzedawcy, ZapisIOdczyt) {
  Shop s;
  // Three sellers are allowed and only the first has a name. Number 2 stays unnamed throughout and
  // number 3 is written by the test.
  auto& d = PrzezPty(s, KasaESC("seller_max 3\n[sellers]\n1 PIOTR\n"));
  ASSERT_EQ(Uruchom(s, "WrSellerNames", {Shop::Line({"3", Pola(19, "MARTA")})}).status, 0) << s.Report();
  RunResult r = Uruchom(s, "RdSellerNames");
  ASSERT_EQ(r.status, 0) << s.Report();
  // An unnamed seller still gets a line, with 19 spaces for the name, whereas an undefined cashier
  // is passed over by the cashier readers.
  EXPECT_EQ(Wyjscie(s), (std::vector<std::string>{"01\t" + Pola(19, "PIOTR"), "02\t" + Pola(19, ""),
                                                  "03\t" + Pola(19, "MARTA")}));
  // Seller 4 is beyond the register's list: the end.
  d.Stop();
  // Sellers 1 to 3 and the refused 4 make four requests. WrSellerNames uses code 75h, so its
  // exchange does not count here.
  EXPECT_EQ(Wymiany(d, "esc 76"), 4);
}

TEST(NazwyBuforow, ZapisDefinicjaIKasowanie) {
  Shop s;
  auto& d = PrzezTCP(s, KasaSTX("[buffer_names]\n1 PARAGONY\n2 ZAMOWIENIA\n3 STOLIK 3\n"));
  // WrBufferNames accepts an empty name, which clears buffer 1, while WrBufferDefs refuses one
  // with error 11 in field 2.
  ASSERT_EQ(Uruchom(s, "WrBufferNames", {"03\tTARAS", "1\t"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "WrBufferDefs", {"2\tBAR"}).status, 0) << s.Report();
  // DelBufferNames uses the first field only, so the text after the tab has no effect.
  ASSERT_EQ(Uruchom(s, "DelBufferNames", {"03\tdalsze pole"}).status, 0) << s.Report();
  RunResult r = Uruchom(s, "RdBufferNames");
  ASSERT_EQ(r.status, 0) << s.Report();
  // Deleting a buffer name empties it and leaves the number in the list, so buffer 3 still has a
  // line.
  EXPECT_EQ(Wyjscie(s), (std::vector<std::string>{"1\t", "2\tBAR", "3\t"}));
  d.Stop();
  const std::string od = OdPc(d);
  // Only WrBufferNames sends the number as a number.
  EXPECT_NE(od.find("SNR\x1DL3"), std::string::npos);
  // A change carries the old name in M and the new one in N, so the program must first ask for the
  // present name with SNR and then send it back.
  EXPECT_NE(od.find("SNW\x1DL3\x1DMSTOLIK 3\x1DNTARAS"), std::string::npos);
  // DelBufferNames sends the number as it stands in the line, 03, where WrBufferNames turned the
  // same text into 3.
  EXPECT_NE(od.find("SNR\x1DL03"), std::string::npos);
  // A deletion is the same SNW command with nothing after N. The search does not look past N; the
  // list read above is what shows that the name ended empty.
  EXPECT_NE(od.find("SNW\x1DL03\x1DMTARAS\x1DN"), std::string::npos);
}

TEST(NazwyBuforow, PrzezPty) {
  Shop s;
  auto& d = PrzezPty(s, KasaSTX("[buffer_names]\n1 PARAGONY\n"));
  ASSERT_EQ(Uruchom(s, "WrBufferNames", {"1\tKUCHNIA"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdBufferNames").status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), std::vector<std::string>{"1\tKUCHNIA"});
  d.Stop();
}

TEST(InformacjeKasjerow, ZamkniecieZmianIOdczytZamknietych) {
  Shop s;
  // 1 and 4 open, 2 open and logged in, 3 closed.
  auto& d = PrzezPty(s, KasaESC("cashier_logged_in 2\n[cashiers]\n" + Kasjer(1, "A", 2) + Kasjer(2, "B", 2) +
                                Kasjer(3, "C", 0, PelneInformacje) + Kasjer(4, "D", 3)));
  // All four cashiers are named, but only 1 and 4 can be closed: 2 is logged in and 3 is closed
  // already. Those two are passed over without a line and without an error.
  RunResult r = Uruchom(s, "RdCloseCashierShifts", {"1", "2", "3", "4"});
  ASSERT_EQ(r.status, 0) << s.Report();
  auto linie = Wyjscie(s);
  ASSERT_EQ(linie.size(), 2u);
  EXPECT_EQ(linie[0].substr(0, 3), "01\t");
  EXPECT_EQ(linie[1].substr(0, 3), "04\t");
  r = Uruchom(s, "RdClosedShiftCashiers");
  ASSERT_EQ(r.status, 0) << s.Report();
  linie = Wyjscie(s);
  ASSERT_EQ(linie.size(), 3u);
  EXPECT_EQ(linie[0].substr(0, 3), "01\t");
  // Cashier 3 was closed before the test and carries the whole shift information, so this line
  // checks each field of the printed form.
  EXPECT_EQ(linie[1], LiniaInformacji);
  EXPECT_EQ(linie[2].substr(0, 3), "04\t");
  r = Uruchom(s, "RdOpenShiftCashiers");
  ASSERT_EQ(r.status, 0) << s.Report();
  ASSERT_EQ(Wyjscie(s).size(), 1u);
  EXPECT_EQ(Wyjscie(s)[0].substr(0, 3), "02\t");
  d.Stop();
  // The closing command B8h goes out only for cashiers who can be closed, hence two for the four
  // input lines.
  EXPECT_EQ(Wymiany(d, "esc B8"), 2);
  EXPECT_NE(d.StateText().find("2 n=B p=HASLO2 f=2"), std::string::npos);
  // Cashier 4 began with f=3 and ends with f=1: closing clears 02h alone and keeps the other bits.
  // Cashier 2, who was not closed, still has f=2.
  EXPECT_NE(d.StateText().find("4 n=D p=HASLO4 f=1"), std::string::npos);
}

// ---- Bad input lines ------------------------------------------------------------------

TEST(Kasjerzy, ZleLinieWejscia) {
  struct Przypadek {
    const char* Program;
    bool STX;
    std::string Dobra, Zla;
    // The field the report must name, counted from 1. A field absent from the line is reported
    // under the number it would have had.
    int Pole;
    const char* Kod;  // the exchanges of a good line
    // How many exchanges one good line takes. WrCashierDefs needs two of 89h under TervoESC, the
    // other rows need one.
    int NaLinie;
  };
  const std::string n19 = Pola(19, "JAN"), h13 = "1234567890123";
  // The bad values sit just outside a limit: number 256, names of 18 and 20 characters for 19,
  // passwords of 12 and 14 for 13, the amount 1099511627776, which is one more than five bytes
  // hold, and 4294967296 for WrBufferNames, one more than 32 bits hold. The rows with 1Dh and 03h
  // put characters of the TervoSTX frame inside a field.
  const std::vector<Przypadek> przypadki = {
      {"WrCashierDefs", false, Shop::Line({"1", n19, h13, "1"}), Shop::Line({"256", n19, h13, "1"}), 1, "esc 89", 2},
      {"WrCashierDefs", false, Shop::Line({"1", n19, h13, "1"}), Shop::Line({"2", Pola(18, "JAN"), h13, "1"}), 2, "esc 89", 2},
      {"WrCashierDefs", false, Shop::Line({"1", n19, h13, "1"}), Shop::Line({"2", Pola(20, "JAN"), h13, "1"}), 2, "esc 89", 2},
      {"WrCashierDefs", false, Shop::Line({"1", n19, h13, "1"}), Shop::Line({"2", n19, "123456789012", "1"}), 3, "esc 89", 2},
      {"WrCashierDefs", false, Shop::Line({"1", n19, h13, "1"}), Shop::Line({"2", n19, "12345678901234", "1"}), 3, "esc 89", 2},
      {"WrCashierDefs", false, Shop::Line({"1", n19, h13, "1"}), "2", 2, "esc 89", 2},
      {"WrCashierDefs", false, Shop::Line({"1", n19, h13, "1"}), Shop::Line({"2", n19, h13, "256"}), 4, "esc 89", 2},
      {"WrCashierDefs", true, "1\tA\tB\t1", "2\tA\x1D" "B\tC\t1", 2, "stx CDW", 1},
      {"WrCashierDefs", true, "1\tA\tB\t1", "2\tA\tB\x03\t1", 3, "stx CDW", 1},
      {"DelCashierDefs", true, "1", "\x1D" "2", 1, "stx CDD", 1},
      {"WrSellerNames", false, Shop::Line({"1", n19}), Shop::Line({"256", n19}), 1, "esc 75", 1},
      {"WrSellerNames", false, Shop::Line({"1", n19}), Shop::Line({"2", Pola(18, "X")}), 2, "esc 75", 1},
      {"WrBufferDefs", true, "1\tX", "1\t", 2, "stx SNR", 1},
      {"WrBufferDefs", true, "1\tX", "1", 2, "stx SNR", 1},
      {"WrBufferDefs", true, "1\tX", "256\tX", 1, "stx SNR", 1},
      {"WrBufferNames", true, "1\tX", "1", 2, "stx SNR", 1},
      {"WrBufferNames", true, "1\tX", "1\tA\x1D" "B", 2, "stx SNR", 1},
      {"WrBufferNames", true, "1\tX", "4294967296\tX", 1, "stx SNR", 1},
      {"DelBufferNames", true, "1", "256", 1, "stx SNR", 1},
      {"CashPayout", false, "1\t100", "1\t12a", 2, "esc D1", 1},
      {"CashPayout", false, "1\t100", "1\t1099511627776", 2, "esc D1", 1},
      {"CashPayout", false, "1\t100", "256\t100", 1, "esc D1", 1},
      {"RdCashierInfo", false, "1", "256", 1, "esc B0", 1},
      {"RdCloseCashierShifts", false, "1", "x", 1, "esc B0", 1},
  };
  const std::string stan = "[cashiers]\n" + Kasjer(1, "JAN", 2) + "[buffer_names]\n1 PARAGONY\n";
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.Program) + " " + p.Zla);
    Shop s;
    auto& d = PrzezTCP(s, p.STX ? KasaSTX(stan) : KasaESC(stan));
    // The bad line stands between two good ones. The first must reach the register and the third
    // must not, since the run ends at the error.
    RunResult r = Uruchom(s, p.Program, {p.Dobra, p.Zla, p.Dobra});
    d.Stop();
    EXPECT_EQ(r.status, 11) << s.Report();
    const bool haslo = std::string(p.Program) == "WrCashierDefs";
    EXPECT_EQ(LiniaBleduWejscia(s), "5\t" + std::to_string(p.Pole) + "\t$" + (haslo ? Zamaskowana(p.Zla, 3) : p.Zla));
    // Exactly the exchanges of one good line: fewer would mean the first line was lost, more that
    // the bad or the last line was sent.
    EXPECT_EQ(Wymiany(d, p.Kod), p.NaLinie) << d.Exchanges();
  }
}

TEST(Kasjerzy, BezLiniiDanych) {
  for (const char* program : {"WrCashierDefs", "DelCashierDefs", "WrBufferDefs", "WrBufferNames", "DelBufferNames"}) {
    SCOPED_TRACE(program);
    Shop s;
    PrzezTCP(s, KasaSTX("[buffer_names]\n1 A\n"));
    EXPECT_EQ(Uruchom(s, program).status, 10) << s.Report();
  }
  for (const char* program : {"WrCashierDefs", "WrSellerNames", "CashPayout", "RdCashierInfo", "RdCloseCashierShifts"}) {
    SCOPED_TRACE(program);
    Shop s;
    auto& d = PrzezTCP(s, KasaESC());
    EXPECT_EQ(Uruchom(s, program).status, 10) << s.Report();
    d.Stop();
    // The empty input is found out before any command of the operation is sent.
    for (const char* kod : {"esc 89", "esc 75", "esc D1", "esc B0"}) EXPECT_EQ(Wymiany(d, kod), 0) << kod;
  }
}

// ---- The ends of the lists ----------------------------------------------------------------

TEST(InformacjeKasjerow, PustePomijaneKoniecZakresu) {
  {
    SCOPED_TRACE("204 skipped, 203 ends the walk with 0");
    Shop s;
    std::string k = "cashier_max 8\n[cashiers]\n";
    // Numbers 3 and 5 are left out, and all the others have flag 2, so each cashier that exists
    // must appear among the open shifts.
    for (int n : {1, 2, 4, 6, 7, 8}) k += Kasjer(n, "K", 2);
    auto& d = PrzezTCP(s, KasaESC(k));
    RunResult r = Uruchom(s, "RdOpenShiftCashiers");
    d.Stop();
    EXPECT_EQ(r.status, 0) << s.Report();
    std::vector<std::string> numery;
    for (const auto& l : Wyjscie(s)) numery.push_back(l.substr(0, 2));
    EXPECT_EQ(numery, (std::vector<std::string>{"01", "02", "04", "06", "07", "08"}));
    EXPECT_EQ(Wymiany(d, "esc B0"), 9);  // 1 to 9, none for 10
  }
  {
    SCOPED_TRACE("203 stands for a listed cashier");
    Shop s;
    auto& d = PrzezTCP(s, KasaESC("cashier_max 5\n[cashiers]\n" + Kasjer(1, "K", 0) + Kasjer(2, "L", 0)));
    // Number 9 is beyond cashier_max 5. For a number the user listed, 203 is an error and not the
    // end of a walk, so the run stops there and cashier 2 is not asked for.
    RunResult r = Uruchom(s, "RdCashierInfo", {"1", "9", "2"});
    d.Stop();
    EXPECT_EQ(r.status, 203) << s.Report();
    ASSERT_EQ(Wyjscie(s).size(), 1u);
    EXPECT_EQ(Wyjscie(s)[0].substr(0, 3), "01\t");
    EXPECT_EQ(Wymiany(d, "esc B0"), 2);
  }
  {
    SCOPED_TRACE("a failed B8h: no line, its error");
    Shop s;
    // The register's status 2 in answer to B8h comes out as the program's error 102.
    auto& d = PrzezTCP(s, KasaESC("[cashiers]\n" + Kasjer(1, "K", 2)), "esc=B8 status 2\n");
    RunResult r = Uruchom(s, "RdCloseCashierShifts", {"1", "1"});
    d.Stop();
    EXPECT_EQ(r.status, 102) << s.Report();
    EXPECT_TRUE(Wyjscie(s).empty());
    // Cashier 1 is listed twice, and the single request shows that the run ended at the first
    // failure.
    EXPECT_EQ(Wymiany(d, "esc B8"), 1);
  }
}

TEST(InformacjeKasjerow, KasjerWlaczonyWObuProtokolach) {
  const std::string stan = "[cashiers]\n" + Kasjer(3, "C", 2, PelneInformacje);
  struct Przypadek {
    bool STX;
    std::string Skrypt;
    int Status;
    std::vector<std::string> Linie;
  };
  std::string bezM = LiniaInformacji.substr(1);  // TervoSTX: 3, not 03
  {
    // Sub-field 'm' is the twelfth number (field 13).
    std::size_t p = 0;
    // After twelve steps p stands just behind the twelfth tab, at the start of field 13, whose
    // value here is 12.
    for (int i = 0; i < 12; ++i) p = bezM.find('\t', p) + 1;
    // The value goes together with its own tab, so the expected line is one field shorter and the
    // later fields move up by one place.
    bezM.erase(p, bezM.find('\t', p) + 1 - p);
  }
  // When a sub-field is absent from the answer, the line is still written without it, and the
  // status 23 tells of the fault.
  const std::vector<Przypadek> przypadki = {
      {false, "", 0, {LiniaInformacji}},
      {true, "", 0, {LiniaInformacji.substr(1)}},
      {true, "stx=CSI drop-field B.m\n", 23, {bezM}},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Skrypt + (p.STX ? " TervoSTX" : " TervoESC"));
    Shop s;
    const std::string f = "cashier_logged_in 3\n" + stan;
    PrzezTCP(s, p.STX ? KasaSTX(f) : KasaESC(f), p.Skrypt);
    EXPECT_EQ(Uruchom(s, "RdActiveCashierInfo").status, p.Status) << s.Report();
    EXPECT_EQ(Wyjscie(s), p.Linie);
    if (!p.Linie.empty() && p.Status == 23) {
      // The whole line has 27 fields; with one left out 26 remain, which means 25 tabs.
      EXPECT_EQ(std::count(p.Linie[0].begin(), p.Linie[0].end(), '\t'), 25);
    }
  }
  for (bool stx : {false, true}) {
    SCOPED_TRACE(stx ? "nobody logged in, TervoSTX" : "nobody logged in, TervoESC");
    Shop s;
    PrzezTCP(s, stx ? KasaSTX(stan) : KasaESC(stan));
    EXPECT_EQ(Uruchom(s, "RdActiveCashierInfo").status, 0) << s.Report();
    EXPECT_TRUE(Wyjscie(s).empty());
    // With nobody logged in the run succeeds and writes its three '#' lines but no data.
    EXPECT_EQ(Dane(s.Read("WY.TXT"), '#').size(), 3u);
    if (!stx) {
      EXPECT_EQ(Uruchom(s, "RdActiveCashierNo").status, 0) << s.Report();
      EXPECT_EQ(Wyjscie(s), std::vector<std::string>{"00"});
    }
  }
  {
    Shop s;
    // No cashier 7 is given in the state text: the number of the active cashier comes back without
    // a definition to go with it.
    PrzezPty(s, KasaESC("cashier_logged_in 7\n"));
    EXPECT_EQ(Uruchom(s, "RdActiveCashierNo").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s), std::vector<std::string>{"07"});
  }
}

TEST(InformacjeKasjerow, DluzszaOdpowiedzB6hIKasyBezInformacji) {
  const std::string stan = "[cashiers]\n" + Kasjer(3, "C", 2, PelneInformacje);
  for (int typ : {116, 104, 103}) {
    SCOPED_TRACE(typ);
    Shop s;
    auto& d = PrzezTCP(s, KasaESC(stan, typ, 2));
    EXPECT_EQ(Uruchom(s, "RdCashierInfo", {"3"}).status, 0) << s.Report();
    // The printed line is the same for the shorter and the longer answer, so the extra bytes must
    // not shift or add a field.
    EXPECT_EQ(Wyjscie(s), std::vector<std::string>{LiniaInformacji});
    d.Stop();
    // The 55-byte answer carries the three extra bytes.
    EXPECT_EQ(d.Exchanges().find("E1 E2 E3") != std::string::npos, typ != 116);
  }
  for (int typ : {147, 179}) {  // a V37 register, an online register
    SCOPED_TRACE(typ);
    Shop s;
    auto& d = PrzezTCP(s, KasaESC("cashier_logged_in 3\n" + stan, typ, 2));
    EXPECT_EQ(Uruchom(s, "RdActiveCashierInfo").status, 25) << s.Report();
    d.Stop();
    // Error 25 comes from the kind of register alone, before the command B7h is sent.
    EXPECT_EQ(Wymiany(d, "esc B7"), 0);
  }
}

TEST(NazwyBuforow, KoniecListyIOdpowiedziNiepoprawne) {
  const std::string stan = "[buffer_names]\n1 A\n2 B\n3 C\n";
  struct Przypadek {
    std::string Skrypt;
    int Status;
    std::size_t Linii;
  };
  // A script for SNR/2 spoils the second answer, so the line of buffer 1 is already written and
  // stays. Only refusal 12 that names L ends the list with 0; any other bad answer ends the run
  // with an error.
  const std::vector<Przypadek> przypadki = {
      {"", 0, 3},                              // 12 naming L after buffer 3
      {"stx=SNR/2 set-field L 5\n", 23, 1},   // another buffer's number
      {"stx=SNR/2 drop-field M\n", 23, 1},     // no name
      {"stx=SNR/2 refuse 12 M\n", 236, 1},     // another field refused
      {"stx=SNR/2 refuse 11 L\n", 236, 1},     // another result code
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Skrypt);
    Shop s;
    PrzezTCP(s, KasaSTX(stan), p.Skrypt);
    EXPECT_EQ(Uruchom(s, "RdBufferNames").status, p.Status) << s.Report();
    EXPECT_EQ(Wyjscie(s).size(), p.Linii);
  }
  {
    SCOPED_TRACE("SNW with a name the register does not hold");
    Shop s;
    // The answer to SNR is altered to say X while the register holds A. The program sends X back
    // as the old name in SNW, and the register refuses it.
    PrzezTCP(s, KasaSTX(stan), "stx=SNR set-field M X\n");
    EXPECT_EQ(Uruchom(s, "WrBufferNames", {"1\tNOWA"}).status, 236) << s.Report();
  }
}

TEST(Kasjerzy, WszystkieNumeryZajete) {
  for (const char* program : {"RdCashierDefs", "RdSellerNames"}) {
    for (bool stx : {false, true}) {
      // RdSellerNames does not work under TervoSTX, so that pair has no list to read.
      if (stx && std::string(program) == "RdSellerNames") continue;
      SCOPED_TRACE(std::string(program) + (stx ? " TervoSTX" : " TervoESC"));
      Shop s;
      auto& d = PrzezTCP(s, stx ? KasaSTX("fill_255 yes\n") : KasaESC("fill_255 yes\n"));
      EXPECT_EQ(Uruchom(s, program).status, 0) << s.Report();
      auto linie = Wyjscie(s);
      ASSERT_EQ(linie.size(), 255u);
      // Two digits are the least width and not a fixed one: 255 is printed in full.
      EXPECT_EQ(linie[254].substr(0, 4), "255\t");
      d.Stop();
      const bool esc89 = !stx && std::string(program) == "RdCashierDefs";
      // The request for number 255 must appear in the run it belongs to and in no other, hence the
      // comparison of two truth values.
      EXPECT_EQ(d.Exchanges().find("> 26 FF\n") != std::string::npos, esc89);
      EXPECT_EQ(d.Exchanges().find("> 1B 76\n< 06\n> FF\n") != std::string::npos, !stx && !esc89);
      // Number 255 is the byte FFh, and one more would wrap to 00h. No request for 00h may follow.
      EXPECT_EQ(d.Exchanges().find("> 26 00\n"), std::string::npos);
      EXPECT_EQ(d.Exchanges().find("> 1B 76\n< 06\n> 00\n"), std::string::npos);
      // The literal is split because A is a hexadecimal digit and would otherwise be read as part
      // of the escape \x1D.
      EXPECT_EQ(OdPc(d).find("CDR\x1D" "A0"), std::string::npos);
    }
  }
}

// A register that never ends its list of sellers: the walk stops by itself
// after seller 255, whose number is the byte FFh, and asks no number twice.
TEST(Sprzedawcy, OdczytKonczySiePoSprzedawcy255) {
  Shop s;
  // A limit of 300 lies beyond what a one-byte number can reach, so the register never refuses and
  // the program has to stop on its own.
  auto& d = PrzezTCP(s, KasaESC("seller_max 300\n[sellers]\n1 PIERWSZY\n255 OSTATNI\n"));
  ASSERT_EQ(Uruchom(s, "RdSellerNames").status, 0) << s.Report();
  const auto linie = Wyjscie(s);
  ASSERT_EQ(linie.size(), 255u);
  EXPECT_EQ(linie.front(), "01\t" + Pola(19, "PIERWSZY"));
  EXPECT_EQ(linie.back(), "255\t" + Pola(19, "OSTATNI"));
  d.Stop();
  std::vector<int> numery(255);
  for (int n = 1; n <= 255; ++n) numery[static_cast<std::size_t>(n - 1)] = n;
  // The whole sequence 1 to 255 is compared, so a repeated, skipped or reordered number fails as
  // well as one too many.
  EXPECT_EQ(sales_shop::NumeryZadan(d, "76"), numery);
}

// ---- Passwords and device texts ----------------------------------------------------------

// The bytes of a text as the transmission log writes them ("x48|x41").
std::string JakWLogu(const std::string& t) {
  std::string w;
  for (char c : t) {
    char b[8];
    // The cast keeps a byte above 7Fh at two digits; a negative char would be printed with eight.
    std::snprintf(b, sizeof b, "%sx%02X", w.empty() ? "" : "|", static_cast<unsigned char>(c));
    w += b;
  }
  return w;
}

TEST(DefinicjeKasjerow, HasloNigdzieJawnie) {
  for (bool stx : {false, true}) {
    SCOPED_TRACE(stx ? "TervoSTX" : "TervoESC");
    Shop s;
    // TRANS.TXT and the $$$ directory are made before the first run. Both are checked to be filled
    // later, because a search for the password in empty files would prove nothing.
    s.Write("TRANS.TXT", "");
    std::filesystem::create_directory(s.Dir() / "$$$");
    // The TervoESC password is exactly 13 characters, the width its field needs. The TervoSTX one
    // is shorter and ends like a decimal number.
    const std::string haslo = stx ? "TAJNE12.34" : "SEKRETNEHASLO";
    PrzezTCP(s, stx ? KasaSTX("[cashiers]\n" + Kasjer(1, "A", 2)) : KasaESC("[cashiers]\n" + Kasjer(1, "A", 2)));
    const std::string linia = Shop::Line({"1", Pola(19, "JAN"), haslo, "1"});
    ASSERT_EQ(Uruchom(s, "WrCashierDefs", {linia}).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "RdCashierDefs").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s).at(0).substr(0, stx ? 2 : 3), stx ? "1\t" : "01\t");
    EXPECT_NE(Wyjscie(s).at(0).find(haslo), std::string::npos) << "the output file carries it";
    if (!stx) {
      // This reader asks with B0h, so the log also gets the answer of another command about the
      // same cashier.
      ASSERT_EQ(Uruchom(s, "RdOpenShiftCashiers").status, 0) << s.Report();
    }
    // A bad line after it: the report's copy of the line.
    const std::string zla = (stx ? "1\tJ\x1DN\t" : "300\tJAN\t") + haslo + "\t1";
    EXPECT_EQ(Uruchom(s, "WrCashierDefs", {zla}).status, 11);
    // The error is in field 1 or 2, ahead of the password, and the copy still shows one star for
    // each of its characters.
    EXPECT_EQ(LiniaBleduWejscia(s), std::string("4\t") + (stx ? "2\t$1\tJ\x1DN\t" : "1\t$300\tJAN\t") +
                                 std::string(haslo.size(), '*') + "\t1");
    const std::string log = s.Read("TRANS.TXT"), archiwum = WszystkiePliki(s.Dir() / "$$$");
    EXPECT_NE(log.find(stx ? "CDW" : "x89"), std::string::npos) << "the log is written";
    EXPECT_FALSE(archiwum.empty());
    // The search covers the whole password, its first four characters and the same four as the log
    // writes bytes, so SEKR is also looked for as x53|x45|x4B|x52. A password masked only in part
    // would be found too.
    for (const std::string& t : {haslo, haslo.substr(0, 4), JakWLogu(haslo.substr(0, 4))}) {
      EXPECT_EQ(log.find(t), std::string::npos) << t << "\n" << log;
      EXPECT_EQ(archiwum.find(t), std::string::npos) << t;
      EXPECT_EQ(s.Report().find(t), std::string::npos) << t;
    }
  }
}

TEST(Kasjerzy, TekstyUrzadzeniaZeZnakamiSterujacymi) {
  {
    Shop s;
    PrzezTCP(s, KasaESC("seller_max 1\n[sellers]\n1 S\\nT\\x00U\n[cashiers]\n1 n=A\\tB\\rC\\x00D p=P\\x00Q f=0\n"));
    ASSERT_EQ(Uruchom(s, "RdCashierDefs").status, 0) << s.Report();
    // A tab and a carriage return become spaces and the byte 00h is dropped. The 19 bytes of the
    // name therefore give 18 characters and the 13 of the password give 12.
    EXPECT_EQ(Wyjscie(s), std::vector<std::string>{Shop::Line({"01", Pola(18, "A B CD"), Pola(12, "PQ"), "0", "0"})});
    ASSERT_EQ(Uruchom(s, "RdSellerNames").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s), std::vector<std::string>{"01\t" + Pola(18, "S TU")});
  }
  {
    Shop s;
    PrzezTCP(s, KasaSTX("[cashiers]\n1 n=A\\tB\\rC p=X\\nY\n[buffer_names]\n1 M\\tN\n"));
    ASSERT_EQ(Uruchom(s, "RdCashierDefs").status, 0) << s.Report();
    // The same replacement under TervoSTX, where the texts come without padding.
    EXPECT_EQ(Wyjscie(s), std::vector<std::string>{"1\tA B C\tX Y\t0\t0"});
    ASSERT_EQ(Uruchom(s, "RdBufferNames").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s), std::vector<std::string>{"1\tM N"});
  }
}

// ---- The checker clearing and the cash payout ------------------------------------------

std::string Sprawdzarka() {
  // Two goods are stored so that the clearing can be seen in the state: their names must be gone
  // afterwards.
  return "[profile]\nprotocols esc\ntype 109\nversion 1\nletter A\nunique CHK00000001\nnumber 01\nblocks nak\n"
         "max_plu 2000\n[goods]\n2 n=A\n5 n=B\n";
}

int Polaczenia(const Simulator& d) {
  int n = 0;
  // The comparison counts as 1 or 0, so only notes with exactly this text are added up.
  for (const auto& t : d.Notes()) n += t == "connection accepted";
  return n;
}

TEST(Sprawdzarka, CzyszczenieCzekaNaOdpowiedzCoNajmniej5s) {
  // The checker answers 4.5 s after the clearing.
  for (int timeout : {3, 5}) {
    SCOPED_TRACE(timeout);
    Shop s;
    const std::string t = std::to_string(timeout);
    auto& d = s.Attach("1", "COM1:9600:MUX6:1", {.fixtureText = Sprawdzarka(), .script = "esc=01 late 4500\n"}, timeout,
                       "Sprawdzarka", "127.0.0.1:1:127.0.0.1:{port}:ABCDEFGH:" + t + ":1");
    s.WriteInput("WE.TXT", "1");
    RunResult r = s.Run("ClearChecker", {"WE.TXT"});
    d.Stop();
    EXPECT_EQ(r.status, 0) << s.Report();
    // With 3 s configured the checker sees a second connection, with 5 s the first one is enough.
    // The answer after 4.5 s is awaited in both cases.
    EXPECT_EQ(Polaczenia(d), timeout < 5 ? 2 : 1);
    EXPECT_EQ(d.StateText().find("n=A"), std::string::npos);
    EXPECT_NE(d.Exchanges().find("> 1B 01 06"), std::string::npos) << d.Exchanges();
  }
  {
    SCOPED_TRACE("serial line");
    Shop s;
    // On the serial line the configured time is again 3 s, shorter than the delay, and the
    // clearing must still end with 0.
    auto& d = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = Sprawdzarka(), .script = "esc=01 late 4500\n"}, 3);
    s.WriteInput("WE.TXT", "1");
    RunResult r = s.Run("ClearChecker", {"WE.TXT"});
    d.Stop();
    EXPECT_EQ(r.status, 0) << s.Report();
    EXPECT_EQ(d.StateText().find("n=B"), std::string::npos);
  }
}

TEST(Wyplaty, KwotyWPiecuBajtach) {
  Shop s;
  auto& d = PrzezTCP(s, KasaESC());
  // The amounts are written in three ways: decimal, hexadecimal after $, and as characters in
  // quotes. $3039 equals 12345; '09' stands for the bytes 30h and 39h, low byte first, which is
  // 3930h or 14640.
  const std::vector<std::string> we = {"1\t12345", "2\t$3039", "3\t'09'", "255\t1099511627775", "0\t0"};
  ASSERT_EQ(Uruchom(s, "CashPayout", we).status, 0) << s.Report();
  d.Stop();
  const std::string w = d.Exchanges();
  // The number takes one byte and the amount five, low byte first: 12345 is 3039h and goes out as
  // 39 30 00 00 00.
  for (const char* dane : {"> 01 39 30 00 00 00", "> 02 39 30 00 00 00", "> 03 30 39 00 00 00", "> FF FF FF FF FF FF",
                           "> 00 00 00 00 00 00"})
    EXPECT_NE(w.find(dane), std::string::npos) << dane << "\n" << w;
  EXPECT_NE(d.StateText().find("[payouts]\n1 12345\n2 12345\n3 14640\n255 1099511627775\n0 0\n"), std::string::npos)
      << d.StateText();
}

}  // namespace
