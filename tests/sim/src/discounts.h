// The register's discount and markup rates, goods groups with their percents
// and flags, and discount cards (discounts.cpp).  Consulted before the
// device's own tables (esc.cpp, stx.cpp); the group percents of TervoESC
// come through the 89h sub-tables 1Ch and 1Eh (read), 1Bh and 1Dh (write).
//
// TervoESC: CDh and 99h (the discount and the markup after the ACK), 98h
// (the markup written); C7h and C6h (a group's 19 name bytes; status 10, the
// suite's error 110, beyond `group_max`); BAh and B9h (card position 1),
// FBh [01h, p-1] and [02h, p-1, 27 bytes, flags] (positions 2 and above;
// status 108, error 208, beyond `card_positions`).  FBh is the card table
// only on registers of type 116 and above that are not Hungarian (see
// `DiscountCardsOnFB`); on the others it is another family's.  Position 1's
// two flags are bits of configuration group 3 in [confbytes] (DDh, DCh).
// TervoSTX: "YAR"/"YAW" (field b, sub-fields A discount and B markup),
// "YDR"/"YDW" (I, J and, with `group_percents`, c, d, t, u; a YDW field not
// sent stays as it was), "CCR"/"CCW" (A to H, H's sub-fields a to j).
//
// Profile:
//   group_max N          highest group number (default 99; up to 255)
//   group_percents yes|no  TervoSTX: the groups keep c, d, t, u (default no:
//                        "YDR" answers I and J, a "YDW" with c is refused
//                        with result code 3 naming c)
//   card_positions N     TervoESC: card positions held, 1 among them
//                        (default 8); beyond: status 108
//   stx_card_positions N TervoSTX: positions of "CCR"/"CCW" (default 11);
//                        beyond: result code 12 naming A
//   disc_cards_fb yes|no FBh is the card table (default: type 116 and above
//                        and not Hungarian)
// State:
//   [rates]    "discount V", "markup V": TervoESC a byte (default 0);
//              TervoSTX the text answered (default 0.0); "YAW" stores b.B
//              with a comma turned into a point
//   [groups]   "N n=NAME c=PCT d=PCT t=0|1 u=0|1" (values escaped, spaces as
//              \s); an absent group has an empty name (TervoESC: 19 spaces)
//              and percents 0; TervoESC takes c and d as whole bytes
//   [cards]    TervoESC: "P HEX": the 27 bytes of position P's definition
//              and, for P of 2 and above, its flags byte; an absent
//              position reads FFh and zeros (empty)
//   [stx_cards] TervoSTX: "P B=.. C=TEXT D=.. E=.. F=.. G=.. H=v1,..,v10";
//              "CCW" refuses B, D, F above 23, E above 6 and G above 1 with
//              result code 12 naming the field, and stores the values with
//              a comma turned into a point (they read back so)
#pragma once

#include <cstdint>
#include <string>

#include "sim.h"

namespace tsim {

const EscEntry* FindDiscountsEsc(std::uint8_t code);
const StxEntry* FindDiscountsStx(const std::string& mnemonic);
const Sub89Entry* FindDiscountsSub89(std::uint8_t sub);
// FBh reads and writes the card table on this device.
bool DiscountCardsOnFB(Session& s);

}  // namespace tsim
