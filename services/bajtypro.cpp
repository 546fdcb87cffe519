// Configuration-byte groups.
#include "services/bajtypro.h"

#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"

namespace {

// Reads and writes the register's configuration bytes in groups of three, with Tablica8kB as the
// shared image: group reads fill it, bit lines from the input file change single bits in it, and
// group writes send it. UzywacKodOdeslijGrupeBajtowKonfiguracji selects the generic codes or the
// fixed ones of groups 0 to 3, for reads and writes alike. Reads also raise
// MaksymalnyNumerGrupyBajtowKonfiguracji, which bounds the writing of all groups, so the reading
// has to come first.
constexpr uint8_t KodOdczytuGrupy = 0xDF;
constexpr uint8_t KodZapisuGrupy = 0xDE;
// The fixed codes of groups 0 to 3.
constexpr uint8_t KodyOdczytuGrup[NajwyzszaGrupaKodowStalych + 1] = {0xC3, 0xB4, 0xDB, 0xDD};
constexpr uint8_t KodyZapisuGrup[NajwyzszaGrupaKodowStalych + 1] = {0xC2, 0xB3, 0xDA, 0xDC};
constexpr uint8_t BajtyGrupy = 3;
constexpr uint32_t BityGrupy = 8 * BajtyGrupy;
constexpr uint8_t BladBrakuGrupy = 208;

// Groups lie back to back from index 1: group 0 takes bytes 1 to 3, group 2 takes bytes 7 to 9.
std::size_t PierwszyBajtGrupy(uint8_t grupa) { return 3u * grupa + 1u; }

bool ZapisanoLinieBitowGrupy(uint8_t grupa, bool numeracjaWGrupie) {
  const std::size_t p = PierwszyBajtGrupy(grupa);
  for (uint32_t bajt = 0; bajt < BajtyGrupy; ++bajt)
    for (uint32_t bit = 0; bit < 8; ++bit) {
      uint32_t numer = 8 * bajt + bit + 1;
      // Numbering continues across groups: byte 1, bit 3 of group 2 is 12 within the group and 12
      // + 48 = 60 overall.
      if (!numeracjaWGrupie) numer += BityGrupy * grupa;
      const Napis linia = LiniaBituKonfiguracji(numer, ((Tablica8kB[p + bajt] >> bit) & 1) != 0);
      if (!ZapisanoLinieWyjscia(linia)) return false;
    }
  return true;
}

}  // namespace

Napis LiniaBituKonfiguracji(uint32_t numer, bool ustawiony) {
  char linia[16];
  std::snprintf(linia, sizeof linia, "%03u%c%c", numer, ZnakOddzielajacyDane, ustawiony ? '1' : '0');
  return Napis(linia);
}

bool OdczytanoPojedynczaGrupeBajtowKonfiguracji(uint8_t grupa, bool zapisacLinie, bool numeracjaWGrupie) {
  if (NumerBledu) return false;
  if (UzywacKodOdeslijGrupeBajtowKonfiguracji == 1) {
    BajtyDoPoslania[1] = grupa;
    PoslanieSekwencjiSterujacej(KodOdczytuGrupy, 1, 1, 4);
    if (NumerBledu == 24) {
      // The register has no generic group read: the fixed codes serve for
      // the rest of the operation.
      WyczyszczenieBleduIRozszerzenia();
      UzywacKodOdeslijGrupeBajtowKonfiguracji = 0;
    } else if (NumerBledu) {
      return false;
    }
  }
  // Tested afresh instead of in an else branch, so that a generic read refused with error 24 is
  // repeated with the fixed code in the same call.
  if (UzywacKodOdeslijGrupeBajtowKonfiguracji == 0) {
    if (grupa > NajwyzszaGrupaKodowStalych) {
      UstawienieBledu(BladBrakuGrupy);
      return false;
    }
    PoslanieSekwencjiSterujacej(KodyOdczytuGrup[grupa], 4, 0, 0);
    if (NumerBledu) return false;
  }
  const std::size_t p = PierwszyBajtGrupy(grupa);
  for (uint32_t k = 0; k < BajtyGrupy; ++k) Tablica8kB[p + k] = BajtyOdebrane[1 + k];
  if (grupa > MaksymalnyNumerGrupyBajtowKonfiguracji) MaksymalnyNumerGrupyBajtowKonfiguracji = grupa;
  if (zapisacLinie && !ZapisanoLinieBitowGrupy(grupa, numeracjaWGrupie)) return false;
  return NumerBledu == 0;
}

bool ZapisanoPojedynczaGrupeBajtowKonfiguracji(uint8_t grupa) {
  if (NumerBledu) return false;
  const std::size_t p = PierwszyBajtGrupy(grupa);
  if (UzywacKodOdeslijGrupeBajtowKonfiguracji == 1) {
    BajtyDoPoslania[1] = grupa;
    for (uint32_t k = 0; k < BajtyGrupy; ++k) BajtyDoPoslania[2 + k] = Tablica8kB[p + k];
    PoslanieSekwencjiSterujacej(KodZapisuGrupy, 1, 4, 1);
  } else if (grupa > NajwyzszaGrupaKodowStalych) {
    UstawienieBledu(BladBrakuGrupy);
  } else {
    // A fixed code already implies its group, so the data start at index 1, where the generic
    // command carries the group number.
    for (uint32_t k = 0; k < BajtyGrupy; ++k) BajtyDoPoslania[1 + k] = Tablica8kB[p + k];
    PoslanieSekwencjiSterujacej(KodyZapisuGrup[grupa], 1, BajtyGrupy, 0);
  }
  return NumerBledu == 0;
}

namespace {

// The bit lines of the input into the groups from `grupa` on: bit numbers
// in the byte syntax from 1 to `najwyzszyBit`, and, when `najwyzszySlowem`
// is above 255, in the word syntax up to it.
bool OdczytanoBityDoTablicy(uint8_t grupa, uint32_t najwyzszyBit, uint32_t najwyzszySlowem) {
  if (NumerBledu) return false;
  bool nicNieOdczytano = true;
  Napis linia;
  uint8_t zlyFormat = 0;
  while (OdczytanoZPlikuLinieDanych(PlikWejsciowy, linia, &zlyFormat)) {
    nicNieOdczytano = false;
    // Error 11 is set in advance so that every early return below reports a bad line; it is
    // cleared once both fields have passed.
    UstawienieBledu(11);
    Napis pole;
    uint32_t bit = 0;
    uint8_t wartosc = 0;
    if (!NapisZawieraDana(linia.Widok(), 1, pole)) return false;
    uint8_t bajt = 0;
    if (PoprawnaLiczbaTypuByte(pole.Widok(), &bajt)) bit = bajt;
    else if (najwyzszySlowem <= 255 || !PoprawnaLiczbaTypuWord(pole.Widok(), &bit) || bit > najwyzszySlowem) return false;
    if (bit < 1 || (bit <= 255 && bit > najwyzszyBit)) return false;
    if (!NapisZawieraDana(linia.Widok(), 2, pole) || !PoprawnaLiczbaTypuBoolean(pole.Widok(), &wartosc)) return false;
    NumerBledu = 0;
    // The reverse of the numbering used for output: with grupa 0, bit 60 gives byte 59 / 8 + 1 = 8
    // and mask 1 << 3. Other bits of that byte keep their values.
    const std::size_t i = 3u * grupa + (bit - 1u) / 8u + 1u;
    const uint8_t maska = static_cast<uint8_t>(1u << ((bit - 1u) % 8u));
    if (wartosc) Tablica8kB[i] = static_cast<uint8_t>(Tablica8kB[i] | maska);
    else Tablica8kB[i] = static_cast<uint8_t>(Tablica8kB[i] & ~maska);
  }
  if (zlyFormat) UstawienieBledu(11);
  else if (nicNieOdczytano) UstawienieBledu(10);
  return NumerBledu == 0;
}

}  // namespace

bool OdczytanoBityZPlikuWejsciowegoIUaktualnionoTablice8kB(uint8_t grupa, uint8_t bajty) {
  return OdczytanoBityDoTablicy(grupa, 8u * bajty, 0);
}

bool OdczytanoBityWszystkichGrupZPlikuWejsciowego() {
  // The word syntax opens only once group 10 has been read: groups 0 to 9 give a limit of 240,
  // group 10 gives 264.
  return OdczytanoBityDoTablicy(0, 255, BityGrupy * (MaksymalnyNumerGrupyBajtowKonfiguracji + 1u));
}

bool OdczytanoWszystkieGrupyBajtowKonfiguracji(bool zapisacLinie) {
  if (NumerBledu) return false;
  // Group numbers are bytes: the walk ends after group 255 at the latest.
  for (uint32_t g = 0; g <= 255; ++g) {
    if (OdczytanoPojedynczaGrupeBajtowKonfiguracji(static_cast<uint8_t>(g), zapisacLinie, false)) continue;
    // Error 208 marks the end of the groups and counts as success; any other error stays set and
    // makes the result false.
    if (NumerBledu == BladBrakuGrupy) WyczyszczenieBleduIRozszerzenia();
    break;
  }
  return NumerBledu == 0;
}

bool ZapisanoWszystkieGrupyBajtowKonfiguracji() {
  // The first failure stops the loop, and the groups sent before it are not rolled back.
  for (uint32_t g = 0; g <= MaksymalnyNumerGrupyBajtowKonfiguracji; ++g)
    if (!ZapisanoPojedynczaGrupeBajtowKonfiguracji(static_cast<uint8_t>(g))) return false;
  return NumerBledu == 0;
}
