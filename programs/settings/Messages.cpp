// WrMessages, DelMessages, RdMessages, DelAllMessages: the register's list
// of cashier messages through sequence 6Ch.  A message is a record of nine
// bytes (cashier, date and time in BCD, a 16-bit value, seven flags) and a
// text of 240 characters, which go in two halves.  The register reports
// with 6C03h or 6C04h that the list changed meanwhile (or that a half came
// out of order): the writers send the message again, the reader starts
// over; a register that says so every time ends the run with that error.
#include <cstdio>
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/petle.h"
#include "programs/pola.h"
#include "programs/program.h"
#include "programs/wyjscie.h"
#include "programs/settings/ustawienia.h"

namespace {

constexpr uint8_t KodWiadomosci = 0x6C;
constexpr uint8_t OdczytPierwszejPolowy = 0x01, OdczytDrugiejPolowy = 0x02;
constexpr uint8_t ZapisPierwszejPolowy = 0x03, ZapisDrugiejPolowy = 0x04;
constexpr uint8_t KasowaniePierwszejPolowy = 0x05, KasowanieDrugiejPolowy = 0x06;
constexpr uint8_t KasowanieWszystkich = 0x07;
constexpr uint8_t DlugoscOdpowiedzi = 130;
constexpr int DlugoscRekordu = 9;
constexpr int DlugoscPolowy = 120;
constexpr std::size_t DlugoscTekstu = 2 * DlugoscPolowy;
constexpr uint32_t LiczbaFlag = 7;
constexpr uint32_t PoleTekstu = 12;

constexpr uint8_t BladRozszerzony = 234;
constexpr int32_t NumerZerowyLubZaWysoki = 0x6C01, BrakWiadomosci = 0x6C02;
constexpr int32_t ZmienioneWiadomosci = 0x6C03, ZlaKolejnosc = 0x6C04;
// A message is sent at most this often, the reading starts at most this
// often after its first start.
constexpr int NajwiecejWyslanWiadomosci = 11;
constexpr int NajwiecejPonownychOdczytow = 10;

bool Konflikt() {
  return NumerBledu == BladRozszerzony &&
         (NumerBleduRozszerzonego == ZmienioneWiadomosci || NumerBleduRozszerzonego == ZlaKolejnosc);
}

uint8_t BCD(uint8_t v) { return static_cast<uint8_t>(((v / 10) << 4) | (v % 10)); }

// The record and the text of a data line, its fields checked in order;
// false at the first that fails (that field is named in the report).
bool OdczytanoWiadomosc(const Napis& linia, uint8_t* rekord, Napis& tekst) {
  std::memset(rekord, 0, DlugoscRekordu);
  if (!PoleBajtu(linia, 1, &rekord[0])) return false;
  Napis pole;
  uint8_t czesci[9]{};
  if (!NapisZawieraDana(linia.Widok(), 2, pole)) return false;
  if (PoprawnyNapisTypuData(pole.Widok(), 0, czesci)) {
    for (int i = 0; i < 3; ++i) rekord[1 + i] = BCD(czesci[i]);
  } else if (!(pole == "00.00.00" || pole == "00r00.00")) {
    return false;  // no date: three zero bytes
  }
  if (!NapisZawieraDana(linia.Widok(), 3, pole) || !PoprawnyNapisTypuGodzina(pole.Widok(), 0, czesci)) return false;
  rekord[4] = BCD(czesci[0]);
  rekord[5] = BCD(czesci[1]);
  uint32_t wartosc = 0;
  if (!NapisZawieraDana(linia.Widok(), 4, pole) || !PoprawnaLiczbaTypuWord(pole.Widok(), &wartosc)) return false;
  rekord[6] = static_cast<uint8_t>(wartosc & 0xFF);
  rekord[7] = static_cast<uint8_t>(wartosc >> 8);
  for (uint32_t f = 0; f < LiczbaFlag; ++f) {
    uint8_t flaga = 0;
    if (!PoleFlagi(linia, 5 + f, &flaga)) return false;
    if (flaga) rekord[8] = static_cast<uint8_t>(rekord[8] | (0x40u >> f));
  }
  return PoleBezZnakowSterujacych(linia, PoleTekstu, tekst) && tekst.size() == DlugoscTekstu;
}

bool SprawdzenieWiadomosci(Wiersz& w) {
  uint8_t rekord[DlugoscRekordu];
  Napis tekst;
  return OdczytanoWiadomosc(w.Linia, rekord, tekst);
}

// The two halves of the message; sent again after a conflict.
void WyslanieWiadomosci(const Wiersz& w, uint8_t pierwsza, uint8_t druga) {
  uint8_t rekord[DlugoscRekordu];
  Napis tekst;
  OdczytanoWiadomosc(w.Linia, rekord, tekst);
  for (int proba = 1; proba <= NajwiecejWyslanWiadomosci; ++proba) {
    BajtyDoPoslania[1] = pierwsza;
    std::memcpy(&BajtyDoPoslania[2], rekord, DlugoscRekordu);
    std::memcpy(&BajtyDoPoslania[2 + DlugoscRekordu], tekst.c_str(), DlugoscPolowy);
    PoslanieSekwencjiSterujacej(KodWiadomosci, 1, 1 + DlugoscRekordu + DlugoscPolowy, 1);
    if (NumerBledu == 0) {
      BajtyDoPoslania[1] = druga;
      std::memcpy(&BajtyDoPoslania[2], tekst.c_str() + DlugoscPolowy, DlugoscPolowy);
      PoslanieSekwencjiSterujacej(KodWiadomosci, 1, 1 + DlugoscPolowy, 1);
    }
    if (!Konflikt() || proba == NajwiecejWyslanWiadomosci) return;
    WyczyszczenieBleduIRozszerzenia();
  }
}

void PetlaWiadomosci(uint8_t pierwsza, uint8_t druga) {
  OpisPetli opis;
  opis.Sprawdzenie = SprawdzenieWiadomosci;
  PetlaPoLiniach(opis, [=](const Wiersz& w) { WyslanieWiadomosci(w, pierwsza, druga); });
}

// Answer bytes as two hexadecimal digits each, joined by `znak`.
void DolaczenieBCD(Napis& linia, int od, int ile, char znak) {
  linia.Dolacz(ZnakOddzielajacyDane);
  for (int i = 0; i < ile; ++i) {
    char t[3];
    std::snprintf(t, sizeof t, "%02X", BajtyOdebrane[od + i]);
    if (i) linia.Dolacz(znak);
    linia.Dolacz(t);
  }
}

// Message n into its output line; false when the list is over.
bool OdczytWiadomosci(uint32_t n) {
  BajtyDoPoslania[1] = OdczytPierwszejPolowy;
  BajtyDoPoslania[2] = static_cast<uint8_t>(n);
  PoslanieSekwencjiSterujacej(KodWiadomosci, 1, 2, DlugoscOdpowiedzi);
  if (NumerBledu) return true;
  Napis linia;
  DolaczenieLiczby(linia, BajtyOdebrane[1], 2);
  DolaczenieBCD(linia, 2, 3, '.');
  DolaczenieBCD(linia, 5, 2, ':');
  DolaczenieLiczbyPoTAB(linia, BajtyOdebrane[7] | (BajtyOdebrane[8] << 8u));
  for (uint32_t f = 0; f < LiczbaFlag; ++f) DolaczenieLiczbyPoTAB(linia, (BajtyOdebrane[9] >> (6 - f)) & 1u);
  linia.Dolacz(ZnakOddzielajacyDane);
  DolaczenieBajtowOdpowiedzi(linia, DlugoscRekordu + 1, DlugoscRekordu + DlugoscPolowy);
  BajtyDoPoslania[1] = OdczytDrugiejPolowy;
  PoslanieSekwencjiSterujacej(KodWiadomosci, 1, 1, DlugoscOdpowiedzi);
  if (NumerBledu) return true;
  DolaczenieBajtowOdpowiedzi(linia, DlugoscRekordu + 1, DlugoscRekordu + DlugoscPolowy);
  ZapisanoLinieWyjscia(linia);
  return true;
}

constexpr Odmowa kKoniecListy[] = {
    {BladRozszerzony, Skutek::Koniec, 0, NumerZerowyLubZaWysoki},
    {BladRozszerzony, Skutek::Koniec, 0, BrakWiadomosci},
};

}  // namespace

void Praca_WrMessages() { PetlaWiadomosci(ZapisPierwszejPolowy, ZapisDrugiejPolowy); }

void Praca_DelMessages() { PetlaWiadomosci(KasowaniePierwszejPolowy, KasowanieDrugiejPolowy); }

void Praca_RdMessages() {
  OpisLicznika opis;
  opis.Pierwszy = 1;
  opis.Ostatni = OstatniBajt;
  opis.Reguly = kKoniecListy;
  for (int start = 0; NumerBledu == 0; ++start) {
    PrzejsciePoLiczniku(opis, OdczytWiadomosci);
    if (!Konflikt() || start == NajwiecejPonownychOdczytow) return;
    WyczyszczenieBleduIRozszerzenia();
    OtwarcieOdNowaPlikuWyjsciowego();
  }
}

void Praca_DelAllMessages() {
  if (NumerBledu) return;
  BajtyDoPoslania[1] = KasowanieWszystkich;
  PoslanieSekwencjiSterujacej(KodWiadomosci, 1, 1, 1);
}
