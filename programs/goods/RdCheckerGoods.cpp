// RdCheckerGoods: the goods of a price checker that the input file lists.
#include "programs/goods/towarowe.h"
#include "programs/program.h"
#include "services/towary.h"

void Praca_RdCheckerGoods() { PetlaPoNrPLUZPlikuWejsciowego(OdczytajZeSprawdzarkiIZapiszNaDyskDaneTowaru); }
