// RdExtraBarcodes: the device's whole list of additional barcodes, a line
// of PLU and barcode per entry, in the device's order.  TervoESC asks page
// after page (8Ah on a second-generation register, EAh on others) until
// the all-zero record that FFh follows; TervoSTX asks "ABR" until a page
// without entries.  Neither walk goes beyond page 65535.  A TervoSTX
// barcode goes out as the device keeps it, with the text flag "1" where
// the barcode writers would otherwise send another text.
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/konwers.h"
#include "frame/logi.h"
#include "frame/skladnia.h"
#include "frame/xorpro.h"
#include "link/identyf.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "link/typkasy.h"
#include "programs/goods/kodykreskowe.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"

namespace {

constexpr uint8_t BladOdpowiedzi = 23;
constexpr uint8_t KoniecStrony = 0xFF;

struct RodzajStrony {
  uint8_t Kod;
  uint8_t Rekordow;
  uint8_t DlugoscRekordu;  // two PLU bytes (high first) and the barcode
};
constexpr RodzajStrony StronaIIGeneracji{0x8A, 8, 10};
constexpr RodzajStrony StronaInnychKas{0xEA, 9, 8};

// The registers whose records do not carry the right PLU: it is asked by
// the record's barcode (77h).
constexpr int32_t TypyZNrPLUZKodu[] = {122, 126};
bool NrPLUZKodu() {
  if (!UstalonoOdpowiedzNaFF() || !UstalonoNumerWersjiProgramu() || !UstalonoLitereWersjiProgramu()) return false;
  const auto& d = SzczegoloweDaneOTypieUrzadzenia;
  bool typ = false;
  for (int32_t t : TypyZNrPLUZKodu) typ = typ || d.KodTypu.Wartosc == t;
  return typ && d.NumerWersji.Wartosc == 1 && d.LiteraWersji.Wartosc == 'A';
}

bool WszystkieZero(const uint8_t* r, uint8_t n) {
  for (uint8_t i = 0; i < n; ++i)
    if (r[i] != 0) return false;
  return true;
}

// One page; true when the next page is to be asked.  `zKodu`: the PLU of a
// record is asked by its barcode.
bool OdbierzDaneODodatkowychBarkodach(uint32_t strona, bool zKodu) {
  const RodzajStrony r = KasaIIGeneracji() ? StronaIIGeneracji : StronaInnychKas;
  if (NumerBledu) return false;
  BajtyDoPoslania[1] = BajtZLiczby(1, strona);
  BajtyDoPoslania[2] = BajtZLiczby(2, strona);
  PoslanieSekwencjiSterujacej(r.Kod, 1, 2, static_cast<uint8_t>(r.Rekordow * r.DlugoscRekordu + 2));
  if (NumerBledu) return false;
  // 77h overwrites the answer buffer.
  uint8_t odpowiedz[1 + 9 * 10 + 2];
  std::memcpy(odpowiedz, BajtyOdebrane, sizeof odpowiedz);
  for (uint8_t i = 0; i < r.Rekordow; ++i) {
    const uint8_t* rekord = &odpowiedz[1 + i * r.DlugoscRekordu];
    if (rekord[0] == KoniecStrony) return true;
    if (rekord[r.DlugoscRekordu] == KoniecStrony && WszystkieZero(rekord, r.DlugoscRekordu)) return false;
    uint32_t plu = rekord[0] * 256u + rekord[1];
    LiczbaOsmiobajtowa kod{};
    std::memcpy(kod.data(), rekord + 2, r.DlugoscRekordu - 2u);
    if (zKodu) {
      KodDoWyslania(kod, 1, 8);
      PoslanieSekwencjiSterujacej(0x77, 1, 8, 3);
      if (NumerBledu) return false;
      plu = BajtyOdebrane[1] + 256u * BajtyOdebrane[2];
    }
    Napis tekst;
    KonwersjaLiczbyOsmiobajtowejNaString(kod, tekst);
    FormatowanieNapisuKodKreskowyDoPliku(tekst, true);
    if (NumerBledu || !ZapisanoLinieKodu(plu, tekst.Widok())) return false;
  }
  return true;
}

// One "ABR" page; true when it held an entry.
bool StronaSTX(uint32_t strona) {
  if (!WykonanoZadanieZPolem("ABR", {'W', strona == 0 ? "1" : "0"})) return false;
  const TFraMeString& sekcja = TF_RamkaOdebrana.data_section;
  const uint32_t ile = LiczbaCzesciZLitera(sekcja, ZnakGS, 'V');
  uint32_t wpisy = 0;
  for (uint32_t i = 1; i <= ile; ++i) {
    TFraMeString v, b;
    GetFieldFromSectionByDSC(sekcja, 'V', i, ile, &v);
    if (v.length == 0) break;
    UstawienieBledu(BladOdpowiedzi);
    uint32_t plu = 0;
    if (!LiczbaZPoddanej(v, 'A', &plu) || !GetSubfieldFromFieldByDSC(v, 'B', 1, 1, &b)) return false;
    NumerBledu = 0;
    Napis kod(b.Widok());
    OczyszczenieTekstuZUrzadzenia(kod);
    if (!ZapisanoLinieKoduTekstowego(plu, kod.Widok())) return false;
    ++wpisy;
  }
  return wpisy > 0;
}

}  // namespace

void Praca_RdExtraBarcodes() {
  if (TypProtokoluTransmisji == ProtokolTervoSTX) return PrzejsciePoStronach({}, StronaSTX);
  const bool zKodu = NrPLUZKodu();
  if (NumerBledu) return;
  PrzejsciePoStronach({}, [zKodu](uint32_t strona) { return OdbierzDaneODodatkowychBarkodach(strona, zKodu); });
}
