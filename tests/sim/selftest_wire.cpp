// The device's codecs against the worked examples of the protocols.
#include <gtest/gtest.h>

#include "fixture.h"
#include "script.h"
#include "wire.h"

namespace {

using tsim::Bytes;

// Checks the codecs from the inside out: the two checksums first, then TervoSTX frames, the
// seven-in-eight coding and the controller frames that use it, and last the parsers of numbers,
// fixtures and fault scripts. Where a test has literal wire bytes it compares against them as well
// as parsing back, because an encoder and a decoder with the same mistake would still agree with
// each other. No simulator runs here, and each test makes its own objects, so the tests do not
// depend on their order.
TEST(Wire, Crc16ArcCheckValue) {
  // The nine digits are the customary check input for CRCs, so a wrong polynomial, start value or
  // bit order shows here rather than as a puzzling frame failure.
  EXPECT_EQ(tsim::Crc16Arc(std::string_view("123456789")), 0xBB3D);
  EXPECT_EQ(tsim::Crc32(reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0xCBF43926u);
}

TEST(Wire, PricePrecisionRequestFrame) {
  // Command id 5, mnemonic YYR and the bare field letter D: check characters 7CC1.
  tsim::StxFrame f;
  f.header[0] = "5";
  // The literal is split because a hex escape takes every hex digit that follows: written in one
  // piece, the D would become part of the escape.
  f.data = "YYR\x1D" "D";
  std::string raw = tsim::BuildStxFrame(f);
  Bytes expected{0x02, 0x35, 0x1C, 0x59, 0x59, 0x52, 0x1D, 0x44, 0x37, 0x43, 0x43, 0x31, 0x03};
  EXPECT_EQ(Bytes(raw.begin(), raw.end()), expected);

  tsim::StxFrame back;
  ASSERT_EQ(tsim::ParseStxFrame(raw, back), tsim::StxParse::Ok);
  EXPECT_EQ(back.header[0], "5");
  EXPECT_EQ(back.data, f.data);
}

TEST(Wire, HeaderLayout) {
  struct Case {
    std::array<std::string, 7> header;
    std::string begins;
  };
  const Case cases[] = {
      {{"", "", "", "", "", "", ""}, "\x02\x1C"},                     // id 1: empty header
      {{"42", "", "", "", "", "", ""}, "\x02" "42\x1C"},              // trailing fields vanish
      {{"42", "", "", "", "REP", "", ""}, "\x02" "42\x1D\x1D\x1D\x1DREP\x1C"},  // an empty middle field leaves GS GS
  };
  for (const auto& c : cases) {
    tsim::StxFrame f;
    f.header = c.header;
    f.data = "XTR\x1D^";
    // Only the start is compared, which leaves the check characters out. In the third case REP is
    // field 4, so four separators stand between it and 42.
    EXPECT_EQ(tsim::BuildStxFrame(f).rfind(c.begins, 0), 0u) << c.begins;
  }
}

TEST(Wire, FrameChecks) {
  std::string good = tsim::BuildStxFrame({{"7"}, "0\x1D" "Babc"});
  tsim::StxFrame f;
  std::string lower = good;
  // The last byte is ETX and the four before it are the check characters, so the loop stops one
  // short of the end.
  for (std::size_t i = lower.size() - 5; i < lower.size() - 1; ++i) lower[i] = static_cast<char>(std::tolower(lower[i]));
  EXPECT_EQ(tsim::ParseStxFrame(lower, f), tsim::StxParse::Ok);  // check characters in lower case
  std::string bad = good;
  // Byte 3 is the first data byte, after STX, the id and FS. It turns from 0 to 1, so the layout
  // stays whole and only the checksum fails.
  bad[3] ^= 1;
  EXPECT_EQ(tsim::ParseStxFrame(bad, f), tsim::StxParse::WrongCrc);
  EXPECT_EQ(tsim::ParseStxFrame("\x02" "12\x03", f), tsim::StxParse::TooShort);
  // 1024 bytes from STX to ETX are accepted, 1025 are not.
  std::string big = tsim::BuildStxFrame({{}, std::string(1024 - 7, 'A')});
  // With an empty header, seven bytes surround the data: STX, FS, four check characters and ETX.
  // So 1017 characters give exactly 1024.
  ASSERT_EQ(big.size(), 1024u);
  EXPECT_EQ(tsim::ParseStxFrame(big, f), tsim::StxParse::Ok);
  std::string bigger = tsim::BuildStxFrame({{}, std::string(1025 - 7, 'A')});
  EXPECT_EQ(tsim::ParseStxFrame(bigger, f), tsim::StxParse::TooLong);
  // A second FS ends the data section.
  std::string two = tsim::BuildStxFrame({{}, "0\x1C" "dropped"});
  ASSERT_EQ(tsim::ParseStxFrame(two, f), tsim::StxParse::Ok);
  EXPECT_EQ(f.data, "0");
}

TEST(Wire, SevenInEightVectors) {
  struct Case {
    Bytes body;
    Bytes encoded;
  };
  // Each group of up to seven bytes follows a byte that collects their top bits, the first byte's
  // in bit 6 and the seventh's in bit 0; bit 7 is set throughout. FFh gives C0h FFh. In the last
  // case F0h is seventh, hence 81h, and 7Fh opens a second group under 80h.
  const Case cases[] = {
      {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87}},
      {{0xFF}, {0xC0, 0xFF}},
      {{0x00, 0x80}, {0xA0, 0x80, 0x80}},
      {{0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0xF0, 0x7F}, {0x81, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0x80, 0xFF}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tsim::SevenInEightEncode(c.body), c.encoded);
    EXPECT_EQ(tsim::SevenInEightDecode(c.encoded), c.body);
  }
  // One extra byte for each begun group of seven: 14 + 2 = 16, but 15 + 3 = 18.
  EXPECT_EQ(tsim::SevenInEightSize(14), 16u);
  EXPECT_EQ(tsim::SevenInEightSize(15), 18u);
  for (std::uint8_t b : tsim::SevenInEightEncode(Bytes(50, 0x00))) EXPECT_TRUE(b & 0x80);
}

TEST(Wire, ControllerFramesRoundTrip) {
  // Sequence 90h, one confirmation byte, one data byte, channel 3 at 19200.
  tsim::ControllerFrame f;
  f.flagsOrStatus = 0x3A;
  f.nConfirm = 1;
  f.nAnswer = 0;
  f.esc = true;
  f.code = 0x90;
  f.data = {0x01};
  Bytes wire = tsim::BuildControllerRequest(f);
  // The five sync letters travel unencoded. Encoded bytes all have bit 7 set, so none of them can
  // be mistaken for a letter.
  ASSERT_EQ(Bytes(wire.begin(), wire.begin() + 5), Bytes({'T', 'E', 'R', 'V', 'O'}));
  Bytes enc(wire.begin() + 5, wire.end());
  EXPECT_EQ(tsim::ControllerEncodedLength(enc[0], enc[1]), enc.size());
  tsim::ControllerFrame back;
  ASSERT_EQ(tsim::ParseControllerRequest(enc, back), tsim::CtlParse::Ok);
  EXPECT_EQ(back.flagsOrStatus, 0x3A);
  EXPECT_TRUE(back.esc);
  EXPECT_EQ(back.code, 0x90);
  EXPECT_EQ(back.data, Bytes{0x01});
  // Body of 10 bytes (9 + one data byte): L is its encoded size, 12.
  EXPECT_EQ(tsim::SevenInEightDecode(enc)[0], 12);

  // Flips a low bit in the fourth body byte. The length and the bit 7 marks stay intact, so the
  // checksum is what has to catch it.
  enc[4] ^= 0x01;
  EXPECT_EQ(tsim::ParseControllerRequest(enc, back), tsim::CtlParse::BadCrc);

  Bytes answer = tsim::BuildControllerAnswer(0x08, {1, 2, 3});
  std::uint8_t status = 0;
  Bytes data;
  ASSERT_EQ(tsim::ParseControllerAnswer(Bytes(answer.begin() + 5, answer.end()), status, data), tsim::CtlParse::Ok);
  EXPECT_EQ(status, 0x08);
  EXPECT_EQ(data, Bytes({1, 2, 3}));
}

TEST(Wire, NumbersAndHexText) {
  struct Case {
    const char* text;
    std::optional<long long> value;
  };
  // Hex needs a 0x prefix or an h suffix, so 12a is no number. Sixteen F digits do not fit a
  // signed 64-bit value and must give nothing rather than -1.
  const Case cases[] = {{"42", 42},           {" 0x1B ", 27},         {"FEh", 254},      {"-5", -5},
                        {"0x", std::nullopt}, {"12a", std::nullopt},  {"", std::nullopt},
                        {"999999999999999999999", std::nullopt},     {"FFFFFFFFFFFFFFFFh", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(tsim::ParseNumber(c.text), c.value) << c.text;
  EXPECT_EQ(tsim::ParseHex("1b fe"), Bytes({0x1B, 0xFE}));
  EXPECT_EQ(tsim::ParseHex("0x1B,0xFE"), Bytes({0x1B, 0xFE}));
  EXPECT_EQ(tsim::ParseHex("1B F"), std::nullopt);
  EXPECT_EQ(tsim::ParseHex("zz"), std::nullopt);
}

TEST(Fixture, SectionsKeysAndEscapes) {
  tsim::Fixture f;
  std::string error;
  ASSERT_TRUE(f.Parse("type 116\n# comment\nname Ala\\sma\\x41\n[goods]\n1\tMleko\n[controller]\nrings 3\n", error))
      << error;
  EXPECT_EQ(f.Int("type", 0), 116);
  EXPECT_EQ(f.Get("name"), "Ala maA");
  EXPECT_EQ(f.Int("rings", 0, "controller"), 3);
  ASSERT_NE(f.FindLines("goods"), nullptr);
  EXPECT_EQ(f.FindLines("goods")->size(), 1u);
  // A leading blank and a control byte are the values a line-based text could lose; both have to
  // survive Text and a new Parse.
  f.Set("password", " AB\x01", "controller");
  tsim::Fixture g;
  ASSERT_TRUE(g.Parse(f.Text(), error));
  EXPECT_EQ(g.Get("password", "", "controller"), " AB\x01");
  EXPECT_FALSE(g.Parse("[broken\n", error));
}

TEST(FaultScript, SelectorsAndOccurrences) {
  tsim::FaultScript s;
  std::string error;
  ASSERT_TRUE(s.Parse("2 silent\nesc=FE/2 nak\nstx=XTR refuse 7 V\nctl=8 ctl-crc # comment\n", error)) << error;
  using K = tsim::ExchangeKind;
  struct Step {
    K kind;
    const char* code;
    const char* expected;  // the action, or "" for none
  };
  // A bare number selects by position in the whole run, so FF is silent as exchange 2. The /2
  // counts FE alone: its second use, exchange 3, gets the nak and its third nothing. XTR has no
  // count and matches both times.
  const Step steps[] = {
      {K::Esc, "FE", ""},       {K::Esc, "FF", "silent"}, {K::Esc, "FE", "nak"},
      {K::Esc, "FE", ""},       {K::Stx, "XTR", "refuse"}, {K::Stx, "XTR", "refuse"},
      {K::Ctl, "8", "ctl-crc"},
  };
  int n = 0;
  for (const auto& st : steps) {
    // Match keeps the count of each code between calls, so every exchange has to be presented once
    // and in order.
    auto acts = s.Match(++n, st.kind, st.code);
    if (*st.expected == 0) {
      EXPECT_TRUE(acts.empty()) << "exchange " << n;
    } else {
      ASSERT_EQ(acts.size(), 1u) << "exchange " << n;
      EXPECT_EQ(acts[0].action, st.expected);
    }
  }
  const char* bad[] = {"x silent", "esc=GG nak", "3 explode", "3", "stx=XTR late", "foo=1 nak"};
  for (const char* b : bad) EXPECT_FALSE(s.Parse(b, error)) << b;
}

}  // namespace
