// DelCashierDefs: deletes the cashiers whose numbers the input file lists
// (TervoSTX); the number goes as it stands.
#include "programs/cashiers/kasjerzy.h"
#include "programs/pola.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/stx.h"

namespace {

void KasowanieDefinicji(const Napis& linia) {
  Napis t;
  PoleLubPuste(linia, 1, t);
  TFraMeString a;
  WartoscPola({'A', t.Widok(), 1}, &a);
  ZadanieTervoSTX("CDD", {&a});
}

}  // namespace

void Praca_DelCashierDefs() { PetlaPoLiniachWejscia(KasowanieDefinicji); }
