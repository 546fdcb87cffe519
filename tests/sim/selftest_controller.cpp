// The modem controller and the telephone modem before the device.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include "selftest_util.h"

namespace {

using selftest::PcEnd;
using tervo::harness::SimConfig;
using tervo::harness::Simulator;
using tervo::harness::TempDir;
using tsim::Bytes;

// Exercises a simulated device through the modem controller and the dial-up modem in front of it.
// Control builds frames for the controller itself, Sequence builds frames that carry an escape
// sequence on to the device; Ask sends either kind and collects status and data in a Reply. The
// simulator keeps its state from one request to the next, so the order of requests within a test
// is part of what is tested. State() is read only after Stop(), when the device has written it
// back.
tsim::ControllerFrame Control(std::uint8_t code, Bytes data = {}) {
  tsim::ControllerFrame f;
  f.flagsOrStatus = 0x00;
  f.code = code;
  f.data = std::move(data);
  return f;
}

// The flags are worked out before data is moved into the frame. 0x10 joins 0x20 only when there is
// both data and a confirmation to wait for: FFh with nConfirm 2 and no data gives 0x20, E6h with
// nConfirm 1 and two data bytes gives 0x30.
tsim::ControllerFrame Sequence(std::uint8_t code, std::uint8_t nConfirm, std::uint8_t nAnswer, Bytes data = {}) {
  tsim::ControllerFrame f;
  f.flagsOrStatus = 0x20 | (data.empty() || !nConfirm ? 0 : 0x10);
  f.esc = true;
  f.code = code;
  f.nConfirm = nConfirm;
  f.nAnswer = nAnswer;
  f.data = std::move(data);
  return f;
}

// The status starts at 0xEE, which no test here expects, so a reply that was never filled in
// cannot pass for success (0).
struct Reply {
  std::uint8_t status = 0xEE;
  Bytes data;
};

// A missing answer is recorded as a failure but does not stop the test; the caller still gets the
// Reply.
Reply Ask(const PcEnd& pc, const tsim::ControllerFrame& f) {
  pc.Send(tsim::BuildControllerRequest(f));
  Reply r;
  EXPECT_TRUE(pc.ReceiveControllerAnswer(r.status, r.data));
  return r;
}

TEST(Controller, ControlCodesAndCarriedSequences) {
  TempDir dir;
  Simulator sim(SimConfig{.fixture = "controller.fix", .controller = true}, dir.Path());
  PcEnd pc(sim);
  std::string version = "DROMIX 02.15";
  struct Case {
    const char* what;
    tsim::ControllerFrame frame;
    std::uint8_t status;
    Bytes data;
  };
  // The rows run in order on one simulator. The repeat row expects the E6h answer again, so it
  // must directly follow that row.
  const Case cases[] = {
      {"version", Control(1), 0, Bytes(version.begin(), version.end())},
      {"rings", Control(7, {3}), 0, {}},
      {"authorise with a wrong password", Control(3, Bytes(8, 'X')), 0x10, {}},
      {"authorise", Control(3, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}), 0, {}},
      {"new password", Control(2, {'N', 'E', 'W', 'P', 'A', 'S', 'S', '1'}), 0, {}},
      {"FFh with two confirmation bytes", Sequence(0xFF, 2, 0), 0, {0x06, 116}},
      {"FEh", Sequence(0xFE, 4, 0), 0, {0x06, 116, 2, 'A'}},
      {"E6h: confirmation, data, answer", Sequence(0xE6, 1, 2, {0x01, 0x00}), 0, {0x06, 102}},
      {"repeat the last answer", Control(6), 0, {0x06, 102}},
      {"next part without a first part", Control(8), 0x02, {}},
      {"unknown control code", Control(12), 0x02, {}},
  };
  for (const auto& c : cases) {
    Reply r = Ask(pc, c.frame);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(tsim::HexOf(r.data), tsim::HexOf(c.data)) << c.what;
  }
  sim.Stop();
  auto state = sim.State();
  EXPECT_EQ(state.Get("rings", "", "controller"), "3");
  EXPECT_EQ(state.Get("password", "", "controller"), "NEWPASS1");
}

TEST(Controller, OverTcp) {
  TempDir dir;
  Simulator sim(SimConfig{.fixture = "controller.fix", .tcp = true, .controller = true}, dir.Path());
  PcEnd pc(sim);
  ASSERT_TRUE(pc.Ok());
  EXPECT_EQ(Ask(pc, Control(9, {0x29, 0x00})).status, 0);
  EXPECT_EQ(Ask(pc, Sequence(0xFE, 4, 0)).data, Bytes({0x06, 116, 2, 'A'}));
  sim.Stop();
  EXPECT_EQ(sim.State().Get("params", "", "controller"), "29 00");
}

TEST(Controller, TwoPartAnswer) {
  TempDir dir;
  std::string fixture = "type 116\nversion 2\nletter A\nblocks yes\nctl_part 50\n";
  Simulator sim(SimConfig{.fixtureText = fixture, .controller = true}, dir.Path());
  PcEnd pc(sim);
  // One confirmation byte plus 131 answer bytes make 132. With ctl_part 50 the first part holds 50
  // and status 0x08 announces more; code 8 then fetches the other 82.
  Reply first = Ask(pc, Sequence(0x1D, 1, 131, {0x03, 0x00}));
  EXPECT_EQ(first.status, 0x08);
  ASSERT_EQ(first.data.size(), 50u);
  EXPECT_EQ(first.data[0], 0x06);
  Reply second = Ask(pc, Control(8));
  EXPECT_EQ(second.status, 0x00);
  EXPECT_EQ(first.data.size() + second.data.size(), 132u);
}

TEST(Controller, FrameFaults) {
  TempDir dir;
  // The script's numbers match the order of requests below: the first gets the bad CRC, the third
  // status 0x05, and "ctl=1/2" hits the second request with code 1. An added request would shift
  // the faults.
  Simulator sim(SimConfig{.fixture = "controller.fix",
                          .script = "1 ctl-crc\n3 ctl-status 0x05\nctl=1/2 garbage 54 45 52 00\n",
                          .controller = true},
                dir.Path());
  PcEnd pc(sim);
  // A damaged answer, then the repeat delivers the good one.
  pc.Send(tsim::BuildControllerRequest(Sequence(0xFF, 2, 0)));
  std::uint8_t status = 0;
  Bytes data;
  // Received directly because Ask would count the expected failure as an error.
  EXPECT_FALSE(pc.ReceiveControllerAnswer(status, data));
  Reply again = Ask(pc, Control(6));
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.data, Bytes({0x06, 116}));
  EXPECT_EQ(Ask(pc, Control(1)).status, 0x05);
  // Garbage with a partial sync before the frame.
  EXPECT_EQ(Ask(pc, Control(1)).status, 0x00);
  // A request with a spoilt CRC is reported with status 01h.
  Bytes bad = tsim::BuildControllerRequest(Control(1));
  // The bit is flipped after building, since the builder would compute a CRC that fits.
  bad[7] ^= 0x01;
  pc.Send(bad);
  ASSERT_TRUE(pc.ReceiveControllerAnswer(status, data));
  EXPECT_EQ(status, 0x01);
}

// The same FFh request meets three refusals in turn: 0x10 until code 3 authorises, 0x20 until code
// 4, 0x40 until code 5. Only then does the device's answer come through.
TEST(Controller, AuthorisationAndTimeoutsDemanded) {
  TempDir dir;
  std::string fixture = "type 116\nversion 2\nctl_auth yes\nctl_timeouts yes\nctl_password ABCDEFGH\n";
  Simulator sim(SimConfig{.fixtureText = fixture, .controller = true}, dir.Path());
  PcEnd pc(sim);
  EXPECT_EQ(Ask(pc, Sequence(0xFF, 2, 0)).status, 0x10);
  EXPECT_EQ(Ask(pc, Control(3, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'})).status, 0);
  EXPECT_EQ(Ask(pc, Sequence(0xFF, 2, 0)).status, 0x20);
  EXPECT_EQ(Ask(pc, Control(4, {3, 0})).status, 0);
  EXPECT_EQ(Ask(pc, Sequence(0xFF, 2, 0)).status, 0x40);
  EXPECT_EQ(Ask(pc, Control(5, {3, 0})).status, 0);
  EXPECT_EQ(Ask(pc, Sequence(0xFF, 2, 0)).data, Bytes({0x06, 116}));
}

TEST(Modem, DialFramesEscapeAndHangUp) {
  TempDir dir;
  Simulator sim(SimConfig{.fixture = "controller.fix", .controller = true, .modem = true}, dir.Path());
  PcEnd pc(sim);
  EXPECT_EQ(sim.DeviceLines() & TIOCM_CD, 0u);
  // Reads just as many bytes as expected, so any surplus would surface in the next exchange.
  auto say = [&](const std::string& text, const std::string& expected) {
    pc.Send(text);
    Bytes r = pc.Receive(expected.size());
    EXPECT_EQ(std::string(r.begin(), r.end()), expected) << text;
  };
  say("ATZ\r", "\r\nOK\r\n");
  say("atdt123\r", "\r\nCONNECT 9600\r\n");
  EXPECT_NE(sim.DeviceLines() & TIOCM_CD, 0u);
  EXPECT_EQ(Ask(pc, Control(1)).status, 0);
  // Right after other bytes "+++" is data: the modem stays on line, and the
  // guard time after it (1.5 s) passes without an answer.
  pc.Send(std::string("+++"));
  // The 1700 ms wait outlasts the guard time and also supplies the silence the next "+++" needs.
  EXPECT_TRUE(pc.Receive(1, 1700).empty());
  // After that silence the same "+++" is the escape.
  say("+++", "\r\nOK\r\n");
  say("ATH0\r", "\r\nOK\r\n");
  EXPECT_EQ(sim.DeviceLines() & TIOCM_CD, 0u);
}

TEST(Modem, CallThatFails) {
  TempDir dir;
  Simulator sim(SimConfig{.fixture = "controller.fix", .script = "at=1 no-carrier\n", .controller = true, .modem = true},
                dir.Path());
  PcEnd pc(sim);
  pc.Send(std::string("ATDP55\r"));
  // 14 is the full reply: ten characters between two CR LF pairs.
  Bytes r = pc.Receive(14);
  EXPECT_EQ(std::string(r.begin(), r.end()), "\r\nNO CARRIER\r\n");
  EXPECT_EQ(sim.DeviceLines() & TIOCM_CD, 0u);
}

}  // namespace
