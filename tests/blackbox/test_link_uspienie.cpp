// The server's suspend and resume of a program whose transport is kept open
// across its steps (the sales cycle): while suspended the line belongs to
// other programs, which may select another multiplexer channel or take the
// device server's one connection; the resume opens the line again and
// selects the program's channel.  And the controller's line parameters over
// TCP/IP, told again after the resume's new connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "sales_shop.h"
#include "test_link_wspolne.h"

namespace {

using linkbb::DaneWyjscia;
using linkbb::Sekwencje;
using tervo::harness::RunResult;
using tervo::harness::ServerPeer;
using tervo::harness::Shop;
using tervo::harness::Simulator;

constexpr int Czekanie = 30000;

double Teraz() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int PidNadawcy(const ServerPeer& serwer, char kod) {
  for (const auto& m : serwer.Messages())
    if (m.code == kod) return m.pid;
  return 0;
}

// The device's notes with this text, and whether one came after a moment.
int LiczbaNotatek(const Simulator& dev, const std::string& tekst) {
  int n = 0;
  for (const auto& c : dev.Transcript()) n += c.kind == tervo::harness::Chunk::Note && c.text == tekst;
  return n;
}
bool NotatkaPo(const Simulator& dev, const std::string& czesc, double chwila) {
  for (const auto& c : dev.Transcript())
    if (c.kind == tervo::harness::Chunk::Note && c.time > chwila && c.text.find(czesc) != std::string::npos)
      return true;
  return false;
}

// RdSalesCycle is suspended in its first step, where the transport is kept
// open from step to step; meanwhile another program runs on the same line
// (register 3); then the cycle is resumed.
struct CyklZawieszony {
  RunResult cykl, inny;
  double wznowienie = 0;  // when the resume was sent
  bool zawieszono = false;
};

CyklZawieszony UruchomZawieszony(Shop& s, const std::string& programInny) {
  // The cycle runs on a thread of its own, where a skip cannot end the test.
  tervo::harness::RequirePrivateDev();
  CyklZawieszony w;
  const std::string serwer = s.WriteServerConfig();
  s.WriteInput("WE.TXT", "1", {Shop::Line({"S.TXT", "P.TXT", "O.TXT"})});
  s.WriteInput("WE3.TXT", "3", {"92\t1\t0\t0"});
  std::thread t([&] { w.cykl = s.Run("RdSalesCycle", {"WE.TXT;" + serwer}); });
  w.zawieszono = s.Server().WaitFor('S', 1, Czekanie);
  if (w.zawieszono) {
    s.WriteKonfigOnRun(false);
    w.inny = s.Run(programInny, {"plain", "WE3.TXT", "WY3.TXT"});
    w.wznowienie = Teraz();
  }
  // Resumed also when the suspension did not come, so that the cycle ends.
  const int pid = PidNadawcy(s.Server(), 'A');
  if (pid > 0) s.Server().Send(pid, 'r');
  t.join();
  return w;
}

// On a multiplexer the other program selects channel 3; the cycle's bytes
// after the resume all reach its own channel 2 again.
TEST(LinkUspienie, CyklSprzedazyNaMultiplekserzeWybieraKanalPoWznowieniu) {
  const struct {
    const char* opis;
    const char* skojarzenie;
    const char* skojarzenieInne;
    int rodzaj;
  } przypadki[] = {
      {"DTR/RTS multiplexer", "COM1:9600:MUX1:2", "COM1:9600:MUX1:3", 1},
      {"ESC 01h multiplexer", "COM1:9600:MUX3:2", "COM1:9600:MUX3:3", 3},
      {"FEh multiplexer", "COM1:9600:MUX4:2", "COM1:9600:MUX4:3", 2},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    Shop s;
    auto& dev = s.Attach("1", p.skojarzenie,
                         {.fixtureText = sales_shop::RejestrESC(100, 1) + sales_shop::Rekordy("sales", 2, 7) +
                                         sales_shop::Rekordy("returns", 1, 5),
                          .script = "esc=A2/1 queue s\n",
                          .mux = p.rodzaj,
                          .channel = 2,
                          .queueId = s.Server().Id()},
                         1);
    s.AddKonfigLine(std::string("3\t") + p.skojarzenieInne + "\t1");
    CyklZawieszony w = UruchomZawieszony(s, "tervo_escprog");
    dev.Stop();
    ASSERT_TRUE(w.zawieszono) << s.Report();
    EXPECT_EQ(w.cykl.status, 0) << s.Report() << dev.TranscriptText();
    EXPECT_NE(w.inny.status, 0) << "no device on channel 3";
    const std::string kody = s.Server().Codes();
    EXPECT_EQ(kody.substr(0, 4), "AASR") << kody;  // the cycle's start, its first step's, then suspended
    EXPECT_EQ(sales_shop::Dane(s.Read("P.TXT")), (std::vector<std::string>{"0007\t1\t700", "0008\t1\t800"}));
    EXPECT_EQ(sales_shop::Dane(s.Read("O.TXT")), (std::vector<std::string>{"0005\t1\t500"}));
    // The other program's bytes went to channel 3; none of the cycle's after
    // the resume did.
    EXPECT_TRUE(dev.HasNote("byte for channel 3 not for this device")) << dev.TranscriptText();
    EXPECT_FALSE(NotatkaPo(dev, "not for this device", w.wznowienie)) << dev.TranscriptText();
    if (p.rodzaj != 1) {
      // Channel 2 selected by the opening and by the resume.
      EXPECT_EQ(LiczbaNotatek(dev, "multiplexer channel 2"), 2) << dev.TranscriptText();
    }
  }
}

// Over TCP/IP the device server serves one connection at a time: while the
// cycle is suspended the other program's connection is taken.
TEST(LinkUspienie, CyklSprzedazyPrzezTCPOddajePolaczenie) {
  Shop s;
  const auto wyslano = s.Dir() / "suspend-sent";
  auto& dev = s.Attach("1", "COM1:9600:MUX6:1",
                       {.fixtureText = sales_shop::RejestrESC(100, 1, "seq.92.ack yes\n") +
                                       sales_shop::Rekordy("sales", 2, 7) + sales_shop::Rekordy("returns", 1, 5),
                        .script = "esc=A2/1 hold " + wyslano.string() + "\n",
                        .queueId = s.Server().Id()},
                       2, "Kasa", "127.0.0.1:1:127.0.0.1:{port}:ABCDEFGH:2:1");
  // Over TCP the device does not know the program's process: the server
  // suspends it when its first step (RdSales) reports itself available; the
  // cycle's connection is made and kept open by then.  The device holds its
  // answer to the step's first sales read until the suspend is in the
  // program's queue, so the suspension always meets the step.
  s.Server().On('A', "s", 2, wyslano);
  // The other program reaches the same device as register 3.
  const std::string linia = s.KonfigText();
  const std::size_t tab = linia.find('\t');
  ASSERT_NE(tab, std::string::npos);
  std::string inna = linia.substr(tab, linia.find_first_of("\r\n", tab) - tab);
  s.AddKonfigLine("3" + inna);
  CyklZawieszony w = UruchomZawieszony(s, "tervo_escprog");
  dev.Stop();
  ASSERT_TRUE(w.zawieszono) << s.Report();
  EXPECT_EQ(w.cykl.status, 0) << s.Report() << dev.TranscriptText();
  EXPECT_EQ(w.inny.status, 0) << s.Report() << dev.TranscriptText();
  EXPECT_EQ(linkbb::DaneZPliku(s, "WY3.TXT"), (std::vector<std::string>{"92\t0\t0000\t\t00"}));
  EXPECT_EQ(sales_shop::Dane(s.Read("P.TXT")), (std::vector<std::string>{"0007\t1\t700", "0008\t1\t800"}));
  // The cycle's connection, the other program's, the cycle's after the resume.
  EXPECT_EQ(LiczbaNotatek(dev, "connection accepted"), 3) << dev.TranscriptText();
  EXPECT_TRUE(dev.HasNote("answer held until")) << dev.TranscriptText();
}

// The controller behind TCP/IP is told the line parameters (control code 9)
// before the first sequence after each opening, the resume's too.  The
// server suspends the program when it reports itself available (its
// connection is made by then) and resumes it at once.  The device holds its
// answer to the first sequence until the suspend is in the program's queue,
// so the suspension meets the program before its second sequence at the
// latest, however slowly the server's side runs.
TEST(LinkUspienie, ParametryKontroleraPoWznowieniuPrzezTCP) {
  Shop s;
  const auto wyslano = s.Dir() / "suspend-sent";
  auto& dev = s.Attach("1", "COM1:9600:MUX5:1",
                       {.fixtureText = "[profile]\nprotocols esc\ntype 116\nseq.92.ack yes\n",
                        .script = "esc=92/1 hold " + wyslano.string() + "\n",
                        .tcp = true,
                        .controller = true},
                       2, "Kasa", "127.0.0.1:1:127.0.0.1:{port}:TERVO123:2:1");
  s.WriteServerConfig("SERWER.CFG", {});
  s.Server().On('A', "s", 1, wyslano);
  s.Server().On('S', "r");
  RunResult r = Sekwencje(s, std::vector<std::string>(3, "92\t1\t0\t0"), "plain", "1", "WE.TXT;WY.TXT;SERWER.CFG");
  dev.Stop();
  ASSERT_EQ(r.status, 0) << s.Report() << dev.TranscriptText();
  EXPECT_EQ(DaneWyjscia(s).size(), 3u);
  EXPECT_EQ(s.Server().Codes(), "ASR");
  EXPECT_TRUE(dev.HasNote("answer held until")) << dev.TranscriptText();
  std::vector<std::string> przebieg;
  for (const auto& n : dev.Notes()) {
    if (n == "connection accepted") przebieg.push_back("connection");
    if (n.rfind("exchange ", 0) == 0) przebieg.push_back(n.substr(n.find(' ', 9) + 1, 6));
  }
  // Wherever the suspension meets the program (before its first sequence or
  // after it), no sequence goes out on a connection before code 9 has.
  EXPECT_EQ(std::count(przebieg.begin(), przebieg.end(), "connection"), 2) << dev.TranscriptText();
  EXPECT_EQ(std::count(przebieg.begin(), przebieg.end(), "esc 92"), 3) << dev.TranscriptText();
  bool parametry = false;
  for (const auto& p : przebieg) {
    if (p == "connection") parametry = false;
    if (p == "ctl 9") parametry = true;
    if (p == "esc 92") {
      EXPECT_TRUE(parametry) << dev.TranscriptText();
    }
  }
}

}  // namespace
