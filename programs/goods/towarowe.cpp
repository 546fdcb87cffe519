// The goods programs on the drivers: the listed loop and the range walk
// over a per-PLU service, the goods write run and the clear-all of a
// Hungarian register.
#include "programs/goods/towarowe.h"

#include "frame/bledy.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/petle.h"
#include "services/towary.h"
#include "services/zapistow.h"

namespace {

constexpr Pole PolaListy[] = {Pole::NrPLU};

}  // namespace

void PetlaPoNrPLUZPlikuWejsciowego(UslugaNaNrPLU usluga) {
  const OpisPetli opis{.Pola = PolaListy, .ZakresNajpierw = true};
  PetlaPoLiniach(opis, [usluga](const Wiersz& w) {
    uint32_t plu = w.Liczby[1];
    usluga(&plu, w.Najnizszy, w.Najwyzszy);
  });
}

void PrzejsciePoZakresieNrPLU(UslugaNaNrPLU usluga, void (*ponownie)(uint32_t plu, uint32_t* nastepny)) {
  OpisKolejnych opis{.Reguly = BrakTowaruPomijanyKoniecPrzy105};
  if (ponownie != nullptr) opis.Ponownie = ponownie;
  ZakresNumerow zakres;
  PrzejsciePoKolejnych(
      opis,
      [usluga, &zakres](uint32_t biezacy, uint32_t* nastepny) {
        *nastepny = biezacy;
        usluga(nastepny, zakres.Najnizszy, zakres.Najwyzszy);
        // A read clears its 202; the walk judges it as a delete's.
        if (NumerBledu == 0 && OdczytNieZnalazlTowaru()) UstawienieBledu(202);
      },
      &zakres);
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
