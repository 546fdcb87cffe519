// Link benchmark: control sequences over a pseudo terminal with a device
// thread that answers at once.  Prints the wall time per sequence and the
// CPU time the program spent in it: the waits sleep in the kernel, so the
// CPU time stays a small part of the wall time (every byte sent on a serial
// line is paced by 2 ms, which bounds the wall time from below).
//
//   tervo_bench_link [sequences]
//
// Output, one figure a line as bench/run prints them:
//   link_sequence_<n>_answer_bytes_wall: <ms> ms
//   link_sequence_<n>_answer_bytes_cpu: <ms> ms
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/unit/test_link_pty.h"

namespace {

double CzasProcesoraS() {
  struct rusage r {};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

struct Wynik {
  double ScianaMs;
  double ProcesorMs;
};

// n sequences of `kod` with 1 confirmation byte, 1 data byte and an answer
// of `odpowiedz` bytes.
Wynik Pomiar(UrzadzenieTestowe& u, int n, int odpowiedz) {
  Bajty answer(static_cast<std::size_t>(odpowiedz), 0x20);
  if (!answer.empty()) answer[0] = 0x00;
  u.Skrypt([&u, n, answer] {
    for (int i = 0; i < n; ++i) {
      if (u.Czytaj(2).size() != 2) return;
      u.Pisz({0x06});
      if (u.Czytaj(1).size() != 1) return;
      u.Pisz(answer);
    }
  });
  const double p0 = CzasProcesoraS();
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    BajtyDoPoslania[1] = 0x01;
    PoslanieSekwencjiSterujacej(0x21, 1, 1, static_cast<uint8_t>(odpowiedz));
    if (NumerBledu != 0) {
      std::fprintf(stderr, "error %d in sequence %d\n", NumerBledu, i);
      break;
    }
  }
  const auto t1 = std::chrono::steady_clock::now();
  const double p1 = CzasProcesoraS();
  u.CzekajNaSkrypt();
  return {std::chrono::duration<double, std::milli>(t1 - t0).count() / n, (p1 - p0) * 1000.0 / n};
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  UrzadzenieTestowe u;
  if (!u.Gotowe()) {
    std::fprintf(stderr, "no pseudo terminal\n");
    return 1;
  }
  ZerowanieStanuLaczaDoTestu();
  InicjujKompletniePortSzeregowy();
  if (!ZainicjowanoPortSzeregowy) {
    std::fprintf(stderr, "the port did not open\n");
    return 1;
  }
  for (int odpowiedz : {1, 64, 255}) {
    Wynik w = Pomiar(u, n, odpowiedz);
    std::printf("link_sequence_%d_answer_bytes_wall: %.3f ms\n", odpowiedz, w.ScianaMs);
    std::printf("link_sequence_%d_answer_bytes_cpu: %.3f ms\n", odpowiedz, w.ProcesorMs);
  }
  ZerowanieStanuLaczaDoTestu();
  return 0;
}
