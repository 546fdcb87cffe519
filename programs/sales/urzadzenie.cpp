// Helpers of the programs that write what the device says about itself.
#include "programs/sales/urzadzenie.h"

#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/logi.h"
#include "frame/raport.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"

// Helpers for programs that turn a device's answers into lines of the output file. The output is
// first emptied and given its header again, then a line is built up field by field, each one
// behind a TAB. Failures go to the shared NumerBledu, which the refusal test reads but does not
// clear.
void OtwarcieOdNowaPlikuWyjsciowego() {
  constexpr uint8_t BladOtwarciaPlikuWyjsciowego = 8;
  ZamknieciePliku(&PlikWyjsciowy);
  if (!OtwartoPlik(&PlikWyjsciowy, PelnaNazwaPlikuWyjsciowego(), TrybZapisNowy)) {
    PlikWyjsciowy = -1;
    return UstawienieBledu(BladOtwarciaPlikuWyjsciowego);
  }
  // The report and the server count the file as it now stands: what the
  // truncation discarded is no longer written.
  DaneKompletneDoRaportu.Wyjscie.Linie = 0;
  DaneKompletneDoRaportu.Wyjscie.LinieDanych = 0;
  ZapisanoJuzNaglowekDoPlikuWyjsciowego = 0;
  if (!ZapisanoDoPlikuNaglowek(PlikWyjsciowy)) UstawienieBleduJesliBrak(17);
}

// The text is cleaned in a copy before it joins the line, so the TABs already there are not
// touched.
void DolaczPole(Napis& linia, std::string_view tekst) {
  Napis t(tekst);
  OczyszczenieTekstuZUrzadzenia(t);
  linia.Dolacz('\t');
  linia.Dolacz(t.Widok());
}

void DolaczLiczbe(Napis& linia, uint32_t liczba) {
  char t[16];
  std::snprintf(t, sizeof t, "%u", static_cast<unsigned>(liczba));
  DolaczPole(linia, t);
}

// All three parts of the error state must match, so a refusal of another field stays an ordinary
// error.
bool OdmowaPola(char litera) {
  constexpr int32_t KodPolaOdrzuconego = 12;
  const char t[2] = {litera, 0};
  return NumerBledu == 236 && NumerBleduRozszerzonego == KodPolaOdrzuconego && DodatkowyNapisDlaBleduRozszerzonego == t;
}

bool WartoscBitowa(const TFraMeString& pole, char litera, bool podpole, TFraMeString* cel) {
  const bool znaleziono = podpole ? GetSubfieldFromFieldByDSC(pole, litera, 1, 1, cel)
                                  : GetFieldFromSectionByDSC(pole, litera, 1, 1, cel);
  // An absent field adds no error here, while a value such as 2 sets 23.
  if (!znaleziono) return false;
  if (!FrameStringContainsIntNumberFromSpecifiedRange(cel, 0, 1, 0, false)) {
    UstawienieBledu(23);
    return false;
  }
  return true;
}
