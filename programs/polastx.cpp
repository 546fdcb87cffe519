// The TervoSTX field codec of the programs.
#include "programs/polastx.h"

#include <charconv>

#include "frame/bledy.h"
#include "frame/napis.h"

namespace {

// Turns numbers and texts into TervoSTX field values and reads numbers back from answers. Outgoing
// values all pass through CStringToFrameString, which takes the input field number along. Incoming
// ones are looked up by letter, then LiczbaZCzesci parses them and applies the upper limit.
constexpr uint8_t BladOdpowiedzi = 23;

// A value found exactly once and read as a number 0..najwyzsza.
bool LiczbaZCzesci(bool znaleziono, TFraMeString& p, uint32_t* wynik, uint32_t najwyzsza) {
  if (!znaleziono) return false;
  uint32_t v = 0;
  if (!LiczbaBezZnaku(p.Widok(), &v) || v > najwyzsza) {
    UstawienieBledu(BladOdpowiedzi);
    return false;
  }
  *wynik = v;
  return true;
}

}  // namespace

TekstNumeru::TekstNumeru(uint32_t v) {
  // One byte is held back for the NUL; the largest value, 4294967295, has 10 digits, so the 11
  // offered always suffice.
  const auto w = std::to_chars(tekst_, tekst_ + sizeof tekst_ - 1, v);
  dlugosc_ = static_cast<uint8_t>(w.ptr - tekst_);
  *w.ptr = '\0';
}

void WartoscPola(const Poddana& p, TFraMeString* cel) {
  // A string_view need not end in NUL, so the text is copied before c_str() is taken.
  const Napis t(p.Tekst);
  CStringToFrameString(t.c_str(), p.Litera, cel, p.PoleWejscia);
}

void NumerDoPola(uint32_t v, char litera, TFraMeString* cel, uint8_t poleWejscia) {
  CStringToFrameString(TekstNumeru(v).c_str(), litera, cel, poleWejscia);
}

void PoleZPoddanych(char litera, std::span<const Poddana> poddane, TFraMeString* cel) {
  ResetFrameString(cel);
  TFraMeString czesc;
  for (const Poddana& p : poddane) {
    WartoscPola(p, &czesc);
    ConcatTFraMeStrings(cel, ZnakRS, {&czesc});
  }
  // Set after the joining, so the field counts as present even when `poddane` is empty.
  cel->dsc = litera;
  cel->present = 1;
}

bool WykonanoZadanieZPolem(const char* mnemonik, const Poddana& pole) {
  TFraMeString p;
  WartoscPola(pole, &p);
  // WartoscPola returns nothing, so a refused text shows only in NumerBledu; an error already
  // pending also stops the request here.
  if (NumerBledu) return false;
  return WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, mnemonik, {&p});
}

bool LiczbaZPola(const TFraMeString& sekcja, char litera, uint32_t* wynik, uint32_t najwyzsza) {
  TFraMeString p;
  const bool jest = GetFieldFromSectionByDSC(sekcja, litera, 1, 1, &p);
  return LiczbaZCzesci(jest, p, wynik, najwyzsza);
}

bool LiczbaZPoddanej(const TFraMeString& pole, char litera, uint32_t* wynik, uint32_t najwyzsza) {
  TFraMeString p;
  const bool jest = GetSubfieldFromFieldByDSC(pole, litera, 1, 1, &p);
  return LiczbaZCzesci(jest, p, wynik, najwyzsza);
}

bool LiczbaZOdpowiedzi(char litera, uint32_t* wynik, uint32_t najwyzsza) {
  return LiczbaZPola(TF_RamkaOdebrana.data_section, litera, wynik, najwyzsza);
}
