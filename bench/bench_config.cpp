// Clock, register-number, currency and tax-rate figures, the real programs
// against the simulated register over loopback TCP:
//  - every program in both protocols: its exchanges after the
//    identification (those of RdRegisterNo, which has none of its own),
//    beside the count the programs are built to make;
//  - RdCurrencies and DelCurrencies on 63 and 127 entries outside 89h mode:
//    the exchanges per entry, the CPU time per entry and the time of 127
//    entries against 63 beyond a run over an empty table (near 2: linear).
//   tervo_bench_config BIN_DIR
// Prints one line per figure: "name: value unit".
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_sim.h"

namespace fs = std::filesystem;

namespace {

using namespace tervo_bench;

const char* const kEsc =
    "[profile]\nprotocols esc\ntype 116\nversion 2\nletter A\nshortname Kasa\nunique ABC00000116\nnumber 01\n"
    "blocks yes\ncurrencies 62h\n";
const char* const kStx =
    "[profile]\nprotocols stx\ntype 150\nversion 1\nletter A\nshortname Kasa\nunique STX00000150\nnumber 01\n";

struct Measured {
  Run run;
  long exchanges = 0;
};

Measured Measure(const fs::path& bin, const fs::path& dir, const std::string& fixture, bool stx,
                 const std::vector<std::string>& args, const std::string& input) {
  fs::create_directories(dir);
  Write(dir / "device.fix", fixture);
  Write(dir / "WE.TXT", "#1\r\n#\r\n#\r\n" + input);
  const fs::path transcript = dir / "transcript";
  fs::remove(transcript);
  Device d = StartDevice(bin, dir, dir / "device.fix", {"--transcript", transcript.string()});
  Write(dir / "KONFIG.TXT", std::string("$1\tCOM1:9600:") + (stx ? "STX6" : "MUX6") + ":1\t2\tbench\t127.0.0.1:1:127.0.0.1:" +
                                std::to_string(d.port) + ":ABCDEFGH:2:1\r\n");
  Measured m;
  m.run = RunProgram(bin, dir, args);
  StopDevice(d);
  m.exchanges = Total(Exchanges(transcript));
  return m;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Entries(unsigned n) {
  std::string t = "currency_count " + std::to_string(n) + "\n[currencies]\n";
  for (unsigned i = 1; i <= n; ++i) t += std::to_string(i) + " rate=" + std::to_string(40000 + i) + " dec=4 name=EUR\n";
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: tervo_bench_config BIN_DIR\n", stderr);
    return 2;
  }
  const fs::path bin = fs::absolute(argv[1]);
  char tmpl[] = "/tmp/tervo-bench-config-XXXXXX";
  const fs::path work = mkdtemp(tmpl);

  struct Program {
    const char* name;
    bool output;
    std::string input;
    long esc, stx;  // the exchanges after identification it is built to make
  };
  // Four currencies: ESC the 89h probe, 92h [4] and five reads (the fifth
  // refused) / the probe and five writes; STX five requests.
  const std::vector<Program> programs = {
      {"RdClock", true, "", 1, 1},
      {"PushDateUpdate", false, "", 1, 0},
      {"RdRegisterNo", true, "", 0, 0},
      {"WrRegisterNo", false, "$7\r\n", 1, 1},
      {"RdCurrencies", true, "", 7, 5},
      {"WrCurrencies", false, "$1\t4.1234\tEUR\r\n$2\t1.5\tUSD\r\n", 3, 2},
      {"DelCurrencies", false, "", 6, 5},
      {"RdTaxRates", true, "", 1, 1},
  };
  for (bool stx : {false, true}) {
    const std::string fixture = std::string(stx ? kStx : kEsc) + Entries(4);
    auto args = [&](const Program& p) {
      std::vector<std::string> a = {p.name, "WE.TXT"};
      if (p.output) a.push_back("WY.TXT");
      return a;
    };
    const Measured base = Measure(bin, work / "base", fixture, stx, args(programs[2]), "");
    for (const auto& p : programs) {
      const Measured m = Measure(bin, work / p.name, fixture, stx, args(p), p.input);
      const std::string key = "config_" + Lower(p.name) + (stx ? "_stx" : "_esc");
      std::printf("%s_status: %d code\n", key.c_str(), m.run.status);
      std::printf("%s_exchanges: %ld exchanges\n", key.c_str(), m.exchanges - base.exchanges);
      std::printf("%s_exchanges_built: %ld exchanges\n", key.c_str(), stx ? p.stx : p.esc);
    }
  }

  // The currency walks outside 89h mode, the best of three runs each.
  for (const char* name : {"RdCurrencies", "DelCurrencies"}) {
    std::vector<std::string> a = {name, "WE.TXT"};
    if (std::string(name) == "RdCurrencies") a.push_back("WY.TXT");
    auto best = [&](unsigned n) {
      Measured m = Measure(bin, work / "walk", std::string(kEsc) + Entries(n), false, a, "");
      for (int i = 1; i < 3; ++i) {
        Measured again = Measure(bin, work / "walk", std::string(kEsc) + Entries(n), false, a, "");
        if (again.run.wallS < m.run.wallS) m = again;
      }
      return m;
    };
    const Measured none = best(0), small = best(63), big = best(127);
    const std::string key = "config_" + Lower(name);
    const double perEntry = static_cast<double>(big.exchanges - none.exchanges) / 127.0;
    const double cpu = (big.run.cpuS - none.run.cpuS) / 127.0 * 1e6;
    const double t63 = small.run.wallS - none.run.wallS, t127 = big.run.wallS - none.run.wallS;
    std::printf("%s_127_status: %d code\n", key.c_str(), big.run.status);
    std::printf("%s_exchanges_per_entry: %.2f exchanges\n", key.c_str(), perEntry);
    std::printf("%s_cpu_per_entry: %.1f us\n", key.c_str(), cpu < 0 ? 0.0 : cpu);
    std::printf("%s_127_vs_63_time: %.2f ratio\n", key.c_str(), t63 > 0 ? t127 / t63 : 0.0);
  }
  fs::remove_all(work);
  return 0;
}
