// The register's keyboard: key definitions and key assignments.
#include "keys.h"

#include "discounts.h"

#include <map>
#include <set>
#include <sstream>

namespace tsim {
namespace {

constexpr char kRs = 0x1E;
constexpr std::uint8_t kStatusKeyRefused = 128;
constexpr std::uint8_t kStatusRange = 108;
constexpr std::uint8_t kStatusBadNumber = 5;

// Traits worked out anew for each request; they decide the record length, the number of bytes FAh
// reads and which read sequence applies.
struct Kind {
  bool hu, newPl, burik, plu16, tcu;
  int version;
};

Kind KindOf(Session& s) {
  const int t = s.Type();
  const int v = static_cast<int>(s.Fx().Int("version", 0));
  Kind k{};
  k.hu = s.Hungarian();
  k.newPl = !k.hu && t >= 116;
  // These types all lie within newPl, so the flag matters only for kind 4 in FurtherBytes, which
  // needs the three-bit mask.
  k.burik = !k.hu && (t == 121 || t == 122 || t >= 126);
  // Types 107, 132 and 133 gain the two-byte form from version 100 on; 99 still has one byte.
  k.plu16 = k.newPl || ((t == 107 || t == 132 || t == 133) && v > 99);
  k.tcu = t == 151 || t == 152 || t == 153 || t == 156 || t == 157;
  k.version = v;
  return k;
}

// One list serves both protocols: the ESC handlers compare it with the key byte, KeyOf with the
// character code or key number. Entries that are not numbers are skipped.
std::set<long long> Refused(Session& s) {
  std::set<long long> r;
  for (const auto& w : SplitAt(s.Fx().Get("keys_refused"), ','))
    if (auto n = ParseNumber(w)) r.insert(*n);
  return r;
}

// A section of "KEY rest" lines as a map.
std::map<long long, std::string> Table(Session& s, const char* section) {
  std::map<long long, std::string> m;
  if (const auto* lines = s.Fx().FindLines(section))
    for (const auto& l : *lines) {
      const auto sp = l.find(' ');
      if (auto n = ParseNumber(l.substr(0, sp))) m[*n] = sp == std::string::npos ? "" : l.substr(sp + 1);
    }
  return m;
}

// Rewrites the whole section from the map, so callers load it with Table, change one entry and
// store it all. Lines come out in ascending key order; duplicates keep the last value and lines
// without a leading number disappear.
void Store(Session& s, const char* section, const std::map<long long, std::string>& m) {
  auto& lines = s.Fx().Lines(section);
  lines.clear();
  for (const auto& [k, v] : m) lines.push_back(std::to_string(k) + " " + v);
}

// The longest record FAh can deliver: d1 plus two bytes on Hungarian devices, d1 plus six on the
// others.
std::size_t RecordLen(const Kind& k) { return k.hu ? 3 : 7; }

// A key that was never stored reads as all zeros, and a short stored record keeps zeros at its
// end.
Bytes Record(Session& s, std::uint8_t key, const Kind& k) {
  Bytes r(RecordLen(k), 0);
  auto m = Table(s, "keys");
  if (auto it = m.find(key); it != m.end()) {
    std::istringstream in(it->second);
    std::string h;
    for (std::size_t i = 0; i < r.size() && in >> h; ++i) r[i] = static_cast<std::uint8_t>(std::stoul(h, nullptr, 16));
  }
  return r;
}

// The record bytes FAh carries after d1.
std::size_t FurtherBytes(const Kind& k, std::uint8_t d1) {
  if (k.hu) return 2;
  if (d1 == 0) return 0;
  // The mask width changes the result: d1 = 04h is kind 4 on newPl devices, but kind 0 on older
  // ones, which takes the default two bytes.
  const int kind = k.newPl ? d1 & 7 : d1 & 3;
  switch (kind) {
    case 1: return k.plu16 ? 2 : 1;
    case 2: return k.newPl ? 2 : 1;
    case 3: return 6;
    case 4: return k.burik ? 6 : 2;
    default: return 2;
  }
}

}  // namespace

bool KeysReadByFBh(Session& s) {
  const Kind k = KindOf(s);
  return s.Type() != 38 && !k.newPl;
}

void SeqKeyRead(EscCtx& c) {  // FBh / FDh: the record of key k
  // Where FBh is the discount card table, that family answers it.
  if (c.Code() == 0xFB && DiscountCardsOnFB(c.S())) return FindDiscountsEsc(0xFB)->run(c);
  const Kind k = KindOf(c.S());
  const bool ours = c.Code() == 0xFD ? k.newPl : KeysReadByFBh(c.S());
  if (!ours) {
    c.Refuse();
    return c.Drain();
  }
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1, d)) return;
  // The key is known only after the confirmation, so a refused key gets a status byte here and not
  // the Refuse used for a sequence the device lacks.
  if (Refused(c.S()).count(d[0])) return c.Answer(kStatusKeyRefused);
  c.Answer(0, Record(c.S(), d[0], k));
}

namespace {

void SeqKeyWrite(EscCtx& c) {  // FAh: key, d1 and the further bytes
  const Kind k = KindOf(c.S());
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(2, d)) return;
  Bytes more;
  // The length depends on d1, hence the second read. Both refusals below wait until these bytes
  // have been taken in.
  if (!c.Data(FurtherBytes(k, d[1]), more)) return;
  d.insert(d.end(), more.begin(), more.end());
  if (Refused(c.S()).count(d[0])) return c.Answer(kStatusKeyRefused);
  // Without a profile value the limit is 16 for Hungarian devices outside the tcu types up to
  // version 2, and 255 otherwise.
  const long long numberMax = c.S().Fx().Int("key_number_max", k.hu && !k.tcu && k.version <= 2 ? 16 : 255);
  // d[2] exists here because FurtherBytes gives two bytes for each Hungarian record; the k.hu test
  // must stay first.
  if (k.hu && d[1] == 0x02 && d[2] > numberMax) return c.Answer(kStatusRange);
  // The key byte is dropped, as it becomes the map key. On type 116, d1 = 1 brings two more bytes,
  // and the resize adds four zeros to reach seven.
  Bytes rec(d.begin() + 1, d.end());
  rec.resize(RecordLen(k), 0);
  auto m = Table(c.S(), "keys");
  m[d[0]] = HexOf(rec);
  Store(c.S(), "keys", m);
  c.S().Log().Note("key " + std::to_string(d[0]) + " written: " + HexOf(rec));
  c.Answer(0);
}

void SeqMapRead(EscCtx& c) {  // F3h: the PLU of character c
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1, d)) return;
  if (d[0] < 33) return c.Answer(kStatusBadNumber);
  auto m = Table(c.S(), "keymap");
  // An unassigned character, or a stored value that is no number, reads as PLU 0 with a success
  // status.
  const long long plu = m.count(d[0]) ? ParseNumber(m[d[0]]).value_or(0) : 0;
  // Low byte first: PLU 300 goes out as 2Ch 01h, the order SeqMapWrite takes it in.
  c.Answer(0, {static_cast<std::uint8_t>(plu & 0xFF), static_cast<std::uint8_t>((plu >> 8) & 0xFF)});
}

void SeqMapWrite(EscCtx& c) {  // F2h: character c and its PLU
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(3, d)) return;
  if (d[0] < 33) return c.Answer(kStatusBadNumber);
  auto m = Table(c.S(), "keymap");
  m[d[0]] = std::to_string(d[1] | (d[2] << 8));
  Store(c.S(), "keymap", m);
  c.Answer(0);
}

// The W value KeyRead reports for a key with no stored definition.
const std::string kZeroW = std::string("A0") + kRs + "B0" + kRs + "C0" + kRs + "D0";

bool KnownKeyNumber(long long n) {
  return n == 34 || n == 35 || (n >= 99 && n <= 170) || (n >= 179 && n <= 184) || (n >= 197 && n <= 202);
}

// The key of a request: its code (by character) or its number; -1 when
// the device refuses it (result code 12 naming V sent).
long long KeyOf(StxCtx& c, bool byChar) {
  const auto v = c.Field('V');
  long long key = -1;
  // The unsigned cast keeps characters above 127 positive; E9h becomes 233, where a signed char
  // could go negative and be refused.
  if (v && byChar && v->size() == 1) key = static_cast<std::uint8_t>((*v)[0]);
  if (v && !byChar) {
    const auto n = ParseNumber(*v);
    if (n && KnownKeyNumber(*n)) key = *n;
  }
  if (byChar && key > c.S().Fx().Int("stx_key_last", 255)) key = -1;
  if (key >= 0 && Refused(c.S()).count(key)) key = -1;
  // The refusal is already sent when -1 comes back, so callers return without replying again.
  if (key < 0) c.Refuse(12, {"V"});
  return key;
}

void KeyRead(StxCtx& c, bool byChar) {
  const long long key = KeyOf(c, byChar);
  if (key < 0) return;
  const char* section = byChar ? "stx_keys" : "stx_keynums";
  // Characters and key numbers have separate sections because their values overlap: 34 is both the
  // quote character and an accepted key number.
  auto m = Table(c.S(), section);
  const std::string w = m.count(key) ? Unescape(m[key]) : kZeroW;
  std::vector<std::string> fields;
  if (byChar) fields.push_back("V" + std::string(1, static_cast<char>(key)));
  fields.push_back("W" + w);
  if (c.S().Fx().Flag("key_w_twice", false)) fields.push_back("W" + w);
  c.Reply(fields);
}

void KeyWrite(StxCtx& c, bool byChar) {
  const long long key = KeyOf(c, byChar);
  if (key < 0) return;
  const auto w = c.Field('W');
  // V is checked first, so a request lacking both fields is refused for V.
  if (!w) return c.Refuse(7, {"W"});
  const char* section = byChar ? "stx_keys" : "stx_keynums";
  auto m = Table(c.S(), section);
  // Must stay paired with the Unescape in KeyRead; the W text itself is not checked.
  m[key] = Escape(*w);
  Store(c.S(), section, m);
  c.Reply({});
}

void CmdYKR(StxCtx& c) { KeyRead(c, true); }
void CmdYKW(StxCtx& c) { KeyWrite(c, true); }
void CmdyKR(StxCtx& c) { KeyRead(c, false); }
void CmdyKW(StxCtx& c) { KeyWrite(c, false); }

constexpr EscEntry kKeysEsc[] = {
    {0xFB, "key definition read", SeqKeyRead},
    {0xFD, "key definition read, new Polish registers", SeqKeyRead},
    {0xFA, "key definition written", SeqKeyWrite},
    {0xF3, "key assignment read", SeqMapRead},
    {0xF2, "key assignment written", SeqMapWrite},
};

constexpr StxEntry kKeysStx[] = {
    {"YKR", "key definition by character", CmdYKR},
    {"YKW", "key definition written by character", CmdYKW},
    {"yKR", "key definition by key number", CmdyKR},
    {"yKW", "key definition written by key number", CmdyKW},
};

}  // namespace

const EscEntry* FindKeysEsc(std::uint8_t code) {
  for (const auto& e : kKeysEsc)
    if (e.code == code) return &e;
  return nullptr;
}

// The comparison is case-sensitive, which is all that separates YKR from yKR.
const StxEntry* FindKeysStx(const std::string& mnemonic) {
  for (const auto& e : kKeysStx)
    if (mnemonic == e.mnemonic) return &e;
  return nullptr;
}

}  // namespace tsim
