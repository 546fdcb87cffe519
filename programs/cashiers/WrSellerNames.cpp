// WrSellerNames: the seller names of the input file written to the register.
#include <cstring>

#include "frame/bledy.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/cashiers/kasjerzy.h"
#include "programs/petle.h"
#include "programs/pola.h"
#include "programs/program.h"

namespace {

// Field 1 of each line is the seller number, taken as a byte, so the later narrowing of
// w.Liczby[1] to uint8_t loses nothing.
constexpr Pole PoleSprzedawcy[] = {Pole::Byte};

bool SprawdzenieNazwy(Wiersz& w, Napis& nazwa) { return PoleTekstu(w.Linia, 2, DlugoscNazwySprzedawcy, nazwa); }

void ZapisNazwySprzedawcy(const Wiersz& w, const Napis& nazwa) {
  constexpr uint8_t KodZapisuNazwy = 0x75;
  BajtyDoPoslania[1] = static_cast<uint8_t>(w.Liczby[1]);
  // The number sits at [1] and the 19 name bytes at [2] to [20], which gives the 20 data bytes
  // announced below.
  std::memcpy(&BajtyDoPoslania[2], nazwa.c_str(), DlugoscNazwySprzedawcy);
  PoslanieSekwencjiSterujacej(KodZapisuNazwy, 1, 1 + DlugoscNazwySprzedawcy, 1);
}

}  // namespace

void Praca_WrSellerNames() { PetlaPoLiniach<Napis>({.Pola = PoleSprzedawcy}, SprawdzenieNazwy, ZapisNazwySprzedawcy); }
