// RdScaleLinks, WrScaleLinks, DelScaleLinks: the scale assignments of the
// goods the input file lists; RdAllScaleLinks, DelAllScaleLinks: those of
// the whole occupied range, from the lowest number by the next numbers the
// device names (under TervoESC every number up to the highest).  Deleting
// assigns scale 1.
#include "programs/goods/przypisania.h"
#include "programs/petle.h"
#include "programs/program.h"

namespace {

constexpr Pole PolaNumeru[] = {Pole::NrPLU};
constexpr Pole PolaNumeruIWagi[] = {Pole::NrPLU, Pole::Byte};
constexpr Odmowa PominiecieBrakuTowaru[] = {{202, Skutek::Pominiecie}};

void OdczytWagi(const Wiersz& w) {
  uint8_t waga = 0;
  uint32_t nastepny = 0;
  if (OdczytanoPrzypisanieWagiDoTowaru(w.Liczby[1], &waga, &nastepny)) ZapisanoLiniePrzypisania(w.Liczby[1], waga, false);
}

// Under TervoSTX, after a refused number: the scale read of the record last
// handled names where the walk goes on.
void NastepnyPoWadze(uint32_t ostatni, uint32_t* nastepny) {
  uint8_t waga = 0;
  OdczytanoPrzypisanieWagiDoTowaru(ostatni, &waga, nastepny);
}

}  // namespace

void Praca_RdScaleLinks() { PetlaPoLiniach({.Pola = PolaNumeru, .Reguly = PominiecieBrakuTowaru}, OdczytWagi); }

void Praca_WrScaleLinks() {
  PetlaPoLiniach({.Pola = PolaNumeruIWagi},
                 [](const Wiersz& w) { ZapisanoPrzypisanieWagiDoTowaru(w.Liczby[1], static_cast<uint8_t>(w.Liczby[2])); });
}

void Praca_DelScaleLinks() {
  PetlaPoLiniach({.Pola = PolaNumeru, .Reguly = PominiecieBrakuTowaru},
                 [](const Wiersz& w) { SkasowanoPrzypisanieWagiDoTowaru(w.Liczby[1]); });
}

void Praca_RdAllScaleLinks() {
  const OpisKolejnych opis{.Reguly = BrakTowaruPomijanyKoniecPrzy105, .Ponownie = NastepnyPoWadze};
  PrzejsciePoKolejnych(opis, [](uint32_t biezacy, uint32_t* nastepny) {
    uint8_t waga = 0;
    if (OdczytanoPrzypisanieWagiDoTowaru(biezacy, &waga, nastepny)) ZapisanoLiniePrzypisania(biezacy, waga, false);
  });
}

void Praca_DelAllScaleLinks() {
  // The write first; only then the read that names the next number.
  const OpisKolejnych opis{.Reguly = BrakTowaruPomijanyKoniecPrzy105, .Ponownie = NastepnyPoWadze};
  PrzejsciePoKolejnych(opis, [](uint32_t biezacy, uint32_t* nastepny) {
    uint8_t waga = 0;
    if (SkasowanoPrzypisanieWagiDoTowaru(biezacy)) OdczytanoPrzypisanieWagiDoTowaru(biezacy, &waga, nastepny);
  });
}
