// The clock, the date update and the register number.
#include <cstdint>
#include <string_view>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/napis.h"
#include "frame/skladnia.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/start.h"
#include "link/tervostx.h"
#include "programs/config/konfiguracja.h"
#include "programs/petle.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"
#include "services/opsppro.h"

namespace {

constexpr uint8_t KodZegara = 0x35;
constexpr uint8_t PotwierdzenieZegara = 11;  // the ACK and the ten items
constexpr uint8_t PozycjiZegaraTervoESC = 10;
constexpr int32_t PozycjiZegaraTervoSTX = 12;
constexpr uint8_t KodAktualizacjiDaty = 0xE8;
constexpr uint8_t KodNumeruKasy = 0x43;
constexpr uint32_t NajwyzszyNumerKasy = 99;
constexpr uint8_t BladNumeruKasy = 19;
constexpr uint8_t BladOdpowiedzi = 23;


// What follows clock item i (from 0): date points, the TAB, time colons.
constexpr char PoPozycjiZegara[PozycjiZegaraTervoSTX] = {0, '.', 0, '.', 0, '\t', 0, ':', 0, ':', 0, 0};

// A separator is written only when another item follows. The table is shared by both protocols:
// its colon after item 9 joins the seconds to a twelve-item line, but is dropped at the end of a
// ten-item one.
void DolaczeniePozycjiZegara(Napis& linia, std::size_t i, std::string_view pozycja, std::size_t ile) {
  DolaczenieTekstuUrzadzeniaDoLinii(linia, pozycja);
  if (i + 1 < ile && PoPozycjiZegara[i] != 0) linia.Dolacz(PoPozycjiZegara[i]);
}

bool OdczytanoZegarTervoSTX(Napis& linia) {
  if (!ZadanieTervoSTX("XCR", {})) return false;
  TFraMeString a;
  // The length must match exactly, because the loop below indexes all twelve characters without a
  // further check.
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'A', 1, 1, &a) || a.length != PozycjiZegaraTervoSTX) {
    UstawienieBledu(BladOdpowiedzi);
    return false;
  }
  // One character is one item: "311224235907" becomes 31.12.24, a TAB, then 23:59:07.
  for (std::size_t i = 0; i < PozycjiZegaraTervoSTX; ++i)
    DolaczeniePozycjiZegara(linia, i, std::string_view(&a.text[i], 1), PozycjiZegaraTervoSTX);
  return true;
}

bool OdczytanoZegarTervoESC(Napis& linia) {
  // No data bytes are sent; the second argument counts the answer, ACK included.
  PoslanieSekwencjiSterujacej(KodZegara, PotwierdzenieZegara, 0, 0);
  if (NumerBledu) return false;
  for (std::size_t i = 0; i < PozycjiZegaraTervoESC; ++i) {
    Napis pozycja;
    // Items start at answer byte 1, so item i is at i + 1. They arrive as numbers and are turned
    // into decimal text, unlike the characters of the other protocol.
    DolaczenieLiczby(pozycja, BajtyOdebrane[i + 1]);
    DolaczeniePozycjiZegara(linia, i, pozycja.Widok(), PozycjiZegaraTervoESC);
  }
  return true;
}

constexpr Pole PolaNumeruTervoESC[] = {Pole::Byte};

}  // namespace

void OdczytZegara() {
  // Both readers add to the line only after the answer has been accepted, so a failed read leaves
  // it empty of partial clock text.
  JedenRekordDoLinii({}, [](Napis& linia) { return TervoSTX() ? OdczytanoZegarTervoSTX(linia) : OdczytanoZegarTervoESC(linia); });
}

void WyslanieAktualizacjiDaty() {
  // A TervoSTX register takes no date update: nothing is sent.
  if (NumerBledu || TervoSTX()) return;
  PoslanieSekwencjiSterujacej(KodAktualizacjiDaty, 1, 0, 0);
}

void OdczytNumeruKasy() {
  JedenRekordDoLinii({}, [](Napis& linia) {
    // The number has to be established before it is fetched on the next line; a failure ends the
    // read without a record.
    if (!UstalonoNumerUrzadzeniaWSystemie()) return false;
    linia = NumerUrzadzeniaWSystemie();
    return true;
  });
}

void ZapisNumeruKasy() {
  if (TervoSTX()) {
    // No field types are given, so the 1 to 99 limit of the other branch does not apply here.
    PierwszaLiniaDoZapisu({}, [](const Wiersz& w) {
      // Field 1 as written; a line without it sends an empty F.
      Napis numer;
      if (!NapisZawieraDanaLubPustyString(w.Linia.Widok(), 1, numer)) numer.Wyczysc();
      TFraMeString f;
      CStringToFrameString(numer.c_str(), 'F', &f, 1);
      ZadanieTervoSTX("YNW", {&f});
    });
    return;
  }
  PierwszaLiniaDoZapisu({.Pola = PolaNumeruTervoESC}, [](const Wiersz& w) {
    const uint32_t n = w.Liczby[1];
    // A byte field still admits 0 and 100 to 255; these are refused before anything is sent.
    if (n == 0 || n > NajwyzszyNumerKasy) return UstawienieBledu(BladNumeruKasy);
    // Both digits are always sent, so 7 goes as "07" and 42 as "42". Above 99 the tens would no
    // longer be a digit: 100 would give a colon.
    BajtyDoPoslania[1] = static_cast<uint8_t>('0' + n / 10);
    BajtyDoPoslania[2] = static_cast<uint8_t>('0' + n % 10);
    PoslanieSekwencjiSterujacej(KodNumeruKasy, 1, 2, 0);
  });
}
