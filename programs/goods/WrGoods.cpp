// WrGoods, WrGoodsLenient and WrGoodsPartial: the goods lines of the input
// file written to the device.  The lenient write has an output file, into
// which the writer lists every goods the device refuses; the partial write
// changes only number, group, unit, barcode and price.
#include "programs/goods/towarowe.h"
#include "programs/program.h"

void Praca_WrGoods() { ZapisTowarowZPlikuWejsciowego(0); }

void Praca_WrGoodsPartial() { ZapisTowarowZPlikuWejsciowego(1); }
