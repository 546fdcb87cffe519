// Password fields of the programs' data lines: masked (one "*" per
// character) wherever a line is copied: the report and the archive copies.
#pragma once

#include <cstdint>

#include "frame/napis.h"

struct PolaHasel {
  uint8_t Wejscie[4] = {};  // field numbers in input data lines, 0 = none
  uint8_t Wyjscie[4] = {};  // field numbers in output data lines, 0 = none
};

// Of the running operation (set by the skeleton from the program's row).
extern PolaHasel AktualnePolaHasel;

// The password fields of a program by its name (none for most programs).
PolaHasel PolaHaselProgramu(const char* nazwa);

// Masks the password fields of a line (TAB-separated fields after its mark),
// whatever the line's mark: data, header, comment or a malformed line.
void ZamaskowanieHaselWLinii(Napis& linia, const uint8_t (&pola)[4]);
