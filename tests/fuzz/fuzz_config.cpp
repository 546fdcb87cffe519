// Feeds arbitrary configuration lines to the association checker, the
// device-name and transport-parameter checkers, the register-number
// comparison and the masking of the controller authorisation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/napis.h"
#include "frame/skladnia.h"
#include "link/parametr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, std::size_t ile) {
  std::string_view t(reinterpret_cast<const char*>(dane), ile > MaksymalnaDlugoscNapisu ? MaksymalnaDlugoscNapisu : ile);
  Napis linia(t);
  Napis pole;
  if (NapisZawieraDana(linia, 2, pole)) PoprawnaSkladniaSkojarzenia(pole.c_str());
  PoprawnaSkladniaSkojarzenia(linia.c_str());
  PoprawnyTypUrzadzeniaZPlikuKonfiguracji(linia.c_str());
  PoprawnaSkladniaParametrowModemuZPlikuKonfiguracji(linia.c_str());
  PoprawnaSkladniaParametrowSocketaZPlikuKonfiguracji(linia.c_str());
  PoprawnaSkladniaParametrowKablaZPlikuKonfiguracji(linia.c_str());
  Napis numer;
  NapisZawieraDana(linia, 1, numer);
  JednakoweNumeryKasy(numer.c_str(), linia.c_str());
  Napis maska = linia;
  ZamaskowanieAutoryzacjiWLiniiKonfiguracji(maska);
  if (maska.size() != linia.size()) __builtin_trap();
  return 0;
}
