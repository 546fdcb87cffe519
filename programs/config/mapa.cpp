// What the key-assignment programs share.
#include "programs/config/mapa.h"

#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "programs/bajtyesc.h"
#include "programs/config/klawisze.h"
#include "programs/petle.h"
#include "programs/pola.h"
#include "programs/polastx.h"
#include "programs/stx.h"
#include "frame/skladnia.h"

namespace {

constexpr uint8_t KodZapisuPrzypisania = 0xF2;

// V takes the key number passed with the request, while A copies field 2 of the line as text, so
// no numeric check is made here.
constexpr PoleZadania Przypisanie[] = {ZWartosci('V', 0, 0, 1), ZLinii('W', 'A', 2), StalaZadania('W', 'B', "0"),
                                       StalaZadania('W', 'C', "0"), StalaZadania('W', 'D', "0")};
// A is a constant here, so a deletion line needs nothing but its key; a PLU written on it is
// ignored.
constexpr PoleZadania Kasowanie[] = {ZWartosci('V', 0, 0, 1), StalaZadania('W', 'A', "0"),
                                     StalaZadania('W', 'B', "0"), StalaZadania('W', 'C', "0"),
                                     StalaZadania('W', 'D', "0")};

}  // namespace

void ZapisPrzypisanZLinii(bool kasowanie) {
  if (TypProtokoluTransmisji != 2) {
    static constexpr Pole Zapis[] = {Pole::Tekst, Pole::Word};
    static constexpr Pole Kasuj[] = {Pole::Tekst};
    // 105 of a deletion: the register takes no assignments.
    static constexpr Odmowa Reguly[] = {{105, Skutek::Zamiana, 25}};
    PetlaPoLiniach({.Pola = kasowanie ? std::span<const Pole>(Kasuj) : std::span<const Pole>(Zapis),
                    .Reguly = kasowanie ? Odmowy(Reguly) : Odmowy{},
                    .Sprawdzenie = ZnakWPierwszymPolu},
                   [&](const Wiersz& w) {
                     Napis znak;
                     w.PoleTekstowe(1, znak);
                     // Field 2 is parsed only for an assignment, so a deletion must not read
                     // Liczby[2].
                     const uint32_t plu = kasowanie ? 0 : w.Liczby[2];
                     BajtyDoPoslania[1] = static_cast<uint8_t>(znak.c_str()[0]);
                     NrPLUDoWyslania(plu, 2);
                     // Three data bytes go out: the character at [1] and the PLU placed from [2].
                     PoslanieSekwencjiSterujacej(KodZapisuPrzypisania, 1, 3, 1);
                   });
    return;
  }
  if (OdmowaPrzypisanDlaKasyV37()) return;
  // Every line is sent; a refused line does not stop the others, and the
  // first refusal is the run's result.
  static constexpr Odmowa Reguly[] = {{KazdaOdmowa, Skutek::Pominiecie}};
  PetlaPoLiniach({.Reguly = Reguly, .Porazka = PorazkaLinii::PierwszaOdmowaNaKoniec}, [&](const Wiersz& w) {
    Napis znak;
    // A line without a key field is passed over with nothing sent, as is one whose key has no
    // number below.
    if (!NapisZawieraDana(w.Linia.Widok(), 1, znak)) return;
    // The cast keeps characters above 127 positive: B9h must arrive as 185, not as 4294967225
    // where char is signed. The flag selects the assignment map, which differs from that of the
    // definitions.
    const uint32_t numer = NumerKlawisza(static_cast<uint8_t>(znak.c_str()[0]), true);
    if (numer == 0) return;
    // The temporary key text lives until the call returns, so the view of it stays valid
    // throughout.
    WyslanoDefinicje("yKW", kasowanie ? TabelaZadania(Kasowanie) : TabelaZadania(Przypisanie),
                     TekstNumeru(numer).Widok(), w.Linia.Widok());
  });
}
