// WrBufferDefs, WrBufferNames and DelBufferNames: the names of a TervoSTX
// register's sales-position buffers written from the input file.  Each
// line reads the buffer's name ("SNR") and then writes the new one ("SNW"),
// which the register takes only with the name it holds.
#include <cstdint>

#include "frame/bledy.h"
#include "frame/skladnia.h"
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

// The line's texts as the requests carry them.
struct LiniaNazwy {
  Napis Numer, Nazwa;
};

constexpr Pole NumerBajtem[] = {Pole::Byte};
constexpr Pole NumerDziesietnie[] = {Pole::Long};

bool SprawdzenieNazwy(const ZapisNazwyBufora& z, Wiersz& w, LiniaNazwy& r) {
  if (z.NumerDziesietny) DolaczenieLiczby(r.Numer, w.Liczby[1]);
  else if (!w.PoleTekstowe(1, r.Numer)) return false;
  if (z.Nazwa == 2) return w.PoleTekstowe(2, r.Nazwa);
  if (z.Nazwa == 1) return NapisZawieraDanaLubPustyString(w.Linia.Widok(), 2, r.Nazwa);
  return true;
}

// Every field is checked before the line's first request.
void ZapisNazwy(const ZapisNazwyBufora& z, const Wiersz& w, const LiniaNazwy& r) {
  TFraMeString pl, pn, odpM;
  uint32_t odpL = 0;
  WartoscPola({'L', r.Numer.Widok(), 1}, &pl);
  WartoscPola({'N', r.Nazwa.Widok(), 2}, &pn);
  if (!ZadanieTervoSTX("SNR", {&pl})) return;
  if (z.SprawdzacL) {
    UstawienieBledu(23);
    if (!LiczbaZOdpowiedzi('L', &odpL) || odpL != w.Liczby[1]) return;
    WyczyszczenieBleduIRozszerzenia();
  }
  if (!PoleOdpowiedzi('M', &odpM)) return;
  odpM.dsc = 'M';
  odpM.present = 1;
  ZadanieTervoSTX("SNW", {&pl, &odpM, &pn});
}

void Zapis(const ZapisNazwyBufora& z) {
  PetlaPoLiniach<LiniaNazwy>(
      {.Pola = z.NumerDziesietny ? std::span<const Pole>(NumerDziesietnie) : std::span<const Pole>(NumerBajtem)},
      [&z](Wiersz& w, LiniaNazwy& r) { return SprawdzenieNazwy(z, w, r); },
      [&z](const Wiersz& w, const LiniaNazwy& r) { ZapisNazwy(z, w, r); });
}

}  // namespace

void Praca_WrBufferDefs() { Zapis(Definicje); }
void Praca_WrBufferNames() { Zapis(Nazwy); }
void Praca_DelBufferNames() { Zapis(Kasowanie); }
