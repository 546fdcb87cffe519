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

// Where the header area read above keeps the facts the periodic report
// needs (byte offsets from 0).  The status byte is the one the device
// documents; the read-only moment and the default currency are assumed:
// the devices at hand do not tell, and the simulator's area follows this
// table.
struct UkladInformacjiOPamieciFiskalnej {
  uint32_t Status;             // on the Vosk Polish device and types 105, 106: StatusPierwszy
  uint32_t StatusPierwszy;
  uint32_t MomentTylkoOdczyt;  // ten values, as the clock gives them (assumed)
  uint32_t Waluta;             // three characters (assumed)
};
inline constexpr UkladInformacjiOPamieciFiskalnej UkladInformacji = {195, 0, 200, 210};
// The status bit of a device that is still read-write.
inline constexpr uint8_t BitTrybuZapisOdczyt = 0x04;

// The last header line from the header area of the fiscal memory.
bool OdczytanoNIPZPamieciFiskalnej();
// Header lines 1 to n from the device.
bool OdczytanoLinieNaglowka();
