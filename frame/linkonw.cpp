// Integer texts and letter case.
#include "frame/linkonw.h"

#include "frame/sysstrin.h"

// Writes integers as text and changes ASCII case, all in the caller's buffer. itoa gathers digits
// lowest first and copies them out reversed; ltoa is itoa fixed at radix 10.
char* itoa(int32_t wartosc, char* bufor, int podstawa) {
  if (bufor == nullptr) return bufor;
  if (podstawa < 2 || podstawa > 36) podstawa = 10;
  char cyfry[DlugoscBuforaItoa];
  std::size_t n = 0;
  const bool minus = podstawa == 10 && wartosc < 0;
  // Negating in unsigned arithmetic also works for -2147483648, whose positive value does not fit
  // in int32_t.
  uint32_t w = minus ? 0u - static_cast<uint32_t>(wartosc) : static_cast<uint32_t>(wartosc);
  const auto p = static_cast<uint32_t>(podstawa);
  // The body runs at least once, so zero yields "0".
  do {
    const uint32_t c = w % p;
    cyfry[n++] = static_cast<char>(c < 10 ? '0' + c : 'A' + (c - 10));
    w /= p;
  } while (w != 0);
  std::size_t i = 0;
  if (minus) bufor[i++] = '-';
  while (n > 0) bufor[i++] = cyfry[--n];
  bufor[i] = '\0';
  return bufor;
}

char* ltoa(int32_t wartosc, char* bufor, int /*podstawa*/) { return itoa(wartosc, bufor, 10); }

char* strupr(char* tekst) {
  if (tekst == nullptr) return tekst;
  for (char* p = tekst; *p; ++p) *p = DuzaLiteraASCII(*p);
  return tekst;
}

char* strlwr(char* tekst) {
  if (tekst == nullptr) return tekst;
  for (char* p = tekst; *p; ++p) *p = MalaLiteraASCII(*p);
  return tekst;
}
