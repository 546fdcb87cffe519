// RdGroups, WrGroups, DelGroups, DelAllGroups: the register's table of goods
// groups, a number and a name of 19 characters each, and under TervoSTX on
// the registers that keep them the group's discount and markup percents and
// two flags.  The whole-table programs walk the numbers from 1 until the
// device refuses one (110: the end of its table).  Deleting writes a blank
// name.
#include <cstdint>
#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "link/tervostx.h"
#include "programs/discounts/rabaty.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/wyjscie.h"
#include "programs/stx.h"

namespace {

constexpr Odmowa KoniecTablicyGrup[] = {{BladGrupyPozaZakresem, Skutek::Koniec}};
constexpr OpisLicznika WszystkieGrupy{.Pierwszy = 1, .Ostatni = OstatniBajt, .Reguly = KoniecTablicyGrup};

constexpr Pole PoleNumeru[] = {Pole::Byte};

// ---- Reading.

bool OdczytanoGrupeDoLinii(uint32_t n) {
  Napis linia;
  DolaczenieNumeru(linia, n);
  linia.Dolacz('\t');
  if (!ProtokolemTervoSTX()) {
    uint8_t nazwa[DlugoscNazwyGrupy];
    if (!OdczytanoGrupeESC(static_cast<uint8_t>(n), nazwa)) return true;
    DolaczenieTekstuUrzadzeniaDoLinii(linia, {reinterpret_cast<const char*>(nazwa), DlugoscNazwyGrupy});
  } else {
    GrupaSTX g;
    if (!OdczytanoGrupeSTX(n, &g)) return true;
    linia.Dolacz(g.Nazwa.Widok());
    for (std::size_t k = g.Nazwa.size(); k < DlugoscNazwyGrupy; ++k) linia.Dolacz(' ');
    if (g.Pelna) {
      linia.Dolacz('\t');
      DolaczenieProcentuZPrzecinkiem(linia, g.Rabat.Widok());
      linia.Dolacz('\t');
      DolaczenieProcentuZPrzecinkiem(linia, g.Narzut.Widok());
      linia.Dolacz(g.FlagaT ? "\t1" : "\t0");
      linia.Dolacz(g.FlagaU ? "\t1" : "\t0");
    }
  }
  ZapisanoLinieWyjscia(linia);
  return true;
}

// ---- Writing.

// Fields 3 to 6 of a TervoSTX line: all four or none.
struct PolaDodatkowe {
  uint8_t Maska = 0;
  Napis Rabat, Narzut;
  uint8_t FlagaT = 0, FlagaU = 0;
};
constexpr uint8_t WszystkiePolaDodatkowe = 15;

bool PolaDodatkoweZLinii(const Wiersz& w, PolaDodatkowe* p) {
  Napis t;
  Napis* procenty[] = {&p->Rabat, &p->Narzut};
  for (uint32_t k = 3; k <= 4; ++k) {
    if (!w.PoleTekstowe(k, *procenty[k - 3])) continue;
    if (!PoprawnyNapisTypuProcent(*procenty[k - 3])) return false;
    p->Maska |= static_cast<uint8_t>(1u << (k - 3));
  }
  uint8_t* flagi[] = {&p->FlagaT, &p->FlagaU};
  for (uint32_t k = 5; k <= 6; ++k) {
    if (!w.PoleTekstowe(k, t)) continue;
    if (!PoprawnaLiczbaTypuBoolean(t.Widok(), flagi[k - 5])) return false;
    p->Maska |= static_cast<uint8_t>(1u << (k - 3));
  }
  return p->Maska == 0 || p->Maska == WszystkiePolaDodatkowe;
}

bool SprawdzenieGrupy(Wiersz& w) {
  Napis nazwa;
  if (!ProtokolemTervoSTX()) return w.PoleTekstowe(2, nazwa) && nazwa.size() == DlugoscNazwyGrupy;
  PolaDodatkowe p;
  return PolaDodatkoweZLinii(w, &p);
}

void ZapisGrupySTX(const Wiersz& w, uint8_t mozliwosci) {
  Napis nazwa;
  w.PoleTekstowe(2, nazwa);
  UsuniecieSpacjiNaKoncuNapisu(nazwa);
  PolaDodatkowe p;
  PolaDodatkoweZLinii(w, &p);
  TFraMeString i, j, c, d, t, u;
  NumerDoPola(w.Liczby[1], 'I', &i, 1);
  CStringToFrameString(nazwa.c_str(), 'J', &j, 2);
  const bool pelna = (p.Maska & mozliwosci) == WszystkiePolaDodatkowe;
  if (pelna) {
    CStringToFrameString(p.Rabat.c_str(), 'c', &c, 3);
    CStringToFrameString(p.Narzut.c_str(), 'd', &d, 4);
    CStringToFrameString(p.FlagaT ? "1" : "0", 't', &t, 5);
    CStringToFrameString(p.FlagaU ? "1" : "0", 'u', &u, 6);
  }
  WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "YDW",
                          {&i, &j, pelna ? &c : nullptr, &d, &t, &u});
}

}  // namespace

void Praca_RdGroups() {
  // A TervoSTX line as formatted: the name's padding and the comma form kept.
  const BezKonwersjiLiniiSTX bezKonwersji;
  PrzejsciePoLiczniku(WszystkieGrupy, OdczytanoGrupeDoLinii);
}

void Praca_WrGroups() {
  // Under TervoSTX the answer for group 1 tells whether the device keeps the
  // percents and flags; it is asked before the first line is written.
  bool zapytano = false;
  uint8_t mozliwosci = 0;
  PetlaPoLiniach({.Pola = PoleNumeru, .Sprawdzenie = SprawdzenieGrupy}, [&](const Wiersz& w) {
    if (!ProtokolemTervoSTX()) {
      Napis nazwa;
      w.PoleTekstowe(2, nazwa);
      ZapisanoGrupeESC(static_cast<uint8_t>(w.Liczby[1]), nazwa.Widok());
      return;
    }
    if (!zapytano) {
      zapytano = true;
      GrupaSTX g;
      if (!OdczytanoGrupeSTX(1, &g)) return;
      mozliwosci = g.Pelna ? WszystkiePolaDodatkowe : 0;
    }
    ZapisGrupySTX(w, mozliwosci);
  });
}

void Praca_DelGroups() {
  if (!ProtokolemTervoSTX()) {
    PetlaPoLiniach({.Pola = PoleNumeru}, [](const Wiersz& w) { SkasowanoGrupeESC(static_cast<uint8_t>(w.Liczby[1])); });
    return;
  }
  // The number goes to the device as it stands, unchecked.
  PetlaPoLiniach({}, [](const Wiersz& w) {
    Napis numer;
    w.PoleTekstowe(1, numer);
    SkasowanoGrupeSTX(numer.Widok(), 1);
  });
}

void Praca_DelAllGroups() {
  PrzejsciePoLiczniku(WszystkieGrupy, [](uint32_t n) {
    if (ProtokolemTervoSTX()) {
      SkasowanoGrupeSTX(TekstNumeru(n).Widok(), 0);
    } else {
      SkasowanoGrupeESC(static_cast<uint8_t>(n));
    }
    return true;
  });
}
