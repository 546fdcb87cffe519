// The register's settings over TervoSTX (stxsettings.cpp): serial-device
// definitions, notes and shortcuts, networks, the settings sequences XH,
// YY and YA, and the invoice counters.  Consulted before the device's own
// table (stx.cpp).
//
// Ordered tables answer "the entry after key K" (K empty: the first; after
// the last an empty key):
//   "YQR"/"YQW"/"YQD"  serial devices by name j (k-q numbers, r text);
//                      "YQR" answers j, k-q, r; "YQD" of a name the table
//                      does not hold is accepted
//   "YJR"/"YJW"/"YJD"  notes (text f, value g) and shortcuts (text h, value
//                      i) of number e, ordered by (text, value as a
//                      number); "YJW" of a text the number holds replaces
//                      its value; "YJD" deletes the entry of that text
//                      (every entry of the number with an empty text); the
//                      answer carries the value only when not 0
//   "YWR"/"YWW"/"YWD"  networks by name A (B, C-G, key H): the key is kept
//                      and never answered
// The settings store (one letter to its field text, RS sub-fields in it):
//   "XHR"/"YYR"/"YAR" with field L: the field L as stored; a parameter the
//   store does not hold: an empty data section.  XH z is a table: the
//   request z = A e RS s answers z A e RS s VALUE for element e (1, 2) and
//   sub-letter s (B-Z); an element the store holds nothing of: an empty
//   data section.  "XHW"/"YYW"/"YAW" store every field of the request.
//   YA b is the discount and markup rates' (discounts.cpp): handed over.
//   Defaults: XH w = A and the profile's `codepage`, YY D = F and its
//   `price_precision` (the code page and price precision the link reads).
// "ICR" answers A, B, C, D of [stx_invoice]; "ICW" stores them.
//
// State:
//   [stx_serial]     one line per device: its fields, each escaped, TAB between
//   [stx_notes]      "E<number>" then the fields f, g as the serial devices
//   [stx_shortcuts]  the same with h, i
//   [stx_networks]   one line per network: its fields A-H as sent
//   [stx_setup_XH], [stx_setup_YY], [stx_setup_YA]
//                    "L VALUE" (escaped); the z table as "z1B VALUE" ...
//   [stx_invoice]    A, B, C, D (defaults 1, 1, 000000, empty)
// Profile (faults):
//   chain_repeat yes     a chained read answers the entry of the key asked
//                        again instead of the one after it
//   stx_twice L          the family's answers carry field L twice
//   setup_relabel yes    the answer to 'A' is lettered 'a' and to 'B' 'A'
//                        (the form some devices answer in)
#pragma once

#include <string>

#include "sim.h"

namespace tsim {

const StxEntry* FindStxSettingsStx(const std::string& mnemonic);

}  // namespace tsim
