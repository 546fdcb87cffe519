// ClearChecker: the clearing sequence of a price checker.  The checker
// answers it only after a while: a transport configured with a shorter
// receive time-out is opened again so that the answer is awaited at least
// 5 s.
#include "frame/bledy.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/rs.h"
#include "link/sekwencj.h"
#include "link/sockpro.h"
#include "link/sysseria.h"
#include "programs/program.h"

namespace {

constexpr uint8_t KodCzyszczenia = 0x01;
constexpr uint8_t BajtCzyszczenia = 0x06;
constexpr int32_t NajkrotszyTimeoutSekund = 5;

// The deadline of the open transport for one byte: the serial line's, or
// the socket's on TCP/IP.
void WydluzenieTerminuOdbioru() {
  if (TypTransportuTransmisji == TransportTCPIP) {
    int32_t& s = TimeoutTCPIP[SelektorTCPIP];
    if (s < NajkrotszyTimeoutSekund) s = NajkrotszyTimeoutSekund;
  } else if (TimeOutMs < NajkrotszyTimeoutSekund * 1000) {
    SetTimeOutMs(NajkrotszyTimeoutSekund * 1000);
  }
}

}  // namespace

void Praca_ClearChecker() {
  if (NumerBledu) return;
  if (TimeoutOdbierania < NajkrotszyTimeoutSekund) {
    OdinicjujPortSzeregowy();
    TimeoutOdbierania = NajkrotszyTimeoutSekund;
    InicjujKompletniePortSzeregowy();
    if (NumerBledu) return;
    if (!ZainicjowanoPortSzeregowy) return UstawienieBledu(62);
    WydluzenieTerminuOdbioru();
  }
  BajtyDoPoslania[1] = BajtCzyszczenia;
  PoslanieSekwencjiSterujacej(KodCzyszczenia, 0, 1, 1);
}
