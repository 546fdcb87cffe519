// Configuration-bit and item-lock figures, the real programs against the
// simulated register over loopback TCP:
//  - RdAllConfBits and WrAllConfBits over TervoESC at 128 and 256 groups:
//    group reads and writes per group, CPU per line, the 256/128 ratio;
//  - WrItemLocks of 10,000 lines: exchanges per line (TervoESC; TervoSTX
//    with known items and with unknown ones), CPU per line.
//   tervo_bench_confbits BIN_DIR
// Prints one line per figure: "name: value unit".
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_sim.h"

namespace fs = std::filesystem;

namespace {

using namespace tervo_bench;

// The text ends inside the [profile] section, so Groups can add its conf_groups key before it
// opens a section of its own.
std::string Profile(bool stx) {
  return std::string("[profile]\nprotocols ") + (stx ? "stx" : "esc") +
         "\ntype " + (stx ? "150" : "116") +
         "\nversion 2\nletter A\nshortname Kasa\nunique ABC00000116\nnumber 01\nblocks yes\nstx_kind ECR\n"
         "price_precision 2\nmax_plu 60000\n";
}

struct Measured {
  Run run;
  fs::path transcript;
};

// Each call from AllBits and Locks has its own directory under a fresh work directory, so a
// transcript holds the exchanges of a single run.
Measured Measure(const fs::path& bin, const fs::path& dir, const std::string& fixture, bool stx,
                 const std::vector<std::string>& args) {
  fs::create_directories(dir);
  Write(dir / "device.fix", fixture);
  Measured m;
  m.transcript = dir / "transcript";
  Device d = StartDevice(bin, dir, dir / "device.fix", {"--transcript", m.transcript.string()});
  Write(dir / "KONFIG.TXT", std::string("$1\tCOM1:9600:") + (stx ? "STX6" : "MUX6") + ":1\t2\tbench\t127.0.0.1:1:127.0.0.1:" +
                                std::to_string(d.port) + ":ABCDEFGH:2:1\r\n");
  m.run = RunProgram(bin, dir, args);
  StopDevice(d);
  return m;
}

// An empty list gives just the three header lines, which is the input of the reading program.
std::string Input(const std::vector<std::string>& lines) {
  std::string t = "#1\r\n#\r\n#\r\n";
  for (const auto& l : lines) t += "$" + l + "\r\n";
  return t;
}

// Each line holds the group number and three bytes, all in hex. Group 255 gives "FF FF 00 F9", as
// 255 * 7 = 1785 and its low byte is F9. Groups run from 0 to n - 1, so 256 is the largest n whose
// numbers still fit in two digits.
std::string Groups(int n) {
  std::string t = "conf_groups " + std::to_string(n) + "\n[confbytes]\n";
  for (int g = 0; g < n; ++g) {
    char l[32];
    std::snprintf(l, sizeof l, "%02X %02X 00 %02X\n", g, g & 0xFF, (g * 7) & 0xFF);
    t += l;
  }
  return t;
}

// Items are numbered from 1, like the lines Locks writes, so Goods(10000) covers every line and
// Goods(0) covers none.
std::string Goods(int n) {
  std::string t = "[goods]\n";
  for (int k = 1; k <= n; ++k) t += std::to_string(k) + " n=G" + std::to_string(k) + "\n";
  return t;
}

// Reads all bits of n groups and writes the file back; returns the CPU
// time per line of both runs together.
double AllBits(const fs::path& bin, const fs::path& work, int n) {
  const fs::path dir = work / ("groups" + std::to_string(n));
  fs::create_directories(dir);
  Write(dir / "WE.TXT", Input({}));
  const std::string fixture = Profile(false) + Groups(n);
  Measured rd = Measure(bin, dir / "rd", fixture, false, {"RdAllConfBits", (dir / "WE.TXT").string(), "WY.TXT"});
  auto x = Exchanges(rd.transcript);
  // Three bytes of eight bits make 24 lines a group: 3072 lines for 128 groups and 6144 for 256.
  const double lines = 24.0 * n;
  std::printf("confbits_read_%d_groups_status: %d code\n", n, rd.run.status);
  std::printf("confbits_read_%d_groups_reads_per_group: %.2f exchanges\n", n, static_cast<double>(x["esc DF"]) / n);
  std::printf("confbits_read_%d_groups_cpu_per_line: %.2f us\n", n, rd.run.cpuS * 1e6 / lines);
  const fs::path out = dir / "rd" / "WY.TXT";
  // copy_file does not create the target's directory, so it must exist before the copy.
  fs::create_directories(dir / "wr");
  // The output of the read run becomes the input of the write run, so the read must come first. If
  // it left no WY.TXT, the copy throws and the benchmark ends here.
  fs::copy_file(out, dir / "wr" / "WE.TXT", fs::copy_options::overwrite_existing);
  // A new device starts from the same fixture, so the lines written back were read from a register
  // with identical contents.
  Measured wr = Measure(bin, dir / "wr", fixture, false, {"WrAllConfBits", "WE.TXT"});
  auto y = Exchanges(wr.transcript);
  std::printf("confbits_write_%d_groups_status: %d code\n", n, wr.run.status);
  // Group reads are counted in the write run too, to show how many reads go with the writes.
  std::printf("confbits_write_%d_groups_reads_per_group: %.2f exchanges\n", n, static_cast<double>(y["esc DF"]) / n);
  std::printf("confbits_write_%d_groups_writes_per_group: %.2f exchanges\n", n, static_cast<double>(y["esc DE"]) / n);
  std::printf("confbits_write_%d_groups_cpu_per_line: %.2f us\n", n, wr.run.cpuS * 1e6 / lines);
  // The sum is in CPU seconds and is not divided by the lines, so main's ratio of 256 to 128
  // groups comes near 2 when the cost grows linearly.
  return rd.run.cpuS + wr.run.cpuS;
}

void Locks(const fs::path& bin, const fs::path& work, const char* name, bool stx, int known) {
  constexpr int kLines = 10000;
  const fs::path dir = work / name;
  fs::create_directories(dir);
  std::vector<std::string> lines;
  // The lock value alternates with the item number: item 1 gets 1, item 2 gets 0.
  for (int k = 1; k <= kLines; ++k) lines.push_back(std::to_string(k) + "\t" + std::to_string(k % 2));
  Write(dir / "WE.TXT", Input(lines));
  Measured m = Measure(bin, dir, Profile(stx) + Goods(known), stx, {"WrItemLocks", "WE.TXT"});
  auto x = Exchanges(m.transcript);
  std::printf("itemlocks_%s_10000_status: %d code\n", name, m.run.status);
  // All exchanges count here, those at the start of the run included. Spread over 10,000 lines
  // they hardly show: five extra exchanges add 0.0005, below the two decimals printed.
  std::printf("itemlocks_%s_10000_exchanges_per_line: %.2f exchanges\n", name, static_cast<double>(Total(x)) / kLines);
  std::printf("itemlocks_%s_10000_cpu_per_line: %.2f us\n", name, m.run.cpuS * 1e6 / kLines);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: tervo_bench_confbits BIN_DIR\n", stderr);
    return 2;
  }
  const fs::path bin = fs::absolute(argv[1]);
  char tmpl[] = "/tmp/tervo-bench-confbits-XXXXXX";
  const fs::path work = mkdtemp(tmpl);
  const double c128 = AllBits(bin, work, 128);
  const double c256 = AllBits(bin, work, 256);
  // A zero CPU time for 128 groups prints 0.00 instead of dividing by zero.
  std::printf("confbits_cpu_256_vs_128: %.2f ratio\n", c128 > 0 ? c256 / c128 : 0.0);
  Locks(bin, work, "esc", false, 10000);
  Locks(bin, work, "stx_known", true, 10000);
  // With no goods in the fixture, all 10,000 lines name items the register does not have; the run
  // before differs only in having them.
  Locks(bin, work, "stx_unknown", true, 0);
  fs::remove_all(work);
  return 0;
}
