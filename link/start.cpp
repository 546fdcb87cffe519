// Start and end of the device side of a run: the glue between the run
// skeleton and the identification, and the device's own wording of a
// TervoSTX error.
//
// The routines the start sequence calls live with their subjects:
// OdczytanoDataTransformation and GetGlobalPricePrecision in
// link/tervostx.cpp, WykrycieProtokoluTransmisji in link/protokol.cpp,
// OdczytanieTypuUrzadzenia and UstalonoNumerUrzadzeniaWSystemie in
// link/identyf.cpp, ZapisanoTypUrzadzeniaDoPlikuBuforujacegoTypyKas in
// link/buftypow.cpp, UrzadzenieZNumeremNieUnikatowym in link/rodzaje.cpp.
#include "link/start.h"

#include <cstdio>
#include <string_view>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/logi.h"
#include "frame/sysstrin.h"
#include "link/identyf.h"
#include "link/rodzaje.h"
#include "link/sysseria.h"
#include "link/tervostx.h"
#include "link/typkasy.h"
#include "reserve/rekordy.h"

namespace {

struct StronaKodowaUrzadzenia {
  const char* Nazwa;
  uint8_t Strona;
};
constexpr StronaKodowaUrzadzenia TablicaStronKodowych[] = {
    {"CP852", StronaKodowaCP852},
    {"CP1250", StronaKodowaCP1250},
    {"MAZOVIA", StronaKodowaMazovia},
};

// The code page the device writes its texts in ("XHR"); CP852 when it does
// not say.
uint8_t StronaKodowaTekstowUrzadzenia() {
  static TFraMe zadanie, odpowiedz;
  TFraMeString w;
  ResetFrameString(&w);
  w.dsc = 'w';
  uint8_t strona = StronaKodowaCP852;
  if (WykonanoZadanieTervoSTX(zadanie, odpowiedz, "XHR", {&w}) && odpowiedz.data_section.length > 0) {
    TFraMeString pole, a;
    if (GetFieldFromSectionByDSC(odpowiedz.data_section, 'w', 1, 1, &pole) &&
        GetSubfieldFromFieldByDSC(pole, 'A', 1, 1, &a))
      for (const auto& s : TablicaStronKodowych)
        if (a.Widok() == s.Nazwa) strona = s.Strona;
  }
  return strona;
}

}  // namespace

const char* NumerUrzadzeniaWSystemie() { return SzczegoloweDaneOTypieUrzadzenia.NumerUrzadzeniaWSystemie.Tekst.c_str(); }

bool IdentyfikacjaZBuforaTypowKas() { return IloscTowarowOdczytanoZPliku != 0; }

void ZerowanieDanychUrzadzenia() {
  ZerowanieTablicyDanychUrzadzeniaWKomputerze();
  ZerowanieSzczegolowychDanychUrzadzenia();
  // The fiscal records read belong to the device of the last operation.
  WyczyszczenieTablicyRekordowZPamieciFiskalnej();
}

void ZakonczenieObslugiUrzadzenia() {
  // Only from what the record holds: the transport is closed by now.
  if (SzczegoloweDaneOTypieUrzadzenia.KodTypu.Znany) OpcjonalnieWlaczonoEmulowanieInnychUrzadzen();
}

bool OdczytanoOpisBleduZUrzadzenia(int32_t kod, Napis& slowa) {
  slowa.Wyczysc();
  if (!ZainicjowanoPortSzeregowy || NumerBledu != 0) return false;
  const uint8_t strona = StronaKodowaTekstowUrzadzenia();
  if (NumerBledu == 101) NumerBledu = 0;
  if (NumerBledu != 0) return false;

  static TFraMe zadanie, odpowiedz;
  char numer[16];
  std::snprintf(numer, sizeof numer, "%d", static_cast<int>(kod));
  TFraMeString t;
  CStringToFrameString(numer, 'T', &t);
  if (!WykonanoZadanieTervoSTX(zadanie, odpowiedz, "YER", {&t})) return false;
  TFraMeString tOdp, u;
  if (!GetFieldFromSectionByDSC(odpowiedz.data_section, 'T', 1, 1, &tOdp) ||
      !FrameStringContainsIntNumber(&tOdp, 0, false) || static_cast<int32_t>(tOdp.value) != kod ||
      tOdp.Widok().find_first_of("+-") != std::string_view::npos)
    return false;
  if (!GetFieldFromSectionByDSC(odpowiedz.data_section, 'U', 1, 1, &u) || u.length == 0) return false;
  Napis tekst(u.Widok());
  PrzekonwertowanoNapisDoZadanejStronyKodowej(tekst, strona, StronaKodowaCP1250, WielkoscLiterMale);
  OczyszczenieTekstuZUrzadzenia(tekst);
  slowa = tekst;
  return true;
}
