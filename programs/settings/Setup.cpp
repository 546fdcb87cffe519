// RdSetupOne, RdSetupTwo, RdSetupThree, WrSetupOne, WrSetupTwo,
// WrSetupThree: the settings sequences XH, YY and YA over TervoSTX.  A
// parameter is a letter and its value with any sub-fields; the readers
// write each parameter the device holds as one line, the device's field as
// it came, and the writers send the lines back unchanged.  Parameter z of
// XH is a table of two elements with sub-fields B-Z, read one sub-field at
// a time.
#include <memory>
#include <string_view>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "link/tervostx.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/settings/ustawieniastx.h"

namespace {

constexpr uint8_t BladFormatu = 11;
constexpr uint8_t BladOdpowiedzi = 23;
constexpr uint32_t ElementyTabeli = 2;

// One request: the read mnemonic and one field (letter and text, sub-field
// separators in it as built here).  True with an answer to look at.
bool Zapytano(const char* mnemonik, char litera, std::string_view tekst) {
  auto pole = std::make_unique<TFraMeString>();
  ResetFrameString(pole.get());
  pole->dsc = litera;
  pole->UstawTekst(tekst);
  pole->present = 1;
  return WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, mnemonik, {pole.get()});
}

// The answer's section with the letter of its first field relabelled where
// the device answers 'A' with 'a' and 'B' with 'A'.
void PoprawionaSekcja(char litera, TFraMeString& s) {
  if (s.length <= 1) return;
  if (litera == 'A' && s.text[1] == 'a') s.text[1] = 'A';
  if (litera == 'B' && s.text[1] == 'A') s.text[1] = 'B';
}

// The field of the letter, exactly once (else 23), into `pole`; `sekcja`
// the relabelled data section.  False: an error, or an absent parameter
// (an empty data section) with `brak` set.
bool Parametr(const char* mnemonik, char litera, std::string_view tekst, TFraMeString& sekcja, TFraMeString& pole,
              bool* brak) {
  *brak = false;
  if (!Zapytano(mnemonik, litera, tekst)) return false;
  // The section from the GS after its result-code field on.
  const std::string_view odebrana = TF_RamkaOdebrana.data_section.Widok();
  const std::size_t gs = odebrana.find(ZnakGS);
  ResetFrameString(&sekcja);
  if (gs != std::string_view::npos) sekcja.UstawTekst(odebrana.substr(gs));
  if (sekcja.length == 0) {
    *brak = true;
    return false;
  }
  PoprawionaSekcja(litera, sekcja);
  UstawienieBledu(BladOdpowiedzi);
  if (!GetFieldFromSectionByDSC(sekcja, litera, 1, 1, &pole)) return false;
  return true;
}

void Linia(const TFraMeString& sekcja) {
  Napis pole, linia;
  FrameDataStringToFileCString(sekcja, pole);
  DolaczenieTekstuUrzadzeniaDoLinii(linia, pole.Widok(), ZeroWTekscie::ZachowujeSzerokosc);
  ZapisanoLinieJakOdebrana(linia);
}

// The table of z: element e and sub-letter s, B to Z, element after
// element; an empty data section ends it.
void Tabela(const char* mnemonik) {
  auto robocze = std::make_unique<TFraMeString[]>(3);
  TFraMeString &sekcja = robocze[0], &pole = robocze[1], &podpole = robocze[2];
  for (uint32_t e = 1; e <= ElementyTabeli && NumerBledu == 0; ++e) {
    for (char s = 'B'; s <= 'Z' && NumerBledu == 0; ++s) {
      const char tekst[] = {'A', static_cast<char>('0' + e), ZnakRS, s};
      bool brak = false;
      if (!Parametr(mnemonik, 'z', std::string_view(tekst, sizeof tekst), sekcja, pole, &brak)) {
        if (brak) return;
        continue;
      }
      if (pole.length == 0) {
        NumerBledu = 0;
        continue;
      }
      uint32_t element = 0;
      if (!LiczbaZPoddanej(pole, 'A', &element)) return;
      if (element != e) {
        UstawienieBledu(BladOdpowiedzi);
        return;
      }
      NumerBledu = 0;
      if (LiczbaCzesciZLitera(pole, ZnakRS, s) != 1) continue;
      GetSubfieldFromFieldByDSC(pole, s, 1, 1, &podpole);
      NumerBledu = 0;
      if (podpole.length > 0) Linia(sekcja);
    }
  }
}

void Odczyt(const char* mnemonik) {
  const bool tabela = std::string_view(mnemonik) == "XHR";
  auto robocze = std::make_unique<TFraMeString[]>(2);
  TFraMeString &sekcja = robocze[0], &pole = robocze[1];
  for (const std::string_view litery : {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}) {
    for (char l : litery) {
      if (NumerBledu) return;
      if (tabela && l == 'z') {
        Tabela(mnemonik);
        continue;
      }
      bool brak = false;
      if (!Parametr(mnemonik, l, {}, sekcja, pole, &brak)) {
        if (brak) continue;
        return;
      }
      NumerBledu = 0;
      Linia(sekcja);
    }
  }
}

// The line is the device's field: it goes out as read, its own sub-field
// and element separators with it; the bytes that would break the frame
// (STX, ETX, FS) are refused naming the input field that holds them.
void Zapis(const char* mnemonik) {
  PetlaPoLiniach({}, [mnemonik](const Wiersz& w) {
    const std::string_view linia = w.Linia.Widok();
    const std::size_t zly = linia.find_first_of(std::string_view("\x02\x03\x1C", 3));
    if (zly != std::string_view::npos) {
      uint32_t k = 1;
      for (std::size_t i = 0; i < zly; ++i) k += linia[i] == '\t';
      Napis p;
      NapisZawieraDana(linia, k, p);
      UstawienieBledu(BladFormatu);
      return;
    }
    auto pole = std::make_unique<TFraMeString>();
    ResetFrameString(pole.get());
    pole->UstawTekst(linia);
    pole->present = 1;
    WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, mnemonik, {pole.get()});
  });
}

}  // namespace

void Praca_RdSetupOne() { Odczyt("XHR"); }
void Praca_RdSetupTwo() { Odczyt("YYR"); }
void Praca_RdSetupThree() { Odczyt("YAR"); }
void Praca_WrSetupOne() { Zapis("XHW"); }
void Praca_WrSetupTwo() { Zapis("YYW"); }
void Praca_WrSetupThree() { Zapis("YAW"); }
