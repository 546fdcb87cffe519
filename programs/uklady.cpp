// Record layouts as data, below the families that keep such records (the
// goods records of tares, footers, promotions and units; the discount cards).
#include "programs/uklady.h"

#include <cstdio>
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "programs/petle.h"
#include "programs/wyjscie.h"
#include "services/opsppro.h"
#include "services/towary.h"

namespace {

// One image serves every line: RekordWierszaWedlug overwrites it and ObrazWiersza hands out these
// same bytes, so a caller must use them before the next line is checked.
ObrazRekordu Obraz{};

// Runs from the highest byte down, shifting as it goes: the bytes 34h 12h give 12h, then 1234h,
// which is 4660.
uint32_t LiczbaZObrazu(const uint8_t* obraz, uint16_t od, int bajtow) {
  uint32_t v = 0;
  for (int i = bajtow - 1; i >= 0; --i) v = (v << 8) | obraz[od + i];
  return v;
}

// The inverse of LiczbaZObrazu. BajtZLiczby numbers the bytes of a value from 1, hence the i + 1.
void LiczbaDoObrazu(uint8_t* obraz, uint16_t od, int bajtow, uint32_t v) {
  for (int i = 0; i < bajtow; ++i) obraz[od + i] = BajtZLiczby(static_cast<uint8_t>(i + 1), v);
}

// The characters of a text whose length is the byte before it.
std::size_t DlugoscTekstu(const PoleRekordu& p, const uint8_t* obraz) {
  // The device's length byte is held to the field's width, so a byte of 200 before a 40-character
  // field reads 40. It needs p.Od above 0, which UkladWObrazie demands for this kind.
  return obraz[p.Od - 1] < p.Szerokosc ? obraz[p.Od - 1] : p.Szerokosc;
}

// The digit count is a minimum: with 3 digits, 7 becomes "007" while 1234 stays whole.
void DolaczenieDziesietnej(Napis& linia, uint32_t v, uint8_t cyfry) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*u", cyfry, v);
  linia.Dolacz(b);
}

void DolaczeniePola(const PoleRekordu& p, const uint8_t* obraz, Napis& linia) {
  switch (p.Rodzaj) {
    case RodzajPola::Bajt: return DolaczenieDziesietnej(linia, obraz[p.Od], p.Cyfry);
    case RodzajPola::Slowo: return DolaczenieDziesietnej(linia, LiczbaZObrazu(obraz, p.Od, 2), p.Cyfry);
    case RodzajPola::Dlugie: return DolaczenieDziesietnej(linia, LiczbaZObrazu(obraz, p.Od, 4), p.Cyfry);
    case RodzajPola::Flaga: linia.Dolacz((obraz[p.Od] >> p.Bit) & 1u ? '1' : '0'); return;
    case RodzajPola::Hex: {
      char b[4];
      std::snprintf(b, sizeof b, "%02x", obraz[p.Od]);
      linia.Dolacz(b);
      return;
    }
    case RodzajPola::Tekst: {
      DolaczenieTekstuUrzadzeniaDoLinii(linia, {reinterpret_cast<const char*>(obraz + p.Od), p.Szerokosc},
                                        ZeroWTekscie::ZachowujeSzerokosc);
      return;
    }
    case RodzajPola::TekstBezZer:
      DolaczenieTekstuUrzadzeniaDoLinii(linia, {reinterpret_cast<const char*>(obraz + p.Od), p.Szerokosc});
      return;
    case RodzajPola::TekstDlugosci:
      DolaczenieTekstuUrzadzeniaDoLinii(linia, {reinterpret_cast<const char*>(obraz + p.Od), DlugoscTekstu(p, obraz)},
                                        ZeroWTekscie::NicNieDodaje);
      return;
  }
}

// A field is checked before its bytes are stored, so a false return leaves this field unwritten
// but keeps the earlier ones in the image.
bool PrzyjetoPole(const PoleRekordu& p, std::string_view linia, uint32_t k, uint8_t* obraz) {
  Napis pole;
  if (!NapisZawieraDana(linia, k, pole)) return false;
  uint32_t v = 0;
  uint8_t b = 0;
  switch (p.Rodzaj) {
    case RodzajPola::Bajt:
      // The layout's range applies to this kind alone; the wider numbers have just the limits of
      // their type.
      if (!PoprawnaLiczbaTypuByte(pole.Widok(), &b) || b < p.Najmniej || b > p.Najwiecej) return false;
      obraz[p.Od] = b;
      return true;
    case RodzajPola::Slowo:
      if (!PoprawnaLiczbaTypuWord(pole.Widok(), &v)) return false;
      LiczbaDoObrazu(obraz, p.Od, 2, v);
      return true;
    case RodzajPola::Dlugie:
      if (!PoprawnaLiczbaTypuLong(pole.Widok(), &v)) return false;
      LiczbaDoObrazu(obraz, p.Od, 4, v);
      return true;
    case RodzajPola::Flaga:
      if (!PoprawnaLiczbaTypuBoolean(pole.Widok(), &b)) return false;
      // Several flags may share a byte, so a bit is added and never cleared here; "0" relies on
      // RekordZLinii having zeroed the image.
      if (b) obraz[p.Od] = static_cast<uint8_t>(obraz[p.Od] | (1u << p.Bit));
      return true;
    case RodzajPola::Hex:
      // The field is hexadecimal digits without a mark: the trailing "h"
      // makes it one, and a field with a mark of its own fails.
      if (!pole.Dolacz('h') || !PoprawnaLiczbaTypuByte(pole.Widok(), &b)) return false;
      obraz[p.Od] = b;
      return true;
    case RodzajPola::Tekst:
    case RodzajPola::TekstBezZer:
      // A shorter text is refused, not padded: the line must carry the spaces itself.
      if (pole.size() != p.Szerokosc) return false;
      std::memcpy(obraz + p.Od, pole.c_str(), p.Szerokosc);
      return true;
    case RodzajPola::TekstDlugosci:
      // The length byte must already be in the image, so a layout has to list the length field
      // before its text. With 5 stored there, a text of 4 or 6 characters fails.
      if (pole.size() != obraz[p.Od - 1] || pole.size() > p.Szerokosc) return false;
      std::memcpy(obraz + p.Od, pole.c_str(), pole.size());
      return true;
  }
  return false;
}

}  // namespace

void LiniaZRekordu(const UkladRekordu& uklad, const uint8_t* obraz, Napis& linia) {
  linia.Wyczysc();
  bool pierwsze = true;
  for (const PoleRekordu& p : uklad.Pola) {
    // The TAB goes in even when the field before it came out empty, so field numbers stay fixed.
    if (!pierwsze) linia.Dolacz('\t');
    pierwsze = false;
    DolaczeniePola(p, obraz, linia);
  }
}

bool ZapisanoLinieRekordu(const UkladRekordu& uklad, const uint8_t* obraz) {
  Napis linia;
  LiniaZRekordu(uklad, obraz, linia);
  return ZapisanoLinieWyjscia(linia);
}

bool RekordZLinii(const UkladRekordu& uklad, std::string_view linia, uint8_t* obraz) {
  // Must come before the fields: flags are only OR-ed in, and a text shorter than its width leaves
  // the rest of its place as it was.
  std::memset(obraz, 0, uklad.Dlugosc);
  uint32_t k = 0;
  // The table's order is the line's order, with fields numbered from 1.
  for (const PoleRekordu& p : uklad.Pola)
    if (!PrzyjetoPole(p, linia, ++k, obraz)) return false;
  return true;
}

uint8_t* ObrazWiersza() { return Obraz; }

bool RekordWierszaWedlug(const UkladRekordu& uklad, Wiersz& w) { return RekordZLinii(uklad, w.Linia.Widok(), Obraz); }
