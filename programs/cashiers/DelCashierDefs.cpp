// DelCashierDefs: deletes the cashiers whose numbers the input file lists
// (TervoSTX); the number goes as it stands.
#include "programs/petle.h"
#include "programs/pola.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/stx.h"

namespace {

void KasowanieDefinicji(const Wiersz& w) {
  Napis t;
  PoleLubPuste(w.Linia, 1, t);
  TFraMeString a;
  WartoscPola({'A', t.Widok(), 1}, &a);
  ZadanieTervoSTX("CDD", {&a});
}

}  // namespace

void Praca_DelCashierDefs() { PetlaPoLiniach({}, KasowanieDefinicji); }
