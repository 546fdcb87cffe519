// The device's sales-position buffer: one record per receipt item or event,
// handed out portion by portion in the buffer modes of TervoESC, and one
// record per "SLR" answer over TervoSTX.
//
//   [item_buffer]            one record per line, hexadecimal, in its longest
//   05 01 00 ...             form (42 bytes); a mode with shorter records
//   bad 83 02 ...            sends its first bytes, zeros when the line is
//                            shorter; the device adds the check byte of the
//                            modes that have one ("bad": a wrong one)
//   [stx_items]              buffer 1 over TervoSTX: one record per line, the
//   A1\x1EB5\x1EC7 ...       text of field O (sub-fields separated by RS);
//   raw O...\x1DO...         "raw": these fields in place of field O
//   [stx_items.N]            buffer N (2-10)
//
// Profile: seq_a1 (yes: sequence A1h answered), item_repeat N (the lines of
// [item_buffer] repeated to N records), stx_items_name.N (the name of
// buffer N, "SNR" M), stx_yxr_a / stx_yxr_b (the "YXR" bits: sub-fields A and B
// of field 24h of the configuration bits, src/confbits.cpp).  The cursors
// are kept in [item_buffer_state].
#include <cstdio>

#include "opsp.h"
#include "sales.h"

namespace tsim {

namespace {

constexpr const char* kState = "item_buffer_state";

struct ModeShape {
  std::uint8_t dataLen;    // record bytes before the check byte
  std::uint8_t dataLenHu;  // on Hungarian registers
  bool check;
  int perAnswer;
};

// Modes 0-8 of the buffer; mode 8 takes its length from the profile.
constexpr ModeShape kModes[] = {
    {16, 16, false, 4}, {16, 16, true, 4}, {20, 20, false, 3}, {20, 20, true, 3}, {29, 29, false, 3},
    {29, 32, true, 3},  {37, 37, true, 3}, {42, 42, true, 4},  {0, 0, true, 1},
};

// The A1h sub-codes (80h added for a further portion) and their modes.
struct SubCode {
  std::uint8_t code;
  int mode;
};
constexpr SubCode kA1SubCodes[] = {{0x00, 1}, {0x01, 3}, {0x02, 5}, {0x03, 6}, {0x04, 7}};

struct Record {
  Bytes bytes;
  bool bad = false;
};

// The records of the buffer, parsed once for as long as the section stays as
// it is (a long buffer is read in thousands of portions).
const std::vector<Record>& Records(Session& s) {
  static std::vector<Record> out;
  static const void* from = nullptr;
  static std::size_t lineCount = 0;
  static long long repeated = -1;
  const auto* lines = s.Fx().FindLines("item_buffer");
  long long repeat = s.Fx().Int("item_repeat", 0);
  std::size_t count = lines ? lines->size() : 0;
  if (lines == from && count == lineCount && repeat == repeated) return out;
  from = lines;
  lineCount = count;
  repeated = repeat;
  out.clear();
  if (!lines) return out;
  for (const auto& l : *lines) {
    std::string_view v(l);
    Record r;
    if (v.rfind("bad", 0) == 0) {
      r.bad = true;
      v.remove_prefix(3);
    }
    auto hex = ParseHex(v);
    if (!hex || hex->empty()) {
      s.Log().Note("item buffer: line not taken: " + l);
      continue;
    }
    r.bytes = *hex;
    out.push_back(r);
  }
  if (repeat > 0 && !out.empty()) {
    std::vector<Record> all;
    all.reserve(static_cast<std::size_t>(repeat));
    for (long long k = 0; k < repeat; ++k) all.push_back(out[static_cast<std::size_t>(k) % out.size()]);
    out.swap(all);
  }
  return out;
}

std::size_t DataLength(Session& s, int mode) {
  if (mode == 8) return static_cast<std::size_t>(s.Fx().Int("portion_len", 37));
  return s.Hungarian() ? kModes[mode].dataLenHu : kModes[mode].dataLen;
}

// The record as the mode sends it, check byte included.
Bytes Shape(Session& s, const Record& r, int mode) {
  Bytes b = r.bytes;
  b.resize(DataLength(s, mode), 0);
  if (kModes[mode].check) {
    std::uint8_t x = 0;
    for (auto v : b) x ^= v;
    b.push_back(r.bad ? static_cast<std::uint8_t>(x ^ 0xFF) : x);
  }
  return b;
}

// The state section is made before any other section is looked at: adding a
// section later would move the others.
void EnsureState(Session& s) { s.Fx().Lines(kState); }

long long Cursor(Session& s, const std::string& key) { return s.Fx().Int(key, 0, kState); }
void SetCursor(Session& s, const std::string& key, long long v) { s.Fx().Set(key, std::to_string(v), kState); }

// The next portion: the first from the buffer's start, a further one after
// the records of the last portion; the end mark after the records.
Bytes Portion(Session& s, int mode, bool first) {
  EnsureState(s);
  const auto& records = Records(s);
  long long cursor = first ? 0 : Cursor(s, "cursor") + Cursor(s, "sent");
  if (cursor > static_cast<long long>(records.size())) cursor = static_cast<long long>(records.size());
  Bytes out;
  int n = 0;
  for (; n < kModes[mode].perAnswer && cursor + n < static_cast<long long>(records.size()); ++n) {
    Bytes r = Shape(s, records[static_cast<std::size_t>(cursor + n)], mode);
    out.insert(out.end(), r.begin(), r.end());
  }
  out.push_back(0xFF);
  SetCursor(s, "cursor", cursor);
  SetCursor(s, "sent", n);
  s.Log().Note("item buffer: mode " + std::to_string(mode) + (first ? " first" : " next") + ", records " +
               std::to_string(cursor) + "+" + std::to_string(n) + " of " + std::to_string(records.size()));
  return out;
}

void SeqPortionInConfirmation(EscCtx& c) {  // ADh/AEh, EEh/E9h, D6h/D5h
  int mode = 0;
  bool first = true;
  switch (c.Code()) {
    case 0xAD: mode = 0; break;
    case 0xAE: mode = 0; first = false; break;
    case 0xEE: mode = 2; break;
    case 0xE9: mode = 2; first = false; break;
    case 0xD6: mode = 4; break;
    default: mode = 4; first = false; break;
  }
  c.Confirm(Portion(c.S(), mode, first));
}

void SeqPortionA1(EscCtx& c) {  // A1h with its sub-code
  if (!c.S().Fx().Flag("seq_a1", true)) return c.Refuse();
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1, d)) return;
  for (const auto& sc : kA1SubCodes)
    if ((d[0] & 0x7F) == sc.code) return c.Answer(0, Portion(c.S(), sc.mode, (d[0] & 0x80) == 0));
  if (SalesPageA1(c, d[0])) return;  // the sales buffer's sub-codes (sales.cpp)
  c.Answer(1);  // a buffer this device does not have
}

void SeqRecordByNumber(EscCtx& c) {  // 61h: one record by its number (from 1)
  EnsureState(c.S());
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(2, d)) return;
  unsigned n = d[0] | (d[1] << 8u);
  const auto& records = Records(c.S());
  Bytes out;
  if (n >= 1 && n <= records.size()) out = Shape(c.S(), records[n - 1], 8);
  out.push_back(0xFF);
  c.Answer(0, out);
}

constexpr EscEntry kItemBufferEsc[] = {
    {0xAD, "item buffer, first portion (16-byte records)", SeqPortionInConfirmation},
    {0xAE, "item buffer, next portion (16-byte records)", SeqPortionInConfirmation},
    {0xEE, "item buffer, first portion (20-byte records)", SeqPortionInConfirmation},
    {0xE9, "item buffer, next portion (20-byte records)", SeqPortionInConfirmation},
    {0xD6, "item buffer, first portion (29-byte records)", SeqPortionInConfirmation},
    {0xD5, "item buffer, next portion (29-byte records)", SeqPortionInConfirmation},
    {0xA1, "item buffer with check bytes, by sub-code", SeqPortionA1},
    {0x61, "item buffer, one record by number", SeqRecordByNumber},
};

// ---- TervoSTX ------------------------------------------------------------------

const std::vector<std::string>* StxBuffer(Session& s, int n) {
  if (n == 1)
    if (const auto* l = s.Fx().FindLines("stx_items")) return l;
  return s.Fx().FindLines("stx_items." + std::to_string(n));
}

int BufferNumber(StxCtx& c) {
  auto l = c.Field('L');
  auto v = ParseNumber(l.value_or(""));
  return v && *v >= 1 && *v <= 10 ? static_cast<int>(*v) : 0;
}

void CmdItemRead(StxCtx& c) {  // SLR: one record of buffer L
  EnsureState(c.S());
  int n = BufferNumber(c);
  const auto* lines = n ? StxBuffer(c.S(), n) : nullptr;
  if (!lines) return c.Refuse(1, {"SLR"});
  std::string key = "stx_cursor." + std::to_string(n);
  long long cursor = c.Field('A').value_or("0") == "1" ? 0 : Cursor(c.S(), key) + 1;
  if (cursor > static_cast<long long>(lines->size())) cursor = static_cast<long long>(lines->size());
  SetCursor(c.S(), key, cursor);
  std::vector<std::string> fields{"L" + std::to_string(n)};
  if (cursor < static_cast<long long>(lines->size())) {
    const std::string& line = (*lines)[static_cast<std::size_t>(cursor)];
    if (line.rfind("raw ", 0) == 0) {
      for (const auto& f : SplitAt(Unescape(line.substr(4)), static_cast<char>(kGs))) fields.push_back(f);
    } else {
      fields.push_back("O" + Unescape(line));
    }
  }
  c.Reply(fields);
}

void CmdBufferName(StxCtx& c) {  // SNR: the name of buffer L
  int n = BufferNumber(c);
  if (!n || !StxBuffer(c.S(), n)) return c.Refuse(2, {"L" + std::to_string(n)});
  std::string def = n == 1 ? "PARAGONY" : "BUFOR " + std::to_string(n);
  c.Reply({"M" + c.S().Fx().Get("stx_items_name." + std::to_string(n), def)});
}

constexpr StxEntry kItemBufferStx[] = {
    {"SLR", "item buffer record", CmdItemRead},
    {"SNR", "item buffer name", CmdBufferName},
};

}  // namespace

const EscEntry* FindItemBufferEsc(std::uint8_t code) {
  for (const auto& e : kItemBufferEsc)
    if (e.code == code) return &e;
  return nullptr;
}

const StxEntry* FindItemBufferStx(const std::string& mnemonic) {
  for (const auto& e : kItemBufferStx)
    if (mnemonic == e.mnemonic) return &e;
  return nullptr;
}

const EscEntry* FindBufferOrFiscalEsc(std::uint8_t code) {
  if (const EscEntry* e = FindItemBufferEsc(code)) return e;
  return FindFiscalEsc(code);
}

const StxEntry* FindBufferOrFiscalStx(const std::string& mnemonic) {
  if (const StxEntry* e = FindItemBufferStx(mnemonic)) return e;
  return FindFiscalStx(mnemonic);
}

}  // namespace tsim
