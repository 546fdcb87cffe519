// Multiplexer channels on the serial line, and the socket layer of the
// TCP/IP transport.
#pragma once

#include <array>
#include <cstdint>

#include "frame/napis.h"

// Multiplexer kinds.
inline constexpr int32_t MultiplekserBrak = 0;
inline constexpr int32_t MultiplekserLinieDTRRTS = 1;
inline constexpr int32_t MultiplekserSekwencjaFEh = 2;
inline constexpr int32_t MultiplekserSekwencjaESC01h = 3;

// The sockets and their receive time-outs (seconds), by selector; one
// socket is in use at a time.
extern std::array<int, 256> GniazdoTCPIP;
extern std::array<int32_t, 256> TimeoutTCPIP;
extern uint8_t SelektorTCPIP;

// Selects NrKanalu on the open serial port or modem line for the
// multiplexer kind; result in NumerBledu.
void PrzelaczNaKanal();

// Kind 0 TCP stream, 1 UDP datagram.  A host name that resolves is replaced
// by its dotted address.
bool ZainicjowanoGniazdoTCPIP(int rodzaj, Napis& host, int32_t port, int32_t timeoutSekundy);
bool OdinicjowanoGniazdoTCPIP();
// Sends bajty[0..ile-1] in one call.
bool PoslanoBajtyTCPIP(const uint8_t* bajty, int32_t ile);
// One byte within the socket's time-out.
bool OdebranoBajtTCPIP(uint8_t* bajt);
// Drops what the peer has sent and nobody has read (a late answer).
void OdrzucenieZaleglychBajtowTCPIP();

// The device-server way of setting the channel and the speed.  The device
// server's address is empty in this suite, so both report that they did
// nothing and the serial ways are taken.
extern Napis AdresSerweraUrzadzenTibbo;
bool UstawionoKanalTibbo(uint8_t kanal, bool* wykonano);
bool UstawionoSzybkoscTibbo(int32_t szybkosc, bool* wykonano);
bool UstawionoSzybkoscLubKanalTibbo(const char* adres, uint8_t kanal, int32_t szybkosc, bool ustawicKanal);
bool TibboWykonalo3Rozkazy(const char* r1, const char* r2, const char* r3);
bool TibboWykonalo2Rozkazy(const char* r1, const char* r2);
bool TibboWykonalo1Rozkaz(const char* r1);
// UDP port of the device server's commands.
extern int32_t PortRozkazowTibbo;
