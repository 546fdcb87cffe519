// Whatever comes over the line, the device keeps answering and ends cleanly.
#include <gtest/gtest.h>

#include <random>

#include "selftest_util.h"

namespace {

using selftest::PcEnd;
using tervo::harness::SimConfig;
using tervo::harness::Simulator;
using tervo::harness::TempDir;
using tsim::Bytes;

TEST(Robustness, RandomBytesThenAValidRequest) {
  std::mt19937 rng(1234);
  struct Setup {
    SimConfig config;
    Bytes leaders;
  };
  const Setup setups[] = {
      {{.fixture = "register_newer.fix", .extraArgs = {"--byte-timeout", "50"}}, {0x1B, 0x02, 0x03, 0x1D, 0x1C}},
      {{.fixture = "controller.fix", .controller = true, .extraArgs = {"--byte-timeout", "50"}}, {'T', 'E', 'R', 'V', 'O'}},
      {{.fixture = "controller.fix", .controller = true, .modem = true, .extraArgs = {"--byte-timeout", "50"}},
       {'A', 'T', '\r', '+', 'T', 'E', 'R', 'V', 'O'}},
  };
  for (const auto& s : setups) {
    TempDir dir;
    Simulator sim(s.config, dir.Path());
    PcEnd pc(sim);
    for (int round = 0; round < 200; ++round) {
      Bytes noise(1 + rng() % 40);
      for (auto& b : noise) b = rng() % 3 == 0 ? s.leaders[rng() % s.leaders.size()] : static_cast<std::uint8_t>(rng());
      pc.Send(noise);
    }
    // Still at the device's service: a valid request is answered (asked
    // again while leftovers of the noise are still being taken).
    bool answered = false;
    for (int attempt = 0; attempt < 20 && !answered; ++attempt) {
      if (s.config.controller) {
        pc.Send(s.config.modem ? Bytes{'\r', 'A', 'T', 'D', '1', '\r'} : Bytes{});
        tsim::ControllerFrame f;
        f.code = 1;
        pc.Send(tsim::BuildControllerRequest(f));
        std::uint8_t status = 0;
        Bytes data;
        answered = pc.ReceiveControllerAnswer(status, data, 1000) && status == 0 && data.size() == 12;
      } else {
        pc.Send(Bytes{0x03, 0x1B, 0xFF});
        Bytes got = pc.Receive(64, 500);
        for (std::size_t i = 0; i + 1 < got.size(); ++i)
          if (got[i] == 0x06 && got[i + 1] == 150) answered = true;
      }
    }
    EXPECT_TRUE(answered);
    sim.Stop();
    EXPECT_EQ(sim.ExitStatus(), 0) << sim.LogText();
  }
}

// The "hangup" fault closes the TCP connection after its exchange; the
// device then takes the next connection.
TEST(Robustness, HangupClosesTheConnection) {
  TempDir dir;
  Simulator sim(SimConfig{.fixture = "register_newer.fix", .script = "esc=FF/1 hangup\n", .tcp = true}, dir.Path());
  {
    PcEnd pc(sim);
    ASSERT_TRUE(pc.Ok());
    pc.Send(Bytes{0x1B, 0xFF});
    EXPECT_EQ(pc.Receive(2).size(), 2u);  // answered first
    EXPECT_TRUE(pc.Receive(1, 5000).empty());  // then the end of the stream
  }
  PcEnd again(sim);
  ASSERT_TRUE(again.Ok());
  again.Send(Bytes{0x1B, 0xFF});
  EXPECT_EQ(again.Receive(2).size(), 2u);
  sim.Stop();
  EXPECT_TRUE(sim.HasNote("connection closed by the device"));
  EXPECT_EQ(sim.ExitStatus(), 0) << sim.LogText();
}

}  // namespace
