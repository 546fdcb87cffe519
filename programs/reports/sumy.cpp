// Sales totals of a register per goods, per tax rate and per seller.
#include "programs/polastx.h"
#include "programs/reports/sumy.h"

#include <cstdio>
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/napis.h"
#include "frame/napzbpro.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/liniasprzedazy.h"
#include "programs/petle.h"
#include "programs/reports/liczby.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"
#include "services/towary.h"

namespace {

constexpr uint8_t BladNiekompletnychDanych = 10;
constexpr uint8_t BladFormatuWejscia = 11;
constexpr uint8_t BladNiepoprawnaOdpowiedz = 23;
constexpr uint8_t BladOdrzuconegoNrPLU = 105;
constexpr uint8_t BladBrakuTowaru = 202;
constexpr uint8_t BladKoncaSprzedawcow = 208;

// The TervoESC sequences: code, confirmation, data and answer bytes.
struct Sekwencja {
  uint8_t Kod, Potwierdzenie, Dane, Odpowiedz;
};
constexpr Sekwencja SekwencjaSumTowaru{0xCB, 1, 2, 10};
constexpr Sekwencja SekwencjaStawek{0x7F, 36, 0, 0};
constexpr Sekwencja SekwencjeSprzedawcy[] = {{0x74, 1, 1, 10}, {0x93, 1, 1, 10}};

void Poslanie(const Sekwencja& s) { PoslanieSekwencjiSterujacej(s.Kod, s.Potwierdzenie, s.Dane, s.Odpowiedz); }

constexpr uint8_t LiczbaStawek = 7;
constexpr uint32_t BajtowKwotyStawki = 5;
constexpr uint32_t CyfrPLUSum = 5;
constexpr uint32_t NajwyzszySprzedawca = 255;


bool ZeroweBajtyOdebrane(uint32_t od, uint32_t ile) {
  for (uint32_t i = od; i < od + ile; ++i)
    if (BajtyOdebrane[i] != 0) return false;
  return true;
}

// ---- Goods totals ---------------------------------------------------------------

// CBh for one PLU; false when the sequence ended with an error.
bool SumyTowaruTervoESC(uint32_t plu) {
  BajtyDoPoslania[1] = static_cast<uint8_t>(plu & 0xFF);
  BajtyDoPoslania[2] = static_cast<uint8_t>((plu >> 8) & 0xFF);
  Poslanie(SekwencjaSumTowaru);
  return NumerBledu == 0;
}

// Answer bytes 1-4 (quantity) and 6-9 (value) are all zero.
bool ZeroweSumyTervoESC() { return ZeroweBajtyOdebrane(1, 4) && ZeroweBajtyOdebrane(6, 4); }

// The line of the last CBh answer: a record of the two PLU bytes, lowest
// first, and answer bytes 1-9, as a sales record is written.
Napis LiniaSumTervoESC(uint32_t plu) {
  uint8_t rekord[11] = {static_cast<uint8_t>(plu & 0xFF), static_cast<uint8_t>((plu >> 8) & 0xFF)};
  std::memcpy(&rekord[2], &BajtyOdebrane[1], 9);
  return LiniaRekorduTervoESC(rekord, false, CyfrPLUSum);
}

// Values of the requests; kept out of the stack (each holds 4 KB).
TFraMeString PoleB, PoleC, PoleA, PoleQ, PoleK, Stawka;

// "SCR" with B = the PLU text; the line of the answer's field C.  A non-zero
// `numerPolaWejscia` names the input field when the text cannot be sent.
bool SumyTowaruTervoSTX(const char* plu, uint8_t numerPolaWejscia, Napis& linia, uint32_t* odczytany, bool* zerowy) {
  CStringToFrameString(plu, 'B', &PoleB, numerPolaWejscia);
  if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "SCR", {&PoleB})) return false;
  UstawienieBledu(BladNiepoprawnaOdpowiedz);
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'C', 1, 1, &PoleC)) return false;
  return ZbudowanoLinieRekorduTervoSTX(PoleC, linia, odczytany, zerowy);
}

// "ADR" with A = the PLU and an empty Q: the next programmed PLU, 0 after
// the last.  A next PLU that is not above the PLU asked would never end the
// walk: error 23.
bool NastepnyNrPLUTervoSTX(uint32_t plu, uint32_t* nastepny) {
  NumerDoPola(plu, 'A', &PoleA);
  CStringToFrameString("", 'Q', &PoleQ);
  if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "ADR", {&PoleA, &PoleQ})) return false;
  UstawienieBledu(BladNiepoprawnaOdpowiedz);
  uint32_t numer = 0, q = 0;
  if (!LiczbaZOdpowiedzi('A', &numer) || numer != plu || !LiczbaZOdpowiedzi('Q', &q)) return false;
  if (q != 0 && q <= plu) return false;
  WyczyszczenieBleduIRozszerzenia();
  *nastepny = q;
  return true;
}

void PrzejscieTervoESC(uint32_t najnizszy, uint32_t najwyzszy) {
  for (uint32_t plu = najnizszy; plu <= najwyzszy; ++plu) {
    if (!SumyTowaruTervoESC(plu)) return;
    if (!ZeroweSumyTervoESC() && !ZapisanoLinieWyjscia(LiniaSumTervoESC(plu))) return;
    if (plu == najwyzszy) return;  // also at the top of the numbers
  }
}

void PrzejscieTervoSTX(uint32_t najnizszy, uint32_t najwyzszy) {
  Napis linia;
  for (uint32_t plu = najnizszy; plu <= najwyzszy;) {
    uint32_t odczytany = 0;
    bool zerowy = false;
    if (!SumyTowaruTervoSTX(TekstNumeru(plu).c_str(), 0, linia, &odczytany, &zerowy)) return;
    // The totals of another goods than the one asked.
    if (odczytany != plu) return UstawienieBledu(BladNiepoprawnaOdpowiedz);
    if (!zerowy && !ZapisanoLinieWyjscia(linia)) return;
    uint32_t nastepny = 0;
    if (NastepnyNrPLUTervoSTX(plu, &nastepny)) {
      if (nastepny == 0) return;
      plu = nastepny;
    } else if (NumerBledu == BladBrakuTowaru) {
      WyczyszczenieBleduIRozszerzenia();
      if (plu == najwyzszy) return;
      ++plu;
    } else {
      return;
    }
  }
}

// ---- Tax rates ---------------------------------------------------------------------

bool ZapisanoLinieStawki(uint8_t stawka, std::string_view kwota) {
  char numer[4];
  std::snprintf(numer, sizeof numer, "%u", static_cast<unsigned>(stawka));
  Napis linia(numer);
  linia.Dolacz(ZnakOddzielajacyDane);
  linia.Dolacz(kwota);
  return ZapisanoLinieWyjscia(linia);
}

void StawkiTervoESC() {
  Poslanie(SekwencjaStawek);
  if (NumerBledu) return;
  for (uint8_t i = 1; i <= LiczbaStawek; ++i) {
    const uint32_t od = BajtowKwotyStawki * (i - 1u) + 1;
    if (!ZapisanoLinieStawki(i, NapisZBajtowOpisujacych(BajtyOdebrane, od, od + BajtowKwotyStawki - 1, 0))) return;
  }
}

// A rate the device does not give is one it does not have: no line.  A
// rate given twice or not a valid amount: the other rates are written and
// the run ends with 23.
void StawkiTervoSTX() {
  if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "STR", {})) return;
  UstawienieBledu(BladNiepoprawnaOdpowiedz);
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'K', 1, 1, &PoleK)) return;
  WyczyszczenieBleduIRozszerzenia();
  bool zlaStawka = false;
  for (uint8_t i = 1; i <= LiczbaStawek; ++i) {
    const char litera = static_cast<char>('A' + i - 1);
    const uint32_t ile = LiczbaCzesciZLitera(PoleK, ZnakRS, litera);
    if (ile == 0) continue;
    if (ile != 1 || !GetSubfieldFromFieldByDSC(PoleK, litera, 1, 1, &Stawka) ||
        !FrameStringContainsPriceOrAmount(&Stawka, GlobalPricePrecision, GetPrecision(2))) {
      WyczyszczenieBleduIRozszerzenia();
      zlaStawka = true;
      continue;
    }
    if (!ZapisanoLinieStawki(i, Stawka.Widok())) return;
  }
  if (zlaStawka) UstawienieBledu(BladNiepoprawnaOdpowiedz);
}

}  // namespace

void OdczytSumTowarowZZakresu() {
  uint32_t najnizszy = 0, najwyzszy = 0;
  // The occupied range; a highest of 0 is a device without goods.
  if (NumerBledu == 0 && OdczytanoNajnizszyINajwyzszyZajetyNrPLU(&najnizszy, &najwyzszy) && najwyzszy != 0) {
    if (ProtokolemTervoSTX())
      PrzejscieTervoSTX(najnizszy, najwyzszy);
    else
      PrzejscieTervoESC(najnizszy, najwyzszy);
  }
  // A PLU beyond those the register can hold: the read is over.
  if (NumerBledu == BladOdrzuconegoNrPLU) WyczyszczenieBleduIRozszerzenia();
}

void OdczytSumTowarowZPlikuWejsciowego() {
  if (NumerBledu) return;
  bool nicNieOdczytano = true;
  uint8_t zlyFormat = 0;
  Napis linia, pole, wynik;
  while (NumerBledu == 0 && OdczytanoZPlikuLinieDanych(PlikWejsciowy, linia, &zlyFormat)) {
    nicNieOdczytano = false;
    UstawienieBledu(BladFormatuWejscia);
    if (!NapisZawieraDana(linia.Widok(), 1, pole)) return;
    if (ProtokolemTervoSTX()) {
      // The PLU goes to the register as written: the register decides.
      WyczyszczenieBleduIRozszerzenia();
      if (!SumyTowaruTervoSTX(pole.c_str(), 1, wynik, nullptr, nullptr)) return;
    } else {
      uint32_t plu = 0;
      if (!PoprawnaLiczbaTypuWord(pole.Widok(), &plu)) return;
      WyczyszczenieBleduIRozszerzenia();
      if (!SumyTowaruTervoESC(plu)) return;
      wynik = LiniaSumTervoESC(plu);
    }
    if (!ZapisanoLinieWyjscia(wynik)) return;
  }
  if (NumerBledu) return;
  if (zlyFormat)
    UstawienieBledu(BladFormatuWejscia);
  else if (nicNieOdczytano)
    UstawienieBledu(BladNiekompletnychDanych);
}

void OdczytSprzedazyWgStawek() {
  if (NumerBledu) return;
  if (ProtokolemTervoSTX())
    StawkiTervoSTX();
  else
    StawkiTervoESC();
}

void OdczytObrotuDlaSprzedawcow(uint8_t rodzaj) {
  if (NumerBledu) return;
  const Sekwencja& s = SekwencjeSprzedawcy[rodzaj ? 1 : 0];
  for (uint32_t n = 1; n <= NajwyzszySprzedawca; ++n) {
    BajtyDoPoslania[1] = static_cast<uint8_t>(n);
    Poslanie(s);
    if (NumerBledu) break;
    if (ZeroweBajtyOdebrane(1, 9)) continue;
    char numer[8];
    std::snprintf(numer, sizeof numer, "%02u", static_cast<unsigned>(n));
    Napis linia(numer);
    linia.Dolacz(ZnakOddzielajacyDane);
    linia.Dolacz(NapisZBajtowOpisujacych(BajtyOdebrane, 1, 2, 0));
    linia.Dolacz(ZnakOddzielajacyDane);
    linia.Dolacz(NapisZBajtowOpisujacych(BajtyOdebrane, 3, 4, 0));
    linia.Dolacz(ZnakOddzielajacyDane);
    linia.Dolacz(NapisZBajtowOpisujacychWKodzieU2(BajtyOdebrane, 5, 9, 0));
    if (!ZapisanoLinieWyjscia(linia)) return;
  }
  // The register has no seller n: the read is over.
  if (NumerBledu == BladKoncaSprzedawcow) WyczyszczenieBleduIRozszerzenia();
}
