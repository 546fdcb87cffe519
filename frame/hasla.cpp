// Which programs carry passwords in which fields of their data lines.
#include "frame/hasla.h"

#include <cstring>

#include "frame/linie.h"
#include "programs/tools/maski.h"

PolaHasel AktualnePolaHasel;

namespace {

struct WierszHasel {
  const char* Program;
  PolaHasel Pola;
};

// One row per program whose input or output lines hold a password field.
constexpr WierszHasel TablicaPolHasel[] = {
    {"WrCashierDefs", {{3}, {}}},  // n, name, password, number
    {"RdCashierDefs", {{}, {3}}},  // n, name, password, number, flag
    {"WrCashiers", {{3}, {}}},     // n, name, password, flags bits
    {"RdCashiers", {{}, {3}}},     // n, name, password, flags bits
    // The raw senders: what their lines hide depends on the request they name.
    {"SendSequences", {{}, {}, MaskowanieLiniiSendSequences}},
    {"PushFramesEven", {{}, {}, MaskowanieLiniiPushFrames}},
    {"PushFramesOdd", {{}, {}, MaskowanieLiniiPushFrames}},
    {"SetDialPassword", {{1}, {}, nullptr}},
    {"WrNetworks", {{8}, {}}},  // name, flag, five addresses, key
};

}  // namespace

PolaHasel PolaHaselProgramu(const char* nazwa) {
  if (nazwa == nullptr || *nazwa == '\0') return {};
  for (const auto& w : TablicaPolHasel)
    if (std::strcmp(w.Program, nazwa) == 0) return w.Pola;
  return {};
}

void ZamaskowanieHaselWLinii(Napis& linia, const uint8_t (&pola)[4]) {
  bool jest = false;
  for (uint8_t p : pola) jest = jest || p != 0;
  if (!jest || linia.empty()) return;
  // Every line, whatever its mark: a malformed line copied into the report
  // or a line kept as a comment holds the same fields.  The mark itself is
  // not part of field 1.
  const char pierwszy = linia[0];
  const bool znak = pierwszy == ZnakRozpoczynajacyDane || pierwszy == ZnakRozpoczynajacyNaglowek ||
                    pierwszy == ZnakRozpoczynajacyKomentarz;
  unsigned pole = 1;
  for (std::size_t i = znak ? 1 : 0; i < linia.size(); ++i) {
    char c = linia[i];
    if (c == ZnakOddzielajacyDane) {
      ++pole;
      continue;
    }
    for (uint8_t p : pola)
      if (p != 0 && p == pole) {
        linia.UstawZnak(i, '*');
        break;
      }
  }
}

void ZamaskowanieHaselWLiniiPliku(Napis& linia, bool wyjscie) {
  ZamaskowanieHaselWLinii(linia, wyjscie ? AktualnePolaHasel.Wyjscie : AktualnePolaHasel.Wejscie);
  if (AktualnePolaHasel.WedlugTresci && !linia.empty())
    AktualnePolaHasel.WedlugTresci(linia, wyjscie);
}

void ZamaskowaniePolaLinii(Napis& linia, unsigned k) {
  if (k == 0 || k > 255) return;
  const uint8_t pola[4] = {static_cast<uint8_t>(k), 0, 0, 0};
  ZamaskowanieHaselWLinii(linia, pola);
}
