// RdDeviceId: the unique number of the identified device.
#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/sysproc.h"
#include "link/typkasy.h"
#include "programs/program.h"

void Praca_RdDeviceId() {
  if (NumerBledu) return;
  if (!ZapisanoDoPlikuLinieDanych(PlikWyjsciowy, SzczegoloweDaneOTypieUrzadzenia.NumerUnikatowy.Tekst.c_str()) &&
      NumerBledu == 0)
    UstawienieBledu(17);
}
