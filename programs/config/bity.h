// Configuration bits: the groups of 24 bits of a register, all its bits at
// once, and the special configuration byte.
//
// Bit line: the bit number padded with "0" to three digits (from 1000 on
// all digits), TAB, 0 or 1.  Under TervoESC a group is three bytes of the
// configuration-byte service (services/bajtypro.h); writers take the lines
// in any order, a value in the boolean syntax.  Under TervoSTX group g is
// field 21h + g of "YXR" / "YXW" with sub-fields A to X for bits 1 to 24,
// and bits 97 to 150 are the 54 sub-fields 41h to 76h of field 25h; the
// writers there are positional: line i is bit i, an empty field 1 or 2
// passes the position over, field 1 must name the position, and only field
// 2's first character counts (0 or 1).
//
// Special byte: lines 01 to 08 TAB 0/1, read by 12h, written by 11h.
#pragma once

#include <cstdint>

// Group g (0 to 3).
void OdczytGrupyBitow(uint8_t grupa);
void ZapisGrupyBitow(uint8_t grupa);
void OdczytWszystkichBitow();
void ZapisWszystkichBitow();
void OdczytBajtuSpecjalnego();
void ZapisBajtuSpecjalnego();
