// FindGoodsByCode: the PLU of each barcode the input file lists (77h),
// beside the barcode field as read.
#include <cstdio>

#include "frame/bledy.h"
#include "frame/konwers.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/goods/kodykreskowe.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/wyjscie.h"

namespace {

constexpr Pole PolaKodu[] = {Pole::Tekst};
constexpr std::size_t NajdluzszyKod = 18;

// The length is checked before the conversion, so a field of 19 characters is refused even if its
// number would fit.
bool PoprawnyKod(Wiersz& w, LiczbaOsmiobajtowa& kod) {
  Napis pole;
  return w.PoleTekstowe(1, pole) && pole.size() <= NajdluzszyKod && PoprawnaLiczbaOsmiobajtowa(pole.Widok(), kod);
}

void SzukanieTowaru(const Wiersz& w, const LiczbaOsmiobajtowa& kod) {
  KodDoWyslania(kod, 1, 8);
  PoslanieSekwencjiSterujacej(0x77, 1, 8, 3);
  if (NumerBledu) return;
  Napis pole, linia;
  // The field is taken from the line again rather than printed from `kod`, so it appears in the
  // output as it was written.
  w.PoleTekstowe(1, pole);
  char b[16];
  // The PLU comes low byte first: bytes 57 and 5 give 57 + 256 * 5 = 1337, printed as 01337. Two
  // bytes reach 65535 at most, so five digits always suffice.
  std::snprintf(b, sizeof b, "\t%05u", BajtyOdebrane[1] + 256u * BajtyOdebrane[2]);
  linia.Dolacz(pole.Widok());
  linia.Dolacz(b);
  ZapisanoLinieWyjscia(linia.c_str());
}

}  // namespace

void Praca_FindGoodsByCode() { PetlaPoLiniach<LiczbaOsmiobajtowa>({.Pola = PolaKodu}, PoprawnyKod, SzukanieTowaru); }
