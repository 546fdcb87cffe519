// PLU de-duplication of sales files: of the data lines of one PLU only the
// last stays a data line; the earlier ones get the comment mark over their
// first character, in place.  Nothing in the file moves.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/napis.h"

// Position in the input file of the first line to process (after the three
// header lines); set by the caller before the fast pass.
extern int64_t PoPierwszejLiniiWTrakcieObrobki;
// Kept by the line operations of the slower pass: where the last data line
// returned began, and the position after it.
extern int64_t AktualnePolozenieWskaznika;
extern int64_t PoprzedniePolozenieWskaznika;

// The fast pass through the temporary file of fixed-length records.  The
// input file (PlikWejsciowy) must be open read-write at
// PoPierwszejLiniiWTrakcieObrobki.  False with no error: the pass could not
// be made (take the slower one); false with error 11: a bad line.
bool PoprawniePosortowanoZUzyciemPlikuTymczasowego();
bool StworzonoPlikTymczasowy();
bool PosortowanoPlikTymczasowy();
bool PosortowanoPlikWejsciowy();

// Writes the comment mark over the first character of the lines that begin
// at the given positions, block by block (one read and one write for every
// block that holds marks); false when a read or write fails.  The positions
// are sorted on the way.
bool ZakomentowanoLinieWBlokach(int plik, std::vector<int64_t>& pozycje);

// True when the PLU's bit is set already; otherwise sets it.
bool ToPLUJuzBylo(uint32_t plu);

// The next data line of the input file from its position, without its mark;
// lines that are neither data nor comment are marked in place on the way.
bool OdczytanoZPlikuKolejnaLinieDanych(Napis& linia);
// Field 1 of a data line (without its mark) as a number 0 to 65535.
bool WyluskanoKryteriumSortowania(const Napis& linia, int32_t* plu);

// The slower pass, done in place without a temporary file: every data line
// from `od` on but the last of its PLU is marked, and every line that is
// neither data nor comment.  Error 11 for a data line without a valid PLU.
bool PosortowanoPlikWejsciowyBezPlikuTymczasowego(int64_t od);
