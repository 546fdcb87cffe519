// What the discount programs share: the discount and markup rates, the goods
// groups with their percents and flags, and the discount cards.  The device
// work of a goods group in both protocols, the file forms of percents and
// the device texts placed into data lines.
//
// Each helper that talks to the device returns true when NumerBledu is 0
// afterwards.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/napis.h"
#include "link/tervostx.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"

inline constexpr uint8_t BladGrupyPozaZakresem = 110;  // the device's end of its group table
inline constexpr uint8_t BladRozkazuNiedostepnego = 25;
inline constexpr uint8_t BladOdpowiedziKasy = 23;

// "%02u": a number below 10 with a leading zero.
void DolaczenieNumeru(Napis& linia, uint32_t numer);

// A percent as FrameStringContainsPercent leaves it (12.5, 12) in the file
// form with a comma and one decimal (12,5, 12,0).
void DolaczenieProcentuZPrzecinkiem(Napis& linia, std::string_view procent);

// ---- Goods groups.

inline constexpr std::size_t DlugoscNazwyGrupy = 19;

// The answer to "YDR" for group n: I equal to n, J shorter than 20
// characters, and c, d, t, u all absent (short form) or all present with
// two percents and two flags (full form).  Error 23 otherwise.
struct GrupaSTX {
  Napis Nazwa;
  bool Pelna = false;
  Napis Rabat, Narzut;  // as FrameStringContainsPercent leaves them
  uint8_t FlagaT = 0, FlagaU = 0;
};
// Sends "YDR" with I = n.  `tylkoNazwa`: c, d, t, u are not looked at.
bool OdczytanoGrupeSTX(uint32_t n, GrupaSTX* grupa, bool tylkoNazwa = false);
// Field `litera` of the answer, once, checked by FrameStringContainsPercent,
// into `procent`; error 23 otherwise.
bool ProcentZOdpowiedzi(char litera, Napis& procent);

// TervoESC C7h: the 19 name bytes of group n.
bool OdczytanoGrupeESC(uint8_t n, uint8_t nazwa[DlugoscNazwyGrupy]);
// TervoESC C6h.
bool ZapisanoGrupeESC(uint8_t n, std::string_view nazwa);
// A group deleted: TervoESC C6h with 19 spaces; TervoSTX "YDW" with I = the
// text and J empty (`poleWejscia` names the input field of the number when
// it holds a frame control byte).
bool SkasowanoGrupeESC(uint8_t n);
bool SkasowanoGrupeSTX(std::string_view numer, uint8_t poleWejscia);
