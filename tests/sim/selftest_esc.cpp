// The TervoESC side of the device, spoken to over its pty with bytes
// written by hand.
#include <gtest/gtest.h>

#include "selftest_util.h"

namespace {

using selftest::PcEnd;
using tervo::harness::SimConfig;
using tervo::harness::Simulator;
using tervo::harness::TempDir;
using tsim::Bytes;

// Plays hand-written request bytes to a simulated device and compares the answers byte for byte.
// Some tests hand a list of these cases to RunCases, which sends them in order to one simulator,
// so a case may lean on an earlier one: an authorisation, a pending error, a place in the script's
// count of exchanges. Tests that need a two-step exchange, a wait for a simulator note or a
// fixture given as text drive a PcEnd themselves.
struct EscCase {
  const char* what;
  Bytes request;   // ESC, code, and the data that follows the confirmation
  Bytes expected;  // everything the device sends
};

// One request after another on one device, each answered as listed.
void RunCases(const char* fixture, const std::vector<EscCase>& cases, const std::string& script = "") {
  // Declared before the simulator that works in it, so it is destroyed after the simulator.
  TempDir dir;
  Simulator sim(SimConfig{.fixture = fixture, .script = script}, dir.Path());
  PcEnd pc(sim);
  // A failed ASSERT returns from this helper alone; the calling test goes on with its next
  // statement.
  ASSERT_TRUE(pc.Ok());
  for (const auto& c : cases) {
    pc.Send(c.request);
    // Both sides are turned into hex so that a mismatch prints as readable bytes. An answer that
    // is too short shows up as a shorter string.
    EXPECT_EQ(tsim::HexOf(pc.Receive(c.expected.size())), tsim::HexOf(c.expected)) << c.what;
  }
  sim.Stop();
  EXPECT_EQ(sim.ExitStatus(), 0) << sim.LogText();
}

TEST(Esc, IdentificationSequences) {
  // Numbers go low byte first: B9h 0Bh is 0BB9h = 3001, one above the 3000 (B8h 0Bh) that is still
  // accepted. The 50h in the 5Bh answer is version 5 shifted up four bits.
  RunCases("register_burik_old.fix",
           {
               {"FFh: type code after the ACK", {0x1B, 0xFF}, {0x06, 103}},
               {"FEh: type, version, letter", {0x1B, 0xFE}, {0x06, 103, 5, 'B'}},
               {"5Bh: version in the high half", {0x1B, 0x5B}, {0x06, 0x50}},
               {"C0h: number in the system", {0x1B, 0xC0}, {0x06, '0', '7'}},
               {"71h: unique number", {0x1B, 0x71}, {0x06, 'B', 'D', 'E', '9', '8', '7', '6', '5', '4', '3', '2'}},
               {"1Dh refused without blocks", {0x1B, 0x1D}, {0x15}},
               {"E6h: PLU beyond the maximum", {0x1B, 0xE6, 0xB9, 0x0B}, {0x06, 5}},
               {"E6h: PLU free", {0x1B, 0xE6, 0xB8, 0x0B}, {0x06, 102}},
               {"unknown sequence", {0x1B, 0x42}, {0x15}},
           });
}

TEST(Esc, DeviceDataBlocks) {
  TempDir dir;
  Simulator sim(SimConfig{.fixture = "register_wib.fix"}, dir.Path());
  PcEnd pc(sim);
  struct Block {
    std::uint8_t id;
    std::uint8_t count;
    std::vector<std::pair<std::size_t, Bytes>> at;  // data byte number, bytes
  };
  // Only chosen stretches of each block are compared. Block 128 has a count byte of 43, yet its
  // answer is still read as the full 131 bytes.
  const Block blocks[] = {
      {0, 127, {{0, {116}}, {1, {2}}, {2, {'A'}}, {21, {24}}, {23, {6}}, {32, {63}}}},
      {1, 127, {{0, {'W', 'i', 'b', ' '}}, {48, {1}}}},
      {128, 43, {{1, {'0', '1'}}, {21, {'A', 'B', 'C', '1', '2', '3', '4', '5', '6', '7', '8', ' '}}}},
  };
  for (const auto& b : blocks) {
    pc.Send(Bytes{0x1B, 0x1D});
    // The request has two steps: the block id goes out once the device has acknowledged 1Bh 1Dh.
    ASSERT_EQ(pc.Receive(1), Bytes{0x06});
    pc.Send(Bytes{0x03, b.id});
    Bytes a = pc.Receive(131);
    // Stops here on a short answer, since the checks below index up to a[130]. The id is cast to
    // int because a uint8_t would print as a character.
    ASSERT_EQ(a.size(), 131u) << int(b.id);
    EXPECT_EQ(a[0], 0) << "status";
    EXPECT_EQ(a[1], b.count) << "count byte";
    // Data byte n stands at a[2 + n], behind the status and the count byte; byte 21, for instance,
    // is a[23].
    for (const auto& [n, bytes] : b.at)
      EXPECT_EQ(Bytes(a.begin() + 2 + static_cast<long>(n), a.begin() + 2 + static_cast<long>(n + bytes.size())), bytes)
          << "block " << int(b.id) << " byte " << n;
    std::uint8_t x = 0;
    // The check byte is the XOR of the count byte and the 128 data bytes, a[1] to a[129]. The
    // status in a[0] is left out.
    for (std::size_t i = 1; i < 130; ++i) x ^= a[i];
    EXPECT_EQ(a[130], x) << "check byte";
  }
}

TEST(Esc, ScriptedFaultsFireAtTheirExchange) {
  struct FaultCase {
    const char* script;
    Bytes expected;  // the answer to the second FEh
  };
  // The untouched answer is 06 74 02 41 in hex. "drop 2" takes out its second byte, and "corrupt 3
  // 0x0F" XORs the third: 02h ^ 0Fh = 0Dh. "late" and "split" leave the bytes alone, so those
  // cases check that the content survives. The second exchange can be named by its overall number
  // or as the second FEh.
  const FaultCase cases[] = {
      {"2 nak", {0x15}},
      {"esc=FE/2 confirm C8", {0xC8}},
      {"2 drop 2", {0x06, 2, 'A'}},
      {"2 corrupt 3 0x0F", {0x06, 116, 0x0D, 'A'}},
      {"2 garbage 41 42", {'A', 'B', 0x06, 116, 2, 'A'}},
      {"2 late 50", {0x06, 116, 2, 'A'}},
      {"2 split 1", {0x06, 116, 2, 'A'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // Each script gets a fresh simulator, so its exchanges count from 1 and the first FEh proves
    // that the fault does not fire early.
    RunCases("register_wib.fix",
             {{"first FEh, untouched", {0x1B, 0xFE}, {0x06, 116, 2, 'A'}}, {"second FEh", {0x1B, 0xFE}, c.expected}},
             c.script);
  }
}

TEST(Esc, SilentExchangeIsNoted) {
  TempDir dir;
  Simulator sim(SimConfig{.fixture = "register_wib.fix", .script = "1 silent\n"}, dir.Path());
  PcEnd pc(sim);
  pc.Send(Bytes{0x1B, 0xFF});
  // The note shows that the first exchange is over before the second request goes out, so the two
  // bytes read below answer the second one.
  EXPECT_TRUE(selftest::WaitForNote(sim, "answer withheld"));
  pc.Send(Bytes{0x1B, 0xFF});
  EXPECT_EQ(pc.Receive(2), Bytes({0x06, 116}));
}

TEST(Esc, LateAnswerAndWhatCameMeanwhile) {
  // The PC gives up waiting and asks again; the device answers the first
  // request late and then the second one.
  TempDir dir;
  Simulator sim(SimConfig{.fixture = "register_wib.fix", .script = "1 late 300\n"}, dir.Path());
  PcEnd pc(sim);
  pc.Send(Bytes{0x1B, 0xFF});
  // Waiting for the note makes sure that the second request arrives while the first answer is
  // still held back.
  ASSERT_TRUE(selftest::WaitForNote(sim, "answer delayed"));
  pc.Send(Bytes{0x1B, 0xFE});
  EXPECT_EQ(pc.Receive(6), Bytes({0x06, 116, 0x06, 116, 2, 'A'}));
}

TEST(Esc, StatusAndExtendedError) {
  // The 1Dh questions count as exchanges too, so the script's 4 and 5 are the second and third
  // E6h. The error 6C01 is fetched in halves: 6Ch with a length of 1, then 01h. Status 122 brings
  // two more bytes, while 134 and 5 bring none.
  RunCases("register_wib.fix",
           {
               {"E6h with device status 134", {0x1B, 0xE6, 0x01, 0x00}, {0x06, 134}},
               {"1Dh 01h: high byte and length", {0x1B, 0x1D, 0x01}, {0x06, 0x00, 0x6C, 0x01}},
               {"1Dh 02h: low byte", {0x1B, 0x1D, 0x02}, {0x06, 0x00, 0x01}},
               {"E6h with status 122 and its two bytes", {0x1B, 0xE6, 0x01, 0x00}, {0x06, 122, 0, 0}},
               {"E6h with status 5", {0x1B, 0xE6, 0x01, 0x00}, {0x06, 5}},
           },
           "1 exterr 6C01\n4 status 122\n5 status 5\n");
}

TEST(Esc, NakAuthorisation) {
  // CRC-32 of the bytes 01h..1Ah, low byte first.
  Bytes challenge;
  for (int i = 1; i <= 26; ++i) challenge.push_back(static_cast<std::uint8_t>(i));
  std::uint32_t crc = tsim::Crc32(challenge.data(), challenge.size());
  // A CRC of 0x11223344 would go out as 44 33 22 11.
  Bytes answer{0x1B, 0x0B, static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8),
               static_cast<std::uint8_t>(crc >> 16), static_cast<std::uint8_t>(crc >> 24)};
  Bytes confirmedChallenge{0x06};
  confirmedChallenge.insert(confirmedChallenge.end(), challenge.begin(), challenge.end());
  // The order of the cases matters. A refused E6h is sent without its PLU number, because the NAK
  // comes in place of the confirmation. A wrong answer is acknowledged and then given status 4,
  // and the right one is accepted afterwards without asking for a new challenge.
  RunCases("register_hu_tcu.fix",
           {
               {"identification is free", {0x1B, 0xFF}, {0x06, 151}},
               {"E6h before authorisation", {0x1B, 0xE6}, {0x15}},
               {"0Ah: the challenge", {0x1B, 0x0A}, confirmedChallenge},
               {"0Bh: a wrong answer", {0x1B, 0x0B, 1, 2, 3, 4}, {0x06, 4}},
               {"E6h still refused", {0x1B, 0xE6}, {0x15}},
               {"0Bh: the right answer", answer, {0x06, 0}},
               {"E6h after authorisation", {0x1B, 0xE6, 0x01, 0x00}, {0x06, 102}},
           });
}

}  // namespace

namespace {

TEST(Esc, SequencesDefinedByTheFixture) {
  // A status-first sequence, a variable-length answer that ends early with
  // its FFh record, and a sequence with confirmation bytes and data.
  std::string fixture =
      "type 116\n"
      "seq.72.ack no\nseq.72.answer 05\n"
      "seq.A2.ack no\nseq.A2.data 2\nseq.A2.answer 00 01 02 03 04 05 06 07 08 09 0A 0B FF\n"
      "seq.90.confirm 11 22\nseq.90.data 1\nseq.90.answer 00 33\n";
  TempDir dir;
  // The script counts 72h requests by themselves, so the NAK hits the second 72h although it is
  // the fourth exchange.
  Simulator sim(SimConfig{.fixtureText = fixture, .script = "esc=72/2 nak\n"}, dir.Path());
  PcEnd pc(sim);
  const EscCase cases[] = {
      {"72h", {0x1B, 0x72}, {0x05}},
      {"A2h", {0x1B, 0xA2, 0x01, 0x00}, {0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xFF}},
      {"90h", {0x1B, 0x90, 0x01}, {0x06, 0x11, 0x22, 0x00, 0x33}},
      {"72h with a scripted NAK", {0x1B, 0x72}, {0x15}},
  };
  // The same loop as in RunCases, which takes a fixture's file name and not its text.
  for (const auto& c : cases) {
    pc.Send(c.request);
    EXPECT_EQ(tsim::HexOf(pc.Receive(c.expected.size())), tsim::HexOf(c.expected)) << c.what;
  }
}

}  // namespace
