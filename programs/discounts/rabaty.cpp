// The goods groups on the device and the file forms of the discount programs.
#include "programs/discounts/rabaty.h"

#include <cstdio>
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "programs/polastx.h"

void DolaczenieNumeru(Napis& linia, uint32_t numer) {
  char t[16];
  std::snprintf(t, sizeof t, "%02u", static_cast<unsigned>(numer));
  linia.Dolacz(t);
}

// Nothing is rounded: the digits after the point are copied as they stand.
void DolaczenieProcentuZPrzecinkiem(Napis& linia, std::string_view procent) {
  const auto kropka = procent.find('.');
  if (kropka == std::string_view::npos) {
    linia.Dolacz(procent);
    linia.Dolacz(",0");
    return;
  }
  linia.Dolacz(procent.substr(0, kropka));
  linia.Dolacz(',');
  linia.Dolacz(procent.substr(kropka + 1));
}

// ---- Goods groups.

namespace {

constexpr uint8_t KodOdczytuGrupy = 0xC7;
constexpr uint8_t KodZapisuGrupy = 0xC6;

// Sets no error itself; OdczytanoGrupeSTX reports 23 for it.
bool FlagaZOdpowiedzi(char litera, uint8_t* flaga) {
  TFraMeString p;
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, litera, 1, 1, &p)) return false;
  if (!FrameStringContainsBitNumber(&p)) return false;
  *flaga = static_cast<uint8_t>(p.value);
  return true;
}

}  // namespace

bool ProcentZOdpowiedzi(char litera, Napis& procent) {
  TFraMeString p;
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, litera, 1, 1, &p) || !FrameStringContainsPercent(&p)) {
    UstawienieBledu(BladOdpowiedziKasy);
    return false;
  }
  procent = p.Widok();
  return true;
}

// Leaves the answer in TF_RamkaOdebrana, where callers may read further fields after a true
// result.
bool OdczytanoGrupeSTX(uint32_t n, GrupaSTX* grupa, bool tylkoNazwa) {
  if (NumerBledu) return false;
  TFraMeString i;
  NumerDoPola(n, 'I', &i);
  if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "YDR", {&i})) return false;
  // Error 23 is set ahead of the checks, so each plain `return false` below already reports it.
  // Every successful exit must therefore clear NumerBledu. That hides no earlier error, since a
  // pending one or a failed request has returned above.
  UstawienieBledu(BladOdpowiedziKasy);
  uint32_t numer = 0;
  // The answer must repeat the number asked for, or another group's data would be taken for this
  // one.
  if (!LiczbaZOdpowiedzi('I', &numer) || numer != n) return false;
  TFraMeString p;
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'J', 1, 1, &p) ||
      p.length >= static_cast<int32_t>(DlugoscNazwyGrupy) + 1)
    return false;
  // The name is appended, so text from an earlier use of the structure has to go first.
  grupa->Nazwa.Wyczysc();
  DolaczenieTekstuUrzadzeniaDoLinii(grupa->Nazwa, p.Widok());
  grupa->Pelna = false;
  if (tylkoNazwa) {
    NumerBledu = 0;
    return true;
  }
  // c, d, t and u: all absent or all present and not empty.
  uint32_t niepuste = 0;
  // A field sent twice is refused at once, while one sent empty counts as absent.
  for (char litera : {'c', 'd', 't', 'u'}) {
    const uint32_t ile = IlePolOdpowiedzi(litera);
    if (ile > 1) return false;
    if (ile == 1 && GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, litera, 1, 1, &p) && p.length > 0)
      ++niepuste;
  }
  if (niepuste == 0) {
    NumerBledu = 0;
    return true;
  }
  // Zero filled fields is the short form and four the full one. With c and d filled but t and u
  // empty the count is 2, which ends in error 23.
  if (niepuste != 4) return false;
  if (!ProcentZOdpowiedzi('c', grupa->Rabat) || !ProcentZOdpowiedzi('d', grupa->Narzut)) return false;
  if (!FlagaZOdpowiedzi('t', &grupa->FlagaT) || !FlagaZOdpowiedzi('u', &grupa->FlagaU)) {
    UstawienieBledu(BladOdpowiedziKasy);
    return false;
  }
  // Set last, so Pelna is true only when both percents and both flags have been read.
  grupa->Pelna = true;
  NumerBledu = 0;
  return true;
}

// The answer has 20 bytes, with the name at 1 to 19. `nazwa` gets no terminating zero, so callers
// must use the fixed length.
bool OdczytanoGrupeESC(uint8_t n, uint8_t nazwa[DlugoscNazwyGrupy]) {
  if (NumerBledu) return false;
  BajtyDoPoslania[1] = n;
  PoslanieSekwencjiSterujacej(KodOdczytuGrupy, 1, 1, 1 + DlugoscNazwyGrupy);
  if (NumerBledu) return false;
  std::memcpy(nazwa, &BajtyOdebrane[1], DlugoscNazwyGrupy);
  return true;
}

// The device gets exactly 19 name bytes at 2 to 20: a shorter name is padded with spaces, a longer
// one cut.
bool ZapisanoGrupeESC(uint8_t n, std::string_view nazwa) {
  if (NumerBledu) return false;
  BajtyDoPoslania[1] = n;
  for (std::size_t k = 0; k < DlugoscNazwyGrupy; ++k)
    BajtyDoPoslania[2 + k] = k < nazwa.size() ? static_cast<uint8_t>(nazwa[k]) : ' ';
  PoslanieSekwencjiSterujacej(KodZapisuGrupy, 1, 1 + DlugoscNazwyGrupy, 1);
  return NumerBledu == 0;
}

bool SkasowanoGrupeESC(uint8_t n) { return ZapisanoGrupeESC(n, "                   "); }

bool SkasowanoGrupeSTX(std::string_view numer, uint8_t poleWejscia) {
  if (NumerBledu) return false;
  TFraMeString i, j;
  // A string_view need not end in a zero, which c_str() of this copy provides.
  const Napis tekst(numer);
  CStringToFrameString(tekst.c_str(), 'I', &i, poleWejscia);
  CStringToFrameString("", 'J', &j);
  WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "YDW", {&i, &j});
  return NumerBledu == 0;
}
