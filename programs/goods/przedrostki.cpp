// The prefix tables of registers and price checkers.
#include "programs/goods/przedrostki.h"

#include <cstddef>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/wyjscie.h"
#include "services/opsppro.h"

namespace {

// Moves six two-byte prefixes between a TAB-joined line and the shared sequence buffers. A read
// sends the sequence without data and decodes BajtyOdebrane only if NumerBledu is clear. A write
// sends what the line check has left in BajtyDoPoslania. Callers choose the sequence code and the
// confirmation and answer counts.
constexpr uint8_t Przedrostkow = 6;
constexpr std::size_t DlugoscPrzedrostka = 2;

}  // namespace

void LiniaPrzedrostkowESC(Napis& linia) {
  linia.Wyczysc();
  for (uint8_t n = 1; n <= Przedrostkow; ++n) {
    Napis p;
    p.Dolacz(static_cast<char>(BajtyOdebrane[2 * n - 1]));
    p.Dolacz(static_cast<char>(BajtyOdebrane[2 * n]));
    OczyszczenieTekstuZUrzadzenia(p);
    if (n > 1) linia.Dolacz('\t');
    linia.Dolacz(p.Widok());
  }
}

// On false, the prefixes before the bad field are already in the buffer, so its contents must not
// be sent.
bool PrzedrostkiESCZWiersza(const Wiersz& w) {
  for (uint8_t n = 1; n <= Przedrostkow; ++n) {
    Napis p;
    if (!w.PoleTekstowe(n, p) || p.size() != DlugoscPrzedrostka) return false;
    BajtyDoPoslania[2 * n - 1] = static_cast<uint8_t>(p[0]);
    BajtyDoPoslania[2 * n] = static_cast<uint8_t>(p[1]);
  }
  return true;
}

void OdczytPrzedrostkowESC(uint8_t kod, uint8_t nConfirm, uint8_t nAnswer) {
  JedenRekordDoLinii({}, [=](Napis& linia) {
    PoslanieSekwencjiSterujacej(kod, nConfirm, 0, nAnswer);
    if (NumerBledu) return false;
    LiniaPrzedrostkowESC(linia);
    return true;
  });
}

void ZapisPrzedrostkowESC(uint8_t kod, uint8_t nConfirm, uint8_t nAnswer) {
  // The check also fills the buffer, so nothing may overwrite BajtyDoPoslania between it and the
  // send of 12 bytes.
  PierwszaLiniaDoZapisu({.Sprawdzenie = [](Wiersz& w) { return PrzedrostkiESCZWiersza(w); }},
                        [=](const Wiersz&) { PoslanieSekwencjiSterujacej(kod, nConfirm, 2 * Przedrostkow, nAnswer); });
}
