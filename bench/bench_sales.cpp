// Sales collection figures:
//  - RdSales reading 2,000 records of a TervoSTX register (the simulator over
//    loopback TCP) into an empty output and into an output of 20 MB, on the
//    disk of the work directory and on tmpfs (/dev/shm): the page commit
//    (the page into the temporary file, the flag, the page appended to the
//    output) costs the page, not the output;
//  - SalesTidy on a sales file of 1,000,000 data lines against sort -u of
//    the same file, in both protocols;
//  - the TervoSTX Compactor and the Sorter's pass without a temporary file
//    on n and 2n lines (a ratio near 2 is linear).
//   tervo_bench_sales BIN_DIR WORK_DIR [REFLINK_WORK_DIR]
// With a third directory (on a file system that shares copied blocks, such
// as XFS with reflink) the RdSales figures are measured there as well.
// Prints one line per figure: "name: value unit".
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_sim.h"

namespace fs = std::filesystem;

namespace {

using namespace tervo_bench;

// Runs a command in a directory; the wall time in seconds (negative when it
// failed).
double Time(const fs::path& dir, const std::vector<std::string>& args, const std::string& stdoutTo = "") {
  std::fflush(stdout);
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (!stdoutTo.empty() && !freopen(stdoutTo.c_str(), "w", stdout)) _exit(126);
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& s : copy) argv.push_back(s.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? s : -1;
}

void Figure(const char* name, double value, const char* unit) { std::printf("%s: %.2f %s\n", name, value, unit); }
void FigureInt(const char* name, long long value, const char* unit) { std::printf("%s: %lld %s\n", name, value, unit); }

constexpr const char* kHeader = "#1\r\n#\r\n#\r\n";

// ---- RdSales: the page-wise replacement ------------------------------------------

double RdSalesInto(const fs::path& bin, const fs::path& dir, std::size_t outputBytes, int records, int perPage) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string fx =
      "[profile]\nprotocols stx\ntype 150\nversion 1\nletter A\nshortname Kasa\nunique STX00000150\n"
      "number 01\nstx_kind ECR\nprice_precision 2\nmax_plu 100000\nsales_page " +
      std::to_string(perPage) + "\n[sales]\n";
  for (int k = 0; k < records; ++k) fx += std::to_string(1 + k % 5000) + " 1500 3 " + std::to_string(100 + k) + "\n";
  Write(dir / "device.fix", fx);
  Device d = StartDevice(bin, dir, dir / "device.fix");
  if (d.port == 0) return -1;
  Write(dir / "KONFIG.TXT",
        "$1\tCOM1:9600:STX6:1\t2\tKasa\t127.0.0.1:1:127.0.0.1:" + std::to_string(d.port) + ":ABCDEFGH:2:1\r\n");
  Write(dir / "WE.TXT", kHeader);
  if (outputBytes > 0) {
    std::ofstream out(dir / "WY.TXT", std::ios::binary);
    out << kHeader;
    std::size_t n = 0;
    char line[64];
    for (unsigned k = 0; n < outputBytes; ++k) {
      int len = std::snprintf(line, sizeof line, "$%u\t1.500\t%u\r\n", k % 65536, k);
      out.write(line, len);
      n += static_cast<std::size_t>(len);
    }
  }
  // The copy of the output starts from the disk, as after any earlier run.
  sync();
  double s = Time(dir, {(bin / "RdSales").string(), "WE.TXT", "WY.TXT"});
  StopDevice(d);
  return s;
}

// ---- The sales file tools -------------------------------------------------------------

// A sales file of `lines` data lines (PLU below `plus`), in the form of the
// protocol's reader.
void SalesFile(const fs::path& p, long lines, unsigned plus, bool stx) {
  std::ofstream out(p, std::ios::binary);
  out << kHeader;
  std::mt19937 rnd(17);
  char line[64];
  for (long k = 0; k < lines; ++k) {
    const unsigned plu = static_cast<unsigned>(rnd() % plus);
    const unsigned sztuk = static_cast<unsigned>(1 + k % 7), tysieczne = static_cast<unsigned>(k % 1000);
    const unsigned wartosc = static_cast<unsigned>(100 + k % 9000);
    int len = std::snprintf(line, sizeof line, stx ? "$%u\t%u.%03u\t%u\r\n" : "$%04u\t%u.%03u\t%u\r\n", plu, sztuk,
                            tysieczne, wartosc);
    out.write(line, len);
  }
}

void Konfig(const fs::path& dir, bool stx) {
  Write(dir / "KONFIG.TXT", std::string("$1\tCOM1:9600:") + (stx ? "STX0" : "MUX0") + ":0\t3\tKasa\r\n");
}

double Tidy(const fs::path& bin, const fs::path& dir, bool stx, long lines) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  Konfig(dir, stx);
  SalesFile(dir / "S.TXT", lines, stx ? 100000 : 65536, stx);
  return Time(dir, {(bin / "SalesTidy").string(), "S.TXT", "P.TXT"});
}

double SortU(const fs::path& dir, long lines) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  SalesFile(dir / "S.TXT", lines, 65536, false);
  return Time(dir, {"env", "LC_ALL=C", "sort", "-u", "S.TXT"}, (dir / "sorted").string());
}

double Compactor(const fs::path& bin, const fs::path& dir, long lines) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  Konfig(dir, true);
  SalesFile(dir / "S.TXT", lines, 100000, true);
  return Time(dir, {(bin / "Compactor").string(), "S.TXT", "P.TXT"});
}

// The Sorter's own pass: a directory stands where its temporary file would be.
double SorterInPlace(const fs::path& bin, const fs::path& dir, long lines) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  Konfig(dir, false);
  SalesFile(dir / "S.TXT", lines, 65536, false);
  fs::create_directories(dir / "~FILE_SORTER_S.TXT");
  return Time(dir, {(bin / "Sorter").string(), "S.TXT"});
}

constexpr int kRecords = 2000, kPerPage = 20;

void PageCost(const fs::path& bin, const fs::path& work, const std::string& name) {
  const double empty = RdSalesInto(bin, work / "rdsales-empty", 0, kRecords, kPerPage);
  const double big = RdSalesInto(bin, work / "rdsales-20mb", 20u << 20, kRecords, kPerPage);
  Figure((name + "_2000_records_into_empty_output").c_str(), empty * 1000, "ms");
  Figure((name + "_2000_records_into_20MB_output").c_str(), big * 1000, "ms");
  Figure((name + "_20MB_vs_empty_output").c_str(), empty > 0 && big > 0 ? big / empty : -1, "ratio");
  struct statfs sf {};
  if (statfs(work.c_str(), &sf) == 0)
    std::printf("%s_file_system: %" PRIxMAX " magic\n", name.c_str(), static_cast<uintmax_t>(sf.f_type));
  fs::remove_all(work / "rdsales-empty");
  fs::remove_all(work / "rdsales-20mb");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tervo_bench_sales BIN_DIR WORK_DIR\n");
    return 2;
  }
  const fs::path bin = fs::absolute(argv[1]);
  const fs::path work = fs::absolute(argv[2]);
  fs::create_directories(work);

  // The page-wise replacement (needs the simulator, built with the tests).
  if (fs::exists(bin / "tervosim")) {
    FigureInt("rdsales_pages", (kRecords + kPerPage - 1) / kPerPage + 1, "requests");
    PageCost(bin, work, "rdsales");
    if (argc > 3) PageCost(bin, fs::absolute(argv[3]), "rdsales_reflink");
    struct statfs shm {};
    constexpr long kTmpfsMagic = 0x01021994;
    if (statfs("/dev/shm", &shm) == 0 && shm.f_type == kTmpfsMagic) {
      const fs::path t = "/dev/shm/tervo-bench-sales-" + std::to_string(getpid());
      PageCost(bin, t, "rdsales_tmpfs");
      fs::remove_all(t);
    }
  }

  // SalesTidy against sort -u.
  constexpr long kLines = 1000000;
  const double tidyEsc = Tidy(bin, work / "tidy-esc", false, kLines);
  const double tidyStx = Tidy(bin, work / "tidy-stx", true, kLines);
  const double sortU = SortU(work / "sort", kLines);
  Figure("salestidy_esc_1M_lines", tidyEsc * 1000, "ms");
  Figure("salestidy_stx_1M_lines", tidyStx * 1000, "ms");
  Figure("sort_u_1M_lines", sortU * 1000, "ms");
  Figure("salestidy_esc_vs_sort_u", sortU > 0 && tidyEsc > 0 ? tidyEsc / sortU : -1, "ratio");
  Figure("salestidy_stx_vs_sort_u", sortU > 0 && tidyStx > 0 ? tidyStx / sortU : -1, "ratio");

  // Linear passes.
  const double c1 = Compactor(bin, work / "compactor-1", kLines / 2);
  const double c2 = Compactor(bin, work / "compactor-2", kLines);
  Figure("compactor_stx_1M_lines", c2 * 1000, "ms");
  Figure("compactor_stx_1M_vs_500k_lines", c1 > 0 && c2 > 0 ? c2 / c1 : -1, "ratio");
  const double s1 = SorterInPlace(bin, work / "sorter-1", kLines / 4);
  const double s2 = SorterInPlace(bin, work / "sorter-2", kLines / 2);
  Figure("sorter_in_place_500k_lines", s2 * 1000, "ms");
  Figure("sorter_in_place_500k_vs_250k_lines", s1 > 0 && s2 > 0 ? s2 / s1 : -1, "ratio");
  fs::remove_all(work);
  return 0;
}
