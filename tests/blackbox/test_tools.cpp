// The raw senders (control sequences, files, TervoSTX requests as the input
// file writes them) and the programs of the way to a register (the
// telephone modem, the modem controller and the multiplexer switch), run as
// a shop runs them against simulated devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "test_link_wspolne.h"

namespace {

using linkbb::DaneWyjscia;
using linkbb::LiczbaZapytan;
using linkbb::Plik;
using linkbb::WierszRaportu;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::SimConfig;
using tervo::harness::Simulator;

// Runs the programs against simulated devices and compares exit status, output, report and the
// traffic that the device recorded. A test attaches a device to a Shop, writes the input file,
// runs one or more programs and stops the device before reading its bytes, notes or state. The
// fixture text describes how the device behaves, and the association string decides between serial
// line, device server, multiplexer and modem. Error cases check not just the status but also how
// much had been sent or written by then. The modem tests keep one device over several runs, since
// the connection outlives a program.
constexpr const char* Zastepnik = "xxh:xxh...";

// A register that knows 90h (ACK, one data byte) and A0h (three data bytes,
// ACK, an answer of status and two bytes) besides the built-in sequences.
const std::string RejestrESC =
    "[profile]\nprotocols esc\ntype 116\n"
    "seq.90.data 1\n"
    "seq.93.data 3\nseq.93.answer 00 AA BB\n"
    "seq.B0.data 6\nseq.B0.answer 00 01 02\n";

// The "1" is the register that the tests attach, so both must agree. Programs that take no output
// file are started through Shop::Run directly.
RunResult Uruchom(Shop& s, const std::string& program, const std::vector<std::string>& linie) {
  s.WriteInput("WE.TXT", "1", linie);
  return s.Run(program, {"WE.TXT", "WY.TXT"});
}

// ---- SendSequences ---------------------------------------------------------

struct PrzypadekSekwencji {
  const char* nazwa;
  // Fields: code, a second field, the count of data bytes, the count of answer bytes, and the data
  // itself. 144 is 90h, so 144, 1, 1, 0, 1 goes out as 1B 90 01. Quoted text gives one byte per
  // character.
  std::vector<std::string> linie;
  int blad;
  // The status comes first, then the input line. After success the answer is added, with the
  // placeholder standing in for missing data; a failed line gets no answer and is the last one
  // written.
  std::vector<std::string> wyjscie;
  // It is nullptr in the cases that end with 11, where there is nothing to look for.
  const char* bajty;  // what the PC sent after the start, in one piece
};

TEST(SendSequences, LinieWTabeli) {
  const PrzypadekSekwencji przypadki[] = {
      {"ACK and one data byte", {"144\t1\t1\t0\t1"}, 0, {"0\t144\t1\t1\t0\t1\t06H"}, "1B 90 01"},
      {"no field 5", {"91\t1\t0\t0"}, 0, {std::string("0\t91\t1\t0\t0\t") + Zastepnik + "\t06H"}, "1B 5B"},
      {"quoted text and a number",
       {"147\t1\t3\t3\t'AB':1"},
       0,
       {"0\t147\t1\t3\t3\t'AB':1\tAAH:BBH"},
       "1B 93 41 42 01"},
      {"a number too long for the count", {"147\t1\t3\t3\t'AB':300"}, 11, {"11\t147\t1\t3\t3\t'AB':300"}, nullptr},
      {"a sub-field beyond the data count", {"144\t1\t1\t0\t1:2:3"}, 11, {"11\t144\t1\t1\t0\t1:2:3"}, nullptr},
      {"a colon after the count is reached", {"144\t1\t1\t0\t1:"}, 11, {"11\t144\t1\t1\t0\t1:"}, nullptr},
      {"too few bytes for the count", {"147\t1\t3\t3\t'AB'"}, 11, {"11\t147\t1\t3\t3\t'AB'"}, nullptr},
      {"refused with NAK, the run ends", {"63\t1\t0\t0", "144\t1\t1\t0\t1"}, 24, {"24\t63\t1\t0\t0"}, "1B 3F"},
      {"hexadecimal code, the next line too",
       {"$90\t1\t1\t0\t$7F", "144\t0\t0\t0"},
       0,
       {"0\t$90\t1\t1\t0\t$7F\t06H", std::string("0\t144\t0\t0\t0\t") + Zastepnik + "\t" + Zastepnik},
       "1B 90 7F"},
  };
  // The same table must hold on both roads, as the expected results do not depend on how the
  // device is reached.
  for (bool tcp : {false, true}) {
    for (const auto& p : przypadki) {
      SCOPED_TRACE(std::string(p.nazwa) + (tcp ? " (TCP/IP)" : " (serial line)"));
      Shop s;
      auto& dev = tcp ? s.Attach("1", "COM1:9600:MUX6:1", {.fixtureText = RejestrESC, .tcp = true}, 1, "",
                                 "srv:1:127.0.0.1:{port}:x:1:0")
                      : s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = RejestrESC}, 1);
      RunResult r = Uruchom(s, "SendSequences", p.linie);
      dev.Stop();
      EXPECT_EQ(r.status, p.blad) << s.Report();
      EXPECT_EQ(DaneWyjscia(s), p.wyjscie);
      if (p.bajty) {
        // Exactly one occurrence is wanted, so a sequence sent twice fails as well.
        EXPECT_EQ(LiczbaZapytan(dev, p.bajty), 1) << dev.TranscriptText();
      }
      // A faulty line has to be found before anything goes out, even a probe of the device.
      if (p.blad == 11) {
        EXPECT_EQ(dev.BytesFromPc().size(), 0u) << dev.TranscriptText();
      }
    }
  }
}

// A register on a TervoSTX line is refused with 238 before a single byte is sent.
TEST(SendSequences, TervoSTXNieMaSekwencji) {
  Shop s;
  auto& dev = s.Attach("1", "COM1:9600:STX0:0", {.fixtureText = "[profile]\nprotocols stx\ntype 200\n"}, 1);
  RunResult r = Uruchom(s, "SendSequences", {"144\t1\t1\t0\t1"});
  dev.Stop();
  EXPECT_EQ(r.status, 238) << s.Report();
  EXPECT_TRUE(dev.BytesFromPc().empty()) << dev.TranscriptText();
}

// A sequence that carries a cashier password keeps it out of the report's
// line and the archive copies (the output keeps what the device answered).
TEST(SendSequences, HasloKasjeraUkryte) {
  Shop s;
  auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = RejestrESC}, 1);
  // The log and the archive directory are created before the run, so that they are there to
  // receive copies.
  s.Write("TRANS.TXT", "");
  std::filesystem::create_directory(s.Dir() / "$$$");
  // B0h with 'QW7531' as data, then a faulty line, so that the report shows it.
  RunResult r = Uruchom(s, "SendSequences", {"176\t1\t6\t3\t'QW7531'", "176\t1\t7\t3\t'QW7531'"});
  dev.Stop();
  EXPECT_EQ(r.status, 11) << s.Report();
  EXPECT_EQ(s.Report().find("QW7531"), std::string::npos) << s.Report();
  for (const auto& e : std::filesystem::directory_iterator(s.Dir() / "$$$"))
    EXPECT_EQ(Plik(e.path().string()).find("QW7531"), std::string::npos) << e.path();
}

// ---- PushFiles ---------------------------------------------------------------

// A device that only takes bytes.
const std::string Odbiornik = "[profile]\nprotocols esc\nsink yes\n";

// Values wrap after 255, so Bajty(0, 256) holds each byte value once, zero and the control
// characters included.
std::string Bajty(int od, int ile) {
  std::string t;
  for (int i = 0; i < ile; ++i) t += static_cast<char>((od + i) & 0xFF);
  return t;
}

// The line settings the program asked for, as the device noted them.
std::vector<std::string> Ustawienia(const Simulator& dev) {
  std::vector<std::string> w;
  for (const auto& n : dev.Notes())
    if (n.rfind("asked ", 0) == 0) w.push_back(n.substr(6));
  return w;
}

TEST(PushFiles, DwaPlikiZWlasnymiUstawieniami) {
  Shop s;
  auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = Odbiornik}, 1);
  // The literal is split because A, B and C are hexadecimal digits and would be read as part of
  // the \x02 escape. File b is therefore five bytes long.
  const std::string a = Bajty(0, 256), b = "\x1B\x02" "ABC";
  s.Write("A.BIN", a);
  s.Write("B.BIN", b);
  s.Write("PUSTY.BIN", "");
  // Missing fields mean CTS control on and even parity. The spellings N, odd and n come back in
  // the output in their short form: 0, O and N.
  RunResult r = Uruchom(s, "PushFiles", {"A.BIN", "B.BIN\tN\todd", "PUSTY.BIN\t1\tn"});
  dev.Stop();
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(DaneWyjscia(s), (std::vector<std::string>{"A.BIN\t1\tE\t256", "B.BIN\t0\tO\t5", "PUSTY.BIN\t1\tN\t0"}));
  const auto od = dev.BytesFromPc();
  // The files arrive back to back, with nothing added before, between or after them, although they
  // contain bytes that serve as control characters elsewhere.
  EXPECT_EQ(std::string(od.begin(), od.end()), a + b);
  // Each opening with its own parity and CTS control (the last setting of each).
  auto u = Ustawienia(dev);
  ASSERT_GE(u.size(), 2u);
  // The suffix rtscts appears with CTS control on; the second file, sent with N, must give a
  // setting without it.
  EXPECT_NE(std::find(u.begin(), u.end(), "9600 8E1 rtscts"), u.end());
  EXPECT_NE(std::find(u.begin(), u.end(), "9600 8O1"), u.end());
}

// A named file that cannot be opened or read ends the run with 6 and is the
// file the report names; after a read failure the file's line tells how many
// of its bytes were sent, as after a time-out.
TEST(PushFiles, BledyLinii) {
  const struct {
    const char* nazwa;
    std::vector<std::string> linie;
    int blad;
    // A file gets its line once its sending has begun, even if no byte went out: the unreadable
    // file is listed with 0, the missing one not at all.
    std::vector<std::string> wyjscie;
    const char* plik;  // the file the report names
  } przypadki[] = {
      {"missing file", {"A.BIN", "NIEMA.BIN"}, 6, {"A.BIN\t1\tE\t3"}, "NIEMA.BIN"},
      // A regular file whose first read fails (EIO), after a file that went out.
      {"the second file cannot be read", {"A.BIN", "/proc/self/mem\t0\tO"}, 6,
       {"A.BIN\t1\tE\t3", "/proc/self/mem\t0\tO\t0"}, "/proc/self/mem"},
      {"bad CTS value", {"A.BIN\t2"}, 11, {}, "WE.TXT"},
      {"bad parity", {"A.BIN\t1\tEVN"}, 11, {}, "WE.TXT"},
      {"no data line", {}, 10, {}, "WE.TXT"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.nazwa);
    Shop s;
    auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = Odbiornik}, 1);
    s.Write("A.BIN", "xyz");
    RunResult r = Uruchom(s, "PushFiles", p.linie);
    dev.Stop();
    EXPECT_EQ(r.status, p.blad) << s.Report();
    EXPECT_EQ(DaneWyjscia(s), p.wyjscie);
    const auto od = dev.BytesFromPc();
    // A missing second file is noticed only after A.BIN has gone out, so its three bytes are
    // expected whenever there is output. Wrong fields in the input stop the run before any
    // sending.
    EXPECT_EQ(std::string(od.begin(), od.end()), p.wyjscie.empty() ? "" : "xyz");
    const auto raport = s.Lines("RAPORT.TXT");
    ASSERT_GE(raport.size(), 2u);
    // The parentheses make the whole name match, not just a part of a longer one.
    EXPECT_NE(raport[1].find(std::string("(") + p.plik + ")"), std::string::npos) << raport[1];
  }
}

// CTS drops after 10 bytes: the sending stops with 20 and the line tells
// how many went out.
TEST(PushFiles, CTSZnikaPoDziesieciuBajtach) {
  Shop s;
  auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = Odbiornik + "sink_cts_drop 10\n"}, 1);
  s.Write("A.BIN", Bajty(0, 40));
  // The second line repeats the file to show that the run stops: had it been started, there would
  // be another output line.
  RunResult r = Uruchom(s, "PushFiles", {"A.BIN\tY\tE", "A.BIN"});
  dev.Stop();
  EXPECT_EQ(r.status, 20) << s.Report();
  EXPECT_EQ(DaneWyjscia(s), (std::vector<std::string>{"A.BIN\t1\tE\t10"}));
  EXPECT_EQ(dev.BytesFromPc().size(), 10u);
}

TEST(PushFiles, TervoSTXITCPIP) {
  {
    SCOPED_TRACE("TervoSTX register");
    Shop s;
    auto& dev = s.Attach("1", "COM1:9600:STX0:0", {.fixtureText = "[profile]\nprotocols stx\n"}, 1);
    s.Write("A.BIN", "xyz");
    RunResult r = Uruchom(s, "PushFiles", {"A.BIN"});
    dev.Stop();
    EXPECT_EQ(r.status, 238) << s.Report();
    EXPECT_TRUE(dev.BytesFromPc().empty());
  }
  {
    SCOPED_TRACE("device server: no serial port to copy to");
    Shop s;
    auto& dev = s.Attach("1", "COM1:9600:MUX6:1", {.fixtureText = Odbiornik, .tcp = true}, 1, "",
                         "srv:1:127.0.0.1:{port}:x:1:0");
    s.Write("A.BIN", "xyz");
    RunResult r = Uruchom(s, "PushFiles", {"A.BIN"});
    dev.Stop();
    // A device server has no serial port to copy to, so the run ends with 16 without an output
    // line or a byte sent.
    EXPECT_EQ(r.status, 16) << s.Report();
    EXPECT_TRUE(DaneWyjscia(s).empty());
    EXPECT_TRUE(dev.BytesFromPc().empty());
  }
}

// ---- PushFramesEven, PushFramesOdd -----------------------------------------------

const std::string RejestrSTX =
    "[profile]\nprotocols stx\ntype 200\n"
    "stx.YYR.frames 3\n"
    "stx.YYR.frame.1 0\\x1DDF2\n"
    "stx.YYR.frame.2 0\\x1DXa\\tb\\x1EC\n"
    "stx.YYR.frame.3 0\\x1DZ\n";

TEST(PushFrames, WszystkieRamkiOdpowiedzi) {
  for (bool tcp : {false, true}) {
    for (const char* program : {"PushFramesEven", "PushFramesOdd"}) {
      SCOPED_TRACE(std::string(program) + (tcp ? " (TCP/IP)" : " (serial line)"));
      Shop s;
      auto& dev = tcp ? s.Attach("1", "COM1:9600:STX6:1", {.fixtureText = RejestrSTX, .tcp = true}, 1, "",
                                 "srv:1:127.0.0.1:{port}:TERVO123:1:0")
                      : s.Attach("1", "COM1:9600:STX0:0", {.fixtureText = RejestrSTX}, 1);
      // Two identical requests with three frames each must give six output lines, so the frame
      // count has to start afresh for the second request.
      RunResult r = Uruchom(s, program, {"YYR\tD", "YYR\tD"});
      dev.Stop();
      ASSERT_EQ(r.status, 0) << s.Report();
      // A TAB of the device becomes a space; GS becomes TAB; RS stays.
      const std::vector<std::string> jedna = {"0\tDF2", "0\tXa b\x1E" "C", "0\tZ"};
      std::vector<std::string> obie = jedna;
      obie.insert(obie.end(), jedna.begin(), jedna.end());
      EXPECT_EQ(DaneWyjscia(s), obie);
      // The request went out as written, TAB turned into GS.
      EXPECT_EQ(dev.TranscriptText().find("exchange 1 stx YYR"), dev.TranscriptText().find("exchange 1 stx"));
      if (!tcp) {
        auto u = Ustawienia(dev);
        ASSERT_FALSE(u.empty()) << dev.TranscriptText();
        // Skips the five characters of "9600 " to reach the data bits, parity and stop bit. The
        // list is checked for being empty first, because back() on an empty vector is undefined.
        EXPECT_EQ(u.back().substr(5, 3), std::string(program) == "PushFramesEven" ? "8E1" : "8O1");
      }
    }
  }
}

TEST(PushFrames, BledyWOdpowiedzi) {
  const struct {
    const char* nazwa;
    // Added to the common profile, so these lines change only how the answer to YYR goes wrong.
    const char* fixture;
    std::vector<std::string> linie;
    int blad;
    // Frames received before the fault stay in the output; the faulty one is not written. A
    // refusal in frame 3 therefore leaves two lines, and a frame 2 that repeats number 1 leaves
    // one.
    std::size_t linii;
  } przypadki[] = {
      {"silence after frame 2 of 4",
       "stx.YYR.frames 4\nstx.YYR.frame.1 0\\x1DA\nstx.YYR.frame.2 0\\x1DB\nstx.YYR.silent_after 2\n", {"YYR\tD"}, 21, 2},
      {"a refusal in frame 3",
       "stx.YYR.frames 4\nstx.YYR.frame.1 0\\x1DA\nstx.YYR.frame.2 0\\x1DB\nstx.YYR.frame.3 12\\x1DQ\n", {"YYR\tD"}, 236, 2},
      {"a repeated frame number",
       "stx.YYR.frames 3\nstx.YYR.frame_no.2 1\n", {"YYR\tD"}, 23, 1},
      {"highest frame number 0: to the time-out",
       "stx.YYR.frames 2\nstx.YYR.max_frame_no 0\n", {"YYR\tD"}, 21, 2},
      {"ETX in a line: nothing sent", "", {"YYR\tD\x03"}, 11, 0},
      {"no data line", "", {}, 10, 0},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.nazwa);
    Shop s;
    auto& dev = s.Attach("1", "COM1:9600:STX0:0",
                         {.fixtureText = std::string("[profile]\nprotocols stx\ntype 200\n") + p.fixture}, 1);
    RunResult r = Uruchom(s, "PushFramesOdd", p.linie);
    dev.Stop();
    EXPECT_EQ(r.status, p.blad) << s.Report();
    EXPECT_EQ(DaneWyjscia(s).size(), p.linii);
    // A control character in the line would upset the framing, so the line is refused before the
    // device is addressed.
    if (p.blad == 11) {
      EXPECT_TRUE(dev.BytesFromPc().empty());
    }
  }
}

// A frame whose number is not above the last one's (the same, or lower)
// ends the run with 23 before it is written: the frames before it stay in
// the output, and the next line's request is never sent.
TEST(PushFrames, NumerRamkiNiePowyzejPoprzedniegoKonczyPrzedNastepnaLinia) {
  const struct {
    const char* nazwa;
    const char* numer;  // the number frame 3 of 4 carries
  } przypadki[] = {{"the same as frame 2's", "2"}, {"below frame 2's", "1"}};
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.nazwa);
    Shop s;
    auto& dev = s.Attach("1", "COM1:9600:STX0:0",
                         {.fixtureText = std::string("[profile]\nprotocols stx\ntype 200\n"
                                                     "stx.YYR.frames 4\nstx.YYR.frame.1 0\\x1DA\n"
                                                     "stx.YYR.frame.2 0\\x1DB\nstx.YYR.frame.3 0\\x1DC\n"
                                                     "stx.YYR.frame_no.3 ") +
                                         p.numer + "\n"},
                         1);
    // YNR is there only to prove that the error in the first answer ends the run.
    RunResult r = Uruchom(s, "PushFramesOdd", {"YYR\tD", "YNR"});
    dev.Stop();
    EXPECT_EQ(r.status, 23) << s.Report();
    EXPECT_EQ(DaneWyjscia(s), (std::vector<std::string>{"0\tA", "0\tB"}));
    const auto od = dev.BytesFromPc();
    const std::string wyslane(od.begin(), od.end());
    // A TervoSTX request starts with STX (02h), so a single one in the traffic means a single
    // request.
    EXPECT_EQ(std::count(wyslane.begin(), wyslane.end(), '\x02'), 1) << dev.Exchanges();
    // The TAB of the input line has become GS. The literal is split because D is a hexadecimal
    // digit.
    EXPECT_NE(wyslane.find("YYR\x1D" "D"), std::string::npos) << dev.Exchanges();
    EXPECT_EQ(wyslane.find("YNR"), std::string::npos) << dev.Exchanges();
  }
}

TEST(PushFrames, TervoESCToNieTervoSTX) {
  Shop s;
  auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = RejestrESC}, 1);
  RunResult r = Uruchom(s, "PushFramesEven", {"YYR\tD"});
  dev.Stop();
  // A register that answers the probe as TervoESC gives 239; the request itself must not follow.
  EXPECT_EQ(r.status, 239) << s.Report();
  EXPECT_EQ(dev.TranscriptText().find("exchange 2"), std::string::npos);  // the probe only
}

// The cashier password of "CDW" and of the answer to "CDR" stays out of the
// report and the archive copies; the output keeps what the device said.
TEST(PushFrames, HasloKasjeraUkryte) {
  Shop s;
  auto& dev = s.Attach("1", "COM1:9600:STX0:0",
                       {.fixtureText = "[profile]\nprotocols stx\ntype 200\n"
                                       "stx.CDR.frames 1\nstx.CDR.frame.1 0\\x1DA1\\x1DBAnna\\x1DCZX98\n"
                                       "stx.CDW.frames 1\nstx.CDW.frame.1 0\n"},
                       1);
  s.Write("TRANS.TXT", "");
  std::filesystem::create_directory(s.Dir() / "$$$");
  // The third line holds an STX character and ends the run with 11, which makes it the line that
  // the report shows. The two before it have already been answered by then, so lines are checked
  // one at a time as they come up.
  RunResult r = Uruchom(s, "PushFramesEven", {"CDR\tA1", "CDW\tA2\tBEwa\tCQW57", "CDW\tA3\x02\tCQW57"});
  dev.Stop();
  EXPECT_EQ(r.status, 11) << s.Report();
  EXPECT_EQ(DaneWyjscia(s), (std::vector<std::string>{"0\tA1\tBAnna\tCZX98", "0"}));
  EXPECT_EQ(s.Report().find("QW57"), std::string::npos) << s.Report();
  for (const auto& e : std::filesystem::directory_iterator(s.Dir() / "$$$")) {
    // QW57 comes from the input and ZX98 from the device's answer, so the copies of both
    // directions are covered.
    const std::string t = Plik(e.path().string());
    EXPECT_EQ(t.find("QW57"), std::string::npos) << e.path();
    EXPECT_EQ(t.find("ZX98"), std::string::npos) << e.path();
  }
}

// ---- The modem road --------------------------------------------------------------

// A register behind the modem controller, reached through the telephone
// modem; AT time-out 1 s, controller time-out 2 s.
constexpr const char* Modem = "COM1:19200:MUX2:1";
// The first field, T5551234, is what follows ATD when dialling: the device sees ATDT5551234.
constexpr const char* Pole5Modemu = "T5551234:TERVO123:1:2:2";
// The extra text is appended to the profile as it is, so it has to consist of whole lines that end
// with a line break. The script is passed on separately.
SimConfig ModemIKontroler(const std::string& dodatki = "", const std::string& skrypt = "") {
  return {.fixtureText = "[profile]\nprotocols esc\ntype 116\n" + dodatki, .script = skrypt, .mux = 1, .channel = 2,
          .controller = true, .modem = true};
}

Simulator& ZModemem(Shop& s, const std::string& dodatki = "", const std::string& skrypt = "") {
  return s.Attach("1", Modem, ModemIKontroler(dodatki, skrypt), 2, "Kasa", Pole5Modemu);
}

// Takes the notes of the form "exchange ... at ..." and keeps what follows " at ", which is four
// characters long.
std::vector<std::string> PoleceniaAT(const Simulator& dev) {
  std::vector<std::string> w;
  for (const auto& n : dev.Notes()) {
    auto p = n.find(" at ");
    if (n.rfind("exchange ", 0) == 0 && p != std::string::npos) w.push_back(n.substr(p + 4));
  }
  return w;
}

// When the device noted the AT command (seconds since the epoch).
double CzasPolecenia(const Simulator& dev, const std::string& polecenie) {
  for (const auto& c : dev.Transcript())
    if (c.kind == tervo::harness::Chunk::Note && c.text.find(" at " + polecenie) != std::string::npos) return c.time;
  return -1;
}

TEST(Modem, DrogaSklepu) {
  Shop s;
  auto& dev = ZModemem(s);
  // Comment and blank lines are skipped, and $atz is sent in capitals as ATZ. The PIN is placed
  // before another command so that the pause after it can be measured.
  s.Write("MODKONF.TXT", "; set-up of the modem\r\n$atz\r\n\r\n$AT+CPIN=9876\r\n$ATE0\r\n");
  s.Write("TRANS.TXT", "");
  std::filesystem::create_directory(s.Dir() / "$$$");
  s.WriteInput("WE.TXT", "1");
  // This run brings up the carrier, and the programs that follow use it. Without it they would end
  // with 30, so the order of the runs matters.
  RunResult r = s.Run("DialUp", {"WE.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  s.WriteInput("DZ.TXT", "1", {"3"});
  r = s.Run("SetRingCount", {"DZ.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  r = s.Run("RdDialerBuild", {"WE.TXT", "WY.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(DaneWyjscia(s), (std::vector<std::string>{"DROMIX 01.00"}));
  s.WriteInput("HA.TXT", "1", {"NOWE5678"});
  r = s.Run("SetDialPassword", {"HA.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  r = s.Run("HangUp", {"WE.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  dev.Stop();

  // Covers all five runs: the programs for the controller add no AT commands of their own. ATDT
  // must come after the whole set-up.
  EXPECT_EQ(PoleceniaAT(dev),
            (std::vector<std::string>{"ATZ", "AT+CPIN=9876", "ATE0", "ATDT5551234", "ATH0"}));
  const double pin = CzasPolecenia(dev, "AT+CPIN=9876"), dalej = CzasPolecenia(dev, "ATE0");
  // After the PIN command the program has to wait at least four seconds before the next one.
  EXPECT_GE(dalej - pin, 4.0);
  auto stan = dev.State();
  EXPECT_EQ(stan.Get("rings", "", "controller"), "3");
  EXPECT_EQ(stan.Get("password", "", "controller"), "NOWE5678");
  // No PIN and no password in the log, the report or the archive.
  std::string wszystko = Plik((s.Dir() / "TRANS.TXT").string()) + s.Report();
  // Archive copies are joined with the log and the report, so one search covers all three places.
  for (const auto& e : std::filesystem::directory_iterator(s.Dir() / "$$$")) wszystko += Plik(e.path().string());
  EXPECT_EQ(wszystko.find("9876"), std::string::npos);
  EXPECT_EQ(wszystko.find("NOWE5678"), std::string::npos);
}

TEST(Modem, DialUpIHangUpBledy) {
  const struct {
    const char* nazwa;
    const char* program;
    // An empty string is not the same as nullptr: it creates an empty file, which is valid and
    // leads straight to dialling.
    const char* modkonf;  // nullptr: no MODKONF.TXT
    // Lines for the simulated modem: a carrier already present, a busy answer, or a carrier that
    // comes late or drops. Each of these must keep DialUp from reporting success.
    std::string dodatki;
    std::string skrypt;
    int blad;
  } przypadki[] = {
      {"MODKONF.TXT missing", "DialUp", nullptr, "", "", 27},
      {"MODKONF.TXT malformed", "DialUp", "$ATZ\r\n#ATE0\r\n", "", "", 28},
      {"a command over 255 characters", "DialUp", "$AT", "", "", 28},
      {"carrier already up", "DialUp", "", "lines_in 0x160\n", "", 29},
      {"NO CARRIER", "DialUp", "", "modem_dial busy\n", "", 31},
      {"a late carrier", "DialUp", "", "modem_carrier_after 500\n", "", 31},
      {"an unsteady carrier", "DialUp", "", "modem_carrier_drop_at 300\nmodem_carrier_drop_for 200\n", "", 31},
      {"an empty MODKONF.TXT dials at once", "DialUp", "", "", "", 0},
      {"nothing to hang up", "HangUp", "", "", "", 30},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.nazwa);
    Shop s;
    auto& dev = ZModemem(s, p.dodatki, p.skrypt);
    if (p.modkonf) {
      std::string t = p.modkonf;
      // The case is recognised by the 255 in its name, so renaming it would lose the long line.
      // With 300 characters added to AT, the command goes well past the limit.
      if (std::string(p.nazwa).find("255") != std::string::npos) t += std::string(300, 'Z') + "\r\n";
      s.Write("MODKONF.TXT", t);
    }
    s.WriteInput("WE.TXT", "1");
    RunResult r = s.Run(p.program, {"WE.TXT"});
    dev.Stop();
    EXPECT_EQ(r.status, p.blad) << s.Report();
    // A bad configuration must never lead to dialling. Other commands are allowed, as a correct
    // line may stand before the faulty one.
    if (p.blad == 27 || p.blad == 28) {
      for (const auto& at : PoleceniaAT(dev)) EXPECT_NE(at.substr(0, 3), "ATD");
    }
    // This check hangs on the exact case name, so both have to be changed together.
    if (std::string(p.nazwa) == "an empty MODKONF.TXT dials at once") {
      EXPECT_EQ(PoleceniaAT(dev), (std::vector<std::string>{"ATDT5551234"}));
    }
  }
}

// A carrier that stays after ATH0: the hang-up waits its second and ends 31.
TEST(Modem, HangUpNosnaZostaje) {
  Shop s;
  auto& dev = ZModemem(s, "modem_carrier_stays yes\n");
  s.Write("MODKONF.TXT", "");
  s.WriteInput("WE.TXT", "1");
  // HangUp needs a carrier to begin with; on a quiet line it would end with 30 and never reach the
  // wait.
  ASSERT_EQ(s.Run("DialUp", {"WE.TXT"}).status, 0) << s.Report();
  RunResult r = s.Run("HangUp", {"WE.TXT"});
  dev.Stop();
  EXPECT_EQ(r.status, 31) << s.Report();
}

// Off the modem line the modem programs end at once and send nothing.
TEST(Modem, PozaLiniaModemu) {
  for (const char* program : {"DialUp", "HangUp"}) {
    // Both protocols are tried over a device server, where there is no modem: status 0 and no AT
    // command.
    for (const char* skojarzenie : {"COM1:9600:MUX6:1", "COM1:9600:STX6:1"}) {
      SCOPED_TRACE(std::string(program) + " " + skojarzenie);
      Shop s;
      auto& dev = s.Attach("1", skojarzenie, {.fixtureText = "[profile]\nprotocols esc,stx\ntype 116\n", .tcp = true},
                           1, "", "srv:1:127.0.0.1:{port}:TERVO123:1:0");
      s.WriteInput("WE.TXT", "1");
      RunResult r = s.Run(program, {"WE.TXT"});
      dev.Stop();
      EXPECT_EQ(r.status, 0) << s.Report();
      EXPECT_TRUE(PoleceniaAT(dev).empty());
    }
  }
}

TEST(Modem, KontrolerBledyLinii) {
  const struct {
    const char* nazwa;
    const char* program;
    // The values 0 and 10 are readable but outside the range and give 12, while 256 gives 11, as
    // does a password of seven characters. Eight characters are accepted in DrogaSklepu.
    std::vector<std::string> linie;
    // Makes the controller answer command 7, which SetRingCount sends, with status 02; the program
    // turns that into 36.
    std::string skrypt;
    int blad;
  } przypadki[] = {
      {"ring count 0", "SetRingCount", {"0"}, "", 12},
      {"ring count 10", "SetRingCount", {"10"}, "", 12},
      {"ring count 256", "SetRingCount", {"256"}, "", 11},
      {"no data line", "SetRingCount", {}, "", 10},
      {"a 7-character password", "SetDialPassword", {"KROTKIE"}, "", 11},
      {"the controller refuses", "SetRingCount", {"3"}, "ctl=7 ctl-status 02\n", 36},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.nazwa);
    Shop s;
    // The controller is reached through a device server here, so no dialling is needed before the
    // program runs.
    auto& dev = s.Attach("1", "COM1:9600:MUX5:1",
                         {.fixtureText = "[profile]\nprotocols esc\ntype 116\n", .script = p.skrypt, .tcp = true,
                          .controller = true},
                         1, "Kasa", "srv:1:127.0.0.1:{port}:TERVO123:1:0");
    s.WriteInput("WE.TXT", "1", p.linie);
    RunResult r = s.Run(p.program, {"WE.TXT"});
    dev.Stop();
    EXPECT_EQ(r.status, p.blad) << s.Report();
    // Apart from the controller's own refusal, the errors lie in the input. The controller must
    // not have seen either command, nor have stored a ring count.
    if (p.blad != 36) {
      EXPECT_EQ(dev.TranscriptText().find("ctl 7"), std::string::npos) << dev.TranscriptText();
    }
    if (p.blad != 36) {
      EXPECT_EQ(dev.TranscriptText().find("ctl 2"), std::string::npos) << dev.TranscriptText();
    }
    if (p.blad != 36) {
      EXPECT_EQ(dev.State().Get("rings", "", "controller"), "");
    }
  }
}

TEST(Modem, KontrolerPrzezTCPIP) {
  Shop s;
  auto& dev = s.Attach("1", "COM1:9600:MUX5:1",
                       {.fixtureText = "[profile]\nprotocols esc\ntype 116\n", .tcp = true, .controller = true}, 1,
                       "Kasa", "srv:1:127.0.0.1:{port}:TERVO123:1:0");
  s.WriteInput("WE.TXT", "1", {"3"});
  RunResult r = s.Run("SetRingCount", {"WE.TXT"});
  dev.Stop();
  EXPECT_EQ(r.status, 0) << s.Report();
  // The value is read from the controller's state, so it must have arrived and been stored, not
  // merely sent.
  EXPECT_EQ(dev.State().Get("rings", "", "controller"), "3");
}

// RdDialerBuild is the one program here that also needs the name of an output file.
std::vector<std::string> ZWyjsciem(const std::string& program) {
  if (program == "RdDialerBuild") return {"WE.TXT", "WY.TXT"};
  return {"WE.TXT"};
}

TEST(Modem, BezNosnejITervoSTX) {
  for (const char* program : {"SetRingCount", "SetDialPassword", "RdDialerBuild"}) {
    SCOPED_TRACE(program);
    Shop s;
    auto& dev = ZModemem(s);
    // The same "3" serves all three programs. As a password it is too short and would give 11, so
    // the 30 shows that the carrier is tested before the data line.
    s.WriteInput("WE.TXT", "1", {"3"});
    RunResult r = s.Run(program, ZWyjsciem(program));
    dev.Stop();
    EXPECT_EQ(r.status, 30) << s.Report();
  }
  for (const char* program : {"SetRingCount", "SetDialPassword", "RdDialerBuild", "SwitchMuxPort"}) {
    SCOPED_TRACE(std::string(program) + " under TervoSTX");
    Shop s;
    auto& dev = s.Attach("1", "COM1:9600:STX0:0", {.fixtureText = "[profile]\nprotocols stx\n"}, 1);
    s.WriteInput("WE.TXT", "1", {"3"});
    RunResult r = s.Run(program, ZWyjsciem(program));
    dev.Stop();
    // SwitchMuxPort looks at the kind of connection and ends with 16; the others refuse the
    // protocol with 238.
    EXPECT_EQ(r.status, std::string(program) == "SwitchMuxPort" ? 16 : 238) << s.Report();
    EXPECT_TRUE(dev.BytesFromPc().empty());
  }
}

// ---- SwitchMuxPort -----------------------------------------------------------

TEST(SwitchMuxPort, TylkoWyborKanalu) {
  {
    Shop s;
    auto& dev = s.Attach("1", "COM1:9600:MUX4:3", {.fixtureText = RejestrESC, .mux = 2, .channel = 3}, 1);
    s.WriteInput("WE.TXT", "1");
    RunResult r = s.Run("SwitchMuxPort", {"WE.TXT"});
    dev.Stop();
    EXPECT_EQ(r.status, 0) << s.Report();
    const auto od = dev.BytesFromPc();
    // Exactly two bytes, FEh and the channel number from MUX4:3. Any probe or further sequence
    // would make the comparison fail.
    EXPECT_EQ(od, (std::vector<std::uint8_t>{0xFE, 0x03})) << dev.TranscriptText();
    EXPECT_TRUE(dev.HasNote("multiplexer channel 3")) << dev.TranscriptText();
  }
  // MUX0:0 has no multiplexer to switch. STX4:3 does name channel 3 but is a TervoSTX line, and it
  // is refused with the same 16 before any byte is sent.
  for (const char* skojarzenie : {"COM1:9600:MUX0:0", "COM1:9600:STX4:3"}) {
    SCOPED_TRACE(skojarzenie);
    Shop s;
    auto& dev = s.Attach("1", skojarzenie, {.fixtureText = RejestrESC}, 1);
    s.WriteInput("WE.TXT", "1");
    RunResult r = s.Run("SwitchMuxPort", {"WE.TXT"});
    dev.Stop();
    EXPECT_EQ(r.status, 16) << s.Report();
    EXPECT_TRUE(dev.BytesFromPc().empty());
  }
}

}  // namespace
