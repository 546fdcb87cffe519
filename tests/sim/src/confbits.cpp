// Configuration bits over TervoSTX, the special byte, the limit amounts,
// the drawer maximum and the lock bytes.
#include "confbits.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "wire.h"

namespace tsim {

namespace {

// Answers the sequences and commands for the special byte, the amounts, the lock bytes and the
// configuration bits. The Find functions at the end turn a code or mnemonic into a table entry,
// whose handler reads its input from the context and replies through it. Nothing is cached: values
// live as text in the session's fixture, so a read returns what the last accepted write stored.
// LimitSubfields and TakeLimits work on the same stored amounts as the byte sequences, which keeps
// both protocols in step.
constexpr char kSubSep = static_cast<char>(kRs);
constexpr const char* kSettings = "settings";
constexpr const char* kConfStx = "conf_stx";
constexpr std::uint8_t kStatusAboveMax = 130;  // error 230
constexpr std::uint8_t kStatusBadTable = 1;

// ---- The special byte.

std::uint8_t Special(Session& s) {
  // Parsed as base 16, so text without a hex digit gives 0 and a longer number keeps its low byte:
  // "1FF" gives FFh.
  return static_cast<std::uint8_t>(std::strtoul(s.Fx().Get("special", "00").c_str(), nullptr, 16));
}

void SeqSpecialRead(EscCtx& c) {  // 12h: no ACK
  if (c.FirstAnswerIsNak()) return;
  c.Answer(0, {Special(c.S())});
}

void SeqSpecialWrite(EscCtx& c) {  // 11h: no ACK
  if (c.FirstAnswerIsNak()) return;
  Bytes d;
  if (!c.Data(1, d)) return;
  char t[8];
  // Stored as two hex digits because Special parses base 16: the byte 10 becomes "0A".
  std::snprintf(t, sizeof t, "%02X", d[0]);
  c.S().Fx().Set("special", t);
  c.Answer(static_cast<std::uint8_t>(c.S().Fx().Int("special_ack", 0x06)));
}

// ---- The amounts.

const char* AmountKey(std::uint8_t code) {
  switch (code) {
    case 0x80: return "limit2";
    case 0x82: return "limit1";
    // Stands for 83h, the one other code that kConfBitsEsc sends to SeqAmount.
    default: return "drawer_max";
  }
}

long long Amount(Session& s, const char* key) { return s.Fx().Int(key, 0, kSettings); }
void SetAmount(Session& s, const char* key, long long v) { s.Fx().Set(key, std::to_string(v), kSettings); }
// The default is the largest number four bytes can hold, so SeqAmount refuses nothing until the
// profile lowers it.
long long AmountMax(Session& s) { return s.Fx().Int("limit_max", 4294967295LL); }

void SeqAmount(EscCtx& c) {  // 80h, 82h, 83h: 01h write, 02h read
  Bytes sub;
  if (!c.Confirm() || !c.Data(1, sub)) return;
  const char* key = AmountKey(c.Code());
  Bytes d;
  switch (sub[0]) {
    case 0x01: {
      if (!c.Data(4, d)) return;
      long long v = 0;
      // Low byte first: 39h 30h 00h 00h gives 12345. Widening before the shift keeps a fourth byte
      // of 80h or more from turning the amount negative.
      for (int i = 0; i < 4; ++i) v |= static_cast<long long>(d[static_cast<std::size_t>(i)]) << (8 * i);
      // Compared before storing, so a refused amount leaves the old one in place.
      if (v > AmountMax(c.S())) return c.Answer(kStatusAboveMax);
      SetAmount(c.S(), key, v);
      return c.Answer(0);
    }
    case 0x02: {
      const long long v = Amount(c.S(), key);
      Bytes rest;
      for (int i = 0; i < 4; ++i) rest.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
      return c.Answer(0, rest);
    }
    default: c.Drain(); return c.Answer(kStatusBadTable);
  }
}

// ---- Lock bytes (09h); on Hungarian registers with a tax control unit 09h
// is the goods write.

bool passingOn = false;

void SeqLockByte(EscCtx& c) {
  // While the flag given to PassOn is set, FindConfBitsEsc finds nothing, so a lookup made then
  // goes past this table instead of coming back to this handler.
  if (c.S().HungarianWithTaxUnit()) return PassOn(c, passingOn);
  if (c.FirstAnswerIsNak()) return;
  Bytes d;
  if (!c.Data(3, d)) return;
  // Low byte first: 2Ch 01h is number 300.
  const unsigned n = d[0] | (d[1] << 8u);
  auto& lines = c.S().Fx().Lines("lock_bytes");
  // The space belongs to the compared prefix; without it number 1 would also match the line of
  // number 12.
  const std::string head = std::to_string(n) + " ";
  const std::string line = head + std::to_string(d[2]);
  bool found = false;
  for (auto& l : lines)
    if (l.compare(0, head.size(), head) == 0) {
      // The loop goes on after a match, so repeated lines of one number all get the new value.
      l = line;
      found = true;
    }
  if (!found) lines.push_back(line);
  c.Answer(0);
}

constexpr EscEntry kConfBitsEsc[] = {
    {0x12, "special configuration byte read", SeqSpecialRead},
    {0x11, "special configuration byte write", SeqSpecialWrite},
    {0x80, "limit amount 2", SeqAmount},
    {0x82, "limit amount 1", SeqAmount},
    {0x83, "drawer maximum", SeqAmount},
    {0x09, "lock byte write", SeqLockByte},
};

// ---- The configuration bits of the settings.

constexpr char kFirstField = 0x21;
constexpr int kFields = 5;

std::size_t Subfields(char field) { return field == 0x25 ? 54 : 24; }

std::string FieldKey(char field) {
  char t[8];
  std::snprintf(t, sizeof t, "f%02X", static_cast<unsigned char>(field));
  return t;
}

std::string Bits(Session& s, char field) {
  std::string v = s.Fx().Get(FieldKey(field), "", kConfStx);
  // With nothing stored, field 24h takes sub-fields A and B from two separate keys: "1" and "0"
  // give "10", which is then padded with zeros.
  if (v.empty() && field == 0x24) v = s.Fx().Get("stx_yxr_a", "0") + s.Fx().Get("stx_yxr_b", "0");
  // Pads or cuts to the exact count, so callers can index every sub-field of the field without
  // checking the length.
  v.resize(Subfields(field), '0');
  return v;
}

void CmdBitsRead(StxCtx& c) {  // YXR
  std::vector<std::string> fields;
  for (int k = 0; k < kFields; ++k) {
    const char f = static_cast<char>(kFirstField + k);
    const std::string v = Bits(c.S(), f);
    std::string t(1, f);
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) t += kSubSep;
      t += static_cast<char>('A' + i);
      t += v[i];
    }
    fields.push_back(t);
  }
  c.Reply(fields);
}

void CmdBitsWrite(StxCtx& c) {  // YXW: the sub-fields given, merged
  // The changes are gathered in copies; a refusal in the middle of the request therefore leaves
  // the stored bits as they were.
  std::string next[kFields];
  for (int k = 0; k < kFields; ++k) next[k] = Bits(c.S(), static_cast<char>(kFirstField + k));
  const auto& fs = c.Fields();
  for (std::size_t i = 1; i < fs.size(); ++i) {
    const std::string& f = fs[i];
    if (f.empty()) continue;  // the empty field after the mnemonic
    const int k = f[0] - kFirstField;
    if (k < 0 || k >= kFields) return c.Refuse(12, {std::string(1, f[0])});
    for (const auto& part : SplitAt(std::string_view(f).substr(1), kSubSep)) {
      if (part.empty()) continue;  // a leading RS
      // 'C' becomes index 2. A character below 'A' is caught by its own test on the next line, and
      // one past the field's last letter by the size test.
      const std::size_t at = static_cast<std::size_t>(static_cast<unsigned char>(part[0]) - 'A');
      if (part[0] < 'A' || at >= next[k].size() || part.size() != 2 || (part[1] != '0' && part[1] != '1'))
        return c.Refuse(12, {std::string(1, f[0])});
      next[k][at] = part[1];
    }
  }
  // All five fields are stored, also those not sent, so defaults for 24h are fixed in the state
  // from here on.
  for (int k = 0; k < kFields; ++k) c.S().Fx().Set(FieldKey(static_cast<char>(kFirstField + k)), next[k], kConfStx);
  c.Reply({});
}

constexpr StxEntry kConfBitsStx[] = {
    {"YXR", "configuration bits", CmdBitsRead},
    {"YXW", "configuration bits written", CmdBitsWrite},
};

// An amount with two decimals ("123,45") in hundredths; -1 when it is none.
long long TwoDecimals(const std::string& t) {
  const std::size_t comma = t.find(',');
  // The comma must have a digit before it and two characters after it: in "123,45" it is at 3 of 6
  // characters, and 6 - 3 = 3.
  if (comma == std::string::npos || comma == 0 || t.size() - comma != 3) return -1;
  long long v = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i == comma) continue;
    // The bound is tested before the multiplication, so a long run of digits cannot overflow.
    if (t[i] < '0' || t[i] > '9' || v > 1000000000000LL) return -1;
    v = v * 10 + (t[i] - '0');
  }
  return v;
}

std::string WithDecimals(long long v) {
  char t[32];
  std::snprintf(t, sizeof t, "%lld,%02lld", v / 100, v % 100);
  return t;
}

}  // namespace

std::string LimitSubfields(Session& s) {
  return std::string(1, kSubSep) + "C" + WithDecimals(Amount(s, "limit1")) + kSubSep + "F" + WithDecimals(Amount(s, "drawer_max"));
}

bool TakeLimits(Session& s, const std::string& b) {
  // -1 marks a sub-field that was not sent and whose amount stays. Zero is a valid amount, hence
  // the tests for >= 0 below.
  long long limit = -1, drawer = -1;
  for (const auto& part : SplitAt(b, kSubSep)) {
    // The whole of parameter b arrives here, so sub-fields such as the markup in B are passed
    // over.
    if (part.empty() || (part[0] != 'C' && part[0] != 'F')) continue;
    const long long v = TwoDecimals(std::string(part.substr(1)));
    if (v < 0 || v > AmountMax(s)) return false;
    (part[0] == 'C' ? limit : drawer) = v;
  }
  if (limit >= 0) SetAmount(s, "limit1", limit);
  if (drawer >= 0) SetAmount(s, "drawer_max", drawer);
  return true;
}

const EscEntry* FindConfBitsEsc(std::uint8_t code) {
  if (passingOn) return nullptr;
  for (const auto& e : kConfBitsEsc)
    if (e.code == code) return &e;
  return nullptr;
}

const StxEntry* FindConfBitsStx(const std::string& mnemonic) {
  for (const auto& e : kConfBitsStx)
    if (mnemonic == e.mnemonic) return &e;
  return nullptr;
}

}  // namespace tsim
