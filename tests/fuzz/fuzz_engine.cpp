// Arbitrary device bytes into the TervoESC engine.
//
// The input chooses the sequence (code, the three counts, data byte 1 and
// the device type) and the rest is what the device sends back.  The link
// runs on its TCP/IP transport over a local socket pair: a peer thread
// waits for the program's first bytes, answers with the input and hangs up,
// so every read ends, at the latest, at the end of the input.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <thread>

#include "frame/bledy.h"
#include "frame/logi.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/msgqueue.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/sockpro.h"
#include "link/sysseria.h"
#include "link/typkasy.h"

namespace {

// Device types that change the engine's answer handling: unknown, Polish,
// Hungarian, Hungarian with the tax control unit, a newer device.
constexpr int32_t TypyUrzadzen[] = {0, 100, 117, 151, 200};
constexpr std::size_t Naglowek = 6;

void Urzadzenie(int gniazdo, const uint8_t* dane, std::size_t ile) {
  uint8_t b[64];
  // The program speaks first (ESC and the code at least).
  if (recv(gniazdo, b, sizeof b, 0) > 0 && ile > 0) send(gniazdo, dane, ile, MSG_NOSIGNAL);
  shutdown(gniazdo, SHUT_WR);
  // Whatever else comes is read and dropped until the program is done.
  while (recv(gniazdo, b, sizeof b, 0) > 0) {
  }
  close(gniazdo);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, std::size_t ile) {
  if (ile < Naglowek) return 0;
  int para[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, para) != 0) return 0;

  TypTransportuTransmisji = TransportTCPIP;
  TypProtokoluTransmisji = ProtokolTervoESC;
  RetransmitowacSekwencjeSterujaca = dane[5] & 1;
  PierwszaSekwencjaSterujaca = 1;
  LogowacTransmisje = 0;
  LogowacTestyDF = 0;
  KomunikacjaDlaHurn = 0;
  InitMsgID_(0);
  WykonacAutoryzacjeWPrzypadkuNAK = 1;
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
  const int32_t typ = TypyUrzadzen[(dane[5] >> 1) % std::size(TypyUrzadzen)];
  SzczegoloweDaneOTypieUrzadzenia.KodTypu.Znany = typ != 0;
  SzczegoloweDaneOTypieUrzadzenia.KodTypu.Wartosc = typ;
  NumerBledu = 0;
  NumerBleduRozszerzonego = 0;
  std::memset(BajtyDoPoslania, 0, sizeof BajtyDoPoslania);
  std::memset(BajtyOdebrane, 0, sizeof BajtyOdebrane);
  BajtyDoPoslania[1] = dane[4];

  GniazdoTCPIP[SelektorTCPIP] = para[0];
  TimeoutTCPIP[SelektorTCPIP] = 1;
  ZainicjowanoPortSzeregowy = 1;

  std::thread urzadzenie(Urzadzenie, para[1], dane + Naglowek, ile - Naglowek);
  PoslanieSekwencjiSterujacej(dane[0], dane[1], dane[2], dane[3]);
  OdinicjujPortSzeregowy();
  urzadzenie.join();
  return 0;
}
