// RdItemLinesExt: a numbered receipt-line buffer of a TervoSTX register (1 to
// 10), after its name: every record as its type followed by the texts of its
// sub-fields, each field ended by a TAB.
#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/napis.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "link/tervostx.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/wyjscie.h"
#include "services/opsppro.h"

namespace {

constexpr uint8_t BladFormatuPlikuWejsciowego = 11;
constexpr uint8_t BladNiepoprawnaOdpowiedz = 23;
constexpr uint8_t BladPustejNazwyBufora = 244;
constexpr uint32_t NajwyzszyNumerBufora = 10;

constexpr std::size_t NajwiecejTypow = 12;

// The sub-fields written per record type, in this order; the composed one
// is joined from its eight elements.
struct TypRekorduRozszerzonego {
  uint8_t Typy[NajwiecejTypow];
  uint8_t IleTypow;
  const char* PodPola;
  char Zlozone;
};

constexpr TypRekorduRozszerzonego TablicaTypowRekordow[] = {
    {{1, 10, 11, 12, 18, 19, 20, 21, 24, 25, 26, 27}, 12, "BCDEFGHIJKLMNOPQR", 'Q'},
    {{3, 22}, 2, "BCDER", 0},
    {{4, 23}, 2, "BCDEFGHR", 0},
    {{5}, 1, "BCDEFGHI", 0},
    {{6, 8}, 2, "BCDEFGHIJK", 0},
    {{7}, 1, "BCDEFGHIJKLMNOP", 0},
    {{13}, 1, "BCDEFGHI", 'G'},
    {{14, 15}, 2, "BDEF", 0},
    {{16}, 1, "BDEFG", 0},
    {{17}, 1, "BCDEFGHIJ", 0},
    {{28}, 1, "BCDEFG", 0},
    {{29}, 1, "BCFG", 0},
};

// Every other type: the sub-fields present once, in the order of these
// characters.
constexpr char PierwszaLiteraZbierana = 0x21;
constexpr char OstatniaLiteraZbierana = 0x7A;
constexpr char PierwszyElement = 0x20;
constexpr int LiczbaElementow = 8;

const TypRekorduRozszerzonego* TypRekordu(uint32_t typ) {
  for (const auto& t : TablicaTypowRekordow)
    for (uint8_t k = 0; k < t.IleTypow; ++k)
      if (t.Typy[k] == typ) return &t;
  return nullptr;
}

TFraMeString PoleA, PoleL, PoleM, PoleO, PodPole, Element;

// Appends the text of a value and the TAB after it.
void DolaczPole(Napis& linia, const TFraMeString& s) {
  DolaczenieTekstuUrzadzeniaDoLinii(linia, s.Widok());
  linia.Dolacz(ZnakOddzielajacyDane);
}

// The buffer number from the first data line, 1 without one; false with
// error 11 for a line without a valid number.
bool UstalonoNumerBufora(uint32_t* numer) {
  *numer = 1;
  Napis linia, pole;
  uint8_t zlyFormat = 0;
  if (!OdczytanoZPlikuLinieDanych(PlikWejsciowy, linia, &zlyFormat)) {
    // Only the end of the file means "no data line": an input that cannot
    // be read is an error of the input, whose number the line reader may
    // already have set.
    if (NumerBledu) return false;
    if (!OdczytanaLiniaBladOdczytu) return true;
    UstawienieBledu(BladFormatuPlikuWejsciowego);
    return false;
  }
  UstawienieBledu(BladFormatuPlikuWejsciowego);
  if (!NapisZawieraDana(linia, 1, pole)) return false;
  CStringToFrameString(pole.c_str(), 'L', &PoleL, 1);
  if (!FrameStringContainsIntNumberFromSpecifiedRange(&PoleL, 1, NajwyzszyNumerBufora, 0, false)) {
    UstawienieBleduJesliBrak(BladFormatuPlikuWejsciowego);
    return false;
  }
  UstawienieBledu(0);
  *numer = PoleL.value;
  return true;
}

bool Wymieniono() {
  if (SendFrame(TF_RamkaDoPoslania) != 0) return false;
  return !ReceiveAnswerFrame(TF_RamkaDoPoslania, &TF_RamkaOdebrana);
}

// The line of one record; false with error 23 when a listed sub-field or
// element is missing.
bool ZbudowanoLinieRekordu(const TFraMeString& rekord, Napis& linia) {
  UstawienieBledu(BladNiepoprawnaOdpowiedz);
  linia.Wyczysc();
  if (!GetSubfieldFromFieldByDSC(rekord, 'A', 1, 1, &PodPole) || !FrameStringContainsIntNumber(&PodPole, 0, false))
    return false;
  DolaczPole(linia, PodPole);
  const TypRekorduRozszerzonego* t = TypRekordu(PodPole.value);
  if (t == nullptr) {
    for (char c = PierwszaLiteraZbierana; c <= OstatniaLiteraZbierana; ++c) {
      if (c == 'A' || LiczbaCzesciZLitera(rekord, ZnakRS, c) != 1) continue;
      if (GetSubfieldFromFieldByDSC(rekord, c, 1, 1, &PodPole)) DolaczPole(linia, PodPole);
    }
    UstawienieBledu(0);
    return true;
  }
  for (const char* p = t->PodPola; *p; ++p) {
    if (!GetSubfieldFromFieldByDSC(rekord, *p, 1, 1, &PodPole)) return false;
    if (*p != t->Zlozone) {
      DolaczPole(linia, PodPole);
      continue;
    }
    for (int k = 0; k < LiczbaElementow; ++k) {
      if (!GetElementFromSubfieldByDSC(PodPole, static_cast<char>(PierwszyElement + k), 1, 1, &Element)) return false;
      DolaczenieTekstuUrzadzeniaDoLinii(linia, Element.Widok());
    }
    linia.Dolacz(ZnakOddzielajacyDane);
  }
  UstawienieBledu(0);
  return true;
}

}  // namespace

void Praca_RdItemLinesExt() {
  if (NumerBledu) return;
  uint32_t numer = 1;
  if (!UstalonoNumerBufora(&numer)) return;
  const TekstNumeru tekst(numer);

  // The buffer's name: a buffer without one is not there.
  SetFrameHeaderForNextCommandId(&TF_RamkaDoPoslania);
  CStringToFrameString("SNR", 0, &TFS_Rozkaz);
  CStringToFrameString(tekst.c_str(), 'L', &PoleL);
  MergeTFraMeStrings(&TF_RamkaDoPoslania.data_section, 0, ZnakGS, {&TFS_Rozkaz, &PoleL});
  if (!Wymieniono()) return;
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'M', 1, 1, &PoleM)) return;
  if (PoleM.length == 0) {
    UstawienieBledu(BladPustejNazwyBufora);
    return;
  }

  Napis linia;
  for (bool pierwsza = true;; pierwsza = false) {
    SetFrameHeaderForNextCommandId(&TF_RamkaDoPoslania);
    CStringToFrameString("SLR", 0, &TFS_Rozkaz);
    CStringToFrameString(pierwsza ? "1" : "0", 'A', &PoleA);
    CStringToFrameString(tekst.c_str(), 'L', &PoleL);
    MergeTFraMeStrings(&TF_RamkaDoPoslania.data_section, 0, ZnakGS, {&TFS_Rozkaz, &PoleA, &PoleL});
    if (!Wymieniono()) return;
    // One record per answer: none ends the buffer, more than one is no
    // answer to this request.
    const uint32_t rekordow = LiczbaCzesciZLitera(TF_RamkaOdebrana.data_section, ZnakGS, 'O');
    if (rekordow == 0) return;
    if (rekordow != 1) {
      UstawienieBledu(BladNiepoprawnaOdpowiedz);
      return;
    }
    if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'O', 1, 1, &PoleO)) return;
    if (!ZbudowanoLinieRekordu(PoleO, linia)) return;
    // Each record's line reaches the file whole or not at all.
    ZapisPorcji porcja;
    porcja.Rozpocznij();
    if (!ZapisanoLinieWyjscia(linia)) return;
    porcja.Zakoncz();
    if (NumerBledu) return;
  }
}
