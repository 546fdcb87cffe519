// What the device settings programs share: the pieces of their input checks
// and output lines, and the one-value settings that are a row of one table
// each (the rows to feed, a price checker's number, the extra parameter,
// the receipt signal value and the terminal set-up).
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/napis.h"

// ---- Input fields (each records its field for the report; the caller's
// error stands while they run).

// Field k present, not empty, and no byte of it below 20h.
bool PoleBezZnakowSterujacych(const Napis& linia, uint32_t k, Napis& cel);
// Field k in the boolean syntax (0, 1; Y or T for 1, N for 0).
bool PoleFlagi(const Napis& linia, uint32_t k, uint8_t* flaga);

// ---- Output lines.

// Answer bytes od..do of the last sequence as device text: a NUL adds
// nothing; TAB, CR, LF and the line-end bytes become spaces.
void DolaczenieBajtowOdpowiedzi(Napis& linia, int od, int do_);

// ---- The one-value settings.
//
// A writer takes the first data line of its input and sends each of its
// values in one sequence; a reader sends the same number of sequences and
// writes the values, joined by TAB, as the only data line of its output.

// How a value is checked, put on the wire and written back.
enum class Postac : uint8_t {
  Bajt,         // one byte; the byte in decimal
  DwieCyfry,    // two ASCII decimal digits, "0" first below 10; the two characters as received
  SlowoLE,      // two bytes, low first; the 16-bit value in decimal
  MinusJeden,   // one byte, the number minus one; the byte plus one in decimal
  SzescFlag,    // six boolean fields into bits 0-5 of one byte; six fields 0/1
};

struct WartoscUstawienia {
  Postac Forma;
  uint32_t Najmniejsza, Najwieksza;
  // The error of a value outside its range: 11 is found with the line's
  // syntax, field by field; another error after the whole line passed.
  uint8_t BladZakresu;
  // The sequences: code, counts and the sub-code before the value (-1: none).
  uint8_t KodZapisu, PotwierdzenieZapisu, WysylanieZapisu, OdpowiedzZapisu;
  int16_t PodkodZapisu;
  uint8_t KodOdczytu, PotwierdzenieOdczytu, WysylanieOdczytu, OdpowiedzOdczytu;
  int16_t PodkodOdczytu;
};

// The settings of the table; a setting has one or two values, in the order
// of the line and of the exchanges.
enum class JednaWartosc : uint8_t { WierszeWysuwu, NumerSprawdzarki, ParametrDodatkowy, SygnalParagonu, Stanowisko };

void ZapisUstawienia(JednaWartosc u);
void OdczytUstawienia(JednaWartosc u);
