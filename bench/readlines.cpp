// Reads every data line of a file with the suite's line reader and prints
// how many it read.
#include <cstdio>

#include "frame/linie.h"
#include "frame/syspliki.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  int plik = Moje_fopen(argv[1], TrybOdczyt);
  if (plik < 0) return 1;
  Napis linia;
  uint8_t zly = 0;
  long n = 0;
  while (OdczytanoZPlikuLinieDanych(plik, linia, &zly)) ++n;
  Moje_fclose(plik);
  std::printf("%ld\n", n);
  return 0;
}
