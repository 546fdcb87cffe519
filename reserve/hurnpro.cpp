// The special keyboard of the Hurn register.
//
// No program of the suite needs the keyboard: it is never required, so the
// check passes.  When it is required, its hardware cannot be found on this
// platform, and the special function is refused.
#include "reserve/hurnpro.h"

#include "frame/bledy.h"

int32_t DlaczegoNiemozliwaFunkcjaSpecjalna = 0;
uint8_t WymaganySprzetDoFunkcjiSpecjalnych = 0;

namespace {
constexpr int32_t BrakSprzetuFunkcjiSpecjalnej = 256;
constexpr uint8_t BladFunkcjiSpecjalnej = 57;
}  // namespace

void WykrywanieHardwareDoFunkcjiSpecjalnejDlaKasyHurn() {
  if (!WymaganySprzetDoFunkcjiSpecjalnych) {
    DlaczegoNiemozliwaFunkcjaSpecjalna = 0;
    return;
  }
  DlaczegoNiemozliwaFunkcjaSpecjalna = BrakSprzetuFunkcjiSpecjalnej;
  UstawienieBledu(BladFunkcjiSpecjalnej);
}
