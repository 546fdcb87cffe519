// The receipt-item memory of Hungarian registers: every item line that the
// sales-position reader writes can also be kept in memory as a binary item
// record, for a caller in the same process.
//
// The memory is switched off at process start and no program of the suite
// switches it on, so the hook below returns at once in every program.
#pragma once

#include <cstdint>

// 1 while the memory collects item lines; 0 at start.
extern uint8_t PassReceiptItemsThroughMemory;

// Hands one item line (TAB-separated fields, field 1 the line type) just
// written to the output file to the memory.  No result; it never sets an
// error.
void ZapisaniePozycjiDoPamieciDlaKasWegierskich(const char* liniaPozycji);
