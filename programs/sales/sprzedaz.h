// The sales buffers of a register: the page reader of the sales buffer (and
// of the label buffer, which shares its records) and the returns pages of
// returnable packaging.  The sales data line they write is
// programs/liniasprzedazy.h.
//
// Page reader modes (OdbierzDaneOSprzedazach):
//   0  TervoESC  A2h first, A3h next                11-byte records, 5 a page
//   1  TervoESC  47h first, 48h next                13 bytes (a fourth field), 5
//   2  TervoESC  A1h 10h first, 90h next            12 bytes with a check byte, 5
//   3  TervoESC  A1h 11h first, 91h next            12 bytes with a check byte, 14
//   4  TervoSTX  "SCR" A=1 first, A=0 next          fields C
//   5  TervoSTX  "SRR" A=1 first, A=0 next          fields D (returnable packaging)
//
// Over TervoESC a page is appended to the output file as soon as it has
// arrived whole (its check bytes, where it has them, are all checked first).
// Over TervoSTX a page goes to the output only through the temporary and
// flag files: the answer to the request for the next page commits it.
#pragma once

#include <cstdint>
#include <span>

#include "frame/napis.h"
#include "link/tervostx.h"
#include "programs/liniasprzedazy.h"

inline constexpr uint8_t TrybSprzedazyA2h = 0;
inline constexpr uint8_t TrybSprzedazy47h = 1;
inline constexpr uint8_t TrybSprzedazyA1h5 = 2;
inline constexpr uint8_t TrybSprzedazyA1h14 = 3;
inline constexpr uint8_t TrybSprzedazySTX = 4;
inline constexpr uint8_t TrybZwrotowSTX = 5;

// Reads one page: `nastepna` 0 for the first page, 1 for every further one;
// `licznik` gets the number of lines written for the page (0: the page was
// empty; a page of more than 255 lines counts 255).  Failures are left in
// NumerBledu.
void OdbierzDaneOSprzedazach(uint8_t nastepna, uint8_t tryb, uint8_t* licznik);

// One TervoESC record (its bytes from 0: 11 in modes 0, 2, 3; 13 in mode 1)
// as a sales data line appended to the output file (error 17 when it cannot
// be written).  Bytes 0 and 1 are swapped in place first.
void ZapiszSprzedaz(std::span<uint8_t> rekord, uint8_t tryb);

// Replaces the four bytes from `poczatek` (lowest first) by the two's
// complement of their value.
void KonwersjaBajtowOpisujacychZKoduU2(uint32_t poczatek, std::span<uint8_t> bajty);

// One TervoESC returns page (sequence A5h with the page number): one return
// line per record up to the record that begins with FFh.
void OdbierzDaneOZwrotach(uint8_t strona);
// One return record (11 bytes) as a return line appended to the output file;
// bytes 0 and 1 are swapped in place first.
void ZapiszZwrot(std::span<uint8_t> rekord);

// Set by the collection cycle around its clearing step: the clearing reads
// no keyword from the input file, whatever its data line holds (TervoESC
// clears all sales buffers, TervoSTX sends nothing).  Not reset by the run
// skeleton.
extern uint8_t CzyszczenieBezSlowaKluczowego;
