// Block reading with exact logical positions.
#include "frame/bufodczyt.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

// Serves reads through 64 KiB blocks held in a small static pool, so a descriptor's kernel offset
// runs ahead of the caller's position by koniec - poczatek bytes. Reading and peeking find or
// assign a buffer, stamp it from a shared use counter and refill it only once it is empty;
// consuming just advances poczatek. Code that seeks or writes on the descriptor itself must
// realign it first, and a closed descriptor must be forgotten, or a reused number would be served
// the old file's bytes.
bufor_odczytu::BuforOdczytu* bufor_odczytu::Ostatni = nullptr;

namespace {

constexpr int LiczbaBuforow = 8;  // files read at the same time by one run

using bufor_odczytu::BuforOdczytu;
using bufor_odczytu::RozmiarBloku;

BuforOdczytu Bufory[LiczbaBuforow];
unsigned long LicznikUzyc = 0;

// The buffer used last: a reader of one file finds it at once.
BuforOdczytu*& Ostatni = bufor_odczytu::Ostatni;

BuforOdczytu* Znajdz(int plik) {
  if (Ostatni != nullptr && Ostatni->plik == plik) return Ostatni;
  for (auto& b : Bufory)
    if (b.plik == plik) return Ostatni = &b;
  return nullptr;
}

BuforOdczytu* ZnajdzLubPrzydziel(int plik) {
  if (auto* b = Znajdz(plik)) return b;
  BuforOdczytu* wybrany = nullptr;
  for (auto& b : Bufory) {
    // A free buffer ends the search; otherwise the lowest stamp wins, so stamps 5, 3 and 9 pick
    // the 3.
    if (b.plik == -1) {
      wybrany = &b;
      break;
    }
    if (wybrany == nullptr || b.uzycie < wybrany->uzycie) wybrany = &b;
  }
  // Rewinding before reuse lets the evicted file's unread bytes be read again later.
  if (wybrany->plik != -1) BuforOdczytuWyrownaj(wybrany->plik);  // evict the least used
  wybrany->plik = plik;
  wybrany->poczatek = wybrany->koniec = 0;
  return Ostatni = wybrany;
}

}  // namespace

ssize_t BuforOdczytuCzytaj(int plik, void* cel, std::size_t n) {
  if (plik < 0) return -1;
  BuforOdczytu* b = ZnajdzLubPrzydziel(plik);
  b->uzycie = ++LicznikUzyc;
  auto* wyjscie = static_cast<unsigned char*>(cel);
  std::size_t dane = 0;
  while (dane < n) {
    if (b->poczatek == b->koniec) {
      // Order holds because the buffer is empty here: with 100 bytes waiting and n = 70000, those
      // 100 are copied first, then 69900 are requested directly.
      if (n - dane >= RozmiarBloku) {  // a large read goes straight to the file
        ssize_t r;
        do {
          r = ::read(plik, wyjscie + dane, n - dane);
        } while (r < 0 && errno == EINTR);
        // Bytes already copied outrank the error; -1 is returned only when none were.
        if (r < 0) return dane ? static_cast<ssize_t>(dane) : -1;
        if (r == 0) break;
        dane += static_cast<std::size_t>(r);
        continue;
      }
      ssize_t r;
      do {
        r = ::read(plik, b->dane, RozmiarBloku);
      } while (r < 0 && errno == EINTR);
      if (r < 0) return dane ? static_cast<ssize_t>(dane) : -1;
      if (r == 0) break;
      b->poczatek = 0;
      b->koniec = static_cast<std::size_t>(r);
    }
    std::size_t ile = b->koniec - b->poczatek;
    if (ile > n - dane) ile = n - dane;
    std::memcpy(wyjscie + dane, b->dane + b->poczatek, ile);
    b->poczatek += ile;
    dane += ile;
  }
  return static_cast<ssize_t>(dane);
}

ssize_t BuforOdczytuPodglad(int plik, const unsigned char** dane) {
  if (plik < 0) return -1;
  BuforOdczytu* b = ZnajdzLubPrzydziel(plik);
  b->uzycie = ++LicznikUzyc;
  if (b->poczatek == b->koniec) {
    ssize_t r;
    do {
      r = ::read(plik, b->dane, RozmiarBloku);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) {
      b->poczatek = b->koniec = 0;
      return r;
    }
    b->poczatek = 0;
    b->koniec = static_cast<std::size_t>(r);
  }
  *dane = b->dane + b->poczatek;
  return static_cast<ssize_t>(b->koniec - b->poczatek);
}

void BuforOdczytuZuzyj(int plik, std::size_t n) {
  BuforOdczytu* b = Znajdz(plik);
  if (b == nullptr) return;
  // Clamped, since poczatek beyond koniec would wrap the unsigned count of waiting bytes.
  b->poczatek += n < b->koniec - b->poczatek ? n : b->koniec - b->poczatek;
}

bool BuforOdczytuMaDane(int plik) {
  BuforOdczytu* b = Znajdz(plik);
  return b != nullptr && b->poczatek < b->koniec;
}

void BuforOdczytuWyrownaj(int plik) {
  BuforOdczytu* b = Znajdz(plik);
  if (b == nullptr) return;
  std::size_t naprzod = b->koniec - b->poczatek;
  // With koniec 1000 and poczatek 300, the offset moves back 700.
  if (naprzod) ::lseek(plik, -static_cast<off_t>(naprzod), SEEK_CUR);
  b->plik = -1;
  b->poczatek = b->koniec = 0;
}

void BuforOdczytuZapomnij(int plik) {
  BuforOdczytu* b = Znajdz(plik);
  if (b == nullptr) return;
  b->plik = -1;
  b->poczatek = b->koniec = 0;
}
