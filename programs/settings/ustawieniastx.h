// What the TervoSTX settings programs share (serial devices, notes and
// shortcuts, networks, the settings sequences, invoice counters).
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/napis.h"

// A data line written as it stands: the readers of this family write the
// device's names, texts and settings as received and their numbers as
// plain decimals, so the TervoSTX reformatting of the lines is not applied.
// Error 17 when the line cannot be written.
bool ZapisanoLinieJakOdebrana(const Napis& linia);

// A 32-bit number as the signed decimal text of the same bits (4294967295
// as -1), the form the device takes it in.
void LiczbaZeZnakiem(uint32_t v, char (&tekst)[16]);

// The line of a chained reader's entry, written when the walk asks for the
// next entry (the key of this one was new) or ends with success: an entry
// whose key the device repeats is not written.
class LiniaOdlozona {
 public:
  // Writes the line kept, if any (error 17 when that fails).
  bool Zapisano();
  void Odloz(const Napis& linia);

 private:
  Napis linia_;
  bool jest_ = false;
};
