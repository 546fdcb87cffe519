// Debug output: a small formatter whose lines go to standard output and to
// "debug.txt" in the current directory, each followed by a wait for one
// character on standard input.
//
// Only the format is parsed: arguments are passed as typed values (never as
// a printf format), so a text argument that holds "%" is printed unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "frame/napis.h"

inline constexpr const char* NazwaPlikuDebugowania = "debug.txt";
inline constexpr const char* PoczatekLiniiDebugowania = "***DEBUG*";
inline constexpr std::size_t MaksymalnaLiczbaSegmentowFormatu = 18;

// One argument of Printf: a text, a number or a character.
struct ArgumentPrintf {
  enum class Rodzaj : uint8_t { Tekst, Liczba, Znak };
  Rodzaj rodzaj = Rodzaj::Tekst;
  std::string_view tekst;
  int64_t liczba = 0;
  char znak = '\0';

  ArgumentPrintf(const char* s) : tekst(s ? std::string_view(s) : std::string_view()) {}  // NOLINT
  ArgumentPrintf(std::string_view s) : tekst(s) {}                                        // NOLINT
  template <std::size_t N>
  ArgumentPrintf(const NapisStaly<N>& s) : tekst(s.Widok()) {}  // NOLINT
  template <class T>
    requires std::is_integral_v<T>
  ArgumentPrintf(T v) {  // NOLINT
    if constexpr (std::is_same_v<T, char>) {
      rodzaj = Rodzaj::Znak;
      znak = v;
    } else {
      rodzaj = Rodzaj::Liczba;
      liczba = static_cast<int64_t>(v);
    }
  }
};

// The formatter over a list of arguments.  Conversions: "s" a text, "d" a
// number in decimal (a digit right after the "d" gives the minimum number of
// digits), "c" one character, "F" a text appended to the debug file's name
// for this call (the literal text after it is dropped); any other character
// after "%" takes no argument and drops the literal text after it.  A
// format with more than 18 segments prints an error line instead.
void PrintfZArgumentami(int zero, std::string_view format, std::span<const ArgumentPrintf> argumenty);

// Printf(0, "%s%s%s%d%s", "###DRIVER: ", NazwaFunkcji, ", PID=", GetPid_(), " ...\n");
template <class... A>
void Printf(int zero, std::string_view format, const A&... argumenty) {
  if constexpr (sizeof...(A) == 0) {
    PrintfZArgumentami(zero, format, {});
  } else {
    const ArgumentPrintf lista[] = {ArgumentPrintf(argumenty)...};
    PrintfZArgumentami(zero, format, lista);
  }
}

// Appends the text and a line feed to the file (created with permission
// 0640 when missing); does nothing when the file cannot be opened.
void ToFile(const char* sciezka, std::string_view tekst);
