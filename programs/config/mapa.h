// What the key-assignment programs share: a character key tied to a PLU.
// TervoESC: sequences F3h (read) and F2h (write); TervoSTX: sub-field A of
// the definition field W of "yKR"/"yKW" (a goods key with its flags 0).
#pragma once

#include <cstdint>
#include <string_view>

// The first character key with an assignment.
inline constexpr uint32_t PierwszyZnakPrzypisania = 33;

// The assignment lines of the input sent one by one: each line's PLU
// (field 2: a word under TervoESC, the text as written under TervoSTX), or
// none for every line (`kasowanie`: PLU 0, W.A "0").
void ZapisPrzypisanZLinii(bool kasowanie);
