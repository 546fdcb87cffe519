// What the start and end sequences ask of the device link beyond the
// transport: the TervoSTX frame set-up, protocol detection, identification
// and the device-type cache.
#pragma once

#include <cstdint>

#include "frame/napis.h"

// Reads the data transformation of TervoSTX frame headers from FRAMENR.TXT.
void OdczytanoDataTransformation();
// Finds the protocol that the device speaks (may change the protocol, the
// parity and CTS control, and reopens the transport).
void WykrycieProtokoluTransmisji();
// Identifies the device; completes header line 2 and writes the output header.
void OdczytanieTypuUrzadzenia();
// The number of price decimals the device works with.
uint8_t GetGlobalPricePrecision();
// Reads the device's number in the system.
bool UstalonoNumerUrzadzeniaWSystemie();
// The device's number in the system as text (valid after the above).
const char* NumerUrzadzeniaWSystemie();
// The identification was taken from the device-type cache.
bool IdentyfikacjaZBuforaTypowKas();
// The device has no unique number.
bool UrzadzenieZNumeremNieUnikatowym();
// Appends the identified device to the device-type cache.
bool ZapisanoTypUrzadzeniaDoPlikuBuforujacegoTypyKas();
// Clears the device record and the device-data cache (operation reset).
void ZerowanieDanychUrzadzenia();
// End of the run: restores the emulated device type in the record.
void ZakonczenieObslugiUrzadzenia();
// Error 236: asks the TervoSTX device for its own wording of the error;
// true with the wording (CP1250, lower case) when it answered.
bool OdczytanoOpisBleduZUrzadzenia(int32_t kod, Napis& slowa);
