// DelAllCheckerBarcodes: clears the barcode memory of a price checker
// (10h [06h]).  No data lines are read.
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/program.h"

void Praca_DelAllCheckerBarcodes() {
  BajtyDoPoslania[1] = ACK;
  PoslanieSekwencjiSterujacej(0x10, 0, 1, 1);
}
