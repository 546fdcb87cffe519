// TervoSTX settings figures, the real programs against the simulated
// register over loopback TCP:
//  - the chained readers (RdSerialDevs, RdMemos, RdNetworks) over 1,000 and
//    2,000 entries: the exchanges of the walk, the CPU time per entry and
//    the time ratios (run and CPU) of 2,000 to 1,000 entries (linear: about 2);
//  - the requests of each settings reader (52; 101 for XH with a full z
//    table);
//  - WrSetupTwo with 10,000 lines: the exchanges per line and the CPU time
//    per line.
//   tervo_bench_stxsettings BIN_DIR
// Prints one line per figure: "name: value unit".
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench_sim.h"

namespace fs = std::filesystem;

namespace {

using namespace tervo_bench;

// Measure puts the state text right behind this, so the profile ends in a line break and the state
// opens with its own section header or is empty.
const std::string kProfile =
    "[profile]\nprotocols stx\ntype 150\nversion 1\nletter A\nshortname Kasa\nunique STX00000150\nnumber 01\n"
    "stx_kind ECR\nprice_precision 2\nmax_plu 4000\n";

struct Measured {
  Run run;
  std::map<std::string, long> exchanges;
};

// One run from fixture to counts: the simulator starts first because KONFIG.TXT needs its port,
// and it is stopped before the transcript is read so that the file is complete.
Measured Measure(const fs::path& bin, const fs::path& dir, const std::string& state, const std::string& program,
                 const std::string& input) {
  fs::create_directories(dir);
  Write(dir / "device.fix", kProfile + state);
  Device dev = StartDevice(bin, dir, dir / "device.fix", {"--transcript", (dir / "transcript").string()});
  Write(dir / "KONFIG.TXT", "$1\tCOM1:9600:STX6:1\t2\tbench\t127.0.0.1:1:127.0.0.1:" + std::to_string(dev.port) +
                                ":ABCDEFGH:2:1\r\n");
  Write(dir / "WE.TXT", "#1\r\n#\r\n#\r\n" + input);
  Measured m;
  m.run = RunProgram(bin, dir, {program, "WE.TXT", "WY.TXT"});
  StopDevice(dev);
  m.exchanges = Exchanges(dir / "transcript");
  return m;
}

// The state is a function, not a text, so that one row can build its fixture for both sizes. The
// input is appended to the header lines as it stands and must bring its own '$' and line end.
struct Chained {
  const char* name;
  const char* program;
  const char* mnemonic;
  std::string (*state)(int n);
  const char* input;
};

std::string Serial(int n) {
  std::string t = "[stx_serial]\n";
  char b[96];
  for (int i = 0; i < n; ++i) {
    // Five padded digits give each entry a different name of the same length, DEV00000 to DEV01999
    // in the larger run.
    std::snprintf(b, sizeof b, "jDEV%05d\tk1\tl2\tm3\tn4\to5\tp6\tq7\trtext\n", i);
    t += b;
  }
  return t;
}

std::string Notes(int n) {
  std::string t = "[stx_notes]\n";
  char b[64];
  for (int i = 0; i < n; ++i) {
    // The g field holds the entry's index plus one: the first entry has g1, the last of 1,000 has
    // g1000. The 7 after e is the number that the RdMemos input line "$7" carries.
    std::snprintf(b, sizeof b, "e7\tfnote %05d\tg%d\n", i, i + 1);
    t += b;
  }
  return t;
}

std::string Networks(int n) {
  std::string t = "[stx_networks]\n";
  char b[64];
  for (int i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "ANET%05d\tB1\tHKEY%08d\n", i, i);
    t += b;
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tervo_bench_stxsettings BIN_DIR\n");
    return 2;
  }
  const fs::path bin = argv[1];
  // The process number in the name keeps benchmarks that run at the same time out of each other's
  // directories.
  const fs::path work = fs::temp_directory_path() / ("tervo-bench-stxsettings-" + std::to_string(getpid()));
  fs::create_directories(work);

  const Chained chained[] = {
      {"serial_devs", "RdSerialDevs", "stx YQR", Serial, ""},
      {"memos", "RdMemos", "stx YJR", Notes, "$7\r\n"},
      {"networks", "RdNetworks", "stx YWR", Networks, ""},
  };
  for (const auto& c : chained) {
    double cpu[2] = {}, wall[2] = {};
    for (int k = 0; k < 2; ++k) {
      // The first pass takes 1,000 entries and the second 2,000; index 0 of the arrays is
      // therefore the base of both ratios.
      const int n = 1000 * (k + 1);
      const Measured m = Measure(bin, work / (std::string(c.name) + std::to_string(n)), c.state(n), c.program, c.input);
      // The result is const, so the count is looked up with find; a missing code counts as 0.
      const auto it = m.exchanges.find(c.mnemonic);
      std::printf("stx_%s_%d_exchanges: %ld exchanges\n", c.name, n, it == m.exchanges.end() ? 0 : it->second);
      std::printf("stx_%s_%d_cpu_per_entry: %.1f us\n", c.name, n, m.run.cpuS * 1e6 / n);
      // A status line appears only when the program failed, so its absence means exit status 0.
      if (m.run.status != 0) std::printf("stx_%s_%d_status: %d error\n", c.name, n, m.run.status);
      cpu[k] = m.run.cpuS;
      wall[k] = m.run.wallS;
    }
    // A base time of zero is replaced by 1 ms to avoid dividing by zero; the ratio is then simply
    // the larger run's time in milliseconds.
    std::printf("stx_%s_2000_vs_1000_time: %.2f ratio\n", c.name, wall[1] / (wall[0] > 0 ? wall[0] : 1e-3));
    std::printf("stx_%s_2000_vs_1000_cpu_time: %.2f ratio\n", c.name, cpu[1] / (cpu[0] > 0 ? cpu[0] : 1e-3));
  }

  // Fills the table with 50 rows, z1B to z1Z and z2B to z2Z, 25 letters for each of the two
  // numbers.
  std::string z = "[stx_setup_XH]\n";
  for (int e = 1; e <= 2; ++e)
    for (char s = 'B'; s <= 'Z'; ++s) z += "z" + std::to_string(e) + s + " v\n";
  const struct {
    const char* name;
    const char* program;
    const char* mnemonic;
    // A string rather than a literal, since the first row's state is the table built just above.
    std::string state;
  } readers[] = {
      {"setup_one_full_z", "RdSetupOne", "stx XHR", z},
      {"setup_two", "RdSetupTwo", "stx YYR", ""},
      {"setup_three", "RdSetupThree", "stx YAR", ""},
  };
  for (const auto& r : readers) {
    const Measured m = Measure(bin, work / r.name, r.state, r.program, "");
    const auto it = m.exchanges.find(r.mnemonic);
    const long n = it == m.exchanges.end() ? 0 : it->second;
    std::printf("stx_%s_requests: %ld requests\n", r.name, n);
  }

  std::string lines;
  constexpr int kLines = 10000;
  // The letter cycles through the alphabet while the number keeps growing, so no two lines are
  // equal: "$a0", "$b1", and "$a26" after "$z25".
  for (int i = 0; i < kLines; ++i) lines += "$" + std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i) + "\r\n";
  const Measured w = Measure(bin, work / "wrsetup", "", "WrSetupTwo", lines);
  const auto it = w.exchanges.find("stx YYW");
  // The cast makes this a floating-point division; with whole numbers a count below 10,000 would
  // print as 0.
  std::printf("stx_wrsetuptwo_10000_exchanges_per_line: %.2f exchanges\n",
              (it == w.exchanges.end() ? 0 : it->second) / static_cast<double>(kLines));
  std::printf("stx_wrsetuptwo_10000_cpu_per_line: %.1f us\n", w.run.cpuS * 1e6 / kLines);
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing after the figures are out.
  fs::remove_all(work, ec);
  return 0;
}
