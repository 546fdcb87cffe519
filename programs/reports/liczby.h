// The numbers of TervoSTX answers as the report programs check them: a
// whole unsigned 32-bit number and a signed decimal of up to 64 bits.
#pragma once

#include <cstdint>
#include <string_view>

#include "link/tervostx.h"
#include "programs/petle.h"

// A whole number without a sign (spaces around it allowed), at most
// 4294967295, into the value's `value`.
bool LiczbaBezZnakuWPolu(TFraMeString* s);
// A whole number with an optional leading "-" (spaces around it allowed)
// whose magnitude fits 64 bits: the decimal text of the number, without
// leading zeros, into `cel`.
bool LiczbaDziesietna64(std::string_view tekst, char (&cel)[24]);
