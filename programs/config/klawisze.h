// What the keyboard programs share: the dialect a register speaks, the
// kind of its keyboard, the TervoESC definition record of each kind, the
// key-number map of the "yKR"/"yKW" requests and the definition field W.
//
// Dialects:
//   TervoESC  sequences FBh (FDh on new Polish registers) read a key, FAh writes
//        one; the record has 7 bytes, 3 on Hungarian registers.
//   YK   "YKR"/"YKW" (registers of the V37 family and Zorpa): the key is its
//        own character, types 0 and 1 only.
//   yK   "yKR"/"yKW" (all other TervoSTX registers): the key is a key number
//        from the map, each type with its own sub-fields of W.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/napis.h"
#include "link/tervostx.h"
#include "link/zadania.h"

enum class Dialekt : uint8_t { TervoESC, YK, yK };

// The dialect of the key definitions.
Dialekt DialektDefinicji();
// A register of the Tundo family takes no key definitions: error 25 (true).
bool OdmowaDlaKasyTundo();

// The kind of the register's keyboard under TervoESC.
struct RodzajKlawiatury {
  bool Wegierska = false;  // 3-byte records
  bool Nowa = false;       // new Polish: FDh, types 4 and 5
  bool BurikPlus = false;  // new Polish with the long records of types 4 and 5
  bool Plu16 = false;      // a goods key's PLU in 16 bits (else 10)
  bool TCU = false;        // Hungarian with a tax control unit
  uint32_t Wersja = 0;     // program version number
  bool PralPowyzej99 = false;
};
RodzajKlawiatury RodzajKlawiaturyKasy();

// Hungarian key codes 200-205 and 226-231: written on a register with a
// tax control unit only, never read or deleted.
bool KlawiszWegierskiTCU(uint32_t kod);

// ---- TervoESC record.

inline constexpr uint8_t DlugoscRekorduPolskiego = 7;
inline constexpr uint8_t DlugoscRekorduWegierskiego = 3;
inline constexpr uint8_t KodOdczytuKlawisza = 0xFB;
inline constexpr uint8_t KodOdczytuKlawiszaNowy = 0xFD;
inline constexpr uint8_t KodZapisuKlawisza = 0xFA;

// Record bytes d1 .. d7 at [1] .. [7].
struct RekordKlawisza {
  uint8_t d[DlugoscRekorduPolskiego + 1]{};
  uint8_t n = 1;  // the bytes FAh sends
};

// The data line of key `kod` read from record `r` (TervoESC).
void LiniaZRekordu(const RodzajKlawiatury& rk, uint8_t kod, const uint8_t* d, Napis& linia);
// The record of a definition line (key code in field 1 already read).  On
// a bad field error 11 (the field named), on a key the register refuses
// 228; true when the record is ready.
bool RekordZLinii(const RodzajKlawiatury& rk, uint8_t kod, std::string_view linia, RekordKlawisza& r);
// Sequence FAh with the key and the record.
void ZapisRekorduKlawisza(uint8_t kod, const RekordKlawisza& r);
// The zero record of the kind.
RekordKlawisza RekordZerowy(const RodzajKlawiatury& rk);

// An amount of at most 40 bits in the number syntax of six-byte numbers;
// a decimal text of 2^48 or more is refused too, not cut.
bool PoprawnaKwotaKlawisza(std::string_view tekst, uint64_t* kwota);

// ---- TervoSTX.

// The key number V of "yKR"/"yKW" for a key code; 0: the key has none.
// `przypisania`: the map of the key assignments (from 33, without 234, 235).
uint32_t NumerKlawisza(uint32_t kod, bool przypisania = false);

// W of the zero definition: A, B, C, D all "0" (after V, value 0).
extern const PoleZadania ZerowaDefinicja[5];
// A "yKW"/"YKW" request of the table with V = `v`.
bool WyslanoDefinicje(const char* mnemonik, TabelaZadania tabela, std::string_view v, std::string_view linia = {});

// Sub-field `litera` of W (empty when absent); false when it is repeated.
bool PodpoleW(const TFraMeString& w, char litera, TFraMeString* cel, bool* jest);
// An amount of W without its comma, leading zeros dropped.
void KwotaBezPrzecinka(const TFraMeString& s, Napis& linia);
