// Byte-level codecs of the device side: check sums, the 7-in-8 body code of
// the modem controller, TervoSTX frames and controller frames.  Written from
// the device's point of view; nothing here is shared with the PC side.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsim {

using Bytes = std::vector<std::uint8_t>;

// ---- Check sums ----------------------------------------------------------
// CRC-16/ARC: reflected polynomial A001h, initial value 0, no final XOR.
std::uint16_t Crc16Arc(const std::uint8_t* p, std::size_t n, std::uint16_t crc = 0);
inline std::uint16_t Crc16Arc(const Bytes& b) { return Crc16Arc(b.data(), b.size()); }
inline std::uint16_t Crc16Arc(std::string_view s) {
  return Crc16Arc(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}
// The standard CRC-32 (reflected EDB88320h, initial and final FFFFFFFFh).
std::uint32_t Crc32(const std::uint8_t* p, std::size_t n);

// ---- Hex text ------------------------------------------------------------
std::string HexOf(const std::uint8_t* p, std::size_t n, char sep = ' ');
inline std::string HexOf(const Bytes& b, char sep = ' ') { return HexOf(b.data(), b.size(), sep); }
// Parses "1B FE", "1bfe", "0x1B,0xFE"; nullopt on an odd digit count or junk.
std::optional<Bytes> ParseHex(std::string_view text);
// Parses a number in decimal, or in hexadecimal with "0x" or a trailing "h".
std::optional<long long> ParseNumber(std::string_view text);

// ---- 7-in-8 body code of the controller frames -----------------------------
std::size_t SevenInEightSize(std::size_t n);
Bytes SevenInEightEncode(const Bytes& body);
// Decodes an encoded body; the group bytes are dropped.
Bytes SevenInEightDecode(const Bytes& encoded);

// ---- TervoSTX --------------------------------------------------------------
inline constexpr std::uint8_t kStx = 0x02, kEtx = 0x03, kFs = 0x1C, kGs = 0x1D, kRs = 0x1E,
                              kUs = 0x1F;
inline constexpr std::size_t kStxMaxFrame = 1024;

struct StxFrame {
  // Header fields in their order: command id, receiver status, frame number,
  // highest frame number, data transformation, direction, sender.
  std::array<std::string, 7> header;
  std::string data;  // the data section
};

// A value of the data section: descriptor letter and text.
struct StxField {
  char letter = 0;
  std::string value;
};

// STX, header (trailing empty fields dropped), FS, data, four check
// characters (CRC-16/ARC of everything between STX and them) and ETX.
std::string BuildStxFrame(const StxFrame& f);

enum class StxParse { Ok, TooShort, TooLong, BadCheckChars, WrongCrc, NoFs };
// Parses one frame from STX to ETX inclusive.
StxParse ParseStxFrame(std::string_view raw, StxFrame& out);
const char* StxParseName(StxParse p);

// Splits a data section at GS: field 1 (mnemonic or result code) is given
// whole, every further field as its letter and value.
std::vector<std::string> SplitAt(std::string_view s, char sep);
std::string JoinFields(const std::vector<std::string>& fields, char sep);

// ---- Controller frames -------------------------------------------------------
inline constexpr std::string_view kSync = "TERVO";

struct ControllerFrame {
  std::uint8_t flagsOrStatus = 0;
  std::uint8_t nConfirm = 0;
  std::uint8_t nAnswer = 0;
  std::uint8_t recordLength = 0;
  bool esc = false;        // ESC and a sequence code (else a control code)
  std::uint8_t code = 0;
  Bytes data;              // bytes after the code
};

// Body of a request frame (PC side layout, used by the self-tests):
// L, flags, counts, record length, [ESC] code, data, CRC low, CRC high.
Bytes BuildControllerRequest(const ControllerFrame& f);
// Answer frame of the controller: sync bytes, then the encoded body of
// L, status, data, CRC.  A nonzero crcXor spoils the check sum on purpose.
Bytes BuildControllerAnswer(std::uint8_t status, const Bytes& data, std::uint16_t crcXor = 0);

enum class CtlParse { Ok, BadCrc, TooShort };
// Decodes the encoded body (everything after the sync bytes) of a request.
CtlParse ParseControllerRequest(const Bytes& encoded, ControllerFrame& out);
// Decodes an answer (self-tests): status and data.
CtlParse ParseControllerAnswer(const Bytes& encoded, std::uint8_t& status, Bytes& data);
// Number of encoded bytes that follow the sync bytes, from the first two of
// them (group byte and encoded L).
std::size_t ControllerEncodedLength(std::uint8_t groupByte, std::uint8_t encodedL);

}  // namespace tsim
