// PushDateUpdate: the date-update command (E8h).  A TervoSTX register takes
// no date update: nothing is sent.
#include <cstdint>

#include "frame/bledy.h"
#include "link/sekwencj.h"
#include "programs/program.h"
#include "programs/stx.h"

void Praca_PushDateUpdate() {
  constexpr uint8_t KodAktualizacjiDaty = 0xE8;
  if (NumerBledu || ProtokolemTervoSTX()) return;
  PoslanieSekwencjiSterujacej(KodAktualizacjiDaty, 1, 0, 0);
}
