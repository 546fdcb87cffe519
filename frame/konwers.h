// Eight- and six-byte unsigned numbers as the devices send them (least
// significant byte first) and their decimal texts.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "frame/napis.h"

// Unsigned 64-bit number, byte 0 the lowest.
using LiczbaOsmiobajtowa = std::array<uint8_t, 8>;
// Unsigned 48-bit number (barcodes, amounts), byte 0 the lowest; at most
// 281,474,976,710,655.
using LiczbaSzesciobajtowa = std::array<uint8_t, 6>;

inline constexpr uint64_t MaksymalnaLiczbaSzesciobajtowa = (uint64_t{1} << 48) - 1;

// Outcome of the last decimal reading by atob: 0 good, 1 a character other
// than a digit or a space, 2 the value does not fit in 64 bits.
extern uint8_t f_konwersja;

// Reads a decimal text into the static result (overwritten by the next call).
// Spaces anywhere are passed over; an empty text gives 0.  On a bad
// character (f_konwersja 1) or a value above 2^64 - 1 (f_konwersja 2) the
// result is 0.
const LiczbaOsmiobajtowa& atob(std::string_view tekst);
// Decimal text of the number without leading zeros ("0" for zero, at most
// 20 digits) in a static buffer overwritten by the next call.
const char* btoa(const LiczbaOsmiobajtowa& liczba);

void KonwersjaLiczbyOsmiobajtowejNaString(const LiczbaOsmiobajtowa& liczba, Napis& cel);
void KonwersjaLiczbySzesciobajtowejNaString(const LiczbaSzesciobajtowa& liczba, Napis& cel);
void ZerowanieLiczbyOsmiobajtowej(LiczbaOsmiobajtowa& liczba);
void ZerowanieLiczbySzesciobajtowej(LiczbaSzesciobajtowa& liczba);

// Packed BCD byte: high half-byte times 10 plus low half-byte (the halves
// are not checked).
uint8_t BCD2BIN(uint8_t bajt);

// Value of the bytes and back (little-endian).
uint64_t WartoscLiczbyOsmiobajtowej(const LiczbaOsmiobajtowa& liczba);
uint64_t WartoscLiczbySzesciobajtowej(const LiczbaSzesciobajtowa& liczba);
LiczbaOsmiobajtowa LiczbaOsmiobajtowaZWartosci(uint64_t wartosc);
// Only the low 48 bits of the value are kept.
LiczbaSzesciobajtowa LiczbaSzesciobajtowaZWartosci(uint64_t wartosc);
