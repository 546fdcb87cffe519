// Test helpers of the link: a device on the master side of a pseudo
// terminal that the serial layer opens as its port 1, a loopback TCP peer,
// and the reset of the link's process-wide state.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/bledy.h"
#include "frame/logi.h"
#include "frame/raport.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/msgqueue.h"
#include "link/parametr.h"
#include "link/rs.h"
#include "link/sekwencj.h"
#include "link/sysseria.h"
#include "link/typkasy.h"

using Bajty = std::vector<uint8_t>;

// The device: everything the program writes to the port is collected by a
// reader thread; a script thread plays the device's side.
class UrzadzenieTestowe {
 public:
  UrzadzenieTestowe() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    char nazwa[128] = {};
    if (ptsname_r(master_, nazwa, sizeof nazwa) != 0) return;
    // Held open for the whole test, so that the master side never sees the
    // line hang up between two openings of the port.
    slave_ = open(nazwa, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave_ >= 0) {
      struct termios t {};
      tcgetattr(slave_, &t);
      cfmakeraw(&t);
      tcsetattr(slave_, TCSANOW, &t);
    }
    char wzor[] = "/tmp/tervo-link-pty-XXXXXX";
    if (mkdtemp(wzor) == nullptr) return;
    katalog_ = wzor;
    dowiazanie_ = katalog_ + "/ttyS0";
    if (symlink(nazwa, dowiazanie_.c_str()) != 0) return;
    PrzedrostekNazwyUrzadzeniaPortu = (katalog_ + "/ttyS").c_str();
    czytnik_ = std::thread([this] { Czytanie(); });
    gotowe_ = true;
  }

  ~UrzadzenieTestowe() {
    CzekajNaSkrypt();
    koniec_ = true;
    if (czytnik_.joinable()) czytnik_.join();
    PrzedrostekNazwyUrzadzeniaPortu = "/dev/ttyS";
    if (!dowiazanie_.empty()) unlink(dowiazanie_.c_str());
    if (!katalog_.empty()) rmdir(katalog_.c_str());
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  UrzadzenieTestowe(const UrzadzenieTestowe&) = delete;
  UrzadzenieTestowe& operator=(const UrzadzenieTestowe&) = delete;

  bool Gotowe() const { return gotowe_; }
  int Slave() const { return slave_; }

  // The next n bytes the program sent (fewer when they do not come within
  // the wait).
  Bajty Czytaj(std::size_t n, int ms = 5000) {
    std::unique_lock<std::mutex> l(m_);
    cv_.wait_for(l, std::chrono::milliseconds(ms), [&] { return odebrane_.size() >= kursor_ + n; });
    std::size_t ile = std::min(n, odebrane_.size() - kursor_);
    Bajty wynik(odebrane_.begin() + static_cast<long>(kursor_), odebrane_.begin() + static_cast<long>(kursor_ + ile));
    kursor_ += ile;
    return wynik;
  }

  void Pisz(const Bajty& b) {
    std::size_t wyslano = 0;
    while (wyslano < b.size()) {
      ssize_t n = write(master_, b.data() + wyslano, b.size() - wyslano);
      if (n > 0) wyslano += static_cast<std::size_t>(n);
      else if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    }
  }

  // Everything the program has sent so far.
  Bajty Wszystkie() {
    for (;;) {
      {
        std::lock_guard<std::mutex> l(m_);
        int oczekujace = 0;
        if (ioctl(master_, FIONREAD, &oczekujace) != 0 || oczekujace == 0) return odebrane_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  void Skrypt(std::function<void()> f) {
    CzekajNaSkrypt();
    skrypt_ = std::thread(std::move(f));
  }
  void CzekajNaSkrypt() {
    if (skrypt_.joinable()) skrypt_.join();
  }

  // The script of a simple exchange: after each count of bytes the answer.
  struct Krok {
    std::size_t Czytaj;
    Bajty Odpowiedz;
  };
  void Kroki(std::vector<Krok> kroki) {
    Skrypt([this, kroki] {
      for (const auto& k : kroki) {
        if (Czytaj(k.Czytaj).size() != k.Czytaj) return;
        Pisz(k.Odpowiedz);
      }
    });
  }

 private:
  void Czytanie() {
    while (!koniec_) {
      struct pollfd p {master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      std::lock_guard<std::mutex> l(m_);
      uint8_t bufor[512];
      ssize_t n = read(master_, bufor, sizeof bufor);
      if (n > 0) {
        odebrane_.insert(odebrane_.end(), bufor, bufor + n);
        cv_.notify_all();
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::string katalog_;
  std::string dowiazanie_;
  bool gotowe_ = false;
  std::atomic<bool> koniec_{false};
  std::thread czytnik_;
  std::thread skrypt_;
  std::mutex m_;
  std::condition_variable cv_;
  Bajty odebrane_;
  std::size_t kursor_ = 0;
};

// The link as a program finds it after the reset of an operation, on a
// serial port 1 at 9600 Bd with TervoESC and no multiplexer.
inline void ZerowanieStanuLaczaDoTestu() {
  OdinicjujPortSzeregowy();
  PozostawiacOtwartyPortSzeregowy = 0;
  OdinicjujPortSzeregowy();
  TypTransportuTransmisji = TransportPortSzeregowy;
  TypProtokoluTransmisji = ProtokolTervoESC;
  TypMultipleksowaniaTransmisji = 0;
  NrPortu = 1;
  SzybkoscTransmisji = 9600;
  ParzystoscTransmisji = 2;
  NrKanalu = 1;
  KontrolowacStanLiniiCTS = 1;
  UstawiacSzybkoscLubKanalTibbo = 0;
  TimeoutNadawania = 2;
  TimeoutOdbierania = 2;
  TimeoutOdbieraniaZModemu = 2;
  RetransmitowacSekwencjeSterujaca = 0;
  PierwszaSekwencjaSterujaca = 0;
  LogowacTransmisje = 0;
  LogowacTestyDF = 0;
  TymczasoweWylaczenieLoga = 0;
  KomunikacjaDlaHurn = 0;
  InitMsgID_(0);
  IdentyfikatorKomunikatuSerweraKasowego = 0;
  CoIleSygnalizowacLicznikPoslanychSekwencji = 0;
  FunkcjaWStanieUspienia = 0;
  DebugowacDzialanieFunkcji = 0;
  WykonacAutoryzacjeWPrzypadkuNAK = 1;
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
  NumerBledu = 0;
  NumerBleduRozszerzonego = 0;
  DodatkowyNapisDlaBleduRozszerzonego.Wyczysc();
  DaneKompletneDoRaportu.Sekwencje = 0;
  std::memset(BajtyDoPoslania, 0, sizeof BajtyDoPoslania);
  std::memset(BajtyOdebrane, 0, sizeof BajtyOdebrane);
}

inline void UstawienieTypuUrzadzenia(int32_t typ, int32_t wersja = 1) {
  auto& d = SzczegoloweDaneOTypieUrzadzenia;
  d.KodTypu.Znany = 1;
  d.KodTypu.Wartosc = typ;
  d.KodTypu.Tekst = std::to_string(typ).c_str();
  d.NumerWersji.Znany = 1;
  d.NumerWersji.Wartosc = wersja;
}

inline void UstawienieDanych(const Bajty& dane) {
  for (std::size_t i = 0; i < dane.size(); ++i) BajtyDoPoslania[i + 1] = dane[i];
}

inline Bajty BajtyOdebraneOd1(std::size_t ile) {
  return Bajty(BajtyOdebrane + 1, BajtyOdebrane + 1 + ile);
}
