// tervosim: one simulated device of the family on a pseudo-terminal or a
// TCP port, for the tests and for trying the suite without hardware.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "sim.h"

namespace tsim {
// Turns the command line into Options, installs the signal handling and hands over to a Session,
// whose Run result becomes the exit code. A wrong command line ends with 2, a session that cannot
// start with 1. The signal handler shares only the stop flag with the rest of the program.
extern volatile std::sig_atomic_t g_stopRequested;
}

namespace {

// Only stores to a volatile sig_atomic_t, one of the few things a signal handler may do.
void OnSignal(int) { tsim::g_stopRequested = 1; }

void Usage() {
  std::fputs(
      "usage: tervosim --fixture FILE [options]\n"
      "  --fixture FILE      profile and state of the device\n"
      "  --state-out FILE    write the state there at exit\n"
      "  --transcript FILE   every byte in both directions\n"
      "  --script FILE       fault script\n"
      "  --lines FILE        modem-line file for the line seam (pty only)\n"
      "  --ready FILE        written when the device listens (else stdout)\n"
      "  --tcp PORT          listen on 127.0.0.1:PORT (0: any) instead of a pty\n"
      "  --mux KIND          multiplexer before the device: 1 DTR/RTS, 2 FEh, 3 ESC 01h\n"
      "  --channel N         the device's channel on the multiplexer (default 1)\n"
      "  --controller        the modem controller stands before the device\n"
      "  --modem             a Hayes-style modem stands before everything\n"
      "  --queue ID          server queue for the 'queue' fault\n"
      "  --byte-timeout MS   wait for the next byte of a request (default 2000)\n",
      stderr);
}

}  // namespace

int main(int argc, char** argv) {
  tsim::Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves the loop's own index on, so the value is not read again as an option. Whatever follows
    // is taken as it is, even a word starting with dashes.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "tervosim: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    auto number = [&]() {
      std::string v = next();
      auto n = tsim::ParseNumber(v);
      if (!n) {
        std::fprintf(stderr, "tervosim: %s: not a number: %s\n", a.c_str(), v.c_str());
        std::exit(2);
      }
      return static_cast<int>(*n);
    };
    if (a == "--fixture") o.fixture = next();
    else if (a == "--state-out") o.stateOut = next();
    else if (a == "--transcript") o.transcript = next();
    else if (a == "--script") o.script = next();
    else if (a == "--lines") o.linesFile = next();
    else if (a == "--ready") o.readyFile = next();
    else if (a == "--tcp") {
      // A flag of its own, because port 0 is a valid request and cannot stand for "no TCP".
      o.tcp = true;
      o.tcpPort = number();
    } else if (a == "--mux") o.mux = number();
    else if (a == "--channel") o.channel = number();
    else if (a == "--controller") o.controller = true;
    else if (a == "--modem") o.modem = true;
    else if (a == "--queue") o.queueId = number();
    else if (a == "--byte-timeout") o.byteTimeoutMs = number();
    else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "tervosim: unknown option %s\n", a.c_str());
      Usage();
      return 2;
    }
  }
  if (o.mux < 0 || o.mux > 3) {
    std::fputs("tervosim: --mux takes 0 to 3\n", stderr);
    return 2;
  }
  // The zeroed flags leave SA_RESTART out, so a signal makes a blocked read return with EINTR
  // instead of carrying on.
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // A write to a peer that has closed then fails with EPIPE instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  tsim::Session s(o);
  std::string error;
  if (!s.Start(error)) {
    std::fprintf(stderr, "tervosim: %s\n", error.c_str());
    return 1;
  }
  return s.Run();
}
