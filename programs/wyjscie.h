// The output file's data lines as the program families write them: the
// line written with error 17 when that fails, the file started again, and
// the pieces of a line (numbers, device texts).
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/linie.h"
#include "frame/napis.h"

// Writing a data line with error 17 is frame/linie.h's ZapisanoLinieWyjscia:
// its "$" mark added, its numbers reformatted for TervoSTX where the run
// asks for it.
// The output file opened again with truncation and its three header lines
// written into it again: error 8 when it cannot be opened (the file is
// then closed), 17 when the header cannot be written.
void OtwarcieOdNowaPlikuWyjsciowego();
// Appends a TAB and a device text (its line-breaking bytes as spaces).
void DolaczPole(Napis& linia, std::string_view tekst);

// ---- Numbers and device texts.
// A number in decimal, at least `szerokosc` digits (leading zeros).
void DolaczenieLiczby(Napis& linia, uint64_t liczba, int szerokosc = 0);
// A TAB, then the number.
void DolaczenieLiczbyPoTAB(Napis& linia, uint64_t liczba, int szerokosc = 0);
// A TAB, then a device text: NUL bytes add nothing; TAB, CR, LF and the
// line-end bytes become spaces.
void DolaczenieTekstuPoTAB(Napis& linia, std::string_view tekst);
// Answer bytes od..do of the last sequence as characters, the same way.
void DolaczenieBajtowPoTAB(Napis& linia, int od, int do_);
