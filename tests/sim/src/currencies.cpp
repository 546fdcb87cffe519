// The register's currency table.
#include "currencies.h"

#include <map>
#include <sstream>

namespace tsim {

namespace {

// Serves one currency table through three byte layouts and two text commands. Each handler checks
// the generation or the entry number, then uses Entry to read and Put to write, and these parse
// the "currencies" section afresh on every call. Record and FromRecord translate between an entry
// and the bytes of the sequences, with the widths of rate and name given by the caller. The byte
// layouts have no place for the online text, so their writes carry it over from the stored entry.
constexpr std::uint8_t kStatusBeyond = 108;  // error 208 at the PC
constexpr std::uint8_t kStatusNoTable = 8;
constexpr int kStxRefusedField = 12;

// The value is the rate divided by ten to the power of decimals: rate 43215 with 4 decimals stands
// for 4,3215. The initial values are what an entry without a line shows.
struct Currency {
  unsigned long long rate = 0;  // the integer of the rate's digits
  unsigned decimals = 0;
  std::string name = "   ";
  std::string text;
};

std::string Word(std::string_view v) {
  std::string out;
  // Load splits a line at white space, so a space inside a name has to be written as \s to stay in
  // one word.
  for (char c : Escape(v)) out += c == ' ' ? std::string("\\s") : std::string(1, c);
  return out;
}

std::map<unsigned, Currency> Load(Session& s) {
  std::map<unsigned, Currency> m;
  const auto* lines = s.Fx().FindLines("currencies");
  if (!lines) return m;
  for (const auto& l : *lines) {
    std::istringstream in(l);
    std::string w;
    if (!(in >> w)) continue;
    auto n = ParseNumber(w);
    if (!n) continue;
    Currency c;
    while (in >> w) {
      std::size_t eq = w.find('=');
      if (eq == std::string::npos) continue;
      std::string key = w.substr(0, eq), val = Unescape(w.substr(eq + 1));
      // A value that does not parse as a number becomes 0 and the entry is kept.
      if (key == "rate") c.rate = static_cast<unsigned long long>(ParseNumber(val).value_or(0));
      else if (key == "dec") c.decimals = static_cast<unsigned>(ParseNumber(val).value_or(0));
      else if (key == "name") c.name = val;
      else if (key == "text") c.text = val;
    }
    // When a number has several lines, the last one replaces the earlier ones entirely.
    m[static_cast<unsigned>(*n)] = c;
  }
  return m;
}

void Save(Session& s, const std::map<unsigned, Currency>& m) {
  auto& lines = s.Fx().Lines("currencies");
  // The section is rebuilt from the map, which puts the entries in order of number; lines that
  // Load skipped are gone afterwards.
  lines.clear();
  for (const auto& [n, c] : m)
    lines.push_back(std::to_string(n) + " rate=" + std::to_string(c.rate) + " dec=" + std::to_string(c.decimals) +
                    " name=" + Word(c.name) + " text=" + Word(c.text));
}

unsigned Count(Session& s) { return static_cast<unsigned>(s.Fx().Int("currency_count", 4)); }

Currency Entry(Session& s, unsigned n) {
  auto m = Load(s);
  auto it = m.find(n);
  return it == m.end() ? Currency{} : it->second;
}

void Put(Session& s, unsigned n, const Currency& c) {
  // The whole table is loaded first because Save clears the section; saving one entry alone would
  // lose the others.
  auto m = Load(s);
  m[n] = c;
  Save(s, m);
}

std::string Generation(Session& s) {
  // This flag comes first and outweighs whatever the currencies key says.
  if (s.Fx().Flag("seq89_48", false)) return "89h";
  return s.Fx().Get("currencies", "");
}

// A read answer: the rate in `rateBytes`, the decimals, `letters` of the name.
Bytes Record(const Currency& c, int rateBytes, std::size_t letters) {
  Bytes b;
  // Low byte first: rate 43215 (A8CFh) in three bytes goes out as CFh A8h 00h.
  for (int i = 0; i < rateBytes; ++i) b.push_back(static_cast<std::uint8_t>(c.rate >> (8 * i)));
  b.push_back(static_cast<std::uint8_t>(c.decimals));
  // A name shorter than asked for is filled with spaces and a longer one is cut.
  for (std::size_t i = 0; i < letters; ++i) b.push_back(static_cast<std::uint8_t>(i < c.name.size() ? c.name[i] : ' '));
  return b;
}

Currency FromRecord(const Bytes& d, std::size_t at, int rateBytes, std::size_t letters) {
  Currency c;
  // The record begins at `at`, which lets a caller skip a leading entry number. The caller must
  // have made sure that rateBytes + 1 + letters bytes follow from there.
  for (int i = 0; i < rateBytes; ++i) c.rate |= static_cast<unsigned long long>(d[at + static_cast<std::size_t>(i)]) << (8 * i);
  c.decimals = d[at + static_cast<std::size_t>(rateBytes)];
  c.name.assign(d.begin() + static_cast<std::ptrdiff_t>(at) + rateBytes + 1,
                d.begin() + static_cast<std::ptrdiff_t>(at) + rateBytes + 1 + static_cast<std::ptrdiff_t>(letters));
  return c;
}

bool InTable(Session& s, unsigned n) { return n >= 1 && n <= Count(s); }

void Sub89Read(EscCtx& c) {  // 89h 30h: entry n (the N = 48 probe too)
  const std::string g = Generation(c.S());
  if (g != "89h") {
    c.Drain();
    return c.Answer(g.empty() ? kStatusNoTable : kStatusBeyond);
  }
  Bytes d;
  if (!c.Data(1, d)) return;
  if (!InTable(c.S(), d[0])) return c.Answer(kStatusBeyond);
  c.Answer(0, Record(Entry(c.S(), d[0]), 4, 3));
}

void Sub89Write(EscCtx& c) {  // 89h 2Fh: entry n written
  if (Generation(c.S()) != "89h") {
    c.Drain();
    return c.Answer(kStatusNoTable);
  }
  Bytes d;
  // Nine bytes: the entry number, four of rate, one of decimals and three of name.
  if (!c.Data(9, d)) return;
  if (!InTable(c.S(), d[0])) return c.Answer(kStatusBeyond);
  Currency cur = FromRecord(d, 1, 4, 3);
  cur.text = Entry(c.S(), d[0]).text;
  Put(c.S(), d[0], cur);
  c.Answer(0);
}

// 62h and 92h: [2n] reads entry n, [2n - 1, ...] writes it.
void SeqIndexed(EscCtx& c, std::size_t letters) {
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1, d)) return;
  // Maps both forms to the entry: 5 (write) and 6 (read) give 3. A zero byte gives entry 0, which
  // InTable turns down.
  const unsigned n = (d[0] + 1u) / 2;
  if (d[0] % 2 == 0) {
    if (!InTable(c.S(), n)) return c.Answer(kStatusBeyond);
    return c.Answer(0, Record(Entry(c.S(), n), 3, letters));
  }
  Bytes rec;
  // The record is taken before the entry number is judged, so its bytes are not left unread when
  // the status is sent.
  if (!c.Data(4 + letters, rec)) return;
  if (!InTable(c.S(), n)) return c.Answer(kStatusBeyond);
  Currency cur = FromRecord(rec, 0, 3, letters);
  cur.text = Entry(c.S(), n).text;
  Put(c.S(), n, cur);
  c.Answer(0);
}

void Seq62(EscCtx& c) {
  if (Generation(c.S()) != "62h") return c.Refuse();
  SeqIndexed(c, 3);
}

void Seq92(EscCtx& c) {
  const std::string g = Generation(c.S());
  // This code also works on a three-letter table. A write then stores a two-letter name, which 62h
  // reads back with a space at the end.
  if (g != "62h" && g != "92h") return c.Refuse();
  SeqIndexed(c, 2);
}

bool Online(Session& s) {
  static constexpr int kOnline[] = {179, 266, 267, 268, 271, 272, 276};
  // The type only sets the default; currency_online decides when the profile has it.
  bool def = false;
  for (int t : kOnline) def = def || s.Type() == t;
  return s.Fx().Flag("currency_online", def);
}

std::string RateText(const Currency& c) {
  std::string digits = std::to_string(c.rate);
  if (c.decimals == 0) return digits;
  // Zeros in front leave at least one digit before the comma: rate 5 with 2 decimals becomes "005"
  // and then "0,05".
  if (digits.size() < c.decimals + 1) digits.insert(0, c.decimals + 1 - digits.size(), '0');
  digits.insert(digits.size() - c.decimals, ",");
  return digits;
}

bool StxEntryNumber(StxCtx& c, unsigned& n) {
  const std::string o = c.Field('O').value_or("");
  // At most three digits, so the number fits its type. Anything else counts as 0 and is refused
  // below.
  const bool digits = !o.empty() && o.size() <= 3 && o.find_first_not_of("0123456789") == std::string::npos;
  const long long v = digits ? ParseNumber(o).value_or(0) : 0;
  if (!InTable(c.S(), static_cast<unsigned>(v)) || v < 1) {
    c.Refuse(kStxRefusedField, {"O"});
    return false;
  }
  n = static_cast<unsigned>(v);
  return true;
}

void CmdRead(StxCtx& c) {  // YCR: entry O
  unsigned n = 0;
  if (!StxEntryNumber(c, n)) return;
  const Currency cur = Entry(c.S(), n);
  std::vector<std::string> f = {"O" + std::to_string(n), "Q" + RateText(cur), "P" + cur.name};
  if (Online(c.S())) f.push_back("N" + cur.text);
  c.Reply(f);
}

void CmdWrite(StxCtx& c) {  // YCW: entry O := Q, P, N
  unsigned n = 0;
  if (!StxEntryNumber(c, n)) return;
  const std::string q = c.Field('Q').value_or("");
  const std::size_t sep = q.find_first_of(",.");
  std::string digits = q;
  // Only the first separator is removed; a second one stays among the digits and causes the
  // refusal.
  if (sep != std::string::npos) digits.erase(sep, 1);
  // Eighteen digits fit into unsigned long long, so stoull cannot throw for text that passes this
  // test.
  if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
    return c.Refuse(kStxRefusedField, {"Q"});
  const std::string p = c.Field('P').value_or("");
  if (p.size() > 3) return c.Refuse(kStxRefusedField, {"P"});
  Currency cur;
  cur.rate = std::stoull(digits);
  // The characters after the separator: "4,3215" has 6 with the separator at 1, so 4 decimals.
  cur.decimals = sep == std::string::npos ? 0 : static_cast<unsigned>(q.size() - sep - 1);
  cur.name = p;
  // The command replaces the whole entry: without field N the text becomes empty.
  cur.text = c.Field('N').value_or("");
  Put(c.S(), n, cur);
  c.Reply({});
}

constexpr EscEntry kCurrencyEsc[] = {
    {0x62, "currency (three letters)", Seq62},
    {0x92, "currency (two letters)", Seq92},
};

constexpr StxEntry kCurrencyStx[] = {
    {"YCR", "currency", CmdRead},
    {"YCW", "currency written", CmdWrite},
};

constexpr Sub89Entry kCurrencySub89[] = {
    {0x30, "currency", Sub89Read},
    {0x2F, "currency written", Sub89Write},
};

}  // namespace

const EscEntry* FindCurrencyEsc(std::uint8_t code) {
  for (const auto& e : kCurrencyEsc)
    if (e.code == code) return &e;
  return nullptr;
}

const StxEntry* FindCurrencyStx(const std::string& mnemonic) {
  for (const auto& e : kCurrencyStx)
    if (mnemonic == e.mnemonic) return &e;
  return nullptr;
}

const Sub89Entry* FindCurrencySub89(std::uint8_t sub) {
  for (const auto& e : kCurrencySub89)
    if (e.sub == sub) return &e;
  return nullptr;
}

}  // namespace tsim
