// Tables a device keeps beside its goods: the tare containers and the
// container of each goods on the register with a built-in scale, the
// footers and the footer of each goods on the footer printers, the slots of
// automatic discounts, and the units of measure of registers and price
// checkers.
//
// Several codes mean other things on other devices (FBh, FCh, FDh are key
// and card reads elsewhere, 05h and 06h goods sequences of Hungarian
// registers).  Each handler here serves only the devices the profile makes
// it serve; on any other device the sequence goes on to the rest of the
// device's tables as if this family were not there.
//
// Register with a scale (profile `tares`, default yes on type 38):
//   FBh [n]                      container n: 19 name bytes, weight low, high
//   FAh [n, 19 name, lo, hi]     writes container n
//   FDh [PLU lo, hi]             the container of the goods (0: none)
//   FCh [PLU lo, hi, container]  links it; the answer is its status alone
//   Containers 2 to 64 (else status 115); a weight above `tare_max_weight`
//   (65535) status 117; a PLU of 0 or above `max_plu` (4000) status 5; a
//   goods container other than 0 and 2 to 64 status 115.
//   State: [tares] "N WEIGHT NAME" (the name escaped, 19 characters),
//   [goods_tares] "PLU CONTAINER".  A container not listed is 19 spaces and
//   weight 0.
//
// Footer printer (profile `footers`, default yes on types 37 and 61):
//   2Ah [footer, line byte, 40 characters, or 20 with bit 2 of the line
//       byte set]              writes a line (20 characters padded with
//                              spaces to 40)
//   2Bh [footer, line 0..3]    the line byte and the 40 characters
//   1Eh [PLU lo, hi, footer]   the footer of a goods
//   1Fh [PLU lo, hi]           the footer of a goods (0: none)
//   Footers 0 to `footer_count` - 1 (10), else status 108; PLU numbers 1
//   to `footer_plu_max` (100), else status 5; a line index above 3 status 108.
//   State: [footers] "FOOTER LINE BYTE TEXT" (the line byte as the PC sent
//   it, the text escaped), [footer_links] "PLU FOOTER" (footer 0 lines are
//   not kept).  A line not listed is line byte = its index and 40 spaces.
//
// Automatic discounts (every register):
//   D4h [02h, n]               the 56-byte record of slot n
//   D4h [01h, n, 56 bytes]     writes slot n
//   Slots 1 to `promo_slots` (20); any other slot: status 134 with the
//   extended error D401h.  Another first byte: status 134, D401h.
//   State: [promos] "N HEX" (112 hexadecimal digits); an empty slot is 56
//   zero bytes.  Other refusals D4xxh come from the script (`exterr`).
//
// Units of measure, 16 of four characters (state [units] "N NAME", the
// name escaped; a unit not listed is four spaces):
//   C5h                        (register) the 64 bytes after the ACK
//   C4h [n, 4 name]            (register) writes unit n
//   06h                        (price checker, no confirmation) status 0
//                              and the 64 bytes
//   05h [n, 4 name]            (price checker, no confirmation) writes unit n
//   Under TervoESC a unit outside 1 to 16 is refused with status 111.
//   "YUR" G=n                  G and H (the name without its trailing
//                              spaces); n outside 1 to `stx_units` (16):
//                              result code 12 naming G
//   "YUW" G=n H=name           writes it; G as above, an H of more than
//                              four characters: result code 12 naming H
//   Profile `checker_units` (default: on a price checker) gives 05h and
//   06h their unit meaning.
#pragma once

#include <cstdint>
#include <string>

#include "sim.h"

namespace tsim {

const EscEntry* FindTaresEsc(std::uint8_t code);
const StxEntry* FindTaresStx(const std::string& mnemonic);

}  // namespace tsim
