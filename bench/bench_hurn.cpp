// The special keyboard of the Hurn register and the receipt-item memory:
// typing a 40-character user line (key exchanges and the pauses counted),
// the same with the engine's hardware check before every sequence, and
// 100,000 and 200,000 item lines collected, read and committed.  The binary
// carries the line seam, so the simulator's lines reach the keyboard check.
//
//   tervo_bench_hurn
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "frame/sysproc.h"
#include "link/typkasy.h"
#include "reserve/hurnpro.h"
#include "reserve/pamiecpozycji.h"
#include "tests/unit/test_testydf_sterownik.h"

namespace {

using testydf_testy::Droga;
using testydf_testy::Przerwy;
using testydf_testy::Sterownik;

double Cpu() {
  struct rusage r {};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

void Typing(bool hook) {
  Sterownik s("[profile]\npersona hurn\nprotocols esc\ntype 122\nrts_loop yes\n", Droga::Pty, {.linie = true});
  const Napis line(std::string(40, 'x').c_str());
  const auto t0 = std::chrono::steady_clock::now();
  s.Uruchom([&] {
    KomunikacjaDlaHurn = hook ? 1 : 0;
    WprowadzonoLinieDanychUzytkownika(1, line);
    KomunikacjaDlaHurn = 0;
  });
  const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const long long pause = Przerwy::SumaMs;
  s.Urzadzenie().Stop();
  const int f9 = s.Urzadzenie().LiczbaWymian("esc F9");
  const char* p = hook ? "hurn_typing_with_hardware_check" : "hurn_typing_40_characters";
  std::printf("%s_f9_exchanges: %d exchanges\n", p, f9);
  std::printf("%s_pauses_counted: %.2f s\n", p, static_cast<double>(pause) / 1000.0);
  if (hook) std::printf("%s_pauses_per_sequence: %.0f ms\n", p, f9 > 0 ? (static_cast<double>(pause) - 4300.0) / f9 : -1);
  std::printf("%s_run_time: %.2f s\n", p, t);
}

double Items(int n) {
  auto& d = SzczegoloweDaneOTypieUrzadzenia;
  d.KodTypu.Znany = 1;
  d.KodTypu.Wartosc = 117;
  Set_PassReceiptItemsThroughMemory(1);
  const double c0 = Cpu();
  for (int i = 0; i < n; ++i)
    ZapisaniePozycjiDoPamieciDlaKasWegierskich("1\t2\t3\t4\t5\t6\t1.500\t1250\t24.01.15\t10:30\t17\t4\t990\tChleb razowy");
  int32_t kind = 0;
  alignas(8) unsigned char record[84];
  for (int i = 0; i < n; ++i) {
    ReadReceiptItemFromMemory(&kind, record);
    CommitReadReceiptItemFromMemory();
  }
  const double cpu = Cpu() - c0;
  Set_PassReceiptItemsThroughMemory(0);
  return cpu;
}

}  // namespace

int main() {
  Typing(false);
  Typing(true);
  PrzypisanieZmiennymWartosciPoczatkowych();
  const double a = Items(100000), b = Items(200000);
  std::printf("hurn_item_memory_cpu_per_item: %.2f us\n", a * 1e6 / 100000);
  std::printf("hurn_item_memory_200k_vs_100k: %.2f ratio\n", a > 0 ? b / a : -1);
  return 0;
}
