// The TervoSTX side of the device over a pty and over TCP.
#include <gtest/gtest.h>

#include <algorithm>

#include "selftest_util.h"

namespace {

using selftest::Frame;
using selftest::PcEnd;
using tervo::harness::SimConfig;
using tervo::harness::Simulator;
using tervo::harness::TempDir;

// Sends framed requests to a simulated device and checks the frames that come back. Ask does the
// usual round: it builds a frame, reads one answer, parses it and splits the data at GS into
// fields. Tests that look at other header fields, or at frames out of the ordinary, call the
// parser themselves. Scripted faults and register changes last as long as the simulator, so within
// a test the order of requests matters.
const std::string GS = selftest::kGsText;

// Holds just the id from the answer's header; the other header fields are not kept. A result code
// of "0" means that the request was carried out.
struct Answer {
  std::string id;
  std::vector<std::string> fields;  // field 1 is the result code
};

Answer Ask(const PcEnd& pc, const std::string& id, const std::string& data) {
  pc.Send(Frame(id, data));
  std::string raw = pc.ReceiveFrame();
  tsim::StxFrame f;
  Answer a;
  // EXPECT and not ASSERT, because gtest's fatal checks cannot be used in a function that returns
  // a value.
  EXPECT_EQ(tsim::ParseStxFrame(raw, f), tsim::StxParse::Ok) << tsim::HexOf(tsim::Bytes(raw.begin(), raw.end()));
  a.id = f.header[0];
  a.fields = tsim::SplitAt(f.data, static_cast<char>(tsim::kGs));
  return a;
}

TEST(Stx, IdentificationCommands) {
  TempDir dir;
  Simulator sim(SimConfig{.fixture = "printer_stx.fix"}, dir.Path());
  PcEnd pc(sim);
  struct Case {
    std::string request;
    std::vector<std::string> fields;
  };
  // RS parts the pieces inside one field. Ask splits at GS alone, so RS stays in the field text.
  const std::string RS(1, static_cast<char>(tsim::kRs));
  const Case cases[] = {
      {"XTR" + GS + "^", {"0", "BFP Tervo", "C150", "D0", "E3", "F0", "^C", "GFP"}},
      {"YSR" + GS + "R4", {"0", "SA4" + RS + "B00020000"}},
      {"FNR", {"0", "BFPX00000001"}},
      {"YNR", {"0", "F02"}},
      {"YYR" + GS + "D", {"0", "DF2"}},
      {"XHR" + GS + "w", {"0", "wACP1250"}},
      {"YER" + GS + "T7", {"0", "T7", "UBrak papieru"}},
      {"YER" + GS + "T99", {"3"}},
      {"QQQ", {"3"}},
  };
  int id = 1;
  for (const auto& c : cases) {
    // The first request goes out with an empty id and the rest with 2, 3 and so on, so both forms
    // of header are answered under the id they carried.
    std::string idText = id == 1 ? "" : std::to_string(id);
    Answer a = Ask(pc, idText, c.request);
    EXPECT_EQ(a.id, idText) << c.request;
    EXPECT_EQ(a.fields, c.fields) << c.request;
    ++id;
  }
}

TEST(Stx, WorkedExampleFrameIsAnsweredUnderItsId) {
  TempDir dir;
  Simulator sim(SimConfig{.fixture = "printer_stx.fix"}, dir.Path());
  PcEnd pc(sim);
  // Written out byte by byte so that the test does not lean on Frame: STX, "5", 1Ch, "YYR", GS,
  // "D", the check characters "7CC1", ETX.
  pc.Send(tsim::Bytes{0x02, 0x35, 0x1C, 0x59, 0x59, 0x52, 0x1D, 0x44, 0x37, 0x43, 0x43, 0x31, 0x03});
  tsim::StxFrame f;
  ASSERT_EQ(tsim::ParseStxFrame(pc.ReceiveFrame(), f), tsim::StxParse::Ok);
  EXPECT_EQ(f.header[0], "5");
  EXPECT_EQ(f.data, "0" + GS + "DF2");
}

TEST(Stx, RefusalAndTheQuestionsThatFollowIt) {
  TempDir dir;
  // Without a "/number" the fault hits each YNR, and the other commands are answered as usual in
  // between.
  Simulator sim(SimConfig{.fixture = "printer_stx.fix", .script = "stx=YNR refuse 7 V\n"}, dir.Path());
  PcEnd pc(sim);
  EXPECT_EQ(Ask(pc, "2", "YNR").fields, (std::vector<std::string>{"7", "V"}));
  EXPECT_EQ(Ask(pc, "3", "XHR" + GS + "w").fields, (std::vector<std::string>{"0", "wACP1250"}));
  EXPECT_EQ(Ask(pc, "4", "YER" + GS + "T7").fields, (std::vector<std::string>{"0", "T7", "UBrak papieru"}));
  EXPECT_EQ(Ask(pc, "5", "YNR").fields, (std::vector<std::string>{"7", "V"}));  // every YNR
}

TEST(Stx, HeaderFaultsAndOtherIds) {
  TempDir dir;
  // The script counts header fields from 1 and the parsed array from 0, so "header 6 Q" is found
  // in header[5].
  Simulator sim(SimConfig{.fixture = "printer_stx.fix",
                          .script = "1 rstatus XY\n2 other-id\n3 header 6 Q\n"},
                dir.Path());
  PcEnd pc(sim);
  tsim::StxFrame f;
  pc.Send(Frame("8", "FNR"));
  ASSERT_EQ(tsim::ParseStxFrame(pc.ReceiveFrame(), f), tsim::StxParse::Ok);
  EXPECT_EQ(f.header[1], "XY");
  pc.Send(Frame("9", "FNR"));
  ASSERT_EQ(tsim::ParseStxFrame(pc.ReceiveFrame(), f), tsim::StxParse::Ok);
  // The strange id is the request's own plus 1000: 9 gives 1009. The real answer follows as a
  // second frame and has to be read too.
  EXPECT_EQ(f.header[0], "1009");  // a frame of another request first
  ASSERT_EQ(tsim::ParseStxFrame(pc.ReceiveFrame(), f), tsim::StxParse::Ok);
  EXPECT_EQ(f.header[0], "9");
  pc.Send(Frame("10", "FNR"));
  ASSERT_EQ(tsim::ParseStxFrame(pc.ReceiveFrame(), f), tsim::StxParse::Ok);
  EXPECT_EQ(f.header[5], "Q");
}

TEST(Stx, DamagedFrameGetsNoAnswerAndNoiseIsSkipped) {
  TempDir dir;
  Simulator sim(SimConfig{.fixture = "printer_stx.fix"}, dir.Path());
  PcEnd pc(sim);
  std::string bad = Frame("", "FNR");
  // One bit is flipped after the check characters were worked out, so they no longer fit the data.
  bad[2] ^= 0x01;
  pc.Send(bad);
  EXPECT_TRUE(selftest::WaitForNote(sim, "frame refused: wrong check characters"));
  // Noise, and a frame restarted by a second STX.
  pc.Send("zz\x02" "abc" + Frame("", "FNR"));
  // The literal above is broken after \x02 because a hex escape goes on as long as hex digits
  // follow, and a, b and c are hex digits.
  tsim::StxFrame f;
  ASSERT_EQ(tsim::ParseStxFrame(pc.ReceiveFrame(), f), tsim::StxParse::Ok);
  EXPECT_EQ(f.data, "0" + GS + "BFPX00000001");
}

TEST(Stx, OverTcp) {
  TempDir dir;
  Simulator sim(SimConfig{.fixture = "printer_stx.fix", .tcp = true}, dir.Path());
  ASSERT_GT(sim.TcpPort(), 0);
  {
    // The inner block ends the first connection before the second one is opened.
    PcEnd pc(sim);
    ASSERT_TRUE(pc.Ok());
    EXPECT_EQ(Ask(pc, "", "FNR").fields, (std::vector<std::string>{"0", "BFPX00000001"}));
  }
  // The device takes the next connection after the first one closed.
  PcEnd again(sim);
  EXPECT_EQ(Ask(again, "2", "YNR").fields, (std::vector<std::string>{"0", "F02"}));
}

TEST(Stx, DeviceOfBothProtocols) {
  TempDir dir;
  Simulator sim(SimConfig{.fixture = "register_newer.fix"}, dir.Path());
  PcEnd pc(sim);
  pc.Send(tsim::Bytes{0x1B, 0xFF});
  // The ESC answer is read in full first, so that its bytes do not stand before the STX frame that
  // comes next on the same line.
  EXPECT_EQ(pc.Receive(2), tsim::Bytes({0x06, 150}));
  EXPECT_EQ(Ask(pc, "", "AIR").fields, (std::vector<std::string>{"0", "R9999", "S0", "T0", "U0"}));
}

}  // namespace

TEST(Stx, AnswerFieldFaultsAndBufferNames) {
  TempDir dir;
  // SNR/1 and SNR/2 count SNR requests alone, so the two faults are spent on the first two reads
  // and later reads show what the register really holds.
  Simulator sim(SimConfig{.fixtureText = "protocols stx\ntype 150\ncashier_logged_in 1\n[cashiers]\n1 n=A p=B\n"
                                         "[buffer_names]\n1 PARAGONY\n",
                          .script = "stx=SNR/1 drop-field M\nstx=SNR/2 set-field M Z\nstx=CSI drop-field B.b\n"},
                dir.Path());
  PcEnd pc(sim);
  const std::string RS(1, static_cast<char>(tsim::kRs));
  EXPECT_EQ(Ask(pc, "2", "SNR" + GS + "L1").fields, (std::vector<std::string>{"0", "L1"}));
  EXPECT_EQ(Ask(pc, "3", "SNR" + GS + "L1").fields, (std::vector<std::string>{"0", "L1", "MZ"}));
  // No buffer 2 is named in the fixture; the refusal, code 12, names the field at fault, L.
  EXPECT_EQ(Ask(pc, "4", "SNR" + GS + "L2").fields, (std::vector<std::string>{"12", "L"}));
  // The name is written only over the one the register holds.
  EXPECT_EQ(Ask(pc, "5", "SNW" + GS + "L1" + GS + "MZ" + GS + "NX").fields, (std::vector<std::string>{"12", "M"}));
  EXPECT_EQ(Ask(pc, "6", "SNW" + GS + "L1" + GS + "MPARAGONY" + GS + "NX").fields, (std::vector<std::string>{"0"}));
  EXPECT_EQ(Ask(pc, "7", "SNR" + GS + "L1").fields, (std::vector<std::string>{"0", "L1", "MX"}));
  const auto csi = Ask(pc, "8", "CSI").fields;
  // Stops before csi[1] is read if the second field is missing.
  ASSERT_EQ(csi.size(), 2u);
  // Piece b has been taken out of field B, so c follows a directly.
  EXPECT_EQ(csi[1].substr(0, 6), "Ba1" + RS + "c0");
  // 25 separators mean that 26 pieces are left in the field.
  EXPECT_EQ(std::count(csi[1].begin(), csi[1].end(), static_cast<char>(tsim::kRs)), 25);
}
