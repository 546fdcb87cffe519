// The secrets of the suite, in one table: the password and key fields of
// the programs' data lines, the fields of TervoSTX requests and answers and
// the bytes of TervoESC sequences that carry a cashier password or a
// network key.  The transmission log, the report's line 10 and the archive
// copies of the input and output files all mask through this table, one
// mask routine per form of the text: "*" for every character of the value
// (two for a byte of the byte log).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/napis.h"

// ---- Data lines of the programs: fields by number.

// Masks what a line holds by its content (a raw sender's line names its own
// request): `wyjscie` tells an output line from an input line.
using MaskowanieWedlugTresci = void (*)(Napis& linia, bool wyjscie);

struct PolaHasel {
  uint8_t Wejscie[4] = {};  // field numbers in input data lines, 0 = none
  uint8_t Wyjscie[4] = {};  // field numbers in output data lines, 0 = none
  MaskowanieWedlugTresci WedlugTresci = nullptr;  // besides the fields, or nullptr
};

// Of the running operation (set by the skeleton from the program's row).
extern PolaHasel AktualnePolaHasel;

// The password fields of a program by its name (none for most programs),
// with the content mask its family registered.
PolaHasel PolaHaselProgramu(const char* nazwa);

// A family whose lines name the request they carry registers the mask of
// their content for each of its programs, with an object at namespace scope
// (so before any run; at most a few programs).
struct RejestracjaMaskiTresci {
  RejestracjaMaskiTresci(const char* program, MaskowanieWedlugTresci maska) noexcept;
};

// Masks the password fields of a line (TAB-separated fields after its mark),
// whatever the line's mark: data, header, comment or a malformed line.
void ZamaskowanieHaselWLinii(Napis& linia, const uint8_t (&pola)[4]);
// The fields and the content masks of the running operation.
void ZamaskowanieHaselWLiniiPliku(Napis& linia, bool wyjscie);
// Masks field k (1-based, TAB-separated) of a line, one "*" per character.
void ZamaskowaniePolaLinii(Napis& linia, unsigned k);

// ---- TervoSTX requests and answers.
//
// A secret field is told by its descriptor letter in a request with a
// given mnemonic, or in an answer to such a request; the first field (the
// mnemonic of a request, the result code of an answer) is never one.  The
// value runs from the character after the letter to the end of the field.

// The mnemonic of a request as the register reads it: the first three
// characters of its first field (which ends at GS, FS or TAB).  `tekst` is
// a data section, or a raw line after its mark.
std::string_view MnemonikZadania(std::string_view tekst);
// Whether a request with this mnemonic (`odpowiedz`: its answer) holds a
// secret field.
bool ZadanieZTajnymPolem(std::string_view mnemonik, bool odpowiedz);

// The frame form: the data section of a frame, as sent or received (fields
// end at GS and FS).  True when a value was masked.
bool ZamaskowanieSekcjiTervoSTX(char* sekcja, std::size_t n, std::string_view mnemonik, bool odpowiedz);
// The line form: a raw request line or an answer written as a line, after
// its mark, whatever it is (TAB, GS and FS end a field: a line is sent
// with every TAB as GS).  A request line names its own mnemonic.
void ZamaskowanieZadaniaTervoSTXWLinii(Napis& linia);
void ZamaskowanieOdpowiedziTervoSTXWLinii(Napis& linia, std::string_view mnemonikZadania);

// ---- TervoESC sequences.

// The byte form: data byte `numer` of sequence `kod` (`odebrany`: byte
// `numer` received into BajtyOdebrane), given its data bytes (1-based,
// nullptr when unknown).
bool BajtSekwencjiJestTajny(uint8_t kod, const uint8_t* dane, int numer, bool odebrany);

// The line form: a raw sequence line of fields (ended by TAB or GS, after
// its mark) holding from field `poleKodu` on the code, the confirmation,
// data and answer counts, then the data and anything after them.  When the
// sequence carries a secret (in its data or in its answer), or its code or
// its sub-table cannot be read, everything from the data on is masked.
void ZamaskowanieLiniiSekwencjiTervoESC(Napis& linia, unsigned poleKodu);
