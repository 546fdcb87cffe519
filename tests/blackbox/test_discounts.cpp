// Discount and markup rates, goods groups with their percents, and discount
// cards against simulated registers: round trips in both protocols with the
// device's state checked, bad input lines in a table per writer, the ends
// of the walks, the refusals of registers without the feature and the
// faults of a device's answers.  Every program runs over TCP; one of each
// kind also over the pseudo-terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks.h"
#include "harness.h"
#include "sales_shop.h"

namespace {

using sales_shop::Dane;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::Simulator;

using Linie = std::vector<std::string>;

// One simulated register as a test describes it. The defaults give a TervoESC register over TCP,
// so a test names only what differs; designated initialisers must follow the declaration order of
// the fields.
struct Kasa {
  bool stx = false;
  std::string profil{};   // further profile lines
  std::string sekcje{};   // state sections
  std::string skrypt{};   // faults
  int typ = 0;            // 0: 116 (TervoESC), 150 (TervoSTX)
  bool pty = false;       // the pseudo-terminal (protocol detected) instead of TCP
};

// Builds the fixture text and attaches the register to shop s as device 1. k.profil is appended
// before k.sekcje because its lines still belong to [profile], which the first section header
// would close; both must end their lines with "\n" themselves.
Simulator& Podlacz(Shop& s, const Kasa& k) {
  const std::string f = "[profile]\nprotocols " + std::string(k.stx ? "stx" : "esc") + "\ntype " +
                        std::to_string(k.typ ? k.typ : (k.stx ? 150 : 116)) +
                        "\nversion 2\nletter A\nshortname Kasa\nunique ABC12345678\nnumber 01\nblocks yes\n"
                        "stx_kind ECR\nprice_precision 2\nmax_plu 4000\n" +
                        k.profil + k.sekcje;
  // The MUX0 setting names no protocol, so the programs have to find it out; the TCP branch fixes
  // it with STX6 or MUX6.
  if (k.pty) return s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = f, .script = k.skrypt}, 2);
  return s.Attach("1", k.stx ? "COM1:9600:STX6:1" : "COM1:9600:MUX6:1", {.fixtureText = f, .script = k.skrypt}, 2,
                  "Kasa", "127.0.0.1:1:127.0.0.1:{port}:ABCDEFGH:2:1");
}

// Runs a program on an input of these data lines ("!" before a line: as it
// stands, without "$"); readers get WY.TXT as their output.
RunResult Uruchom(Shop& s, const std::string& program, const Linie& dane = {}) {
  std::string t = "#1\r\n#\r\n#\r\n";
  // "!zla linia" goes out as "zla linia", while "12" goes out as "$12". A test of a line without
  // its mark has no other way to write one.
  for (const auto& l : dane) t += (l.rfind('!', 0) == 0 ? l.substr(1) : "$" + l) + "\r\n";
  s.Write("WE.TXT", t);
  // The program's name decides the arguments: anything starting with "Rd" gets an output file, and
  // everything else gets the input alone.
  return program.rfind("Rd", 0) == 0 ? s.Run(program, {"WE.TXT", "WY.TXT"}) : s.Run(program, {"WE.TXT"});
}

// The data lines without their "$". The next reader run replaces WY.TXT, so the result has to be
// taken before it.
Linie Wyjscie(const Shop& s) { return Dane(s.Read("WY.TXT")); }

// Line 7 of RAPORT.TXT: the lines read, the field, the line itself.
std::string LiniaBledu(const Shop& s) {
  // The index counts data lines of the report, not physical ones. A report with fewer than seven
  // gives "", so a comparison fails instead of reading past the end.
  auto l = Dane(s.Report());
  return l.size() >= 7 ? l[6] : "";
}

// The line of a state section that starts with "N ".
std::string LiniaStanu(const Simulator& dev, const std::string& sekcja, const std::string& n) {
  // The added "\n" lets a section that opens the state text match the same "\n[name]\n" pattern as
  // a later one. A missing section and a missing entry both give "", which the tests use to show
  // that nothing was stored.
  const std::string t = "\n" + dev.StateText();
  std::size_t a = t.find("\n[" + sekcja + "]\n");
  if (a == std::string::npos) return "";
  // The search starts one past a, or it would find this section's own header again.
  std::size_t koniec = t.find("\n[", a + 1);
  // The cut drops the newline in front of the next header, so one is put back; without it the last
  // entry of the section would have no end to search for.
  const std::string sek = t.substr(a, koniec == std::string::npos ? std::string::npos : koniec - a) + "\n";
  // The newline before and the space after make the match exact: "1" finds "1 n=A" but not "11
  // n=A" or "21 n=A".
  std::size_t p = sek.find("\n" + n + " ");
  if (p == std::string::npos) return "";
  return sek.substr(p + 1, sek.find('\n', p + 1) - p - 1);
}

// Key k of such a line; `brak` when it has none.
std::string Klucz(const std::string& linia, const std::string& k, const std::string& brak = "") {
  // The spaces on both sides let the first and the last key match like the others. In "1 n=NOWA
  // c=12,0" the key c gives "12,0". A value ends at the first space, which works because the state
  // text writes a space inside a value as "\s".
  const std::string t = " " + linia + " ";
  std::size_t a = t.find(" " + k + "=");
  if (a == std::string::npos) return brak;
  // Steps over the space, the key and the "=" to the first character of the value.
  a += k.size() + 2;
  return t.substr(a, t.find(' ', a) - a);
}

int Wystapienia(const std::string& tekst, const std::string& wzor) {
  int n = 0;
  // The search moves on by one character, so overlapping matches count too: "aa" occurs twice in
  // "aaa".
  for (std::size_t p = tekst.find(wzor); p != std::string::npos; p = tekst.find(wzor, p + 1)) ++n;
  return n;
}

// Everything the device received, as text.
std::string OdPC(const Simulator& dev) {
  // Copied by iterators, so zero bytes stay in the string and a search sees everything after them.
  auto b = dev.BytesFromPc();
  return std::string(b.begin(), b.end());
}

// The TervoSTX requests of a mnemonic the device received.
int Zadania(const Simulator& dev, const std::string& mnemonik) {
  // The newline in the pattern ties the mnemonic to the end of its transcript line, so a longer
  // one with the same start is not counted.
  return Wystapienia(dev.TranscriptText(), "stx " + mnemonik + "\n");
}

// The TervoESC sequences of a code the device received.
int Sekwencje(const Simulator& dev, const std::string& kod) { return Wystapienia(dev.Exchanges(), "> 1B " + kod + "\n"); }

// Pads a group name to 19 characters, the one length the TervoESC writer takes (18 and 20 are
// refused in ZleLinieGrup). "NABIAL" gets 13 spaces; a longer text would be cut.
std::string Nazwa(const std::string& t) {
  std::string w = t;
  w.resize(19, ' ');
  return w;
}

// Joins fields with TAB into a line without its "$", which Uruchom adds on the way in and Dane
// takes off on the way out.
std::string Pola(const Linie& p) { return Shop::Line(p); }

// The parameter is the protocol, true for TervoSTX and false for TervoESC, and each test of this
// suite runs once with either.
class RabatyObaProtokoly : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Discounts, RabatyObaProtokoly, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? std::string("TervoSTX") : std::string("TervoESC"); });

// ---- discount and markup rates

TEST_P(RabatyObaProtokoly, NarzutZapisanyIOdczytanyRabatOdczytany) {
  // Writes each markup, reads it back through the reader, and then reads the discount, which must
  // still hold the fixture's value after all the markup writes.
  const bool stx = GetParam();
  Shop s;
  auto& dev = Podlacz(s, {.stx = stx, .sekcje = stx ? "[rates]\ndiscount 0.5\n" : "[rates]\ndiscount 7\n"});
  struct Przypadek {
    const char* wejscie;
    const char* stan;      // the device's markup afterwards
    const char* odczyt;    // what RdMarkup writes
  };
  // The order of the rows counts: the state check after the loop expects the value of the last
  // row, 0 for TervoESC and 7.5 for TervoSTX. TervoESC takes whole numbers, here even 200, while
  // TervoSTX takes one decimal place up to 100.
  const Przypadek esc[] = {{"200\tdalej", "200", "200"}, {"0", "0", "0"}};
  const Przypadek st[] = {{"12", "12.0", "12"}, {"12.5", "12.5", "12,5"}, {"100.0", "100.0", "100"},
                          {" 7,5 ", "7.5", "7,5"}};
  // The two arrays differ in size and so in type; both are copied into vectors to give the
  // conditional one common type.
  for (const auto& p : stx ? std::vector<Przypadek>(std::begin(st), std::end(st))
                           : std::vector<Przypadek>(std::begin(esc), std::end(esc))) {
    SCOPED_TRACE(p.wejscie);
    // Only field 1 of the first line is written.
    RunResult r = Uruchom(s, "WrMarkup", {p.wejscie, "99"});
    ASSERT_EQ(r.status, 0) << s.Report();
    r = Uruchom(s, "RdMarkup");
    ASSERT_EQ(r.status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s), Linie{p.odczyt});
  }
  RunResult r = Uruchom(s, "RdDiscount");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), Linie{stx ? "0,5" : "7"});
  dev.Stop();
  EXPECT_NE(dev.StateText().find(stx ? "markup 7.5" : "markup 0"), std::string::npos) << dev.StateText();
  if (stx) {
    // On the wire the decimal sign is a comma and one place is always sent, so "12" goes as
    // "12,0". The literal is split after \x1D because a hex escape takes every hex digit that
    // follows, and "b" is one.
    EXPECT_NE(OdPC(dev).find("YAW\x1D" "bB7,5"), std::string::npos);
    EXPECT_NE(OdPC(dev).find("YAW\x1D" "bB12,0"), std::string::npos);
  }
}

TEST_P(RabatyObaProtokoly, StawkiPrzezTerminal) {
  const bool stx = GetParam();
  Shop s;
  // The fixture spells this decimal with a comma where the test above uses a point; the reader's
  // output has a comma either way.
  Podlacz(s, {.stx = stx, .sekcje = "[rates]\nmarkup " + std::string(stx ? "12,5" : "15") + "\n", .pty = true});
  RunResult r = Uruchom(s, "RdMarkup");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), Linie{stx ? "12,5" : "15"});
}

TEST(Narzut, ZleWartosciNicNieWysylaja) {
  // TervoSTX refuses a value above 100, a second decimal place and a sign; TervoESC refuses a
  // fraction and 256, which does not fit a byte.
  const struct {
    bool stx;
    const char* wartosc;
  } p[] = {{true, "100.5"}, {true, "101"}, {true, "12,55"}, {true, "-1"}, {false, "12.5"}, {false, "256"}};
  for (const auto& c : p) {
    SCOPED_TRACE(c.wartosc);
    Shop s;
    auto& dev = Podlacz(s, {.stx = c.stx, .sekcje = "[rates]\nmarkup 3\n"});
    RunResult r = Uruchom(s, "WrMarkup", {c.wartosc});
    EXPECT_EQ(r.status, 11);
    EXPECT_EQ(LiniaBledu(s), std::string("4\t1\t$") + c.wartosc);
    dev.Stop();
    EXPECT_NE(dev.StateText().find("markup 3"), std::string::npos);
    // Both protocols' write requests are summed, so one check serves every row: the bad value has
    // to be caught before anything is sent.
    EXPECT_EQ(Zadania(dev, "YAW") + Sekwencje(dev, "98"), 0);
  }
  // No data line, and a malformed one.
  Shop s;
  // The two failures differ: an input without data lines is error 10, a line without its mark is
  // error 11.
  Podlacz(s, {});
  EXPECT_EQ(Uruchom(s, "WrMarkup").status, 10);
  EXPECT_EQ(Uruchom(s, "WrMarkup", {"!zla linia"}).status, 11);
}

TEST(StawkiSTX, ZleOdpowiedzi) {
  // Four ways to spoil the markup in the answer: its subfield missing, a value over 100, a second
  // decimal place, and the whole field missing. Each is error 23 and leaves no data line in the
  // output.
  const char* skrypty[] = {"stx=YAR drop-field b.B", "stx=YAR set-field b.B 100.5", "stx=YAR set-field b.B 12,55",
                           "stx=YAR drop-field b"};
  for (const char* sk : skrypty) {
    SCOPED_TRACE(sk);
    Shop s;
    Podlacz(s, {.stx = true, .skrypt = sk});
    EXPECT_EQ(Uruchom(s, "RdMarkup").status, 23) << s.Report();
    EXPECT_TRUE(Wyjscie(s).empty());
  }
}

// ---- goods groups

TEST(GrupyESC, ZapisOdczytKasowanie) {
  Shop s;
  // Only group 4 is in the fixture and group 2 is never written, yet group 2 reads back as a blank
  // name. A gap in the table therefore does not end the walk; the refusal past group_max does.
  auto& dev = Podlacz(s, {.profil = "group_max 4\n", .sekcje = "[groups]\n4 n=CZWARTA\n"});
  // A six-field line read from a TervoSTX register is written by its name.
  RunResult r = Uruchom(s, "WrGroups", {Pola({"1", Nazwa("NABIAL")}), Pola({"$3", Nazwa("PIECZYWO"), "5,0", "12,5", "0", "1"})});
  ASSERT_EQ(r.status, 0) << s.Report();
  r = Uruchom(s, "RdGroups");
  ASSERT_EQ(r.status, 0) << s.Report();
  // The walk ends at the refusal of group 5 with success; names keep their
  // padding.
  EXPECT_EQ(Wyjscie(s), (Linie{Pola({"01", Nazwa("NABIAL")}), Pola({"02", Nazwa("")}), Pola({"03", Nazwa("PIECZYWO")}),
                               Pola({"04", Nazwa("CZWARTA")})}));
  // Only field 1 counts here; the text after the TAB is ignored. The deleted group is still listed
  // afterwards, with a blank name.
  r = Uruchom(s, "DelGroups", {"3\tdalej"});
  ASSERT_EQ(r.status, 0) << s.Report();
  r = Uruchom(s, "RdGroups");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s)[2], Pola({"03", Nazwa("")}));
  EXPECT_EQ(Wyjscie(s)[0], Pola({"01", Nazwa("NABIAL")}));
  r = Uruchom(s, "DelAllGroups");
  ASSERT_EQ(r.status, 0) << s.Report();
  r = Uruchom(s, "RdGroups");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), (Linie{Pola({"01", Nazwa("")}), Pola({"02", Nazwa("")}), Pola({"03", Nazwa("")}),
                               Pola({"04", Nazwa("")})}));
  dev.Stop();
  EXPECT_EQ(Klucz(LiniaStanu(dev, "groups", "1"), "n"), "\\s\\s\\s\\s\\s\\s\\s\\s\\s\\s\\s\\s\\s\\s\\s\\s\\s\\s\\s");
}

TEST(GrupyESC, TekstyUrzadzeniaWLinii) {
  // TAB, CR and LF become spaces, a zero byte adds nothing.
  Shop s;
  Podlacz(s, {.profil = "group_max 1\n", .sekcje = "[groups]\n1 n=A\\tB\\rC\\nD\\x00E\n"});
  RunResult r = Uruchom(s, "RdGroups");
  ASSERT_EQ(r.status, 0) << s.Report();
  // The name has nine characters with its zero byte, and ten spaces fill it to 19. Dropping the
  // zero afterwards leaves 18, which is why the expected line is one character short of a full
  // name.
  EXPECT_EQ(Wyjscie(s), Linie{"01\tA B C DE" + std::string(10, ' ')});
}

TEST(GrupySTX, KrotkaIPelnaPostac) {
  Shop s;
  auto& dev = Podlacz(s, {.stx = true,
                          .profil = "group_max 3\ngroup_percents yes\n",
                          .sekcje = "[groups]\n1 n=STARA c=5.0 d=12,5 t=0 u=1\n2 n=DRUGA c=1.0 d=2.0 t=1 u=1\n"});
  RunResult r = Uruchom(s, "RdGroups");
  ASSERT_EQ(r.status, 0) << s.Report();
  // Group 3 is not in the fixture but lies within group_max, so it reads as a blank name with zero
  // percents and flags.
  EXPECT_EQ(Wyjscie(s), (Linie{Pola({"01", Nazwa("STARA"), "5,0", "12,5", "0", "1"}),
                               Pola({"02", Nazwa("DRUGA"), "1,0", "2,0", "1", "1"}),
                               Pola({"03", Nazwa(""), "0,0", "0,0", "0", "0"})}));
  // Percents 12 and 12.5 go as 12,0 and 12,5; the trailing spaces of a name
  // stay in the file, not on the device; a line without fields 3-6 leaves
  // the device's percents.
  r = Uruchom(s, "WrGroups", {Pola({"1", Nazwa("NOWA"), "12", "12.5", "T", "0"}), Pola({"2", "INNA  "})});
  ASSERT_EQ(r.status, 0) << s.Report();
  dev.Stop();
  const std::string g1 = LiniaStanu(dev, "groups", "1"), g2 = LiniaStanu(dev, "groups", "2");
  EXPECT_EQ(Klucz(g1, "n"), "NOWA");
  EXPECT_EQ(Klucz(g1, "c"), "12,0");
  EXPECT_EQ(Klucz(g1, "d"), "12,5");
  EXPECT_EQ(Klucz(g1, "t"), "1");
  EXPECT_EQ(Klucz(g1, "u"), "0");
  // The percents still stand as the fixture spelled them, with a point. Had the writer sent them
  // they would show a comma, as those of group 1 do.
  EXPECT_EQ(g2, "2 c=1.0 d=2.0 n=INNA t=1 u=1");
  // With group_max 3 the walk asks for groups 1 to 3 and then for group 4, whose refusal ends it:
  // four requests.
  EXPECT_EQ(Zadania(dev, "YDR"), 4 + 1);  // the walk's four and the probe
}

// The discount and the markup of a group, each in its own field, there and
// back.
TEST(GrupySTX, RabatINarzutTamIZPowrotem) {
  Shop s;
  Podlacz(s, {.stx = true, .profil = "group_max 1\ngroup_percents yes\n", .sekcje = "[groups]\n1 n=A\n"});
  // The two percents differ, and so do the two flags, so a swap of neighbouring fields on either
  // way would show in the line read back.
  ASSERT_EQ(Uruchom(s, "WrGroups", {Pola({"1", Nazwa("RABATY"), "7", "33.5", "T", "0"})}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdGroups").status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), (Linie{Pola({"01", Nazwa("RABATY"), "7,0", "33,5", "1", "0"})}));
}

TEST(GrupySTX, UrzadzenieBezProcentow) {
  Shop s;
  auto& dev = Podlacz(s, {.stx = true, .profil = "group_max 2\n", .sekcje = "[groups]\n2 n=DRUGA\n"});
  // Percents of the line are dropped silently; a line with the number alone
  // writes an empty name.
  RunResult r = Uruchom(s, "WrGroups", {Pola({"1", "JEDEN", "5", "6", "0", "0"}), "2"});
  ASSERT_EQ(r.status, 0) << s.Report();
  r = Uruchom(s, "RdGroups");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), (Linie{Pola({"01", Nazwa("JEDEN")}), Pola({"02", Nazwa("")})}));
  // DelGroups sends a non-numeric number unchanged: the device refuses it.
  r = Uruchom(s, "DelGroups", {"X1"});
  EXPECT_EQ(r.status, 236) << s.Report();
  dev.Stop();
  // DelGroups goes through YDW, the same request that writes a group.
  EXPECT_NE(OdPC(dev).find("YDW\x1DIX1\x1DJ"), std::string::npos);
}

TEST_P(RabatyObaProtokoly, ZleLinieGrup) {
  const bool stx = GetParam();
  const std::string n19 = Nazwa("DOBRA");
  struct Przypadek {
    bool stx, esc;  // in which protocols
    std::string linia;
    int pole;
  };
  // The protocols check different things. TervoESC needs a name of exactly 19 characters and
  // ignores what follows it. TervoSTX takes a shorter name, but once percents are given it needs
  // both flags as well: the line with five fields is reported at the missing field 6.
  const Przypadek p[] = {
      {true, true, Pola({"256", "X"}), 1},
      {true, true, "!$\tX", 1},
      {false, true, Pola({"5", std::string(18, 'A')}), 2},
      {false, true, Pola({"5", std::string(20, 'A')}), 2},
      {false, true, "5", 2},
      {true, false, Pola({"5", "N", "1", "2", "0"}), 6},
      {true, false, Pola({"5", "N", "1", "2", "2", "0"}), 5},
      {true, false, Pola({"5", "N", "100,5", "2", "0", "0"}), 3},
      {true, false, Pola({"5", "N", "1", "12,55", "0", "0"}), 4},
      {true, false, Pola({"5", "N", "101", "1", "0", "0"}), 3},
      {true, false, Pola({"5", "N\x1D", "1", "1", "0", "0"}), 2},
  };
  for (const auto& c : p) {
    if (!(stx ? c.stx : c.esc)) continue;
    SCOPED_TRACE(c.linia);
    Shop s;
    auto& dev = Podlacz(s, {.stx = stx, .profil = "group_percents yes\n"});
    RunResult r = Uruchom(s, "WrGroups", {Pola({"1", n19}), c.linia.rfind('!', 0) == 0 ? c.linia : c.linia});
    EXPECT_EQ(r.status, 11) << s.Report();
    // Rebuilds the line as Uruchom wrote it, since the report quotes it with its mark.
    const std::string tekst = c.linia.rfind('!', 0) == 0 ? c.linia.substr(1) : "$" + c.linia;
    EXPECT_EQ(LiniaBledu(s), "5\t" + std::to_string(c.pole) + "\t" + tekst);
    dev.Stop();
    EXPECT_EQ(Klucz(LiniaStanu(dev, "groups", "1"), "n"), stx ? "DOBRA" : "DOBRA\\s\\s\\s\\s\\s\\s\\s\\s\\s\\s\\s\\s\\s\\s");
    EXPECT_EQ(LiniaStanu(dev, "groups", "5"), "");
  }
}

TEST(GrupySTX, ZnakSterujacyWNumerzeDoKasowania) {
  Shop s;
  auto& dev = Podlacz(s, {.stx = true, .sekcje = "[groups]\n1 n=A\n"});
  // A control byte is refused before anything is sent, unlike the printable "X1" above, which goes
  // out and is left for the device to refuse.
  RunResult r = Uruchom(s, "DelGroups", {"1\x02"});
  EXPECT_EQ(r.status, 11);
  EXPECT_EQ(LiniaBledu(s), "4\t1\t$1\x02");
  dev.Stop();
  EXPECT_EQ(Zadania(dev, "YDW"), 0);
}

TEST_P(RabatyObaProtokoly, PelnaTablicaKonczySiePo255) {
  const bool stx = GetParam();
  Shop s;
  // With 255 groups the device refuses none of the numbers the walk may ask for, so the walk has
  // to stop by itself after 255.
  auto& dev = Podlacz(s, {.stx = stx, .profil = "group_max 255\n"});
  RunResult r = Uruchom(s, "RdGroups");
  ASSERT_EQ(r.status, 0) << s.Report();
  auto w = Wyjscie(s);
  ASSERT_EQ(w.size(), 255u);
  EXPECT_EQ(w.back().substr(0, 4), "255\t");
  r = Uruchom(s, "DelAllGroups");
  ASSERT_EQ(r.status, 0) << s.Report();
  r = Uruchom(s, "RdGroupDiscounts");
  // This fixture does not set group_percents, so on TervoSTX the same table that RdGroups read is
  // error 25 for the percents.
  ASSERT_EQ(r.status, stx ? 25 : 0) << s.Report();
  dev.Stop();
  // Group 0 is never asked.
  if (stx) EXPECT_EQ(OdPC(dev).find("\x1DI0\x1D"), std::string::npos);
  else EXPECT_EQ(Wystapienia(dev.Exchanges(), "> 1B C7\n< 06\n> 00\n"), 0);
}

TEST_P(RabatyObaProtokoly, OdmowaGrupy1DajeSamNaglowek) {
  const bool stx = GetParam();
  for (const char* program : {"RdGroups", "RdGroupDiscounts", "DelAllGroups"}) {
    SCOPED_TRACE(program);
    Shop s;
    // With group_max 0 the first request is refused, which counts as an empty table and not as an
    // error. RdGroupDiscounts also ends with 0 here, although TervoSTX has no group percents in
    // this fixture.
    Podlacz(s, {.stx = stx, .profil = "group_max 0\n"});
    RunResult r = Uruchom(s, program);
    EXPECT_EQ(r.status, 0) << s.Report();
    if (std::string(program).rfind("Rd", 0) == 0) {
      EXPECT_TRUE(Wyjscie(s).empty());
      // The three header lines are written even when no group follows.
      EXPECT_EQ(Dane(s.Read("WY.TXT"), '#').size(), 3u);
    }
  }
}

TEST(GrupySTX, ZleOdpowiedzi) {
  // "/2" aims the fault at the second request, that of group 2. The faults are a missing field,
  // the number of another group, a name of 20 characters, a percent over 100 and a flag that is
  // neither 0 nor 1.
  const char* skrypty[] = {"stx=YDR/2 drop-field c", "stx=YDR/2 drop-field u", "stx=YDR/2 set-field I 3",
                           "stx=YDR/2 set-field J " "ABCDEFGHIJKLMNOPQRST", "stx=YDR/2 drop-field J",
                           "stx=YDR/2 set-field c 100.5", "stx=YDR/2 set-field t 2"};
  for (const char* sk : skrypty) {
    SCOPED_TRACE(sk);
    Shop s;
    Podlacz(s, {.stx = true, .profil = "group_max 5\ngroup_percents yes\n", .skrypt = sk});
    EXPECT_EQ(Uruchom(s, "RdGroups").status, 23) << s.Report();
    // The line of group 1 was written before the bad answer and stays in the file.
    EXPECT_EQ(Wyjscie(s).size(), 1u);
  }
}

// ---- group discounts

TEST_P(RabatyObaProtokoly, ProcentyGrupBezNazw) {
  const bool stx = GetParam();
  Shop s;
  auto& dev = Podlacz(s, {.stx = stx,
                          .profil = "group_max 3\ngroup_percents yes\n",
                          .sekcje = "[groups]\n1 n=NABIAL c=1 d=2\n3 n=TRZECIA\n"});
  // TervoSTX gets fractions and TervoESC whole numbers; the fourth field of the TervoESC line is
  // ignored.
  const Linie we = stx ? Linie{"1\t12\t12.5", "3\t0,5\t100"} : Linie{"1\t12\t100\tdalej", "3\t0\t7"};
  RunResult r = Uruchom(s, "WrGroupDiscounts", we);
  ASSERT_EQ(r.status, 0) << s.Report();
  r = Uruchom(s, "RdGroupDiscounts");
  ASSERT_EQ(r.status, 0) << s.Report();
  // This reader drops a zero decimal, so 12,0 comes back as "12", where RdGroups writes "12,0".
  // Group 2, absent from the fixture, reads as zeros.
  EXPECT_EQ(Wyjscie(s), stx ? (Linie{"01\t12\t12,5", "02\t0\t0", "03\t0,5\t100"})
                            : (Linie{"01\t12\t100", "02\t0\t0", "03\t0\t7"}));
  dev.Stop();
  EXPECT_EQ(Klucz(LiniaStanu(dev, "groups", "1"), "n"), "NABIAL");
  EXPECT_EQ(Klucz(LiniaStanu(dev, "groups", "3"), "n"), "TRZECIA");
  if (stx) {
    EXPECT_EQ(Klucz(LiniaStanu(dev, "groups", "1"), "c"), "12,0");
    // The request must leave out the name field J, because an empty one would blank the name, as
    // happens for a line with the number alone in WrGroups.
    EXPECT_EQ(OdPC(dev).find("YDW\x1DI1\x1DJ"), std::string::npos);
  }
}

TEST_P(RabatyObaProtokoly, ZleLinieProcentowGrup) {
  const bool stx = GetParam();
  const struct {
    bool stx, esc;
    const char* linia;
    int pole;
  } p[] = {{true, true, "0\t1\t1", 1},      {true, true, "100\t1\t1", 1}, {false, true, "5\t12,5\t1", 2},
           {true, true, "5\t1", 3},          {true, true, "5\t101\t1", 2}, {true, false, "5\t1\t12,55", 3}};
  for (const auto& c : p) {
    if (!(stx ? c.stx : c.esc)) continue;
    SCOPED_TRACE(c.linia);
    Shop s;
    auto& dev = Podlacz(s, {.stx = stx, .profil = "group_percents yes\n"});
    RunResult r = Uruchom(s, "WrGroupDiscounts", {"2\t3\t4", c.linia});
    EXPECT_EQ(r.status, 11);
    EXPECT_EQ(LiniaBledu(s), "5\t" + std::to_string(c.pole) + "\t$" + c.linia);
    dev.Stop();
    EXPECT_NE(LiniaStanu(dev, "groups", "2"), "");
    EXPECT_EQ(LiniaStanu(dev, "groups", "5"), "");
  }
}

TEST(ProcentyGrupSTX, UrzadzenieBezProcentow) {
  Shop s;
  Podlacz(s, {.stx = true, .profil = "group_max 3\n"});
  EXPECT_EQ(Uruchom(s, "RdGroupDiscounts").status, 25);
  EXPECT_EQ(Uruchom(s, "WrGroupDiscounts", {"1\t1\t1", "2\t1\t1"}).status, 25);
  // The first of the two lines is the one reported: the run stops there instead of trying the
  // second.
  EXPECT_NE(LiniaBledu(s).find("$1\t1\t1"), std::string::npos);
  Shop t;
  Podlacz(t, {.stx = true, .profil = "group_max 3\ngroup_percents yes\n", .skrypt = "stx=YDR/2 drop-field c"});
  EXPECT_EQ(Uruchom(t, "RdGroupDiscounts").status, 23);
  // Only the second answer is spoiled, so the line of group 1 is already in the output when the
  // run fails.
  EXPECT_EQ(Wyjscie(t), Linie{"01\t0\t0"});
}

// ---- discount cards

// A TervoESC card definition of 27 bytes (and a flags byte) in hex.
std::string KartaHex(unsigned b, const std::string& tekst, unsigned dlugosc, unsigned e, unsigned wartosc0,
                     int flagi = -1) {
  // The layout is b, the length, six bytes of text, 3, e, 4 and sixteen values: 1 + 1 + 6 + 1 + 1
  // + 1 + 16 = 27 bytes.
  std::string h;
  char t[8];
  auto bajt = [&](unsigned v) {
    std::snprintf(t, sizeof t, "%02X ", v & 0xFF);
    h += t;
  };
  bajt(b);
  bajt(dlugosc);
  // The text is filled with zero bytes up to six or cut there, independently of dlugosc, so a test
  // can give a length that does not match.
  for (std::size_t i = 0; i < 6; ++i) bajt(i < tekst.size() ? static_cast<unsigned char>(tekst[i]) : 0);
  bajt(3);
  bajt(e);
  bajt(4);
  // Consecutive values make each one different from its neighbours, so a shifted or swapped value
  // shows.
  for (unsigned i = 0; i < 16; ++i) bajt(wartosc0 + i);
  // A negative flagi leaves the byte out. Position 1 is stored that way, since its flags live in
  // [confbytes] and not in its entry.
  if (flagi >= 0) bajt(static_cast<unsigned>(flagi));
  h.pop_back();
  return h;
}

std::string LiniaKarty(const std::string& poz, unsigned b, const std::string& tekst, unsigned e, unsigned wartosc0,
                       const std::string& f1 = "", const std::string& f2 = "") {
  // The input line for the card that KartaHex describes. With a position it has 25 fields:
  // position, b, length, text, 3, e, 4, sixteen values from field 8 to 23, and two flags. An empty
  // poz gives the single-card form, and the flags are added as a pair or not at all.
  Linie p;
  if (!poz.empty()) p.push_back(poz);
  for (const std::string& v : {std::to_string(b), std::to_string(tekst.size()), tekst, std::string("3"),
                               std::to_string(e), std::string("4")})
    p.push_back(v);
  for (unsigned i = 0; i < 16; ++i) p.push_back(std::to_string(wartosc0 + i));
  if (!f1.empty()) {
    p.push_back(f1);
    p.push_back(f2);
  }
  return Pola(p);
}

TEST(KartyESC, PozycjeZPustaPosrodku) {
  Shop s;
  auto& dev = Podlacz(s, {.profil = "card_positions 5\n",
                          .sekcje = "[confbytes]\n03 01 E5 03\n[cards]\n1 " + KartaHex(1, "A B", 3, 2, 10) + "\n2 " +
                                        KartaHex(2, "1.5", 3, 6, 20, 2) + "\n4 " + KartaHex(4, "KARTA4", 6, 0, 0, 3) +
                                        "\n"});
  RunResult r = Uruchom(s, "RdAllDiscCards");
  ASSERT_EQ(r.status, 0) << s.Report();
  // Position 3 has no entry and gives no line. Position 1 takes its flags from bits 6 and 4 of the
  // E5 in [confbytes], 1 and 0; positions 2 and 4 take theirs from bits 0 and 1 of their last
  // byte, so 02 reads as 0 and 1.
  const Linie wszystkie = {LiniaKarty("01", 1, "A B", 2, 10, "1", "0"), LiniaKarty("02", 2, "1.5", 6, 20, "0", "1"),
                           LiniaKarty("04", 4, "KARTA4", 0, 0, "1", "1")};
  EXPECT_EQ(Wyjscie(s), wszystkie);
  r = Uruchom(s, "RdDiscCard");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), Linie{LiniaKarty("", 1, "A B", 2, 10)});

  // Written back with other flags: group 3's other bits kept, position 2's
  // flags in its entry.
  const Linie nowe = {LiniaKarty("01", 9, "XY", 1, 30, "0", "1"), LiniaKarty("02", 8, "Z", 5, 40, "1", "1")};
  r = Uruchom(s, "WrAllDiscCards", nowe);
  ASSERT_EQ(r.status, 0) << s.Report();
  r = Uruchom(s, "RdAllDiscCards");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), (Linie{nowe[0], nowe[1], wszystkie[2]}));
  dev.Stop();
  // E5 with bit 6 cleared and bit 4 set is B5, the flags 0 and 1 of the new line; the other bits
  // and the two bytes beside it are unchanged.
  EXPECT_EQ(LiniaStanu(dev, "confbytes", "03"), "03 01 B5 03");
  EXPECT_EQ(LiniaStanu(dev, "cards", "2"), "2 " + KartaHex(8, "Z", 1, 5, 40, 3));
  EXPECT_EQ(LiniaStanu(dev, "cards", "1"), "1 " + KartaHex(9, "XY", 2, 1, 30));
}

TEST(KartyESC, PojedynczaKartaIPozycjaZero) {
  Shop s;
  auto& dev = Podlacz(s, {.sekcje = "[confbytes]\n03 FF FF FF\n", .pty = true});
  // The single line read back ends with a TAB under TervoSTX; here a TAB too
  // is ignored.
  RunResult r = Uruchom(s, "WrDiscCard", {LiniaKarty("", 5, "1.5", 6, 83) + "\t"});
  ASSERT_EQ(r.status, 0) << s.Report();
  r = Uruchom(s, "RdDiscCard");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), Linie{LiniaKarty("", 5, "1.5", 6, 83)});
  // Position 0 lands in position 1 without its flags.
  r = Uruchom(s, "WrAllDiscCards", {LiniaKarty("00", 7, "Q", 0, 1, "0", "0")});
  ASSERT_EQ(r.status, 0) << s.Report();
  dev.Stop();
  EXPECT_EQ(LiniaStanu(dev, "cards", "1"), "1 " + KartaHex(7, "Q", 1, 0, 1));
  // The line carried the flags 0 and 0; had they been applied to position 1, bits of the FF bytes
  // would have been cleared.
  EXPECT_EQ(LiniaStanu(dev, "confbytes", "03"), "03 FF FF FF");
  EXPECT_EQ(Sekwencje(dev, "DD") + Sekwencje(dev, "DC"), 0);
}

TEST(KartyESC, TekstyIDlugosciZUrzadzenia) {
  // A length above 6: the six bytes, the length as received; zero bytes add
  // nothing, TAB, CR, LF become spaces.
  Shop s;
  // The third text is built with its length given, because a plain literal would end at the zero
  // byte.
  Podlacz(s, {.sekcje = "[cards]\n1 " + KartaHex(1, "ABCDEF", 7, 0, 0) + "\n2 " + KartaHex(2, "A\tB\rC", 6, 0, 0, 0) +
                        "\n3 " + KartaHex(3, std::string("X\0Y\nZ", 5), 5, 0, 0, 0) + "\n"});
  RunResult r = Uruchom(s, "RdAllDiscCards");
  ASSERT_EQ(r.status, 0) << s.Report();
  auto w = Wyjscie(s);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].substr(0, 14), "01\t1\t7\tABCDEF\t");
  EXPECT_EQ(w[1].substr(0, 12), "02\t2\t6\tA B C");
  EXPECT_EQ(w[2].substr(0, 12), "03\t3\t5\tXY Z\t");
  // Written back, the bad length is refused.
  r = Uruchom(s, "WrAllDiscCards", {w[0]});
  EXPECT_EQ(r.status, 11);
}

TEST(KartyESC, ZleLinie) {
  const std::string dobra = LiniaKarty("02", 1, "ABC", 2, 0, "0", "0");
  // Returns the good line with one field replaced, counting fields from 1. The value "-" cuts the
  // line instead, so that field pole is the first one missing.
  auto zmien = [&](int pole, const std::string& v) {
    auto p = sales_shop::Dane("$" + dobra + "\r\n")[0];
    std::vector<std::string> f;
    std::size_t a = 0;
    for (;;) {
      std::size_t t = p.find('\t', a);
      f.push_back(p.substr(a, t == std::string::npos ? std::string::npos : t - a));
      if (t == std::string::npos) break;
      a = t + 1;
    }
    if (v == "-") f.resize(static_cast<std::size_t>(pole - 1));
    else f[static_cast<std::size_t>(pole - 1)] = v;
    return Pola(f);
  };
  // The good line has length 3 and text "ABC". A text of four is reported at the text and a length
  // of 0 at the length; fields 8 and 23 are the first and the last of the sixteen values.
  const struct {
    int pole;
    const char* wartosc;
    int zgloszone;
  } p[] = {{4, "ABCD", 4}, {3, "0", 3}, {6, "7", 6}, {8, "100", 8}, {23, "100", 23}, {24, "-", 24}, {25, "2", 25},
           {1, "256", 1}};
  for (const auto& c : p) {
    const std::string linia = zmien(c.pole, c.wartosc);
    SCOPED_TRACE(linia);
    Shop s;
    auto& dev = Podlacz(s, {});
    RunResult r = Uruchom(s, "WrAllDiscCards", {LiniaKarty("03", 1, "A", 0, 0, "0", "0"), linia});
    EXPECT_EQ(r.status, 11);
    EXPECT_EQ(LiniaBledu(s), "5\t" + std::to_string(c.zgloszone) + "\t$" + linia);
    dev.Stop();
    EXPECT_NE(LiniaStanu(dev, "cards", "3"), "");
    EXPECT_EQ(LiniaStanu(dev, "cards", "2"), "");
  }
}

TEST(KartySTX, JedenascieLiniiIZapisZwrotny) {
  Shop s;
  // Only positions 1 and 2 are in the fixture, but the reader writes all eleven, unlike the
  // TervoESC walk, which leaves an empty position out.
  auto& dev = Podlacz(s, {.stx = true,
                          .sekcje = "[stx_cards]\n1 B=3 C=1.5 D=4 E=6 F=23 G=1 H=12.0,12.5,5.05,5.00,0,1,2,3,4,9\n"
                                    "2 B=0 C=\\sA\\sB\\s D=0 E=0 F=0 G=0 H=1,1,1,1,1,1,1,1,1,1\n"});
  RunResult r = Uruchom(s, "RdAllDiscCards");
  ASSERT_EQ(r.status, 0) << s.Report();
  auto w = Wyjscie(s);
  ASSERT_EQ(w.size(), 11u);
  // A TervoSTX card has ten values where the line has room for sixteen, so six zeros fill the
  // rest. The TAB at the end leads to the flags, and stays as a trailing TAB in the single-card
  // line.
  const std::string zera = "0\t0\t0\t0\t0\t0\t";
  // The text "1.5" is copied as it stands, point included, while the values change: 12.0 becomes
  // "12" and 5.05 becomes "5,05". The last two fields are G and a constant 0.
  EXPECT_EQ(w[0], "01\t3\t3\t1.5\t4\t6\t23\t12\t12,5\t5,05\t5\t0\t1\t2\t3\t4\t9\t" + zera + "1\t0");
  EXPECT_EQ(w[1], "02\t0\t5\t A B \t0\t0\t0\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t" + zera + "0\t0");
  EXPECT_EQ(w[10].substr(0, 3), "11\t");
  EXPECT_EQ(Zadania(dev, "CCR"), 11);

  r = Uruchom(s, "RdDiscCard");
  ASSERT_EQ(r.status, 0) << s.Report();
  const Linie jedna = Wyjscie(s);
  EXPECT_EQ(jedna, Linie{"3\t3\t1.5\t4\t6\t23\t12\t12,5\t5,05\t5\t0\t1\t2\t3\t4\t9\t" + zera});
  // Written back to position 1 and to position 2 from the all-cards line.
  r = Uruchom(s, "WrDiscCard", jedna);
  ASSERT_EQ(r.status, 0) << s.Report();
  // The third line has length 9 and an empty text and is still accepted, so the all-cards writer
  // does not hold the length against the text on TervoSTX.
  r = Uruchom(s, "WrAllDiscCards", {"2" + w[1].substr(2), "3\t1\t9\t\t1\t1\t1\t5.5\t1\t1\t1\t1\t1\t1\t1\t1\t1\t" + zera + "1\t0"});
  ASSERT_EQ(r.status, 0) << s.Report();
  dev.Stop();
  const std::string t = OdPC(dev);
  // H follows F directly: the single-card writer sends no G, so the device keeps its own, which
  // the last check of this test finds still 1. The all-cards request for position 3 does carry G.
  EXPECT_NE(t.find("CCW\x1D" "A1\x1D" "B3\x1D" "C1.5\x1D" "D4\x1D" "E6\x1D" "F23\x1D" "Ha12,0\x1E" "b12,5\x1E" "c5,05\x1E"
                   "d5,0\x1E" "e0,0"),
            std::string::npos);
  EXPECT_NE(t.find("CCW\x1D" "A2\x1D" "B0\x1D" "C A B \x1D"), std::string::npos);
  EXPECT_NE(t.find("CCW\x1D" "A3\x1D" "B1\x1D" "C\x1D" "D1\x1D" "E1\x1D" "F1\x1D" "G1\x1D" "Ha5,5\x1E"), std::string::npos);
  EXPECT_EQ(Klucz(LiniaStanu(dev, "stx_cards", "1"), "H"), "12.0,12.5,5.05,5.0,0.0,1.0,2.0,3.0,4.0,9.0");
  EXPECT_EQ(Klucz(LiniaStanu(dev, "stx_cards", "1"), "G"), "1");
}

TEST(KartySTX, ZleOdpowiedzi) {
  // Position 2 gets the bad answer: B, E or G out of range, the last of the ten values missing, or
  // the text missing. Position 1 is already in the output by then.
  const char* skrypty[] = {"stx=CCR/2 set-field B 24", "stx=CCR/2 set-field E 7", "stx=CCR/2 drop-field H.j",
                           "stx=CCR/2 drop-field C", "stx=CCR/2 set-field G 2"};
  for (const char* sk : skrypty) {
    SCOPED_TRACE(sk);
    Shop s;
    Podlacz(s, {.stx = true, .skrypt = sk});
    EXPECT_EQ(Uruchom(s, "RdAllDiscCards").status, 23) << s.Report();
    EXPECT_EQ(Wyjscie(s).size(), 1u);
  }
}

TEST(KartySTX, ZleLinie) {
  const std::string zera = "\t0\t0\t0\t0\t0\t0";
  // An empty text is refused by the single-card writer at field 3, though the all-cards writer
  // accepted one above. The \x1E in the last row is the byte that parts the values inside H, so it
  // must not get into a request as part of a value.
  const struct {
    const char* program;
    std::string linia;
    int pole;
  } p[] = {{"WrAllDiscCards", "3\t1\t9\tX\t\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1" + zera + "\t0\t0", 5},
           {"WrAllDiscCards", "3\t1\t9\tX\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1" + zera, 24},
           {"WrAllDiscCards", "3\t\t9\tX\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1" + zera + "\t0", 2},
           {"WrDiscCard", "1\t9\t\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1", 3},
           {"WrDiscCard", "1\t9\tX\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\x1E", 16}};
  for (const auto& c : p) {
    SCOPED_TRACE(c.linia);
    Shop s;
    auto& dev = Podlacz(s, {.stx = true});
    RunResult r = Uruchom(s, c.program, {c.linia});
    EXPECT_EQ(r.status, 11);
    EXPECT_EQ(LiniaBledu(s), "4\t" + std::to_string(c.pole) + "\t$" + c.linia);
    dev.Stop();
    EXPECT_EQ(Zadania(dev, "CCW"), 0);
  }
}

TEST(Karty, BrakLubZlaPierwszaLinia) {
  for (bool stx : {false, true}) {
    SCOPED_TRACE(stx);
    Shop s;
    Podlacz(s, {.stx = stx});
    // For a single card the error depends on the protocol and not on whether the line is missing
    // or malformed; the all-cards writer gives 10 for a missing line in both.
    EXPECT_EQ(Uruchom(s, "WrDiscCard").status, stx ? 11 : 10);
    EXPECT_EQ(Uruchom(s, "WrDiscCard", {"!zla linia"}).status, stx ? 11 : 10);
    EXPECT_EQ(Uruchom(s, "WrAllDiscCards").status, 10);
  }
}

TEST(Karty, KasaV37Odmawia) {
  const struct {
    bool stx;
    const char* program;
    int blad;
  } p[] = {{false, "WrAllDiscCards", 25}, {true, "WrAllDiscCards", 25}, {true, "WrDiscCard", 25},
           {true, "RdDiscCard", 25},      {true, "RdAllDiscCards", 25}, {false, "RdDiscCard", 0}};
  for (const auto& c : p) {
    SCOPED_TRACE(std::string(c.program) + (c.stx ? " TervoSTX" : " TervoESC"));
    Shop s;
    auto& dev = Podlacz(s, {.stx = c.stx, .typ = 147});
    // No data line: the refusal comes before the input is read.
    EXPECT_EQ(Uruchom(s, c.program).status, c.blad) << s.Report();
    dev.Stop();
    EXPECT_EQ(Zadania(dev, "CCR") + Zadania(dev, "CCW") + Sekwencje(dev, "B9") + Sekwencje(dev, "DD"), 0);
  }
}

}  // namespace
