// The signed numbers of TervoSTX answers as the report programs check them:
// a decimal of up to 64 bits with an optional sign.
#pragma once

#include <cstdint>
#include <string_view>

#include "link/tervostx.h"

// A whole number with an optional leading "-" (spaces around it allowed)
// whose magnitude fits 64 bits: the decimal text of the number, without
// leading zeros, into `cel`.
bool LiczbaDziesietna64(std::string_view tekst, char (&cel)[24]);
