// The register's sales buffers (sales.cpp): the sales buffer, the label
// buffer, the returns of returnable packaging, the discount turnover and the
// clearing, over TervoESC and TervoSTX.  Looked up after the device's own
// tables; the sales sub-codes of A1h come through the item buffer's A1h.
#pragma once

#include <cstdint>
#include <string>

#include "sim.h"

namespace tsim {

const EscEntry* FindSalesEsc(std::uint8_t code);
const StxEntry* FindSalesStx(const std::string& mnemonic);

// A1h with data byte 10h, 11h, 90h or 91h: a page of the sales buffer.
// False for any other data byte (the item buffer's).  The ACK and the data
// byte have been exchanged.
bool SalesPageA1(EscCtx& c, std::uint8_t dataByte);

}  // namespace tsim
