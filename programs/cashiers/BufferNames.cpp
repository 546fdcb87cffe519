// WrBufferDefs, WrBufferNames and DelBufferNames: the names of a TervoSTX
// register's sales-position buffers written from the input file.  Each
// line reads the buffer's name ("SNR") and then writes the new one ("SNW"),
// which the register takes only with the name it holds.
#include <cstdint>

#include "frame/bledy.h"
#include "frame/skladnia.h"
#include "programs/cashiers/kasjerzy.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"

namespace {

// How one program takes its line.
struct ZapisNazwyBufora {
  bool NumerDziesietny;  // field 1 a 32-bit number sent in decimal (else a byte sent as written)
  int Nazwa;             // field 2: 0 not read (an empty name is sent), 1 may be empty, 2 not empty
  bool SprawdzacL;       // the answer's L must be the number asked for
};
constexpr ZapisNazwyBufora Definicje = {false, 2, false};
constexpr ZapisNazwyBufora Nazwy = {true, 1, true};
constexpr ZapisNazwyBufora Kasowanie = {false, 0, false};

const ZapisNazwyBufora* Biezacy = &Definicje;

void ZapisNazwy(const Napis& linia) {
  const ZapisNazwyBufora& z = *Biezacy;
  UstawienieBledu(11);
  Napis l, nazwa;
  uint32_t numer = 0;
  uint8_t bajt = 0;
  if (!NapisZawieraDana(linia.Widok(), 1, l)) return;
  if (z.NumerDziesietny) {
    if (!PoprawnaLiczbaTypuLong(l.Widok(), &numer)) return;
    l.Wyczysc();
    DolaczenieLiczby(l, numer);
  } else if (!PoprawnaLiczbaTypuByte(l.Widok(), &bajt)) {
    return;
  }
  if (z.Nazwa == 2 && !NapisZawieraDana(linia.Widok(), 2, nazwa)) return;
  if (z.Nazwa == 1 && !NapisZawieraDanaLubPustyString(linia.Widok(), 2, nazwa)) return;
  WyczyszczenieBleduIRozszerzenia();
  // Every field is checked before the line's first request.
  TFraMeString pl, pn, odpM;
  uint32_t odpL = 0;
  WartoscPola({'L', l.Widok(), 1}, &pl);
  WartoscPola({'N', nazwa.Widok(), 2}, &pn);
  if (!ZadanieTervoSTX("SNR", {&pl})) return;
  if (z.SprawdzacL) {
    UstawienieBledu(23);
    if (!LiczbaZOdpowiedzi('L', &odpL) || odpL != numer) return;
    WyczyszczenieBleduIRozszerzenia();
  }
  if (!PoleOdpowiedzi('M', &odpM)) return;
  odpM.dsc = 'M';
  odpM.present = 1;
  ZadanieTervoSTX("SNW", {&pl, &odpM, &pn});
}

void Zapis(const ZapisNazwyBufora& z) {
  Biezacy = &z;
  PetlaPoLiniachWejscia(ZapisNazwy);
}

}  // namespace

void Praca_WrBufferDefs() { Zapis(Definicje); }
void Praca_WrBufferNames() { Zapis(Nazwy); }
void Praca_DelBufferNames() { Zapis(Kasowanie); }
