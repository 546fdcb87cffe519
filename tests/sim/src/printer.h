// A fiscal printer ("persona printer" in the profile): the receipt, its
// lines, packaging and discounts, the tax rates, the day's sales and the
// cancelled receipts, with the printer's status answers, in TervoESC and
// TervoSTX.  Consulted before every other table while the persona is set:
// 07h, 1Dh, 25h, 85h and DAh mean here what they mean on a printer.
//
// Profile (lists are consumed one value per question, the last one repeats):
//   persona printer
//   printer_f5 HEX...     the status byte after the ACK of F5h (default 00: free)
//   printer_54 HEX...     the byte after the ACK of 54h (default 80h)
//   printer_55 HEX...     the byte after the ACK of 55h (default 00)
//   printer_lpc N...      "LPC" field B, the printer's state (default 0)
//   printer_rrp N...      "RRP" result code (default 0)
//   printer_ftw N...      "FTW" result code (default 0)
//   printer_report_needed yes|no   while the day holds sales: F5h answers 04h,
//                         "LPC" 416, "FTW" 416 and D5h is refused (NAK)
//   printer_void_after N  from the N-th item line on, 50h answers 56h ('V')
//   printer_17 HEX        the answer byte of a packaging line (default 06h)
//   printer_50_after_17 HEX  the 50h status after a refused packaging line (00)
// State: [printer] rates (seven numbers), receipt (open/closed), receipt
// (seven per-rate totals), day (seven totals), cancelled_count,
// cancelled_value, reports, lines, packaging, rates_set, and the list
// positions.
#pragma once

#include <cstdint>
#include <string>

#include "sim.h"

namespace tsim {

bool IsPrinter(Session& s);
const EscEntry* FindPrinterEsc(std::uint8_t code);
const StxEntry* FindPrinterStx(const std::string& mnemonic);

}  // namespace tsim
