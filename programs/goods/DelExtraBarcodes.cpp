// DelExtraBarcodes: deletes the additional barcodes of the input lines
// (barcode, optional text flag).  TervoESC: 8Dh with eight bytes on a
// second-generation register, EDh with six on others; TervoSTX: "ABD" with
// X = the code (B on the registers that name it so).
#include "frame/bledy.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "programs/goods/kody.h"
#include "programs/petle.h"
#include "programs/program.h"

namespace {

constexpr Pole PolaKodu[] = {Pole::Tekst};
KodZWiersza Kod;

bool PoprawnyKod(Wiersz& w) { return UstalonoKodZWiersza(w, 1, Kod); }

void KasowanieKodu(const Wiersz&) {
  if (TypProtokoluTransmisji == ProtokolTervoSTX) {
    WykonanoZadanieZPolem("ABD", {KasaTundo() ? 'B' : 'X', Kod.Tekst.Widok(), 1});
    return;
  }
  if (KasaIIGeneracji()) {
    KodDoWyslania(Kod.Liczba, 1, 8);
    PoslanieSekwencjiSterujacej(0x8D, 1, 8, 1);
  } else {
    KodDoWyslania(Kod.Liczba, 1, 6);
    PoslanieSekwencjiSterujacej(0xED, 1, 6, 1);
  }
}

}  // namespace

void Praca_DelExtraBarcodes() { PetlaPoLiniach({.Pola = PolaKodu, .Sprawdzenie = PoprawnyKod}, KasowanieKodu); }
