// RdAllGoods: every goods of the occupied PLU range.
#include "link/rodzaje.h"
#include "programs/goods/towarowe.h"
#include "programs/program.h"
#include "services/towary.h"

void Praca_RdAllGoods() {
  // The reader is chosen once, before the walk starts, and serves the whole range; the last
  // argument is the same for both readers.
  PrzejsciePoZakresieNrPLU(SprawdzarkaCenWegierska() ? OdczytajZeSprawdzarkiIZapiszNaDyskDaneTowaru
                                                     : OdczytajZKasyIZapiszNaDyskDaneTowaru,
                           PonownyOdczytNastepnegoNrPLU);
}
