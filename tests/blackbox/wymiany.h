// Readings of a run against the simulator that the program-family tests
// share: the exchanges of one code, the bytes from the PC and the report's
// line of the failing input line (they live in sales_shop.h).
#pragma once

#include "sales_shop.h"

namespace wymiany {

using sales_shop::OdPc;
using sales_shop::Wymiany;
inline std::string LiniaBledu(const tervo::harness::Shop& s) { return sales_shop::LiniaBleduWejscia(s); }

}  // namespace wymiany
