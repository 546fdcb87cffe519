// Readings of a run against the simulator that the program-family tests
// share: the exchanges of one code, the bytes from the PC and the report's
// line of the failing input line.
#pragma once

#include <string>

#include "harness.h"
#include "sales_shop.h"

namespace wymiany {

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

// Every byte the PC sent, in order.
inline std::string OdPc(const tervo::harness::Simulator& d) {
  auto b = d.BytesFromPc();
  return std::string(b.begin(), b.end());
}

// Line 7 of RAPORT.TXT: lines read, the field, the line.
inline std::string LiniaBledu(const tervo::harness::Shop& s) {
  auto l = sales_shop::Dane(s.Report());
  return l.size() >= 7 ? l[6] : "";
}

}  // namespace wymiany
