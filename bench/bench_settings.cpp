// Device settings figures, the real programs against the simulated
// register over loopback TCP:
//  - RdMessages of 255 messages on a list without an end mark: exchanges
//    and CPU time per message; with one 6C03h on message 200, the total
//    of 6Ch exchanges against that of a reading that starts over once
//    (199 messages, the refused half, then 255 messages again);
//  - WrMessages of 255 lines: exchanges per line;
//  - the one-value table: the exchanges of its own code per program.
//   tervo_bench_settings BIN_DIR
// Prints one line per figure: "name: value unit".
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_sim.h"

namespace fs = std::filesystem;

namespace {

using namespace tervo_bench;

// The device type is a parameter because the one-value programs below run against two types, 109
// and 116. The text ends in a line break so that a [messages] section can follow.
std::string Profile(int type) {
  return "[profile]\nprotocols esc\ntype " + std::to_string(type) +
         "\nversion 2\nletter A\nshortname Kasa\nunique ABC00000116\nnumber 01\nblocks yes\nmessage_max 300\n";
}

// Keeps the path of the transcript, not its counts: the caller counts it later, so the run's
// directory must stay until then.
struct Measured {
  Run run;
  fs::path transcript;
};

// Runs one program against a fresh simulator. The input file is the caller's to write; the first
// argument is the program's name, which RunProgram looks up in the bin directory, and relative
// file names resolve in the run's directory.
Measured Measure(const fs::path& bin, const fs::path& dir, const std::string& fixture, const std::vector<std::string>& args,
                 const std::string& script = "") {
  fs::create_directories(dir);
  Write(dir / "device.fix", fixture);
  Measured m;
  m.transcript = dir / "transcript";
  std::vector<std::string> extra = {"--transcript", m.transcript.string()};
  // Only a run with a script passes --script; the others get a simulator without scripted errors.
  if (!script.empty()) {
    Write(dir / "script", script);
    extra.insert(extra.end(), {"--script", (dir / "script").string()});
  }
  Device d = StartDevice(bin, dir, dir / "device.fix", extra);
  Write(dir / "KONFIG.TXT", "$1\tCOM1:9600:MUX6:1\t2\tbench\t127.0.0.1:1:127.0.0.1:" + std::to_string(d.port) +
                                ":ABCDEFGH:2:1\r\n");
  m.run = RunProgram(bin, dir, args);
  StopDevice(d);
  return m;
}

// A message text of 240 characters whose halves differ: 'a' gives 120 times a, then 120 times b.
std::string Text(char a) { return std::string(120, a) + std::string(120, static_cast<char>(a + 1)); }

std::string Messages(int n) {
  std::string t = "[messages]\n";
  for (int k = 1; k <= n; ++k) {
    char r[40];
    // The modulo keeps the number to two hex digits: message 300 starts with 2C. The letter cycles
    // through 20 values, so the second half goes no further than U.
    std::snprintf(r, sizeof r, "%02X 24 01 15 10 00 34 12 41 ", k % 256);
    t += r + Text(static_cast<char>('A' + k % 20)) + "\n";
  }
  return t;
}

// Three header lines, then each entry with its '$' and line end; an empty list gives the header
// alone, which is what the reading programs get.
std::string Input(const std::vector<std::string>& lines) {
  std::string t = "#1\r\n#\r\n#\r\n";
  for (const auto& l : lines) t += "$" + l + "\r\n";
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: tervo_bench_settings BIN_DIR\n", stderr);
    return 2;
  }
  const fs::path bin = fs::absolute(argv[1]);
  char tmpl[] = "/tmp/tervo-bench-settings-XXXXXX";
  const fs::path work = mkdtemp(tmpl);
  Write(work / "WE.TXT", Input({}));
  // The input path is absolute, so both reading runs share one file, while the relative WY.TXT
  // lands in each run's own directory.
  const std::vector<std::string> read = {"RdMessages", (work / "WE.TXT").string(), "WY.TXT"};

  // The fixture holds 300 messages, more than the 255 the figures divide by, so the list does not
  // run out before message 255.
  Measured rd = Measure(bin, work / "rd", Profile(116) + Messages(300), read);
  auto x = Exchanges(rd.transcript);
  std::printf("messages_read_255_status: %d code\n", rd.run.status);
  std::printf("messages_read_255_exchanges_per_message: %.2f exchanges\n", static_cast<double>(Total(x)) / 255);
  std::printf("messages_read_255_6c_per_message: %.2f exchanges\n", static_cast<double>(x["esc 6C"]) / 255);
  std::printf("messages_read_255_cpu_per_message: %.1f us\n", rd.run.cpuS * 1e6 / 255);

  // The first half of message 200 is 6Ch exchange 399.
  Measured again = Measure(bin, work / "again", Profile(116) + Messages(300), read, "esc=6C/399 exterr 6C03\n");
  auto y = Exchanges(again.transcript);
  std::printf("messages_read_restart_status: %d code\n", again.run.status);
  std::printf("messages_read_restart_6c_total: %ld exchanges\n", y["esc 6C"]);
  // 398 exchanges before the refusal, the refused one and 510 for the second reading make 909. It
  // is printed beside the measured total for comparison; the program does not check it.
  std::printf("messages_read_restart_6c_expected: %d exchanges\n", 2 * 199 + 1 + 2 * 255);

  std::vector<std::string> lines;
  for (int k = 0; k < 255; ++k) lines.push_back(std::to_string(k) + "\t24.01.15\t10:00\t1\t1\t0\t0\t0\t0\t0\t1\t" + Text('a'));
  // The directory has to exist before Measure creates it, since the input is written first;
  // creating it a second time does no harm.
  fs::create_directories(work / "wr");
  Write(work / "wr" / "WE.TXT", Input(lines));
  Measured wr = Measure(bin, work / "wr", Profile(116), {"WrMessages", "WE.TXT"});
  auto z = Exchanges(wr.transcript);
  std::printf("messages_write_255_status: %d code\n", wr.run.status);
  std::printf("messages_write_255_6c_per_line: %.2f exchanges\n", static_cast<double>(z["esc 6C"]) / 255);
  std::printf("messages_write_255_cpu_per_line: %.1f us\n", wr.run.cpuS * 1e6 / 255);

  // A null line marks a program that gets no data line; the code is the transcript key whose
  // exchanges are counted.
  struct OneValue {
    const char* program;
    const char* code;
    const char* line;
    int type;
  };
  const OneValue table[] = {
      {"WrFeedRows", "esc 46", "5", 116},     {"RdFeedRows", "esc C1", nullptr, 116},
      {"WrCheckerNo", "esc 07", "7", 109},    {"RdCheckerNo", "esc 08", nullptr, 109},
      {"WrExtraParam", "esc 86", "9", 116},   {"RdExtraParam", "esc 85", nullptr, 116},
      {"WrReceiptSignal", "esc 81", "9", 116}, {"RdReceiptSignal", "esc 81", nullptr, 116},
      {"WrStationSetup", "esc 89", "3\t1\t0\t1\t0\t1\t0", 116}, {"RdStationSetup", "esc 89", nullptr, 116},
  };
  for (const auto& o : table) {
    // Some writers and readers share a code, such as esc 81, so each program has its own directory
    // and transcript to keep the counts apart.
    const fs::path dir = work / o.program;
    fs::create_directories(dir);
    Write(dir / "WE.TXT", Input(o.line ? std::vector<std::string>{o.line} : std::vector<std::string>{}));
    Measured m = Measure(bin, dir, Profile(o.type), {o.program, "WE.TXT", "WY.TXT"});
    auto e = Exchanges(m.transcript);
    std::printf("one_value_%s_status: %d code\n", o.program, m.run.status);
    // A program that did not use its code prints 0 here, as operator[] adds a missing key with the
    // value zero.
    std::printf("one_value_%s_body_exchanges: %ld exchanges (%s)\n", o.program, e[o.code], o.code);
  }
  fs::remove_all(work);
  return 0;
}
