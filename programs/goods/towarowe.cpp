// The common driver of the goods programs.
#include "programs/goods/towarowe.h"

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "services/towary.h"
#include "services/zapistow.h"

namespace {

void WyczyszczenieBledu() {
  NumerBledu = 0;
  NumerBleduRozszerzonego = 0;
  DodatkowyNapisDlaBleduRozszerzonego.Wyczysc();
}

constexpr uint8_t BladOdrzuconegoNrPLU = 105;
constexpr uint8_t BladBrakuTowaru = 202;

}  // namespace

bool UstalonoZakresZajetychNrPLU(uint32_t* najnizszy, uint32_t* najwyzszy) {
  if (NumerBledu) return false;
  if (!OdczytanoNajnizszyINajwyzszyZajetyNrPLU(najnizszy, najwyzszy)) return false;
  return *najwyzszy != 0;
}

void PetlaPoNrPLUZPlikuWejsciowego(UslugaNaNrPLU usluga) {
  uint32_t najnizszy = 0, najwyzszy = 0;
  if (!UstalonoZakresZajetychNrPLU(&najnizszy, &najwyzszy)) return;
  FormatPlikuZTowarami = 0;
  bool nicNieOdczytano = true;
  Napis linia;
  uint8_t zlyFormat = 0;
  while (NumerBledu == 0 && OdczytanoZPlikuLinieDanych(PlikWejsciowy, linia, &zlyFormat)) {
    nicNieOdczytano = false;
    UstawienieBledu(11);
    Napis pole;
    uint32_t plu = 0;
    if (!NapisZawieraDana(linia.Widok(), 1, pole) || !PoprawnaLiczbaTypuNrPLU(pole.Widok(), &plu)) return;
    NumerBledu = 0;
    usluga(&plu, najnizszy, najwyzszy);
  }
  if (NumerBledu) return;
  if (zlyFormat) UstawienieBledu(11);
  else if (nicNieOdczytano) UstawienieBledu(10);
}

void PrzejsciePoZakresieNrPLU(UslugaNaNrPLU usluga, bool pomijacPustePLU) {
  uint32_t najnizszy = 0, najwyzszy = 0;
  if (!UstalonoZakresZajetychNrPLU(&najnizszy, &najwyzszy)) return;
  uint32_t biezacy = najnizszy;
  while (biezacy <= najwyzszy) {
    usluga(&biezacy, najnizszy, najwyzszy);
    if (NumerBledu == BladBrakuTowaru && pomijacPustePLU) WyczyszczenieBledu();
    if (NumerBledu) {
      // The device refuses a PLU beyond those it can hold: the walk is over.
      if (NumerBledu == BladOdrzuconegoNrPLU) WyczyszczenieBledu();
      return;
    }
    if (biezacy == 0) return;
  }
}

void SkasowanieWszystkichTowarowKasyWegierskiej() {
  if (NumerBledu) return;
  BajtyDoPoslania[1] = 0x06;
  BajtyDoPoslania[2] = 0x01;
  PoslanieSekwencjiSterujacej(0x63, 1, 2, 1);
}

void ZapisTowarowZPlikuWejsciowego(uint8_t czesciowy) {
  if (NumerBledu) return;
  if (czesciowy) CzesciowyZapisDanychOTowarze = 1;
  PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego();
}
