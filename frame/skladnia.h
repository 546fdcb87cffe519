// Field extraction and the syntax checkers of every value the suite takes
// from a file.
//
// Each checker returns a success flag and the value it read; none of them
// sets the error state: the caller chooses the error (as a rule 12 for the
// input file, 15 or 16 for the configuration file).  Every routine examines
// the whole text, up to 4,095 characters.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "frame/konwers.h"
#include "frame/napis.h"

// ---- Fields.  Fields are counted from 1; an empty field (two adjacent
// separators, a separator at the end) counts as absent.

// Field k of `tekst` cut at `separator`, copied without trimming into
// `cel`; false with `cel` cleared when k is 0, the text is empty, or field
// k does not exist or is empty.  `cel` may be the text itself.
bool NapisZawieraPodnapis(std::string_view tekst, uint32_t k, char separator, Napis& cel);
// Field k of TAB-separated fields.  Also records k as the field number of
// the report when the line is the last line read from the input file or
// from the other file (not while that came from the comments file).
bool NapisZawieraDana(std::string_view linia, uint32_t k, Napis& cel);
// The field number that NapisZawieraDana records in the report, recorded
// without taking the field.
void ZapamietanieNumeruPola(std::string_view linia, uint32_t k);
// Like NapisZawieraDana, but a field k that exists and is empty (k not
// above the number of TABs plus one) gives true with an empty `cel`.
bool NapisZawieraDanaLubPustyString(std::string_view linia, uint32_t k, Napis& cel);
uint32_t IleZnakowOddzielajacychDaneZawieraNapis(std::string_view tekst);
// Sub-field k of ":"-separated sub-fields.
bool NapisZawieraPoddana(std::string_view tekst, uint32_t k, Napis& cel);
// Name k of ";"-separated file names.
bool NapisZawieraNazwePliku(std::string_view tekst, uint32_t k, Napis& cel);
// True with the 1-based position of the first occurrence of the pattern;
// false with position 0 when it does not occur (or the pattern is empty).
bool NapisZawieraWzorzec(std::string_view tekst, std::string_view wzorzec, uint32_t* pozycja);

// ---- Trimming and line preprocessing.

// Remove every repetition of the character at the start / at the end.
void UsuniecieZnakuNaPoczatkuNapisu(Napis& tekst, char znak);
void UsuniecieZnakuNaKoncuNapisu(Napis& tekst, char znak);
// Remove spaces (not TABs).
void UsuniecieSpacjiNaPoczatkuNapisu(Napis& tekst);
void UsuniecieSpacjiNaKoncuNapisu(Napis& tekst);
void UsuniecieSpacjiNaPoczatkuIKoncuNapisu(Napis& tekst);
// In place: a comment line becomes empty, the text is cut before its first
// ";", spaces and TABs at both ends are removed and ASCII letters turned to
// upper case.
void WstepnePrzetworzenieLiniiTekstu(Napis& tekst);
// True with the digit's value (when `wartosc` is given) for "0" to "9".
bool ZnakJestCyfra(char znak, uint8_t* wartosc);
bool ZnakJestKropkaLubPrzecinkiem(int znak);

// ---- Numbers.

// A decimal number of digits with at most one separator "." or ",", neither
// first nor last.  Trims the spaces at both ends of the caller's text in
// place, whatever the outcome.  `liczba` gets all its digits as one unsigned
// 32-bit number, `dziesietne` the count of decimals (both 0 on failure).
// With `bezKoncowychZer` trailing zeros of the fraction are dropped first.
// A number of more than 255 decimals fails.
bool PoprawnaLiczbaZmiennoprzecinkowa(Napis& tekst, uint32_t* liczba, uint8_t* dziesietne, bool bezKoncowychZer);
// The same (trailing zeros dropped) with the value as a double; either
// separator is the decimal point.  0.0 on failure.
bool PoprawnaLiczbaZmiennoprzecinkowaWynikDouble(Napis& tekst, double* wynik);
// A price: an integer, or a number with exactly two decimals; `wynik` gets
// all its digits (12 gives 12, 12.50 gives 1250); untouched on failure.
// Trims the caller's text like PoprawnaLiczbaZmiennoprzecinkowa.
bool PoprawnaLiczbaTypuCena(Napis& tekst, uint32_t* wynik);
// Decimal digits (spaces anywhere passed over) up to 2^64 - 1; an empty
// text is 0.  Zero on failure.
bool PoprawnaLiczbaOsmiobajtowa(std::string_view tekst, LiczbaOsmiobajtowa& wynik);
// Six-byte numbers; the text is not changed; zero on failure.
// Decimal: digits (spaces around them) up to 2^48 - 1.
bool PoprawnaLiczbaSzesciobajtowaDec(std::string_view tekst, LiczbaSzesciobajtowa& wynik);
// Hexadecimal: 1 to 12 digits marked by a leading "$", "H" or "X", a
// trailing "H" or a leading "0X" (either case).
bool PoprawnaLiczbaSzesciobajtowaHex(std::string_view tekst, LiczbaSzesciobajtowa& wynik);
// 1 to 6 characters in single quotes; character i becomes byte i.
bool PoprawnaLiczbaSzesciobajtowaWCudzyslowie(std::string_view tekst, LiczbaSzesciobajtowa& wynik);
// Decimal, else hexadecimal, else quoted.
bool PoprawnaLiczbaSzesciobajtowa(std::string_view tekst, LiczbaSzesciobajtowa& wynik);
// A text of at least 3 characters (spaces around it ignored) between single
// quotes is replaced by what lies between them; unchanged on failure.
bool PoprawnyNapisWCudzyslowie(Napis& tekst);
// Significant bytes of the number, 1 to 6 (1 for zero).
uint8_t IleBajtowMaLiczba(const LiczbaSzesciobajtowa& liczba);
// A six-byte number (any of the three forms) that fits 32 bits; 0 on failure.
bool PoprawnaLiczbaTypuLong(std::string_view tekst, uint32_t* wynik);
// A long within [minimum, maksimum]; untouched on failure.
bool PoprawnaLiczbaZPodanegoZakresu(std::string_view tekst, uint32_t minimum, uint32_t maksimum, uint32_t* wynik);
// A long 0..65535; untouched on failure.
bool PoprawnaLiczbaTypuWord(std::string_view tekst, uint32_t* wynik);
// A long 0..255; untouched on failure.
bool PoprawnaLiczbaTypuByte(std::string_view tekst, uint8_t* wynik);
// Plain hexadecimal digits read as a byte; untouched on failure.
bool PoprawnaLiczbaHEXTypuByte(std::string_view tekst, uint8_t* wynik);
// A long 0 or 1, or (any case) "Y" or "T" for 1 and "N" for 0; untouched on
// failure.
bool PoprawnaLiczbaTypuBoolean(std::string_view tekst, uint8_t* wynik);
// (Any case) "NONE", "ODD", "EVEN", "MARK", "SPACE" or their first letters:
// parity code N 0, O 1, E 2, M 3, S 4; untouched on failure.
bool PoprawnyNapisOpisujacyParzystosc(std::string_view tekst, uint8_t* wynik);
// Byte n (1 the lowest) of the value; 0 for n 0 or from 5 on.
uint8_t BajtZLiczby(uint8_t n, uint32_t wartosc);

// ---- Dates, times and device formats.

// Date and time parts: [0] year / hours, [1] month / minutes, [2] day /
// seconds, then the two decimal digits of each ([3]-[4], [5]-[6], [7]-[8]).
using CzesciDatyLubGodziny = std::span<uint8_t, 9>;

// Days of the month (February 29 in a year divisible by 4); 0 for a month
// of 0 or above 12.
uint8_t LiczbaDniWMiesiacu(uint8_t rok, uint8_t miesiac);
// Year, month and day separated by "." (YY.MM.DD or YYYY.MM.DD, the year
// may end with "r" instead of the "."), each part of decimal digits.
// `flaga` is reserved (every caller passes 0).
bool PoprawnyNapisTypuData(std::string_view tekst, uint8_t flaga, CzesciDatyLubGodziny wynik);
// HH:MM or HH:MM:SS of decimal digits; missing seconds count as 00.
// `flaga` is reserved (every caller passes 0).
bool PoprawnyNapisTypuGodzina(std::string_view tekst, uint8_t flaga, CzesciDatyLubGodziny wynik);
// "D" or "S", YYMMDD (a valid date or 000000), HHMMSS (a valid time); true
// with the text copied to `cel`, else `cel` empty.
bool PoprawnyNapisTypuDataIGodzinaKiedyTowarBylDefiniowanyLubSprzedany(std::string_view tekst, Napis& cel);
// Exactly two characters 33..126; two spaces (no prefix) empty the text.
bool PoprawnyNapisTypuPrzedrostekKoduKreskowego(Napis& tekst);
// In place: an integer 0..100 (under TervoSTX ",0" is appended), or under
// TervoSTX a number with one decimal up to 100.0 (its separator becomes ",").
bool PoprawnyNapisTypuProcent(Napis& tekst);
// In place: digits and at most one separator (which becomes ","), at least
// one digit before it and one after it, at most 9 digits, at most 7 decimals.
bool PoprawnyNapisTypuPrzelicznikWaluty(Napis& tekst);
// In place: "REZERWA" (any case) becomes "?", "ZWOLNIONA" "="; otherwise a
// number with exactly two decimals not above 100.00, separator ",".
bool PoprawnyNapisTypuStawka(Napis& tekst);
// A main barcode: under TervoSTX a text that the frame-string barcode check
// accepts (copied to `tekstKodu`), under TervoESC a six-byte number (to `kod`).
bool PoprawnyNapisTypuPodstawowyKodKreskowy(std::string_view tekst, LiczbaSzesciobajtowa& kod, Napis& tekstKodu);
// Adds wartosc / podstawa to the accumulator and leaves wartosc modulo
// podstawa (nothing for podstawa 0).
void UwzglednienieMlodszejPozycji(uint32_t* akumulator, uint32_t* wartosc, uint32_t podstawa);
// Adds hours, minutes and seconds to czas (hours, minutes, seconds in its
// first three bytes) with carries at 60, 60 and 24; whole days go to *dni.
void ZwiekszenieGodziny(std::span<uint8_t> czas, uint32_t* dni, uint32_t godziny, uint32_t minuty,
                        uint32_t sekundy);
