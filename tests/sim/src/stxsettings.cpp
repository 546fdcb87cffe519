/*
 * Serves the table-walking, note, settings and invoice-counter commands of TervoSTX out of the
 * fixture, which holds the state that lasts between requests. FindStxSettingsStx hands out a
 * handler, which takes the request's fields, reads or rewrites a fixture section and replies once.
 * Tables are read as a chain: the PC sends the last entry it got and receives the next in sort
 * order, until an answer with an empty key ends the walk. Those reads share one sorted cache, so
 * table writes must go through StoreEntries, which drops it. Settings and counters bypass the
 * cache and are looked up directly by key.
 */
#include "stxsettings.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "discounts.h"
#include "fixture.h"
#include "wire.h"

namespace tsim {
namespace {

using Fields = std::vector<std::string>;  // "letter+value" each

const std::string kRsS(1, static_cast<char>(kRs));

// Tells a missing field (nullopt) from one sent without a value (an empty string); ListOf depends
// on that difference. With duplicate letters the first one counts.
std::optional<std::string> Of(const Fields& f, char letter) {
  for (const auto& x : f)
    if (!x.empty() && x[0] == letter) return x.substr(1);
  return std::nullopt;
}

// The request's fields (without the mnemonic).
Fields RequestFields(StxCtx& c) {
  Fields f(c.Fields().begin() + 1, c.Fields().end());
  return f;
}

// Reads go through here rather than straight to Reply so that the fixture's stx_twice can repeat a
// field: with "B", the fields A1, B2 go out as A1, B2, B2. The count n is taken before the loop,
// otherwise the appended copies would be copied again without end.
void Answer(StxCtx& c, Fields f) {
  const std::string twice = c.S().Fx().Get("stx_twice");
  if (!twice.empty())
    for (std::size_t i = 0, n = f.size(); i < n; ++i)
      if (f[i][0] == twice[0]) f.push_back(f[i]);
  c.Reply(f);
}

// A section of entries, one per line: escaped fields with TAB between.
std::vector<Fields> Entries(Session& s, const char* section) {
  std::vector<Fields> out;
  if (const auto* lines = s.Fx().FindLines(section))
    for (const auto& l : *lines) {
      Fields f;
      for (const auto& part : SplitAt(l, '\t'))
        if (!part.empty()) f.push_back(Unescape(part));
      if (!f.empty()) out.push_back(f);
    }
  return out;
}

// The entries of a section in the order of a read, kept between requests
// so that a walk over the table stays linear; a write drops them.
struct Sorted {
  const Session* session = nullptr;
  std::string section;
  std::vector<Fields> entries;
};
// There is one slot for the whole process, so reads that alternate between two sections load and
// sort again each time.
Sorted& Cache() {
  static Sorted c;
  return c;
}

// The key is session and section, not the comparator, so a section must be read with the same
// order everywhere. The returned reference points into the cache: the next call for another
// section, or a StoreEntries, changes what it refers to.
template <typename Less>
const std::vector<Fields>& SortedEntries(Session& s, const char* section, Less less) {
  Sorted& c = Cache();
  if (c.session != &s || c.section != section) {
    c.entries = Entries(s, section);
    std::sort(c.entries.begin(), c.entries.end(), less);
    c.session = &s;
    c.section = section;
  }
  return c.entries;
}

// The entries passed in must be the caller's own copy, as from Entries; a reference obtained from
// SortedEntries would be emptied by the reset on the first line.
void StoreEntries(Session& s, const char* section, const std::vector<Fields>& entries) {
  Cache() = Sorted{};
  auto& lines = s.Fx().Lines(section);
  lines.clear();
  for (const auto& f : entries) {
    std::string l;
    for (const auto& x : f) l += (l.empty() ? "" : "\t") + Escape(x);
    lines.push_back(l);
  }
}

// ---- Tables by name: serial devices and networks.

struct ByName {
  const char* section;
  char key;
  const char* letters;    // the fields kept, in answer order
  const char* answered;   // the fields a read answers
};
constexpr ByName kSerial{"stx_serial", 'j', "jklmnopqr", "jklmnopqr"};
// H is kept when a network is written, but a read leaves it out of the answer.
constexpr ByName kNetworks{"stx_networks", 'A', "ABCDEFGH", "ABCDEFG"};

std::string KeyOf(const Fields& f, char key) { return Of(f, key).value_or(""); }

// The name asked for need not exist: with A and C stored, a request after B gets C. An empty name
// sorts before all others and so starts the walk.
void NamedRead(StxCtx& c, const ByName& t) {
  const char key = t.key;
  const auto less = [key](const Fields& a, const Fields& b) { return KeyOf(a, key) < KeyOf(b, key); };
  const auto& entries = SortedEntries(c.S(), t.section, less);
  const std::string after = Of(RequestFields(c), t.key).value_or("");
  // With chain_repeat the search includes the name itself, so a request after an existing name
  // gets that same entry again and the chain does not advance. The first request, with no name,
  // still works normally.
  const bool repeat = c.S().Fx().Flag("chain_repeat", false) && !after.empty();
  const Fields probe{std::string(1, t.key) + after};
  const auto from = repeat ? std::lower_bound(entries.begin(), entries.end(), probe, less)
                           : std::upper_bound(entries.begin(), entries.end(), probe, less);
  for (auto it = from; it != entries.end(); ++it) {
    const Fields& e = *it;
    Fields out;
    for (const char* l = t.answered; *l; ++l)
      if (auto v = Of(e, *l)) out.push_back(*l + *v);
    return Answer(c, out);
  }
  // The bare key letter tells the PC that no entry follows.
  Answer(c, {std::string(1, t.key)});
}

// A write replaces the whole entry of that name, so fields the request omits are lost rather than
// kept from the old one. Deleting a name that is not there still answers with success.
void NamedWrite(StxCtx& c, const ByName& t, bool remove) {
  const Fields req = RequestFields(c);
  const std::string name = Of(req, t.key).value_or("");
  auto entries = Entries(c.S(), t.section);
  std::erase_if(entries, [&](const Fields& e) { return KeyOf(e, t.key) == name; });
  if (!remove) {
    Fields kept;
    for (const char* l = t.letters; *l; ++l)
      if (auto v = Of(req, *l)) kept.push_back(*l + *v);
    entries.push_back(kept);
  }
  StoreEntries(c.S(), t.section, entries);
  c.Reply({});
}

void CmdYQR(StxCtx& c) { NamedRead(c, kSerial); }
void CmdYQW(StxCtx& c) { NamedWrite(c, kSerial, false); }
void CmdYQD(StxCtx& c) { NamedWrite(c, kSerial, true); }
void CmdYWR(StxCtx& c) { NamedRead(c, kNetworks); }
void CmdYWW(StxCtx& c) { NamedWrite(c, kNetworks, false); }
void CmdYWD(StxCtx& c) { NamedWrite(c, kNetworks, true); }

// ---- Notes and shortcuts.

struct Notes {
  const char* section;
  char text, value;
};
constexpr Notes kNotes{"stx_notes", 'f', 'g'}, kShortcuts{"stx_shortcuts", 'h', 'i'};

// An h field selects the shortcuts even when it is empty, which is how a walk over them can begin;
// without one the request concerns the notes.
const Notes& ListOf(const Fields& req) { return Of(req, 'h') ? kShortcuts : kNotes; }

// (number, text, value) of an entry.
using NoteKey = std::tuple<long long, std::string, unsigned long long>;

// Only the low 32 bits count, so 4294967297 becomes 1. Missing, empty and unreadable values all
// become 0, which the answers and stored entries express by leaving the field out.
unsigned long long ValueOf(const std::optional<std::string>& v) {
  if (!v || v->empty()) return 0;
  auto n = ParseNumber(*v);
  return n ? static_cast<unsigned long long>(static_cast<std::uint32_t>(*n)) : 0;
}

// The number leads the key, so the entries of one number lie together in sort order. A missing or
// unreadable number becomes -1.
NoteKey KeyOfNote(const Fields& f, const Notes& l) {
  return {ParseNumber(Of(f, 'e').value_or("")).value_or(-1), Of(f, l.text).value_or(""), ValueOf(Of(f, l.value))};
}

void CmdYJR(StxCtx& c) {
  const Fields req = RequestFields(c);
  const Notes& l = ListOf(req);
  const auto less = [&l](const Fields& a, const Fields& b) { return KeyOfNote(a, l) < KeyOfNote(b, l); };
  const auto& entries = SortedEntries(c.S(), l.section, less);
  // The value is part of the position: after a stored (1, "abc", 5), a request with number 1 and
  // "abc" but no value sorts before that entry and gets it again.
  const NoteKey after = KeyOfNote(req, l);
  const bool repeat = c.S().Fx().Flag("chain_repeat", false) && !std::get<1>(after).empty();
  const auto from = repeat ? std::lower_bound(entries.begin(), entries.end(), req, less)
                           : std::upper_bound(entries.begin(), entries.end(), req, less);
  for (auto it = from; it != entries.end(); ++it) {
    const Fields& e = *it;
    const NoteKey k = KeyOfNote(e, l);
    // The walk stays within the requested number; the first entry of another number ends it.
    if (std::get<0>(k) != std::get<0>(after)) break;
    Fields out{"e" + Of(e, 'e').value_or(""), l.text + std::get<1>(k)};
    if (std::get<2>(k) != 0) out.push_back(l.value + std::to_string(std::get<2>(k)));
    return Answer(c, out);
  }
  Answer(c, {"e" + Of(req, 'e').value_or(""), std::string(1, l.text)});
}

// Number and text identify an entry, the value does not, so writing the same text with a new value
// replaces the old entry.
void NoteChange(StxCtx& c, bool remove) {
  const Fields req = RequestFields(c);
  const Notes& l = ListOf(req);
  const NoteKey k = KeyOfNote(req, l);
  auto entries = Entries(c.S(), l.section);
  std::erase_if(entries, [&](const Fields& e) {
    const NoteKey x = KeyOfNote(e, l);
    if (std::get<0>(x) != std::get<0>(k)) return false;
    // A deletion without text clears all entries of the number; a write without text replaces just
    // the entry whose text is empty.
    return (remove && std::get<1>(k).empty()) || std::get<1>(x) == std::get<1>(k);
  });
  if (!remove) {
    Fields kept{"e" + std::to_string(std::get<0>(k)), l.text + std::get<1>(k)};
    if (std::get<2>(k) != 0) kept.push_back(l.value + std::to_string(std::get<2>(k)));
    entries.push_back(kept);
  }
  StoreEntries(c.S(), l.section, entries);
  c.Reply({});
}

void CmdYJW(StxCtx& c) { NoteChange(c, false); }
void CmdYJD(StxCtx& c) { NoteChange(c, true); }

// ---- The settings store.

std::string Section(const std::string& mnemonic) { return "stx_setup_" + mnemonic.substr(0, 2); }

// A stored value wins over the fallbacks, which derive from general fixture keys. With nothing
// stored and price_precision at 2, YYR for D finds "F2" and answers "DF2".
std::optional<std::string> Stored(Session& s, const std::string& seq, const std::string& key) {
  if (auto v = s.Fx().Find(key, Section(seq))) return v;
  if (seq == "XH" && key == "w") return "A" + s.Fx().Get("codepage", "CP852");
  if (seq == "YY" && key == "D") return "F" + std::to_string(s.Fx().Int("price_precision", 2));
  return std::nullopt;
}

// FindStx asks this table before the discounts, so YAR and YAW arrive here first and their b
// fields have to be passed on. Null means the caller treats b as an ordinary setting.
const StxEntry* Rates(const std::string& mnemonic) {
  const StxEntry* e = FindDiscountsStx(mnemonic);
  return e;
}

// Only the first field of the request is answered; a request without fields is refused with code
// 7.
void SetupRead(StxCtx& c) {
  const std::string seq = c.Mnemonic().substr(0, 2);
  const Fields req = RequestFields(c);
  if (req.empty()) return c.Refuse(7);
  const char letter = req[0][0];
  if (seq == "YA" && letter == 'b')
    if (const StxEntry* r = Rates(c.Mnemonic())) return r->run(c);
  char answered = letter;
  // Only the letter in the answer changes, the value is still that of the letter asked for: a
  // request for B returns B's value labelled A.
  if (c.S().Fx().Flag("setup_relabel", false)) {
    if (letter == 'A') answered = 'a';
    if (letter == 'B') answered = 'A';
  }
  if (seq == "XH" && letter == 'z' && req[0].size() > 1) {
    // z A e RS s: element e, sub-letter s.
    const auto parts = SplitAt(req[0].substr(1), static_cast<char>(kRs));
    const std::string e = !parts.empty() && !parts[0].empty() ? parts[0].substr(1) : "";
    const std::string sub = parts.size() > 1 ? parts[1].substr(0, 1) : "";
    bool any = false;
    // For "A3" and "C", e is 3 and the keys tried are z3B to z3Z. If none is stored the element
    // does not exist and the answer is empty; if just z3C is missing, the answer names C with no
    // value.
    for (char s = 'B'; s <= 'Z'; ++s) any = any || Stored(c.S(), seq, "z" + e + s).has_value();
    if (!any) return c.Reply({});
    const auto v = Stored(c.S(), seq, "z" + e + sub);
    return Answer(c, {std::string(1, answered) + "A" + e + kRsS + sub + v.value_or("")});
  }
  const auto v = Stored(c.S(), seq, std::string(1, letter));
  if (!v) return c.Reply({});
  Answer(c, {std::string(1, answered) + *v});
}

void SetupWrite(StxCtx& c) {
  const std::string seq = c.Mnemonic().substr(0, 2);
  const Fields req = RequestFields(c);
  for (const auto& f : req) {
    if (f.empty()) continue;
    if (seq == "YA" && f[0] == 'b')
      if (const StxEntry* r = Rates(c.Mnemonic())) {
        r->run(c);
        continue;
      }
    if (seq == "XH" && f[0] == 'z' && f.size() > 2 && f[1] == 'A') {
      const auto parts = SplitAt(f.substr(1), static_cast<char>(kRs));
      const std::string e = parts[0].substr(1);
      // Part 0 is the element, the rest are its sub-fields: A3, Bfoo, C5 store z3B = foo and z3C =
      // 5. Sub-fields not sent keep their values.
      for (std::size_t i = 1; i < parts.size(); ++i)
        if (!parts[i].empty()) c.S().Fx().Set("z" + e + parts[i][0], parts[i].substr(1), Section(seq));
      continue;
    }
    c.S().Fx().Set(std::string(1, f[0]), f.substr(1), Section(seq));
  }
  // The discounts handler may have answered already while the loop went on storing the other
  // fields.
  if (!c.Answered()) c.Reply({});
}

// ---- Invoice counters.

constexpr const char* kInvoice = "stx_invoice";

void CmdICR(StxCtx& c) {
  auto& f = c.S().Fx();
  Answer(c, {"A" + f.Get("A", "1", kInvoice), "B" + f.Get("B", "1", kInvoice), "C" + f.Get("C", "000000", kInvoice),
             "D" + f.Get("D", "", kInvoice)});
}

// Counters absent from the request stay as they were.
void CmdICW(StxCtx& c) {
  for (char l : {'A', 'B', 'C', 'D'})
    if (auto v = c.Field(l)) c.S().Fx().Set(std::string(1, l), *v, kInvoice);
  c.Reply({});
}

// The settings handlers take the sequence from the mnemonic's first two letters, which also names
// the fixture section, so one pair serves XH, YY and YA.
constexpr StxEntry kStxSettings[] = {
    {"YQR", "serial device after a name", CmdYQR},   {"YQW", "serial device written", CmdYQW},
    {"YQD", "serial device deleted", CmdYQD},        {"YJR", "note or shortcut after an entry", CmdYJR},
    {"YJW", "note or shortcut written", CmdYJW},     {"YJD", "note or shortcut deleted", CmdYJD},
    {"YWR", "network after a name", CmdYWR},         {"YWW", "network written", CmdYWW},
    {"YWD", "network deleted", CmdYWD},              {"XHR", "settings sequence XH", SetupRead},
    {"YYR", "settings sequence YY", SetupRead},      {"YAR", "settings sequence YA", SetupRead},
    {"XHW", "settings sequence XH written", SetupWrite}, {"YYW", "settings sequence YY written", SetupWrite},
    {"YAW", "settings sequence YA written", SetupWrite}, {"ICR", "invoice counters", CmdICR},
    {"ICW", "invoice counters written", CmdICW},
};

}  // namespace

// Null lets FindStx go on to the tables it asks next.
const StxEntry* FindStxSettingsStx(const std::string& mnemonic) {
  for (const auto& e : kStxSettings)
    if (mnemonic == e.mnemonic) return &e;
  return nullptr;
}

}  // namespace tsim
