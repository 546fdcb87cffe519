// Limit amounts, the drawer maximum, item locks and lock bytes.
//
// Amounts are whole numbers of hundredths.  TervoESC: limit 1 is 82h,
// limit 2 80h, limit 3 81h (Hungarian registers above program version 3
// only), the drawer maximum 83h; sub-code 02h reads four bytes, 01h writes
// them.  TervoSTX: sub-fields C (limit 1) and F (drawer maximum) of
// parameter b of "YAR" / "YAW", with two decimals after a comma.
//
// Item locks: a line of item number and flag; TervoESC A4h, TervoSTX "ADR"
// (an unknown item, 202, is passed over) and "ADW" with A and G, both as
// written.  Lock bytes (TervoESC only): a line of number and byte, 09h.
#pragma once

void OdczytLimitow();
void ZapisLimitow();
void OdczytMaksimumSzuflady();
void ZapisMaksimumSzuflady();
void KasowanieMaksimumSzuflady();
void ZapisBlokadTowarow();
void ZapisBajtowBlokad();
