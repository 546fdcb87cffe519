// The sales data line of one record, as the sales readers write it and the
// goods-totals report writes its lines.
#pragma once

#include <cstdint>
#include <span>

#include "frame/napis.h"
#include "link/tervostx.h"

// The sales data line of a TervoESC record (bytes 0 and 1 the PLU, lowest
// first; then the quantity, its decimals and the value, and with
// `czwartePole` a fourth number): the PLU with at least `cyfrPLU` digits.
Napis LiniaRekorduTervoESC(std::span<const uint8_t> rekord, bool czwartePole, uint32_t cyfrPLU = 4);

// The sales data line "A TAB B TAB C" of a TervoSTX record field (sub-fields
// A the PLU, B the quantity, C the amount at the device's price precision,
// written without decimals); false with error 23 when a sub-field is
// missing, repeated, signed or fails its check.  On success `plu` gets A and
// `zerowy` whether both B and C are zero.
bool ZbudowanoLinieRekorduTervoSTX(const TFraMeString& pole, Napis& linia, uint32_t* plu = nullptr,
                                   bool* zerowy = nullptr);
