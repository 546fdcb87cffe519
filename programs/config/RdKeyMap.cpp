// RdKeyMap: the assignments of the character keys 33 to 255 into the
// output file.
#include <cstdio>
#include <memory>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "programs/config/klawisze.h"
#include "programs/config/mapa.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"

namespace {

constexpr uint8_t KodOdczytuPrzypisania = 0xF3;

// Writes the character, a tab and the number filled with zeros: 65, 12 and width 4 give A, tab,
// 0012. The longest 32-bit number still fits the 16 bytes.
void Linia(uint32_t c, uint32_t plu, int szerokosc) {
  char t[16];
  std::snprintf(t, sizeof t, "%c\t%0*u", static_cast<char>(c), szerokosc, plu);
  ZapisanoLinieWyjscia(t);
}

}  // namespace

void Praca_RdKeyMap() {
  if (TypProtokoluTransmisji != 2) {
    // As in RdKeyDefs over TervoESC, error 24 is turned into 25.
    static constexpr Odmowa Reguly[] = {{24, Skutek::Zamiana, 25}};
    PrzejsciePoLiczniku({.Pierwszy = PierwszyZnakPrzypisania, .Ostatni = OstatniBajt, .Reguly = Reguly},
                        [](uint32_t c) {
                          BajtyDoPoslania[1] = static_cast<uint8_t>(c);
                          PoslanieSekwencjiSterujacej(KodOdczytuPrzypisania, 1, 1, 3);
                          // The number comes low byte first: bytes 52 and 18 give 52 + 256 * 18 =
                          // 4660. On an error no line is written, as the buffer holds no valid
                          // answer, and the loop's rule sees the error.
                          if (NumerBledu == 0) Linia(c, BajtyOdebrane[1] + 256u * BajtyOdebrane[2], 4);
                          return true;
                        });
    return;
  }
  // This refusal concerns only the path below; the reading by byte sequences above has already
  // returned.
  if (OdmowaPrzypisanDlaKasyV37()) return;
  static constexpr Odmowa Reguly[] = {{KazdaOdmowa, Skutek::Pominiecie}};
  static constexpr PoleZadania Zadanie[] = {ZWartosci('V', 0, 0)};
  PrzejsciePoLiczniku({.Pierwszy = PierwszyZnakPrzypisania, .Ostatni = OstatniBajt, .Reguly = Reguly},
                      [](uint32_t c) {
                        const uint32_t numer = NumerKlawisza(c, true);
                        if (numer == 0) {
                          // A key without a number is listed with 0, without asking the register.
                          // Numbers have five digits on this path and four on the other.
                          Linia(c, 0, 5);
                          return true;
                        }
                        if (!WyslanoDefinicje("yKR", Zadanie, TekstNumeru(numer).Widok())) return true;
                        auto pola = std::make_unique<TFraMeString[]>(2);
                        if (!PoleOdpowiedzi('W', &pola[0])) return true;
                        bool jest = false;
                        // The comma sets the error and still returns true, leaving it to the loop
                        // to act on the error.
                        if (!PodpoleW(pola[0], 'A', &pola[1], &jest)) return UstawienieBledu(23), true;
                        // A W.A that is not a number gives no line.
                        if (jest && !FrameStringContainsIntNumber(&pola[1], 0, false)) return true;
                        // An answer without W.A lists the key with 0. The value is used only after
                        // the check above has accepted the text as a number.
                        Linia(c, jest ? pola[1].value : 0, 5);
                        return true;
                      });
}
