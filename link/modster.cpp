// Register-modem controller frames.
//
// SEAM: minimal stand-ins until the controller frame layer is built (see
// modster.h).  Only AktywnaLiniaCD is complete.
#include "link/modster.h"

#include "frame/bledy.h"
#include "link/parametr.h"
#include "link/rs.h"

uint8_t LicznikRetransmisjiZKontroleraModemu = 0;
uint8_t LicznikRetransmisjiDoKontroleraModemu = 0;
int32_t MaksymalnyWskaznikOdczytuZBuforaModemu = 0;
int32_t WskaznikOdczytuZBuforaModemu = 0;
uint8_t OdebranoPierwszaCzescDanych = 0;
uint8_t OdebranoCoNajmniejJedenBajtZModemu = 0;

namespace {
constexpr uint8_t BladRozkazuDlaModemu = 36;
}

void PoslanieRamkiDoModemu(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t,
                           uint8_t) {
  UstawienieBleduJesliBrak(BladRozkazuDlaModemu);  // SEAM: no frame layer yet
}

void OdebranieRamkiZModemu() {
  MaksymalnyWskaznikOdczytuZBuforaModemu = 0;
  WskaznikOdczytuZBuforaModemu = 0;
  OdebranoCoNajmniejJedenBajtZModemu = 0;
  UstawienieBleduJesliBrak(BladRozkazuDlaModemu);  // SEAM: no frame layer yet
}

void KorygowanieBledowTransmisjiModemowej() {}  // SEAM: the error stands

void UstawienieDodatkowychParametrowKontroleraModemu(uint8_t, uint8_t) {
  UstawienieBleduJesliBrak(BladRozkazuDlaModemu);  // SEAM: no frame layer yet
}

bool AktywnaLiniaCD() {
  if (TypTransportuTransmisji != TransportModem) return true;
  return (GetRSLine() & LiniaCD) != 0;
}
