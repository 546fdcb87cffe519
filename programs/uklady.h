// Record layouts as data: a table of the fields of one data line, each with
// its place in the device's record, its width, its kind, the form of the
// output field and the check of the input field.  The same table builds the
// output line of a record read from the device and the record to write
// from an input line, so the two cannot drift apart.
//
// A record image is the record's bytes as the device keeps them, with the
// record's own number (slot, container, footer, unit, card position) in
// byte 0 where a layout carries one.  Multi-byte numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "frame/napis.h"

struct Wiersz;

enum class RodzajPola : uint8_t {
  Bajt,         // one byte; decimal out (at least Cyfry digits), a byte 0..255 in
  Slowo,        // two bytes; decimal out, 0..65535 in
  Dlugie,       // four bytes; decimal out, 0..4294967295 in
  Flaga,        // bit Bit of the byte; "0" or "1" out, a boolean in (0, 1, Y, T, N)
  Hex,          // one byte; two lower-case hexadecimal digits out; in: the field
                // followed by "h" read as a byte (so "12" is 12h)
  Tekst,        // Szerokosc characters; out: the bytes as they come, a TAB, CR,
                // LF, NUL or line-end byte as a space (the width kept); in:
                // exactly Szerokosc characters
  TekstBezZer,  // the same, but a NUL byte adds nothing to the output field
  TekstDlugosci,  // at most Szerokosc characters, as many as the byte before
                  // it says (the field before it in the line); out: that many
                  // bytes, a NUL adding nothing and every other control byte
                  // as a space; in: exactly that many characters
};

struct PoleRekordu {
  RodzajPola Rodzaj;
  uint16_t Od;             // the first byte in the record image
  uint8_t Szerokosc = 0;   // characters of a text
  uint8_t Bit = 0;         // the bit of a flag
  uint8_t Cyfry = 0;       // least digits of a decimal output field
  uint8_t Najmniej = 0;    // the range of a byte in
  uint8_t Najwiecej = 255;
};

// The fields of a data line, field 1 first, and the bytes of the image.
struct UkladRekordu {
  std::span<const PoleRekordu> Pola;
  std::size_t Dlugosc;
};

inline constexpr std::size_t NajwiekszyObrazRekordu = 256;
using ObrazRekordu = uint8_t[NajwiekszyObrazRekordu];

// Whether every field of a layout lies inside its image (and a text whose
// length is the byte before it has that byte in the image too), so that
// reading or building a record never reaches past its bytes.  Each layout
// is checked where it is defined: static_assert(UkladWObrazie(...)).
constexpr bool UkladWObrazie(const UkladRekordu& u) {
  if (u.Dlugosc > NajwiekszyObrazRekordu) return false;
  for (const PoleRekordu& p : u.Pola) {
    std::size_t bajtow = 1;
    switch (p.Rodzaj) {
      case RodzajPola::Slowo: bajtow = 2; break;
      case RodzajPola::Dlugie: bajtow = 4; break;
      case RodzajPola::Tekst:
      case RodzajPola::TekstBezZer: bajtow = p.Szerokosc; break;
      case RodzajPola::TekstDlugosci:
        if (p.Od == 0) return false;
        bajtow = p.Szerokosc;
        break;
      case RodzajPola::Flaga:
        if (p.Bit > 7) return false;
        break;
      default: break;
    }
    if (p.Od + bajtow > u.Dlugosc) return false;
  }
  return true;
}

// The output line of the image, the fields joined by TAB.
void LiniaZRekordu(const UkladRekordu& uklad, const uint8_t* obraz, Napis& linia);
// The same line written to the output file; error 17 when that fails.
bool ZapisanoLinieRekordu(const UkladRekordu& uklad, const uint8_t* obraz);
// The image of an input line, fields checked in their order; false at the
// first field that is missing, empty or fails its check (the field number
// of the report is that field's).  Bits of flags that no field names and
// bytes that no field covers are 0.
bool RekordZLinii(const UkladRekordu& uklad, std::string_view linia, uint8_t* obraz);

// The image of the last line that passed the check below.
uint8_t* ObrazWiersza();
// A further check of the line loop (OpisPetli::Sprawdzenie) that builds the
// line's image by the layout.
template <const UkladRekordu& U>
bool RekordWiersza(Wiersz& w);

// ---- Implementation of the template.
bool RekordWierszaWedlug(const UkladRekordu& uklad, Wiersz& w);
template <const UkladRekordu& U>
bool RekordWiersza(Wiersz& w) {
  return RekordWierszaWedlug(U, w);
}
