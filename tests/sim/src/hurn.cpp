// The Hurn register and its special keyboard: see hurn.h.
#include "hurn.h"

#include <string>

namespace tsim {

namespace {

// Press keeps the register's position, pending digits and user lines in this state section, and
// SeqUserLine reads the lines back from it, so the keys sent with F9h decide what 9Dh answers.
constexpr const char* kState = "hurn";

struct Key {
  std::uint8_t code;
  char key;
};
constexpr Key kKeys[] = {{0x4D, 0x01}, {0x16, 0x0D}, {0x15, 0x1B}, {0x0E, '0'}, {0x0C, '1'}, {0x14, '2'}, {0x0D, '3'},
                         {0x12, '4'},  {0x0B, '5'},  {0x13, '6'},  {0x09, '7'}, {0x11, '8'}, {0x0A, '9'}};

// Only the first byte of the profile value counts; an empty or unreadable one gives def.
std::uint8_t HexByte(Session& s, const char* key, std::uint8_t def) {
  auto b = ParseHex(s.Fx().Get(key, ""));
  return b && !b->empty() ? (*b)[0] : def;
}

// Where the keys have brought the register (kept in the state).
void Press(Session& s, char key) {
  auto& f = s.Fx();
  std::string at = f.Get("at", "", kState);
  std::string digits = f.Get("digits", "", kState);
  f.Set("keys", std::to_string(f.Int("keys", 0, kState) + 1), kState);
  if (key == 0x1B) {
    // The leading "0" lets a bare "esc" parse as zero. Any position that does not begin with
    // "esc", "top" included, restarts the count at esc1.
    const long long esc = (at.rfind("esc", 0) == 0 ? std::stoll("0" + at.substr(3)) : 0) + 1;
    at = esc >= 10 ? "top" : "esc" + std::to_string(esc);
  } else if (at == "top" && key == 0x01) {
    at = "menu";
  } else if (at == "menu" && key == '7') {
    at = "menu7";
  } else if (at == "menu7" && key == 0x0D) {
    at = "editor";
  } else if (at == "editor" && key >= '0' && key <= '9') {
    at = std::string("line") + key;
  } else if (at.size() == 5 && at.rfind("line", 0) == 0 && key == '1') {
    at += "+";
  } else if (at.size() == 6 && at.back() == '+' && key == 0x0D) {
    // The line digit moves from index 4 of "line3+" to index 6 of "typing3", where the typing
    // branches look for it.
    at = std::string("typing") + at[4];
    f.Set("line." + std::string(1, at[6]), "", kState);
    digits.clear();
  } else if (at.rfind("typing", 0) == 0 && key >= '0' && key <= '9') {
    digits += key;
  } else if (at.rfind("typing", 0) == 0 && key == 0x0D) {
    const std::string line = "line." + std::string(1, at[6]);
    // The CR ends a character, whatever the number of digits: "065" appends 'A', "300" wraps to
    // 44, and no digits append a zero byte.
    const int code = digits.empty() ? 0 : std::stoi(digits) % 256;
    f.Set(line, f.Get(line, "", kState) + static_cast<char>(code), kState);
    digits.clear();
  } else {
    // No branch but ESC accepts "lost", so one wrong key means starting again with ten ESC
    // presses.
    at = "lost";
  }
  f.Set("at", at, kState);
  f.Set("digits", digits, kState);
}

void SeqKey(EscCtx& c) {  // F9h: a key code and its complement; one answer byte
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(2, d)) return;
  // A valid pair XORs to FFh, as 4Dh with B2h does; a bad pair answers 1 and leaves the key state
  // untouched.
  if ((d[0] ^ d[1]) != 0xFF) return c.Answer(1);
  for (const auto& k : kKeys)
    if (k.code == d[0]) {
      Press(c.S(), k.key);
      return c.Answer(0);
    }
  c.Answer(1);
}

void SeqStatus(EscCtx& c) {  // 9Bh, 94h, 95h, 96h: the confirmation byte is the status
  const char* key = c.Code() == 0x9B ? "hurn_9b" : c.Code() == 0x94 ? "hurn_94" : c.Code() == 0x95 ? "hurn_95" : "hurn_96";
  const std::uint8_t def = c.Code() == 0x9B ? 0x01 : c.Code() == 0x96 ? 0x40 : 0x00;
  c.Answer(HexByte(c.S(), key, def));
}

void Seq66(EscCtx& c) {  // 66h: ACK and two status bytes
  auto b = ParseHex(c.S().Fx().Get("hurn_66", "00 00")).value_or(Bytes{0, 0});
  // Forces exactly two bytes, padding a short profile value with zeros and cutting a long one.
  b.resize(2, 0);
  c.Confirm(b);
}

void SeqUserLine(EscCtx& c) {  // 9Dh: a user-data line in its form
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1, d)) return;
  auto& f = c.S().Fx();
  const long long form = f.Int("hurn_form", 0);
  // The line number is the raw byte, not a digit character: byte 3 reads "line.3".
  std::string t = f.Get("line." + std::to_string(d[0]), "", kState);
  Bytes rest{static_cast<std::uint8_t>(form)};
  const std::size_t n = form == 1 ? 20 : 40;
  t.resize(n, '\0');
  rest.insert(rest.end(), t.begin(), t.end());
  // Form 1 fills 21 bytes with its form byte and text, so zeros bring it to the same 41 bytes as
  // the others.
  rest.resize(41, 0);
  c.Answer(0, rest);
}

constexpr EscEntry kHurnEsc[] = {
    {0xF9, "special keyboard key", SeqKey}, {0x9B, "state 9Bh", SeqStatus}, {0x94, "state 94h", SeqStatus},
    {0x95, "state 95h", SeqStatus},         {0x96, "state 96h", SeqStatus}, {0x66, "receipt counters", Seq66},
    {0x9D, "user-data line", SeqUserLine},
};

}  // namespace

bool IsHurn(Session& s) { return s.Fx().Get("persona", "") == "hurn"; }

// The persona is not checked here; that is left to IsHurn.
const EscEntry* FindHurnEsc(std::uint8_t code) {
  for (const auto& e : kHurnEsc)
    if (e.code == code) return &e;
  return nullptr;
}

}  // namespace tsim
