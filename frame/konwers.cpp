// Eight- and six-byte numbers and their decimal texts.
#include "frame/konwers.h"

#include <charconv>
#include <cstring>

// Converts eight- and six-byte little-endian numbers to and from uint64_t, and goes through that
// value to reach decimal text. Byte order is therefore handled only in the four value functions.
// atob and btoa each return a static object, so a result must be used or copied before the next
// call of the same function.
uint8_t f_konwersja = 0;

namespace {

LiczbaOsmiobajtowa WynikAtob{};
char WynikBtoa[21];  // 20 digits of 2^64 - 1 and the NUL

// Decimal digits of a 64-bit value into `bufor` (at least 21 bytes).
std::size_t CyfryDziesietne(uint64_t wartosc, char* bufor) {
  // std::to_chars writes no NUL, so its range stops at 20 bytes and the 21st stays free for one.
  auto [koniec, blad] = std::to_chars(bufor, bufor + 20, wartosc);
  (void)blad;  // 20 digits always suffice
  *koniec = '\0';
  return static_cast<std::size_t>(koniec - bufor);
}

}  // namespace

uint64_t WartoscLiczbyOsmiobajtowej(const LiczbaOsmiobajtowa& liczba) {
  uint64_t w = 0;
  // Runs from the highest byte down, so byte 0 ends up lowest: bytes 0x34, 0x12 and six zeros give
  // 0x1234.
  for (std::size_t i = liczba.size(); i-- > 0;) w = (w << 8) | liczba[i];
  return w;
}

uint64_t WartoscLiczbySzesciobajtowej(const LiczbaSzesciobajtowa& liczba) {
  uint64_t w = 0;
  for (std::size_t i = liczba.size(); i-- > 0;) w = (w << 8) | liczba[i];
  return w;
}

LiczbaOsmiobajtowa LiczbaOsmiobajtowaZWartosci(uint64_t wartosc) {
  LiczbaOsmiobajtowa l{};
  for (auto& b : l) {
    b = static_cast<uint8_t>(wartosc & 0xFF);
    wartosc >>= 8;
  }
  return l;
}

LiczbaSzesciobajtowa LiczbaSzesciobajtowaZWartosci(uint64_t wartosc) {
  LiczbaSzesciobajtowa l{};
  // Six passes take bits 0 to 47 and drop the rest: 2^48 + 5 becomes 5.
  for (auto& b : l) {
    b = static_cast<uint8_t>(wartosc & 0xFF);
    wartosc >>= 8;
  }
  return l;
}

const LiczbaOsmiobajtowa& atob(std::string_view tekst) {
  uint64_t w = 0;
  f_konwersja = 0;
  for (char c : tekst) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') {
      f_konwersja = 1;
      break;
    }
    const uint64_t cyfra = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, because a wrapped product would go unnoticed. With w =
    // 1844674407370955161, digit 5 still fits and gives 2^64 - 1, while digit 6 sets code 2.
    if (w > (UINT64_MAX - cyfra) / 10) {
      f_konwersja = 2;
      break;
    }
    w = w * 10 + cyfra;
  }
  // Digits gathered before the failure are dropped.
  if (f_konwersja != 0) w = 0;
  WynikAtob = LiczbaOsmiobajtowaZWartosci(w);
  return WynikAtob;
}

const char* btoa(const LiczbaOsmiobajtowa& liczba) {
  CyfryDziesietne(WartoscLiczbyOsmiobajtowej(liczba), WynikBtoa);
  return WynikBtoa;
}

void KonwersjaLiczbyOsmiobajtowejNaString(const LiczbaOsmiobajtowa& liczba, Napis& cel) {
  char bufor[21];
  std::size_t n = CyfryDziesietne(WartoscLiczbyOsmiobajtowej(liczba), bufor);
  cel.Ustaw(std::string_view(bufor, n));
}

void KonwersjaLiczbySzesciobajtowejNaString(const LiczbaSzesciobajtowa& liczba, Napis& cel) {
  char bufor[21];
  std::size_t n = CyfryDziesietne(WartoscLiczbySzesciobajtowej(liczba), bufor);
  cel.Ustaw(std::string_view(bufor, n));
}

void ZerowanieLiczbyOsmiobajtowej(LiczbaOsmiobajtowa& liczba) { liczba.fill(0); }

void ZerowanieLiczbySzesciobajtowej(LiczbaSzesciobajtowa& liczba) { liczba.fill(0); }

uint8_t BCD2BIN(uint8_t bajt) {
  // 0x59 gives 5 * 10 + 9 = 59.
  return static_cast<uint8_t>((bajt >> 4) * 10 + (bajt & 0x0F));
}
