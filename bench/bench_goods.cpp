// Goods written and read back with the real programs against the simulated
// device over loopback TCP: goods per second, the exchanges per goods and
// the programs' own CPU time per goods, for each goods road measured; the
// walks over scale assignments and linked goods, and the label buffer.
// Each is measured with COUNT and twice COUNT goods, and the time ratio of
// the two sizes is given (a linear walk gives about 2).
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

// One way of writing and reading goods: the fixture profile that makes the simulated device speak
// it, the port entry for KONFIG.TXT, and the exchange codes whose share is printed beside the
// total. The two codes must match the keys that Exchanges builds from the transcript, since a code
// not found there prints as 0.
struct Road {
  const char* name;
  const char* profile;
  const char* association;
  bool stx;
  const char* writeCode;
  const char* readCode;
};

// Builds one input line for the number plu. The values that vary are derived from it, so no two
// goods share a name or code: plu 7 gives 5900007 and 107, the former padded to 0000005900007 when
// stx is false.
std::string GoodsLine(const Road& r, unsigned plu) {
  char name[64];
  // "GOODS " takes 6 characters and the left-aligned number is padded to 13, which makes the 19;
  // the padding keeps the length the same for every number.
  std::snprintf(name, sizeof name, "GOODS %-13u", plu);  // 19 characters, unique
  char line[256];
  // The stx road takes 16 tab-separated fields, one of them empty, and the other roads take 10.
  if (r.stx)
    std::snprintf(line, sizeof line, "$%u\tGoods %u\t1\t2\t3\t1\t0\t%u\t%u\t0\t0\t0\t0\t1\t\t0\r\n", plu, plu,
                  5900000 + plu, 100 + plu);
  else
    std::snprintf(line, sizeof line, "$%05u\t%s\t1\t2\t3\t1\t0\t%013u\t%u\t0\r\n", plu, name, 5900000 + plu,
                  100 + plu);
  return line;
}

// Wall seconds of each measured run by its figure name and size.
std::map<std::string, std::map<unsigned, double>> Times;

// Writes count goods to an empty device, then starts a second device from the state the first one
// left and reads the range back. The read figures therefore depend on the write having stored its
// goods; the printed status and line count show whether both runs did their work.
void Measure(const fs::path& bin, const fs::path& work, const Road& r, unsigned count) {
  fs::path dir = work / (std::string(r.name) + std::to_string(count));
  fs::create_directories(dir);
  // max_plu equals count, so the numbers 1 to count written below fill the device's range exactly
  // and the read has no empty tail to walk.
  std::string fixture = std::string("[profile]\n") + r.profile + "max_plu " + std::to_string(count) + "\n[goods]\n";
  Write(dir / "empty.fix", fixture);

  std::string input = "#1\r\n#\r\n#\r\n";
  for (unsigned plu = 1; plu <= count; ++plu) input += GoodsLine(r, plu);
  Write(dir / "WE.TXT", input);
  Write(dir / "ALL.TXT", "#1\r\n#\r\n#\r\n");

  // The port is known only once a device has started, so the configuration is rewritten for each
  // device, after StartDevice and before the program runs.
  auto konfig = [&](int port) {
    Write(dir / "KONFIG.TXT", std::string("$1\t") + r.association + "\t2\tbench\t127.0.0.1:1:127.0.0.1:" +
                                  std::to_string(port) + ":ABCDEFGH:2:1\r\n");
  };

  // Writing.
  Device d = StartDevice(bin, dir, dir / "empty.fix", {"--transcript", (dir / "transcript").string(), "--state-out", (dir / "state.fix").string()});
  konfig(d.port);
  Run w = RunProgram(bin, dir, {"WrGoods", "WE.TXT"});
  StopDevice(d);
  // Parsed before the second device starts, because that one is given the same transcript path.
  auto wx = Exchanges(dir / "transcript");
  // The saved state is copied under another name because the second device gets state.fix as its
  // own output path while it loads full.fix.
  fs::copy_file(dir / "state.fix", dir / "full.fix", fs::copy_options::overwrite_existing);

  // Reading the whole range back.
  d = StartDevice(bin, dir, dir / "full.fix", {"--transcript", (dir / "transcript").string(), "--state-out", (dir / "state.fix").string()});
  konfig(d.port);
  Run rd = RunProgram(bin, dir, {"RdAllGoods", "ALL.TXT", "WY.TXT"});
  StopDevice(d);
  auto rx = Exchanges(dir / "transcript");
  // Data lines start with '$', while the header lines start with '#' and are not counted. A
  // complete read gives count lines.
  long lines = 0;
  {
    std::istringstream out(Read(dir / "WY.TXT"));
    std::string l;
    while (std::getline(out, l))
      if (!l.empty() && l[0] == '$') ++lines;
  }

  const double n = count;
  // Keyed by figure name without the size, so that main can pair the two sizes of one figure.
  Times[std::string("goods_") + r.name + "_write"][count] = w.wallS;
  Times[std::string("goods_") + r.name + "_read"][count] = rd.wallS;
  std::printf("goods_%s_%u_write_status: %d code\n", r.name, count, w.status);
  std::printf("goods_%s_%u_write_rate: %.0f goods/s\n", r.name, count, n / w.wallS);
  // Both numbers are divided by the goods count: 10,000 goods written in 2,500 exchanges would
  // print 0.2500. Indexing the map adds a zero entry for an absent code, which leaves the total
  // unchanged.
  std::printf("goods_%s_%u_write_exchanges_per_goods: %.4f exchanges (%s %.4f)\n", r.name, count, Total(wx) / n,
              r.writeCode, wx[r.writeCode] / n);
  std::printf("goods_%s_%u_write_cpu_per_goods: %.1f us\n", r.name, count, w.cpuS * 1e6 / n);
  std::printf("goods_%s_%u_read_status: %d code\n", r.name, count, rd.status);
  std::printf("goods_%s_%u_read_lines: %ld lines\n", r.name, count, lines);
  std::printf("goods_%s_%u_read_rate: %.0f goods/s\n", r.name, count, n / rd.wallS);
  std::printf("goods_%s_%u_read_exchanges_per_goods: %.4f exchanges (%s %.4f)\n", r.name, count, Total(rx) / n,
              r.readCode, rx[r.readCode] / n);
  std::printf("goods_%s_%u_read_cpu_per_goods: %.1f us\n", r.name, count, rd.cpuS * 1e6 / n);
}

// One program against a fresh device of the fixture: its run, its
// exchanges by code and its data lines.
struct Measured {
  Run run;
  std::map<std::string, long> exchanges;
  long lines = 0;
};

// The fixture is written out again and a new device started on every call, so a program that
// deletes data does not affect the next measurement made with the same fixture text.
Measured RunAgainst(const fs::path& bin, const fs::path& dir, const std::string& fixture, bool stx,
                    const std::vector<std::string>& args) {
  Measured m;
  Write(dir / "dev.fix", fixture);
  Device d = StartDevice(bin, dir, dir / "dev.fix", {"--transcript", (dir / "transcript").string()});
  Write(dir / "KONFIG.TXT", std::string("$1\t") + (stx ? "COM1:9600:STX6:1" : "COM1:9600:MUX6:1") +
                                "\t2\tbench\t127.0.0.1:1:127.0.0.1:" + std::to_string(d.port) + ":ABCDEFGH:2:1\r\n");
  Write(dir / "WE.TXT", "#1\r\n#\r\n#\r\n");
  // The directory is shared by several runs, and a program called without an output file would
  // otherwise be credited with the lines of the run before it.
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

// Prints the figures of one run and records its wall time for the ratio in main. Exchanges are
// divided by per, while rate and CPU time are divided by count; the callers here pass the same
// number for both.
void Print(const std::string& name, unsigned count, const Measured& m, double per, const char* code) {
  Times[name][count] = m.run.wallS;
  const double n = count;
  std::printf("%s_%u_status: %d code\n", name.c_str(), count, m.run.status);
  std::printf("%s_%u_lines: %ld lines\n", name.c_str(), count, m.lines);
  std::printf("%s_%u_exchanges_per_goods: %.4f exchanges (%s %.4f)\n", name.c_str(), count, Total(m.exchanges) / per,
              code, m.exchanges.count(code) ? m.exchanges.at(code) / per : 0.0);
  std::printf("%s_%u_rate: %.0f goods/s\n", name.c_str(), count, n / m.run.wallS);
  std::printf("%s_%u_cpu_per_goods: %.1f us\n", name.c_str(), count, m.run.cpuS * 1e6 / n);
}

// Scale assignments and linked goods: `count` goods on every second number
// (1, 3, 5, ...), each linked to the next number; under TervoESC the link
// table holds its 256 pairs.
void MeasureAssignments(const fs::path& bin, const fs::path& work, bool stx, unsigned count) {
  const std::string proto = stx ? "stx" : "esc";
  fs::path dir = work / ("assign_" + proto + std::to_string(count));
  fs::create_directories(dir);
  // The last odd number in use: 10,000 goods occupy 1 to 19,999, so about half of the range is
  // empty and a walk over it has gaps to cross.
  const unsigned highest = 2 * count - 1;
  std::string f = std::string("[profile]\nprotocols ") + proto + "\ntype " + (stx ? "150" : "116") +
                  "\nversion 2\nletter A\nunique ABC12345678\nnumber 01\nblocks yes\nstx_kind ECR\nmax_plu " +
                  std::to_string(highest) + "\n[goods]\n";
  for (unsigned k = 0; k < count; ++k) {
    const unsigned plu = 2 * k + 1;
    f += std::to_string(plu) + " n=G" + std::to_string(plu) + " s=3 N=3 P=" + std::to_string(plu + 1) + "\n";
  }
  f += "[links]\n";
  // The pairs are 1-2, 3-4 and so on up to 511-512, and their number does not grow with count.
  for (unsigned k = 0; k < 256; ++k) f += std::to_string(2 * k + 1) + " " + std::to_string(2 * k + 2) + "\n";
  const double n = count;
  const char* read = stx ? "stx ADR" : "esc 87";
  Measured m = RunAgainst(bin, dir, f, stx, {"RdAllScaleLinks", "WE.TXT", "WY.TXT"});
  Print("scales_" + proto + "_read_all", count, m, n, read);
  // A second view of the same exchanges, divided by the length of the number range instead of the
  // goods: 10,000 exchanges for 10,000 goods give 1.0000 per goods but 0.5000 per range number.
  if (!stx) std::printf("scales_esc_read_all_%u_exchanges_per_range_number: %.4f exchanges\n", count,
                        m.exchanges[read] / static_cast<double>(highest));
  m = RunAgainst(bin, dir, f, stx, {"DelAllScaleLinks", "WE.TXT"});
  Print("scales_" + proto + "_delete_all", count, m, n, stx ? "stx ADW" : "esc 88");
  m = RunAgainst(bin, dir, f, stx, {"RdLinkedGoods", "WE.TXT", "WY.TXT"});
  Print("links_" + proto + "_read", count, m, n, stx ? "stx ADR" : "esc E7");
}

// The label buffer of `count` records: an exchange per page of five.
void MeasureLabels(const fs::path& bin, const fs::path& work, unsigned count) {
  fs::path dir = work / ("labels" + std::to_string(count));
  fs::create_directories(dir);
  std::string f =
      "[profile]\nprotocols esc\ntype 116\nversion 2\nletter A\nunique ABC12345678\nnumber 01\nblocks yes\n"
      "[labels]\n";
  for (unsigned k = 1; k <= count; ++k) f += std::to_string(k) + " 1500 3 " + std::to_string(k) + " 1\n";
  // The profile speaks esc, so stx is false and the MUX6 port entry is used.
  Measured m = RunAgainst(bin, dir, f, false, {"RdLabelBuffer", "WE.TXT", "WY.TXT"});
  Times["labels_read"][count] = m.run.wallS;
  const double n = count;
  std::printf("labels_read_%u_status: %d code\n", count, m.run.status);
  std::printf("labels_read_%u_lines: %ld lines\n", count, m.lines);
  // With five records a page, the esc 48 share should come near 0.2 per record; the esc 47
  // exchanges are included only in the first number.
  std::printf("labels_read_%u_exchanges_per_record: %.4f exchanges (esc 48 %.4f)\n", count,
              (m.exchanges["esc 47"] + m.exchanges["esc 48"]) / n, m.exchanges["esc 48"] / n);
  std::printf("labels_read_%u_rate: %.0f records/s\n", count, n / m.run.wallS);
  std::printf("labels_read_%u_cpu_per_record: %.1f us\n", count, m.run.cpuS * 1e6 / n);
}

}  // namespace

// Runs every measurement at both sizes before printing the ratios, since each ratio needs the two
// wall times collected in Times.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: tervo_bench_goods BIN_DIR [COUNT]\n", stderr);
    return 2;
  }
  const fs::path bin = argv[1];
  const unsigned count = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 10000;
  // A writable array, because mkdtemp replaces the X characters in place.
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
  // With the default this measures 10,000 and then 20,000; the size is part of each working
  // directory's name, so the runs keep separate files.
  for (unsigned size : {count, 2 * count}) {
    for (const auto& r : roads) Measure(bin, work, r, size);
    for (bool stx : {false, true}) MeasureAssignments(bin, work, stx, size);
    MeasureLabels(bin, work, size);
  }
  for (const auto& [name, bySize] : Times) {
    auto a = bySize.find(count), b = bySize.find(2 * count);
    // A figure lacking one of the sizes, or with no positive time to divide by, gets no ratio
    // line.
    if (a == bySize.end() || b == bySize.end() || a->second <= 0) continue;
    std::printf("%s_time_ratio_%u_to_%u: %.2f ratio\n", name.c_str(), 2 * count, count, b->second / a->second);
  }
  // The error_code overload does not throw, so a failed clean-up cannot spoil a finished run.
  std::error_code e;
  fs::remove_all(work, e);
  return 0;
}
