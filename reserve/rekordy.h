// The fiscal-memory record table: the records of the fiscal memory of a
// second-generation TervoESC device as read, with their checks.
#pragma once

#include <cstdint>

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
bool WykonanoResetWektoraRekordZPamieciFiskalnej(uint32_t numer);
bool WykonanoResetTablicyRekordZPamieciFiskalnej();

uint8_t RekordJestPusty(uint32_t numer);
uint8_t RekordJestZweryfikowany(uint32_t numer);
uint8_t RekordMaPoprawnaSumeKontrolna(uint32_t numer);
