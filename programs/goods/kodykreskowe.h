// The barcode programs' own helpers: the barcode text of an output line,
// the barcode of an input line and the bytes of a barcode in the TervoESC
// sequences of the additional barcodes.  The prefix tables are
// programs/goods/przedrostki.h; the TervoSTX fields programs/polastx.h.
//
// Barcodes are 8-byte unsigned numbers, lowest byte first; in files they
// are decimal texts of at most 18 digits (13 on a register whose type code
// is 99 or below).  The additional-barcode sequences carry the PLU high
// byte first, unlike the barcode and the page number.
#pragma once

#include <cstdint>
#include <string_view>

#include "frame/konwers.h"
#include "frame/napis.h"
#include "link/tervostx.h"
#include "programs/petle.h"

// In place: a text that is a barcode number (digits and spaces, an empty
// text 0) is trimmed and padded with "0" on the left to 13 characters, or to
// 18 with `dlugaForma` on a second-generation register; any other text, or
// one on a device whose generation cannot be established, stays as it is.
// A longer number is not cut.  Returns the length.
int FormatowanieNapisuKodKreskowyDoPliku(Napis& tekst, bool dlugaForma);

// The line "PLU TAB barcode": the PLU padded with "0" to five digits, the
// barcode as given.  Barcodes are texts: the TervoSTX number reformatting
// of output lines leaves them as they are.  17 when the line cannot be
// written.
bool ZapisanoLinieKodu(uint32_t plu, std::string_view kod);
// The same line of a barcode that a TervoSTX device keeps as a text: a text
// that is not the decimal form a barcode writer sends for it (leading
// zeros, spaces, any other character) gets the text flag "1" as a third
// field, so that the line given back to the writers sends the text exactly
// as it was read; a text in that form goes alone, as before.
bool ZapisanoLinieKoduTekstowego(uint32_t plu, std::string_view kod);

// The barcode of an input line: field `pole` the barcode (decimal digits,
// spaces passed over, below 2^64), field `pole` + 1 the optional text flag.
// The text sent is the decimal form of the number, or under TervoSTX with
// the flag exactly "1" the field as written; it may have at most 13
// characters, 18 on a second-generation register.  The report names the
// barcode field when the line fails.
struct KodZWiersza {
  LiczbaOsmiobajtowa Liczba{};
  Napis Tekst;
};
bool UstalonoKodZWiersza(const Wiersz& w, uint32_t pole, KodZWiersza& kod);

// The barcode's n lowest bytes, lowest first, from BajtyDoPoslania[od].
void KodDoWyslania(const LiczbaOsmiobajtowa& kod, uint8_t od, uint8_t n);

