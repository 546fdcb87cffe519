// The programs of the suite: the program table, the operation of every
// program and the process entry that all executables share.
#pragma once

#include <cstdint>

#include "frame/sysproc.h"

enum class FormaProgramu : uint8_t { BEZ_WYJSCIA, Z_WYJSCIEM };
inline constexpr FormaProgramu BEZ_WYJSCIA = FormaProgramu::BEZ_WYJSCIA;
inline constexpr FormaProgramu Z_WYJSCIEM = FormaProgramu::Z_WYJSCIEM;

struct WierszProgramu {
  const char* Nazwa;
  FormaProgramu Forma;
  UstawieniaProgramu Ustawienia;
  PracaOperacji Praca;
};

// The work of every operation and the operation _Name of every program.
#define PROGRAM(nazwa, forma, ustawienia, praca) \
  void praca();                                  \
  uint8_t _##nazwa(const char* wejscie, const char* wyjscie = nullptr);
#include "programs/table.def"
#undef PROGRAM

// The row of a program by its name; nullptr when the table has none.
const WierszProgramu* WierszProgramuONazwie(const char* nazwa);

// Runs a program's operation from its row (the settings, with the output
// requirement taken from the form).
uint8_t WykonanieOperacjiZWiersza(const WierszProgramu& w, const char* wejscie, const char* wyjscie);

// The process entry: copies the arguments into the argument block, runs the
// program's operation and returns its error number as the exit status.
int GlownaFunkcjaProgramu(const char* nazwa, int argc, char** argv);
