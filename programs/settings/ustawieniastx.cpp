// What the TervoSTX settings programs share.
#include "programs/settings/ustawieniastx.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"

#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/sysproc.h"

// Writes settings lines with the TervoSTX number reformatting off for as long as the guard object
// lives, and lets LiniaOdlozona hold back one line until Zapisano is called.
bool ZapisanoLinieJakOdebrana(const Napis& linia) {
  const BezKonwersjiLiniiSTX bezKonwersji;
  const bool zapisano = ZapisanoLinieWyjscia(linia);
  return zapisano;
}

void LiczbaZeZnakiem(uint32_t v, char (&tekst)[16]) {
  std::snprintf(tekst, sizeof tekst, "%d", static_cast<int32_t>(v));
}

bool LiniaOdlozona::Zapisano() {
  if (!jest_) return true;
  // Cleared before the write, so a failed line is not tried again.
  jest_ = false;
  return ZapisanoLinieJakOdebrana(linia_);
}

void LiniaOdlozona::Odloz(const Napis& linia) {
  linia_ = linia;
  jest_ = true;
}
