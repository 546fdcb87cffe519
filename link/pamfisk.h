// Fiscal-memory and header-line facts of the device record.
#pragma once

#include <cstdint>

// The first byte of an empty or damaged fiscal record (FFh, FEh, and the
// same with the RAM-reset flag 40h clear): such a record carries no check
// sum, and on a device whose record answers begin with a status it stands
// in the place of the status.
constexpr bool PierwszyBajtPustegoRekorduFiskalnego(uint8_t b) { return (b | 0x41) == 0xFF; }

bool UstalonoWielkoscPamieciFiskalnej();
bool UstalonoMaxNrRekorduObjetegoSumaKontrolna();
// TervoSTX: the int32 fact; TervoESC: the byte fact.
bool UstalonoDlugoscRekorduZPamieciFiskalnej();
bool UstalonoCzyUrzadzenieZapisujeRekordyACKKEYGrandTotal();
bool UstalonoWielkoscPamieciRAMiRTC();
// The header area of the fiscal memory into the device record.
bool OdczytanoInformacjeOPamieciFiskalnej();
// The last header line from the header area of the fiscal memory.
bool OdczytanoNIPZPamieciFiskalnej();
// Header lines 1 to n from the device.
bool OdczytanoLinieNaglowka();
