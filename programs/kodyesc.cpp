// The TervoESC codes of the programs by device kind.
#include "programs/kodyesc.h"

#include "frame/bledy.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/typkasy.h"

namespace {

constexpr uint8_t BladRozkazuNiedostepnego = 25;

int32_t Typ() { return SzczegoloweDaneOTypieUrzadzenia.KodTypu.Wartosc; }
int32_t Wersja() { return SzczegoloweDaneOTypieUrzadzenia.NumerWersji.Wartosc; }

// ---- The kinds the uses are sent to (as the programs choose them).

// Limits 2 and 3 exist on Hungarian registers above program version 3.
bool KasaZLimitami23() { return KasaWegierska() && Wersja() > 3; }
bool NieKasaWegierskaZTCU() { return !KasaWegierskaZTCU(); }
// The goods reads of the Hungarian registers.
bool OdczytTowaru03h() { return KasaWegierska() && !KasaWegierskaWIBZProgramem03LubNowsza(); }
bool OdczytTowaru06h() { return KasaWegierskaWIBZProgramem03LubNowsza() && !KasaWegierskaZTCU(); }
bool OdczytTowaru63h() { return KasaPolskaBurikuPSDLubNowsza() && KasaPolskaNazwaTowaru34Znaki(); }
// The goods write of a second-generation device that is no Hungarian and no newer Polish
// register (and no price checker but of the first Polish generation).
bool ZapisTowaru9Eh() {
  return !KasaWegierska() && (!SprawdzarkaCen() || SprawdzarkaCenPolskaIGeneracji()) && !KasaPolskaWIBLubNowsza() &&
         KasaIIGeneracji();
}
bool NieSprawdzarkaWegierska() { return !SprawdzarkaCenWegierska(); }
bool SprawdzarkaNieWegierska() { return SprawdzarkaCen() && !SprawdzarkaCenWegierska(); }
// Key definitions: FBh with 7 bytes on the old Polish devices, with 3 on
// Hungarian registers, FDh on the newer Polish ones.
bool KlawiszeFBhPolskie() { return !KasaPolskaWIBLubNowsza() && !KasaWegierska(); }
// The pharmacy printers by type (9Eh for the header lines).
bool DrukarkaAptecznaWedlugTypu() {
  for (int32_t t : {5, 18, 45, 106, 125, 130})
    if (Typ() == t) return true;
  return false;
}
bool NieDrukarkaAptecznaWedlugTypu() { return !DrukarkaAptecznaWedlugTypu(); }
bool KasaWegierskaWersja5() { return KasaWegierska() && Wersja() >= 5; }

// The programs that read the occupied range of goods numbers first.
constexpr const char* ZakresTowarow =
    "RdGoods RdAllGoods RdCheckerGoods RdAllCheckerGoods DelGoods DelAllGoods DelAllCheckerGoods RdAllGoodsTotals";

// clang-format off
constexpr UzycieKoduESC TablicaUzyc[] = {
    // -- The receipt signal and the limit amounts.
    {"receipt signal", "WrReceiptSignal", 0x81, 0x01, 1, 3, 1, nullptr},
    {"receipt signal", "RdReceiptSignal", 0x81, 0x02, 1, 1, 3, nullptr},
    {"limit 1", "WrLimitAmounts", 0x82, 0x01, 1, 5, 1, nullptr},
    {"limit 1", "RdLimitAmounts", 0x82, 0x02, 1, 1, 5, nullptr},
    {"limit 2", "WrLimitAmounts", 0x80, 0x01, 1, 5, 1, KasaZLimitami23},
    {"limit 2", "RdLimitAmounts", 0x80, 0x02, 1, 1, 5, KasaZLimitami23},
    {"limit 3", "WrLimitAmounts", 0x81, 0x01, 1, 5, 1, KasaZLimitami23},
    {"limit 3", "RdLimitAmounts", 0x81, 0x02, 1, 1, 5, KasaZLimitami23},
    {"drawer maximum", "WrDrawerLimit DelDrawerLimit", 0x83, 0x01, 1, 5, 1, nullptr},
    {"drawer maximum", "RdDrawerLimit", 0x83, 0x02, 1, 1, 5, nullptr},
    // -- The pair of text lines: 24 characters, 42 on a register with a tax control unit.
    {"text pair (24)", "WrTwinText", 0xCE, KazdyPodkod, 1, 48, 1, nullptr},
    {"text pair (24)", "RdTwinText", 0xCF, KazdyPodkod, 49, 0, 0, NieKasaWegierskaZTCU},
    {"text pair (42)", "WrTwinText", 0xC6, KazdyPodkod, 1, 84, 1, KasaWegierskaZTCU},
    {"text pair (42)", "RdTwinText", 0xC7, KazdyPodkod, 85, 0, 0, KasaWegierskaZTCU},
    // -- Goods groups.
    {"goods group", "RdGroups", 0xC7, KazdyPodkod, 1, 1, 20, nullptr},
    {"goods group", "WrGroups DelGroups DelAllGroups", 0xC6, KazdyPodkod, 1, 20, 1, nullptr},
    // -- Lock bytes and item locks.
    {"lock byte", "WrLockBytes", 0x09, KazdyPodkod, 0, 3, 1, nullptr},
    {"item lock", "WrItemLocks", 0xA4, KazdyPodkod, 1, 3, 1, nullptr},
    // -- Goods records of the registers: writes.
    {"goods write", "WrGoods WrGoodsLenient", 0x04, KazdyPodkod, 0, 31, 1, KasaWegierska},
    {"goods write", "WrGoods WrGoodsLenient", 0x09, KazdyPodkod, 0, 33, 1, KasaWegierskaZTCU},
    {"goods write", "WrGoods WrGoodsLenient", 0x07, KazdyPodkod, 0, 32, 1, KasaWegierskaWIBZProgramem03LubNowsza},
    {"goods write", "WrGoods WrGoodsLenient", 0x9E, KazdyPodkod, 1, 37, 1, ZapisTowaru9Eh},
    {"partial goods write", "WrGoods WrGoodsLenient WrGoodsPartial", 0xA6, KazdyPodkod, 1, 14, 1, nullptr},
    // -- Goods records of the registers: reads, the walk's range, the clearing.
    {"goods read", "RdGoods RdAllGoods", 0x03, KazdyPodkod, 0, 2, 32, OdczytTowaru03h},
    {"goods read", "RdGoods RdAllGoods", 0x06, KazdyPodkod, 0, 2, 33, OdczytTowaru06h},
    {"goods read", "RdGoods RdAllGoods", 0x08, KazdyPodkod, 0, 2, 34, KasaWegierskaZTCU},
    {"goods read", "RdGoods RdAllGoods", 0x63, 0x00, 0, 3, 52, OdczytTowaru63h},
    // The occupied range before a walk over goods numbers.
    {"lowest goods number", ZakresTowarow, 0x05, KazdyPodkod, 3, 0, 0, KasaWegierska},
    {"lowest goods number", ZakresTowarow, 0x15, KazdyPodkod, 0, 0, 3, SprawdzarkaCenWegierska},
    {"highest goods number", ZakresTowarow, 0x91, KazdyPodkod, 3, 0, 0, nullptr},
    {"goods clearing", "DelAllGoods DelAllCheckerGoods", 0x63, 0x06, 1, 2, 1, KasaWegierska},
    // -- Goods records of the price checkers.
    {"checker goods read", "RdCheckerGoods RdAllCheckerGoods", 0x03, KazdyPodkod, 0, 2, 31, NieSprawdzarkaWegierska},
    {"checker goods read", "RdGoods RdAllGoods RdCheckerGoods RdAllCheckerGoods", 0x03, KazdyPodkod, 0, 2, 33, SprawdzarkaCenWegierska},
    {"checker goods delete", "DelGoods DelAllGoods DelAllCheckerGoods", 0x04, KazdyPodkod, 0, 2, 1, SprawdzarkaNieWegierska},
    {"checker goods delete", "DelGoods DelAllGoods DelAllCheckerGoods", 0x04, KazdyPodkod, 0, 2, 3, SprawdzarkaCenWegierska},
    // -- Price checker settings.
    {"checker number", "WrCheckerNo", 0x07, KazdyPodkod, 0, 2, 1, nullptr},
    {"checker number", "RdCheckerNo", 0x08, KazdyPodkod, 0, 0, 3, nullptr},
    {"checker units", "RdCheckerUnits", 0x06, KazdyPodkod, 0, 0, 65, nullptr},
    {"checker units", "WrCheckerUnits", 0x05, KazdyPodkod, 0, 5, 1, nullptr},
    {"checker prefixes", "WrCheckerPrefixes", 0x0A, KazdyPodkod, 0, 12, 1, nullptr},
    {"checker prefixes", "RdCheckerPrefixes", 0x0B, KazdyPodkod, 0, 0, 13, nullptr},
    {"checker memory", "ClearChecker", 0x01, 0x06, 0, 1, 1, nullptr},
    // -- Key definitions.
    {"key definition", "RdKeyDefs", 0xFB, KazdyPodkod, 1, 1, 8, KlawiszeFBhPolskie},
    {"key definition", "RdKeyDefs", 0xFB, KazdyPodkod, 1, 1, 4, KasaWegierska},
    {"key definition", "RdKeyDefs", 0xFD, KazdyPodkod, 1, 1, 8, KasaPolskaWIBLubNowsza},
    {"key definition", "WrKeyDefs DelKeyDefs DelAllKeyDefs", 0xFA, KazdyPodkod, 1, ZmiennaLiczba, 1, nullptr},
    // -- Tare containers (the programs refuse every device but the register with a scale).
    {"tare container", "RdTares", 0xFB, KazdyPodkod, 1, 1, 22, KasaQelnWaga},
    {"tare container", "WrTares", 0xFA, KazdyPodkod, 1, 22, 1, KasaQelnWaga},
    {"goods container", "RdGoodsTares", 0xFD, KazdyPodkod, 1, 2, 2, KasaQelnWaga},
    {"goods container", "WrGoodsTares", 0xFC, KazdyPodkod, 1, 3, 1, KasaQelnWaga},
    // -- Discount cards: position 1 and the table of the others.
    {"discount card", "RdDiscCard RdAllDiscCards", 0xBA, KazdyPodkod, 28, 0, 0, nullptr},
    {"discount card", "WrDiscCard WrAllDiscCards", 0xB9, KazdyPodkod, 1, 27, 0, nullptr},
    {"discount card", "RdAllDiscCards", 0xFB, 0x01, 1, 2, 29, nullptr},
    {"discount card", "WrAllDiscCards", 0xFB, 0x02, 1, 30, 1, nullptr},
    {"configuration group 3", "RdAllDiscCards WrAllDiscCards", 0xDD, KazdyPodkod, 4, 0, 0, nullptr},
    {"configuration group 3", "WrAllDiscCards", 0xDC, KazdyPodkod, 1, 3, 0, nullptr},
    // -- Header lines.
    {"header line", "RdHeaderLines", 0x9D, KazdyPodkod, 1, 1, 42, NieDrukarkaAptecznaWedlugTypu},
    {"header line", "RdHeaderLines", 0x9E, KazdyPodkod, 1, 1, 42, DrukarkaAptecznaWedlugTypu},
    // -- One-value settings and the terminal set-up.
    {"extra parameter", "WrExtraParam", 0x86, KazdyPodkod, 1, 1, 1, nullptr},
    {"extra parameter", "RdExtraParam", 0x85, KazdyPodkod, 2, 0, 0, nullptr},
    {"terminal", "WrStationSetup", 0x89, 0x01, 1, 2, 1, nullptr},
    {"terminal", "RdStationSetup", 0x89, 0x02, 1, 1, 2, nullptr},
    {"terminal flags", "WrStationSetup", 0x89, 0x03, 1, 2, 1, nullptr},
    {"terminal flags", "RdStationSetup", 0x89, 0x04, 1, 1, 2, nullptr},
    {"rows to feed", "WrFeedRows", 0x46, KazdyPodkod, 1, 1, 0, nullptr},
    {"rows to feed", "RdFeedRows", 0xC1, KazdyPodkod, 2, 0, 0, nullptr},
    {"advertising text", "WrAdverts", 0x13, KazdyPodkod, 0, 43, 1, nullptr},
    {"advertising text", "RdAdverts", 0x14, KazdyPodkod, 0, 1, 43, nullptr},
    // -- Units of measure of a register.
    {"units of measure", "WrUnits", 0xC4, KazdyPodkod, 1, 5, 1, nullptr},
    {"units of measure", "RdUnits", 0xC5, KazdyPodkod, 65, 0, 0, nullptr},
    // -- Key assignments, goods name bytes, linked goods.
    {"key assignment", "WrKeyMap DelKeyMap", 0xF2, KazdyPodkod, 1, 3, 1, nullptr},
    {"key assignment", "RdKeyMap", 0xF3, KazdyPodkod, 1, 1, 3, nullptr},
    {"goods name byte", "RdNameByte", 0xE6, KazdyPodkod, 1, 2, 2, nullptr},
    {"linked goods", "RdLinkedGoods", 0xE7, KazdyPodkod, 1, 1, 66, nullptr},
    // -- The clock, the date update, the register's number, the printed reports.
    {"clock", "RdClock", 0x35, KazdyPodkod, 11, 0, 0, nullptr},
    {"date update", "PushDateUpdate", 0xE8, KazdyPodkod, 1, 0, 0, nullptr},
    {"register number", "WrRegisterNo", 0x43, KazdyPodkod, 1, 2, 0, nullptr},
    {"daily report", "PrintDailyReport", 0x25, KazdyPodkod, 2, 0, 0, nullptr},
    {"periodic report", "PrintReport", 0x8F, KazdyPodkod, 2, 0, 0, nullptr},
    // -- Tax rates.
    {"Hungarian tax rates", "RdTaxRates", 0xE5, KazdyPodkod, 51, 0, 0, KasaWegierskaWersja5},
    // -- The link's own sequences, sent for every program: the
    // identification, the probes, the extended error, the authorisation.
    {"device data block", "", 0x1D, 0x03, 1, 2, 131, nullptr},
    {"type, version and letter", "", 0xFE, KazdyPodkod, 4, 0, 0, nullptr},
    {"type", "", 0xFF, KazdyPodkod, 2, 0, 0, nullptr},
    {"version status", "", 0x5B, KazdyPodkod, 2, 0, 0, nullptr},
    {"number in the system", "", 0xC0, KazdyPodkod, 3, 0, 0, nullptr},
    {"unique number", "", 0x71, KazdyPodkod, ZmiennaLiczba, 0, 0, nullptr},
    {"unique number", "", 0x65, KazdyPodkod, ZmiennaLiczba, 0, 0, nullptr},
    {"unique number status", "", 0x54, KazdyPodkod, 2, 0, 0, nullptr},
    {"goods record probe", "", 0x6B, 0x02, 1, 3, 17, nullptr},
    {"currency probe", "", 0x89, 0x30, 1, 2, 9, nullptr},
    {"extended error", "", 0x1D, 0x01, 1, 1, 3, nullptr},
    {"extended error", "", 0x1D, 0x02, 1, 1, ZmiennaLiczba, nullptr},
    {"authorisation challenge", "", 0x0A, KazdyPodkod, 27, 0, 0, KasaWegierskaZTCU},
    {"authorisation answer", "", 0x0B, KazdyPodkod, 1, 4, 1, KasaWegierskaZTCU},
};

// The refusals, each where the device kind's own family keeps the code:
constexpr OdmowaKoduESC TablicaOdmow[] = {
    // 81h is limit 3 on Hungarian registers above version 3.
    {"WrReceiptSignal", KasaZLimitami23},
    {"RdReceiptSignal", KasaZLimitami23},
    // C6h/C7h are the 42-character text pair on a register with a tax
    // control unit.
    {"RdGroups", KasaWegierskaZTCU},
    {"WrGroups", KasaWegierskaZTCU},
    {"DelGroups", KasaWegierskaZTCU},
    {"DelAllGroups", KasaWegierskaZTCU},
    // 09h is the goods write of a register with a tax control unit.
    {"WrLockBytes", KasaWegierskaZTCU},
    // 06h and 05h are goods sequences of the Hungarian registers.
    {"RdCheckerUnits", OdczytTowaru06h},
    {"WrCheckerUnits", KasaWegierska},
    // 03h of a Hungarian register before program 03 is its own goods read.
    {"RdCheckerGoods", OdczytTowaru03h},
    {"RdAllCheckerGoods", OdczytTowaru03h},
    // 0Ah/0Bh are the authorisation of a register with a tax control unit.
    {"RdCheckerPrefixes", KasaWegierskaZTCU},
    {"WrCheckerPrefixes", KasaWegierskaZTCU},
    // FBh/FAh are the key definitions on the old Polish devices and the
    // Hungarian registers, and the tare containers on the register with a
    // scale; the Tundo registers take no key definitions.
    {"RdAllDiscCards", KlawiszeFBhPolskie},
    {"RdAllDiscCards", KasaWegierska},
    {"WrAllDiscCards", KlawiszeFBhPolskie},
    {"WrAllDiscCards", KasaWegierska},
    {"RdKeyDefs", KasaQelnWaga},
    {"WrKeyDefs", KasaQelnWaga},
    {"DelKeyDefs", KasaQelnWaga},
    {"DelAllKeyDefs", KasaQelnWaga},
    {"RdKeyDefs", KasaTundo},
    {"WrKeyDefs", KasaTundo},
    {"DelKeyDefs", KasaTundo},
    {"DelAllKeyDefs", KasaTundo},
    // 9Eh reads the header lines of the Fruva F printer.
    {"WrGoods", DrukarkaFruvaFPolska},
    {"WrGoodsLenient", DrukarkaFruvaFPolska},
};

// Overlaps left open: the price checker's number programs identify no
// device (they are the checker's first exchange), so they cannot know that
// 07h is a goods write (Hungarian registers from program 03) and 08h a goods
// read (with a tax control unit) there.  Such a register waits for the rest
// of its longer request: the run ends with a time-out, nothing is stored.
constexpr OdmowaKoduESC TablicaNakladanOtwartych[] = {
    {"WrCheckerNo", KasaWegierskaWIBZProgramem03LubNowsza},
    {"RdCheckerNo", KasaWegierskaZTCU},
};
// clang-format on

bool ZasiegObejmuje(const UzycieKoduESC& u) { return u.Zasieg == nullptr || u.Zasieg(); }

bool NaLiscie(std::span<const OdmowaKoduESC> lista, std::string_view program) {
  for (const auto& o : lista)
    if (program == o.Program && o.Rodzaj()) return true;
  return false;
}

// Every program of the use is on the list for the device (the link's own
// uses never are).
bool UzycieNaLiscie(const UzycieKoduESC& u, std::span<const OdmowaKoduESC> lista) {
  std::string_view programy(u.Programy);
  if (programy.empty()) return false;
  while (!programy.empty()) {
    const std::size_t spacja = programy.find(' ');
    const std::string_view program = programy.substr(0, spacja);
    if (!program.empty() && !NaLiscie(lista, program)) return false;
    programy = spacja == std::string_view::npos ? std::string_view{} : programy.substr(spacja + 1);
  }
  return true;
}

bool PodkodyZgodne(const UzycieKoduESC& a, const UzycieKoduESC& b) {
  return a.Podkod == KazdyPodkod || b.Podkod == KazdyPodkod || a.Podkod == b.Podkod;
}

bool TenSamUklad(const UzycieKoduESC& a, const UzycieKoduESC& b) {
  for (uint8_t x : {a.Potwierdzenie, a.Wyslane, a.Odpowiedz, b.Potwierdzenie, b.Wyslane, b.Odpowiedz})
    if (x == ZmiennaLiczba) return false;
  return a.Potwierdzenie == b.Potwierdzenie && a.Wyslane == b.Wyslane && a.Odpowiedz == b.Odpowiedz;
}

}  // namespace

std::span<const UzycieKoduESC> UzyciaKodowESC() { return TablicaUzyc; }
std::span<const OdmowaKoduESC> OdmowyKodowESC() { return TablicaOdmow; }

bool ProgramZOdmowamiKodow(std::string_view program) {
  for (const auto& o : TablicaOdmow)
    if (program == o.Program) return true;
  return false;
}

bool ProgramOdmawiaUrzadzeniu(std::string_view program) { return NaLiscie(TablicaOdmow, program); }

bool OdmowaKodowDlaProgramu(std::string_view program) {
  if (NumerBledu) return true;
  if (TypProtokoluTransmisji == ProtokolTervoSTX || !ProgramZOdmowamiKodow(program)) return false;
  if (!UstalonoOdpowiedzNaFF()) return true;
  if (!ProgramOdmawiaUrzadzeniu(program)) return false;
  UstawienieBledu(BladRozkazuNiedostepnego);
  return true;
}

std::span<const OdmowaKoduESC> NakladaniaOtwarteKodowESC() { return TablicaNakladanOtwartych; }

std::size_t KolizjeKodowNaUrzadzeniu(KolizjaKoduESC* cel, std::size_t max, bool zOdmowami, bool zOtwartymi) {
  const auto pominiete = [&](const UzycieKoduESC& u) {
    return !ZasiegObejmuje(u) || (zOdmowami && UzycieNaLiscie(u, TablicaOdmow)) ||
           (zOtwartymi && UzycieNaLiscie(u, TablicaNakladanOtwartych));
  };
  std::size_t n = 0;
  const std::size_t ile = std::size(TablicaUzyc);
  for (std::size_t i = 0; i < ile; ++i) {
    const UzycieKoduESC& a = TablicaUzyc[i];
    if (pominiete(a)) continue;
    for (std::size_t j = i + 1; j < ile; ++j) {
      const UzycieKoduESC& b = TablicaUzyc[j];
      if (b.Kod != a.Kod || !PodkodyZgodne(a, b) || TenSamUklad(a, b) || pominiete(b)) continue;
      if (n < max && cel) cel[n] = {&a, &b};
      ++n;
    }
  }
  return n;
}
