// Name bytes, the label buffer, scale assignments and linked goods against
// simulated devices: round trips with the device's state checked, bad input
// lines in one table, the ends of the walks, and the faults of a device's
// answers.  Every program runs over TCP; one program of each kind also over
// the pseudo-terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "sales_shop.h"

namespace {

using sales_shop::Dane;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::Simulator;

using Linie = std::vector<std::string>;

const char* const TowaryESC = "5 n=A\n12 n=B\n40 n=C\n";
const char* const TowarySTX = "5 n=A\n12 n=B\n40 n=C\n70000 n=D\n";

struct Urzadzenie {
  bool stx = false;
  std::string towary{};     // [goods]; empty: the goods above
  std::string dodatki{};    // further profile lines
  std::string sekcje{};     // further sections
  std::string skrypt{};     // faults
  int maxPlu = 0;           // 0: 4000 (TervoESC), 100000 (TervoSTX); -1: 4294967295
  int typ = 0;              // 0: 116 (TervoESC), 150 (TervoSTX)
  bool pty = false;         // the pseudo-terminal instead of TCP
  int czas = 2;             // the line's time-out in seconds
};

Simulator& Podlacz(Shop& s, const Urzadzenie& u) {
  std::string f = "[profile]\nprotocols " + std::string(u.stx ? "stx" : "esc") + "\ntype " +
                  std::to_string(u.typ ? u.typ : (u.stx ? 150 : 116)) +
                  "\nversion 2\nletter A\nshortname Kasa\nunique ABC12345678\nnumber 01\nblocks yes\n"
                  "stx_kind ECR\nprice_precision 2\nmax_plu " +
                  (u.maxPlu < 0 ? std::string("4294967295") : std::to_string(u.maxPlu ? u.maxPlu : (u.stx ? 100000 : 4000))) + "\n" + u.dodatki + "[goods]\n" +
                  (u.towary.empty() ? (u.stx ? TowarySTX : TowaryESC) : u.towary) + u.sekcje;
  if (u.pty) return s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = f, .script = u.skrypt}, u.czas);
  return s.Attach("1", u.stx ? "COM1:9600:STX6:1" : "COM1:9600:MUX6:1", {.fixtureText = f, .script = u.skrypt}, u.czas,
                  "Kasa", "127.0.0.1:1:127.0.0.1:{port}:ABCDEFGH:" + std::to_string(u.czas) + ":1");
}

RunResult Uruchom(Shop& s, const std::string& program, const Linie& dane = {}) {
  std::string t = "#1\r\n#\r\n#\r\n";
  for (const auto& l : dane) t += (l.rfind('!', 0) == 0 ? l.substr(1) : "$" + l) + "\r\n";
  s.Write("WE.TXT", t);
  const bool wyjscie = program.rfind("Rd", 0) == 0;
  return wyjscie ? s.Run(program, {"WE.TXT", "WY.TXT"}) : s.Run(program, {"WE.TXT"});
}

// Line 7 of RAPORT.TXT: the lines read, the field, the line itself.
std::string LiniaBledu(const Shop& s) {
  auto l = Dane(s.Report());
  return l.size() >= 7 ? l[6] : "";
}

// The goods line of the device's state that starts with the number.
std::string Towar(const Simulator& dev, unsigned plu) {
  const std::string t = "\n" + dev.StateText(), p = "\n" + std::to_string(plu) + " ";
  std::size_t a = t.find(p);
  if (a == std::string::npos) return "";
  return t.substr(a + 1, t.find('\n', a + 1) - a - 1);
}

// Key k of a goods line of the state; `brak` when the line has none.
std::string Klucz(const Simulator& dev, unsigned plu, const std::string& k, const std::string& brak) {
  const std::string t = Towar(dev, plu) + " ";
  std::size_t a = t.find(" " + k + "=");
  if (a == std::string::npos) return brak;
  a += k.size() + 2;
  return t.substr(a, t.find(' ', a) - a);
}

// The scale: s= under TervoESC, N= under TervoSTX (1 when absent).
std::string Waga(const Simulator& dev, bool stx, unsigned plu) { return Klucz(dev, plu, stx ? "N" : "s", "1"); }

// Whether a TervoESC sequence went out with these data bytes after its
// acknowledgement.
bool Wyslano(const Simulator& dev, const std::string& kod, const std::string& dane) {
  return dev.Exchanges().find("> 1B " + kod + "\n< 06\n> " + dane + "\n") != std::string::npos;
}

int Wystapienia(const std::string& tekst, const std::string& wzor) {
  int n = 0;
  for (std::size_t p = tekst.find(wzor); p != std::string::npos; p = tekst.find(wzor, p + 1)) ++n;
  return n;
}

// The TervoSTX requests of a mnemonic the device received.
int Zadania(const Simulator& dev, const std::string& mnemonik) {
  return Wystapienia(dev.TranscriptText(), "stx " + mnemonik + "\n");
}

class ObaProtokoly : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Goods, ObaProtokoly, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? std::string("TervoSTX") : std::string("TervoESC"); });

// ---- scale assignments

TEST_P(ObaProtokoly, WagiZapisaneOdczytaneISkasowane) {
  const bool stx = GetParam();
  Shop s;
  auto& dev = Podlacz(s, {.stx = stx});
  ASSERT_EQ(Uruchom(s, "WrScaleLinks", {"0005\t3", "00012\t7\tdalsze pole"}).status, 0) << s.Report();
  // In the order listed, a number listed twice read twice; 7 has no goods.
  ASSERT_EQ(Uruchom(s, "RdScaleLinks", {"12", "7", "5", "12"}).status, 0) << s.Report();
  EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"00012\t7", "00005\t3", "00012\t7"}));
  ASSERT_EQ(Uruchom(s, "RdAllScaleLinks").status, 0) << s.Report();
  Linie wszystkie = {"00005\t3", "00012\t7", "00040\t1"};
  if (stx) wszystkie.push_back("70000\t1");
  EXPECT_EQ(Dane(s.Read("WY.TXT")), wszystkie);
  EXPECT_EQ(Dane(s.Read("WY.TXT"), '#').size(), 3u);
  ASSERT_EQ(Uruchom(s, "DelScaleLinks", {"7", "5"}).status, 0) << s.Report();
  dev.Stop();
  EXPECT_EQ(Waga(dev, stx, 5), "1");
  EXPECT_EQ(Waga(dev, stx, 12), "7");
}

TEST_P(ObaProtokoly, WszystkieWagiSkasowane) {
  const bool stx = GetParam();
  Shop s;
  auto& dev = Podlacz(s, {.stx = stx, .towary = "5 n=A s=3 N=3\n12 n=B s=7 N=7\n40 n=C s=9 N=9\n"});
  ASSERT_EQ(Uruchom(s, "DelAllScaleLinks").status, 0) << s.Report();
  dev.Stop();
  for (unsigned plu : {5u, 12u, 40u}) EXPECT_EQ(Waga(dev, stx, plu), "1") << plu;
  if (stx) {
    // Each goods the device names: the write, then the read for the next.
    EXPECT_EQ(Zadania(dev, "ADW"), 3);
    EXPECT_EQ(Zadania(dev, "ADR"), 3);
  } else {
    // Every number from 1 to the highest; the read only after a write.
    EXPECT_EQ(Wystapienia(dev.Exchanges(), "> 1B 88"), 40);
    EXPECT_EQ(Wystapienia(dev.Exchanges(), "> 1B 87"), 3);
  }
}

TEST_P(ObaProtokoly, WagaZeroWyslanaZOdpowiedziaUrzadzenia) {
  const bool stx = GetParam();
  Shop s;
  auto& dev = Podlacz(s, {.stx = stx});
  RunResult r = Uruchom(s, "WrScaleLinks", {"5\t0"});
  dev.Stop();
  // The TervoESC device takes it; the TervoSTX one refuses field N.
  EXPECT_EQ(r.status, stx ? 208 : 0) << s.Report();
  if (stx) {
    EXPECT_NE(dev.TranscriptText().find(" 1D 4E 30 "), std::string::npos) << "N0 sent";
  } else {
    EXPECT_TRUE(Wyslano(dev, "88", "05 00 00")) << dev.Exchanges();
  }
  EXPECT_EQ(Waga(dev, stx, 5), stx ? "1" : "0");
}

TEST(WagiESC, PrzejsciaKonczaSieNa105ZSukcesem) {
  // The device holds goods above the numbers it takes: 91h names 40, 87h
  // and 88h refuse 31 with status 5.
  for (const std::string program : {"RdAllScaleLinks", "DelAllScaleLinks"}) {
    SCOPED_TRACE(program);
    Shop s;
    auto& dev = Podlacz(s, {.towary = "5 n=A s=4\n12 n=B s=6\n40 n=C s=8\n", .maxPlu = 30});
    RunResult r = Uruchom(s, program);
    EXPECT_EQ(r.status, 0) << s.Report();
    dev.Stop();
    if (program == "RdAllScaleLinks") {
      EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"00005\t4", "00012\t6"}));
      EXPECT_EQ(Wystapienia(dev.Exchanges(), "> 1B 87"), 31);
    } else {
      EXPECT_EQ(Waga(dev, false, 5), "1");
      EXPECT_EQ(Waga(dev, false, 12), "1");
      EXPECT_EQ(Waga(dev, false, 40), "8");
    }
  }
}

TEST(WagiSTX, PrzejscieKonczyNastepnyNumer0PrzedNajwyzszym) {
  Shop s;
  // Every answer names 0 as the next number.
  auto& dev = Podlacz(s, {.stx = true, .dodatki = "adr_field.Q 0\n"});
  ASSERT_EQ(Uruchom(s, "RdAllScaleLinks").status, 0) << s.Report();
  dev.Stop();
  EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"00005\t1"}));
  EXPECT_EQ(Zadania(dev, "ADR"), 1);
}

// Under TervoSTX a walk that meets a refused number asks the device once
// more where to go on (the record it last read, before the first one the
// occupied range) instead of asking every number after it: one refusal costs
// at most two requests, even in a gap towards 4,000,000,000.
TEST(WagiSTX, OdmowaWPrzejsciuKosztujeDwaZadania) {
  const std::string towary = "5 n=A N=2\n4000000000 n=B N=3\n";
  // The requests of a mnemonic, those a fault was injected into among them.
  const auto zadania = [](const Simulator& dev, const std::string& m) {
    return Zadania(dev, m) + Wystapienia(dev.TranscriptText(), "stx " + m + " [");
  };
  const struct {
    const char* opis;
    const char* program;
    std::string skrypt;
    int wynik;
    Linie linie;        // the output (read programs)
    const char* zadanie;  // the request of a record
    int zadan;            // of it, and of "ADR" besides for the delete of the scales
    int zakresow;         // "AIR" requests of the walk (identification asks one more)
  } przypadki[] = {
      // The device names a number whose goods has gone (deleted at the register).
      {"a named number without goods", "RdAllScaleLinks", "stx=ADR/1 set-field Q 6\n", 0,
       {"00005\t2", "4000000000\t3"}, "ADR", 4, 1},
      {"a named number without goods", "DelAllScaleLinks", "stx=ADR/1 set-field Q 6\n", 0, {}, "ADW", 3, 1},
      {"a named number without goods", "RdAllGoods", "stx=ADR/1 set-field Q 6\n", 0, {"5", "4000000000"}, "ADR",
       4, 1},
      {"a named number without goods", "DelAllGoods", "stx=ADD/1 set-field Q 6\n", 0, {}, "ADD", 3, 2},
      // The lowest number of the range without goods: the range asked again.
      {"a lowest number without goods", "RdAllScaleLinks", "stx=AIR/2 set-field T 3\n", 0,
       {"00005\t2", "4000000000\t3"}, "ADR", 3, 2},
      {"a lowest number without goods", "RdAllGoods", "stx=AIR/2 set-field T 3\n", 0, {"5", "4000000000"}, "ADR",
       3, 2},
      {"a lowest number without goods", "DelAllGoods", "stx=AIR/2 set-field T 3\n", 0, {}, "ADD", 3, 2},
      // The device names the refused number again: the refusal ends the run.
      {"a refusal named again", "RdAllScaleLinks", "stx=ADR/2 refuse 101\n", 202, {"00005\t2"}, "ADR", 3, 1},
      {"a refusal named again", "DelAllScaleLinks", "stx=ADW/2 refuse 2 B\n", 202, {}, "ADW", 2, 1},
      {"a refusal named again", "RdAllGoods", "stx=ADR/2 refuse 101\n", 202, {"5"}, "ADR", 3, 1},
      {"a refusal named again", "DelAllGoods", "stx=ADD/2 refuse 101\n", 202, {}, "ADD", 2, 2},
      {"the first number refused, named again", "RdAllScaleLinks", "stx=ADR/1 refuse 101\n", 202, {}, "ADR", 1, 2},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.opis) + " " + p.program);
    Shop s;
    auto& dev = Podlacz(s, {.stx = true, .towary = towary, .skrypt = p.skrypt, .maxPlu = -1});
    EXPECT_EQ(Uruchom(s, p.program).status, p.wynik) << s.Report();
    dev.Stop();
    if (std::string(p.program).rfind("Rd", 0) == 0) {
      Linie linie = Dane(s.Read("WY.TXT"));
      if (std::string(p.program) == "RdAllGoods")
        for (auto& l : linie) l = l.substr(0, l.find('\t'));
      EXPECT_EQ(linie, p.linie);
    }
    EXPECT_EQ(zadania(dev, p.zadanie), p.zadan) << dev.TranscriptText();
    if (std::string(p.program) == "DelAllScaleLinks") {
      EXPECT_EQ(zadania(dev, "ADR"), p.wynik == 0 ? 3 : 2);
    }
    EXPECT_EQ(zadania(dev, "AIR"), p.zakresow + 1);
    if (p.wynik == 0 && std::string(p.program).rfind("Del", 0) == 0) {
      EXPECT_EQ(std::string(p.program) == "DelAllGoods" ? Towar(dev, 5) : Waga(dev, true, 5),
                std::string(p.program) == "DelAllGoods" ? "" : "1");
      EXPECT_EQ(std::string(p.program) == "DelAllGoods" ? Towar(dev, 4000000000u) : Waga(dev, true, 4000000000u),
                std::string(p.program) == "DelAllGoods" ? "" : "1");
    }
  }
}

// ---- linked goods

TEST_P(ObaProtokoly, PowiazaniaZapisaneOdczytaneISkasowane) {
  const bool stx = GetParam();
  Shop s;
  auto& dev = Podlacz(s, {.stx = stx});
  ASSERT_EQ(Uruchom(s, "WrLinkedGoods", {"40\t5", "5\t7", "00012\t0040"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdLinkedGoods").status, 0) << s.Report();
  // TervoESC: the table's order; TervoSTX: the goods' order.
  const Linie wszystkie = stx ? Linie{"00005\t00007", "00012\t00040", "00040\t00005"}
                              : Linie{"00040\t00005", "00005\t00007", "00012\t00040"};
  EXPECT_EQ(Dane(s.Read("WY.TXT")), wszystkie);
  ASSERT_EQ(Uruchom(s, "DelLinkedGoods", {"40", "12"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdLinkedGoods").status, 0) << s.Report();
  EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"00005\t00007"}));
  dev.Stop();
  if (stx) {
    EXPECT_EQ(Klucz(dev, 5, "P", "?"), "7");
    EXPECT_EQ(Klucz(dev, 40, "P", "?"), "-1");
  } else {
    EXPECT_EQ(dev.State().Lines("links"), (std::vector<std::string>{"5 7"}));
    // Both numbers low byte first, although the table's records carry the
    // goods high byte first: 00 05 07 00 is goods 5 linked to 7.
    EXPECT_TRUE(Wyslano(dev, "AA", "05 00 07 00"));
    EXPECT_NE(dev.Exchanges().find("< 00 00 05 07 00 FF"), std::string::npos) << dev.Exchanges();
    EXPECT_TRUE(Wyslano(dev, "AB", "28 00"));
  }
}

TEST(PowiazaniaESC, UrzadzenieOsmiuBlokow) {
  std::string pary = "[links]\n";
  for (unsigned i = 1; i <= 20; ++i) pary += std::to_string(i) + " " + std::to_string(100 + i) + "\n";
  Shop s;
  auto& dev = Podlacz(s, {.dodatki = "link_blocks 8\n", .sekcje = pary});
  ASSERT_EQ(Uruchom(s, "RdLinkedGoods").status, 0) << s.Report();
  dev.Stop();
  auto linie = Dane(s.Read("WY.TXT"));
  ASSERT_EQ(linie.size(), 20u);
  EXPECT_EQ(linie[0], "00001\t00101");
  EXPECT_EQ(linie[19], "00020\t00120");
  // Every block asked; 8 to 15 refused and passed over.
  EXPECT_EQ(Wystapienia(dev.Exchanges(), "> 1B E7"), 16);
}

TEST(PowiazaniaESC, Blok3Odmowiony105KonczyPrace) {
  Shop s;
  auto& dev = Podlacz(s, {.dodatki = "link_blocks 3\n", .sekcje = "[links]\n5 7\n"});
  EXPECT_EQ(Uruchom(s, "RdLinkedGoods").status, 105) << s.Report();
  dev.Stop();
  EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"00005\t00007"}));
  EXPECT_EQ(Wystapienia(dev.Exchanges(), "> 1B E7"), 4);
}

TEST(PowiazaniaESC, SprawdzarkaPierwszejGeneracjiNicNieCzyta) {
  Shop s;
  auto& dev = Podlacz(s, {.sekcje = "[links]\n5 7\n", .typ = 39});
  ASSERT_EQ(Uruchom(s, "RdLinkedGoods").status, 0) << s.Report();
  dev.Stop();
  EXPECT_TRUE(Dane(s.Read("WY.TXT")).empty());
  EXPECT_EQ(dev.Exchanges().find("> 1B E7"), std::string::npos);
}

TEST(PowiazaniaSTX, BrakTowaruPrzyKasowaniuPominietyPrzyZapisie202) {
  Shop s;
  auto& dev = Podlacz(s, {.stx = true, .towary = "5 n=A P=7\n12 n=B P=3\n"});
  ASSERT_EQ(Uruchom(s, "DelLinkedGoods", {"9", "5"}).status, 0) << s.Report();
  RunResult r = Uruchom(s, "WrLinkedGoods", {"12\t4", "9\t1", "5\t1"});
  EXPECT_EQ(r.status, 202) << s.Report();
  dev.Stop();
  EXPECT_EQ(Klucz(dev, 5, "P", "?"), "-1");
  EXPECT_EQ(Klucz(dev, 12, "P", "?"), "4");
  EXPECT_EQ(Towar(dev, 9), "");
}

TEST(PowiazaniaSTX, PustaKasaTylkoNaglowek) {
  Shop s;
  auto& dev = Podlacz(s, {.stx = true, .towary = "\n"});
  ASSERT_EQ(Uruchom(s, "RdLinkedGoods").status, 0) << s.Report();
  dev.Stop();
  EXPECT_TRUE(Dane(s.Read("WY.TXT")).empty());
  EXPECT_EQ(Dane(s.Read("WY.TXT"), '#').size(), 3u);
  EXPECT_EQ(Zadania(dev, "ADR"), 0);
}

// ---- faults of TervoSTX answers: error 23, the lines before them kept

TEST(OdpowiedziSTX, BledneOdpowiedziTo23) {
  struct Przypadek {
    const char* opis;
    const char* program;
    std::string dodatki, skrypt;
    Linie wynik;
  } przypadki[] = {
      {"A names another goods", "RdAllScaleLinks", "adr_field.A 999\n", "", {}},
      {"A names another goods", "RdLinkedGoods", "adr_field.A 999\n", "", {}},
      {"a next number below the current", "RdLinkedGoods", "next_plu_skew -1\n", "", {"00005\t00007"}},
      {"a next number equal to the current", "RdAllScaleLinks", "adr_field.Q 5\n", "",
       {"00005\t1"}},
      {"a minus in Q", "RdAllScaleLinks", "adr_field.Q -7\n", "", {}},
      {"a minus in P", "RdLinkedGoods", "adr_field.P -7\n", "", {}},
      {"scale 0 in N", "RdAllScaleLinks", "adr_field.N 0\n", "", {}},
      {"scale 256 in N", "RdScaleLinks", "adr_field.N 256\n", "", {}},
      {"no field U in AIR", "RdLinkedGoods", "", "stx=AIR refuse 0 R100000 S2 T5\n", {}},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.opis) + " " + p.program);
    Shop s;
    auto& dev = Podlacz(s, {.stx = true, .towary = "5 n=A P=7\n12 n=B\n", .dodatki = p.dodatki, .skrypt = p.skrypt});
    EXPECT_EQ(Uruchom(s, p.program, {"5"}).status, 23) << s.Report();
    dev.Stop();
    EXPECT_EQ(Dane(s.Read("WY.TXT")), p.wynik);
  }
}

// ---- bad input lines

TEST(ZleLinie, JednaTablica) {
  struct Przypadek {
    const char* opis;
    const char* program;
    bool stx;
    Linie dane;  // a line "!..." goes into the file without its "$"
    int wynik;
    std::string raport;  // line 7 of RAPORT.TXT (empty: not checked)
    const char* wyslane;  // the exchanges of the good lines
    int ileWyslanych;
  } przypadki[] = {
      {"PLU 70000 under TervoESC", "WrScaleLinks", false, {"5\t3", "70000\t1", "12\t1"}, 11, "5\t1\t$70000\t1",
       "> 1B 88", 1},
      {"PLU 70000 taken under TervoSTX", "WrScaleLinks", true, {"5\t3", "70000\t1"}, 0, "", "stx ADW", 2},
      {"123456 in the name byte", "RdNameByte", false, {"5", "123456", "12"}, 11, "5\t1\t$123456", "> 1B E6", 1},
      {"scale 256", "WrScaleLinks", true, {"5\t3", "12\t256"}, 11, "5\t2\t$12\t256", "stx ADW", 1},
      {"no field 2", "WrLinkedGoods", false, {"5\t7", "12"}, 11, "5\t2\t$12", "> 1B AA", 1},
      {"no field 2", "WrLinkedGoods", true, {"5\t7", "12\t\t3"}, 11, "", "stx ADW", 1},
      {"a malformed line", "DelScaleLinks", false, {"5", "!12", "40"}, 11, "", "> 1B 88", 1},
      {"a malformed line", "DelLinkedGoods", true, {"5", "!12", "40"}, 11, "", "stx ADW", 1},
      {"no data line", "RdScaleLinks", true, {}, 10, "", "stx ADR", 0},
      {"no data line", "RdNameByte", false, {}, 10, "", "> 1B E6", 0},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.opis) + " " + p.program);
    Shop s;
    auto& dev = Podlacz(s, {.stx = p.stx});
    EXPECT_EQ(Uruchom(s, p.program, p.dane).status, p.wynik) << s.Report();
    dev.Stop();
    if (!p.raport.empty()) {
      EXPECT_EQ(LiniaBledu(s), p.raport) << s.Report();
    }
    const std::string wymiany = p.stx ? dev.TranscriptText() : dev.Exchanges();
    EXPECT_EQ(Wystapienia(wymiany, p.wyslane), p.ileWyslanych) << wymiany;
  }
}

// ---- name bytes

TEST(BajtNazwy, WKolejnosciZPowtorzeniamiPrzezPty) {
  Shop s;
  auto& dev = Podlacz(s, {.towary = "7 n=A nb=200\n12 n=B nb=5\n", .pty = true});
  ASSERT_EQ(Uruchom(s, "RdNameByte", {"7", "00012", "7\tdalsze"}).status, 0) << s.Report();
  dev.Stop();
  EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"0007\t200", "0012\t5", "0007\t200"}));
}

TEST(BajtNazwy, OdmowaKonczyPrace) {
  Shop s;
  auto& dev = Podlacz(s, {.towary = "7 n=A nb=200\n12 n=B nb=5\n"});
  EXPECT_EQ(Uruchom(s, "RdNameByte", {"7", "9", "12"}).status, 202) << s.Report();
  dev.Stop();
  EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"0007\t200"}));
  EXPECT_EQ(Wystapienia(dev.Exchanges(), "> 1B E6"), 2);
}

// ---- the label buffer

TEST(BuforEtykiet, StronyIIlosci) {
  std::string etykiety = "[labels]\n7 1500 3 10000 42\n8 5 2 300 1\n";
  for (int i = 0; i < 5; ++i) etykiety += std::to_string(20 + i) + " 1 0 100 0\n";
  Shop s;
  auto& dev = Podlacz(s, {.sekcje = etykiety});
  ASSERT_EQ(Uruchom(s, "RdLabelBuffer").status, 0) << s.Report();
  dev.Stop();
  auto linie = Dane(s.Read("WY.TXT"));
  ASSERT_EQ(linie.size(), 7u);
  EXPECT_EQ(linie[0], "0007\t1.500\t10000\t42");
  EXPECT_EQ(linie[1], "0008\t0.05\t300\t1");
  EXPECT_EQ(linie[6], "0024\t1\t100\t0");
  // Two pages of records and the empty one.
  EXPECT_EQ(Wystapienia(dev.Exchanges(), "> 1B 47"), 1);
  EXPECT_EQ(Wystapienia(dev.Exchanges(), "> 1B 48"), 2);
}

TEST(BuforEtykiet, PustyBuforPrzezPty) {
  Shop s;
  auto& dev = Podlacz(s, {.pty = true});
  ASSERT_EQ(Uruchom(s, "RdLabelBuffer").status, 0) << s.Report();
  dev.Stop();
  EXPECT_TRUE(Dane(s.Read("WY.TXT")).empty());
  EXPECT_EQ(Dane(s.Read("WY.TXT"), '#').size(), 3u);
  EXPECT_EQ(Wystapienia(dev.Exchanges(), "> 1B 47"), 1);
  EXPECT_EQ(Wystapienia(dev.Exchanges(), "> 1B 48"), 1);
}

TEST(BuforEtykiet, Strona1NaDyskuGdyStrona2Milczy) {
  std::string etykiety = "[labels]\n";
  for (int i = 0; i < 7; ++i) etykiety += std::to_string(20 + i) + " 1 0 100 0\n";
  Shop s;
  auto& dev = Podlacz(s, {.sekcje = etykiety, .skrypt = "esc=48/1 silent\n", .czas = 1});
  EXPECT_EQ(Uruchom(s, "RdLabelBuffer").status, 64) << s.Report();
  dev.Stop();
  EXPECT_EQ(Dane(s.Read("WY.TXT")).size(), 5u) << "page 1 on disk";
}

TEST(PominiecieOdmow, AwariaLaczaKonczyPrace) {
  // 202 is passed over, a time-out never: the run ends at it.
  Shop s;
  auto& dev = Podlacz(s, {.skrypt = "esc=87/2 silent\n", .czas = 1});
  EXPECT_EQ(Uruchom(s, "RdScaleLinks", {"7", "5", "12"}).status, 64) << s.Report();
  dev.Stop();
  EXPECT_EQ(Wystapienia(dev.Exchanges(), "> 1B 87"), 2);
  EXPECT_TRUE(Dane(s.Read("WY.TXT")).empty());
}

// ---- TervoESC only

TEST(TylkoTervoESC, PodTervoSTX238NicNieWyslano) {
  for (const char* program : {"RdNameByte", "RdLabelBuffer"}) {
    SCOPED_TRACE(program);
    Shop s;
    auto& dev = Podlacz(s, {.stx = true});
    EXPECT_EQ(Uruchom(s, program, {"5"}).status, 238) << s.Report();
    dev.Stop();
    EXPECT_EQ(Wystapienia(dev.TranscriptText(), "# exchange"), 0) << dev.TranscriptText();
  }
}

// ---- over the pseudo-terminal

TEST(PrzezPty, WagiIPowiazania) {
  Shop s;
  auto& dev = Podlacz(s, {.pty = true});
  ASSERT_EQ(Uruchom(s, "WrScaleLinks", {"12\t3"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdScaleLinks", {"12"}).status, 0) << s.Report();
  EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"00012\t3"}));
  ASSERT_EQ(Uruchom(s, "WrLinkedGoods", {"12\t5"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdLinkedGoods").status, 0) << s.Report();
  EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"00012\t00005"}));
  dev.Stop();
  EXPECT_EQ(Waga(dev, false, 12), "3");
}

}  // namespace
