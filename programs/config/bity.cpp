// Configuration bits and the special configuration byte.
#include "programs/config/bity.h"

#include <array>
#include <cstdint>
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
#include "programs/petle.h"
#include "programs/pola.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"
#include "services/bajtypro.h"

namespace {

constexpr uint8_t BladOdpowiedzi = 23;
constexpr uint8_t BladKasyV37 = 25;
constexpr uint8_t BladNAK = 24;
constexpr uint32_t BityGrupy = 24;
constexpr uint32_t BityTervoSTX = 150;
// Bits 1 to 96 are fields 21h to 24h; 97 to 150 the sub-fields of 25h.
constexpr uint32_t BityPolCzterechGrup = 96;
constexpr char PierwszePole = 0x21;
constexpr uint32_t PolTervoSTX = 5;


// ---- Where bit b (1 to 150) lies in the TervoSTX settings.

constexpr uint32_t IndeksPola(uint32_t b) { return b <= BityPolCzterechGrup ? (b - 1) / BityGrupy : PolTervoSTX - 1; }
constexpr char PoleBitu(uint32_t b) { return static_cast<char>(PierwszePole + IndeksPola(b)); }
constexpr char LiteraBitu(uint32_t b) {
  return static_cast<char>('A' + (b <= BityPolCzterechGrup ? (b - 1) % BityGrupy : b - BityPolCzterechGrup - 1));
}
static_assert(LiteraBitu(97) == 'A' && LiteraBitu(150) == 'v' && PoleBitu(150) == 0x25 && PoleBitu(25) == 0x22);

// A register for which KasaV37 holds takes none of the TervoSTX paths.
bool KasaPrzyjmujeUstawienia() {
  if (NumerBledu) return false;
  if (!KasaV37()) return true;
  UstawienieBledu(BladKasyV37);
  return false;
}

// ---- Reading under TervoSTX.

// Bits od..do of the last "YXR" answer into `wartosci` (index b - od).  A
// missing field or sub-field, or a value other than 0 or 1, is error 23:
// a failed read never reads as success.
bool OdczytanoBityOdpowiedzi(uint32_t od, uint32_t do_, bool* wartosci) {
  UstawienieBledu(BladOdpowiedzi);
  TFraMeString pole, podpole;
  char biezace = 0;
  for (uint32_t b = od; b <= do_; ++b) {
    if (PoleBitu(b) != biezace) {
      biezace = PoleBitu(b);
      if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, biezace, 1, 1, &pole)) return false;
    }
    if (!GetSubfieldFromFieldByDSC(pole, LiteraBitu(b), 1, 1, &podpole) || !FrameStringContainsBitNumber(&podpole))
      return false;
    wartosci[b - od] = podpole.value != 0;
  }
  NumerBledu = 0;
  return true;
}

// "YXR" (group 3 with its field present and empty, the others without a
// field), then bits od..do of the answer as lines numbered from `numer`.
void OdczytBitowTervoSTX(uint32_t od, uint32_t do_, bool zPolem, uint32_t numer) {
  if (!KasaPrzyjmujeUstawienia()) return;
  TFraMeString f;
  if (zPolem) {
    CStringToFrameString("", PoleBitu(od), &f);
    f.present = 1;
  }
  if (!(zPolem ? ZadanieTervoSTX("YXR", {&f}) : ZadanieTervoSTX("YXR", {}))) return;
  std::array<bool, BityTervoSTX> wartosci{};
  if (!OdczytanoBityOdpowiedzi(od, do_, wartosci.data())) return;
  for (uint32_t b = od; b <= do_ && NumerBledu == 0; ++b) {
    const Napis linia = LiniaBituKonfiguracji(numer + (b - od), wartosci[b - od]);
    ZapisanoLinieWyjscia(linia);
  }
}

// ---- The positional writer under TervoSTX.
//
// Line i of the input is bit `pierwszy` + i - 1, for i from 1 to `pozycji`;
// the sub-fields are gathered into the fields of their bits and the fields
// from the first bit's to the last bit's go in one "YXW".

// A whole number as the register's tools read it: leading spaces and a
// sign, the digits, anything after them ignored; no digits: 0.
int64_t LiczbaNaPoczatku(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool ujemna = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ujemna = t[i++] == '-';
  int64_t n = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
    if (n < INT64_C(1) << 40) n = n * 10 + (t[i] - '0');
  return ujemna ? -n : n;
}

// Line `i` of the file is position i: Liczby[1] is 1 when the position
// carries a value, Liczby[2] the value.
bool SprawdzeniePozycji(Wiersz& w, uint32_t i) {
  w.Liczby[1] = 0;
  Napis pole;
  if (!NapisZawieraDana(w.Linia.Widok(), 1, pole)) return true;
  if (LiczbaNaPoczatku(pole.Widok()) != static_cast<int64_t>(i)) return false;
  if (!NapisZawieraDana(w.Linia.Widok(), 2, pole)) return true;
  TFraMeString v;
  v.UstawTekst(pole.Widok().substr(0, 1));
  if (!FrameStringContainsBitNumber(&v)) return false;
  w.Liczby[1] = 1;
  w.Liczby[2] = v.value;
  return true;
}

// `rsPrzedPierwszym`: the field of the first bit begins with RS before its
// first sub-field as every later field does (group 1).
void ZapisPozycyjny(uint32_t pierwszy, uint32_t pozycji, bool rsPrzedPierwszym) {
  if (!KasaPrzyjmujeUstawienia()) return;
  std::array<Napis, PolTervoSTX> pola;
  const uint32_t ostatni = pierwszy + pozycji - 1;
  for (uint32_t k = IndeksPola(pierwszy); k <= IndeksPola(ostatni); ++k) pola[k].Dolacz(static_cast<char>(PierwszePole + k));
  uint32_t pozycja = 0;
  const auto sprawdzenie = [&pozycja](Wiersz& w) { return SprawdzeniePozycji(w, ++pozycja); };
  PetlaPoLiniach({.Sprawdzenie = sprawdzenie, .Najwiecej = pozycji}, [&](const Wiersz& w) {
    if (w.Liczby[1] == 0) return;
    const uint32_t b = pierwszy + pozycja - 1;
    Napis& pole = pola[IndeksPola(b)];
    if (b != pierwszy || rsPrzedPierwszym) pole.Dolacz(ZnakRS);
    pole.Dolacz(LiteraBitu(b));
    pole.Dolacz(static_cast<char>('0' + w.Liczby[2]));
  });
  if (NumerBledu) return;
  // "YXW", GS, then GS and each field: the register takes an empty field
  // after the mnemonic.
  Napis sekcja;
  for (uint32_t k = IndeksPola(pierwszy); k <= IndeksPola(ostatni); ++k) {
    sekcja.Dolacz(ZnakGS);
    sekcja.Dolacz(pola[k].Widok());
  }
  TFraMeString dane;
  dane.UstawTekst(sekcja.Widok());
  ZadanieTervoSTX("YXW", {&dane});
}

// ---- Group 3 under TervoSTX: all lines checked first, then one "YXW" of
// field 24h per bit given, in bit order.

bool SprawdzenieBituGrupy3(Wiersz& w) {
  Napis pole;
  uint8_t wartosc = 0;
  if (w.Liczby[1] < 1 || w.Liczby[1] > BityGrupy) {
    NapisZawieraDana(w.Linia.Widok(), 1, pole);
    return false;
  }
  if (!NapisZawieraDana(w.Linia.Widok(), 2, pole) || !PoprawnaLiczbaTypuBoolean(pole.Widok(), &wartosc)) return false;
  w.Liczby[2] = wartosc;
  return true;
}

constexpr Pole PolaBitu[] = {Pole::Byte};

void ZapisGrupy3TervoSTX() {
  if (!KasaPrzyjmujeUstawienia()) return;
  std::array<int8_t, BityGrupy + 1> bity;  // -1 not given, else the value
  bity.fill(-1);
  PetlaPoLiniach({.Pola = PolaBitu, .Sprawdzenie = SprawdzenieBituGrupy3},
                 [&bity](const Wiersz& w) { bity[w.Liczby[1]] = static_cast<int8_t>(w.Liczby[2]); });
  const uint32_t pierwszy = 3 * BityGrupy + 1;
  for (uint32_t n = 1; n <= BityGrupy && NumerBledu == 0; ++n) {
    if (bity[n] < 0) continue;
    const char tekst[3] = {LiteraBitu(pierwszy + n - 1), static_cast<char>('0' + bity[n]), 0};
    TFraMeString f;
    f.dsc = PoleBitu(pierwszy);
    f.UstawTekst(tekst);
    ZadanieTervoSTX("YXW", {&f});
  }
}

// ---- The special configuration byte.

constexpr uint8_t KodOdczytuBajtuSpecjalnego = 0x12;
constexpr uint8_t KodZapisuBajtuSpecjalnego = 0x11;
constexpr uint32_t BityBajtuSpecjalnego = 8;

bool OdczytanoBajtSpecjalny(uint8_t* bajt) {
  if (NumerBledu) return false;
  PoslanieSekwencjiSterujacej(KodOdczytuBajtuSpecjalnego, 0, 0, 2);
  if (NumerBledu) return false;
  *bajt = BajtyOdebrane[1];
  return true;
}

bool SprawdzenieBituSpecjalnego(Wiersz& w) {
  Napis pole;
  if (w.Liczby[1] < 1 || w.Liczby[1] > BityBajtuSpecjalnego) {
    NapisZawieraDana(w.Linia.Widok(), 1, pole);
    return false;
  }
  return w.Liczby[2] <= 1;
}

constexpr Pole PolaBituSpecjalnego[] = {Pole::Byte, Pole::Byte};

}  // namespace

void OdczytGrupyBitow(uint8_t grupa) {
  if (NumerBledu) return;
  if (ProtokolemTervoSTX()) {
    const uint32_t od = grupa * BityGrupy + 1;
    OdczytBitowTervoSTX(od, od + BityGrupy - 1, grupa == 3, 1);
    return;
  }
  if (!OdczytanoPojedynczaGrupeBajtowKonfiguracji(grupa, true, true) && NumerBledu == BladNAK)
    UstawienieBledu(BladKasyV37);
}

void ZapisGrupyBitow(uint8_t grupa) {
  if (NumerBledu) return;
  if (ProtokolemTervoSTX()) {
    if (grupa == 3) return ZapisGrupy3TervoSTX();
    return ZapisPozycyjny(grupa * BityGrupy + 1, BityGrupy, grupa == 1);
  }
  if (OdczytanoPojedynczaGrupeBajtowKonfiguracji(grupa, false, true) &&
      OdczytanoBityZPlikuWejsciowegoIUaktualnionoTablice8kB(grupa, 3))
    ZapisanoPojedynczaGrupeBajtowKonfiguracji(grupa);
}

void OdczytWszystkichBitow() {
  if (NumerBledu) return;
  if (ProtokolemTervoSTX()) return OdczytBitowTervoSTX(1, BityTervoSTX, false, 1);
  OdczytanoWszystkieGrupyBajtowKonfiguracji(true);
}

void ZapisWszystkichBitow() {
  if (NumerBledu) return;
  if (ProtokolemTervoSTX()) return ZapisPozycyjny(1, BityTervoSTX, false);
  if (OdczytanoWszystkieGrupyBajtowKonfiguracji(false) && OdczytanoBityWszystkichGrupZPlikuWejsciowego())
    ZapisanoWszystkieGrupyBajtowKonfiguracji();
}

void OdczytBajtuSpecjalnego() {
  uint8_t bajt = 0;
  if (!OdczytanoBajtSpecjalny(&bajt)) return;
  for (uint32_t k = 1; k <= BityBajtuSpecjalnego && NumerBledu == 0; ++k) {
    Napis linia;
    linia.Dolacz(static_cast<char>('0' + k / 10));
    linia.Dolacz(static_cast<char>('0' + k % 10));
    linia.Dolacz(ZnakOddzielajacyDane);
    linia.Dolacz(((bajt >> (k - 1)) & 1) ? '1' : '0');
    ZapisanoLinieWyjscia(linia);
  }
}

void ZapisBajtuSpecjalnego() {
  uint8_t bajt = 0;
  if (!OdczytanoBajtSpecjalny(&bajt)) return;
  PetlaPoLiniach({.Pola = PolaBituSpecjalnego, .Sprawdzenie = SprawdzenieBituSpecjalnego}, [&](const Wiersz& w) {
    const auto maska = static_cast<uint8_t>(1u << (w.Liczby[1] - 1));
    bajt = static_cast<uint8_t>(w.Liczby[2] ? bajt | maska : bajt & ~maska);
  });
  if (NumerBledu) return;
  BajtyDoPoslania[1] = bajt;
  PoslanieSekwencjiSterujacej(KodZapisuBajtuSpecjalnego, 0, 1, 1);
}
