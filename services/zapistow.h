// The goods writer: the goods lines of the input file, packet by packet,
// written to the device one goods at a time (the plain, partial and lenient
// goods writes).
#pragma once

#include <cstdint>

#include "frame/napis.h"
#include "frame/raport.h"
#include "services/towary.h"

// The error a lenient write absorbed last, with the report data of its goods.
struct TypZapamietanyBladZapisu {
  uint8_t Numer = 0;  // 0: none
  int32_t Rozszerzony = 0;
  Napis Tekst;
  TypDaneLiniiDoRaportu Linia;
  TypDaneTowaruDoRaportu Towar;
};

// The whole write run: true when it ends without error.
bool PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego();
// Writes record `indeks` (1..5) of the packet; `ile` 0 sends nothing.
bool ZapisanoWKasiePaczkeTowarow(uint8_t indeks, uint8_t ile, PaczkaTowarow& paczka);
// With an output file open and an error above 101: the error goes into the
// output file and into `zapamietany`, and is cleared.
void ObslugaBleduDlaFunkcjiBezPrzerywania(const TypRekordTowaru& rekord, TypZapamietanyBladZapisu& zapamietany);
