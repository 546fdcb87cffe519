// What the tool programs share: the first data line of the input file, the
// placeholder of absent bytes, and the carrier wait of the modem programs.
#pragma once

#include "frame/napis.h"

// Stands in the output of SendSequences for data or answer bytes that a
// sequence does not have.
inline constexpr const char* ZastepnikBrakujacychBajtow = "xxh:xxh...";

// The next data line of the input file into `linia`; false at the end, with
// error 11 after a malformed line and 10 when the file held no data line at
// all (`zadnej` tells the caller whether any line came before).
bool OdczytanoNastepnaLinieDanych(Napis& linia, bool zadnej);

// Waits for the carrier-detect line to stand in the awaited state on 100
// ticks of 10 ms in a row, within TimeoutObslugiSekwencjiAT seconds x 100
// ticks; error 31 when the budget is used up.
void OczekiwanieNaStanNosnej(bool obecna);
