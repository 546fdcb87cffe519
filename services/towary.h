// The goods (PLU) service: the goods record, the packet of goods read from an
// input file, the goods data line and its layouts, reading and deleting one
// goods on a register or a price checker, and the occupied PLU range.
//
// PLU numbers are unsigned 32-bit numbers everywhere (0..65535 on TervoESC
// devices).  The read and delete operations take the PLU from the caller's
// current PLU and leave in it the next PLU to ask for.
#pragma once

#include <cstdint>

#include "frame/konwers.h"
#include "frame/napis.h"
#include "frame/raport.h"

// ---- Layouts of the goods data line (FormatPlikuZTowarami).
inline constexpr uint8_t UkladTowaruRejestrowy = 1;         // 10 fields
inline constexpr uint8_t UkladTowaruRozszerzony = 2;        // 15 fields
inline constexpr uint8_t UkladTowaruTervoSTX = 3;           // 16 fields
inline constexpr uint8_t UkladTowaruSprawdzarki = 4;        // 5 fields
inline constexpr uint8_t UkladTowaruWegierskiKrotki = 5;    // 6 fields
inline constexpr uint8_t UkladTowaruWegierski = 6;          // 8 fields
inline constexpr uint8_t UkladTowaruWegierskiZTCU = 7;      // 9 fields
inline constexpr uint8_t UkladTowaruSprawdzarkiWegierskiej = 8;  // 4 fields
inline constexpr uint8_t UkladTowaruKenijski = 11;          // 17 fields

// Characters of a goods name by layout.
inline constexpr std::size_t DlugoscNazwyTowaru = 19;
inline constexpr std::size_t DlugoscDlugiejNazwyTowaru = 34;
inline constexpr std::size_t DlugoscNazwyTowaruWegierskiego = 18;
inline constexpr std::size_t DlugoscNazwyTowaruSprawdzarki = 20;
// The values a register's goods read takes (a register record with a value
// beyond them is no goods record); the writer refuses what the reader would.
inline constexpr uint8_t NajwyzszaStawkaPTUTowaru = 7;
inline constexpr uint8_t NajwyzszaGrupaTowaru = 99;
inline constexpr uint8_t NajwyzszaJednostkaTowaru = 16;
// The aging counter a record keeps, whatever the line says.
inline constexpr uint32_t LicznikStarzeniaTowaru = 511;

// One goods record.
struct TypRekordTowaru {
  uint32_t Numer = 0;
  uint32_t NrPLUWKonflikcie = 0;
  Napis Nazwa;
  uint8_t NrStawkiPTU = 1;
  uint8_t Grupa = 1;
  uint8_t MiejscaDziesietne = 3;
  uint8_t Jednostka = 1;
  uint8_t FlagaG = 0;
  LiczbaSzesciobajtowa KodKreskowy{};
  uint32_t Cena = 0;
  uint8_t FlagaJ = 0;  // in the Hungarian layouts a byte 0..255
  uint32_t LicznikStarzenia = LicznikStarzeniaTowaru;
  uint8_t NumerN = 1;
  uint8_t FlagaK = 0, FlagaL = 0, FlagaM = 0;
  uint8_t BajtWegierski = 0;
  Napis TekstO;
  uint32_t PowiazanyPLU = 0;         // any unsigned 32-bit PLU ...
  bool BrakPowiazanegoPLU = true;    // ... unless there is none ("-1" in a line)
  Napis TekstDaty;
  Napis TekstKoduKreskowego;
  uint8_t BladRekordu = 11;
  TypDaneLiniiDoRaportu RaportLinii;
  TypDaneTowaruDoRaportu RaportTowaru;
};

// Five records, numbered 1 to 5 (element 0 is not used).
struct PaczkaTowarow {
  static constexpr uint8_t Rozmiar = 5;
  TypRekordTowaru Rekordy[Rozmiar + 1];
  TypRekordTowaru& operator[](uint8_t i) { return Rekordy[i <= Rozmiar ? i : 0]; }
  const TypRekordTowaru& operator[](uint8_t i) const { return Rekordy[i <= Rozmiar ? i : 0]; }
};

// Gives a record the defaults of a fresh line (record error 11).
void ZerowanieRekorduTowaru(TypRekordTowaru& r);

// A PLU number from a file: under TervoSTX any unsigned 32-bit number,
// otherwise 0..65535.
bool PoprawnaLiczbaTypuNrPLU(std::string_view tekst, uint32_t* wynik);
// Trims the text and, when it is a decimal number, pads it with "0" on the
// left to at least 5 characters; returns the length.
int FormatowanieNapisuNrPLUDoPliku(Napis& tekst);
// The PLU as the goods lines carry it: decimal, at least 5 digits.
void NapisNrPLU(uint32_t plu, Napis& cel);

// Reads up to five goods lines of the input file into records 1..5.
// `nicNieOdczytano` is set to 1 by the caller once per run.  True when at
// least one record was accepted; record *ile + 1 (when *ile < 5) holds why
// the packet ended: 0 end of file, 10 no data line at all, 11 a bad line.
bool OdczytanoZPlikuWejsciowegoPaczkeTowarow(uint8_t* nicNieOdczytano, uint8_t* ile, PaczkaTowarow& paczka);
// Tries the layouts on one goods line (without its "$") into the record;
// true and FormatPlikuZTowarami set when one accepts it.
bool PrzyjetoLinieTowaru(std::string_view linia, TypRekordTowaru& r);

// ---- Reading and deleting one goods.  Each takes the PLU from *biezacy,
// sets *biezacy to PLU + 1 and does nothing more when the PLU lies outside
// [najnizszy, najwyzszy].
void OdczytajZKasyIZapiszNaDyskDaneTowaru(uint32_t* biezacy, uint32_t najnizszy, uint32_t najwyzszy);
void OdczytajZeSprawdzarkiIZapiszNaDyskDaneTowaru(uint32_t* biezacy, uint32_t najnizszy, uint32_t najwyzszy);
void KasujZKasyDaneTowaru(uint32_t* biezacy, uint32_t najnizszy, uint32_t najwyzszy);
void KasujZeSprawdzarkiDaneTowaru(uint32_t* biezacy, uint32_t najnizszy, uint32_t najwyzszy);
// Whether the last of the four services above was a read that found no
// goods under its number (the 202 it cleared).
bool OdczytNieZnalazlTowaru();
// TervoSTX: the goods record of the number read once more ("ADR") for the
// next number the device names now; nothing is written.
void PonownyOdczytNastepnegoNrPLU(uint32_t plu, uint32_t* nastepny);

// The lowest and highest programmed PLU.
bool OdczytanoNajnizszyINajwyzszyZajetyNrPLU(uint32_t* najnizszy, uint32_t* najwyzszy);
