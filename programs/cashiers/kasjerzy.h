// What the cashier, seller, buffer-name and payout programs share: the loop
// over the data lines of the input file, the checks of its fields, the
// pieces of the output lines and one TervoSTX request with its answer.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/napis.h"
#include "link/tervostx.h"

// The work of one data line of the input file.
using ObslugaLiniiWejscia = void (*)(const Napis& linia);

// The data lines of the input file, one by one, while no error is set.  When
// no further line can be read: a malformed line gives 11, an input without
// any data line 10; otherwise the loop ends without error.
void PetlaPoLiniachWejscia(ObslugaLiniiWejscia obsluga);

// ---- Fields of an input line (each records its field for the report and
// sets no error; the caller sets 11 before and clears it after).
bool PoleBajtu(const Napis& linia, uint32_t k, uint8_t* wartosc);
// Exactly `dlugosc` characters.
bool PoleTekstu(const Napis& linia, uint32_t k, std::size_t dlugosc, Napis& cel);
// Field k as it stands; a missing field is an empty text.
void PoleLubPuste(const Napis& linia, uint32_t k, Napis& cel);

// ---- Pieces of output lines.
// A number in decimal, at least `szerokosc` digits (leading zeros).
void DolaczenieLiczby(Napis& linia, uint64_t liczba, int szerokosc = 0);
// A TAB, then the number.
void DolaczenieLiczbyPoTAB(Napis& linia, uint64_t liczba, int szerokosc = 0);
// A TAB, then a device text: NUL bytes add nothing; TAB, CR, LF and the
// line-end bytes become spaces.
void DolaczenieTekstuPoTAB(Napis& linia, std::string_view tekst);
// Answer bytes od..do of the last sequence as characters, the same way.
void DolaczenieBajtowPoTAB(Napis& linia, int od, int do_);

// ---- Errors.
void WyczyszczenieBledu();

// ---- TervoSTX.
// One request with the shared records; true when the device accepted it.
bool ZadanieTervoSTX(const char* mnemonik, std::initializer_list<const TFraMeString*> pola);
// A request of one field: `litera` with the number in decimal.
bool ZadanieONumer(const char* mnemonik, char litera, uint32_t numer);
// Field `litera` of the last answer, exactly once; 23 when missing.
bool PoleOdpowiedzi(char litera, TFraMeString* cel);

// ---- The TervoESC cashier definition: sequence 89h with the sub-table 26h
// (read, 36 answer bytes) and 25h (write, 37 data bytes).
inline constexpr int DlugoscNazwyKasjera = 19;
inline constexpr int DlugoscHaslaKasjera = 13;
inline constexpr int DlugoscNazwySprzedawcy = 19;
// Answer bytes of the read: 1-19 name, 20-32 password, then these.
inline constexpr int BajtFlagDefinicji = 33;
inline constexpr int BajtDalszyDefinicji = 34;
inline constexpr int BajtNumeruDefinicji = 35;
inline constexpr uint8_t BitOtwartejZmianyDefinicji = 0x02;

// 89h [26h, n]: the definition in the answer bytes; false with the error.
bool OdczytanoDefinicjeKasjera(uint8_t n);
