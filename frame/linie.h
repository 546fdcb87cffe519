// Data-file lines: the line reader and writers with the suite's line marks,
// the three header lines of output and report files, and the reformatting of
// output numbers under TervoSTX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

#include "frame/napis.h"

inline constexpr char ZnakRozpoczynajacyKomentarz = ';';
inline constexpr char ZnakRozpoczynajacyNaglowek = '#';
inline constexpr char ZnakRozpoczynajacyDane = '$';
inline constexpr char ZnakOddzielajacyDane = '\t';
inline constexpr char ZnakOddzielajacyPoddane = ':';
inline constexpr char ZnakOddzielajacyNazwyPlikow = ';';
inline constexpr char ZnakOznaczajacyNieznaneDane = '?';

extern Napis KoniecLiniiTekstu;  // CR LF unless the server configuration says otherwise
extern uint8_t OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii;
extern uint8_t OdczytanaLiniaZawieralaTylkoZnakKoncaLinii;
extern uint8_t OdczytanaLiniaBylaZaDluga;  // the last read met a line over 4,095 characters
// The last read failed (EIO, ESTALE on a network share): never the end of
// the file; the part of the line read before the failure is dropped.
extern uint8_t OdczytanaLiniaBladOdczytu;
extern uint8_t LicznikLiniiNaglowkaZPlikuWejsciowego;

// Device text placed into a line of a file (data line, report, log): TAB, CR,
// LF, NUL and the bytes of the suite's line end, which would split the line or
// shift its fields, become spaces.  Every other byte (ESC, DEL, the TervoSTX
// separators, letters of any code page) stays as the device sent it, so that
// a reader's line goes back to its writer unchanged.  A NUL either adds
// nothing (a text the device pads or ends with NUL bytes) or keeps the text's
// width (a fixed-width field of a record).
enum class ZeroWTekscie : uint8_t { NicNieDodaje, ZachowujeSzerokosc };
bool ZnakLamiacyLinie(char c);
void DolaczenieTekstuUrzadzeniaDoLinii(Napis& linia, std::string_view tekst,
                                       ZeroWTekscie zero = ZeroWTekscie::NicNieDodaje);
// The same rule in place; the width is kept (a NUL becomes a space).
void OczyszczenieTekstuZUrzadzenia(char* tekst, std::size_t n);
void OczyszczenieTekstuZUrzadzenia(Napis& tekst);

bool OdczytanoZPlikuLinie(int plik, Napis& tekst);
bool OdczytanoZPlikuKonkretnaLinie(int plik, char znak, Napis& tekst, uint8_t* zlyFormat);
bool OdczytanoZPlikuLinieDanych(int plik, Napis& tekst, uint8_t* zlyFormat);
bool OdczytanoZPlikuLinieNaglowka(int plik, Napis& tekst, uint8_t* zlyFormat);
bool ZapisanoDoPlikuLinie(int plik, const char* tekst);
bool ZapisanoDoPlikuNaglowek(int plik);
bool ZapisanoDoPlikuLinieDanych(int plik, const char* tekst);
// A data line of the output file (ZapisanoDoPlikuLinieDanych); false, with
// error 17 when no error is set yet, when it cannot be written.
bool ZapisanoLinieWyjscia(const char* linia);
inline bool ZapisanoLinieWyjscia(const Napis& linia) { return ZapisanoLinieWyjscia(linia.c_str()); }
// A line of the output file as it stands, without a mark (a printed page's
// line); error 17 the same way.
bool ZapisanoLinieTekstuWyjscia(const char* linia);
// Data lines for a file written in pieces of about 64 KiB, for a run that
// writes many: the file, the report's counts and the errors end as after
// ZapisanoDoPlikuLinieDanych of each line in turn, also when a write fails
// (the piece is cut away again and its lines go one by one).  Lines still
// gathered are written by Zapisano, which the caller calls at the end.
class ZapisLiniiDanych {
 public:
  explicit ZapisLiniiDanych(int plik) : plik_(plik) {}
  bool Dodano(const char* tekst);  // false as ZapisanoDoPlikuLinieDanych
  bool Zapisano();

 private:
  static constexpr std::size_t RozmiarKawalka = 65536;
  int plik_;
  std::string tekst_;
  std::vector<std::size_t> konce_;  // where each line ends in tekst_
};
void KonwertowaniePojedynczegoNapisuMiedzyProtokolamiTransmisji(Napis& pole, int32_t protokol, uint16_t szerokosc);
// Widths: the first for field 1, then one per further field until 0xFFFF.
void KonwertowanieKompletnegoNapisuMiedzyProtokolamiTransmisji(Napis& linia, int32_t protokol,
                                                               const uint16_t* szerokosci, std::size_t ile);

// Forgets what the block reader holds for a descriptor (after a seek or a
// close done outside the reader).
void ZapomnienieBuforaOdczytu(int plik);
