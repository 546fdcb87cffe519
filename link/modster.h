// Register-modem controller frames (the Dromix controller) and the AT
// strings of the telephone modem.
//
// Between the PC and the controller travel frames: the five synchronisation
// bytes "TERVO", then a 7-in-8 coded body.  A frame carries either one
// TervoESC control sequence with its byte counts (the controller runs the
// exchange with the register by itself) or one control code addressed to
// the controller.  The body before coding:
//
//   1  L: the number of coded bytes after the synchronisation bytes
//   2  flags (sent) or status (received)
//   3  confirmation bytes, 4 answer bytes, 5 record length (0 for a control
//      code)
//   6  a control code, or ESC and the sequence code in 6 and 7
//      then the data bytes, then the CRC-16/ARC of all bytes before it, low
//      byte first
//
// The answer frame is L, status, its data, CRC.  The data of the last answer
// stand in BajtyOdebrane from element 1, where the TervoESC engine reads
// them (BajtOdebranyZUrzadzenia).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "frame/napis.h"

// ---- Check sums.

namespace modster_detail {
constexpr std::array<uint16_t, 256> TablicaCRC16Odbita(uint16_t wielomian) {
  std::array<uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t c = static_cast<uint16_t>(i);
    for (int k = 0; k < 8; ++k)
      c = (c & 1u) ? static_cast<uint16_t>((c >> 1) ^ wielomian) : static_cast<uint16_t>(c >> 1);
    t[i] = c;
  }
  return t;
}
constexpr std::array<uint32_t, 256> TablicaCRC32Odbita(uint32_t wielomian) {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ wielomian : c >> 1;
    t[i] = c;
  }
  return t;
}
}  // namespace modster_detail

// CRC-16/ARC (reflected polynomial A001h) and the standard CRC-32 (reflected
// polynomial EDB88320h), one entry per byte value.
inline constexpr std::array<uint16_t, 256> TablicaCRC16 = modster_detail::TablicaCRC16Odbita(0xA001);
inline constexpr std::array<uint32_t, 256> TablicaCRC32 = modster_detail::TablicaCRC32Odbita(0xEDB88320u);

// One table step on a variable (CRC-16/ARC: initial value 0, no final
// inversion; CRC-32: the caller starts with and inverts by FFFFFFFFh).
void UaktualnienieZmiennejCRC16(int32_t& zmienna, uint8_t bajt);
void UaktualnienieZmiennejCRC32(uint32_t& zmienna, uint8_t bajt);
// One step on SumaCRC16.
void UaktualnienieSumyCRC16(uint8_t bajt);

// ---- The frame buffer.

inline constexpr uint8_t Synchronizacja[5] = {'T', 'E', 'R', 'V', 'O'};
inline constexpr int32_t DlugoscSynchronizacji = 5;
inline constexpr std::size_t DlugoscRamki = 1024;
// A body holds at most 255 bytes after coding (L is one byte), that is 223
// bytes before: a sequence carries at most 214 data bytes.
inline constexpr int32_t NajwiekszaDlugoscRamkiPoZabezpieczeniu = 255;
inline constexpr int32_t NajwiecejBajtowDanychSekwencjiWRamce = 214;

extern uint8_t Ramka[DlugoscRamki];
extern int32_t WskaznikZapisuDoRamki;
extern int32_t WskaznikOdczytuZRamki;
// Position within the current group of seven (0..6).
extern int32_t LicznikKolowyRamki;
// The running CRC of the frame being built (16 bits).
extern int32_t SumaCRC16;

void ZerowanieRamki();
void WpisanieSynchronizacjiDoRamki();
// Codes one body byte into the frame (the group byte comes first in each
// group of seven); with zCRC the byte also enters SumaCRC16.
void WpisanieBajtuDoRamki(uint8_t bajt, bool zCRC);
// The next decoded body byte from WskaznikOdczytuZRamki on (0 past the
// buffer).
uint8_t BajtOdkodowanyZRamki();
// Coded size of a body of n bytes: n + n/7, plus 1 when n is not a multiple
// of 7.
int32_t IloscBajtowWRamcePoZabezpieczeniu(int32_t n);

// ---- State of the controller exchange.

// Repeats asked of the controller and frames sent again in the current
// sequence (or control code with recovery).
extern uint8_t LicznikRetransmisjiZKontroleraModemu;
extern uint8_t LicznikRetransmisjiDoKontroleraModemu;
// The controller's answer stands in BajtyOdebrane from element 1: its count
// and the read position of the engine.
extern int32_t MaksymalnyWskaznikOdczytuZBuforaModemu;
extern int32_t WskaznikOdczytuZBuforaModemu;
// The first part of a two-part answer is held.
extern uint8_t OdebranoPierwszaCzescDanych;
// At least one byte of the last answer frame arrived.
extern uint8_t OdebranoCoNajmniejJedenBajtZModemu;

// Values of the control codes.
extern Napis NowaAutoryzacja;  // 8 characters
extern uint8_t IloscDzwonkowWKontrolerzeModemu;
extern uint8_t DodatkoweParametry1WKontrolerzeModemu;
extern uint8_t DodatkoweParametry2WKontrolerzeModemu;

// Control codes.
inline constexpr uint8_t KodWersjiKontrolera = 1;
inline constexpr uint8_t KodNowegoHasla = 2;
inline constexpr uint8_t KodAutoryzacji = 3;
inline constexpr uint8_t KodTimeoutuNadawania = 4;
inline constexpr uint8_t KodTimeoutuOdbierania = 5;
inline constexpr uint8_t KodPowtorzeniaOdpowiedzi = 6;
inline constexpr uint8_t KodIlosciDzwonkow = 7;
inline constexpr uint8_t KodNastepnejCzesci = 8;
inline constexpr uint8_t KodDodatkowychParametrow = 9;
// Data bytes of a control code; -1 for a code the controller does not have.
int IloscBajtowDanychKoduSterujacego(uint8_t kod);

// ---- Frames.

// Builds and sends one frame; result in NumerBledu.  With kodSterujacy the
// code is a control code (its data bytes by the table of control codes);
// otherwise ESC and the sequence code are written, with nSend data bytes.
// The data bytes are BajtyDoPoslania from element 1.
void PoslanieRamkiDoModemu(uint8_t kodSterujacy, uint8_t zESC, uint8_t potwierdzenieIDane, uint8_t zmiennaDlugosc,
                           uint8_t statusNaPoczatku, uint8_t kod, uint8_t nConfirm, uint8_t nSend, uint8_t nAnswer,
                           uint8_t dlugoscRekordu);
// Receives and checks one answer frame; fills the answer buffer; result in
// NumerBledu.
void OdebranieRamkiZModemu();
// The same over a block of bytes instead of the line (the bytes as they
// would arrive, synchronisation hunt included; the end of the block is a
// receive time-out).
void OdebranieRamkiZBloku(const uint8_t* bajty, std::size_t n);
// Sends a control code and receives its answer; the caller's data bytes
// are kept.
void PoslanieKoduSterujacegoDoModemu(uint8_t kod);
// Recovery from the error now set; result in NumerBledu.
void KorygowanieBledowTransmisjiModemowej();
// A control code with recovery; its frames are written to the transmission
// log.
void ObslugaDodatkowychRozkazowKM(uint8_t kod);

// ---- The controller's operations.

// Code 1: the controller's program version (12 characters) in
// StringZwracanyPrzezFunkcje; empty after an error.
const char* NumerWersjiProgramuKontroleraModemu();
// Code 2: a new controller password (8 characters); on success it is also
// the authorisation for the rest of the run.
void WpisanieHaslaDlaAutoryzacjiDoKontroleraModemu(const char* haslo);
// Code 7: the number of rings.
void WpisanieIlosciDzwonkowDoKontroleraModemu(uint8_t ilosc);
// Code 9: the extra parameters (the register line's speed and parity on
// TCP/IP).
void UstawienieDodatkowychParametrowKontroleraModemu(uint8_t pierwszy, uint8_t drugi);

// ---- The telephone modem and the line.

// An AT string (at most 255 characters) to the telephone modem, followed by
// CR unless it is empty or "+++"; 100 ms pauses before and after.  Error 32
// when it cannot be sent.
void PoslanieNapisuDoModemu(const char* tekst);
// On the modem line the carrier-detect line of the port; true elsewhere.
bool AktywnaLiniaCD();
// One byte to the serial line (time-out: error 32); one byte from the
// socket or the serial line (time-out on the line: error 33).
void PoslijBajtDoModemu(uint8_t bajt);
uint8_t OdbierzBajtZModemu();
