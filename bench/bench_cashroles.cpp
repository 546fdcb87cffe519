// The cashier table and its rights, the real programs against the
// simulated register over loopback TCP:
//  - RdCashiers and RdCashierRights on 100 and 200 cashiers: exchanges per
//    cashier (B0h, and B0h with 6Dh), CPU per cashier, and the time of 200
//    against 100 beyond the run's start (a ratio near 2 is linear);
//  - RdCashiers over TervoSTX on 40 cashiers: the frames sent (at most 30);
//  - WrCashiers on a Hungarian register: exchanges per line.
//   tervo_bench_cashroles BIN_DIR
// Prints one line per figure: "name: value unit".
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_sim.h"

namespace fs = std::filesystem;

namespace {

using namespace tervo_bench;

std::string Profile(bool stx, int type) {
  return std::string("[profile]\nprotocols ") + (stx ? "stx" : "esc") + "\ntype " + std::to_string(type) +
         "\nversion 3\nletter A\nshortname Kasa\nunique ABC00000116\nnumber 01\nblocks yes\nstx_kind ECR\n";
}

// The fixture defines cashiers 1 to count, each with f and r values that differ between neighbours
// but stay within one byte: cashier 200 gets f=200 and r=120, since 1400 % 256 is 120. A count of
// 0 leaves the table empty, which main uses to time a run that has no cashier to walk.
std::string Cashiers(unsigned count, bool stx = false, int type = 116) {
  std::string t = Profile(stx, type) + "cashier_max " + std::to_string(count) + "\n[cashiers]\n";
  for (unsigned n = 1; n <= count; ++n)
    t += std::to_string(n) + " n=KASJER\\s" + std::to_string(n) + " p=1234 f=" + std::to_string(n % 256) +
         " r=" + std::to_string((n * 7) % 256) + "\n";
  return t;
}

// The transcript is kept as a path, not as text, so it names whatever run last used that
// directory.
struct Measured {
  Run run;
  fs::path transcript;
};

Measured Measure(const fs::path& bin, const fs::path& dir, const std::string& fixture, bool stx,
                 const std::vector<std::string>& args) {
  fs::create_directories(dir);
  Write(dir / "device.fix", fixture);
  Measured m;
  m.transcript = dir / "transcript";
  // The runs of Best share one directory, so the old transcript goes first to keep an earlier
  // run's exchanges out of this one's counts. On the first run there is nothing to remove, which
  // is no error.
  fs::remove(m.transcript);
  Device d = StartDevice(bin, dir, dir / "device.fix", {"--transcript", m.transcript.string()});
  // This has to wait until the device has started, because its port is known only then, and it
  // must be written before the program runs.
  Write(dir / "KONFIG.TXT", std::string("$1\tCOM1:9600:") + (stx ? "STX6" : "MUX6") + ":1\t2\tbench\t127.0.0.1:1:127.0.0.1:" +
                                std::to_string(d.port) + ":ABCDEFGH:2:1\r\n");
  m.run = RunProgram(bin, dir, args);
  StopDevice(d);
  return m;
}

// The best of five runs, on a machine that may be busy.
Measured Best(const fs::path& bin, const fs::path& dir, const std::string& fixture, const std::vector<std::string>& args) {
  // The fixed false means these repeated runs use TervoESC only; the TervoSTX figure calls Measure
  // directly.
  Measured m = Measure(bin, dir, fixture, false, args);
  for (int i = 1; i < 5; ++i) {
    Measured again = Measure(bin, dir, fixture, false, args);
    if (again.run.wallS < m.run.wallS) m = again;
  }
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: tervo_bench_cashroles BIN_DIR\n", stderr);
    return 2;
  }
  const fs::path bin = fs::absolute(argv[1]);
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char tmpl[] = "/tmp/tervo-bench-cashroles-XXXXXX";
  const fs::path work = mkdtemp(tmpl);
  Write(work / "WE.TXT", "#1\r\n#\r\n#\r\n");
  // Every measurement runs in a directory of its own, so the shared input is passed by its full
  // path while WY.TXT stays relative.
  const std::string we = (work / "WE.TXT").string();

  for (const char* program : {"RdCashiers", "RdCashierRights"}) {
    // Comparing with a std::string compares the text; two char pointers would compare addresses.
    const std::string name = program == std::string("RdCashiers") ? "rd_cashiers" : "rd_cashier_rights";
    const std::vector<std::string> args = {program, we, "WY.TXT"};
    Measured m100 = Best(bin, work / (name + "100"), Cashiers(100), args);
    Measured m200 = Best(bin, work / (name + "200"), Cashiers(200), args);
    Measured m0 = Best(bin, work / (name + "0"), Cashiers(0), args);
    const auto x = Exchanges(m200.transcript);
    // The map is const, so a code that never occurred is looked up with count and at, and gives 0.
    const long per = x.count("esc B0") ? x.at("esc B0") : 0;
    const long rights = x.count("esc 6D") ? x.at("esc 6D") : 0;
    std::printf("%s_200_status: %d code\n", name.c_str(), m200.run.status);
    // Both codes are added for both programs: 200 of B0h and 200 of 6Dh would print 2.00.
    std::printf("%s_exchanges_per_cashier: %.2f exchanges\n", name.c_str(), static_cast<double>(per + rights) / 200);
    std::printf("%s_cpu_per_cashier: %.1f us\n", name.c_str(), m200.run.cpuS * 1e6 / 200);
    std::printf("%s_100_time: %.1f ms\n", name.c_str(), m100.run.wallS * 1e3);
    std::printf("%s_200_time: %.1f ms\n", name.c_str(), m200.run.wallS * 1e3);
    // The start of a run would pull the ratio towards 1. With a start of 10 ms and totals of 30
    // and 50 ms, the plain ratio is 1.67, but beyond the start it is 40 / 20 = 2. If noise makes
    // the smaller difference zero or negative, 1e-3 replaces it to avoid a division by zero, and
    // the ratio then says nothing about growth.
    const double l200 = m200.run.wallS - m0.run.wallS, l100 = m100.run.wallS - m0.run.wallS;
    std::printf("%s_200_vs_100_time: %.2f ratio (beyond the run's start)\n", name.c_str(), l200 / (l100 > 0 ? l100 : 1e-3));
  }

  // One run is enough here, as only the status and a frame count are printed and no time.
  Measured stx = Measure(bin, work / "stx", Cashiers(40, true, 150), true, {"RdCashiers", we, "WY.TXT"});
  auto sx = Exchanges(stx.transcript);
  std::printf("rd_cashiers_stx_status: %d code\n", stx.run.status);
  std::printf("rd_cashiers_stx_cdr_frames: %ld frames (40 cashiers)\n", sx.count("stx CDR") ? sx.at("stx CDR") : 0);

  std::string in = "#1\r\n#\r\n#\r\n";
  for (int n = 1; n <= 100; ++n) in += "$" + std::to_string(n) + "\tKASJER             \t4321\t0\t1\t0\t1\t0\t1\t1\r\n";
  const fs::path hu = work / "hu";
  fs::create_directories(hu);
  Write(hu / "WE.TXT", in);
  // The fixture already holds cashiers 1 to 100, the same numbers as the input lines, so each line
  // addresses a cashier that exists.
  Measured w = Measure(bin, hu, Cashiers(100, false, 117), false, {"WrCashiers", "WE.TXT"});
  std::printf("wr_cashiers_hungarian_status: %d code\n", w.run.status);
  auto wx = Exchanges(w.transcript);
  std::printf("wr_cashiers_hungarian_exchanges_per_line: %.2f exchanges (B1h, B0h, B2h)\n",
              static_cast<double>(wx["esc B1"] + wx["esc B0"] + wx["esc B2"]) / 100);
  std::error_code e;
  // With the error_code overload a failed clean-up does not throw, so the figures already printed
  // still end in status 0.
  fs::remove_all(work, e);
  return 0;
}
