// What the cashier, seller, buffer-name and payout programs share: the loop
// over the data lines of the input file and the TervoESC cashier
// definition.  The fields, output pieces and TervoSTX requests they use are
// the toolkit's (programs/pola.h, programs/wyjscie.h, programs/stx.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/napis.h"
#include "link/tervostx.h"

// The work of one data line of the input file.
using ObslugaLiniiWejscia = void (*)(const Napis& linia);

// The data lines of the input file, one by one, while no error is set.  When
// no further line can be read: a malformed line gives 11, an input without
// any data line 10; otherwise the loop ends without error.
void PetlaPoLiniachWejscia(ObslugaLiniiWejscia obsluga);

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
