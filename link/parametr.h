// Link parameters set from the register's configuration line, and the
// transmission set-up of a run.
#pragma once

#include <cstdint>

#include "frame/napis.h"

// Transports, protocols and multiplexer kinds.
inline constexpr int32_t TransportPortSzeregowy = 0;
inline constexpr int32_t TransportModem = 1;
inline constexpr int32_t TransportTCPIP = 2;
inline constexpr int32_t ProtokolTervoESC = 0;
inline constexpr int32_t ProtokolTervoESCWRamkachKontrolera = 1;
inline constexpr int32_t ProtokolTervoSTX = 2;

extern int32_t TypTransportuTransmisji;
extern int32_t TypProtokoluTransmisji;
// The run speaks TervoSTX (else TervoESC).
inline bool ProtokolemTervoSTX() { return TypProtokoluTransmisji == ProtokolTervoSTX; }
extern int32_t TypMultipleksowaniaTransmisji;
extern uint8_t NrPortu;
extern int32_t SzybkoscTransmisji;
extern int32_t ParzystoscTransmisji;  // 0 none, 1 odd, 2 even, 3 mark, 4 space
extern uint8_t NrKanalu;
extern uint8_t KontrolowacStanLiniiCTS;
extern uint8_t PosylacBajtyPaczkami;
extern uint8_t UstawiacSzybkoscLubKanalTibbo;
extern int32_t TimeoutNadawania;   // seconds
extern int32_t TimeoutOdbierania;  // seconds
extern int32_t SzybkoscTransmisjiMiedzyKasaIKontrolerem;
extern uint8_t NrKanaluWKontrolerzeModemu;
extern Napis NumerTelefonu;
extern Napis Autoryzacja;
extern int32_t TimeoutObslugiSekwencjiAT;
extern int32_t TimeoutNadawaniaDoModemu;
extern int32_t TimeoutOdbieraniaZModemu;
extern uint8_t MaksymalnaLiczbaRetransmisji;
extern Napis IPDlaSerweraTCP;
extern int32_t PortDlaSerweraTCP;
extern Napis IPDlaModemuTCP;
extern int32_t PortDlaModemuTCP;
extern Napis NazwaUrzadzeniaZPlikuKonfiguracji;
extern Napis NumerKasyZPlikuWejsciowego;

void ZainicjowanieTransmisji();
void UstalenieParametrowTransmisji();
bool PoprawnaSkladniaSkojarzenia(const char* skojarzenie);
bool PoprawnyTypUrzadzeniaZPlikuKonfiguracji(const char* linia);
bool PoprawnaSkladniaParametrowModemuZPlikuKonfiguracji(const char* linia);
bool PoprawnaSkladniaParametrowSocketaZPlikuKonfiguracji(const char* linia);
bool PoprawnaSkladniaParametrowKablaZPlikuKonfiguracji(const char* linia);
bool JednakoweNumeryKasy(const char* a, const char* b);

// A configuration line with its authorisation sub-field masked (one "*" per
// character), for every place the line is copied to; the whole of field 5
// when the association does not tell which sub-field it is.  Any line with
// a field 5, whatever its mark.
void ZamaskowanieAutoryzacjiWLiniiKonfiguracji(Napis& linia);

// Decimal digits only, as an unsigned 32-bit number (no sign, no spaces);
// false for anything else or a value beyond 32 bits.
bool LiczbaDziesietna(std::string_view t, uint32_t* wynik);
