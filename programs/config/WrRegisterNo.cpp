// WrRegisterNo: a new number in the system, from the first data line; under
// TervoESC as two ASCII digits by 43h (1..99, else 19), under TervoSTX as
// "YNW" F as written.
#include <cstdint>

#include "frame/bledy.h"
#include "frame/napis.h"
#include "frame/skladnia.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/stx.h"

namespace {

constexpr uint8_t KodNumeruKasy = 0x43;
constexpr uint32_t NajwyzszyNumerKasy = 99;
constexpr uint8_t BladNumeruKasy = 19;
constexpr Pole PolaNumeruTervoESC[] = {Pole::Byte};

}  // namespace

void Praca_WrRegisterNo() {
  if (ProtokolemTervoSTX()) {
    PierwszaLiniaDoZapisu({}, [](const Wiersz& w) {
      // Field 1 as written; a line without it sends an empty F.
      Napis numer;
      if (!NapisZawieraDanaLubPustyString(w.Linia.Widok(), 1, numer)) numer.Wyczysc();
      TFraMeString f;
      CStringToFrameString(numer.c_str(), 'F', &f, 1);
      ZadanieTervoSTX("YNW", {&f});
    });
    return;
  }
  PierwszaLiniaDoZapisu({.Pola = PolaNumeruTervoESC}, [](const Wiersz& w) {
    const uint32_t n = w.Liczby[1];
    if (n == 0 || n > NajwyzszyNumerKasy) return UstawienieBledu(BladNumeruKasy);
    BajtyDoPoslania[1] = static_cast<uint8_t>('0' + n / 10);
    BajtyDoPoslania[2] = static_cast<uint8_t>('0' + n % 10);
    PoslanieSekwencjiSterujacej(KodNumeruKasy, 1, 2, 0);
  });
}
