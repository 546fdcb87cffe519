// Arbitrary fiscal-memory records into the record table and its decoders.
//
// The input chooses the device (type, record length, the highest record
// under the check sum) and how many records are read; the rest are the
// device's answers to the record reads (9Ah: ACK and the record), one after
// another, each 1 + the record length bytes (urzadzenie.h).  The records
// read are then classified, bounded and decoded for printing, and a
// currency is taken from them, as the periodic report does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "frame/bledy.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/typkasy.h"
#include "reserve/drukrek.h"
#include "reserve/rekordy.h"
#include "urzadzenie.h"

namespace {

// Second-generation types: one check byte, two (116 and above 120), Polish
// and Hungarian.
constexpr int32_t TypyUrzadzen[] = {100, 116, 117, 118, 121, 151};
constexpr std::size_t Naglowek = 4;
// Record numbers from 1, so that no request carries ESC in its number.
constexpr uint32_t NajwiecejRekordow = 8;

template <class F>
void Ustaw(F& f, int32_t v) {
  f.Znany = 1;
  f.Wartosc = static_cast<decltype(f.Wartosc)>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, std::size_t ile) {
  if (ile < Naglowek) return 0;
  // The engine's NAK authorisation asks answers of other lengths; it is the
  // engine target's.
  fuzz::PoczatekSilnika(false, false);
  auto& d = SzczegoloweDaneOTypieUrzadzenia;
  Ustaw(d.KodTypu, TypyUrzadzen[dane[0] % std::size(TypyUrzadzen)]);
  Ustaw(d.DlugoscRekorduZPamieciFiskalnej, dane[1]);
  const uint32_t rekordow = 1 + dane[2] % NajwiecejRekordow;
  // Records above the highest under the check sum are read twice and kept
  // nowhere.
  Ustaw(d.MaxNrRekorduObjetegoSumaKontrolna, NajwiecejRekordow + 1);
  WykonanoResetTablicyRekordZPamieciFiskalnej();
  Ustaw(d.MaxNrRekorduObjetegoSumaKontrolna, dane[3] % (NajwiecejRekordow + 2));

  const std::size_t kawalek = 1u + dane[1];
  std::vector<std::span<const uint8_t>> odpowiedzi;
  for (std::size_t p = Naglowek; p < ile; p += kawalek)
    odpowiedzi.emplace_back(dane + p, std::min(kawalek, ile - p));
  auto& urzadzenie = fuzz::Urzadzenie::Jedyne();
  if (!urzadzenie.Polaczenie(std::move(odpowiedzi))) return 0;

  for (uint32_t n = 1; n <= rekordow; ++n) {
    NumerBledu = 0;
    OdczytanoRekordZPamieciFiskalnej(n);
  }
  TypDaneDoDrukowaniaRekordu druk;
  ResetZmiennejTypDaneDoDrukowaniaRekordu(druk, WszystkieGrupy);
  for (uint32_t n = 1; n <= rekordow; ++n) {
    NumerBledu = 0;
    RekordJestPusty(n);
    RekordJestZweryfikowany(n);
    RekordMaPoprawnaSumeKontrolna(n);
    UszkodzonyRekordRaportuDobowegoVoskPralFruva(n);
    TypDataLubNrRaportu a, b;
    UstalenieDatyLubNrRaportuZRekordu(0, n, a);
    UstalenieDatyLubNrRaportuZRekordu(0, n == 1 ? rekordow : n - 1, b);
    if (PoprawnaZmiennaTypDataLubNrRaportu(0, a) && PoprawnaZmiennaTypDataLubNrRaportu(0, b))
      KtoraZmiennaDataLubNrRaportuWieksza(0, a, b);
    UstalenieDatyLubNrRaportuZRekordu(1, n, a);
    // The running totals go on from record to record, as in a report.
    ResetZmiennejTypDaneDoDrukowaniaRekordu(druk, WszystkieGrupy & ~GrupaSum);
    WyciagnietoDaneDoDrukowaniaRekordu(n, druk);
    NumerBledu = 0;
    std::string waluta;
    WyciagnietoNazweWalutyZRekordu(n, waluta);
  }
  urzadzenie.Rozlaczenie();
  NumerBledu = 0;
  return 0;
}
