// The drivers of the programs.
#include "programs/petle.h"
#include "programs/wyjscie.h"

#include <string>
#include <string_view>
#include <unordered_set>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/raport.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "link/parametr.h"
#include "link/sysseria.h"
#include "services/towary.h"

namespace {

// Runs a program's step over lines, counter values, device numbers, pages or chained keys and
// decides after each step whether to go on. Steps report failure through the global error number,
// which OsadBledu matches against the caller's rules and clears when a rule absorbs it. Each walk
// therefore has to read or save the error before that judgement. A walk that ends with the error
// number at 0 has succeeded; otherwise the error left standing is the result.
constexpr uint8_t BladZlegoFormatu = 11;
constexpr uint8_t BladBrakuDanych = 10;
constexpr uint8_t BladOdpowiedzi = 23;
constexpr uint8_t BladOdrzuconegoNumeru = 105;
constexpr uint8_t BladBrakuTowaru = 202;

// Compares the rule with the global error state, so it must run before anything clears it. All the
// conditions have to hold; the extended number and the text count only where the rule gives them.
bool RegulaPasuje(const Odmowa& r, uint32_t numer) {
  if (numer < r.Od || numer > r.Do) return false;
  if (r.Blad == KazdaOdmowa ? !OdmowaUrzadzenia(NumerBledu) : r.Blad != NumerBledu) return false;
  if (r.Rozszerzony != DowolnyRozszerzony && r.Rozszerzony != NumerBleduRozszerzonego) return false;
  return r.Tekst == nullptr || DodatkowyNapisDlaBleduRozszerzonego.Widok() == std::string_view(r.Tekst);
}

// Leaves the number untouched for a text field, so the caller presets it to 0. A missing field
// fails before its kind is looked at.
bool PoleTypowane(std::string_view linia, uint32_t k, Pole rodzaj, uint32_t* liczba) {
  Napis pole;
  if (!NapisZawieraDana(linia, k, pole)) return false;
  switch (rodzaj) {
    case Pole::NrPLU: return PoprawnaLiczbaTypuNrPLU(pole.Widok(), liczba);
    case Pole::Byte: {
      uint8_t b = 0;
      if (!PoprawnaLiczbaTypuByte(pole.Widok(), &b)) return false;
      *liczba = b;
      return true;
    }
    case Pole::Word: return PoprawnaLiczbaTypuWord(pole.Widok(), liczba);
    case Pole::Long: return PoprawnaLiczbaTypuLong(pole.Widok(), liczba);
    case Pole::Tekst: return true;
  }
  return false;
}

// Reads the occupied range; false when the walk is over before it starts
// (an error, or the device is empty by the start's rule).
bool UstalonoPoczatek(Poczatek start, uint32_t* najnizszy, uint32_t* najwyzszy) {
  if (!OdczytanoNajnizszyINajwyzszyZajetyNrPLU(najnizszy, najwyzszy)) return false;
  // The bounded walk takes a lowest number of 0 as a real start as long as the highest is not 0;
  // the unbounded one reads a lowest of 0 as an empty device.
  return start == Poczatek::ZakresZajetych ? *najwyzszy != 0 : *najnizszy != 0;
}

// A refusal kept before the rules clear it.
struct ZapamietanaOdmowa {
  uint8_t Blad = 0;
  int32_t Rozszerzony = 0;
  Napis Tekst;
  void Zapamietaj() {
    Blad = NumerBledu;
    Rozszerzony = NumerBleduRozszerzonego;
    Tekst = DodatkowyNapisDlaBleduRozszerzonego;
  }
  void Przywroc() const {
    UstawienieBledu(Blad, Rozszerzony);
    DodatkowyNapisDlaBleduRozszerzonego = Tekst;
  }
};

// Under TervoSTX, after the refusal of `odmowiony`: the number the walk goes
// on from into *dalej (0: the walk is over); false when the run ends with
// the error set.  `ostatni`: the record last handled, null before the first.
bool UstalonoDalszyNumer(const OpisKolejnych& opis, const uint32_t* ostatni, uint32_t odmowiony,
                         const ZapamietanaOdmowa& odmowa, uint32_t* dalej) {
  // With 7 refused, an answer of 9 goes on from 9, 0 ends the walk, 7 again brings the saved
  // refusal back, and 6 is error 23. Accepting 7 or 6 could keep the walk going round the same
  // numbers.
  uint32_t n = 0;
  if (ostatni != nullptr && opis.Ponownie) {
    opis.Ponownie(*ostatni, &n);
  } else {
    uint32_t najnizszy = 0, najwyzszy = 0;
    if (UstalonoPoczatek(opis.Start, &najnizszy, &najwyzszy)) n = najnizszy;
  }
  if (NumerBledu) return false;
  if (n == odmowiony) {
    odmowa.Przywroc();
    return false;
  }
  if (n != 0 && n < odmowiony) {
    UstawienieBledu(BladOdpowiedzi);
    return false;
  }
  *dalej = n;
  return true;
}

}  // namespace

const Odmowa KoniecPrzy105[1] = {{BladOdrzuconegoNumeru, Skutek::Koniec}};
const Odmowa BrakTowaruPomijanyKoniecPrzy105[2] = {{BladBrakuTowaru, Skutek::Pominiecie},
                                                   {BladOdrzuconegoNumeru, Skutek::Koniec}};

bool OdmowaUrzadzenia(uint8_t blad) {
  return blad != 0 && !BladTransportu(blad) && blad != BladBrakuDanych && blad != BladZlegoFormatu && blad != 17;
}

// The first matching rule decides, so a rule for one error or range must stand before a general
// one that also covers it. An error without a matching rule is left set.
Osad OsadBledu(Odmowy odmowy, uint32_t numer) {
  if (NumerBledu == 0) return Osad::BrakBledu;
  for (const Odmowa& r : odmowy) {
    if (!RegulaPasuje(r, numer)) continue;
    switch (r.Co) {
      case Skutek::Pominiecie: WyczyszczenieBleduIRozszerzenia(); return Osad::Dalej;
      case Skutek::Koniec: WyczyszczenieBleduIRozszerzenia(); return Osad::KoniecListy;
      case Skutek::Zamiana:
        // Cleared first, so that the new error does not carry the extended number and text of the
        // old one.
        WyczyszczenieBleduIRozszerzenia();
        UstawienieBledu(r.Na);
        return Osad::KoniecPracy;
    }
  }
  return Osad::KoniecPracy;
}

bool Wiersz::PoleTekstowe(uint32_t k, Napis& cel) const { return NapisZawieraDana(Linia.Widok(), k, cel); }

void PetlaPoLiniach(const OpisPetli& opis, const KrokWiersza& krok) {
  if (NumerBledu) return;
  Wiersz w;
  if (opis.ZakresNajpierw) {
    if (!OdczytanoNajnizszyINajwyzszyZajetyNrPLU(&w.Najnizszy, &w.Najwyzszy)) return;
    if (w.Najwyzszy == 0) return;
  }
  FormatPlikuZTowarami = 0;
  uint32_t numerLinii = 0;
  uint8_t zlyFormat = 0;
  // The first refusal passed over, when it is to come back at the end.
  struct {
    uint8_t Blad = 0;
    int32_t Rozszerzony = 0;
    Napis Tekst;
    TypDaneLiniiDoRaportu Linia;
  } odmowa;
  while (NumerBledu == 0 && (opis.Najwiecej == 0 || numerLinii < opis.Najwiecej) &&
         OdczytanoZPlikuLinieDanych(PlikWejsciowy, w.Linia, &zlyFormat)) {
    ++numerLinii;
    // Stands while the fields are checked, so a failed check can return at once with 11 already
    // set.
    UstawienieBledu(BladZlegoFormatu);
    bool dobra = true;
    for (std::size_t i = 0; dobra && i < opis.Pola.size(); ++i) {
      const auto k = static_cast<uint32_t>(i + 1);
      uint32_t liczba = 0;
      dobra = PoleTypowane(w.Linia.Widok(), k, opis.Pola[i], &liczba);
      // Field k is kept at index k, and index 0 stays unused. A field past the eighth is still
      // checked, but its number is dropped.
      if (k <= NajwiecejPolWiersza) w.Liczby[k] = liczba;
    }
    if (dobra && opis.Sprawdzenie != nullptr && !opis.Sprawdzenie(w)) {
      // Set again because the further check may have changed the error while it ran.
      UstawienieBledu(BladZlegoFormatu);
      dobra = false;
    }
    const bool kazdaLinia = opis.Porazka == PorazkaLinii::KazdaLiniaPierwszaPorazkaNaKoniec;
    if (!dobra && (!kazdaLinia || opis.TylkoPierwsza)) return;
    if (dobra) {
      // The step's error is judged afterwards, so the 11 set for the checks must not reach it.
      NumerBledu = 0;
      krok(w);
      // A text of the line the frame builder refused: nothing of it sent.
      if (kazdaLinia && NumerBledu == BladZlegoFormatu) dobra = false;
    }
    if (opis.Porazka != PorazkaLinii::KonczyPrace && NumerBledu != 0 && odmowa.Blad == 0) {
      odmowa.Blad = NumerBledu;
      odmowa.Rozszerzony = NumerBleduRozszerzonego;
      odmowa.Tekst = DodatkowyNapisDlaBleduRozszerzonego;
      KopiowanieStrukturyTypDaneLiniiDoRaportu(odmowa.Linia, DaneKompletneDoRaportu.Wejscie);
    }
    if (!dobra) {
      // The loop condition demands error 0, so without this the next line would not be read.
      WyczyszczenieBleduIRozszerzenia();
      continue;
    }
    const Osad o = OsadBledu(opis.Reguly, numerLinii);
    if (o == Osad::KoniecListy) return;
    if (o == Osad::KoniecPracy) return;
    if (opis.TylkoPierwsza) return;
  }
  if (NumerBledu) return;
  if (numerLinii == 0 && opis.BladBezPierwszejLinii != 0) {
    UstawienieBledu(opis.BladBezPierwszejLinii);
    return;
  }
  // A malformed input outranks the rest, then an input without data lines, and only then the
  // remembered failure.
  if (zlyFormat) UstawienieBledu(BladZlegoFormatu);
  else if (numerLinii == 0) UstawienieBledu(BladBrakuDanych);
  else if (odmowa.Blad != 0) {
    UstawienieBledu(odmowa.Blad);
    NumerBleduRozszerzonego = odmowa.Rozszerzony;
    DodatkowyNapisDlaBleduRozszerzonego = odmowa.Tekst;
    KopiowanieStrukturyTypDaneLiniiDoRaportu(DaneKompletneDoRaportu.Wejscie, odmowa.Linia);
  }
}

void PrzejsciePoLiczniku(const OpisLicznika& opis, const KrokLicznika& krok) {
  if (NumerBledu || opis.Pierwszy > opis.Ostatni) return;
  for (uint32_t n = opis.Pierwszy;; ++n) {
    const bool dalej = krok(n);
    const Osad o = OsadBledu(opis.Reguly, n);
    if (o == Osad::KoniecListy || o == Osad::KoniecPracy) return;
    // The step's false counts only when it left no error; after a passed-over refusal the walk
    // goes on whatever the step returned.
    if (o == Osad::BrakBledu && !dalej) return;
    // Tested after the step and before the increment, so a last number of 4294967295 ends the walk
    // instead of wrapping to 0. With first and last both 255 the step runs once.
    if (n >= opis.Ostatni) return;
  }
}

void PrzejsciePoKolejnychOd(uint32_t najnizszy, uint32_t najwyzszy, bool ograniczony, const OpisKolejnych& opis,
                            const KrokKolejnego& krok) {
  if (NumerBledu) return;
  const bool numeryUrzadzenia = TypProtokoluTransmisji == ProtokolTervoSTX;
  uint32_t biezacy = najnizszy, ostatni = 0;
  bool obsluzony = false;
  ZapamietanaOdmowa odmowa;
  // In a bounded walk a next number above the highest ends the loop with success, without a step
  // for it.
  while (!ograniczony || biezacy <= najwyzszy) {
    uint32_t nastepny = 0;
    krok(biezacy, &nastepny);
    // Saved before the rules clear it, because the device may name the refused number again and
    // the refusal must then be restored.
    if (NumerBledu && numeryUrzadzenia) odmowa.Zapamietaj();
    switch (OsadBledu(opis.Reguly, biezacy)) {
      case Osad::BrakBledu:
        if (nastepny == 0) return;
        // Numbers must strictly rise: after 12, an answer of 12 or 3 is error 23, so a device
        // cannot hold the walk in a circle.
        if (nastepny <= biezacy) {
          UstawienieBledu(BladOdpowiedzi);
          return;
        }
        ostatni = biezacy;
        // A separate flag, since the initial 0 in the last number cannot be told from a handled
        // number 0.
        obsluzony = true;
        biezacy = nastepny;
        break;
      case Osad::Dalej:
        if (numeryUrzadzenia) {
          // Both outcomes return; the error, set or not, tells a failed run from a finished walk.
          if (!UstalonoDalszyNumer(opis, obsluzony ? &ostatni : nullptr, biezacy, odmowa, &nastepny) ||
              nastepny == 0)
            return;
          biezacy = nastepny;
          break;
        }
        if (biezacy == UINT32_MAX) return;
        ++biezacy;
        break;
      case Osad::KoniecListy:
      case Osad::KoniecPracy: return;
    }
  }
}

void PrzejsciePoKolejnych(const OpisKolejnych& opis, const KrokKolejnego& krok, ZakresNumerow* zakres) {
  if (NumerBledu) return;
  ZakresNumerow z;
  if (!UstalonoPoczatek(opis.Start, &z.Najnizszy, &z.Najwyzszy)) return;
  // Handed over before the first step, so the step can already read the range.
  if (zakres != nullptr) *zakres = z;
  PrzejsciePoKolejnychOd(z.Najnizszy, z.Najwyzszy, opis.Start == Poczatek::ZakresZajetych, opis, krok);
}

void PrzejsciePoStronach(const OpisStron& opis, const KrokStrony& krok) {
  if (NumerBledu) return;
  for (uint32_t strona = 0;; ++strona) {
    const bool wpisy = krok(strona);
    const Osad o = OsadBledu(opis.Reguly, strona);
    if (o == Osad::KoniecListy || o == Osad::KoniecPracy) return;
    // With the option set, an empty page 0 is still followed by page 1, but an empty page 1 ends
    // the walk. A refusal passed over counts as a reason to go on.
    const bool dalej = o == Osad::Dalej || wpisy || (strona == 0 && opis.NastepnaPoPierwszej);
    if (!dalej || strona >= opis.Ostatnia) return;
  }
}

void JedenRekordDoLinii(const OpisRekordu& opis, const KrokRekordu& krok) {
  if (NumerBledu) return;
  Napis linia;
  const bool jest = krok(linia);
  // A refusal the rules cleared also stops here, so no line is written for a record that was not
  // read.
  if (OsadBledu(opis.Reguly, 1) != Osad::BrakBledu || !jest) return;
  ZapisanoLinieWyjscia(linia);
}

void PierwszaLiniaDoZapisu(const OpisPetli& opis, const KrokWiersza& krok) {
  // A copy, so the caller's description keeps its own setting.
  OpisPetli pierwsza = opis;
  pierwsza.TylkoPierwsza = true;
  PetlaPoLiniach(pierwsza, krok);
}

void PrzejsciePoLancuchu(const OpisLancucha& opis, const KrokLancucha& krok) {
  if (NumerBledu) return;
  std::unordered_set<std::string> otrzymane;
  Napis poprzedni, klucz;
  for (uint32_t numer = 1;; ++numer) {
    // Emptied each time, so a step that sets no key cannot pass off the previous one as its
    // answer.
    klucz.Wyczysc();
    const bool jest = krok(poprzedni, klucz);
    if (OsadBledu(opis.Reguly, numer) != Osad::BrakBledu || !jest) return;
    // Keys A, B, A give error 23 at the third request. The step has by then already handled the
    // repeated entry, as its key is known only afterwards.
    if (!otrzymane.emplace(klucz.Widok()).second) {
      UstawienieBledu(BladOdpowiedzi);
      return;
    }
    if (opis.Najwiecej != 0 && numer >= opis.Najwiecej) return;
    poprzedni = klucz;
  }
}
