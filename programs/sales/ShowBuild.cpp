// ShowBuild: the version of the program library, without any device.
#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/sysproc.h"
#include "programs/program.h"
#include "programs/wyjscie.h"

void Praca_ShowBuild() {
  if (NumerBledu) return;
  ZapisanoLinieWyjscia(NrWersjiBiblioteki);
}
