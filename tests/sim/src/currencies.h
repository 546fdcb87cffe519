// The register's currency table (currencies.cpp): a fixed count of
// entries, each a rate (the integer of its digits and the number of its
// decimals), a name and an online text.  Consulted before the device's own
// tables; 89h 30h and 2Fh come through the 89h sub-tables.
//
// TervoESC, by the generation of the profile:
//   89h [30h, n]   status 0, rate (4 bytes, low first), decimals, 3 name
//                  bytes; also the N = 48 probe of the suite.  Answered in
//                  89h mode (currencies 89h, or seq89_48 yes); with
//                  currencies 62h or 92h status 108 (error 208: the
//                  register has no 89h mode); without a currency
//                  generation status 8
//   89h [2Fh, n, rate 4 bytes, decimals, 3 name bytes]   writes entry n
//   62h [2n] / [2n - 1, rate 3 bytes, decimals, 3 name bytes]
//                  (currencies 62h) read / write entry n
//   92h [2n] / [2n - 1, rate 3 bytes, decimals, 2 name bytes]
//                  (currencies 62h or 92h; a two-letter read of a three-
//                  letter entry gives its first two letters)
//   an entry beyond currency_count (or 0): status 108 (error 208); a rate
//   beyond the bytes of a read is cut to them
// TervoSTX:
//   "YCR" O = n    O, Q (the rate with a comma), P (the name), and on an
//                  online register (types 179, 266, 267, 268, 271, 272,
//                  276, or currency_online yes) N (the text)
//   "YCW" O, Q, P, N   writes entry O: Q digits with at most one "," or
//                  "." (refused with 12 naming Q otherwise), P at most 3
//                  characters (12 naming P)
//   O beyond currency_count (or not a number): result code 12 naming O
//
// Profile keys: currencies 89h|62h|92h (the TervoESC generation),
// currency_count N (default 4), currency_online yes|no.
// State: [currencies] one entry a line, "N rate=DIGITS dec=D name=TEXT
// text=TEXT" (texts escaped, spaces as \s); an entry without a line holds
// rate 0 and a blank name.
#pragma once

#include <cstdint>
#include <string>

#include "sim.h"

namespace tsim {

const EscEntry* FindCurrencyEsc(std::uint8_t code);
const StxEntry* FindCurrencyStx(const std::string& mnemonic);
const Sub89Entry* FindCurrencySub89(std::uint8_t sub);

}  // namespace tsim
