// The device's barcode memory: the list of additional barcodes, the
// barcode memory of a price checker, the prefix tables and the list of
// restricted cards.  Consulted before the device's own tables (esc.cpp,
// stx.cpp).  The main barcode of a goods lives in its goods record
// (goods.cpp: 78h, "ADR" field H).
//
// Fixture keys (profile):
//   abr_page N          entries of an "ABR" page (default 10)
//   checker_prefixes yes|no
//                       0Bh and 0Ah read and write the prefix table (default:
//                       yes on a price checker); no: they are the NAK
//                       authorisation's challenge and answer
//   xb_empty_page N     (fault) TervoESC page N answers FFh alone; the list
//                       goes on in page N + 1
//   xb_no_end yes       (fault) no all-zero end record; a page beyond the
//                       list is answered with status 5
//   xb_extra.MNE TEXT   (fault) every answer of MNE ("ABR", "YRR") carries
//                       the further field TEXT (for repeated fields)
// On a register of type 122 or 126 with version 1 and letter "A" the page
// records carry the PLU with its bytes swapped (the device's fault); 77h
// gives the right one.
//
// State: [barcodes] one additional barcode a line, "PLU CODE" in the
// device's order (CODE escaped; TervoESC writes keep the decimal number,
// TervoSTX the text as sent; "0 0" is an all-zero record inside the list);
// [checker_barcodes] the lines a price checker's 10h [06h] clears;
// [prefixes] p1 .. p10 (line fields 1 to 10: K.A K.B K.C L.A L.B L.C K.D
// K.E L.D L.E; empty or absent: no prefix; TervoESC reads and writes p1 to
// p6 as two bytes, no prefix as two spaces); [checker_prefixes] p1 .. p6;
// [restricted] one card number a line, in decimal, in the order sent.
//
// Answers: 8Ah (type above 99: 8 records of 10 bytes) and EAh (others: 9
// of 8 bytes), the PLU high byte first, the barcode lowest byte first, the
// page ended by FFh, the list by an all-zero record and FFh; the other of
// the two is refused with NAK.  77h: the PLU of an additional barcode,
// else of a main barcode; status 102 for none.  8Bh/EBh add (a barcode
// held already moves to the new PLU; PLU 0 or beyond max_plu: status 5),
// 8Dh/EDh delete one (status 102 when not held), ECh those of a PLU, 8Eh
// all.  "ABW" V = {A, B} (A not a PLU: result code 12 naming A; B empty: 12
// naming B); "ABD" X (B on types 4000 and 4001; the other letter: 12 naming
// it; not held: 101), A, Y.  "YRW" K and L: a sub-field neither empty nor
// two characters 21h..7Eh is refused with 12 naming its field.
#pragma once

#include <cstdint>
#include <string>

#include "sim.h"

namespace tsim {

const EscEntry* FindBarcodesEsc(std::uint8_t code);
const StxEntry* FindBarcodesStx(const std::string& mnemonic);
// 0Ah and 0Bh of a price checker, when the profile routes them to its
// prefix table: true when it ran the sequence.
bool RunCheckerPrefixes(Session& s, EscCtx& c);

}  // namespace tsim
