// The register's sales buffers, handed out page by page.
//
//   [sales]          one record per line: PLU QUANTITY DECIMALS VALUE
//   7 1500 3 10000   (decimal numbers; the quantity in units of 10^-DECIMALS,
//   bad 8 2 0 300    the value in the smallest unit); "bad": a wrong check
//   raw A7\x1EB-1... byte in the A1h pages; "raw": over TervoSTX this text is
//                    the record's field (after its letter), skipped over
//                    TervoESC
//   [labels]         the label buffer (47h/48h): a fifth number per line
//   [returns]        returns of returnable packaging, like [sales]; a line
//                    "page" starts the next A5h page (else 16 a page)
//
// TervoESC: A2h/A3h (11-byte records, 5 a page), 47h/48h (13 bytes, 5),
// A1h 10h/90h (12 bytes with the XOR check byte, 5) and 11h/91h (14 a page),
// each page ended by FFh; the first request starts at the buffer's start, a
// next one goes on after the last page sent, and the buffer stays as it is
// until it is cleared.  A5h page p; beyond the last page status 108 (error
// 208).  A7h: the discount turnover, two amounts (three with markups) of 5
// bytes.  A8h 06h clears all buffers; 90h "CLR" clears the sales and
// returns, "CNT" the turnover, any other keyword NAK.
//
// TervoSTX: "SCR" (fields C) and "SRR" (fields D) give up to sales_page
// records an answer, each A (PLU), B (quantity), C (amount at price_precision
// decimals).  A = 1 sends the buffer from its first record not yet taken;
// A = 0 first takes the page sent last (it is gone from the register for
// good), then sends the next one.  A request left without any answer (the
// "silent" fault) takes nothing.  "SCD" with field H clears the sales and
// returns.
//
// Profile: sales_page N (5), markups yes|no, discount_turnover "A B [C]",
// a1_long yes|no (A1h 11h/91h answered, else status 108), clear_refusals N
// (the first N clearings are refused: confirmation 65h, error 201 at the PC;
// TervoSTX result code stx_clear_refusal, default 10), refuse_unread yes|no
// (A8h refused while the sales buffer has not been read to its end).
// State: [sales_state] with the cursors, "taken" and "sent" of both
// protocols, and the refusals given.
#include "sales.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

namespace tsim {

namespace {

constexpr const char* kState = "sales_state";

struct Record {
  bool bad = false;
  bool raw = false;
  std::string rawText;
  unsigned long long plu = 0, quantity = 0, decimals = 0, value = 0, fourth = 0;
};

struct Buffer {
  std::vector<Record> records;
  std::vector<std::size_t> pageStarts;  // [returns]: explicit pages
};

Buffer ParseLines(Session& s, const std::vector<std::string>* lines);

// The buffer of a section, parsed again only when its lines have changed
// (a long buffer is handed out page by page without reading it each time).
const Buffer& Parse(Session& s, const char* section) {
  struct Cached {
    const std::vector<std::string>* lines = nullptr;
    std::vector<std::string> copy;
    Buffer buffer;
  };
  static std::map<std::string, Cached> cache;
  const auto* lines = s.Fx().FindLines(section);
  Cached& c = cache[section];
  if (c.lines != lines || !lines || c.copy != *lines) {
    c.lines = lines;
    c.copy = lines ? *lines : std::vector<std::string>{};
    c.buffer = ParseLines(s, lines);
  }
  return c.buffer;
}

Buffer ParseLines(Session& s, const std::vector<std::string>* lines) {
  Buffer b;
  b.pageStarts.push_back(0);
  if (!lines) return b;
  for (const auto& l : *lines) {
    std::string_view v(l);
    if (v == "page") {
      b.pageStarts.push_back(b.records.size());
      continue;
    }
    Record r;
    if (v.rfind("raw ", 0) == 0) {
      r.raw = true;
      r.rawText = Unescape(v.substr(4));
      b.records.push_back(r);
      continue;
    }
    if (v.rfind("bad ", 0) == 0) {
      r.bad = true;
      v.remove_prefix(4);
    }
    std::istringstream in{std::string(v)};
    if (!(in >> r.plu >> r.quantity >> r.decimals >> r.value)) {
      s.Log().Note("sales buffer: line not taken: " + l);
      continue;
    }
    in >> r.fourth;
    b.records.push_back(r);
  }
  return b;
}

long long StateInt(Session& s, const std::string& key) { return s.Fx().Int(key, 0, kState); }
void SetState(Session& s, const std::string& key, long long v) { s.Fx().Set(key, std::to_string(v), kState); }

void Le(Bytes& out, unsigned long long v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A record in the TervoESC layout: PLU high byte first, quantity, decimals,
// value, then the label's number or the check byte.
Bytes EscRecord(const Record& r, bool label, bool check) {
  Bytes b{static_cast<std::uint8_t>(r.plu >> 8), static_cast<std::uint8_t>(r.plu)};
  Le(b, r.quantity, 4);
  b.push_back(static_cast<std::uint8_t>(r.decimals));
  Le(b, r.value, 4);
  if (label) Le(b, r.fourth, 2);
  if (check) {
    std::uint8_t x = 0;
    for (auto v : b) x ^= v;
    b.push_back(r.bad ? static_cast<std::uint8_t>(x ^ 0xFF) : x);
  }
  return b;
}

// The TervoESC buffers paged by a cursor.
struct EscBuffer {
  const char* name;  // for the notes
  const char* section;
  const char* cursor;  // key of the state
  std::size_t perPage;
  bool label;
  bool check;
};

Bytes EscPage(Session& s, const EscBuffer& e, bool first) {
  const Buffer& b = Parse(s, e.section);
  std::vector<const Record*> recs;
  for (const auto& r : b.records)
    if (!r.raw) recs.push_back(&r);
  const std::string cur = std::string(e.cursor) + "_cursor", sent = std::string(e.cursor) + "_sent";
  long long from = first ? 0 : StateInt(s, cur) + StateInt(s, sent);
  if (from > static_cast<long long>(recs.size())) from = static_cast<long long>(recs.size());
  Bytes out;
  std::size_t n = 0;
  for (; n < e.perPage && from + static_cast<long long>(n) < static_cast<long long>(recs.size()); ++n) {
    Bytes r = EscRecord(*recs[static_cast<std::size_t>(from) + n], e.label, e.check);
    out.insert(out.end(), r.begin(), r.end());
  }
  out.push_back(0xFF);
  SetState(s, cur, from);
  SetState(s, sent, static_cast<long long>(n));
  if (n < e.perPage && std::string(e.section) == "sales") SetState(s, "read_to_end", 1);
  s.Log().Note(std::string("sales buffer: ") + e.name + (first ? " first" : " next") + ", records " +
               std::to_string(from) + "+" + std::to_string(n) + " of " + std::to_string(recs.size()));
  return out;
}

constexpr EscBuffer kEscSales{"A2h/A3h", "sales", "esc", 5, false, false};
constexpr EscBuffer kEscLabels{"47h/48h", "labels", "labels", 5, true, false};
constexpr EscBuffer kEscSalesA1Short{"A1h 10h/90h", "sales", "esc", 5, false, true};
constexpr EscBuffer kEscSalesA1Long{"A1h 11h/91h", "sales", "esc", 14, false, true};

void SeqSalesPage(EscCtx& c) {  // A2h/A3h, 47h/48h: the page in the confirmation
  const bool first = c.Code() == 0xA2 || c.Code() == 0x47;
  const EscBuffer& e = (c.Code() == 0x47 || c.Code() == 0x48) ? kEscLabels : kEscSales;
  c.Confirm(EscPage(c.S(), e, first));
}

void SeqReturnsPage(EscCtx& c) {  // A5h page p
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1, d)) return;
  const Buffer& b = Parse(c.S(), "returns");
  std::vector<std::size_t> starts = b.pageStarts;
  if (starts.size() == 1)
    for (std::size_t k = 16; k < b.records.size(); k += 16) starts.push_back(k);
  const std::size_t p = d[0];
  if (p >= starts.size()) {
    c.S().Log().Note("sales buffer: returns page " + std::to_string(p) + " beyond the last");
    return c.Answer(108);  // error 208 at the PC
  }
  const std::size_t end = p + 1 < starts.size() ? starts[p + 1] : b.records.size();
  Bytes out;
  std::size_t n = 0;
  for (std::size_t k = starts[p]; k < end && n < 16; ++k) {
    if (b.records[k].raw) continue;
    Bytes r = EscRecord(b.records[k], false, false);
    out.insert(out.end(), r.begin(), r.end());
    ++n;
  }
  out.push_back(0xFF);
  c.S().Log().Note("sales buffer: returns page " + std::to_string(p) + ", records " + std::to_string(n));
  c.Answer(0, out);
}

std::vector<unsigned long long> Turnover(Session& s) {
  std::istringstream in(s.Fx().Get("discount_turnover", "0 0 0"));
  std::vector<unsigned long long> v;
  unsigned long long x = 0;
  while (in >> x) v.push_back(x);
  v.resize(3, 0);
  return v;
}

void SeqDiscountTurnover(EscCtx& c) {  // A7h: the amounts after the ACK
  const bool markups = c.S().Fx().Flag("markups", false);
  const auto v = Turnover(c.S());
  Bytes out;
  for (int i = 0; i < (markups ? 3 : 2); ++i) Le(out, v[static_cast<std::size_t>(i)], 5);
  c.Confirm(out);
}

// The clearings left to refuse by the profile.
bool RefuseClearing(Session& s) {
  const long long given = StateInt(s, "clear_refused");
  if (given < s.Fx().Int("clear_refusals", 0)) {
    SetState(s, "clear_refused", given + 1);
    s.Log().Note("sales buffer: clearing refused (" + std::to_string(given + 1) + ")");
    return true;
  }
  return false;
}

void ClearBuffers(Session& s, bool sales, bool turnover, const char* why) {
  if (sales) {
    s.Fx().Lines("sales").clear();
    s.Fx().Lines("returns").clear();
    for (const char* k :
         {"esc_cursor", "esc_sent", "stx_taken", "stx_sent", "stx_ret_taken", "stx_ret_sent", "read_to_end"})
      SetState(s, k, 0);
  }
  if (turnover) s.Fx().Set("discount_turnover", "0 0 0");
  s.Log().Note(std::string("sales buffer: cleared by ") + why);
}

void SeqClearAll(EscCtx& c) {  // A8h 06h
  auto& s = c.S();
  const bool unread = s.Fx().Flag("refuse_unread", false) && StateInt(s, "read_to_end") == 0 &&
                      s.Fx().FindLines("sales") && !s.Fx().FindLines("sales")->empty();
  if (RefuseClearing(s) || unread) {
    if (unread) s.Log().Note("sales buffer: clearing refused, not read to its end");
    c.Refuse(0x65);
    c.Drain();
    return;
  }
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1, d)) return;
  if (d[0] != 0x06) {
    s.Log().Note("sales buffer: A8h with " + HexOf(d));
    if (s.Hungarian()) c.Answer(1);
    return;
  }
  ClearBuffers(s, true, true, "A8h");
  if (s.Hungarian()) c.Answer(0);
}

void SeqClearByKeyword(EscCtx& c) {  // 90h with three letters
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(3, d)) return;
  const std::string word(d.begin(), d.end());
  if (word == "CLR") {
    if (RefuseClearing(c.S())) return c.Answer(1);
    ClearBuffers(c.S(), true, false, "90h CLR");
    return c.Answer(0);
  }
  if (word == "CNT") {
    ClearBuffers(c.S(), false, true, "90h CNT");
    return c.Answer(0);
  }
  c.S().Log().Note("sales buffer: 90h with unknown keyword " + HexOf(d));
  c.Refuse();
}

constexpr EscEntry kSalesEsc[] = {
    {0xA2, "sales buffer, first page", SeqSalesPage}, {0xA3, "sales buffer, next page", SeqSalesPage},
    {0x47, "label buffer, first page", SeqSalesPage}, {0x48, "label buffer, next page", SeqSalesPage},
    {0xA5, "returns page", SeqReturnsPage},           {0xA7, "discount turnover", SeqDiscountTurnover},
    {0xA8, "clear all sales buffers", SeqClearAll},   {0x90, "clear by keyword", SeqClearByKeyword},
};

// ---- TervoSTX ------------------------------------------------------------------

std::string Rs() { return std::string(1, static_cast<char>(kRs)); }

std::string Decimal(unsigned long long v, unsigned long long decimals) {
  std::string t = std::to_string(v);
  if (decimals == 0) return t;
  while (t.size() < decimals + 1) t.insert(t.begin(), '0');
  t.insert(t.end() - static_cast<std::ptrdiff_t>(decimals), '.');
  return t;
}

struct StxBuffer {
  const char* mnemonic;
  const char* section;
  char letter;
  const char* taken;
  const char* sent;
};
constexpr StxBuffer kStxBuffers[] = {
    {"SCR", "sales", 'C', "stx_taken", "stx_sent"},
    {"SRR", "returns", 'D', "stx_ret_taken", "stx_ret_sent"},
};

void CmdSalesPage(StxCtx& c) {  // SCR, SRR
  const StxBuffer* b = nullptr;
  for (const auto& e : kStxBuffers)
    if (c.Mnemonic() == e.mnemonic) b = &e;
  auto& s = c.S();
  const Buffer& buf = Parse(s, b->section);
  const long long total = static_cast<long long>(buf.records.size());
  const bool first = c.Field('A').value_or("") == "1";
  long long taken = StateInt(s, b->taken);
  const long long sent = StateInt(s, b->sent);
  // A dead device takes nothing: the request never reached its buffer.
  const bool dead = s.HasFault("silent");
  if (!first && !dead) taken += sent;
  if (taken > total) taken = total;
  const long long perPage = s.Fx().Int("sales_page", 5);
  const int precision = static_cast<int>(s.Fx().Int("price_precision", 2));
  std::vector<std::string> fields;
  long long n = 0;
  for (; n < perPage && taken + n < total; ++n) {
    const Record& r = buf.records[static_cast<std::size_t>(taken + n)];
    if (r.raw) {
      fields.push_back(std::string(1, b->letter) + r.rawText);
      continue;
    }
    fields.push_back(std::string(1, b->letter) + "A" + std::to_string(r.plu) + Rs() + "B" +
                     Decimal(r.quantity, r.decimals) + Rs() + "C" +
                     Decimal(r.value, static_cast<unsigned long long>(precision)));
  }
  if (!dead) {
    SetState(s, b->taken, taken);
    SetState(s, b->sent, n);
  }
  s.Log().Note(std::string("sales buffer: ") + b->mnemonic + (first ? " first" : " next") + ", taken " +
               std::to_string(taken) + ", sent " + std::to_string(taken) + "+" + std::to_string(n) + " of " +
               std::to_string(total) + (dead ? " (no answer: nothing taken)" : ""));
  c.Reply(fields);
}

void CmdClear(StxCtx& c) {  // SCD
  if (!c.Field('H')) return c.Refuse(2, {"H"});
  if (RefuseClearing(c.S())) return c.Refuse(static_cast<int>(c.S().Fx().Int("stx_clear_refusal", 10)));
  ClearBuffers(c.S(), true, false, "SCD");
  c.Reply({});
}

constexpr StxEntry kSalesStx[] = {
    {"SCR", "sales buffer page", CmdSalesPage},
    {"SRR", "returns buffer page", CmdSalesPage},
    {"SCD", "clear the sales buffers", CmdClear},
};

}  // namespace

bool SalesPageA1(EscCtx& c, std::uint8_t dataByte) {
  const std::uint8_t sub = dataByte & 0x7F;
  if (sub != 0x10 && sub != 0x11) return false;
  const bool first = (dataByte & 0x80) == 0;
  if (sub == 0x11 && !c.S().Fx().Flag("a1_long", true)) {
    c.S().Log().Note("sales buffer: A1h 11h not known");
    c.Answer(108);  // error 208 at the PC
    return true;
  }
  c.Answer(0, EscPage(c.S(), sub == 0x10 ? kEscSalesA1Short : kEscSalesA1Long, first));
  return true;
}

const EscEntry* FindSalesEsc(std::uint8_t code) {
  for (const auto& e : kSalesEsc)
    if (e.code == code) return &e;
  return nullptr;
}

const StxEntry* FindSalesStx(const std::string& mnemonic) {
  for (const auto& e : kSalesStx)
    if (mnemonic == e.mnemonic) return &e;
  return nullptr;
}

}  // namespace tsim
