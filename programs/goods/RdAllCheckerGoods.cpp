// RdAllCheckerGoods: every goods of a price checker's occupied PLU range.
#include "programs/goods/towarowe.h"
#include "programs/program.h"
#include "services/towary.h"

void Praca_RdAllCheckerGoods() { PrzejsciePoZakresieNrPLU(OdczytajZeSprawdzarkiIZapiszNaDyskDaneTowaru); }
