// The device's fiscal memory: single records by number, over TervoESC (9Ah on
// second-generation registers, E5h on first-generation ones) and TervoSTX
// ("RRR").
//
//   [fiscal_memory]          TervoESC: the record number, the type byte and
//   7 FC 24 01 17 ...        the data bytes; the device pads the data and
//   8 bad FA 24 ...          adds the check bytes ("bad": every read gives a
//   9 bad=2 EE ...           wrong check, "bad=K": the first K reads);
//                            a record of type FFh, FEh, BFh or BEh (empty,
//                            damaged) has no check and its type byte goes
//                            first, in the place of a status byte
//   [fiscal_memory_stx]      TervoSTX: the record number and the record's
//   7 00 FC 24 01 17 ...     bytes from byte 0; the device pads them to the
//                            record length and puts the CRC-16 of bytes 1 to
//                            the end into the last two (not for records
//                            beginning FFh or FEh; "bad" as above)
//
// Above the highest record under the check sum (checksum_records - 1) lies
// the fiscal-memory information: the last fm_start bytes of the memory of
// (fm_blocks + 1) x 64 KB, in records of record_len bytes from address 0
// (status byte first).  Profile fiscal_info: its bytes as hex from the
// area's byte 0 (the rest is 0); the report takes its status at byte 195
// (bit 2: read-write), the read-only moment at 200-209 (ten values) and the
// currency at 210-212; fiscal_info_changing yes: every read gives other
// bytes.
//
// The clock (35h, "XCR") is the clock family's (clock.cpp).
//
// Profile: fm_two_check (the 9Ah answer has a status byte and a CRC-16:
// type 116 or above 120 by default), stx_record_len (64 for the types 147,
// 163, 169, 170, 258, 260, else 256).  A record not in the fixture is an
// empty one (FFh).  Reads are counted in [fiscal_memory_state].
#include <cstdio>
#include <optional>

#include "opsp.h"

namespace tsim {

namespace {

struct FiscalRecord {
  bool found = false;
  int badReads = 0;  // -1: every read
  Bytes bytes;       // TervoESC: type byte first
};

FiscalRecord Find(Session& s, const char* section, unsigned number) {
  FiscalRecord r;
  const auto* lines = s.Fx().FindLines(section);
  if (!lines) return r;
  for (const auto& l : *lines) {
    std::string_view v(l);
    auto sp = v.find(' ');
    if (sp == std::string_view::npos) continue;
    auto n = ParseNumber(v.substr(0, sp));
    if (!n || *n != number) continue;
    v.remove_prefix(sp + 1);
    if (v.rfind("bad=", 0) == 0) {
      auto e = v.find(' ');
      r.badReads = static_cast<int>(ParseNumber(v.substr(4, e - 4)).value_or(0));
      v.remove_prefix(e == std::string_view::npos ? v.size() : e + 1);
    } else if (v.rfind("bad", 0) == 0) {
      r.badReads = -1;
      v.remove_prefix(3);
    }
    r.bytes = ParseHex(v).value_or(Bytes{});
    r.found = true;
    return r;
  }
  return r;
}

// Whether this read of the record goes out with a wrong check.
bool BadThisTime(Session& s, const char* section, unsigned number, const FiscalRecord& r) {
  std::string key = std::string(section) + ".reads." + std::to_string(number);
  long long reads = s.Fx().Int(key, 0, "fiscal_memory_state") + 1;
  s.Fx().Set(key, std::to_string(reads), "fiscal_memory_state");
  return r.badReads < 0 || reads <= r.badReads;
}

bool TwoCheckBytes(Session& s) {
  int t = s.Type();
  return s.Fx().Flag("fm_two_check", t == 116 || t > 120);
}

// A record that holds bytes of the fiscal-memory information, raw.
std::optional<Bytes> InfoRecord(Session& s, unsigned n) {
  auto& f = s.Fx();
  const long long h = f.Int("checksum_records", 2060) - 1;
  if (static_cast<long long>(n) <= h || !f.Find("fiscal_info")) return std::nullopt;
  const Bytes area = ParseHex(f.Get("fiscal_info", "")).value_or(Bytes{});
  const long long size = (f.Int("fm_blocks", 1) + 1) * 65536, start = f.Int("fm_start", 256);
  const long long len = f.Int("record_len", 63), base = size - start;
  long long reads = f.Int("info.reads", 0, "fiscal_memory_state") + 1;
  f.Set("info.reads", std::to_string(reads), "fiscal_memory_state");
  Bytes r(static_cast<std::size_t>(len), 0);
  for (long long i = 0; i < len; ++i) {
    const long long a = static_cast<long long>(n) * len + i - base;
    if (a >= 0 && a < start && static_cast<std::size_t>(a) < area.size()) r[static_cast<std::size_t>(i)] = area[static_cast<std::size_t>(a)];
  }
  if (f.Flag("fiscal_info_changing", false)) r.back() = static_cast<std::uint8_t>(r.back() ^ reads);
  return r;
}

void SeqRecordSecondGeneration(EscCtx& c) {  // 9Ah
  if (c.S().Type() <= 99) return c.Refuse();
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(2, d)) return;
  unsigned n = d[0] | (d[1] << 8u);
  if (auto info = InfoRecord(c.S(), n)) {
    c.S().Log().Note("fiscal information record " + std::to_string(n));
    return c.Answer((*info)[0], Bytes(info->begin() + 1, info->end()));
  }
  FiscalRecord r = Find(c.S(), "fiscal_memory", n);
  Bytes rec = r.found && !r.bytes.empty() ? r.bytes : Bytes{0xFF};
  bool bad = r.found && BadThisTime(c.S(), "fiscal_memory", n, r);
  c.S().Log().Note("fiscal record " + std::to_string(n) + (bad ? " with a wrong check" : ""));
  // An empty or damaged record (FFh, FEh, BFh, BEh) begins with its type
  // byte and carries no check, on the devices with a status byte too.
  const bool empty = (rec[0] | 0x41) == 0xFF;
  if (TwoCheckBytes(c.S()) && !empty) {
    rec.resize(60, 0);  // type and 59 data bytes, then the CRC-16
    std::uint16_t crc = Crc16Arc(rec);
    rec.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    rec.push_back(static_cast<std::uint8_t>(crc >> 8));
    if (bad) rec.back() ^= 0x5A;
    return c.Answer(0, rec);
  }
  std::uint8_t type = rec[0];
  Bytes data(rec.begin() + 1, rec.end());
  data.resize(61, 0);
  if (empty) {
    data.push_back(0);
    return c.Answer(type, data);
  }
  std::uint8_t x = 0;
  for (auto b : data) x ^= b;
  data.push_back(bad ? static_cast<std::uint8_t>(x ^ 0x5A) : x);
  c.Answer(type, data);
}

void SeqRecordFirstGeneration(EscCtx& c) {  // E5h: the length follows the type
  if (c.S().Type() > 99) return c.Refuse();
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(2, d)) return;
  unsigned n = d[0] | (d[1] << 8u);
  FiscalRecord r = Find(c.S(), "fiscal_memory", n);
  Bytes rec = r.found && !r.bytes.empty() ? r.bytes : Bytes{0xFE};
  std::size_t len = 0;
  switch (rec[0] | 0x40) {
    case 0xFA: len = 42; break;
    case 0xFB: len = 17; break;
    case 0xFC: len = 8; break;
    default: len = 0; break;
  }
  Bytes data(rec.begin() + 1, rec.end());
  data.resize(len, 0);
  c.Answer(rec[0], data);
}

std::size_t StxRecordLength(Session& s) {
  static constexpr int kShort[] = {147, 163, 169, 170, 258, 260};
  int t = s.Type();
  long long def = 256;
  for (int k : kShort)
    if (k == t) def = 64;
  return static_cast<std::size_t>(s.Fx().Int("stx_record_len", def));
}

void CmdRecordRead(StxCtx& c) {  // RRR: record C
  auto cText = c.Field('C').value_or("");
  auto n = ParseNumber(cText);
  if (!n || *n < 0) return c.Refuse(12, {"C"});
  auto number = static_cast<unsigned>(*n);
  FiscalRecord r = Find(c.S(), "fiscal_memory_stx", number);
  std::size_t len = StxRecordLength(c.S());
  Bytes rec = r.found ? r.bytes : Bytes{0xFF};
  rec.resize(len, 0);
  bool bad = r.found && BadThisTime(c.S(), "fiscal_memory_stx", number, r);
  if (len >= 3 && rec[0] != 0xFF && rec[0] != 0xFE) {
    std::uint16_t crc = Crc16Arc(rec.data() + 1, len - 3);
    rec[len - 2] = static_cast<std::uint8_t>(crc & 0xFF);
    rec[len - 1] = static_cast<std::uint8_t>(crc >> 8);
    if (bad) rec[len - 1] ^= 0x5A;
  }
  std::string hex;
  char b[4];
  for (auto v : rec) {
    std::snprintf(b, sizeof b, "%02X", v);
    hex += b;
  }
  c.Reply({"C" + std::to_string(number), "D" + hex});
}

constexpr EscEntry kFiscalEsc[] = {
    {0x9A, "fiscal record (second generation)", SeqRecordSecondGeneration},
    {0xE5, "fiscal record (first generation)", SeqRecordFirstGeneration},
};

constexpr StxEntry kFiscalStx[] = {
    {"RRR", "fiscal record", CmdRecordRead},
};

}  // namespace

const EscEntry* FindFiscalEsc(std::uint8_t code) {
  for (const auto& e : kFiscalEsc)
    if (e.code == code) return &e;
  return nullptr;
}

const StxEntry* FindFiscalStx(const std::string& mnemonic) {
  for (const auto& e : kFiscalStx)
    if (mnemonic == e.mnemonic) return &e;
  return nullptr;
}

}  // namespace tsim
