// The fields of an input data line.
#include "programs/pola.h"

#include "frame/skladnia.h"

// Each check first extracts field k into a text and only then tests it; the && stops at a missing
// field, so the parsers and the length test never run on one.
bool PoleBajtu(std::string_view linia, uint32_t k, uint8_t* wartosc) {
  Napis pole;
  return NapisZawieraDana(linia, k, pole) && PoprawnaLiczbaTypuByte(pole.Widok(), wartosc);
}

bool PoleSlowo(std::string_view linia, uint32_t k, uint32_t* wartosc) {
  Napis pole;
  return NapisZawieraDana(linia, k, pole) && PoprawnaLiczbaTypuWord(pole.Widok(), wartosc);
}

bool PoleBitu(std::string_view linia, uint32_t k, uint8_t* bit) {
  Napis pole;
  return NapisZawieraDana(linia, k, pole) && PoprawnaLiczbaTypuBoolean(pole.Widok(), bit);
}

bool PoleTekstu(std::string_view linia, uint32_t k, std::size_t dlugosc, Napis& cel) {
  return NapisZawieraDana(linia, k, cel) && cel.size() == dlugosc;
}

void PoleLubPuste(std::string_view linia, uint32_t k, Napis& cel) {
  // Clearing on failure makes a missing field read as empty, so nothing from an earlier use of
  // `cel` survives.
  if (!NapisZawieraDanaLubPustyString(linia, k, cel)) cel.Wyczysc();
}

bool JedenZnak(const Wiersz& w, uint32_t k) {
  Napis p;
  return w.PoleTekstowe(k, p) && p.size() == 1;
}

bool ZnakWPierwszymPolu(Wiersz& w) { return JedenZnak(w, 1); }
