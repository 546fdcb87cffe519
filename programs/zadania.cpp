// TervoSTX requests built from a table of their fields.
#include "programs/zadania.h"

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

// One row's value: its letter (the sub-field's under a field), its text,
// an amount converted; false with error 11 for a text the frame refuses.
bool WartoscWiersza(const PoleZadania& p, const ZrodlaZadania& z, TFraMeString* cel) {
  Napis bufor;
  const Napis tekst(TekstWiersza(p, z, bufor));
  CStringToFrameString(tekst.c_str(), p.Podlitera ? p.Podlitera : p.Litera, cel, p.Numer);
  if (NumerBledu) return false;
  if (p.Kwota) KwotaZPrzecinkiem(cel);
  if (p.TylkoNiepuste && cel->length == 0) cel->present = 0;
  return true;
}

// The end of each part of a field (within its text) with the input field
// the part comes from.
using KonceCzesci = std::vector<std::pair<int32_t, uint8_t>>;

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
  // Three values of about 4 kB: kept off the stack.
  auto robocze = std::make_unique<TFraMeString[]>(3);
  TFraMeString& wynik = robocze[0];
  TFraMeString& pole = robocze[1];
  TFraMeString& czesc = robocze[2];
  wynik.present = 0;
  for (std::size_t i = 0; i < tabela.size() && NumerBledu == 0;) {
    const PoleZadania& p = tabela[i];
    if (p.Podlitera == 0) {
      if (WartoscWiersza(p, zrodla, &pole) && ((pole.length == 0 && !pole.present) ||
                                               ZmiesciloSie(wynik, pole, miejsce, {{pole.length, p.Numer}})))
        ConcatTFraMeStrings(&wynik, ZnakGS, {&pole});
      ++i;
      continue;
    }
    // The sub-fields of one letter into one field.
    ResetFrameString(&pole);
    pole.dsc = p.Litera;
    pole.present = 0;
    KonceCzesci konce;
    for (; i < tabela.size() && tabela[i].Litera == p.Litera && tabela[i].Podlitera != 0 && NumerBledu == 0; ++i) {
      if (!WartoscWiersza(tabela[i], zrodla, &czesc)) break;
      if (czesc.present) pole.present = 1;
      ConcatTFraMeStrings(&pole, ZnakRS, {&czesc});
      konce.emplace_back(pole.length, tabela[i].Numer);
    }
    if (NumerBledu == 0 && ((pole.length == 0 && !pole.present) || ZmiesciloSie(wynik, pole, miejsce, konce)))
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
