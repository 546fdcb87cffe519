// The device's configuration bits over TervoSTX, its special configuration
// byte, its limit amounts and drawer maximum, and its lock bytes.
//
// TervoESC:
//   12h  no ACK: status and the special byte; 11h no ACK: the byte, answered
//        by one byte (`special_ack`, default 06h) that the link does not judge
//   80h, 82h, 83h  sub-code 02h: status and four bytes (limit 2, limit 1, the
//        drawer maximum); 01h with four bytes: written, status 130 (error
//        230) above `limit_max` (default 4294967295).  81h is limit 3 on
//        Hungarian registers above version 3 (settings).
//   09h  no ACK: number (two bytes) and the lock byte, kept in [lock_bytes]
//        as "N B"; on Hungarian registers with a tax control unit 09h is
//        the goods write.
// TervoSTX:
//   "YXR" answers fields 21h-25h (24 sub-fields A-X, 54 in 25h: 41h-76h);
//   "YXW" merges the sub-fields given (an empty field after the mnemonic, a
//   leading RS and bare descriptors are taken); a letter outside its field
//   or a value other than 0 or 1 is refused with code 12 naming the field.
//   Parameter b of "YAR" / "YAW": sub-fields C (limit 1) and F (drawer
//   maximum) as amounts with two decimals (LimitSubfields, TakeLimits).
//
// Fixture keys (profile): `special` (hex, the special byte, default 00),
// `limit_max`, `special_ack`; state: [settings] limit1, limit2, limit3,
// drawer_max (hundredths); [conf_stx] f21 ... f25: one character per
// sub-field (default "0"; 24h A/B default to `stx_yxr_a` / `stx_yxr_b`);
// [lock_bytes].  Faults: `set-field #.B 2` (a value 2), `drop-field` of a
// field or sub-field, `conf_generic no` with `conf_groups 0` (NAK to every
// group read), the script's refusal of "YXW" or of a group write.
#pragma once

#include <cstdint>
#include <string>

#include "sim.h"

namespace tsim {

const EscEntry* FindConfBitsEsc(std::uint8_t code);
const StxEntry* FindConfBitsStx(const std::string& mnemonic);
// Parameter b of the settings: the sub-fields C and F, RS first (to append
// to what the rest of parameter b holds).
std::string LimitSubfields(Session& s);
// Sub-fields C and F of a "YAW" parameter b into the state; false (nothing
// changed) when one is not an amount with two decimals.
bool TakeLimits(Session& s, const std::string& b);

}  // namespace tsim
