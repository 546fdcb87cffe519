// RdLinkedGoods, WrLinkedGoods, DelLinkedGoods: the goods linked to goods.
// Under TervoSTX the link is field P of the goods record, read by the next
// numbers the device names; under TervoESC the device keeps a link table of
// 16 blocks of pairs, apart from the goods.
#include <cstdint>

#include "frame/bledy.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "programs/goods/przypisania.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/stx.h"

namespace {


constexpr Pole PolaNumeru[] = {Pole::NrPLU};
constexpr Pole PolaDwochNumerow[] = {Pole::NrPLU, Pole::NrPLU};

// A refused field B: a goods without a record.
constexpr Odmowa BrakTowaruKonczyZapis[] = {{236, Skutek::Zamiana, 202, 2, "B"}};
constexpr Odmowa BrakTowaruPomijanyPrzyKasowaniu[] = {{202, Skutek::Pominiecie}};

// The link table of TervoESC: blocks 0 to 15 of up to 16 records of four
// bytes (goods number high byte first, linked number low byte first), a
// block ending at a record that begins with FFh.  A device with fewer
// blocks refuses the blocks from 8 on with 105.
constexpr uint32_t OstatniBlokWiazan = 15;
constexpr uint32_t PierwszyBlokNieobowiazkowy = 8;
constexpr uint32_t RekordowWBloku = 16;
constexpr uint32_t BajtowRekordu = 4;
constexpr uint8_t KoniecBloku = 0xFF;
constexpr Odmowa BlokiOd8Nieobowiazkowe[] = {
    {105, Skutek::Pominiecie, 0, DowolnyRozszerzony, nullptr, PierwszyBlokNieobowiazkowy}};

bool OdczytanoBlokWiazan(uint32_t blok) {
  BajtyDoPoslania[1] = static_cast<uint8_t>(blok);
  PoslanieSekwencjiSterujacej(0xE7, 1, 1, 66);
  for (uint32_t i = 0; NumerBledu == 0 && i < RekordowWBloku; ++i) {
    const uint8_t* r = &BajtyOdebrane[1 + BajtowRekordu * i];
    if (r[0] == KoniecBloku) break;
    ZapisanoLiniePrzypisania(r[0] * 256u + r[1], r[2] + 256u * r[3], true);
  }
  return true;
}

void OdczytWiazanSTX() {
  PrzejsciePoKolejnych({.Start = Poczatek::NajnizszyZajety, .Reguly = KoniecPrzy105},
                       [](uint32_t biezacy, uint32_t* nastepny) {
                         uint32_t powiazany = 0;
                         if (OdczytanoPowiazanieTowaru(biezacy, &powiazany, nastepny) && powiazany != 0)
                           ZapisanoLiniePrzypisania(biezacy, powiazany, true);
                       });
}

}  // namespace

void Praca_RdLinkedGoods() {
  if (ProtokolemTervoSTX()) return OdczytWiazanSTX();
  if (SprawdzarkaCenPolskaIGeneracji()) return;
  PrzejsciePoLiczniku({.Pierwszy = 0, .Ostatni = OstatniBlokWiazan, .Reguly = BlokiOd8Nieobowiazkowe},
                      OdczytanoBlokWiazan);
}

void Praca_WrLinkedGoods() {
  PetlaPoLiniach({.Pola = PolaDwochNumerow, .Reguly = BrakTowaruKonczyZapis},
                 [](const Wiersz& w) { ZapisanoPowiazanieTowaru(w.Liczby[1], w.Liczby[2]); });
}

void Praca_DelLinkedGoods() {
  OpisPetli opis{.Pola = PolaNumeru};
  if (ProtokolemTervoSTX()) opis.Reguly = BrakTowaruPomijanyPrzyKasowaniu;
  PetlaPoLiniach(opis, [](const Wiersz& w) { SkasowanoPowiazanieTowaru(w.Liczby[1]); });
}
