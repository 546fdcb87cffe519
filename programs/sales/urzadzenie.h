// Helpers of the programs that write what the device says about itself.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/napis.h"
#include "link/tervostx.h"

// The output file opened again with truncation and its three header lines
// written into it again: error 8 when it cannot be opened (the file is
// then closed), 17 when the header cannot be written.
void OtwarcieOdNowaPlikuWyjsciowego();
// Appends a TAB and a device text (its line-breaking bytes as spaces).
void DolaczPole(Napis& linia, std::string_view tekst);
void DolaczLiczbe(Napis& linia, uint32_t liczba);
// The device refused the field with this letter (result code 12 naming
// it): the end of a list.
bool OdmowaPola(char litera);
// A value 0 or 1 of a sub-field (or field) by letter; error 23 otherwise.
bool WartoscBitowa(const TFraMeString& pole, char litera, bool podpole, TFraMeString* cel);
