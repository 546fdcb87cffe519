// A test-only program built on the suite's skeleton, for the behaviours of
// the frame that need an input or output file.  Not installed.
//
//   tervo_testprog MODE [input [output]]
//
// MODE chooses the program it plays:
//   echo      "TestEcho", input and output: every input data line is written
//             to the output as a data line (field 3 of the lines is a
//             password field); a line whose field 1 is "bad" is error 12.
//   noout     "TestNoOut", input only: reads the input's data lines.
//   portions  "RdSales" (appending output): every input data line is one
//             portion added through the temporary and flag files.
//   fail:N    "TestEcho" that ends its work with error N.
#include <cstdlib>
#include <cstring>

#include "frame/bledy.h"
#include "frame/hasla.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/tymczas.h"

namespace {

uint8_t BladPracy = 0;

void CzytanieLiniiDanych(bool zapis) {
  Napis linia;
  uint8_t zly = 0;
  while (NumerBledu == 0 && OdczytanoZPlikuLinieDanych(PlikWejsciowy, linia, &zly)) {
    Napis pole;
    if (NapisZawieraDana(linia, 1, pole) && pole.Widok() == "bad") {
      UstawienieBledu(12);
      break;
    }
    if (zapis && !ZapisanoDoPlikuLinieDanych(PlikWyjsciowy, linia.c_str()) && NumerBledu == 0) UstawienieBledu(17);
  }
  if (NumerBledu == 0 && zly) UstawienieBledu(11);
}

void PracaEcho() {
  CzytanieLiniiDanych(true);
  if (NumerBledu == 0 && BladPracy) UstawienieBledu(BladPracy);
}

void PracaBezWyjscia() { CzytanieLiniiDanych(false); }

void PracaPorcjami() {
  Napis linia;
  uint8_t zly = 0;
  while (NumerBledu == 0 && OdczytanoZPlikuLinieDanych(PlikWejsciowy, linia, &zly)) {
    if (!SkopiowanoPlikWyjsciowyDoPlikuTymczasowego()) break;
    if (!ZapisanoLinieDanychDoPlikuTymczasowego(linia.c_str())) break;
    if (!UtworzonoPlikFlagi()) break;
    if (!UwzglednionoIstnieniePlikuTymczasowegoIPlikuFlagi()) break;
  }
  if (NumerBledu == 0 && zly) UstawienieBledu(11);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 255;
  const char* tryb = argv[1];
  const char* wejscie = argc > 2 ? argv[2] : "";
  const char* wyjscie = argc > 3 ? argv[3] : "";
  UstawieniaProgramu u;
  u.InicjowacPortSzeregowy = 0;
  PolaHasel hasla;
  hasla.Wejscie[0] = 3;
  hasla.Wyjscie[0] = 3;
  if (std::strcmp(tryb, "echo") == 0) return WykonanieOperacji("TestEcho", u, PracaEcho, wejscie, wyjscie, &hasla);
  if (std::strncmp(tryb, "fail:", 5) == 0) {
    BladPracy = static_cast<uint8_t>(std::atoi(tryb + 5));
    return WykonanieOperacji("TestEcho", u, PracaEcho, wejscie, wyjscie, &hasla);
  }
  if (std::strcmp(tryb, "noout") == 0) {
    u.WymaganyPlikWyjsciowy = 0;
    return WykonanieOperacji("TestNoOut", u, PracaBezWyjscia, wejscie, nullptr, &hasla);
  }
  if (std::strcmp(tryb, "portions") == 0) {
    u.NadpisacPlikWyjsciowy = 0;
    return WykonanieOperacji("RdSales", u, PracaPorcjami, wejscie, wyjscie, &hasla);
  }
  return 255;
}
