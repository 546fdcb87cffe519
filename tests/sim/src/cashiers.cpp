// The register's cashiers, sellers, receipt-buffer names and payouts.
#include "cashiers.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "goods.h"
#include "opsp.h"

namespace tsim {

namespace {

constexpr std::uint8_t kStatusBeyond = 103;  // error 203 at the PC
constexpr std::uint8_t kStatusFree = 104;    // error 204
constexpr std::uint8_t kStatusNoSeller = 108;  // error 208
// Result code of CDR and CDD for a number within range that holds no cashier. It goes out without
// a field, while kStxRefusedField is sent with the letter of the refused field.
constexpr int kStxFree = 400;
constexpr int kStxRefusedField = 12;
constexpr std::uint8_t kOpenShift = 0x02;
// Names are cut or space-padded to this width on every TervoESC answer, and the fixed offsets of
// the 89h 25h and B1h data count on it.
constexpr std::size_t kNameLen = 19;
constexpr std::size_t kPasswordLen = 13;
constexpr std::size_t kRecordPasswordLen = 4;  // what B0h shows

// The vector sizes set here fix the length of the B5h and B6h answers. ParseList fills elements
// but adds none, so a short or absent list in the state leaves zeros and the answers keep their
// size.
struct Cashier {
  std::string name, password;
  unsigned flags = 0, further = 0, number = 0, rights = 0;
  std::vector<long long> info = std::vector<long long>(14, 0);  // B5h
  std::string date = "000000", time = "0000";
  std::vector<unsigned long long> words = std::vector<unsigned long long>(5, 0);  // two-byte
  std::vector<unsigned long long> amounts = std::vector<unsigned long long>(5, 0);  // five-byte
};

// A value as one word of a state line.
std::string Word(std::string_view v) {
  std::string out;
  // The space is replaced after Escape, so the backslash added here does not go through Escape
  // again. Without it a name such as "KASA A" would become two words in Decode and lose its second
  // half.
  for (char c : Escape(v)) out += c == ' ' ? std::string("\\s") : std::string(1, c);
  return out;
}

template <class T>
std::string List(const std::vector<T>& v) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
  return s;
}

template <class T>
void ParseList(const std::string& text, std::vector<T>& v) {
  auto parts = SplitAt(text, ',');
  // Stops at the shorter of the two. With "7,8" and fourteen elements, the first two are set and
  // the rest keep their values; surplus parts are ignored. A part that is not a number becomes 0.
  for (std::size_t i = 0; i < parts.size() && i < v.size(); ++i) v[i] = static_cast<T>(std::strtoll(parts[i].c_str(), nullptr, 10));
}

std::string Encode(unsigned n, const Cashier& c) {
  return std::to_string(n) + " n=" + Word(c.name) + " p=" + Word(c.password) + " f=" + std::to_string(c.flags) +
         " x=" + std::to_string(c.further) + " k=" + std::to_string(c.number) + " r=" + std::to_string(c.rights) +
         " i=" + List(c.info) + " d=" + c.date + " t=" + c.time + " w=" + List(c.words) + " v=" + List(c.amounts);
}

// The reverse of Encode. It fails on a blank line or a first word that is not a number from 0 to
// 255; keys that are absent leave the caller's defaults in place, and unknown keys are skipped.
bool Decode(const std::string& line, unsigned& n, Cashier& c) {
  std::istringstream in(line);
  std::string w;
  if (!(in >> w)) return false;
  auto num = ParseNumber(w);
  if (!num || *num < 0 || *num > 255) return false;
  n = static_cast<unsigned>(*num);
  while (in >> w) {
    // The first equals sign splits the word, so a value may contain more of them: "p=a=b" gives
    // key p and value "a=b".
    std::size_t eq = w.find('=');
    if (eq == std::string::npos) continue;
    std::string key = w.substr(0, eq), val = Unescape(w.substr(eq + 1));
    // Computed for every key but used for f, x, k and r alone; a text that does not parse gives 0.
    unsigned u = static_cast<unsigned>(ParseNumber(val).value_or(0));
    if (key == "n") c.name = val;
    else if (key == "p") c.password = val;
    else if (key == "f") c.flags = u;
    else if (key == "x") c.further = u;
    else if (key == "k") c.number = u;
    else if (key == "r") c.rights = u;
    else if (key == "i") ParseList(val, c.info);
    else if (key == "d") c.date = val;
    else if (key == "t") c.time = val;
    else if (key == "w") ParseList(val, c.words);
    else if (key == "v") ParseList(val, c.amounts);
  }
  return true;
}

bool Filled(Session& s) { return s.Fx().Flag("fill_255", false); }

// With fill_255 the limit is 255 whatever cashier_max says, so that the generated cashiers are all
// within range.
unsigned CashierMax(Session& s) { return Filled(s) ? 255u : static_cast<unsigned>(s.Fx().Int("cashier_max", 30)); }

// The cashiers, read from the state once and written back after a change.
class Cashiers {
 public:
  // For a repeated number the last line wins. A line that Decode rejects is not loaded, and so is
  // absent from the section after the next Save.
  explicit Cashiers(Session& s) : s_(s) {
    if (const auto* lines = s.Fx().FindLines("cashiers"))
      for (const auto& l : *lines) {
        unsigned n = 0;
        // A fresh record for each line keeps values of one cashier from leaking into the next when
        // keys are missing.
        Cashier c;
        if (Decode(l, n, c)) all_[n] = c;
      }
    // Names are generated only when no cashier was loaded. They live in memory until the first
    // Save, which then writes all 255 to the state.
    if (all_.empty() && Filled(s))
      for (unsigned n = 1; n <= 255; ++n) all_[n].name = "KASJER " + std::to_string(n);
  }
  // The pointer leads into the map, so a change through it is a change of the store. It stays
  // valid while others are added, until this number is erased.
  Cashier* Find(unsigned n) {
    auto it = all_.find(n);
    return it == all_.end() ? nullptr : &it->second;
  }
  // Creates a default cashier for a free number and returns the existing one otherwise, so a
  // writer that sets some fields keeps the rest.
  Cashier& Put(unsigned n) { return all_[n]; }
  bool Erase(unsigned n) { return all_.erase(n) != 0; }
  // Rewrites the whole section in ascending number order. Every handler that changes a cashier
  // must call it, or the change stays in memory and the state still shows the old values.
  void Save() {
    auto& lines = s_.Fx().Lines("cashiers");
    lines.clear();
    for (const auto& [n, c] : all_) lines.push_back(Encode(n, c));
  }

 private:
  Session& s_;
  std::map<unsigned, Cashier> all_;
};

// The store is built on the first call and bound to that call's session, which must outlive its
// use. Later calls ignore their argument, and lines put into the section afterwards by other code
// are not read.
Cashiers& TheCashiers(Session& s) {
  static Cashiers store(s);
  return store;
}

// The result has exactly n bytes: "KASJER 1" with n = 4 gives "KASJ", and an empty text gives n
// spaces.
Bytes Padded(const std::string& t, std::size_t n) {
  Bytes b(n, ' ');
  for (std::size_t i = 0; i < n && i < t.size(); ++i) b[i] = static_cast<std::uint8_t>(t[i]);
  return b;
}

void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// Low byte first, with bits above n bytes dropped: 300 in two bytes is 2C 01. A negative number
// cast to unsigned comes out in two's complement, so -5 in five bytes is FB FF FF FF FF.
void AppendLe(Bytes& b, unsigned long long v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Digits of a text as bytes of their values, `n` of them.
void AppendDigits(Bytes& b, const std::string& t, std::size_t n) {
  // "0930" with n = 4 gives 0, 9, 3, 0. A missing or non-digit character gives 0, so the length
  // holds for a damaged text too.
  for (std::size_t i = 0; i < n; ++i)
    b.push_back(i < t.size() && t[i] >= '0' && t[i] <= '9' ? static_cast<std::uint8_t>(t[i] - '0') : 0);
}

// A TervoESC cashier number of the data: a status when there is no cashier.
bool Known(EscCtx& c, unsigned n, Cashiers& all, Cashier** out) {
  // The range is tested before the lookup, so a cashier stored above the limit is still answered
  // as beyond it. When the result is false the status has gone out already, and the caller must
  // return without another answer.
  if (n < 1 || n > CashierMax(c.S())) {
    c.Answer(kStatusBeyond);
    return false;
  }
  *out = all.Find(n);
  if (!*out) {
    c.Answer(kStatusFree);
    return false;
  }
  return true;
}

// The sequences whose data is the cashier number: B0h, B5h, B6h, B8h.
bool CashierOfData(EscCtx& c, Cashiers& all, Cashier** out, unsigned* n = nullptr) {
  // Confirm has to come before Data, as in the other sequences. F0h and 6Dh use this helper too.
  // On false the caller just returns: either the exchange failed or Known has answered.
  if (!c.Confirm()) return false;
  Bytes d;
  if (!c.Data(1, d)) return false;
  // Stored before the check, so the caller has the number even when Known refuses it.
  if (n) *n = d[0];
  return Known(c, d[0], all, out);
}

void SeqRecord(EscCtx& c) {  // B0h: name, password, flags
  Cashiers& all = TheCashiers(c.S());
  Cashier* k = nullptr;
  if (!CashierOfData(c, all, &k)) return;
  Bytes a = Padded(k->name, kNameLen);
  // A longer password is cut to four characters here, making the data 19 + 4 + 1 = 24 bytes. The
  // full one is readable through 89h 26h.
  Append(a, Padded(k->password, kRecordPasswordLen));
  a.push_back(static_cast<std::uint8_t>(k->flags));
  c.Answer(0, a);
}

void SeqLoggedIn(EscCtx& c) {  // B7h: the logged-in cashier after the ACK
  // The number travels with the confirmation itself and no Answer follows. It comes from the
  // profile and is not checked against the store; 0 stands for nobody.
  c.Confirm({static_cast<std::uint8_t>(c.S().Fx().Int("cashier_logged_in", 0))});
}

void SeqInfoFirst(EscCtx& c) {  // B5h: the number and fourteen five-byte numbers
  Cashiers& all = TheCashiers(c.S());
  Cashier* k = nullptr;
  unsigned n = 0;
  if (!CashierOfData(c, all, &k, &n)) return;
  Bytes a{static_cast<std::uint8_t>(n)};
  // 1 + 14 * 5 = 71 data bytes. The cast keeps the bit pattern, which is how a negative number
  // reaches the PC.
  for (long long v : k->info) AppendLe(a, static_cast<unsigned long long>(v), 5);
  c.Answer(0, a);
}

// A missing version counts as 0, so types 103 and 104 take this form unless the profile gives a
// version above 2.
bool ShortB6(Session& s) {
  return (s.Type() == 103 || s.Type() == 104) && s.Fx().Int("version", 0) <= 2;
}

void SeqInfoSecond(EscCtx& c) {  // B6h: date, time, five two-byte and five five-byte numbers
  Cashiers& all = TheCashiers(c.S());
  Cashier* k = nullptr;
  if (!CashierOfData(c, all, &k)) return;
  Bytes a{0};
  AppendDigits(a, k->date, 6);
  AppendDigits(a, k->time, 4);
  for (auto v : k->words) AppendLe(a, v, 2);
  for (auto v : k->amounts) AppendLe(a, v, 5);
  // The fields fill 1 + 6 + 4 + 10 + 25 = 46 bytes; five zeros bring the data to 51. This must
  // precede the insertion below, which makes it 54.
  a.resize(51, 0);
  if (ShortB6(c.S())) {
    // Text that is not hex falls back to the default bytes; a shorter value is filled with zeros
    // and a longer one cut, so three bytes are always inserted.
    Bytes extra = ParseHex(c.S().Fx().Get("b6_extra", "E1 E2 E3")).value_or(Bytes{0xE1, 0xE2, 0xE3});
    extra.resize(3, 0);
    // The two-byte numbers start at index 11, so index 19 is the start of the fifth one: it and
    // all the amounts move three bytes back.
    a.insert(a.begin() + 19, extra.begin(), extra.end());  // data bytes 20-22
  }
  c.Answer(0, a);
}

void SeqCloseShift(EscCtx& c) {  // B8h: the shift of cashier n is closed
  Cashiers& all = TheCashiers(c.S());
  Cashier* k = nullptr;
  if (!CashierOfData(c, all, &k)) return;
  // Clears one bit and keeps the others: 07h becomes 05h. Closing a shift that is not open
  // succeeds as well, and the shift's figures are not reset.
  k->flags &= ~kOpenShift;
  all.Save();
  c.S().Log().Note("cashier shift closed");
  c.Answer(0);
}

void SeqNameWrite(EscCtx& c) {  // B1h: name and the 4-character password of cashier n
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1 + kNameLen + kRecordPasswordLen, d)) return;
  const unsigned n = d[0];
  // Known is not used here because a free number is no error: writing a name is one way to create
  // a cashier.
  if (n < 1 || n > CashierMax(c.S())) return c.Answer(kStatusBeyond);
  Cashiers& all = TheCashiers(c.S());
  Cashier& k = all.Put(n);
  // All 19 characters are kept, padding included, so a later CDR returns the trailing spaces too.
  k.name.assign(d.begin() + 1, d.begin() + 1 + kNameLen);
  // The rest of the 24 bytes, exactly four characters. It replaces a longer password set through
  // 89h 25h or CDW as a whole.
  k.password.assign(d.begin() + 1 + kNameLen, d.end());
  all.Save();
  c.Answer(0);
}

void SeqFlagsWrite(EscCtx& c) {  // B2h: the flags byte of cashier n
  Cashiers& all = TheCashiers(c.S());
  Bytes d;
  if (!c.Confirm() || !c.Data(2, d)) return;
  Cashier* k = nullptr;
  if (!Known(c, d[0], all, &k)) return;
  // The whole byte is replaced, so the PC also opens or closes the shift with bit 02h. Unlike B1h,
  // this needs an existing cashier.
  k->flags = d[1];
  all.Save();
  c.Answer(0);
}

void SeqDelete(EscCtx& c) {  // F0h: cashier n deleted
  Cashiers& all = TheCashiers(c.S());
  Cashier* k = nullptr;
  unsigned n = 0;
  if (!CashierOfData(c, all, &k, &n)) return;
  // After this k points to an erased record and must not be used; the number was fetched
  // separately for that reason.
  all.Erase(n);
  all.Save();
  c.Answer(0);
}

void SeqRights(EscCtx& c) {  // 6Dh: the second rights byte of cashier n
  // The refusal comes before Confirm, so a register without this sequence never acknowledges it.
  if (!c.S().Fx().Flag("seq6d", !c.S().Hungarian())) return c.Refuse();
  Cashiers& all = TheCashiers(c.S());
  Cashier* k = nullptr;
  if (!CashierOfData(c, all, &k)) return;
  // The value comes from key r of the state; no sequence or command here changes it.
  c.Answer(0, {static_cast<std::uint8_t>(k->rights)});
}

// ---- Cashier kinds: 36 record bytes each (89h 28h/27h) and, over TervoSTX,
// the register's own field text ("CKR"/"CKW").

unsigned KindMax(Session& s) { return static_cast<unsigned>(s.Fx().Int("kind_max", 8)); }

// Returns a copy with the text after the first space untouched: hex for the 89h records, escaped
// text for CKR, which its callers decode. A line without a space gives an empty text, and one
// without a leading number is skipped.
std::map<unsigned, std::string> KindLines(Session& s, const char* section) {
  std::map<unsigned, std::string> m;
  if (const auto* lines = s.Fx().FindLines(section))
    for (const auto& l : *lines) {
      std::size_t sp = l.find(' ');
      auto n = ParseNumber(l.substr(0, sp));
      if (n) m[static_cast<unsigned>(*n)] = sp == std::string::npos ? "" : l.substr(sp + 1);
    }
  return m;
}

// Replaces the section by the map, so callers load all kinds with KindLines first and change one
// entry; passing a single kind would delete the others.
void SaveKindLines(Session& s, const char* section, const std::map<unsigned, std::string>& m) {
  auto& lines = s.Fx().Lines(section);
  lines.clear();
  for (const auto& [n, t] : m) lines.push_back(std::to_string(n) + " " + t);
}

void Sub89KindRead(EscCtx& c) {  // 89h 28h: the record of kind k
  Bytes d;
  if (!c.Data(1, d)) return;
  if (d[0] < 1 || d[0] > KindMax(c.S())) return c.Answer(kStatusNoSeller);
  auto m = KindLines(c.S(), "cashier_kinds");
  Bytes rec = m.count(d[0]) ? ParseHex(m[d[0]]).value_or(Bytes{}) : Bytes{};
  // No record, or one that is not valid hex, becomes 19 spaces, and the resize below adds 17
  // zeros. A stored record shorter than 36 bytes is filled up with zeros.
  if (rec.empty()) rec = Padded("", kNameLen);
  rec.resize(36, 0);
  c.Answer(0, rec);
}

void Sub89KindWrite(EscCtx& c) {  // 89h 27h: kind k and its 36 record bytes
  Bytes d;
  if (!c.Data(37, d)) return;
  if (d[0] < 1 || d[0] > KindMax(c.S())) return c.Answer(kStatusNoSeller);
  auto m = KindLines(c.S(), "cashier_kinds");
  // Byte 0 is the kind, so the record is the 36 bytes after it. Any content is accepted and stored
  // as hex.
  m[d[0]] = HexOf(Bytes(d.begin() + 1, d.end()));
  SaveKindLines(c.S(), "cashier_kinds", m);
  c.Answer(0);
}

void Sub89DefinitionRead(EscCtx& c) {  // 89h 26h: name, password, flags, further byte, number
  Bytes d;
  if (!c.Data(1, d)) return;
  Cashiers& all = TheCashiers(c.S());
  Cashier* k = nullptr;
  if (!Known(c, d[0], all, &k)) return;
  Bytes a = Padded(k->name, kNameLen);
  // Here the password has its full 13 characters, giving 19 + 13 + 3 = 35 data bytes, the layout
  // that 89h 25h takes after its number byte.
  Append(a, Padded(k->password, kPasswordLen));
  a.push_back(static_cast<std::uint8_t>(k->flags));
  a.push_back(static_cast<std::uint8_t>(k->further));
  a.push_back(static_cast<std::uint8_t>(k->number));
  c.Answer(0, a);
}

void Sub89DefinitionWrite(EscCtx& c) {  // 89h 25h: the whole definition
  Bytes d;
  if (!c.Data(36, d)) return;
  unsigned n = d[0];
  // A free number is accepted and creates the cashier. The second rights byte and the shift
  // figures are not part of the data and stay as they were.
  if (n < 1 || n > CashierMax(c.S())) return c.Answer(kStatusBeyond);
  Cashiers& all = TheCashiers(c.S());
  Cashier& k = all.Put(n);
  // Offsets in the 36 bytes: 0 the number, 1 to 19 the name, 20 to 32 the password, then one byte
  // each for flags, further byte and number.
  k.name.assign(d.begin() + 1, d.begin() + 20);
  k.password.assign(d.begin() + 20, d.begin() + 33);
  k.flags = d[33];
  k.further = d[34];
  k.number = d[35];
  all.Save();
  c.Answer(0);
}

// ---- Sellers.

unsigned SellerMax(Session& s) { return Filled(s) ? 255u : static_cast<unsigned>(s.Fx().Int("seller_max", 8)); }

// Read anew from the state on every call, unlike the cashiers. Only the first space separates, so
// "3 KASA A" is seller 3 named "KASA A".
std::map<unsigned, std::string> Sellers(Session& s) {
  std::map<unsigned, std::string> m;
  if (const auto* lines = s.Fx().FindLines("sellers"))
    for (const auto& l : *lines) {
      std::size_t sp = l.find(' ');
      auto n = ParseNumber(l.substr(0, sp));
      if (n) m[static_cast<unsigned>(*n)] = sp == std::string::npos ? "" : Unescape(l.substr(sp + 1));
    }
  return m;
}

void SeqSellerRead(EscCtx& c) {  // 76h: the name of seller n
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1, d)) return;
  if (d[0] < 1 || d[0] > SellerMax(c.S())) return c.Answer(kStatusNoSeller);
  auto m = Sellers(c.S());
  // A seller without a name is not an error: the answer is 19 spaces, or a generated name under
  // fill_255, which is not stored.
  std::string name = m.count(d[0]) ? m[d[0]] : (Filled(c.S()) ? "SPRZEDAWCA " + std::to_string(d[0]) : "");
  c.Answer(0, Padded(name, kNameLen));
}

void SeqSellerWrite(EscCtx& c) {  // 75h: the name of seller n
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1 + kNameLen, d)) return;
  if (d[0] < 1 || d[0] > SellerMax(c.S())) return c.Answer(kStatusNoSeller);
  auto m = Sellers(c.S());
  m[d[0]] = std::string(d.begin() + 1, d.end());
  // The map is a copy, so the section can be emptied and rebuilt from it. Generated fill_255 names
  // are not in it and stay unsaved.
  auto& lines = c.S().Fx().Lines("sellers");
  lines.clear();
  for (const auto& [n, name] : m) lines.push_back(std::to_string(n) + " " + Escape(name));
  c.Answer(0);
}

// ---- Payouts and the checker.

void SeqPayout(EscCtx& c) {  // D1h: n and the amount in five bytes
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(6, d)) return;
  unsigned long long amount = 0;
  // The amount is low byte first, so the loop runs from the last byte down: 10 27 00 00 00 gives
  // 2710h, that is 10000.
  for (int i = 5; i >= 1; --i) amount = amount << 8 | d[static_cast<std::size_t>(i)];
  c.S().Fx().Lines("payouts").push_back(std::to_string(d[0]) + " " + std::to_string(amount));
  c.Answer(0);
}

void SeqClear01(EscCtx& c) {  // 01h: [06h] clears a price checker; else a multiplexer's channel byte
  Bytes d;
  if (!c.Data(1, d)) return;
  // A channel byte must get no reply, so this returns in silence. The byte is read first because
  // the decision depends on it.
  if (!c.S().Fx().Flag("checker", IsPriceChecker(c.S())) || d[0] != 0x06) return;
  // Tested before the goods are cleared, so when it returns true they are left as they were.
  if (c.FirstAnswerIsNak()) return;
  c.S().Fx().Lines("goods").clear();
  c.S().Log().Note("checker cleared");
  c.Answer(0);
}

// A sequence is reachable only through its row here. Codes must stay unique, since FindCashierEsc
// returns the first match.
constexpr EscEntry kCashierEsc[] = {
    {0xB0, "cashier record", SeqRecord},
    {0xB7, "logged-in cashier", SeqLoggedIn},
    {0xB5, "cashier information, first part", SeqInfoFirst},
    {0xB6, "cashier information, second part", SeqInfoSecond},
    {0xB8, "close a cashier's shift", SeqCloseShift},
    {0xB1, "cashier name and password written", SeqNameWrite},
    {0xB2, "cashier flags written", SeqFlagsWrite},
    {0xF0, "cashier deleted", SeqDelete},
    {0x6D, "cashier's second rights byte", SeqRights},
    {0x76, "seller name", SeqSellerRead},
    {0x75, "seller name written", SeqSellerWrite},
    {0xD1, "cash payout", SeqPayout},
    {0x01, "checker clearing or multiplexer channel", SeqClear01},
};

// These codes are the byte after 89h and form a separate space from the table above. The handlers
// do not call Confirm themselves.
constexpr Sub89Entry kCashierSub89[] = {
    {0x26, "cashier definition", Sub89DefinitionRead},
    {0x25, "cashier definition written", Sub89DefinitionWrite},
    {0x28, "cashier kind", Sub89KindRead},
    {0x27, "cashier kind written", Sub89KindWrite},
};

// ---- TervoSTX.

// Field `letter` as a number from 1 to `max`; a refusal naming it otherwise.
bool StxNumberField(StxCtx& c, char letter, unsigned max, unsigned& n) {
  auto a = c.Field(letter).value_or("");
  // A missing field counts as empty and is refused. The digit test comes before ParseNumber, so
  // signs, spaces and other notations are refused as well.
  auto v = a.empty() || a.find_first_not_of("0123456789") != std::string::npos ? std::nullopt : ParseNumber(a);
  if (!v || *v < 1 || *v > max) {
    c.Refuse(kStxRefusedField, {std::string(1, letter)});
    return false;
  }
  n = static_cast<unsigned>(*v);
  return true;
}

// Field A as a cashier number in the range.
bool StxCashierNumber(StxCtx& c, unsigned& n) { return StxNumberField(c, 'A', CashierMax(c.S()), n); }

void CmdCashierInfo(StxCtx& c) {  // CSI: field B of the logged-in cashier
  auto n = static_cast<unsigned>(c.S().Fx().Int("cashier_logged_in", 0));
  Cashiers& all = TheCashiers(c.S());
  // Nobody logged in and a logged-in number without a cashier give the same reply, sub-field a
  // with 0 and nothing more.
  Cashier* k = n ? all.Find(n) : nullptr;
  if (!k) return c.Reply({"Ba0"});
  std::vector<std::string> sub = {std::to_string(n)};
  for (long long v : k->info) sub.push_back(std::to_string(v));
  // Cuts a text into pairs of characters: "240117" with a dot and 3 gives "24.01.17", "0935" with
  // a colon and 2 gives "09:35".
  auto pairs = [](const std::string& t, char sep, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += (i ? std::string(1, sep) : "") + t.substr(2 * i, 2);
    return out;
  };
  sub.push_back(pairs(k->date, '.', 3));
  sub.push_back(pairs(k->time, ':', 2));
  for (auto v : k->words) sub.push_back(std::to_string(v));
  for (auto v : k->amounts) sub.push_back(std::to_string(v));
  std::string b = "B";
  char letter = 'a';
  // Letters follow the order of pushing: a the number, b to o the fourteen numbers, p the date, q
  // the time, r to v the two-byte numbers, and the amounts from w on. The separator stands between
  // sub-fields, not before the first.
  for (std::size_t i = 0; i < sub.size(); ++i, ++letter) b += (i ? std::string(1, static_cast<char>(kRs)) : "") + letter + sub[i];
  c.Reply({b});
}

void CmdDefinitionRead(StxCtx& c) {  // CDR: number, name, password, number, flag
  unsigned n = 0;
  if (!StxCashierNumber(c, n)) return;
  Cashiers& all = TheCashiers(c.S());
  Cashier* k = all.Find(n);
  if (!k) return c.Refuse(kStxFree);
  c.Reply({"A" + std::to_string(n), "B" + k->name, "C" + k->password, "D" + std::to_string(k->number),
           "E" + std::string((k->flags & kOpenShift) ? "1" : "0")});
}

void CmdDefinitionWrite(StxCtx& c) {  // CDW: name, password and number of cashier A
  unsigned n = 0;
  if (!StxCashierNumber(c, n)) return;
  auto d = c.Field('D').value_or("");
  // An absent or empty D means 0, unlike field A, which must be present.
  auto v = d.empty() ? std::optional<long long>(0)
                     : d.find_first_not_of("0123456789") != std::string::npos ? std::nullopt : ParseNumber(d);
  // The number must fit the single byte that 89h 26h sends. All checks come before Put, so a
  // refused command does not leave an empty cashier behind.
  if (!v || *v > 255) return c.Refuse(kStxRefusedField, {"D"});
  Cashiers& all = TheCashiers(c.S());
  Cashier& k = all.Put(n);
  // A field left out clears its value instead of keeping it. Lengths are not limited here; Padded
  // cuts the texts when a TervoESC sequence reads them.
  k.name = c.Field('B').value_or("");
  k.password = c.Field('C').value_or("");
  k.number = static_cast<unsigned>(*v);
  all.Save();
  c.Reply({});
}

void CmdDefinitionDelete(StxCtx& c) {  // CDD: cashier A deleted
  unsigned n = 0;
  if (!StxCashierNumber(c, n)) return;
  Cashiers& all = TheCashiers(c.S());
  // Erase tells whether the number was taken, so no separate lookup is needed and a free number
  // leaves the state unwritten.
  if (!all.Erase(n)) return c.Refuse(kStxFree);
  all.Save();
  c.Reply({});
}

// Field D as a kind number in the range.
bool StxKindNumber(StxCtx& c, unsigned& k) { return StxNumberField(c, 'D', KindMax(c.S()), k); }

void CmdKindRead(StxCtx& c) {  // CKR: the fields of kind D as the register keeps them
  unsigned k = 0;
  if (!StxKindNumber(c, k)) return;
  // This section is separate from the 89h records, so a kind written by 89h 27h does not show up
  // here, nor the other way round.
  auto m = KindLines(c.S(), "stx_cashier_kinds");
  std::string text = m.count(k) ? Unescape(m[k]) : "D" + std::to_string(k);
  c.Reply(SplitAt(text, static_cast<char>(kGs)));
}

void CmdKindWrite(StxCtx& c) {  // CKW: the fields of kind D kept as they came (empty ones dropped)
  unsigned k = 0;
  if (!StxKindNumber(c, k)) return;
  std::string text;
  // Starts at 1, so element 0 is not stored. Field D is, which lets CKR return it with the rest.
  // D3, an empty field and Bx are kept as D3 and Bx joined by one GS.
  for (std::size_t i = 1; i < c.Fields().size(); ++i)
    if (!c.Fields()[i].empty()) text += (text.empty() ? "" : std::string(1, static_cast<char>(kGs))) + c.Fields()[i];
  auto m = KindLines(c.S(), "stx_cashier_kinds");
  m[k] = Escape(text);
  SaveKindLines(c.S(), "stx_cashier_kinds", m);
  c.Reply({});
}

// ---- Receipt-buffer names.

std::map<unsigned long long, std::string> BufferNames(Session& s) {
  std::map<unsigned long long, std::string> m;
  // The section must exist, as the pointer is used unchecked. Both callers test FindLines first.
  for (const auto& l : *s.Fx().FindLines("buffer_names")) {
    std::size_t sp = l.find(' ');
    auto n = ParseNumber(l.substr(0, sp));
    if (n) m[static_cast<unsigned long long>(*n)] = sp == std::string::npos ? "" : Unescape(l.substr(sp + 1));
  }
  return m;
}

// Field L as a buffer the register has; a refusal naming L otherwise.
bool StxBuffer(StxCtx& c, const std::map<unsigned long long, std::string>& m, unsigned long long& l) {
  auto t = c.Field('L').value_or("");
  auto v = t.empty() || t.find_first_not_of("0123456789") != std::string::npos ? std::nullopt : ParseNumber(t);
  // Valid buffers are those listed in the section, not a range, so gaps between numbers are
  // refused. After success the caller may index the map without adding an entry.
  if (!v || !m.count(static_cast<unsigned long long>(*v))) {
    c.Refuse(kStxRefusedField, {"L"});
    return false;
  }
  l = static_cast<unsigned long long>(*v);
  return true;
}

void CmdBufferNameRead(StxCtx& c) {  // SNR: buffer L and its name M
  // Without its own section the command goes to the item buffer's handler if there is one. SNW has
  // no such fallback and refuses L.
  if (!c.S().Fx().FindLines("buffer_names")) {
    if (const StxEntry* e = FindItemBufferStx("SNR")) return e->run(c);
    return c.Refuse(kStxRefusedField, {"L"});
  }
  auto m = BufferNames(c.S());
  unsigned long long l = 0;
  if (!StxBuffer(c, m, l)) return;
  c.Reply({"L" + std::to_string(l), "M" + m[l]});
}

void CmdBufferNameWrite(StxCtx& c) {  // SNW: the name N of buffer L, whose name is M now
  if (!c.S().Fx().FindLines("buffer_names")) return c.Refuse(kStxRefusedField, {"L"});
  auto m = BufferNames(c.S());
  unsigned long long l = 0;
  if (!StxBuffer(c, m, l)) return;
  // The name changes only if the PC knows the present one. An absent M matches just an empty name.
  // L is checked first, so a wrong buffer is reported as L, not M.
  if (c.Field('M').value_or("") != m[l]) return c.Refuse(kStxRefusedField, {"M"});
  // An absent N empties the name; the buffer itself remains in the section.
  m[l] = c.Field('N').value_or("");
  auto& lines = c.S().Fx().Lines("buffer_names");
  lines.clear();
  for (const auto& [n, name] : m) lines.push_back(std::to_string(n) + " " + Escape(name));
  c.Reply({});
}

constexpr StxEntry kCashierStx[] = {
    {"CSI", "logged-in cashier information", CmdCashierInfo},
    {"CDR", "cashier definition", CmdDefinitionRead},
    {"CDW", "cashier definition written", CmdDefinitionWrite},
    {"CDD", "cashier definition deleted", CmdDefinitionDelete},
    {"CKR", "cashier kind", CmdKindRead},
    {"CKW", "cashier kind written", CmdKindWrite},
    {"SNR", "receipt buffer name", CmdBufferNameRead},
    {"SNW", "receipt buffer name written", CmdBufferNameWrite},
};

}  // namespace

// A null result means that the code is not handled here and the caller may look elsewhere. The
// entries are constant and live as long as the program, so the pointer can be kept.
const EscEntry* FindCashierEsc(std::uint8_t code) {
  for (const auto& e : kCashierEsc)
    if (e.code == code) return &e;
  return nullptr;
}

// The whole mnemonic must match exactly, including case.
const StxEntry* FindCashierStx(const std::string& mnemonic) {
  for (const auto& e : kCashierStx)
    if (mnemonic == e.mnemonic) return &e;
  return nullptr;
}

const Sub89Entry* FindCashierSub89(std::uint8_t sub) {
  for (const auto& e : kCashierSub89)
    if (e.sub == sub) return &e;
  return nullptr;
}

}  // namespace tsim
