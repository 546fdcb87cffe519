// The sales buffers of a register: the sales page reader in its six modes,
// the returns pages and the sales data line.
#include "programs/sales/sprzedaz.h"
#include "programs/wyjscie.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/napis.h"
#include "frame/napzbpro.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "frame/sysstrin.h"
#include "frame/tymczas.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "programs/petle.h"

uint8_t CzyszczenieBezSlowaKluczowego = 0;

namespace {

constexpr uint8_t BladOtwarciaPlikuWyjsciowego = 8;
constexpr uint8_t BladZapisuDoPlikuWyjsciowego = 17;
constexpr uint8_t BladNiepoprawnaOdpowiedz = 23;
constexpr uint8_t BladRozkazNiedostepny = 25;

constexpr int16_t BezPodkodu = -1;

// The TervoESC modes of the page reader.
struct TrybStrony {
  uint8_t KodPierwszej;
  uint8_t KodNastepnej;
  int16_t Podkod;  // data byte of A1h; 80h added for a next page
  uint8_t Potwierdzenie;
  uint8_t Dane;
  uint8_t Odpowiedz;
  uint8_t Dlugosc;  // record length, check byte included
  uint8_t Rekordow;
  bool BajtKontrolny;
};

constexpr TrybStrony TablicaTrybowStrony[] = {
    {0xA2, 0xA3, BezPodkodu, 57, 0, 0, 11, 5, false},
    {0x47, 0x48, BezPodkodu, 67, 0, 0, 13, 5, false},
    {0xA1, 0xA1, 0x10, 1, 1, 62, 12, 5, true},
    {0xA1, 0xA1, 0x11, 1, 1, 170, 12, 14, true},
};
static_assert(std::size(TablicaTrybowStrony) == TrybSprzedazySTX);

// The TervoSTX modes: the request and the descriptor of a record's field.
struct TrybStronySTX {
  const char* Rozkaz;
  char Pole;
};
constexpr TrybStronySTX TablicaTrybowStronySTX[] = {{"SCR", 'C'}, {"SRR", 'D'}};

// The returns page of TervoESC.
constexpr uint8_t KodStronyZwrotow = 0xA5;
constexpr uint8_t PotwierdzenieStronyZwrotow = 1;
constexpr uint8_t DaneStronyZwrotow = 1;
constexpr uint8_t OdpowiedzStronyZwrotow = 178;
constexpr uint8_t DlugoscRekorduZwrotu = 11;
constexpr uint8_t RekordowStronyZwrotow = 16;

constexpr uint8_t KoniecStrony = 0xFF;
constexpr uint8_t NajwiecejLiniiStrony = 255;

bool OtwartoPlikWyjsciowyDoDopisywania() {
  if (PlikWyjsciowy != -1) return true;
  if (OtwartoPlik(&PlikWyjsciowy, PelnaNazwaPlikuWyjsciowego(), TrybDopisywanie)) return true;
  PlikWyjsciowy = -1;
  UstawienieBledu(BladOtwarciaPlikuWyjsciowego);
  return false;
}

// Closed after every page, so that every finished page is on disk.
void ZamknieciePlikuWyjsciowegoPoStronie() {
  if (!ZamknietoPlikBezBledu(&PlikWyjsciowy)) UstawienieBleduJesliBrak(BladZapisuDoPlikuWyjsciowego);
}

// The `rekordow` records of a TervoESC page from the first received byte,
// written to the open output file by `zapis`: the page lands whole or not
// at all, as a failed or short write (or sync) cuts the output back to
// where the page began, so no torn line stays behind.
template <class Zapis>
bool ZapisanoStroneWCalosci(uint32_t rekordow, uint8_t dlugosc, Zapis&& zapis) {
  int64_t przedStrona = 0;
  if (!ZanotowanoDlugoscPliku(PlikWyjsciowy, &przedStrona)) {
    UstawienieBledu(BladZapisuDoPlikuWyjsciowego);
    return false;
  }
  for (uint32_t k = 0; k < rekordow && NumerBledu == 0; ++k) {
    uint8_t rekord[16] = {};
    std::memcpy(rekord, &BajtyOdebrane[1 + k * dlugosc], dlugosc);
    zapis(std::span<uint8_t>(rekord, dlugosc));
  }
  if (NumerBledu == 0 && ::fsync(PlikWyjsciowy) != 0 && errno != EINVAL && errno != EROFS)
    UstawienieBledu(BladZapisuDoPlikuWyjsciowego);
  if (NumerBledu == 0) return true;
  ObcietoPlikDoDlugosci(PlikWyjsciowy, przedStrona);
  return false;
}

void StronaTervoESC(uint8_t nastepna, const TrybStrony& t, uint8_t tryb, uint8_t* licznik) {
  if (t.Podkod != BezPodkodu) BajtyDoPoslania[1] = static_cast<uint8_t>(t.Podkod | (nastepna ? 0x80 : 0));
  PoslanieSekwencjiSterujacej(nastepna ? t.KodNastepnej : t.KodPierwszej, t.Potwierdzenie, t.Dane, t.Odpowiedz);
  if (NumerBledu) return;

  // The records from the first received byte up to the one that begins
  // with FFh.  Their check bytes are all checked before anything of the
  // page is written: a page damaged on the line leaves the output as it was.
  uint32_t rekordow = 0;
  for (; rekordow < t.Rekordow; ++rekordow) {
    const uint32_t i = 1 + rekordow * t.Dlugosc;
    if (i + t.Dlugosc > DlugoscBuforaSekwencji || BajtyOdebrane[i] == KoniecStrony) break;
    if (t.BajtKontrolny && !SprawdzSumeXORBajtowOdebranych(0, i, t.Dlugosc)) return;
  }
  if (rekordow == 0) return;
  if (!OtwartoPlikWyjsciowyDoDopisywania()) return;
  if (!ZapisanoStroneWCalosci(rekordow, t.Dlugosc, [tryb](std::span<uint8_t> r) { ZapiszSprzedaz(r, tryb); })) return;
  *licznik = static_cast<uint8_t>(rekordow < NajwiecejLiniiStrony ? rekordow : NajwiecejLiniiStrony);
  ZamknieciePlikuWyjsciowegoPoStronie();
}

// Values of one TervoSTX record; kept out of the stack (each holds 4 KB).
TFraMeString PoleA, PoleRekordu;
PorcjaLiniiDanych Porcja;

void StronaTervoSTX(uint8_t nastepna, const TrybStronySTX& t, uint8_t* licznik) {
  SetFrameHeaderForNextCommandId(&TF_RamkaDoPoslania);
  CStringToFrameString(t.Rozkaz, 0, &TFS_Rozkaz);
  CStringToFrameString(nastepna ? "0" : "1", 'A', &PoleA);
  MergeTFraMeStrings(&TF_RamkaDoPoslania.data_section, 0, ZnakGS, {&TFS_Rozkaz, &PoleA});
  {
    // A next request gives away the page in the temporary file, which its
    // answer confirms: the flag comes first, before anything else, the log
    // lines of the request and of the answer too.
    WstrzymanieLoguRamek wstrzymanie(nastepna != 0 && IstniejePlikTymczasowy());
    if (SendFrame(TF_RamkaDoPoslania) != 0) return;
    if (ReceiveAnswerFrame(TF_RamkaDoPoslania, &TF_RamkaOdebrana)) return;
    if (nastepna && IstniejePlikTymczasowy() && !UtworzonoPlikFlagi()) {
      // Without its flag the page is never given up: the flag's error
      // stands, and the report says where the page is.
      ZabezpieczenieStronyBezFlagi();
      return;
    }
  }
  if (!UwzglednionoIstnieniePlikuTymczasowegoIPlikuFlagi()) return;

  // The new page: its lines go to a new temporary file behind a copy of the
  // output file, in one write.
  const TFraMeString& sekcja = TF_RamkaOdebrana.data_section;
  const uint32_t pol = LiczbaCzesciZLitera(sekcja, ZnakGS, t.Pole);
  Porcja.Wyczyszczenie();
  Napis linia;
  for (uint32_t i = 1; i <= pol; ++i) {
    if (!GetFieldFromSectionByDSC(sekcja, t.Pole, i, pol, &PoleRekordu)) return;
    if (PoleRekordu.length == 0) break;
    if (!ZbudowanoLinieRekorduTervoSTX(PoleRekordu, linia)) return;
    Porcja.Dodanie(linia.Widok());
  }
  if (Porcja.LiczbaLinii() == 0) return;
  if (!PrzygotowanoStroneWPlikuTymczasowym(Porcja)) return;
  *licznik =
      static_cast<uint8_t>(Porcja.LiczbaLinii() < NajwiecejLiniiStrony ? Porcja.LiczbaLinii() : NajwiecejLiniiStrony);
}

}  // namespace

void OdbierzDaneOSprzedazach(uint8_t nastepna, uint8_t tryb, uint8_t* licznik) {
  uint8_t zbedny = 0;
  if (licznik == nullptr) licznik = &zbedny;
  *licznik = 0;
  if (NumerBledu) return;
  if (tryb < TrybSprzedazySTX)
    StronaTervoESC(nastepna, TablicaTrybowStrony[tryb], tryb, licznik);
  else if (tryb <= TrybZwrotowSTX)
    StronaTervoSTX(nastepna, TablicaTrybowStronySTX[tryb - TrybSprzedazySTX], licznik);
  else
    UstawienieBledu(BladRozkazNiedostepny);
}

void ZapiszSprzedaz(std::span<uint8_t> rekord, uint8_t tryb) {
  if (rekord.size() < DlugoscRekorduZwrotu) return UstawienieBleduJesliBrak(BladNiepoprawnaOdpowiedz);
  std::swap(rekord[0], rekord[1]);
  const bool czwartePole = tryb == TrybSprzedazy47h && rekord.size() >= 13;
  ZapisanoLinieWyjscia(LiniaRekorduTervoESC(rekord, czwartePole));
}

void KonwersjaBajtowOpisujacychZKoduU2(uint32_t poczatek, std::span<uint8_t> bajty) {
  if (poczatek > bajty.size() || bajty.size() - poczatek < 4) return;
  unsigned przeniesienie = 1;  // ~x + 1, from the lowest byte
  for (uint32_t i = poczatek; i < poczatek + 4; ++i) {
    const unsigned s = static_cast<uint8_t>(~bajty[i]) + przeniesienie;
    bajty[i] = static_cast<uint8_t>(s);
    przeniesienie = s >> 8;
  }
}

void OdbierzDaneOZwrotach(uint8_t strona) {
  if (NumerBledu) return;
  BajtyDoPoslania[1] = strona;
  PoslanieSekwencjiSterujacej(KodStronyZwrotow, PotwierdzenieStronyZwrotow, DaneStronyZwrotow, OdpowiedzStronyZwrotow);
  if (NumerBledu) return;
  uint32_t rekordow = 0;
  for (; rekordow < RekordowStronyZwrotow; ++rekordow) {
    const uint32_t i = 1 + rekordow * DlugoscRekorduZwrotu;
    if (i + DlugoscRekorduZwrotu > DlugoscBuforaSekwencji || BajtyOdebrane[i] == KoniecStrony) break;
  }
  if (rekordow == 0) return;
  ZapisanoStroneWCalosci(rekordow, DlugoscRekorduZwrotu,
                         [](std::span<uint8_t> r) { ZapiszZwrot(r.first(DlugoscRekorduZwrotu)); });
}

void ZapiszZwrot(std::span<uint8_t> rekord) {
  if (rekord.size() < DlugoscRekorduZwrotu) return UstawienieBleduJesliBrak(BladNiepoprawnaOdpowiedz);
  std::swap(rekord[0], rekord[1]);
  ZapisanoLinieWyjscia(LiniaRekorduTervoESC(rekord, false));
}
