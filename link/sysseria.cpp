// The transport of the run and the serial line byte by byte.
#include "link/sysseria.h"

#include <algorithm>
#include <chrono>

#include "frame/bledy.h"
#include "frame/sysproc.h"
#include "link/parametr.h"
#include "link/rs.h"
#include "link/sekwencj.h"
#include "link/sockpro.h"
#include "link/transpro.h"

// Opens, closes and reopens the single transport of the run, and moves single bytes over the
// serial line with a time-out flag. Opening first closes what is open, then turns the configured
// seconds into a time-out, opens a socket or a device, and on a device sets the parity and the
// multiplexer channel. Two shared flags steer this: one tells that the transport is open, the
// other makes ordinary open and close calls leave an open transport alone. BylTimeout is
// overwritten by the next byte operation, so callers read it straight after the one they made.
uint8_t BylTimeout = 0;
uint8_t ZainicjowanoPortSzeregowy = 0;
uint8_t PozostawiacOtwartyPortSzeregowy = 0;
uint8_t SygnalizowacBledyParzystosci = 1;
int32_t KrotnoscTerminuBajtu = 10;
int32_t NajkrotszyTerminCalkowityMs = 30000;

namespace {

// A byte handed to the serial line waits this long first.
constexpr int32_t PrzerwaPrzedBajtemMs = 2;

}  // namespace

int ParzystoscDlaUrzadzenia(int32_t parzystosc) {
  if (parzystosc == 1) return ParzystoscNieparzysta;
  if (parzystosc == 2) return ParzystoscParzysta;
  return ParzystoscBrak;
}

void InicjujKompletniePortSzeregowy() {
  WyczyszczenieBleduIRozszerzenia();
  UstawicDodatkoweParametryKontroleraModemuDlaTCP = 1;
  // A transport that is kept open is reused as it stands, so a speed, parity or channel changed
  // since is not applied here; PonowneOtwarcieTransportu does that.
  if (ZainicjowanoPortSzeregowy && PozostawiacOtwartyPortSzeregowy) return;
  OdinicjujPortSzeregowy();
  int32_t sekundy = TypTransportuTransmisji == TransportModem ? TimeoutNadawaniaDoModemu : TimeoutNadawania;
  if (sekundy < 0) sekundy = 0;
  // With this cap the product below is at most 65,535,000, which fits in 32 bits.
  if (sekundy > 65535) sekundy = 65535;
  TimeOutMs = sekundy * 1000;
  bool otwartoPort = false;
  if (TypTransportuTransmisji == TransportTCPIP) {
    ZainicjowanoPortSzeregowy =
        ZainicjowanoGniazdoTCPIP(0, IPDlaModemuTCP, PortDlaModemuTCP, TimeoutOdbieraniaZModemu) ? 1 : 0;
  } else {
    int fd = OpenDevice(NrPortu, SzybkoscTransmisji, ParzystoscDlaUrzadzenia(ParzystoscTransmisji), 8, 1,
                        KontrolowacStanLiniiCTS);
    otwartoPort = fd != -1;
    ZainicjowanoPortSzeregowy = otwartoPort ? 1 : 0;
  }
  // otwartoPort stays false for a socket, so parity and channel are set on a serial or modem
  // device alone.
  if (NumerBledu == 0 && otwartoPort) {
    UstawParzystoscTransmisji();
    PrzelaczNaKanal();
  }
  if (NumerBledu != 0) OdinicjujPortSzeregowy();
}

int OdinicjujPortSzeregowy() {
  int wynik = 0;
  if (ZainicjowanoPortSzeregowy && !PozostawiacOtwartyPortSzeregowy) {
    CzyscPortSzeregowy();
    // Whatever is open is closed, whatever the parameters say now.
    if (GniazdoTCPIP[SelektorTCPIP] != -1) wynik = OdinicjowanoGniazdoTCPIP() ? 0 : -1;
    if (Handler != -1) {
      int r = CloseDevice();
      if (wynik == 0) wynik = r;
    }
    ZainicjowanoPortSzeregowy = 0;
    ZadanieOdswiezeniaDanychIdentyfikujacychKase();
  }
  return wynik;
}

void UstawieniePozostawiacOtwartyPortSzeregowy(uint8_t pozostawiac) {
  // The flag is stored before the close, which tests it: a non-zero value leaves the transport
  // open, zero closes it at once.
  PozostawiacOtwartyPortSzeregowy = pozostawiac;
  OdinicjujPortSzeregowy();
}

void ZamkniecieTransportuBezwarunkowe() {
  const uint8_t pozostawiac = PozostawiacOtwartyPortSzeregowy;
  // The close below does nothing while this flag is set, so it is cleared for the call and put
  // back afterwards.
  PozostawiacOtwartyPortSzeregowy = 0;
  OdinicjujPortSzeregowy();
  PozostawiacOtwartyPortSzeregowy = pozostawiac;
}

void PonowneOtwarcieTransportu() {
  ZamkniecieTransportuBezwarunkowe();
  InicjujKompletniePortSzeregowy();
  if (NumerBledu == 0 && !ZainicjowanoPortSzeregowy) UstawienieBledu(62);
}

namespace {
// A steady clock, so that a change of the system time cannot shorten or stretch a running
// deadline.
int64_t TerazMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

int64_t TerminCalkowityMs() {
  // The socket time-out is in seconds, TimeOutMs already in milliseconds. With the factor 10 a
  // 4-second time-out gives 40,000 ms, while 2 seconds give 20,000 and are raised to the minimum
  // of 30,000.
  const int64_t bajtuMs = TypTransportuTransmisji == TransportTCPIP
                              ? static_cast<int64_t>(TimeoutTCPIP[SelektorTCPIP]) * 1000
                              : static_cast<int64_t>(TimeOutMs);
  return std::max<int64_t>(std::max<int64_t>(bajtuMs, 0) * KrotnoscTerminuBajtu, NajkrotszyTerminCalkowityMs);
}

TerminCalkowity::TerminCalkowity() : KoniecMs(TerazMs() + TerminCalkowityMs()) {}

bool TerminCalkowity::Minal() const { return TerazMs() >= KoniecMs; }

bool PortSzeregowyObecny() { return true; }

uint8_t InicjujKompletniePortSzeregowyDlaHurn() {
  // The speed fixes the parity here: none at 9600, even at 19200, unchanged at other speeds. These
  // settings stay changed after the return.
  if (SzybkoscTransmisji == 9600) ParzystoscTransmisji = 0;
  if (SzybkoscTransmisji == 19200) ParzystoscTransmisji = 2;
  SygnalizowacBledyParzystosci = 0;
  KontrolowacStanLiniiCTS = 0;
  InicjujKompletniePortSzeregowy();
  return NumerBledu;
}

void PoslijNaPortSzeregowy(uint8_t bajt) {
  UspienieMs(PrzerwaPrzedBajtemMs);
  BylTimeout = SendToCOM(&bajt, 1, KontrolowacStanLiniiCTS) != 0 ? 1 : 0;
}

uint8_t OdbierzZPortuSzeregowego() {
  uint8_t bajt = 0;
  BylTimeout = ReciveFromCOM(&bajt, 1, 1) != 0 ? 1 : 0;
  return bajt;
}

void OczekiwanieNaOproznienieNadajnikaPortuSzeregowego() { BylTimeout = WaitForEmptyCOM() != 0 ? 1 : 0; }

void CzyscPortSzeregowy() {
  LicznikBajtowOdebranych = 0;
  if (TypTransportuTransmisji == TransportTCPIP)
    OdrzucenieZaleglychBajtowTCPIP();
  else
    ClearCOM(' ');
}

void UstawSzybkoscTransmisji() {
  if (UstawiacSzybkoscLubKanalTibbo) {
    bool wykonano = false;
    if (UstawionoSzybkoscTibbo(SzybkoscTransmisji, &wykonano) && wykonano) return;
  }
  if (TypTransportuTransmisji == TransportPortSzeregowy || TypTransportuTransmisji == TransportModem)
    ChangeSpeed(SzybkoscTransmisji);
}

void UstawParzystoscTransmisji() { ChangeParity(ParzystoscDlaUrzadzenia(ParzystoscTransmisji)); }

void UstawienieStanuLiniiDTR(uint8_t wlaczona) { SetRSLine(wlaczona ? WlaczDTR : WylaczDTR); }

void UstawienieStanuLiniiRTS(uint8_t wlaczona) {
  SetRSLine(wlaczona ? WlaczRTS : WylaczRTS);
  UspienieMs(50);
}

void UstawSposobKontrolowaniaLiniiCTS() {}
void ZablokujPrzerwania() {}
void OdblokujPrzerwania() {}

bool BladTransportu(uint8_t blad) {
  // 20, 21 serial line (write, time-out); 30, 32-43 modem line and
  // controller; 52 multiplexer; 54 server queue; 62 port; 63-65, 67 TCP/IP.
  constexpr uint8_t Transport[] = {20, 21, 30, 32, 33, 34, 35, 36, 37, 38, 39, 40,
                                   41, 42, 43, 52, 54, 62, 63, 64, 65, 67};
  for (uint8_t b : Transport)
    if (b == blad) return true;
  return false;
}
