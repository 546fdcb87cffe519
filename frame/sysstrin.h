// Text helpers of the suite and the conversion of Polish letters between the
// code pages of the devices.
//
// Texts are Napis buffers (at most 4,095 characters); every routine here cuts
// its result at that length and never writes past it.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/napis.h"

// The shared result of the text-returning helpers; each such call overwrites
// the result of the previous one, so copy it before the next call.
extern Napis StringZwracanyPrzezFunkcje;

// Code pages of the converter.
inline constexpr uint8_t StronaKodowaCP852 = 0;
inline constexpr uint8_t StronaKodowaCP1250 = 1;
inline constexpr uint8_t StronaKodowaMazovia = 2;
inline constexpr uint8_t StronaKodowaASCII = 3;

// Letter-case modes of the converter.
inline constexpr uint8_t WielkoscLiterBezZmian = 0;
inline constexpr uint8_t WielkoscLiterMale = 1;
inline constexpr uint8_t WielkoscLiterDuze = 2;
inline constexpr uint8_t WielkoscLiterPierwszaMala = 3;
inline constexpr uint8_t WielkoscLiterPierwszaDuza = 4;

// The eighteen Polish letters, in the order ą ć ę ł ń ó ś ź ż, then
// Ą Ć Ę Ł Ń Ó Ś Ź Ż, as they stand in the four pages (rows 0-3), and for
// the same pages the lower-case letter in both halves (rows 4-7) and the
// upper-case letter in both halves (rows 8-11).
inline constexpr uint8_t TablicaLiterPolskich[12][18] = {
    {0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE, 0xA4, 0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0x8D, 0xBD},  // CP852
    {0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF, 0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF},  // CP1250
    {0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7, 0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1},  // MAZOVIA
    {0x61, 0x63, 0x65, 0x6C, 0x6E, 0x6F, 0x73, 0x7A, 0x7A, 0x41, 0x43, 0x45, 0x4C, 0x4E, 0x4F, 0x53, 0x5A, 0x5A},  // ASCII
    {0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE, 0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE},  // CP852, lower case
    {0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF, 0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF},  // CP1250, lower case
    {0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7, 0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7},  // MAZOVIA, lower case
    {0x61, 0x63, 0x65, 0x6C, 0x6E, 0x6F, 0x73, 0x7A, 0x7A, 0x61, 0x63, 0x65, 0x6C, 0x6E, 0x6F, 0x73, 0x7A, 0x7A},  // ASCII, lower case
    {0xA4, 0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0x8D, 0xBD, 0xA4, 0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0x8D, 0xBD},  // CP852, upper case
    {0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF, 0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF},  // CP1250, upper case
    {0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1, 0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1},  // MAZOVIA, upper case
    {0x41, 0x43, 0x45, 0x4C, 0x4E, 0x4F, 0x53, 0x5A, 0x5A, 0x41, 0x43, 0x45, 0x4C, 0x4E, 0x4F, 0x53, 0x5A, 0x5A},  // ASCII, upper case
};

bool JednakoweNapisy(std::string_view a, std::string_view b);
// Clears all 4,096 characters.
void ZerowanieNapisu(Napis& tekst);
void DolaczenieZnakuDoNapisu(Napis& tekst, char znak);
void DolaczenieNapisuDoZnaku(char znak, Napis& tekst);
void DolaczenieSpacjiDoNapisu(Napis& tekst);
void DolaczenieNapisuDoSpacji(Napis& tekst);
// Keeps the characters pierwszy..ostatni (1-based, inclusive, ostatni
// clipped to the length); empty when pierwszy is 0, beyond the length or
// above ostatni.
void WyciecieFragmentuZNapisu(Napis& tekst, uint32_t pierwszy, uint32_t ostatni);
void DoklejenieTrzechNapisow(Napis& cel, std::string_view a, std::string_view b, std::string_view c);
// Splits the text at the last occurrence of the separator.  Returns, in
// StringZwracanyPrzezFunkcje, the part before it (with the separator when
// zSeparatorem is set) and leaves in the text what follows it (the
// separator included when zSeparatorem is not set).  Without the separator
// the result is empty and the text stays.
const char* NapisZLewejStronyZnakuRozdzielajacego(Napis& tekst, char separator, bool zSeparatorem);
bool NapisZawieraZnak(std::string_view tekst, char znak);

// Pads the text to at least `dlugosc` characters (at most 4,095): mode 0 in
// front, 1 at the end, 2 alternately in front and at the end starting in
// front, 3 the same starting at the end; a mode above 3 does nothing.
// Returns the new length.
uint32_t UzupelnienieNapisuDoWymaganejDlugosci(Napis& tekst, uint32_t dlugosc, char znak, uint8_t tryb);
uint32_t UzupelnienieNapisuZLewejStrony(Napis& tekst, uint32_t dlugosc, char znak);
uint32_t UzupelnienieNapisuZPrawejStrony(Napis& tekst, uint32_t dlugosc, char znak);
uint32_t CentrowanieNapisu_NajpierwZnakZLewej(Napis& tekst, uint32_t dlugosc, char znak);
uint32_t CentrowanieNapisu_NajpierwZnakZPrawej(Napis& tekst, uint32_t dlugosc, char znak);

// Appends the character to `pierwszy` until it and `drugi` together reach
// the width; then `cel` is `pierwszy` followed by `drugi`.  `cel` may be
// either of the two.
void RozstrzelenieDwochNapisow(Napis& cel, Napis& pierwszy, std::string_view drugi, uint32_t szerokosc,
                               char znak);
// Puts `ile` copies of the character after every character of the text.
void RozstrzelenieNapisuPodanymZnakiem(Napis& tekst, char znak, uint32_t ile);
void RozstrzelenieNapisuSpacjami(Napis& tekst);
// Appends a printable device character: 29 as " ", 30 as ",", 31 as ".",
// 254 as "-"; other codes below 32 are dropped (false).  With `spacja` a
// space follows.
bool DodanoZnakDrukowalnyV37DoNapisu(uint8_t kod, Napis& tekst, bool spacja);

// Converts the Polish letters of a NUL-terminated text in place from page
// `zrodlo` to page `cel` (0 CP852, 1 CP1250, 2 MAZOVIA, 3 ASCII) with a
// letter-case mode 0-4; false for a null text or a page above 3.  The
// length of the text never changes.
bool PrzekonwertowanoNapisDoZadanejStronyKodowej(char* tekst, uint8_t zrodlo, uint8_t cel, uint8_t tryb);
bool PrzekonwertowanoNapisDoZadanejStronyKodowej(Napis& tekst, uint8_t zrodlo, uint8_t cel, uint8_t tryb);
// The same for one character.
bool PrzekonwertowanoZnakDoZadanejStronyKodowej(char* znak, uint8_t zrodlo, uint8_t cel, uint8_t tryb);
bool PrzekonwertowanoNapisZLatin2NaWindows(Napis& tekst);
// A text of the suite's own sources (UTF-8) in CP1250: the Polish letters
// become their CP1250 bytes, any other character beyond ASCII "?".
void Utf8NaCp1250(std::string_view zrodlo, Napis& cel);
bool PrzekonwertowanoNapisZWindowsNaLatin2(Napis& tekst);
bool PrzekonwertowanoNapisZLatin2NaPlainText(Napis& tekst);
bool PrzekonwertowanoNapisZWindowsNaPlainText(Napis& tekst);

// ASCII letter case of one character (other bytes stay).
inline char DuzaLiteraASCII(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char MalaLiteraASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
