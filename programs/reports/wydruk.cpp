// Report printing.
#include "programs/reports/wydruk.h"

#include <cstdio>

#include "frame/bledy.h"
#include "frame/napis.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/petle.h"
#include "programs/reports/liczby.h"
#include "programs/wyjscie.h"

namespace {

struct Wydruk {
  uint8_t Kod;             // TervoESC: 2 confirmation bytes, no data
  const char* PoleI;       // "RRP" field I
  int32_t KodPominiety;    // a result code that counts as printed (0: none)
};
constexpr Wydruk TablicaWydrukow[] = {{0x25, "1", 0}, {0x8F, "2", 502}};
constexpr const char* PoleJ = "1";
constexpr uint8_t BladKoduWyniku = 236;

// The sequence is sent without the engine's retransmission: a lost
// confirmation may come from a device that has printed already.
class BezRetransmisji {
 public:
  BezRetransmisji() : zapisana_(RetransmitowacSekwencjeSterujaca) { RetransmitowacSekwencjeSterujaca = 0; }
  ~BezRetransmisji() { RetransmitowacSekwencjeSterujaca = zapisana_; }
  BezRetransmisji(const BezRetransmisji&) = delete;
  BezRetransmisji& operator=(const BezRetransmisji&) = delete;

 private:
  uint8_t zapisana_;
};

TFraMeString PoleRRPI, PoleRRPJ;

}  // namespace

void WydrukRaportu(uint8_t rodzaj) {
  if (NumerBledu) return;
  const Wydruk& w = TablicaWydrukow[rodzaj ? 1 : 0];
  char wynik[8] = "0";
  if (TypProtokoluTransmisji == ProtokolTervoSTX) {
    CStringToFrameString(w.PoleI, 'I', &PoleRRPI);
    CStringToFrameString(PoleJ, 'J', &PoleRRPJ);
    if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "RRP", {&PoleRRPI, &PoleRRPJ})) {
      if (w.KodPominiety == 0 || NumerBledu != BladKoduWyniku || NumerBleduRozszerzonego != w.KodPominiety) return;
      WyczyszczenieBleduIRozszerzenia();
    }
  } else {
    {
      BezRetransmisji b;
      PoslanieSekwencjiSterujacej(w.Kod, 2, 0, 0);
    }
    if (NumerBledu) return;
    std::snprintf(wynik, sizeof wynik, "%u", static_cast<unsigned>(BajtyOdebrane[1]));
  }
  ZapisanoLinieWyjscia(Napis(wynik));
}
