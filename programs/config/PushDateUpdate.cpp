// PushDateUpdate: the date-update command.
#include "programs/config/konfiguracja.h"
#include "programs/program.h"

void Praca_PushDateUpdate() { WyslanieAktualizacjiDaty(); }
