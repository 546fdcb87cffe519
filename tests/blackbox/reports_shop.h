// Registers, files and checks of the report-program tests.
#pragma once

#include <string>
#include <vector>

#include "harness.h"
#include "sales_shop.h"

namespace reports_shop {

using namespace sales_shop;
using tervo::harness::RunResult;
using tervo::harness::Simulator;

enum class Lacze { Pty, Tcp };

// The register on its line: a pseudo-terminal (TervoESC or TervoSTX
// without detection) or TCP.
inline Simulator& Podlacz(Shop& s, const std::string& fixture, Lacze l, const std::string& skrypt = "") {
  if (l == Lacze::Tcp) return PodlaczPrzezTCP(s, fixture, skrypt);
  const bool stx = fixture.find("protocols stx") != std::string::npos;
  return s.Attach("1", stx ? "COM1:9600:STX0:0" : "COM1:9600:MUX0:0", {.fixtureText = fixture, .script = skrypt}, 1);
}

inline RunResult Uruchom(Shop& s, const std::string& program, const std::vector<std::string>& dane = {}) {
  s.WriteInput("WE.TXT", "1", dane);
  return s.Run(program, {"WE.TXT", "WY.TXT"});
}

inline std::vector<std::string> LinieWyjscia(const Shop& s) { return Dane(s.Read("WY.TXT")); }

// Line 7 of RAPORT.TXT: lines read, the field, the line itself.
inline std::string LiniaBledu(const Shop& s) {
  auto l = Dane(s.Report());
  return l.size() >= 7 ? l[6] : "";
}

// The requests of a run with this code ("esc CB", "stx SCR"), by the
// device's notes, in order.
inline int Ile(const Simulator& u, const std::string& kod) {
  int n = 0;
  for (const auto& t : u.Notes()) {
    if (t.rfind("exchange ", 0) != 0) continue;
    std::size_t p = t.find(' ', 9);
    std::string k = t.substr(p + 1);
    if (k == kod || k.rfind(kod + " ", 0) == 0) ++n;
  }
  return n;
}

// The bytes the program sent, as text.
inline std::string OdPC(const Simulator& u) {
  const auto b = u.BytesFromPc();
  return std::string(b.begin(), b.end());
}

// The data sections of the frames the program sent, in order (GS between
// the fields).
inline std::vector<std::string> Zadania(const Simulator& u) {
  const std::string t = OdPC(u);
  std::vector<std::string> w;
  for (std::size_t p = t.find('\x02'); p != std::string::npos; p = t.find('\x02', p + 1)) {
    const std::size_t fs = t.find('\x1C', p), etx = t.find('\x03', p);
    if (fs == std::string::npos || etx == std::string::npos || etx < fs + 5) continue;
    w.push_back(t.substr(fs + 1, etx - 4 - fs - 1));
  }
  return w;
}

// Those of them with this mnemonic.
inline std::vector<std::string> Zadania(const Simulator& u, const std::string& mnemonik) {
  std::vector<std::string> w;
  for (const auto& z : Zadania(u))
    if (z.compare(0, mnemonik.size(), mnemonik) == 0) w.push_back(z);
  return w;
}

// A register with another highest PLU.
inline std::string ZMaksymalnymPLU(std::string fixture, const std::string& max) {
  const std::size_t p = fixture.find("max_plu ");
  if (p != std::string::npos) fixture.replace(p, fixture.find('\n', p) - p, "max_plu " + max);
  return fixture;
}

// How often a text occurs.
inline int Wystapienia(const std::string& t, const std::string& w) {
  int n = 0;
  for (std::size_t p = t.find(w); p != std::string::npos; p = t.find(w, p + 1)) ++n;
  return n;
}

// The device's state without its read counters (bookkeeping of the
// simulator, not data of the register).
inline std::string StanBezLicznikow(const std::string& stan) {
  std::string w;
  bool pomijac = false;
  std::size_t p = 0;
  while (p < stan.size()) {
    std::size_t k = stan.find('\n', p);
    std::string l = stan.substr(p, k == std::string::npos ? std::string::npos : k - p);
    if (!l.empty() && l[0] == '[') pomijac = l == "[fiscal_memory_state]";
    if (!pomijac) w += l + "\n";
    if (k == std::string::npos) break;
    p = k + 1;
  }
  return w;
}

inline std::string StanPoczatkowy(const std::string& fixture) {
  tsim::Fixture f;
  std::string blad;
  f.Parse(fixture, blad);
  return StanBezLicznikow(f.Text());
}

}  // namespace reports_shop
