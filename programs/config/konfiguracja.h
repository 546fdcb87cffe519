// The register configuration programs of the clock, the register number,
// the currencies and the tax rates.
//
// Clock line: the ten TervoESC items (answer bytes 1-10 of 35h, each in
// decimal) or the twelve TervoSTX items (the characters of "XCR" A) as
// ab.cd.ef TAB gh:ij, and under TervoSTX :kl.
//
// Register number: the two characters the identification read; written
// under TervoESC as two ASCII digits by 43h (1..99, else 19), under
// TervoSTX as "YNW" F as written.
//
// Currency line: number (two digits; left out on a TervoESC register that
// keeps one currency), rate (a point before its decimals), name, and under
// TervoSTX on an online register the online text.  TervoESC: 89h [30h, n] /
// [2Fh, n, ...] in 89h mode (four rate bytes, three letters), else [2n] /
// [2n - 1, ...] with 62h (three rate bytes, three letters) or 92h (three
// rate bytes, two letters); TervoSTX "YCR" / "YCW" with O, Q, P, N.
//
// Tax-rate line: the rates (REZERWA, ZWOLNIONA or the percentage); on
// Hungarian registers each followed by its code text, and from program
// version 5 on the date, the time and the second set of 89h [0Eh].
#pragma once

void OdczytZegara();
void WyslanieAktualizacjiDaty();
void OdczytNumeruKasy();
void ZapisNumeruKasy();
void OdczytWalut();
void ZapisWalut();
void KasowanieWalut();
void OdczytStawekPodatku();
