// The register's payment forms.
#include "payforms.h"

#include <map>
#include <sstream>

namespace tsim {

namespace {

// Answers TervoESC and TervoSTX requests for payment forms from one shared store, the "payforms"
// section of the fixture. Each handler settles which form is meant, parses the section into a map
// with Forms, and after a change writes the whole map back with Save. The map is a copy, so a
// change not saved is lost.
constexpr std::uint8_t kStatusBeyond = 15;  // error 115 at the PC
constexpr int kStxRefusedField = 12;
constexpr std::size_t kNameLen = 13;

struct Form {
  std::map<char, std::string> v;  // 'n' the name, 'X', 'r', 's', 't', 'u'
};

// Forms splits a line at white space, so a space inside a value must not stay one: "KARTA A" is
// kept as KARTA\sA.
std::string Word(std::string_view v) {
  std::string out;
  for (char c : Escape(v)) out += c == ' ' ? std::string("\\s") : std::string(1, c);
  return out;
}

// Lines with the same number merge into one form, the later value of a letter winning. A line that
// does not start with a number from 0 to 255 is passed over.
std::map<unsigned, Form> Forms(Session& s) {
  std::map<unsigned, Form> m;
  if (const auto* lines = s.Fx().FindLines("payforms"))
    for (const auto& l : *lines) {
      std::istringstream in(l);
      std::string w;
      if (!(in >> w)) continue;
      auto n = ParseNumber(w);
      if (!n || *n < 0 || *n > 255) continue;
      Form& f = m[static_cast<unsigned>(*n)];
      while (in >> w) {
        std::size_t eq = w.find('=');
        // Only one-letter keys count: "n=KARTA" sets the name, while "ab=1" has its sign at index
        // 2 and is dropped.
        if (eq == 1) f.v[w[0]] = Unescape(w.substr(2));
      }
    }
  return m;
}

void Save(Session& s, const std::map<unsigned, Form>& m) {
  auto& lines = s.Fx().Lines("payforms");
  lines.clear();
  for (const auto& [n, f] : m) {
    std::string l = std::to_string(n);
    for (const auto& [k, v] : f.v) l += std::string(" ") + k + "=" + Word(v);
    lines.push_back(l);
  }
}

unsigned Count(Session& s) { return static_cast<unsigned>(s.Fx().Int("payform_count", 4)); }

// True from version 4 on, and for types 151, 152, 153, 156 and 157 whatever the version.
bool HungarianThird(Session& s) {
  const int t = s.Type();
  return s.Hungarian() && (s.Fx().Int("version", 0) >= 4 || (t >= 151 && t <= 157 && t != 154 && t != 155));
}

// An unknown form gives 13 spaces and a longer name is cut. The lookup adds an empty form to the
// map, which is why the map is not const; the callers do not save it.
Bytes Name(std::map<unsigned, Form>& m, unsigned n) {
  Bytes b(kNameLen, ' ');
  const std::string& t = m[n].v['n'];
  for (std::size_t i = 0; i < kNameLen && i < t.size(); ++i) b[i] = static_cast<std::uint8_t>(t[i]);
  return b;
}

// Sends 26 bytes on Hungarian registers and 39 on others, whatever payform_count says.
void SeqAllNames(EscCtx& c) {  // C9h: the names of the first forms after the ACK
  auto m = Forms(c.S());
  const unsigned count = c.S().Hungarian() ? 2 : 3;
  Bytes all;
  for (unsigned n = 1; n <= count; ++n) {
    Bytes b = Name(m, n);
    all.insert(all.end(), b.begin(), b.end());
  }
  c.Confirm(all);
}

// The form a D7h or C8h number means; false after a refusal.
bool FormOf(EscCtx& c, unsigned n, bool write, unsigned* form) {
  Session& s = c.S();
  if (s.Hungarian()) {
    if (!HungarianThird(s)) {
      c.Refuse();
      return false;
    }
    // The third form: read as 1, written as 0.
    if (!write && n == 1) return *form = 3, true;
    // Writing takes 0, 1 and 2 as forms 3, 1 and 2; higher numbers go on to the status below.
    if (write && n <= 2) return *form = n == 0 ? 3 : n, true;
    c.Answer(kStatusBeyond);
    return false;
  }
  if (n < 1 || n > Count(s)) {
    c.Answer(kStatusBeyond);
    return false;
  }
  *form = n;
  return true;
}

void SeqNameRead(EscCtx& c) {  // D7h: the name of form m
  if (!c.S().Hungarian() && c.S().Type() < 116) return c.Refuse();
  if (c.S().Hungarian() && !HungarianThird(c.S())) return c.Refuse();
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1, d)) return;
  unsigned f = 0;
  if (!FormOf(c, d[0], false, &f)) return;
  auto m = Forms(c.S());
  c.Answer(0, Name(m, f));
}

void SeqNameWrite(EscCtx& c) {  // C8h: the name of form m
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1 + kNameLen, d)) return;
  unsigned f = 0;
  // Registers without the third form are handled here, since FormOf would refuse them; their
  // number is the form itself.
  if (c.S().Hungarian() && !HungarianThird(c.S())) {
    if (d[0] < 1 || d[0] > 2) return c.Answer(kStatusBeyond);
    f = d[0];
  } else if (!FormOf(c, d[0], true, &f)) {
    return;
  }
  auto m = Forms(c.S());
  // Skips the form number and keeps all 13 bytes, padding included.
  m[f].v['n'] = std::string(d.begin() + 1, d.end());
  Save(c.S(), m);
  c.Answer(0);
}

constexpr EscEntry kPayFormsEsc[] = {
    {0xC9, "payment form names", SeqAllNames},
    {0xD7, "payment form name", SeqNameRead},
    {0xC8, "payment form name written", SeqNameWrite},
};

// Field M as a form of the register; a refusal naming M otherwise.
bool StxForm(StxCtx& c, unsigned& n) {
  auto t = c.Field('M').value_or("");
  // The digit test comes first, so a sign or a prefix is refused before ParseNumber sees it. A
  // missing M counts as empty and is refused too.
  auto v = t.empty() || t.find_first_not_of("0123456789") != std::string::npos ? std::nullopt : ParseNumber(t);
  if (!v || *v < 1 || *v > Count(c.S())) {
    c.Refuse(kStxRefusedField, {"M"});
    return false;
  }
  n = static_cast<unsigned>(*v);
  return true;
}

void CmdFormRead(StxCtx& c) {  // YPR: M, N and the further fields of the level
  unsigned n = 0;
  if (!StxForm(c, n)) return;
  auto m = Forms(c.S());
  Form& f = m[n];
  std::vector<std::string> out = {"M" + std::to_string(n), "N" + f.v['n']};
  const int level = static_cast<int>(c.S().Fx().Int("payform_level", 5));
  // Levels 1 and 2 send X, 3 and 4 add r and s, 5 and above add t and u; level 0 sends only M and
  // N.
  const char* letters = level >= 5 ? "Xrstu" : level >= 3 ? "Xrs" : level >= 1 ? "X" : "";
  for (const char* p = letters; *p; ++p) {
    auto it = f.v.find(*p);
    // A letter never stored still gets its field: X is 1, t is empty, the others are 0.
    std::string val = it != f.v.end() ? it->second : *p == 'X' ? "1" : *p == 't' ? "" : "0";
    out.push_back(std::string(1, *p) + val);
  }
  c.Reply(out);
}

void CmdFormWrite(StxCtx& c) {  // YPW: the name and the further fields that come
  unsigned n = 0;
  if (!StxForm(c, n)) return;
  auto m = Forms(c.S());
  Form& f = m[n];
  // A request without N empties the name, whereas the letters below keep their old value when
  // their field is absent.
  f.v['n'] = c.Field('N').value_or("");
  for (char k : std::string("Xrstu"))
    if (auto v = c.Field(k)) f.v[k] = *v;
  Save(c.S(), m);
  c.Reply({});
}

constexpr StxEntry kPayFormsStx[] = {
    {"YPR", "payment form", CmdFormRead},
    {"YPW", "payment form written", CmdFormWrite},
};

}  // namespace

// The pointer leads into a static table, so it stays valid for the whole run.
const EscEntry* FindPayFormsEsc(std::uint8_t code) {
  for (const auto& e : kPayFormsEsc)
    if (e.code == code) return &e;
  return nullptr;
}

const StxEntry* FindPayFormsStx(const std::string& mnemonic) {
  for (const auto& e : kPayFormsStx)
    if (mnemonic == e.mnemonic) return &e;
  return nullptr;
}

}  // namespace tsim
