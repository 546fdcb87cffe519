// The barcode programs' own helpers.
#include "programs/goods/kodykreskowe.h"
#include "programs/wyjscie.h"

#include <cstdio>

#include "frame/bledy.h"
#include "frame/logi.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/identyf.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/bajtyesc.h"
#include "programs/stx.h"

namespace {

// Converts barcodes between file text, eight-byte numbers and the bytes of a TervoESC sequence. On
// the way out, a code is padded or written to a line, flagged when its spelling would be lost. On
// the way in, UstalonoKodZWiersza yields both number and text, and KodDoWyslania places the
// number's bytes in the shared BajtyDoPoslania. The text flag ties both directions together, so
// its value must stay the same in writer and reader.
constexpr std::size_t KrotkiKod = 13;
constexpr std::size_t DlugiKod = 18;
constexpr char FlagaTekstu[] = "1";


}  // namespace

int FormatowanieNapisuKodKreskowyDoPliku(Napis& tekst, bool dlugaForma) {
  Napis kopia = tekst;
  UsuniecieSpacjiNaPoczatkuIKoncuNapisu(kopia);
  LiczbaOsmiobajtowa liczba{};
  if (!PoprawnaLiczbaOsmiobajtowa(kopia.Widok(), liczba)) return static_cast<int>(tekst.size());
  // The generation's query may fail; the text then stays and so does the error.
  const uint8_t blad = NumerBledu;
  if (!UstalonoGeneracje()) {
    if (blad == 0) NumerBledu = 0;
    return static_cast<int>(tekst.size());
  }
  const std::size_t szerokosc = dlugaForma && KasaIIGeneracji() ? DlugiKod : KrotkiKod;
  Napis wynik;
  // Padding counts the trimmed text, not the number, so inner spaces take up width; "123" gets ten
  // zeros in the short form.
  for (std::size_t n = kopia.size(); n < szerokosc; ++n) wynik.Dolacz('0');
  wynik.Dolacz(kopia.Widok());
  tekst = wynik;
  return static_cast<int>(tekst.size());
}

namespace {

// The decimal form the barcode writers send for a field without the text
// flag; false when the field is no barcode number.
bool DziesietnaPostacKodu(std::string_view pole, LiczbaOsmiobajtowa& liczba, Napis& tekst) {
  if (!PoprawnaLiczbaOsmiobajtowa(pole, liczba)) return false;
  KonwersjaLiczbyOsmiobajtowejNaString(liczba, tekst);
  return true;
}

bool ZapisanoLinieKodu(uint32_t plu, std::string_view kod, bool flagaTekstu) {
  Napis linia;
  char b[16];
  std::snprintf(b, sizeof b, "%05u\t", plu);
  linia.Dolacz(b);
  linia.Dolacz(kod);
  if (flagaTekstu) {
    linia.Dolacz('\t');
    linia.Dolacz(FlagaTekstu);
  }
  // Must stay alive until the line is written, since it holds the TervoSTX number conversion off
  // for that call.
  const BezKonwersjiLiniiSTX tekstyKodow;
  return ZapisanoLinieWyjscia(linia);
}

}  // namespace

bool ZapisanoLinieKodu(uint32_t plu, std::string_view kod) { return ZapisanoLinieKodu(plu, kod, false); }

// For example, "00123" converts to "123", differs from the input and gets the flag; "123" goes
// without it.
bool ZapisanoLinieKoduTekstowego(uint32_t plu, std::string_view kod) {
  LiczbaOsmiobajtowa liczba{};
  Napis dziesietna;
  const bool jakWysylany = DziesietnaPostacKodu(kod, liczba, dziesietna) && dziesietna.Widok() == kod;
  return ZapisanoLinieKodu(plu, kod, !jakWysylany);
}

bool UstalonoKodZWiersza(const Wiersz& w, uint32_t pole, KodZWiersza& kod) {
  Napis flaga, pole2;
  const bool jakNapisano = ProtokolemTervoSTX() && w.PoleTekstowe(pole + 1, flaga) && flaga.Widok() == FlagaTekstu;
  // The barcode field last, so that a refusal names it.
  if (!w.PoleTekstowe(pole, pole2) || !DziesietnaPostacKodu(pole2.Widok(), kod.Liczba, kod.Tekst)) return false;
  // Only the text is replaced: a flagged field must still have passed as a number, and Liczba
  // keeps that value.
  if (jakNapisano) kod.Tekst = pole2;
  // The length is that of the text to be sent, so eleven zeros before "123" make 14 characters
  // with the flag but 3 without it.
  if (kod.Tekst.size() <= KrotkiKod) return true;
  return kod.Tekst.size() <= DlugiKod && KasaIIGeneracji();
}

// Higher bytes are dropped silently, so n must cover the number and not exceed 8. Six bytes hold
// any 13-digit code, as 9999999999999 is below 2^48.
void KodDoWyslania(const LiczbaOsmiobajtowa& kod, uint8_t od, uint8_t n) {
  for (uint8_t i = 0; i < n; ++i) BajtyDoPoslania[od + i] = kod[i];
}
