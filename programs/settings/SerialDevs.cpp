// WrSerialDevs, RdSerialDevs, DelSerialDevs: the register's serial-device
// definitions over TervoSTX, each found by its name and holding seven
// 32-bit numbers and a text, carried unchanged.
#include <cstdio>
#include <memory>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "link/tervostx.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/settings/ustawieniastx.h"
#include "programs/stx.h"
#include "link/zadania.h"

namespace {

constexpr uint8_t BladOdpowiedzi = 23;
constexpr std::size_t Liczb = 7;

struct Definicja {
  Napis Nazwa;
  uint32_t Liczby[Liczb]{};
  Napis Tekst;
};

enum Operacja : uint8_t { Odczyt = 0, Zapis = 1, Usuniecie = 2 };

// j the name (always sent), k-q the numbers, r the text (each only when not
// empty); the report names the input field of each.
constexpr PoleZadania Zadanie[] = {
    ZWartosci('j', 0, 0, 1),           Niepuste(ZWartosci('k', 0, 1, 2)), Niepuste(ZWartosci('l', 0, 2, 3)),
    Niepuste(ZWartosci('m', 0, 3, 4)), Niepuste(ZWartosci('n', 0, 4, 5)), Niepuste(ZWartosci('o', 0, 5, 6)),
    Niepuste(ZWartosci('p', 0, 6, 7)), Niepuste(ZWartosci('q', 0, 7, 8)), Niepuste(ZWartosci('r', 0, 8, 9)),
};
constexpr char LiteryLiczb[Liczb + 1] = "klmnopq";

// One exchange: "YQR" asks the definition after d's name (an empty name
// after the last one: the end of the table), "YQW" writes d, "YQD" deletes
// the definition of d's name.
bool WykonanoOperacjeNaDefinicjachUrzadzenSzeregowych(Operacja op, Definicja& d) {
  static constexpr const char* Mnemoniki[] = {"YQR", "YQW", "YQD"};
  char liczby[Liczb][16] = {};
  std::string_view wartosci[1 + Liczb + 1] = {d.Nazwa.Widok()};
  if (op == Zapis) {
    for (std::size_t i = 0; i < Liczb; ++i) {
      LiczbaZeZnakiem(d.Liczby[i], liczby[i]);
      wartosci[1 + i] = liczby[i];
    }
    wartosci[1 + Liczb] = d.Tekst.Widok();
  }
  if (!WykonanoZadanieZTabeli(Mnemoniki[op], Zadanie, {{}, wartosci})) return false;
  if (op != Odczyt) return true;
  UstawienieBledu(BladOdpowiedzi);
  auto pola = std::make_unique<TFraMeString[]>(Liczb + 2);
  if (!PoleOdpowiedzi('j', &pola[0])) return false;
  if (pola[0].length == 0) {
    d.Nazwa.Wyczysc();
    NumerBledu = 0;
    return true;
  }
  for (std::size_t i = 0; i < Liczb; ++i) {
    TFraMeString& p = pola[1 + i];
    if (!PoleOdpowiedzi(LiteryLiczb[i], &p)) return false;
    if (!FrameStringContainsSignedIntNumber(&p, 0, false)) {
      UstawienieBledu(BladOdpowiedzi);
      return false;
    }
  }
  if (!PoleOdpowiedzi('r', &pola[Liczb + 1])) return false;
  NumerBledu = 0;
  d.Nazwa.Ustaw(pola[0].Widok());
  for (std::size_t i = 0; i < Liczb; ++i) d.Liczby[i] = pola[1 + i].value;
  d.Tekst.Ustaw(pola[Liczb + 1].Widok());
  return true;
}

constexpr Pole PolaDefinicji[] = {Pole::Tekst, Pole::Long, Pole::Long, Pole::Long,
                                  Pole::Long,  Pole::Long, Pole::Long, Pole::Long};

// The ninth field, the text, present and not empty.
bool JestTekst(Wiersz& w) {
  Napis t;
  return w.PoleTekstowe(9, t);
}

}  // namespace

void Praca_WrSerialDevs() {
  if (OdmowaPrzypisanDlaKasyV37()) return;
  PetlaPoLiniach({.Pola = PolaDefinicji, .Sprawdzenie = JestTekst}, [](const Wiersz& w) {
    Definicja d;
    w.PoleTekstowe(1, d.Nazwa);
    for (std::size_t i = 0; i < Liczb; ++i) d.Liczby[i] = w.Liczby[2 + i];
    w.PoleTekstowe(9, d.Tekst);
    WykonanoOperacjeNaDefinicjachUrzadzenSzeregowych(Zapis, d);
  });
}

void Praca_RdSerialDevs() {
  if (OdmowaPrzypisanDlaKasyV37()) return;
  Definicja d;
  LiniaOdlozona odlozona;
  PrzejsciePoLancuchu({}, [&](const Napis&, Napis& klucz) {
    if (!odlozona.Zapisano()) return false;
    if (!WykonanoOperacjeNaDefinicjachUrzadzenSzeregowych(Odczyt, d) || d.Nazwa.empty()) return false;
    Napis linia;
    DolaczenieTekstuUrzadzeniaDoLinii(linia, d.Nazwa.Widok());
    for (uint32_t v : d.Liczby) {
      char t[16];
      std::snprintf(t, sizeof t, "\t%u", v);
      linia.Dolacz(t);
    }
    linia.Dolacz('\t');
    DolaczenieTekstuUrzadzeniaDoLinii(linia, d.Tekst.Widok());
    odlozona.Odloz(linia);
    klucz = d.Nazwa;
    return true;
  });
}

void Praca_DelSerialDevs() {
  if (OdmowaPrzypisanDlaKasyV37()) return;
  PetlaPoLiniach({}, [](const Wiersz& w) {
    Definicja d;
    w.PoleTekstowe(1, d.Nazwa);
    WykonanoOperacjeNaDefinicjachUrzadzenSzeregowych(Usuniecie, d);
  });
}
