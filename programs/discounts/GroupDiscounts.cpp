// RdGroupDiscounts, WrGroupDiscounts: the discount and markup percents of
// the goods groups, without their names.  TervoESC keeps them in the tables
// of 89h (1Ch and 1Eh read, 1Bh and 1Dh write); TervoSTX in fields c and d
// of the group requests.
#include <cstdint>
#include <cstdio>

#include "frame/bledy.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/discounts/rabaty.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"

namespace {

constexpr uint8_t KodTablic = 0x89;
struct TabliceProcentow {
  uint8_t Odczyt, Zapis;
};
constexpr TabliceProcentow TablicaRabatu{0x1C, 0x1B};
constexpr TabliceProcentow TablicaNarzutu{0x1E, 0x1D};
// This limit is applied only to input lines of the write program. Reading walks on from 1 until
// the device refuses a number.
constexpr uint32_t NajwyzszaGrupaZRabatem = 99;

constexpr Odmowa KoniecTablicyGrup[] = {{BladGrupyPozaZakresem, Skutek::Koniec}};
// A device that does not know field c keeps no group discounts.
constexpr Odmowa BrakPolaRabatu[] = {{236, Skutek::Zamiana, BladRozkazuNiedostepnego, 3, "c"}};

// Sends the table number and the group as two bytes. The percent is the second byte of a two-byte
// answer, hence index 1. On an error `procent` keeps its old value.
bool OdczytanoProcentESC(uint8_t tablica, uint32_t n, uint8_t* procent) {
  BajtyDoPoslania[1] = tablica;
  BajtyDoPoslania[2] = static_cast<uint8_t>(n);
  PoslanieSekwencjiSterujacej(KodTablic, 1, 2, 2);
  if (NumerBledu) return false;
  *procent = BajtyOdebrane[1];
  return true;
}

// An error already pending stops the write before the byte buffer is touched.
bool ZapisanoProcentESC(uint8_t tablica, uint32_t n, uint8_t procent) {
  if (NumerBledu) return false;
  BajtyDoPoslania[1] = tablica;
  BajtyDoPoslania[2] = static_cast<uint8_t>(n);
  BajtyDoPoslania[3] = procent;
  PoslanieSekwencjiSterujacej(KodTablic, 1, 3, 1);
  return NumerBledu == 0;
}

// Returns true on failures too: the error stays in NumerBledu, and the walk's rules decide from it
// whether the table has simply ended. A failed group leaves no line, because the line is written
// only after both percents are in. Group 7 with 12.5 and 3 under TervoSTX gives 07, 12.5 and 3,
// parted by tabs.
bool OdczytanoProcentyGrupy(uint32_t n) {
  Napis linia;
  DolaczenieNumeru(linia, n);
  if (!ProtokolemTervoSTX()) {
    uint8_t rabat = 0, narzut = 0;
    if (!OdczytanoProcentESC(TablicaRabatu.Odczyt, n, &rabat) || !OdczytanoProcentESC(TablicaNarzutu.Odczyt, n, &narzut))
      return true;
    linia.Dolacz('\t');
    DolaczenieLiczby(linia, rabat);
    linia.Dolacz('\t');
    DolaczenieLiczby(linia, narzut);
  } else {
    GrupaSTX g;
    // With `true` the helper checks only number and name, so an answer with c and d but without t
    // and u still passes. The percents are then taken from the same received frame, so no other
    // request may come in between.
    if (!OdczytanoGrupeSTX(n, &g, true)) return true;
    if (IlePolOdpowiedzi('c') == 0) {
      // A missing c at group 1 means that the device does not offer the discounts. At a later
      // group the earlier answers did carry c, so it counts as a bad answer.
      UstawienieBledu(n == 1 ? BladRozkazuNiedostepnego : BladOdpowiedziKasy);
      return true;
    }
    Napis rabat, narzut;
    if (!ProcentZOdpowiedzi('c', rabat) || !ProcentZOdpowiedzi('d', narzut)) return true;
    // The line writer turns each point into a comma.
    linia.Dolacz('\t');
    linia.Dolacz(rabat.Widok());
    linia.Dolacz('\t');
    linia.Dolacz(narzut.Widok());
  }
  ZapisanoLinieWyjscia(linia);
  return true;
}

constexpr Pole PoleGrupy[] = {Pole::Byte};

// Fields 2 and 3 as PoprawnyNapisTypuProcent leaves them.
bool ProcentyZLinii(const Wiersz& w, Napis& rabat, Napis& narzut) {
  // Pole::Byte alone would let through 0 and 100 to 255; only 1 to 99 pass here.
  if (w.Liczby[1] < 1 || w.Liczby[1] > NajwyzszaGrupaZRabatem) return false;
  return w.PoleTekstowe(2, rabat) && PoprawnyNapisTypuProcent(rabat) && w.PoleTekstowe(3, narzut) &&
         PoprawnyNapisTypuProcent(narzut);
}

// Only the verdict matters here; the texts are dropped and Praca_WrGroupDiscounts parses the line
// again.
bool SprawdzenieProcentow(Wiersz& w) {
  Napis rabat, narzut;
  return ProcentyZLinii(w, rabat, narzut);
}

uint8_t CalyProcent(const Napis& t) {
  uint8_t b = 0;
  PoprawnaLiczbaTypuByte(t.Widok(), &b);
  return b;
}

}  // namespace

void Praca_RdGroupDiscounts() {
  PrzejsciePoLiczniku({.Pierwszy = 1, .Ostatni = OstatniBajt, .Reguly = KoniecTablicyGrup}, OdczytanoProcentyGrupy);
}

void Praca_WrGroupDiscounts() {
  OpisPetli opis{.Pola = PoleGrupy, .Sprawdzenie = SprawdzenieProcentow};
  // Set only under TervoSTX, as TervoESC requests have no field c to refuse.
  if (ProtokolemTervoSTX()) opis.Reguly = BrakPolaRabatu;
  PetlaPoLiniach(opis, [](const Wiersz& w) {
    Napis rabat, narzut;
    ProcentyZLinii(w, rabat, narzut);
    if (!ProtokolemTervoSTX()) {
      // The markup table is written only once the device has taken the discount.
      if (ZapisanoProcentESC(TablicaRabatu.Zapis, w.Liczby[1], CalyProcent(rabat)))
        ZapisanoProcentESC(TablicaNarzutu.Zapis, w.Liczby[1], CalyProcent(narzut));
      return;
    }
    // J is not among the fields, so the request carries no group name.
    TFraMeString i, c, d;
    NumerDoPola(w.Liczby[1], 'I', &i, 1);
    CStringToFrameString(rabat.c_str(), 'c', &c, 2);
    CStringToFrameString(narzut.c_str(), 'd', &d, 3);
    WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "YDW", {&i, &c, &d});
  });
}
