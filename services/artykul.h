// The article data commands of TervoSTX: one goods written ("ADW"), read
// ("ADR") or deleted ("ADD") as a goods text line (the TAB-separated goods
// line of 16 fields, 17 on a Kenyan register).
#pragma once

#include <cstdint>

#include "frame/napis.h"

inline constexpr uint8_t OperacjaArtykuluZapis = 0;
inline constexpr uint8_t OperacjaArtykuluOdczyt = 1;
inline constexpr uint8_t OperacjaArtykuluKasowanie = 2;

// One article command; the result is NumerBledu.  For a read the line holds
// the PLU in decimal on entry and the goods line read on success.  For a
// read or delete, *nastepny receives the next programmed PLU on success and
// the PLU asked + 1 on failure.
uint8_t ArticleDataOperation(uint8_t operacja, Napis& linia, uint32_t* nastepny);
void ArticleDataWrite(Napis& linia);
uint8_t ArticleDataRead(Napis& linia, uint32_t* nastepny);
uint8_t ArticleDataDelete(Napis& linia, uint32_t* nastepny);
