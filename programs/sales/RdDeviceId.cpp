// RdDeviceId: the unique number of the identified device.
#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/sysproc.h"
#include "link/typkasy.h"
#include "programs/program.h"
#include "programs/wyjscie.h"

void Praca_RdDeviceId() {
  if (NumerBledu) return;
  ZapisanoLinieWyjscia(SzczegoloweDaneOTypieUrzadzenia.NumerUnikatowy.Tekst);
}
