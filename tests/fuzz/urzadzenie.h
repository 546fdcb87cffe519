// The device of the fuzz targets that go through the TervoESC engine: the
// link runs on its TCP/IP transport over a local socket pair, and one thread
// for the whole run plays the device.  Each time the program sends a piece
// holding ESC (a new sequence) the device answers with the next of the
// input's answers; after the last one it hangs up, so every read ends at the
// end of the input, never at a time-out.  The engine's pauses are skipped.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "frame/bledy.h"
#include "frame/logi.h"
#include "frame/sysproc.h"
#include "link/msgqueue.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/sockpro.h"
#include "link/sysseria.h"
#include "link/typkasy.h"

namespace fuzz {

// The engine as a run starts it, without logs or server: the first
// sequence of the run next, the device's facts unknown.
inline void PoczatekSilnika(bool retransmisja, bool autoryzacjaPoNAK) {
  RetransmitowacSekwencjeSterujaca = retransmisja;
  PierwszaSekwencjaSterujaca = 1;
  LogowacTransmisje = 0;
  LogowacTestyDF = 0;
  KomunikacjaDlaHurn = 0;
  InitMsgID_(0);
  WykonacAutoryzacjeWPrzypadkuNAK = autoryzacjaPoNAK;
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
  NumerBledu = 0;
  NumerBleduRozszerzonego = 0;
}

class Urzadzenie {
 public:
  // The one device of the process (it is never destroyed: its thread waits
  // for the next input until the process ends).
  static Urzadzenie& Jedyne() {
    static Urzadzenie* const u = new Urzadzenie;
    return *u;
  }

  // Opens the link to the device, which will give these answers in turn;
  // false when no socket pair could be made.
  bool Polaczenie(std::vector<std::span<const uint8_t>> odpowiedzi) {
    int para[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, para) != 0) return false;
    TypTransportuTransmisji = TransportTCPIP;
    TypProtokoluTransmisji = ProtokolTervoESC;
    GniazdoTCPIP[SelektorTCPIP] = para[0];
    TimeoutTCPIP[SelektorTCPIP] = 1;
    ZainicjowanoPortSzeregowy = 1;
    ZastepczaPrzerwa = &BezPrzerwy;
    std::lock_guard<std::mutex> l(m_);
    odpowiedzi_ = std::move(odpowiedzi);
    gniazdo_ = para[1];
    cv_.notify_all();
    return true;
  }
  // Closes the program's end and waits until the device has let go of the
  // input.
  void Rozlaczenie() {
    OdinicjujPortSzeregowy();
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [this] { return gniazdo_ == -1; });
  }

 private:
  Urzadzenie() { std::thread([this] { Praca(); }).detach(); }
  static void BezPrzerwy(int32_t) {}

  void Praca() {
    for (;;) {
      int g;
      {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return gniazdo_ != -1; });
        g = gniazdo_;
      }
      std::size_t nastepna = 0;
      if (odpowiedzi_.empty()) shutdown(g, SHUT_WR);
      uint8_t b[256];
      ssize_t n;
      // Whatever comes is read; a piece with ESC gets the next answer.
      while ((n = recv(g, b, sizeof b, 0)) > 0) {
        if (nastepna >= odpowiedzi_.size() || std::memchr(b, 0x1B, static_cast<std::size_t>(n)) == nullptr) continue;
        const auto& o = odpowiedzi_[nastepna++];
        if (!o.empty()) send(g, o.data(), o.size(), MSG_NOSIGNAL);
        if (nastepna == odpowiedzi_.size()) shutdown(g, SHUT_WR);
      }
      close(g);
      std::lock_guard<std::mutex> l(m_);
      gniazdo_ = -1;
      cv_.notify_all();
    }
  }

  std::mutex m_;
  std::condition_variable cv_;
  int gniazdo_ = -1;
  std::vector<std::span<const uint8_t>> odpowiedzi_;
};

}  // namespace fuzz
