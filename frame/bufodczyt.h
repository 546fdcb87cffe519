// Block reading for the line reader: bytes are read from a descriptor in
// blocks, while the logical position (what the caller has consumed) stays
// exact for the writers that change a file in place.
#pragma once

#include <sys/types.h>

#include <cstddef>

// Reads up to n bytes at the logical position; returns the count (0 at the
// end of the file) or -1 on a read error.
ssize_t BuforOdczytuCzytaj(int plik, void* cel, std::size_t n);
// Direct access for the line reader: the bytes read ahead at the logical
// position (a block is read when none are waiting).  Returns their count, 0
// at the end of the file, -1 on a read error; BuforOdczytuZuzyj then
// consumes n of them.
ssize_t BuforOdczytuPodglad(int plik, const unsigned char** dane);
void BuforOdczytuZuzyj(int plik, std::size_t n);
// True when bytes read ahead are still waiting for the caller.
bool BuforOdczytuMaDane(int plik);
// Puts the descriptor's offset back at the logical position and drops what
// was read ahead (before a seek or a write on the same descriptor).
void BuforOdczytuWyrownaj(int plik);
// Drops what was read ahead without moving the descriptor (it was closed or
// opened anew).
void BuforOdczytuZapomnij(int plik);

// The buffer of the file read last, for the line reader's inline path.
namespace bufor_odczytu {
inline constexpr std::size_t RozmiarBloku = 65536;
struct BuforOdczytu {
  int plik = -1;
  std::size_t poczatek = 0;  // next byte for the caller
  std::size_t koniec = 0;    // bytes held
  unsigned long uzycie = 0;
  unsigned char dane[RozmiarBloku];
};
extern BuforOdczytu* Ostatni;
}  // namespace bufor_odczytu

// BuforOdczytuPodglad without a call while the file read last still has
// bytes waiting; *bufor is then the buffer that holds them, through which
// the caller consumes what it used (null after the call: consume with
// BuforOdczytuZuzyj).
inline ssize_t BuforOdczytuPodgladSzybki(int plik, const unsigned char** dane, bufor_odczytu::BuforOdczytu** bufor) {
  bufor_odczytu::BuforOdczytu* b = bufor_odczytu::Ostatni;
  if (b != nullptr && b->plik == plik && b->poczatek < b->koniec) {
    *dane = b->dane + b->poczatek;
    *bufor = b;
    return static_cast<ssize_t>(b->koniec - b->poczatek);
  }
  *bufor = nullptr;
  return BuforOdczytuPodglad(plik, dane);
}
