// Registers and files of the sales-collection tests.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace sales_shop {

using tervo::harness::Shop;

// A TervoESC register of the given type and program version.
inline std::string RejestrESC(int typ, int wersja, const std::string& dodatki = "") {
  char b[512];
  std::snprintf(b, sizeof b,
                "[profile]\nprotocols esc\ntype %d\nversion %d\nletter A\nshortname Kasa\nunique ABC%08d\n"
                "number 01\nblocks yes\nmax_plu 4000\n",
                typ, wersja, typ);
  return b + dodatki;
}

// A TervoSTX register.
inline std::string RejestrSTX(const std::string& dodatki = "") {
  return "[profile]\nprotocols stx\ntype 150\nversion 1\nletter A\nshortname Kasa\nunique STX00000150\nnumber 01\n"
         "stx_kind ECR\nprice_precision 2\nmax_plu 4000\n" +
         dodatki;
}

// The register's line over TCP, in the protocol the fixture names (MUX6:
// TervoESC, STX6: TervoSTX; no protocol detection).
inline tervo::harness::Simulator& PodlaczPrzezTCP(Shop& s, const std::string& fixture, const std::string& skrypt = "") {
  const bool stx = fixture.find("protocols stx") != std::string::npos;
  return s.Attach("1", stx ? "COM1:9600:STX6:1" : "COM1:9600:MUX6:1", {.fixtureText = fixture, .script = skrypt}, 2,
                  "Kasa", "127.0.0.1:1:127.0.0.1:{port}:ABCDEFGH:2:1");
}

// A buffer section of n records: PLU plu0, plu0 + 1, ...; quantity 1; the
// value 100 times the PLU (1.00 times the PLU at precision 2).
inline std::string Rekordy(const std::string& sekcja, int n, int plu0) {
  std::string t = "[" + sekcja + "]\n";
  for (int k = 0; k < n; ++k) t += std::to_string(plu0 + k) + " 1 0 " + std::to_string(100 * (plu0 + k)) + "\n";
  return t;
}

// The data line of such a record over TervoSTX.
inline std::string LiniaRekorduSTX(int plu) { return std::to_string(plu) + "\t1\t" + std::to_string(100 * plu); }

// The data lines of a text (CR LF lines, "$" dropped).
inline std::vector<std::string> Dane(const std::string& tekst, char znak = '$') {
  std::vector<std::string> w;
  std::size_t p = 0;
  while (p < tekst.size()) {
    std::size_t k = tekst.find("\r\n", p);
    std::string l = tekst.substr(p, k == std::string::npos ? std::string::npos : k - p);
    if (!l.empty() && l[0] == znak) w.push_back(l.substr(1));
    if (k == std::string::npos) break;
    p = k + 2;
  }
  return w;
}

// Exchanges of one kind and code ("esc B0", "stx CDW") the device took.
inline int Wymiany(const tervo::harness::Simulator& d, const std::string& kod) {
  int n = 0;
  for (const auto& t : d.Notes()) {
    const auto p = t.find(' ', t.rfind("exchange ", 0) == 0 ? 9 : std::string::npos);
    if (p != std::string::npos && t.compare(p + 1, kod.size(), kod) == 0 &&
        (t.size() == p + 1 + kod.size() || t[p + 1 + kod.size()] == ' '))
      ++n;
  }
  return n;
}

// The byte the program sent first after each TervoESC request with this
// code, once the register had acknowledged it: the number it asked for
// ("> 1B 76", "< 06", "> FF" is FFh), in the order sent.
inline std::vector<int> NumeryZadan(const tervo::harness::Simulator& d, const std::string& kod) {
  std::vector<std::string> linie;
  const std::string t = d.Exchanges();
  for (std::size_t p = 0, k; p < t.size(); p = k + 1) {
    k = t.find('\n', p);
    if (k == std::string::npos) k = t.size();
    linie.push_back(t.substr(p, k - p));
  }
  std::vector<int> w;
  for (std::size_t i = 0; i + 2 < linie.size(); ++i)
    if (linie[i] == "> 1B " + kod && linie[i + 1] == "< 06" && linie[i + 2].size() >= 4 &&
        linie[i + 2].compare(0, 2, "> ") == 0)
      w.push_back(std::stoi(linie[i + 2].substr(2, 2), nullptr, 16));
  return w;
}

// Every byte the program sent, as text.
inline std::string OdPc(const tervo::harness::Simulator& d) {
  auto b = d.BytesFromPc();
  return std::string(b.begin(), b.end());
}

// Line 7 of RAPORT.TXT: lines read, the field, the line.
inline std::string LiniaBleduWejscia(const Shop& s) {
  auto l = Dane(s.Report());
  return l.size() >= 7 ? l[6] : "";
}

// How often each line occurs.
inline std::map<std::string, int> Krotnosci(const std::vector<std::string>& linie) {
  std::map<std::string, int> m;
  for (const auto& l : linie) ++m[l];
  return m;
}

}  // namespace sales_shop
