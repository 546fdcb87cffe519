// The transports seen from outside: per-byte deadlines, the CTS line (through
// the line seam), the three kinds of multiplexer, and TCP/IP to a device
// server on the loopback address.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness.h"
#include "test_link_wspolne.h"

namespace {

using linkbb::DaneWyjscia;
using linkbb::LiczbaZapytan;
using linkbb::Sekwencje;
using linkbb::Wystapienia;
using tervo::harness::MatchesGolden;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::SimConfig;

const std::string Rejestr =
    "[profile]\nprotocols esc\ntype 116\n"
    "seq.90.confirm 11 22\nseq.90.data 2\nseq.90.answer 00 AA BB\n"
    "seq.92.ack yes\n";
const std::vector<std::string> DwieSekwencje = {"90\t3\t2\t3\t01 02", "92\t1\t0\t0"};
const std::vector<std::string> Wyniki = {"90\t0\t0000\tAA BB\t00", "92\t0\t0000\t\t00"};

// The TCP/IP association of a device server (MUX6) and its field 5: the
// controller address and port, and the socket's receive time-out.
constexpr const char* PortTCP = "COM1:9600:MUX6:1";
std::string Pole5TCP(const std::string& port = "{port}", int timeout = 2) {
  return "srv:1:127.0.0.1:" + port + ":x:" + std::to_string(timeout) + ":0";
}

// COMn is /dev/ttyS<n-1>; the speed of the association as the line runs it
// (speeds the port does not know run at 9600).
TEST(LinkLacze, NumerISzybkoscPortu) {
  const struct {
    const char* skojarzenie;
    const char* linia;  // the device's note of the line settings
  } przypadki[] = {
      {"COM10:4800:MUX0:0", "line 9600 8N1"},
      {"COM3:19200:MUX0:0", "line 19200 8N1"},
      {"COM100:115200:MUX0:0", "line 115200 8N1"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.skojarzenie);
    Shop s;
    auto& dev = s.Attach("1", p.skojarzenie, {.fixtureText = Rejestr}, 1);
    RunResult r = Sekwencje(s, DwieSekwencje);
    dev.Stop();
    ASSERT_EQ(r.status, 0) << s.Report();
    EXPECT_EQ(DaneWyjscia(s), Wyniki);
    EXPECT_TRUE(dev.HasNote(p.linia)) << dev.TranscriptText();
  }
}

// A configuration time-out of 0: every byte times out at once.  On the
// serial line nothing reaches the device; on TCP/IP the request goes out in
// one send and the answer is not waited for.
TEST(LinkLacze, TimeoutZero) {
  {
    SCOPED_TRACE("serial line");
    Shop s;
    auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = Rejestr}, 0);
    RunResult r = Sekwencje(s, DwieSekwencje);
    dev.Stop();
    EXPECT_EQ(r.status, 20) << s.Report();
    EXPECT_TRUE(dev.BytesFromPc().empty()) << dev.Exchanges();
  }
  {
    SCOPED_TRACE("TCP/IP");
    Shop s;
    auto& dev = s.Attach("1", PortTCP, {.fixtureText = Rejestr}, 3, "", Pole5TCP("{port}", 0));
    RunResult r = Sekwencje(s, DwieSekwencje);
    // The program has closed the connection: the device has taken the
    // request once it has seen the close.
    EXPECT_TRUE(dev.WaitForNote("connection closed")) << dev.TranscriptText();
    dev.Stop();
    EXPECT_EQ(r.status, 64) << s.Report();
    EXPECT_EQ(LiczbaZapytan(dev, "1B 90"), 1) << dev.Exchanges();
    EXPECT_EQ(DaneWyjscia(s), std::vector<std::string>{"90\t64\t0000\t00 00\t00"});
  }
}

// CTS control on and CTS never raised by the device: the first byte of the
// protocol probe does not go out (the TervoSTX probe, which never watches
// CTS, then gets no answer and its time-out stands); with CTS control off in
// the association the same device is reached.  CTS that drops during a run
// stops the next sequence before its first byte.
TEST(LinkLacze, LiniaCTS) {
  const std::string bezCTS = Rejestr + "lines_in 0x140\n";  // DSR and CD only
  {
    SCOPED_TRACE("never raised");
    Shop s;
    auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = bezCTS}, 1);
    RunResult r = Sekwencje(s, DwieSekwencje);
    dev.Stop();
    EXPECT_EQ(r.status, 21) << s.Report();
    EXPECT_EQ(Wystapienia(dev.BytesFromPc(), {0x1B}), 0) << dev.Exchanges();
    EXPECT_TRUE(DaneWyjscia(s).empty());
  }
  {
    SCOPED_TRACE("not watched");
    Shop s;
    // Parity none: a pseudo terminal cannot carry parity, and this kernel
    // refuses to apply it to one a second time (the probe reopens the port).
    auto& dev = s.Attach("1", "COM1:9600:MUX0:0:N:N", {.fixtureText = bezCTS}, 1);
    RunResult r = Sekwencje(s, DwieSekwencje);
    dev.Stop();
    EXPECT_EQ(r.status, 0) << s.Report() << dev.TranscriptText();
    EXPECT_EQ(DaneWyjscia(s), Wyniki);
  }
  {
    SCOPED_TRACE("dropped after the first sequence");
    Shop s;
    auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = Rejestr, .script = "esc=92 lines CTS=0\n"}, 1);
    RunResult r = Sekwencje(s, {"92\t1\t0\t0", "90\t3\t2\t3\t01 02"});
    dev.Stop();
    EXPECT_EQ(r.status, 20) << s.Report();
    EXPECT_EQ(DaneWyjscia(s), (std::vector<std::string>{Wyniki[1], "90\t20\t0000\t00 00\t00"}));
    EXPECT_EQ(LiczbaZapytan(dev, "1B 90"), 0);
  }
}

// The channel of each kind of multiplexer: DTR and RTS (MUX1), the FEh
// sequence (MUX4), the ESC 01h sequence at 9600 Bd (MUX3).  The device sits
// on its channel behind the multiplexer and answers only there.
TEST(LinkLacze, KanalyMultipleksera) {
  const struct {
    const char* skojarzenie;
    int rodzaj;  // of the simulated multiplexer
    int kanal;   // the device's channel on it
    int blad;
    const char* notatka;  // the device's note of the switch (none: the lines as a port opens)
  } przypadki[] = {
      {"COM1:9600:MUX1:1", 1, 1, 0, "lines DTR=0 RTS=1"},
      {"COM1:9600:MUX1:2", 1, 2, 0, nullptr},
      {"COM1:9600:MUX1:3", 1, 3, 0, "lines DTR=0 RTS=0"},
      {"COM1:9600:MUX1:4", 1, 4, 0, "lines DTR=1 RTS=0"},
      {"COM1:9600:MUX1:2", 1, 3, 21, "byte for channel 2 not for this device"},  // no answer there
      {"COM1:9600:MUX4:3", 2, 3, 0, "multiplexer channel 3"},
      {"COM1:19200:MUX3:5", 3, 5, 0, "multiplexer channel 5"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.skojarzenie + std::string(" device on channel ") + std::to_string(p.kanal));
    Shop s;
    auto& dev = s.Attach("1", p.skojarzenie, {.fixtureText = Rejestr, .mux = p.rodzaj, .channel = p.kanal}, 1);
    RunResult r = Sekwencje(s, DwieSekwencje);
    dev.Stop();
    EXPECT_EQ(r.status, p.blad) << s.Report() << dev.TranscriptText();
    if (p.blad == 0) {
      EXPECT_EQ(DaneWyjscia(s), Wyniki);
    }
    if (p.notatka) {
      EXPECT_TRUE(dev.HasNote(p.notatka)) << dev.TranscriptText();
    } else {
      EXPECT_FALSE(dev.HasNote("lines DTR=")) << dev.TranscriptText();
    }
    const auto odPc = dev.BytesFromPc();
    if (p.rodzaj == 2) {
      // FEh and the channel while RTS is on (as the port opens, then raised
      // again), RTS off after them; at every opening, and the protocol probe
      // opens the port once more.
      EXPECT_EQ(Wystapienia(odPc, {0xFE, 0x03}), 2) << dev.TranscriptText();
      std::vector<std::string> linie;
      for (const auto& n : dev.Notes())
        if (n.rfind("lines ", 0) == 0 || n.rfind("multiplexer", 0) == 0) linie.push_back(n);
      EXPECT_EQ(linie, (std::vector<std::string>{"multiplexer channel 3", "lines DTR=1 RTS=0", "lines DTR=1 RTS=1",
                                                 "multiplexer channel 3", "lines DTR=1 RTS=0"}));
    }
    if (p.rodzaj == 3) {
      // ESC 01h and the channel at 9600 Bd, then back to the line's speed.
      EXPECT_EQ(Wystapienia(odPc, {0x1B, 0x01, 0x05}), 1) << dev.TranscriptText();
      const std::string t = dev.TranscriptText();
      auto przy9600 = t.find("line 9600 8N1");
      auto kanal = t.find("multiplexer channel 5");
      auto przy19200 = t.find("line 19200 8N1", kanal == std::string::npos ? 0 : kanal);
      EXPECT_LT(przy9600, kanal) << t;
      EXPECT_NE(przy19200, std::string::npos) << t;
    }
  }
}

// TCP/IP to a device server: the same bytes as on the serial line, with no
// protocol probe and no pacing; input left over from an earlier answer is
// dropped before the next sequence, as the serial line's clearing does.
TEST(LinkLacze, TcpIpDoSerweraUrzadzen) {
  Shop s;
  auto& dev = s.Attach("1", PortTCP, {.fixtureText = Rejestr, .script = "esc=92/1 extra 06 77 88\n"}, 3, "",
                       Pole5TCP());
  RunResult r = Sekwencje(s, {"90\t3\t2\t3\t01 02", "92\t1\t0\t0", "90\t3\t2\t3\t01 02"});
  dev.Stop();
  ASSERT_EQ(r.status, 0) << s.Report() << dev.Exchanges();
  EXPECT_EQ(DaneWyjscia(s), (std::vector<std::string>{Wyniki[0], Wyniki[1], Wyniki[0]}));
  std::string diff;
  EXPECT_TRUE(MatchesGolden(dev.Exchanges(), R"(
> 1B 90
< 06 11 22
> 01 02
< 00 AA BB
# the ACK and three bytes too many: they must not pass for the next answer
> 1B 92
< 06 06 77 88
> 1B 90
< 06 11 22
> 01 02
< 00 AA BB
)",
                            &diff))
      << diff << "\n"
      << dev.Exchanges();
}

// The late bytes of a serial line are dropped the same way.
TEST(LinkLacze, ZaleglyBajtNaLiniiSzeregowej) {
  Shop s;
  auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = Rejestr, .script = "esc=92/1 extra 06 77 88\n"}, 1);
  RunResult r = Sekwencje(s, {"92\t1\t0\t0", "90\t3\t2\t3\t01 02"});
  dev.Stop();
  ASSERT_EQ(r.status, 0) << s.Report() << dev.Exchanges();
  EXPECT_EQ(DaneWyjscia(s), (std::vector<std::string>{Wyniki[1], Wyniki[0]}));
}

// A port on which nothing listens: the transport does not open (65), and
// the run ends at once.
TEST(LinkLacze, TcpIpNikNieSlucha) {
  // A free port: bound, then released again.
  int g = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(g, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(g, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t dl = sizeof a;
  getsockname(g, reinterpret_cast<sockaddr*>(&a), &dl);
  const int port = ntohs(a.sin_port);
  close(g);

  Shop s;
  s.AddKonfigLine("1\t" + std::string(PortTCP) + "\t3\t\t" + Pole5TCP(std::to_string(port)));
  RunResult r = Sekwencje(s, DwieSekwencje);
  EXPECT_EQ(r.status, 65) << s.Report();
  EXPECT_NE(s.Report().find("#65\t"), std::string::npos) << s.Report();
  EXPECT_TRUE(DaneWyjscia(s).empty());
}

// The device server closes the connection.  A receive then ends with 65,
// and so does a send to the closed peer: an error of the run, never a
// signal that kills the program.
TEST(LinkLacze, TcpIpPartnerZamknalPolaczenie) {
  {
    SCOPED_TRACE("while the program waits for the answer");
    Shop s;
    // A long receive time-out: the closed connection ends the wait.
    auto& dev = s.Attach("1", PortTCP, {.fixtureText = Rejestr, .script = "esc=92 silent\nesc=92 hangup\n"}, 3, "",
                         Pole5TCP("{port}", 600));
    RunResult r = Sekwencje(s, {"92\t1\t0\t0", "90\t3\t2\t3\t01 02"});
    dev.Stop();
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 65) << s.Report();
    EXPECT_EQ(DaneWyjscia(s), std::vector<std::string>{"92\t65\t0000\t\t00"});
  }
  {
    SCOPED_TRACE("sending after the peer has gone");
    Shop s;
    // Sequences that send data and wait for nothing: only the sends can
    // notice the closed connection.  The device closes it right after its
    // answer; the program, reading nothing, goes on sending until a send
    // fails (so enough of them that the close comes first).
    auto& dev = s.Attach("1", PortTCP, {.fixtureText = Rejestr + "seq.93.ack no\nseq.93.data 2\n", .script = "esc=92 hangup\n"},
                         3, "", Pole5TCP());
    std::vector<std::string> linie = {"92\t1\t0\t0"};
    for (int i = 0; i < 5000; ++i) linie.push_back("93\t0\t2\t0\t01 02");
    RunResult r = Sekwencje(s, linie);
    dev.Stop();
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 65) << s.Report();
    auto wy = DaneWyjscia(s);
    ASSERT_GE(wy.size(), 2u);
    EXPECT_EQ(wy.front(), Wyniki[1]);
    EXPECT_EQ(wy.back(), "93\t65\t0000\t\t00");
  }
}

}  // namespace
