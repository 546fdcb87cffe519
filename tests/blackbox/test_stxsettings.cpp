// The TervoSTX settings programs against a simulated register: serial
// devices, notes and shortcuts, networks, the settings sequences and the
// invoice counters.  Round trips with the device state compared, the
// readers' answers checked, bad input lines, the writers that go through
// every line, and the network key kept out of every file of the shop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "sales_shop.h"

namespace {

using sales_shop::Dane;
using sales_shop::LiniaBleduWejscia;
using sales_shop::Wymiany;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::Simulator;

// Separates the subvalues inside one field of a settings value, as in "aA1", RS, "B2". It is a
// std::string, so that it can be joined to literals with + in the expected lines.
const std::string RS = "\x1E";

// The text from RejestrSTX must contain "type 150": those eight characters are replaced by the
// wanted type, so typ = 147 gives "type 147". Without them find returns npos and replace throws
// std::out_of_range.
std::string KasaSTX(const std::string& dodatki = "", int typ = 150) {
  std::string f = sales_shop::RejestrSTX(dodatki);
  const auto p = f.find("type 150");
  return f.replace(p, 8, "type " + std::to_string(typ));
}

// Over the serial line the connection string must agree with the fixture: STX0 when its text holds
// "protocols stx", MUX0 otherwise. With tcp set, neither the fixture's protocol nor the COM1
// string is looked at here.
Simulator& Podlacz(Shop& s, const std::string& fixture, bool tcp, const std::string& skrypt = "") {
  if (tcp) return sales_shop::PodlaczPrzezTCP(s, fixture, skrypt);
  const bool stx = fixture.find("protocols stx") != std::string::npos;
  return s.Attach("1", stx ? "COM1:9600:STX0:0" : "COM1:9600:MUX0:0", {.fixtureText = fixture, .script = skrypt}, 1);
}

// WE.TXT is written for readers too. With dane left out it carries no data lines, which is also
// how the tests for missing input call the writers. The "1" is the register number that Podlacz
// attaches.
RunResult Uruchom(Shop& s, const std::string& program, const std::vector<std::string>& dane = {}) {
  s.WriteInput("WE.TXT", "1", dane);
  return s.Run(program, {"WE.TXT", "WY.TXT"});
}

// Gives the data lines alone, so an output file with nothing but its header compares as empty.
std::vector<std::string> Wyjscie(const Shop& s) { return Dane(s.Read("WY.TXT")); }

// The data sections of the requests the device received (check characters
// and ETX taken off).
std::vector<std::string> Zadania(const Simulator& d) {
  const std::string b = sales_shop::OdPc(d);
  std::vector<std::string> w;
  // Each 0x1C opens a data section and the next 0x03 closes the frame, with four check characters
  // before it. With 0x1C at 10, "YJR" at 11 to 13, the check at 14 to 17 and 0x03 at 18, the
  // length is 18 - 4 - 10 - 1 = 3.
  for (std::size_t p = b.find('\x1C'); p != std::string::npos; p = b.find('\x1C', p + 1)) {
    const std::size_t k = b.find('\x03', p);
    // A frame without its ETX ends the walk. The k < p + 5 test keeps the unsigned length below
    // from wrapping round: at k = p + 5 the section is just empty, one less would ask for a huge
    // substring.
    if (k == std::string::npos || k < p + 5) break;
    w.push_back(b.substr(p + 1, k - 4 - p - 1));
  }
  return w;
}

// Compares whole data sections, not prefixes, so a request with one field too many or too few does
// not count as sent.
bool Wyslano(const Simulator& d, const std::string& zadanie) {
  for (const auto& z : Zadania(d))
    if (z == zadanie) return true;
  return false;
}

// Used by the wrong-protocol test alone. A new settings program has to be added here to be covered
// by it.
const std::vector<std::string> Programy = {
    "WrSerialDevs", "RdSerialDevs", "DelSerialDevs", "WrMemos",      "RdMemos",      "WrShortcuts",  "RdShortcuts",
    "DelShortcuts", "WrNetworks",   "RdNetworks",    "DelNetworks",  "RdSetupOne",   "RdSetupTwo",   "RdSetupThree",
    "WrSetupOne",   "WrSetupTwo",   "WrSetupThree",  "RdInvoiceCounters", "WrInvoiceCounters"};

// ---- Protocol and register ---------------------------------------------------------

TEST(UstawieniaSTX, PodTervoESC239) {
  Shop s;
  auto& d = Podlacz(s, sales_shop::RejestrESC(116, 1), false);
  // The same short line goes to every program though it does not suit them all: WrSerialDevs needs
  // nine fields and would answer 11. Getting 239 from each shows that the protocol is judged
  // before the input.
  for (const auto& p : Programy) EXPECT_EQ(Uruchom(s, p, {"1\tA\t1"}).status, 239) << p;
  for (const char* m : {"YQR", "YJR", "YWR", "XHR", "ICR"}) EXPECT_EQ(Wymiany(d, std::string("stx ") + m), 0);
}

TEST(UstawieniaSTX, KasaV37Odmawia25) {
  Shop s;
  auto& d = Podlacz(s, KasaSTX("", 147), false);
  // Only the serial device, note, shortcut and invoice counter programs are listed. The network
  // and setup programs are not part of this check for type 147.
  for (const char* p : {"WrSerialDevs", "RdSerialDevs", "DelSerialDevs", "WrMemos", "RdMemos", "WrShortcuts",
                        "RdShortcuts", "DelShortcuts", "RdInvoiceCounters", "WrInvoiceCounters"})
    EXPECT_EQ(Uruchom(s, p, {"1\tA\t1\t2\t3\t4\t5\t6\t7\tT"}).status, 25) << p << s.Report();
  for (const char* m : {"YQR", "YQW", "YQD", "YJR", "YJW", "YJD", "ICR", "ICW"}) EXPECT_EQ(Wymiany(d, std::string("stx ") + m), 0) << m;
}

// ---- Round trips ---------------------------------------------------------------------

TEST(UstawieniaSTX, UrzadzeniaSzeregoweTamIZPowrotem) {
  for (bool tcp : {false, true}) {
    SCOPED_TRACE(tcp ? "TCP" : "pty");
    Shop s;
    auto& d = Podlacz(s, KasaSTX(), tcp);
    // The numbers sit at the edges of 32 bits: 4294967295 is the largest value taken (4294967296
    // is refused in ZleLinieWejscia), and 2147483648 is the first that a signed 32-bit number
    // cannot hold.
    const std::string a = "Drukarka 1\t4294967295\t0\t1\t2\t3\t4\t2147483648\tTekst z spacjami";
    const std::string b = "Waga\t9600\t8\t0\t1\t0\t0\t0\tX";
    // Sent in the order Waga, Drukarka 1, Skaner, while the read below expects Drukarka 1 before
    // Waga: the order of the output is the register's, not that of the input.
    ASSERT_EQ(Uruchom(s, "WrSerialDevs", {b, a, "Skaner\t1\t1\t1\t1\t1\t1\t1\tS"}).status, 0) << s.Report();
    // The 4294967295 in field k travels as the signed number -1. The read further down must turn
    // it back into 4294967295.
    EXPECT_NE(sales_shop::OdPc(d).find("k-1"), std::string::npos);
    ASSERT_EQ(Uruchom(s, "DelSerialDevs", {"Skaner"}).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "RdSerialDevs").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s), (std::vector<std::string>{a, b}));
    // Two devices are left after the delete, so the chain takes three requests: one for each
    // record and a last one that finds no more.
    EXPECT_EQ(Wymiany(d, "stx YQR"), 3);
    d.Stop();
    EXPECT_EQ(d.StateText().find("Skaner"), std::string::npos);
  }
}

TEST(UstawieniaSTX, NazwyITekstyJakOdebrane) {
  // Names and texts as received, spaces at their ends kept; the device's
  // TAB, CR and LF become spaces.
  Shop s;
  // The doubled backslashes keep the escapes as text in the fixture. The simulator's stored value
  // then has a real TAB, CR and LF, which would break the tab-separated output line if the reader
  // passed them on.
  auto& d = Podlacz(s, KasaSTX("[stx_serial]\njA\tk1\tl2\tm3\tn4\to5\tp6\tq7\tra\\x09b\\x0Dc\\x0Ad\n"), false);
  ASSERT_EQ(Uruchom(s, "WrSerialDevs", {" Spacje \t1\t2\t3\t4\t5\t6\t7\t tekst "}).status, 0) << s.Report();
  EXPECT_TRUE(Wyslano(d, "YQW\x1Dj Spacje \x1Dk1\x1Dl2\x1Dm3\x1Dn4\x1Do5\x1Dp6\x1Dq7\x1Dr tekst "));
  ASSERT_EQ(Uruchom(s, "RdSerialDevs").status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), (std::vector<std::string>{" Spacje \t1\t2\t3\t4\t5\t6\t7\t tekst ",
                                                  "A\t1\t2\t3\t4\t5\t6\t7\ta b c d"}));
  // The reader chains by sending back the last key it got. A trimmed "Spacje" would be a different
  // key from " Spacje ".
  EXPECT_TRUE(Wyslano(d, "YQR\x1Dj Spacje ")) << "the next request names the key as received";
}

TEST(UstawieniaSTX, NotesISkrotyTamIZPowrotem) {
  Shop s;
  auto& d = Podlacz(s, KasaSTX(), true);
  // A note is told apart by its number together with its text, so the three lines for number 7 are
  // three records and none replaces another.
  ASSERT_EQ(Uruchom(s, "WrMemos", {"7\tpierwsza\t0", "7\tdruga\t12", "7\tmax\t4294967295", "8\tinna"}).status, 0)
      << s.Report();
  const std::string wyslane = sales_shop::OdPc(d);
  EXPECT_EQ(wyslane.find("g0"), std::string::npos) << "a value of 0 is never sent";
  ASSERT_EQ(Uruchom(s, "RdMemos", {"7", "8"}).status, 0) << s.Report();
  // Number 8 has a note too, yet no line of it is expected: the reader goes by the first input
  // line. The note written with 0 comes back with two fields, since its g was never stored.
  EXPECT_EQ(Wyjscie(s), (std::vector<std::string>{"7\tdruga\t12", "7\tmax\t4294967295", "7\tpierwsza"}));
  EXPECT_NE(sales_shop::OdPc(d).find("fdruga\x1Dg12"), std::string::npos) << "the next request chains g = 12";
  ASSERT_EQ(Uruchom(s, "WrShortcuts", {"3\tskrot\t5", "3\tinny"}).status, 0) << s.Report();
  // With a text given, only that one shortcut is deleted; "skrot" under the same number must still
  // be there in the next read.
  ASSERT_EQ(Uruchom(s, "DelShortcuts", {"3\tinny"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdShortcuts", {"3"}).status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), (std::vector<std::string>{"3\tskrot\t5"}));
  ASSERT_EQ(Uruchom(s, "DelShortcuts", {"3"}).status, 0) << s.Report();
  // A number without a text deletes all its shortcuts, by field h in place of a text. The literal
  // is split because a hex escape takes every hex digit after it, so "\x1De3" would not be 0x1D
  // followed by "e3".
  EXPECT_TRUE(Wyslano(d, "YJD\x1D" "e3\x1Dh"));
  ASSERT_EQ(Uruchom(s, "RdShortcuts", {"3"}).status, 0) << s.Report();
  EXPECT_TRUE(Wyjscie(s).empty());
  ASSERT_EQ(Uruchom(s, "RdMemos", {"9"}).status, 0) << s.Report();
  EXPECT_TRUE(Wyjscie(s).empty()) << "a number without notes: header only";
}

TEST(UstawieniaSTX, SieciTamIZPowrotem) {
  Shop s;
  auto& d = Podlacz(s, KasaSTX(), true);
  const std::string klucz = "TAJNYKLUCZ123";
  // The columns go to the fields A to H in order: name, a 0 or 1, five addresses, the key. The run
  // of tabs in "Biuro" leaves C to G empty and puts the key in the eighth column.
  ASSERT_EQ(Uruchom(s, "WrNetworks",
                    {"Biuro\t1\t\t\t\t\t\t" + klucz, "Sklep\t0\t10.0.0.1\t10.0.0.2\t10.0.0.3\t10.0.0.4\t10.0.0.5",
                     "Magazyn\t0\t10.0.0.1\t10.0.0.2\t10.0.0\t10.0.0.4", "Krotki\t1\t\t\t\t\t\tKLUCZ7C"})
                .status,
            0)
      << s.Report();
  // "10.0.0" cuts the list off, so the valid F after it is not sent either, and the line is still
  // accepted with status 0.
  EXPECT_TRUE(Wyslano(d, "YWW\x1D" "AMagazyn\x1D" "B0\x1D" "C10.0.0.1\x1D" "D10.0.0.2"))
      << "an E of 6 characters ends the optional fields";
  EXPECT_TRUE(Wyslano(d, "YWW\x1D" "AKrotki\x1D" "B1")) << "a short key is left out";
  ASSERT_EQ(Uruchom(s, "RdNetworks").status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), (std::vector<std::string>{"Biuro\t1", "Krotki\t1",
                                                  "Sklep\t0\t10.0.0.1\t10.0.0.2\t10.0.0.3\t10.0.0.4\t10.0.0.5"}))
      << "Magazyn without E-G gives no line";
  EXPECT_EQ(s.Read("WY.TXT").find(klucz), std::string::npos);
  ASSERT_EQ(Uruchom(s, "DelNetworks", {"Biuro", "Krotki"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdNetworks").status, 0) << s.Report();
  // Only Sklep gives a line now. Magazyn was not deleted; it is still left out of the output as
  // before.
  EXPECT_EQ(Wyjscie(s).size(), 1u);
  d.Stop();
  EXPECT_EQ(d.StateText().find("Biuro"), std::string::npos);
}

TEST(UstawieniaSTX, SekwencjeUstawienBajtWBajt) {
  const std::string wartosci = "[stx_setup_XH]\nw ACP1250\na A1\\x1EB2\\x1EC\\s\nQ koniec\\s\\s\n";
  for (bool tcp : {false, true}) {
    SCOPED_TRACE(tcp ? "TCP" : "pty");
    Shop s;
    std::string z;
    // Fills the z table with 2 elements of 25 letters each, B to Z, which makes 50 values such as
    // "1B" and "2Z". The letter A is missing because it carries the element number in the answers.
    for (int e = 1; e <= 2; ++e)
      for (char c = 'B'; c <= 'Z'; ++c) z += "z" + std::to_string(e) + c + " " + std::to_string(e) + c + "\n";
    auto& d = Podlacz(s, KasaSTX(wartosci + z + "[stx_setup_YY]\nq \\sx\\x1Fy\\s\n"), tcp);
    ASSERT_EQ(Uruchom(s, "RdSetupOne").status, 0) << s.Report();
    const auto xh = Wyjscie(s);
    // 25 requests for a to y, 50 for the z table and 26 for A to Z make 101. Letters without a
    // value are asked for as well, but give no line.
    EXPECT_EQ(Wymiany(d, "stx XHR"), 101);
    // The fields a and w, the 50 z values and Q. Small letters come before capitals, with the z
    // table between them, hence the fixed positions checked below.
    ASSERT_EQ(xh.size(), 53u);
    EXPECT_EQ(xh[0], "aA1" + RS + "B2" + RS + "C ");
    EXPECT_EQ(xh[1], "wACP1250");
    EXPECT_EQ(xh[2], "zA1" + RS + "B1B");
    EXPECT_EQ(xh[51], "zA2" + RS + "Z2Z");
    EXPECT_EQ(xh[52], "Qkoniec  ");
    ASSERT_EQ(Uruchom(s, "RdSetupTwo").status, 0) << s.Report();
    const auto yy = Wyjscie(s);
    // The fixture sets only q here; the D line comes from the register's own starting state. The
    // 0x1F and the spaces at both ends must come through unchanged.
    EXPECT_EQ(yy, (std::vector<std::string>{"q x\x1Fy ", "DF2"}));
    // Sent back to another register: the same state.
    Shop t;
    // A fresh register without any of these values, so what is read back from it can only come
    // from the two writers. The reader's lines serve as the writers' input with no change.
    auto& e = Podlacz(t, KasaSTX(), tcp);
    ASSERT_EQ(Uruchom(t, "WrSetupOne", xh).status, 0) << t.Report();
    // One request for each input line, the 50 z lines included.
    EXPECT_EQ(Wymiany(e, "stx XHW"), 53);
    ASSERT_EQ(Uruchom(t, "WrSetupTwo", yy).status, 0) << t.Report();
    ASSERT_EQ(Uruchom(t, "RdSetupOne").status, 0) << t.Report();
    EXPECT_EQ(Wyjscie(t), xh);
    ASSERT_EQ(Uruchom(t, "RdSetupTwo").status, 0) << t.Report();
    EXPECT_EQ(Wyjscie(t), yy);
  }
}

TEST(UstawieniaSTX, SekwencjaPustaIRdSetupThree) {
  Shop s;
  auto& d = Podlacz(s, KasaSTX("[stx_setup_YA]\nc 5\n"), false);
  ASSERT_EQ(Uruchom(s, "RdSetupThree").status, 0) << s.Report();
  // One request for each of the 52 letters, a to z and A to Z; the empty z table costs just one.
  EXPECT_EQ(Wymiany(d, "stx YAR"), 52);
  // YA b holds the markup (A, B) and the limit amounts (C, F) of the register.
  EXPECT_EQ(Wyjscie(s), (std::vector<std::string>{"bA0.0" + RS + "B0.0" + RS + "C0,00" + RS + "F0,00", "c5"}));
  // The TAB in the second line does not split it into fields: the value comes back as "d 8", with
  // a space in its place.
  ASSERT_EQ(Uruchom(s, "WrSetupThree", {"c7", "d\t8"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdSetupThree").status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), (std::vector<std::string>{"bA0.0" + RS + "B0.0" + RS + "C0,00" + RS + "F0,00", "c7", "d 8"}));
}

TEST(UstawieniaSTX, LicznikiFakturTamIZPowrotem) {
  Shop s;
  auto& d = Podlacz(s, KasaSTX(), true);
  // An empty third column is sent as 000000, whereas an empty second one is refused in
  // ZleLinieWejscia.
  ASSERT_EQ(Uruchom(s, "WrInvoiceCounters", {"2147483648\t7\t\tFA/01"}).status, 0) << s.Report();
  EXPECT_NE(sales_shop::OdPc(d).find("ICW\x1D" "A2147483648\x1D" "B7\x1D" "C000000\x1D" "DFA/01"), std::string::npos);
  ASSERT_EQ(Uruchom(s, "RdInvoiceCounters").status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), (std::vector<std::string>{"2147483648\t7\t000000\tFA/01"}));
  // The -1, the short C1 and the fifth column are all accepted by the writer; it is the reader
  // that turns the -1 down.
  ASSERT_EQ(Uruchom(s, "WrInvoiceCounters", {"-1\t8\tC1\tD\textra"}).status, 0) << "no syntax check";
  // A counter is an unsigned number: the register's "-1" is no answer.
  EXPECT_EQ(Uruchom(s, "RdInvoiceCounters").status, 23) << s.Report();
  EXPECT_TRUE(Wyjscie(s).empty());
}

// ---- Readers: answers checked --------------------------------------------------------

struct ZlaOdpowiedz {
  const char* Opis;
  // Profil holds settings of the simulated device and is put before Stan, which opens a bracketed
  // section of the fixture. Skrypt changes single answers: "stx=YQR/2" means the second YQR
  // answer.
  std::string Program, Stan, Profil, Skrypt;
  std::vector<std::string> We;
  std::size_t Linii;  // lines written before the error
};

TEST(UstawieniaSTX, OdpowiedziCzytnikow) {
  const std::string dwa = "[stx_serial]\njA\tk1\tl2\tm3\tn4\to5\tp6\tq7\trT\njB\tk1\tl2\tm3\tn4\to5\tp6\tq7\trT\n";
  const std::string notes = "[stx_notes]\ne1\tfa\ne1\tfb\tg3\n";
  const std::string sieci = "[stx_networks]\nAN1\tB1\nAN2\tB1\n";
  // Linii shows where the fault is noticed. With k dropped from the second YQR answer the first
  // device is already written, so 1; with k doubled in every answer nothing is, so 0. A repeated
  // key has to end the run, or the chain would never finish. In the setup case, 25 requests cover
  // a to y, so XHR/27 is the second z answer, z1C.
  const std::vector<ZlaOdpowiedz> przypadki = {
      {"serial: a repeated key", "RdSerialDevs", dwa, "chain_repeat yes\n", "", {}, 1},
      {"serial: k missing", "RdSerialDevs", dwa, "", "stx=YQR/2 drop-field k\n", {}, 1},
      {"serial: k twice", "RdSerialDevs", dwa, "stx_twice k\n", "", {}, 0},
      {"serial: k not a number", "RdSerialDevs", dwa, "", "stx=YQR/1 set-field k 12x\n", {}, 0},
      {"notes: a repeated key", "RdMemos", notes, "chain_repeat yes\n", "", {"1"}, 1},
      {"notes: another number", "RdMemos", notes, "", "stx=YJR/2 set-field e 2\n", {"1"}, 1},
      {"notes: f twice", "RdMemos", notes, "stx_twice f\n", "", {"1"}, 0},
      {"networks: a repeated key", "RdNetworks", sieci, "chain_repeat yes\n", "", {}, 1},
      {"networks: B missing", "RdNetworks", sieci, "", "stx=YWR/1 drop-field B\n", {}, 0},
      {"setup: a field twice", "RdSetupTwo", "[stx_setup_YY]\na 1\nb 2\n", "stx_twice b\n", "", {}, 1},
      {"setup: a wrong element number", "RdSetupOne", "[stx_setup_XH]\nz1B x\nz1C y\n", "",
       "stx=XHR/27 set-field z.A 2\n", {}, 2},
      {"invoice: an empty B", "RdInvoiceCounters", "[stx_invoice]\nB\n", "", "", {}, 0},
      {"invoice: D missing", "RdInvoiceCounters", "", "", "stx=ICR drop-field D\n", {}, 0},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Opis);
    Shop s;
    Podlacz(s, KasaSTX(p.Profil + p.Stan), false, p.Skrypt);
    EXPECT_EQ(Uruchom(s, p.Program, p.We).status, 23) << s.Report();
    // The lines written before the error stay in the output file; the reader does not clear it
    // when it fails.
    EXPECT_EQ(Wyjscie(s).size(), p.Linii);
  }
}

TEST(UstawieniaSTX, CzytnikiPustychTablicIMaleA) {
  // Each reader gets its own shop, and only the status is checked: an empty table is a success,
  // not an error.
  for (const char* p : {"RdSerialDevs", "RdNetworks", "RdSetupTwo"}) {
    Shop s;
    Podlacz(s, KasaSTX("[stx_setup_YY]\nD \n"), false);
    EXPECT_EQ(Uruchom(s, p).status, 0) << p << s.Report();
  }
  Shop s;
  auto& d = Podlacz(s, KasaSTX("setup_relabel yes\n[stx_setup_YA]\nA 1\nB 2\n"), false);
  ASSERT_EQ(Uruchom(s, "RdSetupThree").status, 0) << s.Report();
  EXPECT_EQ(Wyjscie(s), (std::vector<std::string>{"bA0.0" + RS + "B0.0" + RS + "C0,00" + RS + "F0,00", "A1", "B2"}));
  // An empty answer ends the z table at once.
  ASSERT_EQ(Uruchom(s, "RdSetupOne").status, 0) << s.Report();
  // The sum follows the request order: a to y, a single z, then A to Z. A filled table of two
  // elements takes 101 requests instead.
  EXPECT_EQ(Wymiany(d, "stx XHR"), 25 + 1 + 26);
}

// ---- Bad input lines -----------------------------------------------------------------

struct ZlaLinia {
  const char* Program;
  std::string Linia;
  int Blad;
  int Pole;  // in the report, 0: not checked
  // The request that must not reach the device when the line is refused.
  const char* Mnemonik;
};

TEST(UstawieniaSTX, ZleLinieWejscia) {
  // No single field is malformed in the line built from this. It is the length of the whole that
  // is refused, so no field number is checked for it.
  const std::string dlugi(4000, 'x');
  // Fields count from 1, and a missing last field is reported under the number it should have had:
  // eight columns for WrSerialDevs give field 9, the same as an empty ninth. The bytes 0x02, 0x03,
  // 0x1C and 0x1D are refused inside texts because they delimit the frame and its fields.
  const std::vector<ZlaLinia> przypadki = {
      {"WrSerialDevs", "A\t1\t2\t3\t4\t5\t6\t7", 11, 9, "YQW"},
      {"WrSerialDevs", "A\t1\t2\t3\t4\t5\t6\t7\t", 11, 9, "YQW"},
      {"WrSerialDevs", "\t1\t2\t3\t4\t5\t6\t7\tT", 11, 1, "YQW"},
      {"WrSerialDevs", "A\t1\t4294967296\t3\t4\t5\t6\t7\tT", 11, 3, "YQW"},
      {"WrSerialDevs", "A\t1\t2\t3\t4\t5\t6\t7\tT\x1DX", 11, 9, "YQW"},
      {"WrSerialDevs", dlugi + "\t1\t2\t3\t4\t5\t6\t7\t" + std::string(95, 'y'), 11, 0, "YQW"},
      {"WrMemos", "256\tT", 11, 1, "YJW"},
      {"WrMemos", "7\t", 11, 2, "YJW"},
      {"WrMemos", "7\tT\tx", 11, 3, "YJW"},
      {"WrShortcuts", "7\tT\x02", 11, 2, "YJW"},
      {"RdMemos", "256", 11, 1, "YJR"},
      {"WrNetworks", std::string(33, 'N') + "\t1", 11, 1, "YWW"},
      {"WrNetworks", "N\t2", 11, 2, "YWW"},
      {"WrNetworks", "N\t0\t123456\t10.0.0.2", 11, 3, "YWW"},
      {"DelNetworks", std::string(33, 'N'), 11, 1, "YWD"},
      {"WrInvoiceCounters", "1\t2\t3", 11, 4, "ICW"},
      {"WrInvoiceCounters", "1\t\t3\t4", 11, 2, "ICW"},
      {"WrSetupTwo", "a1\x03", 11, 1, "YYW"},
      {"WrSetupTwo", "a1\tb\x1C", 11, 2, "YYW"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.Program) + " " + p.Linia.substr(0, 40));
    Shop s;
    auto& d = Podlacz(s, KasaSTX(), false);
    EXPECT_EQ(Uruchom(s, p.Program, {p.Linia}).status, p.Blad) << s.Report();
    // The line is checked in full before anything is sent, so a refused one leaves the register as
    // it was.
    EXPECT_EQ(Wymiany(d, std::string("stx ") + p.Mnemonik), 0);
    if (p.Pole != 0) {
      EXPECT_EQ(LiniaBleduWejscia(s).substr(0, 4), "4\t" + std::to_string(p.Pole) + "\t") << s.Report();
    }
  }
}

TEST(UstawieniaSTX, BrakLiniiDanych) {
  // The network programs and WrInvoiceCounters answer 11 to an input without data lines, the
  // others listed here answer 10.
  const std::vector<std::pair<const char*, int>> przypadki = {
      {"WrSerialDevs", 10}, {"DelSerialDevs", 10}, {"WrMemos", 10},     {"RdMemos", 10},
      {"DelShortcuts", 10}, {"WrNetworks", 11},    {"DelNetworks", 11}, {"WrSetupOne", 10},
      {"WrInvoiceCounters", 11}};
  for (const auto& [p, blad] : przypadki) {
    Shop s;
    Podlacz(s, KasaSTX(), false);
    EXPECT_EQ(Uruchom(s, p).status, blad) << p;
  }
}

// ---- Networks: every line handled ----------------------------------------------------

TEST(UstawieniaSTX, SieciKazdaLinia) {
  struct Przypadek {
    const char* Opis;
    std::string Program, Skrypt;
    std::vector<std::string> We;
    // The expected status; 0 stands for any status but 0, as the exact code of a transport failure
    // is not pinned down.
    int Blad;
    int Wysylek;
  };
  // A bad or refused line does not stop the run, but its status outlives a later success: in the
  // first case N is never sent, M is, and the result is 11 with one request. Silence from the
  // device does stop it: L times out, K is not tried, so two requests and not three.
  const std::vector<Przypadek> przypadki = {
      {"fails, then accepted", "WrNetworks", "", {"N\t5", "M\t1"}, 11, 1},
      {"accepted, then fails", "WrNetworks", "", {"M\t1", "N\t5"}, 11, 1},
      {"refused, then accepted", "WrNetworks", "stx=YWW/1 refuse 7 A\n", {"M\t1", "L\t1"}, 236, 2},
      {"a time-out on line 2 of 3", "WrNetworks", "stx=YWW/2 silent\n", {"M\t1", "L\t1", "K\t1"}, 0, 2},
      {"deleter: refused, then accepted", "DelNetworks", "stx=YWD/1 refuse 7 A\n", {"M", "L"}, 236, 2},
      {"deleter: accepted, then too long", "DelNetworks", "", {"M", std::string(33, 'L')}, 11, 1},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Opis);
    Shop s;
    auto& d = Podlacz(s, KasaSTX(), false, p.Skrypt);
    const int blad = Uruchom(s, p.Program, p.We).status;
    if (p.Blad != 0) {
      EXPECT_EQ(blad, p.Blad) << s.Report();
    } else {
      EXPECT_NE(blad, 0) << "a transport failure ends the run";
    }
    EXPECT_EQ(Wymiany(d, p.Program == "WrNetworks" ? "stx YWW" : "stx YWD"), p.Wysylek);
    if (std::string(p.Opis) == "fails, then accepted") {
      EXPECT_EQ(LiniaBleduWejscia(s), "4\t2\t$N\t5") << "the first failing line and its field";
    }
  }
}

TEST(UstawieniaSTX, NowyNumerRozkazuNaKazdeZadanie) {
  Shop s;
  auto& d = Podlacz(s, KasaSTX(), false);
  ASSERT_EQ(Uruchom(s, "WrNetworks", {"M\t1", "L\t1"}).status, 0) << s.Report();
  const std::string wyslane = sales_shop::OdPc(d);
  std::vector<std::string> numery;
  // The command number stands between the STX (0x02) and the first 0x1D of each frame.
  for (std::size_t p = wyslane.find('\x02'); p != std::string::npos; p = wyslane.find('\x02', p + 1))
    numery.push_back(wyslane.substr(p + 1, wyslane.find('\x1D', p) - p - 1));
  // Without at least two numbers the loop below would compare nothing and pass.
  ASSERT_GE(numery.size(), 2u);
  // Only neighbours are compared, so a number may come round again later, but two frames in a row
  // must not share one.
  for (std::size_t i = 1; i < numery.size(); ++i) EXPECT_NE(numery[i], numery[i - 1]);
}

// Every file below the directory but the user's own input file.
std::string WszystkiePliki(const std::filesystem::path& katalog) {
  std::string t;
  // With the error code, a directory that cannot be opened gives an empty text instead of an
  // exception.
  std::error_code e;
  for (const auto& f : std::filesystem::recursive_directory_iterator(katalog, e))
    if (f.is_regular_file() && f.path().filename() != "WE.TXT") {
      std::ifstream in(f.path(), std::ios::binary);
      t.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  return t;
}

TEST(UstawieniaSTX, KluczSieciNigdzieJawnie) {
  Shop s;
  // Put in place before the first run; the search for YWW below confirms that the programs wrote
  // their log into it, so that the key is looked for in a log with real content.
  s.Write("TRANS.TXT", "");
  std::filesystem::create_directory(s.Dir() / "$$$");
  Podlacz(s, KasaSTX(), false);
  const std::string klucz = "SEKRETNYKLUCZ99";
  ASSERT_EQ(Uruchom(s, "WrNetworks", {"Biuro\t1\t\t\t\t\t\t" + klucz}).status, 0) << s.Report();
  // A bad line with the key: the report's copy masks it.
  EXPECT_EQ(Uruchom(s, "WrNetworks", {"Biuro\t7\t\t\t\t\t\t" + klucz}).status, 11);
  EXPECT_NE(s.Read("TRANS.TXT").find("YWW"), std::string::npos) << "the log is written";
  const std::string wszystko = WszystkiePliki(s.Dir());
  EXPECT_EQ(wszystko.find(klucz), std::string::npos);
  // Catches a copy that was cut short or masked only at its end: the first eight characters,
  // "SEKRETNY", must not appear either.
  EXPECT_EQ(wszystko.find(klucz.substr(0, 8)), std::string::npos);
}

}  // namespace

namespace {

// The requests of the TervoSTX writers, byte for byte: the data section of
// the frame each input line gives (beside the round trips, which a slip on
// both sides of one letter would pass).
TEST(ZadaniaSTX, ZapisyBajtWBajt) {
  const struct {
    const char* Program;
    std::string Linia;
    std::string Zadanie;
  } przypadki[] = {
      {"WrNetworks", "Sklep\t0\t10.0.0.1\t10.0.0.2\t10.0.0.3\t10.0.0.4\t10.0.0.5\tKLUCZSIECI8",
       "YWW\x1D" "ASklep\x1D" "B0\x1D" "C10.0.0.1\x1D" "D10.0.0.2\x1D" "E10.0.0.3\x1D" "F10.0.0.4\x1D" "G10.0.0.5\x1D"
       "HKLUCZSIECI8"},
      {"WrNetworks", "Biuro\t1\t\t\t\t\t\tKLUCZ1234", "YWW\x1D" "ABiuro\x1D" "B1\x1D" "HKLUCZ1234"},
      {"WrRegisterNo", "42", "YNW\x1D" "F42"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Program + std::string(" ") + p.Linia);
    Shop s;
    auto& d = Podlacz(s, KasaSTX(), true);
    ASSERT_EQ(Uruchom(s, p.Program, {p.Linia}).status, 0) << s.Report();
    d.Stop();
    std::vector<std::string> zadania;
    // Requests of other kinds in the same run are passed over by their first three letters. The
    // comparison with a one-element list then checks both the bytes and that the request went out
    // exactly once.
    for (const auto& z : Zadania(d))
      if (z.rfind(p.Zadanie.substr(0, 3), 0) == 0) zadania.push_back(z);
    EXPECT_EQ(zadania, std::vector<std::string>{p.Zadanie});
  }
}

}  // namespace
