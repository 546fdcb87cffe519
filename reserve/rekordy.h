// The fiscal-memory record table: the records of the fiscal memory of a
// second-generation TervoESC device as read, with their checks.
#pragma once

#include <cstdint>

#include "frame/napis.h"

inline constexpr uint32_t BrakNumeruRekordu = 0xFFFF;
inline constexpr uint32_t LiczbaRekordowPamieciFiskalnej = 65536;

struct RekordZPamieciFiskalnej {
  uint8_t Odczytany = 0;
  uint8_t Status = 0;
  uint8_t Rodzaj = 0;
  uint8_t Dane[257] = {};  // from 1
  int32_t RekordACK = BrakNumeruRekordu;
  int32_t RekordKEY = BrakNumeruRekordu;
  int32_t RekordGrandTotal = BrakNumeruRekordu;
  uint8_t PoprawnaSumaKontrolna = 0;
  // The bytes of the answer as read (status first), to hand them out again.
  uint16_t DlugoscOdpowiedzi = 0;
  uint8_t Odpowiedz[256] = {};
};

// Record kinds (the kind byte AND 3Fh).
inline constexpr uint8_t RekordZmianyWaluty = 0x1E;
inline constexpr uint8_t RekordZerowaniaRAM = 0x2E;
inline constexpr uint8_t RekordZmianyStawekPodatkowych = 0x3A;
inline constexpr uint8_t RekordRaportuDobowego = 0x3C;
inline constexpr uint8_t RekordCARRIER = 0x16;
inline constexpr uint8_t RekordACK = 0x26;
inline constexpr uint8_t RekordKEY = 0x32;
inline constexpr uint8_t RekordGrandTotal = 0x34;

// The entry of a record number, or nullptr while the table holds none for
// it (the table is allocated on first use, up to the highest record under
// the check sum).
RekordZPamieciFiskalnej* WpisRekorduZPamieciFiskalnej(uint32_t numer);

// Reads one record (sequence 9Ah); true with its bytes in BajtyOdebrane
// from byte 1 on, status first; a record the table holds is handed out
// again without an exchange.
bool OdczytanoRekordZPamieciFiskalnej(uint32_t numer);
// Empties the table and gives back its memory: every operation starts with
// an empty table, so that no record of another device is handed out.
void WyczyszczenieTablicyRekordowZPamieciFiskalnej();
bool WykonanoResetWektoraRekordZPamieciFiskalnej(uint32_t numer);
bool WykonanoResetTablicyRekordZPamieciFiskalnej();

uint8_t RekordJestPusty(uint32_t numer);
uint8_t RekordJestZweryfikowany(uint32_t numer);
uint8_t RekordMaPoprawnaSumeKontrolna(uint32_t numer);

// ---- Classification, bounds and the range of a periodic report.

// A damaged daily report of the Polish Pral, Vosk and Fruva devices: a kind
// none of 1Eh, 2Eh, 3Ah, 3Ch with bit 1 of the kind byte clear.
uint8_t UszkodzonyRekordRaportuDobowegoVoskPralFruva(uint32_t numer);

// A bound of a periodic report: a date (binary year 0-99, month, day) or a
// report number.
struct TypDataLubNrRaportu {
  uint8_t Rok = 0;
  uint8_t Miesiac = 0;
  uint8_t Dzien = 0;
  uint8_t Rezerwa[6] = {};
  int32_t NrRaportu = 0;
  Napis Tekst;
};
void ResetZmiennejTypDataLubNrRaportu(TypDataLubNrRaportu& z);
// The bound of a record: its report number (data bytes 4-5), or its date
// (data bytes 1-3, BCD).
void UstalenieDatyLubNrRaportuZRekordu(uint8_t wgNumerow, uint32_t numer, TypDataLubNrRaportu& wynik);
// A report number is always valid; a date has a year 0-99, a month 1-12
// and a day from 1 to the month's length.
uint8_t PoprawnaZmiennaTypDataLubNrRaportu(uint8_t wgNumerow, const TypDataLubNrRaportu& z);
// 0 equal, 1 the first is greater, 2 the first is smaller.
uint8_t KtoraZmiennaDataLubNrRaportuWieksza(uint8_t wgNumerow, const TypDataLubNrRaportu& a,
                                            const TypDataLubNrRaportu& b);

// The records that bound a periodic report (BrakNumeruRekordu: none).
struct TypNrRekordowDlaRaportuOkresowego {
  uint8_t JednaWaluta = 0;
  uint32_t OstatniaZmianaStawek = BrakNumeruRekordu;   // before the first report
  uint32_t OstatniaZmianaWaluty = BrakNumeruRekordu;   // before the first report
  uint32_t OstatniRaportPrzed = BrakNumeruRekordu;     // the last report before the range
  uint32_t PierwszyRaport = BrakNumeruRekordu;         // the first report in the range
  uint32_t ZmianaWaluty = BrakNumeruRekordu;           // the first change at or after the start
  uint32_t OstatniRaport = BrakNumeruRekordu;          // the last report in the range
};
void ResetZmiennejTypNrRekordowDlaRaportuOkresowego(TypNrRekordowDlaRaportuOkresowego& z);

// Report types chosen by the caller.
constexpr bool RaportWgNumerow(uint8_t typ) { return typ == 3 || typ == 7 || typ == 8; }
constexpr bool RaportMiesieczny(uint8_t typ) { return typ == 1 || typ == 4; }
constexpr bool RaportRozliczeniowy(uint8_t typ) { return typ == 6 || typ == 7 || typ == 8; }
constexpr bool RaportSkrocony(uint8_t) { return false; }

// The range search (TervoESC only: under TervoSTX error 238, nothing sent):
// clears the table, checks the device's mode (5Bh), the bounds and, for a
// monthly report, that the month is over; then finds the bounding records
// and links the ACK, KEY and GrandTotal records to their daily reports.
// Errors 69, 70, 71, 72, 73; true when the range was found.
bool UstalonoGraniczneNrRekordowDlaRaportuOkresowego(uint8_t typ, TypDataLubNrRaportu dolna,
                                                     TypDataLubNrRaportu gorna,
                                                     TypNrRekordowDlaRaportuOkresowego& wynik);
// The highest RAM-reset number: byte 33 of device-data block 128, or the
// last RAM reset of the fiscal memory.
bool UstalonoMaxNumerZerowaniaRAM(uint8_t& wynik);
