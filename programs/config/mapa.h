// What the key-assignment programs share: a character key tied to a PLU.
// TervoESC: sequences F3h (read) and F2h (write); TervoSTX: sub-field A of
// the definition field W of "yKR"/"yKW" (a goods key with its flags 0).
#pragma once

#include <cstdint>
#include <string_view>

// The first character key with an assignment.
inline constexpr uint32_t PierwszyZnakPrzypisania = 33;

// The assignment lines of the input: `plu` the PLU of each line (a word,
// under TervoESC), or 0 for every line (`kasowanie`).
void ZapisPrzypisanZLinii(bool kasowanie);
