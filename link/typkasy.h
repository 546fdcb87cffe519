// The identification record of the connected device.
//
// Every fact has a known flag (1 = established) before its value; a fact is
// established once per operation on first use, and the whole record is
// cleared at the start of every operation.
#pragma once

#include <cstdint>
#include <new>

#include "frame/napis.h"

template <class T>
struct FaktUrzadzenia {
  uint8_t Znany = 0;
  T Wartosc{};
};

template <class T>
struct FaktUrzadzeniaZTekstem {
  uint8_t Znany = 0;
  T Wartosc{};
  Napis Tekst;
};

struct FaktTekstowyUrzadzenia {
  uint8_t Znany = 0;
  Napis Tekst;
};

inline constexpr int LiczbaLiniiNaglowkaWRekordzie = 7;
inline constexpr std::size_t WielkoscObszaruNaglowkaPamieciFiskalnej = 65536;

// One receipt header line read from the device.
struct LiniaNaglowkaUrzadzenia {
  uint8_t Znana = 0;
  Napis Tekst;
  uint8_t StronaKodowa = 0;  // 0 CP852, 1 CP1250, 2 MAZOVIA, 3 ASCII
};

// The header area of the fiscal memory and its numbers.
struct ObszarNaglowkaPamieciFiskalnej {
  uint8_t Odczytany = 0;
  uint32_t PierwszyRekord = 0;
  uint32_t PozycjaWPierwszymRekordzie = 0;  // c
  uint32_t OstatniRekord = 0;
  uint32_t PozycjaWOstatnimRekordzie = 0;  // e
  uint32_t PelneRekordy = 0;               // l
  uint32_t Reszta = 0;
  uint32_t LiczbaRekordow = 0;
  uint32_t LiczbaBajtow = 0;  // bytes held in the buffer
  uint8_t Bufor[WielkoscObszaruNaglowkaPamieciFiskalnej] = {};
};

struct TypSzczegoloweDaneOTypieUrzadzenia {
  FaktUrzadzenia<uint8_t> ObslugaSekwencji6BhN2;
  FaktUrzadzenia<uint8_t> ObslugaSekwencji89hN48;
  FaktUrzadzeniaZTekstem<uint8_t> ZapisRekordowACKKEYGrandTotal;
  FaktUrzadzenia<uint8_t> DrukarkaFiskalna;
  FaktUrzadzenia<uint8_t> DrukarkaApteczna;
  FaktUrzadzenia<uint8_t> DrukarkaZFakturami;
  FaktUrzadzeniaZTekstem<int32_t> KodTypu;     // text: the real code, also when emulated
  FaktUrzadzeniaZTekstem<int32_t> NumerWersji;  // text: at least two digits
  FaktUrzadzeniaZTekstem<char> LiteraWersji;
  FaktUrzadzenia<uint8_t> IloscLiniiNaglowka;
  FaktUrzadzenia<uint8_t> IloscLiniiStopki;
  FaktUrzadzenia<uint8_t> MaxDlugoscLiniiNaglowka;
  FaktUrzadzeniaZTekstem<uint8_t> Generacja;  // 0, 1, 2; "0", "I", "II"
  FaktUrzadzenia<uint8_t> DlugoscPorcjiDanychWBuforzePozycji;
  FaktUrzadzeniaZTekstem<uint8_t> DlugoscRekorduZPamieciFiskalnej;
  FaktUrzadzeniaZTekstem<int32_t> MaxNrRekorduObjetegoSumaKontrolna;
  FaktUrzadzeniaZTekstem<int32_t> DlugoscRekorduZPamieciFiskalnejTervoSTX;
  FaktUrzadzeniaZTekstem<int32_t> MaksymalnyNumerTowaru;  // text "?????" when not asked
  FaktUrzadzeniaZTekstem<int32_t> WielkoscPamieciRAMiRTC;
  FaktUrzadzeniaZTekstem<int32_t> WielkoscPamieciFiskalnej;
  FaktTekstowyUrzadzenia NumerUnikatowy;
  FaktTekstowyUrzadzenia KrotkaNazwa;
  FaktTekstowyUrzadzenia PelnaNazwa;
  FaktTekstowyUrzadzenia NotaZrodla;
  FaktTekstowyUrzadzenia NumerUrzadzeniaWSystemie;  // two characters
  LiniaNaglowkaUrzadzenia LinieNaglowka[LiczbaLiniiNaglowkaWRekordzie + 1];  // 1..7 used
  ObszarNaglowkaPamieciFiskalnej ObszarNaglowka;
};

inline TypSzczegoloweDaneOTypieUrzadzenia SzczegoloweDaneOTypieUrzadzenia;

// Clears every known flag, value, text and the buffer.
inline void ZerowanieSzczegolowychDanychOTypieUrzadzenia() {
  ::new (static_cast<void*>(&SzczegoloweDaneOTypieUrzadzenia)) TypSzczegoloweDaneOTypieUrzadzenia();
}

// The maximum PLU number is asked and shown (1 from the start).
inline uint8_t OdczytacMaksymalnyMozliwyNumerTowaru = 1;

// ---- Identification facts that the device kinds rely on (link/identyf.cpp).
//
// The type code (TervoESC: device-data block 0, or FEh, or FFh; TervoSTX:
// the identification frames); true when it is known afterwards.
bool UstalonoOdpowiedzNaFF();
// The TervoSTX identification ("XTR" and "YSR"); true when both were
// answered in full.
bool OdczytanoTypUrzadzeniaIKontrolerowProtokolemTervoSTX();
