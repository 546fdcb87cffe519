// WrKeyDefs: programs the key definitions of the input lines, one line a
// key, in the register's dialect.
#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "frame/skladnia.h"
#include "programs/config/klawisze.h"
#include "programs/petle.h"
#include "programs/pola.h"
#include "programs/polastx.h"
#include "programs/program.h"

namespace {

constexpr uint8_t BladFormatu = 11;
constexpr uint8_t BladZakresu = 208;

void PrzezESC() {
  const RodzajKlawiatury rk = RodzajKlawiaturyKasy();
  static constexpr Pole Pola[] = {Pole::Byte};
  PetlaPoLiniach({.Pola = Pola}, [&](const Wiersz& w) {
    const auto kod = static_cast<uint8_t>(w.Liczby[1]);
    RekordKlawisza r;
    if (!RekordZLinii(rk, kod, w.Linia.Widok(), r)) return;
    ZapisRekorduKlawisza(kod, r);
    // The Hungarian register of the first program versions takes numbers
    // of type 2 up to 16 only: such a line is passed over.
    if (NumerBledu == BladZakresu && rk.Wegierska && !rk.TCU && rk.Wersja <= 2 && (r.d[1] == 0x02 && r.d[2] > 16))
      NumerBledu = 0;
  });
}

bool DwaZnaki(Wiersz& w) { return JedenZnak(w, 1) && JedenZnak(w, 2); }

// "YKW": types 0 and 1, the key by its character.
void PrzezYKW() {
  static constexpr Pole Pola[] = {Pole::Tekst, Pole::Tekst};
  static constexpr PoleZadania Typ1[] = {ZWartosci('V', 0, 0, 1), ZLinii('W', 'A', 3), ZLinii('W', 'B', 4),
                                         ZLinii('W', 'C', 5), ZLinii('W', 'D', 6)};
  PetlaPoLiniach({.Pola = Pola, .Sprawdzenie = DwaZnaki}, [&](const Wiersz& w) {
    Napis klucz, typ;
    w.PoleTekstowe(1, klucz);
    w.PoleTekstowe(2, typ);
    switch (typ.c_str()[0]) {
      case '?': return;
      case '0': WyslanoDefinicje("YKW", ZerowaDefinicja, klucz.Widok(), w.Linia.Widok()); return;
      case '1': {
        UstawienieBledu(BladFormatu);
        Napis p;
        uint32_t a = 0;
        uint8_t b = 0;
        if (!w.PoleTekstowe(3, p) || !PoprawnaLiczbaTypuLong(p.Widok(), &a)) return;
        for (uint32_t k = 4; k <= 6; ++k)
          if (!w.PoleTekstowe(k, p) || !PoprawnaLiczbaTypuBoolean(p.Widok(), &b)) return;
        NumerBledu = 0;
        WyslanoDefinicje("YKW", Typ1, klucz.Widok(), w.Linia.Widok());
        return;
      }
      default: {
        Napis p;
        w.PoleTekstowe(2, p);
        UstawienieBledu(BladFormatu);
      }
    }
  });
}

// W of each type of "yKW", from the line's fields as written.
constexpr PoleZadania Typ1[] = {ZWartosci('V', 0, 0, 1), ZLinii('W', 'A', 3), ZLinii('W', 'B', 4),
                                ZLinii('W', 'C', 5), ZLinii('W', 'D', 6)};
constexpr PoleZadania Typ2[] = {ZWartosci('V', 0, 0, 1), ZLinii('W', 'E', 3)};
constexpr PoleZadania Typ3Flaga0[] = {ZWartosci('V', 0, 0, 1), ZLinii('W', 'F', 3), ZLinii('W', 'G', 4, true)};
constexpr PoleZadania Typ3Flaga1[] = {ZWartosci('V', 0, 0, 1), ZLinii('W', 'H', 3), ZLinii('W', 'I', 4, true)};
constexpr PoleZadania Typ4[] = {ZWartosci('V', 0, 0, 1), ZLinii('W', 'M', 3), ZLinii('W', 'N', 4),
                                ZLinii('W', 'O', 5)};
constexpr PoleZadania Typ5[] = {ZWartosci('V', 0, 0, 1), ZLinii('W', 'J', 3), ZLinii('W', 'K', 4),
                                ZLinii('W', 'L', 5, true)};

void PrzezyKW() {
  // A code without a key number is passed over before its type is read.
  static constexpr Pole Pola[] = {Pole::Byte};
  PetlaPoLiniach({.Pola = Pola}, [&](const Wiersz& w) {
    const uint32_t numer = NumerKlawisza(w.Liczby[1]);
    if (numer == 0) return;
    Napis typ;
    if (!w.PoleTekstowe(2, typ)) return UstawienieBledu(BladFormatu);
    TFraMeString t;
    CStringToFrameString(typ.c_str(), 0, &t, 2);
    if (NumerBledu || !FrameStringContainsIntNumber(&t, 0, false)) return UstawienieBleduJesliBrak(BladFormatu);
    TabelaZadania tabela;
    switch (t.value) {
      case 0: tabela = ZerowaDefinicja; break;
      case 1: tabela = Typ1; break;
      case 2: tabela = Typ2; break;
      case 3: {
        Napis flaga;
        NapisZawieraDanaLubPustyString(w.Linia.Widok(), 5, flaga);
        tabela = flaga.c_str()[0] == '0' ? TabelaZadania(Typ3Flaga0) : TabelaZadania(Typ3Flaga1);
        break;
      }
      case 4: tabela = Typ4; break;
      case 5: tabela = Typ5; break;
      default: return;  // a type the dialect does not know is passed over
    }
    WyslanoDefinicje("yKW", tabela, TekstNumeru(numer).Widok(), w.Linia.Widok());
  });
}

}  // namespace

void Praca_WrKeyDefs() {
  if (OdmowaDlaKasyTundo()) return;
  switch (DialektDefinicji()) {
    case Dialekt::TervoESC: return PrzezESC();
    case Dialekt::YK: return PrzezYKW();
    case Dialekt::yK: return PrzezyKW();
  }
}
