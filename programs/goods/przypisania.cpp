// Scale assignments and linked goods on the device.
#include "programs/bajtyesc.h"
#include "programs/goods/przypisania.h"

#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"

namespace {

// Reads and writes two values kept with a goods number: its scale and its linked goods. The device
// functions give up at once when NumerBledu is already set, so an earlier error survives a chain
// of calls. Under TervoSTX both values share one read and one write helper, told apart by the
// field letter N or P. The TervoESC branches fill BajtyDoPoslania from byte 1 and then send a
// sequence of their own.
constexpr uint8_t BladOdpowiedzi = 23;
constexpr uint8_t WagaNeutralna = 1;


// A refused field B is a goods without a record, a refused N a refused scale.
constexpr Odmowa OdmowyZapisuSTX[] = {{236, Skutek::Zamiana, 202, 2, "B"}, {236, Skutek::Zamiana, 208, 12, "N"}};

// "ADR" for the number with the empty fields asked; then the answer's A
// must be the number, `litera` a number, Q a number.
bool OdczytanoPoleTowaruSTX(uint32_t plu, char litera, uint32_t* wartosc, uint32_t* nastepny) {
  TFraMeString a, x, q;
  NumerDoPola(plu, 'A', &a);
  WartoscPola({litera, ""}, &x);
  WartoscPola({'Q', ""}, &q);
  if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "ADR", {&a, &x, &q})) return false;
  // The error is set in advance so that each early return below leaves it standing; it is cleared
  // only once all three fields have passed.
  UstawienieBledu(BladOdpowiedzi);
  uint32_t numer = 0;
  if (!LiczbaZOdpowiedzi('A', &numer) || numer != plu) return false;
  // The value may already be stored when Q fails, so callers must not use the outputs after false.
  if (!LiczbaZOdpowiedzi(litera, wartosc) || !LiczbaZOdpowiedzi('Q', nastepny)) return false;
  NumerBledu = 0;
  return true;
}

bool ZapisanoPoleTowaruSTX(uint32_t plu, char litera, uint32_t wartosc) {
  TFraMeString a, x;
  NumerDoPola(plu, 'A', &a);
  NumerDoPola(wartosc, litera, &x);
  // The result is ignored here because OsadBledu may still change the error; NumerBledu decides
  // afterwards.
  WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "ADW", {&a, &x});
  OsadBledu(OdmowyZapisuSTX, 0);
  return NumerBledu == 0;
}

}  // namespace

bool OdczytanoPrzypisanieWagiDoTowaru(uint32_t plu, uint8_t* waga, uint32_t* nastepny) {
  if (NumerBledu) return false;
  if (ProtokolemTervoSTX()) {
    uint32_t n = 0;
    if (!OdczytanoPoleTowaruSTX(plu, 'N', &n, nastepny)) return false;
    // The range is checked before narrowing to one byte, as 257 would otherwise turn into scale 1.
    if (n < 1 || n > 255) {
      UstawienieBledu(BladOdpowiedzi);
      return false;
    }
    *waga = static_cast<uint8_t>(n);
    return true;
  }
  NrPLUDoWyslania(plu, 1);
  PoslanieSekwencjiSterujacej(0x87, 1, 2, 2);
  if (NumerBledu) return false;
  *waga = BajtyOdebrane[1];
  *nastepny = plu + 1;
  return true;
}

bool ZapisanoPrzypisanieWagiDoTowaru(uint32_t plu, uint8_t waga) {
  if (NumerBledu) return false;
  if (ProtokolemTervoSTX()) return ZapisanoPoleTowaruSTX(plu, 'N', waga);
  NrPLUDoWyslania(plu, 1);
  // The goods number takes bytes 1 and 2, so the scale follows in byte 3 and three bytes are sent.
  BajtyDoPoslania[3] = waga;
  PoslanieSekwencjiSterujacej(0x88, 1, 3, 1);
  return NumerBledu == 0;
}

// Under TervoSTX a scale of 0 would be rejected by the read's 1 to 255 check, unlike a link, where
// 0 is accepted.
bool SkasowanoPrzypisanieWagiDoTowaru(uint32_t plu) { return ZapisanoPrzypisanieWagiDoTowaru(plu, WagaNeutralna); }

bool OdczytanoPowiazanieTowaru(uint32_t plu, uint32_t* powiazany, uint32_t* nastepny) {
  if (NumerBledu) return false;
  return OdczytanoPoleTowaruSTX(plu, 'P', powiazany, nastepny);
}

bool ZapisanoPowiazanieTowaru(uint32_t plu, uint32_t powiazany) {
  if (NumerBledu) return false;
  if (ProtokolemTervoSTX()) return ZapisanoPoleTowaruSTX(plu, 'P', powiazany);
  NrPLUDoWyslania(plu, 1);
  NrPLUDoWyslania(powiazany, 3);
  PoslanieSekwencjiSterujacej(0xAA, 1, 4, 1);
  return NumerBledu == 0;
}

bool SkasowanoPowiazanieTowaru(uint32_t plu) {
  if (NumerBledu) return false;
  if (ProtokolemTervoSTX()) return ZapisanoPoleTowaruSTX(plu, 'P', 0);
  NrPLUDoWyslania(plu, 1);
  PoslanieSekwencjiSterujacej(0xAB, 1, 2, 1);
  return NumerBledu == 0;
}

bool ZapisanoLiniePrzypisania(uint32_t plu, uint32_t wartosc, bool wartoscJakoNrPLU) {
  char b[32];
  // For 12 and 7 the second field is "00007" as a goods number and "7" otherwise; two ten-digit
  // values still fit the buffer.
  std::snprintf(b, sizeof b, wartoscJakoNrPLU ? "%05u\t%05u" : "%05u\t%u", plu, wartosc);
  return ZapisanoLinieWyjscia(b);
}
