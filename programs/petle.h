// The drivers of the programs: the four ways a program goes over what it
// works on.  A program's own file gives only its step and its rules; the
// driver holds the order of the work, the error tests and the end rules.
//
//   PetlaPoLiniach          the data lines of the input file
//   PrzejsciePoLiczniku     a counter from a start to a last number
//   PrzejsciePoKolejnych    the numbers the device names as the next ones
//   PrzejsciePoStronach     the pages of a list, a first request and next ones
//   JedenRekordDoLinii      one read of one record into one output line
//   PierwszaLiniaDoZapisu   the first data line of the input into the writes
//                           of one record
//   PrzejsciePoLancuchu     a chained list: each request names the last key
//                           received and the device answers with the entry
//                           after it
//
// Common to all four:
// - A driver does nothing when an error is already set, and every step runs
//   only while no error is set.
// - After a step the error it left is judged by the step's refusal rules
//   (Odmowa): a rule passes it over (cleared with its extended number and
//   text, the next item follows), ends the walk with success (cleared: the
//   end of a list), or maps it to another error that ends the run.  Only
//   the refusals a rule names are treated so; every other error, a transport
//   failure (time-out, line or write error, lost carrier) among them, ends
//   the run and stands.
// - A walk bounded by the width of its number ends with success after the
//   last number of that width (255 for one byte, 65535 for a two-byte page,
//   4294967295 for a next number): it never wraps.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <type_traits>

#include "frame/bledy.h"
#include "frame/napis.h"
#include "link/sysseria.h"

// ---- Refusal rules.

enum class Skutek : uint8_t {
  Pominiecie,  // cleared; the driver goes on with the next item
  Koniec,      // cleared; the walk is over with success
  Zamiana,     // becomes error `Na`, its extended number and text cleared; the run ends
};

inline constexpr int32_t DowolnyRozszerzony = -1;
// The error of a rule that holds for every refusal of the device
// (OdmowaUrzadzenia).
inline constexpr uint8_t KazdaOdmowa = 0;
// A transport failure is link/sysseria.h's BladTransportu.
// An error of the device's answer: neither a transport failure nor an
// error of the files (10, 11 of the input, 17 of the output).
bool OdmowaUrzadzenia(uint8_t blad);

struct Odmowa {
  uint8_t Blad;                                  // NumerBledu the rule is about, or KazdaOdmowa
  Skutek Co;
  uint8_t Na = 0;                                // the error of Skutek::Zamiana
  int32_t Rozszerzony = DowolnyRozszerzony;      // NumerBleduRozszerzonego it needs, or any
  const char* Tekst = nullptr;                   // DodatkowyNapisDlaBleduRozszerzonego it needs, or any
  uint32_t Od = 0;                               // the rule holds for items (counter values,
  uint32_t Do = UINT32_MAX;                      // numbers, pages) from Od to Do only
};
using Odmowy = std::span<const Odmowa>;

// What the rules make of the error set now for item `numer`.
enum class Osad : uint8_t { BrakBledu, Dalej, KoniecListy, KoniecPracy };
Osad OsadBledu(Odmowy odmowy, uint32_t numer);

// Clearing the error with its extended number and text is frame/bledy.h's
// WyczyszczenieBleduIRozszerzenia.

// ---- Line loop.

// The kinds of the typed fields of a data line, each present and not empty.
enum class Pole : uint8_t {
  NrPLU,  // PoprawnaLiczbaTypuNrPLU: 32 bits under TervoSTX, else 0..65535
  Byte,   // 0..255
  Word,   // 0..65535
  Long,   // 32 bits
  Tekst,  // any text
};

// The typed fields whose numbers a line keeps; every typed field is checked,
// whatever its position.
inline constexpr std::size_t NajwiecejPolWiersza = 8;

// One data line that passed its checks.
struct Wiersz {
  Napis Linia;                                  // the line without its "$"
  uint32_t Liczby[NajwiecejPolWiersza + 1]{};   // field k's number at [k] (numeric kinds, k up to 8)
  uint32_t Najnizszy = 0, Najwyzszy = 0;        // the occupied range, when asked first
  // Field k, present and not empty, into `cel`.
  bool PoleTekstowe(uint32_t k, Napis& cel) const;
};

// What a line that fails does to the run.
enum class PorazkaLinii : uint8_t {
  // A line that fails its checks ends the run with 11, nothing of it sent;
  // a refusal is judged by the rules.
  KonczyPrace,
  // Every line is handled, and the first refusal the rules passed over
  // comes back at the end of the input (with its extended number, text and
  // the report's line and field) when no other error ended the run: no
  // refused line reads as success.  A line that fails its checks still ends
  // the run.
  PierwszaOdmowaNaKoniec,
  // As PierwszaOdmowaNaKoniec, and a line that fails its checks, or whose
  // text the frame builder refuses (11, nothing of it sent), fails alone:
  // the loop goes on with the next line and its 11 comes back at the end
  // like a refusal.  (Passing bad lines over without bringing the first
  // failure back would end a malformed input with success: there is no
  // such mode.)
  KazdaLiniaPierwszaPorazkaNaKoniec,
};

struct OpisPetli {
  std::span<const Pole> Pola{};       // fields 1, 2, ... in order
  Odmowy Reguly{};                     // item numbers are the line numbers, from 1
  // Ask the occupied PLU range first: its error ends the run before the
  // input is read, a highest number of 0 ends it with success unread.
  bool ZakresNajpierw = false;
  // A further check of the line after its typed fields (the error is 11
  // while it runs, so a field it takes is named in the report); false: 11.
  std::function<bool(Wiersz& w)> Sprawdzenie{};
  // Only the first data line is taken (the programs that set one record).
  bool TylkoPierwsza = false;
  // The error of an input that holds no good first data line: neither a
  // data line nor a malformed one before the first; 0: 10 for none, 11
  // after a malformed line.
  uint8_t BladBezPierwszejLinii = 0;
  PorazkaLinii Porazka = PorazkaLinii::KonczyPrace;
  // The most data lines read (the positional writers); the lines after them
  // are never read.  0: every line.
  uint32_t Najwiecej = 0;
};

// For each data line in order: error 11; the typed fields (and the further
// check); the error cleared; the step; the step's error judged.  A line that
// fails its checks ends the run with 11, nothing of it sent.  At the end of
// the input the reader's bad-format flag gives 11, an input without data
// lines 10.  FormatPlikuZTowarami is 0 before the first line.
using KrokWiersza = std::function<void(const Wiersz& w)>;
void PetlaPoLiniach(const OpisPetli& opis, const KrokWiersza& krok);

// The same loop where the check reads the line into a record of the
// program's own: the step gets the record of the line it handles, so that
// no value goes from the check to the step through a global and none is
// parsed twice.  `opis.Sprawdzenie` is this check.  What the check keeps
// from line to line (the file's own rules) is the caller's, in the check.
template <typename Rekord>
void PetlaPoLiniach(OpisPetli opis, const std::function<bool(Wiersz& w, std::type_identity_t<Rekord>& r)>& sprawdzenie,
                    const std::function<void(const Wiersz& w, const std::type_identity_t<Rekord>& r)>& krok) {
  Rekord rekord{};
  opis.Sprawdzenie = [&rekord, &sprawdzenie](Wiersz& w) {
    rekord = Rekord{};
    return sprawdzenie(w, rekord);
  };
  PetlaPoLiniach(opis, [&rekord, &krok](const Wiersz& w) { krok(w, rekord); });
}

// ---- Counter walk.

inline constexpr uint32_t OstatniBajt = 255;
inline constexpr uint32_t OstatniaStrona = 65535;

struct OpisLicznika {
  uint32_t Pierwszy = 0;
  uint32_t Ostatni = OstatniBajt;  // a fixed last, or the last of the counter's width
  Odmowy Reguly{};                   // item numbers are the counter values
};
// The step for counter value n; false when it met the end of the list
// (the walk ends with success).
using KrokLicznika = std::function<bool(uint32_t n)>;
void PrzejsciePoLiczniku(const OpisLicznika& opis, const KrokLicznika& krok);

// ---- Next-number walk.

enum class Poczatek : uint8_t {
  // The occupied PLU range: from the lowest while not above the highest;
  // a highest of 0 is an empty device.
  ZakresZajetych,
  // The lowest occupied PLU of the same query, without an upper bound;
  // a lowest of 0 is an empty device.
  NajnizszyZajety,
};

// The step for the current number: it leaves the number to visit next in
// *nastepny (0: none).  Without an error: a next 0 ends the walk with
// success, a next not above the current one is error 23.
using KrokKolejnego = std::function<void(uint32_t biezacy, uint32_t* nastepny)>;

struct OpisKolejnych {
  Poczatek Start = Poczatek::ZakresZajetych;
  // Item numbers are the current numbers.  Under TervoESC a refusal passed
  // over goes on with the current number plus one (after 4294967295 the
  // walk is over).
  Odmowy Reguly{};
  // Under TervoSTX, whose numbers the device names, a refusal passed over
  // costs one more request, not a probe of every number after it: the walk
  // asks where to go on.  `Ponownie` asks once more for the record last
  // handled and leaves the next number the device names now (it writes
  // nothing); before the first record, and in a walk without `Ponownie`
  // (one that deletes what it handled), the occupied range is asked again
  // and its lowest number taken.  The walk goes on from a number above the
  // refused one; the refused number named again ends the run with that
  // refusal's error (its extended number and text), a number below it is
  // error 23, none (0, an empty range) ends the walk with success, and an
  // error of the asking ends the run.
  KrokKolejnego Ponownie{};
};
// The rules of the goods walks: 105 ends the walk; with 202 passed over.
extern const Odmowa KoniecPrzy105[1];
extern const Odmowa BrakTowaruPomijanyKoniecPrzy105[2];
// The range used by a walk started from the occupied range (for the step).
struct ZakresNumerow {
  uint32_t Najnizszy = 0, Najwyzszy = 0;
};
void PrzejsciePoKolejnych(const OpisKolejnych& opis, const KrokKolejnego& krok, ZakresNumerow* zakres = nullptr);
// The same walk from a given range, without the query (for callers that
// asked it, and for tests).  `ograniczony`: the highest bounds the walk.
void PrzejsciePoKolejnychOd(uint32_t najnizszy, uint32_t najwyzszy, bool ograniczony, const OpisKolejnych& opis,
                            const KrokKolejnego& krok);

// ---- Page walk.

struct OpisStron {
  // The first next page is asked whatever the first page held.
  bool NastepnaPoPierwszej = false;
  uint32_t Ostatnia = OstatniaStrona;  // the last page of the page number's width
  Odmowy Reguly{};                       // item numbers are the pages, the first 0
};
// The step for page `strona` (0 the first request, 1, 2, ... the next ones);
// true when the page held entries (a next page is asked).
using KrokStrony = std::function<bool(uint32_t strona)>;
void PrzejsciePoStronach(const OpisStron& opis, const KrokStrony& krok);

// ---- One record.

struct OpisRekordu {
  Odmowy Reguly{};  // the item number is 1
};
// The step reads the record and puts its output line into `linia`; false:
// there is nothing to write.  The step's error is judged by the rules: a
// refusal they pass over or end the list with leaves the output without a
// data line, and success.  The line is written (error 17 when that fails).
using KrokRekordu = std::function<bool(Napis& linia)>;
void JedenRekordDoLinii(const OpisRekordu& opis, const KrokRekordu& krok);

// The first data line of the input, its typed fields checked as by the line
// loop (11 for a bad line, 11 after a malformed line where it is due, 10
// for none), into the step, which makes the record's one or two writes.
// The lines after it are not read.
void PierwszaLiniaDoZapisu(const OpisPetli& opis, const KrokWiersza& krok);

// ---- Chained list.

struct OpisLancucha {
  // Item numbers are the requests, from 1.  A refusal a rule passes over
  // ends the walk with success as the end of the list does: the entry after
  // a refused one cannot be asked.
  Odmowy Reguly{};
  // The most entries taken; 0: no bound of the walk's own (the repeated key
  // check still ends a device that goes round).
  uint32_t Najwiecej = 0;
};
// The step asks for the entry after `poprzedni` (empty for the first
// request), handles it and leaves its key in `klucz`; false: the answer
// ended the list (the walk ends with success).  A key the walk has already
// received is error 23, a device that goes round its list.
using KrokLancucha = std::function<bool(const Napis& poprzedni, Napis& klucz)>;
void PrzejsciePoLancuchu(const OpisLancucha& opis, const KrokLancucha& krok);
