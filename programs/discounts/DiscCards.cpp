// RdDiscCard, RdAllDiscCards, WrDiscCard, WrAllDiscCards: the register's
// discount-card definitions, one per card position.  The single-card
// programs work on position 1 and a line without the position and the two
// flags; the all-cards programs on every position.  The values are carried
// through, their meaning is the register's.
//
// TervoESC: position 1 has its own sequences (BAh read, B9h write) and its
// two flags are bits of configuration group 3 (DDh, DCh); position p of 2
// and above is entry p - 1 of the card table of FBh, its flags in the entry.
// TervoSTX: "CCR" and "CCW", position in field A; discount values 11 to 16
// and flag 2 do not travel and read as 0.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/discounts/rabaty.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/stx.h"
#include "programs/uklady.h"
#include "programs/wyjscie.h"

namespace {

// ---- The TervoESC record: 27 bytes, then the flags byte of a table entry.
constexpr std::size_t BajtowDefinicji = 27;
constexpr std::size_t BajtowTekstu = 6;
constexpr std::size_t WartosciRabatu = 16;
constexpr uint8_t PustaPozycja = 0xFF;
constexpr uint8_t KodOdczytuPierwszej = 0xBA;
constexpr uint8_t KodZapisuPierwszej = 0xB9;
constexpr uint8_t KodTablicyKart = 0xFB;
constexpr uint8_t OdczytZTablicy = 0x01;
constexpr uint8_t ZapisDoTablicy = 0x02;
constexpr uint8_t KodOdczytuGrupy3 = 0xDD;
constexpr uint8_t KodZapisuGrupy3 = 0xDC;
// Position 1's flags in byte 2 of configuration group 3.
constexpr uint8_t MaskaFlagi1 = 0x40;
constexpr uint8_t MaskaFlagi2 = 0x10;

// The image of a card line: the position in byte 0, the definition in
// bytes 1..27 (B, the text's length, six text bytes, D, E, F and the
// sixteen discount values) and the flags of a table entry in byte 28.  The
// all-cards line carries every field; the single-card line those of the
// definition alone.
constexpr std::size_t OdDefinicji = 1;
constexpr std::size_t BajtFlag = OdDefinicji + BajtowDefinicji;
constexpr uint8_t NajwiekszeE = 6;
constexpr uint8_t NajwiekszaWartoscRabatu = 99;
constexpr PoleRekordu Wartosc(uint16_t k) {
  return {.Rodzaj = RodzajPola::Bajt, .Od = static_cast<uint16_t>(OdDefinicji + 11 + k), .Najwiecej = NajwiekszaWartoscRabatu};
}
constexpr PoleRekordu PolaKarty[] = {
    {.Rodzaj = RodzajPola::Bajt, .Od = 0, .Cyfry = 2},
    {.Rodzaj = RodzajPola::Bajt, .Od = OdDefinicji},
    {.Rodzaj = RodzajPola::Bajt, .Od = OdDefinicji + 1, .Najmniej = 1, .Najwiecej = BajtowTekstu},
    {.Rodzaj = RodzajPola::TekstDlugosci, .Od = OdDefinicji + 2, .Szerokosc = BajtowTekstu},
    {.Rodzaj = RodzajPola::Bajt, .Od = OdDefinicji + 8},
    {.Rodzaj = RodzajPola::Bajt, .Od = OdDefinicji + 9, .Najwiecej = NajwiekszeE},
    {.Rodzaj = RodzajPola::Bajt, .Od = OdDefinicji + 10},
    Wartosc(0), Wartosc(1), Wartosc(2), Wartosc(3), Wartosc(4), Wartosc(5), Wartosc(6), Wartosc(7),
    Wartosc(8), Wartosc(9), Wartosc(10), Wartosc(11), Wartosc(12), Wartosc(13), Wartosc(14), Wartosc(15),
    {.Rodzaj = RodzajPola::Flaga, .Od = BajtFlag, .Bit = 0},
    {.Rodzaj = RodzajPola::Flaga, .Od = BajtFlag, .Bit = 1},
};
constexpr std::size_t PolDefinicji = 6 + WartosciRabatu;
constexpr UkladRekordu KartaWszystkich{PolaKarty, BajtFlag + 1};
static_assert(UkladWObrazie(KartaWszystkich));
constexpr UkladRekordu KartaPojedyncza{std::span<const PoleRekordu>(PolaKarty).subspan(1, PolDefinicji), BajtFlag + 1};
static_assert(UkladWObrazie(KartaPojedyncza));

// ---- TervoSTX.
constexpr uint32_t PozycjeSTX = 11;
constexpr std::size_t WartosciSTX = 10;
constexpr uint32_t NajwiekszaWartoscSTX = 23;

constexpr Odmowa KoniecTablicyKart[] = {{208, Skutek::Koniec}};

// A TervoSTX card line's fields, counted in the all-cards line; the
// single-card line has them one lower and neither position nor flags.
struct UkladLinii {
  uint32_t Przesuniecie;  // 0: the all-cards line, 1: the single-card line
  constexpr uint32_t Pole(uint32_t k) const { return k - Przesuniecie; }
};
constexpr UkladLinii LiniaWszystkich{0}, LiniaPojedyncza{1};
constexpr uint32_t PolePozycji = 1, PoleB = 2, PoleTekstu = 4, PoleD = 5, PoleE = 6, PoleF = 7, PierwszaWartosc = 8,
                   PoleFlagi1 = 24;

bool TervoSTXNaV37() { return ProtokolemTervoSTX() && KasaV37(); }

// ---- Reading.

// One position over TervoESC into its image; false: nothing to write (an
// error, or an empty position of the all-cards walk).
bool OdczytanoDefinicjeKartyRabatowej(uint32_t p, bool zPozycja, Napis& linia) {
  ObrazRekordu obraz{};
  if (p == 1) {
    if (zPozycja) {
      PoslanieSekwencjiSterujacej(KodOdczytuGrupy3, 4, 0, 0);
      if (NumerBledu) return false;
      obraz[BajtFlag] = static_cast<uint8_t>(((BajtyOdebrane[2] & MaskaFlagi1) ? 1 : 0) |
                                             ((BajtyOdebrane[2] & MaskaFlagi2) ? 2 : 0));
    }
    PoslanieSekwencjiSterujacej(KodOdczytuPierwszej, 1 + BajtowDefinicji, 0, 0);
  } else {
    BajtyDoPoslania[1] = OdczytZTablicy;
    BajtyDoPoslania[2] = static_cast<uint8_t>(p - 1);
    PoslanieSekwencjiSterujacej(KodTablicyKart, 1, 2, 2 + BajtowDefinicji);
    obraz[BajtFlag] = BajtyOdebrane[1 + BajtowDefinicji];
  }
  if (NumerBledu) return false;
  std::memcpy(&obraz[OdDefinicji], &BajtyOdebrane[1], BajtowDefinicji);
  if (zPozycja && obraz[OdDefinicji] == PustaPozycja) return false;
  obraz[0] = static_cast<uint8_t>(p);
  LiniaZRekordu(zPozycja ? KartaWszystkich : KartaPojedyncza, obraz, linia);
  return true;
}

// A discount value as read: cut at the point when every digit after it is
// 0 (5.0 and 5.00 give 5), a remaining point as a comma (5.05 gives 5,05).
void WartoscSTXDoLinii(std::string_view t, Napis& linia) {
  Napis w;
  DolaczenieTekstuUrzadzeniaDoLinii(w, t);
  const auto kropka = w.Widok().find('.');
  if (kropka != std::string_view::npos && w.Widok().find_first_not_of('0', kropka + 1) == std::string_view::npos)
    w.Skroc(kropka);
  KonwertowaniePojedynczegoNapisuMiedzyProtokolamiTransmisji(w, ProtokolTervoSTX, 0xFFFF);
  linia.Dolacz(w.Widok());
}

// "CCR" for position p into the line (with the position and flags for the
// all-cards line).
bool OdczytanoKarteSTX(uint32_t p, bool zPozycja, Napis& linia) {
  if (NumerBledu) return false;
  TFraMeString a;
  NumerDoPola(p, 'A', &a);
  if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "CCR", {&a})) return false;
  uint32_t b = 0, d = 0, e = 0, f = 0, g = 0;
  TFraMeString c, h, wartosci[WartosciSTX];
  if (!LiczbaZOdpowiedzi('B', &b, NajwiekszaWartoscSTX)) return false;
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'C', 1, 1, &c)) return false;
  if (!LiczbaZOdpowiedzi('D', &d, NajwiekszaWartoscSTX) || !LiczbaZOdpowiedzi('E', &e, NajwiekszeE) ||
      !LiczbaZOdpowiedzi('F', &f, NajwiekszaWartoscSTX))
    return false;
  if (zPozycja && !LiczbaZOdpowiedzi('G', &g, 1)) return false;
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'H', 1, 1, &h)) return false;
  for (std::size_t k = 0; k < WartosciSTX; ++k)
    if (!GetSubfieldFromFieldByDSC(h, static_cast<char>('a' + k), 1, 1, &wartosci[k])) return false;
  NumerBledu = 0;
  // The text as received (its line-breaking bytes as spaces, zero bytes
  // left out), its length the length written.
  Napis tekst;
  DolaczenieTekstuUrzadzeniaDoLinii(tekst, c.Widok());
  if (zPozycja) {
    DolaczenieNumeru(linia, p);
    linia.Dolacz('\t');
  }
  for (uint32_t v : {b, static_cast<uint32_t>(tekst.size())}) {
    DolaczenieLiczby(linia, v);
    linia.Dolacz('\t');
  }
  linia.Dolacz(tekst.Widok());
  for (uint32_t v : {d, e, f}) {
    linia.Dolacz('\t');
    DolaczenieLiczby(linia, v);
  }
  linia.Dolacz('\t');
  for (const auto& w : wartosci) {
    WartoscSTXDoLinii(w.Widok(), linia);
    linia.Dolacz('\t');
  }
  for (std::size_t k = WartosciSTX; k < WartosciRabatu; ++k) linia.Dolacz("0\t");
  if (zPozycja) {
    DolaczenieLiczby(linia, g);
    linia.Dolacz("\t0");
  }
  return true;
}

// ---- Writing.

// Position 1 by its own sequence.
void ZapisPierwszejPozycji(const uint8_t* obraz) {
  std::memcpy(&BajtyDoPoslania[1], &obraz[OdDefinicji], BajtowDefinicji);
  PoslanieSekwencjiSterujacej(KodZapisuPierwszej, 1, BajtowDefinicji, 0);
}

void ZapisKartyESC(const uint8_t* obraz) {
  const uint8_t pozycja = obraz[0];
  if (pozycja == 1) {
    // The flags first, in group 3 with its other bits kept.
    PoslanieSekwencjiSterujacej(KodOdczytuGrupy3, 4, 0, 0);
    if (NumerBledu) return;
    uint8_t grupa[3] = {BajtyOdebrane[1], BajtyOdebrane[2], BajtyOdebrane[3]};
    grupa[1] = static_cast<uint8_t>((grupa[1] & ~(MaskaFlagi1 | MaskaFlagi2)) | ((obraz[BajtFlag] & 1) ? MaskaFlagi1 : 0) |
                                    ((obraz[BajtFlag] & 2) ? MaskaFlagi2 : 0));
    std::memcpy(&BajtyDoPoslania[1], grupa, sizeof grupa);
    PoslanieSekwencjiSterujacej(KodZapisuGrupy3, 1, 3, 0);
    if (NumerBledu) return;
  }
  if (pozycja <= 1) return ZapisPierwszejPozycji(obraz);
  BajtyDoPoslania[1] = ZapisDoTablicy;
  BajtyDoPoslania[2] = static_cast<uint8_t>(pozycja - 1);
  std::memcpy(&BajtyDoPoslania[3], &obraz[OdDefinicji], BajtowDefinicji + 1);
  PoslanieSekwencjiSterujacej(KodTablicyKart, 1, 3 + BajtowDefinicji, 1);
}

// TervoSTX: the fields are checked for presence only; the register checks
// the values.
bool PolaObecne(const Wiersz& w, UkladLinii u) {
  Napis t;
  const uint32_t wszystkich[] = {PolePozycji, PoleB, PoleD, PoleE, PoleF, PoleFlagi1};
  const uint32_t pojedynczej[] = {PoleB, PoleTekstu, PoleD, PoleE, PoleF};
  const bool pojedyncza = u.Przesuniecie != 0;
  for (uint32_t k : pojedyncza ? std::span<const uint32_t>(pojedynczej) : std::span<const uint32_t>(wszystkich))
    if (!w.PoleTekstowe(u.Pole(k), t)) return false;
  for (uint32_t i = 0; i < WartosciSTX; ++i)
    if (!w.PoleTekstowe(u.Pole(PierwszaWartosc + i), t)) return false;
  return true;
}
bool SprawdzenieKartySTX(Wiersz& w) { return PolaObecne(w, LiniaWszystkich); }
bool SprawdzeniePojedynczejKartySTX(Wiersz& w) { return PolaObecne(w, LiniaPojedyncza); }

// A discount value sent: a point becomes a comma, a value with neither gets
// ",0", a comma value goes as it is.
void WartoscDoWyslania(Napis& t) {
  const auto kropka = t.Widok().find('.');
  if (kropka != std::string_view::npos) t.UstawZnak(kropka, ',');
  else if (t.Widok().find(',') == std::string_view::npos) t.Dolacz(",0");
}

void PoleDoRamki(const Wiersz& w, uint32_t k, char litera, TFraMeString* cel) {
  Napis t;
  w.PoleTekstowe(k, t);
  CStringToFrameString(t.c_str(), litera, cel, static_cast<uint8_t>(k));
}

void ZapisKartySTX(const Wiersz& w, UkladLinii u) {
  const bool pojedyncza = u.Przesuniecie != 0;
  TFraMeString a, b, c, d, e, f, g, h, v[WartosciSTX];
  if (pojedyncza) CStringToFrameString("1", 'A', &a);
  else PoleDoRamki(w, PolePozycji, 'A', &a);
  PoleDoRamki(w, u.Pole(PoleB), 'B', &b);
  PoleDoRamki(w, u.Pole(PoleTekstu), 'C', &c);
  PoleDoRamki(w, u.Pole(PoleD), 'D', &d);
  PoleDoRamki(w, u.Pole(PoleE), 'E', &e);
  PoleDoRamki(w, u.Pole(PoleF), 'F', &f);
  if (!pojedyncza) PoleDoRamki(w, PoleFlagi1, 'G', &g);
  for (uint32_t i = 0; i < WartosciSTX; ++i) {
    const uint32_t k = u.Pole(PierwszaWartosc + i);
    Napis t;
    w.PoleTekstowe(k, t);
    WartoscDoWyslania(t);
    CStringToFrameString(t.c_str(), static_cast<char>('a' + i), &v[i], static_cast<uint8_t>(k));
  }
  MergeTFraMeStrings(&h, 'H', ZnakRS, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]});
  if (pojedyncza)
    WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "CCW", {&a, &b, &c, &d, &e, &f, &h});
  else
    WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "CCW", {&a, &b, &c, &d, &e, &f, &g, &h});
}

}  // namespace

void Praca_RdDiscCard() {
  if (TervoSTXNaV37()) return UstawienieBledu(BladRozkazuNiedostepnego);
  // A TervoSTX line's numbers are in the file form already; the text stays
  // as received.
  const BezKonwersjiLiniiSTX bezKonwersji;
  JedenRekordDoLinii({}, [](Napis& linia) {
    if (ProtokolemTervoSTX()) return OdczytanoKarteSTX(1, false, linia);
    return OdczytanoDefinicjeKartyRabatowej(1, false, linia);
  });
}

void Praca_RdAllDiscCards() {
  if (TervoSTXNaV37()) return UstawienieBledu(BladRozkazuNiedostepnego);
  const bool stx = ProtokolemTervoSTX();
  const BezKonwersjiLiniiSTX bezKonwersji;  // as in RdDiscCard
  const OpisLicznika opis{.Pierwszy = 1, .Ostatni = stx ? PozycjeSTX : OstatniBajt,
                          .Reguly = stx ? Odmowy{} : Odmowy{KoniecTablicyKart}};
  PrzejsciePoLiczniku(opis, [stx](uint32_t p) {
    Napis linia;
    const bool jest = stx ? OdczytanoKarteSTX(p, true, linia) : OdczytanoDefinicjeKartyRabatowej(p, true, linia);
    if (jest) ZapisanoLinieWyjscia(linia);
    return true;
  });
}

void Praca_WrDiscCard() {
  if (TervoSTXNaV37()) return UstawienieBledu(BladRozkazuNiedostepnego);
  if (ProtokolemTervoSTX()) {
    PierwszaLiniaDoZapisu({.Sprawdzenie = SprawdzeniePojedynczejKartySTX, .BladBezPierwszejLinii = 11},
                          [](const Wiersz& w) { ZapisKartySTX(w, LiniaPojedyncza); });
    return;
  }
  PierwszaLiniaDoZapisu({.Sprawdzenie = RekordWiersza<KartaPojedyncza>, .BladBezPierwszejLinii = 10},
                        [](const Wiersz&) { ZapisPierwszejPozycji(ObrazWiersza()); });
}

void Praca_WrAllDiscCards() {
  if (KasaV37()) return UstawienieBledu(BladRozkazuNiedostepnego);
  if (ProtokolemTervoSTX()) {
    PetlaPoLiniach({.Sprawdzenie = SprawdzenieKartySTX}, [](const Wiersz& w) { ZapisKartySTX(w, LiniaWszystkich); });
    return;
  }
  PetlaPoLiniach({.Sprawdzenie = RekordWiersza<KartaWszystkich>}, [](const Wiersz&) { ZapisKartyESC(ObrazWiersza()); });
}
