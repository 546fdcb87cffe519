// Fiscal-memory records, hourly reports and device counters, each written as
// data lines of the output file.
//
// Fiscal records: one fiscal-record line per record (services/rekorpro).
// All records: under TervoSTX records 1 to N - 1 of "RLR" B = N, under
// TervoESC records 0 to N - 1 of E4h.
// Hourly date line (E2h current, E0h archived): the six date bytes in
// decimal, "." after the second and the fourth.  Hour lines (E3h pages 0 to
// 3 of six hour records): the hour 00..23 TAB the count of record bytes 8-9
// TAB the count of bytes 6-7 TAB the signed amount of bytes 1-5.
// Counter line: one number.
#pragma once

#include <cstdint>

inline constexpr uint8_t LicznikParagonow = 0;       // 66h, "SER" J
inline constexpr uint8_t LicznikRaportow = 1;        // CAh, "RNR" A
inline constexpr uint8_t LicznikRekordow = 2;        // E4h, "RLR" B
inline constexpr uint8_t LicznikTowarow = 3;         // 91h, "AIR" U
inline constexpr uint8_t LicznikWolnychTowarow = 4;  // 79h, "AIR" R - S

inline constexpr uint8_t RaportGodzinowyArchiwalny = 0;
inline constexpr uint8_t RaportGodzinowyBiezacy = 1;

void OdczytWszystkichRekordowFiskalnych();
// Field 1 of every data line of the input file: a record number 0..65535.
void OdczytRekordowFiskalnychZPlikuWejsciowego();
void OdczytanieNumeruIZapisanieNaDysk(uint8_t rodzaj);
void OdczytanieDatyRaportuGodzinowego(uint8_t rodzaj);
void OdczytanieDanychRaportuGodzinowego(uint8_t rodzaj);
