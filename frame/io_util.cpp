// Integer texts with a minimum number of digits.
#include "frame/io_util.h"

#include <charconv>

// Converts the magnitude to digits first, then checks the room for sign, digits and NUL before it
// writes anything, so only the zero padding ever gets shortened.
char* NumToStr(int32_t wartosc, char* bufor, std::size_t rozmiar, uint32_t minimum, char rodzaj) {
  if (bufor == nullptr || rozmiar == 0) return bufor;
  const bool minus = rodzaj != 'u' && wartosc < 0;
  // Negating in unsigned arithmetic also covers INT32_MIN, giving 2147483648 without signed
  // overflow.
  const uint32_t w = minus ? 0u - static_cast<uint32_t>(wartosc) : static_cast<uint32_t>(wartosc);
  char cyfry[11];
  auto [koniec, blad] = std::to_chars(cyfry, cyfry + sizeof cyfry, w);
  (void)blad;  // ten digits always suffice
  const auto n = static_cast<std::size_t>(koniec - cyfry);
  const std::size_t znak = minus ? 1 : 0;
  if (znak + n + 1 > rozmiar) {
    bufor[0] = '\0';
    return bufor;
  }
  std::size_t zera = minimum > n ? minimum - n : 0;
  // For -42 with minimum 6 and rozmiar 6, four zeros shrink to two: "-0042". The check above keeps
  // this subtraction from wrapping.
  if (znak + zera + n + 1 > rozmiar) zera = rozmiar - 1 - znak - n;
  std::size_t i = 0;
  if (minus) bufor[i++] = '-';
  for (std::size_t k = 0; k < zera; ++k) bufor[i++] = '0';
  for (std::size_t k = 0; k < n; ++k) bufor[i++] = cyfry[k];
  bufor[i] = '\0';
  return bufor;
}

char* IntToStr(int32_t wartosc, char* bufor, std::size_t rozmiar, uint32_t minimum) {
  return NumToStr(wartosc, bufor, rozmiar, minimum, 'i');
}
