// The goods (PLU) service: the PLU range of a device.
#include "services/towarpro.h"

#include "frame/bledy.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/typkasy.h"
#include "services/article.h"

namespace {

constexpr uint32_t NajwyzszyMozliwyPLU = 0xFFFF;
constexpr uint8_t KodMaksymalnegoPLU = 0x6F;
constexpr uint8_t KodOdczytuTowaru = 0xAC;
constexpr uint8_t KodSprawdzeniaPLU = 0xE6;
constexpr uint8_t BladBrakuTowaru = 202;
constexpr uint8_t BladNumeruTowaru = 105;
// The search halves a range of 16 bits: it never needs more asks than this.
constexpr int MaksymalnieZapytanWyszukiwania = 64;

// The highest PLU of the article information, asked once per operation.
bool MaksymalnyPLUTervoSTX(int32_t* max) {
  auto& f = SzczegoloweDaneOTypieUrzadzenia.MaksymalnyNumerTowaru;
  if (f.Znany) {
    *max = f.Wartosc;
    return true;
  }
  int32_t ile = 0, najnizszy = 0, najwyzszy = 0;
  if (!OdczytanoInformacjeOTowarachProtokolemTervoSTX(max, &ile, &najnizszy, &najwyzszy)) return false;
  return NumerBledu == 0;
}

bool BezZapytaniaOMaksymalnyPLU() {
  return KasaHurnPolska() || DrukarkaGlotEJPolska() || DrukarkaGlotPolska() || DrukarkaFruvaPolska();
}

}  // namespace

bool SprawdzonoCzyNumerTowaruWiekszyNizMaksymalnyMozliwy(uint32_t plu, uint8_t* poza) {
  if (NumerBledu != 0) return false;
  if (ProtokolemTervoSTX()) {
    int32_t max = 0;
    if (!MaksymalnyPLUTervoSTX(&max)) return false;
    *poza = static_cast<uint32_t>(max) < plu ? 1 : 0;
    return true;
  }
  BajtyDoPoslania[1] = static_cast<uint8_t>(plu & 0xFF);
  BajtyDoPoslania[2] = static_cast<uint8_t>((plu >> 8) & 0xFF);
  if (UrzadzenieZNumeremNieUnikatowym())
    PoslanieSekwencjiSterujacej(KodOdczytuTowaru, 1, 2, 36);
  else
    PoslanieSekwencjiSterujacej(KodSprawdzeniaPLU, 1, 2, 2);
  if (NumerBledu == 0 || NumerBledu == BladBrakuTowaru) {
    WyczyszczenieBleduIRozszerzenia();
    *poza = 0;
    return true;
  }
  if (NumerBledu == BladNumeruTowaru) {
    WyczyszczenieBleduIRozszerzenia();
    *poza = 1;
    return true;
  }
  return false;
}

bool OdczytanoMaxNrPLU(int32_t* max) {
  if (NumerBledu != 0) return false;
  if (ProtokolemTervoSTX()) return MaksymalnyPLUTervoSTX(max);
  if (BezZapytaniaOMaksymalnyPLU()) {
    *max = 0;
    return true;
  }
  if (KasaPolskaWIBLubNowsza()) {
    PoslanieSekwencjiSterujacej(KodMaksymalnegoPLU, 3, 0, 0);
    if (NumerBledu == 0) {
      *max = BajtyOdebrane[1] + 256 * BajtyOdebrane[2];
      return true;
    }
    if (NumerBledu != 24) return false;
    WyczyszczenieBleduIRozszerzenia();
  }
  // Binary search over the PLU numbers; PLU 1 counts as within the range
  // until the device says otherwise.
  uint32_t lo = 1, mid = NajwyzszyMozliwyPLU, hi = NajwyzszyMozliwyPLU;
  for (int zapytanie = 0; zapytanie < MaksymalnieZapytanWyszukiwania; ++zapytanie) {
    uint8_t poza = 0;
    if (!SprawdzonoCzyNumerTowaruWiekszyNizMaksymalnyMozliwy(mid, &poza)) return false;
    if (poza) {
      if (mid <= lo) {
        // Not even the lowest number is within the range.
        *max = static_cast<int32_t>(lo - 1);
        return true;
      }
      hi = mid;
      mid = lo + (mid - lo) / 2;
    } else {
      lo = mid;
      mid = hi;
      if (hi - lo <= 1) {
        *max = static_cast<int32_t>(lo);
        return true;
      }
      mid = lo + (hi - lo) / 2;
    }
  }
  UstawienieBledu(23);
  return false;
}
