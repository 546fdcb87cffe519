// RdLabelBuffer: the label buffer of a register, page after page (47h, then
// 48h at least once, while a page held records) into the output file.  Each
// page is on disk before the next is asked.
#include <cstdint>

#include "programs/petle.h"
#include "programs/program.h"
#include "programs/sales/sprzedaz.h"

void Praca_RdLabelBuffer() {
  // The buffer has no page number: only an empty page ends it.
  PrzejsciePoStronach({.NastepnaPoPierwszej = true, .Ostatnia = UINT32_MAX}, [](uint32_t strona) {
    uint8_t rekordow = 0;
    OdbierzDaneOSprzedazach(strona == 0 ? 0 : 1, TrybSprzedazy47h, &rekordow);
    return rekordow != 0;
  });
}
