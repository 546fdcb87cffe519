// Low-level serial port: the terminal attributes, the modem lines, byte
// sending and receiving with a deadline per byte, and the drain of the
// transmitter waited for by a helper thread.
//
// Nothing here touches the error state; the serial layer of the run
// (link/sysseria.h) turns the results into errors.
#pragma once

#include <termios.h>

#include <atomic>
#include <cstdint>

#include "frame/napis.h"

// Descriptor of the open serial port, -1 when closed.
extern int Handler;
// Working copy of the port's attributes, and the attributes found at
// opening (kept, not restored).
extern struct termios Mb_tio;
extern struct termios saved_tty_parameters;
// Deadline of every single byte sent or received and of the drain wait.
extern int32_t TimeOutMs;
// Set by the helper thread when the drain has finished.
extern std::atomic<bool> tcdrain_finished;
extern std::atomic<int> tcdrain_pid;

// Serial devices are "/dev/ttyS" followed by the port number minus 1.  The
// prefix can be pointed elsewhere (a directory of links to pseudo
// terminals) by the tests and the device simulator.
extern Napis PrzedrostekNazwyUrzadzeniaPortu;
inline constexpr uint8_t MaksymalnyNumerPortuUrzadzenia = 100;

// The modem-control lines as last asked of SetRSLine (TIOCM_DTR, TIOCM_RTS),
// kept also where the line cannot carry them (a pseudo terminal).
extern int OstatnioUstawioneLinieRS;

// Parity of OpenDevice and ChangeParity.
inline constexpr int ParzystoscNieparzysta = -1;
inline constexpr int ParzystoscBrak = 0;
inline constexpr int ParzystoscParzysta = 1;

// Modem-status bits of GetRSLine.
inline constexpr uint8_t LiniaCTS = 0x01;
inline constexpr uint8_t LiniaDSR = 0x02;
inline constexpr uint8_t LiniaRI = 0x04;
inline constexpr uint8_t LiniaCD = 0x08;

// Commands of SetRSLine.
inline constexpr uint8_t WlaczRTS = 0x01;
inline constexpr uint8_t WylaczRTS = 0x02;
inline constexpr uint8_t WlaczDTR = 0x04;
inline constexpr uint8_t WylaczDTR = 0x08;

// Path of the device of a port number (1..100); false for other numbers.
bool NazwaUrzadzeniaPortu(uint8_t port, Napis& nazwa);

// Opens and configures the port; the descriptor, or -1.  Parity: -1 odd,
// 1 even, 0 none.
int OpenDevice(int port, int32_t szybkosc, int parzystosc, int bityDanych, int bityStopu, int cts);
int CloseDevice();
void SetTimeOutMs(int32_t ms);
// 0 when all bytes went out, 1 on a time-out (pending output discarded).
int SendToCOM(const uint8_t* bajty, int ile, int cts);
// Mode 1: 1 when a byte timed out, 0 otherwise.  Mode 0: 1 only when no byte
// came at all.
int ReciveFromCOM(uint8_t* bufor, int ile, int tryb);
// 0 drained, 1 time-out, 2 the helper thread could not be created.
int WaitForEmptyCOM();
int ChangeSpeed(int32_t szybkosc);
int ChangeParity(int parzystosc);
uint8_t GetRSLine();
void SetRSLine(uint8_t linie);
void ClearCOM(char jak);
int GetHandler();
// Body of the drain helper thread.
void* tcdrain_(void* argument);

// The termios speed constant of a configured speed (19200, 38400, 57600 and
// 115200 as given, anything else 9600).
speed_t StalaSzybkosci(int32_t szybkosc);

// Sleeps the given number of milliseconds (nothing for 0 or less).
void UspienieMs(int32_t ms);
