// What every family writes to its output file.
#include "programs/wyjscie.h"

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/sysproc.h"

namespace {
constexpr uint8_t BladZapisuWyjscia = 17;
}

bool ZapisanoLinieDanychWyjscia(const Napis& linia) {
  if (ZapisanoDoPlikuLinieDanych(PlikWyjsciowy, linia.c_str())) return true;
  UstawienieBleduJesliBrak(BladZapisuWyjscia);
  return false;
}
