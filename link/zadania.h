// TervoSTX requests built from a table of their fields.
//
// A program (and each fiscal-printer test step) describes its request as
// rows: the field's letter, the letter of a sub-field under it (0: the
// field itself) and of an element under that (0: the sub-field itself),
// where the text comes from (a field of the input line, a constant, or a
// value the program worked out, such as a key number), whether the text is sent when empty (as the
// bare letter) or left out, and whether it is sent as written or as an
// amount.  Consecutive rows of one letter with sub-field letters make one
// field, its sub-fields joined by RS; consecutive rows of one sub-field with
// element letters make that sub-field, its elements joined by US; the
// fields are joined by GS after the mnemonic.  A field or sub-field none of
// whose parts is sent is left out.
//
// Every text goes through the frame builder: a text holding a frame control
// byte is error 11 naming the input field of its row, and a request longer
// than one value (4099 characters) is error 11 too; in both cases nothing
// is sent.
//
// An amount is a whole number of the smallest unit on the line; it travels
// with GlobalPricePrecision decimals after a comma (1250 as 12,50).  A text
// that is not a whole number is sent as written.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "link/tervostx.h"

enum class Zrodlo : uint8_t {
  PoleLinii,  // field `Numer` of the input line; missing or empty: an empty text
  Stala,      // the text `Stala`
  Wartosc,    // the program's value of index `Indeks`
};

struct PoleZadania {
  char Litera;                 // the field's letter
  char Podlitera = 0;          // the sub-field's letter, 0 for the field itself
  Zrodlo Skad = Zrodlo::Stala;
  uint8_t Numer = 0;           // the input field: the source of PoleLinii, and the
                               // field a report names for every source (0: none)
  const char* Stala = "";
  uint8_t Indeks = 0;          // the value of Zrodlo::Wartosc
  bool TylkoNiepuste = false;  // an empty text is left out (else its bare letter goes)
  bool Kwota = false;          // sent as an amount
  char Element = 0;            // the element's letter under the sub-field, 0 for none
};

// Row makers for the tables.
constexpr PoleZadania ZLinii(char litera, char podlitera, uint8_t numer, bool kwota = false) {
  return {litera, podlitera, Zrodlo::PoleLinii, numer, "", 0, false, kwota};
}
constexpr PoleZadania StalaZadania(char litera, char podlitera, const char* tekst) {
  return {litera, podlitera, Zrodlo::Stala, 0, tekst, 0, false, false};
}
constexpr PoleZadania ZWartosci(char litera, char podlitera, uint8_t indeks, uint8_t numer = 0) {
  return {litera, podlitera, Zrodlo::Wartosc, numer, "", indeks, false, false};
}
constexpr PoleZadania Niepuste(PoleZadania p) {
  p.TylkoNiepuste = true;
  return p;
}
// The row as element `litera` of its sub-field.
constexpr PoleZadania WElemencie(char litera, PoleZadania p) {
  p.Element = litera;
  return p;
}

using TabelaZadania = std::span<const PoleZadania>;

// Where the texts of a request come from.
struct ZrodlaZadania {
  std::string_view Linia{};                     // the data line without its "$"
  std::span<const std::string_view> Wartosci{};  // the program's values
};

// The fields of the request joined by GS into `cel` (without the mnemonic;
// its letter 0, left out of a frame when no field is sent).  False, with
// error 11 set and `cel` empty, when a text holds a control byte or the
// fields do not fit `miejsce` characters (the room the request leaves them
// beside its mnemonic): the report then names the input field of the part
// that does not fit.  Does nothing when an error is set.
bool ZbudowanoPolaZadania(TabelaZadania tabela, const ZrodlaZadania& zrodla, TFraMeString* cel,
                          std::size_t miejsce = DlugoscTekstuTFraMeString);

// The whole request: the fields built, then the exchange through the frame
// layer (TF_RamkaDoPoslania, TF_RamkaOdebrana).  True when the answer
// carries result code 0; the error otherwise.
bool WykonanoZadanieZTabeli(const char* mnemonik, TabelaZadania tabela, const ZrodlaZadania& zrodla);
