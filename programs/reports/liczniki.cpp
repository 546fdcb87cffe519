// Fiscal-memory records, hourly reports and device counters.
#include "programs/reports/liczby.h"
#include "programs/reports/liczniki.h"

#include <cstdint>
#include <cstdio>
#include <iterator>

#include "frame/bledy.h"
#include "frame/konwers.h"
#include "frame/linie.h"
#include "frame/napis.h"
#include "frame/napzbpro.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/petle.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"
#include "services/article.h"
#include "services/rekorpro.h"

namespace {

constexpr uint8_t BladNiekompletnychDanych = 10;
constexpr uint8_t BladFormatuWejscia = 11;
constexpr uint8_t BladNiepoprawnaOdpowiedz = 23;


// The counters: the TervoESC code (3 confirmation bytes, the number in the
// two bytes after the ACK) and the TervoSTX request and field.
struct Licznik {
  uint8_t Kod;
  const char* Rozkaz;
  char Pole;
};
// The row order is the numbering of the Licznik constants in the header, since callers index the
// table with `rodzaj`. Under TervoSTX only rows 0 to 2 are asked through their request and field;
// the two goods counters get their numbers from the goods information instead.
constexpr Licznik TablicaLicznikow[] = {
    {0x66, "SER", 'J'}, {0xCA, "RNR", 'A'}, {0xE4, "RLR", 'B'}, {0x91, "AIR", 'U'}, {0x79, "AIR", 'R'},
};
// Ties the table length to the highest index, so the one range check on `rodzaj` covers every row.
// It does not notice rows in the wrong order.
static_assert(std::size(TablicaLicznikow) == LicznikWolnychTowarow + 1);
constexpr uint8_t PotwierdzenieLicznika = 3;

// The hourly report: date code (7 confirmation bytes) and page code (one
// data byte, 55 answer bytes) of the archived and the current report.
struct RaportGodzinowy {
  uint8_t KodDaty, KodStrony;
};
constexpr RaportGodzinowy TablicaRaportowGodzinowych[] = {{0xE0, 0xE1}, {0xE2, 0xE3}};
constexpr uint8_t PotwierdzenieDaty = 7;
constexpr uint8_t OdpowiedzStrony = 55;
constexpr uint8_t StronRaportuGodzinowego = 4;
constexpr uint8_t GodzinNaStronie = 6;
// Six records of 9 bytes after byte 0 make up the 55 bytes of a page answer.
constexpr uint32_t BajtowGodziny = 9;

// Shared by all counter reads: each successful one overwrites it, so a caller takes the value or
// the text before asking again.
TFraMeString PoleLicznika;

// The value of the counter's field in the last answer; false with 23 when
// it is missing, repeated or not a number.  A record count is never
// negative.
bool PoleLicznikaTervoSTX(const Licznik& l) {
  if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, l.Rozkaz, {})) return false;
  // Error 23 is set ahead of the checks, so a failed one can simply return; it is cleared only
  // once the field has passed.
  UstawienieBledu(BladNiepoprawnaOdpowiedz);
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, l.Pole, 1, 1, &PoleLicznika) ||
      !FrameStringContainsIntNumber(&PoleLicznika, 0, false))
    return false;
  WyczyszczenieBleduIRozszerzenia();
  return true;
}

// The two bytes after the ACK of a counter sequence.
bool LicznikTervoESC(uint8_t kod, uint32_t* wartosc) {
  // Byte 0 is the ACK and the number follows lowest byte first: 0x34, 0x12 give 52 + 256 * 18 =
  // 4660. The highest possible count is 65535.
  PoslanieSekwencjiSterujacej(kod, PotwierdzenieLicznika, 0, 0);
  if (NumerBledu) return false;
  *wartosc = BajtyOdebrane[1] + 256u * BajtyOdebrane[2];
  return true;
}

}  // namespace

void OdczytWszystkichRekordowFiskalnych() {
  if (NumerBledu) return;
  uint32_t n = 0, pierwszy = 0;
  if (ProtokolemTervoSTX()) {
    if (!PoleLicznikaTervoSTX(TablicaLicznikow[LicznikRekordow])) return;
    n = PoleLicznika.value;
    // The device counts from record 1.
    pierwszy = 1;
    // The record reader asks for records by a signed 32-bit number.
    if (n > static_cast<uint32_t>(INT32_MAX) + 1u) return UstawienieBledu(BladNiepoprawnaOdpowiedz);
  } else {
    if (!LicznikTervoESC(TablicaLicznikow[LicznikRekordow].Kod, &n)) return;
  }
  // `n` itself is not read: a count of 5 gives records 1 to 4 under TervoSTX and 0 to 4 under
  // TervoESC. The first error ends the walk.
  for (uint64_t r = pierwszy; r < n && NumerBledu == 0; ++r) OdczytajDaneZRekorduIZapiszJeNaDysk(static_cast<int32_t>(r));
}

void OdczytRekordowFiskalnychZPlikuWejsciowego() {
  if (NumerBledu) return;
  bool nicNieOdczytano = true;
  // Set by the line reader, it tells a malformed line from the plain end of the file once the loop
  // is over.
  uint8_t zlyFormat = 0;
  Napis linia, pole;
  while (NumerBledu == 0 && OdczytanoZPlikuLinieDanych(PlikWejsciowy, linia, &zlyFormat)) {
    nicNieOdczytano = false;
    UstawienieBledu(BladFormatuWejscia);
    uint32_t numer = 0;
    if (!NapisZawieraDana(linia.Widok(), 1, pole) || !PoprawnaLiczbaTypuWord(pole.Widok(), &numer)) return;
    // Without this the error 11 set above would end the loop after the first good line.
    WyczyszczenieBleduIRozszerzenia();
    OdczytajDaneZRekorduIZapiszJeNaDysk(static_cast<int32_t>(numer));
  }
  if (NumerBledu) return;
  // The format error goes first: a file whose very first line is malformed has read nothing
  // either, but ends with 11, not 10.
  if (zlyFormat)
    UstawienieBledu(BladFormatuWejscia);
  else if (nicNieOdczytano)
    UstawienieBledu(BladNiekompletnychDanych);
}

void OdczytanieNumeruIZapisanieNaDysk(uint8_t rodzaj) {
  if (NumerBledu) return;
  // Has to come before the table is indexed.
  if (rodzaj > LicznikWolnychTowarow) return UstawienieBledu(BladNiepoprawnaOdpowiedz);
  const Licznik& l = TablicaLicznikow[rodzaj];
  Napis tekst;
  if (!ProtokolemTervoSTX()) {
    uint32_t wartosc = 0;
    if (!LicznikTervoESC(l.Kod, &wartosc)) return;
    KonwersjaLiczbySzesciobajtowejNaString(LiczbaSzesciobajtowaZWartosci(wartosc), tekst);
    WstepnePrzetworzenieLiniiTekstu(tekst);
  } else if (rodzaj <= LicznikRekordow) {
    if (!PoleLicznikaTervoSTX(l)) return;
    tekst = PoleLicznika.Widok();
  } else {
    int32_t max = 0, ile = 0, najnizszy = 0, najwyzszy = 0;
    if (!OdczytanoInformacjeOTowarachProtokolemTervoSTX(&max, &ile, &najnizszy, &najwyzszy))
      return UstawienieBleduJesliBrak(BladNiepoprawnaOdpowiedz);
    // The goods counter is the highest number, not the count `ile`. Free goods are the difference,
    // 1000 - 250 = 750, taken in 64 bits so that it cannot overflow.
    const int64_t liczba = rodzaj == LicznikTowarow ? int64_t{najwyzszy} : int64_t{max} - int64_t{ile};
    char t[24];
    std::snprintf(t, sizeof t, "%lld", static_cast<long long>(liczba));
    tekst = t;
  }
  ZapisanoLinieWyjscia(tekst);
}

void OdczytanieDatyRaportuGodzinowego(uint8_t rodzaj) {
  if (NumerBledu) return;
  // Any non-zero `rodzaj` means the current report.
  PoslanieSekwencjiSterujacej(TablicaRaportowGodzinowych[rodzaj ? 1 : 0].KodDaty, PotwierdzenieDaty, 0, 0);
  if (NumerBledu) return;
  char t[32];
  // Each byte is printed as a plain number without padding: 2, 4, 1, 2, 2, 5 give "24.12.25".
  std::snprintf(t, sizeof t, "%u%u.%u%u.%u%u", BajtyOdebrane[1], BajtyOdebrane[2], BajtyOdebrane[3], BajtyOdebrane[4],
                BajtyOdebrane[5], BajtyOdebrane[6]);
  ZapisanoLinieWyjscia(Napis(t));
}

void OdczytanieDanychRaportuGodzinowego(uint8_t rodzaj) {
  if (NumerBledu) return;
  const uint8_t kod = TablicaRaportowGodzinowych[rodzaj ? 1 : 0].KodStrony;
  for (uint8_t strona = 0; strona < StronRaportuGodzinowego; ++strona) {
    BajtyDoPoslania[1] = strona;
    PoslanieSekwencjiSterujacej(kod, 1, 1, OdpowiedzStrony);
    // Lines of earlier pages have been written by then: a failure on page 2 leaves hours 00 to 11
    // in the output.
    if (NumerBledu) return;
    for (uint32_t h = 0; h < GodzinNaStronie; ++h) {
      // For the last hour, h = 5, r is 46 and r + 8 is 54, the last byte of the answer.
      const uint32_t r = BajtowGodziny * h + 1;  // byte 1 of the hour record
      char godzina[8];
      // Hours run on across the pages: page 2, h = 3 gives 6 * 2 + 3 = 15.
      std::snprintf(godzina, sizeof godzina, "%02u", static_cast<unsigned>(GodzinNaStronie * strona + h));
      Napis linia(godzina);
      linia.Dolacz(ZnakOddzielajacyDane);
      linia.Dolacz(NapisZBajtowOpisujacych(BajtyOdebrane, r + 7, r + 8, 0));
      linia.Dolacz(ZnakOddzielajacyDane);
      linia.Dolacz(NapisZBajtowOpisujacych(BajtyOdebrane, r + 5, r + 6, 0));
      linia.Dolacz(ZnakOddzielajacyDane);
      linia.Dolacz(NapisZBajtowOpisujacychWKodzieU2(BajtyOdebrane, r, r + 4, 0));
      if (!ZapisanoLinieWyjscia(linia)) return;
    }
  }
}
