// The clock, date-update, register-number, currency and tax-rate programs
// against simulated registers of both protocols: the lines they write, what
// goes over the wire, round trips through the register's state, bad input
// lines and the ends of the currency table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "sales_shop.h"

namespace {

using sales_shop::Dane;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::Simulator;

// The extra fixture text comes before the version here, the reverse of RejestrESC, so that a test
// can add lines and leave the version at 2. The Hungarian v4 and v5 rows of the tax-rate tests are
// the ones that pass another version.
std::string KasaESC(int typ, const std::string& dodatki = "", int wersja = 2) {
  return sales_shop::RejestrESC(typ, wersja, dodatki);
}
std::string KasaSTX(const std::string& dodatki = "") { return sales_shop::RejestrSTX(dodatki); }

// The protocol is read back from the fixture text, so the helpers and tables need no separate flag
// for it. The match is literal: a fixture that spells the directive with other spacing would be
// handled as an ESC register.
bool STX(const std::string& fixture) { return fixture.find("protocols stx") != std::string::npos; }

// The register over TCP or over the pty, in the fixture's protocol.
Simulator& Podlacz(Shop& s, const std::string& fixture, bool tcp, const std::string& skrypt = "") {
  if (tcp) return sales_shop::PodlaczPrzezTCP(s, fixture, skrypt);
  // The connection string names the protocol as well, so it is derived from the same fixture text;
  // a mismatch would have the program talk one protocol to a device that simulates the other.
  return s.Attach("1", STX(fixture) ? "COM1:9600:STX0:0" : "COM1:9600:MUX0:0",
                  {.fixtureText = fixture, .script = skrypt}, 1);
}

// Writes the input file even for programs that are given no data lines. Runs in one shop share the
// names WE.TXT and WY.TXT, so check a run's output before a later run that writes its own.
RunResult Uruchom(Shop& s, const std::string& program, const std::vector<std::string>& dane = {},
                  const std::string& rejestr = "1") {
  s.WriteInput("WE.TXT", rejestr, dane);
  return s.Run(program, {"WE.TXT", "WY.TXT"});
}

std::vector<std::string> Wyjscie(const Shop& s) { return Dane(s.Read("WY.TXT")); }

// Exchanges of one kind and code ("esc 43", "stx YNW") the device took.
int Wymiany(const Simulator& d, const std::string& kod) {
  int n = 0;
  // The leading space ties the match to the start of the code, just after the exchange number.
  const std::string szukane = " " + kod;
  for (const auto& t : d.Notes())
    if (t.rfind("exchange ", 0) == 0) {
      // 9 is the length of "exchange ", so this finds the space that ends the number. In "exchange
      // 12 esc 43" it is position 11, and the comparison starts there. The code must then be
      // followed by a space or the end of the note, so "esc 4" does not count "esc 43".
      const auto p = t.find(' ', 9);
      if (p != std::string::npos && t.compare(p, szukane.size(), szukane) == 0 &&
          (t.size() == p + szukane.size() || t[p + szukane.size()] == ' '))
        ++n;
    }
  return n;
}

// The codes of every exchange, in order ("esc FE", "stx XTR", ...).
std::vector<std::string> KodyWymian(const Simulator& d) {
  std::vector<std::string> w;
  for (const auto& t : d.Notes())
    if (t.rfind("exchange ", 0) == 0) {
      // Unlike Wymiany, this keeps all the text after the number, so two runs compare equal only
      // if whatever follows the code is the same too.
      const auto p = t.find(' ', 9);
      if (p != std::string::npos) w.push_back(t.substr(p + 1));
    }
  return w;
}

// A frame whose data section is exactly this went out.
bool DaneRamki(const std::string& od, const std::string& dane) {
  const std::string szukane = "\x1C" + dane;
  // The search goes on past a failed candidate, because an earlier frame may merely begin with the
  // same data.
  for (auto p = od.find(szukane); p != std::string::npos; p = od.find(szukane, p + 1)) {
    // The data must be followed by exactly four characters and then 03h. This rejects longer data:
    // when looking for a section ending in F4, a frame with F42 has its 03h one place later and
    // does not match. The size check keeps a cut-off last frame from being read past its end.
    const auto k = p + szukane.size();
    if (k + 5 <= od.size() && od[k + 4] == '\x03') return true;
  }
  return false;
}

// The bytes are held in a local so that begin and end belong to the same object. The string keeps
// zero bytes, so searches cover the whole stream.
std::string OdPc(const Simulator& d) {
  auto b = d.BytesFromPc();
  return std::string(b.begin(), b.end());
}

// Data line 7 of RAPORT.TXT: lines read, the field, the line.
std::string LiniaBledu(const Shop& s) {
  auto l = Dane(s.Report());
  // A shorter report gives an empty string, so the caller's comparison fails instead of reading
  // past the end.
  return l.size() >= 7 ? l[6] : "";
}

// ---- Clock ------------------------------------------------------------------------

TEST(Zegar, LiniaWObuProtokolachPrzezPtyITCP) {
  struct Przypadek {
    const char* Opis;
    std::string Kasa;
    int Status;
    std::vector<std::string> Linie;
  };
  // In the ESC reply each byte is one digit, printed as a decimal number: 01 07 gives 17, 03 05
  // gives 35. Nothing limits a byte to 9, so 00 0C prints as 0 and 12, the "012" of the second
  // row. The TervoSTX reply is text of exactly 12 characters; one fewer or one more ends with 23
  // and no output line.
  const std::vector<Przypadek> przypadki = {
      {"ESC without seconds", KasaESC(116, "clock 01 07 00 01 02 04 00 09 03 05\n"), 0, {"17.01.24\t09:35"}},
      {"ESC byte 12 as 12", KasaESC(116, "clock 01 07 00 0C 02 04 00 09 03 05\n"), 0, {"17.012.24\t09:35"}},
      {"STX with seconds", KasaSTX("clock_stx 170124093512\n"), 0, {"17.01.24\t09:35:12"}},
      {"STX with 11 characters", KasaSTX("clock_stx 17012409351\n"), 23, {}},
      {"STX with 13 characters", KasaSTX("clock_stx 1701240935123\n"), 23, {}},
  };
  for (const auto& p : przypadki)
    for (bool tcp : {false, true}) {
      SCOPED_TRACE(std::string(p.Opis) + (tcp ? " TCP" : " pty"));
      Shop s;
      auto& d = Podlacz(s, p.Kasa, tcp);
      RunResult r = Uruchom(s, "RdClock");
      // The simulator is stopped before its notes, bytes or state are read, here and in the tests
      // below. Keep that order when adding checks.
      d.Stop();
      EXPECT_EQ(r.status, p.Status) << s.Report();
      EXPECT_EQ(Wyjscie(s), p.Linie);
      // One exchange is expected in the failing rows too: a reply of the wrong length is not asked
      // for again.
      EXPECT_EQ(Wymiany(d, STX(p.Kasa) ? "stx XCR" : "esc 35"), 1);
    }
}

TEST(AktualizacjaDaty, ESCJednaSekwencjaSTXNic) {
  {
    Shop s;
    auto& d = Podlacz(s, KasaESC(116), false);
    EXPECT_EQ(Uruchom(s, "PushDateUpdate").status, 0) << s.Report();
    d.Stop();
    EXPECT_EQ(Wymiany(d, "esc E8"), 1);
    // The exchange count shows that the sequence was sent; this counter shows that the register
    // carried it out, once.
    EXPECT_EQ(d.State().Get("date_updates", "", "clock_state"), "1");
  }
  // Under TervoSTX the run makes the exchanges of a program without any
  // of its own (RdRegisterNo) and ends with 0.
  std::vector<std::string> kody[2];
  const char* programy[2] = {"PushDateUpdate", "RdRegisterNo"};
  // Each program gets its own shop and simulator, so neither list holds exchanges of the other
  // run.
  for (int i = 0; i < 2; ++i) {
    Shop s;
    auto& d = Podlacz(s, KasaSTX(), true);
    EXPECT_EQ(Uruchom(s, programy[i]).status, 0) << s.Report();
    d.Stop();
    kody[i] = KodyWymian(d);
  }
  EXPECT_EQ(kody[0], kody[1]);
  // Two empty lists would be equal too, so this keeps the comparison above from passing on runs
  // that never reached the register.
  EXPECT_FALSE(kody[0].empty());
}

// ---- Register number --------------------------------------------------------------

// The fixture with another number in the system.
std::string NumerKasy(std::string kasa, const std::string& numer) {
  // Swaps the nine characters of "number 01". The fixture must contain them: if they are not
  // found, replace gets npos as its position and throws std::out_of_range.
  return kasa.replace(kasa.find("number 01"), 9, "number " + numer);
}

TEST(NumerKasy, ESCZapisIOdczytPrzezStanKasy) {
  struct Przypadek {
    std::string Pole;
    int Status;
    std::string Numer;  // what the register holds afterwards
    const char* Bajty;  // what 43h carried
  };
  // 0 and 100 are read as numbers but lie outside 1 to 99 and end with 19; 256 and X end with 11.
  // In all four the register keeps 07. An accepted number travels as two ASCII digits, so 5 is
  // padded to 05 and sent as 30 35.
  const std::vector<Przypadek> przypadki = {
      {"5", 0, "05", "30 35"},  {"99", 0, "99", "39 39"}, {"0", 19, "07", nullptr},
      {"100", 19, "07", nullptr},     {"256", 11, "07", nullptr},     {"X", 11, "07", nullptr},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Pole);
    Shop s;
    // The register is number 7, the input's header names 1: no error 22.
    auto& d = Podlacz(s, NumerKasy(KasaESC(116), "07"), false);
    // The second data line, 42, must have no effect: the number the register holds afterwards
    // comes from the first line alone.
    RunResult r = Uruchom(s, "WrRegisterNo", {p.Pole, "42"});
    EXPECT_EQ(r.status, p.Status) << s.Report();
    if (p.Status != 0) {
      EXPECT_EQ(LiniaBledu(s), "4\t1\t$" + p.Pole);  // line 4 of the file, field 1
    }
    // Reading the number back in the same shop checks the register's state through the program a
    // user would run; the direct look at the state below confirms it independently.
    ASSERT_EQ(Uruchom(s, "RdRegisterNo").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s), std::vector<std::string>{p.Numer});
    d.Stop();
    // A refused number must not reach the wire at all, hence zero exchanges of 43h.
    EXPECT_EQ(Wymiany(d, "esc 43"), p.Bajty ? 1 : 0);
    if (p.Bajty) {
      // In this log ">" is what the program sends and "<" what the device answers. The command
      // goes out alone, and the digits follow only after the 06 reply.
      EXPECT_NE(d.Exchanges().find(std::string("> 1B 43\n< 06\n> ") + p.Bajty), std::string::npos) << d.Exchanges();
    }
    EXPECT_EQ(d.State().Get("number"), p.Numer);
  }
}

TEST(NumerKasy, STXPolePierwszeJakNapisane) {
  struct Przypadek {
    std::string Pole;
    int Status;
    std::string Numer;
    bool Wyslano;
  };
  // No range is checked before sending here: 100, 0 and an empty field all go out as written, and
  // the refusal comes back as 236. The field with the control byte 1Eh is different: it ends with
  // 11 and nothing is sent.
  const std::vector<Przypadek> przypadki = {
      {"7", 0, "07", true},
      {"42", 0, "42", true},
      {"100", 236, "09", true},  // the register decides
      {"0", 236, "09", true},
      {"", 236, "09", true},     // an empty F
      {std::string("4\x1E"), 11, "09", false},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Pole);
    Shop s;
    auto& d = Podlacz(s, NumerKasy(KasaSTX(), "09"), true);
    RunResult r = Uruchom(s, "WrRegisterNo", {p.Pole, "\tnot read"});
    EXPECT_EQ(r.status, p.Status) << s.Report();
    ASSERT_EQ(Uruchom(s, "RdRegisterNo").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s), std::vector<std::string>{p.Numer});
    d.Stop();
    EXPECT_EQ(Wymiany(d, "stx YNW"), p.Wyslano ? 1 : 0);
    if (p.Wyslano) {
      // The literal is split before F because F is a hex digit: written together, the compiler
      // would read it as part of the \x1D escape.
      EXPECT_TRUE(DaneRamki(OdPc(d), "YNW\x1D" "F" + p.Pole));
    }
  }
}

// ---- Currencies -------------------------------------------------------------------

struct Profil {
  const char* Opis;
  std::string Kasa;
};

// An online TervoSTX register.
std::string Online(std::string kasa) { return kasa.replace(kasa.find("type 150"), 8, "type 179"); }

// The registers of the currency programs: 89h mode, the three-letter (62h)
// and the two-letter (92h) sequences, TervoSTX.
std::string Kasa89h(const std::string& d = "") { return KasaESC(116, "currencies 89h\n" + d); }
std::string Kasa62h(const std::string& d = "") { return KasaESC(116, "currencies 62h\n" + d); }
std::string Kasa92h(const std::string& d = "") { return KasaESC(102, "currencies 92h\n" + d); }

TEST(Waluty, ZapisIOdczytNaKazdymRejestrze) {
  struct Przypadek {
    const char* Opis;
    std::string Kasa;
    std::vector<std::string> We, Wy;
    const char* Stan;  // entry 1 in the register's state
  };
  // A rate is stored as an integer with a count of decimals, so 4.1234 becomes rate=41234 dec=4
  // and 0.50 comes back with both its decimals. Entries that were not written read as rate 0 with
  // a blank name, three spaces wide or two on the 92h register. The online register's lines have a
  // fourth field for the text, kept even when empty, and 12,5 with a comma reads back as 12.5.
  const std::vector<Przypadek> przypadki = {
      {"89h mode", Kasa89h(), {"1\t4.1234\tEUR", "02\t1234.567\tUSD"},
       {"01\t4.1234\tEUR", "02\t1234.567\tUSD", "03\t0\t   ", "04\t0\t   "}, "1 rate=41234 dec=4 name=EUR"},
      {"62h", Kasa62h(), {"1\t4.1234\teu", "4\t10\tUS"},
       {"01\t4.1234\teur", "02\t0\t   ", "03\t0\t   ", "04\t10\tUS "}, "1 rate=41234 dec=4 name=eur"},
      {"92h", Kasa92h(), {"1\t4.1234\tEU", "3\t0.50\tUS"},
       {"01\t4.1234\tEU", "02\t0\t  ", "03\t0.50\tUS", "04\t0\t  "}, "1 rate=41234 dec=4 name=EU text"},
      {"STX", KasaSTX(), {"1\t4.1234\tEUR", "2\t12\tUS"},
       {"01\t4.1234\tEUR", "02\t12\tUS ", "03\t0\t   ", "04\t0\t   "}, "1 rate=41234 dec=4 name=EUR"},
      {"STX online", Online(KasaSTX()), {"1\t4.1234\tEUR\tEuro strefa", "2\t12,5\tUS"},
       {"01\t4.1234\tEUR\tEuro strefa", "02\t12.5\tUS \t", "03\t0\t   \t", "04\t0\t   \t"},
       "1 rate=41234 dec=4 name=EUR text=Euro\\sstrefa"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Opis);
    Shop s;
    auto& d = Podlacz(s, p.Kasa, true);
    // Writing and reading share one simulator, so the expected lines prove a round trip through
    // the register and not just that the input was accepted.
    ASSERT_EQ(Uruchom(s, "WrCurrencies", p.We).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "RdCurrencies").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s), p.Wy);
    d.Stop();
    EXPECT_NE(d.StateText().find(p.Stan), std::string::npos) << d.StateText();
    // Both TervoSTX rows start with currency 1 at 4.1234, so one search string serves them. Keep
    // that first line if the rows are changed.
    if (STX(p.Kasa)) {
      // A comma on the wire, a point in the file.
      EXPECT_NE(OdPc(d).find("YCW\x1DO1\x1DQ4,1234\x1DP"), std::string::npos);
    }
  }
}

TEST(Waluty, RejestrZJednaWaluta) {
  Shop s;
  auto& d = Podlacz(s, Kasa92h("currency_count 1\n[currencies]\n1 rate=45 dec=1 name=EU\n"), false);
  ASSERT_EQ(Uruchom(s, "RdCurrencies").status, 0) << s.Report();
  // With a single-entry table the line has no number column: rate=45 dec=1 is just 4.5 and the
  // name.
  EXPECT_EQ(Wyjscie(s), std::vector<std::string>{"4.5\tEU"});
  // A file without numbers: the first line is currency 1, a second line is
  // refused after the first is written.
  EXPECT_EQ(Uruchom(s, "WrCurrencies", {"1.25\tUS", "1.5\tPL"}).status, 11) << s.Report();
  EXPECT_EQ(LiniaBledu(s).substr(0, 2), "5\t");  // the three header lines and two
  d.Stop();
  // Lines are sent as they are read, so the first currency stays written (1.25 as 125 with 2
  // decimals) although the run as a whole ends with 11.
  EXPECT_NE(d.StateText().find("1 rate=125 dec=2 name=US"), std::string::npos) << d.StateText();
  EXPECT_EQ(d.StateText().find("PL"), std::string::npos);
}

TEST(Waluty, TekstUrzadzeniaBezZnakowSterujacych) {
  // A TAB, CR or LF the register gives in a name or an online text would
  // break the line: it is written as a space.
  const std::string stan = "currency_count 1\n[currencies]\n1 rate=15 dec=1 name=E\\tR text=A\\rB\\nC\n";
  struct Przypadek {
    std::string Kasa, Linia;
  };
  // With one currency the 62h register's line has no number, while the TervoSTX line still starts
  // with 01. The same fixture therefore needs two differently shaped lines. The text field shows
  // up only on the online register.
  for (const auto& p : {Przypadek{Kasa62h(stan), "1.5\tE R"}, Przypadek{Online(KasaSTX(stan)), "01\t1.5\tE R\tA B C"}}) {
    Shop s;
    auto& d = Podlacz(s, p.Kasa, true);
    ASSERT_EQ(Uruchom(s, "RdCurrencies").status, 0) << s.Report();
    d.Stop();
    EXPECT_EQ(Wyjscie(s), std::vector<std::string>{p.Linia});
  }
}

TEST(Waluty, KasowanieCzterechWpisow) {
  for (const auto& kasa : {Kasa62h(), Kasa89h(), Kasa92h(), KasaSTX()}) {
    Shop s;
    // Entry 2 starts out filled, so the check for rate=0 below proves that an existing currency
    // was cleared.
    auto& d = Podlacz(s, kasa + "[currencies]\n2 rate=5 dec=0 name=USD\n", true);
    ASSERT_EQ(Uruchom(s, "DelCurrencies").status, 0) << s.Report();
    d.Stop();
    const bool stx = STX(kasa);
    // The expected code follows from the mode named in the fixture text; 92h is what remains when
    // neither 89h nor 62h is found.
    const char* kod = stx ? "stx YCW" : kasa.find("89h") != std::string::npos ? "esc 89" : kasa.find("62h") != std::string::npos ? "esc 62" : "esc 92";
    // Four writes and the fifth refused (in 89h mode the probe is one more).
    EXPECT_EQ(Wymiany(d, kod), kasa.find("89h") != std::string::npos ? 6 : 5) << kasa;
    EXPECT_NE(d.StateText().find("2 rate=0 dec=0"), std::string::npos) << d.StateText();
    EXPECT_NE(d.StateText().find("4 rate=0 dec=0"), std::string::npos) << d.StateText();
    // The refused fifth write must leave no entry behind.
    EXPECT_EQ(d.StateText().find("5 rate="), std::string::npos);
  }
}

TEST(Waluty, ZleLinie) {
  struct Przypadek {
    const char* Opis;
    std::string Kasa;
    std::vector<std::string> We;
    std::string Blad;  // line 7 of the report: lines read, field, line
  };
  // The file has three header lines, so the first data line is reported as 4 and the second as 5.
  // In the first row a two-letter name is accepted first, and the three-letter name after it is
  // then refused. The TervoSTX rate with 8 decimals is reported with a comma, while .5 keeps its
  // point, so the two expected texts differ on purpose.
  const std::vector<Przypadek> przypadki = {
      {"name of 2 then 3 letters", Kasa62h(), {"1\t1\tEU", "2\t1\tEUR"}, "5\t3\t$2\t1\tEUR"},
      {"three letters on a two-letter register", Kasa92h(), {"2\t1\tEUR"}, "4\t3\t$2\t1\tEUR"},
      {"rate 1234.567 outside 89h mode", Kasa62h(), {"2\t1234.567\tEUR"}, "4\t2\t$2\t1234.567\tEUR"},
      {"currency 0", Kasa62h(), {"0\t1\tEUR"}, "4\t1\t$0\t1\tEUR"},
      {"currency 129 outside 89h mode", Kasa62h(), {"129\t1\tEUR"}, "4\t1\t$129\t1\tEUR"},
      {"a control character in the name", Kasa62h(), {"2\t1\tE\x01R"}, "4\t3\t$2\t1\tE\x01R"},
      {"89h mode: 9 decimals", Kasa89h(), {"2\t1.123456789\tEUR"}, "4\t2\t$2\t1.123456789\tEUR"},
      {"STX rate with 8 decimals", KasaSTX(), {"2\t1.12345678\tEUR"}, "4\t2\t$2\t1,12345678\tEUR"},
      {"STX rate with a leading separator", KasaSTX(), {"2\t.5\tEUR"}, "4\t2\t$2\t.5\tEUR"},
      {"STX name of 4 letters", KasaSTX(), {"2\t1\tEURO"}, "4\t3\t$2\t1\tEURO"},
      {"STX frame control byte in the name", KasaSTX(), {"2\t1\tE\x1DR"}, "4\t3\t$2\t1\tE\x1DR"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Opis);
    Shop s;
    // Apart from the lines for currencies 0 and 129, the bad lines name entry 2. Giving it a known
    // rate and name makes even a partial write visible.
    auto& d = Podlacz(s, p.Kasa + "[currencies]\n2 rate=7 dec=0 name=OLD\n", true);
    EXPECT_EQ(Uruchom(s, "WrCurrencies", p.We).status, 11) << s.Report();
    EXPECT_EQ(LiniaBledu(s), p.Blad);
    d.Stop();
    // The bad line left entry 2 as it was.
    EXPECT_NE(d.StateText().find("2 rate=7 dec=0 name=OLD"), std::string::npos) << d.StateText();
  }
}

TEST(Waluty, KursWTrybie89hZTrzemaDziesietnymi) {
  Shop s;
  auto& d = Podlacz(s, Kasa89h(), false);
  ASSERT_EQ(Uruchom(s, "WrCurrencies", {"3\t1234.567\tUSD"}).status, 0) << s.Report();
  d.Stop();
  // 1234567 = 12D687h, four bytes, 3 decimals.
  EXPECT_NE(OdPc(d).find(std::string("\x1B\x89\x2F\x03\x87\xD6\x12\x00\x03USD", 12)), std::string::npos)
      << d.Exchanges();
}

TEST(Waluty, UzupelnienieNazwyNaRejestrzeTrzyliterowym) {
  struct Przypadek {
    std::string Nazwa, Wyslana;
  };
  // A two-letter EU in any case is completed with an R that takes the case of the second letter:
  // eU gives eUR, Eu gives Eur. Other two-letter names are padded with a space. All names here
  // have two letters, since a change of length within one file is refused.
  const std::vector<Przypadek> przypadki = {{"eu", "eur"}, {"EU", "EUR"}, {"eU", "eUR"}, {"Eu", "Eur"}, {"US", "US "}};
  Shop s;
  // The table needs room for the five names; eight entries leave three unused ones at the end.
  auto& d = Podlacz(s, Kasa62h("currency_count 8\n"), true);
  std::vector<std::string> we, wy;
  for (std::size_t i = 0; i < przypadki.size(); ++i) {
    we.push_back(std::to_string(i + 1) + "\t1\t" + przypadki[i].Nazwa);
    // The "0" in front gives the two-digit number the program prints, which holds only while the
    // table has fewer than ten rows.
    wy.push_back("0" + std::to_string(i + 1) + "\t1\t" + przypadki[i].Wyslana);
  }
  ASSERT_EQ(Uruchom(s, "WrCurrencies", we).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdCurrencies").status, 0) << s.Report();
  auto linie = Wyjscie(s);
  // Drops the lines of the unused entries 6 to 8 before comparing.
  linie.resize(przypadki.size());
  EXPECT_EQ(linie, wy);
  d.Stop();
}

TEST(Waluty, KoniecTablicyBezZawijaniaIndeksu) {
  struct Przypadek {
    std::string Kasa;
    const char* Kod;
    int Odczytow, Zapisow;  // lines read, delete writes
  };
  // With 255 entries the table does not end before the currency number does. Outside 89h mode
  // reading stops at 127, since 2 x 127 is 254 and the next value would not fit a byte, while
  // deleting still reaches 128. In 89h mode and under TervoSTX both reach 255.
  const std::vector<Przypadek> przypadki = {
      {Kasa62h("currency_count 255\n"), "esc 62", 127, 128},
      {Kasa89h("currency_count 255\n"), "esc 89", 255, 255},
      {KasaSTX("currency_count 255\n"), "stx YCW", 255, 255},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Kod);
    Shop s;
    auto& d = Podlacz(s, p.Kasa, true);
    ASSERT_EQ(Uruchom(s, "RdCurrencies").status, 0) << s.Report();
    EXPECT_EQ(static_cast<int>(Wyjscie(s).size()), p.Odczytow);
    ASSERT_EQ(Uruchom(s, "DelCurrencies").status, 0) << s.Report();
    d.Stop();
    const int sonda = std::string(p.Kod) == "esc 89" ? 2 : 0;  // the probe of each run
    const int odczyty = std::string(p.Kod) == "esc 62" ? p.Odczytow : 0;
    // The totals cover both runs. For 62h: 128 writes and 127 reads, 255. For 89h: 255 writes, 255
    // reads and a probe per run, 512. For TervoSTX: 255, because reads go out as YCR and are not
    // counted under YCW. An index that wrapped round would raise these numbers or keep the run
    // from ending.
    EXPECT_EQ(Wymiany(d, p.Kod), p.Zapisow + odczyty + sonda + (std::string(p.Kod) == "esc 89" ? p.Odczytow : 0));
  }
}

// Outside 89h mode currency n is asked as the byte 2n: the read walk asks
// 2, 4, ... FEh once each and ends after currency 127, whose line is the
// last, on the two- and the three-letter register alike.
TEST(Waluty, OdczytPoza89hKonczySiePoWalucie127) {
  // Entry 127 carries its own number as the rate, so the last line can be told from the blank
  // entries before it.
  const struct {
    const char* Kod;
    std::string Kasa;
    const char* Ostatnia;
  } przypadki[] = {
      {"62", Kasa62h("currency_count 255\n[currencies]\n127 rate=127 dec=0 name=OST\n"), "127\t127\tOST"},
      {"92", Kasa92h("currency_count 255\n[currencies]\n127 rate=127 dec=0 name=OS\n"), "127\t127\tOS"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Kod);
    Shop s;
    auto& d = Podlacz(s, p.Kasa, true);
    ASSERT_EQ(Uruchom(s, "RdCurrencies").status, 0) << s.Report();
    const auto linie = Wyjscie(s);
    ASSERT_EQ(linie.size(), 127u);
    EXPECT_EQ(linie.back(), p.Ostatnia);
    d.Stop();
    // The whole list is compared, so a skipped, repeated or wrapped request fails even when the
    // number of output lines happens to be right.
    std::vector<int> odczyty;
    for (int n = 1; n <= 127; ++n) odczyty.push_back(2 * n);
    auto numery = sales_shop::NumeryZadan(d, p.Kod);
    // 92h [4], the question whether the register numbers its currencies, comes first.
    if (!numery.empty() && std::string(p.Kod) == "92") numery.erase(numery.begin());
    // The log of 127 requests is long; its first 400 characters are enough for a failure message.
    EXPECT_EQ(numery, odczyty) << d.Exchanges().substr(0, 400);
  }
}

TEST(Waluty, STXOdpowiedzZlaIKoniecTablicy) {
  {
    Shop s;
    // The second YCR reply is altered to carry a rate with nine decimals. The run ends with 23,
    // and the line of the first currency, already written, stays in the output.
    auto& d = Podlacz(s, KasaSTX(), true, "stx=YCR/2 set-field Q 1.123456789\n");
    EXPECT_EQ(Uruchom(s, "RdCurrencies").status, 23) << s.Report();
    EXPECT_EQ(Wyjscie(s).size(), 1u);
    d.Stop();
  }
  {
    Shop s;
    // Not each refusal means the end of the table: code 12 on the third request makes the run fail
    // with 236, while reading a whole four-entry table ends with 0.
    auto& d = Podlacz(s, KasaSTX(), true, "stx=YCR/3 refuse 12 P\n");
    EXPECT_EQ(Uruchom(s, "RdCurrencies").status, 236) << s.Report();
    d.Stop();
  }
}

// ---- Tax rates --------------------------------------------------------------------

TEST(StawkiPodatku, LiniaKazdegoRejestru) {
  struct Przypadek {
    const char* Opis;
    std::string Kasa;
    std::string Linia;
    int Pol;
  };
  // ESC rates are two-byte hundredths, high byte first: 08 FC is 2300, printed 23.00. Special
  // values depend on the register: 40 00 is ZWOLNIONA in generation 2 but the plain rate 163.84 on
  // the Hungarian v4, and generation 1 marks REZERWA with FF 00 instead of 80 00. The v4 names
  // follow as three characters each, with a zero byte dropped, so 43 00 38 prints as C8. Under
  // TervoSTX "?" is REZERWA and "=" is ZWOLNIONA.
  const std::vector<Przypadek> przypadki = {
      {"generation 1", KasaESC(40, "vat 08 FC 03 20 01 F4 00 00 FF 00 40 01\n"),
       "23.00\t8.00\t5.00\t0.00\tREZERWA\t163.85", 6},
      {"generation 2", KasaESC(116, "vat 08 FC 03 20 01 F4 00 00 00 05 80 00 40 00\n"),
       "23.00\t8.00\t5.00\t0.00\t0.05\tREZERWA\tZWOLNIONA", 7},
      {"Hungarian v4", KasaESC(117, "vat 08 FC 03 20 40 00 00 00 80 00 41 30 30 42 30 35 43 00 38 44 32 37 45 30 30\n", 4),
       "23.00\tA00\t8.00\tB05\t163.84\tC8\t0.00\tD27\tREZERWA\tE00", 10},
      {"Hungarian v5", KasaESC(117, "", 5),
       "23.00\tNORMALNA\t8.00\tOBNIZONA\t5.00\tSUPER   \t0.00\tZEROWA  \tREZERWA\tREZERWA \t25.01.01\t00:00\t"
       "23.00\tNORMALNA\t8.00\tOBNIZONA\t5.00\tSUPER   \t0.00\tZEROWA  \tREZERWA\tREZERWA ",
       22},
      {"STX", KasaSTX(), "23,00\t8,00\t5,00\t0,00\tZWOLNIONA\tREZERWA\tREZERWA", 7},
      {"STX with points and 100.00", KasaSTX("vat_stx 23.00 8.00 100.00 0,00 ? = 0.01\n"),
       "23,00\t8,00\t100,00\t0,00\tREZERWA\tZWOLNIONA\t0,01", 7},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Opis);
    Shop s;
    auto& d = Podlacz(s, p.Kasa, true);
    ASSERT_EQ(Uruchom(s, "RdTaxRates").status, 0) << s.Report();
    d.Stop();
    EXPECT_EQ(Wyjscie(s), std::vector<std::string>{p.Linia});
    // This counts the fields of the expected line, which the check above has matched to the
    // output. On the Hungarian v5 they are ten for the first set, a date and a time, and ten for
    // the second set: 22.
    EXPECT_EQ(static_cast<int>(std::count(p.Linia.begin(), p.Linia.end(), '\t')) + 1, p.Pol);
  }
}

TEST(StawkiPodatku, ZlaOdpowiedzBezLinii) {
  struct Przypadek {
    const char* Opis;
    std::string Kasa, Skrypt;
    int Status;
    const char* Rozszerzony;  // line 8 of the report starts with it (four digits)
  };
  // A TervoSTX rate needs exactly two decimals and may not exceed 100.00, which the test above
  // accepts. The row with 89h refused has already received the first set of rates, yet no line may
  // appear: output is written only once the whole answer is in.
  const std::vector<Przypadek> przypadki = {
      {"105.00", KasaSTX(), "stx=FTR set-field A.C 105.00\n", 23, "0003"},
      {"8.5", KasaSTX(), "stx=FTR set-field A.B 8.5\n", 23, "0003"},
      {"8.500", KasaSTX(), "stx=FTR set-field A.B 8.500\n", 23, "0003"},
      {"no sub-field G", KasaSTX(), "stx=FTR drop-field A.G\n", 23, nullptr},
      {"no field A", KasaSTX(), "stx=FTR drop-field A\n", 23, nullptr},
      {"second set refused", KasaESC(117, "", 5), "esc=89 nak\n", 24, nullptr},
      {"rates refused", KasaESC(116), "esc=D0 nak\n", 24, nullptr},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Opis);
    Shop s;
    auto& d = Podlacz(s, p.Kasa, true, p.Skrypt);
    EXPECT_EQ(Uruchom(s, "RdTaxRates").status, p.Status) << s.Report();
    d.Stop();
    EXPECT_TRUE(Wyjscie(s).empty());
    if (p.Rozszerzony) {
      auto l = Dane(s.Report());
      ASSERT_GE(l.size(), 8u);
      EXPECT_EQ(l[7].substr(0, 4), p.Rozszerzony) << l[7];
    }
  }
}

}  // namespace
