// Error state of a run and the table of error numbers and texts.
//
// One process-wide error byte carries the outcome of every step; the exit
// status of a program is that byte.  Every step tests it first and does
// nothing once an error is set, so the first error of a run stands.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/napis.h"

extern uint8_t NumerBledu;                       // 0 = no error
extern int32_t NumerBleduRozszerzonego;          // extended number (device code, step, ...)
extern Napis DodatkowyNapisDlaBleduRozszerzonego;  // text put where the error text holds "%s"
extern Napis TekstowyOpisBledu;                  // final error text, built by the end sequence

// External error number of a symbolic error index 0..135 (anything above: 255).
uint8_t WartoscNumeruBledu(unsigned indeks);

// Text of the first table row whose number equals `numer` (empty when none).
void OdczytanieOpisuBleduZTablicy(int32_t numer, Napis& cel);

// Copy of TekstowyOpisBledu with a letter-case mode applied, in StringZwracanyPrzezFunkcje.
const char* OpisTekstowyOstatniegoNumeruBledu(uint8_t tryb);

inline bool BrakBledu() { return NumerBledu == 0; }

// Sets an error by its external number (as the error table lists it).
inline void UstawienieBledu(uint8_t numer) { NumerBledu = numer; }
inline void UstawienieBledu(uint8_t numer, int32_t rozszerzony) {
  NumerBledu = numer;
  NumerBleduRozszerzonego = rozszerzony;
}
// Sets an error of a file that the program's input names (a file it is to
// send): the error line names that file instead of the one the number
// stands for.
void UstawienieBleduPliku(uint8_t numer, std::string_view plik);
// Forgets that file (at the start of every run).
void ZapomnieniePlikuBledu();

// Clears the error with its extended number and text.
inline void WyczyszczenieBleduIRozszerzenia() {
  NumerBledu = 0;
  NumerBleduRozszerzonego = 0;
  DodatkowyNapisDlaBleduRozszerzonego.Wyczysc();
}

// Sets the error only when none is set yet.
inline void UstawienieBleduJesliBrak(uint8_t numer) {
  if (NumerBledu == 0) NumerBledu = numer;
}

// End sequence helpers: build TekstowyOpisBledu (step 2) and the error line
// in header line 1 (step 3).
void ZbudowanieOpisuBledu();
void ZbudowanieLiniiBledu();
