// Tare containers, footers, automatic discounts and units of measure.
#include "tares.h"

#include <cstdlib>
#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <string>

#include "goods.h"

namespace tsim {

namespace {

// ---- Numbered stores: a section of lines that begin with a number --------------

// The section's lines by their number, parsed once while the section keeps
// its length (long walks ask every number); a line is changed in place,
// and a removed one left empty (empty lines are not read back).
class Store {
 public:
  explicit Store(const char* section) : section_(section) {}
  void Put(Session& s, unsigned n, const std::string& rest) {
    Sync(s);
    auto& lines = s.Fx().Lines(section_);
    auto it = index_.find(n);
    std::string line = std::to_string(n) + (rest.empty() ? "" : " " + rest);
    if (it != index_.end()) {
      lines[it->second] = line;
      rests_[n] = rest;
      return;
    }
    index_[n] = lines.size();
    lines.push_back(line);
    rests_[n] = rest;
    count_ = lines.size();
  }
  void Erase(Session& s, unsigned n) {
    Sync(s);
    auto it = index_.find(n);
    if (it == index_.end()) return;
    s.Fx().Lines(section_)[it->second].clear();
    index_.erase(it);
    rests_.erase(n);
  }
  // The rest of line n, empty when there is none.
  std::string Rest(Session& s, unsigned n) {
    Sync(s);
    auto it = rests_.find(n);
    return it == rests_.end() ? std::string() : it->second;
  }
  bool Has(Session& s, unsigned n) {
    Sync(s);
    return rests_.count(n) != 0;
  }

 private:
  void Sync(Session& s) {
    auto& lines = s.Fx().Lines(section_);
    if (built_ && lines.size() == count_) return;
    index_.clear();
    rests_.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      char* end = nullptr;
      const auto n = static_cast<unsigned>(std::strtoul(lines[i].c_str(), &end, 10));
      std::string rest = end ? std::string(end) : std::string();
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      index_[n] = i;
      rests_[n] = rest;
    }
    count_ = lines.size();
    built_ = true;
  }
  const char* section_;
  bool built_ = false;
  std::size_t count_ = 0;
  std::unordered_map<unsigned, std::size_t> index_;
  std::unordered_map<unsigned, std::string> rests_;
};

Store& StoreOf(const char* section) {
  static std::map<std::string, Store> stores;
  auto it = stores.find(section);
  if (it == stores.end()) it = stores.emplace(section, Store(section)).first;
  return it->second;
}

Bytes Padded(const std::string& text, std::size_t n) {
  Bytes b(n, ' ');
  for (std::size_t i = 0; i < n && i < text.size(); ++i) b[i] = static_cast<std::uint8_t>(text[i]);
  return b;
}

std::string AsText(const Bytes& b, std::size_t from, std::size_t n) {
  return std::string(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
}

unsigned Le16(const Bytes& d, std::size_t at) { return d[at] | (d[at + 1] << 8u); }

// The first word of a stored line as a number, the rest after it.
unsigned Word(const std::string& rest, std::string* after = nullptr) {
  char* end = nullptr;
  const auto v = static_cast<unsigned>(std::strtoul(rest.c_str(), &end, 10));
  if (after) {
    *after = end ? std::string(end) : std::string();
    if (!after->empty() && (*after)[0] == ' ') after->erase(0, 1);
  }
  return v;
}

// ---- Passing a sequence on -------------------------------------------------------

// While a sequence is passed on (found and run elsewhere), this family's
// table is not consulted: a handler elsewhere that passes it on in turn
// does not come back here.
bool passingOn = false;

void PassOn(EscCtx& c) {
  struct Passing {
    Passing() { passingOn = true; }
    ~Passing() { passingOn = false; }
  } passing;
  if (const EscEntry* e = FindEsc(c.Code())) return e->run(c);
  const std::uint8_t code = c.Code();
  c.S().Log().Note("sequence " + HexOf(&code, 1) + " unknown to this device");
  c.Refuse();
  c.Drain();
}

bool ScaleRegister(Session& s) { return s.Fx().Flag("tares", s.Type() == 38); }
bool FooterPrinter(Session& s) { return s.Fx().Flag("footers", s.Type() == 37 || s.Type() == 61); }
bool CheckerUnits(Session& s) { return s.Fx().Flag("checker_units", IsPriceChecker(s)); }

bool Start(EscCtx& c, std::size_t n, Bytes& d) { return c.Confirm() && c.Data(n, d); }

// ---- Tare containers -----------------------------------------------------------

constexpr const char* kTares = "tares";
constexpr const char* kGoodsTares = "goods_tares";
constexpr unsigned kFirstContainer = 2, kLastContainer = 64;
constexpr std::size_t kTareName = 19;
constexpr std::uint8_t kStatusContainer = 115;  // error 215
constexpr std::uint8_t kStatusWeight = 117;     // error 217
constexpr std::uint8_t kStatusBeyond = 5;       // error 105

bool ContainerValid(unsigned n) { return n >= kFirstContainer && n <= kLastContainer; }

void SeqTareRead(EscCtx& c) {  // FBh
  if (!ScaleRegister(c.S())) return PassOn(c);
  Bytes d;
  if (!Start(c, 1, d)) return;
  if (!ContainerValid(d[0])) return c.Answer(kStatusContainer);
  std::string name;
  const unsigned weight = Word(StoreOf(kTares).Rest(c.S(), d[0]), &name);
  Bytes b = Padded(Unescape(name), kTareName);
  b.push_back(static_cast<std::uint8_t>(weight));
  b.push_back(static_cast<std::uint8_t>(weight >> 8));
  c.Answer(0, b);
}

void SeqTareWrite(EscCtx& c) {  // FAh
  if (!ScaleRegister(c.S())) return PassOn(c);
  Bytes d;
  if (!Start(c, 22, d)) return;
  if (!ContainerValid(d[0])) return c.Answer(kStatusContainer);
  const unsigned weight = Le16(d, 20);
  if (weight > static_cast<unsigned>(c.S().Fx().Int("tare_max_weight", 65535))) return c.Answer(kStatusWeight);
  StoreOf(kTares).Put(c.S(), d[0], std::to_string(weight) + " " + Escape(AsText(d, 1, kTareName)));
  c.Answer(0);
}

bool PluValid(Session& s, unsigned plu) { return plu != 0 && plu <= static_cast<unsigned>(s.Fx().Int("max_plu", 4000)); }

void SeqGoodsTareRead(EscCtx& c) {  // FDh
  if (!ScaleRegister(c.S())) return PassOn(c);
  Bytes d;
  if (!Start(c, 2, d)) return;
  const unsigned plu = Le16(d, 0);
  if (!PluValid(c.S(), plu)) return c.Answer(kStatusBeyond);
  c.Answer(0, {static_cast<std::uint8_t>(Word(StoreOf(kGoodsTares).Rest(c.S(), plu)))});
}

void SeqGoodsTareWrite(EscCtx& c) {  // FCh: the answer is the status alone
  if (!ScaleRegister(c.S())) return PassOn(c);
  Bytes d;
  if (!Start(c, 3, d)) return;
  const unsigned plu = Le16(d, 0);
  if (!PluValid(c.S(), plu)) return c.Answer(kStatusBeyond);
  if (d[2] != 0 && !ContainerValid(d[2])) return c.Answer(kStatusContainer);
  if (d[2] == 0) StoreOf(kGoodsTares).Erase(c.S(), plu);
  else StoreOf(kGoodsTares).Put(c.S(), plu, std::to_string(d[2]));
  c.Answer(0);
}

// ---- Footers ------------------------------------------------------------------------

constexpr const char* kFooters = "footers";
constexpr const char* kFooterLinks = "footer_links";
constexpr std::size_t kFooterText = 40, kFooterTextA = 20;
constexpr unsigned kFooterLines = 4;
constexpr std::uint8_t kAttrA = 0x04;
constexpr std::uint8_t kStatusNoFooter = 108;  // error 208

unsigned FooterCount(Session& s) { return static_cast<unsigned>(s.Fx().Int("footer_count", 10)); }
unsigned FooterPluMax(Session& s) { return static_cast<unsigned>(s.Fx().Int("footer_plu_max", 100)); }
unsigned LineKey(unsigned footer, unsigned line) { return footer * kFooterLines + line; }

void SeqFooterWrite(EscCtx& c) {  // 2Ah
  if (!FooterPrinter(c.S())) return PassOn(c);
  Bytes d;
  if (!Start(c, 2, d)) return;
  Bytes text;
  if (!c.Data((d[1] & kAttrA) ? kFooterTextA : kFooterText, text)) return;
  if (d[0] >= FooterCount(c.S())) return c.Answer(kStatusNoFooter);
  text.resize(kFooterText, ' ');
  StoreOf(kFooters).Put(c.S(), LineKey(d[0], d[1] & 3u), std::to_string(d[1]) + " " + Escape(AsText(text, 0, kFooterText)));
  c.Answer(0);
}

void SeqFooterRead(EscCtx& c) {  // 2Bh
  if (!FooterPrinter(c.S())) return PassOn(c);
  Bytes d;
  if (!Start(c, 2, d)) return;
  if (d[0] >= FooterCount(c.S()) || d[1] >= kFooterLines) return c.Answer(kStatusNoFooter);
  std::uint8_t lineByte = d[1];
  std::string text;
  if (StoreOf(kFooters).Has(c.S(), LineKey(d[0], d[1])))
    lineByte = static_cast<std::uint8_t>(Word(StoreOf(kFooters).Rest(c.S(), LineKey(d[0], d[1])), &text));
  Bytes b{lineByte};
  Bytes t = Padded(Unescape(text), kFooterText);
  b.insert(b.end(), t.begin(), t.end());
  c.Answer(0, b);
}

void SeqFooterLinkWrite(EscCtx& c) {  // 1Eh
  if (!FooterPrinter(c.S())) return PassOn(c);
  Bytes d;
  if (!Start(c, 3, d)) return;
  const unsigned plu = Le16(d, 0);
  if (plu == 0 || plu > FooterPluMax(c.S())) return c.Answer(kStatusBeyond);
  if (d[2] == 0) StoreOf(kFooterLinks).Erase(c.S(), plu);
  else StoreOf(kFooterLinks).Put(c.S(), plu, std::to_string(d[2]));
  c.Answer(0);
}

void SeqFooterLinkRead(EscCtx& c) {  // 1Fh
  if (!FooterPrinter(c.S())) return PassOn(c);
  Bytes d;
  if (!Start(c, 2, d)) return;
  const unsigned plu = Le16(d, 0);
  if (plu == 0 || plu > FooterPluMax(c.S())) return c.Answer(kStatusBeyond);
  c.Answer(0, {static_cast<std::uint8_t>(Word(StoreOf(kFooterLinks).Rest(c.S(), plu)))});
}

// ---- Automatic discounts ------------------------------------------------------

constexpr const char* kPromos = "promos";
constexpr std::size_t kPromoRecord = 56;
constexpr std::uint8_t kStatusExtended = 134;
constexpr std::uint16_t kBadIndex = 0xD401;
constexpr std::uint8_t kPromoWrite = 0x01, kPromoRead = 0x02;

void RefuseExtended(EscCtx& c, std::uint16_t code) {
  c.S().pendingExtErr = code;
  c.Answer(kStatusExtended);
}

void SeqPromo(EscCtx& c) {  // D4h
  Bytes d;
  if (!Start(c, 2, d)) return;
  const std::uint8_t op = d[0], slot = d[1];
  Bytes rec;
  if (op == kPromoWrite && !c.Data(kPromoRecord, rec)) return;
  if ((op != kPromoWrite && op != kPromoRead) || slot == 0 ||
      slot > static_cast<unsigned>(c.S().Fx().Int("promo_slots", 20)))
    return RefuseExtended(c, kBadIndex);
  Store& p = StoreOf(kPromos);
  if (op == kPromoRead) {
    Bytes b(kPromoRecord, 0);
    if (auto h = ParseHex(p.Rest(c.S(), slot)))
      std::copy(h->begin(), h->begin() + static_cast<long>(std::min(h->size(), kPromoRecord)), b.begin());
    return c.Answer(0, b);
  }
  std::string hex;
  for (std::size_t i = 0; i < rec.size(); ++i) hex += (i ? " " : "") + HexOf(&rec[i], 1);
  if (rec == Bytes(kPromoRecord, 0)) p.Erase(c.S(), slot);
  else p.Put(c.S(), slot, hex);
  c.Answer(0);
}

// ---- Units of measure ---------------------------------------------------------------

constexpr const char* kUnits = "units";
constexpr unsigned kUnitCount = 16;
constexpr std::size_t kUnitName = 4;
constexpr std::uint8_t kStatusUnit = 111;

Bytes UnitTable(Session& s) {
  Bytes b;
  for (unsigned n = 1; n <= kUnitCount; ++n) {
    Bytes name = Padded(Unescape(StoreOf(kUnits).Rest(s, n)), kUnitName);
    b.insert(b.end(), name.begin(), name.end());
  }
  return b;
}

void StoreUnit(Session& s, unsigned n, const std::string& name) {
  StoreOf(kUnits).Put(s, n, Escape(name));
}

void UnitWrite(EscCtx& c, const Bytes& d) {
  if (d[0] < 1 || d[0] > kUnitCount) return c.Answer(kStatusUnit);
  StoreUnit(c.S(), d[0], AsText(d, 1, kUnitName));
  c.Answer(0);
}

void SeqUnitsRead(EscCtx& c) {  // C5h: the table after the ACK
  c.Confirm(UnitTable(c.S()));
}

void SeqUnitWrite(EscCtx& c) {  // C4h
  Bytes d;
  if (!Start(c, 1 + kUnitName, d)) return;
  UnitWrite(c, d);
}

void SeqCheckerUnitsRead(EscCtx& c) {  // 06h on a price checker
  if (!CheckerUnits(c.S())) return PassOn(c);
  if (c.FirstAnswerIsNak()) return;
  c.Answer(0, UnitTable(c.S()));
}

void SeqCheckerUnitWrite(EscCtx& c) {  // 05h on a price checker
  if (!CheckerUnits(c.S())) return PassOn(c);
  Bytes d;
  if (!c.Data(1 + kUnitName, d)) return;
  if (c.FirstAnswerIsNak()) return;
  UnitWrite(c, d);
}

unsigned StxUnits(Session& s) { return static_cast<unsigned>(s.Fx().Int("stx_units", kUnitCount)); }

std::optional<unsigned> StxUnit(StxCtx& c) {
  auto n = ParseNumber(c.Field('G').value_or(""));
  if (!n || *n < 1 || *n > StxUnits(c.S())) return std::nullopt;
  return static_cast<unsigned>(*n);
}

void CmdUnitRead(StxCtx& c) {  // "YUR"
  auto n = StxUnit(c);
  if (!n) return c.Refuse(12, {"G"});
  std::string name = Unescape(StoreOf(kUnits).Rest(c.S(), *n));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  c.Reply({"G" + std::to_string(*n), "H" + name});
}

void CmdUnitWrite(StxCtx& c) {  // "YUW"
  auto n = StxUnit(c);
  if (!n) return c.Refuse(12, {"G"});
  std::string name = c.Field('H').value_or("");
  if (name.size() > kUnitName) return c.Refuse(12, {"H"});
  StoreUnit(c.S(), *n, name);
  c.Reply({});
}

constexpr EscEntry kTaresEsc[] = {
    {0xFB, "tare container (register with a scale)", SeqTareRead},
    {0xFA, "tare container, write (register with a scale)", SeqTareWrite},
    {0xFD, "container of a goods (register with a scale)", SeqGoodsTareRead},
    {0xFC, "container of a goods, write (register with a scale)", SeqGoodsTareWrite},
    {0x2A, "footer line, write (footer printer)", SeqFooterWrite},
    {0x2B, "footer line (footer printer)", SeqFooterRead},
    {0x1E, "footer of a goods, write (footer printer)", SeqFooterLinkWrite},
    {0x1F, "footer of a goods (footer printer)", SeqFooterLinkRead},
    {0xD4, "automatic discounts", SeqPromo},
    {0xC5, "units of measure", SeqUnitsRead},
    {0xC4, "unit of measure, write", SeqUnitWrite},
    {0x06, "units of measure (price checker)", SeqCheckerUnitsRead},
    {0x05, "unit of measure, write (price checker)", SeqCheckerUnitWrite},
};

constexpr StxEntry kTaresStx[] = {
    {"YUR", "unit of measure", CmdUnitRead},
    {"YUW", "unit of measure, write", CmdUnitWrite},
};

}  // namespace

const EscEntry* FindTaresEsc(std::uint8_t code) {
  if (passingOn) return nullptr;
  for (const auto& e : kTaresEsc)
    if (e.code == code) return &e;
  return nullptr;
}

const StxEntry* FindTaresStx(const std::string& mnemonic) {
  for (const auto& e : kTaresStx)
    if (mnemonic == e.mnemonic) return &e;
  return nullptr;
}

}  // namespace tsim
