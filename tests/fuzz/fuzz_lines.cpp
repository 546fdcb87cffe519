// Feeds arbitrary file contents to the line reader and its marked-line
// readers, with an end-of-line sequence chosen by the first byte.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "frame/linie.h"
#include "frame/syspliki.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, std::size_t ile) {
  if (ile == 0) return 0;
  static const char* const konce[] = {"\r\n", "\n", "\r", "\x1e", "ab", "\r\n\r\n"};
  // The choosing byte stays in the file as well, since the whole input is written: 0Ah, 10 % 6 =
  // 4, makes "ab" the line end.
  KoniecLiniiTekstu = konce[dane[0] % (sizeof konce / sizeof konce[0])];
  const uint8_t tryb = ile > 1 ? dane[1] : 0;
  int plik = ::memfd_create("fuzz_lines", 0);
  if (plik < 0) return 0;
  if (::write(plik, dane, ile) != static_cast<ssize_t>(ile)) {
    ::close(plik);
    return 0;
  }
  ::lseek(plik, 0, SEEK_SET);
  // A new descriptor can reuse the number of one closed in an earlier run, so buffered data kept
  // under it must go before the first read.
  ZapomnienieBuforaOdczytu(plik);
  Napis linia;
  uint8_t zly = 0;
  for (int i = 0; i < 100000; ++i) {
    bool jest = false;
    switch ((tryb + i) % 3) {
      case 0: jest = OdczytanoZPlikuLinie(plik, linia) || OdczytanaLiniaZawieralaTylkoZnakKoncaLinii; break;
      case 1: jest = OdczytanoZPlikuLinieDanych(plik, linia, &zly); break;
      default: jest = OdczytanoZPlikuLinieNaglowka(plik, linia, &zly); break;
    }
    if (linia.size() > MaksymalnaDlugoscNapisu) __builtin_trap();
    // A failed read ends the loop only at the end of the file; otherwise the next reader in the
    // rotation tries.
    if (!jest && Moje_feof(plik)) break;
  }
  Moje_fclose(plik);
  KoniecLiniiTekstu = "\r\n";
  return 0;
}
