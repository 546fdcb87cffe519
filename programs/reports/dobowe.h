// Daily reports from the fiscal memory of a TervoSTX register ("RDR" A n):
// one data line of 49 values per report of the range that the first data
// line of the input file names (field 1 the first, field 2 the last report,
// each taken from its leading digits; 1 <= first <= last <= 4294967295).
//
// The line: n; the amounts of field B sub-fields A and B and of field C
// sub-fields A and B, elements A to G each (28 values); the texts of the
// seven tax rates of field E ("?" written REZERWA, "=" ZWOLNIONA); the date
// and time of field F sub-fields A and B ("20YY.MM.DD", "HH:MM", from ten
// characters YYMMDDHHMM; a shorter text ends each where its characters end);
// field G sub-fields A to H (six counts, D and F amounts); the text of
// field I.  Amounts are whole numbers of the smallest unit, counts and
// amounts are kept in 64 bits.
#pragma once

void OdczytRaportowDobowych();
