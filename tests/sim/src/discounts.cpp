// The register's discount and markup rates, goods groups and discount cards.
#include "discounts.h"

#include <map>
#include <sstream>

#include "confbits.h"

namespace tsim {

namespace {

// Answers the sequences and commands for the rates, the goods groups and the discount cards.
// Groups and the cards of the text commands are Records objects: a handler reads with Of, or edits
// through Change and then calls Save to bring the edit into the session's state. The rates and the
// cards of the byte sequences are read from the fixture each time. The two kinds of cards are in
// separate sections, so a card written by one protocol does not show in the other.
constexpr std::uint8_t kStatusNoGroup = 10;    // error 110 at the PC
constexpr std::uint8_t kStatusNoPosition = 108;  // error 208
constexpr std::uint8_t kStatusNoTable = 8;       // error 108
constexpr int kStxRefusedField = 12;
constexpr int kStxUnknownField = 3;
constexpr std::size_t kNameLen = 19;
constexpr std::size_t kCardLen = 27;
constexpr std::size_t kStxValues = 10;

std::string Rs() { return std::string(1, static_cast<char>(kRs)); }

// A value as one word of a state line.
std::string Word(std::string_view v) {
  std::string out;
  for (char c : Escape(v)) out += c == ' ' ? std::string("\\s") : std::string(1, c);
  return out;
}

// "N key=value ..." lines of a section, by number: read from the state
// once, and a record's line rewritten in place after a change.
using Record = std::map<std::string, std::string>;

std::string Encode(unsigned n, const Record& r) {
  std::string l = std::to_string(n);
  // The map yields its keys in sorted order, so a record is written as, for instance, "5 c=10.0
  // n=Dairy".
  for (const auto& [k, v] : r) l += " " + k + "=" + Word(v);
  return l;
}

// Holds a section as records by number, together with the index of each record's line. Change only
// edits the copy in memory, and the state gets the edit when Save is called with the same number.
// Lines altered by other code after construction are not seen by Of.
class Records {
 public:
  Records(Session& s, const char* section) : s_(s), section_(section) {
    if (const auto* lines = s.Fx().FindLines(section))
      for (std::size_t i = 0; i < lines->size(); ++i) {
        std::istringstream in((*lines)[i]);
        std::string w;
        if (!(in >> w)) continue;
        auto n = ParseNumber(w);
        // Numbers outside 0 to 255 are skipped, as are lines that do not start with a number.
        if (!n || *n < 0 || *n > 255) continue;
        // A second line with the same number adds to the record and overrides equal keys; the
        // index then points to that later line, which is the one Save rewrites.
        Record& r = all_[static_cast<unsigned>(*n)];
        line_[static_cast<unsigned>(*n)] = i;
        while (in >> w) {
          std::size_t eq = w.find('=');
          if (eq != std::string::npos) r[w.substr(0, eq)] = Unescape(w.substr(eq + 1));
        }
      }
  }
  // The record of n (empty when the state has none).
  const Record& Of(unsigned n) {
    // A lasting empty record, so that Of can return a reference also for a number that has none,
    // without adding it to the map.
    static const Record kNone;
    auto it = all_.find(n);
    return it == all_.end() ? kNone : it->second;
  }
  Record& Change(unsigned n) { return all_[n]; }
  void Save(unsigned n) {
    auto& lines = s_.Fx().Lines(section_);
    auto it = line_.find(n);
    // A number without a line is appended, and so is one whose remembered index lies beyond the
    // end because the section has become shorter.
    if (it == line_.end() || it->second >= lines.size()) {
      line_[n] = lines.size();
      lines.push_back(Encode(n, all_[n]));
    } else {
      lines[it->second] = Encode(n, all_[n]);
    }
  }

 private:
  Session& s_;
  const char* section_;
  std::map<unsigned, Record> all_;
  std::map<unsigned, std::size_t> line_;
};

std::string Get(const Record& r, const char* key, const char* def) {
  auto it = r.find(key);
  return it == r.end() ? def : it->second;
}

std::uint8_t ByteOf(const std::string& v) {
  auto n = ParseNumber(v);
  // Text that is no number from 0 to 255 gives 0 instead of a cut value: "300" gives 0, not 44.
  return static_cast<std::uint8_t>(n && *n >= 0 && *n <= 255 ? *n : 0);
}

std::string PointFor(std::string v) {
  for (char& c : v)
    if (c == ',') c = '.';
  return v;
}

// A decimal number of the request within lo..hi.
std::optional<unsigned> StxNumber(const std::optional<std::string>& t, unsigned lo, unsigned hi) {
  // Only plain digits pass, so a sign or a space is turned down before ParseNumber sees it.
  if (!t || t->empty() || t->find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  auto v = ParseNumber(*t);
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return static_cast<unsigned>(*v);
}

// ---- Rates.

constexpr const char* kRates = "rates";

void SeqRate(EscCtx& c) {  // CDh, 99h: the rate after the ACK
  const char* key = c.Code() == 0xCD ? "discount" : "markup";
  c.Confirm({ByteOf(c.S().Fx().Get(key, "0", kRates))});
}

void SeqMarkupWrite(EscCtx& c) {  // 98h [markup]
  Bytes d;
  if (!c.Confirm() || !c.Data(1, d)) return;
  c.S().Fx().Set("markup", std::to_string(d[0]), kRates);
  c.Answer(0);
}

void CmdRatesRead(StxCtx& c) {  // YAR: field b with A and B
  auto& f = c.S().Fx();
  // No separator is added before LimitSubfields, since its text starts with one.
  c.Reply({"bA" + f.Get("discount", "0.0", kRates) + Rs() + "B" + f.Get("markup", "0.0", kRates) + LimitSubfields(c.S())});
}

void CmdRatesWrite(StxCtx& c) {  // YAW: b.B the markup
  auto b = c.Field('b').value_or("");
  // Only B is taken here; C and F of the same parameter are left to TakeLimits.
  for (const auto& part : SplitAt(b, static_cast<char>(kRs)))
    if (!part.empty() && part[0] == 'B') c.S().Fx().Set("markup", PointFor(part.substr(1)), kRates);
  if (!TakeLimits(c.S(), b)) return c.Refuse(12, {"b"});
  c.Reply({});
}

// ---- Groups.

Records& Groups(Session& s) {
  // Built on the first call and kept, so the section is parsed once. Later edits have to go
  // through Change and Save to be seen.
  static Records store(s, "groups");
  return store;
}

unsigned GroupMax(Session& s) { return static_cast<unsigned>(s.Fx().Int("group_max", 99)); }
bool GroupPercents(Session& s) { return s.Fx().Flag("group_percents", false); }
bool GroupBeyond(Session& s, unsigned n) { return n == 0 || n > GroupMax(s); }

void SeqGroupRead(EscCtx& c) {  // C7h [n]: 19 name bytes
  Bytes d;
  if (!c.Confirm() || !c.Data(1, d)) return;
  if (GroupBeyond(c.S(), d[0])) return c.Answer(kStatusNoGroup);
  std::string name = Get(Groups(c.S()).Of(d[0]), "n", "");
  // Brings the name to exactly 19 characters: a short one gets spaces, a long one sent by "YDW" is
  // cut.
  name.resize(kNameLen, ' ');
  c.Answer(0, Bytes(name.begin(), name.end()));
}

void SeqGroupWrite(EscCtx& c) {  // C6h [n, 19 name bytes]
  Bytes d;
  if (!c.Confirm() || !c.Data(1 + kNameLen, d)) return;
  if (GroupBeyond(c.S(), d[0])) return c.Answer(kStatusNoGroup);
  // The spaces that fill the 19 bytes are stored as part of the name.
  Groups(c.S()).Change(d[0])["n"] = std::string(d.begin() + 1, d.end());
  Groups(c.S()).Save(d[0]);
  c.Answer(0);
}

// 89h 1Ch/1Eh [n] read, 1Bh/1Dh [n, percent] write, after the sub-code.
void Sub89Percent(EscCtx& c, const char* key, bool write) {
  Bytes d;
  // A write has the percent as its second byte; d[1] exists only in that case.
  if (!c.Data(write ? 2 : 1, d)) return;
  if (GroupBeyond(c.S(), d[0])) return c.Answer(kStatusNoGroup);
  Records& all = Groups(c.S());
  if (!write) return c.Answer(0, {ByteOf(Get(all.Of(d[0]), key, "0"))});
  // The keys are those of the text commands: a discount of 15 written here is given by "YDR" as
  // "c15" when group_percents is on.
  all.Change(d[0])[key] = std::to_string(d[1]);
  all.Save(d[0]);
  c.Answer(0);
}
void Sub89DiscountRead(EscCtx& c) { Sub89Percent(c, "c", false); }
void Sub89MarkupRead(EscCtx& c) { Sub89Percent(c, "d", false); }
void Sub89DiscountWrite(EscCtx& c) { Sub89Percent(c, "c", true); }
void Sub89MarkupWrite(EscCtx& c) { Sub89Percent(c, "d", true); }

std::optional<unsigned> StxGroup(StxCtx& c) {
  auto n = StxNumber(c.Field('I'), 1, GroupMax(c.S()));
  if (!n) {
    // Tells the two refusals apart: digits outside the range, such as "0", get code 12, while a
    // missing field or other text gets code 3.
    bool digits = c.Field('I') && !c.Field('I')->empty() &&
                  c.Field('I')->find_first_not_of("0123456789") == std::string::npos;
    c.Refuse(digits ? kStxRefusedField : kStxUnknownField, {"I"});
  }
  return n;
}

void CmdGroupRead(StxCtx& c) {  // YDR: I, J and the percents and flags kept
  auto n = StxGroup(c);
  if (!n) return;
  const Record& r = Groups(c.S()).Of(*n);
  std::vector<std::string> f = {"I" + std::to_string(*n), "J" + Get(r, "n", "")};
  if (GroupPercents(c.S()))
    for (const auto& [key, def] : {std::pair{"c", "0.0"}, {"d", "0.0"}, {"t", "0"}, {"u", "0"}})
      f.push_back(key + Get(r, key, def));
  c.Reply(f);
}

void CmdGroupWrite(StxCtx& c) {  // YDW: the fields sent, the others stay
  auto n = StxGroup(c);
  if (!n) return;
  // The percents and flags are checked before Change is called, so a refused request neither
  // alters nor creates a record.
  const bool percents = GroupPercents(c.S());
  for (char k : {'c', 'd', 't', 'u'})
    if (c.Field(k) && !percents) return c.Refuse(kStxUnknownField, {std::string(1, k)});
  // The reference stays good until Save, because entries of a std::map do not move.
  Record& r = Groups(c.S()).Change(*n);
  if (auto j = c.Field('J')) r["n"] = *j;
  for (char k : {'c', 'd', 't', 'u'})
    if (auto v = c.Field(k)) r[std::string(1, k)] = *v;
  Groups(c.S()).Save(*n);
  c.Reply({});
}

// ---- Cards, TervoESC.

constexpr const char* kCards = "cards";

unsigned CardPositions(Session& s) { return static_cast<unsigned>(s.Fx().Int("card_positions", 8)); }

// Position p's 28 bytes (the flags byte last); an empty position FFh first.
Bytes CardOf(Session& s, unsigned p) {
  if (const auto* lines = s.Fx().FindLines(kCards))
    for (const auto& l : *lines) {
      std::size_t sp = l.find(' ');
      auto n = ParseNumber(l.substr(0, sp));
      // Needs a space after the number; a line without one cannot hold card bytes.
      if (!n || static_cast<unsigned>(*n) != p || sp == std::string::npos) continue;
      Bytes b = ParseHex(l.substr(sp + 1)).value_or(Bytes{});
      // Brings any line to 28 bytes. A card stored by B9h has 27, so its flags byte reads as 0.
      b.resize(kCardLen + 1, 0);
      return b;
    }
  Bytes empty(kCardLen + 1, 0);
  empty[0] = 0xFF;
  return empty;
}

void SetCard(Session& s, unsigned p, const Bytes& b) {
  auto& lines = s.Fx().Lines(kCards);
  const std::string l = std::to_string(p) + " " + HexOf(b);
  for (auto& old : lines)
    if (ParseNumber(old.substr(0, old.find(' '))).value_or(-1) == static_cast<long long>(p)) {
      old = l;
      return;
    }
  lines.push_back(l);
}

void SeqCardFirstRead(EscCtx& c) {  // BAh: position 1 after the ACK
  Bytes b = CardOf(c.S(), 1);
  // Drops the flags byte, which this sequence does not carry.
  b.resize(kCardLen);
  c.Confirm(b);
}

void SeqCardFirstWrite(EscCtx& c) {  // B9h [27 bytes], no answer
  Bytes d;
  if (!c.Confirm() || !c.Data(kCardLen, d)) return;
  // Ends without a status; the ACK is all that is sent back.
  SetCard(c.S(), 1, d);
}

void SeqCardTable(EscCtx& c) {  // FBh [01h, p-1] read, [02h, p-1, 28 bytes] write
  // Decided before the ACK, so a device without the table refuses the code itself.
  if (!DiscountCardsOnFB(c.S())) {
    c.S().Log().Note("sequence FB: not the card table on this device");
    c.Refuse();
    return c.Drain();
  }
  Bytes op;
  if (!c.Confirm() || !c.Data(2, op)) return;
  // The byte counts from 0: 00h is position 1. The sum is unsigned int, so FFh gives 256 and does
  // not wrap to 0.
  const unsigned p = op[1] + 1u;
  if (op[0] == 0x01) {
    if (p > CardPositions(c.S())) return c.Answer(kStatusNoPosition);
    return c.Answer(0, CardOf(c.S(), p));
  }
  if (op[0] != 0x02) {
    c.Drain();
    return c.Answer(kStatusNoTable);
  }
  Bytes d;
  // All 28 bytes are taken before the position is judged, so that none are left over when it is
  // refused.
  if (!c.Data(kCardLen + 1, d)) return;
  // Position 1 can be read through this table but not written; B9h is the sequence that writes it.
  if (p > CardPositions(c.S()) || p < 2) return c.Answer(kStatusNoPosition);
  SetCard(c.S(), p, d);
  c.Answer(0);
}

// ---- Cards, TervoSTX.

Records& StxCards(Session& s) {
  static Records store(s, "stx_cards");
  return store;
}

std::optional<unsigned> StxPosition(StxCtx& c) {
  auto p = StxNumber(c.Field('A'), 1, static_cast<unsigned>(c.S().Fx().Int("stx_card_positions", 11)));
  if (!p) c.Refuse(kStxRefusedField, {"A"});
  return p;
}

void CmdCardRead(StxCtx& c) {  // CCR: A to H
  auto p = StxPosition(c);
  if (!p) return;
  const Record& r = StxCards(c.S()).Of(*p);
  auto values = SplitAt(Get(r, "H", ""), ',');
  // Filled up to ten values, so the loop can index them all even when the card has no H yet.
  values.resize(kStxValues);
  // Puts a letter before each value and RS between them: an empty card gives "Ha0", RS, "b0" and
  // so on to "j0".
  std::string h = "H";
  for (std::size_t i = 0; i < kStxValues; ++i)
    h += (i ? Rs() : "") + std::string(1, static_cast<char>('a' + i)) + (values[i].empty() ? "0" : values[i]);
  c.Reply({"A" + std::to_string(*p), "B" + Get(r, "B", "0"), "C" + Get(r, "C", ""), "D" + Get(r, "D", "0"),
           "E" + Get(r, "E", "0"), "F" + Get(r, "F", "0"), "G" + Get(r, "G", "0"), h});
}

void CmdCardWrite(StxCtx& c) {  // CCW: the fields sent, the register checks them
  auto p = StxPosition(c);
  if (!p) return;
  // The upper limits of the checked fields. All are tested before Change, so one bad field leaves
  // the whole card as it was; C and H are not tested.
  for (const auto& [k, hi] : {std::pair{'B', 23u}, {'D', 23u}, {'E', 6u}, {'F', 23u}, {'G', 1u}})
    if (c.Field(k) && !StxNumber(c.Field(k), 0, hi)) return c.Refuse(kStxRefusedField, {std::string(1, k)});
  Record& r = StxCards(c.S()).Change(*p);
  for (char k : {'B', 'C', 'D', 'E', 'F', 'G'})
    if (auto v = c.Field(k)) r[std::string(1, k)] = *v;
  if (auto h = c.Field('H')) {
    // H is replaced as a whole: a value not sent becomes empty here and is read back as 0.
    std::vector<std::string> values(kStxValues);
    // Letters a to j select the place in the list, so the values may come in any order; parts with
    // another letter are ignored.
    for (const auto& part : SplitAt(*h, static_cast<char>(kRs)))
      if (!part.empty() && part[0] >= 'a' && part[0] < static_cast<char>('a' + kStxValues))
        values[static_cast<std::size_t>(part[0] - 'a')] = PointFor(part.substr(1));
    // The comma separates the stored values, which is why PointFor has changed decimal commas to
    // points: "5,5" would otherwise come back as two values.
    r["H"] = JoinFields(values, ',');
  }
  StxCards(c.S()).Save(*p);
  c.Reply({});
}

constexpr EscEntry kDiscountsEsc[] = {
    {0xCD, "discount rate", SeqRate},
    {0x99, "markup rate", SeqRate},
    {0x98, "markup rate written", SeqMarkupWrite},
    {0xC7, "goods group", SeqGroupRead},
    {0xC6, "goods group written", SeqGroupWrite},
    {0xBA, "discount card 1", SeqCardFirstRead},
    {0xB9, "discount card 1 written", SeqCardFirstWrite},
    {0xFB, "discount card table", SeqCardTable},
};

constexpr StxEntry kDiscountsStx[] = {
    {"YAR", "discount and markup rates", CmdRatesRead},
    {"YAW", "markup rate written", CmdRatesWrite},
    {"YDR", "goods group", CmdGroupRead},
    {"YDW", "goods group written", CmdGroupWrite},
    {"CCR", "discount card", CmdCardRead},
    {"CCW", "discount card written", CmdCardWrite},
};

constexpr Sub89Entry kDiscountsSub89[] = {
    {0x1C, "group discount", Sub89DiscountRead},
    {0x1E, "group markup", Sub89MarkupRead},
    {0x1B, "group discount written", Sub89DiscountWrite},
    {0x1D, "group markup written", Sub89MarkupWrite},
};

}  // namespace

// Devices of type 116 and above that are not Hungarian have the table by default; the profile key
// outweighs this.
bool DiscountCardsOnFB(Session& s) { return s.Fx().Flag("disc_cards_fb", s.Type() >= 116 && !s.Hungarian()); }

const EscEntry* FindDiscountsEsc(std::uint8_t code) {
  for (const auto& e : kDiscountsEsc)
    if (e.code == code) return &e;
  return nullptr;
}

const StxEntry* FindDiscountsStx(const std::string& mnemonic) {
  for (const auto& e : kDiscountsStx)
    if (mnemonic == e.mnemonic) return &e;
  return nullptr;
}

const Sub89Entry* FindDiscountsSub89(std::uint8_t sub) {
  for (const auto& e : kDiscountsSub89)
    if (e.sub == sub) return &e;
  return nullptr;
}

}  // namespace tsim
