// Sales totals of a register: the totals of every goods of the occupied PLU
// range or of the PLUs an input file lists, the sales per tax rate and the
// turnover of each seller.  They only read; nothing in the register changes.
//
// Goods totals line: PLU TAB quantity TAB value.  TervoESC (CBh, the PLU
// lowest byte first): the PLU with at least 5 digits, the quantity with its
// decimals, the value; TervoSTX ("SCR" B): sub-fields A, B, C of the
// answer's field C as the sales data line has them.
// Tax-rate line: the rate 1..7 TAB the amount without decimals (7Fh, or
// "STR" field K sub-fields A..G).
// Seller line (93h, 74h with the seller n): n with at least 2 digits, two
// counts and the signed amount.
#pragma once

#include <cstdint>

// Every goods of the occupied PLU range; goods that sold nothing give no
// line.  A PLU that the register refuses (105) ends the walk without error.
void OdczytSumTowarowZZakresu();
// The PLU in field 1 of every data line of the input file; every PLU asked
// gives its line, zero totals included.
void OdczytSumTowarowZPlikuWejsciowego();
// The seven tax rates.
void OdczytSprzedazyWgStawek();
// Sellers 1, 2, ... until the register says there are no more (208) or
// after seller 255; `rodzaj` 1 asks with 93h, 0 with 74h.
void OdczytObrotuDlaSprzedawcow(uint8_t rodzaj);
