// What the cashier and seller programs share: the TervoESC cashier
// definition and the lengths of their names.  The line loop and the walks,
// the fields, output pieces and TervoSTX requests they use are the
// toolkit's (programs/petle.h, programs/pola.h, programs/wyjscie.h,
// programs/stx.h).
#pragma once

#include <cstdint>

// ---- The TervoESC cashier definition: sequence 89h with the sub-table 26h
// (read, 36 answer bytes) and 25h (write, 37 data bytes).
inline constexpr int DlugoscNazwyKasjera = 19;
inline constexpr int DlugoscHaslaKasjera = 13;
inline constexpr int DlugoscNazwySprzedawcy = 19;
// Answer bytes of the read: 1-19 name, 20-32 password, then these.
inline constexpr int BajtFlagDefinicji = 33;
inline constexpr int BajtDalszyDefinicji = 34;
inline constexpr int BajtNumeruDefinicji = 35;
inline constexpr uint8_t BitOtwartejZmianyDefinicji = 0x02;

// 89h [26h, n]: the definition in the answer bytes; false with the error.
bool OdczytanoDefinicjeKasjera(uint8_t n);
