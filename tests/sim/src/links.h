// The register's link table of linked goods (TervoESC), kept apart from the
// goods: at most 16 pairs a block, 16 blocks (256 pairs), in the order they
// were written.
//
//   E7h [block]               the block's records: goods number high byte
//                             first, linked number low byte first, then FFh
//                             (after 16 records the 65th byte is FFh);
//                             a block beyond the device's: status 5
//   AAh [goods lo, hi, linked lo, hi]   writes the pair (replaces the goods'
//                             pair); a full table: status 5
//   ABh [goods lo, hi]        deletes the goods' pair; a goods without one
//                             is accepted as it is
//
// Profile: link_blocks N (16): the blocks the device holds (8: a smaller
// device, blocks 8 to 15 refused with status 5).
// State: [links] one pair a line, "GOODS LINKED" in decimal.
#pragma once

#include <cstdint>

#include "sim.h"

namespace tsim {

const EscEntry* FindLinksEsc(std::uint8_t code);

}  // namespace tsim
