// The report programs with the real executables against the simulated
// register over loopback TCP: the goods totals walk (exchanges per PLU
// number and per goods, goods per second, CPU per exchange, the time at
// twice the size), the fiscal records and the daily reports (exchanges and
// CPU per record).
//   tervo_bench_reports BIN_DIR
// Prints one line per figure: "name: value unit".
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_sim.h"

namespace fs = std::filesystem;

namespace {

using namespace tervo_bench;

// Both profiles end with a line break, so callers can append more profile keys (max_plu, records)
// or the next bracketed section directly.
constexpr const char* kProfileEsc =
    "[profile]\nprotocols esc\ntype 116\nversion 2\nletter A\nshortname Wib\nunique ABC12345678\nnumber 01\n"
    "blocks yes\n";
constexpr const char* kProfileStx =
    "[profile]\nprotocols stx\ntype 150\nversion 1\nletter A\nshortname Tervo Max\nunique NEW00000150\nnumber 01\n"
    "stx_kind ECR\nprice_precision 2\n";

// The exchanges are keyed by kind and code, such as "esc 9A". The line count takes only the lines
// of WY.TXT that start with '$', so # header lines stay out of it.
struct Outcome {
  Run run;
  std::map<std::string, long> exchanges;
  long lines = 0;
};

// One run of a program against a device with this fixture.
Outcome RunAgainst(const fs::path& bin, const fs::path& dir, const std::string& fixture, bool stx,
                   const std::string& program, const std::string& dataLines) {
  fs::create_directories(dir);
  Write(dir / "dev.fix", fixture);
  Write(dir / "WE.TXT", "#1\r\n#\r\n#\r\n" + dataLines);
  // The simulator is started with TCP port 0 and reports the port it got, so it has to be up
  // before KONFIG.TXT can name that port.
  Device d = StartDevice(bin, dir, dir / "dev.fix", {"--transcript", (dir / "transcript").string()});
  Write(dir / "KONFIG.TXT", std::string("$1\t") + (stx ? "COM1:9600:STX6:1" : "COM1:9600:MUX6:1") +
                                "\t2\tbench\t127.0.0.1:1:127.0.0.1:" + std::to_string(d.port) + ":ABCDEFGH:2:1\r\n");
  Outcome o;
  o.run = RunProgram(bin, dir, {program, "WE.TXT", "WY.TXT"});
  // StopDevice waits for the simulator to exit, so nothing is still being written to the
  // transcript when Exchanges counts it.
  StopDevice(d);
  o.exchanges = Exchanges(dir / "transcript");
  std::istringstream out(Read(dir / "WY.TXT"));
  std::string l;
  while (std::getline(out, l))
    if (!l.empty() && l[0] == '$') ++o.lines;
  return o;
}

// Goods at every fourth PLU up to 4 x goods, each with totals.
std::string GoodsFixture(bool stx, unsigned goods) {
  // The PLU range is four times the number of goods: 5,000 goods give a max_plu of 20,000, and
  // three of every four numbers are empty.
  std::string f = std::string(stx ? kProfileStx : kProfileEsc) + "max_plu " + std::to_string(4 * goods) + "\n[goods]\n";
  std::string totals = "[totals]\n";
  for (unsigned k = 1; k <= goods; ++k) {
    f += std::to_string(4 * k) + " n=G" + std::to_string(k) + "\n";
    // Both sections are keyed by the PLU number and grow in step: k = 3 gives "12 n=G3" among the
    // goods and "12 3 0 300" among the totals.
    totals += std::to_string(4 * k) + " " + std::to_string(k) + " 0 " + std::to_string(100 * k) + "\n";
  }
  return f + totals;
}

// Runs RdAllGoodsTotals on n and on 2n goods, each in its own directory. The figures come from the
// run on n; only the last one sets the two wall times against each other, and it is near 2 when
// the time grows linearly.
void GoodsTotals(const fs::path& bin, const fs::path& work, bool stx, unsigned goods) {
  const char* name = stx ? "stx" : "esc";
  Outcome one = RunAgainst(bin, work / (std::string("gt1") + name), GoodsFixture(stx, goods), stx, "RdAllGoodsTotals", "");
  Outcome two =
      RunAgainst(bin, work / (std::string("gt2") + name), GoodsFixture(stx, 2 * goods), stx, "RdAllGoodsTotals", "");
  // These are doubles so that the divisions below keep their fractions. The range counts PLU
  // numbers, used or not, while n counts goods.
  const double n = goods, range = 4.0 * goods, total = static_cast<double>(Total(one.exchanges));
  std::printf("reports_goods_totals_%s_status: %d code\n", name, one.run.status);
  std::printf("reports_goods_totals_%s_lines: %ld lines\n", name, one.lines);
  if (stx) {
    // A code that is not in the transcript reads as 0 through operator[]; the total was taken
    // before and a zero entry would not change it.
    std::printf("reports_goods_totals_stx_frames_per_goods: %.4f frames (SCR %.4f, ADR %.4f)\n",
                (one.exchanges["stx SCR"] + one.exchanges["stx ADR"]) / n, one.exchanges["stx SCR"] / n,
                one.exchanges["stx ADR"] / n);
  } else {
    std::printf("reports_goods_totals_esc_exchanges_per_plu_number: %.4f exchanges (CBh %.4f)\n", total / range,
                one.exchanges["esc CB"] / range);
  }
  std::printf("reports_goods_totals_%s_exchanges_per_goods: %.4f exchanges\n", name, total / n);
  std::printf("reports_goods_totals_%s_rate: %.0f goods/s\n", name, n / one.run.wallS);
  // The CPU time is that of the program alone, from wait4; the simulator's is not in it. The wall
  // time does include waiting for the simulator's answers.
  std::printf("reports_goods_totals_%s_cpu_per_exchange: %.1f us\n", name, one.run.cpuS * 1e6 / total);
  std::printf("reports_goods_totals_%s_time_ratio_2x: %.2f ratio\n", name, two.run.wallS / one.run.wallS);
}

void FiscalRecords(const fs::path& bin, const fs::path& work, bool stx, unsigned records) {
  const char* name = stx ? "stx" : "esc";
  // Daily-report records; TervoSTX reads 1 to N - 1, TervoESC 0 to N - 1.
  std::string f = std::string(stx ? kProfileStx : kProfileEsc) + "records " + std::to_string(stx ? records + 1 : records) +
                  "\n[" + (stx ? "fiscal_memory_stx" : "fiscal_memory") + "]\n";
  // Both ranges hold the same number of records: for 2,000 it is 1 to 2000 with TervoSTX and 0 to
  // 1999 with TervoESC, so n divides both correctly.
  for (unsigned k = stx ? 1 : 0; k < (stx ? records + 1 : records); ++k) {
    char b[96];
    // The record number is written low byte first: 2000 (7D0h) becomes "D0 07". This keeps two
    // digits per byte up to 65535.
    std::snprintf(b, sizeof b, "%u %sFC 24 01 17 %02X %02X 10 20 30 40 50\n", k, stx ? "00 " : "", k & 0xFF, k >> 8);
    f += b;
  }
  Outcome o = RunAgainst(bin, work / (std::string("fr") + name), f, stx, "RdAllFiscalRecords", "");
  const double n = records;
  const char* code = stx ? "stx RRR" : "esc 9A";
  std::printf("reports_fiscal_records_%s_status: %d code\n", name, o.run.status);
  std::printf("reports_fiscal_records_%s_lines: %ld lines\n", name, o.lines);
  // The first figure spreads all exchanges of the run over the records, the identification
  // included; the one in brackets counts only the code that reads records.
  std::printf("reports_fiscal_records_%s_exchanges_per_record: %.4f exchanges (%s %.4f)\n", name,
              Total(o.exchanges) / n, code, o.exchanges[code] / n);
  std::printf("reports_fiscal_records_%s_cpu_per_record: %.1f us\n", name, o.run.cpuS * 1e6 / n);
  std::printf("reports_fiscal_records_%s_rate: %.0f records/s\n", name, n / o.run.wallS);
}

void DailyReports(const fs::path& bin, const fs::path& work, unsigned reports) {
  std::string f = std::string(kProfileStx) + "[daily_reports]\n";
  for (unsigned k = 1; k <= reports; ++k) f += std::to_string(k) + "\n";
  // The single data line carries 1 and the number of reports, "$1\t500" for 500, the same bounds
  // as the numbers in the fixture.
  Outcome o = RunAgainst(bin, work / "dr", f, true, "RdDailyReports", "$1\t" + std::to_string(reports) + "\r\n");
  const double n = reports;
  std::printf("reports_daily_reports_status: %d code\n", o.run.status);
  std::printf("reports_daily_reports_lines: %ld lines\n", o.lines);
  std::printf("reports_daily_reports_exchanges_per_report: %.4f exchanges (RDR %.4f)\n", Total(o.exchanges) / n,
              o.exchanges["stx RDR"] / n);
  std::printf("reports_daily_reports_cpu_per_report: %.1f us\n", o.run.cpuS * 1e6 / n);
  std::printf("reports_daily_reports_rate: %.0f reports/s\n", n / o.run.wallS);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: tervo_bench_reports BIN_DIR\n", stderr);
    return 2;
  }
  // RunProgram changes into the run's directory before it starts the program, so a relative
  // BIN_DIR would no longer be found there.
  const fs::path bin = fs::absolute(argv[1]);
  // mkdtemp replaces the X characters in place, so this must be a writable array and not a pointer
  // to a literal.
  char tmpl[] = "/tmp/tervo-bench-reports-XXXXXX";
  const fs::path work = mkdtemp(tmpl);
  GoodsTotals(bin, work, false, 5000);
  GoodsTotals(bin, work, true, 5000);
  FiscalRecords(bin, work, false, 2000);
  FiscalRecords(bin, work, true, 2000);
  DailyReports(bin, work, 500);
  // With an error code remove_all does not throw, so a failed cleanup leaves the printed figures
  // and the exit status as they are.
  std::error_code e;
  fs::remove_all(work, e);
  return 0;
}
