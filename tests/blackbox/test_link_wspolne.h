// Helpers of the device-link black-box tests: runs of tervo_escprog in a
// shop, and readings of its output, the report and the transmission log.
#pragma once

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "wire.h"

namespace linkbb {

inline std::string Plik(const std::string& sciezka) {
  std::ifstream in(sciezka, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Runs tervo_escprog on the sequences given as input data lines (see
// escprog.cpp for their fields).  `argument` replaces the file names of the
// command line (for example "WE.TXT;WY.TXT;SERWER.CFG").
inline tervo::harness::RunResult Sekwencje(tervo::harness::Shop& s, const std::vector<std::string>& linie,
                                           const std::string& tryb = "plain", const std::string& rejestr = "1",
                                           const std::string& argument = "") {
  s.WriteInput("WE.TXT", rejestr, linie);
  if (!argument.empty()) return s.Run("tervo_escprog", {tryb, argument});
  return s.Run("tervo_escprog", {tryb, "WE.TXT", "WY.TXT"});
}

// The data lines of a file, without their "$".
inline std::vector<std::string> DaneZPliku(const tervo::harness::Shop& s, const std::string& nazwa) {
  std::vector<std::string> w;
  for (const auto& l : s.Lines(nazwa))
    if (!l.empty() && l[0] == '$') w.push_back(l.substr(1));
  return w;
}

inline std::vector<std::string> DaneWyjscia(const tervo::harness::Shop& s) { return DaneZPliku(s, "WY.TXT"); }

// Field n (from 1) of a line of TAB-separated fields.
inline std::string Pole(const std::string& linia, int n) {
  std::size_t p = 0;
  for (int i = 1; i < n; ++i) {
    p = linia.find('\t', p);
    if (p == std::string::npos) return "(none)";
    ++p;
  }
  return linia.substr(p, linia.find('\t', p) - p);
}

// Data line n (from 1; -1 the last) of RAPORT.TXT.
inline std::string WierszRaportu(const tervo::harness::Shop& s, int n) {
  auto d = DaneZPliku(s, "RAPORT.TXT");
  if (n < 0) n = static_cast<int>(d.size()) + 1 + n;
  return n >= 1 && n <= static_cast<int>(d.size()) ? d[static_cast<std::size_t>(n - 1)] : "(none)";
}

// The lines of TRANS.TXT without their date and time.
inline std::vector<std::string> ZapisTransmisji(const tervo::harness::Shop& s) {
  static const std::regex data(R"(^\[\d{4}\.\d{2}\.\d{2} \d{2}:\d{2}:\d{2}\]: )");
  std::vector<std::string> w;
  for (const auto& l : s.Lines("TRANS.TXT")) w.push_back(std::regex_replace(l, data, ""));
  return w;
}

// How often the PC sent these bytes ("1B 90") in one piece or in several.
inline int Wystapienia(const std::vector<std::uint8_t>& w, const std::vector<std::uint8_t>& wzor);
inline int LiczbaZapytan(const tervo::harness::Simulator& dev, const std::string& bajty) {
  return Wystapienia(dev.BytesFromPc(), tsim::ParseHex(bajty).value_or(std::vector<std::uint8_t>{}));
}

// How often a byte string occurs in what the PC sent.
inline int Wystapienia(const std::vector<std::uint8_t>& w, const std::vector<std::uint8_t>& wzor) {
  int n = 0;
  if (wzor.empty()) return 0;
  for (std::size_t i = 0; i + wzor.size() <= w.size(); ++i)
    if (std::equal(wzor.begin(), wzor.end(), w.begin() + static_cast<std::ptrdiff_t>(i))) ++n;
  return n;
}

}  // namespace linkbb
