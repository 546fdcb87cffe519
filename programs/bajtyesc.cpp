// The PLU number in the data bytes of TervoESC sequences.
#include "programs/bajtyesc.h"

#include "frame/skladnia.h"
#include "frame/xorpro.h"

void NrPLUDoBajtow(uint32_t plu, uint8_t* bajty) {
  bajty[0] = BajtZLiczby(1, plu);
  bajty[1] = BajtZLiczby(2, plu);
}

void NrPLUDoWyslania(uint32_t plu, uint8_t od) { NrPLUDoBajtow(plu, &BajtyDoPoslania[od]); }

void NrPLUStarszymBajtemNajpierw(uint32_t plu, uint8_t od) {
  BajtyDoPoslania[od] = BajtZLiczby(2, plu);
  BajtyDoPoslania[od + 1] = BajtZLiczby(1, plu);
}
