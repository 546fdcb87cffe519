// Register-modem controller frames: the calls of the TervoESC engine into
// the controller protocol (protocol 1).
//
// SEAM: the frame layer itself is not built yet.  Until it is, modster.cpp
// holds minimal stand-ins: every frame operation fails with error 36 ("błąd
// rozkazu dla modemu kasowego/Dromix") and sends nothing, so that a run under
// protocol 1 ends with an error instead of talking to a controller wrongly.
#pragma once

#include <cstdint>

// Repeats asked of the controller and frames sent again in the current
// sequence.
extern uint8_t LicznikRetransmisjiZKontroleraModemu;
extern uint8_t LicznikRetransmisjiDoKontroleraModemu;
// The controller's answer stands in BajtyOdebrane from element 1: its count
// and the read position of the engine.
extern int32_t MaksymalnyWskaznikOdczytuZBuforaModemu;
extern int32_t WskaznikOdczytuZBuforaModemu;
extern uint8_t OdebranoPierwszaCzescDanych;
extern uint8_t OdebranoCoNajmniejJedenBajtZModemu;

// Builds and sends one frame; result in NumerBledu.
void PoslanieRamkiDoModemu(uint8_t kodSterujacy, uint8_t zESC, uint8_t potwierdzenieIDane, uint8_t zmiennaDlugosc,
                           uint8_t statusNaPoczatku, uint8_t kod, uint8_t nConfirm, uint8_t nSend, uint8_t nAnswer,
                           uint8_t dlugoscRekordu);
// Receives and checks one answer frame; fills the answer buffer; result in
// NumerBledu.
void OdebranieRamkiZModemu();
// Recovery from the error now set; result in NumerBledu.
void KorygowanieBledowTransmisjiModemowej();
// Control code 9 (the extra parameters) with recovery.
void UstawienieDodatkowychParametrowKontroleraModemu(uint8_t pierwszy, uint8_t drugi);
// On the modem line the carrier-detect line of the port; true elsewhere.
bool AktywnaLiniaCD();
