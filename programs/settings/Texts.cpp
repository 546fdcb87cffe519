// WrTwinText, RdTwinText, WrAdverts, RdAdverts: the register's printed
// texts, carried byte for byte: the pair of text lines (24 characters
// each, or 42 on a Hungarian register with a tax control unit) and the ten
// advertising texts of 40 characters with a value and a flag.
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "link/rodzaje.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/petle.h"
#include "programs/pola.h"
#include "programs/program.h"
#include "programs/wyjscie.h"
#include "programs/settings/ustawienia.h"

namespace {

// ---- The pair of text lines.

struct Para {
  // Characters in one of the two lines; a block holds both, so 48 or 84 data bytes.
  std::size_t Dlugosc;
  uint8_t KodZapisu, KodOdczytu;
};
constexpr Para kKrotka{24, 0xCE, 0xCF};
constexpr Para kDluga{42, 0xC6, 0xC7};

constexpr Pole kPolaPary[] = {Pole::Tekst, Pole::Tekst};

// Both lines must have the same length, exactly 24 or 42. Praca_WrTwinText relies on this: it
// picks the form from the first line alone and copies that many bytes from each without a check of
// its own.
bool SprawdzeniePary(Wiersz& w) {
  Napis pierwsza, druga;
  w.PoleTekstowe(1, pierwsza);
  w.PoleTekstowe(2, druga);
  return pierwsza.size() == druga.size() && (pierwsza.size() == kKrotka.Dlugosc || pierwsza.size() == kDluga.Dlugosc);
}

// ---- The advertising texts.

constexpr uint8_t KodZapisuReklamy = 0x13, KodOdczytuReklamy = 0x14;
constexpr uint8_t DlugoscOdpowiedziReklamy = 43;
constexpr std::size_t DlugoscReklamy = 40;
constexpr uint8_t NajwyzszyNumerReklamy = 10;
constexpr uint8_t NajwiekszaWartoscReklamy = 99;
constexpr uint8_t BladKoncaReklam = 208;

constexpr Odmowa kKoniecReklam[] = {{BladKoncaReklam, Skutek::Koniec}};

bool SprawdzenieReklamy(Wiersz& w) {
  uint8_t numer = 0, wartosc = 0, flaga = 0;
  Napis tekst;
  if (!PoleBajtu(w.Linia, 1, &numer) || numer < 1 || numer > NajwyzszyNumerReklamy) return false;
  if (!PoleTekstu(w.Linia, 2, DlugoscReklamy, tekst)) return false;
  if (!PoleBajtu(w.Linia, 3, &wartosc) || wartosc > NajwiekszaWartoscReklamy) return false;
  if (!PoleBajtu(w.Linia, 4, &flaga) || flaga > 1) return false;
  // Kept under their field numbers for the send step in Praca_WrAdverts, which takes them from
  // here instead of parsing the line again; slot 2 is left alone, as field 2 is text.
  w.Liczby[1] = numer;
  w.Liczby[3] = wartosc;
  w.Liczby[4] = flaga;
  return true;
}

// An error also returns true: NumerBledu stays set, and the rules given to the counter loop decide
// what it means.
bool OdczytReklamy(uint32_t n) {
  BajtyDoPoslania[1] = static_cast<uint8_t>(n);
  PoslanieSekwencjiSterujacej(KodOdczytuReklamy, 0, 1, DlugoscOdpowiedziReklamy);
  if (NumerBledu) return true;
  Napis linia;
  DolaczenieLiczby(linia, n, 2);
  // The answer holds value, flag, then text in bytes 3 to 42; the line puts the text first, so its
  // fields stand in the order SprawdzenieReklamy expects.
  DolaczenieBajtowPoTAB(linia, 3, 2 + static_cast<int>(DlugoscReklamy));
  DolaczenieLiczbyPoTAB(linia, BajtyOdebrane[1]);
  DolaczenieLiczbyPoTAB(linia, BajtyOdebrane[2]);
  ZapisanoLinieWyjscia(linia);
  return true;
}

}  // namespace

void Praca_WrTwinText() {
  OpisPetli opis;
  opis.Pola = kPolaPary;
  opis.Sprawdzenie = SprawdzeniePary;
  PierwszaLiniaDoZapisu(opis, [](const Wiersz& w) {
    Napis pierwsza, druga;
    w.PoleTekstowe(1, pierwsza);
    w.PoleTekstowe(2, druga);
    // Two long lines to a register that has only short ones go as their
    // first 24 characters: one file may serve a whole fleet.
    const Para& p = pierwsza.size() == kDluga.Dlugosc && KasaWegierskaZTCU() ? kDluga : kKrotka;
    std::memcpy(&BajtyDoPoslania[1], pierwsza.c_str(), p.Dlugosc);
    // The second line follows the first without a gap: from byte 25 in the short form, from byte
    // 43 in the long one.
    std::memcpy(&BajtyDoPoslania[1 + p.Dlugosc], druga.c_str(), p.Dlugosc);
    PoslanieSekwencjiSterujacej(p.KodZapisu, 1, static_cast<uint8_t>(2 * p.Dlugosc), 1);
  });
}

void Praca_RdTwinText() {
  JedenRekordDoLinii({}, [](Napis& linia) {
    // Here the register alone decides the form, while the writer also looks at the length of the
    // input.
    const Para& p = KasaWegierskaZTCU() ? kDluga : kKrotka;
    const int n = static_cast<int>(p.Dlugosc);
    PoslanieSekwencjiSterujacej(p.KodOdczytu, static_cast<uint8_t>(2 * n + 1), 0, 0);
    if (NumerBledu) return false;
    DolaczenieBajtowOdpowiedzi(linia, 1, n);
    DolaczenieBajtowPoTAB(linia, n + 1, 2 * n);
    return true;
  });
}

void Praca_WrAdverts() {
  OpisPetli opis;
  opis.Sprawdzenie = SprawdzenieReklamy;
  PetlaPoLiniach(opis, [](const Wiersz& w) {
    Napis tekst;
    w.PoleTekstowe(2, tekst);
    // Block layout: number, value, flag, then 40 text bytes from byte 4, 43 in all.
    BajtyDoPoslania[1] = static_cast<uint8_t>(w.Liczby[1]);
    BajtyDoPoslania[2] = static_cast<uint8_t>(w.Liczby[3]);
    BajtyDoPoslania[3] = static_cast<uint8_t>(w.Liczby[4]);
    std::memcpy(&BajtyDoPoslania[4], tekst.c_str(), DlugoscReklamy);
    PoslanieSekwencjiSterujacej(KodZapisuReklamy, 0, 3 + DlugoscReklamy, 1);
  });
}

void Praca_RdAdverts() {
  OpisLicznika opis;
  opis.Pierwszy = 1;
  // The count may run past the ten numbers the writer accepts; error 208 ends it through
  // kKoniecReklam.
  opis.Ostatni = OstatniBajt;
  opis.Reguly = kKoniecReklam;
  PrzejsciePoLiczniku(opis, OdczytReklamy);
}
