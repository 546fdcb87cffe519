// RdDepositReturns: the returns of returnable packaging.  Over TervoSTX
// page by page through the temporary and flag files, appended like the
// sales; over TervoESC the output file is rewritten with every page the
// register has.
#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "link/parametr.h"
#include "programs/program.h"
#include "programs/sales/sprzedaz.h"
#include "programs/wyjscie.h"

namespace {

constexpr uint8_t BladParametruPozaZakresem = 208;  // no such page: the end of the returns
constexpr unsigned NajwiecejStronZwrotow = 256;     // the page number is one byte

void ZwrotyTervoSTX() {
  uint8_t licznik = 0;
  OdbierzDaneOSprzedazach(0, TrybZwrotowSTX, &licznik);
  while (NumerBledu == 0 && licznik != 0) OdbierzDaneOSprzedazach(1, TrybZwrotowSTX, &licznik);
}

void ZwrotyTervoESC() {
  OtwarcieOdNowaPlikuWyjsciowego();
  if (NumerBledu) return;
  // Every page is asked for, an empty one too, until the register has no
  // such page; after page 255 there is no further number to ask for.
  for (unsigned strona = 0; strona < NajwiecejStronZwrotow && NumerBledu == 0; ++strona) {
    OdbierzDaneOZwrotach(static_cast<uint8_t>(strona));
    if (NumerBledu == BladParametruPozaZakresem) {
      WyczyszczenieBleduIRozszerzenia();
      break;
    }
  }
}

}  // namespace

void Praca_RdDepositReturns() {
  if (NumerBledu) return;
  if (TypProtokoluTransmisji == ProtokolTervoSTX)
    ZwrotyTervoSTX();
  else
    ZwrotyTervoESC();
}
