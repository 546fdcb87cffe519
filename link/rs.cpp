// Low-level serial port.
//
// Every byte has its own deadline of TimeOutMs.  The waits sleep in poll()
// (or, for CTS, in short naps) instead of spinning on the line.
#include "link/rs.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

int Handler = -1;
struct termios Mb_tio {};
struct termios saved_tty_parameters {};
int32_t TimeOutMs = 3000;
std::atomic<bool> tcdrain_finished{false};
std::atomic<int> tcdrain_pid{0};
Napis PrzedrostekNazwyUrzadzeniaPortu("/dev/ttyS");
int OstatnioUstawioneLinieRS = 0;

namespace {

using Zegar = std::chrono::steady_clock;

// Milliseconds left until the deadline, rounded up; 0 once it has passed.
int PozostaloMs(Zegar::time_point termin) {
  auto teraz = Zegar::now();
  if (teraz >= termin) return 0;
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(termin - teraz).count();
  return static_cast<int>((us + 999) / 1000);
}

Zegar::time_point TerminZaMs(int32_t ms) { return Zegar::now() + std::chrono::milliseconds(ms); }

// The CTS wait naps this long between two looks at the line.
constexpr int DrzemkaCTSMs = 1;

struct SzybkoscTermios {
  int32_t Szybkosc;
  speed_t Stala;
};
constexpr SzybkoscTermios TablicaSzybkosci[] = {
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
};

}  // namespace

speed_t StalaSzybkosci(int32_t szybkosc) {
  for (const auto& s : TablicaSzybkosci)
    if (s.Szybkosc == szybkosc) return s.Stala;
  return B9600;
}

void UspienieMs(int32_t ms) {
  if (ms <= 0) return;
  struct timespec t {};
  t.tv_sec = ms / 1000;
  t.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  while (nanosleep(&t, &t) == -1 && errno == EINTR) {
  }
}

bool NazwaUrzadzeniaPortu(uint8_t port, Napis& nazwa) {
  if (port < 1 || port > MaksymalnyNumerPortuUrzadzenia) return false;
  char numer[8];
  std::snprintf(numer, sizeof numer, "%d", port - 1);
  nazwa = PrzedrostekNazwyUrzadzeniaPortu;
  return nazwa.Dolacz(numer);
}

int OpenDevice(int port, int32_t szybkosc, int parzystosc, int bityDanych, int bityStopu, int cts) {
  Napis nazwa;
  if (port < 1 || port > 255 || !NazwaUrzadzeniaPortu(static_cast<uint8_t>(port), nazwa)) return -1;
  // Not blocking, so that opening does not wait for the carrier.
  int fd = open(nazwa.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (!isatty(fd) || tcgetattr(fd, &saved_tty_parameters) != 0) {
    close(fd);
    return -1;
  }
  struct termios t {};
  speed_t s = StalaSzybkosci(szybkosc);
  t.c_cflag = CLOCAL | CREAD | (bityDanych == 7 ? CS7 : CS8);
  if (bityStopu == 2) t.c_cflag |= CSTOPB;
  if (cts) t.c_cflag |= CRTSCTS;
  if (parzystosc == ParzystoscNieparzysta) {
    t.c_cflag |= PARENB | PARODD;
    t.c_iflag = INPCK | IGNPAR;
  } else if (parzystosc == ParzystoscParzysta) {
    t.c_cflag |= PARENB;
    t.c_iflag = INPCK | IGNPAR;
  } else {
    t.c_iflag = IGNPAR;
  }
  t.c_oflag = 0;
  t.c_lflag = 0;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, s);
  cfsetospeed(&t, s);
  tcflush(fd, TCIFLUSH);
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    // A line without hardware flow control (a pseudo terminal) is taken
    // without it: the sending routine watches CTS by itself.
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    if (!cts || tcsetattr(fd, TCSANOW, &t) != 0) {
      close(fd);
      return -1;
    }
  }
  tcflush(fd, TCIOFLUSH);
  Mb_tio = t;
  Handler = fd;
  OstatnioUstawioneLinieRS = 0;
  return fd;
}

int CloseDevice() {
  if (Handler == -1) return 0;
  int wynik = close(Handler);
  Handler = -1;
  return wynik;
}

void SetTimeOutMs(int32_t ms) { TimeOutMs = ms; }

uint8_t GetRSLine() {
  int stan = 0;
  if (Handler == -1 || ioctl(Handler, TIOCMGET, &stan) != 0) {
    // A line whose modem status cannot be read (a pseudo terminal) counts
    // as having CTS present; the other lines are off.
    return LiniaCTS;
  }
  uint8_t wynik = 0;
  if (stan & TIOCM_CTS) wynik |= LiniaCTS;
  if (stan & TIOCM_DSR) wynik |= LiniaDSR;
  if (stan & TIOCM_RI) wynik |= LiniaRI;
  if (stan & TIOCM_CD) wynik |= LiniaCD;
  return wynik;
}

void SetRSLine(uint8_t linie) {
  int stan = 0;
  if (Handler == -1 || ioctl(Handler, TIOCMGET, &stan) != 0) stan = OstatnioUstawioneLinieRS;
  if (linie & WlaczRTS) stan |= TIOCM_RTS;
  if (linie & WylaczRTS) stan &= ~TIOCM_RTS;
  if (linie & WlaczDTR) stan |= TIOCM_DTR;
  if (linie & WylaczDTR) stan &= ~TIOCM_DTR;
  if (Handler != -1) ioctl(Handler, TIOCMSET, &stan);
  OstatnioUstawioneLinieRS = stan & (TIOCM_RTS | TIOCM_DTR);
  UspienieMs(50);
}

void ClearCOM(char jak) {
  if (Handler == -1) return;
  if (jak == 'I') {
    tcflush(Handler, TCIFLUSH);
    tcflush(Handler, TCOFLUSH);
  } else if (jak == 'O') {
    tcflush(Handler, TCOFLUSH);
  }
  tcflush(Handler, TCIOFLUSH);
}

int GetHandler() { return Handler; }

int SendToCOM(const uint8_t* bajty, int ile, int cts) {
  for (int i = 0; i < ile; ++i) {
    bool wyslany = false;
    if (TimeOutMs > 0 && Handler != -1) {
      const auto termin = TerminZaMs(TimeOutMs);
      for (;;) {
        int zostalo = PozostaloMs(termin);
        if (zostalo == 0) break;
        if (cts && !(GetRSLine() & LiniaCTS)) {
          UspienieMs(zostalo < DrzemkaCTSMs ? zostalo : DrzemkaCTSMs);
          continue;
        }
        struct pollfd p {Handler, POLLOUT, 0};
        int r = poll(&p, 1, zostalo);
        if (r < 0 && errno != EINTR) break;
        if (r <= 0) continue;
        if (!(p.revents & POLLOUT)) break;  // the line is gone
        ssize_t n = write(Handler, &bajty[i], 1);
        if (n == 1) {
          wyslany = true;
          break;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
      }
    }
    if (!wyslany) {
      if (Handler != -1) tcflush(Handler, TCOFLUSH);
      return 1;
    }
  }
  return 0;
}

int ReciveFromCOM(uint8_t* bufor, int ile, int tryb) {
  int odebrane = 0;
  for (int i = 0; i < ile; ++i) {
    bool jest = false;
    if (TimeOutMs > 0 && Handler != -1) {
      const auto termin = TerminZaMs(TimeOutMs);
      for (;;) {
        ssize_t n = read(Handler, &bufor[i], 1);
        if (n == 1) {
          jest = true;
          break;
        }
        // The other end has hung up: nothing can come any more.
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        int zostalo = PozostaloMs(termin);
        if (zostalo == 0) break;
        struct pollfd p {Handler, POLLIN, 0};
        int r = poll(&p, 1, zostalo);
        if (r < 0 && errno != EINTR) break;
        if (r > 0 && !(p.revents & POLLIN)) break;
      }
    }
    if (!jest) break;
    ++odebrane;
  }
  if (tryb == 1) return odebrane < ile ? 1 : 0;
  return (odebrane == 0 && ile > 0) ? 1 : 0;
}

// ---- The drain of the transmitter.
//
// The helper thread is detached.  Each helper carries a number; the waiter
// waits on a condition variable for its own helper's number and cancels
// the helper when the deadline passes.  A helper reports under the mutex,
// so while the waiter holds the mutex and sees no report, the helper is
// still alive and may be cancelled.
namespace {

pthread_mutex_t MuteksOproznienia = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t WarunekOproznienia;
pthread_once_t JednorazowoOproznienie = PTHREAD_ONCE_INIT;
uint32_t NumerPomocnika = 0;           // the latest helper started
uint32_t NumerZakonczonegoPomocnika = 0;  // the highest helper finished

void ZainicjowanieWarunkuOproznienia() {
  pthread_condattr_t a;
  pthread_condattr_init(&a);
  pthread_condattr_setclock(&a, CLOCK_MONOTONIC);
  pthread_cond_init(&WarunekOproznienia, &a);
  pthread_condattr_destroy(&a);
}

}  // namespace

void* tcdrain_(void* argument) {
  auto slowo = reinterpret_cast<uintptr_t>(argument);
  int fd = static_cast<int>(slowo & 0xFFFFFFFFu);
  auto numer = static_cast<uint32_t>((static_cast<uint64_t>(slowo) >> 32) & 0xFFFFFFFFu);
  tcdrain_pid = static_cast<int>(getpid());
  tcdrain(fd);
  pthread_mutex_lock(&MuteksOproznienia);
  if (numer > NumerZakonczonegoPomocnika) NumerZakonczonegoPomocnika = numer;
  if (numer == NumerPomocnika) tcdrain_finished = true;
  pthread_cond_broadcast(&WarunekOproznienia);
  pthread_mutex_unlock(&MuteksOproznienia);
  return nullptr;
}

int WaitForEmptyCOM() {
  static_assert(sizeof(uintptr_t) >= 8, "the helper's argument carries the descriptor and a number");
  pthread_once(&JednorazowoOproznienie, ZainicjowanieWarunkuOproznienia);
  pthread_mutex_lock(&MuteksOproznienia);
  uint32_t numer = ++NumerPomocnika;
  tcdrain_finished = false;
  pthread_mutex_unlock(&MuteksOproznienia);

  pthread_attr_t atrybuty;
  pthread_attr_init(&atrybuty);
  pthread_attr_setdetachstate(&atrybuty, PTHREAD_CREATE_DETACHED);
  pthread_t watek;
  uintptr_t slowo = (static_cast<uintptr_t>(numer) << 32) | static_cast<uint32_t>(Handler);
  int r = pthread_create(&watek, &atrybuty, tcdrain_, reinterpret_cast<void*>(slowo));
  pthread_attr_destroy(&atrybuty);
  if (r != 0) return 2;

  struct timespec termin {};
  clock_gettime(CLOCK_MONOTONIC, &termin);
  int32_t ms = TimeOutMs > 0 ? TimeOutMs : 0;
  termin.tv_sec += ms / 1000;
  termin.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (termin.tv_nsec >= 1000000000L) {
    termin.tv_sec += 1;
    termin.tv_nsec -= 1000000000L;
  }
  pthread_mutex_lock(&MuteksOproznienia);
  while (NumerZakonczonegoPomocnika < numer) {
    int w = pthread_cond_timedwait(&WarunekOproznienia, &MuteksOproznienia, &termin);
    if (w == ETIMEDOUT) break;
  }
  bool oproznione = NumerZakonczonegoPomocnika >= numer;
  if (!oproznione) pthread_cancel(watek);
  pthread_mutex_unlock(&MuteksOproznienia);
  return oproznione ? 0 : 1;
}

int ChangeSpeed(int32_t szybkosc) {
  if (Handler == -1 || tcgetattr(Handler, &Mb_tio) != 0) return 1;
  speed_t s = StalaSzybkosci(szybkosc);
  cfsetispeed(&Mb_tio, s);
  cfsetospeed(&Mb_tio, s);
  return tcsetattr(Handler, TCSANOW, &Mb_tio) == 0 ? 0 : 1;
}

int ChangeParity(int parzystosc) {
  if (Handler == -1 || tcgetattr(Handler, &Mb_tio) != 0) return 1;
  Mb_tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
  if (parzystosc == ParzystoscNieparzysta) {
    Mb_tio.c_cflag |= PARENB | PARODD;
    Mb_tio.c_iflag |= INPCK | IGNPAR;
  } else if (parzystosc == ParzystoscParzysta) {
    Mb_tio.c_cflag |= PARENB;
    Mb_tio.c_iflag |= INPCK | IGNPAR;
  } else {
    Mb_tio.c_iflag = IGNPAR;
  }
  return tcsetattr(Handler, TCSANOW, &Mb_tio) == 0 ? 0 : 1;
}
