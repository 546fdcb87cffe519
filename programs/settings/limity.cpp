// Limit amounts, the drawer maximum, item locks and lock bytes.
#include "programs/settings/limity.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/napis.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "link/typkasy.h"
#include "programs/petle.h"
#include "programs/settings/ustawienia.h"
#include "programs/wyjscie.h"
#include "link/zadania.h"
#include "programs/stx.h"

namespace {

// Moves amounts between data lines and the register, and sends item locks and lock bytes line by
// line. An amount's row in Kwoty, picked by Opis, gives its TervoESC code or TervoSTX sub-field;
// ZapisKwoty and OdczytanoKwote choose the protocol. The public functions pass lambdas to the
// shared loop helpers, and the numbers checked for a line reach the lambda in Wiersz::Liczby.
// Sequences share BajtyDoPoslania and BajtyOdebrane, so an answer has to be taken out before the
// next sequence is sent. Failure travels between the steps in NumerBledu.
constexpr uint8_t BladOdpowiedzi = 23;
constexpr uint8_t BrakTowaru = 202;


// ---- The amounts.

enum class Kwota : uint8_t { Limit1, Limit2, Limit3, Szuflada };

struct OpisKwoty {
  uint8_t Kod;       // TervoESC sequence
  char Podpole;      // sub-field of parameter b under TervoSTX (0: none)
};
// The rows stand in the order of Kwota, because Opis uses the enumerator as the index: Szuflada is
// 3 and picks {0x83, 'F'}. Reordering one without the other sends an amount to the wrong setting.
constexpr std::array<OpisKwoty, 4> Kwoty = {{{0x82, 'C'}, {0x80, 0}, {0x81, 0}, {0x83, 'F'}}};
constexpr const OpisKwoty& Opis(Kwota k) { return Kwoty[static_cast<std::size_t>(k)]; }

constexpr uint8_t PodkodOdczytu = 0x02;
constexpr uint8_t PodkodZapisu = 0x01;
// The decimals of the register's amount texts (it is not asked).
constexpr uint32_t MiejscDziesietnych = 2;
constexpr char ParametrKwot = 'b';

// Limits 2 and 3 exist on Hungarian registers above program version 3.
constexpr int32_t WersjaZLimitami23 = 3;
bool KasaZLimitami23() {
  return KasaWegierska() && SzczegoloweDaneOTypieUrzadzenia.NumerWersji.Wartosc > WersjaZLimitami23;
}

bool OdczytanoKwoteTervoESC(Kwota k, Napis& linia) {
  if (NumerBledu) return false;
  BajtyDoPoslania[1] = PodkodOdczytu;
  PoslanieSekwencjiSterujacej(Opis(k).Kod, 1, 1, 5);
  if (NumerBledu) return false;
  uint32_t v = 0;
  // The four amount bytes arrive low byte first from index 1, so the loop runs from the highest
  // down: 2C 01 00 00 gives 300, that is 3,00.
  for (int i = 4; i >= 1; --i) v = (v << 8) | BajtyOdebrane[i];
  DolaczenieLiczby(linia, v);
  return true;
}

constexpr PoleZadania ParametrPusty[] = {StalaZadania(ParametrKwot, 0, "")};

bool OdczytanoKwoteTervoSTX(Kwota k, Napis& linia) {
  if (!WykonanoZadanieZTabeli("YAR", ParametrPusty, {})) return false;
  // Error 23 is set ahead of the parsing, so the early returns below need not set it themselves;
  // it is cleared once the amount has passed the checks.
  UstawienieBledu(BladOdpowiedzi);
  TFraMeString b, s;
  // Limit2 and Limit3 have Podpole 0 and so no sub-field to look up here; callers pass just Limit1
  // or Szuflada.
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, ParametrKwot, 1, 1, &b) ||
      !GetSubfieldFromFieldByDSC(b, Opis(k).Podpole, 1, 1, &s) ||
      !FrameStringContainsPriceOrAmount(&s, MiejscDziesietnych, 0))
    return false;
  // An amount beyond 32-bit hundredths cannot be written back.
  if (!FrameStringContainsIntNumber(&s, 0, true)) return false;
  NumerBledu = 0;
  linia.Dolacz(s.Widok());
  return true;
}

void ZapisKwotyTervoESC(Kwota k, uint32_t v) {
  // With an error standing nothing is sent, which lets ZapisLimitow call several writes in a row
  // without testing between them.
  if (NumerBledu) return;
  BajtyDoPoslania[1] = PodkodZapisu;
  // Low byte first after the sub-code: 300 puts 2C 01 00 00 into bytes 2 to 5, the five bytes sent
  // being the sub-code and these four.
  for (int i = 0; i < 4; ++i) BajtyDoPoslania[2 + i] = static_cast<uint8_t>(v >> (8 * i));
  PoslanieSekwencjiSterujacej(Opis(k).Kod, 1, 5, 1);
}

// The amount with its decimals after a comma: 5 as 0,05.
Napis KwotaTervoSTX(uint32_t v) {
  // The largest value, 4294967295, becomes 42949672,95: 11 characters and the terminator, well
  // within the buffer.
  char t[24];
  std::snprintf(t, sizeof t, "%u,%02u", v / 100u, v % 100u);
  return Napis(t);
}

void ZapisKwotyTervoSTX(Kwota k, uint32_t v) {
  // Kept in a named local because wartosci holds a view of its characters, which must stay alive
  // until the request is done.
  const Napis tekst = KwotaTervoSTX(v);
  const std::string_view wartosci[] = {tekst.Widok()};
  const PoleZadania tabela[] = {ZWartosci(ParametrKwot, Opis(k).Podpole, 0, 1)};
  WykonanoZadanieZTabeli("YAW", tabela, {.Wartosci = wartosci});
}

void ZapisKwoty(Kwota k, uint32_t v) {
  if (ProtokolemTervoSTX()) ZapisKwotyTervoSTX(k, v);
  else ZapisKwotyTervoESC(k, v);
}

bool OdczytanoKwote(Kwota k, Napis& linia) {
  return ProtokolemTervoSTX() ? OdczytanoKwoteTervoSTX(k, linia) : OdczytanoKwoteTervoESC(k, linia);
}

// Fields 1 to 3 of the limits, each empty or a long; field 1 alone or all
// three.  Liczby[0] holds the given fields as bits 1 to 3.
bool SprawdzenieLimitow(Wiersz& w) {
  uint32_t podane = 0;
  for (uint32_t k = 1; k <= 3; ++k) {
    Napis pole;
    if (!NapisZawieraDana(w.Linia.Widok(), k, pole)) continue;
    if (!PoprawnaLiczbaTypuLong(pole.Widok(), &w.Liczby[k])) return false;
    // Field k sets bit k, so field 1 gives 0b0010 and all three give 0b1110; fields 1 and 2
    // without 3 give 0b0110, which the last line refuses.
    podane |= 1u << k;
  }
  w.Liczby[0] = podane;
  return podane == 0b0010 || podane == 0b1110;
}

constexpr Pole PolaKwoty[] = {Pole::Long};

// ---- Item locks and lock bytes.

constexpr uint8_t KodBlokadyTowaru = 0xA4;
constexpr uint8_t KodBajtuBlokady = 0x09;

// PolaBlokady takes field 2 as text, so the flag's number is put into Liczby[2] here: Y gives 1
// and N gives 0.
bool SprawdzenieFlagi(Wiersz& w) {
  uint8_t flaga = 0;
  if (!PoleFlagi(w.Linia, 2, &flaga)) return false;
  w.Liczby[2] = flaga;
  return true;
}

constexpr Pole PolaBlokady[] = {Pole::Word, Pole::Tekst};
constexpr Pole PolaBajtuBlokady[] = {Pole::Word, Pole::Byte};

constexpr PoleZadania ZapytanieOTowar[] = {ZLinii('A', 0, 1), StalaZadania('B', 0, "")};
constexpr PoleZadania BlokadaTowaru[] = {ZLinii('A', 0, 1), ZLinii('G', 0, 2)};

void WyslanieNumeruIBajtu(uint8_t kod, uint8_t potwierdzenie, uint32_t numer, uint32_t bajt) {
  // The number goes low byte first, 300 as 2C 01. Just its low 16 bits are sent, which is enough
  // because both callers declare the field as Pole::Word.
  BajtyDoPoslania[1] = static_cast<uint8_t>(numer);
  BajtyDoPoslania[2] = static_cast<uint8_t>(numer >> 8);
  BajtyDoPoslania[3] = static_cast<uint8_t>(bajt);
  PoslanieSekwencjiSterujacej(kod, potwierdzenie, 3, 1);
}

}  // namespace

void OdczytLimitow() {
  JedenRekordDoLinii({}, [](Napis& linia) {
    if (!OdczytanoKwote(Kwota::Limit1, linia)) return false;
    // Under TervoSTX, and on registers without limits 2 and 3, the line ends after limit 1, with
    // no trailing separators.
    if (ProtokolemTervoSTX() || !KasaZLimitami23()) return true;
    for (Kwota k : {Kwota::Limit2, Kwota::Limit3}) {
      linia.Dolacz(ZnakOddzielajacyDane);
      if (!OdczytanoKwoteTervoESC(k, linia)) return false;
    }
    return true;
  });
}

void ZapisLimitow() {
  PierwszaLiniaDoZapisu({.Sprawdzenie = SprawdzenieLimitow}, [](const Wiersz& w) {
    ZapisKwoty(Kwota::Limit1, w.Liczby[1]);
    // Limits 2 and 3 go by TervoESC after either protocol's limit 1.
    if (!KasaZLimitami23()) return;
    // A limit is sent when its own bit is set, so an input line with field 1 alone leaves limits 2
    // and 3 as they are in the register.
    if (w.Liczby[0] & 0b0100) ZapisKwotyTervoESC(Kwota::Limit2, w.Liczby[2]);
    if (w.Liczby[0] & 0b1000) ZapisKwotyTervoESC(Kwota::Limit3, w.Liczby[3]);
  });
}

void OdczytMaksimumSzuflady() {
  JedenRekordDoLinii({}, [](Napis& linia) { return OdczytanoKwote(Kwota::Szuflada, linia); });
}

void ZapisMaksimumSzuflady() {
  PierwszaLiniaDoZapisu({.Pola = PolaKwoty}, [](const Wiersz& w) { ZapisKwoty(Kwota::Szuflada, w.Liczby[1]); });
}

void KasowanieMaksimumSzuflady() {
  // This test is needed here because the TervoSTX write makes none of its own before sending its
  // request.
  if (NumerBledu) return;
  ZapisKwoty(Kwota::Szuflada, 0);
}

void ZapisBlokadTowarow() {
  if (!ProtokolemTervoSTX()) {
    PetlaPoLiniach({.Pola = PolaBlokady, .Sprawdzenie = SprawdzenieFlagi},
                   [](const Wiersz& w) { WyslanieNumeruIBajtu(KodBlokadyTowaru, 1, w.Liczby[1], w.Liczby[2]); });
    return;
  }
  PetlaPoLiniach({}, [](const Wiersz& w) {
    const ZrodlaZadania zrodla{.Linia = w.Linia.Widok()};
    // The item is asked for first, and ADW follows just when that succeeds. Error 202 is cleared
    // so that it does not outlive its line; another error stays set.
    if (!WykonanoZadanieZTabeli("ADR", ZapytanieOTowar, zrodla)) {
      // No item under that number: the line is passed over.
      if (NumerBledu == BrakTowaru) WyczyszczenieBleduIRozszerzenia();
      return;
    }
    WykonanoZadanieZTabeli("ADW", BlokadaTowaru, zrodla);
  });
}

void ZapisBajtowBlokad() {
  PetlaPoLiniach({.Pola = PolaBajtuBlokady},
                 [](const Wiersz& w) { WyslanieNumeruIBajtu(KodBajtuBlokady, 0, w.Liczby[1], w.Liczby[2]); });
}
