// Report printing: the device prints its daily report (25h, "RRP" I 1 J 1)
// or the report of "RRP" I 2 J 1 (8Fh), and the run writes one line: the
// second confirmation byte under TervoESC, "0" under TervoSTX.  The request
// goes out once: a report is never printed twice by one run.
#pragma once

#include <cstdint>

inline constexpr uint8_t WydrukRaportuDobowego = 0;
inline constexpr uint8_t WydrukRaportuOkresowego = 1;

void WydrukRaportu(uint8_t rodzaj);
