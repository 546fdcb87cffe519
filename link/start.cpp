// Start and end of the device side of a run.
//
// Identification, protocol detection and the TervoSTX frame set-up are not
// part of this build yet: a program that needs an identified device ends
// with error 23 ("niepoprawna odpowiedz z kasy") naming the missing step;
// the configured protocol stands.
#include "link/start.h"

#include "frame/bledy.h"
#include "frame/sysproc.h"
#include "link/rodzaje.h"
#include "link/typkasy.h"

void OdczytanoDataTransformation() {}

void WykrycieProtokoluTransmisji() {}

void OdczytanieTypuUrzadzenia() {
  UstawienieBledu(23);
  DodatkowyNapisDlaBleduRozszerzonego = "identyfikacja urzadzenia niedostepna";
}

uint8_t GetGlobalPricePrecision() { return 2; }

bool UstalonoNumerUrzadzeniaWSystemie() {
  UstawienieBledu(23);
  DodatkowyNapisDlaBleduRozszerzonego = "numer urzadzenia niedostepny";
  return false;
}

const char* NumerUrzadzeniaWSystemie() { return ""; }
bool IdentyfikacjaZBuforaTypowKas() { return false; }
bool ZapisanoTypUrzadzeniaDoPlikuBuforujacegoTypyKas() { return true; }
void ZerowanieDanychUrzadzenia() {
  if (WymaganeOdswiezenieDanychIdentyfikujacychKase) ZerowanieSzczegolowychDanychOTypieUrzadzenia();
}

void ZakonczenieObslugiUrzadzenia() {
  if (SzczegoloweDaneOTypieUrzadzenia.KodTypu.Znany) OpcjonalnieWlaczonoEmulowanieInnychUrzadzen();
}
bool OdczytanoOpisBleduZUrzadzenia(int32_t, Napis&) { return false; }
