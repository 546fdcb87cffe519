// The codes whose meaning depends on the device kind: the tares family
// serves them only on its own kinds and passes them on elsewhere.
#include <gtest/gtest.h>

#include "selftest_util.h"

namespace {

using selftest::PcEnd;
using tervo::harness::SimConfig;
using tervo::harness::Simulator;
using tervo::harness::TempDir;
using tsim::Bytes;

struct Case {
  const char* what;
  Bytes request;
  Bytes expected;
};

void RunCases(const std::string& profile, const std::vector<Case>& cases) {
  TempDir dir;
  Simulator sim(SimConfig{.fixtureText = "[profile]\nprotocols esc\n" + profile}, dir.Path());
  PcEnd pc(sim);
  ASSERT_TRUE(pc.Ok());
  for (const auto& c : cases) {
    pc.Send(c.request);
    EXPECT_EQ(tsim::HexOf(pc.Receive(c.expected.size())), tsim::HexOf(c.expected)) << c.what;
  }
  sim.Stop();
  EXPECT_EQ(sim.ExitStatus(), 0) << sim.LogText();
}

TEST(Tares, ScaleRegisterOnly) {
  RunCases("type 38\n", {
                            {"FBh container 2", {0x1B, 0xFB, 2}, [] {
                               Bytes b{0x06, 0};
                               b.insert(b.end(), 19, ' ');
                               b.push_back(0);
                               b.push_back(0);
                               return b;
                             }()},
                            {"FBh container 65", {0x1B, 0xFB, 65}, {0x06, 115}},
                            {"FCh status alone", {0x1B, 0xFC, 5, 0, 3}, {0x06, 0}},
                            {"FDh the container", {0x1B, 0xFD, 5, 0}, {0x06, 0, 3}},
                        });
  // Elsewhere the codes are not this family's: a footer read is unknown to
  // a plain register, and FBh there is the discount card read (its own
  // family's), not a container.
  RunCases("type 116\n", {
                             {"2Bh", {0x1B, 0x2B}, {0x15}},
                             {"FBh position 1 (last: its record is not read)", {0x1B, 0xFB, 0x01, 0x00}, {0x06}},
                         });
}

TEST(Tares, CheckerUnitsAndHungarianGoods) {
  // On a price checker 06h is the unit table.
  Bytes table{0};
  table.insert(table.end(), 64, ' ');
  RunCases("type 109\n", {{"06h units", {0x1B, 0x06}, table}});
  // On a Hungarian register 05h is still the lowest programmed PLU.
  RunCases("type 117\n[goods]\n7 n=A\n", {{"05h lowest PLU", {0x1B, 0x05}, {0x06, 7, 0}}});
}

}  // namespace
