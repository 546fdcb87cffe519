// The TervoESC control-sequence engine and the byte primitives of the link.
//
// A caller fills the data bytes into BajtyDoPoslania[1..nSend] and calls
// PoslanieSekwencjiSterujacej(code, nConfirm, nSend, nAnswer); the device's
// bytes come back in BajtyOdebrane from element 1 (element 255 keeps the
// status of a status-first answer) and the outcome in NumerBledu.
#pragma once

#include <cstdint>

#include "frame/napis.h"

inline constexpr uint8_t ESC = 0x1B;
inline constexpr uint8_t ACK = 0x06;
inline constexpr uint8_t NAK = 0x15;

// Bytes received since the last clearing of the port.
extern int32_t LicznikBajtowOdebranych;
// A NAK may still start the authorisation (clear while one runs).
extern uint8_t WykonacAutoryzacjeWPrzypadkuNAK;
// The controller's line parameters are still to be sent (TCP/IP, protocol 1).
extern uint8_t UstawicDodatkoweParametryKontroleraModemuDlaTCP;
// The first answer byte of the last exchange as it came from the device,
// before the engine consumed it as a status (and whether one came).
extern uint8_t PierwszyBajtOdpowiedzi;
extern uint8_t OdebranoPierwszyBajtOdpowiedzi;

// ---- Sequences.
void PoslanieSekwencjiSterujacej(uint8_t kod, uint8_t nConfirm, uint8_t nSend, uint8_t nAnswer);
void PoslanieSekwencjiSterujacejBezObslugiBleduRozszerzonego(uint8_t kod, uint8_t nConfirm, uint8_t nSend,
                                                             uint8_t nAnswer);
void PoslanieSekwencjiSterujacejBezRetransmisji(uint8_t kod, uint8_t nConfirm, uint8_t nSend, uint8_t nAnswer);
void OgolnePoslanieSekwencjiSterujacej(uint8_t tryb, uint8_t kod, uint8_t nConfirm, uint8_t nSend,
                                       uint8_t nAnswer);

// ---- Byte primitives.  The buffers are 1-based: bytes 1..n are handed on.
bool PoslanoCiagBajtowBezObslugiLogowaniaTransmisji(const uint8_t* bajty, int32_t n);
bool PoslanoCiagBajtow(const uint8_t* bajty, int32_t n);
uint8_t BajtOdebranyZUrzadzenia();

// ---- The byte log of the current sequence.
// Logging is on: the transmission log (or the fiscal-test log) is written
// and not suspended.
bool LogowanieTransmisjiWlaczone();
// Appends one entry of a kind letter ("S", "R", ">", "<") and a byte, or
// "**" in place of the byte's digits; entries that do not fit are dropped.
void DopisanieWpisuDoLogu(Napis& log, char rodzaj, uint8_t bajt, bool ukryty);
// Writes the controller's frame log, then the byte log.
void ZapisanieLogaTransmisjiDoPlikow();
// Turns one log into lines of the transmission log.
void ZapisanieLogaTransmisjiDoPlikowWewn(const Napis& log);

// ---- Facts of a sequence, also used to carry it in a controller frame.
// Record length of a variable-length answer (0: fixed length); false for
// A1h with a data byte 1 outside its table.
bool UstalonoDlugoscRekorduSekwencji(uint8_t kod, uint8_t nConfirm, uint8_t nSend, uint8_t nAnswer,
                                     uint8_t* dlugosc);
// The first answer byte is handed to the caller in BajtyOdebrane[255].
bool SekwencjaZeStatusemNaPoczatku(uint8_t kod, uint8_t nAnswer);
// The first confirmation byte is not checked.
bool SekwencjaBezKontroliPotwierdzenia(uint8_t kod);
// Error number of a first confirmation byte other than ACK.
uint8_t BladPotwierdzenia(uint8_t bajt);
// Error number of a device status (not 0).
uint8_t BladStatusuUrzadzenia(uint8_t status);
// Secret bytes never shown in the log: data byte `numer` (1-based) of the
// sequence, and the byte received into BajtyOdebrane[pozycja].  The
// controller frames that carry a sequence mask the same bytes.
bool BajtDanychSekwencjiJestTajny(uint8_t kod, const uint8_t* daneSekwencji, int numer);
bool BajtOdebranySekwencjiJestTajny(uint8_t kod, const uint8_t* daneSekwencji, int pozycja);

// The 4-byte answer to the 26-byte challenge of the tax control unit's
// authorisation: the CRC-32 (reflected polynomial EDB88320h, initial value
// and final inversion FFFFFFFFh) of the challenge, lowest byte first.
void OdpowiedzNaWyzwanieAutoryzacji(const uint8_t* wyzwanie26, uint8_t* odpowiedz4);

// ---- Small helpers.
uint8_t Moje_fmod(uint8_t a, uint8_t b);
void Moje_delay(int32_t ms);
// A seam for in-process tests: when set, Moje_delay calls it instead of
// sleeping (the tests count the pauses).  Programs leave it unset.
using ObslugaPrzerwy = void (*)(int32_t ms);
extern ObslugaPrzerwy ZastepczaPrzerwa;
