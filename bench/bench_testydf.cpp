// The fiscal-printer test operations over TCP against the simulator's
// fiscal printer: a receipt of 1,000 lines with discounts in each protocol
// (exchanges and CPU per line), the pauses the steps ask for against the
// ones they must make, and the test log on against off.
//
//   tervo_bench_testydf
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "reserve/testydf.h"
#include "tests/unit/test_testydf_sterownik.h"

namespace {

using testydf_testy::Droga;
using testydf_testy::Drukarka;
using testydf_testy::Przerwy;
using testydf_testy::Sterownik;

constexpr int kLines = 1000;

double Cpu() {
  struct rusage r {};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

struct Wynik {
  double s = 0, cpu = 0;
  int exchanges = 0;
  long long pauseMs = 0;
};

Wynik Receipt(bool stx, bool log) {
  Sterownik d(Drukarka(stx), Droga::Tcp, {.tervoSTX = stx, .logTestow = log});
  Wynik w;
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = Cpu();
  d.Uruchom([&] {
    const uint32_t rates[7] = {2300, 800, 500, 0, 0, 0, 0};
    WprowadzonoStawki(rates);
    CzekaniePrzedRozpoczeciemWydruku(0, 1);
    OtwartoParagon(1, 1);
    uint32_t total = 0;
    for (int i = 0; i < kLines; ++i) {
      Napis name("Goods of the benchmark"), t2, t3;
      WydrukowanoPozycje(1, 1, static_cast<uint32_t>(i), 1, name, 'A', 199, 0, 1, t2, t3, 1, 1, 10, 0, &total);
    }
    ZamknietoParagon(1, 1, 0, 0, total);
  });
  w.cpu = Cpu() - c0;
  w.s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  w.pauseMs = Przerwy::SumaMs;
  d.Urzadzenie().Stop();
  w.exchanges = d.Urzadzenie().LiczbaWymian(stx ? "stx LIT" : "esc 06") + d.Urzadzenie().LiczbaWymian("esc 50");
  return w;
}

}  // namespace

int main() {
  for (bool stx : {false, true}) {
    const char* p = stx ? "stx" : "esc";
    const Wynik on = Receipt(stx, true), off = Receipt(stx, false);
    std::printf("testydf_%s_receipt_1000_lines_exchanges_per_line: %.2f exchanges\n", p,
                static_cast<double>(on.exchanges) / kLines);
    std::printf("testydf_%s_receipt_cpu_per_line: %.1f us\n", p, off.cpu * 1e6 / kLines);
    // One rate step (1,000 ms; under TervoESC 500 ms more before its attempt)
    // and one wait (500 ms under TervoESC).
    std::printf("testydf_%s_pauses_asked_vs_required: %.2f ratio\n", p,
                static_cast<double>(off.pauseMs) / (stx ? 1000.0 : 2000.0));
    std::printf("testydf_%s_test_log_on_vs_off: %.2f ratio\n", p, off.s > 0 ? on.s / off.s : -1);
  }
  return 0;
}
