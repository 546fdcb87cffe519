// SalesTidy: the Sorter on the input file, then the Compactor from the
// input into the output; each with a run and a report of its own.
#include "frame/bledy.h"
#include "frame/sysproc.h"
#include "programs/program.h"

void Praca_SalesTidy() {
  if (NumerBledu) return;
  Napis wejscie(TablicaParametrowProgramu[1]);
  Napis wyjscie(TablicaParametrowProgramu[2]);
  Napis listaSortera(wejscie), brak;
  Napis listaKompaktora(wejscie), drugaKompaktora(wyjscie);
  // A list that would not fit is an error of its name, never cut.
  uint8_t blad = UstalenieNazwPlikowUwzgledniajcychKonfiguracjeSerwera(listaSortera, brak);
  if (blad == 0) blad = UstalenieNazwPlikowUwzgledniajcychKonfiguracjeSerwera(listaKompaktora, drugaKompaktora);
  if (blad != 0) return UstawienieBledu(blad);
  // This run ends here; the two tools that follow run on their own.
  ZakonczenieProgramu();
  if (_Sorter(listaSortera.c_str()) != 0) return;
  _Compactor(listaKompaktora.c_str(), drugaKompaktora.c_str());
}
