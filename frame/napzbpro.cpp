// Decimal texts of answer-byte stretches.
#include "frame/napzbpro.h"

#include <charconv>

#include "frame/napis.h"
#include "frame/sysstrin.h"

// Turns a stretch of little-endian bytes into decimal text. Both short forms call
// NapisZBajtowOpisujacychOgolnie, which works on a local copy, so the negation in
// UjemnaLiczbaWKodzieU2 does not alter the caller's bytes. The result stays in the shared
// StringZwracanyPrzezFunkcje and the next call overwrites it, so a caller that needs it longer
// must copy it.
void ZerowanieBajtowOpisujacych(std::span<uint8_t, DlugoscBajtowOpisujacych> bufor) {
  for (auto& b : bufor) b = 0;
}

bool UjemnaLiczbaWKodzieU2(std::span<uint8_t> bajty) {
  if (bajty.size() > 8) bajty = bajty.first(8);
  if (bajty.empty() || (bajty.back() & 0x80) == 0) return false;
  // Bytes 00 FF (-256): FF + 1 gives 00 with carry 1, then 00 + 1 gives 01, so the magnitude is 00
  // 01, or 256.
  unsigned przeniesienie = 1;  // ~x + 1, byte by byte from the lowest
  for (auto& b : bajty) {
    const unsigned s = static_cast<uint8_t>(~b) + przeniesienie;
    b = static_cast<uint8_t>(s & 0xFF);
    przeniesienie = s >> 8;
  }
  return true;
}

const char* NapisZBajtowOpisujacychOgolnie(std::span<const uint8_t> bajty, uint32_t pierwszy, uint32_t ostatni,
                                           uint8_t dziesietne, bool zeZnakiem) {
  uint8_t liczba[8] = {};
  std::size_t n = 0;
  if (ostatni >= pierwszy && pierwszy < bajty.size()) {
    std::size_t koniec = ostatni;
    if (koniec >= bajty.size()) koniec = bajty.size() - 1;
    if (koniec - pierwszy >= 8) koniec = pierwszy + 7;
    n = koniec - pierwszy + 1;
    for (std::size_t i = 0; i < n; ++i) liczba[i] = bajty[pierwszy + i];
  }
  // The span ends at the last copied byte, so the sign bit is that byte's: FF alone is -1, while
  // FF 00 is 255.
  bool minus = zeZnakiem && UjemnaLiczbaWKodzieU2(std::span<uint8_t>(liczba, n));
  uint64_t w = 0;
  for (std::size_t i = 8; i-- > 0;) w = (w << 8) | liczba[i];
  char cyfry[21];
  auto [koniecCyfr, blad] = std::to_chars(cyfry, cyfry + 20, w);
  (void)blad;
  Napis tekst(std::string_view(cyfry, static_cast<std::size_t>(koniecCyfr - cyfry)));
  if (w == 0) minus = false;
  if (dziesietne > 0) {
    // One digit must remain before the point: 5 with 2 decimals becomes "005", then "0.05".
    UzupelnienieNapisuZLewejStrony(tekst, uint32_t{dziesietne} + 1, '0');
    Napis wynik(tekst.Widok().substr(0, tekst.size() - dziesietne));
    wynik.Dolacz('.');
    wynik.Dolacz(tekst.Widok().substr(tekst.size() - dziesietne));
    tekst = wynik;
  }
  // The sign goes on last so that the padding zeros stand behind it.
  if (minus) tekst.Poprzedz("-");
  StringZwracanyPrzezFunkcje = tekst;
  return StringZwracanyPrzezFunkcje.c_str();
}

const char* NapisZBajtowOpisujacych(std::span<const uint8_t> bajty, uint32_t pierwszy, uint32_t ostatni,
                                    uint8_t dziesietne) {
  return NapisZBajtowOpisujacychOgolnie(bajty, pierwszy, ostatni, dziesietne, false);
}

const char* NapisZBajtowOpisujacychWKodzieU2(std::span<const uint8_t> bajty, uint32_t pierwszy, uint32_t ostatni,
                                             uint8_t dziesietne) {
  return NapisZBajtowOpisujacychOgolnie(bajty, pierwszy, ostatni, dziesietne, true);
}
