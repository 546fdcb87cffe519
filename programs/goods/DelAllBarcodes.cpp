// DelAllBarcodes: deletes the device's whole list of additional barcodes
// (8Eh; TervoSTX "ABD" with an empty Y).  No data lines are read.
#include "frame/bledy.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "programs/goods/kodykreskowe.h"
#include "programs/polastx.h"
#include "programs/program.h"

void Praca_DelAllBarcodes() {
  if (TypProtokoluTransmisji == ProtokolTervoSTX) {
    WykonanoZadanieZPolem("ABD", {'Y', ""});
    return;
  }
  PoslanieSekwencjiSterujacej(0x8E, 1, 0, 0);
}
