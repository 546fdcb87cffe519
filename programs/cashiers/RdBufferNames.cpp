// RdBufferNames: the names of a TervoSTX register's sales-position buffers,
// buffer after buffer until the register has no further one.
#include <cstdint>

#include "frame/bledy.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"

void Praca_RdBufferNames() {
  if (NumerBledu) return;
  // The buffer number counts in 32 bits and never wraps.
  for (uint32_t l = 1;; ++l) {
    Napis numer;
    DolaczenieLiczby(numer, l);
    TFraMeString pl, odpM;
    uint32_t odpL = 0;
    NumerDoPola(l, 'L', &pl);
    if (ZadanieTervoSTX("SNR", {&pl})) {
      UstawienieBledu(23);
      if (LiczbaZOdpowiedzi('L', &odpL) && odpL == l && PoleOdpowiedzi('M', &odpM)) WyczyszczenieBleduIRozszerzenia();
      else UstawienieBleduJesliBrak(23);
    }
    if (NumerBledu) {
      // The register refuses field L: it has no buffer L.
      if (OdmowaPola('L')) WyczyszczenieBleduIRozszerzenia();
      return;
    }
    Napis linia(numer);
    DolaczenieTekstuPoTAB(linia, odpM.Widok());
    if (!ZapisanoLinieWyjscia(linia) || l == UINT32_MAX) return;
  }
}
