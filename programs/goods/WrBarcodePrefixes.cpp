// WrBarcodePrefixes: the first data line into the register's prefix table:
// six prefixes of any two bytes under TervoESC (D8h), ten under TervoSTX
// ("YRW" with K and L; two spaces go as an empty sub-field).
#include "frame/bledy.h"
#include "frame/skladnia.h"
#include "link/parametr.h"
#include "link/tervostx.h"
#include "programs/goods/kodykreskowe.h"
#include "programs/goods/przedrostki.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"

namespace {

// The prefixes of the line, in the order of its fields.
struct LiniaPrzedrostkow {
  Napis Przedrostki[std::size(KolejnoscPrzedrostkowSTX)];
};

bool PoprawnePrzedrostkiSTX(Wiersz& w, LiniaPrzedrostkow& l) {
  for (uint32_t k = 0; k < std::size(l.Przedrostki); ++k)
    if (!w.PoleTekstowe(k + 1, l.Przedrostki[k]) || !PoprawnyNapisTypuPrzedrostekKoduKreskowego(l.Przedrostki[k]))
      return false;
  return true;
}

void ZapisPrzedrostkowSTX(const Wiersz&, const LiniaPrzedrostkow& l) {
  TFraMeString pola[2];
  for (std::size_t i = 0; i < 2; ++i) {
    Poddana czesci[5];
    std::size_t n = 0;
    for (std::size_t k = 0; k < std::size(KolejnoscPrzedrostkowSTX); ++k) {
      const MiejscePrzedrostkaSTX& m = KolejnoscPrzedrostkowSTX[k];
      if (m.Pole == i) czesci[n++] = {m.Poddana, l.Przedrostki[k].Widok(), static_cast<uint8_t>(k + 1)};
    }
    PoleZPoddanych(PolaPrzedrostkowSTX[i], std::span<const Poddana>(czesci, n), &pola[i]);
  }
  if (NumerBledu == 0) WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "YRW", {&pola[0], &pola[1]});
}

}  // namespace

void Praca_WrBarcodePrefixes() {
  if (TypProtokoluTransmisji == ProtokolTervoSTX)
    return PetlaPoLiniach<LiniaPrzedrostkow>({.TylkoPierwsza = true}, PoprawnePrzedrostkiSTX, ZapisPrzedrostkowSTX);
  ZapisPrzedrostkowESC(0xD8, 1, 1);
}
