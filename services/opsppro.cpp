// The sales-position buffer: record kinds, the describing bytes, the item
// lines, and the readers of one portion over TervoESC and TervoSTX.
#include "services/opsppro.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "frame/bledy.h"
#include "frame/konwers.h"
#include "frame/linie.h"
#include "frame/napis.h"
#include "frame/raport.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/syspliki.h"
#include "frame/sysstrin.h"
#include "frame/xorpro.h"
#include "link/identyf.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "link/typkasy.h"
#include "reserve/pamiecpozycji.h"

uint8_t BajtyOpisujacePozycji[DlugoscBajtowOpisujacych] = {};

namespace {

constexpr uint8_t BladNiepoprawnaOdpowiedz = 23;
constexpr uint8_t BladNAK = 24;
constexpr uint8_t BladRozkazNiedostepny = 25;
constexpr uint8_t BladOtwarciaPlikuWyjsciowego = 8;
constexpr uint8_t BladZapisuDoPlikuWyjsciowego = 17;
constexpr uint8_t BladNieobslugiwanegoPodkoduA1h = 208;

// ---- Buffer modes over TervoESC ---------------------------------------------

constexpr int16_t BezPodkodu = -1;

struct TrybBuforaPozycji {
  uint8_t KodPierwszej;
  uint8_t KodNastepnej;
  int16_t Podkod;  // data byte of A1h (80h added for a further portion)
  uint8_t Potwierdzenie;
  uint8_t Dane;
  uint8_t Odpowiedz;
  uint8_t OdpowiedzWegierska;
  uint8_t Dlugosc;  // record length; 0: from the device
  uint8_t DlugoscWegierska;
  uint8_t RekordowWPorcji;
  bool BajtKontrolny;
};

constexpr TrybBuforaPozycji TablicaTrybowBuforaPozycji[NajwyzszyTrybBuforaPozycji + 1] = {
    {0xAD, 0xAE, BezPodkodu, 66, 0, 0, 0, 16, 16, 4, false},
    {0xA1, 0xA1, 0x00, 1, 1, 70, 70, 17, 17, 4, true},
    {0xEE, 0xE9, BezPodkodu, 62, 0, 0, 0, 20, 20, 3, false},
    {0xA1, 0xA1, 0x01, 1, 1, 65, 65, 21, 21, 3, true},
    {0xD6, 0xD5, BezPodkodu, 89, 0, 0, 0, 29, 29, 3, false},
    {0xA1, 0xA1, 0x02, 1, 1, 92, 101, 30, 33, 3, true},
    {0xA1, 0xA1, 0x03, 1, 1, 116, 116, 38, 38, 3, true},
    {0xA1, 0xA1, 0x04, 1, 1, 174, 174, 43, 43, 4, true},
    {0x61, 0x61, BezPodkodu, 1, 2, 0, 0, 0, 0, 1, true},
};

// A record of mode 8 must fit the describing bytes.
constexpr uint32_t NajwiekszaDlugoscRekorduBuforaPozycji = DlugoscBajtowOpisujacych - 1;

// ---- Record kinds by the first byte -----------------------------------------

struct RodzajRekordu {
  uint8_t Od, Do;
  uint8_t Kod;
  uint8_t KodWegierski;
};

constexpr uint8_t KodSprzedazy = 0;
constexpr uint8_t KodLogowania = 14;
constexpr uint8_t KodWylogowania = 15;

constexpr RodzajRekordu TablicaRodzajowRekordow[] = {
    {0x00, 0x80, KodSprzedazy, KodSprzedazy},  // sale item (refined by bit 7 of bytes 2 and 8)
    {0x81, 0xE4, 1, 2},                        // return item
    {0xE5, 0xEB, KodRekorduNieznanegoTypu, KodRekorduNieznanegoTypu},
    {0xEC, 0xEC, 7, 7},    // payments, newer form
    {0xED, 0xED, 11, 11},  // shift close, statistics 1
    {0xEE, 0xEE, 12, 12},  // statistics 2
    {0xEF, 0xEF, 13, 13},  // statistics 3
    {0xF0, 0xF4, KodRekorduNieznanegoTypu, KodRekorduNieznanegoTypu},
    {0xF5, 0xF5, 18, 18},                    // buyer's tax number
    {0xF6, 0xF6, 16, 16},                    // message read
    {0xF7, 0xF7, 17, 17},                    // message sent
    {0xF8, 0xF8, KodLogowania, KodLogowania},  // login or logout (byte 25)
    {0xF9, 0xF9, 10, 10},                    // shift close, amounts
    {0xFA, 0xFA, 9, 9},                      // cash deposit or withdrawal
    {0xFB, 0xFB, 8, 8},                      // gift for a bonus card
    {0xFC, 0xFC, 5, 5},                      // payments
    {0xFD, 0xFD, 6, 6},                      // payments
    {0xFE, 0xFE, 3, 4},                      // discount; customer card on Hungarian registers
};

// Sale item codes by bit 7 of byte 2 and bit 7 of byte 8.
constexpr uint8_t KodySprzedazy[2][2] = {{0, 19}, {20, 21}};  // [byte 2][byte 8]

bool KodSprzedazyLubZwrotu(uint8_t kod) { return kod <= 2 || (kod >= 19 && kod <= 21); }

// ---- Decoding ----------------------------------------------------------------


struct KopiaBajtow {
  uint8_t DoD;  // first describing byte
  uint8_t OdR;  // first record byte
  uint8_t Ile;
};

// The codes whose describing bytes are a packed date and plain copies.
struct DekodowanieRekordu {
  uint8_t Kod;
  int8_t Data;    // record byte of the packed date's first byte
  int8_t Minuta;  // record byte of the minute (into d4)
  KopiaBajtow Kopie[2];
};

constexpr DekodowanieRekordu TablicaDekodowania[] = {
    {8, 1, 5, {{6, 6, 15}, {0, 0, 0}}},
    {9, 4, 8, {{6, 1, 3}, {9, 9, 5}}},
    {10, 3, 7, {{7, 1, 2}, {14, 12, 25}}},
    {11, 3, 7, {{7, 1, 2}, {9, 8, 29}}},
    {12, 3, 7, {{7, 1, 2}, {9, 8, 29}}},
    {13, 3, 7, {{7, 1, 2}, {9, 8, 29}}},
    {14, 3, 7, {{7, 1, 2}, {9, 8, 29}}},
    {15, 3, 7, {{7, 1, 2}, {9, 8, 29}}},
    {16, 1, 5, {{7, 6, 36}, {0, 0, 0}}},
    {17, 1, 5, {{7, 6, 36}, {0, 0, 0}}},
};

struct SpakowanaData {
  uint8_t Rok, Miesiac, Dzien, Godzina, Szesciobitowa;
};

SpakowanaData RozpakowanieDaty(const uint8_t* p) {
  return {static_cast<uint8_t>(p[0] & 0x7F), static_cast<uint8_t>(p[1] & 0x0F), static_cast<uint8_t>(p[2] & 0x1F),
          static_cast<uint8_t>(p[3] & 0x1F), static_cast<uint8_t>((p[2] >> 5) * 8 + (p[3] >> 5))};
}

void KopiowanieBajtow(std::span<uint8_t, DlugoscBajtowOpisujacych> d, const uint8_t* r, uint32_t doD, uint32_t odR,
                      uint32_t ile) {
  for (uint32_t k = 0; k < ile && doD + k < DlugoscBajtowOpisujacych && odR + k < DlugoscBajtowOpisujacych; ++k)
    d[doD + k] = r[odR + k];
}

// The year of a shift's opening: one below the record's when the opening's
// month, day, hour and minute come after the record's.
uint8_t RokOtwarciaZmiany(std::span<const uint8_t, DlugoscBajtowOpisujacych> d) {
  for (int k = 0; k < 4; ++k) {
    if (d[10 + k] == d[1 + k]) continue;
    return d[10 + k] > d[1 + k] ? static_cast<uint8_t>(d[0] - 1) : d[0];
  }
  return d[0];
}

// ---- Item lines -----------------------------------------------------------------

class LiniaPozycji {
 public:
  void Pole(std::string_view s) {
    if (pola_++) n_.Dolacz(ZnakOddzielajacyDane);
    n_.Dolacz(s);
  }
  // d[od..do] as one unsigned little-endian number.
  void Liczba(BajtyOpisujace d, uint32_t od, uint32_t doB, uint8_t dziesietne = 0) {
    Pole(NapisZBajtowOpisujacych(d, od, doB, dziesietne));
  }
  void LiczbaU2(BajtyOpisujace d, uint32_t od, uint32_t doB, uint8_t dziesietne = 0) {
    Pole(NapisZBajtowOpisujacychWKodzieU2(d, od, doB, dziesietne));
  }
  // At least `cyfr` digits, zeros in front.
  void Cyfry(BajtyOpisujace d, uint32_t od, uint32_t doB, uint32_t cyfr) {
    Napis t(NapisZBajtowOpisujacych(d, od, doB, 0));
    UzupelnienieNapisuZLewejStrony(t, cyfr, '0');
    Pole(t);
  }
  void Numer(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%u", v);
    Pole(b);
  }
  void Data(BajtyOpisujace d) { Trzy(d[0], d[1], d[2], '.'); }
  void Godzina(BajtyOpisujace d) {
    char b[16];
    std::snprintf(b, sizeof b, "%02u:%02u", d[3], d[4]);
    Pole(b);
  }
  void Trzy(uint8_t a, uint8_t b, uint8_t c, char sep) {
    char t[24];
    std::snprintf(t, sizeof t, "%02u%c%02u%c%02u", a, sep, b, sep, c);
    Pole(t);
  }
  // Bytes as characters: a NUL adds nothing; with `ffJakoSpacja` an FFh byte
  // is a space.
  void Tekst(BajtyOpisujace d, uint32_t od, uint32_t doB, bool ffJakoSpacja = false) {
    Napis t;
    for (uint32_t k = od; k <= doB && k < DlugoscBajtowOpisujacych; ++k) {
      char c = static_cast<char>(d[k]);
      if (ffJakoSpacja && d[k] == 0xFF) c = ' ';
      t.Dolacz(c);
    }
    Napis czysty;
    DolaczenieTekstuUrzadzeniaDoLinii(czysty, t.Widok());
    Pole(czysty);
  }
  void Bity(uint8_t bajt) {
    for (int b = 7; b >= 0; --b) Pole((bajt >> b) & 1 ? "1" : "0");
  }
  const Napis& Tekst() const { return n_; }
  const char* Wynik() {
    StringZwracanyPrzezFunkcje = n_;
    return StringZwracanyPrzezFunkcje.c_str();
  }

 private:
  Napis n_;
  unsigned pola_ = 0;
};

bool NowszaKasa() { return KasaPolskaWIBLubNowsza(); }

// The item lines of the events whose fields are fixed: the line type, then
// the fields in order.
enum class RodzajPola : uint8_t { Liczba, LiczbaU2, Cyfry, Data, Godzina, Bity, Tekst, ZnakiFF, JedenGdyFF, Puste };

struct PoleLinii {
  RodzajPola Rodzaj;
  uint8_t Od = 0, Do = 0;
  uint8_t Parametr = 0;  // decimals, digits
};

constexpr PoleLinii L(uint8_t od, uint8_t doB, uint8_t dziesietne = 0) { return {RodzajPola::Liczba, od, doB, dziesietne}; }
constexpr PoleLinii U2(uint8_t od, uint8_t doB) { return {RodzajPola::LiczbaU2, od, doB, 0}; }
constexpr PoleLinii C2(uint8_t b) { return {RodzajPola::Cyfry, b, b, 2}; }
constexpr PoleLinii DATA{RodzajPola::Data};
constexpr PoleLinii GODZ{RodzajPola::Godzina};
constexpr PoleLinii BITY(uint8_t b) { return {RodzajPola::Bity, b, b, 0}; }
constexpr PoleLinii TXT(uint8_t od, uint8_t doB) { return {RodzajPola::Tekst, od, doB, 0}; }
constexpr PoleLinii FF13{RodzajPola::ZnakiFF, 13, 25, 0};
constexpr PoleLinii JEDEN_FF(uint8_t b) { return {RodzajPola::JedenGdyFF, b, b, 0}; }
constexpr PoleLinii PUSTE{RodzajPola::Puste};

constexpr std::size_t NajwiecejPolOpisu = 12;

struct OpisLinii {
  uint8_t Kod;
  const char* Typ;
  uint8_t IlePol;
  PoleLinii Pola[NajwiecejPolOpisu];
};

constexpr OpisLinii TablicaOpisowLinii[] = {
    {8, "9", 8, {DATA, GODZ, C2(5), L(6, 10), L(11, 12), L(13, 13), L(14, 16), L(17, 20)}},
    {11, "7", 11, {C2(5), L(7, 8), DATA, GODZ, L(9, 10), U2(11, 14), L(15, 16), L(17, 20), L(21, 22), L(23, 26), L(27, 28)}},
    {12, "8", 10, {C2(5), L(7, 8), DATA, GODZ, L(9, 12), L(13, 16), L(17, 20), L(21, 24), L(25, 28), L(29, 32)}},
    {13, "17", 10, {C2(5), L(7, 8), DATA, GODZ, L(9, 12), L(13, 16), L(17, 18), L(19, 20), L(21, 24), PUSTE}},
    {14, "13", 8, {C2(5), L(7, 8), DATA, GODZ, C2(9), BITY(10), JEDEN_FF(25), FF13}},
    {15, "14", 4, {C2(5), DATA, GODZ, L(11, 11)}},
    {16, "15", 4, {C2(5), DATA, GODZ, L(7, 8)}},
    {17, "16", 5, {C2(5), DATA, GODZ, L(7, 7), TXT(8, 42)}},
    {18, "29", 3, {L(3, 4), L(1, 2), TXT(5, 23)}},
};

const char* OpisWedlugTablicy(BajtyOpisujace d, uint8_t kod) {
  LiniaPozycji l;
  for (const auto& o : TablicaOpisowLinii) {
    if (o.Kod != kod) continue;
    l.Pole(o.Typ);
    for (uint8_t k = 0; k < o.IlePol; ++k) {
      const PoleLinii& p = o.Pola[k];
      switch (p.Rodzaj) {
        case RodzajPola::Liczba: l.Liczba(d, p.Od, p.Do, p.Parametr); break;
        case RodzajPola::LiczbaU2: l.LiczbaU2(d, p.Od, p.Do, p.Parametr); break;
        case RodzajPola::Cyfry: l.Cyfry(d, p.Od, p.Do, p.Parametr); break;
        case RodzajPola::Data: l.Data(d); break;
        case RodzajPola::Godzina: l.Godzina(d); break;
        case RodzajPola::Bity: l.Bity(d[p.Od]); break;
        case RodzajPola::Tekst: l.Tekst(d, p.Od, p.Do); break;
        case RodzajPola::ZnakiFF: l.Tekst(d, p.Od, p.Do, true); break;
        case RodzajPola::JedenGdyFF: l.Pole(d[p.Od] == 0xFF ? "1" : "0"); break;
        case RodzajPola::Puste: l.Pole(""); break;
      }
    }
    break;
  }
  return l.Wynik();
}

// Writes one item line; on success hands it to the receipt-item memory
// when asked to.  False with error 17 when it cannot be written.
bool ZapisanoLiniePozycji(const Napis& linia, bool doPamieci) {
  if (!ZapisanoLinieWyjscia(linia)) return false;
  if (doPamieci) ZapisaniePozycjiDoPamieciDlaKasWegierskich(linia.c_str());
  return true;
}

bool OtwartoPlikWyjsciowyDoDopisywania() {
  if (PlikWyjsciowy >= 0) return true;
  if (OtwartoPlik(&PlikWyjsciowy, PelnaNazwaPlikuWyjsciowego(), TrybDopisywanie)) return true;
  PlikWyjsciowy = -1;
  UstawienieBledu(BladOtwarciaPlikuWyjsciowego);
  return false;
}

void ZamknieciePlikuWyjsciowegoGdyOtwarty() {
  if (PlikWyjsciowy >= 0) ZamknieciePliku(&PlikWyjsciowy);
}

}  // namespace

// The lines gathered in a memory file, which is asked for once per process.
int& ZapisPorcji::Pamiec() {
  static int plik = -1;
  if (plik == -1) plik = ::memfd_create("tervo-porcja", MFD_CLOEXEC);
  if (plik == -1) plik = -2;  // not to be asked again
  return plik;
}

void ZapisPorcji::Rozpocznij() {
  if (aktywny_ || PlikWyjsciowy < 0 || Pamiec() < 0) return;
  struct stat st {};
  if (::fstat(PlikWyjsciowy, &st) != 0) return;
  rozmiar_ = st.st_size;
  linie_ = DaneKompletneDoRaportu.Wyjscie.Linie;
  linieDanych_ = DaneKompletneDoRaportu.Wyjscie.LinieDanych;
  plik_ = PlikWyjsciowy;
  PlikWyjsciowy = Pamiec();
  aktywny_ = true;
}

void ZapisPorcji::Zakoncz() {
  if (!aktywny_) return;
  aktywny_ = false;
  PlikWyjsciowy = plik_;
  const int pamiec = Pamiec();
  const off_t ile = ::lseek(pamiec, 0, SEEK_END);
  ::lseek(pamiec, 0, SEEK_SET);
  static char bufor[64 * 1024];
  for (off_t zostalo = ile; zostalo > 0;) {
    const std::size_t n = zostalo < static_cast<off_t>(sizeof bufor) ? static_cast<std::size_t>(zostalo) : sizeof bufor;
    if (!OdczytanoLubZapisanoDoPliku(0, pamiec, bufor, n) || !OdczytanoLubZapisanoDoPliku(1, plik_, bufor, n)) {
      UstawienieBleduJesliBrak(BladZapisuDoPlikuWyjsciowego);
      // Nothing of the portion stays: a line cut in two would glue the
      // next run's lines onto itself.
      if (::ftruncate(plik_, rozmiar_) == 0) {
        DaneKompletneDoRaportu.Wyjscie.Linie = linie_;
        DaneKompletneDoRaportu.Wyjscie.LinieDanych = linieDanych_;
      }
      break;
    }
    zostalo -= static_cast<off_t>(n);
  }
  if (::ftruncate(pamiec, 0) != 0) {
    // A memory file that cannot be emptied is not used again.
    ::close(pamiec);
    Pamiec() = -2;
    return;
  }
  ::lseek(pamiec, 0, SEEK_SET);
}

namespace {

// One payment entry of the newer form (code 7, Hungarian code 5): its two
// amounts and the place of the next entry.
struct WpisPlatnosci {
  uint32_t Pierwsza, Druga;  // first byte of each 4-byte amount
  uint32_t Nastepny;
};

WpisPlatnosci WpisPlatnosciNowszej(uint32_t p, uint8_t h) {
  const bool bit3 = (h & 0x08) != 0;
  const bool gorna = (h >> 4) != 0;
  if (!bit3 && !gorna) return {p + 1, p + 1, p + 5};
  if (!bit3) return {p + 1, p + 5, p + 9};
  if (!gorna) return {p + 1, p + 1, p + 9};
  return {p + 5, p + 1, p + 9};
}

// The payments of the newer form: line type, the last p of an entry, the
// decimals of the first amount by the entry's high nibble.
void ZapisaniePlatnosciNowszych(BajtyOpisujace d, const char* typ, uint32_t ostatniePolozenie, bool wegierska) {
  for (uint32_t p = 5; p <= ostatniePolozenie && p < DlugoscBajtowOpisujacych;) {
    const uint8_t h = d[p];
    if (h == 0) return;
    const WpisPlatnosci w = WpisPlatnosciNowszej(p, h);
    LiniaPozycji l;
    l.Pole(typ);
    l.Liczba(d, 3, 4);
    l.Liczba(d, 1, 2);
    char b[8];
    std::snprintf(b, sizeof b, "%u", h & 7u);
    l.Pole(b);
    std::snprintf(b, sizeof b, "%u", static_cast<unsigned>(h >> 4));
    l.Pole(b);
    l.Pole(h & 0x08 ? "1" : "0");
    // Forint amounts: every report number is within the forint range, so the
    // decimals follow from the entry alone.
    const uint8_t dziesietne = wegierska && (h >> 4) != 0 ? 2 : 0;
    l.Liczba(d, w.Pierwsza, w.Pierwsza + 3, dziesietne);
    l.Liczba(d, w.Druga, w.Druga + 3, 0);
    if (!ZapisanoLiniePozycji(l.Tekst(), wegierska)) return;
    p = w.Nastepny;
  }
}

// A record code of which only the first byte ranges are known is written
// as a record of any other kind.
uint8_t KodDoZapisu(uint8_t kod) { return kod <= KodRekorduNieznanegoTypu ? kod : KodRekorduNieznanegoTypu; }

}  // namespace

// ---- Record codes and decoding ------------------------------------------------

uint8_t KodRekorduZBufora(std::span<const uint8_t> rekord, bool wegierska) {
  auto bajt = [&](std::size_t i) -> uint8_t { return i < rekord.size() ? rekord[i] : 0; };
  const uint8_t r0 = bajt(0);
  if (r0 == 0xFF) return KodKoncaPorcjiBuforaPozycji;
  uint8_t kod = KodRekorduNieznanegoTypu;
  for (const auto& r : TablicaRodzajowRekordow)
    if (r0 >= r.Od && r0 <= r.Do) {
      kod = wegierska ? r.KodWegierski : r.Kod;
      break;
    }
  if (kod == KodSprzedazy) kod = KodySprzedazy[(bajt(2) & 0x80) ? 1 : 0][(bajt(8) & 0x80) ? 1 : 0];
  if (kod == KodLogowania && bajt(25) != 0) kod = KodWylogowania;
  return kod;
}

void DekodowanieRekorduZBufora(std::span<const uint8_t> rekord, uint8_t kod, uint8_t tryb,
                               std::span<uint8_t, DlugoscBajtowOpisujacych> d) {
  // Every record is read from its own zero-filled copy of exactly its
  // length: nothing of the next record or of the end mark becomes part of it.
  uint8_t r[DlugoscBajtowOpisujacych] = {};
  const uint32_t dlugosc = static_cast<uint32_t>(
      rekord.size() < DlugoscBajtowOpisujacych ? rekord.size() : DlugoscBajtowOpisujacych);
  for (uint32_t k = 0; k < dlugosc; ++k) r[k] = rekord[k];
  ZerowanieBajtowOpisujacych(d);

  if (KodSprzedazyLubZwrotu(kod)) {
    if (kod == 0 || kod >= 19) {
      r[2] &= 0x7F;
      r[8] &= 0x7F;
    }
    KopiowanieBajtow(d, r, 0, 0, 16);
    d[16] = (d[9] & 0x80) ? 1 : 0;
    d[9] &= 0x7F;
    if (tryb >= 2) {
      const SpakowanaData p = RozpakowanieDaty(&r[16]);
      d[17] = p.Rok;
      d[18] = p.Miesiac;
      d[19] = p.Dzien;
      d[20] = p.Godzina;
      d[22] = p.Szesciobitowa;
      d[21] = static_cast<uint8_t>(r[17] >> 4);
    }
    if (tryb >= 4 && dlugosc > 20) KopiowanieBajtow(d, r, 23, 20, dlugosc - 20);
    return;
  }
  if (kod == 3) {
    const bool dluzszy = KasaIIGeneracji() && tryb != 2 && tryb != 3;
    KopiowanieBajtow(d, r, 0, 0, dluzszy ? 31 : 20);
    return;
  }
  for (const auto& dek : TablicaDekodowania) {
    if (dek.Kod != kod) continue;
    const SpakowanaData p = RozpakowanieDaty(&r[dek.Data]);
    d[0] = p.Rok;
    d[1] = p.Miesiac;
    d[2] = p.Dzien;
    d[3] = p.Godzina;
    d[5] = p.Szesciobitowa;
    d[4] = r[dek.Minuta];
    for (const auto& k : dek.Kopie) KopiowanieBajtow(d, r, k.DoD, k.OdR, k.Ile);
    if (kod == 8 && (tryb == 2 || tryb == 3)) d[20] = 0;
    if (kod == 10) {
      d[6] = 1;
      for (int k = 0; k < 4; ++k) d[10 + k] = BCD2BIN(r[8 + k]);
      d[9] = RokOtwarciaZmiany(d);
    }
    return;
  }
  // Payments, customer card, buyer's tax number and any other kind: the
  // whole record.
  KopiowanieBajtow(d, r, 0, 0, dlugosc);
}

// ---- Formatters -------------------------------------------------------------------

const char* OpisPozycjiParagonowejLubZwrotu(BajtyOpisujace dWe, uint8_t kod, uint8_t tryb) {
  uint8_t kopia[DlugoscBajtowOpisujacych];
  std::memcpy(kopia, dWe.data(), DlugoscBajtowOpisujacych);
  std::span<uint8_t, DlugoscBajtowOpisujacych> dz(kopia);
  BajtyOpisujace d(kopia);
  const bool wegierska = KasaWegierska();
  if (kod == 1 || kod == 2) dz[0] = static_cast<uint8_t>(dz[0] - 0x80);
  if (!KasaPolskaWIBLubNowsza() && !KasaPolskaHomologacja2007()) {
    if (dz[14] == 0 && dz[15] == 0) {
      dz[14] = 0x0F;
      dz[15] = 0x27;
    }
    if (dz[1] == 0 && dz[2] == 0) {
      dz[1] = 0x0F;
      dz[2] = 0x27;
    }
  }
  LiniaPozycji l;
  if (tryb >= 2) {
    const char* typ = "1";
    switch (kod) {
      case 0: typ = wegierska && d[16] == 1 ? "6" : "1"; break;
      case 1: typ = "2"; break;
      case 2: typ = d[16] == 1 ? "7" : "5"; break;
      case 19: typ = "10"; break;
      case 20: typ = "11"; break;
      default: typ = "12"; break;
    }
    l.Pole(typ);
  }
  l.Liczba(d, 14, 15);
  l.Liczba(d, 1, 2);
  l.Liczba(d, 0, 0);
  const uint32_t numer = d[3] | (uint32_t{d[4]} << 8);
  constexpr uint32_t GranicaNumeruWegierskiego = 65023;
  if (wegierska) {
    l.Pole(numer > GranicaNumeruWegierskiego ? "1" : "0");
    char b[16];
    std::snprintf(b, sizeof b, "%04u", numer > GranicaNumeruWegierskiego ? numer - GranicaNumeruWegierskiego : numer);
    l.Pole(b);
  } else {
    l.Liczba(d, 16, 16);
    l.Cyfry(d, 3, 4, 4);
  }
  l.Liczba(d, 5, 8, static_cast<uint8_t>(d[9] & 3));
  l.Liczba(d, 10, 13);
  if (tryb >= 2) {
    l.Trzy(d[17], d[18], d[19], '.');
    char b[16];
    if (tryb >= 4)
      std::snprintf(b, sizeof b, "%02u:%02u", d[20], d[23]);
    else
      std::snprintf(b, sizeof b, "%02u", d[20]);
    l.Pole(b);
    l.Liczba(d, 21, 21);
    l.Cyfry(d, 22, 22, 2);
  }
  if (tryb >= 4 && !(kod == 1 && !wegierska)) {
    if (!wegierska && (tryb == 4 || tryb == 5) && (d[31] & 0x80)) {
      dz[31] &= 0x7F;
      l.Cyfry(d, 24, 31, 13);
    } else {
      l.Liczba(d, 24, 27);
      if (wegierska)
        l.Cyfry(d, 28, 33, 13);
      else
        l.Liczba(d, 28, 31);
      if (wegierska && SzczegoloweDaneOTypieUrzadzenia.NumerWersji.Wartosc > 4) {
        char b[8];
        std::snprintf(b, sizeof b, "%u", ((d[9] >> 5) & 3u) + 1);
        l.Pole(b);
      }
    }
    if (!wegierska) {
      char b[8];
      std::snprintf(b, sizeof b, "%02u", (d[9] >> 2) & 0x1Fu);
      l.Pole(b);
    }
    if (tryb >= 6) l.Cyfry(d, 32, 39, 13);
    if (tryb == 7) l.Bity(d[40]);
  }
  return l.Wynik();
}

const char* OpisPozycjiOpisujacejRabat(BajtyOpisujace d, uint8_t tryb) {
  LiniaPozycji l;
  l.Pole("3");
  l.Liczba(d, 3, 4);
  l.Liczba(d, 1, 2);
  l.Liczba(d, 5, 5);
  const uint32_t koniec = KasaIIGeneracji() && tryb != 2 && tryb != 3 ? 30 : 19;
  uint32_t ostatni = 5;  // nothing when d6 is already CR
  for (uint32_t k = 6; k <= koniec && d[k] != 0x0D; ++k) ostatni = k;
  l.Tekst(d, 6, ostatni);  // an empty field when d6 is CR
  return l.Wynik();
}

const char* OpisPozycjiOpisujacejKarteKlienta(BajtyOpisujace d) {
  LiniaPozycji l;
  l.Pole("8");
  l.Liczba(d, 3, 4);
  l.Liczba(d, 1, 2);
  constexpr uint32_t NajdluzszyTekstKarty = 24;
  const uint32_t n = d[7] > NajdluzszyTekstKarty ? NajdluzszyTekstKarty : d[7];
  l.Tekst(d, 8, 8 + n - 1);  // an empty field for n = 0
  char b[8];
  std::snprintf(b, sizeof b, "%u", d[6] & 0x7Fu);
  l.Pole(b);
  l.Pole(d[6] & 0x80 ? "1" : "0");
  return l.Wynik();
}

const char* OpisPozycjiZOpisemWydaniaPrezentuZKartyBonus(BajtyOpisujace d) { return OpisWedlugTablicy(d, 8); }

const char* OpisPozycjiZWplataWyplataKasjera(BajtyOpisujace d) {
  const bool nowsza = NowszaKasa();
  LiniaPozycji l;
  l.Pole(nowsza ? "5" : "3");
  l.Cyfry(d, 5, 5, 2);
  l.Liczba(d, 7, 8);
  char b[8];
  std::snprintf(b, sizeof b, "%u", d[9] & 7u);
  l.Pole(b);
  std::snprintf(b, sizeof b, "%u", static_cast<unsigned>(d[9] >> 4));
  l.Pole(b);
  l.Liczba(d, 6, 6);
  l.Liczba(d, 10, 13, nowsza ? 0 : 2);
  l.Data(d);
  l.Godzina(d);
  return l.Wynik();
}

const char* OpisPozycjiZOpisemStatystycznym1ZamknieciaZmianyKasjera(BajtyOpisujace d) {
  return OpisWedlugTablicy(d, 11);
}
const char* OpisPozycjiZOpisemStatystycznym2ZamknieciaZmianyKasjera(BajtyOpisujace d) {
  return OpisWedlugTablicy(d, 12);
}
const char* OpisPozycjiZOpisemStatystycznym3ZamknieciaZmianyKasjera(BajtyOpisujace d) {
  return OpisWedlugTablicy(d, 13);
}
const char* OpisPozycjiZOpisemLogowaniaKasjera(BajtyOpisujace d) { return OpisWedlugTablicy(d, 14); }
const char* OpisPozycjiZOpisemWylogowaniaKasjera(BajtyOpisujace d) { return OpisWedlugTablicy(d, 15); }
const char* OpisPozycjiZOpisemPotwierdzeniaOdczytaniaWiadomosci(BajtyOpisujace d) { return OpisWedlugTablicy(d, 16); }
const char* OpisPozycjiZOpisemWiadomosciWyslanejPrzezKasjera(BajtyOpisujace d) { return OpisWedlugTablicy(d, 17); }
const char* OpisPozycjiZOpisemNIPuNabywcy(BajtyOpisujace d) { return OpisWedlugTablicy(d, 18); }

const char* OpisPozycjiNieznanegoTypu(BajtyOpisujace d, uint8_t dlugosc) {
  LiniaPozycji l;
  l.Pole("?");
  Napis bajty;
  for (uint32_t k = 0; k < dlugosc && k < DlugoscBajtowOpisujacych; ++k) {
    char b[8];
    std::snprintf(b, sizeof b, "%s%02XH", k ? ":" : "", d[k]);
    bajty.Dolacz(b);
  }
  l.Pole(bajty);
  return l.Wynik();
}

// ---- Lines per entry -----------------------------------------------------------------

void ZapisaniePozycjiZPlatnosciami(BajtyOpisujace d) {
  for (uint32_t k = 0; k < 3; ++k) {
    const uint32_t p = 5 + 6 * k;
    const uint8_t h = d[p];
    if (h == 0) return;
    LiniaPozycji l;
    l.Pole("4");
    l.Liczba(d, 3, 4);
    l.Liczba(d, 1, 2);
    char b[8];
    std::snprintf(b, sizeof b, "%u", h & 7u);
    l.Pole(b);
    std::snprintf(b, sizeof b, "%u", ((h >> 4) & 7u) + (h & 8u));
    l.Pole(b);
    l.Pole(h & 0x80 ? "1" : "0");
    l.LiczbaU2(d, p + 1, p + 5);
    if (!ZapisanoLiniePozycji(l.Tekst(), false)) return;
  }
}

void ZapisaniePozycjiZPlatnosciamiKasaPolskaWIBLubNowsza(BajtyOpisujace d) {
  ZapisaniePlatnosciNowszych(d, "4", 29, false);
}

void ZapisaniePozycjiZPlatnosciamiPoWegiersku(BajtyOpisujace d) { ZapisaniePlatnosciNowszych(d, "2", 31, true); }

void ZapisaniePozycjiZOpisemKwotowymZamknieciaZmianyKasjera(BajtyOpisujace d) {
  const bool nowsza = NowszaKasa();
  for (uint32_t p = 14; p <= 29; p += 5) {
    const uint8_t h = d[p];
    if (h == 0) return;
    LiniaPozycji l;
    l.Pole(nowsza ? "6" : "4");
    l.Cyfry(d, 5, 5, 2);
    l.Liczba(d, 7, 8);
    char b[8];
    std::snprintf(b, sizeof b, "%u", h & 7u);
    l.Pole(b);
    std::snprintf(b, sizeof b, "%u", static_cast<unsigned>(h >> 4));
    l.Pole(b);
    l.Pole("1");
    l.Liczba(d, p + 1, p + 4, nowsza ? 0 : 2);
    l.Trzy(d[9], d[10], d[11], '.');
    char g[16];
    std::snprintf(g, sizeof g, "%02u:%02u", d[12], d[13]);
    l.Pole(g);
    l.Data(d);
    l.Godzina(d);
    if (!ZapisanoLiniePozycji(l.Tekst(), true)) return;
  }
}

// ---- The dispatcher ---------------------------------------------------------------

void ZapiszPozycjeZBufora(BajtyOpisujace d, uint8_t kodWe, uint8_t tryb, uint8_t dlugosc) {
  const uint8_t kod = KodDoZapisu(kodWe);
  const bool wegierska = KasaWegierska();
  const char* linia = nullptr;
  switch (kod) {
    case 0: case 1: case 2: case 19: case 20: case 21:
      linia = OpisPozycjiParagonowejLubZwrotu(d, kod, tryb);
      break;
    case 3: case 4:
      linia = wegierska ? OpisPozycjiOpisujacejKarteKlienta(d) : OpisPozycjiOpisujacejRabat(d, tryb);
      break;
    case 5:
      if (wegierska)
        ZapisaniePozycjiZPlatnosciamiPoWegiersku(d);
      else
        ZapisaniePozycjiZPlatnosciami(d);
      return;
    case 6: ZapisaniePozycjiZPlatnosciami(d); return;
    case 7: ZapisaniePozycjiZPlatnosciamiKasaPolskaWIBLubNowsza(d); return;
    case 8: linia = OpisPozycjiZOpisemWydaniaPrezentuZKartyBonus(d); break;
    case 9: linia = OpisPozycjiZWplataWyplataKasjera(d); break;
    case 10: ZapisaniePozycjiZOpisemKwotowymZamknieciaZmianyKasjera(d); return;
    case 11: linia = OpisPozycjiZOpisemStatystycznym1ZamknieciaZmianyKasjera(d); break;
    case 12: linia = OpisPozycjiZOpisemStatystycznym2ZamknieciaZmianyKasjera(d); break;
    case 13: linia = OpisPozycjiZOpisemStatystycznym3ZamknieciaZmianyKasjera(d); break;
    case 14: linia = OpisPozycjiZOpisemLogowaniaKasjera(d); break;
    case 15: linia = OpisPozycjiZOpisemWylogowaniaKasjera(d); break;
    case 16: linia = OpisPozycjiZOpisemPotwierdzeniaOdczytaniaWiadomosci(d); break;
    case 17: linia = OpisPozycjiZOpisemWiadomosciWyslanejPrzezKasjera(d); break;
    case 18: linia = OpisPozycjiZOpisemNIPuNabywcy(d); break;
    default: linia = OpisPozycjiNieznanegoTypu(d, dlugosc); break;
  }
  const Napis wiersz(linia);
  ZapisanoLiniePozycji(wiersz, true);
}

// ---- One portion over TervoESC -------------------------------------------------------

void OdbierzDaneOPozycjachZBuforaWersjaTervoESC(uint8_t nastepna, uint8_t tryb, uint8_t* licznik, uint32_t numer) {
  uint8_t zbedny = 0;
  if (licznik == nullptr) licznik = &zbedny;
  *licznik = 0;
  if (NumerBledu) return;
  if (tryb > NajwyzszyTrybBuforaPozycji) {
    UstawienieBledu(BladRozkazNiedostepny);
    return;
  }
  const TrybBuforaPozycji& t = TablicaTrybowBuforaPozycji[tryb];
  const bool wegierska = KasaWegierska();
  uint32_t dlugosc = wegierska ? t.DlugoscWegierska : t.Dlugosc;
  uint32_t odpowiedz = wegierska ? t.OdpowiedzWegierska : t.Odpowiedz;
  if (tryb == NajwyzszyTrybBuforaPozycji) {
    if (!UstalonoDlugoscPorcjiDanychWBuforzePozycji()) return;
    dlugosc = uint32_t{SzczegoloweDaneOTypieUrzadzenia.DlugoscPorcjiDanychWBuforzePozycji.Wartosc} + 1;
    if (dlugosc > NajwiekszaDlugoscRekorduBuforaPozycji) {
      UstawienieBledu(BladNiepoprawnaOdpowiedz);
      return;
    }
    odpowiedz = dlugosc + 2;
    BajtyDoPoslania[1] = BajtZLiczby(1, numer);
    BajtyDoPoslania[2] = BajtZLiczby(2, numer);
  } else if (t.Podkod != BezPodkodu) {
    BajtyDoPoslania[1] = static_cast<uint8_t>(t.Podkod | (nastepna ? 0x80 : 0));
  }
  PoslanieSekwencjiSterujacej(nastepna ? t.KodNastepnej : t.KodPierwszej, t.Potwierdzenie, t.Dane,
                              static_cast<uint8_t>(odpowiedz));
  if (NumerBledu) return;

  // One record of mode 8 must be followed by the end mark.
  if (tryb == NajwyzszyTrybBuforaPozycji && BajtyOdebrane[1] != 0xFF && BajtyOdebrane[dlugosc + 1] != 0xFF) {
    UstawienieBledu(BladNiepoprawnaOdpowiedz);
    return;
  }
  ZapisPorcji porcja;
  uint32_t i = 1;
  for (uint32_t n = 0; n < t.RekordowWPorcji; ++n) {
    if (i + dlugosc > DlugoscBuforaSekwencji || BajtyOdebrane[i] == 0xFF) break;
    std::span<const uint8_t> rekord(&BajtyOdebrane[i], dlugosc);
    const uint8_t kod = KodRekorduZBufora(rekord, wegierska);
    if (t.BajtKontrolny && !SprawdzSumeXORBajtowOdebranych(0, i, dlugosc)) return;
    // Once verified, the check byte is no part of the record's data; only
    // the dump of a record of another kind shows every byte received.
    const bool bezKontrolnego = t.BajtKontrolny && kod != KodRekorduNieznanegoTypu;
    DekodowanieRekorduZBufora(bezKontrolnego ? rekord.first(dlugosc - 1) : rekord, kod, tryb, BajtyOpisujacePozycji);
    i += dlugosc;
    if (!OtwartoPlikWyjsciowyDoDopisywania()) return;
    porcja.Rozpocznij();
    ZapiszPozycjeZBufora(BajtyOpisujacePozycji, kod, tryb, static_cast<uint8_t>(dlugosc));
    if (NumerBledu) return;
    ++*licznik;
  }
  porcja.Zakoncz();
  if (NumerBledu) return;
  ZamknieciePlikuWyjsciowegoGdyOtwarty();
}

// ---- One record over TervoSTX ----------------------------------------------------------

namespace {

// Checks of the record's sub-fields.
enum class Sprawdzenie : uint8_t {
  Calkowita,   // i  a whole number
  Bit,         // b  0 or 1
  Ilosc,       // q  quantity
  Kwota,       // a  amount, to the smallest unit
  KwotaZnak,   // n  the same with a sign, kept ("-1.00" gives "-100")
  Data,        // d
  Godzina,     // t
  Stawka,      // x  tax rate 1-7
  Procent,     // p
  TekstKarty,  // k  at most 40 characters, 14 kept
  KodKreskowy, // c
  Wiadomosc,   // m  1-512 characters
  Slowo,       // w  0-65535
  Zakres17,    // s  1-7
  Elementy,    // e  eight elements 20h-27h, each a bit
  Tekst,       // z  no check
};

constexpr Sprawdzenie SprawdzenieZLitery(char c) {
  switch (c) {
    case 'i': return Sprawdzenie::Calkowita;
    case 'b': return Sprawdzenie::Bit;
    case 'q': return Sprawdzenie::Ilosc;
    case 'a': return Sprawdzenie::Kwota;
    case 'n': return Sprawdzenie::KwotaZnak;
    case 'd': return Sprawdzenie::Data;
    case 't': return Sprawdzenie::Godzina;
    case 'x': return Sprawdzenie::Stawka;
    case 'p': return Sprawdzenie::Procent;
    case 'k': return Sprawdzenie::TekstKarty;
    case 'c': return Sprawdzenie::KodKreskowy;
    case 'm': return Sprawdzenie::Wiadomosc;
    case 'w': return Sprawdzenie::Slowo;
    case 's': return Sprawdzenie::Zakres17;
    case 'e': return Sprawdzenie::Elementy;
    default: return Sprawdzenie::Tekst;
  }
}

// The record kinds: their sub-fields (letter and check), the sub-field of
// the replacement number, and the line template per mode column (modes 0-1,
// 2-3, 4-5, 6, 7; nullptr: no line).
//
// A template is a list of fields: a letter and its form, d a number, 2 and
// 4 a number of at least that many digits, s the text, p the text padded to
// 13 characters, * the eight elements of the sub-field as numbers.
struct RodzajRekorduSTX {
  const char* Rodzaje;     // the kinds, separated by spaces
  const char* PodPola;     // pairs: letter, check
  char Zastepczy;          // the replacement number, 0 none
  const char* Wzory[5];
};

constexpr const char* T1 = "Bd Cd Dd Ed F4 Gs Hs";
constexpr const char* T2 = "Ad Bd Cd Dd Ed F4 Gs Hs Is Js Kd L2";
constexpr const char* T3 = "Ad Bd Cd Dd Ed F4 Gs Hs Is Js Kd L2 Ms Ns O2";
constexpr const char* T4 = "Ad Bd Cd Dd Ed F4 Gs Hs Is Js Kd L2 Ms Ns O2 Ps";
constexpr const char* T5 = "Ad Bd Cd Dd Ed F4 Gs Hs Is Js Kd L2 Ms Ns O2 Ps Q*";
constexpr const char* T6 = "Ad Bd Cd Ds Es";
constexpr const char* T7 = "Ad Bd Cd Dd Ed Fd Gs Hs";
constexpr const char* T8 = "Ad B2 Cd Dd Ed Fd Gs Hs Is";
constexpr const char* T9 = "Ad B2 Cd Dd Ed Fd Gs Hs Is Js Ks";
constexpr const char* T10 = "Ad B2 Cd Ds Es Fd Gs Hd Is Jd Ks Ld";
constexpr const char* T11 = "Ad B2 Cd Ds Es Fs Gs Hs Is Js Ks";
constexpr const char* T12 = "Ad B2 Cd Ds Es F2 G* Hd Ip";
constexpr const char* T13 = "Ad B2 Ds Es Fd";
constexpr const char* T14 = "Ad B2 Ds Es Fd Gs";
constexpr const char* T15 = "Ad B2 Cd Ds Es Fs Gs Hd Id Js";
constexpr const char* T16 = "Ad Bd Cd Ds Es Fs Gd";
constexpr const char* T17 = "Ad Bd Cd Fs Gd";

constexpr const char* PodPolaSprzedazy = "BiCiDiEbFiGqHaIdJtKxLiMaNaOiPcQeRi";

constexpr RodzajRekorduSTX TablicaRodzajowRekordowSTX[] = {
    {"1", PodPolaSprzedazy, 'R', {T1, T2, T3, T4, T5}},
    {"10 11 12", PodPolaSprzedazy, 'R', {nullptr, nullptr, nullptr, nullptr, T5}},
    {"18 19 20 21 24 25 26 27", PodPolaSprzedazy, 'R', {nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"3", "BiCiDpEkRi", 'R', {nullptr, T6, T6, T6, T6}},
    {"22", "BiCiDpEkRi", 'R', {nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"4", "BiCiDiEiFbGaHaRi", 'R', {nullptr, nullptr, nullptr, T7, T7}},
    {"23", "BiCiDiEiFbGaHaRi", 'R', {nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"5", "BiCiDiEiFiGaHdIt", 0, {nullptr, nullptr, nullptr, T8, T8}},
    {"6", "BiCiDiEiFiGaHdItJdKt", 0, {nullptr, nullptr, nullptr, T9, T9}},
    // G is the cash balance of the shift, which may be below zero.
    {"7", "BiCiDdEtFiGnHiIaJiKaLi", 0, {nullptr, nullptr, nullptr, T10, T10}},
    {"8", "BiCiDdEtFaGaHaIaJaKa", 0, {nullptr, nullptr, nullptr, T11, T11}},
    {"13", "BiCiDdEtFiGeHbIz", 0, {nullptr, nullptr, nullptr, T12, T12}},
    {"14", "BiDdEtFi", 0, {nullptr, nullptr, nullptr, T13, T13}},
    {"15", "BiDdEtFw", 0, {nullptr, nullptr, nullptr, nullptr, T13}},
    {"16", "BiDdEtFsGm", 0, {nullptr, nullptr, nullptr, nullptr, T14}},
    {"17", "BiCiDdEtFaGaHiIiJa", 0, {nullptr, nullptr, nullptr, T15, T15}},
    {"28", "BiCiDzEzFzGi", 'G', {nullptr, nullptr, nullptr, nullptr, T16}},
    {"29", "BiCiFzGi", 'G', {nullptr, nullptr, nullptr, nullptr, T17}},
};

constexpr uint32_t NajwiecejZebranychPodPol = 30;
constexpr char PierwszaLiteraZbierana = 0x21;
constexpr char OstatniaLiteraZbierana = 0x7A;
constexpr char PierwszyElement = 0x20;
constexpr int LiczbaElementow = 8;

bool RodzajNaLiscie(const char* lista, uint32_t rodzaj) {
  uint32_t v = 0;
  bool cyfra = false;
  for (const char* p = lista;; ++p) {
    if (*p >= '0' && *p <= '9') {
      v = v * 10 + static_cast<uint32_t>(*p - '0');
      cyfra = true;
      continue;
    }
    if (cyfra && v == rodzaj) return true;
    v = 0;
    cyfra = false;
    if (*p == '\0') return false;
  }
}

const RodzajRekorduSTX* RodzajRekorduTervoSTX(uint32_t rodzaj) {
  for (const auto& r : TablicaRodzajowRekordowSTX)
    if (RodzajNaLiscie(r.Rodzaje, rodzaj)) return &r;
  return nullptr;
}

int KolumnaTrybu(uint8_t tryb) {
  constexpr int Kolumny[] = {0, 0, 1, 1, 2, 2, 3, 4};
  return tryb < 8 ? Kolumny[tryb] : -1;
}

// One looked-up sub-field: its text after the check and its number.
struct PodPole {
  char Litera = 0;
  Napis Tekst;
  uint32_t Wartosc = 0;
  bool ZeZnakiem = false;        // the text is a negative number
  uint32_t Elementy[LiczbaElementow] = {};
};

TFraMeString PodPoleRamki;   // scratch of the look-ups (large: kept out of the stack)
TFraMeString ElementRamki;

void TekstDoLinii(const TFraMeString& s, Napis& cel) {
  cel.Wyczysc();
  DolaczenieTekstuUrzadzeniaDoLinii(cel, s.Widok());
}

bool LiczbaUjemna(const TFraMeString& s) {
  for (int32_t k = 0; k < s.length; ++k) {
    if (s.text[k] == ' ') continue;
    return s.text[k] == '-';
  }
  return false;
}

// An amount with an optional sign: the number after the sign is checked as
// an amount, and a minus is kept in front of the result.
bool KwotaZeZnakiem(TFraMeString& s) {
  std::string_view t = s.Widok();
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  const bool minus = !t.empty() && t.front() == '-';
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
  TFraMeString liczba;
  liczba.UstawTekst(t);
  if (!FrameStringContainsPriceOrAmount(&liczba, GlobalPricePrecision, 0)) return false;
  Napis wynik(minus ? "-" : "");
  wynik.Dolacz(liczba.Widok());
  s.UstawTekst(wynik.Widok());
  return true;
}

// Looks up sub-field `litera` of the record (exactly once) and checks it.
bool SprawdzonoPodPole(const TFraMeString& rekord, char litera, Sprawdzenie spr, PodPole& cel) {
  cel.Litera = litera;
  if (!GetSubfieldFromFieldByDSC(rekord, litera, 1, 1, &PodPoleRamki)) return false;
  TFraMeString& s = PodPoleRamki;
  bool ok = true;
  switch (spr) {
    case Sprawdzenie::Calkowita: ok = FrameStringContainsIntNumber(&s, 0, false); break;
    case Sprawdzenie::Bit: ok = FrameStringContainsBitNumber(&s); break;
    case Sprawdzenie::Ilosc: ok = FrameStringContainsQuantity(&s); break;
    case Sprawdzenie::Kwota: ok = FrameStringContainsPriceOrAmount(&s, GlobalPricePrecision, 0); break;
    case Sprawdzenie::KwotaZnak: ok = KwotaZeZnakiem(s); break;
    case Sprawdzenie::Data: ok = FrameStringContainsDate(&s); break;
    case Sprawdzenie::Godzina: ok = FrameStringContainsTime(&s); break;
    case Sprawdzenie::Stawka: ok = FrameStringContainsTaxRate(&s); break;
    case Sprawdzenie::Procent: ok = FrameStringContainsPercent(&s); break;
    case Sprawdzenie::TekstKarty: ok = FrameStringContainsDiscountCardText(&s); break;
    case Sprawdzenie::KodKreskowy: ok = FrameStringContainsBarcode(&s); break;
    case Sprawdzenie::Wiadomosc: ok = FrameStringContainsClerkMessagePart(&s); break;
    case Sprawdzenie::Slowo: ok = FrameStringContainsIntNumberFromSpecifiedRange(&s, 0, 65535, 0, false); break;
    case Sprawdzenie::Zakres17: ok = FrameStringContainsIntNumberFromSpecifiedRange(&s, 1, 7, 0, false); break;
    case Sprawdzenie::Elementy:
      for (int k = 0; k < LiczbaElementow && ok; ++k) {
        ok = GetElementFromSubfieldByDSC(s, static_cast<char>(PierwszyElement + k), 1, 1, &ElementRamki) &&
             FrameStringContainsBitNumber(&ElementRamki);
        if (ok) cel.Elementy[k] = ElementRamki.value;
      }
      break;
    case Sprawdzenie::Tekst: break;
  }
  if (!ok) return false;
  cel.Wartosc = s.value;
  cel.ZeZnakiem = LiczbaUjemna(s);
  TekstDoLinii(s, cel.Tekst);
  return true;
}

void DolaczNumer(Napis& linia, uint32_t v, bool zeZnakiem, int cyfr) {
  char b[24];
  if (zeZnakiem)
    std::snprintf(b, sizeof b, "%0*d", cyfr, static_cast<int32_t>(v));
  else
    std::snprintf(b, sizeof b, "%0*u", cyfr, v);
  linia.Dolacz(b);
}

// The line of a record from its template.
void LiniaZWzoru(const char* wzor, const PodPole* pola, std::size_t ile, Napis& linia) {
  linia.Wyczysc();
  bool pierwsze = true;
  auto separator = [&] {
    if (!pierwsze) linia.Dolacz(ZnakOddzielajacyDane);
    pierwsze = false;
  };
  for (const char* p = wzor; p[0] && p[1]; p += (p[2] == ' ' ? 3 : 2)) {
    const PodPole* pole = nullptr;
    for (std::size_t k = 0; k < ile; ++k)
      if (pola[k].Litera == p[0]) pole = &pola[k];
    if (pole == nullptr) break;  // every template letter is a checked sub-field
    switch (p[1]) {
      case 'd': separator(); DolaczNumer(linia, pole->Wartosc, pole->ZeZnakiem, 1); break;
      case '2': separator(); DolaczNumer(linia, pole->Wartosc, pole->ZeZnakiem, 2); break;
      case '4': separator(); DolaczNumer(linia, pole->Wartosc, pole->ZeZnakiem, 4); break;
      case 's': separator(); linia.Dolacz(pole->Tekst.Widok()); break;
      case 'p': {
        separator();
        Napis t(pole->Tekst);
        UzupelnienieNapisuZPrawejStrony(t, 13, ' ');
        linia.Dolacz(t.Widok());
        break;
      }
      case '*':
        for (int k = 0; k < LiczbaElementow; ++k) {
          separator();
          DolaczNumer(linia, pole->Elementy[k], false, 1);
        }
        break;
      default: break;
    }
    if (p[2] == '\0') break;
  }
}

// The record's line, or an empty line when its kind and mode have none.
// False with error 23 when a sub-field is missing or fails its check.
bool ZbudowanoLinieRekorduTervoSTX(const TFraMeString& rekord, uint8_t tryb, uint8_t ustawienia, Napis& linia) {
  linia.Wyczysc();
  static PodPole pola[NajwiecejZebranychPodPol + 1];
  UstawienieBledu(BladNiepoprawnaOdpowiedz);
  if (!GetSubfieldFromFieldByDSC(rekord, 'A', 1, 1, &PodPoleRamki) ||
      !FrameStringContainsIntNumber(&PodPoleRamki, 0, false))
    return false;
  const uint32_t rodzaj = PodPoleRamki.value;
  pola[0] = PodPole{};
  pola[0].Litera = 'A';
  pola[0].Wartosc = rodzaj;
  TekstDoLinii(PodPoleRamki, pola[0].Tekst);

  const RodzajRekorduSTX* r = RodzajRekorduTervoSTX(rodzaj);
  if (r == nullptr) {
    // Any other kind: every sub-field present once, in the order of the
    // letters, at most 30 of them.
    UstawienieBledu(0);
    uint32_t ile = 0;
    for (char c = PierwszaLiteraZbierana; c <= OstatniaLiteraZbierana && ile < NajwiecejZebranychPodPol; ++c) {
      if (LiczbaCzesciZLitera(rekord, ZnakRS, c) != 1) continue;
      pola[ile] = PodPole{};
      if (SprawdzonoPodPole(rekord, c, Sprawdzenie::Tekst, pola[ile])) ++ile;
      UstawienieBledu(0);
    }
    if (tryb == 7)
      for (uint32_t k = 0; k < ile; ++k) {
        if (k) linia.Dolacz(ZnakOddzielajacyDane);
        linia.Dolacz(pola[k].Tekst.Widok());
      }
    return true;
  }

  std::size_t ile = 1;
  for (const char* p = r->PodPola; p[0] && p[1]; p += 2) {
    pola[ile] = PodPole{};
    if (!SprawdzonoPodPole(rekord, p[0], SprawdzenieZLitery(p[1]), pola[ile])) return false;
    ++ile;
  }
  UstawienieBledu(0);

  // The replacement number in place of C or B, on the kinds that carry one.
  if (r->Zastepczy && ustawienia != 0) {
    const char cel = ustawienia == 1 ? 'C' : 'B';
    const PodPole* zrodlo = nullptr;
    for (std::size_t k = 0; k < ile; ++k)
      if (pola[k].Litera == r->Zastepczy) zrodlo = &pola[k];
    for (std::size_t k = 0; k < ile && zrodlo; ++k)
      if (pola[k].Litera == cel) {
        pola[k].Wartosc = zrodlo->Wartosc;
        pola[k].ZeZnakiem = zrodlo->ZeZnakiem;
      }
  }
  const int kolumna = KolumnaTrybu(tryb);
  const char* wzor = kolumna >= 0 ? r->Wzory[kolumna] : nullptr;
  if (wzor) LiniaZWzoru(wzor, pola, ile, linia);
  return true;
}

// The kept bit-settings value and whether the device was asked in this
// reading.
uint8_t UstawieniaBitoweOdczytuBufora = 0;
bool ZapytanoOUstawieniaBitowe = false;

TFraMeString PoleL, PoleA, PoleO, PoleDolar;

}  // namespace

uint8_t SprawdzUstawieniaBitoweDlaOdczytuBuforaWProtokoleSTX(bool pierwsza) {
  if (!pierwsza && ZapytanoOUstawieniaBitowe) return UstawieniaBitoweOdczytuBufora;
  if (TypProtokoluTransmisji == ProtokolTervoSTX) {
    // Asked anew for every reading: a setting switched off on the device
    // since the last reading is off again here.
    UstawieniaBitoweOdczytuBufora = 0;
    UstawienieBledu(0);
    SetFrameHeaderForNextCommandId(&TF_RamkaDoPoslania);
    CStringToFrameString("YXR", 0, &TFS_Rozkaz);
    ResetFrameString(&TFS_NapisPomocniczy);
    TFS_NapisPomocniczy.dsc = '$';
    MergeTFraMeStrings(&TF_RamkaDoPoslania.data_section, 0, ZnakGS, {&TFS_Rozkaz, &TFS_NapisPomocniczy});
    if (SendFrame(TF_RamkaDoPoslania) == 0 && !ReceiveAnswerFrame(TF_RamkaDoPoslania, &TF_RamkaOdebrana) &&
        GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, '$', 1, 1, &PoleDolar)) {
      if (GetSubfieldFromFieldByDSC(PoleDolar, 'A', 1, 1, &PodPoleRamki)) {
        if (FrameStringContainsBitNumber(&PodPoleRamki) && PodPoleRamki.value == 1) UstawieniaBitoweOdczytuBufora = 1;
        if (GetSubfieldFromFieldByDSC(PoleDolar, 'B', 1, 1, &PodPoleRamki) &&
            FrameStringContainsBitNumber(&PodPoleRamki) && PodPoleRamki.value == 1)
          UstawieniaBitoweOdczytuBufora = 2;
      }
    }
  }
  ZapytanoOUstawieniaBitowe = true;
  return UstawieniaBitoweOdczytuBufora;
}

void OdbierzDaneOPozycjachZBuforaWersjaTervoSTX(uint8_t bufor, uint8_t nastepna, uint8_t tryb, uint8_t* licznik) {
  uint8_t zbedny = 0;
  if (licznik == nullptr) licznik = &zbedny;
  uint8_t ustawienia = 0;
  const bool zUstawieniami = KasaTundo() || KasaOnline();
  if (zUstawieniami) ustawienia = SprawdzUstawieniaBitoweDlaOdczytuBuforaWProtokoleSTX(nastepna == 0);
  *licznik = 0;
  if (tryb >= NajwyzszyTrybBuforaPozycji) {
    UstawienieBleduJesliBrak(BladRozkazNiedostepny);
    return;
  }
  char numer[8];
  std::snprintf(numer, sizeof numer, "%u", bufor);
  SetFrameHeaderForNextCommandId(&TF_RamkaDoPoslania);
  CStringToFrameString("SLR", 0, &TFS_Rozkaz);
  CStringToFrameString(nastepna ? "0" : "1", 'A', &PoleA);
  CStringToFrameString(numer, 'L', &PoleL);
  MergeTFraMeStrings(&TF_RamkaDoPoslania.data_section, 0, ZnakGS, {&TFS_Rozkaz, &PoleA, &PoleL});
  if (SendFrame(TF_RamkaDoPoslania) != 0) return;
  if (ReceiveAnswerFrame(TF_RamkaDoPoslania, &TF_RamkaOdebrana)) return;

  const TFraMeString& ds = TF_RamkaOdebrana.data_section;
  UstawienieBledu(BladNiepoprawnaOdpowiedz);
  if (!GetFieldFromSectionByDSC(ds, 'L', 1, 1, &PoleL) || !FrameStringContainsIntNumber(&PoleL, 0, false) ||
      PoleL.value != bufor)
    return;
  // One record per answer: none ends the buffer; more than one is no
  // answer of this request.
  const uint32_t rekordow = LiczbaCzesciZLitera(ds, ZnakGS, 'O');
  if (rekordow == 0) {
    UstawienieBledu(0);
    return;
  }
  if (rekordow != 1 || !GetFieldFromSectionByDSC(ds, 'O', 1, 1, &PoleO)) return;

  Napis linia;
  if (!ZbudowanoLinieRekorduTervoSTX(PoleO, tryb, zUstawieniami ? ustawienia : 0, linia)) return;
  if (OtwartoPlikWyjsciowyDoDopisywania()) {
    // The record's line is a portion of its own: whole or not at all.
    ZapisPorcji porcja;
    porcja.Rozpocznij();
    const bool zapisano = linia.empty() || ZapisanoLiniePozycji(linia, false);
    porcja.Zakoncz();
    if (zapisano && NumerBledu == 0) ++*licznik;
  }
  ZamknieciePlikuWyjsciowegoGdyOtwarty();
}

// ---- The protocol switch and the entries ------------------------------------------------

void OdbierzDaneOPozycjachZBufora(uint8_t nastepna, uint8_t tryb, uint8_t* licznik, uint32_t numer) {
  if (TypProtokoluTransmisji == ProtokolTervoSTX)
    OdbierzDaneOPozycjachZBuforaWersjaTervoSTX(1, nastepna, tryb, licznik);
  else
    OdbierzDaneOPozycjachZBuforaWersjaTervoESC(nastepna, tryb, licznik, numer);
}

int ObsluzBuforPozycjiSprzedazy(uint8_t tryb) {
  if (NumerBledu) return 0;
  if (tryb >= NajwyzszyTrybBuforaPozycji) {
    // A record by number is no reading of the whole buffer.
    UstawienieBledu(BladRozkazNiedostepny);
    return 0;
  }
  ZamknieciePlikuWyjsciowegoGdyOtwarty();
  uint8_t licznik = 0;
  OdbierzDaneOPozycjachZBufora(0, tryb, &licznik, 0);
  if (NumerBledu) return 0;
  do {
    OdbierzDaneOPozycjachZBufora(1, tryb, &licznik, 0);
    if (NumerBledu) return 0;
  } while (licznik != 0);
  return 0;
}

void ObsluzWskazanaPozycjeZBuforaPozycji(uint32_t numer) {
  ZamknieciePlikuWyjsciowegoGdyOtwarty();
  uint8_t licznik = 0;
  OdbierzDaneOPozycjachZBufora(1, NajwyzszyTrybBuforaPozycji, &licznik, numer);
  if (NumerBledu == BladNAK) UstawienieBledu(BladRozkazNiedostepny);
}

void OdczytBuforaPozycjiWTrybie(uint8_t trybZSekwencjaA1h, uint8_t trybBezSekwencjiA1h) {
  if (NumerBledu) return;
  ObsluzBuforPozycjiSprzedazy(KasaObslugujacaSekwencjeA1h() ? trybZSekwencjaA1h : trybBezSekwencjiA1h);
  if (NumerBledu == BladNAK || NumerBledu == BladNieobslugiwanegoPodkoduA1h) UstawienieBledu(BladRozkazNiedostepny);
}
