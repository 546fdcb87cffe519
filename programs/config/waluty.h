// The currency programs' work (RdCurrencies, WrCurrencies, DelCurrencies).
//
// Currency line: number (two digits; left out on a TervoESC register that
// keeps one currency), rate (a point before its decimals), name, and under
// TervoSTX on an online register the online text.  TervoESC: 89h [30h, n] /
// [2Fh, n, ...] in 89h mode (four rate bytes, three letters), else [2n] /
// [2n - 1, ...] with 62h (three rate bytes, three letters) or 92h (three
// rate bytes, two letters); TervoSTX "YCR" / "YCW" with O, Q, P, N.
#pragma once

void OdczytWalut();
void ZapisWalut();
void KasowanieWalut();
