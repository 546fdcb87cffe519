// TervoSTX requests built from a table of their fields.
#include "link/zadania.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/raport.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"

namespace {

std::string_view TekstWiersza(const PoleZadania& p, const ZrodlaZadania& z, Napis& bufor) {
  switch (p.Skad) {
    case Zrodlo::PoleLinii:
      if (!NapisZawieraDanaLubPustyString(z.Linia, p.Numer, bufor)) bufor.Wyczysc();
      return bufor.Widok();
    case Zrodlo::Stala: return p.Stala ? std::string_view(p.Stala) : std::string_view();
    case Zrodlo::Wartosc: return p.Indeks < z.Wartosci.size() ? z.Wartosci[p.Indeks] : std::string_view();
  }
  return {};
}

// A whole number of the smallest unit with GlobalPricePrecision decimals
// after a comma (any length: amounts are not cut to 32 bits); another text
// stays as written.
void KwotaZPrzecinkiem(TFraMeString* s) {
  std::string_view t = s->Widok();
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos) return;
  while (t.size() > 1 && t.front() == '0') t.remove_prefix(1);
  const std::size_t miejsca = GlobalPricePrecision;
  Napis k;
  if (miejsca > 0) {
    for (std::size_t i = t.size(); i < miejsca + 1; ++i) k.Dolacz('0');
    k.Dolacz(t);
    const std::string_view w = k.Widok();
    Napis z(w.substr(0, w.size() - miejsca));
    z.Dolacz(',');
    z.Dolacz(w.substr(w.size() - miejsca));
    k = z;
  } else {
    k.Ustaw(t);
  }
  s->UstawTekst(k.Widok());
}

// The letter of a row at a depth: 0 the field, 1 the sub-field, 2 the
// element (0: the row is the part of the depth above).
constexpr int GlebokoscElementu = 2;
char LiteraNaGlebokosci(const PoleZadania& p, int glebokosc) {
  return glebokosc == 0 ? p.Litera : glebokosc == 1 ? p.Podlitera : p.Element;
}

// Whether row `b` belongs to the part of depth `glebokosc` that row `a`
// starts: the same letters down to that depth, and a letter below it.
bool TaSamaCzesc(const PoleZadania& a, const PoleZadania& b, int glebokosc) {
  for (int g = 0; g <= glebokosc; ++g)
    if (LiteraNaGlebokosci(a, g) != LiteraNaGlebokosci(b, g)) return false;
  return LiteraNaGlebokosci(b, glebokosc + 1) != 0;
}

// One row's value: its letter at its depth, its text, an amount converted;
// false with error 11 for a text the frame refuses.
bool WartoscWiersza(const PoleZadania& p, int glebokosc, const ZrodlaZadania& z, TFraMeString* cel) {
  Napis bufor;
  const Napis tekst(TekstWiersza(p, z, bufor));
  CStringToFrameString(tekst.c_str(), LiteraNaGlebokosci(p, glebokosc), cel, p.Numer);
  if (NumerBledu) return false;
  if (p.Kwota) KwotaZPrzecinkiem(cel);
  if (p.TylkoNiepuste && cel->length == 0) cel->present = 0;
  return true;
}

// The end of each part of a field (within its text) with the input field
// the part comes from.
using KonceCzesci = std::vector<std::pair<int32_t, uint8_t>>;

// One part of depth `glebokosc` from row `i` on into *cel (its letter as
// its descriptor), `i` moved past its rows: a row alone, or the parts one
// depth below joined by RS (a field's sub-fields) or US (a sub-field's
// elements); a part is sent when one of its parts is.  The ends of its
// rows within its text go to `konce`.  False with the error set.
bool ZbudowanoCzesc(TabelaZadania tabela, std::size_t& i, int glebokosc, const ZrodlaZadania& z, TFraMeString* cel,
                    KonceCzesci& konce) {
  const PoleZadania& p = tabela[i];
  if (glebokosc == GlebokoscElementu || LiteraNaGlebokosci(p, glebokosc + 1) == 0) {
    ++i;
    if (!WartoscWiersza(p, glebokosc, z, cel)) return false;
    konce.emplace_back(cel->length, p.Numer);
    return true;
  }
  ResetFrameString(cel);
  cel->dsc = LiteraNaGlebokosci(p, glebokosc);
  cel->present = 0;
  const char separator = glebokosc == 0 ? ZnakRS : ZnakUS;
  // About 4 kB: kept off the stack.
  auto czesc = std::make_unique<TFraMeString>();
  while (i < tabela.size() && NumerBledu == 0 && TaSamaCzesc(p, tabela[i], glebokosc)) {
    KonceCzesci wewnatrz;
    if (!ZbudowanoCzesc(tabela, i, glebokosc + 1, z, czesc.get(), wewnatrz)) return false;
    if (czesc->present) cel->present = 1;
    ConcatTFraMeStrings(cel, separator, {czesc.get()});
    const int32_t poczatek = cel->length - czesc->length;
    for (const auto& [koniec, n] : wewnatrz) konce.emplace_back(poczatek + koniec, n);
  }
  return NumerBledu == 0;
}

// Whether the field fits after what the request holds; when it does not,
// error 11 names the input field of the first part that reaches beyond the
// room.
bool ZmiesciloSie(const TFraMeString& wynik, const TFraMeString& pole, std::size_t miejsce, const KonceCzesci& konce) {
  const std::size_t poczatek = static_cast<std::size_t>(std::max<int32_t>(wynik.length, 0)) +
                               (wynik.length > 0 ? 1 : 0) + (pole.dsc ? 1 : 0);
  if (poczatek + static_cast<std::size_t>(std::max<int32_t>(pole.length, 0)) <= miejsce) return true;
  uint8_t numer = 0;
  for (const auto& [koniec, n] : konce) {
    if (n != 0) numer = n;
    if (poczatek + static_cast<std::size_t>(std::max<int32_t>(koniec, 0)) > miejsce && numer != 0) break;
  }
  UstawienieBleduJesliBrak(11);
  if (numer != 0 && NumerBledu == 11) DaneKompletneDoRaportu.Wejscie.NumerPola = numer;
  return false;
}

}  // namespace

bool ZbudowanoPolaZadania(TabelaZadania tabela, const ZrodlaZadania& zrodla, TFraMeString* cel, std::size_t miejsce) {
  if (NumerBledu) return false;
  // Two values of about 4 kB: kept off the stack.
  auto robocze = std::make_unique<TFraMeString[]>(2);
  TFraMeString& wynik = robocze[0];
  TFraMeString& pole = robocze[1];
  wynik.present = 0;
  for (std::size_t i = 0; i < tabela.size() && NumerBledu == 0;) {
    KonceCzesci konce;
    if (ZbudowanoCzesc(tabela, i, 0, zrodla, &pole, konce) &&
        ((pole.length == 0 && !pole.present) || ZmiesciloSie(wynik, pole, miejsce, konce)))
      ConcatTFraMeStrings(&wynik, ZnakGS, {&pole});
  }
  if (NumerBledu) {
    ResetFrameString(cel);
    cel->present = 0;
    return false;
  }
  wynik.dsc = 0;
  wynik.present = wynik.length > 0 ? 1 : 0;
  *cel = wynik;
  return true;
}

bool WykonanoZadanieZTabeli(const char* mnemonik, TabelaZadania tabela, const ZrodlaZadania& zrodla) {
  auto pola = std::make_unique<TFraMeString>();
  // The data section holds the mnemonic and a GS before the fields.
  const std::size_t przed = std::strlen(mnemonik) + 1;
  const std::size_t miejsce = przed < DlugoscTekstuTFraMeString ? DlugoscTekstuTFraMeString - przed : 0;
  if (!ZbudowanoPolaZadania(tabela, zrodla, pola.get(), miejsce)) return false;
  return WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, mnemonik, {pola.get()});
}
