// DelGoods: deletes the goods of the PLU numbers that the input file lists.
#include "link/rodzaje.h"
#include "programs/goods/towarowe.h"
#include "programs/program.h"
#include "services/towary.h"

void Praca_DelGoods() {
  PetlaPoNrPLUZPlikuWejsciowego(SprawdzarkaCen() ? KasujZeSprawdzarkiDaneTowaru : KasujZKasyDaneTowaru);
}
