// DelKeyDefs: deletes the definitions of the keys the input lines name (the
// zero definition written).
#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "programs/config/klawisze.h"
#include "programs/petle.h"
#include "programs/pola.h"
#include "programs/polastx.h"
#include "programs/program.h"

namespace {

// The same number that RdKeyDefs and DelAllKeyDefs skip as a refused key; here it is raised before
// anything is sent to the register.
constexpr uint8_t BladKlawisza = 228;

}  // namespace

void Praca_DelKeyDefs() {
  if (OdmowaDlaKasyTundo()) return;
  const Dialekt dialekt = DialektDefinicji();
  const RodzajKlawiatury rk = RodzajKlawiaturyKasy();
  static constexpr Pole Kod[] = {Pole::Byte};
  static constexpr Pole Znak[] = {Pole::Tekst};
  // Only YK names a key by its character, so its lines are read as text and checked by
  // ZnakWPierwszymPolu; the other two dialects read a byte and need no such check.
  const bool znakiem = dialekt == Dialekt::YK;
  PetlaPoLiniach({.Pola = znakiem ? std::span<const Pole>(Znak) : std::span<const Pole>(Kod), .Sprawdzenie = znakiem ? ZnakWPierwszymPolu : nullptr},
                 [&](const Wiersz& w) {
                   switch (dialekt) {
                     case Dialekt::TervoESC:
                       // Hungarian keys of the tax control unit are never deleted.
                       if (rk.Wegierska && KlawiszWegierskiTCU(w.Liczby[1])) return UstawienieBledu(BladKlawisza);
                       // Unlike DelAllKeyDefs, a Hungarian register gets the zero record here too,
                       // not its fixed definition for the key.
                       return ZapisRekorduKlawisza(static_cast<uint8_t>(w.Liczby[1]), RekordZerowy(rk));
                     case Dialekt::YK: {
                       Napis klucz;
                       w.PoleTekstowe(1, klucz);
                       // The whole input line goes along as the last argument, which the yK call
                       // below leaves out.
                       WyslanoDefinicje("YKW", ZerowaDefinicja, klucz.Widok(), w.Linia.Widok());
                       return;
                     }
                     case Dialekt::yK: {
                       const uint32_t numer = NumerKlawisza(w.Liczby[1]);
                       // A key without a yK number is passed over: nothing is sent and no error is
                       // set, so the line counts as done.
                       if (numer == 0) return;
                       WyslanoDefinicje("yKW", ZerowaDefinicja, TekstNumeru(numer).Widok());
                       return;
                     }
                   }
                 });
}
