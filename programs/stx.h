// What the programs of every family share under TervoSTX: the switch of the
// output lines' number reformatting, requests of a few fields and the fields
// of the answer.  The protocol test is link/parametr.h's ProtokolemTervoSTX.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "frame/sysproc.h"
#include "link/parametr.h"
#include "link/tervostx.h"

// While it lives the data lines are written as built, without the TervoSTX
// number reformatting (points kept, no trimming); the switch is restored
// when it ends.  `wylaczenie` false: the switch is left as it stands.
class BezKonwersjiLiniiSTX {
 public:
  explicit BezKonwersjiLiniiSTX(bool wylaczenie = true) : zapisane_(KonwertowacPlikiDlaProtokoluTervoSTX) {
    if (wylaczenie) KonwertowacPlikiDlaProtokoluTervoSTX = 0;
  }
  ~BezKonwersjiLiniiSTX() { KonwertowacPlikiDlaProtokoluTervoSTX = zapisane_; }
  BezKonwersjiLiniiSTX(const BezKonwersjiLiniiSTX&) = delete;
  BezKonwersjiLiniiSTX& operator=(const BezKonwersjiLiniiSTX&) = delete;

 private:
  uint8_t zapisane_;
};

// One request with the shared records; true when the device accepted it.
bool ZadanieTervoSTX(const char* mnemonik, std::initializer_list<const TFraMeString*> pola);
// A request of one field: `litera` with the number in decimal.
bool ZadanieONumer(const char* mnemonik, char litera, uint32_t numer);
// Field `litera` of the last answer, exactly once; 23 when missing.
bool PoleOdpowiedzi(char litera, TFraMeString* cel);
// The device refused the field with this letter (result code 12 naming
// it): the end of a list.
bool OdmowaPola(char litera);
// A value 0 or 1 of a sub-field (or field) by letter; error 23 otherwise.
bool WartoscBitowa(const TFraMeString& pole, char litera, bool podpole, TFraMeString* cel);
// How many fields of the last answer carry this letter.
uint32_t IlePolOdpowiedzi(char litera);

// Under TervoSTX a register of the V37 family takes no key assignments:
// error 25 (true).  True as well when an error is set already.
bool OdmowaPrzypisanDlaKasyV37();
