// The device-type cache ECRTBUF.TXT: one line per identified device, from
// which a later run takes the device's maximum PLU number.
#pragma once

#include <cstdint>

#include "frame/napis.h"

// The device-type line of the connected device (without the data mark),
// built from the device record; its fields never hold a TAB or another
// control byte.
void ZbudowanieLiniiTypuUrzadzenia(Napis& linia);
// Writes the device-type line to the open file; the result of the write.
bool ZapisanoDoPlikuTypUrzadzenia(int plik);
// Looks the connected device up; true when found, with the maximum PLU of
// the record taken from the line.
bool OdczytanoTypUrzadzeniaZPlikuBuforujacegoTypyKas();
// bool ZapisanoTypUrzadzeniaDoPlikuBuforujacegoTypyKas() is declared in
// link/start.h.
