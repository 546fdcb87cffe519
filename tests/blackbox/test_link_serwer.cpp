// The cash-register server's supervision of a running program: its
// messages, the counters at their intervals, suspend and resume (the port
// closed and opened again, the multiplexer channel selected again), break
// and the server's other commands.  The server is a private System V queue
// of the test (ServerPeer); the simulated device sends the server's commands
// to the program when an exchange begins (the fault script's "queue"), so
// that they meet the program at a known point of its work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "test_link_wspolne.h"

namespace {

using linkbb::DaneWyjscia;
using linkbb::LiczbaZapytan;
using linkbb::Sekwencje;
using linkbb::WierszRaportu;
using linkbb::Wystapienia;
using tervo::harness::RunResult;
using tervo::harness::ServerPeer;
using tervo::harness::Shop;
using tervo::harness::SimConfig;

const std::string Rejestr = "[profile]\nprotocols esc\ntype 116\nseq.92.ack yes\n";
constexpr const char* Argument = "WE.TXT;WY.TXT;SERWER.CFG";
constexpr int Czekanie = 20000;  // for messages still on their way, at most

std::vector<std::string> Linie92(int n) { return std::vector<std::string>(static_cast<std::size_t>(n), "92\t1\t0\t0"); }

// The values of the messages with this code, in order.
std::vector<int> Wartosci(const ServerPeer& serwer, char kod) {
  std::vector<int> w;
  for (const auto& m : serwer.Messages())
    if (m.code == kod) w.push_back(m.value);
  return w;
}

// "A" at the start; "C", "L" and "O" when the counts of sequences, of data
// lines read and of data lines written reach multiples of their intervals.
// (With a server-configuration file there is no protocol cache, so no
// protocol probe: the sequences are those of the work.)
TEST(LinkSerwer, KomunikatyWOdstepach) {
  Shop s;
  auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = Rejestr}, 1);
  s.WriteServerConfig("SERWER.CFG", {.debug = true, .counterEvery = 2, .linesEvery = 2, .outLinesEvery = 2});
  RunResult r = Sekwencje(s, Linie92(5), "plain", "1", Argument);
  dev.Stop();
  ASSERT_EQ(r.status, 0) << s.Report();
  ServerPeer& serwer = s.Server();
  ASSERT_TRUE(serwer.WaitFor('C', 2, Czekanie));
  ASSERT_TRUE(serwer.WaitFor('O', 2, Czekanie));
  ASSERT_TRUE(serwer.WaitFor('L', 2, Czekanie));
  EXPECT_EQ(serwer.Codes().front(), 'A');
  EXPECT_EQ(Wartosci(serwer, 'A'), std::vector<int>{0});
  EXPECT_EQ(Wartosci(serwer, 'C'), (std::vector<int>{2, 4}));
  EXPECT_EQ(Wartosci(serwer, 'L'), (std::vector<int>{2, 4}));
  EXPECT_EQ(Wartosci(serwer, 'O'), (std::vector<int>{2, 4}));
  const int pid = serwer.Messages().front().pid;
  EXPECT_GT(pid, 0);
  for (const auto& m : serwer.Messages()) EXPECT_EQ(m.pid, pid);
  // The same counts in the report.
  EXPECT_EQ(WierszRaportu(s, 1), "5");
  EXPECT_EQ(WierszRaportu(s, 2), "5");
  EXPECT_EQ(WierszRaportu(s, 3), "5");
  // Debugging on: a line for every message sent.
  const std::string debug = s.Read("debug.txt");
  EXPECT_NE(debug.find("###DRIVER: TestEsc, PID=" + std::to_string(pid) + " poslal komunikat AVAILABLE do Serwera ###"),
            std::string::npos)
      << debug;
  EXPECT_NE(debug.find(" poslal komunikat COUNTER do Serwera ###"), std::string::npos) << debug;
}

// The server's requests for the counters and for the "available" message:
// a running program carries out one command before each sequence.
TEST(LinkSerwer, ZapytaniaSerwera) {
  Shop s;
  // Exchange 92h/k is the run's k-th sequence; the polls before the next
  // sequences meet the commands one by one.
  auto& dev = s.Attach("1", "COM1:9600:MUX0:0",
                       {.fixtureText = Rejestr,
                        .script = "esc=92/2 queue c\nesc=92/2 queue l\nesc=92/3 queue o\nesc=92/3 queue a\n",
                        .queueId = s.Server().Id()},
                       1);
  s.WriteServerConfig("SERWER.CFG", {});
  RunResult r = Sekwencje(s, Linie92(7), "plain", "1", Argument);
  dev.Stop();
  ASSERT_EQ(r.status, 0) << s.Report() << dev.TranscriptText();
  ServerPeer& serwer = s.Server();
  ASSERT_TRUE(serwer.WaitFor('A', 2, Czekanie)) << serwer.Codes();
  EXPECT_EQ(serwer.Codes(), "ACLOA");
  EXPECT_EQ(Wartosci(serwer, 'C'), std::vector<int>{2});  // before the third sequence
  EXPECT_EQ(Wartosci(serwer, 'L'), std::vector<int>{4});  // before the fourth: its line read
  EXPECT_EQ(Wartosci(serwer, 'O'), std::vector<int>{4});  // before the fifth: four lines written
  EXPECT_EQ(DaneWyjscia(s).size(), 7u);
}

// Suspend while running: the port is closed, the program waits in the
// queue; resume opens the port again and selects the multiplexer channel
// again, and the work goes on.  Also with the channel of the ESC 01h
// multiplexer, which is itself selected by a control sequence.
TEST(LinkSerwer, UspienieIWznowienie) {
  const struct {
    const char* opis;
    const char* skojarzenie;
    int rodzaj, kanal;
    std::vector<std::uint8_t> przelaczenie;
    int przelaczen;  // channel selections: openings of the port
  } przypadki[] = {
      // Opened by the start and by the resume.
      {"FEh multiplexer", "COM1:9600:MUX4:2", 2, 2, {0xFE, 0x02}, 2},
      {"ESC 01h multiplexer", "COM1:9600:MUX3:5", 3, 5, {0x1B, 0x01, 0x05}, 2},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    Shop s;
    auto& dev = s.Attach("1", p.skojarzenie,
                         {.fixtureText = Rejestr, .script = "esc=92/1 queue s\n", .mux = p.rodzaj, .channel = p.kanal,
                          .queueId = s.Server().Id()},
                         1);
    s.WriteServerConfig("SERWER.CFG", {});
    s.Server().On('S', "r");
    RunResult r = Sekwencje(s, Linie92(3), "plain", "1", Argument);
    dev.Stop();
    EXPECT_FALSE(r.timedOut);
    ASSERT_EQ(r.status, 0) << s.Report() << dev.TranscriptText();
    ASSERT_TRUE(s.Server().WaitFor('R', 1, Czekanie));
    EXPECT_EQ(s.Server().Codes(), "ASR");
    EXPECT_EQ(DaneWyjscia(s).size(), 3u);
    EXPECT_EQ(Wystapienia(dev.BytesFromPc(), p.przelaczenie), p.przelaczen) << dev.TranscriptText();
    EXPECT_EQ(LiczbaZapytan(dev, "1B 92"), 3);
  }
}

// A program started suspended waits before its first sequence until the
// server resumes it.
TEST(LinkSerwer, StartWUspieniu) {
  Shop s;
  auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = Rejestr}, 1);
  s.WriteServerConfig("SERWER.CFG", {.startSuspended = true});
  s.Server().On('A', "r");
  RunResult r = Sekwencje(s, Linie92(2), "plain", "1", Argument);
  dev.Stop();
  ASSERT_EQ(r.status, 0) << s.Report();
  ASSERT_TRUE(s.Server().WaitFor('R', 1, Czekanie));
  EXPECT_EQ(s.Server().Codes(), "AR");
  EXPECT_EQ(DaneWyjscia(s).size(), 2u);
}

// Break, running or suspended, ends the run with error 56 before the next
// sequence goes out; an unknown command is error 54.
TEST(LinkSerwer, PrzerwanieINieznanyRozkaz) {
  const struct {
    const char* opis;
    const char* skrypt;
    const char* poS;  // the server's answer to "S"
    int blad;
    const char* kody;
  } przypadki[] = {
      {"break while running", "esc=92/1 queue b\n", "", 56, "AB"},
      {"break while suspended", "esc=92/1 queue s\n", "b", 56, "ASB"},
      {"unknown command", "esc=92/1 queue x\n", "", 54, "A"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    Shop s;
    auto& dev = s.Attach("1", "COM1:9600:MUX0:0",
                         {.fixtureText = Rejestr, .script = p.skrypt, .queueId = s.Server().Id()}, 1);
    s.WriteServerConfig("SERWER.CFG", {});
    if (*p.poS) s.Server().On('S', p.poS);
    RunResult r = Sekwencje(s, Linie92(3), "plain", "1", Argument);
    dev.Stop();
    EXPECT_EQ(r.status, p.blad) << s.Report();
    EXPECT_EQ(DaneWyjscia(s), (std::vector<std::string>{"92\t0\t0000\t\t00", "92\t" + std::to_string(p.blad) + "\t0000\t\t00"}));
    EXPECT_EQ(LiczbaZapytan(dev, "1B 92"), 1);
    const std::string kody = p.kody;
    ASSERT_TRUE(s.Server().WaitFor(kody.back(), 1, Czekanie));
    EXPECT_EQ(s.Server().Codes(), kody);
  }
}

}  // namespace
