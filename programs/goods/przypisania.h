// What a goods record carries beside its own fields: the scale assigned to
// it and the goods linked to it.  The device work of the scale programs and
// the linked-goods programs, in both protocols, and the output line of a
// goods number and a value.
//
// Each helper returns true when NumerBledu is 0 afterwards.
//
// TervoSTX: the answers' numbers (fields A, N, P, Q) are decimal digits
// only; a sign, another character or a value beyond 32 bits is error 23.
#pragma once

#include <cstdint>

// The scale of a goods and the number to visit next.  TervoSTX: "ADR" with
// A = the number and N, Q empty; A must name the number asked, N be 1..255,
// Q a number.  TervoESC: 87h; the next number is the number plus one.
bool OdczytanoPrzypisanieWagiDoTowaru(uint32_t plu, uint8_t* waga, uint32_t* nastepny);
// TervoSTX: "ADW" with A and N; a refused field B becomes 202, a refused N
// 208.  TervoESC: 88h.
bool ZapisanoPrzypisanieWagiDoTowaru(uint32_t plu, uint8_t waga);
// Scale 1.
bool SkasowanoPrzypisanieWagiDoTowaru(uint32_t plu);

// TervoSTX only: the goods linked to a goods ("ADR" with A = the number and
// P, Q empty; A must name the number asked, P and Q be numbers).
bool OdczytanoPowiazanieTowaru(uint32_t plu, uint32_t* powiazany, uint32_t* nastepny);
// TervoSTX: "ADW" with A and P; TervoESC: AAh, both numbers low byte first.
bool ZapisanoPowiazanieTowaru(uint32_t plu, uint32_t powiazany);
// TervoSTX: "ADW" with A and P = "0"; TervoESC: ABh.
bool SkasowanoPowiazanieTowaru(uint32_t plu);

// The data line "goods number TAB value": the number padded with "0" to
// five digits; error 17 when it cannot be written.
bool ZapisanoLiniePrzypisania(uint32_t plu, uint32_t wartosc, bool wartoscJakoNrPLU);
