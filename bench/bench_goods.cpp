// Goods written and read back with the real programs against the simulated
// device over loopback TCP: goods per second, the exchanges per goods and
// the programs' own CPU time per goods, for each goods road measured.
//   tervo_bench_goods BIN_DIR [COUNT]
// Prints one line per figure: "name: value unit".
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_sim.h"

namespace fs = std::filesystem;

namespace {

using namespace tervo_bench;

struct Road {
  const char* name;
  const char* profile;
  const char* association;
  bool stx;
  const char* writeCode;
  const char* readCode;
};

std::string GoodsLine(const Road& r, unsigned plu) {
  char name[64];
  std::snprintf(name, sizeof name, "GOODS %-13u", plu);  // 19 characters, unique
  char line[256];
  if (r.stx)
    std::snprintf(line, sizeof line, "$%u\tGoods %u\t1\t2\t3\t1\t0\t%u\t%u\t0\t0\t0\t0\t1\t\t0\r\n", plu, plu,
                  5900000 + plu, 100 + plu);
  else
    std::snprintf(line, sizeof line, "$%05u\t%s\t1\t2\t3\t1\t0\t%013u\t%u\t0\r\n", plu, name, 5900000 + plu,
                  100 + plu);
  return line;
}

void Measure(const fs::path& bin, const fs::path& work, const Road& r, unsigned count) {
  fs::path dir = work / r.name;
  fs::create_directories(dir);
  std::string fixture = std::string("[profile]\n") + r.profile + "max_plu " + std::to_string(count) + "\n[goods]\n";
  Write(dir / "empty.fix", fixture);

  std::string input = "#1\r\n#\r\n#\r\n";
  for (unsigned plu = 1; plu <= count; ++plu) input += GoodsLine(r, plu);
  Write(dir / "WE.TXT", input);
  Write(dir / "ALL.TXT", "#1\r\n#\r\n#\r\n");

  auto konfig = [&](int port) {
    Write(dir / "KONFIG.TXT", std::string("$1\t") + r.association + "\t2\tbench\t127.0.0.1:1:127.0.0.1:" +
                                  std::to_string(port) + ":ABCDEFGH:2:1\r\n");
  };

  // Writing.
  Device d = StartDevice(bin, dir, dir / "empty.fix", {"--transcript", (dir / "transcript").string(), "--state-out", (dir / "state.fix").string()});
  konfig(d.port);
  Run w = RunProgram(bin, dir, {"WrGoods", "WE.TXT"});
  StopDevice(d);
  auto wx = Exchanges(dir / "transcript");
  fs::copy_file(dir / "state.fix", dir / "full.fix", fs::copy_options::overwrite_existing);

  // Reading the whole range back.
  d = StartDevice(bin, dir, dir / "full.fix", {"--transcript", (dir / "transcript").string(), "--state-out", (dir / "state.fix").string()});
  konfig(d.port);
  Run rd = RunProgram(bin, dir, {"RdAllGoods", "ALL.TXT", "WY.TXT"});
  StopDevice(d);
  auto rx = Exchanges(dir / "transcript");
  long lines = 0;
  {
    std::istringstream out(Read(dir / "WY.TXT"));
    std::string l;
    while (std::getline(out, l))
      if (!l.empty() && l[0] == '$') ++lines;
  }

  const double n = count;
  std::printf("goods_%s_write_status: %d code\n", r.name, w.status);
  std::printf("goods_%s_write_rate: %.0f goods/s\n", r.name, n / w.wallS);
  std::printf("goods_%s_write_exchanges_per_goods: %.4f exchanges (%s %.4f)\n", r.name, Total(wx) / n, r.writeCode,
              wx[r.writeCode] / n);
  std::printf("goods_%s_write_cpu_per_goods: %.1f us\n", r.name, w.cpuS * 1e6 / n);
  std::printf("goods_%s_read_status: %d code\n", r.name, rd.status);
  std::printf("goods_%s_read_lines: %ld lines\n", r.name, lines);
  std::printf("goods_%s_read_rate: %.0f goods/s\n", r.name, n / rd.wallS);
  std::printf("goods_%s_read_exchanges_per_goods: %.4f exchanges (%s %.4f)\n", r.name, Total(rx) / n, r.readCode,
              rx[r.readCode] / n);
  std::printf("goods_%s_read_cpu_per_goods: %.1f us\n", r.name, rd.cpuS * 1e6 / n);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: tervo_bench_goods BIN_DIR [COUNT]\n", stderr);
    return 2;
  }
  const fs::path bin = argv[1];
  const unsigned count = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 10000;
  char tmpl[] = "/tmp/tervo-bench-goods-XXXXXX";
  const fs::path work = mkdtemp(tmpl);
  static const Road roads[] = {
      {"wib", "protocols esc\ntype 116\nversion 2\nletter A\nshortname Wib\nunique ABC12345678\nnumber 01\nblocks yes\n",
       "COM1:9600:MUX6:1", false, "esc BE", "esc BD"},
      {"gen2", "protocols esc\ntype 103\nversion 5\nletter B\nunique BDE98765432\nnumber 01\nblocks nak\n",
       "COM1:9600:MUX6:1", false, "esc 9E", "esc AC"},
      {"stx", "protocols stx\ntype 150\nversion 1\nletter A\nshortname Tervo Max\nunique NEW00000150\nnumber 01\n"
              "stx_kind ECR\nprice_precision 2\n",
       "COM1:9600:STX6:1", true, "stx ADW", "stx ADR"},
  };
  for (const auto& r : roads) Measure(bin, work, r, count);
  std::error_code e;
  fs::remove_all(work, e);
  return 0;
}
