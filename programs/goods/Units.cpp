// The units of measure of registers (RdUnits, WrUnits, both protocols) and
// of price checkers (RdCheckerUnits, WrCheckerUnits): a number and a name of
// four characters each.  Under TervoESC the table of 16 names comes in one
// answer; under TervoSTX unit after unit until the device refuses a number
// with 111.
#include <cstdio>
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/stx.h"
#include "programs/uklady.h"
#include "programs/wyjscie.h"
#include "services/towary.h"

namespace {

constexpr uint8_t BladOdpowiedzi = 23;
constexpr uint8_t BladKoncaJednostek = 111;
constexpr Odmowa KoniecJednostek[] = {{BladKoncaJednostek, Skutek::Koniec}};

// The TervoESC table: units 1 to 16, unit n in bytes 4(n-1)+1 to 4n.
constexpr uint32_t JednostekWTablicy = 16;
constexpr std::size_t ZnakowNazwy = 4;

// The unit: its number in byte 0, its name in bytes 1 to 4 (the data of
// C4h and 05h).
constexpr PoleRekordu PolaJednostki[] = {
    {RodzajPola::Bajt, 0, 0, 0, 2},
    {RodzajPola::TekstBezZer, 1, ZnakowNazwy},
};
constexpr UkladRekordu UkladJednostki{PolaJednostki, 1 + ZnakowNazwy};
static_assert(UkladWObrazie(UkladJednostki));


// The 16 lines of the table that the last sequence brought.
void ZapisTablicyJednostek() {
  if (NumerBledu) return;
  uint8_t tablica[JednostekWTablicy * ZnakowNazwy];
  std::memcpy(tablica, &BajtyOdebrane[1], sizeof tablica);
  PrzejsciePoLiczniku({.Pierwszy = 1, .Ostatni = JednostekWTablicy}, [&tablica](uint32_t n) {
    ObrazRekordu obraz{};
    obraz[0] = static_cast<uint8_t>(n);
    std::memcpy(obraz + 1, tablica + ZnakowNazwy * (n - 1), ZnakowNazwy);
    return ZapisanoLinieRekordu(UkladJednostki, obraz);
  });
}

// "YUR" for unit n: the answer's G must be n, its H at most four characters.
bool OdczytanoJednostkeSTX(uint32_t n) {
  TFraMeString g;
  NumerDoPola(n, 'G', &g);
  if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "YUR", {&g})) return true;
  UstawienieBledu(BladOdpowiedzi);
  TFraMeString ph;
  uint32_t numer = 0;
  if (!LiczbaZOdpowiedzi('G', &numer) || numer != n) return true;
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'H', 1, 1, &ph) ||
      ph.length > static_cast<int32_t>(ZnakowNazwy))
    return true;
  NumerBledu = 0;
  char nazwa[ZnakowNazwy + 1] = "    ";
  std::memcpy(nazwa, ph.text, static_cast<std::size_t>(ph.length));
  OczyszczenieTekstuZUrzadzenia(nazwa, ZnakowNazwy);
  char b[32];
  std::snprintf(b, sizeof b, "%u\t%s", n, nazwa);
  ZapisanoLinieWyjscia(b);
  return true;
}

void ZapisJednostkiSTX(const uint8_t* obraz) {
  TFraMeString g, h;
  NumerDoPola(obraz[0], 'G', &g);
  char tekst[ZnakowNazwy + 1] = {};
  std::memcpy(tekst, obraz + 1, ZnakowNazwy);
  // A name holding a frame control byte is refused here, before anything
  // is sent (error 11 naming field 2).
  CStringToFrameString(tekst, 'H', &h, 2);
  if (NumerBledu) return;
  WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "YUW", {&g, &h});
}

// The unit of the line with the sequence of the device (C4h or 05h).
void ZapisJednostkiESC(uint8_t kod, uint8_t potwierdzenie) {
  std::memcpy(&BajtyDoPoslania[1], ObrazWiersza(), UkladJednostki.Dlugosc);
  PoslanieSekwencjiSterujacej(kod, potwierdzenie, static_cast<uint8_t>(UkladJednostki.Dlugosc), 1);
}

void PetlaJednostek(void (*zapis)()) {
  PetlaPoLiniach({.Sprawdzenie = RekordWiersza<UkladJednostki>}, [zapis](const Wiersz&) { zapis(); });
}

}  // namespace

void Praca_RdUnits() {
  if (ProtokolemTervoSTX()) {
    PrzejsciePoLiczniku({.Pierwszy = 1, .Ostatni = OstatniBajt, .Reguly = KoniecJednostek}, OdczytanoJednostkeSTX);
    return;
  }
  PoslanieSekwencjiSterujacej(0xC5, 1 + JednostekWTablicy * ZnakowNazwy, 0, 0);
  ZapisTablicyJednostek();
}

void Praca_RdCheckerUnits() {
  PoslanieSekwencjiSterujacej(0x06, 0, 0, 1 + JednostekWTablicy * ZnakowNazwy);
  ZapisTablicyJednostek();
}

void Praca_WrUnits() {
  if (ProtokolemTervoSTX()) return PetlaJednostek([] { ZapisJednostkiSTX(ObrazWiersza()); });
  PetlaJednostek([] { ZapisJednostkiESC(0xC4, 1); });
}

void Praca_WrCheckerUnits() {
  PetlaJednostek([] { ZapisJednostkiESC(0x05, 0); });
}
