// RdCashierRoles, WrCashierRoles: the register's cashier kinds.  Over
// TervoESC a kind k is a record of 36 bytes in the 89h sub-tables 28h (read)
// and 27h (write): a 19-character name, two flags bytes, two numbers 0..100
// and 99 permission bits; its line has 119 fields.  Over TervoSTX the line
// is the register's own field text of "CKR" (the answer's data section from
// its second character on), written back after "CKW" and one GS as it
// stands.
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/petle.h"
#include "programs/pola.h"
#include "programs/program.h"
#include "programs/wyjscie.h"
#include "programs/stx.h"
#include "services/opsppro.h"

namespace {

constexpr uint8_t KodTablic = 0x89, PodtablicaOdczytu = 0x28, PodtablicaZapisu = 0x27;
constexpr int DlugoscNazwy = 19;
constexpr int DlugoscRekordu = 36;
constexpr int BajtFlagA = 20, BajtFlagB = 21, BajtLiczby1 = 22, BajtLiczby2 = 23, BajtUprawnien = 24;
constexpr int LiczbaUprawnien = 99;
constexpr uint32_t PolaLinii = 119;
constexpr uint32_t PoleFlagA = 3, PoleFlagB = 11, PoleLiczby1 = 19, PoleLiczby2 = 20, PoleUprawnien = 21;
constexpr uint32_t NajwiekszaLiczba = 100, NajwiekszyRodzaj = 8;

constexpr Odmowa KoniecPrzy208[] = {{.Blad = 208, .Co = Skutek::Koniec}};
constexpr Odmowa KoniecPrzyOdmowieRodzaju[] = {
    {.Blad = 236, .Co = Skutek::Koniec, .Rozszerzony = 12, .Tekst = "D"}};


void DolaczenieBitow(Napis& linia, uint8_t bajt) {
  for (int b = 0; b < 8; ++b) {
    linia.Dolacz(ZnakOddzielajacyDane);
    linia.Dolacz((bajt >> b) & 1 ? '1' : '0');
  }
}

void OdczytRodzajowESC() {
  PrzejsciePoLiczniku({.Pierwszy = 1, .Ostatni = OstatniBajt, .Reguly = KoniecPrzy208}, [](uint32_t k) {
    BajtyDoPoslania[1] = PodtablicaOdczytu;
    BajtyDoPoslania[2] = static_cast<uint8_t>(k);
    PoslanieSekwencjiSterujacej(KodTablic, 1, 2, DlugoscRekordu + 1);
    if (NumerBledu) return true;
    Napis linia;
    DolaczenieLiczby(linia, k);
    DolaczenieBajtowPoTAB(linia, 1, DlugoscNazwy);
    DolaczenieBitow(linia, BajtyOdebrane[BajtFlagA]);
    DolaczenieBitow(linia, BajtyOdebrane[BajtFlagB]);
    DolaczenieLiczbyPoTAB(linia, BajtyOdebrane[BajtLiczby1]);
    DolaczenieLiczbyPoTAB(linia, BajtyOdebrane[BajtLiczby2]);
    for (int j = 0; j < LiczbaUprawnien; ++j) {
      linia.Dolacz(ZnakOddzielajacyDane);
      linia.Dolacz(BajtyOdebrane[BajtUprawnien + j / 8] & (1u << (j % 8)) ? '1' : '0');
    }
    ZapisanoLinieWyjscia(linia);
    return true;
  });
}

void OdczytRodzajowSTX() {
  // The register's text is carried as it came (no trimming, no points
  // turned into commas).
  const BezKonwersjiLiniiSTX bezKonwersji;
  const OpisLicznika opis{.Pierwszy = 1, .Ostatni = OstatniBajt, .Reguly = KoniecPrzyOdmowieRodzaju};
  PrzejsciePoLiczniku(opis, [](uint32_t k) {
    if (!ZadanieONumer("CKR", 'D', k)) return true;
    UstawienieBledu(23);
    TFraMeString pd;
    uint32_t numerOdpowiedzi = 0;
    if (!PoleOdpowiedzi('D', &pd) || !LiczbaBezZnaku(pd.Widok(), &numerOdpowiedzi) || numerOdpowiedzi != k) {
      UstawienieBleduJesliBrak(23);
      return true;
    }
    WyczyszczenieBleduIRozszerzenia();
    Napis sekcja, linia;
    FrameDataStringToFileCString(TF_RamkaOdebrana.data_section, sekcja);
    DolaczenieTekstuUrzadzeniaDoLinii(linia, sekcja.Widok());
    ZapisanoLinieWyjscia(linia);
    return true;
  });
}

// ---- Writing.

// The record a line describes: byte i at [i].
struct RekordRodzaju {
  uint8_t Bajty[DlugoscRekordu + 1] = {};
};

bool PoleLiczby(const Wiersz& w, uint32_t k, uint8_t* liczba) {
  Napis pole;
  return NapisZawieraDana(w.Linia.Widok(), k, pole) && PoprawnaLiczbaTypuByte(pole.Widok(), liczba) &&
         *liczba <= NajwiekszaLiczba;
}

// The fields in order into the record; the first failing field ends it.
bool SprawdzenieRodzaju(Wiersz& w, RekordRodzaju& r) {
  uint8_t* rekord = r.Bajty;
  if (w.Liczby[1] < 1 || w.Liczby[1] > NajwiekszyRodzaj) return false;
  Napis nazwa;
  if (!w.PoleTekstowe(2, nazwa) || nazwa.size() != DlugoscNazwy) return false;
  std::memcpy(&rekord[1], nazwa.c_str(), DlugoscNazwy);
  for (uint32_t k = PoleFlagA; k < PoleLiczby1; ++k) {
    uint8_t bit = 0;
    if (!PoleBitu(w, k, &bit)) return false;
    const uint32_t b = k - PoleFlagA;
    if (bit) rekord[b < 8 ? BajtFlagA : BajtFlagB] |= static_cast<uint8_t>(1u << (b % 8));
  }
  if (!PoleLiczby(w, PoleLiczby1, &rekord[BajtLiczby1]) || !PoleLiczby(w, PoleLiczby2, &rekord[BajtLiczby2]))
    return false;
  for (uint32_t k = PoleUprawnien; k <= PolaLinii; ++k) {
    uint8_t bit = 0;
    if (!PoleBitu(w, k, &bit)) return false;
    const uint32_t j = k - PoleUprawnien;
    if (bit) rekord[BajtUprawnien + j / 8] |= static_cast<uint8_t>(1u << (j % 8));
  }
  return true;
}

constexpr Pole PoleRodzaju[] = {Pole::Byte};

void ZapisRodzajuESC(const Wiersz& w, const RekordRodzaju& r) {
  BajtyDoPoslania[1] = PodtablicaZapisu;
  BajtyDoPoslania[2] = static_cast<uint8_t>(w.Liczby[1]);
  std::memcpy(&BajtyDoPoslania[3], &r.Bajty[1], DlugoscRekordu);
  PoslanieSekwencjiSterujacej(KodTablic, 1, DlugoscRekordu + 2, 1);
}

// The line as the register's own fields: its separators pass, but STX, ETX
// and FS would break the frame (11, nothing sent).
bool SprawdzenieTekstuRodzaju(Wiersz& w) {
  Napis pole;
  NapisZawieraDanaLubPustyString(w.Linia.Widok(), 1, pole);
  for (char c : w.Linia.Widok())
    if (c == ZnakSTX || c == ZnakETX || c == ZnakFS) return false;
  return true;
}

void ZapisRodzajuSTX(const Wiersz& w) {
  TFraMeString tekst;
  ResetFrameString(&tekst);
  tekst.UstawTekst(w.Linia.Widok());
  tekst.pole = 1;
  ZadanieTervoSTX("CKW", {&tekst});
}

}  // namespace

void Praca_RdCashierRoles() {
  if (NumerBledu) return;
  if (ProtokolemTervoSTX()) OdczytRodzajowSTX();
  else OdczytRodzajowESC();
}

void Praca_WrCashierRoles() {
  if (ProtokolemTervoSTX()) PetlaPoLiniach({.Sprawdzenie = SprawdzenieTekstuRodzaju}, ZapisRodzajuSTX);
  else PetlaPoLiniach<RekordRodzaju>({.Pola = PoleRodzaju}, SprawdzenieRodzaju, ZapisRodzajuESC);
}
