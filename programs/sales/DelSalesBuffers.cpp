// DelSalesBuffers: clears the sales buffers of a register.  Over TervoESC
// the data line's keyword "CNT" or "CLR" clears by keyword and anything else
// clears all; over TervoSTX only "CLR" sends the clearing.
#include <string_view>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/napis.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/program.h"
#include "programs/sales/sprzedaz.h"

namespace {

// Looks up at most one keyword from the input file in a small table and sends the matching
// clearing request. A null result of the lookup is a normal value: under TervoESC it leads to
// clearing everything, under TervoSTX to sending nothing. The outcome is left in the shared
// NumerBledu, which must be 0 on entry for any work to be done.
constexpr uint8_t BladNAK = 24;
constexpr uint8_t BladRozkazNiedostepny = 25;
constexpr uint8_t BladParametruPozaZakresem = 208;

constexpr uint8_t KodCzyszczeniaWszystkiego = 0xA8;
constexpr uint8_t BajtCzyszczeniaWszystkiego = 0x06;
constexpr uint8_t KodCzyszczeniaSlowem = 0x90;

// The keywords: which clear by keyword under TervoESC, and which clears
// under TervoSTX.
struct SlowoKluczowe {
  // A word used under TervoESC needs at least three characters, because exactly three are copied
  // into the sequence.
  const char* Slowo;
  bool TervoESC;
  bool TervoSTX;
};
constexpr SlowoKluczowe TablicaSlowKluczowych[] = {
    {"CNT", true, false},
    {"CLR", true, true},
};

const SlowoKluczowe* SlowoZLiniiDanych() {
  // RdSalesCycle sets this flag because its data line begins with the sales file name, and a file
  // called CLR would otherwise be taken for the keyword.
  if (CzyszczenieBezSlowaKluczowego) return nullptr;
  Napis linia, pole;
  uint8_t zly = 0;
  if (!OdczytanoZPlikuLinieDanych(PlikWejsciowy, linia, &zly)) return nullptr;
  if (!NapisZawieraDana(linia.Widok(), 1, pole)) return nullptr;
  // The match is exact, so "clr" gives null and under TervoESC clears everything.
  for (const auto& s : TablicaSlowKluczowych)
    if (pole.Widok() == s.Slowo) return &s;
  return nullptr;
}

TFraMeString PoleH;

void CzyszczenieTervoSTX(const SlowoKluczowe* slowo) {
  if (slowo == nullptr || !slowo->TervoSTX) return;
  SetFrameHeaderForNextCommandId(&TF_RamkaDoPoslania);
  CStringToFrameString("SCD", 0, &TFS_Rozkaz);
  CStringToFrameString("", 'H', &PoleH);
  MergeTFraMeStrings(&TF_RamkaDoPoslania.data_section, 0, ZnakGS, {&TFS_Rozkaz, &PoleH});
  if (SendFrame(TF_RamkaDoPoslania) != 0) return;
  ReceiveAnswerFrame(TF_RamkaDoPoslania, &TF_RamkaOdebrana);
}

void CzyszczenieTervoESC(const SlowoKluczowe* slowo) {
  if (slowo != nullptr && slowo->TervoESC) {
    for (int i = 0; i < 3; ++i) BajtyDoPoslania[1 + i] = static_cast<uint8_t>(slowo->Slowo[i]);
    PoslanieSekwencjiSterujacej(KodCzyszczeniaSlowem, 1, 3, 1);
  } else {
    BajtyDoPoslania[1] = BajtCzyszczeniaWszystkiego;
    PoslanieSekwencjiSterujacej(KodCzyszczeniaWszystkiego, 1, 1, KasaWegierska() ? 1 : 0);
  }
  // Both refusals become error 25; other numbers stay, among them 201, on which RdSalesCycle
  // repeats its pass.
  if (NumerBledu == BladNAK || NumerBledu == BladParametruPozaZakresem) UstawienieBledu(BladRozkazNiedostepny);
}

}  // namespace

void Praca_DelSalesBuffers() {
  if (NumerBledu) return;
  const SlowoKluczowe* slowo = SlowoZLiniiDanych();
  if (TypProtokoluTransmisji == ProtokolTervoSTX)
    CzyszczenieTervoSTX(slowo);
  else
    CzyszczenieTervoESC(slowo);
}
