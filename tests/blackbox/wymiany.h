// Readings of a run against the simulator that the program-family tests
// share: the exchanges of one code, the bytes from the PC and the report's
// line of the failing input line (they live in sales_shop.h).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "sales_shop.h"

namespace wymiany {

using sales_shop::OdPc;
using sales_shop::Wymiany;
inline std::string LiniaBledu(const tervo::harness::Shop& s) { return sales_shop::LiniaBleduWejscia(s); }

// The line with the characters of field k as "*" (the report's copy of a
// password field).
inline std::string Zamaskowana(const std::string& linia, int k) {
  std::string w = linia;
  int pole = 1;
  for (char& c : w) {
    if (c == '\t') ++pole;
    else if (pole == k) c = '*';
  }
  return w;
}

// Every file below a directory but those named `pomin`, as one text.
inline std::string WszystkiePliki(const std::filesystem::path& katalog, const std::string& pomin = "") {
  std::string t;
  std::error_code e;
  for (const auto& f : std::filesystem::recursive_directory_iterator(katalog, e))
    if (f.is_regular_file() && (pomin.empty() || f.path().filename() != pomin)) {
      std::ifstream in(f.path(), std::ios::binary);
      t.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  return t;
}

}  // namespace wymiany
