// The sales-position buffer of a register: one record for every receipt
// item and receipt event (discounts, payments, gifts, cash deposits and
// withdrawals, shift closes, cashier logins and logouts, messages, the
// buyer's tax number).  The reader copies the buffer into item lines of the
// output file, portion by portion, over TervoESC or TervoSTX, in one of the
// buffer modes below.
//
// Buffer modes (they fix the TervoESC request, the record length and how
// much of a sale record reaches its line):
//   0  ADh first, AEh next              16-byte records
//   1  A1h [00h / 80h]                  17 (the last byte a check byte)
//   2  EEh first, E9h next              20
//   3  A1h [01h / 81h]                  21
//   4  D6h first, D5h next              29
//   5  A1h [02h / 82h]                  30, 33 on Hungarian registers
//   6  A1h [03h / 83h]                  38
//   7  A1h [04h / 84h]                  43
//   8  61h [record number]              the device's portion length + 1
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "frame/napis.h"
#include "frame/napzbpro.h"

inline constexpr uint8_t NajwyzszyTrybBuforaPozycji = 8;
// Record codes of the decoded TervoESC records (0-22); the end mark of a
// portion has none.
inline constexpr uint8_t KodKoncaPorcjiBuforaPozycji = 0xFF;
inline constexpr uint8_t KodRekorduNieznanegoTypu = 22;

// The describing bytes d0-d99 of the record being written.
extern uint8_t BajtyOpisujacePozycji[DlugoscBajtowOpisujacych];

using BajtyOpisujace = std::span<const uint8_t, DlugoscBajtowOpisujacych>;

// ---- The whole buffer ----------------------------------------------------

// Reads the whole buffer (mode 0-7) into item lines appended to the output
// file: the first portion, then further portions while the last one held a
// record.  Returns 0; the outcome is NumerBledu.
int ObsluzBuforPozycjiSprzedazy(uint8_t tryb);
// Reads one record by its number (mode 8); a refusal (NAK) is error 25.
void ObsluzWskazanaPozycjeZBuforaPozycji(uint32_t numer);
// The receipt-line programs: the buffer in the first mode when the register
// supports sequence A1h, else in the second; a NAK or error 208 of the
// buffer read becomes error 25.
void OdczytBuforaPozycjiWTrybie(uint8_t trybZSekwencjaA1h, uint8_t trybBezSekwencjiA1h);

// ---- One portion -----------------------------------------------------------

// One portion (next: 0 the first, 1 a further one) by the protocol in use;
// the counter gets the number of records the portion held.
void OdbierzDaneOPozycjachZBufora(uint8_t nastepna, uint8_t tryb, uint8_t* licznik, uint32_t numer);
void OdbierzDaneOPozycjachZBuforaWersjaTervoESC(uint8_t nastepna, uint8_t tryb, uint8_t* licznik, uint32_t numer);
// One record of buffer `bufor` over TervoSTX ("SLR"); no mode 8.
void OdbierzDaneOPozycjachZBuforaWersjaTervoSTX(uint8_t bufor, uint8_t nastepna, uint8_t tryb, uint8_t* licznik);
// The device setting that puts the replacement number in place of C (1) or
// B (2), or neither (0); asked on the first portion of every reading.
uint8_t SprawdzUstawieniaBitoweDlaOdczytuBuforaWProtokoleSTX(bool pierwsza);

// The item lines of one portion are gathered in memory while the portion is
// written and reach the output file in one synchronous write when it ends
// (Zakoncz, or the destructor), also when it ends with an error: the file
// then holds every line written before, in order, once.  The lines pass the
// frame's line writer as ever (marks, counters, the server's line counts).
// A write that fails (a full disk, a short write) is cut back to the size
// the file had before it, so that no torn line stays behind, and the
// portion's lines are not counted; the error is 17.
class ZapisPorcji {
 public:
  ZapisPorcji() = default;
  ZapisPorcji(const ZapisPorcji&) = delete;
  ZapisPorcji& operator=(const ZapisPorcji&) = delete;
  ~ZapisPorcji() { Zakoncz(); }

  // After the output file has been opened.  Without a memory file the
  // lines go to the output file one by one.
  void Rozpocznij();
  // The gathered lines into the output file, which is the output file again.
  void Zakoncz();

 private:
  static int& Pamiec();
  bool aktywny_ = false;
  int plik_ = -1;
  int64_t rozmiar_ = 0;  // of the output file before the portion
  int32_t linie_ = 0, linieDanych_ = 0;
};

// ---- Decoding and writing TervoESC records ------------------------------

// The record code of a record (its bytes from 0, `dlugosc` of them): 0-22,
// or KodKoncaPorcjiBuforaPozycji for the end mark.
uint8_t KodRekorduZBufora(std::span<const uint8_t> rekord, bool wegierska);
// Decodes a record into the describing bytes (cleared first).  Only the
// record's own bytes are read; the reader hands a record of a mode with a
// check byte over without it (the check byte is no data).
void DekodowanieRekorduZBufora(std::span<const uint8_t> rekord, uint8_t kod, uint8_t tryb,
                               std::span<uint8_t, DlugoscBajtowOpisujacych> d);
// Formats one decoded record and writes its lines (error 17 when a line
// cannot be written).
void ZapiszPozycjeZBufora(BajtyOpisujace d, uint8_t kod, uint8_t tryb, uint8_t dlugosc);

// The formatters: each returns its line in StringZwracanyPrzezFunkcje.
const char* OpisPozycjiParagonowejLubZwrotu(BajtyOpisujace d, uint8_t kod, uint8_t tryb);
const char* OpisPozycjiOpisujacejRabat(BajtyOpisujace d, uint8_t tryb);
const char* OpisPozycjiOpisujacejKarteKlienta(BajtyOpisujace d);
const char* OpisPozycjiZOpisemWydaniaPrezentuZKartyBonus(BajtyOpisujace d);
const char* OpisPozycjiZWplataWyplataKasjera(BajtyOpisujace d);
const char* OpisPozycjiZOpisemStatystycznym1ZamknieciaZmianyKasjera(BajtyOpisujace d);
const char* OpisPozycjiZOpisemStatystycznym2ZamknieciaZmianyKasjera(BajtyOpisujace d);
const char* OpisPozycjiZOpisemStatystycznym3ZamknieciaZmianyKasjera(BajtyOpisujace d);
const char* OpisPozycjiZOpisemLogowaniaKasjera(BajtyOpisujace d);
const char* OpisPozycjiZOpisemWylogowaniaKasjera(BajtyOpisujace d);
const char* OpisPozycjiZOpisemPotwierdzeniaOdczytaniaWiadomosci(BajtyOpisujace d);
const char* OpisPozycjiZOpisemWiadomosciWyslanejPrzezKasjera(BajtyOpisujace d);
const char* OpisPozycjiZOpisemNIPuNabywcy(BajtyOpisujace d);
const char* OpisPozycjiNieznanegoTypu(BajtyOpisujace d, uint8_t dlugosc);

// The writers of one line per entry (payments, shift-close amounts).
void ZapisaniePozycjiZPlatnosciami(BajtyOpisujace d);
void ZapisaniePozycjiZPlatnosciamiKasaPolskaWIBLubNowsza(BajtyOpisujace d);
void ZapisaniePozycjiZPlatnosciamiPoWegiersku(BajtyOpisujace d);
void ZapisaniePozycjiZOpisemKwotowymZamknieciaZmianyKasjera(BajtyOpisujace d);
