// The fiscal printer: see printer.h.
#include "printer.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace tsim {

namespace {

// Plays a fiscal printer in two protocols over one stored receipt. A handler found in either table
// decodes its request, changes the per-rate totals through shared helpers such as ItemLine,
// Discount and CloseReceipt, and answers. The totals and counters live as text in the "printer"
// state section, so the helpers load, change and save them instead of holding them in memory.
// Lines and discounts gather in "receipt", closing adds that to "day", and the daily report clears
// the day, which also lifts the block ReportNeeded puts on new tax rates.
constexpr const char* kState = "printer";
constexpr int kRates = 7;

using Totals = std::vector<long long>;

// Gives seven totals whatever is stored: the vector starts at zero and reading stops at the first
// word that is not a number, so a missing or short entry leaves the remaining rates at 0.
Totals Load(Session& s, const char* key) {
  Totals t(kRates, 0);
  std::istringstream in(s.Fx().Get(key, "", kState));
  for (auto& v : t)
    if (!(in >> v)) break;
  return t;
}

void Save(Session& s, const char* key, const Totals& t) {
  std::string v;
  for (auto x : t) v += (v.empty() ? "" : " ") + std::to_string(x);
  s.Fx().Set(key, v, kState);
}

long long Count(Session& s, const char* key) { return s.Fx().Int(key, 0, kState); }
void SetCount(Session& s, const char* key, long long v) { s.Fx().Set(key, std::to_string(v), kState); }

// The next value of a profile list; the last one repeats.
std::string Next(Session& s, const std::string& key, const std::string& def) {
  // The list comes from the profile while the position is kept in the state under the key plus
  // "_pos". With "00 04" the calls give 00, 04, 04 and so on.
  auto list = s.Fx().Find(key);
  if (!list) return def;
  std::istringstream in(*list);
  std::vector<std::string> v;
  std::string w;
  while (in >> w) v.push_back(w);
  if (v.empty()) return def;
  const std::string pos = key + "_pos";
  long long i = s.Fx().Int(pos, 0, kState);
  SetCount(s, pos.c_str(), i + 1);
  // The stored position keeps growing past the end of the list, so it is clamped to the last index
  // here; the empty list has been answered above, which keeps size() - 1 from going below 0.
  return v[static_cast<std::size_t>(std::min<long long>(i, static_cast<long long>(v.size()) - 1))];
}

// An entry that is not exactly one hex byte gives the default, yet still uses up its place in the
// list.
std::uint8_t NextHex(Session& s, const std::string& key, std::uint8_t def) {
  auto w = Next(s, key, "");
  if (w.empty()) return def;
  auto b = ParseHex(w);
  return b && b->size() == 1 ? (*b)[0] : def;
}

long long NextCode(Session& s, const std::string& key) { return ParseNumber(Next(s, key, "0")).value_or(0); }

// Unlike NextHex this reads a single setting and moves no position, so repeated questions get the
// same byte.
std::uint8_t HexByte(Session& s, const char* key, std::uint8_t def) {
  auto b = ParseHex(s.Fx().Get(key, ""));
  return b && b->size() == 1 ? (*b)[0] : def;
}

bool DayHasSales(Session& s) {
  for (auto v : Load(s, "day"))
    if (v != 0) return true;
  return false;
}

// Looks at the day's totals alone: an open receipt does not count until CloseReceipt has added it
// to the day.
bool ReportNeeded(Session& s) { return s.Fx().Flag("printer_report_needed", false) && DayHasSales(s); }

// A rate by the letter the printer got: A-G, 1-7 or the bytes 1-7.
int RateIndex(char c) {
  // The three spellings share the indexes 0 to 6, so 'C', '3' and the byte 3 all give 2. Any other
  // character falls to index 0, which keeps the result valid for Add.
  if (c >= 'A' && c <= 'G') return c - 'A';
  if (c >= '1' && c <= '7') return c - '1';
  if (c >= 1 && c <= 7) return c - 1;
  return 0;
}

// Reads n bytes, low byte first: D2h 04h gives 1234. The caller must have at + n bytes in hand;
// the handlers ensure it by asking Data for a fixed length first.
long long Le(const Bytes& d, std::size_t at, std::size_t n) {
  long long v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<long long>(d[at + i]) << (8 * i);
  return v;
}

// A rate's total is held at 0 from below, so a discount or storno larger than what the rate holds
// loses the excess: 300 with -500 gives 0, not -200. The order of additions therefore matters.
void Add(Totals& t, int rate, long long v) {
  t[static_cast<std::size_t>(rate)] += v;
  if (t[static_cast<std::size_t>(rate)] < 0) t[static_cast<std::size_t>(rate)] = 0;
}

long long Sum(const Totals& t) {
  long long s = 0;
  for (auto v : t) s += v;
  return s;
}

// The rate holding most of the receipt takes a subtotal discount whole.
int LargestRate(const Totals& t) {
  // The comparison is strict, so equal rates go to the lower index and an empty receipt gives rate
  // 0.
  int best = 0;
  for (int k = 1; k < kRates; ++k)
    if (t[static_cast<std::size_t>(k)] > t[static_cast<std::size_t>(best)]) best = k;
  return best;
}

// Seven totals of five bytes, low byte first, make the 35 bytes. A total of 1234 goes out as D2 04
// 00 00 00.
Bytes Counters35(const Totals& t) {
  Bytes b;
  for (auto v : t)
    for (int i = 0; i < 5; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<unsigned long long>(v) >> (8 * i)));
  return b;
}

// Clears the day but leaves the receipt, the tax rates and the cancelled counters as they are.
void DailyReport(Session& s) {
  Save(s, "day", Totals(kRates, 0));
  SetCount(s, "reports", Count(s, "reports") + 1);
  s.Log().Note("printer: daily report");
}

// The receipt is cleared once it is added to the day; left in place, its totals would be counted
// again with the next close. The "lines" counter is not reset here.
void CloseReceipt(Session& s) {
  Totals day = Load(s, "day"), rec = Load(s, "receipt");
  for (int k = 0; k < kRates; ++k) day[static_cast<std::size_t>(k)] += rec[static_cast<std::size_t>(k)];
  Save(s, "day", day);
  Save(s, "receipt", Totals(kRates, 0));
  s.Fx().Set("state", "closed", kState);
}

void CancelReceipt(Session& s) {
  // The sum must be taken before the totals are cleared below. What is counted is the net value
  // after discounts, and the day's totals stay untouched.
  const long long v = Sum(Load(s, "receipt"));
  SetCount(s, "cancelled_count", Count(s, "cancelled_count") + 1);
  SetCount(s, "cancelled_value", Count(s, "cancelled_value") + v);
  Save(s, "receipt", Totals(kRates, 0));
  s.Fx().Set("state", "closed", kState);
}

// A storno line takes its value off the rate but still raises "lines", the counter Seq50 compares
// with its limit.
void ItemLine(Session& s, bool storno, int rate, long long value) {
  Totals r = Load(s, "receipt");
  Add(r, rate, storno ? -value : value);
  Save(s, "receipt", r);
  SetCount(s, "lines", Count(s, "lines") + 1);
}

// The sign is settled by the caller: negative lowers the rate's total, positive raises it.
void Discount(Session& s, int rate, long long signedAmount) {
  Totals r = Load(s, "receipt");
  Add(r, rate, signedAmount);
  Save(s, "receipt", r);
}

// ---- TervoESC -------------------------------------------------------------------

void SeqStatusAfterAck(EscCtx& c, const char* key, std::uint8_t def) {
  // The list value is taken before Confirm runs, so it is used up whatever Confirm returns.
  c.Confirm({NextHex(c.S(), key, def)});
}

void SeqF5(EscCtx& c) {  // F5h: ACK and the printer's status
  // The report status comes before the profile list and leaves its position alone, so the list
  // resumes where it stood once the day is cleared.
  if (ReportNeeded(c.S())) return (void)c.Confirm({0x04});
  SeqStatusAfterAck(c, "printer_f5", 0x00);
}
void Seq54(EscCtx& c) { SeqStatusAfterAck(c, "printer_54", 0x80); }
void Seq55(EscCtx& c) { SeqStatusAfterAck(c, "printer_55", 0x00); }
void Seq2A(EscCtx& c) {
  c.S().Log().Note("printer: printout finished");
  c.Confirm();
}
void Seq25(EscCtx& c) {
  // The day is cleared only when Confirm succeeds; otherwise its totals remain for another try.
  if (c.Confirm()) DailyReport(c.S());
}
void Seq21(EscCtx& c) {
  if (c.Confirm()) c.S().Fx().Set("state", "open", kState);
}
void Seq23(EscCtx& c) {
  if (c.Confirm()) CancelReceipt(c.S());
}
// Confirms and changes nothing: the receipt is moved into the day by Seq07, when the amount
// arrives.
void Seq24(EscCtx& c) { c.Confirm(); }
void Seq4D(EscCtx& c) {  // an invoice: 20 bytes of text, answer status 0
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(20, d)) return;
  c.S().Fx().Set("invoice", std::string(d.begin(), d.end()), kState);
  c.S().Fx().Set("state", "open", kState);
  c.Answer(0);
}
void Seq07(EscCtx& c) {  // close with the amount (no confirmation)
  Bytes d;
  if (!c.Data(4, d)) return;
  // The amount sent is only recorded. The day grows by the totals gathered from the lines and
  // discounts, even if the two differ.
  c.S().Fx().Set("closed_amount", std::to_string(Le(d, 0, 4)), kState);
  CloseReceipt(c.S());
}
void Seq06(EscCtx& c) {  // an item line of 49 bytes
  Bytes d;
  if (!c.Data(49, d)) return;
  // Byte 0 is the sign, bytes 1 to 28 the name, byte 44 the rate and bytes 45 to 48 the value, low
  // byte first.
  ItemLine(c.S(), d[0] == '-', RateIndex(static_cast<char>(d[44])), Le(d, 45, 4));
  c.S().Fx().Set("last_name", std::string(d.begin() + 1, d.begin() + 29), kState);
  c.S().Fx().Set("last_line", HexOf(d), kState);
}
void Seq50(EscCtx& c) {  // the voiding status
  auto& s = c.S();
  long long after = s.Fx().Int("printer_void_after", 0);
  // A refused packaging line takes precedence over the line limit. Otherwise, with
  // printer_void_after 3, the third line and later ones give 56h; 0 switches the limit off.
  std::uint8_t st = s.Fx().Get("packaging_refused", "", kState) == "yes"
                        ? HexByte(s, "printer_50_after_17", 0x00)
                        : (after > 0 && Count(s, "lines") >= after ? 0x56 : 0x00);
  // The refusal is reported once: clearing it here makes the next 50h fall back to the line count.
  s.Fx().Set("packaging_refused", "no", kState);
  c.Confirm({st});
}
void Seq17(EscCtx& c) {  // a packaging line: one answer byte
  Bytes d;
  if (!c.Data(10, d)) return;
  auto& s = c.S();
  // 06h counts as acceptance. Any other byte leaves the packaging counter alone and sets the mark
  // that Seq50 reads and clears.
  std::uint8_t a = HexByte(s, "printer_17", 0x06);
  if (a == 0x06) {
    SetCount(s, "packaging", Count(s, "packaging") + 1);
    s.Fx().Set("last_packaging", HexOf(d), kState);
  } else {
    s.Fx().Set("packaging_refused", "yes", kState);
  }
  c.Answer(a);
}
void Seq1A(EscCtx& c) {  // a discount on a named line
  Bytes d;
  if (!c.Data(69, d)) return;
  const bool storno = d[0] == '-', discount = d[1] == 'R';
  const long long v = Le(d, 43, 4);
  // Storno turns the direction round: a discount of 200 gives -200 and its storno +200, while a
  // surcharge gives +200 and its storno -200.
  Discount(c.S(), RateIndex(static_cast<char>(d[42])), discount == storno ? v : -v);
  c.S().Fx().Set("last_discount", HexOf(d), kState);
}
void Seq18(EscCtx& c) {  // a discount on the last line
  Bytes d;
  if (!c.Data(5, d)) return;
  const long long v = Le(d, 1, 4);
  Totals r = Load(c.S(), "receipt");
  // The five bytes hold a sign and an amount but no rate, so the amount goes to the largest rate
  // of the receipt.
  Discount(c.S(), LargestRate(r), d[0] == '-' ? -v : v);
}
void Seq1C(EscCtx& c) {  // a percentage on the subtotal
  Bytes d;
  if (!c.Data(3, d)) return;
  Totals r = Load(c.S(), "receipt");
  const long long sum = Sum(r), pct = Le(d, 1, 2);
  // The amount of the percentage, half up, as the caller counts it.
  const long long amount = (sum * pct + 5000) / 10000;
  Discount(c.S(), LargestRate(r), d[0] == 'R' ? -amount : amount);
}
void Seq1D(EscCtx& c) {  // an amount on the subtotal
  Bytes d;
  if (!c.Data(6, d)) return;
  Totals r = Load(c.S(), "receipt");
  const bool storno = d[0] == '-', discount = d[1] == 'R';
  const long long v = Le(d, 2, 4);
  Discount(c.S(), LargestRate(r), discount == storno ? v : -v);
}
void Seq85(EscCtx& c) { c.Confirm(Counters35(Load(c.S(), "receipt"))); }
void SeqDA(EscCtx& c) { c.Confirm(Counters35(Load(c.S(), "day"))); }
void SeqF7(EscCtx& c) {  // cancelled receipts: count (2), value (4), one more byte
  auto& s = c.S();
  const long long n = Count(s, "cancelled_count"), v = Count(s, "cancelled_value");
  // Low byte first, with the count cut to 16 bits and the value to 32; higher bits are dropped.
  c.Confirm({static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(v),
             static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24),
             0});
}
void SeqD5(EscCtx& c) {  // the seven rates, two bytes each, high byte first
  // Tested before Confirm, so a refused request leaves the stored rates and the rates_set counter
  // unchanged.
  if (ReportNeeded(c.S())) {
    c.S().Log().Note("printer: rates refused, the day holds sales");
    c.Refuse();
    c.Drain();
    return;
  }
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(14, d)) return;
  Totals r(kRates, 0);
  // The byte order is the reverse of what Le reads: 08h FCh gives 2300.
  for (int k = 0; k < kRates; ++k) r[static_cast<std::size_t>(k)] = d[static_cast<std::size_t>(2 * k)] << 8 | d[static_cast<std::size_t>(2 * k + 1)];
  Save(c.S(), "rates", r);
  SetCount(c.S(), "rates_set", Count(c.S(), "rates_set") + 1);
}

// FindPrinterEsc hands out pointers into this table, which lives as long as the program, so
// callers need not copy an entry.
constexpr EscEntry kPrinterEsc[] = {
    {0xF5, "printer status", SeqF5},        {0x54, "printer status 54h", Seq54},
    {0x55, "printer status 55h", Seq55},    {0x2A, "end of printout", Seq2A},
    {0x25, "daily report", Seq25},          {0x21, "open receipt", Seq21},
    {0x23, "cancel receipt", Seq23},        {0x24, "close receipt", Seq24},
    {0x4D, "open invoice", Seq4D},          {0x07, "receipt amount", Seq07},
    {0x06, "item line", Seq06},             {0x50, "voiding status", Seq50},
    {0x17, "packaging line", Seq17},        {0x1A, "line discount", Seq1A},
    {0x18, "last-line discount", Seq18},    {0x1C, "subtotal percentage", Seq1C},
    {0x1D, "subtotal amount", Seq1D},       {0x85, "receipt totals", Seq85},
    {0xDA, "day's sales", SeqDA},           {0xF7, "cancelled receipts", SeqF7},
    {0xD5, "tax rates", SeqD5},
};

// ---- TervoSTX -------------------------------------------------------------------

// "12,34" (any number of decimals) as hundredths.
long long Hundredths(const std::string& t) {
  // Works on digits to avoid floating point. "12,3" gives 1230 and "1,239" gives 123, as decimals
  // after the second are cut, not rounded. Other characters are skipped and an empty text gives 0.
  long long whole = 0, frac = 0;
  int fd = 0;
  bool after = false, neg = false;
  for (char ch : t) {
    if (ch == '-') neg = true;
    else if (ch == ',' || ch == '.') after = true;
    else if (ch >= '0' && ch <= '9') {
      if (!after) whole = whole * 10 + (ch - '0');
      else if (fd < 2) {
        frac = frac * 10 + (ch - '0');
        ++fd;
      }
    }
  }
  // Fills up missing decimals, so that "5" and "5,00" both give 500.
  while (fd < 2) {
    frac *= 10;
    ++fd;
  }
  return (neg ? -1 : 1) * (whole * 100 + frac);
}

// The sub-field with this letter of a field's value (RS-separated).
std::optional<std::string> Sub(const std::string& field, char letter, char sep = static_cast<char>(kRs)) {
  // The first match wins. A letter with nothing after it gives an empty string, not nullopt, so
  // flags can be tested by presence alone. Nested values are split by calling this again with kUs.
  for (const auto& p : SplitAt(field, sep))
    if (!p.empty() && p[0] == letter) return p.substr(1);
  return std::nullopt;
}

std::string Amount(Session& s, long long hundredths) {
  const long long prec = s.Fx().Int("price_precision", 2);
  long long v = hundredths;
  // Only one of these two loops runs, moving from hundredths to the set precision: 1234 becomes
  // "12,340" at 3 and "12" at 0, where the rest is cut off.
  for (long long i = 2; i < prec; ++i) v *= 10;
  for (long long i = prec; i < 2; ++i) v /= 10;
  std::string digits = std::to_string(v);
  if (prec <= 0) return digits;
  while (static_cast<long long>(digits.size()) <= prec) digits.insert(0, "0");
  digits.insert(digits.size() - static_cast<std::size_t>(prec), ",");
  return digits;
}

void CmdRRP(StxCtx& c) {
  long long code = NextCode(c.S(), "printer_rrp");
  // A refusal leaves before DailyReport, so the day's totals and the report counter stay as they
  // were.
  if (code != 0) return c.Refuse(static_cast<int>(code));
  DailyReport(c.S());
  c.Reply({});
}
void CmdLPC(StxCtx& c) {
  // While a report is needed the profile list is not consulted and its position does not move.
  long long state = ReportNeeded(c.S()) ? 416 : NextCode(c.S(), "printer_lpc");
  c.Reply({"B" + std::to_string(state)});
}
void CmdLCP(StxCtx& c) {
  c.S().Log().Note("printer: printout finished");
  c.Reply({});
}
void CmdLOR(StxCtx& c) {
  c.S().Fx().Set("state", "open", kState);
  c.Reply({});
}
void CmdLOI(StxCtx& c) {
  c.S().Fx().Set("state", "open", kState);
  c.S().Fx().Set("invoice", c.Field('D').value_or(""), kState);
  c.Reply({});
}
void CmdLIT(StxCtx& c) {
  const std::string g = c.Field('G').value_or("");
  c.S().Fx().Set("last_line", g, kState);
  const std::string rate = Sub(g, 'B').value_or("A");
  // The presence of F marks a storno, whatever its value. A missing or empty B falls to rate A.
  ItemLine(c.S(), Sub(g, 'F').has_value(), RateIndex(rate.empty() ? 'A' : rate[0]), Hundredths(Sub(g, 'E').value_or("0")));
  if (auto i = Sub(g, 'I')) {
    const bool discount = Sub(*i, 'A', static_cast<char>(kUs)).value_or("1") == "1";
    long long v = 0;
    // When both an amount (B) and a percentage (C) are given, the percentage wins because it is
    // read second. It is taken from this line's own value E: 10,00 at 10,00 percent gives 100
    // hundredths.
    if (auto b = Sub(*i, 'B', static_cast<char>(kUs))) v = Hundredths(*b);
    if (auto p = Sub(*i, 'C', static_cast<char>(kUs)))
      v = (Hundredths(Sub(g, 'E').value_or("0")) * Hundredths(*p) + 5000) / 10000;
    // Must follow ItemLine: on a rate still at zero, Add would hold the discount at 0 and it would
    // be lost.
    Discount(c.S(), RateIndex(rate.empty() ? 'A' : rate[0]), discount ? -v : v);
  }
  c.Reply({});
}
void CmdLRP(StxCtx& c) {
  SetCount(c.S(), "packaging", Count(c.S(), "packaging") + 1);
  c.S().Fx().Set("last_packaging", c.Field('H').value_or(""), kState);
  c.Reply({});
}
void CmdLIS(StxCtx& c) {
  const std::string j = c.Field('J').value_or("");
  c.S().Fx().Set("last_discount", j, kState);
  // Sub strips the outer letter A, leaving the kUs-separated parts. "A1" and "B5,00" inside it
  // mean a discount of 500, taken from the rate in C or, without C, from the largest one.
  const std::string a = Sub(j, 'A').value_or("");
  const bool discount = Sub(a, 'A', static_cast<char>(kUs)).value_or("1") == "1";
  const bool storno = Sub(j, 'B').has_value();
  const long long v = Hundredths(Sub(a, 'B', static_cast<char>(kUs)).value_or("0"));
  const std::string rate = Sub(j, 'C').value_or("");
  Totals r = Load(c.S(), "receipt");
  Discount(c.S(), rate.empty() ? LargestRate(r) : RateIndex(rate[0]), discount == storno ? v : -v);
  c.Reply({});
}
void CmdLDS(StxCtx& c) {
  const std::string i = c.Field('I').value_or("");
  c.S().Fx().Set("last_subtotal", i, kState);
  const std::string a = Sub(i, 'A').value_or("");
  const bool discount = Sub(a, 'A', static_cast<char>(kUs)).value_or("1") == "1";
  const bool storno = Sub(i, 'B').has_value();
  Totals r = Load(c.S(), "receipt");
  long long v = 0;
  bool signedByFlag = true;
  if (auto b = Sub(a, 'B', static_cast<char>(kUs))) v = Hundredths(*b);
  if (auto p = Sub(a, 'C', static_cast<char>(kUs))) {
    // The base is the receipt's total before this discount. A percentage also overrides an amount
    // given beside it.
    v = (Sum(r) * Hundredths(*p) + 5000) / 10000;
    signedByFlag = false;
  }
  // For an amount the storno flag in B reverses the direction; for a percentage the flag plays no
  // part and the kind alone decides.
  const bool add = signedByFlag ? discount == storno : !discount;
  Discount(c.S(), LargestRate(r), add ? v : -v);
  c.Reply({});
}
void CmdLCL(StxCtx& c) {
  const std::string r = c.Field('R').value_or("");
  // The mere presence of B cancels the receipt, and then the amount in A is not read or recorded.
  if (Sub(r, 'B')) CancelReceipt(c.S());
  else {
    c.S().Fx().Set("closed_amount", std::to_string(Hundredths(Sub(r, 'A').value_or("0"))), kState);
    CloseReceipt(c.S());
  }
  c.Reply({});
}
void CmdFTW(StxCtx& c) {
  long long code = ReportNeeded(c.S()) ? 416 : NextCode(c.S(), "printer_ftw");
  if (code != 0) return c.Refuse(static_cast<int>(code));
  const std::string a = c.Field('A').value_or("");
  c.S().Fx().Set("rates_text", a, kState);
  Totals r(kRates, 0);
  for (int k = 0; k < kRates; ++k) {
    auto v = Sub(a, static_cast<char>('A' + k)).value_or("");
    // The marks "=" and "?" are stored as fixed numbers beside rates in hundredths, so "23,00"
    // gives 2300. A letter that is absent gives 0, which replaces the earlier rate.
    r[static_cast<std::size_t>(k)] = v == "=" ? 0x4000 : v == "?" ? 0x8000 : Hundredths(v);
  }
  Save(c.S(), "rates", r);
  SetCount(c.S(), "rates_set", Count(c.S(), "rates_set") + 1);
  c.Reply({});
}
void CmdSAR(StxCtx& c) {
  const std::string type = c.Field('C').value_or("");
  // Type "3" reads the open receipt; any other type, an empty one included, reads the day. The
  // type is echoed back as received.
  const Totals t = type == "3" ? Load(c.S(), "receipt") : Load(c.S(), "day");
  std::string elements;
  for (int k = 0; k < kRates; ++k) {
    if (k) elements += static_cast<char>(kUs);
    elements += static_cast<char>('A' + k) + Amount(c.S(), t[static_cast<std::size_t>(k)]);
  }
  // Field D nests two levels: sub-field A holds the seven amounts parted by kUs, and after kRs
  // sub-field E holds their sum.
  c.Reply({"C" + type, "DA" + elements + static_cast<char>(kRs) + "E" + Amount(c.S(), Sum(t))});
}
void CmdSQR(StxCtx& c) {
  const std::string type = c.Field('A').value_or("");
  // Only type "2" has a counter behind it; other types are answered with 0 instead of being
  // refused.
  c.Reply({"A" + type, "B" + std::to_string(type == "2" ? Count(c.S(), "cancelled_count") : 0)});
}

constexpr StxEntry kPrinterStx[] = {
    {"RRP", "daily report", CmdRRP},       {"LPC", "printer state", CmdLPC},
    {"LCP", "finish printout", CmdLCP},    {"LOR", "open receipt", CmdLOR},
    {"LOI", "open invoice", CmdLOI},       {"LIT", "item line", CmdLIT},
    {"LRP", "packaging line", CmdLRP},     {"LIS", "line discount", CmdLIS},
    {"LDS", "subtotal discount", CmdLDS},  {"LCL", "close receipt", CmdLCL},
    {"FTW", "tax rates", CmdFTW},          {"SAR", "amount counters", CmdSAR},
    {"SQR", "quantity counters", CmdSQR},
};

}  // namespace

bool IsPrinter(Session& s) { return s.Fx().Get("persona", "") == "printer"; }

// Gives nullptr for a code the printer does not handle, so the caller must test the result before
// use.
const EscEntry* FindPrinterEsc(std::uint8_t code) {
  for (const auto& e : kPrinterEsc)
    if (e.code == code) return &e;
  return nullptr;
}

const StxEntry* FindPrinterStx(const std::string& mnemonic) {
  for (const auto& e : kPrinterStx)
    if (mnemonic == e.mnemonic) return &e;
  return nullptr;
}

}  // namespace tsim
