// Goods-group figures, the real programs against the simulated register over
// loopback TCP, in both protocols, on 100 and 200 groups:
//  - RdGroups, DelAllGroups, WrGroups, RdGroupDiscounts: the exchanges per
//    group (the walks' end refusal and WrGroups' probe included), the CPU
//    time per group beyond the start of a run (a run of no group), the wall
//    time of 200 groups, and the program's time of 200 groups against 100
//    (its CPU time beyond the start; near 2 is linear).  Each figure is of
//    the run of median CPU time among seven.
//   tervo_bench_discounts BIN_DIR
// Prints one line per figure: "name: value unit".
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_sim.h"

namespace fs = std::filesystem;

namespace {

using namespace tervo_bench;

struct Protocol {
  const char* name;
  const char* profile;
  const char* association;
};
constexpr Protocol kEsc{"esc", "protocols esc\ntype 116\n", "COM1:9600:MUX6:1"};
constexpr Protocol kStx{"stx", "protocols stx\ntype 150\nstx_kind ECR\nprice_precision 2\ngroup_percents yes\n",
                        "COM1:9600:STX6:1"};

struct Program {
  const char* name;
  bool output;
  bool input;  // reads group lines
};
constexpr Program kPrograms[] = {
    {"RdGroups", true, false}, {"DelAllGroups", false, false}, {"WrGroups", false, true}, {"RdGroupDiscounts", true, false}};

std::string Fixture(const Protocol& p, unsigned groups) {
  std::string t = std::string("[profile]\n") + p.profile +
                  "version 2\nletter A\nshortname Kasa\nunique ABC00000116\nnumber 01\nblocks yes\ngroup_max " +
                  std::to_string(groups) + "\n[groups]\n";
  for (unsigned n = 1; n <= groups; ++n) t += std::to_string(n) + " n=GRUPA\\s" + std::to_string(n) + " c=5.0 d=1.5 t=0 u=1\n";
  return t;
}

std::string Input(unsigned groups, bool lines) {
  std::string t = "#1\r\n#\r\n#\r\n";
  if (!lines) return t;
  for (unsigned n = 1; n <= groups; ++n) {
    std::string name = "GRUPA " + std::to_string(n);
    name.resize(19, ' ');
    t += "$" + std::to_string(n) + "\t" + name + "\t5\t1.5\t0\t1\r\n";
  }
  return t;
}

struct Measured {
  Run run;
  long exchanges = 0;
};

Measured Measure(const fs::path& bin, const fs::path& dir, const Protocol& p, const Program& g, unsigned groups) {
  fs::create_directories(dir);
  Write(dir / "device.fix", Fixture(p, groups));
  Write(dir / "WE.TXT", Input(groups, g.input));
  const fs::path transcript = dir / "transcript";
  Device d = StartDevice(bin, dir, dir / "device.fix", {"--transcript", transcript.string()});
  Write(dir / "KONFIG.TXT", std::string("$1\t") + p.association + "\t2\tbench\t127.0.0.1:1:127.0.0.1:" +
                                std::to_string(d.port) + ":ABCDEFGH:2:1\r\n");
  std::vector<std::string> args = {g.name, "WE.TXT"};
  if (g.output) args.push_back("WY.TXT");
  Measured m;
  m.run = RunProgram(bin, dir, args);
  StopDevice(d);
  // The exchanges of the groups: everything after identification, which
  // the start of a run of no group also makes.
  for (const auto& [k, v] : Exchanges(transcript))
    if (k == "esc C7" || k == "esc C6" || k == "esc 89" || k == "stx YDR" || k == "stx YDW") m.exchanges += v;
  return m;
}

// Seven runs, on a machine that may be busy: the one of median CPU time.
Measured Median(const fs::path& bin, const fs::path& dir, const Protocol& p, const Program& g, unsigned groups) {
  std::vector<Measured> runs;
  for (int i = 0; i < 7; ++i) runs.push_back(Measure(bin, dir, p, g, groups));
  std::sort(runs.begin(), runs.end(), [](const Measured& a, const Measured& b) { return a.run.cpuS < b.run.cpuS; });
  return runs[runs.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: tervo_bench_discounts BIN_DIR\n", stderr);
    return 2;
  }
  const fs::path bin = fs::absolute(argv[1]);
  char tmpl[] = "/tmp/tervo-bench-discounts-XXXXXX";
  const fs::path work = mkdtemp(tmpl);
  for (const Protocol* p : {&kEsc, &kStx})
    for (const Program& g : kPrograms) {
      const std::string key = std::string("groups_") + p->name + "_" + g.name;
      const fs::path dir = work / key;
      Measured none = Median(bin, dir, *p, g, 0);
      Measured small = Median(bin, dir, *p, g, 100);
      Measured big = Median(bin, dir, *p, g, 200);
      // The program's own time (its CPU, which a busy machine disturbs
      // less than the wall clock) beyond the start of a run.
      const double cpu100 = small.run.cpuS - none.run.cpuS, cpu200 = big.run.cpuS - none.run.cpuS;
      std::printf("%s_status: %d code\n", key.c_str(), big.run.status);
      std::printf("%s_exchanges_per_group_100: %.3f exchanges\n", key.c_str(), static_cast<double>(small.exchanges) / 100.0);
      std::printf("%s_exchanges_per_group_200: %.3f exchanges\n", key.c_str(), static_cast<double>(big.exchanges) / 200.0);
      std::printf("%s_cpu_per_group_200: %.1f us\n", key.c_str(), cpu200 * 1e6 / 200.0);
      std::printf("%s_wall_200: %.1f ms\n", key.c_str(), big.run.wallS * 1e3);
      std::printf("%s_time_200_vs_100: %.2f ratio\n", key.c_str(), cpu100 > 0 ? cpu200 / cpu100 : 0.0);
    }
  fs::remove_all(work);
  return 0;
}
