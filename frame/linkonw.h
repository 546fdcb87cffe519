// Integer texts and ASCII letter case in a caller's buffer.
//
// These are the suite's own functions (the C library of this system has no
// functions of these names); they are C++ functions, so they cannot collide
// with a C library declaration of another signature.
#pragma once

#include <cstddef>
#include <cstdint>

// Buffer that holds any text of itoa or ltoa: 32 binary digits and the NUL
// (radix 10 needs 12 bytes, radix 16 needs 9).
inline constexpr std::size_t DlugoscBuforaItoa = 34;

// The value in the radix (2 to 36; any other radix is taken as 10): radix 10
// in decimal with "-" for negative values; any other radix as the unsigned
// 32-bit value with upper-case digits.  `bufor` must hold
// DlugoscBuforaItoa bytes.  Returns `bufor`.
char* itoa(int32_t wartosc, char* bufor, int podstawa = 10);
// The value in decimal whatever the radix; `bufor` must hold 12 bytes.
char* ltoa(int32_t wartosc, char* bufor, int podstawa = 10);
// ASCII letters to upper / lower case in place (other bytes, Polish letters
// included, stay); a null text is returned as it is.
char* strupr(char* tekst);
char* strlwr(char* tekst);
