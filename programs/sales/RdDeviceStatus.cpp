// RdDeviceStatus: the device's status bits, one line per bit.
#include <cctype>
#include <cstdio>

#include "frame/bledy.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/identyf.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "link/typkasy.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"

namespace {

// Asks the device for its status piece by piece and writes each bit as a numbered 0 or 1, lowest
// bit first. TervoESC walks a fixed table of one-byte sequences and writes "?" for bits it could
// not learn; TervoSTX asks for 32-bit words by rising number until the device refuses one. A
// failure that is not expected ends the reading and stays in NumerBledu.
constexpr int NajwyzszeSlowoStatusu = 255;
constexpr int BitowWSlowie = 32;
constexpr int BitowWBajcie = 8;

bool BajtPytanyZawsze() { return true; }
bool BajtStatusu4() {
  return !DrukarkaGlotEJPolska() && !DrukarkaGlotPolska() && (KasaPolskaWIBLubNowsza() || KasaWegierska());
}

// The status bytes of TervoESC: each the second confirmation byte of its
// sequence.
struct BajtStatusu {
  uint8_t Kod;
  bool (*Pytany)();
};
// The position in this table fixes the bit numbers: 0x5B gives 01 to 08 and 0x53 gives 41 to 48,
// so a reordered or inserted entry renumbers the output.
constexpr BajtStatusu TablicaBajtowStatusu[] = {
    {0x5B, BajtPytanyZawsze}, {0x54, BajtPytanyZawsze}, {0x55, BajtPytanyZawsze},
    {0x56, BajtPytanyZawsze}, {0x57, BajtStatusu4},     {0x53, KasaWegierskaWIBZProgramem03LubNowsza},
};

void StatusTervoESC() {
  if (!UstalonoOdpowiedzNaFF() || !UstalonoNumerWersjiProgramu()) return;
  int k = 0;
  for (const auto& b : TablicaBajtowStatusu) {
    bool znany = false;
    uint8_t bajt = 0;
    if (b.Pytany()) {
      PoslanieSekwencjiSterujacej(b.Kod, 2, 0, 0);
      // Error 24 only makes this byte unknown; its eight lines are still written.
      if (NumerBledu != 0 && NumerBledu != 24) return;
      znany = NumerBledu == 0;
      bajt = BajtyOdebrane[1];
    }
    for (int bit = 1; bit <= BitowWBajcie; ++bit) {
      char numer[8];
      std::snprintf(numer, sizeof numer, "%02d", k * BitowWBajcie + bit);
      Napis linia(numer);
      DolaczPole(linia, !znany ? "?" : ((bajt >> (bit - 1)) & 1) ? "1" : "0");
      if (!ZapisanoLinieWyjscia(linia)) return;
    }
    if (NumerBledu == 24) WyczyszczenieBleduIRozszerzenia();
    // Bytes that were not asked count too, which keeps the later numbers the same on every device.
    ++k;
  }
}

void StatusTervoSTX() {
  for (int k = 1; k <= NajwyzszeSlowoStatusu; ++k) {
    TFraMeString r;
    NumerDoPola(static_cast<uint32_t>(k), 'R', &r);
    if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "YSR", {&r})) {
      // A refusal of field R means there is no word k: the normal end, not an error.
      if (OdmowaPola('R')) WyczyszczenieBleduIRozszerzenia();
      return;
    }
    // Set in advance, so that each early return below reports a wrong answer; cleared once the
    // whole word is read.
    UstawienieBledu(23);
    TFraMeString s, a, b;
    if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'S', 1, 1, &s) ||
        !GetSubfieldFromFieldByDSC(s, 'A', 1, 1, &a) || !FrameStringContainsIntNumber(&a, 0, false) ||
        a.value != static_cast<uint32_t>(k) || !GetSubfieldFromFieldByDSC(s, 'B', 1, 1, &b))
      return;
    // Eight hexadecimal digits fill exactly the 32 bits of the word.
    if (b.length != 8 || b.Widok().find(' ') != std::string_view::npos ||
        !std::isxdigit(static_cast<unsigned char>(b.text[0])))
      return;
    uint32_t slowo = 0;
    for (int i = 0; i < b.length && std::isxdigit(static_cast<unsigned char>(b.text[i])); ++i) {
      const char c = b.text[i];
      slowo = slowo * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    WyczyszczenieBleduIRozszerzenia();
    for (int bit = 1; bit <= BitowWSlowie; ++bit) {
      char n[16];
      // Word 2 starts at number 33; unlike under TervoESC, the numbers are not padded.
      std::snprintf(n, sizeof n, "%d", (k - 1) * BitowWSlowie + bit);
      Napis linia(n);
      DolaczPole(linia, ((slowo >> (bit - 1)) & 1) ? "1" : "0");
      if (!ZapisanoLinieWyjscia(linia)) return;
    }
  }
}

}  // namespace

void Praca_RdDeviceStatus() {
  if (NumerBledu) return;
  if (TypProtokoluTransmisji == ProtokolTervoSTX)
    StatusTervoSTX();
  else
    StatusTervoESC();
}
