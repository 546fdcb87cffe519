// Shared helpers of the tool programs.
#include "programs/tools/narzedzia.h"

#include "frame/bledy.h"
#include "frame/sysproc.h"
#include "link/modster.h"
#include "link/parametr.h"
#include "link/sekwencj.h"

// Restarts its count at each tick that finds the line in the other state, so a flicker costs the
// whole run; an error already pending skips the wait, and a timeout of zero or less fails at once.
void OczekiwanieNaStanNosnej(bool obecna) {
  if (NumerBledu) return;
  constexpr int32_t TykowNaSekunde = 100;
  constexpr int32_t TykMs = 10;
  const int64_t budzet = static_cast<int64_t>(TimeoutObslugiSekwencjiAT > 0 ? TimeoutObslugiSekwencjiAT : 0) * TykowNaSekunde;
  int32_t zRzedu = 0;
  for (int64_t tyk = 0; tyk < budzet; ++tyk) {
    zRzedu = AktywnaLiniaCD() == obecna ? zRzedu + 1 : 0;
    if (zRzedu >= TykowNaSekunde) return;
    Moje_delay(TykMs);
  }
  UstawienieBledu(31);
}
