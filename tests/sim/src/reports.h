// The register's sales totals, daily reports, hourly reports, counters and
// report printing (reports.cpp).  Looked up before the device's own tables;
// a "SCR" without field B is the sales buffer's (sales.cpp).
//
// TervoESC: CBh (totals of a PLU, low byte first; status 5 beyond max_plu),
// 7Fh (seven 5-byte rate amounts after the ACK), 93h and 74h (seller n;
// status 108 past the last seller), E4h (fiscal records), 66h (receipts),
// CAh (reports), 79h (free goods slots), E0h/E2h (date of the archived /
// current hourly report, 6 bytes after the ACK), E1h/E3h (hourly page 0-3:
// six 9-byte hour records), 25h and 8Fh (print the daily / the periodic
// report; the byte after the ACK is print_result).
// TervoSTX: "SCR" with B (field C: A the PLU, B the quantity, C the amount),
// "STR" (field K, sub-fields A-G), "RDR" A n (a daily report), "RLR" B,
// "SER" J, "RNR" A, "RRP" I J (print).
//
// Sections (state, none of them changed by a read):
//   [totals]        PLU QUANTITY DECIMALS VALUE, or "PLU raw TEXT" (over
//                   TervoSTX the text of field C after its letter)
//   [tax_rates]     RATE AMOUNT (1..7, smallest units), or "raw TEXT": the
//                   text of field K after its letter
//   [sellers]       N COUNT COUNT AMOUNT (the amount signed)
//   [hourly]        HOUR AMOUNT COUNT67 COUNT89 (bytes 1-5, 6-7, 8-9 of the
//                   hour record; the amount signed), [hourly_arch] likewise
//   [daily_reports] N [PART=TEXT ...] [drop=LETTER] [twice=LETTER], or
//                   "N raw TEXT" (the whole data section after the result
//                   code).  A report is built from N (amounts N*1000 + k
//                   at price_precision, rates "23,00" "8,00" "5,00" "0,00"
//                   "?" "=" "?", dates 2401171530 and 2401172359, counts
//                   N + k, I "Raport N"); PART is B.A.A .. C.B.G, E.A ..,
//                   F.A, F.B, G.A .. G.H or I; drop leaves a field out, twice
//                   repeats it.
// Profile keys:
//   receipts, reports N     66h / CAh and "SER" J / "RNR" A (text as given)
//   records N               E4h and "RLR" B (default: the highest record of
//                           [fiscal_memory] / [fiscal_memory_stx] + 1)
//   free_items N            79h (default max_plu minus the goods held)
//   sellers N               sellers the register has (default: the highest
//                           of [sellers])
//   hourly_date, hourly_arch_date   six decimal bytes (default 24 1 17 0 0 0)
//   daily_missing_code N    result code of "RDR" for a report it lacks (20)
//   print_result N          the byte after the ACK of 25h and 8Fh (0)
//   rrp_code N              result code of "RRP" (0)
// The prints are counted in [reports_state]: printed_daily, printed_report
// (25h, "RRP" I 1; 8Fh, "RRP" I 2), and rrp_last "I.. J..".
#pragma once

#include <cstdint>
#include <string>

#include "sim.h"

namespace tsim {

const EscEntry* FindReportsEsc(std::uint8_t code);
const StxEntry* FindReportsStx(const std::string& mnemonic);

}  // namespace tsim
