// The device's sales-position buffer (opsp.cpp) and fiscal memory
// (fiscal.cpp): their TervoESC sequences and TervoSTX commands, looked up
// after the built-in tables.
#pragma once

#include <cstdint>
#include <string>

#include "sim.h"

namespace tsim {

const EscEntry* FindBufferOrFiscalEsc(std::uint8_t code);
const StxEntry* FindBufferOrFiscalStx(const std::string& mnemonic);

// Each file's own table.
const EscEntry* FindItemBufferEsc(std::uint8_t code);
const StxEntry* FindItemBufferStx(const std::string& mnemonic);
const EscEntry* FindFiscalEsc(std::uint8_t code);
const StxEntry* FindFiscalStx(const std::string& mnemonic);

}  // namespace tsim
