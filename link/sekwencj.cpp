// The TervoESC control-sequence engine.
#include "link/sekwencj.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "frame/bledy.h"
#include "frame/hasla.h"
#include "frame/logi.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/modster.h"
#include "link/msgqueue.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/rs.h"
#include "link/sockpro.h"
#include "link/sysseria.h"
#include "link/typkasy.h"
#include "reserve/hurnpro.h"

// Carries out one request and reply with the device: ESC and a code byte, optional confirmation
// bytes, data, then an answer, over a serial line, modem, TCP/IP or controller frames.
// PoslanieSekwencjiSterujacej is the outer layer, which adds the extended-error query and the
// authorisation after a NAK; under it lie the repeat loop, the single attempt with its server
// polling and log writing, and the exchange itself. Callers put data into BajtyDoPoslania from
// index 1 and find the outcome in BajtyOdebrane and NumerBledu. The layers share these globals, so
// a nested sequence overwrites them and anything needed afterwards must be copied first.
int32_t LicznikBajtowOdebranych = 0;
uint8_t WykonacAutoryzacjeWPrzypadkuNAK = 1;
uint8_t UstawicDodatkoweParametryKontroleraModemuDlaTCP = 1;
uint8_t PierwszyBajtOdpowiedzi = 0;
uint8_t OdebranoPierwszyBajtOdpowiedzi = 0;

namespace {

// Bytes are counted from 1, so index 0 is spare and 1025 gives usable positions 1 to 1024.
constexpr std::size_t RozmiarBufora = 1025;
// The status is parked here, clear of the data: an answer of at most 255 bytes leaves 254 after
// its first one, so data reaches position 254 at the furthest.
constexpr int IndeksStatusu = 255;

// ---- Tables of the protocol.

struct DlugoscRekordu {
  uint8_t Kod;
  uint8_t Dlugosc;
};
// Codes whose answer is a block of records that may end early with a
// record beginning with FFh.  0Ah, 0Bh and A1h are decided separately.
constexpr DlugoscRekordu TablicaDlugosciRekordow[] = {
    {0x47, 13}, {0x48, 13}, {0x8A, 10}, {0xA2, 11}, {0xA3, 11}, {0xA5, 11}, {0xAD, 16},
    {0xAE, 16}, {0xD5, 29}, {0xD6, 29}, {0xE7, 4},  {0xE9, 20}, {0xEE, 20}, {0xEA, 8},
};
constexpr uint8_t DlugoscRekorduSekwencji0Ah0Bh = 27;
// Only this confirmation count, with no data and no answer, selects the record rule. After the
// first byte 109 remain: four records of 27 make 108, and the last place is left for the closing
// FFh.
constexpr uint8_t PotwierdzeniaZmiennejDlugosci0Ah0Bh = 110;

struct DlugoscRekorduA1h {
  uint8_t Bajt;             // data byte 1
  uint8_t Dlugosc;          // record length
  uint8_t DlugoscWegierska;  // on a Hungarian register
};
// Values that differ only in bit 7 have equal lengths. The Hungarian length differs only for 02h
// and 82h, 33 instead of 30. A data byte not listed here makes the sequence fail with 208.
constexpr DlugoscRekorduA1h TablicaDlugosciRekordowA1h[] = {
    {0x00, 17, 17}, {0x80, 17, 17}, {0x01, 21, 21}, {0x81, 21, 21}, {0x02, 30, 33},
    {0x82, 30, 33}, {0x03, 38, 38}, {0x83, 38, 38}, {0x04, 43, 43}, {0x84, 43, 43},
    {0x10, 12, 12}, {0x11, 12, 12}, {0x90, 12, 12}, {0x91, 12, 12},
};

constexpr uint8_t KodyZeStatusemNaPoczatku[] = {0xE5, 0x9A, 0x72, 0x31, 0xF9, 0x11, 0xFC, 0x5C, 0x5E};
// Status first only when at least two answer bytes are expected.
constexpr uint8_t KodyZeStatusemNaPoczatkuDlugiejOdpowiedzi[] = {0xA9, 0x9E, 0x04, 0xBE, 0x07, 0x02, 0xA6};
// A0h is status first on devices up to this type code.
constexpr int32_t NajwyzszyTypZeStatusemNaPoczatkuA0h = 115;
// Sent without confirmation bytes, these expect an ACK as first answer byte.
constexpr uint8_t KodyZPotwierdzeniemWOdpowiedzi[] = {0xA9, 0x9E, 0xA6};

// For these codes the first confirmation byte is stored without being compared with ACK.
constexpr uint8_t KodyBezKontroliPotwierdzenia[] = {0x9B, 0x94, 0x95, 0x96, 0x97, 0x5D};

struct BladBajtu {
  uint8_t Bajt;
  uint8_t Blad;
};
// Looked up through BladZTablicy, so a byte not listed gives 23. The choice matters for repeating:
// 23 is tried again by the repeat loop, while 24 ends it at once.
constexpr BladBajtu TablicaBledowPotwierdzenia[] = {
    {0x01, 101}, {0x15, 24}, {0x6C, 24}, {0x16, 122}, {0x65, 201}, {0xC8, 26},
};
constexpr uint8_t BladNiepoprawnejOdpowiedzi = 23;
// The first answer byte where an ACK is due (A9h, 9Eh, A6h).
constexpr BladBajtu TablicaBledowPotwierdzeniaWOdpowiedzi[] = {
    {0x15, 24}, {0x16, 122}, {0x01, 101},
};

// The first answer byte of E5h tells how long the answer is; its bit 6 is
// the RAM-reset flag of the record and does not change the length.
constexpr DlugoscRekordu TablicaDlugosciOdpowiedziE5h[] = {
    {0xFA, 43}, {0xFB, 18}, {0xFC, 9}, {0xFD, 1}, {0xFE, 1},
};

// Device statuses s that give error 100 + s.
struct ZakresStatusow {
  uint8_t Od;
  uint8_t Do;
};
constexpr ZakresStatusow StatusyZBledem100PlusS[] = {
    {2, 5}, {7, 18}, {20, 20}, {22, 22}, {100, 109}, {111, 112}, {115, 115}, {117, 117}, {120, 132}, {134, 134},
    {140, 140},
};
constexpr uint8_t StatusNiezgodnejSumy = 19;
constexpr uint8_t StatusNazwyIstniejacej = 122;

// Built at compile time: everything starts as 23, the listed ranges become 100 + s, then 19
// becomes 46 and 0 becomes no error. The highest listed status, 140, gives 240, which still fits
// in a byte; a range going beyond 155 would not.
constexpr std::array<uint8_t, 256> ZbudowanieTablicyStatusow() {
  std::array<uint8_t, 256> t{};
  for (auto& b : t) b = BladNiepoprawnejOdpowiedzi;
  for (const auto& z : StatusyZBledem100PlusS)
    for (int s = z.Od; s <= z.Do; ++s) t[static_cast<std::size_t>(s)] = static_cast<uint8_t>(100 + s);
  t[StatusNiezgodnejSumy] = 46;
  t[0] = 0;
  return t;
}
constexpr std::array<uint8_t, 256> TablicaBledowStatusu = ZbudowanieTablicyStatusow();
static_assert(TablicaBledowStatusu[2] == 102 && TablicaBledowStatusu[134] == 234 && TablicaBledowStatusu[140] == 240);
static_assert(TablicaBledowStatusu[6] == 23 && TablicaBledowStatusu[19] == 46 && TablicaBledowStatusu[110] == 23);

// Errors after which an attempt is repeated.
constexpr uint8_t BledyDoRetransmisji[] = {21, 23, 46, 49, 50, 51};
// Failures of the challenge that are left standing (line time-outs).
constexpr uint8_t BledyWyzwaniaBezOdczytu[] = {20, 21, 32, 33, 63, 64};
// Only these errors show that the line has fallen silent, which AutoryzacjaPoNAK requires before
// it asks for a second challenge.
constexpr uint8_t BledyTimeoutuOdbioru[] = {21, 33, 64};
// After these the controller's answer is taken as received.
constexpr uint8_t BledyKontroleraZOdpowiedzia[] = {33, 34, 53};

// Controller parameters sent before the first sequence on TCP/IP.
struct IndeksSzybkosci {
  int32_t Szybkosc;
  uint8_t Indeks;
};
constexpr IndeksSzybkosci TablicaIndeksowSzybkosci[] = {
    {9600, 0}, {19200, 1}, {28800, 2}, {38400, 3}, {57600, 4}, {115200, 5},
};
struct IndeksParzystosci {
  int32_t Parzystosc;
  uint8_t Wartosc;
};
// The values leave the low three bits free for the speed index 0 to 5, so the two can simply be
// added in WyslanieParametrowKontroleraTCP.
constexpr IndeksParzystosci TablicaIndeksowParzystosci[] = {{0, 0}, {2, 8}, {1, 24}};

constexpr uint8_t KodSekwencjiBleduRozszerzonego = 0x1D;
constexpr uint8_t KodSekwencjiWyzwania = 0x0A;
constexpr uint8_t KodSekwencjiOdpowiedziNaWyzwanie = 0x0B;
constexpr uint8_t KodSekwencjiE5h = 0xE5;
constexpr uint8_t KodSekwencji4Dh = 0x4D;
constexpr uint8_t KodSekwencjiA0h = 0xA0;
constexpr uint8_t KodSekwencjiA1h = 0xA1;
constexpr uint8_t KodSekwencji72h = 0x72;
constexpr uint8_t KodSekwencji68h = 0x68;
// The XOR of answer bytes 1 to 214 must come to zero; otherwise the answer is refused with 46,
// which the repeat loop tries again.
constexpr int DlugoscSumyXOR68h = 214;
constexpr uint8_t BajtKoncaBloku = 0xFF;

// Bytes read and dropped at most after a failed challenge.
constexpr int MaksymalnieOdrzuconychBajtow = 4096;
// Frames a sequence is sent in at most beyond the controller's own repeats.
constexpr int DodatkoweRamkiSekwencji = 8;
// Bytes of one log line.
constexpr int BajtowWLiniiLogu = 1000;

template <class T, std::size_t N>
constexpr bool Zawiera(const T (&tablica)[N], T wartosc) {
  for (const auto& w : tablica)
    if (w == wartosc) return true;
  return false;
}

template <std::size_t N>
uint8_t BladZTablicy(const BladBajtu (&tablica)[N], uint8_t bajt) {
  for (const auto& w : tablica)
    if (w.Bajt == bajt) return w.Blad;
  return BladNiepoprawnejOdpowiedzi;
}

// ---- State of the exchange that runs.

uint8_t BiezacyKod = 0;
std::array<uint8_t, RozmiarBufora> KopiaDanych{};  // the data bytes being sent

// Clears the flag in the destructor, so that every early return of the exchange leaves it at 0.
// Copying is forbidden because a second destructor would clear the flag too soon.
struct ZnacznikSekwencji {
  ZnacznikSekwencji() { WTrakcieSekwencjiSterujacej = 1; }
  ~ZnacznikSekwencji() { WTrakcieSekwencjiSterujacej = 0; }
  ZnacznikSekwencji(const ZnacznikSekwencji&) = delete;
  ZnacznikSekwencji& operator=(const ZnacznikSekwencji&) = delete;
};

// Hands bytes 1..n to the line and logs them; byte i is data byte
// i - przesuniecie of the sequence (none when that is below 1).
bool PoslanoBajtySekwencji(const uint8_t* bajty, int32_t n, int32_t przesuniecie) {
  if (!PoslanoCiagBajtowBezObslugiLogowaniaTransmisji(bajty, n)) return false;
  // Logging follows the sending, so a run that failed part way leaves no entries here.
  if (LogowanieTransmisjiWlaczone()) {
    for (int32_t i = 1; i <= n; ++i) {
      // With a shift of 2, ESC and the code get the numbers -1 and 0 and are never hidden, while
      // byte 3 is data byte 1. Secrecy is judged by this number, so a wrong shift would mask the
      // wrong bytes.
      int32_t numer = i - przesuniecie;
      bool tajny = numer >= 1 && BajtDanychSekwencjiJestTajny(BiezacyKod, KopiaDanych.data(), numer);
      DopisanieWpisuDoLogu(LogTransmisji, 'S', bajty[i], tajny);
    }
  }
  return true;
}

// One byte from the device; false with the error set.
bool OdebranoBajt(uint8_t* bajt, bool tajny) {
  *bajt = 0;
  // Under controller frames the whole answer has already arrived in BajtyOdebrane, and this only
  // steps through it. The pointer names the last byte taken, so the next lies one further on;
  // going past the received maximum gives 45.
  if (TypProtokoluTransmisji == ProtokolTervoESCWRamkachKontrolera) {
    int32_t p = WskaznikOdczytuZBuforaModemu + 1;
    if (p < 1 || p > MaksymalnyWskaznikOdczytuZBuforaModemu || p >= static_cast<int32_t>(RozmiarBufora)) {
      UstawienieBledu(45);
      return false;
    }
    *bajt = BajtyOdebrane[static_cast<std::size_t>(p)];
    WskaznikOdczytuZBuforaModemu = p;
  } else if (TypTransportuTransmisji == TransportTCPIP) {
    if (!OdebranoBajtTCPIP(bajt)) {
      UstawienieBleduJesliBrak(65);
      return false;
    }
  } else {
    *bajt = OdbierzZPortuSzeregowego();
    // The serial read reports a time-out through BylTimeout, not through its value, so a zero byte
    // is still valid data.
    if (BylTimeout) {
      UstawienieBledu(TypTransportuTransmisji == TransportModem ? 33 : 21);
      return false;
    }
    ++LicznikBajtowOdebranych;
  }
  // Nothing is logged while an error stands. OdpowiedzSekwencji therefore clears a kept error
  // before it reads further bytes.
  if (NumerBledu == 0 && LogowanieTransmisjiWlaczone()) DopisanieWpisuDoLogu(LogTransmisji, 'R', *bajt, tajny);
  return true;
}

// Bytes 2..(ile + 1) of a phase into BajtyOdebrane[1..ile] under the
// length rule of variable-length answers.
bool OdczytanoBlok(int ile, uint8_t dlugoscRekordu) {
  // The phase's first byte was read by the caller, so storing starts again at position 1 and
  // overwrites it. A confirmation of 27 bytes thus ends as its 26 data bytes in positions 1 to 26.
  for (int p = 1; p <= ile; ++p) {
    uint8_t b = 0;
    if (!OdebranoBajt(&b, BajtOdebranySekwencjiJestTajny(BiezacyKod, KopiaDanych.data(), p))) return false;
    BajtyOdebrane[static_cast<std::size_t>(p)] = b;
    // FFh ends the block only where a record begins; with length 27 those are positions 1, 28, 55,
    // 82 and 109. Elsewhere FFh is ordinary data.
    if (dlugoscRekordu != 0 && b == BajtKoncaBloku && p % dlugoscRekordu == 1) return true;
  }
  // A record block that fills its whole count without a closing FFh is an error, not a full block.
  if (dlugoscRekordu != 0 && ile > 0) {
    UstawienieBledu(66);
    return false;
  }
  return true;
}

// The sequence travels in controller frames; false when it ended with an
// error.
bool WymienionoRamkiZKontrolerem(uint8_t kod, uint8_t nConfirm, uint8_t nSend, uint8_t nAnswer,
                                 uint8_t dlugoscRekordu, bool statusNaPoczatku) {
  LicznikRetransmisjiZKontroleraModemu = 0;
  LicznikRetransmisjiDoKontroleraModemu = 0;
  // Bounds the loop even if the correction step keeps clearing the error and asking for another
  // frame.
  const int najwiecejRamek = 1 + MaksymalnaLiczbaRetransmisji + DodatkoweRamkiSekwencji;
  for (int ramka = 1;; ++ramka) {
    PoslanieRamkiDoModemu(0, 1, (nConfirm > 0 && nSend > 0) ? 1 : 0, dlugoscRekordu != 0 ? 1 : 0,
                          statusNaPoczatku ? 1 : 0, kod, nConfirm, nSend, nAnswer, dlugoscRekordu);
    if (NumerBledu != 0) return false;
    OdebranieRamkiZModemu();
    if (NumerBledu == 0) return true;
    const uint8_t x = NumerBledu;
    // Decides the fate of the error: if it leaves one set, the sequence fails. If it clears it,
    // the earlier number in x tells whether the answer counts as received (33, 34, 53) or the
    // frame is sent again.
    KorygowanieBledowTransmisjiModemowej();
    if (NumerBledu != 0) return false;
    if (Zawiera(BledyKontroleraZOdpowiedzia, x)) return true;
    if (ramka >= najwiecejRamek) {
      // The controller keeps asking for the frame again: give up.
      UstawienieBledu(x);
      return false;
    }
  }
}

// Reads the first answer byte and settles by code whether it is an ACK, a status or a length
// marker, then reads the rest. Position 1 is set to 0 once the byte is accounted for; a value left
// there is treated as a device status. The order of the steps matters, because later ones test
// what earlier ones left in position 1.
void OdpowiedzSekwencji(uint8_t kod, uint8_t nConfirm, uint8_t nAnswer, uint8_t dlugoscRekordu,
                        bool statusNaPoczatku) {
  uint8_t b = 0;
  if (!OdebranoBajt(&b, false)) return;
  BajtyOdebrane[1] = b;
  PierwszyBajtOdpowiedzi = b;
  OdebranoPierwszyBajtOdpowiedzi = 1;
  int n = nAnswer;

  // The announced length replaces nAnswer. For example BAh with bit 6 set is FAh, so n is 43: this
  // byte and 42 more. A byte not in the table ends with 23.
  if (kod == KodSekwencjiE5h) {
    int dlugosc = 0;
    for (const auto& w : TablicaDlugosciOdpowiedziE5h)
      if (w.Kod == (b | 0x40)) dlugosc = w.Dlugosc;
    if (dlugosc == 0) return UstawienieBledu(BladNiepoprawnejOdpowiedzi);
    n = dlugosc;
  }
  // The byte is kept as a status but not judged: with position 1 zeroed, the status check below
  // passes over it.
  if (kod == KodSekwencji4Dh) {
    BajtyOdebrane[IndeksStatusu] = b;
    BajtyOdebrane[1] = 0;
  }
  // For type codes up to 115 the first byte must be an ACK. A NAK gives 24, which is not repeated;
  // any other byte gives 23, which is.
  if (kod == KodSekwencjiA0h && SzczegoloweDaneOTypieUrzadzenia.KodTypu.Wartosc <= NajwyzszyTypZeStatusemNaPoczatkuA0h &&
      b != ACK)
    return UstawienieBledu(b == NAK ? 24 : BladNiepoprawnejOdpowiedzi);
  if (nConfirm == 0 && Zawiera(KodyZPotwierdzeniemWOdpowiedzi, kod)) {
    if (b != ACK) return UstawienieBledu(BladZTablicy(TablicaBledowPotwierdzeniaWOdpowiedzi, b));
    BajtyOdebrane[IndeksStatusu] = ACK;
    BajtyOdebrane[1] = 0;
  } else if (statusNaPoczatku) {
    BajtyOdebrane[IndeksStatusu] = b;
    BajtyOdebrane[1] = 0;
  }
  bool zachowanyBlad222 = false;
  if (BajtyOdebrane[1] != 0) {
    const uint8_t status = BajtyOdebrane[1];
    BajtyOdebrane[1] = 0;
    UstawienieBledu(BladStatusuUrzadzenia(status));
    // Status 122 becomes error 222, yet under plain TervoESC, or when three bytes were expected,
    // two more bytes are still read. Any other non-zero status ends the answer here.
    if (status != StatusNazwyIstniejacej || !(TypProtokoluTransmisji == ProtokolTervoESC || n == 3)) return;
    n = 3;
    zachowanyBlad222 = true;
  }
  if (kod == KodSekwencji72h) {
    // The caller of 72h finds the status in position 1, and no further bytes are read whatever
    // nAnswer says.
    BajtyOdebrane[1] = BajtyOdebrane[IndeksStatusu];
    return;
  }
  if (n > 1) {
    const uint8_t zachowany = NumerBledu;
    // The error is lifted while the two bytes are read, so that they are logged, and put back
    // afterwards. If the reading itself fails, its own error remains instead of 222.
    if (zachowanyBlad222) NumerBledu = 0;
    if (!OdczytanoBlok(n - 1, dlugoscRekordu)) return;
    if (zachowanyBlad222) NumerBledu = zachowany;
  }
  if (kod == KodSekwencji68h && NumerBledu == 0) {
    uint8_t suma = 0;
    for (int i = 1; i <= DlugoscSumyXOR68h; ++i) suma ^= BajtyOdebrane[static_cast<std::size_t>(i)];
    if (suma != 0) UstawienieBledu(46);
  }
  // Status-first codes skipped the check of position 1, so status 122 is turned into its error
  // only now, after the data has been read.
  if (statusNaPoczatku && BajtyOdebrane[IndeksStatusu] == StatusNazwyIstniejacej) UstawienieBledu(222);
}

// The controller behind TCP/IP is still to be told the line parameters.
bool ParametryKontroleraDoWyslania() {
  return TypTransportuTransmisji == TransportTCPIP && TypProtokoluTransmisji == ProtokolTervoESCWRamkachKontrolera &&
         UstawicDodatkoweParametryKontroleraModemuDlaTCP;
}
// Sending them failed in the attempt that runs.
bool BladParametrowKontrolera = false;

void WyslanieParametrowKontroleraTCP() {
  int szybkosc = -1;
  for (const auto& s : TablicaIndeksowSzybkosci)
    if (s.Szybkosc == SzybkoscTransmisjiMiedzyKasaIKontrolerem) szybkosc = s.Indeks;
  int parzystosc = -1;
  for (const auto& p : TablicaIndeksowParzystosci)
    if (p.Parzystosc == ParzystoscTransmisji) parzystosc = p.Wartosc;
  // A speed or parity missing from the tables gives 16, and nothing is sent to the controller.
  if (szybkosc < 0 || parzystosc < 0) return UstawienieBledu(16);
  // Speed 19200 (index 1) with parity setting 2 (value 8) gives 1 + 8 + 32 = 41.
  UstawienieDodatkowychParametrowKontroleraModemu(static_cast<uint8_t>(szybkosc + parzystosc + 32), 0);
  // Cleared only on success, so after a failure the next sequence tries to set the parameters
  // again.
  if (NumerBledu == 0) UstawicDodatkoweParametryKontroleraModemuDlaTCP = 0;
}

// Asks in two steps: data byte 01h returns the high byte of the number and a length, 02h returns
// the low byte and what follows. High 1 and low 5 give 1 * 256 + 5 = 261. The inner sending
// routine is used because the outer one would call back here on another 234. If either step fails,
// its own error stays and the extended number is 0.
void PobranieBleduRozszerzonego() {
  NumerBledu = 0;
  BajtyDoPoslania[1] = 0x01;
  PoslanieSekwencjiSterujacejBezObslugiBleduRozszerzonego(KodSekwencjiBleduRozszerzonego, 1, 1, 3);
  if (NumerBledu == 0) {
    // Taken before the second request, whose answer overwrites BajtyOdebrane.
    const uint8_t starszy = BajtyOdebrane[1];
    // One is added for the status byte ahead of the data. The cap at 255 is needed because a
    // length of 255 would make 256, which becomes 0 as a byte and would mean no answer at all.
    int dlugosc = BajtyOdebrane[2] + 1;
    if (dlugosc > 255) dlugosc = 255;
    BajtyDoPoslania[1] = 0x02;
    PoslanieSekwencjiSterujacejBezObslugiBleduRozszerzonego(KodSekwencjiBleduRozszerzonego, 1, 1,
                                                            static_cast<uint8_t>(dlugosc));
    if (NumerBledu == 0) {
      NumerBledu = 234;
      NumerBleduRozszerzonego = starszy * 256 + BajtyOdebrane[1];
      return;
    }
  }
  NumerBleduRozszerzonego = 0;
}

void AutoryzacjaPoNAK(const uint8_t* zapisaneDane, uint8_t kod, uint8_t nConfirm, uint8_t nSend, uint8_t nAnswer) {
  // The sequences below go through PoslanieSekwencjiSterujacej too; with the flag down, a NAK to
  // one of them cannot start another authorisation. The function has no early return, so the flag
  // is always raised again at the end.
  WykonacAutoryzacjeWPrzypadkuNAK = 0;
  WyczyszczenieBleduIRozszerzenia();
  PoslanieSekwencjiSterujacej(KodSekwencjiWyzwania, 27, 0, 0);
  if (NumerBledu != 0 && !Zawiera(BledyWyzwaniaBezOdczytu, NumerBledu)) {
    WyczyszczenieBleduIRozszerzenia();
    // What the device still sends is read and dropped (and logged), until
    // the line falls silent.  A line that does not within the bounds in
    // bytes and in time leaves nothing to answer: the bytes of the challenge
    // are stale, and the authorisation ends with 23.
    LogTransmisji.Wyczysc();
    const TerminCalkowity termin;
    int odrzucone = 0;
    while (NumerBledu == 0) {
      if (odrzucone >= MaksymalnieOdrzuconychBajtow || termin.Minal()) {
        UstawienieBledu(BladNiepoprawnejOdpowiedzi);
        break;
      }
      BajtOdebranyZUrzadzenia();
      ++odrzucone;
    }
    ZapisanieLogaTransmisjiDoPlikowWewn(LogTransmisji);
    LogTransmisji.Wyczysc();
    // Silence is the wanted end of the loop, so its time-out is cleared and a fresh challenge
    // requested. Any other error stays and skips the answer below.
    if (Zawiera(BledyTimeoutuOdbioru, NumerBledu)) {
      WyczyszczenieBleduIRozszerzenia();
      PoslanieSekwencjiSterujacej(KodSekwencjiWyzwania, 27, 0, 0);
    }
  }
  if (NumerBledu == 0) {
    uint8_t wyzwanie[26];
    // Of the 27 confirmation bytes the ACK is gone, overwritten by the first data byte, so the 26
    // challenge bytes start at position 1.
    std::memcpy(wyzwanie, &BajtyOdebrane[1], sizeof wyzwanie);
    uint8_t odpowiedz[4];
    OdpowiedzNaWyzwanieAutoryzacji(wyzwanie, odpowiedz);
    std::memcpy(&BajtyDoPoslania[1], odpowiedz, sizeof odpowiedz);
    PoslanieSekwencjiSterujacej(KodSekwencjiOdpowiedziNaWyzwanie, 1, 4, 1);
    if (NumerBledu == 0) {
      // The four response bytes replaced the start of the caller's data, so the saved copy goes
      // back before the original sequence is sent again.
      std::memcpy(&BajtyDoPoslania[1], zapisaneDane + 1, nSend);
      PoslanieSekwencjiSterujacej(kod, nConfirm, nSend, nAnswer);
    }
  }
  WykonacAutoryzacjeWPrzypadkuNAK = 1;
}

}  // namespace

// ---- Facts of a sequence.

bool UstalonoDlugoscRekorduSekwencji(uint8_t kod, uint8_t nConfirm, uint8_t nSend, uint8_t nAnswer,
                                     uint8_t* dlugosc) {
  *dlugosc = 0;
  // Other counts, such as the 27 confirmation bytes of the challenge, leave the length at 0 and
  // are read as a fixed block.
  if (kod == 0x0A || kod == 0x0B) {
    if (nConfirm == PotwierdzeniaZmiennejDlugosci0Ah0Bh && nSend == 0 && nAnswer == 0)
      *dlugosc = DlugoscRekorduSekwencji0Ah0Bh;
    return true;
  }
  if (kod == KodSekwencjiA1h) {
    // The answer is chosen by the data already in BajtyDoPoslania, so data byte 1 must be set
    // before this is called. This is the only case that returns false.
    for (const auto& w : TablicaDlugosciRekordowA1h)
      if (w.Bajt == BajtyDoPoslania[1]) {
        *dlugosc = KasaWegierska() ? w.DlugoscWegierska : w.Dlugosc;
        return true;
      }
    return false;
  }
  for (const auto& w : TablicaDlugosciRekordow)
    if (w.Kod == kod) *dlugosc = w.Dlugosc;
  return true;
}

// True when the first answer byte goes to the status position instead of being judged as an error.
// For A0h the device type decides, so the device record must be filled in first.
bool SekwencjaZeStatusemNaPoczatku(uint8_t kod, uint8_t nAnswer) {
  if (Zawiera(KodyZeStatusemNaPoczatku, kod)) return true;
  if (kod == KodSekwencjiA0h) return SzczegoloweDaneOTypieUrzadzenia.KodTypu.Wartosc <= NajwyzszyTypZeStatusemNaPoczatkuA0h;
  return nAnswer >= 2 && Zawiera(KodyZeStatusemNaPoczatkuDlugiejOdpowiedzi, kod);
}

bool SekwencjaBezKontroliPotwierdzenia(uint8_t kod) { return Zawiera(KodyBezKontroliPotwierdzenia, kod); }

uint8_t BladPotwierdzenia(uint8_t bajt) { return BladZTablicy(TablicaBledowPotwierdzenia, bajt); }

uint8_t BladStatusuUrzadzenia(uint8_t status) { return TablicaBledowStatusu[status]; }

bool BajtDanychSekwencjiJestTajny(uint8_t kod, const uint8_t* daneSekwencji, int numer) {
  return BajtSekwencjiJestTajny(kod, daneSekwencji, numer, false);
}

bool BajtOdebranySekwencjiJestTajny(uint8_t kod, const uint8_t* daneSekwencji, int pozycja) {
  return BajtSekwencjiJestTajny(kod, daneSekwencji, pozycja, true);
}

// The response is the standard CRC-32 of the 26 bytes (reflected polynomial, start value and final
// inversion of all ones), sent lowest byte first: CBF43926h goes out as 26h, 39h, F4h, CBh.
void OdpowiedzNaWyzwanieAutoryzacji(const uint8_t* wyzwanie26, uint8_t* odpowiedz4) {
  uint32_t crc = 0xFFFFFFFFu;
  for (int i = 0; i < 26; ++i) {
    crc ^= wyzwanie26[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  crc ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) odpowiedz4[i] = static_cast<uint8_t>(crc >> (8 * i));
}

// ---- The exchange.

void OgolnePoslanieSekwencjiSterujacej(uint8_t tryb, uint8_t kod, uint8_t nConfirm, uint8_t nSend,
                                       uint8_t nAnswer) {
  (void)tryb;  // always 0
  if (KomunikacjaDlaHurn) {
    WykrywanieHardwareDoFunkcjiSpecjalnejDlaKasyHurn();
    if (NumerBledu != 0) return;
  }
  uint8_t dlugoscRekordu = 0;
  if (!UstalonoDlugoscRekorduSekwencji(kod, nConfirm, nSend, nAnswer, &dlugoscRekordu))
    return UstawienieBledu(208);
  const bool statusNaPoczatku = SekwencjaZeStatusemNaPoczatku(kod, nAnswer);
  BiezacyKod = kod;
  // The phases below take data from this copy, as does the secrecy check, so the bytes sent and
  // the bytes judged stay in step.
  std::memcpy(KopiaDanych.data(), &BajtyDoPoslania[0], RozmiarBufora);
  PierwszyBajtOdpowiedzi = 0;
  OdebranoPierwszyBajtOdpowiedzi = 0;

  ZnacznikSekwencji znacznik;
  CzyscPortSzeregowy();

  // ESC and the code go out alone when the device must confirm before data, or when there is no
  // data. With data but no confirmation they are joined to the data further down.
  if ((nConfirm > 0 && nSend > 0) || nSend == 0) {
    const uint8_t poczatek[3] = {0, ESC, kod};
    if (!PoslanoBajtySekwencji(poczatek, 2, 2)) return UstawienieBleduJesliBrak(20);
  }
  // The frames carry the whole sequence at once. The phases that follow then send nothing to the
  // line and only unpack the received bytes, but they still log both directions.
  if (TypProtokoluTransmisji == ProtokolTervoESCWRamkachKontrolera &&
      !WymienionoRamkiZKontrolerem(kod, nConfirm, nSend, nAnswer, dlugoscRekordu, statusNaPoczatku))
    return;

  if (nConfirm > 0) {
    uint8_t b = 0;
    if (!OdebranoBajt(&b, false)) return;
    BajtyOdebrane[1] = b;
    if (!SekwencjaBezKontroliPotwierdzenia(kod) && b != ACK) return UstawienieBledu(BladPotwierdzenia(b));
    // These bytes are stored from position 1 again, over the confirmation byte just checked.
    if (nConfirm > 1 && !OdczytanoBlok(nConfirm - 1, dlugoscRekordu)) return;
  }

  if (TypProtokoluTransmisji == ProtokolTervoESC && nConfirm == 0 && nSend > 0) {
    // Two places more than the data buffer, for ESC and the code. The header and data are handed
    // over in one call, with shift 2 so that logging still finds data byte 1.
    static std::array<uint8_t, RozmiarBufora + 2> calosc{};
    calosc[1] = ESC;
    calosc[2] = kod;
    std::memcpy(&calosc[3], &KopiaDanych[1], nSend);
    if (!PoslanoBajtySekwencji(calosc.data(), nSend + 2, 2)) return UstawienieBleduJesliBrak(20);
  } else if (nSend > 0) {
    if (!PoslanoBajtySekwencji(KopiaDanych.data(), nSend, 0)) return UstawienieBleduJesliBrak(20);
  }

  // With no answer to follow, only an emptied transmitter shows that the data has left. The
  // resulting error 20 is not among those repeated.
  if (TypProtokoluTransmisji == ProtokolTervoESC && TypTransportuTransmisji != TransportTCPIP && nSend > 0 &&
      nAnswer == 0) {
    OczekiwanieNaOproznienieNadajnikaPortuSzeregowego();
    if (BylTimeout) return UstawienieBledu(20);
  }

  if (nAnswer > 0) OdpowiedzSekwencji(kod, nConfirm, nAnswer, dlugoscRekordu, statusNaPoczatku);
}

void PoslanieSekwencjiSterujacejBezRetransmisji(uint8_t kod, uint8_t nConfirm, uint8_t nSend, uint8_t nAnswer) {
  ObslugaKomunikatowZSerweraKasowewgo();
  if (NumerBledu != 0) return;
  // After the poll: a resume carried out there has opened the transport
  // again, and the controller is told the line parameters before the
  // sequence goes out.
  if (ParametryKontroleraDoWyslania()) {
    WyslanieParametrowKontroleraTCP();
    if (NumerBledu != 0) {
      BladParametrowKontrolera = true;
      return;
    }
  }
  // Cleared for each attempt, so the files receive only the bytes of this one. The writing below
  // also runs after a failed exchange.
  LogTransmisji.Wyczysc();
  LogTransmisjiProtokolemDromix.Wyczysc();
  OgolnePoslanieSekwencjiSterujacej(0, kod, nConfirm, nSend, nAnswer);
  ZapisanieLogaTransmisjiDoPlikow();
  ObslugaKomunikatuCDoSerweraKasowego();
}

void PoslanieSekwencjiSterujacejBezObslugiBleduRozszerzonego(uint8_t kod, uint8_t nConfirm, uint8_t nSend,
                                                             uint8_t nAnswer) {
  // One attempt when repeating is off, two for the first sequence, four afterwards. Each attempt
  // sends what BajtyDoPoslania holds at that moment.
  const int prob = !RetransmitowacSekwencjeSterujaca ? 1 : (PierwszaSekwencjaSterujaca ? 2 : 4);
  for (int proba = 1; proba <= prob; ++proba) {
    // Any error standing before the call is lost here, so callers must check NumerBledu
    // beforehand.
    NumerBledu = 0;
    BladParametrowKontrolera = false;
    PoslanieSekwencjiSterujacejBezRetransmisji(kod, nConfirm, nSend, nAnswer);
    // The controller parameters could not be set: the call ends.
    if (BladParametrowKontrolera || !Zawiera(BledyDoRetransmisji, NumerBledu)) break;
  }
  BladParametrowKontrolera = false;
  PierwszaSekwencjaSterujaca = 0;
}

void PoslanieSekwencjiSterujacej(uint8_t kod, uint8_t nConfirm, uint8_t nSend, uint8_t nAnswer) {
  const bool zTCU = KasaWegierskaZTCU();
  std::array<uint8_t, RozmiarBufora> zapisaneDane{};
  // Copies nSend + 1 bytes because index 0 is spare. Only this device type needs the copy, for the
  // resending after authorisation.
  if (zTCU) std::memcpy(zapisaneDane.data(), &BajtyDoPoslania[0], static_cast<std::size_t>(nSend) + 1);

  PoslanieSekwencjiSterujacejBezObslugiBleduRozszerzonego(kod, nConfirm, nSend, nAnswer);

  // 234 is device status 134 (100 + 134), by which the device announces that an extended number
  // can be fetched.
  if (NumerBledu == 234) {
    PobranieBleduRozszerzonego();
    return;
  }
  if (!zTCU || !WykonacAutoryzacjeWPrzypadkuNAK) return;
  // A NAK in place of the status: the status has been consumed, so the
  // byte as it came is looked at.
  if (NumerBledu == BladNiepoprawnejOdpowiedzi && nConfirm == 0 && nAnswer > 0 && OdebranoPierwszyBajtOdpowiedzi &&
      PierwszyBajtOdpowiedzi == NAK)
    NumerBledu = 24;
  // A NAK is 15h, or 21, a status without its own entry, so it came out as 23 and was changed to
  // 24 just above. A NAK in the confirmation phase already arrives here as 24.
  if (NumerBledu == 24) AutoryzacjaPoNAK(zapisaneDane.data(), kod, nConfirm, nSend, nAnswer);
}

// ---- Byte primitives.

bool PoslanoCiagBajtowBezObslugiLogowaniaTransmisji(const uint8_t* bajty, int32_t n) {
  // Under controller frames success is reported without sending, since the frames carry the bytes.
  if (TypProtokoluTransmisji == ProtokolTervoESCWRamkachKontrolera || n <= 0) return true;
  if (TypTransportuTransmisji == TransportTCPIP) return PoslanoBajtyTCPIP(bajty + 1, n);
  for (int32_t i = 1; i <= n; ++i) {
    PoslijNaPortSzeregowy(bajty[i]);
    if (BylTimeout) return false;
  }
  return true;
}

bool PoslanoCiagBajtow(const uint8_t* bajty, int32_t n) {
  if (!PoslanoCiagBajtowBezObslugiLogowaniaTransmisji(bajty, n)) return false;
  if (LogowanieTransmisjiWlaczone())
    for (int32_t i = 1; i <= n; ++i) DopisanieWpisuDoLogu(LogTransmisji, 'S', bajty[i], false);
  return true;
}

// Returns 0 on failure, which is also a possible byte, so the caller must look at NumerBledu to
// tell them apart.
uint8_t BajtOdebranyZUrzadzenia() {
  uint8_t b = 0;
  OdebranoBajt(&b, false);
  return b;
}

// ---- The byte log.

bool LogowanieTransmisjiWlaczone() { return (LogowacTransmisje || LogowacTestyDF) && !TymczasoweWylaczenieLoga; }

void DopisanieWpisuDoLogu(Napis& log, char rodzaj, uint8_t bajt, bool ukryty) {
  // An entry that does not fit is dropped whole. The log length thus stays a multiple of three,
  // which the reader relies on.
  if (log.size() + 3 > Napis::Pojemnosc) return;
  char wpis[4];
  if (ukryty)
    std::snprintf(wpis, sizeof wpis, "%c**", rodzaj);
  else
    std::snprintf(wpis, sizeof wpis, "%c%02X", rodzaj, bajt);
  log.Dolacz(wpis);
}

namespace {
// A byte line goes to the transmission log and, while the fiscal-printer
// tests log, to the test log too (each writer checks its own switch).
void LiniaDoLogow(const char* linia) {
  ZapisanieLiniiDoPlikuLogaTransmisji(linia);
  ZapisanieLiniiDoPlikuLogaTestowDF(linia);
}
}  // namespace

// Joins neighbouring entries of one kind into a line: S1B, S0A, R06 become "PC > x1B|x0A" and "PC
// < x06". Byte lines are indented under controller frames, where the kinds other than S and R keep
// the plain prefix.
void ZapisanieLogaTransmisjiDoPlikowWewn(const Napis& log) {
  if (!LogowanieTransmisjiWlaczone() || log.size() < 3) return;
  const bool podRamkami = TypProtokoluTransmisji == ProtokolTervoESCWRamkachKontrolera;
  auto przedrostek = [podRamkami](char rodzaj) -> const char* {
    switch (rodzaj) {
      case 'S':
        return podRamkami ? "   > " : "PC > ";
      case 'R':
        return podRamkami ? "   < " : "PC < ";
      case '>':
        return "PC > ";
      default:
        return "PC < ";
    }
  };
  Napis linia;
  char rodzajLinii = 0;
  int bajtowWLinii = 0;
  const std::size_t wpisow = log.size() / 3;
  for (std::size_t i = 0; i < wpisow; ++i) {
    const char rodzaj = log[3 * i];
    // The kind starts as 0, so the first entry always opens a line; the byte count of 0 keeps an
    // empty one from being written.
    if (rodzaj != rodzajLinii || bajtowWLinii >= BajtowWLiniiLogu) {
      if (bajtowWLinii > 0) LiniaDoLogow(linia.c_str());
      linia = przedrostek(rodzaj);
      rodzajLinii = rodzaj;
      bajtowWLinii = 0;
    }
    if (bajtowWLinii > 0) linia.Dolacz('|');
    linia.Dolacz('x');
    linia.Dolacz(log[3 * i + 1]);
    linia.Dolacz(log[3 * i + 2]);
    ++bajtowWLinii;
  }
  if (bajtowWLinii > 0) LiniaDoLogow(linia.c_str());
}

void ZapisanieLogaTransmisjiDoPlikow() {
  ZapisanieLogaTransmisjiDoPlikowWewn(LogTransmisjiProtokolemDromix);
  ZapisanieLogaTransmisjiDoPlikowWewn(LogTransmisji);
}

// A divisor of 0 returns a unchanged, where the plain operator would be undefined.
uint8_t Moje_fmod(uint8_t a, uint8_t b) { return b == 0 ? a : static_cast<uint8_t>(a % b); }

ObslugaPrzerwy ZastepczaPrzerwa = nullptr;

// When ZastepczaPrzerwa is set, it is called in place of the sleep and gets the requested time.
void Moje_delay(int32_t ms) {
  if (ZastepczaPrzerwa) return ZastepczaPrzerwa(ms);
  UspienieMs(ms);
}
