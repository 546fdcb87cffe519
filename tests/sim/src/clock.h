// The register's clock, its date update, its number in the system and its
// tax rates (clock.cpp).  Consulted before the device's own tables.
//
// TervoESC:
//   35h        the ACK and the ten clock bytes of `clock`
//   E8h        the date update: the ACK; counted in [clock_state]
//              date_updates and noted ("date update")
//   43h        two ASCII digits after the ACK: the new number in the
//              system, kept in `number` (C0h, block 128 and "YNR" serve it)
//   D0h        the ACK and the rate bytes of `vat` (each rate two bytes,
//              high first; on Hungarian registers five rates and five
//              3-character code texts)
//   E5h        Hungarian registers from program version 5: the ACK, five
//              rates and five 8-character code texts of `vat_e5`; on other
//              devices the fiscal record of the first generation
//   89h [0Eh]  Hungarian registers from program version 5: status 0, then
//              the 60 bytes of `vat_second` (date digits 1-6, time digits
//              7-10, five rates, five 8-character texts); elsewhere status 8
// TervoSTX:
//   "XCR"      field A = `clock_stx` (any length)
//   "YNW"      F of one or two digits, 1 to 99: the new number (two
//              digits); otherwise result code 12 naming F
//   "FTR"      field A with sub-fields A-G from the words of `vat_stx`
//
// Profile keys (hexadecimal byte lists):
//   clock       ten bytes (default 01 07 00 01 02 04 00 09 03 05)
//   clock_stx   the text of "XCR" A (default 170124093512)
//   vat         the D0h bytes after the ACK (default by device: six rates
//               23.00 8.00 5.00 0.00 and two reserved FFh on a first-
//               generation register, seven with 40h and 80h marks on a
//               second-generation one, five rates and codes on a Hungarian)
//   vat_e5      the E5h bytes after the ACK (50)
//   vat_second  the 89h [0Eh] bytes after the status (60)
//   vat_stx     seven words, default "23,00 8,00 5,00 0,00 = ? ?"
#pragma once

#include <cstdint>
#include <string>

#include "sim.h"

namespace tsim {

const EscEntry* FindClockEsc(std::uint8_t code);
const StxEntry* FindClockStx(const std::string& mnemonic);
const Sub89Entry* FindClockSub89(std::uint8_t sub);

}  // namespace tsim
