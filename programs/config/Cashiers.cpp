// RdCashiers, WrCashiers, DelCashiers, RdCashierRights, WrCashierRights: the
// register's table of cashiers.  A cashier n (one byte) has a 19-character
// name, a 4-character password and a flags byte (B0h); registers that are
// not Hungarian keep a second rights byte (6Dh).  The writers send the name
// and password with B1h and the flags byte with B2h, keeping the bits the
// line does not give; F0h deletes a cashier.  Over TervoSTX only the reader
// runs ("CDR" with A = n, fields B, C and E), over at most 30 numbers.
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/petle.h"
#include "programs/pola.h"
#include "programs/program.h"
#include "programs/wyjscie.h"
#include "programs/stx.h"
#include "services/opsppro.h"

namespace {

constexpr uint8_t KodRekordu = 0xB0, KodNazwyIHasla = 0xB1, KodFlag = 0xB2, KodKasowania = 0xF0;
constexpr uint8_t KodDrugichUprawnien = 0x6D;
constexpr uint8_t OdpowiedzRekordu = 25;
constexpr int DlugoscNazwy = 19, DlugoscHasla = 4;
constexpr int BajtFlag = DlugoscNazwy + DlugoscHasla + 1;  // answer byte 24
constexpr uint8_t BladNAK = 24;
constexpr uint8_t BladPozaZakresem = 203, BladBrakuKasjera = 204;
constexpr uint32_t NajwiecejKasjerowTervoSTX = 30;

constexpr Odmowa RegulyESC[] = {{.Blad = BladBrakuKasjera, .Co = Skutek::Pominiecie},
                                {.Blad = BladPozaZakresem, .Co = Skutek::Koniec}};
// TervoSTX: 203 ends the list, 204 is no cashier; every other refusal or bad
// answer of the numbers before the last is passed over (a transport failure
// still ends the run).
constexpr Odmowa RegulySTX[] = {{.Blad = BladPozaZakresem, .Co = Skutek::Koniec},
                                {.Blad = BladBrakuKasjera, .Co = Skutek::Pominiecie},
                                {.Blad = KazdaOdmowa, .Co = Skutek::Pominiecie, .Od = 1,
                                 .Do = NajwiecejKasjerowTervoSTX - 1}};

// The flags bits of the Hungarian line, fields 4 to 10 in order.
constexpr uint8_t BityWegierskie[] = {0x02, 0x08, 0x10, 0x20, 0x80, 0x40, 0x04};
// The rights bits of the flags byte, fields 2 to 6 of the rights lines.
constexpr uint8_t BityUprawnien[] = {0x08, 0x10, 0x20, 0x40, 0x80};
constexpr uint8_t BityZachowaneUprawnien = 0x07;
// What WrCashiers keeps on a Hungarian register: 01h, 02h, 04h and 40h.
constexpr uint8_t BityZachowaneWegierskie = 0x47;
constexpr uint8_t BityPol9I10 = 0x40 | 0x04;


void DolaczenieBitu(Napis& linia, uint8_t bajt, uint8_t maska) {
  linia.Dolacz(ZnakOddzielajacyDane);
  linia.Dolacz((bajt & maska) ? '1' : '0');
}

// B0h [n]: the record in answer bytes 1-24; false with the error.
bool OdczytanoRekord(uint32_t n) {
  if (NumerBledu) return false;
  BajtyDoPoslania[1] = static_cast<uint8_t>(n);
  PoslanieSekwencjiSterujacej(KodRekordu, 1, 1, OdpowiedzRekordu);
  return NumerBledu == 0;
}

// Number, name and password of the record just read.
void PoczatekLinii(Napis& linia, uint32_t n) {
  DolaczenieLiczby(linia, n, 2);
  DolaczenieBajtowPoTAB(linia, 1, DlugoscNazwy);
  DolaczenieBajtowPoTAB(linia, DlugoscNazwy + 1, DlugoscNazwy + DlugoscHasla);
}

// ---- RdCashiers.

void OdczytKasjerowESC() {
  const bool wegierska = KasaWegierska();
  PrzejsciePoLiczniku({.Pierwszy = 1, .Ostatni = OstatniBajt, .Reguly = RegulyESC}, [wegierska](uint32_t n) {
    if (!OdczytanoRekord(n)) return true;
    Napis linia;
    PoczatekLinii(linia, n);
    const uint8_t flagi = BajtyOdebrane[BajtFlag];
    if (wegierska) {
      for (uint8_t b : BityWegierskie) DolaczenieBitu(linia, flagi, b);
    } else {
      DolaczenieBitu(linia, flagi, 0x02);
      DolaczenieBitu(linia, flagi, 0x04);
    }
    ZapisanoLinieWyjscia(linia);
    return true;
  });
}

// A field of the answer as the line carries it: the device's text, its
// numbers reformatted when it is the flag field.
void DolaczeniePolaOdpowiedzi(Napis& linia, const TFraMeString& pole, bool liczbowe) {
  Napis t;
  DolaczenieTekstuUrzadzeniaDoLinii(t, pole.Widok());
  if (liczbowe) KonwertowaniePojedynczegoNapisuMiedzyProtokolamiTransmisji(t, ProtokolTervoSTX, 0xFFFF);
  linia.Dolacz(ZnakOddzielajacyDane);
  linia.Dolacz(t.Widok());
}

void OdczytKasjerowSTX() {
  // Name and password reach the file as the register sent them; only the
  // numeric fields are reformatted (here, by the line's own building).
  const BezKonwersjiLiniiSTX bezKonwersji;
  const OpisLicznika opis{.Pierwszy = 1, .Ostatni = NajwiecejKasjerowTervoSTX, .Reguly = RegulySTX};
  PrzejsciePoLiczniku(opis, [](uint32_t n) {
    if (!ZadanieONumer("CDR", 'A', n)) return true;
    TFraMeString b, c, e;
    if (!PoleOdpowiedzi('B', &b) || !PoleOdpowiedzi('C', &c) || !PoleOdpowiedzi('E', &e)) {
      UstawienieBleduJesliBrak(23);
      return true;
    }
    Napis linia;
    DolaczenieLiczby(linia, n);
    DolaczeniePolaOdpowiedzi(linia, b, false);
    DolaczeniePolaOdpowiedzi(linia, c, false);
    DolaczeniePolaOdpowiedzi(linia, e, true);
    linia.Dolacz("\t0");
    ZapisanoLinieWyjscia(linia);
    return true;
  });
}

// ---- WrCashiers.

// The line being written: name, password and the Hungarian bits.
struct LiniaKasjera {
  Napis Nazwa, Haslo;
  uint8_t Bity[11] = {};  // field k's bit at [k], fields 4 to 10
  bool Pole9 = false;
};

bool SprawdzenieKasjera(Wiersz& w, LiniaKasjera& kasjer) {
  if (!w.PoleTekstowe(2, kasjer.Nazwa) || kasjer.Nazwa.size() != DlugoscNazwy) return false;
  if (!w.PoleTekstowe(3, kasjer.Haslo) || kasjer.Haslo.size() != DlugoscHasla) return false;
  if (!KasaWegierska()) return true;
  for (uint32_t k = 4; k <= 8; ++k)
    if (!PoleBitu(w, k, &kasjer.Bity[k])) return false;
  // Fields 9 and 10 go together; both are checked before anything is sent.
  Napis pole;
  kasjer.Pole9 = NapisZawieraDana(w.Linia.Widok(), 9, pole);
  if (kasjer.Pole9 && (!PoleBitu(w, 9, &kasjer.Bity[9]) || !PoleBitu(w, 10, &kasjer.Bity[10]))) return false;
  return true;
}

constexpr Pole PoleNumeru[] = {Pole::Byte};

void ZapisKasjera(const Wiersz& w, const LiniaKasjera& kasjer) {
  const auto n = static_cast<uint8_t>(w.Liczby[1]);
  int i = 1;
  BajtyDoPoslania[i++] = n;
  std::memcpy(&BajtyDoPoslania[i], kasjer.Nazwa.c_str(), DlugoscNazwy);
  i += DlugoscNazwy;
  std::memcpy(&BajtyDoPoslania[i], kasjer.Haslo.c_str(), DlugoscHasla);
  PoslanieSekwencjiSterujacej(KodNazwyIHasla, 1, 1 + DlugoscNazwy + DlugoscHasla, 1);
  if (NumerBledu || !KasaWegierska() || !OdczytanoRekord(n)) return;
  uint8_t flagi = BajtyOdebrane[BajtFlag] & BityZachowaneWegierskie;
  // Fields 5 to 8; field 4 (bit 02h) keeps the register's value.
  for (uint32_t k = 5; k <= 8; ++k)
    if (kasjer.Bity[k]) flagi |= BityWegierskie[k - 4];
  if (kasjer.Pole9) {
    flagi &= static_cast<uint8_t>(~BityPol9I10);
    if (kasjer.Bity[9]) flagi |= 0x40;
    if (kasjer.Bity[10]) flagi |= 0x04;
  }
  BajtyDoPoslania[1] = n;
  BajtyDoPoslania[2] = flagi;
  PoslanieSekwencjiSterujacej(KodFlag, 1, 2, 1);
}

// ---- RdCashierRights, WrCashierRights.

void OdczytUprawnien() {
  const bool drugiBajt = !KasaWegierska();
  PrzejsciePoLiczniku({.Pierwszy = 1, .Ostatni = OstatniBajt, .Reguly = RegulyESC}, [drugiBajt](uint32_t n) {
    if (!OdczytanoRekord(n)) return true;
    Napis linia;
    DolaczenieLiczby(linia, n, 2);
    const uint8_t flagi = BajtyOdebrane[BajtFlag];
    for (uint8_t b : BityUprawnien) DolaczenieBitu(linia, flagi, b);
    if (drugiBajt) {
      BajtyDoPoslania[1] = static_cast<uint8_t>(n);
      PoslanieSekwencjiSterujacej(KodDrugichUprawnien, 1, 1, 2);
      if (NumerBledu == BladNAK) {
        WyczyszczenieBleduIRozszerzenia();
        for (int b = 0; b < 8; ++b) {
          linia.Dolacz(ZnakOddzielajacyDane);
          linia.Dolacz(ZnakOznaczajacyNieznaneDane);
        }
      } else if (NumerBledu) {
        // Not a cashier's absence: the rules must not take it for one.
        if (NumerBledu == BladPozaZakresem || NumerBledu == BladBrakuKasjera) UstawienieBledu(23);
        return true;
      } else {
        for (int b = 0; b < 8; ++b) DolaczenieBitu(linia, BajtyOdebrane[1], static_cast<uint8_t>(1u << b));
      }
    }
    ZapisanoLinieWyjscia(linia);
    return true;
  });
}

// The five rights of a line, fields 2 to 6.
struct LiniaUprawnien {
  uint8_t Bity[5] = {};
};

bool SprawdzenieUprawnien(Wiersz& w, LiniaUprawnien& u) {
  for (uint32_t k = 2; k <= 6; ++k)
    if (!PoleBitu(w, k, &u.Bity[k - 2])) return false;
  return true;
}

void ZapisUprawnien(const Wiersz& w, const LiniaUprawnien& u) {
  const auto n = static_cast<uint8_t>(w.Liczby[1]);
  if (!OdczytanoRekord(n)) return;
  uint8_t flagi = BajtyOdebrane[BajtFlag] & BityZachowaneUprawnien;
  for (std::size_t i = 0; i < std::size(BityUprawnien); ++i)
    if (u.Bity[i]) flagi |= BityUprawnien[i];
  BajtyDoPoslania[1] = n;
  BajtyDoPoslania[2] = flagi;
  PoslanieSekwencjiSterujacej(KodFlag, 1, 2, 1);
}

}  // namespace

void Praca_RdCashiers() {
  if (NumerBledu) return;
  if (ProtokolemTervoSTX()) OdczytKasjerowSTX();
  else OdczytKasjerowESC();
}

void Praca_WrCashiers() { PetlaPoLiniach<LiniaKasjera>({.Pola = PoleNumeru}, SprawdzenieKasjera, ZapisKasjera); }

void Praca_DelCashiers() {
  PetlaPoLiniach({.Pola = PoleNumeru}, [](const Wiersz& w) {
    BajtyDoPoslania[1] = static_cast<uint8_t>(w.Liczby[1]);
    PoslanieSekwencjiSterujacej(KodKasowania, 1, 1, 1);
  });
}

void Praca_RdCashierRights() {
  if (NumerBledu) return;
  OdczytUprawnien();
}

void Praca_WrCashierRights() {
  PetlaPoLiniach<LiniaUprawnien>({.Pola = PoleNumeru}, SprawdzenieUprawnien, ZapisUprawnien);
}
