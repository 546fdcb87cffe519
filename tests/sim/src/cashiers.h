// The register's cashiers, sellers, receipt-buffer names and cash payouts,
// and the clearing of a price checker (cashiers.cpp).  Consulted before the
// device's own tables (esc.cpp, stx.cpp); the cashier definitions come
// through the 89h sub-tables 26h (read) and 25h (write).
//
// One cashier store serves every road to it: the TervoESC record (B0h), its
// name and 4-character password written (B1h), its flags byte written
// (B2h), the cashier deleted (F0h), the second rights byte (6Dh), the shift
// information (B5h, B6h), the logged-in cashier (B7h), the closing of a
// shift (B8h), the definitions (89h 26h/25h) and the TervoSTX commands
// "CSI", "CDR", "CDW" and "CDD".  The cashier kinds: 89h 28h/27h (36
// record bytes; status 108, error 208, beyond `kind_max`) and "CKR"/"CKW"
// (the kind's own field text, empty fields dropped; result code 12 naming
// D beyond `kind_max`).  Each cashier keeps a 19-character name,
// a password of up to 13 characters (B0h shows its first 4), a flags byte
// (02h: the shift is open), a further byte, a number, a second rights byte
// and its shift information.
//
// State:
//   [cashiers]      one line per cashier: "N key=value ..." (values escaped,
//                   spaces as \s):  n name, p password, f flags byte, x the
//                   further byte (89h byte 34), k the number (89h byte 35),
//                   r the second rights byte, i the 14 numbers of B5h
//                   (comma-separated; the second may be negative), d the
//                   shift's date DDMMYY and t its time HHMM (one digit a
//                   byte in B6h), w the five two-byte and v the five
//                   five-byte numbers of B6h
//   [sellers]       "N name": the names of sellers 1 .. seller_max
//   [buffer_names]  "L name": the receipt buffers and their names ("SNR",
//                   "SNW"); without this section "SNR" is the item buffer's
//   [payouts]       "N AMOUNT": every D1h payout taken, in order
//   [cashier_kinds] "K HEX": the 36 record bytes of kind K (absent: a blank
//                   name and zeros)
//   [stx_cashier_kinds]  "K TEXT": the fields of kind K as "CKR" gives them
//                   (GS as \x1D; absent: "D" and the number alone)
// Profile:
//   cashier_max N        highest cashier number (default 30); above it B0h,
//                        B5h, B6h, B8h and 89h answer status 103 (error 203),
//                        a free number status 104 (204); TervoSTX: result
//                        code 12 naming A beyond, 400 for a free number
//   cashier_logged_in N  the logged-in cashier (B7h, "CSI"; default 0)
//   seller_max N         highest seller number (default 8; above: status 108)
//   seq6d yes|no         whether 6Dh is answered (default: not on Hungarian
//                        registers); no: NAK
//   kind_max N           the last cashier kind (default 8)
//   fill_255 yes|no      every number 1..255 holds a cashier and a seller
//   b6_extra HEX         the three bytes 20-22 of the 55-byte B6h answer of
//                        types 103 and 104 up to version 2 (default E1 E2 E3)
//   checker yes|no       01h [06h] clears the goods (default: a price checker
//                        by its goods road); elsewhere 01h is the
//                        multiplexer's channel byte and gets no answer
#pragma once

#include <cstdint>
#include <string>

#include "sim.h"

namespace tsim {

const EscEntry* FindCashierEsc(std::uint8_t code);
const StxEntry* FindCashierStx(const std::string& mnemonic);
const Sub89Entry* FindCashierSub89(std::uint8_t sub);

}  // namespace tsim
