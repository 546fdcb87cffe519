// What every family writes to its output file.
#include "programs/wyjscie.h"

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/sysproc.h"

namespace {

constexpr uint8_t BladZapisuWyjscia = 17;

}  // namespace

bool ZapisanoLinieWyjscia(const char* linia) {
  if (ZapisanoDoPlikuLinieDanych(PlikWyjsciowy, linia)) return true;
  UstawienieBleduJesliBrak(BladZapisuWyjscia);
  return false;
}
