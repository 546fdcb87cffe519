// RdClock: the register's date and time.
//
// Clock line: the ten TervoESC items (answer bytes 1-10 of 35h, each in
// decimal) or the twelve TervoSTX items (the characters of "XCR" A) as
// ab.cd.ef TAB gh:ij, and under TervoSTX :kl.
#include <cstdint>
#include <string_view>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/napis.h"
#include "frame/skladnia.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"
#include "services/opsppro.h"

namespace {

constexpr uint8_t KodZegara = 0x35;
constexpr uint8_t PotwierdzenieZegara = 11;  // the ACK and the ten items
constexpr uint8_t PozycjiZegaraTervoESC = 10;
constexpr int32_t PozycjiZegaraTervoSTX = 12;
constexpr uint8_t BladOdpowiedzi = 23;


// What follows clock item i (from 0): date points, the TAB, time colons.
constexpr char PoPozycjiZegara[PozycjiZegaraTervoSTX] = {0, '.', 0, '.', 0, '\t', 0, ':', 0, ':', 0, 0};

void DolaczeniePozycjiZegara(Napis& linia, std::size_t i, std::string_view pozycja, std::size_t ile) {
  DolaczenieTekstuUrzadzeniaDoLinii(linia, pozycja);
  if (i + 1 < ile && PoPozycjiZegara[i] != 0) linia.Dolacz(PoPozycjiZegara[i]);
}

bool OdczytanoZegarTervoSTX(Napis& linia) {
  if (!ZadanieTervoSTX("XCR", {})) return false;
  TFraMeString a;
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'A', 1, 1, &a) || a.length != PozycjiZegaraTervoSTX) {
    UstawienieBledu(BladOdpowiedzi);
    return false;
  }
  for (std::size_t i = 0; i < PozycjiZegaraTervoSTX; ++i)
    DolaczeniePozycjiZegara(linia, i, std::string_view(&a.text[i], 1), PozycjiZegaraTervoSTX);
  return true;
}

bool OdczytanoZegarTervoESC(Napis& linia) {
  PoslanieSekwencjiSterujacej(KodZegara, PotwierdzenieZegara, 0, 0);
  if (NumerBledu) return false;
  for (std::size_t i = 0; i < PozycjiZegaraTervoESC; ++i) {
    Napis pozycja;
    DolaczenieLiczby(pozycja, BajtyOdebrane[i + 1]);
    DolaczeniePozycjiZegara(linia, i, pozycja.Widok(), PozycjiZegaraTervoESC);
  }
  return true;
}

}  // namespace

void Praca_RdClock() {
  JedenRekordDoLinii({}, [](Napis& linia) { return ProtokolemTervoSTX() ? OdczytanoZegarTervoSTX(linia) : OdczytanoZegarTervoESC(linia); });
}
