// The numbers of TervoSTX answers as the report programs check them.
#include "programs/reports/liczby.h"

#include <cstdio>

#include "frame/bledy.h"

namespace {

// Normalises decimal text in stages: outer spaces go, then one minus sign, then the digits are
// parsed unsigned and printed back, which drops leading zeros.
std::string_view BezSpacjiWokol(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

bool Cyfry64(std::string_view t, uint64_t* wynik) {
  if (t.empty()) return false;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    const auto d = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, because unsigned overflow wraps silently: with v =
    // 1844674407370955161 a digit 5 still fits, a 6 is refused.
    if (v > (UINT64_MAX - d) / 10) return false;
    v = v * 10 + d;
  }
  *wynik = v;
  return true;
}

}  // namespace

bool LiczbaDziesietna64(std::string_view tekst, char (&cel)[24]) {
  std::string_view t = BezSpacjiWokol(tekst);
  bool ujemna = false;
  if (!t.empty() && t.front() == '-') {
    ujemna = true;
    t.remove_prefix(1);
  }
  uint64_t v = 0;
  if (!Cyfry64(t, &v)) return false;
  // "-0" is written as "0"; sign, 20 digits and NUL need 22 of the 24 bytes.
  std::snprintf(cel, sizeof cel, "%s%llu", ujemna && v != 0 ? "-" : "", static_cast<unsigned long long>(v));
  return true;
}
