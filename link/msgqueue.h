// The cash-register server's message queue: the messages a program sends
// (available, counters, suspended, resumed, break carried out) and the poll
// for the server's commands before every control sequence and frame.
#pragma once

#include <cstddef>
#include <cstdint>

// The bound queue; 0 and -1 mean none.
extern int32_t MsgID;

// Binds the queue of the server configuration and, when one is bound, tells
// the server that the program is available.
void ZainicjowanieObslugiKomunikatow();
// One poll of the queue; result in NumerBledu.  A suspended program stays
// in the poll until it is resumed or broken off.
void ObslugaKomunikatowZSerweraKasowewgo();
// Counts one control sequence or frame sent and reports the count when due.
void ObslugaKomunikatuCDoSerweraKasowego();

int32_t GetMsgID_();
int32_t InitMsgID_(int32_t identyfikator);
bool MsgToServer_(char kod, int32_t wartosc);
// The next server message for this process without waiting; its code, 0
// when there is none.
char MsgFromServer_();
// Side 'D' (the program) or 'S' (the server).
bool LinSndMsg(char strona, int32_t wartosc, char kod, int32_t wartosc2);
char LinRcvMsg(char strona, int32_t* pidNadawcy, int32_t pid, int32_t* wartosc);

// The debug line of a message sent or a command carried out, with one of
// the endings below (debugging switched on in the server configuration).
void ZapisanieLiniiDebugowaniaSerwera(const char* zakonczenie);
inline constexpr const char* DebugWyslanoAvailable = " poslal komunikat AVAILABLE do Serwera ###\n";
inline constexpr const char* DebugWyslanoCounter = " poslal komunikat COUNTER do Serwera ###\n";
inline constexpr const char* DebugWyslanoLines = " poslal komunikat LINES do Serwera ###\n";
inline constexpr const char* DebugWyslanoOutlines = " poslal komunikat OUTLINES do Serwera ###\n";

// The message as it travels: the type, then 12 bytes.
struct KomunikatSerweraKasowego {
  long Typ;
  int32_t Pid;
  int32_t Wartosc;
  char Kod;
  char Wolne[3];
};
inline constexpr std::size_t RozmiarTresciKomunikatu = 12;
