// RdDiscount, RdMarkup: the register's discount rate and markup rate into a
// one-line output file (twins: one body, the read of the table below);
// WrMarkup: the markup from the first line of the input file.
#include <cstdint>

#include "frame/bledy.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/discounts/rabaty.h"
#include "programs/petle.h"
#include "programs/program.h"

namespace {

struct Stawka {
  uint8_t KodESC;      // the read sequence: the rate follows the ACK
  char PodpoleSTX;     // the sub-field of field b in "YAR"
};
constexpr Stawka Rabat{0xCD, 'A'};
constexpr Stawka Narzut{0x99, 'B'};
constexpr uint8_t KodZapisuNarzutu = 0x98;

bool OdczytanoStawke(const Stawka& s, Napis& linia) {
  if (!ProtokolemTervoSTX()) {
    PoslanieSekwencjiSterujacej(s.KodESC, 2, 0, 0);
    if (NumerBledu) return false;
    DolaczenieLiczby(linia, BajtyOdebrane[1]);
    return true;
  }
  TFraMeString b;
  CStringToFrameString("", 'b', &b);
  if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "YAR", {&b})) return false;
  TFraMeString pole, podpole;
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'b', 1, 1, &pole) ||
      !GetSubfieldFromFieldByDSC(pole, s.PodpoleSTX, 1, 1, &podpole) || !FrameStringContainsPercent(&podpole)) {
    UstawienieBledu(BladOdpowiedziKasy);
    return false;
  }
  // The line writer turns the point into a comma.
  linia.Dolacz(podpole.Widok());
  return true;
}

// The markup of field 1: a byte under TervoESC; under TervoSTX a whole
// number 0..100 or one with one decimal up to 100.0, in the comma form.
bool NarzutZLinii(const Wiersz& w, Napis& narzut) {
  if (!w.PoleTekstowe(1, narzut)) return false;
  if (!ProtokolemTervoSTX()) {
    uint8_t b = 0;
    return PoprawnaLiczbaTypuByte(narzut.Widok(), &b);
  }
  return PoprawnyNapisTypuProcent(narzut);
}

bool SprawdzenieNarzutu(Wiersz& w) {
  Napis narzut;
  return NarzutZLinii(w, narzut);
}

constexpr Pole PoleNarzutu[] = {Pole::Tekst};

}  // namespace

void Praca_RdDiscount() {
  JedenRekordDoLinii({}, [](Napis& linia) { return OdczytanoStawke(Rabat, linia); });
}

void Praca_RdMarkup() {
  JedenRekordDoLinii({}, [](Napis& linia) { return OdczytanoStawke(Narzut, linia); });
}

void Praca_WrMarkup() {
  PierwszaLiniaDoZapisu({.Pola = PoleNarzutu, .Sprawdzenie = SprawdzenieNarzutu}, [](const Wiersz& w) {
    Napis narzut;
    NarzutZLinii(w, narzut);
    if (!ProtokolemTervoSTX()) {
      uint8_t b = 0;
      PoprawnaLiczbaTypuByte(narzut.Widok(), &b);
      BajtyDoPoslania[1] = b;
      PoslanieSekwencjiSterujacej(KodZapisuNarzutu, 1, 1, 1);
      return;
    }
    TFraMeString podpole, b;
    CStringToFrameString(narzut.c_str(), 'B', &podpole, 1);
    MergeTFraMeStrings(&b, 'b', ZnakRS, {&podpole});
    WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "YAW", {&b});
  });
}
