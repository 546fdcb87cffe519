// What the tool programs share: the placeholder of absent bytes and the
// carrier wait of the modem programs.
#pragma once

#include "frame/napis.h"

// Stands in the output of SendSequences for data or answer bytes that a
// sequence does not have.
inline constexpr const char* ZastepnikBrakujacychBajtow = "xxh:xxh...";

// Waits for the carrier-detect line to stand in the awaited state on 100
// ticks of 10 ms in a row, within TimeoutObslugiSekwencjiAT seconds x 100
// ticks; error 31 when the budget is used up.
void OczekiwanieNaStanNosnej(bool obecna);
