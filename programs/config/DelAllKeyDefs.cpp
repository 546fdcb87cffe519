// DelAllKeyDefs: deletes the definitions of every key; a Hungarian register
// gets its fixed definitions back on eighteen keys.
#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "programs/config/klawisze.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"

namespace {

// The fixed record of a Hungarian key (d1 0: none).
RekordKlawisza RekordWegierski(const RodzajKlawiatury& rk, uint32_t k) {
  RekordKlawisza r = RekordZerowy(rk);
  if (k >= 182 && k <= 187) {
    // Type 3 with the number k - 181: the value 65023 + number.
    r.d[1] = 0x01;
    r.d[2] = static_cast<uint8_t>(k - 182);
    r.d[3] = 0xFE;
  } else if (k >= 200 && k <= 205) {
    r.d[1] = 0x02;
    r.d[2] = static_cast<uint8_t>(2 * (k - 199));
  } else if (k >= 226 && k <= 231) {
    r.d[1] = 0x02;
    r.d[2] = static_cast<uint8_t>(2 * (k - 226) + 1);
  }
  return r;
}

}  // namespace

void Praca_DelAllKeyDefs() {
  if (OdmowaDlaKasyTundo()) return;
  switch (DialektDefinicji()) {
    case Dialekt::TervoESC: {
      const RodzajKlawiatury rk = RodzajKlawiaturyKasy();
      static constexpr Odmowa Reguly[] = {{228, Skutek::Pominiecie}};
      PrzejsciePoLiczniku({.Pierwszy = 0, .Ostatni = OstatniBajt, .Reguly = Reguly}, [&](uint32_t k) {
        ZapisRekorduKlawisza(static_cast<uint8_t>(k), rk.Wegierska ? RekordWegierski(rk, k) : RekordZerowy(rk));
        return true;
      });
      return;
    }
    case Dialekt::YK: {
      static constexpr Odmowa Reguly[] = {{236, Skutek::Koniec, 0, 12, "V"}};
      PrzejsciePoLiczniku({.Pierwszy = 32, .Ostatni = OstatniBajt, .Reguly = Reguly}, [&](uint32_t k) {
        const char znak = static_cast<char>(k);
        WyslanoDefinicje("YKW", ZerowaDefinicja, std::string_view(&znak, 1));
        return true;
      });
      return;
    }
    case Dialekt::yK: {
      // Every refusal passes; a transport failure ends the run.
      static constexpr Odmowa Reguly[] = {{KazdaOdmowa, Skutek::Pominiecie}};
      PrzejsciePoLiczniku({.Pierwszy = 32, .Ostatni = OstatniBajt, .Reguly = Reguly}, [&](uint32_t k) {
        const uint32_t numer = NumerKlawisza(k);
        if (numer == 0) return true;
        WyslanoDefinicje("yKW", ZerowaDefinicja, TekstNumeru(numer).Widok());
        return true;
      });
      return;
    }
  }
}
