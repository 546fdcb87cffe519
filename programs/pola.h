// The fields of an input data line that the program families check the
// same way.  Each takes field k (1 the first after the mark) of the line,
// sets no error and leaves its target untouched when the field fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/napis.h"
#include "programs/petle.h"

// 0..255.
bool PoleBajtu(std::string_view linia, uint32_t k, uint8_t* wartosc);
// 0..65535.
bool PoleSlowo(std::string_view linia, uint32_t k, uint32_t* wartosc);
// A bit: 0 or 1, or (any case) "Y" or "T" for 1 and "N" for 0.
bool PoleBitu(std::string_view linia, uint32_t k, uint8_t* bit);
inline bool PoleBitu(const Wiersz& w, uint32_t k, uint8_t* bit) { return PoleBitu(w.Linia.Widok(), k, bit); }
// Exactly `dlugosc` characters.
bool PoleTekstu(std::string_view linia, uint32_t k, std::size_t dlugosc, Napis& cel);
// Field k as it stands; a missing field is an empty text.
void PoleLubPuste(std::string_view linia, uint32_t k, Napis& cel);
// Field k is one character (a key by its character).
bool JedenZnak(const Wiersz& w, uint32_t k);
// The check of a line whose first field is one character.
bool ZnakWPierwszymPolu(Wiersz& w);
