// WrRestrictedCards: sends each card number of the input file to the
// register's list of restricted cards (7Ch, six bytes lowest first).  A
// number must fit 47 bits: its sixth byte is below 80h.
#include "frame/konwers.h"
#include "frame/skladnia.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/petle.h"
#include "programs/program.h"

namespace {

constexpr Pole PolaKarty[] = {Pole::Tekst};
constexpr uint8_t NajwyzszyBajtKarty = 0x7F;
bool PoprawnaKarta(Wiersz& w, LiczbaSzesciobajtowa& karta) {
  Napis pole;
  return w.PoleTekstowe(1, pole) && PoprawnaLiczbaSzesciobajtowa(pole.Widok(), karta) &&
         karta[5] <= NajwyzszyBajtKarty;
}

void ZapisKarty(const Wiersz&, const LiczbaSzesciobajtowa& karta) {
  for (std::size_t i = 0; i < karta.size(); ++i) BajtyDoPoslania[1 + i] = karta[i];
  PoslanieSekwencjiSterujacej(0x7C, 1, 6, 1);
}

}  // namespace

void Praca_WrRestrictedCards() { PetlaPoLiniach<LiczbaSzesciobajtowa>({.Pola = PolaKarty}, PoprawnaKarta, ZapisKarty); }
