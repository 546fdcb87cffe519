// The run report RAPORT.TXT and the report record that the line readers and
// writers, the link and the goods service fill during a run.
#pragma once

#include <cstdint>

#include "frame/napis.h"

struct TypDaneLiniiDoRaportu {
  Napis Tekst;              // last line read from the file, with its mark
  int32_t Linie = 0;        // lines read (input, other) or written (output)
  int32_t LinieDanych = 0;  // data lines read (input) or written (output)
  uint8_t NumerPola = 0;    // field being checked in the last line; 0 = none
};

struct TypDaneTowaruDoRaportu {
  uint32_t Numer1 = 0;  // PLU numbers: unsigned 32-bit
  uint32_t Numer2 = 0;
};

struct TypDaneKompletneDoRaportu {
  int32_t Sekwencje = 0;          // control sequences and frames sent
  uint8_t OstatniPlik = 255;      // descriptor of the file of the last line read; 255 = none
  TypDaneLiniiDoRaportu Wejscie;  // the input file
  TypDaneLiniiDoRaportu Inny;     // the last other file read
  TypDaneLiniiDoRaportu Wyjscie;  // the output file
  TypDaneTowaruDoRaportu Towar;
};

extern TypDaneKompletneDoRaportu DaneKompletneDoRaportu;

void ZerowanieStrukturyTypDaneKompletneDoRaportu(TypDaneKompletneDoRaportu& r);
void ZerowanieStrukturyTypDaneLiniiDoRaportu(TypDaneLiniiDoRaportu& r);
void KopiowanieStrukturyTypDaneLiniiDoRaportu(TypDaneLiniiDoRaportu& cel, const TypDaneLiniiDoRaportu& zrodlo);
void ZerowanieStrukturyTypDaneTowaruDoRaportu(TypDaneTowaruDoRaportu& r);
void KopiowanieStrukturyTypDaneTowaruDoRaportu(TypDaneTowaruDoRaportu& r, uint32_t pierwszy, uint32_t drugi);

// Writes the three header lines and the eight data lines to the open report
// file PlikRaportu; false at the first line that cannot be written.
bool ZapisanoDoPlikuRaportuNaglowekIDane();
