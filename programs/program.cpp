// The program table and the process entry shared by every executable.
#include "programs/program.h"

#include <cstring>

#include "programs/kodyesc.h"

#define USTAWIENIA_PROGRAMU(...) __VA_ARGS__

namespace {

constexpr UstawieniaProgramu UstawieniaWiersza(FormaProgramu forma, UstawieniaProgramu u) {
  u.WymaganyPlikWyjsciowy = forma == FormaProgramu::Z_WYJSCIEM ? 1 : 0;
  return u;
}

const WierszProgramu TablicaProgramow[] = {
#define PROGRAM(nazwa, forma, ustawienia, praca) \
  {#nazwa, forma, UstawieniaWiersza(forma, UstawieniaProgramu{USTAWIENIA_PROGRAMU ustawienia}), praca},
#include "programs/table.def"
#undef PROGRAM
};

// A program that refuses some devices its TervoESC codes asks for the
// device's kind before its own work.
const WierszProgramu* WierszBiezacy = nullptr;
void PracaPoSprawdzeniuRodzaju() {
  if (OdmowaKodowDlaProgramu(WierszBiezacy->Nazwa)) return;
  if (WierszBiezacy->Praca) WierszBiezacy->Praca();
}

}  // namespace

#define PROGRAM(nazwa, forma, ustawienia, praca)                         \
  uint8_t _##nazwa(const char* wejscie, const char* wyjscie) {           \
    return WykonanieOperacjiZWiersza(*WierszProgramuONazwie(#nazwa), wejscie, wyjscie); \
  }
#include "programs/table.def"
#undef PROGRAM

const WierszProgramu* WierszProgramuONazwie(const char* nazwa) {
  for (const auto& w : TablicaProgramow)
    if (std::strcmp(w.Nazwa, nazwa) == 0) return &w;
  return nullptr;
}

uint8_t WykonanieOperacjiZWiersza(const WierszProgramu& w, const char* wejscie, const char* wyjscie) {
  if (!ProgramZOdmowamiKodow(w.Nazwa))
    return WykonanieOperacji(w.Nazwa, w.Ustawienia, w.Praca, wejscie,
                             w.Forma == FormaProgramu::Z_WYJSCIEM ? wyjscie : nullptr);
  const WierszProgramu* poprzedni = WierszBiezacy;
  WierszBiezacy = &w;
  const uint8_t blad = WykonanieOperacji(w.Nazwa, w.Ustawienia, PracaPoSprawdzeniuRodzaju, wejscie,
                                         w.Forma == FormaProgramu::Z_WYJSCIEM ? wyjscie : nullptr);
  WierszBiezacy = poprzedni;
  return blad;
}

int GlownaFunkcjaProgramu(const char* nazwa, int argc, char** argv) {
  const WierszProgramu* w = WierszProgramuONazwie(nazwa);
  if (w == nullptr) return 255;
  // The argument block: two halves of 4,096 characters.  An argument that
  // does not fit its half is refused by the operation, never cut.
  const char* wejscie = argc > 1 ? argv[1] : "";
  const char* wyjscie = argc > 2 ? argv[2] : "";
  return WykonanieOperacjiZWiersza(*w, wejscie, w->Forma == FormaProgramu::Z_WYJSCIEM ? wyjscie : nullptr);
}
