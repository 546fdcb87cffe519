// Arbitrary device bytes into the TervoSTX answer parser and the field
// look-ups.
//
// The first input byte chooses the mnemonic of the request that the answer
// belongs to; the rest is one received frame from STX to ETX (kept as it
// is, so that the check characters are mostly wrong), and once more with
// its check characters made right, so that the header checks, the result
// codes and the look-ups see the bytes too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/bledy.h"
#include "link/tervostx.h"

namespace {

constexpr const char* Mnemoniki[] = {"XTR", "YSR", "ADW", "ADR", "CDR", "YWR", "SLR", "YHR", "AIR", "A", ""};

void Przejrzenie(const TFraMeString& sekcja) {
  TFraMeString pole, pod, el;
  for (uint32_t n = 1; n <= 4; ++n) GetFieldFromSectionByNumber(sekcja, n, &pole);
  for (char litera : {'A', 'B', 'S', 'w', 'D', 'X'}) {
    NumerBledu = 0;
    if (GetFieldFromSectionByDSC(sekcja, litera, 1, 1, &pole) && GetSubfieldFromFieldByDSC(pole, 'A', 1, 1, &pod))
      GetElementFromSubfieldByDSC(pod, 'c', 1, 1, &el);
    GetFieldFromSectionByDSC(sekcja, litera, 2, 2, &pole);
    FrameStringContainsIntNumber(&pole, 0, true);
    TFraMeString k = pole;
    FrameStringContainsPriceOrAmount(&k, 2, 0);
    k = pole;
    FrameStringContainsPriceOrAmount(&k, 0, 3);
    k = pole;
    FrameStringContainsPercent(&k);
    k = pole;
    FrameStringContainsDate(&k);
    k = pole;
    FrameStringContainsTime(&k);
    k = pole;
    FrameStringContainsQuantity(&k);
    k = pole;
    FrameStringContainsCurrencyConversionRate(&k);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, std::size_t n) {
  if (n < 1) return 0;
  TFraMe zadanie;
  CStringToFrameString(Mnemoniki[dane[0] % (sizeof Mnemoniki / sizeof Mnemoniki[0])], 0, &zadanie.data_section);
  std::vector<uint8_t> ramka(dane + 1, dane + n);

  static TFraMe odebrana;
  NumerBledu = 0;
  SprawdzenieIRozbiorRamki(ramka.data(), ramka.size(), &odebrana);
  Napis linia;
  ZbudowanieLiniiLoguRamki(ramka.data(), ramka.size(), true, linia);

  // The same bytes as a frame whose check characters are right.
  std::vector<uint8_t> poprawna{0x02};
  poprawna.insert(poprawna.end(), ramka.begin(), ramka.end());
  char cyfry[8];
  std::snprintf(cyfry, sizeof cyfry, "%04X", CRC16(poprawna.data() + 1, poprawna.size() - 1));
  poprawna.insert(poprawna.end(), cyfry, cyfry + 4);
  poprawna.push_back(0x03);
  NumerBledu = 0;
  if (SprawdzenieIRozbiorRamki(poprawna.data(), poprawna.size(), &odebrana) == 0) {
    IsErrorInAnswerFrame(zadanie, odebrana);
    Przejrzenie(odebrana.data_section);
  }
  ZbudowanieLiniiLoguRamki(poprawna.data(), poprawna.size(), true, linia);
  NumerBledu = 0;
  return 0;
}
