// The link table of linked goods.
#include "links.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace tsim {

namespace {

// Serves three TervoESC sequences on a table of goods pairs that lives as text lines in the
// fixture. Each handler confirms and takes its data bytes through Start, then parses the whole
// section with Table. The two that change it put the list back with Keep before they answer.
// Nothing is cached between sequences, so the order of the lines is the order of the table.
constexpr const char* kSection = "links";
constexpr std::size_t kPairsPerBlock = 16;
constexpr long long kBlocks = 16;
constexpr std::uint8_t kStatusBeyond = 5;  // error 105
constexpr std::uint8_t kEnd = 0xFF;

struct Pair {
  unsigned goods = 0, linked = 0;
};

std::vector<Pair> Table(Session& s) {
  std::vector<Pair> t;
  for (const auto& l : s.Fx().Lines(kSection)) {
    char* end = nullptr;
    Pair p;
    p.goods = static_cast<unsigned>(std::strtoul(l.c_str(), &end, 10));
    p.linked = static_cast<unsigned>(std::strtoul(end, nullptr, 10));
    t.push_back(p);
  }
  return t;
}

void Keep(Session& s, const std::vector<Pair>& t) {
  auto& lines = s.Fx().Lines(kSection);
  lines.clear();
  for (const auto& p : t) lines.push_back(std::to_string(p.goods) + " " + std::to_string(p.linked));
}

std::size_t Blocks(Session& s) { return static_cast<std::size_t>(s.Fx().Int("link_blocks", kBlocks)); }

bool Start(EscCtx& c, std::size_t n, Bytes& d) {
  if (!c.Confirm()) return false;
  return c.Data(n, d);
}

void SeqReadBlock(EscCtx& c) {  // E7h
  Bytes d;
  if (!Start(c, 1, d)) return;
  const std::size_t block = d[0];
  if (block >= Blocks(c.S())) return c.Answer(kStatusBeyond);
  auto t = Table(c.S());
  Bytes b;
  // Block 1 covers indexes 16 to 31. The size test ends a partly filled block early and leaves an
  // unused one without records.
  for (std::size_t i = block * kPairsPerBlock; i < t.size() && i < (block + 1) * kPairsPerBlock; ++i) {
    b.push_back(static_cast<std::uint8_t>(t[i].goods >> 8));
    b.push_back(static_cast<std::uint8_t>(t[i].goods));
    b.push_back(static_cast<std::uint8_t>(t[i].linked));
    b.push_back(static_cast<std::uint8_t>(t[i].linked >> 8));
  }
  // The mark goes in before the zero fill: 3 pairs give 12 bytes, FFh, then 52 zeros, 65 in all.
  b.push_back(kEnd);
  b.resize(kPairsPerBlock * 4 + 1, 0);
  c.Answer(0, b);
}

void SeqWritePair(EscCtx& c) {  // AAh
  Bytes d;
  if (!Start(c, 4, d)) return;
  const unsigned goods = d[0] | (d[1] << 8u), linked = d[2] | (d[3] << 8u);
  auto t = Table(c.S());
  // Searched before the test for a full table, so a known goods can still be changed when no place
  // is left.
  for (auto& p : t)
    if (p.goods == goods) {
      p.linked = linked;
      Keep(c.S(), t);
      return c.Answer(0);
    }
  if (t.size() >= Blocks(c.S()) * kPairsPerBlock) return c.Answer(kStatusBeyond);
  t.push_back({goods, linked});
  Keep(c.S(), t);
  c.Answer(0);
}

void SeqDeletePair(EscCtx& c) {  // ABh
  Bytes d;
  if (!Start(c, 2, d)) return;
  const unsigned goods = d[0] | (d[1] << 8u);
  auto t = Table(c.S());
  std::vector<Pair> kept;
  // Later pairs move up, so a deletion can change what the following blocks return.
  for (const auto& p : t)
    if (p.goods != goods) kept.push_back(p);
  Keep(c.S(), kept);
  c.Answer(0);
}

constexpr EscEntry kLinksEsc[] = {
    {0xE7, "link table block", SeqReadBlock},
    {0xAA, "link table, write a pair", SeqWritePair},
    {0xAB, "link table, delete a pair", SeqDeletePair},
};

}  // namespace

const EscEntry* FindLinksEsc(std::uint8_t code) {
  for (const auto& e : kLinksEsc)
    if (e.code == code) return &e;
  return nullptr;
}

}  // namespace tsim
