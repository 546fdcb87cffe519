// Arbitrary device bytes into the TervoESC engine.
//
// The input chooses the sequence (code, the three counts, data byte 1 and
// the device type) and the rest is what the device sends back, in one piece,
// after the program's first bytes (urzadzenie.h).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "frame/bledy.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/typkasy.h"
#include "urzadzenie.h"

namespace {

// Device types that change the engine's answer handling: unknown, Polish,
// Hungarian, Hungarian with the tax control unit, a newer device.
constexpr int32_t TypyUrzadzen[] = {0, 100, 117, 151, 200};
constexpr std::size_t Naglowek = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, std::size_t ile) {
  if (ile < Naglowek) return 0;
  fuzz::PoczatekSilnika(dane[5] & 1, true);
  const int32_t typ = TypyUrzadzen[(dane[5] >> 1) % std::size(TypyUrzadzen)];
  SzczegoloweDaneOTypieUrzadzenia.KodTypu.Znany = typ != 0;
  SzczegoloweDaneOTypieUrzadzenia.KodTypu.Wartosc = typ;
  std::memset(BajtyDoPoslania, 0, sizeof BajtyDoPoslania);
  std::memset(BajtyOdebrane, 0, sizeof BajtyOdebrane);
  BajtyDoPoslania[1] = dane[4];

  auto& urzadzenie = fuzz::Urzadzenie::Jedyne();
  if (!urzadzenie.Polaczenie({std::span<const uint8_t>(dane + Naglowek, ile - Naglowek)})) return 0;
  PoslanieSekwencjiSterujacej(dane[0], dane[1], dane[2], dane[3]);
  urzadzenie.Rozlaczenie();
  return 0;
}
