// The TervoSTX field codec of the programs: a number or a text into the
// value of a field, the field made of sub-fields, and a number read back
// from a field or sub-field of an answer.
//
// Numbers travel as unsigned decimal text.  A number read back is decimal
// digits that fit 32 bits, spaces around them allowed (LiczbaBezZnaku); a
// sign, another character, a value beyond the range asked, a missing field
// or one given more than once is error 23.  The 32-bit values that travel
// as signed text are read by FrameStringContainsSignedIntNumber where they
// occur, not here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "link/tervostx.h"

// The decimal text of a number, held for the length of its use.
class TekstNumeru {
 public:
  explicit TekstNumeru(uint32_t v);
  std::string_view Widok() const { return {tekst_, dlugosc_}; }
  const char* c_str() const { return tekst_; }

 private:
  char tekst_[12];
  uint8_t dlugosc_ = 0;
};

// A text for the value of a field or sub-field `Litera`.  The frame builder
// checks every text: one holding a frame control byte is error 11 naming
// input field `PoleWejscia` (0: none), and nothing of it is sent.
struct Poddana {
  char Litera;
  std::string_view Tekst;
  uint8_t PoleWejscia = 0;
};
void WartoscPola(const Poddana& p, TFraMeString* cel);
// A number as the decimal text of a value.
void NumerDoPola(uint32_t v, char litera, TFraMeString* cel, uint8_t poleWejscia = 0);
// A field made of sub-fields joined by RS (an empty sub-field goes as its
// bare letter).
void PoleZPoddanych(char litera, std::span<const Poddana> poddane, TFraMeString* cel);
// A request with one field of a text.
bool WykonanoZadanieZPolem(const char* mnemonik, const Poddana& pole);

// Field `litera` of `sekcja` (or sub-field of the field `pole`), exactly
// once, an unsigned number not above `najwyzsza`; error 23 otherwise.
bool LiczbaZPola(const TFraMeString& sekcja, char litera, uint32_t* wynik, uint32_t najwyzsza = UINT32_MAX);
bool LiczbaZPoddanej(const TFraMeString& pole, char litera, uint32_t* wynik, uint32_t najwyzsza = UINT32_MAX);
// The same of the last answer's data section.
bool LiczbaZOdpowiedzi(char litera, uint32_t* wynik, uint32_t najwyzsza = UINT32_MAX);
