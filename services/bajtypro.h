// Configuration-byte groups: a register keeps its configuration switches as
// bits in groups of three bytes.  Groups are read into Tablica8kB, listed as
// configuration bit lines, changed from the bit lines of an input file and
// written back (TervoESC only).
#pragma once

#include <cstdint>

// Group g occupies bytes 3g + 1 to 3g + 3 of Tablica8kB (byte 0 unused).
#include "frame/tablica.h"
#include "frame/napis.h"

// The output line of a configuration bit (without its "$"): the number
// padded with "0" to three digits, TAB, 0 or 1.
Napis LiniaBituKonfiguracji(uint32_t numer, bool ustawiony);

// The highest group the fixed read and write codes reach.
inline constexpr uint8_t NajwyzszaGrupaKodowStalych = 3;

bool OdczytanoPojedynczaGrupeBajtowKonfiguracji(uint8_t grupa, bool zapisacLinie, bool numeracjaWGrupie);
bool ZapisanoPojedynczaGrupeBajtowKonfiguracji(uint8_t grupa);
bool OdczytanoBityZPlikuWejsciowegoIUaktualnionoTablice8kB(uint8_t grupa, uint8_t bajty);
// The bit lines of all groups (numbered on from group 0): bits 1 to 255 in
// the byte syntax wherever they lie (a bit of a group the register did not
// return changes the table only), and above 255, in the word syntax, the
// bits of the groups read (up to 24 x (highest group read + 1)), so that
// the lines of a register of more than ten groups write back.
bool OdczytanoBityWszystkichGrupZPlikuWejsciowego();
bool OdczytanoWszystkieGrupyBajtowKonfiguracji(bool zapisacLinie);
bool ZapisanoWszystkieGrupyBajtowKonfiguracji();
