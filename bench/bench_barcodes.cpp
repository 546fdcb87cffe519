// Additional barcodes read and written with the real programs against the
// simulated device over loopback TCP: the exchanges per page of the list
// read (one, and one 77h a record more only on the device whose records
// carry wrong PLUs), the programs' own CPU time per barcode, and the time
// at twice the count against the count (a linear walk gives about 2); the
// writer's exchanges and CPU time per line.
//   tervo_bench_barcodes BIN_DIR [COUNT [WRITES]]
// Prints one line per figure: "name: value unit".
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

struct Kind {
  const char* name;
  const char* profile;  // protocol, type, version and letter
  bool stx;
  unsigned perPage;     // records of a page
  const char* pageCode;
  const char* writeCode;
};
constexpr Kind Kinds[] = {
    {"esc_gen2", "protocols esc\ntype 116\nversion 2\nletter A\n", false, 8, "esc 8A", "esc 8B"},
    {"esc_older", "protocols esc\ntype 99\nversion 2\nletter A\n", false, 9, "esc EA", "esc EB"},
    {"esc_type122_v1A", "protocols esc\ntype 122\nversion 1\nletter A\n", false, 8, "esc 8A", "esc 8B"},
    {"stx", "protocols stx\ntype 150\nversion 2\nletter A\nabr_page 10\n", true, 10, "stx ABR", "stx ABW"},
};

std::string Fixture(const Kind& k, unsigned count) {
  std::string f = std::string("[profile]\n") + k.profile +
                  "unique ABC12345678\nnumber 01\nblocks yes\nstx_kind ECR\nmax_plu 60000\n[goods]\n[barcodes]\n";
  for (unsigned i = 0; i < count; ++i)
    f += std::to_string(1 + i % 50000) + " " + std::to_string(5900000000000ull + i) + "\n";
  return f;
}

struct Measured {
  Run run;
  std::map<std::string, long> exchanges;
  long lines = 0;
};

Measured RunAgainst(const fs::path& bin, const fs::path& dir, const std::string& fixture, bool stx,
                    const std::string& input, const std::vector<std::string>& args) {
  Measured m;
  Write(dir / "dev.fix", fixture);
  Device d = StartDevice(bin, dir, dir / "dev.fix", {"--transcript", (dir / "transcript").string()});
  Write(dir / "KONFIG.TXT", std::string("$1\t") + (stx ? "COM1:9600:STX6:1" : "COM1:9600:MUX6:1") +
                                "\t2\tbench\t127.0.0.1:1:127.0.0.1:" + std::to_string(d.port) + ":ABCDEFGH:2:1\r\n");
  Write(dir / "WE.TXT", input);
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

double MeasureRead(const fs::path& bin, const fs::path& work, const Kind& k, unsigned count) {
  fs::path dir = work / ("read_" + std::string(k.name) + std::to_string(count));
  fs::create_directories(dir);
  Measured m = RunAgainst(bin, dir, Fixture(k, count), k.stx, "#1\r\n#\r\n#\r\n", {"RdExtraBarcodes", "WE.TXT", "WY.TXT"});
  const double n = count;
  // The list's pages, the end record's page (TervoSTX: the empty page) included.
  const double pages = k.stx ? (count + k.perPage - 1) / k.perPage + 1 : count / k.perPage + 1;
  const std::string p = "barcodes_read_" + std::string(k.name) + "_" + std::to_string(count);
  std::printf("%s_status: %d code\n", p.c_str(), m.run.status);
  std::printf("%s_lines: %ld lines\n", p.c_str(), m.lines);
  std::printf("%s_page_exchanges_per_page: %.4f exchanges\n", p.c_str(), m.exchanges[k.pageCode] / pages);
  std::printf("%s_exchanges_per_page: %.4f exchanges (esc 77 per record %.4f)\n", p.c_str(), Total(m.exchanges) / pages,
              m.exchanges["esc 77"] / n);
  std::printf("%s_cpu_per_barcode: %.2f us\n", p.c_str(), m.run.cpuS * 1e6 / n);
  std::printf("%s_wall: %.3f s\n", p.c_str(), m.run.wallS);
  return m.run.wallS;
}

void MeasureWrite(const fs::path& bin, const fs::path& work, const Kind& k, unsigned count) {
  fs::path dir = work / ("write_" + std::string(k.name));
  fs::create_directories(dir);
  std::string input = "#1\r\n#\r\n#\r\n";
  for (unsigned i = 0; i < count; ++i)
    input += "$" + std::to_string(1 + i % 50000) + "\t" + std::to_string(5900000000000ull + i) + "\r\n";
  Measured m = RunAgainst(bin, dir, Fixture(k, 0), k.stx, input, {"WrExtraBarcodes", "WE.TXT"});
  const double n = count;
  const std::string p = "barcodes_write_" + std::string(k.name) + "_" + std::to_string(count);
  std::printf("%s_status: %d code\n", p.c_str(), m.run.status);
  std::printf("%s_exchanges_per_line: %.4f exchanges (%s %.4f)\n", p.c_str(), Total(m.exchanges) / n, k.writeCode,
              m.exchanges[k.writeCode] / n);
  std::printf("%s_cpu_per_line: %.2f us\n", p.c_str(), m.run.cpuS * 1e6 / n);
  std::printf("%s_rate: %.0f lines/s\n", p.c_str(), n / m.run.wallS);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s BIN_DIR [COUNT [WRITES]]\n", argv[0]);
    return 2;
  }
  const fs::path bin = argv[1];
  const unsigned count = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 20000;
  const unsigned writes = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 10000;
  const fs::path work = fs::temp_directory_path() / ("tervo_bench_barcodes_" + std::to_string(getpid()));
  fs::create_directories(work);
  for (const Kind& k : Kinds) {
    const double t1 = MeasureRead(bin, work, k, count);
    const double t2 = MeasureRead(bin, work, k, 2 * count);
    std::printf("barcodes_read_%s_time_%u_vs_%u: %.2f ratio\n", k.name, 2 * count, count, t2 / (t1 > 0 ? t1 : 1e-3));
  }
  for (const Kind& k : Kinds)
    if (k.name != std::string("esc_type122_v1A")) MeasureWrite(bin, work, k, writes);
  fs::remove_all(work);
  return 0;
}
