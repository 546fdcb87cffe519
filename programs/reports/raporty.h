// What the report programs share: the clearing of the error state and the
// checks of numbers that a TervoSTX answer carries.
#pragma once

#include <cstdint>
#include <string_view>

#include "link/tervostx.h"

// Clears the error number, the extended error and its text.
void WyczyszczenieBleduRaportu();
// A whole number with an optional leading "-" (spaces around it allowed)
// whose magnitude fits 64 bits: the decimal text of the number, without
// leading zeros, into `cel`.
bool LiczbaDziesietna64(std::string_view tekst, char (&cel)[24]);
