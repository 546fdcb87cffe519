// The raw senders and the modem programs against the simulator: DialUp and
// HangUp against the pauses their commands must keep, PushFiles against its
// 2 ms a byte, PushFrames' peak memory at two answer sizes, SendSequences'
// exchanges per line.  Needs root (the shop of the tests: a private mount
// namespace for the pseudo-terminal).
//
//   tervo_bench_tools
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::SimConfig;

void Figure(const char* name, double value, const char* unit) { std::printf("%s: %.2f %s\n", name, value, unit); }

// Uses the steady clock, so a change of the system time during a run cannot bend a figure.
double Seconds(const std::chrono::steady_clock::time_point& t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Counts the simulator's notes that start with "exchange "; rfind with position 0 tests only the
// start of the note. SendSequences2000 calls it after dev.Stop(), when the run's exchanges are
// over.
int Exchanges(const tervo::harness::Simulator& dev) {
  int n = 0;
  for (const auto& note : dev.Notes())
    if (note.rfind("exchange ", 0) == 0) ++n;
  return n;
}

void DialAndHangUp() {
  Shop s;
  auto& dev = s.Attach("1", "COM1:19200:MUX2:1",
                       {.fixtureText = "[profile]\nprotocols esc\ntype 116\n", .mux = 1, .channel = 2,
                        .controller = true, .modem = true},
                       2, "Kasa", "T5551234:TERVO123:1:2:2");
  // These are the five commands that dialLeast counts below, and the CPIN line is the one that
  // brings its 4 s. Adding or removing a line here means changing that sum too.
  s.Write("MODKONF.TXT", "$ATZ\r\n$AT+CPIN=1111\r\n$ATE0\r\n$ATS0=0\r\n$ATX3\r\n");
  s.WriteInput("WE.TXT", "1");
  auto t0 = std::chrono::steady_clock::now();
  RunResult r = s.Run("DialUp", {"WE.TXT"});
  const double dial = Seconds(t0);
  t0 = std::chrono::steady_clock::now();
  RunResult h = s.Run("HangUp", {"WE.TXT"});
  const double hang = Seconds(t0);
  dev.Stop();
  // A failed run is reported on stderr only. The figures are still printed, so check stderr before
  // relying on them.
  if (r.status != 0 || h.status != 0) std::fprintf(stderr, "dial %d, hang-up %d\n", r.status, h.status);
  // Five commands and the ATD with 100 ms before and after each, the PIN's
  // 4 s and the steady second of the carrier.
  const double dialLeast = 6 * 0.2 + 4.0 + 1.0, hangLeast = 2.0 + 2.0 + 2 * 0.2 + 1.0;
  // The least times come to 1.2 + 4 + 1 = 6.2 s for dialling and 2 + 2 + 0.4 + 1 = 5.4 s for
  // hanging up. A ratio near 1 means the programs add little beyond the pauses they must keep.
  Figure("dialup_five_commands_one_pin", dial * 1000, "ms");
  Figure("dialup_vs_pauses", dial / dialLeast, "ratio");
  Figure("hangup", hang * 1000, "ms");
  Figure("hangup_vs_pauses", hang / hangLeast, "ratio");
}

void PushFiles4K() {
  Shop s;
  auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = "[profile]\nprotocols esc\nsink yes\n"}, 2);
  s.Write("A.BIN", std::string(4096, 'x'));
  s.WriteInput("WE.TXT", "1", {"A.BIN\t0\tN"});
  const auto t0 = std::chrono::steady_clock::now();
  RunResult r = s.Run("PushFiles", {"WE.TXT", "WY.TXT"});
  const double t = Seconds(t0);
  dev.Stop();
  if (r.status != 0) std::fprintf(stderr, "PushFiles %d\n", r.status);
  Figure("pushfiles_4KB", t * 1000, "ms");
  // The floor is 4096 * 0.002 = 8.192 s, so a run of 9 s gives a ratio of about 1.10.
  Figure("pushfiles_4KB_vs_2ms_a_byte", t / (4096 * 0.002), "ratio");
}

// One request answered in n frames, the program run directly to read its
// peak memory.
void PushFramesMemory(int n, double* kb, double* perSecond) {
  Shop s;
  // The fixture announces n frames and then needs one numbered entry for each of them, from 1 to
  // n, which the next lines append.
  std::string fx = "[profile]\nprotocols stx\ntype 200\nstx.YYR.frames " + std::to_string(n) + "\n";
  fx += "stx.YYR.frame.1 0\\x1DDF2\\x1DAn answer frame of the benchmark\n";
  for (int k = 2; k <= n; ++k) fx += "stx.YYR.frame." + std::to_string(k) + " 0\\x1DDF2\\x1DAn answer frame of the benchmark\n";
  auto& dev = s.Attach("1", "COM1:9600:STX6:1", {.fixtureText = fx, .tcp = true}, 2, "",
                       "srv:1:127.0.0.1:{port}:TERVO123:2:0");
  s.WriteInput("WE.TXT", "1", {"YYR\tD"});
  s.Run("ShowBuild", {"WE.TXT", "X.TXT"});  // KONFIG.TXT is written by the first run
  const auto t0 = std::chrono::steady_clock::now();
  // Forked here rather than through s.Run, because wait4 hands back the resource usage of this one
  // child. Its ru_maxrss is the child's peak in KB on Linux.
  pid_t p = fork();
  if (p == 0) {
    // Status 127 marks a failed chdir or exec. _exit is used so that the child does not flush
    // stdio buffers copied from the parent.
    if (chdir(s.Dir().c_str()) != 0) _exit(127);
    const std::string prog = tervo::harness::ProgramPath("PushFramesEven").string();
    execl(prog.c_str(), prog.c_str(), "WE.TXT", "WY.TXT", static_cast<char*>(nullptr));
    _exit(127);
  }
  int st = 0;
  struct rusage ru {};
  wait4(p, &st, 0, &ru);
  const double t = Seconds(t0);
  dev.Stop();
  if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) std::fprintf(stderr, "PushFramesEven %d\n", WEXITSTATUS(st));
  *kb = static_cast<double>(ru.ru_maxrss);
  *perSecond = n / t;
}

void SendSequences2000() {
  Shop s;
  auto& dev = s.Attach("1", "COM1:9600:MUX6:1",
                       {.fixtureText = "[profile]\nprotocols esc\ntype 116\nseq.90.data 1\n", .tcp = true}, 2, "",
                       "srv:1:127.0.0.1:{port}:x:2:0");
  // The count of 2000 is repeated as the divisor of both figures below and must change with them.
  std::vector<std::string> lines(2000, "144\t1\t1\t0\t1");
  s.WriteInput("WE.TXT", "1", lines);
  const auto t0 = std::chrono::steady_clock::now();
  RunResult r = s.Run("SendSequences", {"WE.TXT", "WY.TXT"});
  const double t = Seconds(t0);
  dev.Stop();
  if (r.status != 0) std::fprintf(stderr, "SendSequences %d\n", r.status);
  Figure("sendsequences_2000_lines_exchanges_per_line", Exchanges(dev) / 2000.0, "exchanges");
  Figure("sendsequences_2000_lines_per_line", t * 1000 / 2000, "ms");
}

}  // namespace

int main() {
  if (geteuid() != 0) {
    // A skip returns 0, so a run without root does not count as a failure.
    std::printf("tools_benchmarks: skipped (they need root for the test shop's mount namespace)\n");
    return 0;
  }
  DialAndHangUp();
  PushFiles4K();
  double kb5 = 0, kb10 = 0, fps5 = 0, fps10 = 0;
  PushFramesMemory(5000, &kb5, &fps5);
  PushFramesMemory(10000, &kb10, &fps10);
  Figure("pushframes_5000_frames_peak_memory", kb5, "KB");
  Figure("pushframes_10000_frames_peak_memory", kb10, "KB");
  // Near 1 the memory does not grow with the answer; near 2 it grows with the number of frames.
  // The value -1 stands for a missing first measurement.
  Figure("pushframes_10000_vs_5000_peak_memory", kb5 > 0 ? kb10 / kb5 : -1, "ratio");
  Figure("pushframes_frames_per_second", fps10, "frames/s");
  SendSequences2000();
  return 0;
}
