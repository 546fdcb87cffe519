// Masks of the raw senders' lines.
#include "programs/tools/maski.h"

#include <vector>

#include "frame/hasla.h"
#include "frame/linie.h"

namespace {

// SendSequences: an input line holds the sequence from field 1 on; an
// output data line the error number (or 0) first, then the same fields and
// the answer bytes.  The output's header lines are left as written.
void MaskowanieLiniiSendSequences(Napis& linia, bool wyjscie) {
  if (!wyjscie) return ZamaskowanieLiniiSekwencjiTervoESC(linia, 1);
  if (linia[0] == ZnakRozpoczynajacyDane) ZamaskowanieLiniiSekwencjiTervoESC(linia, 2);
}

struct TajnaSekcja {
  uint32_t Linia;
  char Mnemonik[4];
};
// In rising line order, as the output is written.
std::vector<TajnaSekcja> TajneSekcje;
uint32_t LiniaDanychWyjscia = 0;  // data lines of the output seen by the mask
std::size_t Kursor = 0;           // the first mark not behind that line

// PushFramesEven/Odd: an input line is a request; an output data line is a
// data section of an answer, masked when the run marked it.  The output is
// copied once, line after line, so one pass over the marks serves it.
void MaskowanieLiniiPushFrames(Napis& linia, bool wyjscie) {
  if (!wyjscie) return ZamaskowanieZadaniaTervoSTXWLinii(linia);
  if (linia[0] != ZnakRozpoczynajacyDane) return;
  ++LiniaDanychWyjscia;
  while (Kursor < TajneSekcje.size() && TajneSekcje[Kursor].Linia < LiniaDanychWyjscia) ++Kursor;
  if (Kursor < TajneSekcje.size() && TajneSekcje[Kursor].Linia == LiniaDanychWyjscia)
    ZamaskowanieOdpowiedziTervoSTXWLinii(linia, TajneSekcje[Kursor].Mnemonik);
}

const RejestracjaMaskiTresci MaskaSendSequences("SendSequences", MaskowanieLiniiSendSequences);
const RejestracjaMaskiTresci MaskaPushFramesEven("PushFramesEven", MaskowanieLiniiPushFrames);
const RejestracjaMaskiTresci MaskaPushFramesOdd("PushFramesOdd", MaskowanieLiniiPushFrames);

}  // namespace

void ZapomnienieTajnychSekcji() {
  TajneSekcje.clear();
  LiniaDanychWyjscia = 0;
  Kursor = 0;
}

void OznaczenieTajnejSekcji(uint32_t numerLinii, std::string_view mnemonikZadania) {
  TajnaSekcja s{numerLinii, {}};
  mnemonikZadania.copy(s.Mnemonik, sizeof s.Mnemonik - 1);
  TajneSekcje.push_back(s);
}
