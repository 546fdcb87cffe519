// Daily reports from the fiscal memory.
#include "programs/polastx.h"
#include "programs/reports/dobowe.h"

#include <cstdint>
#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/napis.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "link/tervostx.h"
#include "programs/petle.h"
#include "programs/reports/liczby.h"
#include "programs/wyjscie.h"
#include "services/towary.h"

namespace {

constexpr uint8_t BladFormatuWejscia = 11;
constexpr uint8_t BladNiepoprawnaOdpowiedz = 23;
constexpr char Elementy[] = "ABCDEFG";  // amounts of B and C, rates of E
constexpr char PodpolaG[] = "ABCDEFGH";
constexpr const char* Rezerwa = "REZERWA";
constexpr const char* Zwolniona = "ZWOLNIONA";

// A report number from the leading digits of a field: 1 to 4294967295.
bool NumerRaportu(std::string_view pole, uint32_t* numer) {
  uint64_t v = 0;
  std::size_t i = 0;
  for (; i < pole.size() && pole[i] >= '0' && pole[i] <= '9'; ++i) {
    v = v * 10 + static_cast<uint64_t>(pole[i] - '0');
    if (v > UINT32_MAX) return false;
  }
  if (i == 0 || v == 0) return false;
  *numer = static_cast<uint32_t>(v);
  return true;
}

// The range of the first data line; false with error 11 and the field in
// the report.
bool OdczytanoZakresRaportow(uint32_t* pierwszy, uint32_t* ostatni) {
  UstawienieBledu(BladFormatuWejscia);
  Napis linia, pole;
  uint8_t zlyFormat = 0;
  if (!OdczytanoZPlikuLinieDanych(PlikWejsciowy, linia, &zlyFormat) || zlyFormat) return false;
  if (!NapisZawieraDana(linia.Widok(), 1, pole) || !NumerRaportu(pole.Widok(), pierwszy)) return false;
  if (!NapisZawieraDana(linia.Widok(), 2, pole) || !NumerRaportu(pole.Widok(), ostatni)) return false;
  if (*ostatni < *pierwszy) return false;
  WyczyszczenieBleduIRozszerzenia();
  return true;
}

// An amount at the device's price precision as a whole number of the
// smallest unit, as the amount check of the frames takes it but in 64 bits:
// at precision p a text longer than p + 1 characters (leading zeros left
// out) has its separator ("." or ",") before the last p digits; a leading
// "-" is kept.
bool Kwota(std::string_view t, int32_t precyzja, char (&cel)[24]) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  Napis cyfry;
  if (!t.empty() && t.front() == '-') {
    cyfry.Dolacz('-');
    t.remove_prefix(1);
  }
  // Leading zeros go, but the one before a separator.
  while (t.size() > 1 && t[0] == '0' && t[1] != '.' && t[1] != ',') t.remove_prefix(1);
  const auto p = static_cast<std::size_t>(precyzja > 0 ? precyzja : 0);
  if (p > 0 && t.size() > p + 1) {
    const char s = t[t.size() - p - 1];
    if (s != '.' && s != ',') return false;
    cyfry.Dolacz(t.substr(0, t.size() - p - 1));
    cyfry.Dolacz(t.substr(t.size() - p));
  } else {
    cyfry.Dolacz(t);
  }
  if (cyfry.Widok().find(' ') != std::string_view::npos) return false;
  return LiczbaDziesietna64(cyfry.Widok(), cel);
}

// The parts of one answer; kept out of the stack (each holds 4 KB).
TFraMeString PoleA, Pole, Podpole, Element;

class LiniaRaportu {
 public:
  explicit LiniaRaportu(uint32_t numer) {
    char t[16];
    std::snprintf(t, sizeof t, "%u", static_cast<unsigned>(numer));
    linia_ = t;
  }
  void Wartosc(std::string_view w) {
    linia_.Dolacz(ZnakOddzielajacyDane);
    linia_.Dolacz(w);
  }
  // Device text: TAB, CR, LF, NUL and the line-end bytes as spaces.
  void Tekst(std::string_view w) {
    linia_.Dolacz(ZnakOddzielajacyDane);
    DolaczenieTekstuUrzadzeniaDoLinii(linia_, w, ZeroWTekscie::ZachowujeSzerokosc);
  }
  const Napis& Linia() const { return linia_; }

 private:
  Napis linia_;
};

bool Znaleziono(const TFraMeString& w, char litera, bool podpole, TFraMeString* cel) {
  return podpole ? GetSubfieldFromFieldByDSC(w, litera, 1, 1, cel) : GetFieldFromSectionByDSC(w, litera, 1, 1, cel);
}

// Elements A to G of sub-fields A and B of field B or C: 14 amounts.
bool KwotyPola(char litera, LiniaRaportu& l) {
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, litera, 1, 1, &Pole)) return false;
  for (char p : {'A', 'B'}) {
    if (!GetSubfieldFromFieldByDSC(Pole, p, 1, 1, &Podpole)) return false;
    for (char e : std::string_view(Elementy)) {
      char w[24];
      if (!GetElementFromSubfieldByDSC(Podpole, e, 1, 1, &Element) ||
          !Kwota(Element.Widok(), GlobalPricePrecision, w))
        return false;
      l.Wartosc(w);
    }
  }
  return true;
}

// A date or time text from character `od` (0-based) of the device's text in
// the pattern: "#" the next character of the text, anything else itself.
// A text cut short ends the pattern where its characters end.
void WzorDaty(std::string_view tekst, std::size_t od, const char* wzor, Napis& cel) {
  cel.Wyczysc();
  for (const char* w = wzor; *w; ++w) {
    if (*w != '#') {
      cel.Dolacz(*w);
    } else {
      if (od >= tekst.size()) return;
      cel.Dolacz(tekst[od++]);
    }
  }
}

bool ZbudowanoLinieRaportu(LiniaRaportu& l) {
  const TFraMeString& sekcja = TF_RamkaOdebrana.data_section;
  if (!KwotyPola('B', l) || !KwotyPola('C', l)) return false;
  if (!Znaleziono(sekcja, 'E', false, &Pole)) return false;
  for (char e : std::string_view(Elementy)) {
    if (!GetSubfieldFromFieldByDSC(Pole, e, 1, 1, &Podpole)) return false;
    Napis stawka;
    FrameStringToCString(Podpole, stawka);
    if (stawka == std::string_view("?"))
      stawka = Rezerwa;
    else if (stawka == std::string_view("="))
      stawka = Zwolniona;
    l.Tekst(stawka.Widok());
  }
  if (!Znaleziono(sekcja, 'F', false, &Pole)) return false;
  for (char p : {'A', 'B'}) {
    if (!GetSubfieldFromFieldByDSC(Pole, p, 1, 1, &Podpole)) return false;
    Napis data, czas;
    WzorDaty(Podpole.Widok(), 0, "20##.##.##", data);
    WzorDaty(Podpole.Widok(), 6, "##:##", czas);
    l.Tekst(data.Widok());
    l.Tekst(czas.Widok());
  }
  if (!Znaleziono(sekcja, 'G', false, &Pole)) return false;
  for (char p : std::string_view(PodpolaG)) {
    if (!GetSubfieldFromFieldByDSC(Pole, p, 1, 1, &Podpole)) return false;
    char w[24];
    const bool kwota = p == 'D' || p == 'F';
    if (!(kwota ? Kwota(Podpole.Widok(), GlobalPricePrecision, w) : LiczbaDziesietna64(Podpole.Widok(), w)))
      return false;
    l.Wartosc(w);
  }
  if (!Znaleziono(sekcja, 'I', false, &Pole)) return false;
  Napis tekst;
  FrameStringToCString(Pole, tekst);
  l.Tekst(tekst.Widok());
  return true;
}

}  // namespace

void OdczytRaportowDobowych() {
  if (NumerBledu) return;
  uint32_t pierwszy = 0, ostatni = 0;
  if (!OdczytanoZakresRaportow(&pierwszy, &ostatni)) return;
  for (uint64_t n = pierwszy; n <= ostatni && NumerBledu == 0; ++n) {
    const auto numer = static_cast<uint32_t>(n);
    NumerDoPola(numer, 'A', &PoleA);
    if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "RDR", {&PoleA})) return;
    UstawienieBledu(BladNiepoprawnaOdpowiedz);
    LiniaRaportu l(numer);
    if (!ZbudowanoLinieRaportu(l)) return UstawienieBleduJesliBrak(BladNiepoprawnaOdpowiedz);
    WyczyszczenieBleduIRozszerzenia();
    if (!ZapisanoLinieWyjscia(l.Linia())) return;
  }
}
