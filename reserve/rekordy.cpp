// The fiscal-memory record table.
#include "reserve/rekordy.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "frame/bledy.h"
#include "frame/konwers.h"
#include "frame/skladnia.h"
#include "frame/xorpro.h"
#include "link/identyf.h"
#include "link/pamfisk.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "link/typkasy.h"
#include "reserve/drukrek.h"

namespace {

// Allocated on first use: a register's table can hold 65,536 records.
std::vector<RekordZPamieciFiskalnej>& Tablica() {
  // Entries live in one contiguous block, so a pointer or reference to an entry dies when the
  // table grows or is emptied. Fetch it again through WpisRekorduZPamieciFiskalnej after reading
  // another record.
  static std::vector<RekordZPamieciFiskalnej> tablica;
  return tablica;
}

constexpr uint8_t KodRekordu = 0x9A;
constexpr int MaksymalnieProb = 10;

// A negative value means that no record lies under the check sum. The field has to be established
// first, through UstalonoMaxNrRekorduObjetegoSumaKontrolna.
int32_t NajwyzszyRekordZSuma() { return SzczegoloweDaneOTypieUrzadzenia.MaxNrRekorduObjetegoSumaKontrolna.Wartosc; }

// The entry of a record up to the highest one under the check sum, the
// table grown to it when needed.
RekordZPamieciFiskalnej* WpisDoZapisu(uint32_t numer) {
  auto& t = Tablica();
  if (numer >= LiczbaRekordowPamieciFiskalnej) return nullptr;
  // Record 5 in an empty table makes six entries, 0 to 5. The ones in between stay blank with
  // Odczytany 0, so they are not mistaken for records already read.
  if (numer >= t.size()) t.resize(numer + 1);
  return &t[numer];
}

// Blanks the links to the ACK, KEY and GrandTotal records too, not just the bytes read.
void WyczyszczenieWpisu(RekordZPamieciFiskalnej& w) { w = RekordZPamieciFiskalnej{}; }

// One read of the record: the status byte in front of the data bytes, in
// bajty[1..l].
bool OdczytanoRaz(uint32_t numer, uint8_t l, uint8_t* bajty) {
  // The record number goes low byte first: record 0123h is sent as 23h, 01h.
  BajtyDoPoslania[1] = static_cast<uint8_t>(numer & 0xFF);
  BajtyDoPoslania[2] = static_cast<uint8_t>((numer >> 8) & 0xFF);
  PoslanieSekwencjiSterujacej(KodRekordu, 1, 2, l);
  if (NumerBledu != 0) return false;
  // The status arrives apart from the data, at index 255 of the receive buffer. Joining the two
  // here gives one run of l bytes, which the checks and the stored answer both work on.
  bajty[1] = BajtyOdebrane[255];
  std::memcpy(bajty + 2, BajtyOdebrane + 1, static_cast<std::size_t>(l) - 1);
  return true;
}

// Puts the joined bytes back from index 1, so a caller finds the same layout after a fresh read as
// after one served from the table.
void DoBuforaOdpowiedzi(const uint8_t* bajty, uint8_t l) { std::memcpy(BajtyOdebrane + 1, bajty + 1, l); }

}  // namespace

RekordZPamieciFiskalnej* WpisRekorduZPamieciFiskalnej(uint32_t numer) {
  auto& t = Tablica();
  // Records above the check sum are never kept (an entry left from a device
  // with a higher limit is not this device's).
  const auto& h = SzczegoloweDaneOTypieUrzadzenia.MaxNrRekorduObjetegoSumaKontrolna;
  // While the limit is not yet known, the size of the table alone decides.
  if (h.Znany && static_cast<int64_t>(numer) > h.Wartosc) return nullptr;
  return numer < t.size() ? &t[numer] : nullptr;
}

// Records up to the check-sum limit are checked and kept in the table; those above it are read
// twice, compared and handed out without being kept. True means that the bytes were obtained, not
// that their check agreed: ask RekordMaPoprawnaSumeKontrolna for that.
bool OdczytanoRekordZPamieciFiskalnej(uint32_t numer) {
  if (NumerBledu != 0) return false;
  if (!UstalonoOdpowiedzNaFF()) return false;
  if (!KasaIIGeneracji()) {
    UstawienieBledu(25);
    return false;
  }
  if (!UstalonoMaxNrRekorduObjetegoSumaKontrolna()) return false;
  const int32_t h = NajwyzszyRekordZSuma();
  // The sign is tested before the cast, because a limit of -1 would otherwise become the largest
  // unsigned number and put every record under the check sum.
  const bool podSuma = h >= 0 && numer <= static_cast<uint32_t>(h);
  if (podSuma) {
    RekordZPamieciFiskalnej* w = WpisRekorduZPamieciFiskalnej(numer);
    if (w != nullptr && w->Odczytany) {
      // Handed out as if it had just been read.
      std::memcpy(BajtyOdebrane + 1, w->Odpowiedz, w->DlugoscOdpowiedzi);
      return true;
    }
  }
  // Two bytes carry the record number; the sequence has no way to ask for
  // a record beyond them.
  if (numer > 0xFFFF) {
    UstawienieBledu(23);
    return false;
  }
  if (!UstalonoDlugoscRekorduZPamieciFiskalnej()) return false;
  const uint8_t l = SzczegoloweDaneOTypieUrzadzenia.DlugoscRekorduZPamieciFiskalnej.Wartosc;
  const bool dwaBajty = KasaZwracajacaPodwojnyBajtWeryfikacjiWSekwencji9Ah();
  // A record holds its status, its kind or data and its check.
  if (l < (dwaBajty ? 5 : 3)) {
    UstawienieBledu(23);
    return false;
  }
  uint8_t bajty[257] = {};

  if (!podSuma) {
    // Two reads must agree byte for byte: a check sum of the answers would
    // not tell two records apart that each carry their own CRC-16, whose
    // check sum is always 0.
    if (!OdczytanoRaz(numer, l, bajty)) return false;
    uint8_t pierwsze[257] = {};
    std::memcpy(pierwsze, bajty, sizeof pierwsze);
    if (!OdczytanoRaz(numer, l, bajty)) return false;
    if (std::memcmp(pierwsze + 1, bajty + 1, l) != 0) {
      UstawienieBledu(46);
      return false;
    }
    DoBuforaOdpowiedzi(bajty, l);
    return true;
  }

  // The pointer stays valid through the retries because nothing in the loop grows the table.
  RekordZPamieciFiskalnej* w = WpisDoZapisu(numer);
  if (w == nullptr) {
    UstawienieBledu(23);
    return false;
  }
  bool zapamietano = false;
  uint32_t oczekiwanaPierwsza = 0, obliczonaPierwsza = 0;
  // A matching check ends the loop at once. A mismatch is read again, and each further mismatch
  // must repeat the first pair of expected and computed sums; a different pair points to an
  // unstable link and ends with error 46. Ten identical mismatches mean the record itself is
  // damaged, and it is kept with PoprawnaSumaKontrolna 0.
  for (int proba = 0; proba < MaksymalnieProb; ++proba) {
    if (!OdczytanoRaz(numer, l, bajty)) return false;
    // Clearing on each pass also keeps Odczytany at 0 until the end, so a read that fails midway
    // leaves an entry that will be asked for again.
    WyczyszczenieWpisu(*w);
    w->Status = bajty[1];
    uint32_t oczekiwana = 0, obliczona = 0;
    if (!dwaBajty) {
      // With a one-byte check the status doubles as the kind. For l = 12 the data are
      // bajty[2..11], stored as Dane[1..10], and the check is bajty[12].
      w->Rodzaj = w->Status;
      for (int i = 1; i <= l - 2; ++i) w->Dane[i] = bajty[i + 1];
      oczekiwana = bajty[l];
      obliczona = SumaXORBajtow(std::span<const uint8_t>(w->Dane, sizeof w->Dane), 0, 1, static_cast<uint32_t>(l - 2));
    } else {
      // With a two-byte check the kind has a byte of its own. For l = 12 the data are
      // bajty[3..10], stored as Dane[1..8], and the check is bajty[11] (low) and bajty[12] (high).
      // The CRC covers the kind and the data but not the status.
      w->Rodzaj = bajty[2];
      for (int i = 1; i <= l - 4; ++i) w->Dane[i] = bajty[i + 2];
      oczekiwana = bajty[l - 1] + 256u * bajty[l];
      uint16_t crc = UaktualnienieCRC16(0, w->Rodzaj);
      for (int i = 1; i <= l - 4; ++i) crc = UaktualnienieCRC16(crc, w->Dane[i]);
      obliczona = crc;
    }
    w->DlugoscOdpowiedzi = l;
    std::memcpy(w->Odpowiedz, bajty + 1, l);
    // An empty or damaged record has no check sum.
    if (PierwszyBajtPustegoRekorduFiskalnego(w->Status)) break;
    if (oczekiwana == obliczona) {
      w->PoprawnaSumaKontrolna = 1;
      break;
    }
    if (!zapamietano) {
      zapamietano = true;
      oczekiwanaPierwsza = oczekiwana;
      obliczonaPierwsza = obliczona;
    } else if (oczekiwana != oczekiwanaPierwsza || obliczona != obliczonaPierwsza) {
      WyczyszczenieWpisu(*w);
      UstawienieBledu(46);
      return false;
    }
  }
  w->Odczytany = 1;
  DoBuforaOdpowiedzi(bajty, l);
  return true;
}

// Swapping with a temporary releases the memory; clear() would keep the capacity.
void WyczyszczenieTablicyRekordowZPamieciFiskalnej() { std::vector<RekordZPamieciFiskalnej>().swap(Tablica()); }

bool WykonanoResetWektoraRekordZPamieciFiskalnej(uint32_t numer) {
  // A record the table does not hold still counts as reset; the call fails just when the record
  // length has not been established.
  if (!SzczegoloweDaneOTypieUrzadzenia.DlugoscRekorduZPamieciFiskalnej.Znany) return false;
  if (RekordZPamieciFiskalnej* w = WpisRekorduZPamieciFiskalnej(numer)) WyczyszczenieWpisu(*w);
  return true;
}

bool WykonanoResetTablicyRekordZPamieciFiskalnej() {
  const int32_t h = NajwyzszyRekordZSuma();
  for (int32_t n = 0; n <= h; ++n)
    if (!WykonanoResetWektoraRekordZPamieciFiskalnej(static_cast<uint32_t>(n))) return false;
  return true;
}

uint8_t RekordJestPusty(uint32_t numer) {
  const RekordZPamieciFiskalnej* w = WpisRekorduZPamieciFiskalnej(numer);
  // True for status FFh and BFh: bit 6 is ignored. A record without an entry is neither empty nor
  // verified.
  return w != nullptr && (w->Status | 0x40) == 0xFF;
}

uint8_t RekordJestZweryfikowany(uint32_t numer) {
  const RekordZPamieciFiskalnej* w = WpisRekorduZPamieciFiskalnej(numer);
  // Bits 0 and 6 are ignored, so BEh, BFh, FEh and FFh are not verified. BEh and FEh are therefore
  // neither empty nor verified.
  return w != nullptr && (w->Status | 0x41) != 0xFF;
}

uint8_t RekordMaPoprawnaSumeKontrolna(uint32_t numer) {
  const RekordZPamieciFiskalnej* w = WpisRekorduZPamieciFiskalnej(numer);
  return w != nullptr && w->PoprawnaSumaKontrolna;
}

// ---- Classification, bounds and the range of a periodic report.

namespace {

constexpr uint8_t KodStanuUrzadzenia = 0x5B;
constexpr uint8_t BitTrybuFiskalnego = 0x08;
constexpr uint8_t BitTrybuTylkoOdczyt = 0x04;

// Drops the two top bits, so FCh and 3Ch are both a daily report.
uint8_t RodzajWpisu(const RekordZPamieciFiskalnej& w) { return static_cast<uint8_t>(w.Rodzaj & 0x3F); }

// The state byte of the device (5Bh); false on a link error.
bool OdczytanoStanUrzadzenia(uint8_t& stan) {
  PoslanieSekwencjiSterujacej(KodStanuUrzadzenia, 2, 0, 0);
  if (NumerBledu != 0) return false;
  stan = BajtyOdebrane[1];
  return true;
}

bool JestPustyZBlednaSuma(uint32_t n) { return !RekordMaPoprawnaSumeKontrolna(n) && RekordJestPusty(n); }

uint16_t NrRaportuWpisu(const RekordZPamieciFiskalnej& w) {
  // Low byte first: 2Ch, 01h is report 300. Daily reports and their linked records carry the
  // number in the same place, which is what lets them be matched.
  return static_cast<uint16_t>(w.Dane[4] | (w.Dane[5] << 8));
}

bool RekordPowiazany(uint8_t rodzaj) {
  return rodzaj == RekordACK || rodzaj == RekordKEY || rodzaj == RekordGrandTotal;
}

// A later record of the same kind replaces the earlier link.
void Powiazanie(RekordZPamieciFiskalnej& raport, uint8_t rodzaj, uint32_t n) {
  const auto v = static_cast<int32_t>(n);
  if (rodzaj == RekordACK) raport.RekordACK = v;
  if (rodzaj == RekordKEY) raport.RekordKEY = v;
  if (rodzaj == RekordGrandTotal) raport.RekordGrandTotal = v;
}

}  // namespace

uint8_t UszkodzonyRekordRaportuDobowegoVoskPralFruva(uint32_t numer) {
  if (!UrzadzeniePralVoskFruva()) return 0;
  const RekordZPamieciFiskalnej* w = WpisRekorduZPamieciFiskalnej(numer);
  if (w == nullptr) return 0;
  const uint8_t r = RodzajWpisu(*w);
  if (r == RekordZmianyWaluty || r == RekordZerowaniaRAM || r == RekordZmianyStawekPodatkowych ||
      r == RekordRaportuDobowego)
    return 0;
  // For example kind 38h has bit 1 clear and counts as damaged, while 26h has it set and does not.
  return (w->Rodzaj & 0x02) == 0;
}

void ResetZmiennejTypDataLubNrRaportu(TypDataLubNrRaportu& z) { z = TypDataLubNrRaportu{}; }

void UstalenieDatyLubNrRaportuZRekordu(uint8_t wgNumerow, uint32_t numer, TypDataLubNrRaportu& wynik) {
  // The half that was not asked for stays 0. A record without an entry leaves a month of 0, which
  // the date check rejects.
  ResetZmiennejTypDataLubNrRaportu(wynik);
  const RekordZPamieciFiskalnej* w = WpisRekorduZPamieciFiskalnej(numer);
  if (w == nullptr) return;
  if (wgNumerow) {
    wynik.NrRaportu = NrRaportuWpisu(*w);
    return;
  }
  wynik.Rok = BCD2BIN(w->Dane[1]);
  wynik.Miesiac = BCD2BIN(w->Dane[2]);
  wynik.Dzien = BCD2BIN(w->Dane[3]);
}

uint8_t PoprawnaZmiennaTypDataLubNrRaportu(uint8_t wgNumerow, const TypDataLubNrRaportu& z) {
  if (wgNumerow) return 1;
  if (z.Rok > 99 || z.Miesiac < 1 || z.Miesiac > 12) return 0;
  return z.Dzien >= 1 && z.Dzien <= LiczbaDniWMiesiacu(z.Rok, z.Miesiac);
}

uint8_t KtoraZmiennaDataLubNrRaportuWieksza(uint8_t wgNumerow, const TypDataLubNrRaportu& a,
                                            const TypDataLubNrRaportu& b) {
  auto porownanie = [](long x, long y) -> uint8_t { return x == y ? 0 : (x > y ? 1 : 2); };
  if (wgNumerow) return porownanie(a.NrRaportu, b.NrRaportu);
  // Dates compare as the number YYMMDD: 5 March of year 24 is 240305. The year has two digits, so
  // 99 ranks above 00.
  return porownanie(a.Rok * 10000L + a.Miesiac * 100L + a.Dzien, b.Rok * 10000L + b.Miesiac * 100L + b.Dzien);
}

void ResetZmiennejTypNrRekordowDlaRaportuOkresowego(TypNrRekordowDlaRaportuOkresowego& z) {
  z = TypNrRekordowDlaRaportuOkresowego{};
}

// Works in three walks over the records: up to the first report not below the lower bound, on to
// the last report within the upper bound, then past that one for its linked records. Later walks
// take records already read from the table. On failure the result may be partly filled.
bool UstalonoGraniczneNrRekordowDlaRaportuOkresowego(uint8_t typ, TypDataLubNrRaportu dolna,
                                                     TypDataLubNrRaportu gorna,
                                                     TypNrRekordowDlaRaportuOkresowego& wynik) {
  if (NumerBledu != 0) return false;
  ResetZmiennejTypNrRekordowDlaRaportuOkresowego(wynik);
  if (ProtokolemTervoSTX()) {
    UstawienieBledu(238);
    return false;
  }
  if (!UstalonoMaxNrRekorduObjetegoSumaKontrolna()) return false;
  WyczyszczenieTablicyRekordowZPamieciFiskalnej();
  uint8_t stan = 0;
  if (!OdczytanoStanUrzadzenia(stan)) return false;
  if (!(stan & BitTrybuFiskalnego)) {
    UstawienieBledu(69);
    return false;
  }
  if (RaportRozliczeniowy(typ) && !(stan & BitTrybuTylkoOdczyt)) {
    UstawienieBledu(73);
    return false;
  }
  const uint8_t wgNr = RaportWgNumerow(typ);
  if (!PoprawnaZmiennaTypDataLubNrRaportu(wgNr, dolna) || !PoprawnaZmiennaTypDataLubNrRaportu(wgNr, gorna) ||
      KtoraZmiennaDataLubNrRaportuWieksza(wgNr, dolna, gorna) == 1) {
    UstawienieBledu(70);
    return false;
  }
  if (RaportMiesieczny(typ)) {
    std::string data;
    if (!OdczytanoZUrzadzeniaDateString(data)) return false;
    uint8_t czesci[9] = {};
    if (!PoprawnyNapisTypuData(data, 0, CzesciDatyLubGodziny(czesci))) {
      UstawienieBledu(23);
      return false;
    }
    TypDataLubNrRaportu dzis;
    dzis.Rok = static_cast<uint8_t>(czesci[0] % 100);
    dzis.Miesiac = czesci[1];
    dzis.Dzien = czesci[2];
    // The device's date must be past the upper bound: with a bound of 31 March, 1 April passes but
    // 31 March does not. Otherwise the read-only mode is required, or error 72 follows.
    if (KtoraZmiennaDataLubNrRaportuWieksza(0, dzis, gorna) != 1) {
      if (!OdczytanoStanUrzadzenia(stan)) return false;
      if (!(stan & BitTrybuTylkoOdczyt)) {
        UstawienieBledu(72);
        return false;
      }
    }
  }
  // Below 0 no record is under the check sum: the walks over 0..H are empty.
  const int64_t h = NajwyzszyRekordZSuma();
  // The daily reports seen so far by their report numbers: the nearest one
  // before a linked record is the last one with its number.
  std::unordered_map<uint16_t, uint32_t> raporty;
  TypDataLubNrRaportu granica;
  uint32_t n = 0;
  for (;; ++n) {
    // Keeping n within the limit also guarantees that a successful read leaves an entry, so the
    // dereferences below are not null.
    if (static_cast<int64_t>(n) > h) {
      UstawienieBledu(71);
      return false;
    }
    if (!OdczytanoRekordZPamieciFiskalnej(n)) return false;
    if (!RekordMaPoprawnaSumeKontrolna(n)) {
      if (RekordJestPusty(n)) {
        UstawienieBledu(71);
        return false;
      }
      continue;
    }
    if (!RekordJestZweryfikowany(n)) continue;
    RekordZPamieciFiskalnej& w = *WpisRekorduZPamieciFiskalnej(n);
    const uint8_t r = RodzajWpisu(w);
    // Each match overwrites the one before, and the walk stops at the first report in range, so
    // the latest change ahead of it remains.
    if (r == RekordZmianyStawekPodatkowych) wynik.OstatniaZmianaStawek = n;
    if (r == RekordZmianyWaluty) wynik.OstatniaZmianaWaluty = n;
    if (r != RekordRaportuDobowego) continue;
    UstalenieDatyLubNrRaportuZRekordu(wgNr, n, granica);
    if (!PoprawnaZmiennaTypDataLubNrRaportu(wgNr, granica)) continue;
    if (KtoraZmiennaDataLubNrRaportuWieksza(wgNr, granica, dolna) == 2) {
      wynik.OstatniRaportPrzed = n;
      raporty[NrRaportuWpisu(w)] = n;
      continue;
    }
    wynik.PierwszyRaport = n;
    break;
  }
  // Here granica still belongs to the first report found. With bounds 10 to 12 and reports 9 and
  // 15, the walk stops at 15, which is already too high, so the range is empty.
  if (KtoraZmiennaDataLubNrRaportuWieksza(wgNr, granica, gorna) == 1) {
    UstawienieBledu(71);
    return false;
  }
  wynik.OstatniRaport = wynik.PierwszyRaport;
  if (!UstalonoCzyUrzadzenieZapisujeRekordyACKKEYGrandTotal()) return false;
  const bool powiazane = SzczegoloweDaneOTypieUrzadzenia.ZapisRekordowACKKEYGrandTotal.Wartosc != 0;
  // Starts at the first report again so that it too enters the map of report numbers.
  for (n = wynik.PierwszyRaport; n <= h; ++n) {
    if (!OdczytanoRekordZPamieciFiskalnej(n)) return false;
    if (JestPustyZBlednaSuma(n)) break;
    // A record whose check failed is neither a bound nor a currency split,
    // as in the first walk: the report counts it as damaged where it lies.
    if (!RekordJestZweryfikowany(n) || !RekordMaPoprawnaSumeKontrolna(n)) continue;
    RekordZPamieciFiskalnej& w = *WpisRekorduZPamieciFiskalnej(n);
    const uint8_t r = RodzajWpisu(w);
    if (r == RekordZmianyWaluty && wynik.ZmianaWaluty == BrakNumeruRekordu) wynik.ZmianaWaluty = n;
    if (r == RekordRaportuDobowego) {
      UstalenieDatyLubNrRaportuZRekordu(wgNr, n, granica);
      if (KtoraZmiennaDataLubNrRaportuWieksza(wgNr, granica, gorna) == 1) break;
      wynik.OstatniRaport = n;
      raporty[NrRaportuWpisu(w)] = n;
    } else if (powiazane && RekordPowiazany(r) && n != 0) {
      // If report 7 is record 40 and an ACK record with number 7 is record 41, entry 40 gets
      // RekordACK = 41. Reports before the range are in the map as well and can be linked.
      auto it = raporty.find(NrRaportuWpisu(w));
      if (it != raporty.end()) Powiazanie(*WpisRekorduZPamieciFiskalnej(it->second), r, n);
    }
  }
  // The second walk stops at the first report above the upper bound, yet records linked to the
  // last report may lie beyond it.
  if (powiazane && wynik.OstatniRaport < h) {
    const uint16_t nr = NrRaportuWpisu(*WpisRekorduZPamieciFiskalnej(wynik.OstatniRaport));
    for (n = wynik.OstatniRaport + 1; n <= h; ++n) {
      if (!OdczytanoRekordZPamieciFiskalnej(n)) return false;
      if (RekordJestPusty(n)) break;
      // Fetched anew on each pass because the read above may have grown the table and moved its
      // entries.
      RekordZPamieciFiskalnej& ostatni = *WpisRekorduZPamieciFiskalnej(wynik.OstatniRaport);
      if (ostatni.RekordACK != static_cast<int32_t>(BrakNumeruRekordu) &&
          ostatni.RekordKEY != static_cast<int32_t>(BrakNumeruRekordu) &&
          ostatni.RekordGrandTotal != static_cast<int32_t>(BrakNumeruRekordu))
        break;
      const RekordZPamieciFiskalnej& w = *WpisRekorduZPamieciFiskalnej(n);
      if (!RekordJestZweryfikowany(n) || !RekordMaPoprawnaSumeKontrolna(n)) continue;
      if (RekordPowiazany(RodzajWpisu(w)) && NrRaportuWpisu(w) == nr) Powiazanie(ostatni, RodzajWpisu(w), n);
    }
  }
  // With the last report at record 50, a change at record 60 still leaves one currency, while one
  // at 35 splits the report.
  wynik.JednaWaluta = wynik.ZmianaWaluty == BrakNumeruRekordu || wynik.OstatniRaport < wynik.ZmianaWaluty;
  return true;
}

bool UstalonoMaxNumerZerowaniaRAM(uint8_t& wynik) {
  if (NumerBledu != 0) return false;
  uint8_t b = 0;
  if (OdczytanoBajtDanychUrzadzenia(BlokDanychUrzadzenia128, 33, &b)) {
    wynik = b;
    return true;
  }
  // No byte without an error means falling back to the fiscal memory; an error ends the call with
  // the result untouched.
  if (NumerBledu != 0) return false;
  if (!UstalonoMaxNrRekorduObjetegoSumaKontrolna()) return false;
  const int64_t h = NajwyzszyRekordZSuma();
  uint8_t najwyzszy = 0;
  // Decoded apart from the report's printing data.
  TypDaneDoDrukowaniaRekordu pomocniczy;
  for (uint32_t n = 0; static_cast<int64_t>(n) <= h; ++n) {
    if (!OdczytanoRekordZPamieciFiskalnej(n)) return false;
    if (JestPustyZBlednaSuma(n)) break;
    const RekordZPamieciFiskalnej& w = *WpisRekorduZPamieciFiskalnej(n);
    if (!RekordJestZweryfikowany(n) || !RekordMaPoprawnaSumeKontrolna(n) || RodzajWpisu(w) != RekordZerowaniaRAM)
      continue;
    if (!WyciagnietoDaneDoDrukowaniaRekordu(n, pomocniczy)) return false;
    // The last valid reset wins, without comparing values; with none found the result is 0.
    najwyzszy = static_cast<uint8_t>(pomocniczy.NrRaportu);
  }
  wynik = najwyzszy;
  return true;
}
