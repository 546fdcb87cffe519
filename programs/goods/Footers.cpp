// The footers of the footer printers and the footer linked to each goods:
// WrFooters, RdFooters, DelFooters for the footers the input file lists,
// RdAllFooters, DelAllFooters for footers 0 to 255 until the printer
// refuses one with 208; WrFooterLinks, RdFooterLinks, DelFooterLinks for the
// goods listed, RdAllFooterLinks, DelAllFooterLinks for goods 1 to 65535
// until the printer refuses one with 105.  Deleting writes a blank footer,
// or footer 0 for a goods.
#include <cstdio>
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/bajtyesc.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/uklady.h"
#include "programs/wyjscie.h"

namespace {

// The footer: its number and four lines, each the printer's line byte and
// 40 characters.  Line byte: bits 0-1 the line's index, bit 2 attribute A
// (only the first 20 characters are printed and sent), bit 3 attribute B.
constexpr int LinieStopki = 4;
constexpr uint16_t ZnakowLinii = 40;
constexpr uint16_t ZnakowLiniiZA = 20;
constexpr uint16_t BajtowLinii = 1 + ZnakowLinii;
constexpr uint8_t BitA = 2, BitB = 3;
// The value is 0Ch: it keeps bits 2 and 3 of a line byte and drops the index in bits 0 and 1.
constexpr uint8_t MaskaAtrybutow = (1u << BitA) | (1u << BitB);
// Offset of line i in the image, behind the footer number in byte 0: 1, 42, 83 and 124. For i = 4
// it gives 165, the length of the whole image.
constexpr uint16_t BajtLinii(int i) { return static_cast<uint16_t>(1 + BajtowLinii * i); }

// The two flags of a line share its line byte and the text starts one byte later: the line of
// index 1 has its flags in byte 42 and its characters in bytes 43 to 82.
constexpr PoleRekordu PolaStopki[] = {
    {RodzajPola::Bajt, 0, 0, 0, 3},
    {RodzajPola::Flaga, BajtLinii(0), 0, BitA}, {RodzajPola::Flaga, BajtLinii(0), 0, BitB},
    {RodzajPola::Tekst, BajtLinii(0) + 1, ZnakowLinii},
    {RodzajPola::Flaga, BajtLinii(1), 0, BitA}, {RodzajPola::Flaga, BajtLinii(1), 0, BitB},
    {RodzajPola::Tekst, BajtLinii(1) + 1, ZnakowLinii},
    {RodzajPola::Flaga, BajtLinii(2), 0, BitA}, {RodzajPola::Flaga, BajtLinii(2), 0, BitB},
    {RodzajPola::Tekst, BajtLinii(2) + 1, ZnakowLinii},
    {RodzajPola::Flaga, BajtLinii(3), 0, BitA}, {RodzajPola::Flaga, BajtLinii(3), 0, BitB},
    {RodzajPola::Tekst, BajtLinii(3) + 1, ZnakowLinii},
};
constexpr UkladRekordu UkladStopki{PolaStopki, BajtLinii(LinieStopki)};
static_assert(UkladWObrazie(UkladStopki));

constexpr uint8_t StopkaPusta = 0;  // the footer of a goods without one
constexpr uint8_t BladKoncaStopek = 208;
constexpr uint8_t BladKoncaTowarow = 105;
constexpr Odmowa KoniecStopek[] = {{BladKoncaStopek, Skutek::Koniec}};
constexpr Odmowa KoniecTowarow[] = {{BladKoncaTowarow, Skutek::Koniec}};

constexpr Pole PolaNumeruStopki[] = {Pole::Byte};
constexpr Pole PolaNumeru[] = {Pole::Word};
constexpr Pole PolaNumeruIStopki[] = {Pole::Word, Pole::Byte};

// An attribute bit alone makes a line count as not blank, even over 40 spaces; the index bits do
// not matter.
bool LiniaPusta(const uint8_t* obraz, int i) {
  const uint8_t* l = obraz + BajtLinii(i);
  if (l[0] & MaskaAtrybutow) return false;
  for (uint16_t k = 1; k <= ZnakowLinii; ++k)
    if (l[k] != ' ') return false;
  return true;
}

// Sends one 2Ah sequence per line. The first error ends the loop, and the lines sent before it are
// not taken back. With an error already in NumerBledu on entry nothing is sent.
bool ZapisanoStopkeDoDrukarkiYUN(const uint8_t* obraz) {
  for (int i = 0; i < LinieStopki && NumerBledu == 0; ++i) {
    const uint8_t* l = obraz + BajtLinii(i);
    // The index comes from the loop, not from the image. Index 2 with attribute A alone gives 4 |
    // 2 = 6, 20 characters and 22 data bytes; with no attribute it gives 2, 40 characters and 42
    // data bytes.
    const uint8_t bajt = static_cast<uint8_t>((l[0] & MaskaAtrybutow) | i);
    const uint16_t znakow = (bajt & (1u << BitA)) ? ZnakowLiniiZA : ZnakowLinii;
    BajtyDoPoslania[1] = obraz[0];
    BajtyDoPoslania[2] = bajt;
    std::memcpy(&BajtyDoPoslania[3], l + 1, znakow);
    PoslanieSekwencjiSterujacej(0x2A, 1, static_cast<uint8_t>(2 + znakow), 1);
  }
  return NumerBledu == 0;
}

// Gathers all four lines before writing, so a refusal halfway leaves no partial record in the
// output. A wholly blank footer returns true without a line of output.
bool OdczytanoStopkeZDrukarkiYUNIZapisanoJaNaDysk(uint32_t numer) {
  ObrazRekordu obraz{};
  obraz[0] = static_cast<uint8_t>(numer);
  for (int i = 0; i < LinieStopki; ++i) {
    BajtyDoPoslania[1] = obraz[0];
    BajtyDoPoslania[2] = static_cast<uint8_t>(i);
    PoslanieSekwencjiSterujacej(0x2B, 1, 2, 42);
    if (NumerBledu) return false;
    std::memcpy(obraz + BajtLinii(i), &BajtyOdebrane[1], BajtowLinii);
    obraz[BajtLinii(i)] &= MaskaAtrybutow;
  }
  // One line that is not blank is enough for the whole footer to be written, its blank lines
  // included.
  for (int i = 0; i < LinieStopki; ++i)
    if (!LiniaPusta(obraz, i)) return ZapisanoLinieRekordu(UkladStopki, obraz);
  return true;
}

bool SkasowanoStopkeZDrukarkiYUN(uint32_t numer) {
  ObrazRekordu obraz{};
  obraz[0] = static_cast<uint8_t>(numer);
  // The zeroed image already has the attributes clear, so only the text needs filling; with A
  // clear, each line goes out with its full 40 characters.
  for (int i = 0; i < LinieStopki; ++i) std::memset(obraz + BajtLinii(i) + 1, ' ', ZnakowLinii);
  return ZapisanoStopkeDoDrukarkiYUN(obraz);
}

bool ZapisanoWiazanieTowaruZeStopkaDoDrukarkiYUN(uint32_t plu, uint8_t stopka) {
  NrPLUDoWyslania(plu);
  BajtyDoPoslania[3] = stopka;
  PoslanieSekwencjiSterujacej(0x1E, 1, 3, 1);
  return NumerBledu == 0;
}

bool OdczytanoWiazanieTowaruZeStopkaZDrukarkiYUNIZapisanoJeNaDysk(uint32_t plu) {
  NrPLUDoWyslania(plu);
  PoslanieSekwencjiSterujacej(0x1F, 1, 2, 2);
  if (NumerBledu) return false;
  char b[32];
  // Goods 7 with footer 3 gives 0007, a tab and 003; the widths are minimums, so 12345 keeps its
  // five digits. A link to footer 0 is written too, unlike a blank footer.
  std::snprintf(b, sizeof b, "%04u\t%03u", plu, BajtyOdebrane[1]);
  return ZapisanoLinieWyjscia(b);
}

bool SkasowanoWiazanieTowaruZeStopkaWDrukarceYUN(uint32_t plu) {
  return ZapisanoWiazanieTowaruZeStopkaDoDrukarkiYUN(plu, StopkaPusta);
}

// The walks: every number of the width until the printer refuses one.
template <bool (*Krok)(uint32_t)>
bool KrokPrzejscia(uint32_t n) {
  // The result is dropped on purpose: a failed step leaves its error in NumerBledu, for the walk
  // to judge by its Reguly.
  Krok(n);
  return true;
}

}  // namespace

void Praca_WrFooters() {
  // The check lays the line out by UkladStopki in the image that ObrazWiersza returns, so the body
  // needs nothing from the Wiersz.
  PetlaPoLiniach({.Sprawdzenie = RekordWiersza<UkladStopki>},
                 [](const Wiersz&) { ZapisanoStopkeDoDrukarkiYUN(ObrazWiersza()); });
}

void Praca_RdFooters() {
  // No Reguly are given here, so 208 has no special meaning as it has in the walk over all
  // footers.
  PetlaPoLiniach({.Pola = PolaNumeruStopki},
                 [](const Wiersz& w) { OdczytanoStopkeZDrukarkiYUNIZapisanoJaNaDysk(w.Liczby[1]); });
}

void Praca_DelFooters() {
  PetlaPoLiniach({.Pola = PolaNumeruStopki}, [](const Wiersz& w) { SkasowanoStopkeZDrukarkiYUN(w.Liczby[1]); });
}

void Praca_RdAllFooters() {
  PrzejsciePoLiczniku({.Pierwszy = 0, .Ostatni = OstatniBajt, .Reguly = KoniecStopek},
                      KrokPrzejscia<OdczytanoStopkeZDrukarkiYUNIZapisanoJaNaDysk>);
}

void Praca_DelAllFooters() {
  PrzejsciePoLiczniku({.Pierwszy = 0, .Ostatni = OstatniBajt, .Reguly = KoniecStopek},
                      KrokPrzejscia<SkasowanoStopkeZDrukarkiYUN>);
}

void Praca_WrFooterLinks() {
  // The order of the fields fixes the indexes: Liczby[1] is the goods and Liczby[2] the footer,
  // declared Pole::Byte to suit the cast.
  PetlaPoLiniach({.Pola = PolaNumeruIStopki}, [](const Wiersz& w) {
    ZapisanoWiazanieTowaruZeStopkaDoDrukarkiYUN(w.Liczby[1], static_cast<uint8_t>(w.Liczby[2]));
  });
}

void Praca_RdFooterLinks() {
  PetlaPoLiniach({.Pola = PolaNumeru},
                 [](const Wiersz& w) { OdczytanoWiazanieTowaruZeStopkaZDrukarkiYUNIZapisanoJeNaDysk(w.Liczby[1]); });
}

void Praca_DelFooterLinks() {
  PetlaPoLiniach({.Pola = PolaNumeru},
                 [](const Wiersz& w) { SkasowanoWiazanieTowaruZeStopkaWDrukarceYUN(w.Liczby[1]); });
}

void Praca_RdAllFooterLinks() {
  PrzejsciePoLiczniku({.Pierwszy = 1, .Ostatni = OstatniaStrona, .Reguly = KoniecTowarow},
                      KrokPrzejscia<OdczytanoWiazanieTowaruZeStopkaZDrukarkiYUNIZapisanoJeNaDysk>);
}

void Praca_DelAllFooterLinks() {
  PrzejsciePoLiczniku({.Pierwszy = 1, .Ostatni = OstatniaStrona, .Reguly = KoniecTowarow},
                      KrokPrzejscia<SkasowanoWiazanieTowaruZeStopkaWDrukarceYUN>);
}
