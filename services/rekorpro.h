// The fiscal-memory record reader: one record of the register's fiscal
// memory by its number, decoded into one fiscal-record line of the output
// file.
//
// The fiscal-record line (fields separated by TAB):
//   1  the record number (TervoESC: the number sent, at least 4 digits)
//   2  the kind: 1 daily report, 2 tax-rate change, 3 RAM reset, 4 damaged
//      record, 5 empty record, 6 currency change, 7 GrandTotal, 8 KEY,
//      9 ACK, "?" any other
//   3  the report number (kinds 1, 2, 3, 6, 7, 8, 9)
//   4  the date, three hexadecimal pairs joined by "."
//   5  and on, by kind: the count and seven amounts (1); the tax rates (2);
//      the time and the RAM-reset flag (3); the time and the currency
//      name (6).
#pragma once

#include <cstdint>
#include <span>

#include "frame/napis.h"

// The longest fiscal record a device sends over TervoSTX.
inline constexpr std::size_t NajdluzszyRekordFiskalnyTervoSTX = 256;
// Answer bytes of a TervoESC fiscal record (sequences 9Ah and E5h).
inline constexpr std::size_t DlugoscOdpowiedziRekorduFiskalnegoTervoESC = 63;

// Reads the record and writes its line; failures are left in NumerBledu and
// nothing is written then.
void OdczytajDaneZRekorduIZapiszJeNaDysk(int32_t numer);
void OdczytajDaneZRekorduIZapiszJeNaDyskWersjaTervoSTX(int32_t numer);
void OdczytajDaneZRekorduIZapiszJeNaDyskWersjaTervoESC(int32_t numer);
// The raw bytes of one record over TervoSTX ("RRR"), as many as the
// device's record length; error 23 for an answer that is not this record.
bool OdczytnoDaneZRekorduWersjaTervoSTX(int32_t numer, std::span<uint8_t> cel);

// The line of a TervoSTX record (its bytes from 0).
void LiniaRekorduFiskalnegoTervoSTX(int32_t numer, std::span<const uint8_t> rekord, bool noweRekordy, Napis& linia);
// The line of a TervoESC record: the number sent, the type byte and the
// answer bytes from index 1 (index 0 is not used).
void LiniaRekorduFiskalnegoTervoESC(uint16_t wyslany, uint8_t typ, std::span<const uint8_t> odpowiedz,
                                    bool drugaGeneracja, Napis& linia);
