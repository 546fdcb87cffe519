// The register's automatic discounts, a table of slots of 56-byte records
// behind one sequence, D4h, whose first data byte names the operation:
// RdPromos reads the used slots from 1 until the register refuses a slot
// with D401h, WrPromos writes the slots the input file gives, DelPromos
// writes zeros into the slots it lists.
#include <cstring>

#include "frame/bledy.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/uklady.h"

namespace {

constexpr uint8_t OperacjaZapisu = 0x01;
constexpr uint8_t OperacjaOdczytu = 0x02;
constexpr std::size_t BajtowRekordu = 56;
constexpr int32_t BlednyIndeks = 0xD401;  // the slot lies beyond the table
constexpr Odmowa KoniecTablicy[] = {{234, Skutek::Koniec, 0, BlednyIndeks}};

// The image: the slot number in byte 0, record byte k in byte k.  Record
// byte 1 is 0 in an empty slot; byte 32 holds the flags of line fields 15
// to 22, bit 0 first.
constexpr PoleRekordu PolaPromocji[] = {
    {RodzajPola::Bajt, 0, 0, 0, 2},
    {RodzajPola::TekstBezZer, 39, 18},
    {RodzajPola::Bajt, 1}, {RodzajPola::Bajt, 2}, {RodzajPola::Bajt, 3}, {RodzajPola::Bajt, 4},
    {RodzajPola::Bajt, 5},
    {RodzajPola::Slowo, 6},
    {RodzajPola::Dlugie, 8}, {RodzajPola::Dlugie, 12}, {RodzajPola::Dlugie, 16}, {RodzajPola::Dlugie, 20},
    {RodzajPola::Dlugie, 24}, {RodzajPola::Dlugie, 28},
    {RodzajPola::Flaga, 32, 0, 0}, {RodzajPola::Flaga, 32, 0, 1}, {RodzajPola::Flaga, 32, 0, 2},
    {RodzajPola::Flaga, 32, 0, 3}, {RodzajPola::Flaga, 32, 0, 4}, {RodzajPola::Flaga, 32, 0, 5},
    {RodzajPola::Flaga, 32, 0, 6}, {RodzajPola::Flaga, 32, 0, 7},
    {RodzajPola::Hex, 33}, {RodzajPola::Hex, 34}, {RodzajPola::Hex, 35}, {RodzajPola::Hex, 36},
    {RodzajPola::Hex, 37}, {RodzajPola::Hex, 38},
};
constexpr UkladRekordu UkladPromocji{PolaPromocji, 1 + BajtowRekordu};
static_assert(UkladWObrazie(UkladPromocji));

constexpr Pole PolaNumeru[] = {Pole::Byte};

bool OdczytanoPromocje(uint32_t n) {
  BajtyDoPoslania[1] = OperacjaOdczytu;
  BajtyDoPoslania[2] = static_cast<uint8_t>(n);
  PoslanieSekwencjiSterujacej(0xD4, 1, 2, 1 + BajtowRekordu);
  if (NumerBledu) return true;
  ObrazRekordu obraz{};
  obraz[0] = static_cast<uint8_t>(n);
  std::memcpy(obraz + 1, &BajtyOdebrane[1], BajtowRekordu);
  if (obraz[1] != 0) ZapisanoLinieRekordu(UkladPromocji, obraz);
  return true;
}

// The slot of image byte 0 gets the record of bytes 1 to 56.
void ZapisPromocji(const uint8_t* obraz) {
  BajtyDoPoslania[1] = OperacjaZapisu;
  std::memcpy(&BajtyDoPoslania[2], obraz, 1 + BajtowRekordu);
  PoslanieSekwencjiSterujacej(0xD4, 1, 2 + BajtowRekordu, 1);
}

}  // namespace

void Praca_RdPromos() {
  PrzejsciePoLiczniku({.Pierwszy = 1, .Ostatni = OstatniBajt, .Reguly = KoniecTablicy}, OdczytanoPromocje);
}

void Praca_WrPromos() {
  PetlaPoLiniach({.Sprawdzenie = RekordWiersza<UkladPromocji>}, [](const Wiersz&) { ZapisPromocji(ObrazWiersza()); });
}

void Praca_DelPromos() {
  PetlaPoLiniach({.Pola = PolaNumeru}, [](const Wiersz& w) {
    ObrazRekordu obraz{};
    obraz[0] = static_cast<uint8_t>(w.Liczby[1]);
    ZapisPromocji(obraz);
  });
}
