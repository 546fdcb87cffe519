// The register's sales totals, daily reports, hourly reports, counters and
// report printing; the sections and keys are listed in reports.h.
#include "reports.h"

#include <map>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "sales.h"

namespace tsim {

namespace {

// Answers questions about sales totals, counters, hourly and daily reports from fixture sections,
// in two protocols. A table entry leads to a handler, which finds a numbered line through Entry,
// turns it into numbers with Numbers, and packs them as low-byte-first binary or as comma
// decimals. A line may instead hold "raw" text, which some text replies pass on as it stands and
// the binary totals treat as zero. Requests leave the sales data unchanged; only print requests
// write, to counters and a record in "reports_state".
constexpr const char* kState = "reports_state";

std::string Rs() { return std::string(1, static_cast<char>(kRs)); }
std::string Us() { return std::string(1, static_cast<char>(kUs)); }

// Writes the low n bytes of v, low byte first. A negative number cast to unsigned keeps its two's
// complement form, so -5 in five bytes is FB FF FF FF FF; higher bytes are dropped.
void Le(Bytes& out, unsigned long long v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::string> Words(std::string_view v) {
  std::vector<std::string> w;
  std::istringstream in{std::string(v)};
  std::string x;
  while (in >> x) w.push_back(x);
  return w;
}

// Where the lines of a section stand by their first number (the first line
// of a number wins); built again when the section has changed.
struct SectionIndex {
  // The address, the size and the two end lines are what Entry compares to tell whether the index
  // still fits. A new index has a null address, which matches no filled section, so the first
  // lookup builds it.
  const std::string* data = nullptr;
  std::size_t size = 0;
  std::string first, last;
  // Holds positions, not text, so a lookup reads the line's current content from the section.
  std::unordered_map<long long, std::size_t> at;
};

// The rest of the line of a section whose first word is the number.
std::optional<std::string> Entry(Session& s, const char* section, long long key) {
  // Kept between calls and shared by all sessions in the process, which is why the address of the
  // lines is part of the comparison.
  static std::map<std::string, SectionIndex> indexes;
  const auto* lines = s.Fx().FindLines(section);
  // Must come before the comparison below, since front() and back() need at least one line.
  if (!lines || lines->empty()) return std::nullopt;
  SectionIndex& ix = indexes[section];
  if (ix.data != lines->data() || ix.size != lines->size() || ix.first != lines->front() || ix.last != lines->back()) {
    ix = SectionIndex{lines->data(), lines->size(), lines->front(), lines->back(), {}};
    for (std::size_t i = 0; i < lines->size(); ++i) {
      const std::string& l = (*lines)[i];
      // emplace keeps an entry that is already there, which is what lets the first of two equal
      // numbers win. Lines that do not begin with a number are left out of the index.
      if (auto n = ParseNumber(std::string_view(l).substr(0, l.find(' ')))) ix.at.emplace(*n, i);
    }
  }
  auto it = ix.at.find(key);
  if (it == ix.at.end()) return std::nullopt;
  const std::string& l = (*lines)[it->second];
  const std::size_t sp = l.find(' ');
  // A line with nothing after its number gives an empty string, while nullopt means there is no
  // such line. Through Numbers the empty string becomes zeros.
  return sp == std::string::npos ? std::string() : l.substr(sp + 1);
}

// The highest number that begins a line of the section (0 for none).
long long Highest(Session& s, const char* section) {
  // Starts at 0, so a section with no numbered line and one whose highest number is 0 give the
  // same result.
  long long hi = 0;
  if (const auto* lines = s.Fx().FindLines(section))
    for (const auto& l : *lines)
      if (auto n = ParseNumber(std::string_view(l).substr(0, l.find(' '))); n && *n > hi) hi = *n;
  return hi;
}

// The result has exactly count elements, so callers may index it without checks. Missing or
// unreadable words become 0 and extra words are ignored.
std::vector<long long> Numbers(const std::string& rest, std::size_t count) {
  std::vector<long long> v(count, 0);
  auto w = Words(rest);
  for (std::size_t i = 0; i < count && i < w.size(); ++i) v[i] = ParseNumber(w[i]).value_or(0);
  return v;
}

// Leaves text untouched when the prefix is missing, so callers can go on with their own value.
bool Raw(const std::string& rest, std::string& text) {
  if (rest.rfind("raw ", 0) != 0) return false;
  text = Unescape(std::string_view(rest).substr(4));
  return true;
}

int Precision(Session& s) { return static_cast<int>(s.Fx().Int("price_precision", 2)); }

// A number of `decimals` implied decimals as the register writes it.
std::string Decimal(long long v, int decimals) {
  // The sign is set aside first so that the zeros go between it and the digits: -5 with two
  // decimals becomes "005", then "0,05", then "-0,05".
  const bool negative = v < 0;
  std::string t = std::to_string(negative ? -v : v);
  if (decimals > 0) {
    while (t.size() < static_cast<std::size_t>(decimals) + 1) t.insert(t.begin(), '0');
    t.insert(t.end() - decimals, ',');
  }
  return negative ? "-" + t : t;
}

unsigned MaxPlu(Session& s) { return static_cast<unsigned>(s.Fx().Int("max_plu", 4000)); }

long long Count(Session& s, const char* key, long long def) { return s.Fx().Int(key, def); }

long long FiscalRecords(Session& s, bool stx) {
  const char* section = stx ? "fiscal_memory_stx" : "fiscal_memory";
  const bool any = s.Fx().FindLines(section) && !s.Fx().FindLines(section)->empty();
  // An explicit "records" setting wins. Without it the count is the highest record number plus
  // one, so a highest number of 7 gives 8, gaps included; an absent or empty section gives 0.
  return Count(s, "records", any ? Highest(s, section) + 1 : 0);
}

long long GoodsHeld(Session& s) {
  const auto* g = s.Fx().FindLines("goods");
  return g ? static_cast<long long>(g->size()) : 0;
}

void CountPrint(Session& s, const char* key) {
  s.Fx().Set(key, std::to_string(s.Fx().Int(key, 0, kState) + 1), kState);
  s.Log().Note(std::string("report printed: ") + key);
}

// ---- TervoESC -------------------------------------------------------------------------

void SeqGoodsTotals(EscCtx& c) {  // CBh: totals of a PLU
  // The order is fixed by the exchange: confirm the code, take the two bytes of the number, then
  // answer. A failure in either of the first two steps ends the sequence without an answer.
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(2, d)) return;
  const unsigned plu = d[0] | (d[1] << 8u);
  if (plu == 0 || plu > MaxPlu(c.S())) {
    c.S().Log().Note("goods totals: PLU " + std::to_string(plu) + " beyond the range");
    return c.Answer(5);
  }
  std::string rest, raw;
  std::vector<long long> v(3, 0);
  // A PLU within the range but without a line is answered with zeros and status 0. A raw line is
  // treated the same way here, as its text has no binary form.
  if (auto e = Entry(c.S(), "totals", plu); e && !Raw(*e, raw)) v = Numbers(*e, 3);
  Bytes a;
  // Nine bytes follow the status: four for the first number, one for the second, four for the
  // third. CmdGoodsTotals uses the second as the decimals of the first.
  Le(a, static_cast<unsigned long long>(v[0]), 4);
  a.push_back(static_cast<std::uint8_t>(v[1]));
  Le(a, static_cast<unsigned long long>(v[2]), 4);
  c.Answer(0, a);
}

void SeqTaxRates(EscCtx& c) {  // 7Fh: seven amounts after the ACK
  Bytes a;
  for (int i = 1; i <= 7; ++i) {
    std::string raw;
    auto e = Entry(c.S(), "tax_rates", i);
    // Each rate fills its five bytes even when it has no line, so the seven amounts make 35 bytes
    // and keep their places.
    Le(a, e && !Raw(*e, raw) ? static_cast<unsigned long long>(Numbers(*e, 1)[0]) : 0, 5);
  }
  c.Confirm(a);
}

void SeqSeller(EscCtx& c) {  // 93h, 74h: seller n
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1, d)) return;
  const long long n = d[0];
  // The upper limit is the "sellers" setting or else the highest number in the section. A seller
  // within it who has no line is answered with zeros, not with status 108.
  if (n == 0 || n > Count(c.S(), "sellers", Highest(c.S(), "sellers"))) return c.Answer(108);
  std::vector<long long> v(3, 0);
  if (auto e = Entry(c.S(), "sellers", n)) v = Numbers(*e, 3);
  Bytes a;
  Le(a, static_cast<unsigned long long>(v[0]), 2);
  Le(a, static_cast<unsigned long long>(v[1]), 2);
  Le(a, static_cast<unsigned long long>(v[2]), 5);  // two's complement
  c.Answer(0, a);
}

struct CounterCode {
  std::uint8_t code;
  const char* key;
};
// Pairs each code with the setting that holds its counter. A code sent to SeqCounter without a row
// here would be answered with 0.
constexpr CounterCode kCounters[] = {{0x66, "receipts"}, {0xCA, "reports"}, {0xE4, "records"}, {0x79, "free_items"}};

void SeqCounter(EscCtx& c) {  // 66h, CAh, E4h, 79h: two bytes after the ACK
  auto& s = c.S();
  long long v = 0;
  for (const auto& k : kCounters) {
    if (k.code != c.Code()) continue;
    if (c.Code() == 0xE4) v = FiscalRecords(s, false);
    else if (c.Code() == 0x79) v = Count(s, k.key, static_cast<long long>(MaxPlu(s)) - GoodsHeld(s));
    else v = Count(s, k.key, 0);
  }
  Bytes b;
  Le(b, static_cast<unsigned long long>(v), 2);
  c.Confirm(b);
}

void SeqHourlyDate(EscCtx& c) {  // E0h, E2h: six date bytes after the ACK
  const char* key = c.Code() == 0xE2 ? "hourly_date" : "hourly_arch_date";
  Bytes b;
  for (const auto& w : Words(c.S().Fx().Get(key, "24 1 17 0 0 0")))
    b.push_back(static_cast<std::uint8_t>(ParseNumber(w).value_or(0)));
  // Brings the date to exactly six bytes: a shorter setting is filled with zeros and a longer one
  // is cut.
  b.resize(6, 0);
  c.Confirm(b);
}

void SeqHourlyPage(EscCtx& c) {  // E1h, E3h: page 0-3 of six hour records
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1, d)) return;
  // Limits the page so that the hours stay within 0 to 23.
  if (d[0] > 3) return c.Answer(108);
  const char* section = c.Code() == 0xE3 ? "hourly" : "hourly_arch";
  Bytes a;
  // Page 2 covers hours 12 to 17. Each hour takes 5 + 2 + 2 bytes, so a page is 54 bytes, and an
  // hour without a line is sent as zeros to keep the later ones in place.
  for (int h = 6 * d[0]; h < 6 * d[0] + 6; ++h) {
    std::vector<long long> v(3, 0);
    if (auto e = Entry(c.S(), section, h)) v = Numbers(*e, 3);
    Le(a, static_cast<unsigned long long>(v[0]), 5);
    Le(a, static_cast<unsigned long long>(v[1]), 2);
    Le(a, static_cast<unsigned long long>(v[2]), 2);
  }
  c.Answer(0, a);
}

void SeqPrint(EscCtx& c) {  // 25h, 8Fh: the report is printed
  // The print is counted before the result is sent, so a nonzero print_result still raises the
  // counter.
  CountPrint(c.S(), c.Code() == 0x25 ? "printed_daily" : "printed_report");
  c.Confirm({static_cast<std::uint8_t>(c.S().Fx().Int("print_result", 0))});
}

// Several codes share a handler that tells them apart through c.Code(). The date, page and print
// handlers test for one code and treat any other as the second kind, so a new row pointing at them
// needs a look at that test.
constexpr EscEntry kReportsEsc[] = {
    {0xCB, "goods totals", SeqGoodsTotals},
    {0x7F, "sales per tax rate", SeqTaxRates},
    {0x93, "seller turnover", SeqSeller},
    {0x74, "seller turnover (second form)", SeqSeller},
    {0x66, "receipt counter", SeqCounter},
    {0xCA, "report counter", SeqCounter},
    {0xE4, "fiscal records", SeqCounter},
    {0x79, "free goods slots", SeqCounter},
    {0xE0, "archived hourly report date", SeqHourlyDate},
    {0xE2, "current hourly report date", SeqHourlyDate},
    {0xE1, "archived hourly report page", SeqHourlyPage},
    {0xE3, "current hourly report page", SeqHourlyPage},
    {0x25, "print the daily report", SeqPrint},
    {0x8F, "print the periodic report", SeqPrint},
};

// ---- TervoSTX -------------------------------------------------------------------------

void CmdGoodsTotals(StxCtx& c) {  // SCR with B; without B the sales buffer's
  auto b = c.Field('B');
  // Relies on the sales table holding an "SCR" entry, as the pointer is used at once.
  if (!b) return FindSalesStx("SCR")->run(c);
  auto plu = ParseNumber(*b);
  // B must be plain decimal digits, from 1 to the PLU limit. An empty, signed or too large number
  // is refused with code 12 naming B.
  if (b->empty() || b->find_first_not_of("0123456789") != std::string::npos || !plu || *plu == 0 ||
      *plu > static_cast<long long>(MaxPlu(c.S())))
    return c.Refuse(12, {"B"});
  std::string raw;
  auto e = Entry(c.S(), "totals", *plu);
  // Raw text replaces the whole value of field C, so it must bring its own sub-fields and
  // separators.
  if (e && Raw(*e, raw)) return c.Reply({"C" + raw});
  std::vector<long long> v = e ? Numbers(*e, 3) : std::vector<long long>(3, 0);
  // The quantity carries its own number of decimals in the second value, while the amount uses the
  // register's price precision. Values "1500 3 2500" give "1,500" and, at precision 2, "25,00".
  c.Reply({"CA" + std::to_string(*plu) + Rs() + "B" + Decimal(v[0], static_cast<int>(v[1])) + Rs() + "C" +
           Decimal(v[2], Precision(c.S()))});
}

void CmdTaxRates(StxCtx& c) {  // STR: field K
  auto& s = c.S();
  std::string k;
  if (const auto* lines = s.Fx().FindLines("tax_rates")) {
    for (const auto& l : *lines)
      if (Raw(l, k)) return c.Reply({"K" + k});
    for (int i = 1; i <= 7; ++i) {
      auto e = Entry(s, "tax_rates", i);
      // A rate without a line is left out of the field when the section exists; the missing
      // section handled below gives all seven rates at zero.
      if (!e) continue;
      if (!k.empty()) k += Rs();
      k += std::string(1, static_cast<char>('A' + i - 1)) + Decimal(Numbers(*e, 1)[0], Precision(s));
    }
  } else {
    for (int i = 1; i <= 7; ++i) k += (i > 1 ? Rs() : "") + std::string(1, static_cast<char>('A' + i - 1)) +
                                      Decimal(0, Precision(s));
  }
  c.Reply({"K" + k});
}

// The parts of a daily report built from its number.
std::map<std::string, std::string> DefaultReport(Session& s, long long n) {
  std::map<std::string, std::string> p;
  int k = 0;
  for (const char* f : {"B", "C"})
    for (const char* sub : {"A", "B"})
      for (char e = 'A'; e <= 'G'; ++e) p[std::string(f) + "." + sub + "." + e] = Decimal(n * 1000 + k++, Precision(s));
  const char* rates[] = {"23,00", "8,00", "5,00", "0,00", "?", "=", "?"};
  for (int i = 0; i < 7; ++i) p[std::string("E.") + static_cast<char>('A' + i)] = rates[i];
  p["F.A"] = "2401171530";
  p["F.B"] = "2401172359";
  // D and F are amounts and the rest are counts. Report 5 gives G.A as "5", G.B as "6" and, at
  // precision 2, G.D as "5,03".
  for (char g = 'A'; g <= 'H'; ++g)
    p[std::string("G.") + g] = g == 'D' || g == 'F' ? Decimal(n * 100 + (g - 'A'), Precision(s))
                                                     : std::to_string(n + (g - 'A'));
  p["I"] = "Raport " + std::to_string(n);
  return p;
}

std::string ReportField(const std::map<std::string, std::string>& p, char f) {
  // Handles the letters B, C, E, F, G and I. Parts are fetched with at(), which throws on a
  // missing key; DefaultReport supplies them all and the overrides in CmdDailyReport remove none.
  const std::string F(1, f);
  std::string out = F;
  if (f == 'B' || f == 'C') {
    // B and C have two groups parted by kRs, each with seven amounts parted by kUs; the other
    // fields have one level or plain text.
    for (const char* sub : {"A", "B"}) {
      if (sub[0] == 'B') out += Rs();
      out += sub;
      for (char e = 'A'; e <= 'G'; ++e) {
        if (e != 'A') out += Us();
        out += std::string(1, e) + p.at(F + "." + sub + "." + e);
      }
    }
  } else if (f == 'I') {
    out += p.at("I");
  } else {
    // The last sub-field depends on the field: E runs to G, F to B, and G to H.
    const char last = f == 'E' ? 'G' : f == 'F' ? 'B' : 'H';
    for (char sub = 'A'; sub <= last; ++sub) {
      if (sub != 'A') out += Rs();
      out += std::string(1, sub) + p.at(F + "." + sub);
    }
  }
  return out;
}

void CmdDailyReport(StxCtx& c) {  // RDR A n
  auto& s = c.S();
  auto n = ParseNumber(c.Field('A').value_or(""));
  if (!n) return c.Refuse(12, {"A"});
  auto e = Entry(s, "daily_reports", *n);
  if (!e) return c.Refuse(static_cast<int>(s.Fx().Int("daily_missing_code", 20)));
  std::string raw;
  // Raw text is sent as one reply field, before any defaults are built.
  if (Raw(*e, raw)) return c.Reply({raw});
  auto parts = DefaultReport(s, *n);
  std::string drop, twice;
  // Each word of the line changes one part, as in "G.A=9 drop=E twice=I". Words are split at
  // spaces before the value is unescaped, so a space inside a value has to be written in escaped
  // form.
  for (const auto& w : Words(*e)) {
    std::size_t eq = w.find('=');
    if (eq == std::string::npos) continue;
    std::string key = w.substr(0, eq), value = Unescape(std::string_view(w).substr(eq + 1));
    if (key == "drop") drop += value;
    else if (key == "twice") twice += value;
    else parts[key] = value;
  }
  std::vector<std::string> fields;
  // The fields go out in this fixed order, whatever order the line used. A letter in both lists is
  // left out, because drop is tested first.
  for (char f : std::string("BCEFGI")) {
    if (drop.find(f) != std::string::npos) continue;
    fields.push_back(ReportField(parts, f));
    if (twice.find(f) != std::string::npos) fields.push_back(ReportField(parts, f));
  }
  c.Reply(fields);
}

void CmdRecordCount(StxCtx& c) {  // RLR: field B
  auto& s = c.S();
  // A "records" setting is sent as its text stands; only without it is the count worked out from
  // the section of this protocol.
  c.Reply({"B" + s.Fx().Get("records", std::to_string(FiscalRecords(s, true)))});
}

void CmdReceiptCounter(StxCtx& c) { c.Reply({"J" + c.S().Fx().Get("receipts", "0")}); }  // SER
void CmdReportCounter(StxCtx& c) { c.Reply({"A" + c.S().Fx().Get("reports", "0")}); }    // RNR

void CmdPrintReport(StxCtx& c) {  // RRP I J
  auto& s = c.S();
  const std::string i = c.Field('I').value_or(""), j = c.Field('J').value_or("");
  // Written before the tests below, so that refused requests are recorded too.
  s.Fx().Set("rrp_last", "I" + i + " J" + j, kState);
  // A code set in the profile is tested before field I, so it refuses valid and invalid requests
  // alike, and nothing is counted as printed.
  if (int code = static_cast<int>(s.Fx().Int("rrp_code", 0)); code != 0) return c.Refuse(code);
  if (i == "1") CountPrint(s, "printed_daily");
  else if (i == "2") CountPrint(s, "printed_report");
  else return c.Refuse(12, {"I"});
  c.Reply({});
}

constexpr StxEntry kReportsStx[] = {
    {"SCR", "goods totals (with B) or sales buffer page", CmdGoodsTotals},
    {"STR", "sales per tax rate", CmdTaxRates},
    {"RDR", "daily report", CmdDailyReport},
    {"RLR", "fiscal records", CmdRecordCount},
    {"SER", "receipt counter", CmdReceiptCounter},
    {"RNR", "report counter", CmdReportCounter},
    {"RRP", "print a report", CmdPrintReport},
};

}  // namespace

// A linear search that gives nullptr for an unlisted code; the result points into the static table
// and stays valid.
const EscEntry* FindReportsEsc(std::uint8_t code) {
  for (const auto& e : kReportsEsc)
    if (e.code == code) return &e;
  return nullptr;
}

const StxEntry* FindReportsStx(const std::string& mnemonic) {
  for (const auto& e : kReportsStx)
    if (mnemonic == e.mnemonic) return &e;
  return nullptr;
}

}  // namespace tsim
