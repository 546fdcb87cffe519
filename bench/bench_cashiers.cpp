// Cashier and payout figures, the real programs against the simulated
// register over loopback TCP:
//  - RdOpenShiftCashiers on 255 cashiers, every second one with an open
//    shift: the exchanges per cashier passed over and per cashier written,
//    the CPU time per cashier, and the time of 254 cashiers against 127 (a
//    ratio near 2 is linear);
//  - RdCashierDefs on 255 cashiers: the exchanges per cashier;
//  - CashPayout on 10,000 and 20,000 lines: D1h per line, CPU per line and
//    the time ratio.
//   tervo_bench_cashiers BIN_DIR
// Prints one line per figure: "name: value unit".
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_sim.h"

namespace fs = std::filesystem;

namespace {

using namespace tervo_bench;

const char* const kProfile =
    "[profile]\nprotocols esc\ntype 116\nversion 2\nletter A\nshortname Kasa\nunique ABC00000116\nnumber 01\n"
    "blocks yes\n";

struct Measured {
  Run run;
  fs::path transcript;
};

// One program against a register of this fixture text.
Measured Measure(const fs::path& bin, const fs::path& dir, const std::string& fixture, const std::vector<std::string>& args) {
  fs::create_directories(dir);
  Write(dir / "device.fix", fixture);
  Measured m;
  m.transcript = dir / "transcript";
  Device d = StartDevice(bin, dir, dir / "device.fix", {"--transcript", m.transcript.string()});
  Write(dir / "KONFIG.TXT", "$1\tCOM1:9600:MUX6:1\t2\tbench\t127.0.0.1:1:127.0.0.1:" + std::to_string(d.port) +
                                ":ABCDEFGH:2:1\r\n");
  m.run = RunProgram(bin, dir, args);
  StopDevice(d);
  return m;
}

std::string Cashiers(unsigned count) {
  std::string t = std::string(kProfile) + "cashier_max " + std::to_string(count) + "\n[cashiers]\n";
  for (unsigned n = 1; n <= count; ++n)
    t += std::to_string(n) + " n=KASJER\\s" + std::to_string(n) + " p=1234 f=" + (n % 2 ? "2" : "0") +
         " i=1,2,3,4,5,6,7,8,9,10,11,12,13,14 d=191226 t=1030\n";
  return t;
}

// The exchanges from one B0h to the next, for the cashiers written (B5h
// among them) and for those passed over.
void PerCashier(const fs::path& transcript, double* filtered, double* written) {
  long run = -1, nFiltered = 0, nWritten = 0, sumFiltered = 0, sumWritten = 0;
  bool info = false;
  auto close = [&] {
    if (run <= 0) return;
    if (info) ++nWritten, sumWritten += run;
    else ++nFiltered, sumFiltered += run;
  };
  for (const auto& e : ExchangeList(transcript)) {
    if (e == "esc B0") {
      close();
      run = 0;
      info = false;
    }
    if (run >= 0) ++run;
    if (e == "esc B5") info = true;
  }
  close();
  *filtered = nFiltered ? static_cast<double>(sumFiltered) / static_cast<double>(nFiltered) : 0;
  *written = nWritten ? static_cast<double>(sumWritten) / static_cast<double>(nWritten) : 0;
}

std::string Input(unsigned lines) {
  std::string t = "#1\r\n#\r\n#\r\n";
  for (unsigned i = 0; i < lines; ++i) t += "$" + std::to_string(i % 256) + "\t" + std::to_string(100000 + i) + "\r\n";
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: tervo_bench_cashiers BIN_DIR\n", stderr);
    return 2;
  }
  const fs::path bin = fs::absolute(argv[1]);
  char tmpl[] = "/tmp/tervo-bench-cashiers-XXXXXX";
  const fs::path work = mkdtemp(tmpl);

  // The open shifts of 255, 254 and 127 cashiers.
  Write(work / "WE.TXT", "#1\r\n#\r\n#\r\n");
  std::vector<std::string> open = {"RdOpenShiftCashiers", (work / "WE.TXT").string(), "WY.TXT"};
  Measured all = Measure(bin, work / "open255", Cashiers(255), open);
  double filtered = 0, written = 0;
  PerCashier(all.transcript, &filtered, &written);
  // The best of five runs each, on a machine that may be busy.
  auto best = [&](unsigned count) {
    Measured m = Measure(bin, work / ("open" + std::to_string(count)), Cashiers(count), open);
    for (int i = 1; i < 5; ++i) {
      Measured again = Measure(bin, work / ("open" + std::to_string(count)), Cashiers(count), open);
      if (again.run.wallS < m.run.wallS) m = again;
    }
    return m;
  };
  Measured big = best(254), small = best(127);
  // The start of a run (parameters, files, identification) without any
  // cashier: what the walk's own time is measured beyond.
  Measured none = best(0);
  const double loop254 = big.run.wallS - none.run.wallS, loop127 = small.run.wallS - none.run.wallS;
  std::printf("cashiers_open_shift_status: %d code\n", all.run.status);
  std::printf("cashiers_open_shift_exchanges_per_filtered: %.2f exchanges\n", filtered);
  std::printf("cashiers_open_shift_exchanges_per_written: %.2f exchanges\n", written);
  std::printf("cashiers_open_shift_cpu_per_cashier: %.1f us\n", all.run.cpuS * 1e6 / 255);
  std::printf("cashiers_open_shift_254_time: %.1f ms\n", big.run.wallS * 1e3);
  std::printf("cashiers_open_shift_127_time: %.1f ms\n", small.run.wallS * 1e3);
  std::printf("cashiers_open_shift_0_time: %.1f ms\n", none.run.wallS * 1e3);
  std::printf("cashiers_open_shift_254_vs_127_time: %.2f ratio (beyond the run's start)\n",
              loop254 / (loop127 > 0 ? loop127 : 1e-3));

  // The definitions of 255 cashiers.
  Measured defs = Measure(bin, work / "defs", std::string(kProfile) + "fill_255 yes\n",
                          {"RdCashierDefs", (work / "WE.TXT").string(), "WY.TXT"});
  auto dx = Exchanges(defs.transcript);
  std::printf("cashier_defs_status: %d code\n", defs.run.status);
  std::printf("cashier_defs_exchanges_per_cashier: %.2f exchanges (esc 89)\n", static_cast<double>(dx["esc 89"]) / 255);
  std::printf("cashier_defs_cpu_per_cashier: %.1f us\n", defs.run.cpuS * 1e6 / 255);

  // Payouts.
  Run payout[2];
  for (int k = 0; k < 2; ++k) {
    const unsigned lines = 10000u * static_cast<unsigned>(k + 1);
    const fs::path dir = work / ("payout" + std::to_string(lines));
    fs::create_directories(dir);
    Write(dir / "WE.TXT", Input(lines));
    Measured m = Measure(bin, dir, kProfile, {"CashPayout", "WE.TXT"});
    payout[k] = m.run;
    auto x = Exchanges(m.transcript);
    std::printf("cash_payout_%u_status: %d code\n", lines, m.run.status);
    std::printf("cash_payout_%u_d1_per_line: %.4f exchanges\n", lines, static_cast<double>(x["esc D1"]) / lines);
    std::printf("cash_payout_%u_cpu_per_line: %.1f us\n", lines, m.run.cpuS * 1e6 / lines);
  }
  std::printf("cash_payout_20000_vs_10000_time: %.2f ratio\n",
              payout[1].wallS / (payout[0].wallS > 0 ? payout[0].wallS : 1e-3));
  std::error_code e;
  fs::remove_all(work, e);
  return 0;
}
