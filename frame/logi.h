// The transmission log TRANS.TXT, the fiscal-test log and the archive copies.
#pragma once

#include <cstdint>

#include "frame/napis.h"

extern uint8_t LogowacTransmisje;
extern uint8_t TymczasoweWylaczenieLoga;
extern Napis LiniaZapisanaOstatnioDoLoga;
extern Napis LogTransmisji;                  // scratch text of the link's log lines
extern Napis LogTransmisjiProtokolemDromix;  // the controller's frame log
extern Napis NapisRozpoczynajacyKopiePlikuWArchiwum;
extern Napis NapisKonczacyKopiePlikuWArchiwum;

const char* Data(int zWiekiem);
const char* Godzina(int zSekundami);
const char* DataIGodzinaDoPlikuLoga();
int ZapisanieLiniiDoPlikuLoga(int plik, const char* sciezka, const char* tekst);
void ZapisanieLiniiDoPlikuLogaTransmisji(const char* tekst);
void ZapisanieLiniiDoPlikuLogaTestowDF(const char* tekst);
// The archive copies of the run's files (end sequence).
void ZapisanieKopiiPlikowDoArchiwum();

