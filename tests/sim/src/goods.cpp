// The device's goods database: one record per PLU, kept in the fixture's
// [goods] section, and the sequences and commands that reach it.  The road
// a device takes (which sequences it knows, how it packs a record) follows
// its kind.
#include "goods.h"

#include <cstdio>
#include <map>
#include <unordered_map>

namespace tsim {

namespace {

// ---- The kinds of goods road ----------------------------------------------------

enum class Road { Old, Gen2, Wib, Psd, N34, Hu, ChkPl, ChkHu, Stx };

struct RoadName {
  const char* name;
  Road road;
};
// The values of goods_kind in the profile. Road::Stx is reached by its name alone, as neither the
// type table nor the ranges in RoadOf give it.
constexpr RoadName kRoadNames[] = {{"old", Road::Old},   {"gen2", Road::Gen2},    {"wib", Road::Wib},
                                   {"psd", Road::Psd},   {"n34", Road::N34},      {"hu", Road::Hu},
                                   {"chk_pl", Road::ChkPl}, {"chk_hu", Road::ChkHu}, {"stx", Road::Stx}};

struct TypeRoad {
  int type;
  Road road;
};
// Types whose road does not follow from the number ranges in RoadOf. A type listed here must be
// found before those ranges are tried.
constexpr TypeRoad kTypeRoads[] = {
    {117, Road::Hu},    {118, Road::Hu},    {127, Road::Hu},    {151, Road::Hu},    {152, Road::Hu},
    {153, Road::Hu},    {156, Road::Hu},    {157, Road::Hu},    {119, Road::ChkHu}, {120, Road::ChkHu},
    {39, Road::ChkPl},  {57, Road::ChkPl},  {109, Road::ChkPl}, {110, Road::ChkPl}, {146, Road::ChkPl},
    {154, Road::N34},   {155, Road::N34},   {164, Road::N34},   {165, Road::N34},   {166, Road::N34},
    {167, Road::N34},   {168, Road::N34},   {171, Road::N34},
};

// The profile's goods_kind wins over the device type; an unknown or empty name falls through to
// the type.
Road RoadOf(Session& s) {
  std::string k = s.Fx().Get("goods_kind", "");
  for (const auto& r : kRoadNames)
    if (k == r.name) return r.road;
  int t = s.Type();
  for (const auto& r : kTypeRoads)
    if (r.type == t) return r.road;
  // The order of these tests matters, since each range is open at the top. Type 123 fails the
  // first test and becomes Wib, type 126 becomes Psd, and type 127 never gets here because the
  // table has it as Hu.
  if (t == 121 || t == 122 || t >= 126) return Road::Psd;
  if (t >= 116) return Road::Wib;
  if (t >= 100) return Road::Gen2;
  return Road::Old;
}

bool IsChecker(Road r) { return r == Road::ChkPl || r == Road::ChkHu; }
bool IsPolishRegister(Road r) {
  return r == Road::Old || r == Road::Gen2 || r == Road::Wib || r == Road::Psd || r == Road::N34;
}
// The handlers compare this number to decide whether a register knows a packed sequence. Checkers,
// Hungarian registers and TervoSTX give -1 and so fail every minimum.
int RoadLevel(Road r) {  // how new a Polish register is
  switch (r) {
    case Road::Old: return 0;
    case Road::Gen2: return 1;
    case Road::Wib: return 2;
    case Road::Psd: return 3;
    case Road::N34: return 4;
    default: return -1;
  }
}
bool Kenyan(Session& s) { return s.Type() >= 5002 && s.Type() <= 5004; }

// ---- The store ------------------------------------------------------------------------

struct Goods {
  std::string name;
  // These defaults also stand for keys absent from a fixture line. The packed records carry unit
  // and n less one, so both start at 1; aging has nine bits there, and 511 is the highest value
  // that fits.
  unsigned tax = 1, group = 1, dec = 3, unit = 1, g = 0, j = 0, k = 0, l = 0, m = 0, n = 1, aging = 511, extra = 0;
  std::uint64_t barcode = 0;
  // Kept beside the number because the text can hold what the number loses, such as leading zeros:
  // "00123" is stored here as it came and in barcode as 123.
  std::string barcodeText;  // as a TervoSTX device keeps it
  std::uint32_t price = 0;
  std::string o;
  // -1 means no linked goods; ADR shows it as 0.
  long long linked = -1;
  std::string date;
  unsigned scale = 1;     // the scale assigned (87h, 88h)
  unsigned nameByte = 0;  // the name byte (E6h)
};

// Escape leaves inner spaces alone, but Decode splits a line at spaces, so each one must become \s
// here. "Red tea" is stored as Red\stea.
std::string Enc(const std::string& v) {
  std::string e = Escape(v), out;
  for (char c : e) {
    if (c == ' ') out += "\\s";
    else out += c;
  }
  return out;
}

std::string Encode(std::uint32_t plu, const Goods& x) {
  // Only numbers go through this buffer, so their widths bound its length. Texts of any length are
  // appended outside it and cannot be cut.
  char b[512];
  std::snprintf(b, sizeof b, " t=%u g=%u d=%u u=%u G=%u b=%llu p=%u J=%u K=%u L=%u M=%u N=%u a=%u x=%u P=%lld", x.tax,
                x.group, x.dec, x.unit, x.g, static_cast<unsigned long long>(x.barcode), x.price, x.j, x.k, x.l, x.m,
                x.n, x.aging, x.extra, x.linked);
  std::string s = std::to_string(plu) + " n=" + Enc(x.name) + b;
  if (!x.barcodeText.empty()) s += " bt=" + Enc(x.barcodeText);
  if (!x.o.empty()) s += " O=" + Enc(x.o);
  if (!x.date.empty()) s += " D=" + Enc(x.date);
  // The scale and the name byte are written only when they differ from the defaults in Goods,
  // which Decode leaves in place for a missing key. A changed default must be changed here too.
  if (x.scale != 1) s += " s=" + std::to_string(x.scale);
  if (x.nameByte != 0) s += " nb=" + std::to_string(x.nameByte);
  return s;
}

// Reads a line such as "12 n=Tea t=2 p=350" into PLU 12 with tax 2 and price 350. False means that
// the line does not begin with a number of 0 or more; the caller then skips it. Fields the line
// does not name keep the values x came with.
bool Decode(const std::string& line, std::uint32_t& plu, Goods& x) {
  std::vector<std::string> words;
  std::string w;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(w);
  if (words.empty()) return false;
  auto n = ParseNumber(words[0]);
  if (!n || *n < 0) return false;
  plu = static_cast<std::uint32_t>(*n);
  struct Num {
    const char* key;
    unsigned Goods::*field;
  };
  // Keys are case-sensitive: g is the group and G the flag g. A new plain number needs an entry
  // here and its counterpart in Encode.
  static const Num kNums[] = {{"t", &Goods::tax}, {"g", &Goods::group}, {"d", &Goods::dec},  {"u", &Goods::unit},
                              {"G", &Goods::g},   {"J", &Goods::j},     {"K", &Goods::k},    {"L", &Goods::l},
                              {"M", &Goods::m},   {"N", &Goods::n},     {"a", &Goods::aging}, {"x", &Goods::extra},
                              {"s", &Goods::scale}, {"nb", &Goods::nameByte}};
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::size_t eq = words[i].find('=');
    // Words without an equals sign are skipped, and so are unknown keys further down, so they do
    // not make the line unreadable. They are lost when Put rewrites the line.
    if (eq == std::string::npos) continue;
    std::string key = words[i].substr(0, eq), val = Unescape(words[i].substr(eq + 1));
    long long v = ParseNumber(val).value_or(0);
    if (key == "n") x.name = val;
    else if (key == "b") x.barcode = static_cast<std::uint64_t>(std::strtoull(val.c_str(), nullptr, 10));
    else if (key == "bt") x.barcodeText = val;
    else if (key == "p") x.price = static_cast<std::uint32_t>(v);
    else if (key == "O") x.o = val;
    else if (key == "P") x.linked = v;
    else if (key == "D") x.date = val;
    else
      for (const auto& k : kNums)
        if (key == k.key) x.*k.field = static_cast<unsigned>(v);
  }
  return true;
}

// The goods in PLU order, with the fixture lines kept in step: one line per
// PLU, changed in place, so that the state written at the end is the store.
class Store {
 public:
  // Rebuilds the map and its indexes from the fixture lines when their number has changed since
  // the last look. Every public method comes through here first. Put and Erase keep lineCount_ in
  // step themselves, so their own changes cause no rebuild.
  void Sync(Session& s) {
    auto& lines = s.Fx().Lines("goods");
    if (built_ && lines.size() == lineCount_) return;
    goods_.clear();
    lineOf_.clear();
    names_.clear();
    codes_.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::uint32_t plu = 0;
      Goods g;
      if (!Decode(lines[i], plu, g)) continue;
      // When two lines carry the same PLU, the later one is the record held, and lineOf_ points to
      // its line.
      goods_[plu] = g;
      lineOf_[plu] = i;
      Index(plu, g, true);
    }
    lineCount_ = lines.size();
    built_ = true;
  }
  // The pointer leads into the map and holds until the PLU is erased or the store is rebuilt.
  // Callers that change a record work on a copy and hand it to Put; a change through the pointer
  // would reach neither the fixture line nor the indexes.
  Goods* Find(Session& s, std::uint32_t plu) {
    Sync(s);
    auto it = goods_.find(plu);
    return it == goods_.end() ? nullptr : &it->second;
  }
  void Put(Session& s, std::uint32_t plu, const Goods& g) {
    Sync(s);
    auto& lines = s.Fx().Lines("goods");
    auto it = goods_.find(plu);
    // The old name and barcode must leave the indexes before the record is overwritten, as
    // afterwards nothing tells which entries they were. Otherwise a freed barcode would still
    // count as taken.
    if (it != goods_.end()) Index(plu, it->second, false);
    goods_[plu] = g;
    Index(plu, g, true);
    auto li = lineOf_.find(plu);
    // A known PLU keeps its line; a new one goes to the end, and the count is taken over so that
    // Sync does not see an outside change.
    if (li != lineOf_.end()) {
      lines[li->second] = Encode(plu, g);
    } else {
      lineOf_[plu] = lines.size();
      lines.push_back(Encode(plu, g));
      lineCount_ = lines.size();
    }
  }
  bool Erase(Session& s, std::uint32_t plu) {
    Sync(s);
    auto it = goods_.find(plu);
    if (it == goods_.end()) return false;
    Index(plu, it->second, false);
    goods_.erase(it);
    auto& lines = s.Fx().Lines("goods");
    std::size_t at = lineOf_[plu];
    lineOf_.erase(plu);
    if (at + 1 != lines.size()) {
      lines[at] = lines.back();
      std::uint32_t moved = 0;
      Goods dummy;
      // The moved line may be one that Decode rejects. It has no entry in lineOf_, so there is
      // nothing to correct.
      if (Decode(lines[at], moved, dummy)) lineOf_[moved] = at;
    }
    lines.pop_back();
    lineCount_ = lines.size();
    return true;
  }
  void Clear(Session& s) {
    s.Fx().Lines("goods").clear();
    // Sync must rebuild here even if the line count happens to match.
    built_ = false;
    Sync(s);
  }
  // The next PLU held above plu; 0 when none.
  std::uint32_t Next(Session& s, std::uint32_t plu) {
    Sync(s);
    // upper_bound does not need plu itself to be held, so the delete sequences can ask for the
    // next PLU after the record is gone.
    auto it = goods_.upper_bound(plu);
    long long skew = s.Fx().Int("next_plu_skew", 0);
    // A skew in the profile replaces the true answer altogether, even where there is no next PLU:
    // after PLU 10 a skew of 1 gives 11.
    if (skew != 0) return static_cast<std::uint32_t>(static_cast<long long>(plu) + skew);
    return it == goods_.end() ? 0 : it->first;
  }
  std::uint32_t Lowest(Session& s) {
    Sync(s);
    return goods_.empty() ? 0 : goods_.begin()->first;
  }
  std::uint32_t Highest(Session& s) {
    Sync(s);
    return goods_.empty() ? 0 : goods_.rbegin()->first;
  }
  // The PLU whose main barcode this is; 0 when none.
  std::uint32_t OfBarcode(Session& s, std::uint64_t code) {
    Sync(s);
    auto it = codes_.find(code);
    return it == codes_.end() ? 0 : it->second;
  }
  // Another PLU that holds this name or barcode; 0 when none.
  std::uint32_t Conflict(Session& s, std::uint32_t plu, const Goods& g, bool byName) {
    Sync(s);
    // The name is tested before the barcode, so a record that clashes on both reports the holder
    // of the name. A holder equal to plu is no conflict, which lets a record be written over
    // itself.
    if (byName) {
      auto it = names_.find(Trimmed(g.name));
      if (it != names_.end() && it->second != plu) return it->second;
    }
    // Barcode 0 means none, and any number of goods may have it.
    if (g.barcode != 0) {
      auto it = codes_.find(g.barcode);
      if (it != codes_.end() && it->second != plu) return it->second;
    }
    return 0;
  }

 private:
  // Names are compared without outer spaces because the sequences deliver them padded to a fixed
  // length, while ADW gives them as typed. Inner spaces and letter case still count.
  static std::string Trimmed(const std::string& s) {
    std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  }
  void Index(std::uint32_t plu, const Goods& g, bool add) {
    std::string n = Trimmed(g.name);
    if (add) {
      if (!n.empty()) names_[n] = plu;
      if (g.barcode) codes_[g.barcode] = plu;
    } else {
      // The entry goes only if it still points to this PLU. With duplicate names or barcodes in
      // the fixture the last one indexed owns the entry, and removing another holder must not take
      // it away.
      if (!n.empty() && names_[n] == plu) names_.erase(n);
      if (g.barcode && codes_[g.barcode] == plu) codes_.erase(g.barcode);
    }
  }
  bool built_ = false;
  std::size_t lineCount_ = 0;
  std::map<std::uint32_t, Goods> goods_;
  std::unordered_map<std::uint32_t, std::size_t> lineOf_;
  std::unordered_map<std::string, std::uint32_t> names_;
  std::unordered_map<std::uint64_t, std::uint32_t> codes_;
};

// One store serves all handlers, since they are plain functions in tables with no object of their
// own.
Store& TheStore() {
  static Store s;
  return s;
}

unsigned MaxPlu(Session& s) { return static_cast<unsigned>(s.Fx().Int("max_plu", 4000)); }

// ---- Bytes of records ------------------------------------------------------------------

void PutText(Bytes& b, const std::string& t, std::size_t n) {
  // Exactly n bytes go out: a longer text is cut and a shorter one padded with spaces, so the
  // fields that follow keep their offsets.
  for (std::size_t i = 0; i < n; ++i) b.push_back(i < t.size() ? static_cast<std::uint8_t>(t[i]) : ' ');
}
// Low byte first, and bytes of v above n are dropped: 1250 in two bytes is E2h 04h.
void PutLe(Bytes& b, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// The caller must have read at least at + n bytes; there is no bounds check here.
std::uint64_t GetLe(const Bytes& b, std::size_t at, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= std::uint64_t{b[at + static_cast<std::size_t>(i)]} << (8 * i);
  return v;
}
std::string GetText(const Bytes& b, std::size_t at, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), n);
}
std::uint8_t Xor(const Bytes& b) {
  std::uint8_t x = 0;
  for (auto v : b) x ^= v;
  return x;
}
// The PLU is two bytes, low byte first, so 34h 12h is 1234h. Sequences with a byte before it pass
// at = 1.
unsigned Plu16(const Bytes& d, std::size_t at = 0) { return d[at] | (d[at + 1] << 8u); }

// The record of BDh, 6Eh and 63h (data bytes from the name on).
Bytes PackedRecord(const Goods& g, std::size_t nameLen, bool extended) {
  Bytes b;
  PutText(b, g.name, nameLen);
  b.push_back(static_cast<std::uint8_t>(g.tax));
  b.push_back(static_cast<std::uint8_t>(g.group));
  PutLe(b, g.barcode, 6);
  // The barcode keeps the low four bits of its sixth byte, which makes 44 bits in all. The upper
  // four carry J, G and the decimals: J 1, G 0 and three decimals give B0h. SeqWritePacked takes
  // them apart the same way.
  b.back() = static_cast<std::uint8_t>((b.back() & 0x0F) | (g.j << 7) | (g.g << 6) | ((g.dec & 3) << 4));
  PutLe(b, g.price, 4);
  // The unit less one shares the top byte of the price, so the price has 28 bits left. Unit 3 puts
  // 2 into the upper four bits.
  b.back() = static_cast<std::uint8_t>((b.back() & 0x0F) | (((g.unit - 1) & 0x0F) << 4));
  if (extended) {
    b.push_back(static_cast<std::uint8_t>(g.aging & 0xFF));
    // Bit 0 is the ninth bit of the aging value, bits 1 and 2 hold n less one, and k, l and m
    // follow from bit 3 on. The defaults of Goods give FFh 01h for the two bytes.
    b.push_back(static_cast<std::uint8_t>(((g.aging >> 8) & 1) | (((g.n - 1) & 3) << 1) | (g.k << 3) | (g.l << 4) |
                                          (g.m << 5)));
  }
  return b;
}

// ---- Sequence helpers ------------------------------------------------------------------

bool Refused(EscCtx& c) {
  // The profile lists codes to refuse as hex bytes. Text that does not parse gives an empty list,
  // and then nothing is refused.
  auto list = ParseHex(c.S().Fx().Get("refuse_codes", "")).value_or(Bytes{});
  for (auto b : list)
    if (b == c.Code()) return true;
  return false;
}

// The handlers come here before they have read any of the sequence's data.
void Nak(EscCtx& c) {
  c.Refuse();
  c.Drain();
}

// A sequence without confirmation: the data, then the answer.
bool DataNoConfirm(EscCtx& c, std::size_t n, Bytes& d) {
  // On false the callers return at once without an answer of their own.
  if (!c.Data(n, d)) return false;
  return !c.FirstAnswerIsNak();
}

bool WithConfirm(EscCtx& c, std::size_t n, Bytes& d) {
  if (!c.Confirm()) return false;
  return c.Data(n, d);
}

// Status of a PLU the device cannot hold, and of one without goods.
constexpr std::uint8_t kStatusBadPlu = 5;     // error 105
constexpr std::uint8_t kStatusNoGoods = 102;  // error 202
constexpr std::uint8_t kStatusTaken = 122;    // error 222, the PLU follows
constexpr std::uint8_t kStatusChecksum = 19;  // error 46

// PLU 0 is never valid: the store's lookups use 0 for "none".
bool PluValid(Session& s, unsigned plu) { return plu != 0 && plu <= MaxPlu(s); }

// Stores a record written by a full or partial write; answers the status.
void Keep(EscCtx& c, unsigned plu, const Goods& g, bool byName) {
  auto& s = c.S();
  // The range is tested before the conflict, and nothing is stored unless both pass, so a refused
  // write leaves the old record whole.
  if (!PluValid(s, plu)) return c.Answer(kStatusBadPlu);
  if (std::uint32_t other = TheStore().Conflict(s, plu, g, byName)) {
    Bytes rest;
    PutLe(rest, other, 2);
    return c.Answer(kStatusTaken, rest);
  }
  TheStore().Put(s, plu, g);
  c.Answer(0);
}

// ---- Reads ------------------------------------------------------------------------------

// The goods named by the first two of the n data bytes after the
// confirmation; nullptr when the sequence has been answered already (a
// refusal, a PLU out of range, no goods).
Goods* ConfirmedGoods(EscCtx& c, std::size_t n, Bytes& d) {
  // The refusal comes before the confirmation and the PLU tests after the data. A caller that gets
  // nullptr must only return, or the sequence would be answered twice.
  if (Refused(c)) {
    Nak(c);
    return nullptr;
  }
  if (!WithConfirm(c, n, d)) return nullptr;
  unsigned plu = Plu16(d);
  if (!PluValid(c.S(), plu)) {
    c.Answer(kStatusBadPlu);
    return nullptr;
  }
  Goods* g = TheStore().Find(c.S(), plu);
  if (!g) c.Answer(kStatusNoGoods);
  return g;
}

void SeqRecordAC(EscCtx& c) {  // ACh: the plain record
  Bytes d;
  Goods* g = ConfirmedGoods(c, 2, d);
  if (!g) return;
  Bytes b;
  PutText(b, g->name, 19);
  // In this record each small field has a byte to itself, and the unit goes out as it is, not less
  // one as in the packed records.
  for (unsigned v : {g->tax, g->group, g->dec, g->unit, g->g}) b.push_back(static_cast<std::uint8_t>(v));
  PutLe(b, g->barcode, 6);
  PutLe(b, g->price, 4);
  b.push_back(static_cast<std::uint8_t>(g->j));
  c.Answer(0, b);
}

void SeqPluCheck(EscCtx& c) {  // E6h: within the range, held, and its name byte
  Bytes d;
  if (!WithConfirm(c, 2, d)) return;
  unsigned plu = Plu16(d);
  if (!PluValid(c.S(), plu)) return c.Answer(kStatusBadPlu);
  Goods* g = TheStore().Find(c.S(), plu);
  if (!g) return c.Answer(kStatusNoGoods);
  c.Answer(0, {static_cast<std::uint8_t>(g->nameByte)});
}

// 87h reads, 88h writes the scale assigned to a goods.
void SeqScale(EscCtx& c) {
  if (Refused(c)) return Nak(c);
  const bool write = c.Code() == 0x88;
  Bytes d;
  // A write has the new scale as a third byte after the PLU.
  if (!WithConfirm(c, write ? 3 : 2, d)) return;
  unsigned plu = Plu16(d);
  if (!PluValid(c.S(), plu)) return c.Answer(kStatusBadPlu);
  Goods* g = TheStore().Find(c.S(), plu);
  if (!g) return c.Answer(kStatusNoGoods);
  if (!write) return c.Answer(0, {static_cast<std::uint8_t>(g->scale)});
  // Only the scale changes, so name and barcode cannot clash with other goods, and Put is called
  // without the conflict test of Keep.
  Goods copy = *g;
  copy.scale = d[2];
  TheStore().Put(c.S(), plu, copy);
  c.Answer(0);
}

// BDh, 6Eh, 63h: the packed record, the next PLU and a check byte.
void SeqRecordPacked(EscCtx& c) {
  Road r = RoadOf(c.S());
  const std::uint8_t code = c.Code();
  // The lowest road level that knows each code: BDh from Wib on, 6Eh from Psd on, 63h on N34
  // alone.
  const int need = code == 0xBD ? 2 : code == 0x6E ? 3 : 4;
  if (Refused(c) || !IsPolishRegister(r) || RoadLevel(r) < need) return Nak(c);
  Bytes d;
  const bool threeBytes = code != 0xBD;
  if (!DataNoConfirm(c, threeBytes ? 3 : 2, d)) return;
  // 6Eh and 63h have one byte ahead of the PLU; it is read but does not affect the answer.
  unsigned plu = Plu16(d, threeBytes ? 1 : 0);
  if (!PluValid(c.S(), plu)) return c.Answer(kStatusBadPlu);
  Goods* g = TheStore().Find(c.S(), plu);
  if (!g) return c.Answer(kStatusNoGoods);
  Bytes b = PackedRecord(*g, code == 0x63 ? 34 : 18, code != 0xBD);
  PutLe(b, TheStore().Next(c.S(), plu), 2);
  // The check byte covers everything from the name to the next PLU. It must be worked out last,
  // after all other bytes are in b.
  b.push_back(Xor(b));
  c.Answer(0, b);
}

// 03h on a Hungarian register: 03h, 06h and 08h read; on a checker 03h.
void SeqHungarianRead(EscCtx& c) {
  Road r = RoadOf(c.S());
  // Checkers share this handler for 03h only, while 06h and 08h need a Hungarian register.
  if (Refused(c) || (r != Road::Hu && !(IsChecker(r) && c.Code() == 0x03))) return Nak(c);
  Bytes d;
  if (!DataNoConfirm(c, 2, d)) return;
  unsigned plu = Plu16(d);
  if (!PluValid(c.S(), plu)) return c.Answer(kStatusBadPlu);
  Goods* g = TheStore().Find(c.S(), plu);
  if (!g) return c.Answer(kStatusNoGoods);
  Bytes b;
  if (IsChecker(r)) {
    PutText(b, g->name, 20);
    PutLe(b, g->barcode, 6);
    // The Polish checker carries the unit, less one, above the barcode; the Hungarian checker
    // leaves those bits alone and adds the next PLU after the price instead.
    if (r == Road::ChkPl) b.back() = static_cast<std::uint8_t>((b.back() & 0x0F) | (((g->unit - 1) & 0x0F) << 4));
    PutLe(b, g->price, 4);
    if (r == Road::ChkHu) PutLe(b, TheStore().Next(c.S(), plu), 2);
    return c.Answer(0, b);
  }
  PutText(b, g->name, 18);
  // Tax and group share one byte, so each is cut to 0 to 15: tax 2 and group 5 give 25h.
  b.push_back(static_cast<std::uint8_t>(((g->tax & 0x0F) << 4) | (g->group & 0x0F)));
  PutLe(b, g->barcode, 6);
  // 06h and 08h put the decimals into bits 4 and 5 of the barcode's last byte, counted down from
  // 3: three decimals give 0, none gives 3. The mask clears just those two bits. 03h sends the
  // barcode unchanged.
  if (c.Code() != 0x03) b.back() = static_cast<std::uint8_t>((b.back() & 0xCF) | (((3 - g->dec) & 3) << 4));
  PutLe(b, g->price, 4);
  if (c.Code() != 0x03) b.push_back(static_cast<std::uint8_t>(g->j));
  if (c.Code() == 0x08) b.push_back(static_cast<std::uint8_t>(g->extra));
  PutLe(b, TheStore().Next(c.S(), plu), 2);
  c.Answer(0, b);
}

// 6Bh: N = 1 writes, N = 2 reads characters 19 to 34 of the name.
void SeqNameRest(EscCtx& c) {
  Road r = RoadOf(c.S());
  // The profile flag seq6b2 can turn this sequence on or off for any road; without it only N34
  // registers know it.
  if (Refused(c) || !c.S().Fx().Flag("seq6b2", r == Road::N34)) return Nak(c);
  if (!c.Confirm()) return;
  Bytes n;
  if (!c.Data(1, n)) return;
  Bytes d;
  if (n[0] == 2) {
    if (!c.Data(2, d)) return;
    unsigned plu = Plu16(d);
    if (!PluValid(c.S(), plu)) return c.Answer(kStatusBadPlu);
    Goods* g = TheStore().Find(c.S(), plu);
    if (!g) return c.Answer(kStatusNoGoods);
    Bytes b;
    // A name of 18 characters or fewer has no second part, and 16 spaces go out. The test also
    // keeps substr from starting beyond the end of the name.
    PutText(b, g->name.size() > 18 ? g->name.substr(18) : std::string(), 16);
    return c.Answer(0, b);
  }
  // The amount of data depends on N, so for any other value the rest is drained before status 1
  // goes out.
  if (n[0] != 1) {
    c.Drain();
    return c.Answer(1);
  }
  if (!c.Data(18, d)) return;
  unsigned plu = Plu16(d);
  Goods* g = TheStore().Find(c.S(), plu);
  if (!g) return c.Answer(kStatusNoGoods);
  Goods copy = *g;
  // The first part is cut or padded to exactly 18 characters so that the new part starts at
  // character 19. "Tea" gets 15 spaces before the 16 new characters are added.
  std::string head = copy.name.substr(0, std::min<std::size_t>(copy.name.size(), 18));
  head.resize(18, ' ');
  copy.name = head + GetText(d, 2, 16);
  TheStore().Put(c.S(), plu, copy);
  c.Answer(0);
}

// ---- Writes ------------------------------------------------------------------------------

// While set, the goods table stands aside for the header lines' 9Eh.
bool headerLine9E = false;

void SeqWriteA9(EscCtx& c) {  // A9h, 9Eh: the plain record
  // On a pharmacy printer 9Eh reads a header line.
  if (c.Code() == 0x9E && c.S().PharmacyPrinter()) return PassOn(c, headerLine9E);
  Road r = RoadOf(c.S());
  if (Refused(c) || (r == Road::Hu) || (r == Road::ChkHu)) return Nak(c);
  Bytes d;
  if (!WithConfirm(c, 37, d)) return;
  // Starts from a fresh record, not the stored one: what this sequence does not carry, such as the
  // scale or the linked goods, goes back to its default.
  Goods g;
  g.name = GetText(d, 2, 19);
  g.tax = d[21];
  g.group = d[22];
  g.dec = d[23];
  g.unit = d[24];
  g.g = d[25];
  g.barcode = GetLe(d, 26, 6);
  g.price = static_cast<std::uint32_t>(GetLe(d, 32, 4));
  g.j = d[36];
  Keep(c, Plu16(d), g, true);
}

void SeqWritePartial(EscCtx& c) {  // A6h: group, unit, barcode, price
  if (Refused(c)) return Nak(c);
  Bytes d;
  if (!WithConfirm(c, 14, d)) return;
  unsigned plu = Plu16(d);
  if (!PluValid(c.S(), plu)) return c.Answer(kStatusBadPlu);
  Goods* old = TheStore().Find(c.S(), plu);
  if (!old) return c.Answer(kStatusNoGoods);
  // The sequence carries no name, tax or decimals, so the record must exist and the rest is taken
  // from it.
  Goods g = *old;
  g.group = d[2];
  g.unit = d[3];
  g.barcode = GetLe(d, 4, 6);
  g.price = static_cast<std::uint32_t>(GetLe(d, 10, 4));
  // The name has not changed, so only the barcode is tested for a conflict.
  Keep(c, plu, g, false);
}

// BEh and 64h: the packed record; bit 7 of the group byte announces the
// two bytes of the extension.
void SeqWritePacked(EscCtx& c) {
  Road r = RoadOf(c.S());
  const bool long34 = c.Code() == 0x64;
  // 64h is for N34 registers only. BEh needs level 2 or a checker, whose level is -1 and which is
  // therefore named separately.
  if (Refused(c) || (long34 && r != Road::N34) || r == Road::Hu || (!long34 && RoadLevel(r) < 2 && !IsChecker(r)))
    return Nak(c);
  const std::size_t nameLen = long34 ? 34 : 18;
  Bytes d;
  // The length is known only once the group byte has arrived, so the data is read in two parts,
  // this one ending with that byte. BEh takes 22 bytes here and 11 more, or 13 with the extension.
  if (!c.Data(2 + nameLen + 2, d)) return;
  const bool ext = (d.back() & 0x80) != 0;
  Bytes more;
  if (!c.Data(6 + 4 + (ext ? 2 : 0) + 1, more)) return;
  if (c.FirstAnswerIsNak()) return;
  d.insert(d.end(), more.begin(), more.end());
  Bytes body(d.begin(), d.end() - 1);
  // The check byte is the XOR of all bytes before it, the PLU included. Nothing is decoded or
  // stored when it differs.
  if (Xor(body) != d.back()) return c.Answer(kStatusChecksum);
  std::size_t at = 2;
  Goods g;
  // The stored record is the base, so fields the packed form lacks survive the write. Without the
  // extension that includes aging, n, k, l and m.
  if (Goods* old = TheStore().Find(c.S(), Plu16(d))) g = *old;
  std::string name = GetText(d, at, nameLen);
  // An 18-character write keeps a continuation written before.
  if (!long34 && g.name.size() > 18 && g.name.compare(0, 18, name) == 0) name = g.name;
  g.name = name;
  at += nameLen;
  g.tax = d[at++];
  g.group = d[at++] & 0x7F;
  // The barcode's sixth byte holds the flags in its upper half: B0h means J 1, G 0 and three
  // decimals. They are masked out of the barcode below; left in, they would make it another number
  // and spoil the search for conflicts.
  std::uint8_t top = d[at + 5];
  g.j = top >> 7;
  g.g = (top >> 6) & 1;
  g.dec = (top >> 4) & 3;
  g.barcode = GetLe(d, at, 6) & ~(std::uint64_t{0xF0} << 40);
  at += 6;
  // The upper four bits of the price's last byte are the unit less one: 20h there means unit 3.
  // The price keeps the lower 28 bits.
  g.unit = ((d[at + 3] >> 4) & 0x0F) + 1u;
  g.price = static_cast<std::uint32_t>(GetLe(d, at, 4) & 0x0FFFFFFF);
  at += 4;
  if (ext) {
    // The bytes 2Ch 05h give aging 300 (2Ch plus the ninth bit from bit 0) and n 3 (bits 1 and 2
    // hold 2, plus one).
    g.aging = d[at] | ((d[at + 1] & 1u) << 8);
    g.n = ((d[at + 1] >> 1) & 3) + 1u;
    g.k = (d[at + 1] >> 3) & 1;
    g.l = (d[at + 1] >> 4) & 1;
    g.m = (d[at + 1] >> 5) & 1;
  }
  Keep(c, Plu16(d), g, true);
}

// 04h, 07h, 09h on a Hungarian register; 04h deletes on a checker.
void SeqHungarianWriteOrCheckerDelete(EscCtx& c) {
  Road r = RoadOf(c.S());
  if (Refused(c)) return Nak(c);
  // On a checker 04h has just the PLU as data, on a register a whole record, so the road must be
  // known before any data is read.
  if (IsChecker(r) && c.Code() == 0x04) {
    Bytes d;
    if (!DataNoConfirm(c, 2, d)) return;
    unsigned plu = Plu16(d);
    // The Hungarian checker's answer has its full length whatever its status.
    const Bytes pad = r == Road::ChkHu ? Bytes{0, 0} : Bytes{};
    if (!PluValid(c.S(), plu)) return c.Answer(kStatusBadPlu, pad);
    if (!TheStore().Erase(c.S(), plu)) return c.Answer(kStatusNoGoods, pad);
    Bytes rest;
    if (r == Road::ChkHu) PutLe(rest, TheStore().Next(c.S(), plu), 2);
    return c.Answer(0, rest);
  }
  if (r != Road::Hu) return Nak(c);
  // The three codes share the first 31 bytes: 07h adds the byte for J, and 09h one more for extra.
  const std::size_t n = c.Code() == 0x04 ? 31 : c.Code() == 0x07 ? 32 : 33;
  Bytes d;
  if (!DataNoConfirm(c, n, d)) return;
  Goods g;
  g.name = GetText(d, 2, 18);
  g.tax = d[20] >> 4;
  g.group = d[20] & 0x0F;
  g.barcode = GetLe(d, 21, 6);
  g.price = static_cast<std::uint32_t>(GetLe(d, 27, 4));
  if (n > 31) {
    // d[26] is the last barcode byte. Its bits 4 and 5 count the decimals down from 3, so 1 there
    // means two decimals. The next line takes those bits out of the barcode. With 04h the record
    // keeps the default of three decimals.
    g.dec = 3 - ((d[26] >> 4) & 3);
    g.barcode &= ~(std::uint64_t{0x30} << 40);
    g.j = d[31];
  }
  if (n > 32) g.extra = d[32];
  Keep(c, Plu16(d), g, true);
}

void SeqCheckerWrite(EscCtx& c) {  // 02h: a price checker's record
  Road r = RoadOf(c.S());
  if (Refused(c) || !IsChecker(r)) return Nak(c);
  Bytes d;
  if (!DataNoConfirm(c, 32, d)) return;
  Goods g;
  g.name = GetText(d, 2, 20);
  // The upper four bits of the sixth barcode byte belong to the unit, read on the next line, and
  // must not stay in the barcode.
  g.barcode = GetLe(d, 22, 6) & ~(std::uint64_t{0xF0} << 40);
  g.unit = ((d[27] >> 4) & 0x0F) + 1u;
  g.price = static_cast<std::uint32_t>(GetLe(d, 28, 4));
  Keep(c, Plu16(d), g, true);
}

// ---- Deletes and the range ---------------------------------------------------------------

void SeqDeleteConfirmed(EscCtx& c) {  // F1h, 9Fh
  if (Refused(c)) return Nak(c);
  Bytes d;
  if (!WithConfirm(c, 2, d)) return;
  unsigned plu = Plu16(d);
  if (!PluValid(c.S(), plu)) return c.Answer(kStatusBadPlu);
  if (!TheStore().Erase(c.S(), plu)) return c.Answer(kStatusNoGoods);
  c.Answer(0);
}

void SeqLockFlag(EscCtx& c) {  // A4h: PLU and the lock flag (G of the article data)
  if (Refused(c)) return Nak(c);
  Bytes d;
  if (!WithConfirm(c, 3, d)) return;
  unsigned plu = Plu16(d);
  if (!PluValid(c.S(), plu)) return c.Answer(kStatusBadPlu);
  Goods* old = TheStore().Find(c.S(), plu);
  if (!old) return c.Answer(kStatusNoGoods);
  Goods g = *old;
  // Neither name nor barcode changes, so the record goes straight to Put without a conflict test.
  g.g = d[2];
  TheStore().Put(c.S(), plu, g);
  c.Answer(0);
}

void SeqDeleteBF(EscCtx& c) {  // BFh: the next PLU after the deleted one
  if (Refused(c) || RoadLevel(RoadOf(c.S())) < 2) return Nak(c);
  Bytes d;
  if (!DataNoConfirm(c, 2, d)) return;
  unsigned plu = Plu16(d);
  if (!PluValid(c.S(), plu)) return c.Answer(kStatusBadPlu);
  if (!TheStore().Erase(c.S(), plu)) return c.Answer(kStatusNoGoods);
  Bytes rest;
  // Asked after the delete; PLU 0 in the answer says that no goods lie above the deleted one.
  PutLe(rest, TheStore().Next(c.S(), plu), 2);
  c.Answer(0, rest);
}

// 63h: on a Hungarian register it clears every goods; on a register with
// 34-character names it reads one.
void Seq63(EscCtx& c) {
  Road r = RoadOf(c.S());
  // The code has two meanings, and the road decides: anything but a Hungarian register takes it as
  // a read and gets that handler's own refusals.
  if (r != Road::Hu) return SeqRecordPacked(c);
  if (Refused(c)) return Nak(c);
  Bytes d;
  if (!WithConfirm(c, 2, d)) return;
  // The clear needs exactly these two bytes; any other pair leaves the goods untouched and is
  // answered with status 1.
  if (d[0] != 0x06 || d[1] != 0x01) return c.Answer(1);
  TheStore().Clear(c.S());
  c.Answer(0);
}

void SeqHighest(EscCtx& c) {  // 91h: the highest programmed PLU after the ACK
  if (Refused(c)) return Nak(c);
  // The number goes out with the confirmation itself, low byte first, with no status byte after
  // it. An empty store gives 0.
  c.Confirm({static_cast<std::uint8_t>(TheStore().Highest(c.S()) & 0xFF),
             static_cast<std::uint8_t>((TheStore().Highest(c.S()) >> 8) & 0xFF)});
}

void SeqLowest05(EscCtx& c) {  // 05h (Hungarian register): after the ACK
  if (Refused(c) || RoadOf(c.S()) != Road::Hu) return Nak(c);
  std::uint32_t lo = TheStore().Lowest(c.S());
  c.Confirm({static_cast<std::uint8_t>(lo & 0xFF), static_cast<std::uint8_t>((lo >> 8) & 0xFF)});
}

void SeqLowest15(EscCtx& c) {  // 15h (Hungarian checker): a status and two bytes
  if (Refused(c) || RoadOf(c.S()) != Road::ChkHu) return Nak(c);
  // An empty store gives 0 with status 0, not an error.
  std::uint32_t lo = TheStore().Lowest(c.S());
  c.Answer(0, {static_cast<std::uint8_t>(lo & 0xFF), static_cast<std::uint8_t>((lo >> 8) & 0xFF)});
}

void SeqMainBarcode(EscCtx& c) {  // 78h: the main barcode, six bytes
  Bytes d;
  Goods* g = ConfirmedGoods(c, 2, d);
  if (!g) return;
  Bytes b;
  PutLe(b, g->barcode, 6);
  c.Answer(0, b);
}

constexpr EscEntry kGoodsEsc[] = {
    {0x78, "main barcode of a goods", SeqMainBarcode},
    {0xAC, "goods record", SeqRecordAC},
    {0xE6, "PLU within range, name byte", SeqPluCheck},
    {0x87, "scale of a goods", SeqScale},
    {0x88, "scale of a goods, write", SeqScale},
    {0xBD, "goods record, packed", SeqRecordPacked},
    {0x6E, "goods record, packed with extension", SeqRecordPacked},
    {0x63, "goods record (34 characters) or clear all goods", Seq63},
    {0x03, "goods record (Hungarian register, price checker)", SeqHungarianRead},
    {0x06, "goods record (Hungarian register)", SeqHungarianRead},
    {0x08, "goods record (Hungarian register with TCU)", SeqHungarianRead},
    {0x6B, "goods name, second part", SeqNameRest},
    {0xA9, "goods write", SeqWriteA9},
    {0x9E, "goods write (second generation)", SeqWriteA9},
    {0xA6, "goods write, partial", SeqWritePartial},
    {0xBE, "goods write, packed", SeqWritePacked},
    {0x64, "goods write, 34 characters", SeqWritePacked},
    {0x04, "goods write (Hungarian) or delete (price checker)", SeqHungarianWriteOrCheckerDelete},
    {0x07, "goods write (Hungarian)", SeqHungarianWriteOrCheckerDelete},
    {0x09, "goods write (Hungarian with TCU)", SeqHungarianWriteOrCheckerDelete},
    {0x02, "goods write (price checker)", SeqCheckerWrite},
    {0xF1, "goods delete", SeqDeleteConfirmed},
    {0xA4, "goods lock flag", SeqLockFlag},
    {0x9F, "goods delete (second generation)", SeqDeleteConfirmed},
    {0xBF, "goods delete with next PLU", SeqDeleteBF},
    {0x91, "highest programmed PLU", SeqHighest},
    {0x05, "lowest programmed PLU", SeqLowest05},
    {0x15, "lowest programmed PLU (checker)", SeqLowest15},
};

// ---- TervoSTX article commands -----------------------------------------------------------

int Precision(Session& s) { return static_cast<int>(s.Fx().Int("price_precision", 2)); }

// The price is a whole number of the smallest units, padded with zeros until one digit stands
// before the comma: at precision 2 the value 5 becomes "005" and then "0,05". At precision 0 there
// is no comma.
std::string PriceText(Session& s, std::uint32_t v) {
  int p = Precision(s);
  std::string d = std::to_string(v);
  if (p <= 0) return d;
  while (d.size() < static_cast<std::size_t>(p) + 1) d = "0" + d;
  return d.substr(0, d.size() - static_cast<std::size_t>(p)) + "," + d.substr(d.size() - static_cast<std::size_t>(p));
}

// "12,50" at precision 2 into 1250; false when the text has other decimals.
bool PriceOf(Session& s, const std::string& t, std::uint32_t& v) {
  int p = Precision(s);
  std::string digits;
  std::size_t sep = t.find_first_of(",.");
  if (p > 0) {
    // The number of decimals must match the precision exactly: at precision 2 both "12,5" and "12"
    // are rejected. Either a comma or a point may separate them.
    if (sep == std::string::npos || t.size() - sep - 1 != static_cast<std::size_t>(p)) return false;
    digits = t.substr(0, sep) + t.substr(sep + 1);
  } else {
    if (sep != std::string::npos) return false;
    digits = t;
  }
  // Also catches a second separator, a sign and a lone empty text, as only digits may be left.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  v = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 10));
  return true;
}

// Field A must be digits only and lie between 1 and max_plu. On false plu is left as it was, and
// the article commands refuse with error 12 for A.
bool PluOf(StxCtx& c, std::uint32_t& plu) {
  auto a = c.Field('A');
  if (!a || a->empty() || a->find_first_not_of("0123456789") != std::string::npos) return false;
  unsigned long long v = std::strtoull(a->c_str(), nullptr, 10);
  if (v == 0 || v > MaxPlu(c.S())) return false;
  plu = static_cast<std::uint32_t>(v);
  return true;
}

void CmdArticleWrite(StxCtx& c) {  // ADW
  auto& s = c.S();
  std::uint32_t plu = 0;
  if (!PluOf(c, plu)) return c.Refuse(12, {"A"});
  Goods* old = TheStore().Find(s, plu);
  // A missing B makes the write partial, which needs an existing record to change. An empty B
  // still counts as a full write.
  const bool partial = !c.Field('B');
  if (partial && !old) return c.Refuse(2, {"B"});
  Goods g = old ? *old : Goods{};
  // An absent or empty field leaves the value as it is, in a full write too, where it comes from
  // the old record or, for new goods, from the defaults.
  auto num = [&c](char letter, unsigned& field) {
    if (auto v = c.Field(letter); v && !v->empty()) field = static_cast<unsigned>(std::strtoul(v->c_str(), nullptr, 10));
  };
  if (auto b = c.Field('B')) g.name = *b;
  num('C', g.tax);
  num('D', g.group);
  num('E', g.dec);
  num('F', g.unit);
  num('G', g.g);
  if (auto h = c.Field('H')) {
    g.barcodeText = *h;
    // An empty H removes the barcode: 0 stands for none and takes no part in the conflict test.
    g.barcode = h->empty() ? 0 : std::strtoull(h->c_str(), nullptr, 10);
  }
  if (auto i = c.Field('I')) {
    // A refusal here loses nothing, because g is a copy and the store is changed only by Put at
    // the end.
    if (!PriceOf(s, *i, g.price)) return c.Refuse(12, {"I"});
  }
  num('J', g.j);
  num('K', g.k);
  num('L', g.l);
  num('M', g.m);
  if (auto v = c.Field('N'); v && !v->empty()) {
    // The scale: 1 to 255.
    unsigned long long n = std::strtoull(v->c_str(), nullptr, 10);
    if (v->find_first_not_of("0123456789") != std::string::npos || n < 1 || n > 255) return c.Refuse(12, {"N"});
    g.n = static_cast<unsigned>(n);
  }
  if (auto p = c.Field('P'); partial && p && !p->empty()) {
    // The linked goods alone; 0 unlinks.
    long long v = std::strtoll(p->c_str(), nullptr, 10);
    g.linked = v == 0 ? -1 : v;
  }
  if (!partial) {
    // Unlike the numbers above, O, P and the date do not survive a full write that leaves them
    // out: they are cleared.
    g.o = c.Field('O').value_or("");
    auto p = c.Field('P');
    g.linked = p && !p->empty() ? std::strtoll(p->c_str(), nullptr, 10) : -1;
    g.date = Kenyan(s) ? c.Field('a').value_or("") : "";
  }
  if (std::uint32_t other = TheStore().Conflict(s, plu, g, !partial)) {
    Goods byNameOnly;
    byNameOnly.name = g.name;
    // Conflict does not say which field clashed. A second search with the name alone, its barcode
    // being 0, tells: if it finds the same PLU the error is 104 for the name, otherwise 105 for
    // the barcode.
    bool byName = !partial && TheStore().Conflict(s, plu, byNameOnly, true) == other;
    return c.Refuse(byName ? 104 : 105, {"A" + std::to_string(other)});
  }
  TheStore().Put(s, plu, g);
  c.Reply({});
}

void CmdArticleRead(StxCtx& c) {  // ADR
  auto& s = c.S();
  std::uint32_t plu = 0;
  if (!PluOf(c, plu)) return c.Refuse(12, {"A"});
  Goods* g = TheStore().Find(s, plu);
  if (!g) return c.Refuse(101);
  // (fault) the answer names another goods than the one asked
  const long long skew = s.Fx().Int("adr_plu_skew", 0);
  // Each entry is the field letter followed by its value, and the override loop below relies on
  // that first letter. H gives the barcode as it was typed by ADW, not the number.
  std::vector<std::string> f = {"A" + std::to_string(plu + skew),
                                "B" + g->name,
                                "C" + std::to_string(g->tax),
                                "D" + std::to_string(g->group),
                                "E" + std::to_string(g->dec),
                                "F" + std::to_string(g->unit),
                                "G" + std::to_string(g->g),
                                "H" + g->barcodeText,
                                "I" + PriceText(s, g->price),
                                "J" + std::to_string(g->j),
                                "K" + std::to_string(g->k),
                                "L" + std::to_string(g->l),
                                "M" + std::to_string(g->m),
                                "N" + std::to_string(g->n),
                                "O" + g->o,
                                "P" + std::to_string(g->linked < 0 ? 0 : g->linked),
                                "Q" + std::to_string(TheStore().Next(s, plu))};
  if (Kenyan(s)) f.push_back("a" + g->date);
  // (fault) adr_field.X TEXT: field X of every answer carries TEXT.
  for (auto& field : f)
    if (auto o = s.Fx().Find(std::string("adr_field.") + field.substr(0, 1))) field = field.substr(0, 1) + *o;
  c.Reply(f);
}

void CmdArticleDelete(StxCtx& c) {  // ADD
  auto& s = c.S();
  std::uint32_t plu = 0;
  if (!PluOf(c, plu)) return c.Refuse(12, {"A"});
  if (!TheStore().Erase(s, plu)) return c.Refuse(101);
  // Q is the next PLU above the deleted one, 0 when there is none.
  c.Reply({"Q" + std::to_string(TheStore().Next(s, plu))});
}

constexpr StxEntry kGoodsStx[] = {
    {"ADW", "article write", CmdArticleWrite},
    {"ADR", "article read", CmdArticleRead},
    {"ADD", "article delete", CmdArticleDelete},
};

}  // namespace

const EscEntry* FindConfBytesEsc(std::uint8_t code);

const EscEntry* FindGoodsEsc(std::uint8_t code) {
  if (headerLine9E && code == 0x9E) return FindConfBytesEsc(code);
  for (const auto& e : kGoodsEsc)
    if (e.code == code) return &e;
  // A code that the goods table does not have is passed to the next table, and its result, null
  // included, is returned as it is.
  return FindConfBytesEsc(code);
}

bool IsPriceChecker(Session& s) { return IsChecker(RoadOf(s)); }

std::optional<std::uint32_t> GoodsOfMainBarcode(Session& s, std::uint64_t code) {
  // Goods without a barcode hold 0, so 0 is turned away before the search and never names a goods.
  if (code == 0) return std::nullopt;
  std::uint32_t plu = TheStore().OfBarcode(s, code);
  return plu ? std::optional<std::uint32_t>(plu) : std::nullopt;
}

const StxEntry* FindGoodsStx(const std::string& mnemonic) {
  for (const auto& e : kGoodsStx)
    if (mnemonic == e.mnemonic) return &e;
  return nullptr;
}

}  // namespace tsim
