// The goods record programs against simulated devices: a file written with
// WrGoods comes back with RdAllGoods, listed reads and deletes, the lenient
// and the partial write, bad lines named in RAPORT.TXT, the clear-all of a
// Hungarian register and a TervoSTX register over TCP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks.h"
#include "harness.h"

namespace {

using tervo::harness::RunResult;
using tervo::harness::Shop;

// Picks the records of one kind out of a program's output: splits the text at CR LF, keeps the
// lines that begin with znak and drops that character, so that the rest can be compared with what
// Shop::Line builds. Empty lines are skipped before l[0] is looked at, and a last line without CR
// LF still counts. A lone LF does not end a line. With '#' it picks the header lines instead of
// the data lines.
std::vector<std::string> Linie(const std::string& tekst, char znak = '$') {
  std::vector<std::string> w;
  std::size_t p = 0;
  while (p < tekst.size()) {
    std::size_t k = tekst.find("\r\n", p);
    std::string l = tekst.substr(p, k == std::string::npos ? std::string::npos : k - p);
    if (!l.empty() && l[0] == znak) w.push_back(l.substr(1));
    if (k == std::string::npos) break;
    p = k + 2;
  }
  return w;
}

// Pads a name with blanks to n characters, since a fixed-width name comes back from a read with
// its blanks and the tests compare whole lines. A name longer than n is cut, so the names passed
// in must fit.
std::string Nazwa(const std::string& t, std::size_t n) {
  std::string w = t;
  w.resize(n, ' ');
  return w;
}

// A Wib register (type 116) and its goods.
std::string KasaWib(const std::string& towary = "") {
  return "[profile]\nprotocols esc\ntype 116\nversion 2\nletter A\nshortname Wib\nunique ABC12345678\nnumber 01\n"
         "max_plu 4000\nblocks yes\n[goods]\n" +
         towary;
}

// Builds a goods line of ten fields in the very form the read gives back: PLU with five digits,
// name of 19 characters, tax rate 1, group 2, 3 decimals, unit 1. The barcode is field 8 and the
// price field 9, the numbers the tests on bad lines expect in the report. For a round trip kod
// must have all 13 digits; a short one such as "1" serves only where the line is not compared with
// a read.
std::string Towar(unsigned plu, const std::string& nazwa, const std::string& kod, const std::string& cena = "350") {
  char numer[16];
  std::snprintf(numer, sizeof numer, "%05u", plu);
  return Shop::Line({numer, Nazwa(nazwa, 19), "1", "2", "3", "1", "0", kod, cena, "0"});
}

// Line 7 of RAPORT.TXT: lines read, the field, the line itself.
std::string LiniaBledu(const Shop& s) {
  // Index 6 counts only the '$' lines of the report. Linie takes off the report's own '$', but the
  // quoted input line keeps its '$', hence the "\t$" in the expected values. A shorter report
  // gives an empty string, so the comparison fails instead of reading past the end.
  auto l = Linie(s.Report());
  return l.size() >= 7 ? l[6] : "";
}

// A full round trip: the lines written must come back equal, in the same order, and the register's
// own state must hold them too. The last price, 268435455, is 2^28 - 1, the highest one accepted;
// one more is refused in WartoscNieMieszczacaSieWRekordzieUrzadzenia.
TEST(TowaryESC, ZapisanyPlikWracaOdczytemCalegoZakresu) {
  Shop s;
  auto& kasa = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = KasaWib()}, 1);
  const std::vector<std::string> towary = {Towar(10, "MLEKO", "0005901234567"), Towar(11, "CHLEB", "0000000000000"),
                                           Towar(3000, "MASLO", "0000000000042", "268435455")};
  s.WriteInput("WE.TXT", "1", towary);
  RunResult r = s.Run("WrGoods", {"WE.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  // The same file name is used again, now without data lines, as the read of the whole range takes
  // no list. The lines to compare with are kept in towary.
  s.WriteInput("WE.TXT", "1");
  r = s.Run("RdAllGoods", {"WE.TXT", "WY.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(Linie(s.Read("WY.TXT")), towary);
  EXPECT_EQ(Linie(s.Read("WY.TXT"), '#').size(), 3u);
  kasa.Stop();
  EXPECT_NE(kasa.StateText().find("3000 n=MASLO"), std::string::npos);
}

TEST(TowaryESC, OdczytIKasowanieWymienionychPLU) {
  Shop s;
  auto& kasa = s.Attach("1", "COM1:9600:MUX0:0",
                        {.fixtureText = KasaWib("10 n=MLEKO t=1 g=2 p=350\n20 n=CHLEB t=1 g=2 p=199\n")}, 1);
  // In the order listed; 3000 lies above the highest goods and is passed over.
  s.WriteInput("WE.TXT", "1", {"20", "3000", "10\tdalsze pola"});
  RunResult r = s.Run("RdGoods", {"WE.TXT", "WY.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  auto linie = Linie(s.Read("WY.TXT"));
  ASSERT_EQ(linie.size(), 2u);
  // Six characters are the five-digit PLU and its tab; the order 20, 10 shows that the list is
  // followed and not sorted.
  EXPECT_EQ(linie[0].substr(0, 6), "00020\t");
  EXPECT_EQ(linie[1].substr(0, 6), "00010\t");

  // Only PLU 10 is deleted. CHLEB at 20 must outlive both this delete and the failing one for 15,
  // which the state at the end confirms.
  s.WriteInput("WE.TXT", "1", {"10"});
  r = s.Run("DelGoods", {"WE.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  // An empty PLU is an error of the delete.
  s.WriteInput("WE.TXT", "1", {"15"});
  r = s.Run("DelGoods", {"WE.TXT"});
  EXPECT_EQ(r.status, 202) << s.Report();
  EXPECT_EQ(checks::LiniaBleduRaportu(s), "#202\t; pod podanym numerem towaru brak danych");
  kasa.Stop();
  EXPECT_EQ(kasa.StateText().find("n=MLEKO"), std::string::npos);
  EXPECT_NE(kasa.StateText().find("n=CHLEB"), std::string::npos);
}

TEST(TowaryESC, BezTowarowWejscieNieJestCzytane) {
  Shop s;
  s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = KasaWib()}, 1);
  s.WriteInput("WE.TXT", "1");  // no data line: would be error 10
  RunResult r = s.Run("RdGoods", {"WE.TXT", "WY.TXT"});
  EXPECT_EQ(r.status, 0) << s.Report();
  EXPECT_TRUE(Linie(s.Read("WY.TXT")).empty());
}

TEST(TowaryESC, ZlaLiniaWRaporcieZLiniaIPolem) {
  Shop s;
  auto& kasa = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = KasaWib()}, 1);
  // Only the price is bad: "12.5" is no whole number, so the report must name field 9.
  const std::string zla = Towar(12, "ZLA", "1", "12.5");
  s.WriteInput("WE.TXT", "1", {Towar(11, "DOBRA", "1"), zla, Towar(13, "NASTEPNA", "2")});
  RunResult r = s.Run("WrGoods", {"WE.TXT"});
  EXPECT_EQ(r.status, 11);
  // Five lines read (three header lines, two data lines), field 9, the line.
  EXPECT_EQ(LiniaBledu(s), "5\t9\t$" + zla);
  kasa.Stop();
  // The write goes line by line and stops at the first bad one: 11, ahead of it, is already in the
  // register, while 12 and 13 never get there.
  EXPECT_NE(kasa.StateText().find("11 n=DOBRA"), std::string::npos);
  EXPECT_EQ(kasa.StateText().find("n=ZLA"), std::string::npos);
  EXPECT_EQ(kasa.StateText().find("n=NASTEPNA"), std::string::npos);
}

TEST(TowaryESC, WartoscNieMieszczacaSieWRekordzieUrzadzenia) {
  Shop s;
  auto& kasa = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = KasaWib()}, 1);
  // 268435456 is 2^28, a well-formed number that is one too high for the record. It is reported
  // like a malformed one, with status 11 and field 9. The line count is 4: three header lines and
  // this first data line.
  const std::string zla = Towar(12, "DROGA", "1", "268435456");
  s.WriteInput("WE.TXT", "1", {zla});
  RunResult r = s.Run("WrGoods", {"WE.TXT"});
  EXPECT_EQ(r.status, 11);
  EXPECT_EQ(LiniaBledu(s), "4\t9\t$" + zla);
  kasa.Stop();
  EXPECT_EQ(kasa.StateText().find("n=DROGA"), std::string::npos);
}

// PLU 17 already holds barcode 590, so the register refuses PLU 12, which brings the same one. The
// lenient write notes the refusal and carries on: 13 is still written, yet the program ends with
// 222, the status of the refused line.
TEST(TowaryESC, LagodnyZapisZOdmowa) {
  Shop s;
  auto& kasa = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = KasaWib("17 n=INNY b=590\n")}, 1);
  const std::string odmowa = Towar(12, "B", "0000000000590");
  s.WriteInput("WE.TXT", "1", {Towar(11, "A", "1"), odmowa, Towar(13, "C", "3")});
  RunResult r = s.Run("WrGoodsLenient", {"WE.TXT", "WY.TXT"});
  EXPECT_EQ(r.status, 222);
  // The output lists refused goods only: the PLU, the status and the PLU that already has the
  // barcode. 11 and 13 went through and leave no line here.
  EXPECT_EQ(Linie(s.Read("WY.TXT")), std::vector<std::string>{"00012\t222\t00017"});
  EXPECT_EQ(LiniaBledu(s).substr(0, 2), "5\t");
  EXPECT_NE(LiniaBledu(s).find(odmowa), std::string::npos);
  auto raport = Linie(s.Report());
  ASSERT_GE(raport.size(), 6u);
  // The sixth data line of the report holds the same pair without the status: the refused PLU,
  // then the one it clashes with.
  EXPECT_EQ(raport[5], "00012\t00017");
  kasa.Stop();
  EXPECT_NE(kasa.StateText().find("13 n=C"), std::string::npos);
}

// The line differs from the stored goods in name, tax rate, group, barcode and price. Afterwards
// the name STARA and tax rate 3 are still the old ones, while the group went from 1 to 2, the
// barcode became 77 and the price 990. So the line's name NOWA and tax rate 1 are left aside.
TEST(TowaryESC, CzesciowyZapis) {
  Shop s;
  auto& kasa = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = KasaWib("5 n=STARA t=3 g=1 p=1\n")}, 1);
  s.WriteInput("WE.TXT", "1", {Towar(5, "NOWA", "77", "990")});
  RunResult r = s.Run("WrGoodsPartial", {"WE.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  kasa.Stop();
  EXPECT_NE(kasa.StateText().find("5 n=STARA t=3 g=2"), std::string::npos);
  EXPECT_NE(kasa.StateText().find("b=77 p=990"), std::string::npos);
}

TEST(TowaryESC, KasowanieWszystkichTowarow) {
  Shop s;
  // The gap between 8 and 40 makes sure that the delete does not end at the first empty PLU.
  auto& kasa = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = KasaWib("7 n=A\n8 n=B\n40 n=C\n")}, 1);
  s.WriteInput("WE.TXT", "1");
  RunResult r = s.Run("DelAllGoods", {"WE.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  kasa.Stop();
  for (const char* n : {"n=A", "n=B", "n=C"}) EXPECT_EQ(kasa.StateText().find(n), std::string::npos) << n;
}

// The device type decides which record and which codes the programs use, so the tests pass it in
// and keep the rest of the profile the same. As in KasaWib, the goods lines come last.
std::string Sprawdzarka(int typ, const std::string& towary) {
  return "[profile]\nprotocols esc\ntype " + std::to_string(typ) +
         "\nversion 1\nletter A\nunique CHK00000001\nnumber 01\nblocks nak\nmax_plu 2000\n[goods]\n" + towary;
}

TEST(TowaryESC, SprawdzarkaCenZapisIOdczyt) {
  Shop s;
  s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = Sprawdzarka(109, "")}, 1);
  // A checker line has five fields: PLU, name of 20 characters (19 on a register), unit, barcode,
  // price. Unit 16 is the highest that fits, as unit - 1 = 15 fills the four bits it is stored in.
  const std::vector<std::string> towary = {Shop::Line({"00004", Nazwa("MLEKO", 20), "3", "0005901234567", "350"}),
                                           Shop::Line({"00006", Nazwa("CHLEB", 20), "16", "0000000000001", "1"})};
  s.WriteInput("WE.TXT", "1", towary);
  RunResult r = s.Run("WrGoods", {"WE.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  s.WriteInput("WE.TXT", "1");
  r = s.Run("RdAllCheckerGoods", {"WE.TXT", "WY.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(Linie(s.Read("WY.TXT")), towary);
}

// Whether the program sent these bytes, in one piece.
bool Wyslano(const tervo::harness::Simulator& dev, const std::string& bajty) {
  const auto b = dev.BytesFromPc();
  return std::string(b.begin(), b.end()).find(bajty) != std::string::npos;
}

// Every price checker but the Polish first-generation one keeps a checker
// record: its 20-character name goes out whole in 02h and comes back whole.
TEST(TowaryESC, SprawdzarkaCenDostajeRekordSprawdzarki) {
  // The name has no padding: all 20 characters count, so a cut to the register's 19 would lose the
  // final S and fail both the comparison of lines and the search in the bytes sent.
  const std::string nazwa = "CHECKER NAME 20 CHRS";
  ASSERT_EQ(nazwa.size(), 20u);
  const struct {
    int typ;
    bool wegierska;
  } przypadki[] = {{109, false}, {119, true}, {120, true}, {146, false}};
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.typ);
    Shop s;
    auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = Sprawdzarka(p.typ, "")}, 1);
    // The Hungarian line has four fields, with no unit between the name and the barcode. One field
    // too many or too few would shift the barcode and the price.
    const std::string linia = p.wegierska ? Shop::Line({"00004", nazwa, "0005901234567", "350"})
                                          : Shop::Line({"00004", nazwa, "3", "0005901234567", "350"});
    s.WriteInput("WE.TXT", "1", {linia});
    RunResult r = s.Run("WrGoods", {"WE.TXT"});
    ASSERT_EQ(r.status, 0) << s.Report();
    s.WriteInput("WE.TXT", "1");
    r = s.Run("RdAllCheckerGoods", {"WE.TXT", "WY.TXT"});
    ASSERT_EQ(r.status, 0) << s.Report();
    EXPECT_EQ(Linie(s.Read("WY.TXT")), std::vector<std::string>{linia});
    dev.Stop();
    // 02h without a confirmation: the PLU, the name, the barcode with the
    // unit - 1 in the high nibble of its top byte, the price.
    // (A Hungarian checker's line carries no unit.)
    const std::string kod = p.wegierska ? std::string("\x87\xB1\xBD\x5F\x01", 5)
                                        : std::string("\x87\xB1\xBD\x5F\x01\x20\x5E\x01\x00\x00", 10);
    EXPECT_TRUE(Wyslano(dev, std::string("\x1B\x02\x04\x00", 4) + nazwa + kod)) << dev.Exchanges();
    EXPECT_EQ(dev.Exchanges().find("> 1B BE"), std::string::npos);
  }
}

// RdCheckerGoods reads the listed numbers with the checker's own read (03h)
// on every kind of checker; a number without goods is passed over.
TEST(TowaryESC, OdczytWymienionychZeSprawdzarki) {
  const std::string mleko = Nazwa("MLEKO", 20), chleb = Nazwa("CHLEB", 20);
  const struct {
    int typ;
    bool wegierska;
  } przypadki[] = {{39, false}, {109, false}, {119, true}};
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.typ);
    Shop s;
    auto& dev = s.Attach(
        "1", "COM1:9600:MUX0:0",
        {.fixtureText = Sprawdzarka(p.typ, "4 n=MLEKO u=3 b=5901234567 p=350\n6 n=CHLEB u=16 b=1 p=1\n")}, 1);
    // 5 has no goods but lies between 4 and 6, so it cannot be ruled out by the range: the program
    // must ask the device, as the check for 03h with 05 00 shows, and then write no line for it.
    s.WriteInput("WE.TXT", "1", {"6", "5", "4\tdalsze pola"});
    RunResult r = s.Run("RdCheckerGoods", {"WE.TXT", "WY.TXT"});
    ASSERT_EQ(r.status, 0) << s.Report();
    // The lines follow the order of the request, 6 before 4, and have the unit column only where
    // the checker is not Hungarian.
    const std::vector<std::string> oczekiwane =
        p.wegierska ? std::vector<std::string>{Shop::Line({"00006", chleb, "0000000000001", "1"}),
                                               Shop::Line({"00004", mleko, "0005901234567", "350"})}
                    : std::vector<std::string>{Shop::Line({"00006", chleb, "16", "0000000000001", "1"}),
                                               Shop::Line({"00004", mleko, "3", "0005901234567", "350"})};
    EXPECT_EQ(Linie(s.Read("WY.TXT")), oczekiwane);
    dev.Stop();
    EXPECT_TRUE(Wyslano(dev, std::string("\x1B\x03\x06\x00", 4))) << dev.Exchanges();
    EXPECT_TRUE(Wyslano(dev, std::string("\x1B\x03\x05\x00", 4))) << dev.Exchanges();
  }
}

TEST(TowaryESC, KasowanieWszystkichNaSprawdzarcePierwszejGeneracji) {
  // DelAllGoods takes the register's delete there, DelAllCheckerGoods the
  // checker's.
  const struct {
    const char* program;
    const char* kod;
  } p[] = {{"DelAllGoods", "> 1B F1"}, {"DelAllCheckerGoods", "> 1B 04"}};
  for (const auto& c : p) {
    SCOPED_TRACE(c.program);
    Shop s;
    auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = Sprawdzarka(39, "2 n=A\n")}, 1);
    s.WriteInput("WE.TXT", "1");
    RunResult r = s.Run(c.program, {"WE.TXT"});
    ASSERT_EQ(r.status, 0) << s.Report();
    dev.Stop();
    EXPECT_NE(dev.Exchanges().find(c.kod), std::string::npos) << dev.Exchanges();
    EXPECT_EQ(dev.StateText().find("n=A"), std::string::npos);
  }
}

// Two goods with a gap between them must both go with the single 63h sequence. The missing 91h
// proves that the program did not first ask for the range and delete within it.
TEST(TowaryESC, KasaWegierskaKasujeWszystkoJednaSekwencja) {
  Shop s;
  auto& kasa = s.Attach("1", "COM1:9600:MUX0:0",
                        {.fixtureText = "[profile]\nprotocols esc\ntype 117\nversion 2\nletter A\nunique HU000000001\n"
                                        "number 01\nblocks nak\nmax_plu 2000\n[goods]\n5 n=A\n9 n=B\n"},
                        1);
  s.WriteInput("WE.TXT", "1");
  RunResult r = s.Run("DelAllCheckerGoods", {"WE.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  kasa.Stop();
  EXPECT_NE(kasa.Exchanges().find("> 1B 63"), std::string::npos);
  EXPECT_EQ(kasa.Exchanges().find("> 1B 91"), std::string::npos) << "the range is not asked";
  EXPECT_EQ(kasa.StateText().find("n=A"), std::string::npos);
  EXPECT_EQ(kasa.StateText().find("n=B"), std::string::npos);
}

TEST(TowaryESC, OdczytZastepczyMaUkladTegoCoOdczytano) {
  // A register of the longer record that refuses its read (6Eh): the plain
  // read stands in, and its line has the plain layout, so that writing the
  // file back leaves the values the plain read does not carry as they are.
  Shop s;
  auto& kasa = s.Attach("1", "COM1:9600:MUX0:0",
                        {.fixtureText = "[profile]\nprotocols esc\ntype 121\nversion 2\nletter A\nshortname Psd\n"
                                        "unique ABC12345121\nnumber 01\nmax_plu 4000\nblocks yes\nrefuse_codes 6E\n"
                                        "[goods]\n5 n=MLEKO t=1 g=2 d=3 u=1 G=0 b=42 p=350 J=0 K=1 L=1 M=1 N=3 a=100\n"},
                        1);
  s.WriteInput("WE.TXT", "1");
  RunResult r = s.Run("RdAllGoods", {"WE.TXT", "WY.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  const auto linie = Linie(s.Read("WY.TXT"));
  ASSERT_EQ(linie, (std::vector<std::string>{Shop::Line({"00005", Nazwa("MLEKO", 19), "1", "2", "3", "1", "0",
                                                         "0000000000042", "350", "0"})}));
  // The lines just read are written back untouched. If the fallback had filled the longer layout
  // with zeros, this write would wipe the values checked at the end.
  s.WriteInput("WE.TXT", "1", linie);
  r = s.Run("WrGoods", {"WE.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  kasa.Stop();
  EXPECT_NE(kasa.StateText().find("K=1 L=1 M=1 N=3 a=100"), std::string::npos) << kasa.StateText();
}

TEST(TowaryESC, ZapisOdmawiaWartosciNieczytelnychDlaOdczytu) {
  // What the register's own read would refuse is not written: tax rates
  // 1-7, groups 1-99.  Nothing is sent for such a line, and a walk over the
  // goods afterwards reads every one of them.
  struct P {
    const char* Nazwa;
    const char* Program;
    std::vector<std::string> Pola;  // tax, group, decimals, unit
    // The field number expected in the report. Pola starts at field 3, after the PLU and the name,
    // so Pola[1], the group, is field 4 and Pola[3], the unit, is field 6.
    int Pole;
  };
  const P przypadki[] = {
      {"tax rate 9", "WrGoods", {"9", "2", "3", "1"}, 3},
      {"tax rate 0", "WrGoods", {"0", "2", "3", "1"}, 3},
      {"group 100", "WrGoods", {"1", "100", "3", "1"}, 4},
      {"group 0", "WrGoods", {"1", "0", "3", "1"}, 4},
      {"group 100 in a partial write", "WrGoodsPartial", {"1", "100", "3", "1"}, 4},
      {"unit 17", "WrGoods", {"1", "2", "3", "17"}, 6},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Nazwa);
    Shop s;
    // Goods 10 and 12 stand on both sides of the refused 11, so the later read of the whole range
    // has to pass over that number and still return exactly these two.
    auto& kasa = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = KasaWib("10 n=DOBRA t=1 g=2\n12 n=DALSZA t=1 g=2\n")}, 1);
    const std::string zla = Shop::Line({"00011", Nazwa("ZLA", 19), p.Pola[0], p.Pola[1], p.Pola[2], p.Pola[3], "0",
                                        "0000000000000", "100", "0"});
    s.WriteInput("WE.TXT", "1", {zla});
    RunResult r = s.Run(p.Program, {"WE.TXT"});
    EXPECT_EQ(r.status, 11) << s.Report();
    EXPECT_EQ(LiniaBledu(s), "4\t" + std::to_string(p.Pole) + "\t$" + zla);
    s.WriteInput("WE.TXT", "1");
    r = s.Run("RdAllGoods", {"WE.TXT", "WY.TXT"});
    EXPECT_EQ(r.status, 0) << s.Report();
    EXPECT_EQ(Linie(s.Read("WY.TXT")).size(), 2u);
    kasa.Stop();
    EXPECT_EQ(kasa.StateText().find("n=ZLA"), std::string::npos);
    EXPECT_EQ(kasa.Exchanges().find("> 1B BE"), std::string::npos);
    EXPECT_EQ(kasa.Exchanges().find("> 1B A6"), std::string::npos);
  }
}

TEST(TowaryESC, ProgramyTylkoTervoESCPodTervoSTX) {
  Shop s;
  s.Attach("2", "COM1:9600:STX0:0", {.fixture = "printer_stx.fix"}, 1);
  s.WriteInput("WE.TXT", "2", {"1"});
  // Taken after WriteInput, or WE.TXT itself would count as a change. The refusal must leave the
  // files as they were before the run.
  const auto przed = checks::StanPlikow(s);
  RunResult r = s.Run("DelGoods", {"WE.TXT"});
  EXPECT_EQ(r.status, 238) << s.Report();
  EXPECT_EQ(checks::LiniaBleduRaportu(s), "#238\t; operacja niedostepna w protokole TervoSTX");
  EXPECT_EQ(checks::Zmiany(przed, checks::StanPlikow(s)), std::vector<std::string>{});
}

// dodatki goes into the profile, ahead of [goods], so it must consist of whole profile lines. As
// the text ends with the [goods] heading, a caller adds goods by appending to the result. The
// highest PLU is 2^32 - 1, the top of the unsigned 32-bit range.
std::string KasaSTX(const std::string& dodatki = "") {
  return "[profile]\nprotocols stx\ntype 150\nversion 1\nletter A\nshortname Tervo Max\nunique NEW00000150\n"
         "number 03\nstx_kind ECR\nmax_plu 4294967295\nprice_precision 2\n" +
         dodatki + "[goods]\n";
}

// Attached under number 3, which the TowarySTX tests and ZapisanoIOdczytano must also give to
// WriteInput.
tervo::harness::Simulator& PodlaczSTX(Shop& s, const std::string& profil) {
  return s.Attach("3", "COM1:9600:STX6:1", {.fixtureText = profil}, 2, "Kasa", "127.0.0.1:1:127.0.0.1:{port}:ABCDEFGH:2:1");
}

// A TervoSTX line has 16 fields, the last one being the linked PLU, and neither PLU nor name is
// padded. Without kod the PLU doubles as the barcode, which keeps the barcodes of different goods
// apart.
std::string TowarSTX(const std::string& plu, const std::string& nazwa, const std::string& powiazany,
                     const std::string& kod = "") {
  return Shop::Line({plu, nazwa, "1", "2", "3", "1", "0", kod.empty() ? plu : kod, "1250", "0", "0", "1", "0", "2", "",
                     powiazany});
}

// The goods written with WrGoods, then all of them read with RdAllGoods.
void ZapisanoIOdczytano(Shop& s, const std::vector<std::string>& towary) {
  s.WriteInput("WE.TXT", "3", towary);
  RunResult r = s.Run("WrGoods", {"WE.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  s.WriteInput("WE.TXT", "3");
  r = s.Run("RdAllGoods", {"WE.TXT", "WY.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(Linie(s.Read("WY.TXT")), towary);
}

TEST(TowarySTX, ZapisIOdczytPrzezTCP) {
  Shop s;
  auto& kasa = PodlaczSTX(s, KasaSTX());
  // The two lines differ in every field, so swapped or dropped fields show up. PLU 70000 does not
  // fit in 16 bits, and the first goods links to PLU 5, which is not in the register.
  ZapisanoIOdczytano(
      s, {Shop::Line({"17", "Mleko 2%", "1", "2", "3", "1", "0", "5901234567890", "1250", "0", "0", "1", "0", "2", "opis", "5"}),
          Shop::Line({"70000", "Chleb", "2", "3", "0", "2", "1", "42", "1", "1", "1", "0", "1", "4", "", "17"})});
  s.WriteInput("WE.TXT", "3");
  RunResult r = s.Run("DelAllGoods", {"WE.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  kasa.Stop();
  EXPECT_EQ(kasa.StateText().find("n=Mleko"), std::string::npos);
  EXPECT_EQ(kasa.StateText().find("n=Chleb"), std::string::npos);
}

TEST(TowarySTX, NumeryPLUBezZnakuIBezZawijania) {
  // Linked PLUs and PLUs above 2^31 go out and come back as they are; the
  // highest one is a PLU, not "none".
  Shop s;
  auto& kasa = PodlaczSTX(s, KasaSTX());
  ZapisanoIOdczytano(s, {TowarSTX("17", "Mleko", "3000000000"), TowarSTX("18", "Chleb", "4294967295"),
                         TowarSTX("3000000000", "Maslo", "17")});
  EXPECT_NE(s.Read("WY.TXT").find("#Tervo Max 4294967295 PLU"), std::string::npos) << s.Read("WY.TXT");
  // The report names a refused goods by its PLU as it is.
  s.WriteInput("WE.TXT", "3", {TowarSTX("3000000001", "Kefir", "-1", "17")});
  RunResult r = s.Run("WrGoods", {"WE.TXT"});
  EXPECT_NE(r.status, 0);
  const auto raport = Linie(s.Report());
  ASSERT_GE(raport.size(), 6u);
  // Eleven characters are the ten digits and the tab. Taken as a signed 32-bit number, 3000000001
  // would print as -1294967295.
  EXPECT_EQ(raport[5].substr(0, 11), "3000000001\t") << s.Report();
  kasa.Stop();
  EXPECT_NE(kasa.StateText().find("P=3000000000"), std::string::npos);
  EXPECT_NE(kasa.StateText().find("P=4294967295"), std::string::npos);
}

TEST(TowarySTX, ZaDlugieZadanieNieJestWysylane) {
  // The longest name a goods line can hold leaves no room in the request
  // for the fields after it: the write is refused with the first field
  // that does not fit, and nothing cut is sent.
  Shop s;
  auto& kasa = PodlaczSTX(s, KasaSTX());
  const auto linia = [](const std::string& nazwa) {
    return Shop::Line({"1", nazwa, "1", "2", "3", "1", "0", "1", "1", "0", "0", "1", "0", "2", "", "5"});
  };
  // The line without a name has 14 characters in its fields and 15 tabs, 29 in all. With the
  // leading '$' that leaves 4095 - 1 - 29 = 4065 for the name; the ASSERT below fails if the
  // fields change and the sum no longer holds.
  const std::string nazwa(4095 - 1 - linia("").size(), 'N');
  ASSERT_EQ(nazwa.size(), 4065u);
  s.WriteInput("WE.TXT", "3", {linia(nazwa)});
  RunResult r = s.Run("WrGoods", {"WE.TXT"});
  EXPECT_EQ(r.status, 11) << s.Report();
  const std::string blad = LiniaBledu(s);
  EXPECT_EQ(blad.substr(0, 5), "4\t10\t") << blad.substr(0, 40);
  kasa.Stop();
  const auto bajty = kasa.BytesFromPc();
  EXPECT_EQ(std::string(bajty.begin(), bajty.end()).find("ADW"), std::string::npos);
}

TEST(TowarySTX, OdpowiedzOInnyTowarToBlad23) {
  Shop s;
  // With adr_plu_skew the simulator answers the request for 17 with another PLU. The program must
  // compare the two numbers and write no line, or goods would be filed under the wrong PLU.
  PodlaczSTX(s, KasaSTX("adr_plu_skew 1\n") + "17 n=Mleko t=1 g=2\n");
  s.WriteInput("WE.TXT", "3", {"17"});
  RunResult r = s.Run("RdGoods", {"WE.TXT", "WY.TXT"});
  EXPECT_EQ(r.status, 23) << s.Report();
  EXPECT_TRUE(Linie(s.Read("WY.TXT")).empty());
}

}  // namespace
