// The fiscal-memory record table.
#include "reserve/rekordy.h"

#include <cstring>
#include <vector>

#include "frame/bledy.h"
#include "frame/xorpro.h"
#include "link/pamfisk.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "link/typkasy.h"

namespace {

// Allocated on first use: a register's table can hold 65,536 records.
std::vector<RekordZPamieciFiskalnej>& Tablica() {
  static std::vector<RekordZPamieciFiskalnej> tablica;
  return tablica;
}

constexpr uint8_t KodRekordu = 0x9A;
constexpr int MaksymalnieProb = 10;

int32_t NajwyzszyRekordZSuma() { return SzczegoloweDaneOTypieUrzadzenia.MaxNrRekorduObjetegoSumaKontrolna.Wartosc; }

// The entry of a record up to the highest one under the check sum, the
// table grown to it when needed.
RekordZPamieciFiskalnej* WpisDoZapisu(uint32_t numer) {
  auto& t = Tablica();
  if (numer >= LiczbaRekordowPamieciFiskalnej) return nullptr;
  if (numer >= t.size()) t.resize(numer + 1);
  return &t[numer];
}

void WyczyszczenieWpisu(RekordZPamieciFiskalnej& w) { w = RekordZPamieciFiskalnej{}; }

// One read of the record: the status byte in front of the data bytes, in
// bajty[1..l].
bool OdczytanoRaz(uint32_t numer, uint8_t l, uint8_t* bajty) {
  BajtyDoPoslania[1] = static_cast<uint8_t>(numer & 0xFF);
  BajtyDoPoslania[2] = static_cast<uint8_t>((numer >> 8) & 0xFF);
  PoslanieSekwencjiSterujacej(KodRekordu, 1, 2, l);
  if (NumerBledu != 0) return false;
  bajty[1] = BajtyOdebrane[255];
  std::memcpy(bajty + 2, BajtyOdebrane + 1, static_cast<std::size_t>(l) - 1);
  return true;
}

void DoBuforaOdpowiedzi(const uint8_t* bajty, uint8_t l) { std::memcpy(BajtyOdebrane + 1, bajty + 1, l); }

}  // namespace

RekordZPamieciFiskalnej* WpisRekorduZPamieciFiskalnej(uint32_t numer) {
  auto& t = Tablica();
  return numer < t.size() ? &t[numer] : nullptr;
}

bool OdczytanoRekordZPamieciFiskalnej(uint32_t numer) {
  if (NumerBledu != 0) return false;
  if (!KasaIIGeneracji()) {
    UstawienieBledu(25);
    return false;
  }
  if (!UstalonoMaxNrRekorduObjetegoSumaKontrolna()) return false;
  const int32_t h = NajwyzszyRekordZSuma();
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

  RekordZPamieciFiskalnej* w = WpisDoZapisu(numer);
  if (w == nullptr) {
    UstawienieBledu(23);
    return false;
  }
  bool zapamietano = false;
  uint32_t oczekiwanaPierwsza = 0, obliczonaPierwsza = 0;
  for (int proba = 0; proba < MaksymalnieProb; ++proba) {
    if (!OdczytanoRaz(numer, l, bajty)) return false;
    WyczyszczenieWpisu(*w);
    w->Status = bajty[1];
    uint32_t oczekiwana = 0, obliczona = 0;
    if (!dwaBajty) {
      w->Rodzaj = w->Status;
      for (int i = 1; i <= l - 2; ++i) w->Dane[i] = bajty[i + 1];
      oczekiwana = bajty[l];
      obliczona = SumaXORBajtow(std::span<const uint8_t>(w->Dane, sizeof w->Dane), 0, 1, static_cast<uint32_t>(l - 2));
    } else {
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

bool WykonanoResetWektoraRekordZPamieciFiskalnej(uint32_t numer) {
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
  return w != nullptr && (w->Status | 0x40) == 0xFF;
}

uint8_t RekordJestZweryfikowany(uint32_t numer) {
  const RekordZPamieciFiskalnej* w = WpisRekorduZPamieciFiskalnej(numer);
  return w != nullptr && (w->Status | 0x41) != 0xFF;
}

uint8_t RekordMaPoprawnaSumeKontrolna(uint32_t numer) {
  const RekordZPamieciFiskalnej* w = WpisRekorduZPamieciFiskalnej(numer);
  return w != nullptr && w->PoprawnaSumaKontrolna;
}
