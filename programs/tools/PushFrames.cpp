// PushFramesEven, PushFramesOdd: TervoSTX requests written in the input
// file (the mnemonic and its fields separated by TAB), sent as they stand,
// with every frame of every answer written as an output line.  The two
// differ only in the parity of the line.
#include "frame/bledy.h"
#include "frame/hasla.h"
#include "frame/linie.h"
#include "frame/raport.h"
#include "frame/sysproc.h"
#include "link/parametr.h"
#include "link/sysseria.h"
#include "link/tervostx.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/tools/maski.h"
#include "programs/wyjscie.h"

namespace {

bool ZnakKoncaLinii(char c) {
  for (std::size_t i = 0; i < KoniecLiniiTekstu.size(); ++i)
    if (KoniecLiniiTekstu[i] == c) return true;
  return false;
}

// A data section as an output line: the device's TAB, CR, LF, NUL and
// line-end bytes become spaces, then every GS a TAB.  Nothing else changes.
void SekcjaDoLinii(const TFraMeString& sekcja, Napis& linia) {
  linia.Ustaw(sekcja.Widok());
  for (std::size_t i = 0; i < linia.size(); ++i) {
    const char c = linia[i];
    if (c == '\t' || c == '\r' || c == '\n' || c == '\0' || ZnakKoncaLinii(c)) linia.UstawZnak(i, ' ');
    else if (c == ZnakGS) linia.UstawZnak(i, ZnakOddzielajacyDane);
  }
}

// The line as a data section: TAB becomes GS.  STX, ETX and FS would end
// the frame or its header: such a line is faulty.
bool LiniaDoSekcji(const Napis& linia, TFraMeString& sekcja) {
  Napis t(linia);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == ZnakSTX || c == ZnakETX || c == ZnakFS) return false;
    if (c == ZnakOddzielajacyDane) t.UstawZnak(i, ZnakGS);
  }
  ResetFrameString(&sekcja);
  sekcja.UstawTekst(t.Widok());
  return true;
}

// The frames of one answer, each written as it arrives, until the frame
// whose number is the highest one.
// The answer's sections are marked for the archive's mask when the answer to
// this request carries a secret field.
void OdebranieOdpowiedzi(std::string_view mnemonikZadania) {
  const bool tajna = ZadanieZTajnymPolem(mnemonikZadania, true);
  uint32_t ostatni = 0;
  for (;;) {
    if (ReceiveAnswerFrame(TF_RamkaDoPoslania, &TF_RamkaOdebrana)) return;
    const uint32_t numer = TF_RamkaOdebrana.frame_no.value;
    if (numer <= ostatni) return UstawienieBledu(23);
    ostatni = numer;
    Napis linia;
    SekcjaDoLinii(TF_RamkaOdebrana.data_section, linia);
    if (!ZapisanoLinieWyjscia(linia)) return;
    if (tajna) OznaczenieTajnejSekcji(static_cast<uint32_t>(DaneKompletneDoRaportu.Wyjscie.LinieDanych), mnemonikZadania);
    if (numer == TF_RamkaOdebrana.max_frame_no.value) return;
  }
}

void PushFrames(int32_t parzystosc) {
  if (NumerBledu) return;
  ZapomnienieTajnychSekcji();
  ParzystoscTransmisji = parzystosc;
  InicjujKompletniePortSzeregowy();
  if (NumerBledu == 0 && !ZainicjowanoPortSzeregowy) UstawienieBledu(62);
  PetlaPoLiniach({}, [](const Wiersz& w) {
    SetFrameHeaderForNextCommandId(&TF_RamkaDoPoslania);
    if (!LiniaDoSekcji(w.Linia, TF_RamkaDoPoslania.data_section)) return UstawienieBledu(11);
    if (SendFrame(TF_RamkaDoPoslania)) return;
    const Napis mnemonik(MnemonikZadania(TF_RamkaDoPoslania.data_section.Widok()));
    OdebranieOdpowiedzi(mnemonik.Widok());
  });
}

}  // namespace

void Praca_PushFramesEven() { PushFrames(2); }
void Praca_PushFramesOdd() { PushFrames(1); }
