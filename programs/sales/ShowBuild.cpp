// ShowBuild: the version of the program library, without any device.
#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/sysproc.h"
#include "programs/program.h"

void Praca_ShowBuild() {
  if (NumerBledu) return;
  if (!ZapisanoDoPlikuLinieDanych(PlikWyjsciowy, NrWersjiBiblioteki.c_str()) && NumerBledu == 0) UstawienieBledu(17);
}
