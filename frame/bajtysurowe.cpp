/*
 * Passes raw bytes to and from the line through the link's byte routines. Each public function
 * first asks LiniaGotowa and then works under the global NumerBledu, which both stops the receive
 * loops and is the value returned.
 */
#include "frame/bajtysurowe.h"

#include <cstring>
#include <vector>

#include "frame/bledy.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/sysseria.h"

namespace {

// The line must be open and speak plain TervoESC.
bool LiniaGotowa(int32_t bezTransmisji, int32_t innyProtokol) {
  // An error already pending is kept: the line is not touched and the caller gets the earlier
  // number.
  if (NumerBledu) return false;
  if (!ZainicjowanoPortSzeregowy) {
    UstawienieBledu(234, bezTransmisji);
    return false;
  }
  if (TypProtokoluTransmisji != ProtokolTervoESC) {
    UstawienieBledu(234, innyProtokol);
    return false;
  }
  return true;
}

}  // namespace

uint8_t PoslanieNBajtow(const uint8_t* bajty, std::size_t ile) {
  if (!LiniaGotowa(1, 2)) return NumerBledu;
  // The byte sender counts from 1.
  std::vector<uint8_t> od1(ile + 1, 0);
  if (ile) std::memcpy(od1.data() + 1, bajty, ile);
  // Error 20 is set only when the sender left no number of its own.
  if (!PoslanoCiagBajtow(od1.data(), static_cast<int32_t>(ile)) && NumerBledu == 0) UstawienieBledu(20);
  return NumerBledu;
}

uint8_t OdebranieNBajtow(uint8_t* bufor, std::size_t ile) {
  if (!LiniaGotowa(3, 4)) return NumerBledu;
  for (std::size_t i = 0; i < ile && NumerBledu == 0; ++i) {
    uint8_t b = BajtOdebranyZUrzadzenia();
    if (NumerBledu == 0) bufor[i] = b;
  }
  return NumerBledu;
}

uint8_t OdebranieBajtowZawierajacychWzorzec(uint8_t* bufor, std::size_t pojemnosc, const uint8_t* wzorzec,
                                            std::size_t dlugoscWzorca, std::size_t* odebrano) {
  *odebrano = 0;
  if (!LiniaGotowa(5, 6)) return NumerBledu;
  while (NumerBledu == 0 && *odebrano < pojemnosc) {
    uint8_t b = BajtOdebranyZUrzadzenia();
    if (NumerBledu) break;
    bufor[(*odebrano)++] = b;
    // A pattern of 3 bytes is first compared after the third byte. With an empty pattern,
    // reception goes on until the buffer is full.
    if (dlugoscWzorca && *odebrano >= dlugoscWzorca &&
        std::memcmp(bufor + *odebrano - dlugoscWzorca, wzorzec, dlugoscWzorca) == 0)
      break;
  }
  return NumerBledu;
}
