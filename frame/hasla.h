// Password fields of the programs' data lines: masked (one "*" per
// character) wherever a line is copied: the report and the archive copies.
#pragma once

#include <cstdint>

#include "frame/napis.h"

// Masks what a line holds by its content (a raw sender's line names its own
// request): `wyjscie` tells an output line from an input line.
using MaskowanieWedlugTresci = void (*)(Napis& linia, bool wyjscie);

struct PolaHasel {
  uint8_t Wejscie[4] = {};  // field numbers in input data lines, 0 = none
  uint8_t Wyjscie[4] = {};  // field numbers in output data lines, 0 = none
  MaskowanieWedlugTresci WedlugTresci = nullptr;  // besides the fields, or nullptr
};

// Of the running operation (set by the skeleton from the program's row).
extern PolaHasel AktualnePolaHasel;

// The password fields of a program by its name (none for most programs).
PolaHasel PolaHaselProgramu(const char* nazwa);

// Masks the password fields of a line (TAB-separated fields after its mark),
// whatever the line's mark: data, header, comment or a malformed line.
void ZamaskowanieHaselWLinii(Napis& linia, const uint8_t (&pola)[4]);
// The fields and the content masks of the running operation.
void ZamaskowanieHaselWLiniiPliku(Napis& linia, bool wyjscie);
// Masks field k (1-based, TAB-separated) of a data line ("$" first), one
// "*" per character.
void ZamaskowaniePolaLinii(Napis& linia, unsigned k);
