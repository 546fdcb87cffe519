// What the programs of every family share under TervoSTX: the protocol test
// and the switch of the output lines' number reformatting.
#pragma once

#include <cstdint>

#include "frame/sysproc.h"
#include "link/parametr.h"

// The run speaks TervoSTX.
inline bool TervoSTX() { return TypProtokoluTransmisji == ProtokolTervoSTX; }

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
