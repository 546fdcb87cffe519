// Register-modem controller frames and the AT strings of the telephone
// modem.
#include "link/modster.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "frame/bledy.h"
#include "frame/logi.h"
#include "frame/sysstrin.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/rs.h"
#include "link/sekwencj.h"
#include "link/sockpro.h"
#include "link/sysseria.h"

uint8_t Ramka[DlugoscRamki] = {};
int32_t WskaznikZapisuDoRamki = 0;
int32_t WskaznikOdczytuZRamki = 0;
int32_t LicznikKolowyRamki = 0;
int32_t SumaCRC16 = 0;

uint8_t LicznikRetransmisjiZKontroleraModemu = 0;
uint8_t LicznikRetransmisjiDoKontroleraModemu = 0;
int32_t MaksymalnyWskaznikOdczytuZBuforaModemu = 0;
int32_t WskaznikOdczytuZBuforaModemu = 0;
uint8_t OdebranoPierwszaCzescDanych = 0;
uint8_t OdebranoCoNajmniejJedenBajtZModemu = 0;

Napis NowaAutoryzacja;
uint8_t IloscDzwonkowWKontrolerzeModemu = 0;
uint8_t DodatkoweParametry1WKontrolerzeModemu = 0;
uint8_t DodatkoweParametry2WKontrolerzeModemu = 0;

static_assert(TablicaCRC16[1] == 0xC0C1 && TablicaCRC16[255] == 0x4040);
static_assert(TablicaCRC32[1] == 0x77073096u && TablicaCRC32[255] == 0x2D02EF8Du);

namespace {

// ---- Tables of the protocol.

// Data bytes of the control codes 0..9 (-1: refused, nothing is sent).
constexpr int8_t BajtyDanychKodowSterujacych[] = {-1, 0, 8, 8, 2, 2, 0, 1, 0, 2};

constexpr int DlugoscHasla = 8;
constexpr uint8_t FlagaPredkosci19200 = 0x08;
constexpr uint8_t FlagaPotwierdzeniaIDanych = 0x10;
constexpr uint8_t FlagaSekwencjiTervoESC = 0x20;
constexpr uint8_t FlagaStatusuNaPoczatku = 0x40;
constexpr int32_t SzybkoscZFlaga = 19200;

// Body bytes before the data: L, flags, three counts, the code (and ESC),
// and the two CRC bytes after them.
constexpr int32_t NaglowekKoduSterujacego = 8;
constexpr int32_t NaglowekSekwencji = 9;
// Body position of data byte 1 (1-based): after the control code, or after
// ESC and the sequence code.
constexpr int32_t PozycjaDanychKoduSterujacego = 7;
constexpr int32_t PozycjaDanychSekwencji = 8;
// Body position of the answer's data byte 1: after L and the status.
constexpr int32_t PozycjaDanychOdpowiedzi = 3;
// An answer holds at least L, the status and the CRC.
constexpr int32_t NajkrotszaOdpowiedz = 4;

// The status of an answer frame: a low nibble and the bits above it.
constexpr uint8_t MaskaNiskiejCzesciStatusu = 0x0F;
constexpr uint8_t StatusCzesciOdpowiedzi = 0x08;
struct BladStatusu {
  uint8_t Wartosc;
  uint8_t Blad;
};
// Checked in this order after a complete answer and a second part.
constexpr BladStatusu BledyNiskiejCzesci1Do4[] = {{1, 35}, {2, 36}, {3, 37}, {4, 38}};
constexpr BladStatusu BledyBitowStatusu[] = {{0x10, 39}, {0x20, 40}, {0x40, 41}};
constexpr BladStatusu BledyNiskiejCzesci5Do7[] = {{5, 20}, {6, 21}, {7, 42}};
constexpr uint8_t BladPierwszejCzesci = 53;
constexpr uint8_t BladSpozaZakresu = 43;

constexpr uint8_t BladBrakuPolaczenia = 30;
constexpr uint8_t BladNadawaniaDoModemu = 32;
constexpr uint8_t BladOdbieraniaZModemu = 33;
constexpr uint8_t BladSumyCRCOdpowiedzi = 34;
constexpr uint8_t BladSumyCRCZapytania = 35;
constexpr uint8_t BladRozkazu = 36;
constexpr uint8_t BladBrakuAutoryzacji = 39;
constexpr uint8_t BladTimeoutuNadawania = 40;
constexpr uint8_t BladTimeoutuOdbierania = 41;
constexpr uint8_t BladInnyTCPIP = 65;
constexpr uint8_t BladNadawaniaTCPIP = 63;

// Bytes taken at most while hunting for the synchronisation bytes: a line
// that only ever sends noise does not hold the program for ever.
constexpr int32_t NajwiecejBajtowPrzedRamka = 1024;
// Times a control code with recovery is sent at most beyond the repeats the
// recovery counts (a controller that keeps refusing after each
// authorisation does not hold the program for ever).
constexpr int DodatkoweWyslaniaKodu = 8;

constexpr int PrzerwaPrzyNapisieATMs = 100;
constexpr std::size_t NajdluzszyNapisAT = 255;
constexpr uint8_t ZnakCR = 0x0D;

// Body position of a coded byte: its index in Ramka (the synchronisation
// bytes at 0..4), and the index of its group byte.
constexpr int32_t IndeksWRamce(int32_t pozycja) {
  return DlugoscSynchronizacji + (pozycja - 1) + (pozycja - 1) / 7 + 1;
}
constexpr int32_t IndeksBajtuGrupyWRamce(int32_t pozycja) { return DlugoscSynchronizacji + 8 * ((pozycja - 1) / 7); }
static_assert(IndeksWRamce(1) == 6 && IndeksWRamce(7) == 12 && IndeksWRamce(8) == 14);
static_assert(IndeksBajtuGrupyWRamce(7) == 5 && IndeksBajtuGrupyWRamce(8) == 13);

// ---- The sequence whose answer is awaited (for the masking of its
// secret bytes in the frame log).

struct SekwencjaWRamce {
  bool Jest = false;
  uint8_t Kod = 0;
  uint8_t NConfirm = 0;
  bool MaTajneOdebrane = false;
  uint8_t Dane[DlugoscBuforaSekwencji] = {};
};
SekwencjaWRamce Oczekiwana;

// Data index j of the answer (1-based over the whole answer, both parts):
// the engine keeps confirmation byte j at BajtyOdebrane[j - 1] and answer
// byte k at BajtyOdebrane[k - 1]; their first bytes are not secret.
bool BajtOdpowiedziJestTajny(const SekwencjaWRamce& s, int32_t j) {
  if (!s.Jest) return false;
  if (j >= 2 && j <= s.NConfirm) return BajtOdebranySekwencjiJestTajny(s.Kod, s.Dane, j - 1);
  if (j >= s.NConfirm + 2) return BajtOdebranySekwencjiJestTajny(s.Kod, s.Dane, j - s.NConfirm - 1);
  return false;
}

bool SekwencjaMaTajneOdebrane(const SekwencjaWRamce& s) {
  for (int p = 1; p < static_cast<int>(DlugoscBuforaSekwencji); ++p)
    if (BajtOdebranySekwencjiJestTajny(s.Kod, s.Dane, p)) return true;
  return false;
}

// Which bytes of the frame in Ramka the log hides.  A secret body byte is
// hidden, and so is its group byte (it carries the byte's bit 7) and the
// CRC with its group byte (it would tell the secret of a short password).
class MaskaRamki {
 public:
  void UkryjPozycje(int32_t pozycja) {
    Ustaw(IndeksWRamce(pozycja));
    Ustaw(IndeksBajtuGrupyWRamce(pozycja));
    jest_ = true;
  }
  // After the secret positions: the CRC of a body of n bytes.
  void UkryjSume(int32_t n) {
    if (!jest_) return;
    UkryjPozycje(n - 1);
    UkryjPozycje(n);
  }
  bool Ukryty(int32_t indeks) const {
    return indeks >= 0 && indeks < static_cast<int32_t>(DlugoscRamki) && bity_[indeks];
  }

 private:
  void Ustaw(int32_t indeks) {
    if (indeks >= 0 && indeks < static_cast<int32_t>(DlugoscRamki)) bity_[indeks] = true;
  }
  bool bity_[DlugoscRamki] = {};
  bool jest_ = false;
};

// The bytes of the frame in Ramka into the frame log, hidden by `maska`.
void ZapisanieRamkiDoLogu(char rodzaj, const uint8_t* bajty, int32_t n, const MaskaRamki& maska) {
  for (int32_t i = 0; i < n; ++i)
    DopisanieWpisuDoLogu(LogTransmisjiProtokolemDromix, rodzaj, bajty[i], maska.Ukryty(i));
}

int32_t Dwubajtowo(int32_t wartosc) { return std::clamp<int32_t>(wartosc, 0, 0xFFFF); }

// The data bytes of a control code into BajtyDoPoslania.
void WpisanieDanychKoduSterujacego(uint8_t kod) {
  auto haslo = [](const Napis& h) {
    for (int i = 0; i < DlugoscHasla; ++i)
      BajtyDoPoslania[1 + i] =
          static_cast<uint8_t>(static_cast<std::size_t>(i) < h.size() ? h[static_cast<std::size_t>(i)] : 0);
  };
  auto dwaBajty = [](int32_t wartosc) {
    const int32_t w = Dwubajtowo(wartosc);
    BajtyDoPoslania[1] = static_cast<uint8_t>(w & 0xFF);
    BajtyDoPoslania[2] = static_cast<uint8_t>(w >> 8);
  };
  switch (kod) {
    case KodNowegoHasla: haslo(NowaAutoryzacja); break;
    case KodAutoryzacji: haslo(Autoryzacja); break;
    case KodTimeoutuNadawania: dwaBajty(TimeoutNadawania); break;
    case KodTimeoutuOdbierania: dwaBajty(TimeoutOdbierania); break;
    case KodIlosciDzwonkow: BajtyDoPoslania[1] = IloscDzwonkowWKontrolerzeModemu; break;
    case KodDodatkowychParametrow:
      BajtyDoPoslania[1] = DodatkoweParametry1WKontrolerzeModemu;
      BajtyDoPoslania[2] = DodatkoweParametry2WKontrolerzeModemu;
      break;
    default: break;
  }
}

template <std::size_t N>
uint8_t BladZTablicy(const BladStatusu (&tablica)[N], uint8_t wartosc) {
  for (const auto& w : tablica)
    if (w.Wartosc == wartosc) return w.Blad;
  return 0;
}

// The answer's data into the answer buffer, in place of what stood there or
// after a held first part.
void PrzyjecieDanychOdpowiedzi(const uint8_t* dane, int32_t n, bool doloz) {
  int32_t od = doloz ? MaksymalnyWskaznikOdczytuZBuforaModemu : 0;
  od = std::clamp<int32_t>(od, 0, static_cast<int32_t>(DlugoscBuforaSekwencji) - 1);
  const int32_t miejsca = static_cast<int32_t>(DlugoscBuforaSekwencji) - 1 - od;
  const int32_t ile = std::clamp<int32_t>(n, 0, miejsca);
  if (ile > 0) std::memcpy(&BajtyOdebrane[1 + od], dane, static_cast<std::size_t>(ile));
  MaksymalnyWskaznikOdczytuZBuforaModemu = od + ile;
  WskaznikOdczytuZBuforaModemu = 0;
}

// The status of a checked answer decides (data: the bytes between the
// status and the CRC).
void ZastosowanieStatusuOdpowiedzi(uint8_t status, const uint8_t* dane, int32_t n) {
  const uint8_t niska = status & MaskaNiskiejCzesciStatusu;
  if (status == 0 || (niska == StatusCzesciOdpowiedzi && OdebranoPierwszaCzescDanych)) {
    PrzyjecieDanychOdpowiedzi(dane, n, OdebranoPierwszaCzescDanych != 0);
    OdebranoPierwszaCzescDanych = 0;
    return;
  }
  uint8_t blad = BladZTablicy(BledyNiskiejCzesci1Do4, niska);
  for (const auto& b : BledyBitowStatusu)
    if (blad == 0 && (status & b.Wartosc)) blad = b.Blad;
  if (blad == 0) blad = BladZTablicy(BledyNiskiejCzesci5Do7, niska);
  if (blad == 0 && niska == StatusCzesciOdpowiedzi) {
    PrzyjecieDanychOdpowiedzi(dane, n, false);
    OdebranoPierwszaCzescDanych = 1;
    blad = BladPierwszejCzesci;
  }
  UstawienieBledu(blad != 0 ? blad : BladSpozaZakresu);
}

// The frame now in Ramka (synchronisation bytes and `zakodowanych` coded
// bytes) is decoded and checked; its bytes and what came before them
// (`poprzedzajace`) go into the frame log.
void SprawdzenieOdebranejRamki(int32_t zakodowanych, const uint8_t* poprzedzajace, int32_t ilePoprzedzajacych) {
  WskaznikOdczytuZRamki = DlugoscSynchronizacji;
  LicznikKolowyRamki = 0;
  const int32_t n = zakodowanych - (zakodowanych + 7) / 8;
  uint8_t cialo[DlugoscRamki] = {};
  int32_t crc = 0;
  for (int32_t i = 0; i < n; ++i) {
    cialo[i] = BajtOdkodowanyZRamki();
    UaktualnienieZmiennejCRC16(crc, cialo[i]);
  }
  const bool dobra = n >= NajkrotszaOdpowiedz && crc == 0;
  const uint8_t status = dobra ? cialo[1] : 0;
  const int32_t ileDanych = dobra ? n - NajkrotszaOdpowiedz : 0;
  const uint8_t niska = status & MaskaNiskiejCzesciStatusu;
  const bool dolozenie = OdebranoPierwszaCzescDanych && (status == 0 || niska == StatusCzesciOdpowiedzi);

  if (LogowanieTransmisjiWlaczone()) {
    MaskaRamki maska;
    if (Oczekiwana.Jest && Oczekiwana.MaTajneOdebrane) {
      if (!dobra) {
        // A damaged frame tells nothing reliable about where its data stand.
        for (int32_t p = PozycjaDanychOdpowiedzi; p <= n; ++p) maska.UkryjPozycje(p);
      } else {
        const int32_t przesuniecie = dolozenie ? MaksymalnyWskaznikOdczytuZBuforaModemu : 0;
        for (int32_t k = 1; k <= ileDanych; ++k)
          if (BajtOdpowiedziJestTajny(Oczekiwana, przesuniecie + k))
            maska.UkryjPozycje(PozycjaDanychOdpowiedzi - 1 + k);
        maska.UkryjSume(n);
      }
    }
    // What came before the frame may be the late rest of an earlier answer
    // to the same sequence: with secrets awaited it is hidden whole.
    const bool ukryjPoprzedzajace = Oczekiwana.Jest && Oczekiwana.MaTajneOdebrane;
    for (int32_t i = 0; i < ilePoprzedzajacych; ++i)
      DopisanieWpisuDoLogu(LogTransmisjiProtokolemDromix, '<', poprzedzajace[i], ukryjPoprzedzajace);
    ZapisanieRamkiDoLogu('<', Ramka, DlugoscSynchronizacji + zakodowanych, maska);
  }
  if (!dobra) return UstawienieBledu(BladSumyCRCOdpowiedzi);
  ZastosowanieStatusuOdpowiedzi(status, &cialo[PozycjaDanychOdpowiedzi - 1], ileDanych);
}

// One answer frame from a source of bytes: zrodlo(&bajt) gives the next
// byte, or false with the error set.
template <class Zrodlo>
void OdbiorRamki(Zrodlo&& zrodlo) {
  OdebranoCoNajmniejJedenBajtZModemu = 0;
  if (TypTransportuTransmisji == TransportModem && !AktywnaLiniaCD()) return UstawienieBledu(BladBrakuPolaczenia);
  ZerowanieRamki();
  // Everything before the frame's own synchronisation bytes, for the log.
  static uint8_t przed[NajwiecejBajtowPrzedRamka + DlugoscSynchronizacji];
  int32_t ilePrzed = 0;
  int32_t zgodnych = 0;
  uint8_t b = 0;
  // The hunt is bounded in time as well as in bytes.
  const TerminCalkowity termin;
  while (zgodnych < DlugoscSynchronizacji) {
    if (OdebranoCoNajmniejJedenBajtZModemu && termin.Minal()) return UstawienieBledu(BladSumyCRCOdpowiedzi);
    if (!zrodlo(&b)) return;
    OdebranoCoNajmniejJedenBajtZModemu = 1;
    if (b == Synchronizacja[zgodnych]) {
      ++zgodnych;
      continue;
    }
    // The bytes matched so far were not a frame's beginning after all.
    for (int32_t i = 0; i < zgodnych; ++i) przed[ilePrzed++] = Synchronizacja[i];
    zgodnych = 0;
    if (b == Synchronizacja[0]) {
      zgodnych = 1;
    } else {
      przed[ilePrzed++] = b;
    }
    if (ilePrzed >= NajwiecejBajtowPrzedRamka) return UstawienieBledu(BladSumyCRCOdpowiedzi);
  }
  WpisanieSynchronizacjiDoRamki();
  // The group byte and the coded L tell the frame's coded length.
  int32_t zakodowanych = 0;
  int32_t dlugosc = 2;
  while (zakodowanych < dlugosc) {
    if (!zrodlo(&b)) return;
    Ramka[DlugoscSynchronizacji + zakodowanych++] = b;
    if (zakodowanych == 2) {
      const int32_t l = ((Ramka[DlugoscSynchronizacji] & 0x40) << 1) | (Ramka[DlugoscSynchronizacji + 1] & 0x7F);
      dlugosc = std::max<int32_t>(l, 2);
    }
  }
  WskaznikZapisuDoRamki = DlugoscSynchronizacji + zakodowanych;
  SprawdzenieOdebranejRamki(zakodowanych, przed, ilePrzed);
}

}  // namespace

// ---- Check sums.

void UaktualnienieZmiennejCRC16(int32_t& zmienna, uint8_t bajt) {
  const uint16_t c = static_cast<uint16_t>(zmienna);
  zmienna = static_cast<uint16_t>((c >> 8) ^ TablicaCRC16[(c ^ bajt) & 0xFF]);
}

void UaktualnienieZmiennejCRC32(uint32_t& zmienna, uint8_t bajt) {
  zmienna = (zmienna >> 8) ^ TablicaCRC32[(zmienna ^ bajt) & 0xFF];
}

void UaktualnienieSumyCRC16(uint8_t bajt) { UaktualnienieZmiennejCRC16(SumaCRC16, bajt); }

// ---- The frame buffer.

void ZerowanieRamki() {
  std::memset(Ramka, 0, sizeof Ramka);
  WskaznikZapisuDoRamki = 0;
  WskaznikOdczytuZRamki = 0;
  LicznikKolowyRamki = 0;
  SumaCRC16 = 0;
}

void WpisanieSynchronizacjiDoRamki() {
  for (uint8_t s : Synchronizacja)
    if (WskaznikZapisuDoRamki < static_cast<int32_t>(DlugoscRamki)) Ramka[WskaznikZapisuDoRamki++] = s;
}

void WpisanieBajtuDoRamki(uint8_t bajt, bool zCRC) {
  const int32_t potrzeba = LicznikKolowyRamki == 0 ? 2 : 1;
  if (WskaznikZapisuDoRamki < 0 || WskaznikZapisuDoRamki + potrzeba > static_cast<int32_t>(DlugoscRamki)) return;
  if (LicznikKolowyRamki == 0) Ramka[WskaznikZapisuDoRamki++] = 0x80;
  const int32_t grupa = WskaznikZapisuDoRamki - LicznikKolowyRamki - 1;
  if (bajt & 0x80) Ramka[grupa] = static_cast<uint8_t>(Ramka[grupa] | (0x40 >> LicznikKolowyRamki));
  Ramka[WskaznikZapisuDoRamki++] = static_cast<uint8_t>(bajt | 0x80);
  LicznikKolowyRamki = (LicznikKolowyRamki + 1) % 7;
  if (zCRC) UaktualnienieSumyCRC16(bajt);
}

uint8_t BajtOdkodowanyZRamki() {
  const int32_t potrzeba = LicznikKolowyRamki == 0 ? 2 : 1;
  if (WskaznikOdczytuZRamki < 0 || WskaznikOdczytuZRamki + potrzeba > static_cast<int32_t>(DlugoscRamki)) return 0;
  if (LicznikKolowyRamki == 0) ++WskaznikOdczytuZRamki;  // the group byte
  const uint8_t grupa = Ramka[WskaznikOdczytuZRamki - LicznikKolowyRamki - 1];
  const uint8_t bit7 = (grupa & (0x40 >> LicznikKolowyRamki)) ? 0x80 : 0x00;
  const uint8_t bajt = static_cast<uint8_t>((Ramka[WskaznikOdczytuZRamki++] & 0x7F) | bit7);
  LicznikKolowyRamki = (LicznikKolowyRamki + 1) % 7;
  return bajt;
}

int32_t IloscBajtowWRamcePoZabezpieczeniu(int32_t n) { return n + n / 7 + (n % 7 != 0 ? 1 : 0); }

int IloscBajtowDanychKoduSterujacego(uint8_t kod) {
  return kod < std::size(BajtyDanychKodowSterujacych) ? BajtyDanychKodowSterujacych[kod] : -1;
}

// ---- Frames.

void PoslanieRamkiDoModemu(uint8_t kodSterujacy, uint8_t zESC, uint8_t potwierdzenieIDane, uint8_t zmiennaDlugosc,
                           uint8_t statusNaPoczatku, uint8_t kod, uint8_t nConfirm, uint8_t nSend, uint8_t nAnswer,
                           uint8_t dlugoscRekordu) {
  (void)zESC;  // a frame that carries no control code carries a sequence
  const bool sterujacy = kodSterujacy != 0;
  int32_t ileDanych = nSend;
  if (sterujacy) {
    ileDanych = IloscBajtowDanychKoduSterujacego(kod);
    if (ileDanych < 0) return UstawienieBledu(BladRozkazu);
  } else if (ileDanych > NajwiecejBajtowDanychSekwencjiWRamce) {
    // The sequence does not fit into one frame.
    return UstawienieBledu(BladPierwszejCzesci);
  }

  if (!sterujacy) {
    // A new sequence: its answer starts afresh, and no earlier answer can be
    // read in its place.
    Oczekiwana.Jest = true;
    Oczekiwana.Kod = kod;
    Oczekiwana.NConfirm = nConfirm;
    std::memcpy(Oczekiwana.Dane, BajtyDoPoslania, sizeof Oczekiwana.Dane);
    Oczekiwana.MaTajneOdebrane = SekwencjaMaTajneOdebrane(Oczekiwana);
    OdebranoPierwszaCzescDanych = 0;
    MaksymalnyWskaznikOdczytuZBuforaModemu = 0;
    WskaznikOdczytuZBuforaModemu = 0;
  } else if (kod != KodPowtorzeniaOdpowiedzi && kod != KodNastepnejCzesci) {
    // The answer to come belongs to the control code.
    Oczekiwana.Jest = false;
  }

  const int32_t n = ileDanych + (sterujacy ? NaglowekKoduSterujacego : NaglowekSekwencji);
  const int32_t l = IloscBajtowWRamcePoZabezpieczeniu(n);
  const uint8_t kanal = NrKanaluWKontrolerzeModemu > 0 ? static_cast<uint8_t>(NrKanaluWKontrolerzeModemu - 1) : 0;
  uint8_t flagi = kanal;
  if (SzybkoscTransmisjiMiedzyKasaIKontrolerem == SzybkoscZFlaga) flagi |= FlagaPredkosci19200;
  if (!sterujacy) {
    flagi |= FlagaSekwencjiTervoESC;
    if (potwierdzenieIDane) flagi |= FlagaPotwierdzeniaIDanych;
    if (statusNaPoczatku) flagi |= FlagaStatusuNaPoczatku;
  }

  ZerowanieRamki();
  WpisanieSynchronizacjiDoRamki();
  WpisanieBajtuDoRamki(static_cast<uint8_t>(l), true);
  WpisanieBajtuDoRamki(flagi, true);
  WpisanieBajtuDoRamki(sterujacy ? 0 : nConfirm, true);
  WpisanieBajtuDoRamki(sterujacy ? 0 : nAnswer, true);
  WpisanieBajtuDoRamki(sterujacy || !zmiennaDlugosc ? 0 : dlugoscRekordu, true);
  if (!sterujacy) WpisanieBajtuDoRamki(ESC, true);
  WpisanieBajtuDoRamki(kod, true);
  for (int32_t i = 1; i <= ileDanych; ++i) WpisanieBajtuDoRamki(BajtyDoPoslania[i], true);
  const uint16_t crc = static_cast<uint16_t>(SumaCRC16);
  WpisanieBajtuDoRamki(static_cast<uint8_t>(crc & 0xFF), false);
  WpisanieBajtuDoRamki(static_cast<uint8_t>(crc >> 8), false);
  const int32_t wszystkich = WskaznikZapisuDoRamki;  // L + 5

  if (TypTransportuTransmisji == TransportModem && !AktywnaLiniaCD()) return UstawienieBledu(BladBrakuPolaczenia);
  if (TypTransportuTransmisji == TransportTCPIP) {
    if (!PoslanoBajtyTCPIP(Ramka, wszystkich)) return UstawienieBleduJesliBrak(BladNadawaniaTCPIP);
  } else {
    for (int32_t i = 0; i < wszystkich; ++i) {
      PoslijBajtDoModemu(Ramka[i]);
      if (NumerBledu != 0) return;
    }
  }

  if (!LogowanieTransmisjiWlaczone()) return;
  MaskaRamki maska;
  if (sterujacy && (kod == KodNowegoHasla || kod == KodAutoryzacji)) {
    // The controller password: everything after the control code.
    for (int32_t p = PozycjaDanychKoduSterujacego; p <= n; ++p) maska.UkryjPozycje(p);
  } else if (!sterujacy) {
    for (int32_t i = 1; i <= ileDanych; ++i)
      if (BajtDanychSekwencjiJestTajny(kod, BajtyDoPoslania, i)) maska.UkryjPozycje(PozycjaDanychSekwencji - 1 + i);
    maska.UkryjSume(n);
  }
  ZapisanieRamkiDoLogu('>', Ramka, wszystkich, maska);
}

void OdebranieRamkiZModemu() {
  OdbiorRamki([](uint8_t* bajt) {
    *bajt = OdbierzBajtZModemu();
    return NumerBledu == 0;
  });
}

void OdebranieRamkiZBloku(const uint8_t* bajty, std::size_t n) {
  std::size_t p = 0;
  OdbiorRamki([&](uint8_t* bajt) {
    if (p >= n) {
      UstawienieBledu(BladOdbieraniaZModemu);
      return false;
    }
    *bajt = bajty[p++];
    return true;
  });
}

void PoslanieKoduSterujacegoDoModemu(uint8_t kod) {
  uint8_t zapisane[DlugoscBuforaSekwencji];
  std::memcpy(zapisane, BajtyDoPoslania, sizeof zapisane);
  WpisanieDanychKoduSterujacego(kod);
  PoslanieRamkiDoModemu(1, 0, 0, 0, 0, kod, 0, 0, 0, 0);
  if (NumerBledu == 0) OdebranieRamkiZModemu();
  std::memcpy(BajtyDoPoslania, zapisane, sizeof zapisane);
}

void KorygowanieBledowTransmisjiModemowej() {
  bool autoryzowano = false;
  bool ustawionoTimeoutNadawania = false;
  bool ustawionoTimeoutOdbierania = false;
  // The control code the recovery sent last (0: none yet, the caller's
  // frame); a damaged request is sent again by the one who sent it.
  uint8_t krok = 0;
  auto wykonaj = [&krok](uint8_t kod) {
    NumerBledu = 0;
    krok = kod;
    PoslanieKoduSterujacegoDoModemu(kod);
  };
  for (;;) {
    const uint8_t x = NumerBledu;
    switch (x) {
      case BladOdbieraniaZModemu:
      case BladSumyCRCOdpowiedzi:
        if (LicznikRetransmisjiZKontroleraModemu >= MaksymalnaLiczbaRetransmisji) return;
        if (x == BladOdbieraniaZModemu && !OdebranoCoNajmniejJedenBajtZModemu) return;
        wykonaj(KodPowtorzeniaOdpowiedzi);
        ++LicznikRetransmisjiZKontroleraModemu;
        break;
      case BladSumyCRCZapytania:
        if (LicznikRetransmisjiDoKontroleraModemu >= MaksymalnaLiczbaRetransmisji) return;
        NumerBledu = 0;
        ++LicznikRetransmisjiDoKontroleraModemu;
        if (krok == 0) return;  // the caller sends its frame again
        wykonaj(krok);
        break;
      case BladBrakuAutoryzacji:
        if (autoryzowano) return;
        autoryzowano = true;
        wykonaj(KodAutoryzacji);
        break;
      case BladTimeoutuNadawania:
        if (ustawionoTimeoutNadawania) return;
        ustawionoTimeoutNadawania = true;
        wykonaj(KodTimeoutuNadawania);
        break;
      case BladTimeoutuOdbierania:
        if (ustawionoTimeoutOdbierania) return;
        ustawionoTimeoutOdbierania = true;
        wykonaj(KodTimeoutuOdbierania);
        break;
      case BladPierwszejCzesci: wykonaj(KodNastepnejCzesci); break;
      default: return;
    }
  }
}

void ObslugaDodatkowychRozkazowKM(uint8_t kod) {
  LicznikRetransmisjiZKontroleraModemu = 0;
  LicznikRetransmisjiDoKontroleraModemu = 0;
  OdebranoPierwszaCzescDanych = 0;
  LogTransmisjiProtokolemDromix.Wyczysc();
  PoslanieKoduSterujacegoDoModemu(kod);
  const int najwiecej = 1 + MaksymalnaLiczbaRetransmisji + DodatkoweWyslaniaKodu;
  for (int wyslan = 1; NumerBledu != 0; ++wyslan) {
    const uint8_t x = NumerBledu;
    KorygowanieBledowTransmisjiModemowej();
    if (NumerBledu != 0 || x == BladSumyCRCOdpowiedzi) break;  // a repeat delivered the answer
    if (wyslan >= najwiecej) {
      UstawienieBledu(x);
      break;
    }
    PoslanieKoduSterujacegoDoModemu(kod);
  }
  ZapisanieLogaTransmisjiDoPlikowWewn(LogTransmisjiProtokolemDromix);
  LogTransmisjiProtokolemDromix.Wyczysc();
}

// ---- The controller's operations.

const char* NumerWersjiProgramuKontroleraModemu() {
  constexpr int32_t DlugoscWersji = 12;
  ObslugaDodatkowychRozkazowKM(KodWersjiKontrolera);
  StringZwracanyPrzezFunkcje.Wyczysc();
  if (NumerBledu == 0) {
    const int32_t ile = std::min(DlugoscWersji, MaksymalnyWskaznikOdczytuZBuforaModemu);
    for (int32_t i = 1; i <= ile; ++i)
      if (BajtyOdebrane[i] != 0) StringZwracanyPrzezFunkcje.Dolacz(static_cast<char>(BajtyOdebrane[i]));
  }
  return StringZwracanyPrzezFunkcje.c_str();
}

void WpisanieHaslaDlaAutoryzacjiDoKontroleraModemu(const char* haslo) {
  NowaAutoryzacja = haslo;
  ObslugaDodatkowychRozkazowKM(KodNowegoHasla);
  if (NumerBledu == 0) Autoryzacja = NowaAutoryzacja;
}

void WpisanieIlosciDzwonkowDoKontroleraModemu(uint8_t ilosc) {
  IloscDzwonkowWKontrolerzeModemu = ilosc;
  ObslugaDodatkowychRozkazowKM(KodIlosciDzwonkow);
}

void UstawienieDodatkowychParametrowKontroleraModemu(uint8_t pierwszy, uint8_t drugi) {
  DodatkoweParametry1WKontrolerzeModemu = pierwszy;
  DodatkoweParametry2WKontrolerzeModemu = drugi;
  ObslugaDodatkowychRozkazowKM(KodDodatkowychParametrow);
}

// ---- The telephone modem and the line.

void PoslanieNapisuDoModemu(const char* tekst) {
  const int32_t protokol = TypProtokoluTransmisji;
  TypProtokoluTransmisji = ProtokolTervoESC;
  const std::size_t dlugosc = tekst == nullptr ? 0 : strnlen(tekst, NajdluzszyNapisAT);
  if (dlugosc > 0) std::memcpy(&BajtyDoPoslania[1], tekst, dlugosc);
  int32_t n = static_cast<int32_t>(dlugosc);
  if (n > 0 && std::string_view(tekst, dlugosc) != "+++") BajtyDoPoslania[++n] = ZnakCR;
  // The modem's commands (a PIN among them) are kept out of the byte log.
  const std::size_t log = LogTransmisji.size();
  Moje_delay(PrzerwaPrzyNapisieATMs);
  if (NumerBledu == 0 && !PoslanoCiagBajtow(BajtyDoPoslania, n)) UstawienieBleduJesliBrak(BladNadawaniaDoModemu);
  LogTransmisji.Skroc(log);
  Moje_delay(PrzerwaPrzyNapisieATMs);
  TypProtokoluTransmisji = protokol;
}

bool AktywnaLiniaCD() {
  if (TypTransportuTransmisji != TransportModem) return true;
  return (GetRSLine() & LiniaCD) != 0;
}

void PoslijBajtDoModemu(uint8_t bajt) {
  PoslijNaPortSzeregowy(bajt);
  if (BylTimeout) UstawienieBledu(BladNadawaniaDoModemu);
}

uint8_t OdbierzBajtZModemu() {
  uint8_t bajt = 0;
  if (TypTransportuTransmisji == TransportTCPIP) {
    if (!OdebranoBajtTCPIP(&bajt)) UstawienieBleduJesliBrak(BladInnyTCPIP);
    return bajt;
  }
  bajt = OdbierzZPortuSzeregowego();
  if (BylTimeout) UstawienieBledu(BladOdbieraniaZModemu);
  return bajt;
}
