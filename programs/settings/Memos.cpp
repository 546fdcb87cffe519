// WrMemos, RdMemos, WrShortcuts, RdShortcuts, DelShortcuts: the register's
// notes and shortcuts over TervoSTX.  An entry belongs to a number 0..255
// and holds a text and an optional 32-bit value (0: none, never sent); the
// device hands the entries of one number out one after the other.
#include <cstdio>
#include <memory>
#include <string_view>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "link/tervostx.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/settings/ustawieniastx.h"
#include "programs/stx.h"
#include "link/zadania.h"

namespace {

constexpr uint8_t BladOdpowiedzi = 23;

// The two lists: the text and value letters of their fields.
struct Lista {
  char Tekst, Wartosc;
  PoleZadania Zadanie[3];  // e the number, the text (always sent), the value (when not 0)
};
constexpr Lista Notes{'f', 'g', {ZWartosci('e', 0, 0, 1), ZWartosci('f', 0, 1, 2), Niepuste(ZWartosci('g', 0, 2, 3))}};
constexpr Lista Skroty{'h', 'i', {ZWartosci('e', 0, 0, 1), ZWartosci('h', 0, 1, 2), Niepuste(ZWartosci('i', 0, 2, 3))}};

struct Wpis {
  uint8_t Numer = 0;
  Napis Tekst;
  uint32_t Wartosc = 0;
};

// One exchange with "YJR", "YJW" or "YJD" for the entry.  A read asks for
// the entry after the one given (an empty text at the start) and leaves the
// answer's in it: an empty text after the last one.
bool WykonanoOperacjeNaNotesieLubSkrotach(const char* mnemonik, const Lista& l, Wpis& w) {
  char wartosc[16] = "";
  const TekstNumeru numer(w.Numer);
  if (w.Wartosc != 0) LiczbaZeZnakiem(w.Wartosc, wartosc);
  const std::string_view wartosci[] = {numer.Widok(), w.Tekst.Widok(), wartosc};
  if (!WykonanoZadanieZTabeli(mnemonik, l.Zadanie, {{}, wartosci})) return false;
  if (std::string_view(mnemonik) != "YJR") return true;
  UstawienieBledu(BladOdpowiedzi);
  auto pola = std::make_unique<TFraMeString[]>(3);
  TFraMeString &e = pola[0], &t = pola[1], &v = pola[2];
  if (!PoleOdpowiedzi('e', &e)) return false;
  if (!FrameStringContainsIntNumberFromSpecifiedRange(&e, 0, 255, 0, false) || e.value != w.Numer) {
    UstawienieBledu(BladOdpowiedzi);
    return false;
  }
  if (!PoleOdpowiedzi(l.Tekst, &t)) return false;
  uint32_t nowa = 0;
  if (IlePolOdpowiedzi(l.Wartosc) == 1) {
    PoleOdpowiedzi(l.Wartosc, &v);
    if (!FrameStringContainsSignedIntNumber(&v, 0, false)) {
      UstawienieBledu(BladOdpowiedzi);
      return false;
    }
    nowa = v.value;
  }
  NumerBledu = 0;
  w.Tekst.Ustaw(t.Widok());
  w.Wartosc = nowa;
  return true;
}

// Field 3, absent or empty (0) or a 32-bit number.
bool Wartosc(Wiersz& w) {
  Napis p;
  if (!w.PoleTekstowe(3, p)) {
    w.Liczby[3] = 0;
    return true;
  }
  return PoprawnaLiczbaTypuLong(p.Widok(), &w.Liczby[3]);
}

// The deleter's text may be absent: then value 0 and field 3 not looked at.
bool TekstIWartosc(Wiersz& w) {
  Napis p;
  if (!w.PoleTekstowe(2, p)) {
    w.Liczby[3] = 0;
    return true;
  }
  return Wartosc(w);
}

constexpr Pole PolaZapisu[] = {Pole::Byte, Pole::Tekst};
constexpr Pole PolaNumeru[] = {Pole::Byte};

void Zapis(const char* mnemonik, const Lista& l, const Pole* pola, std::size_t ile, bool (*sprawdzenie)(Wiersz&)) {
  if (OdmowaPrzypisanDlaKasyV37()) return;
  PetlaPoLiniach({.Pola = {pola, ile}, .Sprawdzenie = sprawdzenie}, [&](const Wiersz& w) {
    Wpis e;
    e.Numer = static_cast<uint8_t>(w.Liczby[1]);
    if (w.PoleTekstowe(2, e.Tekst)) e.Wartosc = w.Liczby[3];
    WykonanoOperacjeNaNotesieLubSkrotach(mnemonik, l, e);
  });
}

// All entries of the number of the first data line, one line each: the
// number, the text and the value when it is not 0.
void Odczyt(const Lista& l) {
  if (OdmowaPrzypisanDlaKasyV37()) return;
  PierwszaLiniaDoZapisu({.Pola = PolaNumeru}, [&](const Wiersz& w) {
    Wpis e;
    e.Numer = static_cast<uint8_t>(w.Liczby[1]);
    LiniaOdlozona odlozona;
    PrzejsciePoLancuchu({}, [&](const Napis&, Napis& klucz) {
      if (!odlozona.Zapisano()) return false;
      if (!WykonanoOperacjeNaNotesieLubSkrotach("YJR", l, e) || e.Tekst.empty()) return false;
      char t[16];
      std::snprintf(t, sizeof t, "%u\t", e.Numer);
      Napis linia(t);
      DolaczenieTekstuUrzadzeniaDoLinii(linia, e.Tekst.Widok());
      if (e.Wartosc != 0) {
        std::snprintf(t, sizeof t, "\t%u", e.Wartosc);
        linia.Dolacz(t);
      }
      odlozona.Odloz(linia);
      // The key of an entry is its value with its text.
      std::snprintf(t, sizeof t, "%u:", e.Wartosc);
      klucz.Ustaw(t);
      klucz.Dolacz(e.Tekst.Widok());
      return true;
    });
  });
}

}  // namespace

void Praca_WrMemos() { Zapis("YJW", Notes, PolaZapisu, 2, Wartosc); }
void Praca_WrShortcuts() { Zapis("YJW", Skroty, PolaZapisu, 2, Wartosc); }
void Praca_DelShortcuts() { Zapis("YJD", Skroty, PolaNumeru, 1, TekstIWartosc); }
void Praca_RdMemos() { Odczyt(Notes); }
void Praca_RdShortcuts() { Odczyt(Skroty); }
