// The black-box test harness: a shop with its registers.
//
//   tervo::harness::Shop shop;
//   auto& reg = shop.Attach("1", "COM1:9600:MUX0:0", {.fixture = "register_wib.fix"});
//   shop.WriteInput("WE.TXT", "1");
//   auto r = shop.Run("RdClock", {"WE.TXT", "WY.TXT"});
//   EXPECT_EQ(r.status, 0);
//   EXPECT_THAT(shop.Read("WY.TXT"), ...);
//   reg.Stop();                       // the device writes its state back
//   EXPECT_EQ(reg.State().Get("rings", "", "controller"), "3");
//
// Each attached device is one simulator process (tools: tests/sim).  A run
// takes place in a private mount namespace in which /dev holds only what a
// program needs, and /dev/ttyS<n-1> is the pseudo-terminal of the device
// attached to COMn; the host's /dev is not touched.  As root the run only
// takes a mount namespace; otherwise a user namespace as well, in which the
// caller is root.  A machine that refuses both makes the test a skip.  The line seam is
// preloaded so that the program sees the device's modem lines.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"

namespace tervo::harness {

namespace fs = std::filesystem;

// ---- Where things are --------------------------------------------------------
fs::path BinDir();                              // built programs (TERVO_BIN_DIR)
fs::path ProgramPath(const std::string& name);  // BinDir() / name, unless a path
fs::path SimulatorPath();                       // tervosim (TERVO_SIM)
fs::path LineSeamPath();                        // libtervoline.so (TERVO_LINE_SEAM)
fs::path FixtureDir();                          // tests/sim/fixtures (TERVO_FIXTURES)

// Ends the running test as skipped, with one line saying what the machine
// lacks and how to get it (Google Test shows it; CTest counts a skip).
[[noreturn]] void SkipTest(const std::string& why);
// Empty when strace can run a program and trace it here; otherwise why not
// and how to get it.
std::string StraceMissing();
// unshare(2) as the harness makes its namespaces.  With
// TERVO_REFUSE_NAMESPACES=1 in the environment it fails with EPERM, the way
// a machine that forbids namespaces refuses them (CI runs the suite so once).
int Unshare(int flags);
// Ends the running test as skipped, saying why, when no run here can have
// its private /dev (a mount namespace; without root a user namespace too).
// Shop::Run skips by itself; a test asks first where a program runs on a
// thread of its own or the test needs a namespace for itself.
void RequirePrivateDev();

// Generous limits: test machines can be slow.  Nothing asserts on time.
inline constexpr int kStartTimeoutMs = 30000;
inline constexpr int kRunTimeoutMs = 180000;

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "tervo-h");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// ---- A simulated device ------------------------------------------------------
struct SimConfig {
  std::string fixture{};    // a fixture file: a path, or a name in FixtureDir()
  std::string fixtureText{};  // or the fixture's text itself
  std::string script{};     // fault script text (tests/sim/README.md)
  bool tcp = false;         // a TCP listener on loopback instead of a pty
  int mux = 0;              // multiplexer kind before the device
  int channel = 1;          // the device's channel on it
  bool controller = false;  // modem controller frames
  bool modem = false;       // Hayes-style modem in front
  int queueId = 0;          // server queue for the script's "queue" action
  std::vector<std::string> extraArgs{};
};

struct Chunk {
  double time = 0;
  enum Kind { FromPc, ToPc, Note } kind = Note;
  std::vector<std::uint8_t> bytes;  // FromPc, ToPc
  std::string text;                 // Note
};

class Simulator {
 public:
  Simulator(const SimConfig& config, const fs::path& dir);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  const std::string& PtyPath() const { return pty_; }  // empty on TCP
  int TcpPort() const { return port_; }                // 0 on a pty
  const fs::path& LinesFile() const { return lines_; }
  pid_t Pid() const { return pid_; }

  // Ends the device; it writes its state back.  Called by the destructor.
  void Stop();
  bool Running() const { return pid_ > 0; }
  // After Stop(): 0 when the device ended cleanly (its state was written).
  int ExitStatus() const { return exit_; }
  std::string LogText() const;  // the simulator's own messages

  // The transcript: every byte in both directions and the device's notes.
  std::vector<Chunk> Transcript() const;
  std::string TranscriptText() const;
  // Bytes in one direction, in order.
  std::vector<std::uint8_t> BytesFromPc() const;
  std::vector<std::uint8_t> BytesToPc() const;
  // The exchanges as lines "> 1B FE" (from the PC) and "< 06 74 05 41" (to
  // the PC); consecutive chunks of one direction within one exchange join.
  std::string Exchanges() const;
  std::vector<std::string> Notes() const;
  bool HasNote(const std::string& part) const;
  // Waits until the device has noted this (false when it has not in time).
  bool WaitForNote(const std::string& part, int timeoutMs = kRunTimeoutMs) const;

  // The device's state after Stop().
  tsim::Fixture State() const;
  std::string StateText() const;

  // Modem lines: the device's (CTS, DSR, CD, RI) and the PC's (RTS, DTR),
  // as TIOCM_* bits.
  void SetDeviceLines(std::uint32_t bits);
  std::uint32_t DeviceLines() const;
  std::uint32_t PcLines() const;

 private:
  fs::path dir_, transcript_, state_, lines_, ready_, log_;
  std::string pty_;
  int port_ = 0;
  pid_t pid_ = -1;
  int exit_ = -1;
};

// True when the exchanges equal the golden text, where "??" in the golden
// text stands for any one byte (dates, times) and lines starting with "#"
// are comments.  Otherwise *diff tells where they part.
bool MatchesGolden(const std::string& actual, const std::string& golden, std::string* diff = nullptr);

// ---- The cash-register server ----------------------------------------------------
class ServerPeer {
 public:
  struct Message {
    int pid = 0;
    char code = 0;
    int value = 0;
  };
  ServerPeer();  // creates a private queue (never id 0)
  ~ServerPeer();  // removes it
  ServerPeer(const ServerPeer&) = delete;
  ServerPeer& operator=(const ServerPeer&) = delete;

  int Id() const { return id_; }
  std::vector<Message> Messages() const;
  std::string Codes() const;  // the codes received, in order, e.g. "ACCB"
  // Sends a server command ('a', 'b', 'c', 'l', 'o', 'r', 's' or any byte).
  bool Send(int pid, char code) const;
  // When the nth message with this code has arrived, sends the commands to
  // its sender, in order; then creates the file `then` (when given), which a
  // device's "hold" fault waits for: the device answers once the commands
  // are in the program's queue.
  void On(char code, const std::string& commands, int nth = 1, const fs::path& then = {});
  // Waits until count messages with this code have arrived.
  bool WaitFor(char code, int count = 1, int timeoutMs = kRunTimeoutMs) const;

  struct ConfigOptions {
    bool debug = false;
    bool startSuspended = false;
    bool nameFileInError = true;
    unsigned counterEvery = 0, linesEvery = 0, outLinesEvery = 0;
  };
  // The server-configuration file naming this queue, with the files of the
  // run in dir.
  std::string ConfigText(const fs::path& dir, const ConfigOptions& o) const;

 private:
  void Loop();
  struct Rule {
    char code;
    int nth;
    std::string commands;
    fs::path then;
    bool done = false;
  };
  int id_ = -1;
  mutable std::mutex mu_;
  std::vector<Message> messages_;
  std::vector<Rule> rules_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

// ---- The shop --------------------------------------------------------------------
struct RunResult {
  int status = -1;        // the exit status: the error number
  bool timedOut = false;  // killed after the time limit
  int signal = 0;         // the signal that ended it, if any
  std::string out, err;   // standard output and error
};

class Shop {
 public:
  Shop();
  ~Shop();
  const fs::path& Dir() const { return work_; }  // the run's directory

  // Files of the run, relative to Dir() (or absolute).
  void Write(const std::string& name, const std::string& content) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  std::string Report() const { return Read("RAPORT.TXT"); }
  // The lines of a file without their line ends (CR LF or LF).
  std::vector<std::string> Lines(const std::string& name) const;

  // A device on the line of a register: starts its simulator and adds the
  // register's line to KONFIG.TXT.  On a pty, COMn of the association is
  // bound to the device; on TCP ("tcp" set, or an association of MUX5,
  // MUX6 or STX6) the text "{port}" in field5 becomes the device's port.
  Simulator& Attach(const std::string& registerNo, const std::string& association, SimConfig config,
                    int timeoutSec = 3, const std::string& name = "", const std::string& field5 = "");
  // A line of KONFIG.TXT as it is (without "$" and line end).
  void AddKonfigLine(const std::string& fields);
  std::string KonfigText() const;
  // Off: Run() leaves KONFIG.TXT as the test wrote it.
  void WriteKonfigOnRun(bool on) { writeKonfig_ = on; }

  // An input file: header line 1 names the register; then the data lines.
  void WriteInput(const std::string& name, const std::string& registerNo,
                  const std::vector<std::string>& dataLines = {}) const;
  static std::string Line(const std::vector<std::string>& fields);  // TAB-joined

  // The cash-register server of the shop (created on first use).
  ServerPeer& Server();
  // Writes the server-configuration file and gives its path.
  std::string WriteServerConfig(const std::string& name = "SERWER.CFG",
                                const ServerPeer::ConfigOptions& o = {});

  // Runs a program of the suite in the shop's directory.  KONFIG.TXT is
  // written first when devices or lines were added.
  RunResult Run(const std::string& program, const std::vector<std::string>& args,
                int timeoutMs = kRunTimeoutMs);
  // Extra environment for runs (NAME=VALUE).
  void AddEnv(const std::string& entry) { env_.push_back(entry); }
  // Binds a pty of one's own over COMn (for self-tests).
  void BindPort(int com, const std::string& ptyPath) { ports_[com] = ptyPath; }
  // Runs take a user namespace with the mount namespace even as root (the
  // road an ordinary user's runs always take).
  void UseUserNamespace(bool on) { userNs_ = on; }

 private:
  TempDir root_;
  fs::path work_, simDir_;
  std::vector<std::unique_ptr<Simulator>> sims_;
  std::vector<std::string> konfig_;
  std::map<int, std::string> ports_;
  std::vector<std::string> lineFiles_;
  std::vector<std::string> env_;
  std::unique_ptr<ServerPeer> server_;
  bool writeKonfig_ = true;
  bool userNs_ = false;
};

}  // namespace tervo::harness
