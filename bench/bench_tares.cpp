// The footer walks and the automatic-discount walk of the real programs
// against the simulated device over loopback TCP: exchanges per item, CPU
// per item, and for the goods-footer links the time at COUNT against half
// of it (a linear walk gives about 2).
//   tervo_bench_tares BIN_DIR [COUNT]
// Prints one line per figure: "name: value unit".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_sim.h"

namespace fs = std::filesystem;

namespace {

using namespace tervo_bench;

const char* const Profile =
    "[profile]\nprotocols esc\nversion 2\nletter A\nunique ABC12345678\nnumber 01\nblocks yes\n";

struct Measured {
  Run run;
  std::map<std::string, long> exchanges;
  long lines = 0;
};

Measured RunAgainst(const fs::path& bin, const fs::path& dir, const std::string& fixture,
                    const std::vector<std::string>& args) {
  Measured m;
  fs::create_directories(dir);
  Write(dir / "dev.fix", fixture);
  Device d = StartDevice(bin, dir, dir / "dev.fix", {"--transcript", (dir / "transcript").string()});
  Write(dir / "KONFIG.TXT", "$1\tCOM1:9600:MUX6:1\t2\tbench\t127.0.0.1:1:127.0.0.1:" + std::to_string(d.port) +
                                ":ABCDEFGH:2:1\r\n");
  Write(dir / "WE.TXT", "#1\r\n#\r\n#\r\n");
  fs::remove(dir / "WY.TXT");
  m.run = RunProgram(bin, dir, args);
  StopDevice(d);
  m.exchanges = Exchanges(dir / "transcript");
  std::istringstream out(Read(dir / "WY.TXT"));
  std::string l;
  while (std::getline(out, l))
    if (!l.empty() && l[0] == '$') ++m.lines;
  return m;
}

long Count(const Measured& m, const char* code) { return m.exchanges.count(code) ? m.exchanges.at(code) : 0; }

void Print(const std::string& name, const Measured& m, double per, const char* code, const char* unit) {
  std::printf("%s_status: %d code\n", name.c_str(), m.run.status);
  std::printf("%s_lines: %ld lines\n", name.c_str(), m.lines);
  std::printf("%s_exchanges_per_%s: %.4f exchanges (%s %.4f)\n", name.c_str(), unit, Total(m.exchanges) / per, code,
              Count(m, code) / per);
  std::printf("%s_cpu_per_%s: %.2f us\n", name.c_str(), unit, m.run.cpuS * 1e6 / per);
  std::printf("%s_time: %.3f s\n", name.c_str(), m.run.wallS);
}

// A printer whose link table ends after `count` goods, every one linked.
std::string Printer(unsigned count) {
  std::string f = std::string(Profile) + "type 37\nfooter_count 256\nfooter_plu_max " + std::to_string(count) +
                  "\n[footer_links]\n";
  for (unsigned plu = 1; plu <= count; ++plu) f += std::to_string(plu) + " " + std::to_string(plu % 255 + 1) + "\n";
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tervo_bench_tares BIN_DIR [COUNT]\n");
    return 2;
  }
  const fs::path bin = fs::absolute(argv[1]);
  const unsigned count = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 65535;
  const fs::path work = fs::temp_directory_path() / ("tervo_bench_tares." + std::to_string(getpid()));

  // Goods-footer links: the whole table, and half of it.
  std::map<std::string, double> times[2];
  int k = 0;
  for (unsigned n : {count / 2 + 1, count}) {
    const std::string size = std::to_string(n);
    for (const char* program : {"RdAllFooterLinks", "DelAllFooterLinks"}) {
      const bool rd = std::string(program) == "RdAllFooterLinks";
      std::vector<std::string> args = {program, "WE.TXT"};
      if (rd) args.push_back("WY.TXT");
      Measured m = RunAgainst(bin, work / (std::string(program) + size), Printer(n), args);
      // The walk ends at PLU n, or with the refusal of n + 1 below 65535.
      const std::string name = std::string(rd ? "footer_links_read_all_" : "footer_links_delete_all_") + size;
      Print(name, m, n, rd ? "esc 1F" : "esc 1E", "plu");
      times[k][program] = m.run.wallS;
    }
    ++k;
  }
  for (const char* program : {"RdAllFooterLinks", "DelAllFooterLinks"}) {
    const bool rd = std::string(program) == "RdAllFooterLinks";
    const double a = times[0][program], b = times[1][program];
    std::printf("%s_time_%u_vs_%u: %.2f ratio\n", rd ? "footer_links_read_all" : "footer_links_delete_all", count,
                count / 2 + 1, a > 0 ? b / a : 0.0);
  }

  // Footers: 256 footers, every one holding a line.
  {
    std::string f = std::string(Profile) + "type 37\nfooter_count 256\n[footers]\n";
    for (unsigned n = 0; n < 256; ++n) f += std::to_string(4 * n) + " 0 Footer " + std::to_string(n) + "\n";
    Measured m = RunAgainst(bin, work / "footers_read", f, {"RdAllFooters", "WE.TXT", "WY.TXT"});
    Print("footers_read_all_256", m, 256, "esc 2B", "footer");
    m = RunAgainst(bin, work / "footers_delete", f, {"DelAllFooters", "WE.TXT"});
    Print("footers_delete_all_256", m, 256, "esc 2A", "footer");
  }

  // Automatic discounts: 200 slots, every one used; slot 201 ends the table.
  {
    std::string f = std::string(Profile) + "type 116\npromo_slots 200\n[promos]\n";
    for (unsigned n = 1; n <= 200; ++n) {
      f += std::to_string(n) + " 01";
      for (int b = 2; b <= 56; ++b) f += " 41";
      f += "\n";
    }
    Measured m = RunAgainst(bin, work / "promos", f, {"RdPromos", "WE.TXT", "WY.TXT"});
    Print("promos_read_200", m, 200, "esc D4", "slot");
    // The identification's and the end's (the two queries of the refusal).
    std::printf("promos_read_200_other_exchanges: %ld exchanges (esc 1D %ld)\n", Total(m.exchanges) - Count(m, "esc D4"),
                Count(m, "esc 1D"));
  }

  fs::remove_all(work);
  return 0;
}
