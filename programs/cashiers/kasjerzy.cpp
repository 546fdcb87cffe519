// What the cashier, seller, buffer-name and payout programs share.
#include "programs/cashiers/kasjerzy.h"

#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/polastx.h"
#include "services/opsppro.h"

void PetlaPoLiniachWejscia(ObslugaLiniiWejscia obsluga) {
  if (NumerBledu) return;
  bool nicNieOdczytano = true;
  uint8_t zlyFormat = 0;
  Napis linia;
  while (NumerBledu == 0 && OdczytanoZPlikuLinieDanych(PlikWejsciowy, linia, &zlyFormat)) {
    nicNieOdczytano = false;
    obsluga(linia);
  }
  if (NumerBledu) return;
  if (zlyFormat) UstawienieBledu(11);
  else if (nicNieOdczytano) UstawienieBledu(10);
}

bool PoleBajtu(const Napis& linia, uint32_t k, uint8_t* wartosc) {
  Napis pole;
  return NapisZawieraDana(linia.Widok(), k, pole) && PoprawnaLiczbaTypuByte(pole.Widok(), wartosc);
}

bool PoleTekstu(const Napis& linia, uint32_t k, std::size_t dlugosc, Napis& cel) {
  return NapisZawieraDana(linia.Widok(), k, cel) && cel.size() == dlugosc;
}

void PoleLubPuste(const Napis& linia, uint32_t k, Napis& cel) {
  if (!NapisZawieraDanaLubPustyString(linia.Widok(), k, cel)) cel.Wyczysc();
}

void DolaczenieLiczby(Napis& linia, uint64_t liczba, int szerokosc) {
  char t[32];
  std::snprintf(t, sizeof t, "%0*llu", szerokosc, static_cast<unsigned long long>(liczba));
  linia.Dolacz(t);
}

void DolaczenieLiczbyPoTAB(Napis& linia, uint64_t liczba, int szerokosc) {
  linia.Dolacz(ZnakOddzielajacyDane);
  DolaczenieLiczby(linia, liczba, szerokosc);
}

void DolaczenieTekstuPoTAB(Napis& linia, std::string_view tekst) {
  linia.Dolacz(ZnakOddzielajacyDane);
  DolaczenieTekstuUrzadzeniaDoLinii(linia, tekst);
}

void DolaczenieBajtowPoTAB(Napis& linia, int od, int do_) {
  linia.Dolacz(ZnakOddzielajacyDane);
  for (int i = od; i <= do_; ++i) {
    const char c = static_cast<char>(BajtyOdebrane[i]);
    DolaczenieTekstuUrzadzeniaDoLinii(linia, std::string_view(&c, 1));
  }
}

void WyczyszczenieBledu() {
  NumerBledu = 0;
  NumerBleduRozszerzonego = 0;
  DodatkowyNapisDlaBleduRozszerzonego.Wyczysc();
}

bool ZadanieTervoSTX(const char* mnemonik, std::initializer_list<const TFraMeString*> pola) {
  return WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, mnemonik, pola);
}

bool ZadanieONumer(const char* mnemonik, char litera, uint32_t numer) {
  TFraMeString pole;
  NumerDoPola(numer, litera, &pole);
  return ZadanieTervoSTX(mnemonik, {&pole});
}

bool PoleOdpowiedzi(char litera, TFraMeString* cel) {
  return GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, litera, 1, 1, cel);
}

bool OdczytanoDefinicjeKasjera(uint8_t n) {
  constexpr uint8_t KodTablic = 0x89;
  constexpr uint8_t PodtablicaOdczytu = 0x26;
  constexpr uint8_t DlugoscOdpowiedzi = 36;
  if (NumerBledu) return false;
  BajtyDoPoslania[1] = PodtablicaOdczytu;
  BajtyDoPoslania[2] = n;
  PoslanieSekwencjiSterujacej(KodTablic, 1, 2, DlugoscOdpowiedzi);
  return NumerBledu == 0;
}
