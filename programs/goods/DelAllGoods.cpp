// DelAllGoods and DelAllCheckerGoods: delete every goods of the device.
#include "link/rodzaje.h"
#include "programs/goods/towarowe.h"
#include "programs/program.h"
#include "services/towary.h"

namespace {

// The two programs differ in which devices count as price checkers.
void SkasowanieWszystkichTowarow(bool (*sprawdzarka)()) {
  if (KasaWegierska()) return SkasowanieWszystkichTowarowKasyWegierskiej();
  PrzejsciePoZakresieNrPLU(sprawdzarka() ? KasujZeSprawdzarkiDaneTowaru : KasujZKasyDaneTowaru);
}

}  // namespace

void Praca_DelAllGoods() {
  SkasowanieWszystkichTowarow([] { return SprawdzarkaCenWegierska() || SprawdzarkaCenPolskaIIGeneracji(); });
}

void Praca_DelAllCheckerGoods() { SkasowanieWszystkichTowarow(SprawdzarkaCen); }
