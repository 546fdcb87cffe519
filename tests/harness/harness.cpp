/*
 * Runs programs against simulated devices and collects what both sides did. A Shop owns a
 * temporary tree, starts Simulator child processes through Attach, gathers their configuration
 * lines, and in Run forks a program into a mount namespace whose /dev is rebuilt around the
 * simulators' terminals. Devices must be attached before the Run that uses them, since the
 * configuration, the line files and the port bindings are gathered there. ServerPeer plays the
 * other end of a System V message queue on its own thread, recording messages and answering by
 * rule. Tests then read transcripts, line states, output files and exit statuses, and compare them
 * with golden texts.
 */
#include "harness.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/msg.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "lineshm.h"
#include "wire.h"

#ifndef TERVO_HARNESS_BIN_DIR
#define TERVO_HARNESS_BIN_DIR ""
#endif
#ifndef TERVO_HARNESS_SIM
#define TERVO_HARNESS_SIM "tervosim"
#endif
#ifndef TERVO_HARNESS_LINE_SEAM
#define TERVO_HARNESS_LINE_SEAM "libtervoline.so"
#endif
#ifndef TERVO_HARNESS_FIXTURES
#define TERVO_HARNESS_FIXTURES ""
#endif

namespace tervo::harness {

namespace {

using Clock = std::chrono::steady_clock;

// A variable that is set but empty counts as unset, so the built-in default applies.
fs::path FromEnv(const char* var, const char* def) {
  const char* v = std::getenv(var);
  return v && *v ? fs::path(v) : fs::path(def);
}

// A file that cannot be opened gives the same "" as an empty one; callers that must tell them
// apart have to check for existence themselves.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return {};
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Throws, so it belongs in the parent process only: a forked child that threw would unwind into
// its copy of the test. Children leave through _exit instead.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("harness: " + what); }

// Waits for a child; kills it after the limit.  Returns the wait status.
int WaitChild(pid_t pid, int timeoutMs, bool& timedOut, bool group) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int st = 0;
  timedOut = false;
  while (true) {
    // Polled every 2 ms rather than blocked on, so that the deadline can be checked in between.
    pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == pid) return st;
    if (r < 0 && errno != EINTR) return -1;
    if (Clock::now() >= deadline) {
      timedOut = true;
      // With group set the signal goes to the whole process group, which also ends what the
      // program itself started. That needs a child that leads its own group, as the one in Run
      // does by setpgid. The blocking waitpid after it reaps the killed child, so no zombie stays.
      kill(group ? -pid : pid, SIGKILL);
      waitpid(pid, &st, 0);
      return st;
    }
    usleep(2000);
  }
}

// A C string array for execve, kept alive by its owner.
struct CArgs {
  // The pointers in p point into these strings, so s must not change between Get and the exec
  // call; growing it could move them.
  std::vector<std::string> s;
  std::vector<char*> p;
  // Rebuilds the pointers on each call and ends them with the null pointer that the exec functions
  // need.
  char** Get() {
    p.clear();
    for (auto& x : s) p.push_back(x.data());
    p.push_back(nullptr);
    return p.data();
  }
};

// The steps of a run's set-up that can fail, as the child reports them.
enum class SetupStep : int { Namespace = 1, IdMap, Mount, Files };
// Travels as raw bytes through the pipe in Run, between two copies of one process, so it must stay
// a plain struct without pointers. It is far below PIPE_BUF and is therefore written whole.
struct SetupFailure {
  SetupStep step;
  int error;
};

const char* StepName(SetupStep s) {
  switch (s) {
    case SetupStep::Namespace: return "unshare";
    case SetupStep::IdMap: return "the user and group maps";
    case SetupStep::Mount: return "the private /dev";
    case SetupStep::Files: return "the run's directory and files";
  }
  return "?";
}

// Writes a short text to a file of /proc; plain system calls only (it runs
// between fork and exec).
bool WriteProcFile(const char* path, const char* text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const std::size_t n = std::strlen(text);
  // The text must go out in one write: the kernel takes an id map in a single write and refuses a
  // second one.
  const bool ok = write(fd, text, n) == static_cast<ssize_t>(n);
  // close may change errno, yet Run tests it for ENOENT and reports it to the parent, so the value
  // left by write is put back.
  const int e = errno;
  close(fd);
  errno = e;
  return ok;
}

// The first line of a file, or "" when it cannot be read.
std::string FirstLine(const char* path) {
  std::ifstream in(path);
  std::string l;
  std::getline(in, l);
  return l;
}

// Read from the environment once and kept for the process; unset, empty and "0" all mean that
// namespaces are allowed. Calling it before a fork means the child finds the answer ready and need
// not run the initialiser.
bool NamespacesRefusedOnPurpose() {
  static const bool refused = [] {
    const char* v = std::getenv("TERVO_REFUSE_NAMESPACES");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return refused;
}

// One line: why the machine gives no private /dev, and how to get one.
std::string NamespaceRefused(bool userNs, int error) {
  if (NamespacesRefusedOnPurpose())
    return std::string("no private /dev for the programs under test: namespaces are refused on purpose "
                       "(TERVO_REFUSE_NAMESPACES is set; unshare: ") +
           std::strerror(error) + "); unset it";
  struct Cause {
    const char* file;  // a switch of the kernel that refuses user namespaces when "0" or "1"
    const char* refusing;
    const char* what;
    const char* how;
  };
  // Searched in order and the first match wins. If, say, only the AppArmor file reads "1", the
  // message names AppArmor and its sysctl; a file that cannot be read gives "" and matches
  // nothing.
  static constexpr Cause kCauses[] = {
      {"/proc/sys/kernel/unprivileged_userns_clone", "0", "user namespaces are switched off",
       "sysctl kernel.unprivileged_userns_clone=1"},
      {"/proc/sys/user/max_user_namespaces", "0", "user namespaces are switched off",
       "sysctl user.max_user_namespaces=15000"},
      {"/proc/sys/kernel/apparmor_restrict_unprivileged_userns", "1", "AppArmor restricts user namespaces",
       "sysctl kernel.apparmor_restrict_unprivileged_userns=0"},
  };
  std::string what = "no mount namespace may be made", how = "run the tests as root";
  // The kernel switches concern user namespaces only, so for root, who needs just a mount
  // namespace, the general text stays.
  if (userNs) {
    what = "user namespaces are refused (a container's seccomp profile?)";
    how = "allow them, or run the tests as root";
    for (const auto& c : kCauses)
      if (FirstLine(c.file) == c.refusing) {
        what = c.what;
        how = std::string("allow them with `") + c.how + "`, or run the tests as root";
        break;
      }
  }
  return "no private /dev for the programs under test: " + what + " (unshare: " + std::strerror(error) + "); " + how;
}

// Returns null on failure; otherwise the caller must munmap the result. The mapping outlives the
// closed descriptor, and MAP_SHARED is what makes a store here visible to the other process.
tsim_line_shm* MapLines(const fs::path& p) {
  int fd = open(p.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  void* m = mmap(nullptr, sizeof(tsim_line_shm), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  return m == MAP_FAILED ? nullptr : static_cast<tsim_line_shm*>(m);
}

}  // namespace

// Never returns. GTEST_SKIP contains a return statement, which would leave only this helper; the
// lambda confines it, and the exception then carries control out of the test body.
void SkipTest(const std::string& why) {
  // Recorded as a skip, then the test body is left the way a fatal
  // assertion in a helper leaves it: Google Test takes this exception as
  // already reported.
  [&why] { GTEST_SKIP() << "harness: " << why; }();
  throw ::testing::AssertionException(
      ::testing::TestPartResult(::testing::TestPartResult::kSkip, __FILE__, __LINE__, why.c_str()));
}

// Returns "" when strace works, otherwise the reason. It really traces /bin/true, because an
// installed strace may still be refused ptrace. The probe runs once per process and its answer is
// kept.
std::string StraceMissing() {
  static const std::string missing = [] {
    const char* strace = "/usr/bin/strace";
    if (access(strace, X_OK) != 0) return std::string("strace is not installed (apt-get install strace)");
    TempDir dir("tervo-strace-probe");
    const std::string err = (dir.Path() / "err").string();
    pid_t pid = fork();
    if (pid < 0) Fail("fork failed");
    if (pid == 0) {
      int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int nul = open("/dev/null", O_RDWR);
      if (fd < 0 || nul < 0) _exit(127);
      dup2(nul, 0);
      dup2(nul, 1);
      dup2(fd, 2);
      // The trace itself goes to /dev/null, so the error file holds only strace's own complaints,
      // whose first line becomes part of the reason.
      execl(strace, strace, "-f", "-o", "/dev/null", "/bin/true", static_cast<char*>(nullptr));
      _exit(127);
    }
    bool timedOut = false;
    int st = WaitChild(pid, kStartTimeoutMs, timedOut, false);
    if (!timedOut && WIFEXITED(st) && WEXITSTATUS(st) == 0) return std::string();
    std::string why = Slurp(err);
    if (auto nl = why.find('\n'); nl != std::string::npos) why.resize(nl);
    std::string how = "; allow a process to trace its own children";
    // Scopes 0 and 1 let a parent trace its own children, so the sysctl advice is given only for 2
    // and 3.
    const std::string scope = FirstLine("/proc/sys/kernel/yama/ptrace_scope");
    if (scope == "2" || scope == "3")
      how += " (`sysctl kernel.yama.ptrace_scope=1`; 3 holds until the next boot)";
    else
      how += " (is the test run itself traced, or does a container's seccomp profile refuse ptrace?)";
    return "strace cannot trace the program it starts (" + (why.empty() ? std::string("no message") : why) + ")" + how;
  }();
  return missing;
}

// Fails with EPERM when namespaces are refused on purpose, so callers go down the same path as for
// a refusal by the kernel.
int Unshare(int flags) {
  if (NamespacesRefusedOnPurpose()) {
    errno = EPERM;
    return -1;
  }
  return unshare(flags);
}

// The probe runs in a child because unshare would otherwise change the test process itself. The
// child's exit status carries the errno: 0 lets the test go on, while 1 (EPERM) ends in SkipTest
// with that error. Later calls reuse the first result.
void RequirePrivateDev() {
  const bool userNs = geteuid() != 0;
  // A child takes the namespaces a run would take and tells the errno.
  static const int error = [userNs] {
    NamespacesRefusedOnPurpose();  // settled here, so that the child only reads it
    const pid_t pid = fork();
    if (pid < 0) Fail("fork failed");
    if (pid == 0) _exit(Unshare(userNs ? CLONE_NEWUSER | CLONE_NEWNS : CLONE_NEWNS) == 0 ? 0 : errno);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no errno to tell; EINVAL stands in so that the result is still
    // a failure.
    return WIFEXITED(st) ? WEXITSTATUS(st) : EINVAL;
  }();
  if (error != 0) SkipTest(NamespaceRefused(userNs, error));
}

fs::path BinDir() { return FromEnv("TERVO_BIN_DIR", TERVO_HARNESS_BIN_DIR); }
// A name with a slash is taken as a path as it is; a bare name is looked up in BinDir.
fs::path ProgramPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  return BinDir() / name;
}
fs::path SimulatorPath() { return FromEnv("TERVO_SIM", TERVO_HARNESS_SIM); }
fs::path LineSeamPath() { return FromEnv("TERVO_LINE_SEAM", TERVO_HARNESS_LINE_SEAM); }
fs::path FixtureDir() { return FromEnv("TERVO_FIXTURES", TERVO_HARNESS_FIXTURES); }

TempDir::TempDir(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp overwrites the six X characters in place, which is why the pattern is a modifiable
  // string and is read only afterwards.
  if (!mkdtemp(pattern.data())) Fail("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code does not throw for file system errors, which matters in a
  // destructor.
  std::error_code e;
  fs::remove_all(path_, e);
}

// ---- Simulator -------------------------------------------------------------------

Simulator::Simulator(const SimConfig& c, const fs::path& dir) : dir_(dir) {
  fs::create_directories(dir_);
  transcript_ = dir_ / "transcript.txt";
  state_ = dir_ / "state.fix";
  ready_ = dir_ / "ready";
  log_ = dir_ / "sim.log";
  fs::path fixture;
  // Text given in the configuration wins over a named fixture. A named one is looked up in
  // FixtureDir unless it contains a slash, and must exist.
  if (!c.fixtureText.empty()) {
    fixture = dir_ / "fixture.fix";
    std::ofstream(fixture, std::ios::binary) << c.fixtureText;
  } else if (!c.fixture.empty()) {
    fixture = c.fixture.find('/') != std::string::npos ? fs::path(c.fixture) : FixtureDir() / c.fixture;
    if (!fs::exists(fixture)) Fail("no fixture " + fixture.string());
  }
  CArgs args;
  args.s = {SimulatorPath().string(), "--transcript", transcript_.string(), "--state-out", state_.string(),
            "--ready", ready_.string()};
  if (!fixture.empty()) args.s.insert(args.s.end(), {"--fixture", fixture.string()});
  if (!c.script.empty()) {
    fs::path script = dir_ / "faults.txt";
    std::ofstream(script, std::ios::binary) << c.script;
    args.s.insert(args.s.end(), {"--script", script.string()});
  }
  if (c.tcp) {
    // Port 0 leaves the choice to the system; the number in use is read back from the ready file
    // below.
    args.s.insert(args.s.end(), {"--tcp", "0"});
  } else {
    // Set for terminal links only. With TCP the path stays empty, so DeviceLines and PcLines give
    // 0 and SetDeviceLines fails.
    lines_ = dir_ / "lines";
    args.s.insert(args.s.end(), {"--lines", lines_.string()});
  }
  if (c.mux) args.s.insert(args.s.end(), {"--mux", std::to_string(c.mux), "--channel", std::to_string(c.channel)});
  if (c.controller) args.s.push_back("--controller");
  if (c.modem) args.s.push_back("--modem");
  if (c.queueId) args.s.insert(args.s.end(), {"--queue", std::to_string(c.queueId)});
  args.s.insert(args.s.end(), c.extraArgs.begin(), c.extraArgs.end());

  std::string logPath = log_.string();
  // Built before the fork, so the child need not allocate memory; args.s must not be touched from
  // here on.
  char** argv = args.Get();
  pid_ = fork();
  if (pid_ < 0) Fail("fork failed");
  if (pid_ == 0) {
    int fd = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    int nul = open("/dev/null", O_RDONLY);
    if (nul >= 0) dup2(nul, 0);
    execv(argv[0], argv);
    _exit(127);
  }
  auto deadline = Clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  // The ready file is the start signal. Each round also checks whether the child has already
  // ended, so a failed start is reported at once with its log instead of after the whole time
  // limit.
  while (!fs::exists(ready_)) {
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      // The child has just been reaped, so its number may be given to another process; -1 keeps
      // Stop from signalling it.
      pid_ = -1;
      Fail("the simulator did not start: " + Slurp(log_));
    }
    if (Clock::now() > deadline) {
      // A constructor that throws gets no destructor call, so the child has to be stopped here or
      // it would keep running.
      Stop();
      Fail("the simulator did not become ready");
    }
    usleep(2000);
  }
  std::istringstream ready(Slurp(ready_));
  std::string word, value;
  // The file holds pairs of a word and a value: "tcp 4000" sets port_ to 4000, and unknown words
  // are passed over.
  while (ready >> word >> value) {
    if (word == "pty") pty_ = value;
    if (word == "tcp") port_ = std::atoi(value.c_str());
  }
}

Simulator::~Simulator() {
  try {
    Stop();
  } catch (...) {
  }
}

void Simulator::Stop() {
  // Makes a second call harmless, and guards kill against 0 and -1, which would signal the
  // caller's group or every process it may reach.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  bool timedOut = false;
  int st = WaitChild(pid_, 20000, timedOut, false);
  // -1 means it had to be killed after 20 seconds; death by a signal is coded as in a shell, so
  // SIGTERM (15) gives 143.
  exit_ = timedOut ? -1 : WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  pid_ = -1;
}

std::string Simulator::LogText() const { return Slurp(log_); }

// Splits each line at its first blank. In "1.25 PC> 1B" the blank is at 4, the tag is characters 5
// to 7 and the hex starts at 9. Any other tag makes a note, whose text begins three characters
// after the blank. Lines with fewer than three characters after the blank are dropped, and hex
// that does not parse gives a chunk without bytes.
std::vector<Chunk> Simulator::Transcript() const {
  std::vector<Chunk> out;
  std::istringstream in(Slurp(transcript_));
  std::string line;
  while (std::getline(in, line)) {
    std::size_t sp = line.find(' ');
    if (sp == std::string::npos || line.size() < sp + 4) continue;
    Chunk c;
    c.time = std::atof(line.substr(0, sp).c_str());
    std::string tag = line.substr(sp + 1, 3);
    std::string rest = line.size() > sp + 5 ? line.substr(sp + 5) : "";
    if (tag == "PC>" || tag == "PC<") {
      c.kind = tag == "PC>" ? Chunk::FromPc : Chunk::ToPc;
      c.bytes = tsim::ParseHex(rest).value_or(std::vector<std::uint8_t>{});
    } else {
      c.kind = Chunk::Note;
      c.text = line.substr(sp + 3);
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::string Simulator::TranscriptText() const { return Slurp(transcript_); }

std::vector<std::uint8_t> Simulator::BytesFromPc() const {
  std::vector<std::uint8_t> b;
  for (const auto& c : Transcript())
    if (c.kind == Chunk::FromPc) b.insert(b.end(), c.bytes.begin(), c.bytes.end());
  return b;
}

std::vector<std::uint8_t> Simulator::BytesToPc() const {
  std::vector<std::uint8_t> b;
  for (const auto& c : Transcript())
    if (c.kind == Chunk::ToPc) b.insert(b.end(), c.bytes.begin(), c.bytes.end());
  return b;
}

// Joins neighbouring chunks of one direction into a line: A and B from the PC, then C to it, give
// "> A B" and "< C". How the bytes were cut into chunks therefore does not matter as long as the
// direction stays the same.
std::string Simulator::Exchanges() const {
  std::string out;
  int last = -1;
  for (const auto& c : Transcript()) {
    if (c.kind == Chunk::Note) {
      // Forgetting the direction makes the next chunk open a new line even when it goes the same
      // way as the last. Other notes leave the line unbroken.
      if (c.text.rfind("exchange ", 0) == 0) last = -1;
      continue;
    }
    int dir = c.kind == Chunk::FromPc ? 0 : 1;
    if (dir != last) {
      if (!out.empty()) out += '\n';
      out += dir == 0 ? ">" : "<";
      last = dir;
    }
    out += ' ' + tsim::HexOf(c.bytes);
  }
  if (!out.empty()) out += '\n';
  return out;
}

std::vector<std::string> Simulator::Notes() const {
  std::vector<std::string> n;
  for (const auto& c : Transcript())
    if (c.kind == Chunk::Note) n.push_back(c.text);
  return n;
}

bool Simulator::HasNote(const std::string& part) const {
  for (const auto& n : Notes())
    if (n.find(part) != std::string::npos) return true;
  return false;
}

// HasNote reads the transcript file afresh each time, so lines added while waiting are seen. The
// first look comes before the deadline check, so a limit of 0 still finds a note that is already
// there.
bool Simulator::WaitForNote(const std::string& part, int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!HasNote(part)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string Simulator::StateText() const { return Slurp(state_); }

tsim::Fixture Simulator::State() const {
  tsim::Fixture f;
  std::string error;
  if (!f.Parse(StateText(), error)) Fail("state: " + error);
  return f;
}

void Simulator::SetDeviceLines(std::uint32_t bits) {
  tsim_line_shm* m = MapLines(lines_);
  if (!m) Fail("no line file");
  // The release store pairs with acquire loads of the same word; the file is shared with another
  // process, so no mutex of this one could order the accesses.
  __atomic_store_n(&m->in_lines, bits, __ATOMIC_RELEASE);
  munmap(m, sizeof *m);
}

std::uint32_t Simulator::DeviceLines() const {
  tsim_line_shm* m = MapLines(lines_);
  // Without a line file the answer is 0, the same as with no line set.
  if (!m) return 0;
  std::uint32_t v = __atomic_load_n(&m->in_lines, __ATOMIC_ACQUIRE);
  munmap(m, sizeof *m);
  return v;
}

std::uint32_t Simulator::PcLines() const {
  tsim_line_shm* m = MapLines(lines_);
  if (!m) return 0;
  std::uint32_t v = __atomic_load_n(&m->out_lines, __ATOMIC_ACQUIRE);
  munmap(m, sizeof *m);
  return v;
}

bool MatchesGolden(const std::string& actual, const std::string& golden, std::string* diff) {
  auto lines = [](const std::string& t, bool isGolden) {
    std::vector<std::vector<std::string>> out;
    std::istringstream in(t);
    std::string l;
    while (std::getline(in, l)) {
      std::istringstream w(l);
      std::vector<std::string> words;
      std::string x;
      while (w >> x) words.push_back(x);
      if (words.empty() || (isGolden && words[0][0] == '#')) continue;
      out.push_back(words);
    }
    return out;
  };
  auto a = lines(actual, false), g = lines(golden, true);
  // Runs to the longer of the two, so a missing or surplus line is a difference too, shown as
  // "(nothing)" on the short side.
  for (std::size_t i = 0; i < std::max(a.size(), g.size()); ++i) {
    auto show = [](const std::vector<std::vector<std::string>>& v, std::size_t k) {
      if (k >= v.size()) return std::string("(nothing)");
      std::string s;
      for (const auto& w : v[k]) s += (s.empty() ? "" : " ") + w;
      return s;
    };
    // Equal word counts are settled first; the loop below relies on them to index both lines.
    bool same = i < a.size() && i < g.size() && a[i].size() == g[i].size();
    for (std::size_t k = 0; same && k < a[i].size(); ++k)
      if (g[i][k] != "??" && g[i][k] != a[i][k]) same = false;
    if (!same) {
      if (diff) *diff = "line " + std::to_string(i + 1) + ": got \"" + show(a, i) + "\", expected \"" + show(g, i) + "\"";
      return false;
    }
  }
  return true;
}

// ---- ServerPeer ----------------------------------------------------------------------

namespace {
// System V queues count the size without mtype, so the payload is 4 + 4 + 1 + 3 = 12 bytes, the
// figure given to msgrcv and msgsnd. A change of the fields must change both calls.
struct QueueMessage {
  long mtype;
  std::int32_t pid;
  std::int32_t value;
  char code;
  char pad[3];
};
}  // namespace

ServerPeer::ServerPeer() {
  // The suite reads identifier 0 as "no queue": create and remove until the
  // system gives another one.
  std::vector<int> zeros;
  for (int tries = 0; tries < 16; ++tries) {
    int id = msgget(IPC_PRIVATE, IPC_CREAT | 0600);
    if (id < 0) Fail(std::string("msgget: ") + std::strerror(errno));
    if (id != 0) {
      id_ = id;
      break;
    }
    // A queue numbered 0 is kept until the search is over: removed at once, its number could come
    // straight back.
    zeros.push_back(id);
  }
  for (int z : zeros) msgctl(z, IPC_RMID, nullptr);
  if (id_ <= 0) Fail("no message queue other than 0");
  // Started last, because the loop uses id_ from its first step.
  thread_ = std::thread([this] { Loop(); });
}

ServerPeer::~ServerPeer() {
  // The thread is joined before the queue is removed. Loop never blocks in msgrcv, so it notices
  // the flag after a short sleep at most.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  msgctl(id_, IPC_RMID, nullptr);
}

void ServerPeer::Loop() {
  while (!stop_) {
    QueueMessage m{};
    // Type -1 takes messages of type 1 only, as types are positive. Answers from Send carry the
    // receiver's pid as type and so stay in the queue for that process.
    ssize_t n = msgrcv(id_, &m, 12, -1, IPC_NOWAIT);
    if (n < 0) {
      // The queue is gone, so the thread ends; for any other error, such as an empty queue, it
      // waits a millisecond and tries again.
      if (errno == EIDRM || errno == EINVAL) return;
      usleep(1000);
      continue;
    }
    struct ToSend {
      int pid;
      std::string commands;
      fs::path then;
    };
    // Answers are gathered under the lock and sent after it is released, so Messages and On do not
    // wait for queue or file work.
    std::vector<ToSend> toSend;
    {
      std::lock_guard<std::mutex> lock(mu_);
      messages_.push_back({m.pid, m.code, m.value});
      // The new message is already in the list, so the count starts at 1. A rule with nth 2 stays
      // quiet at the first message of its code and fires at the second. One added after its nth
      // message has come never fires.
      int seen = 0;
      for (const auto& x : messages_)
        if (x.code == m.code) ++seen;
      for (auto& r : rules_) {
        if (!r.done && r.code == m.code && r.nth == seen) {
          r.done = true;
          toSend.push_back({m.pid, r.commands, r.then});
        }
      }
    }
    for (const auto& x : toSend) {
      for (char c : x.commands) Send(x.pid, c);
      // Created after the commands were handed to Send, so the file's appearance marks that point
      // for whoever watches it.
      if (!x.then.empty()) std::ofstream(x.then).put('\n');
    }
  }
}

std::vector<ServerPeer::Message> ServerPeer::Messages() const {
  std::lock_guard<std::mutex> lock(mu_);
  return messages_;
}

std::string ServerPeer::Codes() const {
  std::string s;
  for (const auto& m : Messages()) s += m.code;
  return s;
}

// The type is the addressee's pid, which must be positive for msgsnd. False means the message was
// not queued, for instance because the queue is full; IPC_NOWAIT keeps the call from blocking
// then.
bool ServerPeer::Send(int pid, char code) const {
  QueueMessage m{};
  m.mtype = pid;
  m.pid = 0;
  m.code = code;
  return msgsnd(id_, &m, 12, IPC_NOWAIT) == 0;
}

void ServerPeer::On(char code, const std::string& commands, int nth, const fs::path& then) {
  std::lock_guard<std::mutex> lock(mu_);
  rules_.push_back({code, nth, commands, then});
}

// Counts all messages since the start, including those before the call. The deadline is checked
// first, so a limit of 0 returns false without looking.
bool ServerPeer::WaitFor(char code, int count, int timeoutMs) const {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < deadline) {
    int n = 0;
    for (const auto& m : Messages())
      if (m.code == code) ++n;
    if (n >= count) return true;
    usleep(2000);
  }
  return false;
}

// The lines carry no names, so their order is the format: moving one changes the meaning of those
// after it.
std::string ServerPeer::ConfigText(const fs::path& dir, const ConfigOptions& o) const {
  std::string eol = "\r\n";
  auto line = [&](const std::string& v) { return "$" + v + eol; };
  std::string d = dir.string() + "/";
  return line("13:10") + line(d + "KONFIG.TXT") + line(d + "RAPORT.TXT") + line(d + "KOMENT.TXT") +
         line(d + "MODKONF.TXT") + line(d + "ECRTBUF.TXT") + line(std::to_string(id_)) + line(o.debug ? "1" : "0") +
         line(o.startSuspended ? "1" : "0") + line(o.nameFileInError ? "1" : "0") +
         line(std::to_string(o.counterEvery)) + line(std::to_string(o.linesEvery)) +
         line(std::to_string(o.outLinesEvery));
}

// ---- Shop ------------------------------------------------------------------------------

Shop::Shop() : root_("tervo-shop") {
  work_ = root_.Path() / "shop";
  // Kept beside the working directory, not in it, so the devices' files do not mix with those of
  // the program.
  simDir_ = root_.Path() / "devices";
  fs::create_directories(work_);
  fs::create_directories(simDir_);
}

Shop::~Shop() {
  // The body runs before any member is destroyed, so the simulators end while their directories
  // still exist.
  for (auto& s : sims_) {
    try {
      s->Stop();
    } catch (...) {
    }
  }
}

// Relative names are taken from the working directory and absolute ones as they are; Read and
// Exists follow the same rule. An old file is replaced.
void Shop::Write(const std::string& name, const std::string& content) const {
  fs::path p = fs::path(name).is_absolute() ? fs::path(name) : work_ / name;
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) Fail("cannot write " + p.string());
  out << content;
}

std::string Shop::Read(const std::string& name) const {
  return Slurp(fs::path(name).is_absolute() ? fs::path(name) : work_ / name);
}

bool Shop::Exists(const std::string& name) const {
  return fs::exists(fs::path(name).is_absolute() ? fs::path(name) : work_ / name);
}

std::vector<std::string> Shop::Lines(const std::string& name) const {
  std::vector<std::string> out;
  std::istringstream in(Read(name));
  std::string l;
  while (std::getline(in, l)) {
    // Drops the CR of a CRLF ending, so both kinds of line ending give equal results.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// An empty field keeps its place: "a", "" and "b" give two tabs between a and b.
std::string Shop::Line(const std::vector<std::string>& fields) {
  std::string s;
  for (std::size_t i = 0; i < fields.size(); ++i) s += (i ? "\t" : "") + fields[i];
  return s;
}

// Writes three header lines starting with #, of which only the first has content, then one $ line
// per data line. Number 1 with the data X gives #1, #, # and $X, each ending in CRLF.
void Shop::WriteInput(const std::string& name, const std::string& registerNo,
                      const std::vector<std::string>& dataLines) const {
  std::string t = "#" + registerNo + "\r\n#\r\n#\r\n";
  for (const auto& l : dataLines) t += "$" + l + "\r\n";
  Write(name, t);
}

void Shop::AddKonfigLine(const std::string& fields) { konfig_.push_back(fields); }

std::string Shop::KonfigText() const {
  std::string t;
  for (const auto& l : konfig_) t += "$" + l + "\r\n";
  return t;
}

// Starts the simulator first, because its port or terminal is known only once it is ready, then
// adds the matching configuration line. The reference returned stays good when more devices are
// attached, since the vector holds pointers.
Simulator& Shop::Attach(const std::string& registerNo, const std::string& association, SimConfig config,
                        int timeoutSec, const std::string& name, const std::string& field5) {
  std::string upper = association;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // These words force a TCP simulator whatever the configuration says; the search uses the
  // upper-case copy, so the case in the association does not matter.
  bool tcpWord = upper.find(":MUX5:") != std::string::npos || upper.find(":MUX6:") != std::string::npos ||
                 upper.find(":STX6:") != std::string::npos;
  if (tcpWord) config.tcp = true;
  // The running count keeps the directories apart when one register number is attached twice.
  fs::path dir = simDir_ / ("register-" + registerNo + "-" + std::to_string(sims_.size()));
  sims_.push_back(std::make_unique<Simulator>(config, dir));
  Simulator& sim = *sims_.back();
  std::string f5 = field5;
  if (sim.TcpPort()) {
    for (std::size_t at; (at = f5.find("{port}")) != std::string::npos;) f5.replace(at, 6, std::to_string(sim.TcpPort()));
  } else if (upper.rfind("COM", 0) == 0) {
    int com = std::atoi(upper.c_str() + 3);
    if (com < 1) Fail("no port in " + association);
    // Run turns the number into a device name: COM3 is stored under 3 and appears as /dev/ttyS2. A
    // second device on the same port replaces the first here.
    ports_[com] = sim.PtyPath();
    lineFiles_.push_back(sim.LinesFile().string());
  }
  std::string line = registerNo + "\t" + association + "\t" + std::to_string(timeoutSec);
  // An empty name is still written when a fifth field follows, so that the field keeps its
  // position.
  if (!name.empty() || !f5.empty()) line += "\t" + name;
  if (!f5.empty()) line += "\t" + f5;
  konfig_.push_back(line);
  return sim;
}

ServerPeer& Shop::Server() {
  if (!server_) server_ = std::make_unique<ServerPeer>();
  return *server_;
}

std::string Shop::WriteServerConfig(const std::string& name, const ServerPeer::ConfigOptions& o) {
  Write(name, Server().ConfigText(work_, o));
  return (work_ / name).string();
}

// Prepares arguments, environment and bindings, then forks; the child builds its /dev and starts
// the program, while the parent waits, reads the set-up report and collects the output. A refused
// namespace skips the test, and any other set-up failure throws.
RunResult Shop::Run(const std::string& program, const std::vector<std::string>& args, int timeoutMs) {
  // Written anew for each run, which overwrites changes an earlier run made to the file.
  if (writeKonfig_ && !konfig_.empty()) Write("KONFIG.TXT", KonfigText());
  fs::path exe = ProgramPath(program);
  if (!fs::exists(exe)) Fail("no program " + exe.string());

  static int runNo = 0;
  fs::path runDir = root_.Path() / ("run-" + std::to_string(++runNo));
  fs::create_directories(runDir);
  fs::path devsave = runDir / "dev";
  fs::create_directories(devsave);
  std::string outPath = (runDir / "stdout").string(), errPath = (runDir / "stderr").string();

  // Everything the child needs is made before the fork: after it only plain
  // system calls run.
  CArgs argv;
  argv.s.push_back(exe.string());
  argv.s.insert(argv.s.end(), args.begin(), args.end());
  CArgs envp;
  // The inherited values of these three are left out because each is added again below; two
  // entries of one name would make it unclear which one counts.
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("LD_PRELOAD=", 0) == 0 || v.rfind("TERVO_LINE_FILES=", 0) == 0 || v.rfind("ASAN_OPTIONS=", 0) == 0)
      continue;
    envp.s.push_back(v);
  }
  std::string lineFiles;
  for (const auto& l : lineFiles_) lineFiles += (lineFiles.empty() ? "" : ":") + l;
  envp.s.push_back("LD_PRELOAD=" + LineSeamPath().string());
  envp.s.push_back("TERVO_LINE_FILES=" + lineFiles);
  const char* asan = std::getenv("ASAN_OPTIONS");
  // The preloaded library comes ahead of the ASan runtime, which by default refuses to start in
  // that order. The caller's own options are kept in front.
  envp.s.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                   "verify_asan_link_order=0");
  envp.s.insert(envp.s.end(), env_.begin(), env_.end());

  static constexpr const char* kNodes[] = {"null", "zero", "full", "random", "urandom", "tty", "ptmx"};
  static constexpr const char* kDirs[] = {"pts", "shm"};
  struct Bind {
    std::string from, to;
    bool dir;
  };
  std::vector<Bind> binds;
  std::string dev = devsave.string();
  // The sources lie under the saved copy, because /dev itself will be covered by an empty tmpfs
  // when they are bound.
  for (const char* n : kNodes)
    if (fs::exists(fs::path("/dev") / n)) binds.push_back({dev + "/" + n, std::string("/dev/") + n, false});
  for (const char* n : kDirs)
    if (fs::is_directory(fs::path("/dev") / n)) binds.push_back({dev + "/" + n, std::string("/dev/") + n, true});
  // Must follow the directories above: a terminal path under /dev/pts can be resolved again only
  // once pts is bound into the new /dev.
  for (const auto& [com, pty] : ports_) binds.push_back({pty, "/dev/ttyS" + std::to_string(com - 1), false});
  std::string work = work_.string();
  char** av = argv.Get();
  char** ev = envp.Get();
  // Without root the mount namespace comes with a user namespace of its
  // own, in which the caller is root.
  const bool userNs = userNs_ || geteuid() != 0;
  NamespacesRefusedOnPurpose();  // settled here, so that the child only reads it
  // Maps a single id: for user 1000 the text is "0 1000 1", so 0 inside is 1000 outside.
  const std::string uidMap = "0 " + std::to_string(geteuid()) + " 1";
  const std::string gidMap = "0 " + std::to_string(getegid()) + " 1";
  // The child tells which step of the set-up failed (and its errno) through
  // a pipe that a successful exec closes.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) Fail("pipe failed");

  pid_t pid = fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) {
    close(report[0]);
    auto fail = [&](SetupStep step) {
      // errno is taken first, before the write can change it. The parent goes by the bytes in the
      // pipe, not by the exit status 126, which a program could return itself.
      SetupFailure f{step, errno};
      ssize_t n = write(report[1], &f, sizeof f);
      (void)n;
      _exit(126);
    };
    // Makes the child a group leader, which the group kill in WaitChild relies on.
    setpgid(0, 0);
    if (userNs) {
      if (Unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) fail(SetupStep::Namespace);
      // Without privileges the kernel accepts a gid_map only after setgroups is denied, so this
      // comes before the maps. ENOENT is let through for kernels that have no such file.
      if (!WriteProcFile("/proc/self/setgroups", "deny") && errno != ENOENT) fail(SetupStep::IdMap);
      if (!WriteProcFile("/proc/self/uid_map", uidMap.c_str())) fail(SetupStep::IdMap);
      if (!WriteProcFile("/proc/self/gid_map", gidMap.c_str())) fail(SetupStep::IdMap);
    } else if (Unshare(CLONE_NEWNS) != 0) {
      fail(SetupStep::Namespace);
    }
    // Where / is a shared mount, the mounts below would otherwise spread to the machine's own
    // namespace and cover its /dev.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail(SetupStep::Mount);
    // Has to come before the tmpfs, which hides the old nodes; the bindings take them from here.
    if (mount("/dev", dev.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) fail(SetupStep::Mount);
    if (mount("tmpfs", "/dev", "tmpfs", MS_NOSUID, "mode=755") != 0) fail(SetupStep::Mount);
    for (const auto& b : binds) {
      if (b.dir) {
        mkdir(b.to.c_str(), 0755);
      } else {
        // A bind mount needs an existing target of the same kind, so a node gets an empty file and
        // a directory gets a directory.
        int fd = open(b.to.c_str(), O_CREAT | O_WRONLY, 0600);
        if (fd >= 0) close(fd);
      }
      if (mount(b.from.c_str(), b.to.c_str(), nullptr, MS_BIND | (b.dir ? MS_REC : 0), nullptr) != 0)
        fail(SetupStep::Mount);
    }
    if (symlink("/proc/self/fd", "/dev/fd") != 0 || symlink("/proc/self/fd/0", "/dev/stdin") != 0 ||
        symlink("/proc/self/fd/1", "/dev/stdout") != 0 || symlink("/proc/self/fd/2", "/dev/stderr") != 0)
      fail(SetupStep::Mount);
    // The bindings already made hold their own mounts, so the saved copy can go; detaching works
    // even while parts of it are in use.
    umount2(dev.c_str(), MNT_DETACH);
    if (chdir(work.c_str()) != 0) fail(SetupStep::Files);
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) fail(SetupStep::Files);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Success closes the pipe's last write end, and the parent reads end of file. A failed exec is
    // not reported there and shows only as status 127.
    execve(av[0], av, ev);
    _exit(127);
  }
  // The parent's own write end must be closed, or the read below would wait for ever after a good
  // start.
  close(report[1]);
  RunResult r;
  int st = WaitChild(pid, timeoutMs, r.timedOut, true);
  SetupFailure failure{};
  ssize_t got;
  do {
    got = read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  // A whole record means that the program never started. After a successful exec the read gives 0
  // bytes and the wait status counts.
  if (got == static_cast<ssize_t>(sizeof failure)) {
    if (failure.step == SetupStep::Namespace) SkipTest(NamespaceRefused(userNs, failure.error));
    Fail("the private mount namespace could not be set up (" + std::string(StepName(failure.step)) + ": " +
         std::strerror(failure.error) + ")");
  }
  if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) r.signal = WTERMSIG(st);
  r.out = Slurp(outPath);
  r.err = Slurp(errPath);
  return r;
}

}  // namespace tervo::harness
