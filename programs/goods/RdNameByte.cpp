// RdNameByte: the name byte of each goods the input file lists (E6h), beside
// its number.  Any refusal ends the run.
#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/bajtyesc.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/wyjscie.h"

namespace {

constexpr Pole PolaNumeru[] = {Pole::Word};

void OdczytBajtuNazwy(const Wiersz& w) {
  const uint32_t plu = w.Liczby[1];
  NrPLUDoWyslania(plu);
  PoslanieSekwencjiSterujacej(0xE6, 1, 2, 2);
  if (NumerBledu) return;
  char b[32];
  std::snprintf(b, sizeof b, "%04u\t%u", plu, BajtyOdebrane[1]);
  ZapisanoLinieWyjscia(b);
}

}  // namespace

void Praca_RdNameByte() { PetlaPoLiniach({.Pola = PolaNumeru}, OdczytBajtuNazwy); }
