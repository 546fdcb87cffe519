// Integer texts with a minimum number of digits.
#pragma once

#include <cstddef>
#include <cstdint>

// Kind 'u': the value as unsigned 32 bits; any other kind ('i'): signed,
// "-" and the magnitude for negative values.  Decimal digits without leading
// zeros, but at least `minimum` digits (zeros in front); 0 gives "0".
// Writes at most `rozmiar` bytes with the NUL: the zeros in front are cut
// to fit, and a buffer too small for the digits gets an empty text.
// Returns `bufor`.
char* NumToStr(int32_t wartosc, char* bufor, std::size_t rozmiar, uint32_t minimum, char rodzaj);
// NumToStr of kind 'i'.
char* IntToStr(int32_t wartosc, char* bufor, std::size_t rozmiar, uint32_t minimum);
