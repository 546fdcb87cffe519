// The line seam, the multiplexers, the harness's private /dev and the
// server-queue peer.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/msg.h>
#include <signal.h>
#include <time.h>

#include <fstream>

#include "lineshm.h"
#include "selftest_util.h"

namespace {

using selftest::PcEnd;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::SimConfig;
using tervo::harness::Simulator;
using tervo::harness::TempDir;
using tsim::Bytes;

// Runs small programs inside a Shop, where a simulator stands behind a COM port, and checks what
// each side sees of the other. The probe reads and changes the modem lines from the program's
// side, while PcEnd sends and receives the bytes. The lines and the bytes travel by separate ways,
// so the tests wait for a simulator note, or pause, before they change the one after the other.
// The last tests check the harness's own helpers: the server queue, the golden comparison and the
// shop's files.
const std::string kProbe = TERVOSIM_PROBE;

// Runs the probe on COM5 of a shop whose device stands there.
RunResult Probe(Shop& shop, const std::vector<std::string>& steps) {
  // COM ports count from 1 and ttyS devices from 0, so COM5 is ttyS4.
  std::vector<std::string> args{"/dev/ttyS4"};
  args.insert(args.end(), steps.begin(), steps.end());
  return shop.Run(kProbe, args);
}

TEST(LineSeam, ProgramSeesDeviceLinesAndDeviceSeesProgramLines) {
  Shop shop;
  Simulator& sim = shop.Attach("1", "COM5:9600:MUX0:0", {.fixture = "register_wib.fix"});
  // "set:0" clears the program's own lines and "bis" turns RTS back on. The second reading
  // therefore lacks just DTR; the device's CTS, DSR and CD are not touched by it.
  RunResult r = Probe(shop, {"get", "set:0", "bis:" + std::to_string(TIOCM_RTS), "get"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int cts = TIOCM_CTS, dsr = TIOCM_DSR, cd = TIOCM_CD, rts = TIOCM_RTS, dtr = TIOCM_DTR;
  EXPECT_EQ(r.out, "get " + std::to_string(cts | dsr | cd | rts | dtr) + "\nget " +
                       std::to_string(cts | dsr | cd | rts) + "\n");
  EXPECT_EQ(sim.PcLines(), static_cast<std::uint32_t>(rts));
  EXPECT_TRUE(selftest::WaitForNote(sim, "lines DTR=0 RTS=1"));

  sim.SetDeviceLines(TIOCM_DSR);  // CTS and CD dropped by the device
  // RTS is still on from the earlier probe: the line state outlives the program that set it.
  r = Probe(shop, {"get"});
  EXPECT_EQ(r.out, "get " + std::to_string(dsr | rts) + "\n");
}

TEST(LineSeam, PortExistsOnlyInsideTheRun) {
  Shop shop;
  shop.Attach("1", "COM5:9600:MUX0:0", {.fixture = "register_wib.fix"});
  // Checked before and after the run, so the machine must have no ttyS4 of its own.
  EXPECT_FALSE(std::filesystem::exists("/dev/ttyS4"));
  RunResult r = shop.Run("/bin/sh", {"-c", "test -c /dev/ttyS4 && test -c /dev/null && ls /dev | tr '\\n' ' '"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("ttyS4"), std::string::npos) << r.out;
  // A port that no simulator was attached to is absent inside the run.
  EXPECT_EQ(r.out.find("ttyS0"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists("/dev/ttyS4"));
}

TEST(LineSeam, ProgramTalksToDeviceThroughItsPort) {
  Shop shop;
  Simulator& sim = shop.Attach("1", "COM2:9600:MUX0:0", {.fixture = "register_wib.fix"});
  // The port is set to raw without echo first, or the terminal layer could alter or echo the
  // bytes. Octal 033 377 is 1Bh FFh, and dd ends after the two bytes of the answer, 06h and 74h
  // (116).
  RunResult r = shop.Run("/bin/sh", {"-c", "stty -F /dev/ttyS1 9600 raw -echo; printf '\\033\\377' > /dev/ttyS1; "
                                           "dd if=/dev/ttyS1 bs=1 count=2 2>/dev/null | od -An -tx1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("06 74"), std::string::npos) << r.out;
  // The simulator is stopped before its transcript and exchanges are read, so they are complete.
  sim.Stop();
  EXPECT_TRUE(sim.HasNote("line 9600 8N1")) << sim.TranscriptText();
  EXPECT_TRUE(tervo::harness::MatchesGolden(sim.Exchanges(), "> 1B FF\n< 06 ??\n"));
}

TEST(Multiplexer, DtrRtsSelectTheChannel) {
  // Channel 3 is DTR off and RTS off.
  Shop shop;
  Simulator& sim = shop.Attach("1", "COM5:9600:MUX1:3", {.fixture = "register_wib.fix", .mux = 1, .channel = 3});
  PcEnd pc(sim);
  pc.Send(Bytes{0x1B, 0xFF});  // DTR and RTS are on (channel 2)
  // The note must come before the lines change, which proves that the request was judged with both
  // lines still on.
  EXPECT_TRUE(selftest::WaitForNote(sim, "byte for channel 2 not for this device"));
  ASSERT_EQ(Probe(shop, {"bic:" + std::to_string(TIOCM_DTR | TIOCM_RTS)}).status, 0);
  pc.Send(Bytes{0x1B, 0xFF});
  EXPECT_EQ(pc.Receive(2), Bytes({0x06, 116}));
}

TEST(Multiplexer, SelectionBytesWhileRtsIsOn) {
  struct Case {
    int kind;
    Bytes select;
  };
  // In both kinds the last selection byte is the channel, 3; what differs is the lead-in, FEh or
  // 1Bh 01h.
  const Case cases[] = {{2, {0xFE, 0x03}}, {3, {0x1B, 0x01, 0x03}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Shop shop;
    Simulator& sim = shop.Attach("1", "COM5:9600:MUX4:3", {.fixture = "register_wib.fix", .mux = c.kind, .channel = 3});
    PcEnd pc(sim);
    // As the suite's programs do, nothing is sent in the first 100 ms after
    // RTS drops (bytes that come sooner were sent before the drop).
    ASSERT_EQ(Probe(shop, {"bic:" + std::to_string(TIOCM_RTS)}).status, 0);
    usleep(150000);
    pc.Send(Bytes{0x1B, 0xFF});  // no channel chosen yet
    ASSERT_EQ(Probe(shop, {"bis:" + std::to_string(TIOCM_RTS)}).status, 0);
    pc.Send(c.select);
    // RTS may drop only after the device has taken the selection; the test further down covers the
    // case where it drops sooner.
    EXPECT_TRUE(selftest::WaitForNote(sim, "multiplexer channel 3"));
    ASSERT_EQ(Probe(shop, {"bic:" + std::to_string(TIOCM_RTS)}).status, 0);
    usleep(150000);
    pc.Send(Bytes{0x1B, 0xFF});
    EXPECT_EQ(pc.Receive(2), Bytes({0x06, 116}));
    sim.Stop();
    EXPECT_EQ(sim.BytesToPc(), Bytes({0x06, 116}));  // the first request went unanswered
  }
}

// The program's lines changed as the line seam changes them: the state and
// one event in the ring.
void ProgramLines(const Simulator& sim, std::uint32_t bits) {
  // An ASSERT that fails in this helper ends the helper and not the test that called it.
  int fd = open(sim.LinesFile().c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  void* p = mmap(nullptr, sizeof(tsim_line_shm), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // The mapping stays valid after the descriptor is closed, and closing before the check leaves
  // nothing open if mmap failed.
  close(fd);
  ASSERT_NE(p, MAP_FAILED);
  auto* l = static_cast<tsim_line_shm*>(p);
  __atomic_store_n(&l->out_lines, bits, __ATOMIC_RELEASE);
  // The call returns the count after the addition, so each change has its own number, and the
  // number modulo the ring size picks the slot. When the ring is full the oldest event is
  // overwritten.
  std::uint32_t seq = __atomic_add_fetch(&l->changes, 1u, __ATOMIC_ACQ_REL);
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tsim_line_event& e = l->events[seq % TSIM_LINE_EVENTS];
  e.out_lines = bits;
  // Microseconds: 2 s and 5000 ns give 2000005.
  e.usec = static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
  // The number is stored last and with release order, so a reader that finds it in the slot also
  // sees the lines and the time written before it.
  __atomic_store_n(&e.seq, seq, __ATOMIC_RELEASE);
  munmap(p, sizeof *l);
}

// A pty drains at once: a program may drop RTS right after its selection
// bytes, before the device has read them.  They were sent while RTS was on.
TEST(Multiplexer, SelectionBytesTakenWhenRtsDropsRightAfterThem) {
  for (int kind : {2, 3}) {
    SCOPED_TRACE(kind);
    Shop shop;
    Simulator& sim = shop.Attach("1", "COM5:9600:MUX4:3", {.fixture = "register_wib.fix", .mux = kind, .channel = 3});
    PcEnd pc(sim);
    ASSERT_TRUE(pc.Ok());
    // The device is held while the bytes go out and RTS drops behind them.
    ASSERT_EQ(kill(sim.Pid(), SIGSTOP), 0);
    pc.Send(kind == 2 ? Bytes{0xFE, 0x03} : Bytes{0x1B, 0x01, 0x03});
    // DTR alone is set, so RTS goes off, and the event's time is later than the sending of the
    // selection bytes.
    ProgramLines(sim, TIOCM_DTR);
    // On waking, the device finds the unread bytes and the dropped RTS together. It must still
    // count the bytes as sent with RTS on, or the channel is never chosen and the note does not
    // come.
    ASSERT_EQ(kill(sim.Pid(), SIGCONT), 0);
    EXPECT_TRUE(selftest::WaitForNote(sim, "multiplexer channel 3"));
    // A program waits before it sends again after dropping RTS.
    usleep(150000);
    pc.Send(Bytes{0x1B, 0xFF});
    EXPECT_EQ(pc.Receive(2), Bytes({0x06, 116}));
    sim.Stop();
    EXPECT_EQ(sim.ExitStatus(), 0) << sim.LogText();
  }
}

TEST(ServerPeer, RecordsMessagesAndAnswersOnCue) {
  tervo::harness::ServerPeer server;
  EXPECT_NE(server.Id(), 0);
  // Each letter of the second argument is one command sent back, in order: 'S' brings 'c' and then
  // 'r'.
  server.On('A', "s");
  server.On('S', "cr");
  struct {
    long mtype;
    std::int32_t pid, value;
    char code, pad[3];
  } m{};
  const int self = 12345;  // a program's process number
  auto tell = [&](char code, int value) {
    // Clears what the last received command left in the shared message.
    m = {};
    m.mtype = 1;
    m.pid = self;
    m.value = value;
    m.code = code;
    // The size leaves out mtype, as System V queues require: 4 + 4 + 1 + 3 = 12 bytes.
    ASSERT_EQ(msgsnd(server.Id(), &m, 12, 0), 0);
  };
  auto command = [&]() {
    for (int i = 0; i < 5000; ++i) {
      // Takes only messages whose type is this process number, so the program's own messages of
      // type 1 stay for the server. It polls about once a millisecond, up to 5000 times, and then
      // gives '\0', which matches no command.
      if (msgrcv(server.Id(), &m, 12, self, IPC_NOWAIT) == 12) return m.code;
      usleep(1000);
    }
    return '\0';
  };
  tell('A', 0);
  EXPECT_EQ(command(), 's');
  tell('S', 0);
  EXPECT_EQ(command(), 'c');
  EXPECT_EQ(command(), 'r');
  tell('C', 7);
  // 'C' has no command set for it, so there is no reply to wait on; the server's record is awaited
  // instead.
  ASSERT_TRUE(server.WaitFor('C'));
  EXPECT_EQ(server.Codes(), "ASC");
  EXPECT_EQ(server.Messages().back().value, 7);

  TempDir dir;
  std::string cfg = server.ConfigText(dir.Path(), {.counterEvery = 5});
  EXPECT_NE(cfg.find("$" + std::to_string(server.Id()) + "\r\n"), std::string::npos);
  EXPECT_EQ(std::count(cfg.begin(), cfg.end(), '\n'), 13);
}

TEST(Golden, WildcardsAndComments) {
  std::string diff;
  EXPECT_TRUE(tervo::harness::MatchesGolden("> 1B FE\n< 06 74 02 41\n", "# identification\n> 1B FE\n< 06 ?? ?? 41\n"));
  EXPECT_FALSE(tervo::harness::MatchesGolden("> 1B FE\n", "> 1B FF\n", &diff));
  EXPECT_NE(diff.find("line 1"), std::string::npos);
  // Lines beyond the end of the golden text count as a difference too.
  EXPECT_FALSE(tervo::harness::MatchesGolden("> 1B FE\n< 06\n", "> 1B FE\n"));
}

}  // namespace

namespace {

TEST(Shop, WritesTheShopsFiles) {
  Shop shop;
  shop.Attach("1", "COM5:9600:MUX0:0", {.fixture = "register_wib.fix"});
  // The {port} in the last argument is replaced by the simulator's TCP port when KONFIG.TXT is
  // written. The first device was given no number after its port and gets 3.
  Simulator& net = shop.Attach("2", "COM1:9600:MUX6:1", {.fixture = "printer_stx.fix"}, 5, "Drukarka",
                               "srv:1:127.0.0.1:{port}:ABCDEFGH:3:2");
  ASSERT_GT(net.TcpPort(), 0);
  shop.WriteInput("WE.TXT", "2", {Shop::Line({"a", "b"})});
  // The file names are relative, so the run has to start in the shop's directory.
  RunResult r = shop.Run("/bin/cat", {"KONFIG.TXT", "WE.TXT"});
  EXPECT_EQ(r.out, "$1\tCOM5:9600:MUX0:0\t3\r\n"
                   "$2\tCOM1:9600:MUX6:1\t5\tDrukarka\tsrv:1:127.0.0.1:" + std::to_string(net.TcpPort()) +
                       ":ABCDEFGH:3:2\r\n"
                       "#2\r\n#\r\n#\r\n$a\tb\r\n");
  // Lines gives the rows without their CR LF.
  EXPECT_EQ(shop.Lines("WE.TXT"), (std::vector<std::string>{"#2", "#", "#", "$a\tb"}));
  EXPECT_EQ(tervo::harness::ProgramPath("RdClock"), tervo::harness::BinDir() / "RdClock");
}

}  // namespace
