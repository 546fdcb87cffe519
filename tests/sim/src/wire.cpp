#include "wire.h"

#include <cctype>
#include <cstdio>

namespace tsim {

namespace {

constexpr std::array<std::uint16_t, 256> MakeCrc16Table() {
  std::array<std::uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t c = static_cast<std::uint16_t>(i);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ 0xA001) : static_cast<std::uint16_t>(c >> 1);
    t[i] = c;
  }
  return t;
}
constexpr std::array<std::uint32_t, 256> MakeCrc32Table() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : (c >> 1);
    t[i] = c;
  }
  return t;
}
constexpr auto kCrc16 = MakeCrc16Table();
constexpr auto kCrc32 = MakeCrc32Table();

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::uint16_t Crc16Arc(const std::uint8_t* p, std::size_t n, std::uint16_t crc) {
  for (std::size_t i = 0; i < n; ++i) crc = static_cast<std::uint16_t>((crc >> 8) ^ kCrc16[(crc ^ p[i]) & 0xFF]);
  return crc;
}

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = (c >> 8) ^ kCrc32[(c ^ p[i]) & 0xFF];
  return c ^ 0xFFFFFFFFu;
}

std::string HexOf(const std::uint8_t* p, std::size_t n, char sep) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(n * 3);
  for (std::size_t i = 0; i < n; ++i) {
    if (i && sep) s += sep;
    s += kDigits[p[i] >> 4];
    s += kDigits[p[i] & 15];
  }
  return s;
}

std::optional<Bytes> ParseHex(std::string_view text) {
  Bytes out;
  int high = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == ' ' || c == ',' || c == '\t' || c == ':' || c == '|') {
      if (high >= 0) return std::nullopt;
      continue;
    }
    if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && high < 0) {
      ++i;
      continue;
    }
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    if (high < 0) {
      high = d;
    } else {
      out.push_back(static_cast<std::uint8_t>(high * 16 + d));
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return out;
}

std::optional<long long> ParseNumber(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (t.empty()) return std::nullopt;
  bool negative = false;
  if (t.front() == '-') {
    negative = true;
    t.remove_prefix(1);
  }
  int base = 10;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  } else if (t.size() > 1 && (t.back() == 'h' || t.back() == 'H')) {
    base = 16;
    t.remove_suffix(1);
  }
  if (t.empty() || t.size() > 15) return std::nullopt;  // fits in 60 bits
  unsigned long long v = 0;
  for (char c : t) {
    int d = HexDigit(c);
    if (d < 0 || d >= base) return std::nullopt;
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  }
  long long n = static_cast<long long>(v);
  return negative ? -n : n;
}

std::size_t SevenInEightSize(std::size_t n) { return n + n / 7 + (n % 7 ? 1 : 0); }

Bytes SevenInEightEncode(const Bytes& body) {
  Bytes out;
  out.reserve(SevenInEightSize(body.size()));
  for (std::size_t g = 0; g < body.size(); g += 7) {
    std::size_t groupAt = out.size();
    out.push_back(0x80);
    for (std::size_t k = 0; k < 7 && g + k < body.size(); ++k) {
      std::uint8_t b = body[g + k];
      if (b & 0x80) out[groupAt] = static_cast<std::uint8_t>(out[groupAt] | (0x40 >> k));
      out.push_back(static_cast<std::uint8_t>(b | 0x80));
    }
  }
  return out;
}

Bytes SevenInEightDecode(const Bytes& enc) {
  Bytes out;
  std::uint8_t group = 0;
  std::size_t k = 7;
  for (std::uint8_t b : enc) {
    if (k == 7) {
      group = b;
      k = 0;
      continue;
    }
    std::uint8_t high = (group & (0x40 >> k)) ? 0x80 : 0x00;
    out.push_back(static_cast<std::uint8_t>((b & 0x7F) | high));
    ++k;
  }
  return out;
}

std::size_t ControllerEncodedLength(std::uint8_t groupByte, std::uint8_t encodedL) {
  return static_cast<std::size_t>(((groupByte & 0x40) << 1) | (encodedL & 0x7F));
}

std::string BuildStxFrame(const StxFrame& f) {
  std::string head;
  for (const auto& h : f.header) {
    head += h;
    head += static_cast<char>(kGs);
  }
  while (!head.empty() && head.back() == static_cast<char>(kGs)) head.pop_back();
  std::string body = head;
  body += static_cast<char>(kFs);
  body += f.data;
  char crc[8];
  std::snprintf(crc, sizeof crc, "%04X", Crc16Arc(body));
  std::string out;
  out += static_cast<char>(kStx);
  out += body;
  out += crc;
  out += static_cast<char>(kEtx);
  return out;
}

StxParse ParseStxFrame(std::string_view raw, StxFrame& out) {
  if (raw.size() < 6) return StxParse::TooShort;
  if (raw.size() > kStxMaxFrame) return StxParse::TooLong;
  std::string_view check = raw.substr(raw.size() - 5, 4);
  unsigned value = 0;
  for (char c : check) {
    int d = HexDigit(c);
    if (d < 0) return StxParse::BadCheckChars;
    value = value * 16 + static_cast<unsigned>(d);
  }
  std::string_view body = raw.substr(1, raw.size() - 6);
  if (Crc16Arc(body) != value) return StxParse::WrongCrc;
  std::size_t fs = body.find(static_cast<char>(kFs));
  if (fs == std::string_view::npos) return StxParse::NoFs;
  for (auto& h : out.header) h.clear();
  std::size_t field = 0;
  for (char c : body.substr(0, fs)) {
    if (c == static_cast<char>(kGs)) {
      ++field;
      continue;
    }
    if (field < out.header.size()) out.header[field] += c;
  }
  std::string_view data = body.substr(fs + 1);
  std::size_t fs2 = data.find(static_cast<char>(kFs));
  out.data = std::string(data.substr(0, fs2));
  return StxParse::Ok;
}

const char* StxParseName(StxParse p) {
  switch (p) {
    case StxParse::Ok: return "ok";
    case StxParse::TooShort: return "too short";
    case StxParse::TooLong: return "too long";
    case StxParse::BadCheckChars: return "check characters not hexadecimal";
    case StxParse::WrongCrc: return "wrong check characters";
    case StxParse::NoFs: return "no FS";
  }
  return "?";
}

std::vector<std::string> SplitAt(std::string_view s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep) out.emplace_back();
    else out.back() += c;
  }
  return out;
}

std::string JoinFields(const std::vector<std::string>& fields, char sep) {
  std::string s;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) s += sep;
    s += fields[i];
  }
  return s;
}

namespace {
Bytes FinishBody(Bytes body, std::uint16_t crcXor) {
  // body[0] is a placeholder for L; L counts the encoded bytes after the sync.
  body[0] = static_cast<std::uint8_t>(SevenInEightSize(body.size() + 2));
  std::uint16_t crc = static_cast<std::uint16_t>(Crc16Arc(body) ^ crcXor);
  body.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  body.push_back(static_cast<std::uint8_t>(crc >> 8));
  return body;
}
}  // namespace

Bytes BuildControllerRequest(const ControllerFrame& f) {
  Bytes body{0, f.flagsOrStatus, f.nConfirm, f.nAnswer, f.recordLength};
  if (f.esc) body.push_back(0x1B);
  body.push_back(f.code);
  body.insert(body.end(), f.data.begin(), f.data.end());
  Bytes out(kSync.begin(), kSync.end());
  Bytes enc = SevenInEightEncode(FinishBody(std::move(body), 0));
  out.insert(out.end(), enc.begin(), enc.end());
  return out;
}

Bytes BuildControllerAnswer(std::uint8_t status, const Bytes& data, std::uint16_t crcXor) {
  Bytes body{0, status};
  body.insert(body.end(), data.begin(), data.end());
  Bytes out(kSync.begin(), kSync.end());
  Bytes enc = SevenInEightEncode(FinishBody(std::move(body), crcXor));
  out.insert(out.end(), enc.begin(), enc.end());
  return out;
}

CtlParse ParseControllerRequest(const Bytes& encoded, ControllerFrame& out) {
  Bytes b = SevenInEightDecode(encoded);
  if (b.size() < 8) return CtlParse::TooShort;
  if (Crc16Arc(b) != 0) return CtlParse::BadCrc;
  b.resize(b.size() - 2);
  out.flagsOrStatus = b[1];
  out.nConfirm = b[2];
  out.nAnswer = b[3];
  out.recordLength = b[4];
  std::size_t at = 5;
  out.esc = (b[1] & 0x20) != 0;
  if (out.esc) {
    if (b.size() < 7 || b[5] != 0x1B) return CtlParse::TooShort;
    at = 6;
  }
  out.code = b[at++];
  out.data.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.end());
  return CtlParse::Ok;
}

CtlParse ParseControllerAnswer(const Bytes& encoded, std::uint8_t& status, Bytes& data) {
  Bytes b = SevenInEightDecode(encoded);
  if (b.size() < 4) return CtlParse::TooShort;
  if (Crc16Arc(b) != 0) return CtlParse::BadCrc;
  status = b[1];
  data.assign(b.begin() + 2, b.end() - 2);
  return CtlParse::Ok;
}

}  // namespace tsim
