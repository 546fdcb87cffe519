// Configuration-byte groups: a register keeps its configuration switches as
// bits in groups of three bytes.  Groups are read into Tablica8kB, listed as
// configuration bit lines, changed from the bit lines of an input file and
// written back (TervoESC only).
#pragma once

#include <cstdint>

// Group g occupies bytes 3g + 1 to 3g + 3 of Tablica8kB (byte 0 unused).
#include "frame/tablica.h"

// The highest group the fixed read and write codes reach.
inline constexpr uint8_t NajwyzszaGrupaKodowStalych = 3;

bool OdczytanoPojedynczaGrupeBajtowKonfiguracji(uint8_t grupa, bool zapisacLinie, bool numeracjaWGrupie);
bool ZapisanoPojedynczaGrupeBajtowKonfiguracji(uint8_t grupa);
bool OdczytanoBityZPlikuWejsciowegoIUaktualnionoTablice8kB(uint8_t grupa, uint8_t bajty);
bool OdczytanoWszystkieGrupyBajtowKonfiguracji(bool zapisacLinie);
bool ZapisanoWszystkieGrupyBajtowKonfiguracji();
