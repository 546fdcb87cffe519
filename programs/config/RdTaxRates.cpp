// RdTaxRates: the tax rates.
//
// Tax-rate line: the rates (REZERWA, ZWOLNIONA or the percentage); on
// Hungarian registers each followed by its code text, and from program
// version 5 on the date, the time and the second set of 89h [0Eh].
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/napis.h"
#include "frame/napzbpro.h"
#include "frame/skladnia.h"
#include "frame/xorpro.h"
#include "link/identyf.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "link/typkasy.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"

namespace {

constexpr uint8_t BladOdpowiedzi = 23;
constexpr int32_t BlednaStawka = 3;  // the extended number of a malformed rate text

// Where a register keeps its rates: the sequence, its confirmation count,
// the rates, the length of each rate's code text, the reserve mark of the
// high byte and whether 40h marks an exempt rate.
struct UkladStawek {
  uint8_t Kod;
  uint8_t Potwierdzenie;
  uint8_t Stawek;
  uint8_t DlugoscKodu;
  uint8_t Rezerwa;
  bool Zwolniona;
};
constexpr UkladStawek PolskaIGeneracji{0xD0, 13, 6, 0, 0xFF, false};
constexpr UkladStawek PolskaIIGeneracji{0xD0, 15, 7, 0, 0x80, true};
constexpr UkladStawek Wegierska{0xD0, 26, 5, 3, 0x80, false};
constexpr UkladStawek WegierskaOdWersji5{0xE5, 51, 5, 8, 0x80, false};
constexpr uint8_t ZwolnionaStawka = 0x40;
constexpr int32_t WersjaZDrugimZestawem = 5;

// The second set of a Hungarian register: 89h [0Eh], the date in answer
// bytes 1-6, the time in 7-10, the rates and their code texts after them.
constexpr uint8_t KodTablic = 0x89;
constexpr uint8_t PodtablicaDrugiegoZestawu = 0x0E;
constexpr uint8_t OdpowiedzDrugiegoZestawu = 61;
constexpr uint32_t BajtStawekDrugiegoZestawu = 11;

constexpr char LiteryStawekTervoSTX[] = "ABCDEFG";

// The text of the rate whose high byte is answer byte p.
void DolaczenieStawki(Napis& linia, uint32_t p, const UkladStawek& u) {
  const uint8_t wysoki = BajtyOdebrane[p];
  if (wysoki == u.Rezerwa) {
    linia.Dolacz("REZERWA");
  } else if (u.Zwolniona && wysoki == ZwolnionaStawka) {
    linia.Dolacz("ZWOLNIONA");
  } else {
    const uint8_t bajty[2] = {BajtyOdebrane[p + 1], wysoki};
    linia.Dolacz(NapisZBajtowOpisujacych(bajty, 0, 1, 2));
  }
}

// The rates from answer byte `stawki` on, each followed by its code text
// from byte `kody` on when the register keeps one.
void DolaczenieStawek(Napis& linia, uint32_t stawki, uint32_t kody, const UkladStawek& u) {
  for (uint32_t i = 0; i < u.Stawek; ++i) {
    if (i > 0) linia.Dolacz(ZnakOddzielajacyDane);
    DolaczenieStawki(linia, stawki + 2 * i, u);
    if (u.DlugoscKodu == 0) continue;
    const int od = static_cast<int>(kody + i * u.DlugoscKodu);
    DolaczenieBajtowPoTAB(linia, od, od + u.DlugoscKodu - 1);
  }
}

bool OdczytanoStawkiTervoESC(Napis& linia) {
  const bool wegierska = KasaWegierska();
  const bool drugiZestaw = wegierska && SzczegoloweDaneOTypieUrzadzenia.NumerWersji.Wartosc >= WersjaZDrugimZestawem;
  const UkladStawek& u = !wegierska      ? (KasaIIGeneracji() ? PolskaIIGeneracji : PolskaIGeneracji)
                         : drugiZestaw ? WegierskaOdWersji5
                                       : Wegierska;
  PoslanieSekwencjiSterujacej(u.Kod, u.Potwierdzenie, 0, 0);
  if (NumerBledu) return false;
  DolaczenieStawek(linia, 1, 1 + 2u * u.Stawek, u);
  if (!drugiZestaw) return true;
  BajtyDoPoslania[1] = PodtablicaDrugiegoZestawu;
  PoslanieSekwencjiSterujacej(KodTablic, 1, 1, OdpowiedzDrugiegoZestawu);
  if (NumerBledu) return false;
  char data[64];
  std::snprintf(data, sizeof data, "\t%u%u.%u%u.%u%u\t%u%u:%u%u\t", BajtyOdebrane[1], BajtyOdebrane[2],
                BajtyOdebrane[3], BajtyOdebrane[4], BajtyOdebrane[5], BajtyOdebrane[6], BajtyOdebrane[7],
                BajtyOdebrane[8], BajtyOdebrane[9], BajtyOdebrane[10]);
  linia.Dolacz(data);
  DolaczenieStawek(linia, BajtStawekDrugiegoZestawu, BajtStawekDrugiegoZestawu + 2u * u.Stawek, u);
  return true;
}

// A rate text of "FTR": "?" reserved, "=" exempt, else exactly two
// decimals up to 100.00 (its separator becomes a point).
bool PrzyjetoStawkeTervoSTX(const TFraMeString& s, Napis& linia) {
  const std::string_view t = s.Widok();
  if (t == "?") return linia.Dolacz("REZERWA");
  if (t == "=") return linia.Dolacz("ZWOLNIONA");
  constexpr uint32_t NajwyzszaStawka = 10000;
  Napis liczba(t);
  uint32_t cyfry = 0;
  uint8_t dziesietne = 0;
  if (!PoprawnaLiczbaZmiennoprzecinkowa(liczba, &cyfry, &dziesietne, false) || dziesietne != 2 ||
      cyfry > NajwyzszaStawka || !ZnakJestKropkaLubPrzecinkiem(liczba[liczba.size() - 3]))
    return false;
  liczba.UstawZnak(liczba.size() - 3, '.');
  return linia.Dolacz(liczba.Widok());
}

bool OdczytanoStawkiTervoSTX(Napis& linia) {
  if (!ZadanieTervoSTX("FTR", {})) return false;
  TFraMeString a, s;
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'A', 1, 1, &a)) return false;
  for (const char* litera = LiteryStawekTervoSTX; *litera; ++litera) {
    if (!GetSubfieldFromFieldByDSC(a, *litera, 1, 1, &s)) return false;
    if (litera != LiteryStawekTervoSTX) linia.Dolacz(ZnakOddzielajacyDane);
    UstawienieBledu(BladOdpowiedzi, BlednaStawka);
    if (!PrzyjetoStawkeTervoSTX(s, linia)) return false;
    WyczyszczenieBleduIRozszerzenia();
  }
  return true;
}

}  // namespace

void Praca_RdTaxRates() {
  JedenRekordDoLinii({}, [](Napis& linia) {
    return TypProtokoluTransmisji == ProtokolTervoSTX ? OdczytanoStawkiTervoSTX(linia) : OdczytanoStawkiTervoESC(linia);
  });
}
