// The prefix tables of registers and price checkers (RdBarcodePrefixes,
// WrBarcodePrefixes, RdCheckerPrefixes, WrCheckerPrefixes).
#pragma once

#include <cstdint>

#include "frame/napis.h"
#include "programs/petle.h"

// TervoESC keeps six prefixes of any two bytes,
// prefix n in bytes 2n-1 and 2n; the prefix line joins them by TAB.

// The line of the six prefixes in BajtyOdebrane[1..12]; control bytes
// become spaces, so that the line keeps its six fields.
void LiniaPrzedrostkowESC(Napis& linia);
// Fields 1 to 6 of the line, each exactly two characters, into
// BajtyDoPoslania[1..12]; false at the first that is not (it is named in
// the report).
bool PrzedrostkiESCZWiersza(const Wiersz& w);
// The one read of a prefix table by sequence `kod` into the line of the
// output file.
void OdczytPrzedrostkowESC(uint8_t kod, uint8_t nConfirm, uint8_t nAnswer);
// The first data line into the table by sequence `kod`.
void ZapisPrzedrostkowESC(uint8_t kod, uint8_t nConfirm, uint8_t nAnswer);

// TervoSTX: ten prefixes in fields K and L of five sub-fields A to E each,
// and their places in the prefix line (fields 1 to 10).
inline constexpr char PolaPrzedrostkowSTX[2] = {'K', 'L'};

struct MiejscePrzedrostkaSTX {
  uint8_t Pole;  // 0 K, 1 L
  char Poddana;
};
// Line fields 1 to 10.
inline constexpr MiejscePrzedrostkaSTX KolejnoscPrzedrostkowSTX[10] = {
    {0, 'A'}, {0, 'B'}, {0, 'C'}, {1, 'A'}, {1, 'B'}, {1, 'C'}, {0, 'D'}, {0, 'E'}, {1, 'D'}, {1, 'E'},
};
