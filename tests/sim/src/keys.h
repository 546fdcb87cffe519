// The register's keyboard (keys.cpp): the key definitions and the key
// assignments.  Consulted before the device's own tables (esc.cpp, stx.cpp).
//
// TervoESC: FBh reads a key's record on old Polish and Hungarian registers,
// FDh on new Polish ones (type 116 and above, not Hungarian); the other
// one is refused with NAK.  The record has 7 bytes d1-d7, 3 on Hungarian
// registers.  FAh writes one: the key, d1, and as many further bytes as
// the kind and d1 give (Hungarian 3 in all; Polish: d1 = 0 alone; a goods
// key 2 with the 10-bit PLU, 3 with the 16-bit one (new Polish, and types
// 107, 132, 133 above version 99); a number key 2 old, 3 new; types 4 and 5
// 3, or 7 on Burik+ (types 121, 122 and from 126); a number with amount 7).
// F3h reads the PLU tied to a character key, F2h writes it (characters
// below 33: status 5).
// FBh is also the tare read of the register with a scale (type 38) and the
// card read of some registers: `KeysReadByFBh` tells whether FBh is a key
// read on this device, and a family that serves FBh otherwise hands the key
// reads to `SeqKeyRead`.  Here FBh on type 38 is refused with NAK.
//
// TervoSTX: "YKR"/"YKW" name the key by its character (V, one byte), W the
// sub-fields A-D; "yKR"/"yKW" by its key number (34, 35, 99-170, 179-184,
// 197-202; any other: result code 12 naming V), W as written.  The key
// assignments over TervoSTX are sub-field A of "yKR"/"yKW" W.  A key without
// a definition answers W = A0, B0, C0, D0.  "YKW"/"yKW" without W: result
// code 7 naming W.
//
// State:
//   [keys]         "K HH HH ...": the TervoESC record of key code K (d1 on);
//                  a key not listed holds the zero record
//   [keymap]       "C PLU": the TervoESC assignment of character code C
//   [stx_keys]     "K W": "YKR"/"YKW" W of key code K (RS as \x1E)
//   [stx_keynums]  "N W": "yKR"/"yKW" W of key number N
// Profile:
//   keys_refused LIST   keys the register refuses (decimal, "," between):
//                       TervoESC key codes (FBh, FDh, FAh answer status 128,
//                       error 228 at the suite); TervoSTX the V as sent
//                       ("YKR"/"YKW" key codes, "yKR"/"yKW" key numbers),
//                       answered with result code 12 naming V
//   key_number_max N    FAh of a number key (d1 = 02h) above N: status 108
//                       (default 16 on Hungarian registers without a tax
//                       control unit up to version 2, else none)
//   stx_key_last N      "YKR"/"YKW": keys above N are answered with result
//                       code 12 naming V, the end of the keys (default 255)
//   key_w_twice yes     "YKR"/"yKR" answer with W twice
#pragma once

#include <cstdint>
#include <string>

#include "sim.h"

namespace tsim {

const EscEntry* FindKeysEsc(std::uint8_t code);
const StxEntry* FindKeysStx(const std::string& mnemonic);
bool KeysReadByFBh(Session& s);
void SeqKeyRead(EscCtx& c);

}  // namespace tsim
