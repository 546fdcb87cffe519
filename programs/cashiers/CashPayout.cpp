// CashPayout: one cash payout (D1h) for each line of the input file.
#include "frame/bledy.h"
#include "frame/konwers.h"
#include "frame/skladnia.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/petle.h"
#include "programs/pola.h"
#include "programs/program.h"

namespace {

constexpr uint8_t KodWyplaty = 0xD1;
// The amount travels in five bytes: 2^40 and above does not fit.
constexpr int BajtowKwoty = 5;
constexpr uint64_t NajwiekszaKwota = (uint64_t{1} << (8 * BajtowKwoty)) - 1;

constexpr Pole PoleKasjera[] = {Pole::Byte};

bool SprawdzenieKwoty(Wiersz& w, LiczbaSzesciobajtowa& kwota) {
  Napis pole;
  return NapisZawieraDana(w.Linia.Widok(), 2, pole) && PoprawnaLiczbaSzesciobajtowa(pole.Widok(), kwota) &&
         WartoscLiczbySzesciobajtowej(kwota) <= NajwiekszaKwota;
}

void Wyplata(const Wiersz& w, const LiczbaSzesciobajtowa& kwota) {
  BajtyDoPoslania[1] = static_cast<uint8_t>(w.Liczby[1]);
  for (int i = 0; i < BajtowKwoty; ++i) BajtyDoPoslania[2 + i] = kwota[static_cast<std::size_t>(i)];
  PoslanieSekwencjiSterujacej(KodWyplaty, 1, 1 + BajtowKwoty, 1);
}

}  // namespace

void Praca_CashPayout() { PetlaPoLiniach<LiczbaSzesciobajtowa>({.Pola = PoleKasjera}, SprawdzenieKwoty, Wyplata); }
