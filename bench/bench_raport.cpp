// The periodic fiscal report over TCP against a simulated register whose
// fiscal memory is full: 2,060 and 4,120 records (daily reports with their
// GrandTotal, KEY and ACK records, RAM resets), the whole range from the
// first report to the last.  Prints the 9Ah exchanges per record, the
// suite's CPU per record and the CPU of the larger memory against the
// smaller one.
//
//   tervo_bench_raport
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "reserve/raportokr.h"
#include "reserve/rekordy.h"
#include "tests/unit/test_testydf_sterownik.h"

namespace {

using testydf_testy::Droga;
using testydf_testy::Sterownik;

double Cpu() {
  struct rusage r {};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

std::string Hex(uint8_t b) {
  char t[4];
  std::snprintf(t, sizeof t, " %02X", b);
  return t;
}

// Record n of the memory: a tax-rate change first, then in fours a daily
// report, its GrandTotal, KEY and ACK; every 40th a RAM reset instead of
// the ACK.
std::string Rekord(int n) {
  uint8_t d[62] = {};
  uint8_t rodzaj = 0xFA;
  const int nr = (n - 1) / 4 + 1;
  d[1] = 0x25;
  d[2] = 0x01;
  d[3] = 0x10;
  d[4] = static_cast<uint8_t>(nr & 0xFF);
  d[5] = static_cast<uint8_t>(nr >> 8);
  if (n == 0) {
    d[6] = 0x08;
    d[7] = 0xFC;  // 23,00 %
    for (int k = 1; k < 7; ++k) d[6 + 2 * k] = 0x80;
  } else {
    switch ((n - 1) % 4) {
      case 0:
        rodzaj = 0xFC;
        for (int i = 6; i <= 40; ++i) d[i] = 0xFF;
        d[6] = static_cast<uint8_t>(~123);
        d[41] = 5;
        break;
      case 1: rodzaj = 0xF4; break;
      case 2: rodzaj = 0xF2; break;
      default:
        rodzaj = n % 40 == 0 ? 0xEE : 0xE6;
        d[10] = 'K';
        break;
    }
  }
  std::string t = std::to_string(n) + Hex(rodzaj);
  for (int i = 1; i <= 61; ++i) t += Hex(d[i]);
  return t + "\n";
}

struct Wynik {
  double cpu = 0;
  int exchanges = 0;
  uint8_t blad = 0;
};

Wynik Raport(int rekordy) {
  std::string profil = "[profile]\nprotocols esc\ntype 103\nversion 1\nfiscal_state 8\nunique ABC12345678\n"
                       "header_lines 2\nheader.1 SKLEP\nfm_blocks " + std::string(rekordy > 2060 ? "3" : "1") +
                       "\nchecksum_records " +
                       std::to_string(rekordy) + "\n[fiscal_memory]\n";
  for (int n = 0; n < rekordy; ++n) profil += Rekord(n);
  Sterownik d(profil, Droga::Tcp);
  Wynik w;
  const double c0 = Cpu();
  w.blad = d.Uruchom([&] {
    TypNrRekordowDlaRaportuOkresowego z;
    TypDataLubNrRaportu od, do_;
    od.NrRaportu = 1;
    do_.NrRaportu = 65535;
    if (!UstalonoGraniczneNrRekordowDlaRaportuOkresowego(3, od, do_, z)) return;
    if (!ZapisanoNaglowekRaportuDoPlikuWyjsciowego(3, z)) return;
    while (z.PierwszyRaport != BrakNumeruRekordu)
      if (!ZapisanoRaportObejmujacyJednaWaluteDoPlikuWyjsciowego(z)) return;
    ZapisanoStopkeRaportuDoPlikuWyjsciowego();
  });
  w.cpu = Cpu() - c0;
  d.Urzadzenie().Stop();
  w.exchanges = d.Urzadzenie().LiczbaWymian("esc 9A");
  return w;
}

}  // namespace

int main() {
  const Wynik a = Raport(2060), b = Raport(4120);
  if (a.blad != 0 || b.blad != 0) std::fprintf(stderr, "periodic report failed: %d %d\n", a.blad, b.blad);
  std::printf("raport_2060_records_9Ah_per_record: %.3f exchanges\n", a.exchanges / 2060.0);
  std::printf("raport_4120_records_9Ah_per_record: %.3f exchanges\n", b.exchanges / 4120.0);
  std::printf("raport_2060_records_cpu_per_record: %.1f us\n", a.cpu * 1e6 / 2060);
  std::printf("raport_4120_records_cpu_per_record: %.1f us\n", b.cpu * 1e6 / 4120);
  std::printf("raport_4120_vs_2060_records_cpu: %.2f ratio\n", a.cpu > 0 ? b.cpu / a.cpu : -1);
  return 0;
}
