// RdPayForms, WrPayForms: the register's payment forms.  A form has a
// number and a name (13 characters over TervoESC, up to 20 over TervoSTX);
// over TervoSTX a form also carries a level of further values: none, X, X r
// s, or X r s t u.  Older TervoESC registers give their two (Hungarian) or
// three names in one C9h answer, newer ones one form per D7h; C8h writes a
// form.  On a Hungarian register from program version 4 on (or with the tax
// control unit) the third form is read as D7h [1] and written as form 0.
#include <algorithm>
#include <string_view>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "link/typkasy.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/wyjscie.h"
#include "link/zadania.h"
#include "programs/stx.h"

namespace {

constexpr uint8_t KodWszystkichNazw = 0xC9, KodNazwy = 0xD7, KodZapisu = 0xC8;
constexpr int DlugoscNazwyESC = 13;
constexpr std::size_t NajdluzszaNazwaSTX = 20;
constexpr uint8_t BladKoncaListy = 115;
constexpr int32_t WersjaZTrzeciaForma = 4;
constexpr uint32_t TrzeciaFormaWegierska = 3;

constexpr Odmowa KoniecPrzy115[] = {{.Blad = BladKoncaListy, .Co = Skutek::Koniec}};


// A Hungarian register that keeps its third form apart.
bool WegierskaZTrzeciaForma() {
  return KasaWegierska() &&
         (SzczegoloweDaneOTypieUrzadzenia.NumerWersji.Wartosc >= WersjaZTrzeciaForma || KasaWegierskaZTCU());
}

// D7h [m]: the name in answer bytes 1-13.
bool OdczytanoNazwe(uint32_t m) {
  BajtyDoPoslania[1] = static_cast<uint8_t>(m);
  PoslanieSekwencjiSterujacej(KodNazwy, 1, 1, DlugoscNazwyESC + 1);
  return NumerBledu == 0;
}

// A line of a number (or text) and answer bytes od..od+12.
void ZapisLiniiESC(std::string_view numer, int od) {
  Napis linia(numer);
  DolaczenieBajtowPoTAB(linia, od, od + DlugoscNazwyESC - 1);
  ZapisanoLinieWyjscia(linia);
}

void OdczytFormESC() {
  if (!KasaPolskaWIBLubNowsza()) {
    const int c = KasaWegierska() ? 2 : 3;
    PoslanieSekwencjiSterujacej(KodWszystkichNazw, static_cast<uint8_t>(DlugoscNazwyESC * c + 1), 0, 0);
    for (int i = 1; i <= c && NumerBledu == 0; ++i) {
      Napis numer;
      DolaczenieLiczby(numer, static_cast<uint64_t>(i));
      ZapisLiniiESC(numer.Widok(), 1 + DlugoscNazwyESC * (i - 1));
    }
    if (NumerBledu == 0 && WegierskaZTrzeciaForma() && OdczytanoNazwe(1)) ZapisLiniiESC("3", 1);
    return;
  }
  PrzejsciePoLiczniku({.Pierwszy = 1, .Ostatni = OstatniBajt, .Reguly = KoniecPrzy115}, [](uint32_t m) {
    if (!OdczytanoNazwe(m)) return true;
    Napis numer;
    DolaczenieLiczby(numer, m);
    ZapisLiniiESC(numer.Widok(), 1);
    return true;
  });
}

// ---- TervoSTX answers.

// The further fields of a form in their order, and the levels they make.
constexpr char LiteryDalsze[] = {'X', 'r', 's', 't', 'u'};
constexpr uint8_t Poziomy[] = {0, 1, 3, 5};

struct FormaSTX {
  TFraMeString Pola[5];   // X, r, s, t, u (empty when absent)
  bool Jest[5] = {};
  TFraMeString Nazwa;
  uint8_t Poziom = 0;
};

bool LiczbaWZakresie(const TFraMeString& p, uint32_t najwyzsza) {
  uint32_t v = 0;
  return LiczbaBezZnaku(p.Widok(), &v) && v <= najwyzsza && (najwyzsza != 10 || v >= 1);
}

// The checks of one "YPR" answer for form m; false with 23.  `zU`: t needs
// u (the reader; the writer's probe does not ask for it).
bool PrzyjetoForme(uint32_t m, bool zU, FormaSTX& f) {
  UstawienieBledu(23);
  TFraMeString pm;
  uint32_t numer = 0;
  if (!PoleOdpowiedzi('M', &pm) || !LiczbaBezZnaku(pm.Widok(), &numer) || numer != m) return false;
  if (!PoleOdpowiedzi('N', &f.Nazwa) || static_cast<std::size_t>(f.Nazwa.length) > NajdluzszaNazwaSTX) return false;
  // Each further field from its first occurrence.
  for (int i = 0; i < 5; ++i) {
    const uint32_t ile = LiczbaCzesciZLitera(TF_RamkaOdebrana.data_section, ZnakGS, LiteryDalsze[i]);
    f.Jest[i] = ile > 0;
    ResetFrameString(&f.Pola[i]);
    if (f.Jest[i]) GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, LiteryDalsze[i], 1, ile, &f.Pola[i]);
  }
  UstawienieBledu(23);
  // X, r, s, t present as one of: none, X, X r s, X r s t.
  const bool x = f.Jest[0], r = f.Jest[1], s = f.Jest[2], t = f.Jest[3];
  if (!x && (r || s || t)) return false;
  if (x && (r != s || (t && !r))) return false;
  if (x && !LiczbaWZakresie(f.Pola[0], 10)) return false;
  if (r && (!LiczbaWZakresie(f.Pola[1], 1) || !LiczbaWZakresie(f.Pola[2], 7))) return false;
  if (t && zU && (!f.Jest[4] || !LiczbaWZakresie(f.Pola[4], 1))) return false;
  f.Poziom = t ? 5 : r ? 3 : x ? 1 : 0;
  WyczyszczenieBleduIRozszerzenia();
  return true;
}

bool ZapytanoOForme(uint32_t m) { return ZadanieONumer("YPR", 'M', m); }

void OdczytFormSTX() {
  // The name's padding and the further fields reach the file unchanged.
  const BezKonwersjiLiniiSTX bezKonwersji;
  PrzejsciePoLiczniku({.Pierwszy = 1, .Ostatni = OstatniBajt, .Reguly = KoniecPrzy115}, [](uint32_t m) {
    if (!ZapytanoOForme(m)) return true;
    FormaSTX f;
    if (!PrzyjetoForme(m, true, f)) return true;
    Napis linia;
    DolaczenieLiczby(linia, m);
    const std::size_t przed = linia.size() + 1;
    DolaczenieTekstuPoTAB(linia, f.Nazwa.Widok());
    while (linia.size() < przed + DlugoscNazwyESC) linia.Dolacz(' ');
    const int pol = f.Poziom == 5 ? 5 : f.Poziom;
    for (int i = 0; i < pol; ++i) DolaczenieTekstuPoTAB(linia, f.Pola[i].Widok());
    ZapisanoLinieWyjscia(linia);
    return true;
  });
}

// ---- Writing.

struct LiniaFormy {
  Napis Nazwa;       // padded to 13
  uint8_t Poziom = 0;  // of the line's further fields
  uint8_t Liczby[3] = {};
};
uint8_t PoziomRejestru = 0;

constexpr Pole PoleNumeru[] = {Pole::Byte};
constexpr uint32_t NajwyzszeDalsze[] = {10, 1, 7};

bool SprawdzenieNazwy(Wiersz& w, LiniaFormy& forma) {
  if (!w.PoleTekstowe(2, forma.Nazwa)) return false;
  while (forma.Nazwa.size() < static_cast<std::size_t>(DlugoscNazwyESC)) forma.Nazwa.Dolacz(' ');
  const std::size_t dl = forma.Nazwa.size();
  return dl == static_cast<std::size_t>(DlugoscNazwyESC) || (ProtokolemTervoSTX() && dl <= NajdluzszaNazwaSTX);
}

// Fields 3 to 7 must be a leading run of 0, 1, 3 or 5 fields: a field after
// a gap is named, as is the first field a short run lacks.
bool SprawdzenieFormySTX(Wiersz& w, LiniaFormy& forma) {
  if (!SprawdzenieNazwy(w, forma)) return false;
  const std::string_view linia = w.Linia.Widok();
  Napis pole;
  uint32_t ile = 0;
  while (ile < 5 && NapisZawieraDanaLubPustyString(linia, 3 + ile, pole) && !pole.empty()) {
    if (ile < 3) {
      uint8_t v = 0;
      if (!NapisZawieraDana(linia, 3 + ile, pole) || !PoprawnaLiczbaTypuByte(pole.Widok(), &v) ||
          v > NajwyzszeDalsze[ile] || (ile == 0 && v < 1))
        return false;
      forma.Liczby[ile] = v;
    }
    ++ile;
  }
  for (uint32_t k = 3 + ile + 1; k <= 7; ++k)
    if (NapisZawieraDanaLubPustyString(linia, k, pole) && !pole.empty()) {
      NapisZawieraDana(linia, k, pole);  // the field after the gap
      return false;
    }
  if (std::find(std::begin(Poziomy), std::end(Poziomy), ile) == std::end(Poziomy)) {
    NapisZawieraDana(linia, 3 + ile, pole);  // the first field the level lacks
    return false;
  }
  forma.Poziom = static_cast<uint8_t>(ile);
  return true;
}

// "YPW": M, N and the further fields of the level sent.
enum Wartosci : uint8_t { WNumer, WNazwa, WX, Wr, Ws, LiczbaWartosci };
constexpr PoleZadania PolaYPW[] = {
    ZWartosci('M', 0, WNumer, 1), ZWartosci('N', 0, WNazwa, 2), ZWartosci('X', 0, WX, 3),
    ZWartosci('r', 0, Wr, 4),     ZWartosci('s', 0, Ws, 5),     ZLinii('t', 0, 6),
    ZLinii('u', 0, 7),
};

void ZapisFormySTX(const Wiersz& w, const LiniaFormy& forma) {
  const uint8_t poziom = std::min(forma.Poziom, PoziomRejestru);
  Napis teksty[LiczbaWartosci];
  DolaczenieLiczby(teksty[WNumer], w.Liczby[1]);
  teksty[WNazwa] = forma.Nazwa;
  UsuniecieSpacjiNaKoncuNapisu(teksty[WNazwa]);
  for (int i = 0; i < 3; ++i) DolaczenieLiczby(teksty[WX + i], forma.Liczby[i]);
  std::string_view wartosci[LiczbaWartosci];
  for (int i = 0; i < LiczbaWartosci; ++i) wartosci[i] = teksty[i].Widok();
  WykonanoZadanieZTabeli("YPW", TabelaZadania(PolaYPW).first(2u + poziom), {w.Linia.Widok(), wartosci});
}

void ZapisFormESC(const Wiersz& w, const LiniaFormy& forma) {
  uint32_t m = w.Liczby[1];
  if (KasaWegierska() && m == TrzeciaFormaWegierska) {
    if (!WegierskaZTrzeciaForma()) return;  // the register has no third form to write
    m = 0;
  }
  BajtyDoPoslania[1] = static_cast<uint8_t>(m);
  for (int i = 0; i < DlugoscNazwyESC; ++i) BajtyDoPoslania[2 + i] = static_cast<uint8_t>(forma.Nazwa[i]);
  PoslanieSekwencjiSterujacej(KodZapisu, 1, 1 + DlugoscNazwyESC, 1);
}

}  // namespace

void Praca_RdPayForms() {
  if (NumerBledu) return;
  if (ProtokolemTervoSTX()) OdczytFormSTX();
  else OdczytFormESC();
}

void Praca_WrPayForms() {
  if (NumerBledu) return;
  if (!ProtokolemTervoSTX()) {
    PetlaPoLiniach<LiniaFormy>({.Pola = PoleNumeru}, SprawdzenieNazwy, ZapisFormESC);
    return;
  }
  // The register's level, from its first form, before the first line.
  if (!ZapytanoOForme(1)) return;
  FormaSTX f;
  if (!PrzyjetoForme(1, false, f)) return;
  PoziomRejestru = f.Poziom;
  PetlaPoLiniach<LiniaFormy>({.Pola = PoleNumeru}, SprawdzenieFormySTX, ZapisFormySTX);
}
