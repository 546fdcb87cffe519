// Fiscal-memory and header-line facts of the device record.
#pragma once

#include <cstdint>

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
