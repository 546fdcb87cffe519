// Tare containers, footers and goods-footer links, automatic discounts and
// units of measure against simulated devices: round trips with the device's
// state checked, bad input lines in one table, the ends of the walks, the
// device's refusals and faults.  The programs run over TCP; one of each kind
// also over the pseudo-terminal.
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

// These numbers go into the type line of the profile. The programs check the type before anything
// else they do with the input: a tare program run against TypKasy ends with 25.
constexpr int TypWagi = 38, TypDrukarki = 37, TypKasy = 116, TypSprawdzarki = 109;

// Describes one simulated device. The defaults give a TervoESC till over TCP with no faults. Tests
// set fields with designated initialisers, which must follow the order of declaration, so a new
// field has to go where the existing initialisers still compile.
struct Urzadzenie {
  // Has no effect when stx is set, because Podlacz then writes type 150 whatever stands here.
  int typ = TypKasy;
  bool stx = false;
  std::string dodatki{};  // further profile lines
  std::string sekcje{};   // state sections
  std::string skrypt{};   // faults
  bool pty = false;
  // Goes both to Attach and into the TCP address string. The tables that make the device fall
  // silent lower it to 1.
  int czas = 2;
};

Simulator& Podlacz(Shop& s, const Urzadzenie& u) {
  // The order matters: dodatki are further lines of [profile] and must come before sekcje, whose
  // first header closes that section. Both are pasted in as they are, so each of their lines needs
  // its own newline at the end.
  std::string f = "[profile]\nprotocols " + std::string(u.stx ? "stx" : "esc") + "\ntype " +
                  std::to_string(u.stx ? 150 : u.typ) +
                  "\nversion 2\nletter A\nshortname Kasa\nunique ABC12345678\nnumber 01\nblocks yes\n"
                  "stx_kind ECR\nprice_precision 2\n" + u.dodatki + u.sekcje;
  // The pseudo-terminal takes a port string of its own, the same for both protocols, and needs no
  // network address.
  if (u.pty) return s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = f, .script = u.skrypt}, u.czas);
  // Over TCP the port string differs by protocol. The text {port} is handed over unfilled, since
  // the number is not known here.
  return s.Attach("1", u.stx ? "COM1:9600:STX6:1" : "COM1:9600:MUX6:1", {.fixtureText = f, .script = u.skrypt}, u.czas,
                  "Kasa", "127.0.0.1:1:127.0.0.1:{port}:ABCDEFGH:" + std::to_string(u.czas) + ":1");
}

// A line "!..." goes into the input without its "$".
RunResult Uruchom(Shop& s, const std::string& program, const Linie& dane = {}) {
  std::string t = "#1\r\n#\r\n#\r\n";
  for (const auto& l : dane) t += (l.rfind('!', 0) == 0 ? l.substr(1) : "$" + l) + "\r\n";
  s.Write("WE.TXT", t);
  // Programs whose names begin with "Rd" get an output file as second argument; the writing and
  // deleting ones get the input alone. A walk without data lines still receives WE.TXT with its
  // three header lines.
  const bool wyjscie = program.rfind("Rd", 0) == 0;
  return wyjscie ? s.Run(program, {"WE.TXT", "WY.TXT"}) : s.Run(program, {"WE.TXT"});
}

// The lines come back without their leading "$", so a test can hand them straight to Uruchom
// again. The round trips depend on this.
Linie Wyjscie(const Shop& s) { return Dane(s.Read("WY.TXT")); }

// Line 7 of RAPORT.TXT: the lines read, the field, the line itself.
std::string LiniaBledu(const Shop& s) {
  // A report of fewer than seven lines gives an empty string, so a test fails on its comparison
  // and not on an index out of range.
  auto l = Dane(s.Report());
  return l.size() >= 7 ? l[6] : "";
}

// The search moves on by one character after each hit, so overlapping hits would count too.
int Wystapienia(const std::string& tekst, const std::string& wzor) {
  int n = 0;
  for (std::size_t p = tekst.find(wzor); p != std::string::npos; p = tekst.find(wzor, p + 1)) ++n;
  return n;
}

// How many sequences of the code the device received.
// (A sequence without confirmation goes out with its data in one piece.)
int Sekwencje(const Simulator& dev, const std::string& kod) {
  // A code alone on its line is followed by a newline, a code sent together with its data by a
  // space. One sequence can match only one of the two patterns, so the sum counts nothing twice.
  // The log covers every run since the device was attached, so counts add up over several
  // programs.
  const std::string w = dev.Exchanges();
  return Wystapienia(w, "> 1B " + kod + "\n") + Wystapienia(w, "> 1B " + kod + " ");
}

// Whether a sequence went out with these data bytes after its acknowledgement.
bool Wyslano(const Simulator& dev, const std::string& kod, const std::string& dane) {
  // The closing newline makes the data match to its end: a longer block that merely begins with
  // these bytes does not count. Sequences sent in one piece with their data never match here, as
  // no 06 stands between.
  return dev.Exchanges().find("> 1B " + kod + "\n< 06\n> " + dane + "\n") != std::string::npos;
}

std::string Spacje(std::size_t n) { return std::string(n, ' '); }
// Pads with spaces or cuts, so the result has exactly n characters: Tekst("www", 40) is www and 37
// spaces. The fixed-width name and text fields are refused at any other length.
std::string Tekst(const std::string& t, std::size_t n) { return (t + Spacje(n)).substr(0, n); }

// ---- tare containers

TEST(Pojemniki, ZapisanePrzeczytaneIZapisaneZPowrotem) {
  Shop s;
  auto& dev = Podlacz(s, {.typ = TypWagi});
  // A container name has exactly 19 characters. The first is padded from 10, the second fills the
  // field without padding.
  const std::string a = Tekst("Skrzynka 1", 19), b = "Kosz ze stali 20 kg";
  // Container 64 and weight 65535 are the upper ends of their ranges. The fourth field of the
  // second line shows that extra fields are ignored.
  ASSERT_EQ(Uruchom(s, "WrTares", {"2\t" + a + "\t1250", "64\t" + b + "\t65535\tdalsze pole"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdTares").status, 0) << s.Report();
  const Linie pierwsze = Wyjscie(s);
  // The walk covers containers 2 to 64, which makes 63 lines. Unlike blank footers, containers
  // never written are listed too, with a blank name and weight 0.
  ASSERT_EQ(pierwsze.size(), 63u);
  EXPECT_EQ(pierwsze[0], "02\t" + a + "\t1250");
  EXPECT_EQ(pierwsze[1], "03\t" + Spacje(19) + "\t0");
  EXPECT_EQ(pierwsze[62], "64\t" + b + "\t65535");
  // The weight low byte first: 1250 is E2h 04h.
  EXPECT_TRUE(Wyslano(dev, "FA", "02 53 6B 72 7A 79 6E 6B 61 20 31 20 20 20 20 20 20 20 20 20 E2 04")) << dev.Exchanges();
  // The output serves as input unchanged, so the padded number "02" and the blank names must be
  // accepted on writing.
  ASSERT_EQ(Uruchom(s, "WrTares", pierwsze).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdTares").status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), pierwsze);
  dev.Stop();
  // Writing the list back stores an entry for each of the 63 containers, blank ones included.
  EXPECT_EQ(dev.State().Lines("tares").size(), 63u);
}

TEST(Pojemniki, PojemnikiTowarowWTamIZPowrotem) {
  Shop s;
  auto& dev = Podlacz(s, {.typ = TypWagi});
  // Goods numbers are accepted with or without leading zeros; on reading they come back with five
  // digits and the container with two.
  ASSERT_EQ(Uruchom(s, "WrGoodsTares", {"5\t3", "00012\t64", "4000\t2"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdGoodsTares", {"5", "12", "40", "4000"}).status, 0) << s.Report();
  // Goods 40 was never given a container and reads as 00 rather than as an error.
  const Linie linie = {"00005\t03", "00012\t64", "00040\t00", "04000\t02"};
  EXPECT_EQ(Wyjscie(s), linie);
  ASSERT_EQ(Uruchom(s, "WrGoodsTares", linie).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdGoodsTares", {"5", "12", "40", "4000"}).status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), linie);
  dev.Stop();
  // Goods 40 was written back with container 0 and still has no entry: 0 stands for no container.
  EXPECT_EQ(dev.State().Lines("goods_tares"), (std::vector<std::string>{"5 3", "12 64", "4000 2"}));
}

TEST(Pojemniki, OdmowyUrzadzeniaKoncza) {
  // Each row names a program, its input, a device limit or fault, the expected exit status and the
  // number of sequences sent up to the failure. The count proves that nothing follows a refusal:
  // with goods 5, 5000 and 12, FD goes out twice and never for 12. In a script, esc=FB/29 hits the
  // 29th FB, which is container 30 because the walk starts at 2. The device's status 115 comes out
  // as 215.
  struct Przypadek {
    const char* opis;
    const char* program;
    Linie dane;
    std::string dodatki, skrypt;
    int wynik;
    const char* kod;  // the sequence and how often it went out
    int ile;
  } przypadki[] = {
      // FCh answers its status first: the program judges it.
      {"container 70 of a goods", "WrGoodsTares", {"5\t3", "12\t70", "40\t4"}, "", "", 215, "FC", 2},
      {"container 1", "WrTares", {"2\tAAAAAAAAAAAAAAAAAAA\t1", "1\tAAAAAAAAAAAAAAAAAAA\t1"}, "", "", 215, "FA", 2},
      {"a weight beyond", "WrTares", {"2\tAAAAAAAAAAAAAAAAAAA\t40000"}, "tare_max_weight 30000\n", "", 217, "FA", 1},
      {"a goods beyond", "RdGoodsTares", {"5", "5000", "12"}, "", "", 105, "FD", 2},
      {"container 30 refused", "RdTares", {}, "", "esc=FB/29 status 115\n", 215, "FB", 29},
      {"a time-out", "RdTares", {}, "", "esc=FB/3 silent\n", 64, "FB", 3},
      {"a time-out of FCh", "WrGoodsTares", {"5\t3", "12\t4"}, "", "esc=FC/2 silent\n", 64, "FC", 2},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.opis) + " " + p.program);
    Shop s;
    auto& dev = Podlacz(s, {.typ = TypWagi, .dodatki = p.dodatki, .skrypt = p.skrypt, .czas = 1});
    EXPECT_EQ(Uruchom(s, p.program, p.dane).status, p.wynik) << s.Report();
    dev.Stop();
    EXPECT_EQ(Sekwencje(dev, p.kod), p.ile) << dev.Exchanges();
    // Each container read before the failure has its line, and the failing one has none: a refusal
    // at the 29th sequence leaves 28 lines.
    if (std::string(p.program) == "RdTares") {
      EXPECT_EQ(Wyjscie(s).size(), static_cast<std::size_t>(p.ile - 1));
    }
  }
}

TEST(Pojemniki, InneUrzadzenie25BezCzytaniaWejscia) {
  // The input line is malformed and would give 11 if it were judged. Getting 25 instead shows that
  // the device type is checked first.
  for (const char* program : {"RdTares", "WrTares", "RdGoodsTares", "WrGoodsTares"}) {
    SCOPED_TRACE(program);
    Shop s;
    auto& dev = Podlacz(s, {.typ = TypKasy});
    EXPECT_EQ(Uruchom(s, program, {"zla linia"}).status, 25) << s.Report();
    dev.Stop();
    for (const char* kod : {"FA", "FB", "FC", "FD"}) EXPECT_EQ(Sekwencje(dev, kod), 0) << kod;
    // The report names no input line: none was read.
    EXPECT_EQ(LiniaBledu(s).find("zla linia"), std::string::npos) << s.Report();
  }
}

// ---- footers

std::string Stopka(const std::string& nr, const std::vector<std::string>& linie) {
  std::string l = nr;
  for (const auto& x : linie) l += "\t" + x;
  return l;
}

TEST(Stopki, ZAtrybutamiWTamIZPowrotem) {
  Shop s;
  auto& dev = Podlacz(s, {.typ = TypDrukarki});
  // With the first flag set only 20 characters of a line are sent. The second half of t1 is blank,
  // so the text still comes back whole.
  const std::string t1 = Tekst("Dziekujemy za zakupy", 20) + Spacje(20), t2 = Tekst("Zapraszamy ponownie", 40),
                    t4 = Tekst("www", 40);
  // The flags are given as Y, n, T, 0 and 1 to cover the spellings accepted. Reading always gives
  // back 1 or 0.
  const std::string wejscie =
      Stopka("3", {"Y", "0", t1, "n", "T", t2, "0", "0", Spacje(40), "1", "1", Tekst("Promocja", 20) + Spacje(20)});
  ASSERT_EQ(Uruchom(s, "WrFooters", {wejscie, Stopka("7", {"0", "0", t4, "0", "0", Spacje(40), "0", "0", Spacje(40),
                                                           "0", "0", Spacje(40)})})
                .status,
            0)
      << s.Report();
  // The output follows the order asked for, 7 before 3, and the blank footer 5 leaves no line.
  ASSERT_EQ(Uruchom(s, "RdFooters", {"7", "3", "5"}).status, 0) << s.Report();
  const Linie linie = {
      Stopka("007", {"0", "0", t4, "0", "0", Spacje(40), "0", "0", Spacje(40), "0", "0", Spacje(40)}),
      Stopka("003", {"1", "0", t1, "0", "1", t2, "0", "0", Spacje(40), "1", "1", Tekst("Promocja", 20) + Spacje(20)})};
  EXPECT_EQ(Wyjscie(s), linie);
  // Line 1 with A: 22 bytes, the line byte 04h and the first 20 characters;
  // line 2 with B: 42 bytes, 09h; line 4 with both: 0Fh.
  const std::string exch = dev.Exchanges();
  EXPECT_NE(exch.find("> 1B 2A\n< 06\n> 03 04 44 7A 69 65 6B 75 6A 65 6D 79 20 7A 61 20 7A 61 6B 75 70 79\n< 00\n"),
            std::string::npos)
      << exch;
  EXPECT_NE(exch.find("> 1B 2A\n< 06\n> 03 09 5A"), std::string::npos);
  EXPECT_NE(exch.find("> 1B 2A\n< 06\n> 03 0F 50"), std::string::npos);
  ASSERT_EQ(Uruchom(s, "WrFooters", linie).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdFooters", {"7", "3"}).status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), linie);
}

TEST(Stopki, PustaNieDajeLiniiSkasowanaTez) {
  Shop s;
  auto& dev = Podlacz(s, {.typ = TypDrukarki});
  ASSERT_EQ(Uruchom(s, "WrFooters", {Stopka("2", {"0", "0", Tekst("X", 40), "0", "0", Spacje(40), "0", "0", Spacje(40),
                                                  "0", "0", Spacje(40)})})
                .status,
            0);
  ASSERT_EQ(Uruchom(s, "RdFooters", {"1", "2"}).status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s).size(), 1u) << "footer 1 blank, no line";
  // Deleting has no sequence of its own: it writes four blank lines with 2Ah, as the end of this
  // test checks.
  ASSERT_EQ(Uruchom(s, "DelFooters", {"2"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdFooters", {"2"}).status, 0) << s.Report();
  EXPECT_TRUE(Wyjscie(s).empty());
  // Even with no data line to report, the output file carries its three "#" header lines.
  EXPECT_EQ(Dane(s.Read("WY.TXT"), '#').size(), 3u);
  dev.Stop();
  // The blank footer: each line its index and 40 spaces.
  std::string spacje;
  for (int i = 0; i < 40; ++i) spacje += " 20";
  for (const char* l : {"00", "01", "02", "03"})
    EXPECT_TRUE(Wyslano(dev, "2A", std::string("02 ") + l + spacje)) << l;
}

TEST(Stopki, PrzejsciaPoWszystkich) {
  // Footers 0 to 3; 1 and 3 used; 4 refused with 208: the end.
  const std::string sekcje = "[footers]\n4 0 \\sAAA" + Spacje(36) + "\\s\n13 1 B\n";
  Shop s;
  auto& dev = Podlacz(s, {.typ = TypDrukarki, .dodatki = "footer_count 4\n", .sekcje = sekcje});
  ASSERT_EQ(Uruchom(s, "RdAllFooters").status, 0) << s.Report();
  auto w = Wyjscie(s);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].substr(0, 12), "001\t0\t0\t AAA");
  EXPECT_EQ(w[1].substr(0, 4), "003\t");
  // Four footers of four lines make 16 requests, and the 17th is the refused first line of footer
  // 4. In a walk that refusal is the normal end, with exit status 0.
  EXPECT_EQ(Sekwencje(dev, "2B"), 4 * 4 + 1);
  ASSERT_EQ(Uruchom(s, "DelAllFooters").status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdAllFooters").status, 0) << s.Report();
  EXPECT_TRUE(Wyjscie(s).empty());
}

// The footer number travels as one byte. With all 256 footers accepted no refusal ever comes, so
// the walk has to stop by itself after FFh instead of wrapping to 0.
TEST(Stopki, UrzadzenieBezKoncaKonczySiePo255) {
  Shop s;
  auto& dev = Podlacz(s, {.typ = TypDrukarki, .dodatki = "footer_count 256\n"});
  ASSERT_EQ(Uruchom(s, "RdAllFooters").status, 0) << s.Report();
  dev.Stop();
  EXPECT_EQ(Sekwencje(dev, "2B"), 256 * 4);
  EXPECT_NE(dev.Exchanges().find("> 1B 2B\n< 06\n> FF 03\n"), std::string::npos);
}

TEST(Stopki, OdmowaDrugiejLiniiZostawiaPierwsza) {
  Shop s;
  auto& dev = Podlacz(s, {.typ = TypDrukarki, .skrypt = "esc=2A/2 status 2\n"});
  EXPECT_EQ(Uruchom(s, "WrFooters", {Stopka("2", {"0", "0", Tekst("nowa", 40), "0", "0", Tekst("druga", 40), "0", "0",
                                                  Spacje(40), "0", "0", Spacje(40)})})
                .status,
            102)
      << s.Report();
  dev.Stop();
  EXPECT_EQ(Sekwencje(dev, "2A"), 2);
  EXPECT_EQ(dev.State().Lines("footers").at(0), "8 0 nowa" + std::string(35, ' ') + "\\s");
}

TEST(Stopki, OdmowyIAwarieKoncza) {
  struct Przypadek {
    const char* opis;
    const char* program;
    Linie dane;
    std::string skrypt;
    int wynik;
    const char* kod;
    int ile;
  } przypadki[] = {
      {"208 of a listed footer", "RdFooters", {"1", "12", "2"}, "", 208, "2B", 5},
      {"208 of a listed footer", "DelFooters", {"1", "12", "2"}, "", 208, "2A", 5},
      {"105 of a listed goods", "DelFooterLinks", {"1", "101", "2"}, "", 105, "1E", 2},
      {"another refusal ends the walk", "RdAllFooters", {}, "esc=2B/6 status 2\n", 102, "2B", 6},
      {"another refusal ends the walk", "DelAllFooterLinks", {}, "esc=1E/3 status 2\n", 102, "1E", 3},
      {"a time-out ends the walk", "RdAllFooterLinks", {}, "esc=1F/3 silent\n", 64, "1F", 3},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.opis) + " " + p.program);
    Shop s;
    auto& dev = Podlacz(s, {.typ = TypDrukarki, .skrypt = p.skrypt, .czas = 1});
    EXPECT_EQ(Uruchom(s, p.program, p.dane).status, p.wynik) << s.Report();
    dev.Stop();
    EXPECT_EQ(Sekwencje(dev, p.kod), p.ile) << dev.Exchanges();
    // The silence falls on goods 3, so the links of goods 1 and 2 are already written.
    if (std::string(p.program) == "RdAllFooterLinks") {
      EXPECT_EQ(Wyjscie(s), (Linie{"0001\t000", "0002\t000"}));
    }
  }
}

// ---- goods-footer links

TEST(WiazaniaStopek, WTamIZPowrotemIPrzejscia) {
  Shop s;
  // Limits the goods to 1 to 5, so a full walk is short and goods 6 is the first one refused.
  auto& dev = Podlacz(s, {.typ = TypDrukarki, .dodatki = "footer_plu_max 5\n"});
  ASSERT_EQ(Uruchom(s, "WrFooterLinks", {"2\t7", "00004\t255"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdFooterLinks", {"4", "1", "2"}).status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), (Linie{"0004\t255", "0001\t000", "0002\t007"}));
  ASSERT_EQ(Uruchom(s, "RdAllFooterLinks").status, 0) << s.Report();
  const Linie wszystkie = {"0001\t000", "0002\t007", "0003\t000", "0004\t255", "0005\t000"};
  EXPECT_EQ(Wyjscie(s), wszystkie);
  // Three requests come from the listed goods and six from the walk: five goods and the refused
  // sixth.
  EXPECT_EQ(Sekwencje(dev, "1F"), 3 + 6);
  ASSERT_EQ(Uruchom(s, "WrFooterLinks", wszystkie).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdAllFooterLinks").status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), wszystkie);
  ASSERT_EQ(Uruchom(s, "DelFooterLinks", {"4"}).status, 0) << s.Report();
  // The deleted link of goods 4 reads as 000 and its line is kept, although goods 6 then ends the
  // program with 105.
  ASSERT_EQ(Uruchom(s, "RdFooterLinks", {"4", "6"}).status, 105) << s.Report();
  EXPECT_EQ(Wyjscie(s), (Linie{"0004\t000"}));
  // Puts a fresh link in place so that the following deletion of all links has one more to clear.
  ASSERT_EQ(Uruchom(s, "WrFooterLinks", {"3\t9"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "DelAllFooterLinks").status, 0) << s.Report();
  dev.Stop();
  auto stan = dev.State();
  for (const auto& l : stan.Lines("footer_links")) EXPECT_TRUE(l.empty()) << l;
  // Goods number low byte first, then the footer: goods 4 is 04 00 and footer 255 is FF.
  EXPECT_TRUE(Wyslano(dev, "1E", "04 00 FF"));
}

// ---- automatic discounts

// Every field a value of its own, so that a wrong place or byte order shows.
const std::string Promocja7 =
    "07\tPromocja zimowa 18\t1\t2\t3\t4\t250\t4660\t305419896\t1\t65536\t16777216\t4294967295\t7\t1\t0\t1\t0\t0\t1\t1\t0"
    "\t12\t1f\tab\t00\tff\t7e";

TEST(Promocje, WTamIZPowrotem) {
  Shop s;
  auto& dev = Podlacz(s, {});
  // Slot 9 mixes the flag spellings Y, T, n, N, y, t, 0 and 1 and gives its hex bytes as single
  // digits. They come back as 1 or 0 and as two digits.
  const std::string p9 =
      "9\tDruga promocja    \t9\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\tY\tT\tn\tN\t1\t0\ty\tt\t0\t1\t2\t3\t4\t5";
  // The record is 01 for writing, the slot, the numbers low byte first, a flag byte, six hex bytes
  // and the name last, although the name is field 2 of the line. The eight flags share one byte,
  // the first in the lowest bit: 1 0 1 0 0 1 1 0 gives 1 + 4 + 32 + 64 = 101, which is 65h.
  ASSERT_EQ(Uruchom(s, "WrPromos", {Promocja7, p9}).status, 0) << s.Report();
  // The record of slot 7 as it went out.
  EXPECT_TRUE(Wyslano(dev, "D4",
                      "01 07 01 02 03 04 FA 34 12 78 56 34 12 01 00 00 00 00 00 01 00 00 00 00 01 FF FF FF FF 07 00 00 "
                      "00 65 12 1F AB 00 FF 7E 50 72 6F 6D 6F 63 6A 61 20 7A 69 6D 6F 77 61 20 31 38"))
      << dev.Exchanges();
  ASSERT_EQ(Uruchom(s, "RdPromos").status, 0) << s.Report();
  const Linie linie = {
      Promocja7,
      "09\tDruga promocja    \t9\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t1\t1\t0\t0\t1\t0\t1\t1\t00\t01\t02\t03\t04\t05"};
  EXPECT_EQ(Wyjscie(s), linie);
  // Slots 1 to 20, then 21 refused with D401h: the end.
  EXPECT_EQ(Sekwencje(dev, "D4"), 2 + 21);
  ASSERT_EQ(Uruchom(s, "WrPromos", linie).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdPromos").status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), linie);
  // Only the slot number is used; the field after it is ignored. Clearing a slot makes it vanish
  // from the output, since unused slots give no line.
  ASSERT_EQ(Uruchom(s, "DelPromos", {"7\tdalej"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdPromos").status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), (Linie{linie[1]}));
  dev.Stop();
  // Comparing the list with its own first entry is a check that exactly one promotion is left.
  EXPECT_EQ(dev.State().Lines("promos"), (std::vector<std::string>{dev.State().Lines("promos").at(0)}));
  EXPECT_EQ(dev.State().Lines("promos").at(0).substr(0, 5), "9 09 ");
}

TEST(Promocje, PustaTablicaIZeroWNazwie) {
  {
    Shop s;
    auto& dev = Podlacz(s, {.dodatki = "promo_slots 0\n"});
    ASSERT_EQ(Uruchom(s, "RdPromos").status, 0) << s.Report();
    dev.Stop();
    EXPECT_TRUE(Wyjscie(s).empty());
    EXPECT_EQ(Dane(s.Read("WY.TXT"), '#').size(), 3u);
    // Slot 1 is already refused, so one request is enough to find the table empty, and the program
    // still ends with 0.
    EXPECT_EQ(Sekwencje(dev, "D4"), 1);
  }
  Shop s;
  // Slot 3: the name "AB", a zero byte, "CD" and 14 zero bytes.
  std::string rekord = "01";
  // A record has 56 bytes: 38 of numbers, flags and hex values, then 18 of name. The loops fill
  // bytes 2 to 38 and 44 to 56 around the five bytes of the name that matter.
  for (int i = 2; i <= 38; ++i) rekord += " 00";
  rekord += " 41 42 00 43 44";
  for (int i = 44; i <= 56; ++i) rekord += " 00";
  auto& dev = Podlacz(s, {.sekcje = "[promos]\n3 " + rekord + "\n"});
  ASSERT_EQ(Uruchom(s, "RdPromos").status, 0) << s.Report();
  dev.Stop();
  // Zero bytes are dropped from the name wherever they stand, not only at its end, so AB and CD
  // join and no padding is added.
  EXPECT_EQ(Wyjscie(s), (Linie{"03\tABCD\t1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t00\t00\t00\t00\t00\t00"}));
}

// Slots count from 1 and travel as one byte, so 255 requests is the most a walk can make. The last
// one must ask for FFh.
TEST(Promocje, UrzadzenieBezKoncaKonczySiePo255) {
  Shop s;
  auto& dev = Podlacz(s, {.dodatki = "promo_slots 255\n"});
  ASSERT_EQ(Uruchom(s, "RdPromos").status, 0) << s.Report();
  dev.Stop();
  EXPECT_EQ(Sekwencje(dev, "D4"), 255);
  EXPECT_NE(dev.Exchanges().find("> 1B D4\n< 06\n> 02 FF\n"), std::string::npos);
}

// The second write is refused with an extended error. The third line must not be sent, and the
// report has to show both the code and its text.
TEST(Promocje, OdmowaRozszerzonaPrzyZapisie) {
  Shop s;
  auto& dev = Podlacz(s, {.skrypt = "esc=D4/2 exterr D40A\n"});
  RunResult r = Uruchom(s, "WrPromos", {Promocja7, Promocja7, Promocja7});
  dev.Stop();
  EXPECT_EQ(r.status, 234) << s.Report();
  EXPECT_NE(s.Report().find("D40A (bledna zawartosc NAZWA)"), std::string::npos) << s.Report();
  EXPECT_EQ(Sekwencje(dev, "D4"), 2);
}

// Only D401h marks the end of the slots. Any other extended error while reading, such as D402h
// here, ends the program with 234.
TEST(Promocje, OdmowaPrzyOdczycieKonczy) {
  Shop s;
  auto& dev = Podlacz(s, {.skrypt = "esc=D4/3 exterr D402\n", .czas = 1});
  EXPECT_EQ(Uruchom(s, "RdPromos").status, 234) << s.Report();
  dev.Stop();
  EXPECT_EQ(Sekwencje(dev, "D4"), 3);
}

// ---- units of measure

std::string Jednostki() {
  // Presets units 1 to 16 with names of four characters, so that unit 3 reads as "j3  " where a
  // test has not overwritten it.
  std::string j = "[units]\n";
  for (int n = 1; n <= 16; ++n) j += std::to_string(n) + " " + Tekst("j" + std::to_string(n), 4) + "\n";
  return j;
}

TEST(Jednostki, ESCKasaISprawdzarkaWTamIZPowrotem) {
  // The till and the checker keep the same table behind different sequences: C4h and C5h for the
  // till, 05h and 06h for the checker.
  for (int typ : {TypKasy, TypSprawdzarki}) {
    SCOPED_TRACE(typ);
    const bool spr = typ == TypSprawdzarki;
    const std::string rd = spr ? "RdCheckerUnits" : "RdUnits", wr = spr ? "WrCheckerUnits" : "WrUnits";
    Shop s;
    auto& dev = Podlacz(s, {.typ = typ});
    ASSERT_EQ(Uruchom(s, wr, {"1\tszt.", "16\t  kg\tdalej", "2\t    "}).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, rd).status, 0) << s.Report();
    auto w = Wyjscie(s);
    ASSERT_EQ(w.size(), 16u);
    EXPECT_EQ(w[0], "01\tszt.");
    EXPECT_EQ(w[1], "02\t    ");
    // A unit never written reads as four spaces, just like unit 2, which was written blank.
    EXPECT_EQ(w[9], "10\t    ");
    EXPECT_EQ(w[15], "16\t  kg");
    ASSERT_EQ(Uruchom(s, wr, w).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, rd).status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s), w);
    dev.Stop();
    // One sequence reads the whole table, so two runs make two. Writing takes one sequence for
    // each unit: 3 in the first run and 16 in the second.
    EXPECT_EQ(Sekwencje(dev, spr ? "06" : "C5"), 2);
    EXPECT_EQ(Sekwencje(dev, spr ? "05" : "C4"), 3 + 16);
    // The till acknowledges the code before the data follow. The checker gets both in one piece,
    // so Wyslano cannot find it and the raw log is searched. Unit 16 is the leading 10h.
    if (!spr) EXPECT_TRUE(Wyslano(dev, "C4", "10 20 20 6B 67"));
    else EXPECT_NE(dev.Exchanges().find("> 1B 05 10 20 20 6B 67\n"), std::string::npos) << dev.Exchanges();
  }
}

TEST(Jednostki, ZeroWNazwieESCSkraca) {
  Shop s;
  auto& dev = Podlacz(s, {.sekcje = "[units]\n3 k\\x00g\\s\n"});
  ASSERT_EQ(Uruchom(s, "RdUnits").status, 0) << s.Report();
  dev.Stop();
  // The stored name is k, a zero byte, g and a space. The zero byte is dropped, which leaves three
  // characters.
  EXPECT_EQ(Wyjscie(s).at(2), "03\tkg ");
}

TEST(Jednostki, STXWTamIZPowrotem) {
  Shop s;
  // The device has 16 names preset but admits only 12 units, so the walk has to end on the refusal
  // of unit 13.
  auto& dev = Podlacz(s, {.stx = true, .dodatki = "stx_units 12\n", .sekcje = Jednostki()});
  ASSERT_EQ(Uruchom(s, "WrUnits", {"1\tszt.", "12\t  kg", "2\t    "}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdUnits").status, 0) << s.Report();
  auto w = Wyjscie(s);
  ASSERT_EQ(w.size(), 12u);
  // Under TervoSTX the unit number is written without a leading zero, unlike the "01" of TervoESC.
  EXPECT_EQ(w[0], "1\tszt.");
  EXPECT_EQ(w[1], "2\t    ");
  EXPECT_EQ(w[2], "3\tj3  ");
  EXPECT_EQ(w[11], "12\t  kg");
  ASSERT_EQ(Uruchom(s, "WrUnits", w).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdUnits").status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), w);
  dev.Stop();
  // Each of the two reading runs asks for 12 units and once more for the refused 13th.
  EXPECT_EQ(Wystapienia(dev.TranscriptText(), " stx YUR"), 2 * 13);
}

TEST(Jednostki, STXKoniecIBledneOdpowiedzi) {
  // Refusal 111 is the normal end of the walk, even at unit 1. A reply whose G or H is missing or
  // does not fit gives 23, and another refusal code gives 236. In each failing row the lines
  // written are one fewer than the requests made, as the failing reply leaves none.
  struct Przypadek {
    const char* opis;
    std::string dodatki, skrypt;
    int wynik;
    std::size_t linii;
    int zadan;
  } przypadki[] = {
      {"111 at unit 1", "stx_units 0\n", "", 0, 0, 1},
      {"a device without an end", "stx_units 255\n", "", 0, 255, 255},
      {"another G", "", "stx=YUR/3 set-field G 4\n", 23, 2, 3},
      {"no G", "", "stx=YUR/2 drop-field G\n", 23, 1, 2},
      {"a five-character H", "", "stx=YUR/2 set-field H ABCDE\n", 23, 1, 2},
      {"no H", "", "stx=YUR/1 drop-field H\n", 23, 0, 1},
      {"another refusal", "", "stx=YUR/4 refuse 7 G\n", 236, 3, 4},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    Shop s;
    auto& dev = Podlacz(s, {.stx = true, .dodatki = p.dodatki, .sekcje = Jednostki(), .skrypt = p.skrypt});
    EXPECT_EQ(Uruchom(s, "RdUnits").status, p.wynik) << s.Report();
    dev.Stop();
    EXPECT_EQ(Wyjscie(s).size(), p.linii);
    // The header lines are written also when the walk fails, even at its first request.
    EXPECT_EQ(Dane(s.Read("WY.TXT"), '#').size(), 3u);
    EXPECT_EQ(Wystapienia(dev.TranscriptText(), " stx YUR"), p.zadan);
  }
}

TEST(Jednostki, ODmowaJednostkiPrzyZapisie) {
  for (bool stx : {false, true}) {
    SCOPED_TRACE(stx);
    Shop s;
    auto& dev = Podlacz(s, {.stx = stx});
    // When writing, an unknown unit is an error under both protocols, with a status of its own for
    // each. Unit 3 is stored before it and unit 4 is never sent.
    EXPECT_EQ(Uruchom(s, "WrUnits", {"3\tszt.", "17\tszt.", "4\tszt."}).status, stx ? 111 : 211) << s.Report();
    dev.Stop();
    EXPECT_EQ(dev.State().Lines("units"), (std::vector<std::string>{"3 szt."}));
  }
}

// ---- device texts: TAB, CR, LF, NUL become spaces; a NUL is dropped where
// the name may come back shorter

TEST(TekstyUrzadzenia, ZnakiSterujaceJakoSpacje) {
  // The tare, footer and TervoSTX names keep their width, so each control character turns into one
  // space. The promotion and TervoESC unit names lose the zero byte and come out one character
  // shorter.
  struct Przypadek {
    const char* opis;
    const char* program;
    int typ;
    bool stx;
    std::string sekcje;
    std::size_t linia;    // the output line
    std::string poczatek;  // how it begins
  } przypadki[] = {
      {"a tare name", "RdTares", TypWagi, false, "[tares]\n2 7 A\\tB\\x00C\\rD\\nE\n", 0,
       "02\tA B C D E" + Spacje(10) + "\t7"},
      {"a footer text", "RdAllFooters", TypDrukarki, false, "[footers]\n0 0 X\\tY\\x00Z\\r\n", 0,
       "000\t0\t0\tX Y Z " + Spacje(34) + "\t0\t0\t"},
      {"a promotion name", "RdPromos", TypKasy, false,
       "[promos]\n1 01" + [] {
         // Bytes 2 to 38 are zero, then come the 18 bytes of the name. Tab, CR and LF turn into
         // spaces and the zero byte goes, so 17 characters remain: A BC, two spaces, D and ten
         // spaces.
         std::string r;
         for (int i = 2; i <= 38; ++i) r += " 00";
         return r + " 41 09 42 00 43 0D 0A 44 20 20 20 20 20 20 20 20 20 20";
       }() + "\n",
       0, "01\tA BC  D" + Spacje(10) + "\t1\t"},
      {"a TervoSTX unit name", "RdUnits", TypKasy, true, "[units]\n1 a\\tb\n", 0, "1\ta b "},
      {"a TervoESC unit name", "RdUnits", TypKasy, false, "[units]\n1 a\\tb\\x00\n", 0, "01\ta b\t"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    Shop s;
    // Both limits are set for every row, so that each walk ends after its first footer or TervoSTX
    // unit.
    auto& dev = Podlacz(s, {.typ = p.typ, .stx = p.stx, .dodatki = "footer_count 1\nstx_units 1\n", .sekcje = p.sekcje});
    ASSERT_EQ(Uruchom(s, p.program).status, 0) << s.Report();
    dev.Stop();
    auto w = Wyjscie(s);
    ASSERT_GT(w.size(), p.linia);
    // The added tab lets an expected beginning end in a tab even when the name is the last field.
    // This proves that the name stops there and has no padding after it.
    EXPECT_EQ((w[p.linia] + "\t").substr(0, p.poczatek.size()), p.poczatek);
  }
}

// ---- bad input lines: error 11, nothing sent for the line, the lines before done

TEST(ZleLinieTar, JednaTablica) {
  const std::string n19 = Tekst("Pojemnik", 19), t40 = Spacje(40);
  auto stopka = [&](const std::string& b1, const std::string& t3) {
    return Stopka("4", {"0", b1, Tekst("tekst", 40), "0", "0", t40, "0", "0", t3, "0", "0", t40});
  };
  // Field k of the promotion replaced.
  auto promocja = [](int k, const std::string& v) {
    // Fields count from 1, and k must lie within 1 to 28. Each step moves a just past the next
    // tab: for k = 2 it stops at 3, behind "07\t". Beyond the last tab, find gives npos and adding
    // 1 wraps to 0, the start of the line.
    std::string l = Promocja7;
    std::size_t a = 0;
    for (int i = 1; i < k; ++i) a = l.find('\t', a) + 1;
    std::size_t e = l.find('\t', a);
    // Field 28 has no tab after it, so the replacement then runs to the end of the line.
    return l.replace(a, e == std::string::npos ? std::string::npos : e - a, v);
  };
  // A line of 4,071 characters whose last field has 4,000.
  std::string DlugiHex = "1\t" + std::string(18, 'x');
  // A plain 0 is valid in each of the fields 3 to 27, whether number, flag or hex, so only the
  // overlong field 28 can be refused.
  for (int k = 3; k <= 27; ++k) DlugiHex += "\t0";
  DlugiHex += "\t" + std::string(4000, '1');
  struct Przypadek {
    const char* opis;
    const char* program;
    int typ;
    bool stx;
    Linie dane;
    int wynik;
    std::string raport;  // line 7 of RAPORT.TXT: lines read, field (empty: not checked)
    const char* kod;     // the sequences (or STX requests) of the good lines
    int ile;
  } przypadki[] = {
      {"a tare name of 18", "WrTares", TypWagi, false, {"2\t" + n19 + "\t1", "3\t" + n19.substr(1) + "\t1"}, 11, "5\t2",
       "FA", 1},
      {"a tare name of 20", "WrTares", TypWagi, false, {"3\t" + n19 + " \t1"}, 11, "4\t2", "FA", 0},
      {"container 256", "WrTares", TypWagi, false, {"256\t" + n19 + "\t1"}, 11, "4\t1", "FA", 0},
      {"weight 65536", "WrTares", TypWagi, false, {"2\t" + n19 + "\t65536"}, 11, "4\t3", "FA", 0},
      {"container 256 of a goods", "WrGoodsTares", TypWagi, false, {"5\t2", "5\t256"}, 11, "5\t2", "FC", 1},
      {"PLU 65536", "RdGoodsTares", TypWagi, false, {"65536"}, 11, "4\t1", "FD", 0},
      {"a footer text of 39", "WrFooters", TypDrukarki, false, {stopka("0", t40), stopka("0", Spacje(39))}, 11,
       "5\t10", "2A", 4},
      {"flag 2", "WrFooters", TypDrukarki, false, {stopka("2", t40)}, 11, "4\t3", "2A", 0},
      {"footer 256", "RdFooters", TypDrukarki, false, {"1", "256"}, 11, "5\t1", "2B", 4},
      {"a link's PLU 65536", "WrFooterLinks", TypDrukarki, false, {"65536\t1"}, 11, "4\t1", "1E", 0},
      {"a promotion name of 17", "WrPromos", TypKasy, false, {Promocja7, promocja(2, std::string(17, 'x'))}, 11,
       "5\t2", "D4", 1},
      {"a promotion name of 19", "WrPromos", TypKasy, false, {promocja(2, std::string(19, 'x'))}, 11, "4\t2", "D4", 0},
      {"byte 256", "WrPromos", TypKasy, false, {promocja(5, "256")}, 11, "4\t5", "D4", 0},
      {"word 65536", "WrPromos", TypKasy, false, {promocja(8, "65536")}, 11, "4\t8", "D4", 0},
      {"long 2^32", "WrPromos", TypKasy, false, {promocja(12, "4294967296")}, 11, "4\t12", "D4", 0},
      {"flag X", "WrPromos", TypKasy, false, {promocja(18, "X")}, 11, "4\t18", "D4", 0},
      {"hex 100", "WrPromos", TypKasy, false, {promocja(23, "100")}, 11, "4\t23", "D4", 0},
      {"hex $1F", "WrPromos", TypKasy, false, {promocja(24, "$1F")}, 11, "4\t24", "D4", 0},
      {"hex 1Fh", "WrPromos", TypKasy, false, {promocja(25, "1Fh")}, 11, "4\t25", "D4", 0},
      {"hex of 4,000 characters", "WrPromos", TypKasy, false, {DlugiHex}, 11, "4\t28", "D4",
       0},
      {"no field 28", "WrPromos", TypKasy, false, {Promocja7.substr(0, Promocja7.rfind('\t'))}, 11, "4\t28", "D4", 0},
      {"slot 256 to clear", "DelPromos", TypKasy, false, {"1", "256"}, 11, "5\t1", "D4", 1},
      {"a unit name of 4 spaces", "WrUnits", TypKasy, false, {"1\tszt.", "2\t    "}, 0, "", "C4", 2},
      {"a unit name of 3", "WrUnits", TypKasy, false, {"1\tszt.", "2\tkg"}, 11, "5\t2", "C4", 1},
      {"a unit name of 3", "WrCheckerUnits", TypSprawdzarki, false, {"2\tkg"}, 11, "4\t2", "05", 0},
      {"unit 256", "WrUnits", TypKasy, true, {"1\tszt.", "256\tszt."}, 11, "5\t1", "stx YUW", 1},
      {"an STX name with 1Dh", "WrUnits", TypKasy, true, {"1\tszt.", "2\tk\x1Dg "}, 11, "5\t2", "stx YUW", 1},
      {"a malformed line", "WrGoodsTares", TypWagi, false, {"5\t2", "!6\t2", "7\t2"}, 11, "", "FC", 1},
      {"no data line", "WrPromos", TypKasy, false, {}, 10, "", "D4", 0},
      {"no data line", "RdFooterLinks", TypDrukarki, false, {}, 10, "", "1F", 0},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.opis) + " " + p.program);
    Shop s;
    auto& dev = Podlacz(s, {.typ = p.typ, .stx = p.stx});
    EXPECT_EQ(Uruchom(s, p.program, p.dane).status, p.wynik) << s.Report();
    dev.Stop();
    if (!p.raport.empty()) {
      // The tab after the expected text keeps field 1 from matching field 10 or another number
      // that begins with the same digit.
      EXPECT_EQ(LiniaBledu(s).substr(0, p.raport.size() + 1), p.raport + "\t") << s.Report();
    }
    const std::string kod = p.kod;
    // TervoSTX requests do not show up as escape codes, so their rows carry the text to look for
    // in the transcript.
    const int ile = kod.rfind("stx ", 0) == 0 ? Wystapienia(dev.TranscriptText(), kod + "\n") : Sekwencje(dev, kod);
    EXPECT_EQ(ile, p.ile) << dev.Exchanges();
  }
}

// ---- TervoESC only: 238 under TervoSTX, nothing sent

TEST(TaryTylkoTervoESC, PodTervoSTX238NicNieWyslano) {
  // RdUnits and WrUnits are not in this list because they work under both protocols; the checker's
  // unit programs are.
  for (const char* program : {"RdTares", "WrTares", "RdGoodsTares", "WrGoodsTares", "WrFooters", "RdFooters",
                              "DelFooters", "RdAllFooters", "DelAllFooters", "WrFooterLinks", "RdFooterLinks",
                              "DelFooterLinks", "RdAllFooterLinks", "DelAllFooterLinks", "RdPromos", "WrPromos",
                              "DelPromos", "RdCheckerUnits", "WrCheckerUnits"}) {
    SCOPED_TRACE(program);
    Shop s;
    auto& dev = Podlacz(s, {.stx = true});
    // A lone 5 is too short a line for several of these programs, for instance WrGoodsTares, yet
    // the result is 238 and not 11. The protocol is therefore judged before the data.
    EXPECT_EQ(Uruchom(s, program, {"5"}).status, 238) << s.Report();
    dev.Stop();
    // The device's log must show no exchange at all, so the refusal comes without any traffic.
    EXPECT_EQ(Wystapienia(dev.TranscriptText(), "# exchange"), 0) << dev.TranscriptText();
  }
}

// ---- over the pseudo-terminal

TEST(TaryPrzezPty, JedenProgramKazdegoRodzaju) {
  {
    Shop s;
    auto& dev = Podlacz(s, {.typ = TypWagi, .pty = true});
    // The state checked at the end of this block must hold this one link. The reading run in
    // between leaves it untouched.
    ASSERT_EQ(Uruchom(s, "WrGoodsTares", {"5\t9"}).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "RdTares").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s).size(), 63u);
    dev.Stop();
    EXPECT_EQ(dev.State().Lines("goods_tares"), (std::vector<std::string>{"5 9"}));
  }
  {
    Shop s;
    // Three goods keep the walk over the links short; the refusal of the fourth ends it.
    auto& dev = Podlacz(s, {.typ = TypDrukarki, .dodatki = "footer_plu_max 3\n", .pty = true});
    ASSERT_EQ(Uruchom(s, "WrFooterLinks", {"2\t7"}).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "RdAllFooterLinks").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s), (Linie{"0001\t000", "0002\t007", "0003\t000"}));
    dev.Stop();
  }
  {
    Shop s;
    auto& dev = Podlacz(s, {.pty = true});
    ASSERT_EQ(Uruchom(s, "WrPromos", {Promocja7}).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "RdPromos").status, 0) << s.Report();
    // Promocja7 has a different value in nearly every number field, so equality shows that no byte
    // is lost or moved on this path either.
    EXPECT_EQ(Wyjscie(s), (Linie{Promocja7}));
    ASSERT_EQ(Uruchom(s, "RdUnits").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s).size(), 16u);
    dev.Stop();
  }
}

}  // namespace
