// Device identification: the device-data blocks, the single facts of the
// device record, the TervoSTX identification and the identification of a
// run with its full name and header line.
#pragma once

#include <cstdint>

#include "frame/napis.h"

// Ids of the three device-data blocks.
inline constexpr uint8_t BlokDanychUrzadzenia0 = 0;
inline constexpr uint8_t BlokDanychUrzadzenia1 = 1;
inline constexpr uint8_t BlokDanychUrzadzenia128 = 128;
inline constexpr int LiczbaBlokowDanychUrzadzenia = 3;
inline constexpr int DlugoscBlokuDanychUrzadzenia = 128;

struct BlokDanychUrzadzenia {
  uint8_t Id = 0;
  uint8_t Niedostepny = 0;
  uint8_t Odczytany = 0;
  uint8_t Licznik = 0;  // the first answer byte: the highest byte number given
  uint8_t Dane[DlugoscBlokuDanychUrzadzenia] = {};
};
extern BlokDanychUrzadzenia TablicaDanychUrzadzeniaWKomputerze[LiczbaBlokowDanychUrzadzenia];

// The maximum PLU came from the device-type cache.
extern uint8_t IloscTowarowOdczytanoZPliku;
// A device number different from the requested one is an error.
extern uint8_t SygnalizowacBladWeryfikacjiNumeruUrzadzenia;

void ZerowanieTablicyDanychUrzadzeniaWKomputerze();
// Also forgets the TervoSTX trial of the operation.
void ZerowanieSzczegolowychDanychUrzadzenia();

bool OdczytanoBajtDanychUrzadzenia(uint8_t blok, uint8_t numer, uint8_t* bajt);
bool OdczytanoStringDanychUrzadzenia(uint8_t blok, uint8_t pierwszy, uint8_t ostatni, Napis& tekst);

// bool OdczytanoTypUrzadzeniaIKontrolerowProtokolemTervoSTX() and
// bool UstalonoOdpowiedzNaFF() are declared in link/typkasy.h.
bool UstalonoNumerWersjiProgramu();
bool UstalonoLitereWersjiProgramu();
bool UstalonoMaxDlugoscLiniiNaglowka();
bool UstalonoIloscLiniiNaglowka();
bool UstalonoIloscLiniiStopki();
bool UstalonoDlugoscPorcjiDanychWBuforzePozycji();
bool UstalonoKrotkaNazwe();
// bool UstalonoNumerUrzadzeniaWSystemie() is declared in link/start.h.
bool UstalonoGeneracje();
bool UstalonoNumerUnikatowy();

// Full name, part by part: 0 empties, 1 short name, 2 maximum PLU, 3
// generation, 4 version.
void KompletowaniePelnejNazwyUrzadzenia(Napis& cel, int czesc, std::string_view tekst);
bool OdczytanoTypUrzadzeniaFizycznieZUrzadzenia();
// void OdczytanieTypuUrzadzenia() is declared in link/start.h.

// Puts a device's text into the record: control bytes (TAB, CR, LF and
// the rest) become spaces, so that it can stand in a line of any file.
void TekstUrzadzeniaDoRekordu(std::string_view tekst, Napis& cel);
