// DelGoodsBarcodes: deletes every additional barcode of each goods number
// the input file lists.  TervoESC: ECh, the PLU high byte first; TervoSTX:
// "ABD" with A = the number.
#include "frame/bledy.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "programs/bajtyesc.h"
#include "programs/goods/kodykreskowe.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"

namespace {

constexpr Pole PolaNumeru[] = {Pole::NrPLU};

void KasowanieKodowTowaru(const Wiersz& w) {
  const uint32_t plu = w.Liczby[1];
  if (TypProtokoluTransmisji == ProtokolTervoSTX) {
    WykonanoZadanieZPolem("ABD", {'A', TekstNumeru(plu).Widok(), 1});
    return;
  }
  NrPLUStarszymBajtemNajpierw(plu, 1);
  PoslanieSekwencjiSterujacej(0xEC, 1, 2, 1);
}

}  // namespace

void Praca_DelGoodsBarcodes() { PetlaPoLiniach({.Pola = PolaNumeru}, KasowanieKodowTowaru); }
