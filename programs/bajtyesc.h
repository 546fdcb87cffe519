// The data bytes of the TervoESC sequences that carry a PLU number: two
// bytes, lowest first (the goods, scale, tare, footer, name-byte and key
// sequences), or highest first (the barcode sequences).
#pragma once

#include <cstdint>

// The PLU number's two bytes into bytes[0] and bytes[1], lowest first.
void NrPLUDoBajtow(uint32_t plu, uint8_t* bajty);
// The same into the data bytes to send, from data byte `od` on.
void NrPLUDoWyslania(uint32_t plu, uint8_t od = 1);
// Highest byte first into the data bytes to send, from data byte `od` on.
void NrPLUStarszymBajtemNajpierw(uint32_t plu, uint8_t od);
