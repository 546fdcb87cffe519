// CashPayout: one cash payout (D1h) for each line of the input file.
#include "frame/bledy.h"
#include "frame/konwers.h"
#include "frame/skladnia.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/cashiers/kasjerzy.h"
#include "programs/petle.h"
#include "programs/pola.h"
#include "programs/program.h"

namespace {

constexpr uint8_t KodWyplaty = 0xD1;
// The amount travels in five bytes: 2^40 and above does not fit.
constexpr int BajtowKwoty = 5;
constexpr uint64_t NajwiekszaKwota = (uint64_t{1} << (8 * BajtowKwoty)) - 1;

void Wyplata(const Napis& linia) {
  UstawienieBledu(11);
  uint8_t n = 0;
  Napis pole;
  LiczbaSzesciobajtowa kwota{};
  if (!PoleBajtu(linia, 1, &n) || !NapisZawieraDana(linia.Widok(), 2, pole) ||
      !PoprawnaLiczbaSzesciobajtowa(pole.Widok(), kwota) || WartoscLiczbySzesciobajtowej(kwota) > NajwiekszaKwota)
    return;
  WyczyszczenieBleduIRozszerzenia();
  BajtyDoPoslania[1] = n;
  for (int i = 0; i < BajtowKwoty; ++i) BajtyDoPoslania[2 + i] = kwota[static_cast<std::size_t>(i)];
  PoslanieSekwencjiSterujacej(KodWyplaty, 1, 1 + BajtowKwoty, 1);
}

}  // namespace

void Praca_CashPayout() { PetlaPoLiniachWejscia(Wyplata); }
