// Keyboard figures, the real programs against the simulated register over
// loopback TCP, per dialect (TervoESC old Polish and Hungarian, "yKR"/"yKW",
// "YKR"/"YKW"):
//  - RdKeyDefs, WrKeyDefs (256 lines, 224 by character), DelAllKeyDefs and
//    RdKeyMap: the exchanges per key and the CPU time per key;
//  - RdKeyDefs against a register silent from its first "yKR" key: the run
//    time against the configured time-out (the transport failure ends the
//    run after one time-out).
//   tervo_bench_keys BIN_DIR
// Prints one line per figure: "name: value unit".
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_sim.h"

namespace fs = std::filesystem;

namespace {

using namespace tervo_bench;

struct Dialect {
  const char* name;
  std::string fixture;
  bool stx;
  std::string lines;  // WrKeyDefs input
  double keys;        // the keys of the input
};

std::string Profile(bool stx, int type, int version) {
  return std::string("[profile]\nprotocols ") + (stx ? "stx" : "esc") + "\ntype " + std::to_string(type) +
         "\nversion " + std::to_string(version) + "\nletter A\nshortname Kasa\nunique ABC00000001\nnumber 01\n" +
         "blocks yes\nstx_kind ECR\nprice_precision 2\n";
}

std::string ByCode(const char* type1) {
  std::string t;
  for (int k = 0; k <= 255; ++k) t += "$" + std::to_string(k) + "\t" + type1 + "\r\n";
  return t;
}

std::string ByChar() {
  std::string t;
  for (int k = 33; k <= 255; ++k) t += "$" + std::string(1, static_cast<char>(k)) + "\t1\t7\t0\t1\t0\r\n";
  return t + "$ \t1\t7\t0\t1\t0\r\n";
}

struct Measured {
  Run run;
  std::map<std::string, long> exchanges;
};

Measured Measure(const fs::path& bin, const fs::path& dir, const Dialect& d, const std::string& program,
                 const std::string& input, const std::string& script = "", int timeout = 2) {
  fs::create_directories(dir);
  Write(dir / "device.fix", d.fixture);
  std::vector<std::string> extra = {"--transcript", (dir / "transcript").string()};
  if (!script.empty()) {
    Write(dir / "script", script);
    extra.push_back("--script");
    extra.push_back((dir / "script").string());
  }
  Device dev = StartDevice(bin, dir, dir / "device.fix", extra);
  Write(dir / "KONFIG.TXT", std::string("$1\tCOM1:9600:") + (d.stx ? "STX6" : "MUX6") + ":1\t2\tbench\t127.0.0.1:1:127.0.0.1:" +
                                std::to_string(dev.port) + ":ABCDEFGH:" + std::to_string(timeout) + ":1\r\n");
  Write(dir / "WE.TXT", "#1\r\n#\r\n#\r\n" + input);
  Measured m;
  m.run = RunProgram(bin, dir, {program, "WE.TXT", "WY.TXT"});
  StopDevice(dev);
  m.exchanges = Exchanges(dir / "transcript");
  return m;
}

long KeyExchanges(const std::map<std::string, long>& x) {
  long n = 0;
  for (const auto& [k, v] : x)
    if (k == "esc FB" || k == "esc FD" || k == "esc FA" || k == "esc F3" || k.rfind("stx yK", 0) == 0 ||
        k.rfind("stx YK", 0) == 0)
      n += v;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tervo_bench_keys BIN_DIR\n");
    return 2;
  }
  const fs::path bin = fs::absolute(argv[1]);
  const fs::path work = fs::temp_directory_path() / ("tervo_bench_keys." + std::to_string(getpid()));
  const std::vector<Dialect> dialects = {
      {"esc_old_polish", Profile(false, 100, 2), false, ByCode("1\t7\t0\t1\t0"), 256},
      {"esc_hungarian_tcu", Profile(false, 151, 3), false, ByCode("1\t7\t0"), 256},
      {"ykr", Profile(true, 150, 1), true, ByCode("3\t5\t1250\t0"), 256},
      {"YKR", Profile(true, 272, 1), true, ByChar(), 224},
  };
  int n = 0;
  for (const auto& d : dialects) {
    const auto dir = [&] { return work / std::to_string(++n); };
    struct Step {
      const char* program;
      std::string input;
      double keys;
    } steps[] = {
        {"WrKeyDefs", d.lines, d.keys},
        {"RdKeyDefs", "", 256},
        {"DelAllKeyDefs", "", 256},
        {"RdKeyMap", "", 223},
    };
    for (const auto& s : steps) {
      const Measured m = Measure(bin, dir(), d, s.program, s.input);
      const long x = KeyExchanges(m.exchanges);
      std::printf("keys_%s_%s_status: %d code\n", d.name, s.program, m.run.status);
      std::printf("keys_%s_%s_exchanges: %ld exchanges\n", d.name, s.program, x);
      std::printf("keys_%s_%s_cpu_per_key: %.1f us\n", d.name, s.program, m.run.cpuS * 1e6 / s.keys);
    }
  }
  // A register silent from the first "yKR" key, time-out 1 s.
  const Measured silent = Measure(bin, work / "silent", dialects[2], "RdKeyDefs", "", "stx=yKR silent\n", 1);
  std::printf("keys_ykr_silent_status: %d code\n", silent.run.status);
  std::printf("keys_ykr_silent_time: %.2f s\n", silent.run.wallS);
  std::printf("keys_ykr_silent_vs_timeout: %.2f ratio\n", silent.run.wallS / 1.0);
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}
