// The device's barcode memory: additional barcodes, a checker's barcode
// memory, the prefix tables and the restricted cards (keys in barcodes.h).
#include "barcodes.h"

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "goods.h"

namespace tsim {

namespace {

// Answers the barcode sequences of TervoESC and the barcode commands of TervoSTX, each through a
// table that pairs a code with its handler. The additional barcodes are held twice, as text lines
// in the session's fixture and as parsed entries in one shared List; changes go through Add and
// RemoveIf, which keep both in the same order. Prefixes, restricted cards and the checker's memory
// have no such copy and live in the fixture alone. A TervoESC handler usually confirms, takes its
// data, checks it and answers a status, while a TervoSTX handler checks fields and ends in Reply
// or Refuse.
constexpr const char* kList = "barcodes";
constexpr std::uint8_t kStatusBadPlu = 5;     // error 105
constexpr std::uint8_t kStatusNone = 102;     // error 202
constexpr std::uint8_t kStatusBadData = 1;    // error 101
constexpr std::uint8_t kEnd = 0xFF;

// The code stays text because TervoSTX may send letters, blanks or leading zeros: 007 and 7 are
// two different entries.
struct Entry {
  std::uint32_t plu = 0;
  std::string code;  // decimal (TervoESC) or the text sent (TervoSTX)
};

// The list, parsed once and kept in step with the fixture's lines.
class List {
 public:
  std::vector<Entry>& Get(Session& s) {
    auto& lines = s.Fx().Lines(kList);
    // The parsed entries count as current while there is one for each fixture line, so any code
    // that edits this section has to go through Add or RemoveIf.
    if (built_ && lines.size() == entries_.size()) return entries_;
    entries_.clear();
    index_.clear();
    for (const auto& l : lines) {
      Entry e;
      std::size_t sp = l.find(' ');
      e.plu = static_cast<std::uint32_t>(std::strtoul(l.substr(0, sp).c_str(), nullptr, 10));
      // Only the first blank separates; a line without one is all PLU and has an empty code.
      e.code = sp == std::string::npos ? "" : Unescape(l.substr(sp + 1));
      // When two lines hold the same code both stay in the list, but the index points to the later
      // one.
      index_[e.code] = entries_.size();
      entries_.push_back(e);
    }
    built_ = true;
    return entries_;
  }
  void Add(Session& s, const Entry& e) {
    auto& v = Get(s);
    // A code already held keeps its place and changes only its PLU, so the pages read by the PC do
    // not shift.
    if (auto it = index_.find(e.code); it != index_.end()) {
      v[it->second].plu = e.plu;
      s.Fx().Lines(kList)[it->second] = Line(e);
      return;
    }
    index_[e.code] = v.size();
    v.push_back(e);
    // The line must be added along with the entry; with unequal counts the next Get would rebuild
    // from the lines and lose it.
    s.Fx().Lines(kList).push_back(Line(e));
  }
  // The entry of a code text; nullptr when none.
  const Entry* Find(Session& s, const std::string& code) {
    auto& v = Get(s);
    auto it = index_.find(code);
    return it == index_.end() ? nullptr : &v[it->second];
  }
  // Removes the entries the test picks; how many went.
  template <class Pred>
  std::size_t RemoveIf(Session& s, Pred p) {
    auto& v = Get(s);
    std::vector<Entry> kept;
    for (const auto& e : v)
      if (!p(e)) kept.push_back(e);
    // Counted before the assignment below, since v is the member list itself and not a copy.
    const std::size_t gone = v.size() - kept.size();
    v = kept;
    auto& lines = s.Fx().Lines(kList);
    lines.clear();
    index_.clear();
    for (const auto& e : v) {
      // The number of lines written so far is the position of the entry about to be written, which
      // closes the gaps left by removed ones.
      index_[e.code] = lines.size();
      lines.push_back(Line(e));
    }
    return gone;
  }

 private:
  // Blanks in the code are written as \s, so the one after the PLU is the only blank in the line:
  // PLU 7 with code "12 34" becomes "7 12\s34".
  static std::string Line(const Entry& e) {
    std::string c = Escape(e.code), out;
    for (char ch : c) out += ch == ' ' ? std::string("\\s") : std::string(1, ch);
    return std::to_string(e.plu) + " " + out;
  }
  bool built_ = false;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> index_;  // code -> entry
};

List& TheList() {
  static List l;
  return l;
}

unsigned MaxPlu(Session& s) { return static_cast<unsigned>(s.Fx().Int("max_plu", 4000)); }
bool SecondGeneration(Session& s) { return s.Type() > 99; }

// Lowest byte first: 39h 30h gives 3039h, which is 12345. The caller must have at + n bytes in d,
// and n may be 8 at most.
std::uint64_t Le(const Bytes& d, std::size_t at, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{d[at + i]} << (8 * i);
  return v;
}
void PutLe(Bytes& b, std::uint64_t v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The number of a stored code (a text that is no number: 0).
std::uint64_t CodeValue(const std::string& t) {
  std::string digits;
  for (char c : t)
    if (c != ' ') digits += c;
  // Twenty digits are the most a 64-bit number can have; longer texts count as no number. Blanks
  // are already gone, so "12 34" gives 1234.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 20) return 0;
  return std::strtoull(digits.c_str(), nullptr, 10);
}

// The confirmation has to go out before the data is awaited. On false the handlers just return and
// send no status.
bool WithData(EscCtx& c, std::size_t n, Bytes& d) { return c.Confirm() && c.Data(n, d); }

// ---- Additional barcodes over TervoESC ---------------------------------------

bool WrongPluDevice(Session& s) {
  return (s.Type() == 122 || s.Type() == 126) && s.Fx().Int("version", 0) == 1 && s.Fx().Get("letter", "") == "A";
}

void SeqPage(EscCtx& c) {  // 8Ah, EAh
  auto& s = c.S();
  const bool gen2 = c.Code() == 0x8A;
  // The code tells which record layout the PC expects, and it must fit the device: type 116 serves
  // 8Ah and refuses EAh.
  if (gen2 != SecondGeneration(s)) {
    c.Refuse();
    return c.Drain();
  }
  Bytes d;
  if (!WithData(c, 2, d)) return;
  // The page number comes low byte first, unlike the PLU in the records.
  long long page = d[0] | (d[1] << 8);
  const long long empty = s.Fx().Int("xb_empty_page", -1);
  if (page == empty) return c.Answer(0, {kEnd});
  // Later pages move up by one behind the empty page: with xb_empty_page 2, page 3 carries what
  // page 2 would have held.
  if (empty >= 0 && page > empty) --page;
  const std::size_t perPage = gen2 ? 8 : 9, codeLen = gen2 ? 8 : 6;
  const bool noEnd = s.Fx().Flag("xb_no_end", false);
  const auto& list = TheList().Get(s);
  // The list and its end record, page after page.
  const std::size_t slots = list.size() + (noEnd ? 0 : 1);
  const std::size_t first = static_cast<std::size_t>(page) * perPage;
  // With eight entries on a second generation device there are nine slots: page 0 is full, page 1
  // holds only the zero record, and page 2 is FFh alone. Without the end record page 1 already
  // gets status 5.
  if (first >= slots) return noEnd ? c.Answer(kStatusBadPlu) : c.Answer(0, {kEnd});
  Bytes b;
  const bool swapped = WrongPluDevice(s);
  for (std::size_t i = first; i < first + perPage && i < slots; ++i) {
    // The slot just past the list is the end record, whose PLU and code are both zero.
    std::uint32_t plu = i < list.size() ? list[i].plu : 0;
    std::uint64_t code = i < list.size() ? CodeValue(list[i].code) : 0;
    if (swapped) {
      b.push_back(static_cast<std::uint8_t>(plu));
      b.push_back(static_cast<std::uint8_t>(plu >> 8));
    } else {
      b.push_back(static_cast<std::uint8_t>(plu >> 8));
      b.push_back(static_cast<std::uint8_t>(plu));
    }
    PutLe(b, code, codeLen);
  }
  b.push_back(kEnd);
  c.Answer(0, b);
}

void SeqFindPlu(EscCtx& c) {  // 77h
  Bytes d;
  if (!WithData(c, 8, d)) return;
  const std::uint64_t code = Le(d, 0, 8);
  // By its decimal text first, else any text of the same number.
  const Entry* found = TheList().Find(c.S(), std::to_string(code));
  // Catches codes stored by TervoSTX with leading zeros or blanks, such as 0012 when 12 is asked
  // for. The check for digits keeps a lettered code, whose value counts as 0, from matching a
  // search for 0.
  for (std::size_t i = 0; !found && i < TheList().Get(c.S()).size(); ++i) {
    const Entry& e = TheList().Get(c.S())[i];
    if (CodeValue(e.code) == code && e.code.find_first_not_of("0123456789 ") == std::string::npos) found = &e;
  }
  if (found) {
    Bytes r;
    PutLe(r, found->plu, 2);
    return c.Answer(0, r);
  }
  // Main barcodes are asked only now, so an additional barcode wins when both hold the same
  // number.
  if (auto plu = GoodsOfMainBarcode(c.S(), code)) {
    Bytes r;
    PutLe(r, *plu, 2);
    return c.Answer(0, r);
  }
  c.Answer(kStatusNone);
}

// 8Bh, EBh: PLU high byte first and the barcode.
void SeqAdd(EscCtx& c) {
  const bool gen2 = c.Code() == 0x8B;
  if (gen2 != SecondGeneration(c.S())) {
    c.Refuse();
    return c.Drain();
  }
  const std::size_t codeLen = gen2 ? 8 : 6;
  Bytes d;
  if (!WithData(c, 2 + codeLen, d)) return;
  // High byte first: 01h 02h is PLU 258. The barcode behind it is lowest byte first.
  const unsigned plu = (d[0] << 8u) | d[1];
  if (plu == 0 || plu > MaxPlu(c.S())) return c.Answer(kStatusBadPlu);
  TheList().Add(c.S(), {plu, std::to_string(Le(d, 2, codeLen))});
  c.Answer(0);
}

void SeqDeleteOne(EscCtx& c) {  // 8Dh, EDh
  const bool gen2 = c.Code() == 0x8D;
  if (gen2 != SecondGeneration(c.S())) {
    c.Refuse();
    return c.Drain();
  }
  const std::size_t codeLen = gen2 ? 8 : 6;
  Bytes d;
  if (!WithData(c, codeLen, d)) return;
  const std::uint64_t code = Le(d, 0, codeLen);
  // Compares numbers, not texts, so one request removes both 0123 and 123 if both are held.
  if (TheList().RemoveIf(c.S(), [code](const Entry& e) { return CodeValue(e.code) == code; }) == 0)
    return c.Answer(kStatusNone);
  c.Answer(0);
}

void SeqDeleteOfPlu(EscCtx& c) {  // ECh: PLU high byte first
  Bytes d;
  if (!WithData(c, 2, d)) return;
  const unsigned plu = (d[0] << 8u) | d[1];
  if (plu == 0 || plu > MaxPlu(c.S())) return c.Answer(kStatusBadPlu);
  // The count is ignored: a PLU without additional barcodes still gets status 0, unlike the
  // deletion of a single code.
  TheList().RemoveIf(c.S(), [plu](const Entry& e) { return e.plu == plu; });
  c.Answer(0);
}

void SeqDeleteAll(EscCtx& c) {  // 8Eh: the ACK alone
  if (!c.Confirm()) return;
  TheList().RemoveIf(c.S(), [](const Entry&) { return true; });
}

void SeqCheckerClear(EscCtx& c) {  // 10h [06h]: a price checker's barcode memory
  if (!IsPriceChecker(c.S())) {
    c.Refuse();
    return c.Drain();
  }
  Bytes d;
  // There is no confirmation step here; the byte after the code is read at once, and the status is
  // the first answer.
  if (!c.Data(1, d) || c.FirstAnswerIsNak()) return;
  if (d[0] != 0x06) return c.Answer(kStatusBadData);
  c.S().Fx().Lines("checker_barcodes").clear();
  c.Answer(0);
}

// ---- Prefix tables -------------------------------------------------------------

constexpr std::size_t kEscPrefixes = 6, kStxPrefixes = 10;

// Two blanks are how TervoESC writes an absent prefix; they are turned into an empty text so that
// YRR shows none.
std::string Prefix(Session& s, const char* section, std::size_t n) {
  std::string v = s.Fx().Get("p" + std::to_string(n), "", section);
  return v == "  " ? "" : v;
}
void SetPrefix(Session& s, const char* section, std::size_t n, const std::string& v) {
  s.Fx().Set("p" + std::to_string(n), v, section);
}

// Always gives twelve bytes, two for each prefix: with p1 = 20 and the rest absent, that is 20 and
// ten blanks. A single character is padded with a blank.
Bytes EscTable(Session& s, const char* section) {
  Bytes b;
  for (std::size_t n = 1; n <= kEscPrefixes; ++n) {
    std::string p = Prefix(s, section, n);
    if (p.empty()) p = "  ";
    p.resize(2, ' ');
    b.insert(b.end(), p.begin(), p.end());
  }
  return b;
}
// Prefix n lies at bytes 2(n - 1) and the next, so p3 is d[4] and d[5]; d must hold all twelve
// bytes.
void KeepEscTable(Session& s, const char* section, const Bytes& d) {
  for (std::size_t n = 1; n <= kEscPrefixes; ++n)
    SetPrefix(s, section, n, std::string(reinterpret_cast<const char*>(d.data() + 2 * (n - 1)), 2));
}

void SeqPrefixRead(EscCtx& c) {  // D9h: the twelve bytes after the ACK
  c.Confirm(EscTable(c.S(), "prefixes"));
}

void SeqPrefixWrite(EscCtx& c) {  // D8h
  Bytes d;
  if (!WithData(c, 2 * kEscPrefixes, d)) return;
  KeepEscTable(c.S(), "prefixes", d);
  c.Answer(0);
}

void SeqRestricted(EscCtx& c) {  // 7Ch: six bytes, lowest first
  Bytes d;
  if (!WithData(c, 6, d)) return;
  const std::uint64_t card = Le(d, 0, 6);
  // Six bytes carry 48 bits, but the top one must be clear, so the highest number accepted is
  // 140737488355327.
  if (card >> 47) return c.Answer(kStatusBadData);
  c.S().Fx().Lines("restricted").push_back(std::to_string(card));
  c.Answer(0);
}

// Three handlers stand under two codes each and read the code again to choose the record size, so
// a row alone does not make a further code work for them.
constexpr EscEntry kBarcodesEsc[] = {
    {0x8A, "additional barcodes, a page (second generation)", SeqPage},
    {0xEA, "additional barcodes, a page", SeqPage},
    {0x77, "PLU of a barcode", SeqFindPlu},
    {0x8B, "additional barcode, add (second generation)", SeqAdd},
    {0xEB, "additional barcode, add", SeqAdd},
    {0x8D, "additional barcode, delete (second generation)", SeqDeleteOne},
    {0xED, "additional barcode, delete", SeqDeleteOne},
    {0xEC, "additional barcodes of a PLU, delete", SeqDeleteOfPlu},
    {0x8E, "additional barcodes, delete all", SeqDeleteAll},
    {0x10, "barcode memory of a price checker, clear", SeqCheckerClear},
    {0xD9, "barcode prefixes", SeqPrefixRead},
    {0xD8, "barcode prefixes, write", SeqPrefixWrite},
    {0x7C, "restricted card", SeqRestricted},
};

// ---- TervoSTX ----------------------------------------------------------------------

std::string Rs() { return std::string(1, static_cast<char>(kRs)); }

std::vector<std::string> WithExtra(Session& s, const std::string& mnemonic, std::vector<std::string> f) {
  if (auto x = s.Fx().Find("xb_extra." + mnemonic)) f.push_back(*x);
  return f;
}

// A sub-field of a field's text: the text after its letter.
std::optional<std::string> Sub(const std::string& field, char letter) {
  // For a field text of A5, RS, B12 the letter B gives 12. The first match wins, and a letter with
  // nothing behind it gives an empty text, which differs from a missing sub-field.
  for (const auto& p : SplitAt(field, static_cast<char>(kRs)))
    if (!p.empty() && p[0] == letter) return p.substr(1);
  return std::nullopt;
}

bool Digits(const std::string& t) { return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos; }

// Position in the list, counted in entries, where the next ABR page begins. It outlives the single
// command, because W0 has to go on where the last page ended.
std::size_t abrCursor = 0;

void CmdPage(StxCtx& c) {  // ABR: W1 the first page, W0 the next
  auto& s = c.S();
  if (c.Field('W').value_or("") == "1") abrCursor = 0;
  const auto& list = TheList().Get(s);
  const auto page = static_cast<std::size_t>(s.Fx().Int("abr_page", 10));
  std::vector<std::string> f;
  for (std::size_t i = abrCursor; i < list.size() && i < abrCursor + page; ++i)
    f.push_back("VA" + std::to_string(list[i].plu) + Rs() + "B" + list[i].code);
  // Moves by a whole page even when fewer entries were left. With 12 entries and pages of 10, W1
  // gives ten, W0 two, and a further W0 none until W1 starts over.
  abrCursor += page;
  c.Reply(WithExtra(s, "ABR", f));
}

void CmdAdd(StxCtx& c) {  // ABW: V = {A PLU, B code}
  const std::string v = c.Field('V').value_or("");
  auto a = Sub(v, 'A');
  auto b = Sub(v, 'B');
  // An overlong run of digits saturates in strtoull and so fails the limit too; the narrowing to
  // 32 bits below happens only after this check.
  if (!a || !Digits(*a) || std::strtoull(a->c_str(), nullptr, 10) == 0 ||
      std::strtoull(a->c_str(), nullptr, 10) > MaxPlu(c.S()))
    return c.Refuse(12, {"A"});
  if (!b || b->empty()) return c.Refuse(12, {"B"});
  TheList().Add(c.S(), {static_cast<std::uint32_t>(std::strtoul(a->c_str(), nullptr, 10)), *b});
  c.Reply({});
}

bool Tundo(Session& s) { return s.Type() == 4000 || s.Type() == 4001; }

void CmdDelete(StxCtx& c) {  // ABD: X (B on Tundo) one, A those of a PLU, Y all
  auto& s = c.S();
  // Y is looked at first and then A, so a request that also names a single code still deletes the
  // wider set.
  if (c.Field('Y')) {
    TheList().RemoveIf(s, [](const Entry&) { return true; });
    return c.Reply({});
  }
  if (auto a = c.Field('A')) {
    if (!Digits(*a)) return c.Refuse(12, {"A"});
    const auto plu = static_cast<std::uint32_t>(std::strtoul(a->c_str(), nullptr, 10));
    TheList().RemoveIf(s, [plu](const Entry& e) { return e.plu == plu; });
    return c.Reply({});
  }
  const char mine = Tundo(s) ? 'B' : 'X', other = Tundo(s) ? 'X' : 'B';
  // Checked before the right letter, so a request carrying both is refused and deletes nothing.
  if (c.Field(other)) return c.Refuse(12, {std::string(1, other)});
  auto code = c.Field(mine);
  if (!code || code->empty()) return c.Refuse(12, {std::string(1, mine)});
  // Compares the exact text as sent: 0123 does not remove 123, unlike the TervoESC deletion.
  if (TheList().RemoveIf(s, [&code](const Entry& e) { return e.code == *code; }) == 0) return c.Refuse(101);
  c.Reply({});
}

// The first three sub-fields fill p1 to p6, the part TervoESC also sees, and D and E follow
// behind: L.A is 1 + 3 = 4, L.D is 7 + 2 = 9.
constexpr char kSubs[] = {'A', 'B', 'C', 'D', 'E'};
// The place of sub-field k (0..4) of field K (0) or L (1) in p1 .. p10.
std::size_t PrefixNumber(std::size_t field, std::size_t k) { return k < 3 ? 1 + field * 3 + k : 7 + field * 2 + (k - 3); }

void CmdPrefixRead(StxCtx& c) {  // YRR
  std::vector<std::string> f;
  for (std::size_t field = 0; field < 2; ++field) {
    std::string t(1, field == 0 ? 'K' : 'L');
    for (std::size_t k = 0; k < 5; ++k)
      t += (k ? Rs() : "") + std::string(1, kSubs[k]) + Prefix(c.S(), "prefixes", PrefixNumber(field, k));
    f.push_back(t);
  }
  c.Reply(WithExtra(c.S(), "YRR", f));
}

// An empty prefix is valid and clears the place. Blanks are outside the range, so the two-blank
// form of TervoESC is not accepted here.
bool ValidPrefix(const std::string& p) {
  if (p.empty()) return true;
  if (p.size() != 2) return false;
  for (char ch : p)
    if (static_cast<unsigned char>(ch) < 0x21 || static_cast<unsigned char>(ch) > 0x7E) return false;
  return true;
}

void CmdPrefixWrite(StxCtx& c) {  // YRW: K and L
  // All ten are collected before any is stored, so a refusal halfway leaves the old table as it
  // was. Slot 0 stays unused because prefixes count from 1.
  std::string got[kStxPrefixes + 1];
  for (std::size_t field = 0; field < 2; ++field) {
    const char letter = field == 0 ? 'K' : 'L';
    auto v = c.Field(letter);
    if (!v) return c.Refuse(12, {std::string(1, letter)});
    for (std::size_t k = 0; k < 5; ++k) {
      auto p = Sub(*v, kSubs[k]);
      if (!p || !ValidPrefix(*p)) return c.Refuse(12, {std::string(1, letter)});
      got[PrefixNumber(field, k)] = *p;
    }
  }
  for (std::size_t n = 1; n <= kStxPrefixes; ++n) SetPrefix(c.S(), "prefixes", n, got[n]);
  c.Reply({});
}

constexpr StxEntry kBarcodesStx[] = {
    {"ABR", "additional barcodes, a page", CmdPage},
    {"ABW", "additional barcode, add", CmdAdd},
    {"ABD", "additional barcodes, delete", CmdDelete},
    {"YRR", "barcode prefixes", CmdPrefixRead},
    {"YRW", "barcode prefixes, write", CmdPrefixWrite},
};

}  // namespace

// A nullptr means the code is not in this table, and the caller may look elsewhere.
const EscEntry* FindBarcodesEsc(std::uint8_t code) {
  for (const auto& e : kBarcodesEsc)
    if (e.code == code) return &e;
  return nullptr;
}

const StxEntry* FindBarcodesStx(const std::string& mnemonic) {
  for (const auto& e : kBarcodesStx)
    if (mnemonic == e.mnemonic) return &e;
  return nullptr;
}

bool RunCheckerPrefixes(Session& s, EscCtx& c) {
  // False leaves the code to the caller. From here on the result is true even if the exchange
  // breaks off or ends in NAK, since its bytes have been used.
  if ((c.Code() != 0x0A && c.Code() != 0x0B) || !s.Fx().Flag("checker_prefixes", IsPriceChecker(s))) return false;
  if (c.Code() == 0x0B) {  // the status and the twelve bytes, no confirmation
    if (!c.FirstAnswerIsNak()) c.Answer(0, EscTable(s, "checker_prefixes"));
    return true;
  }
  Bytes d;  // 0Ah: the twelve bytes, then the status
  // The table is kept only after all twelve bytes have come and no NAK was due.
  if (!c.Data(2 * kEscPrefixes, d) || c.FirstAnswerIsNak()) return true;
  KeepEscTable(s, "checker_prefixes", d);
  c.Answer(0);
  return true;
}

}  // namespace tsim
