/*
 * Settles the transmission protocol from files alone. The register's line is looked up in the
 * standard configuration file, a key is derived from its association, and the protocol file is
 * searched for that key. A forced protocol bypasses all this, and when a step finds nothing,
 * TypProtokoluTransmisji keeps its value. The register number and the protocol from the
 * configuration line must therefore be set beforehand.
 */
#include "link/pamiecprot.h"

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "link/parametr.h"

namespace {

// A register number without leading "0", space and TAB characters.
std::string_view BezWiodacych(std::string_view t) {
  while (!t.empty() && (t.front() == '0' || t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  return t;
}

// The malformed-line flag is dropped, so a bad line ends the reading just as the end of the file
// does.
bool LiniaDanych(int plik, Napis& linia) {
  uint8_t zly = 0;
  return OdczytanoZPlikuLinieDanych(plik, linia, &zly);
}

}  // namespace

bool KluczRejestruWPlikuProtokolu(const Napis& linia, Napis& klucz) {
  klucz.Wyczysc();
  Napis skojarzenie;
  if (!NapisZawieraDana(linia, 2, skojarzenie)) return false;
  auto p = skojarzenie.Widok().find("MUX");
  if (p == std::string_view::npos || p + 3 >= skojarzenie.size()) return false;
  const char rodzaj = skojarzenie[p + 3];
  if (rodzaj == '0' || rodzaj == '4') {
    klucz = skojarzenie.Widok().substr(0, 4);
    return !klucz.empty();
  }
  if (rodzaj != '5') return false;
  Napis pole;
  for (uint32_t k = 3; k <= 7; ++k) {
    if (!NapisZawieraDana(linia, k, pole)) continue;
    auto q = pole.Widok().find(":3001:");
    if (q == std::string_view::npos) continue;
    // An empty key still returns true; the caller has to test for it separately. The length test
    // also keeps substr(15) within the field.
    if (pole.size() < 16 || q == 15) return true;  // an empty key
    std::string_view reszta = pole.Widok().substr(15);
    klucz = reszta.substr(0, reszta.find(':'));
    return true;
  }
  return false;
}

int32_t ProtokolNarzuconyNarzedziom = -1;

void UstalenieProtokoluZPlikuProtokolu() {
  if (ProtokolNarzuconyNarzedziom >= 0) {
    TypProtokoluTransmisji = ProtokolNarzuconyNarzedziom;
    return;
  }
  // The search can only change the protocol to STX, so with STX already set there is nothing to
  // look for.
  if (TypProtokoluTransmisji == ProtokolTervoSTX || PelnaNazwaPlikuZProtokolemTransmisji.empty()) return;
  int konfig = Moje_fopen(PelnaNazwaStandardowegoPlikuKonfiguracji.empty() ? "KONFIG.TXT"
                                                                            : PelnaNazwaStandardowegoPlikuKonfiguracji.c_str(),
                          TrybOdczyt);
  if (konfig == -1) return;
  Napis linia, numer, klucz;
  bool znaleziono = false;
  while (LiniaDanych(konfig, linia)) {
    if (!NapisZawieraDanaLubPustyString(linia, 1, numer)) continue;
    if (BezWiodacych(numer) == BezWiodacych(NumerKasyZPlikuWejsciowego)) {
      znaleziono = true;
      break;
    }
  }
  Moje_fclose(konfig);
  if (!znaleziono || !KluczRejestruWPlikuProtokolu(linia, klucz) || klucz.empty()) return;
  int prot = Moje_fopen(PelnaNazwaPlikuZProtokolemTransmisji.c_str(), TrybOdczyt);
  if (prot == -1) return;
  Napis pole;
  while (LiniaDanych(prot, linia) && !linia.empty()) {
    if (!NapisZawieraDanaLubPustyString(linia, 1, pole) || pole.Widok() != klucz.Widok()) continue;
    NapisZawieraDanaLubPustyString(linia, 2, pole);
    if (pole.Widok() == "STX") {
      TypProtokoluTransmisji = ProtokolTervoSTX;
      break;
    }
    // MUX confirms the protocol already set and stops the search, while another word under the
    // same key lets it go on to later lines.
    if (pole.Widok() == "MUX") break;
  }
  Moje_fclose(prot);
}
