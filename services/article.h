// Article commands over TervoSTX.
#pragma once

#include <cstdint>

// The "AIR" query: the highest PLU the device can hold (also kept in the
// device record), the number of programmed goods and the lowest and highest
// programmed PLU.  True when all four were taken; a missing or repeated
// field is error 23, a field that is no number gives false without error;
// the outputs from the failing field on are left as they were.
bool OdczytanoInformacjeOTowarachProtokolemTervoSTX(int32_t* max, int32_t* ile, int32_t* najnizszy,
                                                    int32_t* najwyzszy);

// The same for callers that hold the numbers unsigned.
inline bool OdczytanoInformacjeOTowarachProtokolemTervoSTX(uint32_t* max, uint32_t* ile, uint32_t* najnizszy,
                                                           uint32_t* najwyzszy) {
  int32_t w[4] = {static_cast<int32_t>(*max), static_cast<int32_t>(*ile), static_cast<int32_t>(*najnizszy),
                  static_cast<int32_t>(*najwyzszy)};
  const bool ok = OdczytanoInformacjeOTowarachProtokolemTervoSTX(&w[0], &w[1], &w[2], &w[3]);
  *max = static_cast<uint32_t>(w[0]);
  *ile = static_cast<uint32_t>(w[1]);
  *najnizszy = static_cast<uint32_t>(w[2]);
  *najwyzszy = static_cast<uint32_t>(w[3]);
  return ok;
}
