// The device settings programs against simulated devices (a Polish
// register, Hungarian registers with and without a tax control unit, a
// price checker): the network interface, the cashier messages, the printed
// texts, the one-value parameters and the terminal set-up.  Round trips
// with the device's state checked, the bytes on the wire, bad input lines,
// the ends and conflicts of the lists, and the refusal under TervoSTX.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks.h"
#include "harness.h"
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

// The argument d is fixture text appended for the simulated register: profile settings such as
// "message_max 2", or whole state sections such as "[settings]".
std::string Polska(const std::string& d = "") { return sales_shop::RejestrESC(116, 2, d); }
// The version is a parameter here because sequence 81h changes its shape between versions 3 and 4
// of a Hungarian register, which the last tests of the file check.
std::string Wegierska(const std::string& d = "", int wersja = 2) { return sales_shop::RejestrESC(117, wersja, d); }
std::string WegierskaTCU(const std::string& d = "") { return sales_shop::RejestrESC(151, 2, d); }
std::string Sprawdzarka(const std::string& d = "") { return sales_shop::RejestrESC(109, 2, d); }

Simulator& PrzezTCP(Shop& s, const std::string& fixture, const std::string& skrypt = "") {
  return sales_shop::PodlaczPrzezTCP(s, fixture, skrypt);
}
// The protocol of the port line follows the fixture text: a register whose fixture contains
// "protocols stx" gets an STX port, another one a MUX port. Both sides then speak the same
// protocol without a further parameter.
Simulator& PrzezPty(Shop& s, const std::string& fixture, const std::string& skrypt = "") {
  const bool stx = fixture.find("protocols stx") != std::string::npos;
  return s.Attach("1", stx ? "COM1:9600:STX0:0" : "COM1:9600:MUX0:0", {.fixtureText = fixture, .script = skrypt}, 1);
}
// Lets one test body run over both transports. The fixture and the script are passed on unchanged,
// so a difference in the result comes from the transport.
Simulator& Podlacz(Shop& s, bool tcp, const std::string& fixture, const std::string& skrypt = "") {
  return tcp ? PrzezTCP(s, fixture, skrypt) : PrzezPty(s, fixture, skrypt);
}

RunResult Uruchom(Shop& s, const std::string& program, const std::vector<std::string>& dane = {}) {
  s.WriteInput("WE.TXT", "1", dane);
  return s.Run(program, {"WE.TXT", "WY.TXT"});
}

// The data lines of WY.TXT without its headers, so an empty vector means that the program wrote no
// result line.
std::vector<std::string> Wyjscie(const Shop& s) { return Dane(s.Read("WY.TXT")); }

// Line 8 of RAPORT.TXT: the extended error.
std::string LiniaRozszerzona(const Shop& s) {
  // A report shorter than eight lines gives an empty text. The search for an error code in it then
  // fails as a normal expectation instead of reading past the end of the vector.
  auto l = Dane(s.Report());
  return l.size() >= 8 ? l[7] : "";
}

std::string Tekst(std::size_t n, char c) { return std::string(n, c); }

// ---- Every program: TervoSTX refuses all of them, both transports take them ----

struct Program {
  const char* Nazwa;
  // Data lines of WE.TXT. An empty list is right for the readers and for DelAllMessages, which
  // need no data.
  std::vector<std::string> Dane;
};

// The order of the table matters, because one test runs it from top to bottom against a single
// device: WrMessages must store the message before DelMessages looks for the same line, and each
// writer stands before its reader. Put a new pair in the same order, with input that a price
// checker accepts.
const std::vector<Program>& Wszystkie() {
  static const std::vector<Program> p = {
      {"WrNetIface", {"10.0.0.2\t255.255.255.0\t8080\t10.0.0.1\t10.0.0.1"}},
      {"RdNetIface", {}},
      {"WrMessages", {"1\t24.01.15\t10:30\t1\t1\t0\t0\t0\t0\t0\t1\t" + Tekst(240, 'M')}},
      {"DelMessages", {"1\t24.01.15\t10:30\t1\t1\t0\t0\t0\t0\t0\t1\t" + Tekst(240, 'M')}},
      {"DelAllMessages", {}},
      {"RdMessages", {}},
      {"WrTwinText", {Tekst(24, 'A') + "\t" + Tekst(24, 'B')}},
      {"RdTwinText", {}},
      {"WrAdverts", {"1\t" + Tekst(40, 'R') + "\t7\t1"}},
      {"RdAdverts", {}},
      {"WrFeedRows", {"5"}},
      {"RdFeedRows", {}},
      {"WrCheckerNo", {"7"}},
      {"RdCheckerNo", {}},
      {"WrExtraParam", {"9"}},
      {"RdExtraParam", {}},
      {"WrReceiptSignal", {"100"}},
      {"RdReceiptSignal", {}},
      {"WrStationSetup", {"2\t1\t0\t1\t0\t1\t0"}},
      {"RdStationSetup", {}},
  };
  return p;
}

// A shop and a device per program, so the empty byte record belongs to that program alone. Each
// input line is a valid one, so status 238 comes from the protocol and not from a bad field.
TEST(UstawieniaUrzadzen, TervoSTXOdmawiaBezWyslaniaBajtu) {
  for (const auto& p : Wszystkie()) {
    SCOPED_TRACE(p.Nazwa);
    Shop s;
    auto& d = PrzezTCP(s, sales_shop::RejestrSTX());
    s.WriteInput("WE.TXT", "1", p.Dane);
    const auto przed = checks::StanPlikow(s);
    RunResult r = s.Run(p.Nazwa, {"WE.TXT", "WY.TXT"});
    // The simulator is stopped before its bytes are examined; the tests below keep the same order
    // for its state and its exchange counts.
    d.Stop();
    EXPECT_EQ(r.status, 238) << s.Report();
    EXPECT_TRUE(d.BytesFromPc().empty()) << d.Exchanges();
    EXPECT_EQ(checks::LiniaBleduRaportu(s), "#238\t; operacja niedostepna w protokole TervoSTX");
  }
}

// One shop and one device serve the whole table for each transport. The state checked at the end
// is what the run of twenty programs left behind, so a later program that damaged an earlier
// setting would show here.
TEST(UstawieniaUrzadzen, KazdyProgramPrzezPtyITCP) {
  for (bool tcp : {false, true}) {
    Shop s;
    // The message written is the one the deleter then finds; the checker
    // answers its number on a price checker only.
    auto& d = Podlacz(s, tcp, Sprawdzarka());
    for (const auto& p : Wszystkie()) {
      SCOPED_TRACE(std::string(p.Nazwa) + (tcp ? " TCP" : " pty"));
      EXPECT_EQ(Uruchom(s, p.Nazwa, p.Dane).status, 0) << s.Report();
    }
    d.Stop();
    const auto st = d.State();
    EXPECT_EQ(st.Get("port", "", "net_iface"), "8080");
    // The checker's number is kept as two digits: input 7 is stored as 07.
    EXPECT_EQ(st.Get("checker_no", "", "settings"), "07");
    // The device counts terminals from 0, so number 2 of the input line is stored as 1.
    EXPECT_EQ(st.Get("terminal", "", "settings"), "1");
    // The first flag is bit 0. The input flags 1 0 1 0 1 0 set bits 0, 2 and 4: 1 + 4 + 16 = 21.
    EXPECT_EQ(st.Get("terminal_flags", "", "settings"), "21");
  }
}

// ---- The network interface -------------------------------------------------------

TEST(InterfejsSieciowy, ZapisIOdczytTakJakNapisano) {
  Shop s;
  auto& d = PrzezPty(s, Polska());
  // A hexadecimal port passes the range check and goes as written; its A
  // is no acknowledgement.
  const std::string linia = "192.168.1.20\t255.255.255.0\t$1FA0\t192.168.1.1\t8.8.8.8";
  // $1FA0 is 8096, inside the 16-bit range. The writer checks the number but sends the text of the
  // field, so the device stores "$1FA0" and the reader gives back the very same line.
  ASSERT_EQ(Uruchom(s, "WrNetIface", {linia}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdNetIface").status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), std::vector<std::string>{linia});
  d.Stop();
  const auto st = d.State();
  EXPECT_EQ(st.Get("ip", "", "net_iface"), "192.168.1.20");
  EXPECT_EQ(st.Get("port", "", "net_iface"), "$1FA0");
  EXPECT_EQ(st.Get("dns", "", "net_iface"), "8.8.8.8");
}

// Checks the layout of the written block: the byte 01h, then five items made of S, a two-letter
// tag, the value and a CR, then zeros up to 208 bytes.
TEST(InterfejsSieciowy, BlokZapisuUzupelnionyZerami) {
  Shop s;
  auto& d = PrzezTCP(s, Polska());
  ASSERT_EQ(Uruchom(s, "WrNetIface", {"10.1.2.3\t255.0.0.0\t8080\t10.1.2.254\t10.1.2.253"}).status, 0) << s.Report();
  d.Stop();
  std::string blok = "\x01SIP10.1.2.3\rSNM255.0.0.0\rSPN8080\rSGI10.1.2.254\rSDI10.1.2.253\r";
  // The items and the leading 01h take 62 bytes here, so resize adds 146 NULs. They cannot stand
  // in the literal, because the string constructor stops at the first NUL.
  blok.resize(208, '\0');
  const std::string od = OdPc(d);
  const auto p = od.find("\x1B\xD3");
  ASSERT_NE(p, std::string::npos) << d.Exchanges();
  // The comparison runs to the end of the record, so it also fails when a byte is sent after the
  // block.
  EXPECT_EQ(od.substr(p + 2), blok);
}

TEST(InterfejsSieciowy, OdpowiedziCzytnika) {
  struct Przypadek {
    const char* Nazwa;
    std::string Odpowiedz;  // the answer bytes after the status, in hex
    std::string Linia;
  };
  // In the answer each value is an acknowledgement byte, the text and a CR. The reader removes a
  // leading A (41h) and joins the values with TABs: 41 32 35 35 0D gives 255. The zeros after the
  // last CR add no field.
  const std::vector<Przypadek> przypadki = {
      // A, CR alone for the IP address: an empty first field.
      {"empty first value", "41 0D 41 32 35 35 0D 41 38 30 0D 41 31 0D 41 32 0D", "\t255\t80\t1\t2"},
      // The last value without its CR is dropped.
      {"last without CR", "41 31 0D 41 32 0D 41 33 0D 41 34 0D 41 35", "1\t2\t3\t4"},
      // Another acknowledgement than A reaches the line unchanged.
      {"other acknowledgement", "45 0D 41 31 0D 41 32 0D 41 33 0D 41 34 0D", "E\t1\t2\t3\t4"},
      // A TAB of the device becomes a space.
      {"device TAB", "41 61 09 62 0D", "a b"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Nazwa);
    Shop s;
    // The status, the answer and zeros up to 208 bytes.
    std::string odpowiedz = "00 " + p.Odpowiedz;
    while (odpowiedz.size() < 3 * 208 - 1) odpowiedz += " 00";
    // Written as hex pairs with a space between them, n bytes take 3n - 1 characters. The loop
    // above therefore stops at 623 characters, which is the 208 bytes announced to the simulator
    // by seq.D3.data.
    auto& d = PrzezTCP(s, Polska("seq.D3.data 208\nseq.D3.answer " + odpowiedz + "\n"));
    ASSERT_EQ(Uruchom(s, "RdNetIface").status, 0) << s.Report();
    d.Stop();
    EXPECT_EQ(Wyjscie(s), std::vector<std::string>{p.Linia});
  }
}

// The line "1 2 3 4 5" passes the input check, because the address fields are not tested for the
// form of an address. Status 68 thus comes from the device's acknowledgement, E in place of A.
TEST(InterfejsSieciowy, ZapisBezPotwierdzenia68) {
  Shop s;
  auto& d = PrzezTCP(s, Polska("net_ack E\n"));
  EXPECT_EQ(Uruchom(s, "WrNetIface", {"1\t2\t3\t4\t5"}).status, 68) << s.Report();
  d.Stop();
}

TEST(InterfejsSieciowy, ZleLinie) {
  struct Przypadek {
    const char* Nazwa;
    std::string Linia;
    int Pole;
  };
  // Five items cost four bytes each beside their value (S, the tag and the CR), 20 in all. With
  // the leading 01h that leaves 208 - 1 - 20 = 187 bytes for the five values together. The long
  // value takes what the others leave: 187 - 4 - 16 - 9 = 158.
  const std::string a = "10.0.0.2", m = "255.0.0.0";
  // Texts of 187 bytes fit bytes 2-208 of the block exactly; 188 do not.
  const std::string dlugi = Tekst(187 - 4 - 2 * a.size() - m.size(), 'x');
  // Pole is the field number that the error line must name. When the values together are too long,
  // the fifth is blamed, although the sum is what breaks the limit. The NUL case needs the string
  // constructor with a length, since a plain literal would end at the NUL.
  const std::vector<Przypadek> przypadki = {
      {"a field missing", a + "\t" + m + "\t80\t" + a, 5},
      {"a field empty", a + "\t\t80\t" + a + "\t" + a, 2},
      {"port 65536", a + "\t" + m + "\t65536\t" + a + "\t" + a, 3},
      {"port not a number", a + "\t" + m + "\tport\t" + a + "\t" + a, 3},
      {"188 bytes of text", a + "\t" + m + "\t8080\t" + a + "\t" + dlugi + "x", 5},
      {"a CR inside a value", a + "\t" + m + "\t80\t10.0\r.0.1\t" + a, 4},
      {"a NUL inside a value", a + std::string("\0", 1) + "1\t" + m + "\t80\t" + a + "\t" + a, 1},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Nazwa);
    Shop s;
    auto& d = PrzezTCP(s, Polska());
    // The bad line stands first: the writer takes no further line.
    RunResult r = Uruchom(s, "WrNetIface", {p.Linia, "1\t2\t3\t4\t5"});
    d.Stop();
    EXPECT_EQ(r.status, 11) << s.Report();
    // The block is sent after the whole line has been judged: a fault in the fifth field stops the
    // exchange as surely as one in the first.
    EXPECT_EQ(Wymiany(d, "esc D3"), 0);
    // A CR splits the line for the reader: the field is then the fifth
    // of a shorter line.
    if (std::string(p.Nazwa) != "a CR inside a value") {
      EXPECT_EQ(LiniaBledu(s).substr(0, 4), "4\t" + std::to_string(p.Pole) + "\t") << LiniaBledu(s);
    }
  }
  // 187 bytes of text go out whole.
  Shop s;
  auto& d = PrzezTCP(s, Polska());
  EXPECT_EQ(Uruchom(s, "WrNetIface", {a + "\t" + m + "\t8080\t" + a + "\t" + dlugi}).status, 0) << s.Report();
  // Five fields of 4,000 bytes: refused, nothing sent, nothing overrun.
  const std::string f = Tekst(4000, '1');
  EXPECT_EQ(Uruchom(s, "WrNetIface", {f + "\t" + f + "\t80\t" + f + "\t" + f}).status, 11) << s.Report();
  // Header lines only: 10.
  EXPECT_EQ(Uruchom(s, "WrNetIface").status, 10) << s.Report();
  d.Stop();
  // One exchange for the three runs: the line of 187 bytes was sent, the line of long fields and
  // the empty input were not.
  EXPECT_EQ(Wymiany(d, "esc D3"), 1);
  // The two refused runs have left the value of the accepted one in place.
  EXPECT_EQ(d.State().Get("dns", "", "net_iface"), dlugi);
}

// The fixture sets the address, the mask and the port but no gateway and no name server. The
// reader still writes five fields, so the expected line ends with two TABs.
TEST(InterfejsSieciowy, OdczytPrzezKontrolerModemu) {
  Shop s;
  auto& d = s.Attach("1", "COM1:9600:MUX5:1",
                     {.fixtureText = Polska("[net_iface]\nip 10.0.0.9\nmask 255.255.0.0\nport 4000\n"), .tcp = true,
                      .controller = true},
                     1, "Kasa", "srv:1:127.0.0.1:{port}:TERVO123:1:0");
  RunResult r = Uruchom(s, "RdNetIface");
  d.Stop();
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), std::vector<std::string>{"10.0.0.9\t255.255.0.0\t4000\t\t"});
  // Without this check the test could pass on an answer that arrived whole; the note shows that
  // the simulator did split it and the reader put it together.
  EXPECT_TRUE(d.HasNote("answer in two parts")) << d.TranscriptText();
}

// ---- Cashier messages ---------------------------------------------------------------

std::string Wiadomosc(const std::string& kasjer, const std::string& data, const std::string& czas,
                      const std::string& wartosc, const std::string& flagi, const std::string& tekst) {
  std::string l = kasjer + "\t" + data + "\t" + czas + "\t" + wartosc;
  // Each character of flagi becomes a field of its own. Seven flags put the text in field 12; a
  // string of six shifts it to field 11, where the program still expects a flag. The bad-line test
  // uses this.
  for (char f : flagi) l += std::string("\t") + f;
  return l + "\t" + tekst;
}
// A message text has 240 characters and travels in two exchanges of 120. Different letters in the
// halves make a lost or swapped half visible.
std::string TekstWiadomosci(char a, char b) { return Tekst(120, a) + Tekst(120, b); }

TEST(WiadomosciKasjerow, ZapisOdczytKasowanie) {
  Shop s;
  auto& d = PrzezPty(s, Polska());
  // The lines mix the accepted spellings: a year of four or two digits, seconds or none, r as a
  // date separator, and Y, T or 1 against N or 0 as flags. The cashiers 0 and 255 and the values 0
  // and 65535 are the ends of their ranges.
  const std::vector<std::string> we = {
      Wiadomosc("5", "2024.01.15", "10:30:45", "4660", "1000001", TekstWiadomosci('a', 'b')),
      Wiadomosc("0", "00.00.00", "00:00", "0", "0000000", TekstWiadomosci(' ', 'c')),
      Wiadomosc("255", "24r12.31", "23:59", "65535", "YTNNTYN", TekstWiadomosci('d', ' ')),
  };
  ASSERT_EQ(Uruchom(s, "WrMessages", we).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdMessages").status, 0) << s.Report();
  // The reader writes one normal form: at least two digits for the cashier, a two-digit year, dots
  // in the date, no seconds, and flags as 0 and 1. So YTNNTYN comes back as 1100110.
  const std::vector<std::string> wy = {
      Wiadomosc("05", "24.01.15", "10:30", "4660", "1000001", TekstWiadomosci('a', 'b')),
      Wiadomosc("00", "00.00.00", "00:00", "0", "0000000", TekstWiadomosci(' ', 'c')),
      Wiadomosc("255", "24.12.31", "23:59", "65535", "1100110", TekstWiadomosci('d', ' ')),
  };
  EXPECT_EQ(Wyjscie(s), wy);
  // The reader's line is the writer's input again: the deleter finds it.
  ASSERT_EQ(Uruchom(s, "DelMessages", {wy[1]}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdMessages").status, 0) << s.Report();
  // Deleting the middle message leaves the other two in their old order.
  EXPECT_EQ(Wyjscie(s), (std::vector<std::string>{wy[0], wy[2]}));
  // A message the list does not hold: 234 with 6C0Ah.
  EXPECT_EQ(Uruchom(s, "DelMessages", {wy[1]}).status, 234) << s.Report();
  EXPECT_NE(LiniaRozszerzona(s).find("6C0A"), std::string::npos) << s.Report();
  ASSERT_EQ(Uruchom(s, "DelAllMessages").status, 0) << s.Report();
  d.Stop();
  const auto stan = d.State();
  // An empty list may appear in the state as a section without lines or as no section at all; both
  // count as deleted.
  const auto* l = stan.FindLines("messages");
  EXPECT_TRUE(l == nullptr || l->empty());
}

TEST(WiadomosciKasjerow, RekordNaLinii) {
  Shop s;
  auto& d = PrzezTCP(s, Polska());
  const std::string t = TekstWiadomosci('p', 'q');
  // A four-digit year and seconds give the bytes of the short forms; no
  // date gives three zero bytes; flags 1000001 give 41h.
  ASSERT_EQ(Uruchom(s, "WrMessages",
                    {Wiadomosc("18", "2024.02.29", "08:05:59", "4660", "1000001", t),
                     Wiadomosc("18", "24.02.29", "08:05", "4660", "1000001", t),
                     Wiadomosc("1", "00r00.00", "12:00", "1", "0100000", t)})
                .status,
            0)
      << s.Report();
  d.Stop();
  const std::string od = OdPc(d);
  // The record after 1B 6C 03: cashier 18 as 12h, date and time with two decimal digits in a byte,
  // the value 4660 = 1234h low byte first, then the flags. The first flag is the highest, bit 6,
  // so 1000001 gives 40h + 01h = 41h. The first half of the text follows directly.
  const std::string rekord = std::string("\x1B\x6C\x03\x12\x24\x02\x29\x08\x05\x34\x12\x41", 12) + Tekst(120, 'p');
  std::size_t p = od.find(rekord);
  ASSERT_NE(p, std::string::npos);
  // Searching again from p + 1 finds the second message, written in the short forms, with
  // identical bytes.
  EXPECT_NE(od.find(rekord, p + 1), std::string::npos);
  EXPECT_NE(od.find(std::string("\x1B\x6C\x04", 3) + Tekst(120, 'q')), std::string::npos);
  // The length 12 is needed, because the record contains zero bytes that would end a plain
  // literal. The flags 0100000 give 20h, which settles the bit order: 41h reads the same from both
  // ends and could not.
  EXPECT_NE(od.find(std::string("\x1B\x6C\x03\x01\x00\x00\x00\x12\x00\x01\x00\x20", 12)), std::string::npos);
  // Three messages, two halves each.
  EXPECT_EQ(Wymiany(d, "esc 6C"), 6);
}

TEST(WiadomosciKasjerow, ZleLinie) {
  struct Przypadek {
    const char* Nazwa;
    std::string Linia;
    int Pole;
  };
  const std::string t = TekstWiadomosci('x', 'y');
  // Each line breaks one rule, and Pole is the field blamed for it. With six flags the text slides
  // into field 11 and is refused there as a flag.
  const std::vector<Przypadek> przypadki = {
      {"cashier 256", Wiadomosc("256", "24.01.01", "10:00", "1", "0000000", t), 1},
      {"date 24.02.30", Wiadomosc("1", "24.02.30", "10:00", "1", "0000000", t), 2},
      {"date empty", Wiadomosc("1", "", "10:00", "1", "0000000", t), 2},
      {"time 24:00", Wiadomosc("1", "24.01.01", "24:00", "1", "0000000", t), 3},
      {"value 65536", Wiadomosc("1", "24.01.01", "10:00", "65536", "0000000", t), 4},
      {"flag 2", Wiadomosc("1", "24.01.01", "10:00", "1", "0002000", t), 8},
      {"six flags", Wiadomosc("1", "24.01.01", "10:00", "1", "000000", t), 11},
      {"text of 239", Wiadomosc("1", "24.01.01", "10:00", "1", "0000000", t.substr(1)), 12},
      {"text of 241", Wiadomosc("1", "24.01.01", "10:00", "1", "0000000", t + "z"), 12},
      {"text with 1Fh", Wiadomosc("1", "24.01.01", "10:00", "1", "0000000", "\x1F" + t.substr(1)), 12},
  };
  const std::string dobra = Wiadomosc("3", "24.01.01", "10:00", "1", "0000000", TekstWiadomosci('g', 'h'));
  for (const char* program : {"WrMessages", "DelMessages"})
    for (const auto& p : przypadki) {
      SCOPED_TRACE(std::string(program) + " " + p.Nazwa);
      Shop s;
      // The deleter's good line names a message the list holds.
      auto& d = PrzezTCP(s, Polska());
      if (std::string(program) == "DelMessages") {
        // Two equal messages are stored, because the deleter's first good line removes one of
        // them. One stays, the same count as after the writer's first good line, so a single check
        // at the end serves both programs.
        ASSERT_EQ(Uruchom(s, "WrMessages", {dobra, dobra}).status, 0);
      }
      // The bad line stands between two good ones. The first shows that work done before the error
      // is kept, the third that nothing after the error is done.
      RunResult r = Uruchom(s, program, {dobra, p.Linia, dobra});
      d.Stop();
      EXPECT_EQ(r.status, 11) << s.Report();
      EXPECT_EQ(LiniaBledu(s).rfind("5\t" + std::to_string(p.Pole) + "\t$", 0), 0u) << LiniaBledu(s);
      // The device holds exactly what the line before did.
      const auto stan = d.State();
      const auto* l = stan.FindLines("messages");
      ASSERT_NE(l, nullptr);
      // Had the third line been carried out, the writer would have left two messages and the
      // deleter none.
      EXPECT_EQ(l->size(), 1u);
    }
  Shop s;
  auto& d = PrzezTCP(s, Polska());
  EXPECT_EQ(Uruchom(s, "WrMessages").status, 10) << s.Report();
  EXPECT_EQ(Uruchom(s, "DelMessages").status, 10) << s.Report();
  d.Stop();
  EXPECT_EQ(Wymiany(d, "esc 6C"), 0);
}

// Builds a fixture section with n messages: nine record bytes in hex, then 240 characters of text.
// The messages differ from one another even past 256: k and k + 256 share the cashier byte but not
// the day, since 256 divided by 28 leaves 4. The duplicate check of the reading test depends on
// that.
std::string Lista(int n) {
  std::string t = "[messages]\n";
  for (int k = 1; k <= n; ++k) {
    char r[40];
    // Nine groups of two hex digits and a space are 27 characters, which with the closing NUL fit
    // the buffer of 40.
    std::snprintf(r, sizeof r, "%02X 24 01 %02X 10 00 34 12 41 ", k % 256, k % 28 + 1);
    t += r + Tekst(240, static_cast<char>('A' + k % 26)) + "\n";
  }
  return t;
}

TEST(WiadomosciKasjerow, OdczytKonceListyIKonflikty) {
  struct Przypadek {
    const char* Nazwa;
    std::string Stan, Skrypt;
    int Blad, Linie, Wymiany6C;
    const char* Rozszerzony;
  };
  // The reader takes two exchanges for a message and one more that meets the end mark: three
  // messages cost 3 * 2 + 1 = 7. A conflict adds what was spent before it: 6C04h on the fifth
  // exchange gives 5 + 7 = 12. In the scripts "esc=6C/5" means the fifth 6Ch exchange, "esc=6C"
  // every one.
  const std::vector<Przypadek> przypadki = {
      {"empty list", "", "", 0, 0, 1, nullptr},
      {"6C02h after three", Lista(3), "", 0, 3, 7, nullptr},
      {"6C01h past message_max", "message_max 2\n" + Lista(2), "", 0, 2, 5, nullptr},
      // 6C04h on the first half of message 3: the reading starts over.
      {"6C04h after two", Lista(3), "esc=6C/5 exterr 6C04\n", 0, 3, 12, nullptr},
      // 6C03h on a second half: the same.
      {"6C03h on a second half", Lista(2), "esc=6C/2 exterr 6C03\n", 0, 2, 7, nullptr},
      // A register that always conflicts: one start and ten more.
      {"always 6C03h", Lista(2), "esc=6C exterr 6C03\n", 234, 0, 11, "6C03"},
      {"another 6C error", Lista(2), "esc=6C/3 exterr 6C0C\n", 234, 1, 3, "6C0C"},
      // No end mark: the number counts in one byte.
      {"no end mark", "message_max 300\n" + Lista(300), "", 0, 255, 510, nullptr},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Nazwa);
    Shop s;
    auto& d = PrzezTCP(s, Polska(p.Stan), p.Skrypt);
    RunResult r = Uruchom(s, "RdMessages");
    d.Stop();
    EXPECT_EQ(r.status, p.Blad) << s.Report();
    const auto wy = Wyjscie(s);
    // After a restart the lines read before the conflict must not stay in the output. In the case
    // with 6C04h two messages had already been read, yet three lines are expected and not five.
    EXPECT_EQ(wy.size(), static_cast<std::size_t>(p.Linie));
    EXPECT_EQ(sales_shop::Krotnosci(wy).size(), wy.size());  // each message once
    int naglowki = 0;
    for (const auto& l : s.Lines("WY.TXT")) naglowki += !l.empty() && l[0] == '#';
    // The three header lines stand once in the output, also after a restart, for an empty list and
    // when the run ends with an error.
    EXPECT_EQ(naglowki, 3);
    EXPECT_EQ(Wymiany(d, "esc 6C"), p.Wymiany6C);
    if (p.Rozszerzony) {
      EXPECT_NE(LiniaRozszerzona(s).find(p.Rozszerzony), std::string::npos) << s.Report();
    }
  }
}

TEST(WiadomosciKasjerow, ZapisPoKonflikcie) {
  struct Przypadek {
    const char* Nazwa;
    std::string Profil, Skrypt;
    int Blad, Wiadomosci, Wymiany6C;
    const char* Rozszerzony;
  };
  // Two messages need four exchanges. A conflict on a second half wastes two sends (6 in all), one
  // on a first half wastes one (5). Unlike the reader, the writer repeats just the message in
  // conflict: starting the list again would store earlier messages twice. With the full list both
  // halves of the second message go out before the run ends, hence 4.
  const std::vector<Przypadek> przypadki = {
      // 6C03h on the second half: both halves go again.
      {"6C03h on a second half", "", "esc=6C/2 exterr 6C03\n", 0, 2, 6, nullptr},
      {"6C04h on a first half", "", "esc=6C/1 exterr 6C04\n", 0, 2, 5, nullptr},
      // Eleven sends, then the conflict stands; nothing was written.
      {"always 6C03h", "", "esc=6C exterr 6C03\n", 234, 0, 11, "6C03"},
      // Another list error ends the run; the first message stays.
      {"list full", "message_max 1\n", "", 234, 1, 4, "6C05"},
  };
  const std::vector<std::string> we = {Wiadomosc("1", "24.01.01", "10:00", "1", "0000000", TekstWiadomosci('a', 'b')),
                                       Wiadomosc("2", "24.01.02", "11:00", "2", "0000001", TekstWiadomosci('c', 'd'))};
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Nazwa);
    Shop s;
    auto& d = PrzezTCP(s, Polska(p.Profil), p.Skrypt);
    RunResult r = Uruchom(s, "WrMessages", we);
    d.Stop();
    EXPECT_EQ(r.status, p.Blad) << s.Report();
    const auto stan = d.State();
    const auto* l = stan.FindLines("messages");
    // The missing section counts as no messages, which is the expected state when the conflict
    // never ends.
    EXPECT_EQ(l ? l->size() : 0u, static_cast<std::size_t>(p.Wiadomosci));
    EXPECT_EQ(Wymiany(d, "esc 6C"), p.Wymiany6C);
    if (p.Rozszerzony) {
      EXPECT_NE(LiniaRozszerzona(s).find(p.Rozszerzony), std::string::npos) << s.Report();
    }
  }
}

// ---- Printed texts ------------------------------------------------------------------

TEST(TekstyDrukowane, ParaLiniiNaKazdejKasie) {
  const std::string a42 = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEF", b42 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ9876543210abcdef";
  const std::string a24 = a42.substr(0, 24), b24 = b42.substr(0, 24);
  // Klucz is a key of the device's twin_text section and Stan its expected value: short.1 and
  // short.2 are the two lines of the 24-character pair, long.1 and long.2 those of the
  // 42-character pair.
  struct Przypadek {
    const char* Nazwa;
    std::string Kasa, Linia;
    const char* Zapis;   // the write sequence that goes out
    const char* Odczyt;  // the read sequence
    std::string Klucz, Stan, Wynik;
  };
  const std::string spacje = Tekst(42, ' ');
  // The writer chooses its sequence by the length of the lines and the kind of register, the
  // reader by the register alone. So 24 characters written to a register with the tax control unit
  // land in the short pair through CEh, while the reader asks for the long pair with C7h and finds
  // 42 spaces.
  const std::vector<Przypadek> przypadki = {
      {"24 on a Polish register", Polska(), a24 + "\t" + b24, "esc CE", "esc CF", "short.1", a24, a24 + "\t" + b24},
      {"42 with a tax control unit", WegierskaTCU(), a42 + "\t" + b42, "esc C6", "esc C7", "long.1", a42,
       a42 + "\t" + b42},
      {"24 with a tax control unit", WegierskaTCU(), a24 + "\t" + b24, "esc CE", "esc C7", "short.1", a24,
       spacje + "\t" + spacje},
      // Kept as written: 42 characters to a register without the unit go as
      // their first 24.
      {"42 on a Hungarian register", Wegierska(), a42 + "\t" + b42, "esc CE", "esc CF", "short.2", b24,
       a24 + "\t" + b24},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Nazwa);
    Shop s;
    auto& d = PrzezTCP(s, p.Kasa);
    ASSERT_EQ(Uruchom(s, "WrTwinText", {p.Linia}).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "RdTwinText").status, 0) << s.Report();
    d.Stop();
    EXPECT_EQ(Wymiany(d, p.Zapis), 1);
    EXPECT_EQ(Wymiany(d, p.Odczyt), 1);
    EXPECT_EQ(Wyjscie(s), std::vector<std::string>{p.Wynik});
    EXPECT_EQ(d.State().Get(p.Klucz, "", "twin_text"), p.Stan);
  }
}

TEST(TekstyDrukowane, DlugaParaPoAutoryzacji) {
  // The register with the tax control unit refuses C6h with NAK until the
  // PC has answered its challenge; the pair then goes again.
  Shop s;
  // This register has number 5, so the input files are written here directly: the helper used by
  // the other tests writes them for register 1.
  auto& d = s.Attach("5", "COM1:9600:MUX6:1", {.fixture = "register_hu_tcu.fix"}, 2, "Kasa",
                     "127.0.0.1:1:127.0.0.1:{port}:ABCDEFGH:2:1");
  // The last character of the second line differs from the rest, so a pair cut to 41 characters
  // would be noticed.
  const std::string a = Tekst(42, 'a'), b = Tekst(41, 'b') + "!";
  s.WriteInput("WE.TXT", "5", {a + "\t" + b});
  ASSERT_EQ(s.Run("WrTwinText", {"WE.TXT"}).status, 0) << s.Report();
  s.WriteInput("WE.TXT", "5", {});
  ASSERT_EQ(s.Run("RdTwinText", {"WE.TXT", "WY.TXT"}).status, 0) << s.Report();
  d.Stop();
  EXPECT_EQ(Wyjscie(s), std::vector<std::string>{a + "\t" + b});
  // Proves that the challenge took place. Without it a register that accepted C6h at once would
  // pass the test too.
  EXPECT_TRUE(d.HasNote("authorised")) << d.TranscriptText();
  EXPECT_EQ(d.State().Get("long.2", "", "twin_text"), b);
}

TEST(TekstyDrukowane, ZlaParaLinii) {
  // Both lines must have the same length, 24 or 42. The register used has the tax control unit and
  // takes either, so the refusal is due to the line itself.
  const std::vector<std::pair<const char*, std::string>> przypadki = {
      {"24 and 42", Tekst(24, 'a') + "\t" + Tekst(42, 'b')},
      {"23 and 23", Tekst(23, 'a') + "\t" + Tekst(23, 'b')},
      {"one line", Tekst(24, 'a')},
  };
  for (const auto& [nazwa, linia] : przypadki) {
    SCOPED_TRACE(nazwa);
    Shop s;
    auto& d = PrzezTCP(s, WegierskaTCU());
    EXPECT_EQ(Uruchom(s, "WrTwinText", {linia}).status, 11) << s.Report();
    d.Stop();
    // Counts cannot be negative, so a sum of 0 means that neither write sequence was sent.
    EXPECT_EQ(Wymiany(d, "esc CE") + Wymiany(d, "esc C6"), 0);
  }
  Shop s;
  auto& d = PrzezTCP(s, Polska());
  EXPECT_EQ(Uruchom(s, "WrTwinText").status, 10) << s.Report();
  d.Stop();
}

TEST(TekstyDrukowane, Reklamy) {
  Shop s;
  auto& d = PrzezPty(s, Polska());
  // The tenth text is 18 + 22 = 40 characters long and starts with a space, which must survive the
  // way to the device and back.
  const std::string r1 = Tekst(40, 'r'), r10 = " reklama dziesiata" + Tekst(22, '.');
  ASSERT_EQ(Uruchom(s, "WrAdverts", {"1\t" + r1 + "\t7\t1", "$0A\t" + r10 + "\t99\t0"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdAdverts").status, 0) << s.Report();
  d.Stop();
  const auto wy = Wyjscie(s);
  ASSERT_EQ(wy.size(), 10u);
  EXPECT_EQ(wy[0], "01\t" + r1 + "\t7\t1");
  // Texts 2 to 9 were never written, yet the reader lists them: 40 spaces and two zeros.
  EXPECT_EQ(wy[1], "02\t" + Tekst(40, ' ') + "\t0\t0");
  EXPECT_EQ(wy[9], "10\t" + r10 + "\t99\t0");
  // Ten texts: the numbers 1 to 11, the eleventh refused with 208.
  EXPECT_EQ(Wymiany(d, "esc 14"), 11);
  EXPECT_EQ(Wymiany(d, "esc 13"), 2);
  // The number is sent as 0Ah, read from the input $0A, then come 99 as 63h and the flag as 00h,
  // and the text after them. The length 13 keeps the zero byte in the pattern.
  EXPECT_NE(OdPc(d).find(std::string("\x1B\x13\x0A\x63\x00 reklama", 13)), std::string::npos);
}

TEST(TekstyDrukowane, ReklamyZleLinieIBrakKonca) {
  const std::string t = Tekst(40, 'z');
  // The limits shown: numbers 1 to 10, exactly 40 characters, a third field up to 99, a flag of 0
  // or 1. A missing last field is reported under its own number, 4.
  const std::vector<std::pair<std::string, int>> przypadki = {
      {"0\t" + t + "\t1\t0", 1},  {"11\t" + t + "\t1\t0", 1},           {"2\t" + t.substr(1) + "\t1\t0", 2},
      {"2\t" + t + "z\t1\t0", 2}, {"2\t" + t + "\t100\t0", 3},          {"2\t" + t + "\t1\t2", 4},
      {"2\t" + t + "\t1", 4},
  };
  for (const auto& [linia, pole] : przypadki) {
    SCOPED_TRACE(linia);
    Shop s;
    auto& d = PrzezTCP(s, Polska());
    RunResult r = Uruchom(s, "WrAdverts", {"3\t" + t + "\t5\t1", linia, "4\t" + t + "\t5\t1"});
    d.Stop();
    EXPECT_EQ(r.status, 11) << s.Report();
    EXPECT_EQ(LiniaBledu(s), "5\t" + std::to_string(pole) + "\t$" + linia);
    // A good line stands before and after the bad one. One exchange and one stored text show that
    // the run stopped at the error and kept what it had already written.
    EXPECT_EQ(Wymiany(d, "esc 13"), 1);
    const auto stan = d.State();
    const auto* l = stan.FindLines("adverts");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->size(), 1u);
  }
  // A device without an end mark: the walk ends after 255 with success.
  Shop s;
  auto& d = PrzezTCP(s, Polska("advert_max 300\n"));
  EXPECT_EQ(Uruchom(s, "WrAdverts").status, 10) << s.Report();
  EXPECT_EQ(Uruchom(s, "RdAdverts").status, 0) << s.Report();
  d.Stop();
  EXPECT_EQ(Wyjscie(s).size(), 255u);
  // One exchange for each of the 255 numbers, none for a further one, although the device would
  // still have answered.
  EXPECT_EQ(Wymiany(d, "esc 14"), 255);
}

// ---- One-value parameters and the terminal set-up -----------------------------------

TEST(JednaWartosc, ZapisIOdczyt) {
  struct Przypadek {
    const char* Zapis;
    const char* Odczyt;
    std::string Kasa, Wejscie, Wyjscie, Klucz, Stan;
  };
  // Wejscie and Wyjscie differ where the reader has its own form: 7 comes back as 07, $63 as 99, Y
  // as 1. Stan is the device's own value: terminal 16 is stored as 15, and the flags 0 1 0 1 0 0
  // as 2 + 8 = 10.
  const std::vector<Przypadek> przypadki = {
      {"WrFeedRows", "RdFeedRows", Polska(), "30", "30", "feed_rows", "30"},
      {"WrFeedRows", "RdFeedRows", Wegierska(), "1", "1", "feed_rows", "1"},
      {"WrCheckerNo", "RdCheckerNo", Sprawdzarka(), "7", "07", "checker_no", "07"},
      {"WrCheckerNo", "RdCheckerNo", Sprawdzarka(), "$63", "99", "checker_no", "99"},
      {"WrExtraParam", "RdExtraParam", Polska(), "255", "255", "extra_param", "255"},
      {"WrExtraParam", "RdExtraParam", WegierskaTCU(), "0", "0", "extra_param", "0"},
      {"WrReceiptSignal", "RdReceiptSignal", Polska(), "9999", "9999", "receipt_signal", "9999"},
      {"WrReceiptSignal", "RdReceiptSignal", Wegierska(), "0", "0", "receipt_signal", "0"},
      {"WrStationSetup", "RdStationSetup", Polska(), "16\t1\t0\t0\t0\t0\tY", "16\t1\t0\t0\t0\t0\t1", "terminal", "15"},
      {"WrStationSetup", "RdStationSetup", WegierskaTCU(), "1\tn\tt\t0\t1\t0\t0", "1\t0\t1\t0\t1\t0\t0",
       "terminal_flags", "10"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.Zapis) + " " + p.Wejscie);
    Shop s;
    auto& d = PrzezTCP(s, p.Kasa);
    // The second line would be refused if it were read. Status 0 shows that these writers take the
    // first data line and ignore the rest.
    ASSERT_EQ(Uruchom(s, p.Zapis, {p.Wejscie, "bad second line"}).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, p.Odczyt).status, 0) << s.Report();
    d.Stop();
    EXPECT_EQ(Wyjscie(s), std::vector<std::string>{p.Wyjscie});
    EXPECT_EQ(d.State().Get(p.Klucz, "", "settings"), p.Stan);
  }
}

// The first bytes of each writer's sequence (ESC, the code and, for a
// sequence of sub-codes, the first).
std::string PoczatekSekwencji(const std::string& program) {
  using namespace std::string_literals;
  if (program == "WrStationSetup") return "\x1B\x89\x01"s;
  if (program == "WrCheckerNo") return "\x1B\x07"s;
  if (program == "WrFeedRows") return "\x1B\x46"s;
  if (program == "WrExtraParam") return "\x1B\x86"s;
  // WrReceiptSignal and a name not listed above both end here. A new writer needs its own line, or
  // the check that nothing was sent would look for the wrong bytes.
  return "\x1B\x81\x01"s;
}

TEST(JednaWartosc, BajtyIZakresy) {
  struct Przypadek {
    const char* Program;
    std::string Wejscie;
    int Blad;
    std::string Bajty;  // from the program's first sequence on; empty: nothing sent
    int Pole = 1;       // the field RAPORT.TXT names for 11
  };
  using namespace std::string_literals;
  // Two kinds of refusal: a value that is no number of the allowed size gives 11 with its field,
  // while one that can be read but lies outside the program's range has a status of its own, 19
  // for the checker (1 to 99) and 210 for the rows (1 to 30). So 100 gives 19 and 256 gives 11.
  // The checker's number goes out as two digit characters, 9999 = 270Fh low byte first.
  const std::vector<Przypadek> przypadki = {
      {"WrCheckerNo", "7", 0, "\x1B\x07\x30\x37"s},
      {"WrCheckerNo", "42", 0, "\x1B\x07\x34\x32"s},
      {"WrCheckerNo", "0", 19, ""},
      {"WrCheckerNo", "100", 19, ""},
      {"WrCheckerNo", "256", 11, ""},
      {"WrFeedRows", "0", 210, ""},
      {"WrFeedRows", "31", 210, ""},
      {"WrFeedRows", "100", 210, ""},
      {"WrFeedRows", "30", 0, "\x1B\x46\x1E"s},
      {"WrFeedRows", "rows", 11, ""},
      {"WrReceiptSignal", "9999", 0, "\x1B\x81\x01\x0F\x27"s},
      {"WrReceiptSignal", "10000", 11, ""},
      {"WrReceiptSignal", "65536", 11, ""},
      {"WrExtraParam", "255", 0, "\x1B\x86\xFF"s},
      {"WrExtraParam", "256", 11, ""},
      {"WrExtraParam", "", 11, "", 0},  // an empty line names no field
      {"WrStationSetup", "16\t1\t0\t0\t0\t0\t1", 0, "\x1B\x89\x01\x0F\x1B\x89\x03\x21"s},
      {"WrStationSetup", "0\t1\t0\t0\t0\t0\t1", 11, ""},
      {"WrStationSetup", "17\t1\t0\t0\t0\t0\t1", 11, ""},
      {"WrStationSetup", "1\t1\t0\t0\t0\t0", 11, "", 7},
      {"WrStationSetup", "1\t1\t0\t2\t0\t0\t1", 11, "", 4},
      // The number is judged before the flags.
      {"WrStationSetup", "17\tx\t0\t0\t0\t0\t1", 11, "", 1},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.Program) + " " + p.Wejscie);
    Shop s;
    auto& d = PrzezTCP(s, std::string(p.Program) == "WrCheckerNo" ? Sprawdzarka() : Polska());
    RunResult r = Uruchom(s, p.Program, {p.Wejscie});
    d.Stop();
    EXPECT_EQ(r.status, p.Blad) << s.Report();
    // The statuses 19 and 210 do not come from the field check, so the error line is compared for
    // 11 alone.
    if (p.Blad == 11) {
      EXPECT_EQ(LiniaBledu(s), "4\t" + std::to_string(p.Pole) + "\t$" + p.Wejscie);
    }
    const std::string od = OdPc(d);
    const auto p0 = od.find(PoczatekSekwencji(p.Program));
    if (p.Bajty.empty()) {
      // A refused value must not reach the device at all. The search is for the program's own
      // sequence, since other traffic may precede it.
      EXPECT_EQ(p0, std::string::npos) << d.Exchanges();
      continue;
    }
    ASSERT_NE(p0, std::string::npos) << d.Exchanges();
    // Compared to the end of the record: for WrStationSetup this covers both sequences, the number
    // with sub-code 01h and the flags with 03h, in that order.
    EXPECT_EQ(od.substr(p0), p.Bajty);
  }
  // Header lines only: 10 from every writer.
  for (const char* program : {"WrFeedRows", "WrCheckerNo", "WrExtraParam", "WrReceiptSignal", "WrStationSetup"}) {
    SCOPED_TRACE(program);
    Shop s;
    auto& d = PrzezTCP(s, Polska());
    // The checker's writer also runs against a Polish register here and still ends with 10 for its
    // empty input.
    EXPECT_EQ(Uruchom(s, program).status, 10) << s.Report();
    d.Stop();
    EXPECT_EQ(OdPc(d).find(PoczatekSekwencji(program)), std::string::npos);
  }
}

TEST(JednaWartosc, OdczytyZeStanu) {
  struct Przypadek {
    const char* Program;
    std::string Stan, Linia;
  };
  // These states are put in the fixture directly, because the writers would refuse some of them,
  // such as a signal of 10000 or 0 rows. The flags 63 set bits 0 to 5, hence six ones; 192 sets
  // bits 6 and 7 alone, hence six zeros. In the last case \x00 is the escape for the NUL and the 7
  // after it a digit.
  const std::vector<Przypadek> przypadki = {
      // Kept as written: the reader writes any 16-bit value.
      {"RdReceiptSignal", "receipt_signal 10000", "10000"},
      {"RdReceiptSignal", "receipt_signal 65535", "65535"},
      {"RdStationSetup", "terminal 0\nterminal_flags 63", "1\t1\t1\t1\t1\t1\t1"},
      // Bits 6 and 7 are not looked at.
      {"RdStationSetup", "terminal 15\nterminal_flags 192", "16\t0\t0\t0\t0\t0\t0"},
      {"RdFeedRows", "feed_rows 0", "0"},
      {"RdExtraParam", "extra_param 128", "128"},
      // A NUL of the checker's number is left out.
      {"RdCheckerNo", "checker_no \\x007", "7"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.Program) + " " + p.Stan);
    Shop s;
    const std::string stan = "[settings]\n" + p.Stan + "\n";
    auto& d = PrzezTCP(s, std::string(p.Program) == "RdCheckerNo" ? Sprawdzarka(stan) : Polska(stan));
    ASSERT_EQ(Uruchom(s, p.Program).status, 0) << s.Report();
    d.Stop();
    EXPECT_EQ(Wyjscie(s), std::vector<std::string>{p.Linia});
  }
}

TEST(JednaWartosc, SprawdzarkaBezIdentyfikacji) {
  for (const char* program : {"WrCheckerNo", "RdCheckerNo"}) {
    SCOPED_TRACE(program);
    Shop s;
    auto& d = PrzezPty(s, Sprawdzarka("[settings]\nchecker_no 12\n"));
    ASSERT_EQ(Uruchom(s, program, {"34"}).status, 0) << s.Report();
    d.Stop();
    // The program's sequence is the first the checker gets.
    const std::string od = OdPc(d);
    // 07h writes the checker's number and 08h reads it. Being the first two bytes of the record,
    // the sequence cannot have followed an identification.
    EXPECT_EQ(od.substr(0, 2), std::string(program) == std::string("WrCheckerNo") ? "\x1B\x07" : "\x1B\x08")
        << d.Exchanges();
    if (std::string(program) == "RdCheckerNo") {
      EXPECT_EQ(Wyjscie(s), std::vector<std::string>{"12"});
    }
  }
}

TEST(Stanowisko, DrugaWymianaZawodziNumerZostaje) {
  Shop s;
  // The script fails the second 89h exchange, the one that carries the flags. The device's status
  // 8 reaches the caller as 108.
  auto& d = PrzezTCP(s, Polska(), "esc=89/2 status 8\n");
  EXPECT_EQ(Uruchom(s, "WrStationSetup", {"9\t1\t1\t1\t1\t1\t1"}).status, 108) << s.Report();
  d.Stop();
  // The 8 is terminal 9 counted from 0, not the failed status. The first exchange has been
  // accepted and is not undone, so the device is left with a new number and its old flags.
  EXPECT_EQ(d.State().Get("terminal", "", "settings"), "8");
  EXPECT_EQ(d.State().Get("terminal_flags", "", "settings"), "");
  // The reader writes no line when its second exchange fails.
  Shop s2;
  auto& d2 = PrzezTCP(s2, Polska(), "esc=89/2 status 8\n");
  EXPECT_EQ(Uruchom(s2, "RdStationSetup").status, 108) << s2.Report();
  d2.Stop();
  // The terminal number had been read by then, but a line is written whole or not at all.
  EXPECT_TRUE(Wyjscie(s2).empty());
}

TEST(SygnalParagonu, KsztaltSekwencji81WedlugProfilu) {
  // A Hungarian register above version 3 takes 81h as limit amount 3 (four
  // bytes), any other register as the receipt signal (two bytes).
  struct Przypadek {
    const char* Nazwa;
    std::string Kasa, Zapis, Odczyt, Klucz, Stan;
  };
  // The third field matches the length of what is sent: the sub-code 01 with four bytes makes 5,
  // with two bytes 3. 78 56 34 12, low byte first, is 12345678h = 305419896, and 34 12 is 1234h =
  // 4660. Versions 3 and 4 stand on either side of the change.
  const std::vector<Przypadek> przypadki = {
      {"Hungarian, version 4", Wegierska("", 4), "81\t1\t5\t1\t01 78 56 34 12", "81\t1\t1\t5\t02", "limit3",
       "305419896"},
      {"Hungarian, version 3", Wegierska("", 3), "81\t1\t3\t1\t01 34 12", "81\t1\t1\t3\t02", "receipt_signal",
       "4660"},
      {"Polish", Polska(), "81\t1\t3\t1\t01 34 12", "81\t1\t1\t3\t02", "receipt_signal", "4660"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Nazwa);
    Shop s;
    auto& d = PrzezTCP(s, p.Kasa);
    // Write and read go in one run, so the second output line shows what the device kept of the
    // first.
    s.WriteInput("WE.TXT", "1", {p.Zapis, p.Odczyt});
    RunResult r = s.Run("tervo_escprog", {"plain", "WE.TXT", "WY.TXT"});
    d.Stop();
    EXPECT_EQ(r.status, 0) << s.Report();
    EXPECT_EQ(d.State().Get(p.Klucz, "", "settings"), p.Stan);
    const auto wy = Wyjscie(s);
    ASSERT_EQ(wy.size(), 2u);
    // The value read back: the written bytes, low first.
    const std::string bajty = p.Zapis.substr(p.Zapis.rfind('\t') + 4);
    // The offset of 4 skips the TAB, the sub-code 01 and a space, leaving the value bytes as
    // written. The comparison covers the start of the line, so what follows the value is left
    // open.
    EXPECT_EQ(wy[1].rfind("81\t0\t0000\t" + bajty, 0), 0u) << wy[1];
  }
}

TEST(SygnalParagonu, Sekwencja81ToLimit3NaKasieWegierskiejPowyzejWersji3) {
  // On a Hungarian register above version 3 81h is limit 3: the receipt
  // signal's writer refuses the register and limit 3 stays as it was.
  Shop s;
  auto& d = PrzezTCP(s, Wegierska("[settings]\nlimit3 7\n", 4));
  // The value 1234 is within the signal's range, so status 25 is about the register. Sent as two
  // bytes, it would have met a device that takes the sequence for a four-byte amount.
  EXPECT_EQ(Uruchom(s, "WrReceiptSignal", {"1234"}).status, 25) << s.Report();
  d.Stop();
  EXPECT_EQ(Wymiany(d, "esc 81"), 0) << d.Exchanges();
  // Limit 3 starts at 7 in the fixture, so an overwritten or cleared amount would be seen here.
  EXPECT_EQ(d.State().Get("limit3", "", "settings"), "7");
  EXPECT_EQ(d.State().Get("receipt_signal", "", "settings"), "");
}

}  // namespace
