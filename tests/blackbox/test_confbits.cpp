// The configuration bits, the special configuration byte, the limit
// amounts, the drawer maximum, item locks and lock bytes against simulated
// registers over a pseudo-terminal and TCP/IP, in both protocols: round
// trips with the device's state checked, the exact requests, bad input
// lines and the device's faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks.h"
#include "harness.h"
#include "reports_shop.h"
#include "sales_shop.h"
#include "wymiany.h"

namespace {

using sales_shop::Dane;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::Simulator;
using wymiany::LiniaBledu;
using wymiany::OdPc;
using wymiany::Wymiany;

// The three fixture builders differ in type and version: 116 version 2 here, 117 with a version
// chosen by the caller next, and TervoSTX last. Extra profile text in d goes to the simulator with
// the fixture, so a test can preset registers or limits in the same string.
std::string Polska(const std::string& d = "") { return sales_shop::RejestrESC(116, 2, d); }
std::string Wegierska(int wersja, const std::string& d = "") { return sales_shop::RejestrESC(117, wersja, d); }
std::string STX(const std::string& d = "") { return sales_shop::RejestrSTX(d); }

// Over the pseudo-terminal the link setting follows from the fixture text: "protocols stx" selects
// STX0, and without it MUX0 is used. A fixture that lists stx after another protocol would not
// match this search. The TCP branch returns earlier and leaves the choice to PodlaczPrzezTCP.
Simulator& Podlacz(Shop& s, bool tcp, const std::string& fixture, const std::string& skrypt = "") {
  if (tcp) return sales_shop::PodlaczPrzezTCP(s, fixture, skrypt);
  const bool stx = fixture.find("protocols stx") != std::string::npos;
  return s.Attach("1", stx ? "COM1:9600:STX0:0" : "COM1:9600:MUX0:0", {.fixtureText = fixture, .script = skrypt}, 1);
}

RunResult Uruchom(Shop& s, const std::string& program, const std::vector<std::string>& dane = {}) {
  s.WriteInput("WE.TXT", "1", dane);
  return s.Run(program, {"WE.TXT", "WY.TXT"});
}

// A missing output file gives an empty vector rather than a failure, so tests of failing readers
// can compare with an empty list whether or not the program created WY.TXT.
std::vector<std::string> Wyjscie(const Shop& s) { return s.Exists("WY.TXT") ? Dane(s.Read("WY.TXT")) : std::vector<std::string>{}; }

// The 24 lines of a group from a pattern of 24 characters.
std::vector<std::string> LinieBitow(const std::string& bity, int od = 1) {
  // Line i carries bit number od + i, padded to three digits, then a tab and the pattern
  // character. With od = 1, "10..." gives "001\t1" and "002\t0", the format the readers write, so
  // the same lines serve as input and as expected output.
  std::vector<std::string> w;
  for (std::size_t i = 0; i < bity.size(); ++i) {
    char t[16];
    std::snprintf(t, sizeof t, "%03d\t%c", od + static_cast<int>(i), bity[i]);
    w.push_back(t);
  }
  return w;
}

// GS separates fields and RS separates sub-fields in the expected requests. Keeping them as
// constants also stops a hex escape from swallowing the next characters: written inline, "\x1DA12"
// would be read as one long escape, because A, 1 and 2 are hex digits.
constexpr const char* GS = "\x1D";
constexpr const char* RS = "\x1E";

// ---- Group round trips ------------------------------------------------------------------

TEST(BityKonfiguracji, GrupyTamIZPowrotem) {
  // Bits 1, 3, 4, 23 and 24 are set, so both ends of the 24-bit group are covered. Over TervoESC
  // this packs to 0D 00 C0: 1 + 4 + 8 = 0D in the first byte and 40 + 80 = C0 in the third.
  const std::string wzor = "101100000000000000000011";
  for (bool stx : {false, true})
    for (bool tcp : {false, true}) {
      SCOPED_TRACE(std::string(stx ? "STX" : "ESC") + (tcp ? " TCP" : " pty"));
      Shop s;
      auto& d = Podlacz(s, tcp, stx ? STX() : Polska());
      for (int g : {0, 2, 3}) {
        std::string bity = wzor;
        bity[static_cast<std::size_t>(g)] = '1';
        // The writer and reader of a group run as separate programs, so the values compared below
        // must have come back from the simulator and not from memory. ASSERT stops here on a
        // failed write, since the read that follows would then prove nothing.
        ASSERT_EQ(Uruchom(s, "WrConfGroup" + std::to_string(g), LinieBitow(bity)).status, 0) << s.Report();
        ASSERT_EQ(Uruchom(s, "RdConfGroup" + std::to_string(g)).status, 0) << s.Report();
        EXPECT_EQ(Wyjscie(s), LinieBitow(bity)) << g;
      }
      // Group 1 has no reader: its state tells.
      ASSERT_EQ(Uruchom(s, "WrConfGroup1", {"001\t1", "002\t0", "003\t1"}).status, 0) << s.Report();
      d.Stop();
      const auto st = d.State();
      if (stx) {
        // Group 0 is kept in f21 and group 1 in f22. Three input lines were given for group 1, and
        // the bits without a line end up as 0.
        EXPECT_EQ(st.Get("f22", "", "conf_stx"), "101000000000000000000000");
        EXPECT_EQ(st.Get("f21", "", "conf_stx"), "101100000000000000000011");
      } else {
        const auto* l = st.FindLines("confbytes");
        ASSERT_NE(l, nullptr);
        // The first number is the group and the other three are its bytes, lowest bits first.
        // Group 1 with bits 1 and 3 set is 1 + 4 = 05.
        EXPECT_NE(std::find(l->begin(), l->end(), "01 05 00 00"), l->end()) << st.Text();
        EXPECT_NE(std::find(l->begin(), l->end(), "00 0D 00 C0"), l->end()) << st.Text();
      }
    }
}

// Lines may come in any order, with or without leading zeros, and letters stand for values. From
// FF 00 00, bit 1 with N clears the lowest bit (FE), bit 9 with t sets the lowest bit of the
// second byte (01) and bit 24 with Y sets the top bit of the third (80). Bits 2 to 8 have no line
// and must keep their old 1.
TEST(BityKonfiguracji, ESCPrzyjmujeDowolnaKolejnoscIY) {
  Shop s;
  auto& d = Podlacz(s, true, Polska("[confbytes]\n02 FF 00 00\n"));
  ASSERT_EQ(Uruchom(s, "WrConfGroup2", {"024\tY", "1\tN", "9\tt"}).status, 0) << s.Report();
  d.Stop();
  const auto st = d.State();
  const auto* l = st.FindLines("confbytes");
  ASSERT_NE(l, nullptr);
  EXPECT_NE(std::find(l->begin(), l->end(), "02 FE 01 80"), l->end()) << st.Text();
}

// ---- Exact requests ----------------------------------------------------------------------

TEST(BityKonfiguracji, ZadaniaYXW) {
  // One run per case: the input lines and the complete list of "YXW" requests they must produce,
  // in order. An additional request fails the case just as a wrong one does.
  struct Przypadek {
    const char* Nazwa;
    const char* Program;
    std::vector<std::string> Dane;
    std::vector<std::string> Zadania;
  };
  std::vector<std::string> trzydziesci;
  for (int b = 1; b <= 30; ++b) trzydziesci.push_back(std::to_string(b) + "\t" + std::to_string(b % 2));
  // Field codes run up from 21h, the character "!", one for each group of 24 bits. Within a field,
  // bit b of the group is the letter 'A' + b - 1, so bit 1 is A and bit 24 is X. The values b % 2
  // alternate, which makes a shift by one position visible.
  std::string pole21 = "!", pole22 = "\"";
  for (int b = 1; b <= 24; ++b) pole21 += std::string(b > 1 ? RS : "") + static_cast<char>('A' + b - 1) + std::to_string(b % 2);
  // Bits 25 to 30 become A to F of field 22h. The separator goes before A as well, unlike in field
  // 21h.
  for (int b = 25; b <= 30; ++b) pole22 += std::string(RS) + static_cast<char>('A' + b - 25) + std::to_string(b % 2);
  const std::vector<Przypadek> p = {
      {"two lines", "WrConfGroup0", {"1\t1", "2\t0"}, {std::string("YXW") + GS + GS + "!A1" + RS + "B0"}},
      {"group 1's leading RS", "WrConfGroup1", {"1\t1", "2\t0"}, {std::string("YXW") + GS + GS + "\"" + RS + "A1" + RS + "B0"}},
      {"position 1 passed over", "WrConfGroup2", {"\t1", "2\t1"}, {std::string("YXW") + GS + GS + "#" + RS + "B1"}},
      {"an empty value passed over, 10 sends 1", "WrConfGroup0", {"1\t10", "2", "3\t0"},
       {std::string("YXW") + GS + GS + "!A1" + RS + "C0"}},
      {"30 lines of all bits", "WrAllConfBits", trzydziesci,
       {std::string("YXW") + GS + GS + pole21 + GS + pole22 + GS + "#" + GS + "$" + GS + "%"}},
      {"group 3 bit by bit", "WrConfGroup3", {"7\t1", "2\t1", "7\t0"},
       {std::string("YXW") + GS + "$B1", std::string("YXW") + GS + "$G0"}},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.Nazwa);
    Shop s;
    auto& d = Podlacz(s, true, STX());
    EXPECT_EQ(Uruchom(s, c.Program, c.Dane).status, 0) << s.Report();
    d.Stop();
    EXPECT_EQ(reports_shop::Zadania(d, "YXW"), c.Zadania);
  }
}

// Each reader must need exactly one "YXR" request, so the whole request list is compared and not
// only searched.
TEST(BityKonfiguracji, ZadaniaYXR) {
  // Group 3 asks for its field; the others and all bits read every field.
  const std::vector<std::pair<std::string, std::string>> p = {
      {"RdConfGroup0", "YXR"}, {"RdConfGroup2", "YXR"}, {"RdConfGroup3", std::string("YXR") + GS + "$"}, {"RdAllConfBits", "YXR"}};
  for (const auto& [program, zadanie] : p) {
    SCOPED_TRACE(program);
    Shop s;
    auto& d = Podlacz(s, true, STX());
    EXPECT_EQ(Uruchom(s, program).status, 0) << s.Report();
    d.Stop();
    EXPECT_EQ(reports_shop::Zadania(d, "YXR"), std::vector<std::string>{zadanie});
  }
}

TEST(BityKonfiguracji, WszystkieBityTervoSTX) {
  // Bit 97 is sub-field A of field 25h, bit 150 sub-field v.
  std::string f25(54, '0');
  // The first four fields hold 4 x 24 = 96 bits, so field 25h starts at bit 97 and its 54
  // sub-fields end at bit 150. The letters simply run on in ASCII: 'A' + 53 is 'v'.
  f25[0] = '1';
  f25[53] = '1';
  Shop s;
  auto& d = Podlacz(s, false, STX("[conf_stx]\nf25 " + f25 + "\nf21 1\n"));
  ASSERT_EQ(Uruchom(s, "RdAllConfBits").status, 0) << s.Report();
  const auto linie = Wyjscie(s);
  // The size is asserted before indexing, because the fixed indexes up to 149 would otherwise run
  // past the end of a short output. Index i holds bit i + 1.
  ASSERT_EQ(linie.size(), 150u);
  EXPECT_EQ(linie[0], "001\t1");
  EXPECT_EQ(linie[96], "097\t1");
  EXPECT_EQ(linie[98], "099\t0");
  EXPECT_EQ(linie[149], "150\t1");
  // Its output writes back; a 151st line is not read.
  auto wstecz = linie;
  // Bit 2 is the only value changed. Field 21h must therefore go from 1 to 11 followed by zeros,
  // while field 25h must return exactly as it was read.
  wstecz[1] = "002\t1";
  wstecz.push_back("151\tX");
  ASSERT_EQ(Uruchom(s, "WrAllConfBits", wstecz).status, 0) << s.Report();
  d.Stop();
  EXPECT_EQ(d.State().Get("f21", "", "conf_stx"), "110000000000000000000000");
  EXPECT_EQ(d.State().Get("f25", "", "conf_stx"), f25);
}

// ---- All bits over TervoESC ----------------------------------------------------------------

std::string Grupy(int n, int wzor) {
  // Builds n groups whose bytes depend on the group number, so mixed-up groups give different
  // data. Group 2 with wzor 3 becomes "02 06 02 80". The masks keep every byte to two digits: for
  // group 255 with wzor 7, 1785 & FF is F9. The text ends in a newline and can follow other
  // profile lines.
  std::string t = "[confbytes]\n";
  for (int g = 0; g < n; ++g) {
    char l[32];
    std::snprintf(l, sizeof l, "%02X %02X %02X %02X\n", g, (g * wzor) & 0xFF, g & 0xFF, 0x80);
    t += l;
  }
  return t;
}

TEST(BityKonfiguracji, WszystkieBityESC) {
  // Linii is the number of groups times 24: 6 gives 144, 4 gives 96 and 256 gives 6144. With
  // conf_generic set to no, four groups are expected.
  struct Przypadek {
    const char* Nazwa;
    std::string Profil;
    std::size_t Linii;
  };
  const std::vector<Przypadek> p = {
      {"generic read, 6 groups", "conf_groups 6\n" + Grupy(6, 3), 144},
      {"fixed codes only", "conf_generic no\n" + Grupy(4, 3), 96},
      {"256 groups", "conf_groups 256\n" + Grupy(256, 7), 6144},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.Nazwa);
    Shop s;
    auto& d = Podlacz(s, true, Polska(c.Profil));
    ASSERT_EQ(Uruchom(s, "RdAllConfBits").status, 0) << s.Report();
    auto linie = Wyjscie(s);
    ASSERT_EQ(linie.size(), c.Linii);
    // Flip the lowest bit of every group and write the whole file back.
    for (std::size_t i = 0; i < linie.size(); i += 24) linie[i].back() = linie[i].back() == '1' ? '0' : '1';
    ASSERT_EQ(Uruchom(s, "WrAllConfBits", linie).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "RdAllConfBits").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s), linie);
    d.Stop();
  }
}

TEST(BityKonfiguracji, ESCBitGrupySpozaKasyPominiety) {
  Shop s;
  auto& d = Podlacz(s, true, Polska("conf_groups 2\n" + Grupy(2, 1)));
  // Bit 100 lies in group 4, which this register lacks; bit 256 is beyond
  // every group read (11).
  EXPECT_EQ(Uruchom(s, "WrAllConfBits", {"1\t1", "100\t1"}).status, 0) << s.Report();
  // The count is pinned here and taken again below, before the second run. That run's first line
  // is good, so an unchanged count shows that the whole input is checked before any group is
  // written.
  EXPECT_EQ(Wymiany(d, "esc DE"), 2);
  const auto przed = Wymiany(d, "esc DE");
  EXPECT_EQ(Uruchom(s, "WrAllConfBits", {"1\t1", "256\t1"}).status, 11) << s.Report();
  d.Stop();
  EXPECT_EQ(Wymiany(d, "esc DE"), przed);
}

// ---- The special byte --------------------------------------------------------------------

TEST(BajtSpecjalny, OdczytIZapis) {
  for (bool tcp : {false, true}) {
    Shop s;
    auto& d = Podlacz(s, tcp, Polska("special 05\n"));
    ASSERT_EQ(Uruchom(s, "RdSpecialConfByte").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s), (std::vector<std::string>{"01\t1", "02\t0", "03\t1", "04\t0", "05\t0", "06\t0", "07\t0", "08\t0"}));
    ASSERT_EQ(Uruchom(s, "WrSpecialConfByte", {"8\t1"}).status, 0) << s.Report();
    d.Stop();
    EXPECT_NE(OdPc(d).find("\x1B\x11\x85"), std::string::npos) << d.Exchanges();
    EXPECT_EQ(d.State().Get("special"), "85");
  }
}

// ---- Refusals before anything is sent ----------------------------------------------------

TEST(BityKonfiguracji, TervoSTXOdmowy) {
  // These programs end with 238 under TervoSTX. The count is taken over "stx" as a whole, so the
  // refusal must come before any exchange in that protocol.
  const std::vector<std::pair<std::string, std::vector<std::string>>> tylkoESC = {
      {"RdSpecialConfByte", {}}, {"WrSpecialConfByte", {"1\t1"}}, {"WrLockBytes", {"1\t1"}}};
  for (const auto& [program, dane] : tylkoESC) {
    SCOPED_TRACE(program);
    Shop s;
    auto& d = Podlacz(s, true, STX());
    EXPECT_EQ(Uruchom(s, program, dane).status, 238);
    d.Stop();
    EXPECT_EQ(Wymiany(d, "stx"), 0);
  }
  // The group programs refuse a V37 register under TervoSTX.
  const std::vector<std::pair<std::string, std::vector<std::string>>> grupowe = {
      {"RdConfGroup0", {}}, {"RdConfGroup3", {}}, {"WrConfGroup1", {"1\t1"}}, {"WrConfGroup3", {"1\t1"}},
      {"RdAllConfBits", {}}, {"WrAllConfBits", {"1\t1"}}};
  for (const auto& [program, dane] : grupowe) {
    SCOPED_TRACE(program);
    Shop s;
    std::string f = STX();
    // The replacement has the same length as the text it replaces. If the base fixture stopped
    // containing "type 150", find would return npos and replace would throw std::out_of_range, so
    // the test cannot silently run on the wrong type.
    f.replace(f.find("type 150"), 8, "type 147");
    auto& d = Podlacz(s, true, f);
    EXPECT_EQ(Uruchom(s, program, dane).status, 25) << s.Report();
    d.Stop();
    // Zadania matches on the start of a request, so "YX" covers both "YXR" and "YXW". Other
    // exchanges are not ruled out here, unlike in the loop above.
    EXPECT_TRUE(reports_shop::Zadania(d, "YX").empty());
  }
}

// ---- Bad lines ---------------------------------------------------------------------------

TEST(BityKonfiguracji, ZleLinie) {
  // Blad is the expected exit status: 10 for input with no data lines, 11 for a bad line. Wymian
  // shows when the check takes place: 0 means nothing was written before the refusal.
  struct Przypadek {
    const char* Nazwa;
    bool Stx;
    const char* Program;
    std::vector<std::string> Dane;
    int Blad;
    const char* Wyslane;   // the code whose exchanges are counted
    int Wymian;            // how many of them
    std::string Linia;     // RAPORT.TXT line 7: lines read, the field, the line
  };
  // The expected report line reads as line number, field, "$" and the raw line: "5\t1\t$3\t0" is
  // the second data line, bad in field 1. Item locks and lock bytes are sent line by line, so a
  // good first line has already caused one exchange when the second is refused. The configuration
  // writers send nothing. Bit order and Y are errors under TervoSTX in group 0, though TervoESC
  // accepts both.
  const std::vector<Przypadek> p = {
      {"STX bit 3 at position 2", true, "WrConfGroup0", {"1\t1", "3\t0"}, 11, "stx YXW", 0, "5\t1\t$3\t0"},
      {"Y under STX", true, "WrConfGroup0", {"1\tY"}, 11, "stx YXW", 0, "4\t2\t$1\tY"},
      {"STX header only", true, "WrAllConfBits", {}, 10, "stx YXW", 0, ""},
      {"STX group 3 bit 25", true, "WrConfGroup3", {"1\t1", "25\t1"}, 11, "stx YXW", 0, "5\t1\t$25\t1"},
      {"ESC bit 0", false, "WrConfGroup0", {"1\t1", "0\t1"}, 11, "esc DE", 0, "5\t1\t$0\t1"},
      {"ESC bit 25", false, "WrConfGroup1", {"25\t1"}, 11, "esc DE", 0, "4\t1\t$25\t1"},
      {"ESC header only", false, "WrConfGroup2", {}, 10, "esc DE", 0, ""},
      {"ESC bit 256", false, "WrAllConfBits", {"1\t1", "256\t1"}, 11, "esc DE", 0, "5\t1\t$256\t1"},
      {"special bit 9", false, "WrSpecialConfByte", {"1\t1", "9\t1"}, 11, "esc 11", 0, "5\t1\t$9\t1"},
      {"special value Y", false, "WrSpecialConfByte", {"1\tY"}, 11, "esc 11", 0, "4\t2\t$1\tY"},
      {"special header only", false, "WrSpecialConfByte", {}, 10, "esc 11", 0, ""},
      {"limit fields 1 and 2", false, "WrLimitAmounts", {"100\t200"}, 11, "esc 82", 0, "4\t3\t$100\t200"},
      {"empty drawer", false, "WrDrawerLimit", {"\t5"}, 11, "esc 83", 0, "4\t1\t$\t5"},
      {"item 70000 after a good line", false, "WrItemLocks", {"5\t1", "70000\t1"}, 11, "esc A4", 1, "5\t1\t$70000\t1"},
      {"lock byte 256", false, "WrLockBytes", {"513\t255", "1\t256"}, 11, "esc 09", 1, "5\t2\t$1\t256"},
      {"STX lock with a control byte", true, "WrItemLocks", {"\x1D\t1"}, 11, "stx ADR", 0, "4\t1\t$\x1D\t1"},
      {"locks header only", false, "WrItemLocks", {}, 10, "esc A4", 0, ""},
      {"lock bytes header only", false, "WrLockBytes", {}, 10, "esc 09", 0, ""},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.Nazwa);
    Shop s;
    // Item 5 must exist in the register, because the 70000 case needs its first line to succeed.
    auto& d = Podlacz(s, true, c.Stx ? STX() : Polska("[goods]\n5 n=A\n"));
    const RunResult r = Uruchom(s, c.Program, c.Dane);
    d.Stop();
    EXPECT_EQ(r.status, c.Blad) << s.Report();
    EXPECT_EQ(Wymiany(d, c.Wyslane), c.Wymian) << d.Exchanges();
    // The report line is compared for status 11 alone; the header-only cases have no offending
    // line to name.
    if (c.Blad == 11) {
      EXPECT_EQ(LiniaBledu(s), c.Linia) << s.Report();
    }
  }
}

// ---- Device faults -----------------------------------------------------------------------

TEST(BityKonfiguracji, UsterkiUrzadzenia) {
  // Profil puts a fault into the stored state and Skrypt changes or refuses an answer on the way.
  // Both are needed, since a bad stored value and a missing field reach the program differently.
  struct Przypadek {
    const char* Nazwa;
    bool Stx;
    std::string Profil, Skrypt;
    const char* Program;
    std::vector<std::string> Dane;
    int Blad;
  };
  // With no generic command and no groups at all, the configuration commands are answered with
  // NAK. The expected status then depends on the program: 25 from the group reader, 24 from the
  // writer and from the all-bits reader.
  const std::string nak = "conf_generic no\nconf_groups 0\n";
  const std::vector<Przypadek> p = {
      {"NAK: reader", false, nak, "", "RdConfGroup2", {}, 25},
      {"NAK: writer", false, nak, "", "WrConfGroup0", {"1\t1"}, 24},
      {"NAK: all bits reader", false, nak, "", "RdAllConfBits", {}, 24},
      {"no group field", true, "", "stx=YXR drop-field !\n", "RdConfGroup0", {}, 23},
      {"no group field 3", true, "", "stx=YXR drop-field $\n", "RdConfGroup3", {}, 23},
      {"no sub-field", true, "", "stx=YXR drop-field \".X\n", "RdAllConfBits", {}, 23},
      {"value 2 in group 2", true, "[conf_stx]\nf23 0020\n", "", "RdConfGroup2", {}, 23},
      {"value 2", true, "", "stx=YXR set-field !.B 2\n", "RdConfGroup0", {}, 23},
      {"value 2 in group 3", true, "", "stx=YXR set-field $.B 2\n", "RdConfGroup3", {}, 23},
      {"value 5 in field 23h", true, "[conf_stx]\nf23 005\n", "", "RdAllConfBits", {}, 23},
      {"refused YXW", true, "", "stx=YXW refuse 12 !\n", "WrConfGroup0", {"1\t1"}, 236},
      {"refused group write", false, "", "esc=DE status 8\n", "WrConfGroup0", {"1\t1"}, 108},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.Nazwa);
    Shop s;
    auto& d = Podlacz(s, true, c.Stx ? STX(c.Profil) : Polska(c.Profil), c.Skrypt);
    const RunResult r = Uruchom(s, c.Program, c.Dane);
    d.Stop();
    EXPECT_EQ(r.status, c.Blad) << s.Report();
    // The names of the readers begin with R. A failed read must leave no partial output: when
    // sub-field X of field 22h is missing, bits 1 to 47 were answered properly and still no line
    // may appear.
    if (c.Program[0] == 'R') {
      EXPECT_TRUE(Wyjscie(s).empty());
    }
  }
}

// ---- Limits and the drawer maximum -------------------------------------------------------

TEST(Limity, RejestryPolskieIWegierskie) {
  // Trzy tells whether the register keeps limits 2 and 3. Among these profiles that is so only for
  // type 117 at version 4; the others get the same three-value input, succeed and keep limit 1
  // alone.
  struct Przypadek {
    const char* Nazwa;
    std::string Profil;
    bool Trzy;
  };
  const std::vector<Przypadek> p = {
      {"Polish", Polska(), false}, {"Hungarian 3", Wegierska(3), false}, {"Hungarian 4", Wegierska(4), true}};
  for (const auto& c : p)
    for (bool tcp : {false, true}) {
      SCOPED_TRACE(std::string(c.Nazwa) + (tcp ? " TCP" : " pty"));
      Shop s;
      auto& d = Podlacz(s, tcp, c.Profil);
      // 4294967295 is 2^32 - 1, the largest value that fits in four bytes.
      ASSERT_EQ(Uruchom(s, "WrLimitAmounts", {"12345\t200\t4294967295"}).status, 0) << s.Report();
      ASSERT_EQ(Uruchom(s, "RdLimitAmounts").status, 0) << s.Report();
      EXPECT_EQ(Wyjscie(s), std::vector<std::string>{c.Trzy ? "12345\t200\t4294967295" : "12345"});
      // Empty second and third fields leave those limits alone: limit 1 becomes 7 while limit 2
      // must still be 200 in the final state.
      ASSERT_EQ(Uruchom(s, "WrLimitAmounts", {"7\t\t"}).status, 0) << s.Report();
      ASSERT_EQ(Uruchom(s, "WrDrawerLimit", {"99"}).status, 0) << s.Report();
      ASSERT_EQ(Uruchom(s, "RdDrawerLimit").status, 0) << s.Report();
      EXPECT_EQ(Wyjscie(s), std::vector<std::string>{"99"});
      // The 55 in the input has no effect, and the stored maximum becomes 0.
      ASSERT_EQ(Uruchom(s, "DelDrawerLimit", {"55"}).status, 0) << s.Report();
      d.Stop();
      const auto st = d.State();
      EXPECT_EQ(st.Get("limit1", "", "settings"), "7");
      EXPECT_EQ(st.Get("limit2", "", "settings"), c.Trzy ? "200" : "");
      EXPECT_EQ(st.Get("drawer_max", "", "settings"), "0");
    }
}

TEST(Limity, ESCBajtyIMaksimum) {
  Shop s;
  auto& d = Podlacz(s, true, Polska("limit_max 100000\n[settings]\ndrawer_max 12345\n"));
  ASSERT_EQ(Uruchom(s, "RdDrawerLimit").status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), std::vector<std::string>{"12345"});
  // The input is valid, so the refusal comes from the device: 100001 is one above its limit_max,
  // and the status is 230 instead of 11.
  EXPECT_EQ(Uruchom(s, "WrLimitAmounts", {"100001"}).status, 230) << s.Report();
  d.Stop();
  EXPECT_NE(OdPc(d).find("\x1B\x83\x02"), std::string::npos);
}

TEST(Limity, TervoSTX) {
  struct Przypadek {
    const char* Program;
    std::vector<std::string> Dane;
    std::string Zadanie;
  };
  // Amounts are entered in hundredths and sent with a comma and two decimals, padded where needed:
  // 5 becomes 0,05 and 12345 becomes 123,45. Deleting the drawer maximum is a write of 0,00 that
  // ignores the 7 in the input.
  const std::vector<Przypadek> zapisy = {
      {"WrDrawerLimit", {"5"}, std::string("YAW") + GS + "bF0,05"},
      {"WrDrawerLimit", {"12345"}, std::string("YAW") + GS + "bF123,45"},
      {"WrDrawerLimit", {"4294967295"}, std::string("YAW") + GS + "bF42949672,95"},
      {"DelDrawerLimit", {"7"}, std::string("YAW") + GS + "bF0,00"},
      {"WrLimitAmounts", {"250\t\t"}, std::string("YAW") + GS + "bC2,50"},
  };
  for (const auto& c : zapisy) {
    SCOPED_TRACE(c.Zadanie);
    Shop s;
    auto& d = Podlacz(s, true, STX());
    EXPECT_EQ(Uruchom(s, c.Program, c.Dane).status, 0) << s.Report();
    d.Stop();
    EXPECT_EQ(reports_shop::Zadania(d, "YAW"), std::vector<std::string>{c.Zadanie});
  }
  struct Odczyt {
    const char* F;
    int Blad;
    std::vector<std::string> Linie;
  };
  // Reading drops the comma and keeps the digits as they came, so 0,00 gives 000 and not 0.
  // Exactly two decimals are required, which fails 123,4 and 1234. 42949672,96 is 2^32 hundredths,
  // one more than 32 bits hold, and fails with 23 too.
  const std::vector<Odczyt> odczyty = {
      {"123,45", 0, {"12345"}}, {"0,00", 0, {"000"}}, {"123,4", 23, {}}, {"1234", 23, {}}, {"42949672,96", 23, {}}};
  for (const auto& c : odczyty) {
    SCOPED_TRACE(c.F);
    Shop s;
    auto& d = Podlacz(s, false, STX(), std::string("stx=YAR set-field b.F ") + c.F + "\n");
    EXPECT_EQ(Uruchom(s, "RdDrawerLimit").status, c.Blad) << s.Report();
    EXPECT_EQ(Wyjscie(s), c.Linie);
    d.Stop();
    EXPECT_EQ(reports_shop::Zadania(d, "YAR"), std::vector<std::string>{std::string("YAR") + GS + "b"});
  }
  // The round trip of limit 1.
  Shop s;
  auto& d = Podlacz(s, true, STX());
  ASSERT_EQ(Uruchom(s, "WrLimitAmounts", {"98765"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdLimitAmounts").status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), std::vector<std::string>{"98765"});
  d.Stop();
}

// A Hungarian register above version 3 gets limits 2 and 3 by TervoESC
// after the "YAW" of limit 1: one answering both protocols takes them,
// another leaves the run at the link's time-out with limit 1 written.
TEST(Limity, TervoSTXWegierskaPowyzejWersji3) {
  for (bool obaProtokoly : {true, false}) {
    SCOPED_TRACE(obaProtokoly);
    Shop s;
    std::string f = STX();
    // The replaced text must match the base fixture exactly, including the lengths 13, 8 and 9
    // given here. "protocols stx" stays at the front of the new text.
    if (obaProtokoly) f.replace(f.find("protocols stx"), 13, "protocols stx,esc");
    f.replace(f.find("type 150"), 8, "type 117");
    f.replace(f.find("version 1"), 9, "version 4");
    auto& d = Podlacz(s, true, f);
    const RunResult r = Uruchom(s, "WrLimitAmounts", {"100\t200\t300"});
    d.Stop();
    // Checked in both variants: limit 1 goes out as 1,00 and is stored before the TervoESC part
    // begins, so a failure there does not undo it.
    EXPECT_EQ(reports_shop::Zadania(d, "YAW"), std::vector<std::string>{std::string("YAW") + GS + "bC1,00"});
    EXPECT_EQ(d.State().Get("limit1", "", "settings"), "100");
    if (obaProtokoly) {
      EXPECT_EQ(r.status, 0) << s.Report();
      EXPECT_EQ(d.State().Get("limit2", "", "settings"), "200");
      EXPECT_EQ(d.State().Get("limit3", "", "settings"), "300");
    } else {
      // Only a nonzero status is required, so the test does not depend on which code the time-out
      // produces.
      EXPECT_NE(r.status, 0);
    }
  }
}

// ---- Item locks and lock bytes -----------------------------------------------------------

TEST(Blokady, TowaryIBajty) {
  for (bool tcp : {false, true}) {
    Shop s;
    // Item 300 starts without a lock and item 7 with G=1, so one run shows both a lock being set
    // and one being cleared.
    auto& d = Podlacz(s, tcp, Polska("[goods]\n300 n=A\n7 n=B G=1\n"));
    ASSERT_EQ(Uruchom(s, "WrItemLocks", {"300\tY", "7\tn"}).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "WrLockBytes", {"513\t255", "2\t0"}).status, 0) << s.Report();
    d.Stop();
    const std::string pc = OdPc(d);
    // Numbers travel low byte first: 300 is 012Ch and goes out as 2C 01, followed by the lock
    // value 01. In the next check 513 is 0201h, sent as 01 02 and then FF for 255.
    EXPECT_NE(pc.find("\x1B\xA4\x2C\x01\x01"), std::string::npos);
    EXPECT_NE(pc.find(std::string("\x1B\x09\x01\x02\xFF")), std::string::npos);
    const auto st = d.State();
    const auto* g = st.FindLines("goods");
    ASSERT_NE(g, nullptr);
    std::string towary;
    for (const auto& l : *g) towary += l + "\n";
    EXPECT_NE(towary.find("300 "), std::string::npos);
    EXPECT_NE(towary.find(" G=1"), std::string::npos) << towary;
    EXPECT_NE(towary.find(" G=0"), std::string::npos) << towary;
    const auto* b = st.FindLines("lock_bytes");
    ASSERT_NE(b, nullptr);
    // The lock bytes are listed in the order they were written, and the one set to 0 is kept as an
    // entry.
    EXPECT_EQ(*b, (std::vector<std::string>{"513 255", "2 0"}));
  }
}

TEST(Blokady, TervoSTXNieznanyPotemZnany) {
  Shop s;
  auto& d = Podlacz(s, true, STX("[goods]\n12 n=Towar\n"));
  // Item 11 is not in the register and item 12 is. The unknown item is passed over without ending
  // the run or changing its status.
  ASSERT_EQ(Uruchom(s, "WrItemLocks", {"11\t1", "12\t1"}).status, 0) << s.Report();
  d.Stop();
  EXPECT_EQ(reports_shop::Zadania(d, "ADW"), std::vector<std::string>{std::string("ADW") + GS + "A12" + GS + "G1"});
  EXPECT_NE(d.State().Text().find(" G=1"), std::string::npos);
  // Each item is looked up with "ADR" before it is written, which makes two lookups for two lines
  // but a single "ADW".
  EXPECT_EQ(reports_shop::Zadania(d, "ADR").size(), 2u);
}

}  // namespace
