// The device's configuration-byte groups: groups of three bytes, read and
// written with the generic sequences DFh and DEh (when the device has them)
// or with the fixed codes of groups 0 to 3.
#include <cstdio>

#include "goods.h"

namespace tsim {

namespace {

// Keeps groups of three bytes as hex lines of the "confbytes" section and serves them through two
// sets of sequences. The generic ones carry the group number in their data, while the fixed ones
// imply it by their code, which FixedGroup looks up. Both go through Group and SetGroup, so a
// write by one way is seen by the other.
constexpr std::uint8_t kStatusNoGroup = 108;  // error 208

struct FixedCode {
  std::uint8_t read;
  std::uint8_t write;
};
// The position in the array is the group number, so the order matters: B4h reads group 1.
constexpr FixedCode kFixed[] = {{0xC3, 0xC2}, {0xB4, 0xB3}, {0xDB, 0xDA}, {0xDD, 0xDC}};

int Groups(Session& s) { return static_cast<int>(s.Fx().Int("conf_groups", 4)); }

Bytes Group(Session& s, int g) {
  const auto* lines = s.Fx().FindLines("confbytes");
  if (lines)
    for (const auto& l : *lines) {
      // A line is the group number and its three bytes, as in "02 0A 0B 0C". Lines of another
      // shape are skipped and the first match counts.
      auto b = ParseHex(l);
      if (b && b->size() == 4 && (*b)[0] == g) return Bytes(b->begin() + 1, b->end());
    }
  // A group without a line reads as three zero bytes.
  return Bytes(3, 0);
}

void SetGroup(Session& s, int g, const Bytes& v) {
  auto& lines = s.Fx().Lines("confbytes");
  char t[32];
  std::snprintf(t, sizeof t, "%02X %02X %02X %02X", g, v[0], v[1], v[2]);
  for (auto& l : lines) {
    auto b = ParseHex(l);
    // The same match as in Group, so the line rewritten is the one that a read returns.
    if (b && b->size() == 4 && (*b)[0] == g) {
      l = t;
      return;
    }
  }
  lines.push_back(t);
}

bool Generic(Session& s) { return s.Fx().Flag("conf_generic", true); }

void SeqGroupRead(EscCtx& c) {  // DFh
  if (!Generic(c.S())) {
    c.Refuse();
    return c.Drain();
  }
  Bytes d;
  if (!c.Confirm() || !c.Data(1, d)) return;
  // Group numbers start at 0: with four groups, 3 is served and 4 gets the status.
  if (d[0] >= Groups(c.S())) return c.Answer(kStatusNoGroup);
  c.Answer(0, Group(c.S(), d[0]));
}

void SeqGroupWrite(EscCtx& c) {  // DEh
  if (!Generic(c.S())) {
    c.Refuse();
    return c.Drain();
  }
  Bytes d;
  if (!c.Confirm() || !c.Data(4, d)) return;
  if (d[0] >= Groups(c.S())) return c.Answer(kStatusNoGroup);
  SetGroup(c.S(), d[0], Bytes(d.begin() + 1, d.end()));
  c.Answer(0);
}

int FixedGroup(std::uint8_t code, bool write) {
  for (int g = 0; g < 4; ++g)
    if ((write ? kFixed[g].write : kFixed[g].read) == code) return g;
  // Not reached from the handlers here, since kConfEsc lists only codes that are in kFixed.
  return -1;
}

void SeqFixedRead(EscCtx& c) {  // C3h, B4h, DBh, DDh: the group after the ACK
  int g = FixedGroup(c.Code(), false);
  // With conf_groups 2, for instance, the codes of groups 2 and 3 are refused before any ACK.
  if (g >= Groups(c.S())) {
    c.Refuse();
    return c.Drain();
  }
  c.Confirm(Group(c.S(), g));
}

void SeqFixedWrite(EscCtx& c) {  // C2h, B3h, DAh, DCh: three bytes after the ACK
  int g = FixedGroup(c.Code(), true);
  if (g >= Groups(c.S())) {
    c.Refuse();
    return c.Drain();
  }
  Bytes d;
  if (!c.Confirm() || !c.Data(3, d)) return;
  // No status follows the data, unlike DEh.
  SetGroup(c.S(), g, d);
}

constexpr EscEntry kConfEsc[] = {
    {0xDF, "configuration group read", SeqGroupRead},
    {0xDE, "configuration group write", SeqGroupWrite},
    {0xC3, "configuration group 0 read", SeqFixedRead},
    {0xB4, "configuration group 1 read", SeqFixedRead},
    {0xDB, "configuration group 2 read", SeqFixedRead},
    {0xDD, "configuration group 3 read", SeqFixedRead},
    {0xC2, "configuration group 0 write", SeqFixedWrite},
    {0xB3, "configuration group 1 write", SeqFixedWrite},
    {0xDA, "configuration group 2 write", SeqFixedWrite},
    {0xDC, "configuration group 3 write", SeqFixedWrite},
};

}  // namespace

const EscEntry* FindConfBytesEsc(std::uint8_t code) {
  for (const auto& e : kConfEsc)
    if (e.code == code) return &e;
  return nullptr;
}

}  // namespace tsim
