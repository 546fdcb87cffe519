// Debug output.
#include "frame/message.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "frame/io_util.h"
#include "frame/syspliki.h"

namespace {

// Builds a debug line from a format and typed arguments, then sends the same line to standard
// output and to a debug file. PrintfZArgumentami collects everything in one bounded text before
// any output; ToFile opens and closes the file on each call, so no descriptor is kept between
// lines.
void DoTerminala(std::string_view tekst) {
  std::fwrite(tekst.data(), 1, tekst.size(), stdout);
  std::fflush(stdout);
}

// A single write may take only part of the text, so the rest is written in further rounds, and a
// write interrupted by a signal is repeated; an empty text succeeds without writing.
bool ZapisanoWszystko(int plik, std::string_view tekst) {
  while (!tekst.empty()) {
    const ssize_t n = ::write(plik, tekst.data(), tekst.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    tekst.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A character goes through unsigned char, so byte 0xE9 prints as 233 and not as -23; a text
// argument prints as 0.
void DolaczenieLiczby(Napis& linia, const ArgumentPrintf& a, uint32_t minimum) {
  const int64_t w = a.rodzaj == ArgumentPrintf::Rodzaj::Liczba ? a.liczba
                    : a.rodzaj == ArgumentPrintf::Rodzaj::Znak ? static_cast<unsigned char>(a.znak)
                                                               : 0;
  char bufor[32];
  if (w >= INT32_MIN && w <= INT32_MAX) {
    IntToStr(static_cast<int32_t>(w), bufor, sizeof bufor, minimum);
  } else {  // beyond 32 bits: the whole value, without padding
    auto [koniec, blad] = std::to_chars(bufor, bufor + sizeof bufor - 1, w);
    (void)blad;
    *koniec = '\0';
  }
  linia.Dolacz(bufor);
}

void DolaczenieTekstu(Napis& linia, const ArgumentPrintf& a) {
  switch (a.rodzaj) {
    case ArgumentPrintf::Rodzaj::Tekst: linia.Dolacz(a.tekst); break;
    case ArgumentPrintf::Rodzaj::Znak:
      if (a.znak != '\0') linia.Dolacz(a.znak);
      break;
    case ArgumentPrintf::Rodzaj::Liczba: DolaczenieLiczby(linia, a, 0); break;
  }
}

}  // namespace

void ToFile(const char* sciezka, std::string_view tekst) {
  if (sciezka == nullptr) return;
  const int plik = Moje_open(sciezka, O_WRONLY | O_CREAT | O_APPEND);
  if (plik < 0) return;
  if (ZapisanoWszystko(plik, tekst)) ZapisanoWszystko(plik, "\n");
  ::close(plik);
}

void PrintfZArgumentami(int /*zero*/, std::string_view format, std::span<const ArgumentPrintf> argumenty) {
  std::size_t procenty = 0;
  for (char c : format) procenty += c == '%' ? 1 : 0;
  // Each percent sign opens a segment and the text before the first is one more: 17 signs pass, 18
  // are refused before anything is formatted.
  if (procenty + 1 > MaksymalnaLiczbaSegmentowFormatu) {
    DoTerminala("ERROR: funkcji Printf, za duzo parametrow !!!\n");
    return;
  }
  Napis linia(PoczatekLiniiDebugowania);
  Napis plik(NazwaPlikuDebugowania);
  // A format without conversions returns early and does not wait for a character.
  if (procenty == 0) {
    linia.Dolacz(format);
    DoTerminala(linia.Widok());
    ToFile(plik.c_str(), linia.Widok());
    return;
  }

  std::size_t p = format.find('%');
  linia.Dolacz(format.substr(0, p));
  std::size_t nastepny = 0;  // the next argument
  // Stands in for missing arguments: nothing for "s", 0 for "d". It is static because the lambda
  // returns a reference.
  static const ArgumentPrintf Brak(std::string_view{});
  auto argument = [&]() -> const ArgumentPrintf& {
    return nastepny < argumenty.size() ? argumenty[nastepny++] : Brak;
  };
  while (p != std::string_view::npos) {
    // In "a%sb%d" the first sign is at 1 and the next at 4, so the segment is "sb": conversion
    // "s", then literal "b".
    const std::size_t koniec = format.find('%', p + 1);
    std::string_view segment = format.substr(p + 1, koniec == std::string_view::npos ? std::string_view::npos
                                                                                     : koniec - p - 1);
    p = koniec;
    if (segment.empty()) continue;
    const char konwersja = segment.front();
    segment.remove_prefix(1);
    switch (konwersja) {
      case 's': DolaczenieTekstu(linia, argument()); break;
      case 'c': {
        const ArgumentPrintf& a = argument();
        if (a.rodzaj == ArgumentPrintf::Rodzaj::Tekst) {
          if (!a.tekst.empty()) linia.Dolacz(a.tekst.front());
        } else {
          const char z = a.rodzaj == ArgumentPrintf::Rodzaj::Znak ? a.znak : static_cast<char>(a.liczba);
          if (z != '\0') linia.Dolacz(z);
        }
        break;
      }
      case 'd': {
        uint32_t minimum = 0;
        // Only one digit counts as the minimum: "%d20" asks for two digits and then prints a
        // literal "0".
        if (!segment.empty() && segment.front() >= '0' && segment.front() <= '9') {
          minimum = static_cast<uint32_t>(segment.front() - '0');
          segment.remove_prefix(1);
        }
        DolaczenieLiczby(linia, argument(), minimum);
        break;
      }
      case 'F': {
        const ArgumentPrintf& a = argument();
        if (a.rodzaj == ArgumentPrintf::Rodzaj::Tekst) plik.Dolacz(a.tekst);
        continue;  // its literal text is dropped
      }
      default: continue;  // no argument, literal text dropped
    }
    linia.Dolacz(segment);
  }
  DoTerminala(linia.Widok());
  ToFile(plik.c_str(), linia.Widok());

  (void)std::fgetc(stdin);  // wait for the technician
  std::fflush(stdout);
  // ToFile adds its own line feed, so two are written once the character has arrived.
  ToFile(plik.c_str(), "\n");
}
