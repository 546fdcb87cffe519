// The sales-position buffer read by the receipt-line programs from the
// simulated register over loopback TCP: items per second, exchanges per
// item and the share of the run spent in the program's own file work
// (measured by the preloaded file clock), for each reading road.
//   tervo_bench_itemlines BIN_DIR FILECLOCK_LIBRARY [COUNT]
// Prints one line per figure: "name: value unit".
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_sim.h"

namespace fs = std::filesystem;

namespace {

using namespace tervo_bench;

// Outcome of one program run. The status stays -1 when the program did not exit normally, for
// example when a signal ended it.
struct Run {
  int status = -1;
  double wallS = 0;
  double fileS = 0;
  long fileCalls = 0;
};

// Runs one program in dir with the file clock preloaded, and takes the time spent in file calls
// from the report it leaves there. The wall time spans fork to exit, so process start-up is
// included.
Run RunProgram(const fs::path& bin, const fs::path& dir, const fs::path& clock, const std::vector<std::string>& args) {
  Run r;
  const fs::path clockOut = dir / "fileclock";
  // Removed first, so that a run leaving no report cannot pick up the figures of an earlier one.
  fs::remove(clockOut);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    // Set in the child only, so neither the benchmark nor the simulated device is run under the
    // clock.
    setenv("LD_PRELOAD", clock.c_str(), 1);
    setenv("TERVO_FILECLOCK", clockOut.c_str(), 1);
    std::vector<std::string> a = args;
    // The program name becomes a path under bin, as execv does not search PATH.
    a[0] = (bin / a[0]).string();
    std::vector<char*> argv;
    // The pointers refer to the strings in a, which must stay unchanged until execv; the list has
    // to end with a null pointer.
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv failed. _exit leaves the stdio buffers copied from the parent
    // unflushed, so no figure is printed twice; 126 and 127 then show up in the status figure.
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  r.wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::istringstream c(Read(clockOut));
  long long ns = 0;
  // The report holds nanoseconds, then the number of calls: 250000000 becomes 0.25 s. With no
  // numbers to read, both stay 0.
  c >> ns >> r.fileCalls;
  r.fileS = static_cast<double>(ns) / 1e9;
  return r;
}

// Counts the exchange marker lines of the transcript, without telling the codes apart.
long Exchanges(const fs::path& transcript) {
  std::ifstream in(transcript);
  std::string l;
  long n = 0;
  while (std::getline(in, l))
    if (l.find("# exchange ") != std::string::npos) ++n;
  return n;
}

// One reading road: the device profile, the port entry, the program that reads it, and whether the
// items go into the fixture as stx or esc records.
struct Road {
  const char* name;
  const char* profile;
  const char* association;
  const char* program;
  bool stx;
};

// A sale record in its longest form; every mode takes its first bytes.
constexpr const char* SaleRecord =
    "05 34 12 07 00 12 30 00 00 0B 10 27 00 00 02 00 98 31 2F 4A 1E 11 00 00 00 22 00 00 00 AB AD EF CE A4 03 00 00 "
    "A5 00 00 00 00";
// The doubled backslashes keep the separators as visible \x1E and \x1F text in the fixture. As
// real escapes they would also swallow following hex digits, such as the B5 after the first one.
constexpr const char* StxRecord =
    "A1\\x1EB5\\x1EC7\\x1ED2\\x1EE0\\x1EF7\\x1EG1,5\\x1EH12.50\\x1EI240117\\x1EJ1230\\x1EK1\\x1EL3\\x1EM1.00\\x1E"
    "N2.00\\x1EO4\\x1EP5901234123457\\x1EQ 1\\x1F!0\\x1F\"1\\x1F#0\\x1F$1\\x1F%0\\x1F&1\\x1F'0\\x1ER99";

// Fills a device with count items, reads them with the road's program and prints the figures.
void Measure(const fs::path& bin, const fs::path& clock, const fs::path& work, const Road& r, unsigned count) {
  fs::path dir = work / r.name;
  fs::create_directories(dir);
  std::string fixture = std::string("[profile]\n") + r.profile + "item_repeat " + std::to_string(count) + "\n";
  if (r.stx) {
    fixture += "[stx_items]\n";
    // The stx section gets one line per item, whereas the esc buffer gets a single record and
    // relies on item_repeat for the number.
    for (unsigned k = 0; k < count; ++k) fixture += std::string(StxRecord) + "\n";
  } else {
    fixture += std::string("[item_buffer]\n") + SaleRecord + "\n";
  }
  Write(dir / "items.fix", fixture);
  Write(dir / "WE.TXT", "#1\r\n#\r\n#\r\n");

  Device d = StartDevice(bin, dir, dir / "items.fix", {"--transcript", (dir / "transcript").string()});
  // Written after the start because it needs the port the device was given.
  Write(dir / "KONFIG.TXT", std::string("$1\t") + r.association + "\t2\tbench\t127.0.0.1:1:127.0.0.1:" +
                                std::to_string(d.port) + ":ABCDEFGH:2:1\r\n");
  Run run = RunProgram(bin, dir, clock, {r.program, "WE.TXT", "WY.TXT"});
  StopDevice(d);
  long lines = 0;
  {
    std::istringstream out(Read(dir / "WY.TXT"));
    std::string l;
    while (std::getline(out, l))
      if (!l.empty() && l[0] == '$') ++lines;
  }
  // Rates and exchanges are divided by the items asked for, not the lines received, so they hold
  // only when the lines figure agrees with count.
  const double n = count;
  std::printf("itemlines_%s_status: %d code\n", r.name, run.status);
  std::printf("itemlines_%s_lines: %ld lines\n", r.name, lines);
  std::printf("itemlines_%s_rate: %.0f items/s\n", r.name, n / run.wallS);
  std::printf("itemlines_%s_exchanges_per_item: %.4f exchanges\n", r.name, Exchanges(dir / "transcript") / n);
  // File time as a share of wall time: 0.25 s in a run of 2 s prints 12.5 %.
  std::printf("itemlines_%s_file_work_share: %.1f %% (%ld calls)\n", r.name, 100.0 * run.fileS / run.wallS,
              run.fileCalls);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: tervo_bench_itemlines BIN_DIR FILECLOCK_LIBRARY [COUNT]\n", stderr);
    return 2;
  }
  const fs::path bin = argv[1];
  // Made absolute because the child changes its directory before the library is loaded.
  const fs::path clock = fs::absolute(argv[2]);
  const unsigned count = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 20000;
  char tmpl[] = "/tmp/tervo-bench-items-XXXXXX";
  const fs::path work = mkdtemp(tmpl);
  static const Road roads[] = {
      {"mode0", "protocols esc\ntype 103\nversion 1\nletter A\nunique BDE98765432\nnumber 01\nblocks yes\n",
       "COM1:9600:MUX6:1", "RdItemLines", false},
      {"mode7", "protocols esc\ntype 116\nversion 2\nletter A\nshortname Wib\nunique ABC12345678\nnumber 01\nblocks yes\n",
       "COM1:9600:MUX6:1", "RdItemLinesE", false},
      {"stx", "protocols stx\ntype 150\nversion 1\nletter A\nshortname Tervo Max\nunique NEW00000150\nnumber 01\n"
              "stx_kind ECR\nprice_precision 2\n",
       "COM1:9600:STX6:1", "RdItemLines", true},
  };
  // Each road is measured once at a single size, so its name alone is enough for the working
  // directory.
  for (const auto& r : roads) Measure(bin, clock, work, r, count);
  std::error_code e;
  fs::remove_all(work, e);
  return 0;
}
