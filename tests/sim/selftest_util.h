// A hand-driven PC end of a line for the self-tests: bytes written by the
// test, bytes read back under a generous deadline.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "harness.h"
#include "wire.h"

namespace selftest {

using tsim::Bytes;

// Gives a test the PC side of a running simulator's line, over loopback TCP when the simulator has
// a TCP port and over its pseudo-terminal otherwise. ReceiveFrame and ReceiveControllerAnswer are
// built on Receive and take single bytes until they find the start of an answer. Failures are not
// thrown: a failed open leaves the descriptor at -1, which Ok reports, and a read that times out
// hands back what had come. WaitForNote serves requests that get no answer, and Frame builds the
// TervoSTX text that Send writes.
class PcEnd {
 public:
  explicit PcEnd(const tervo::harness::Simulator& sim) {
    if (sim.TcpPort()) {
      fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(static_cast<std::uint16_t>(sim.TcpPort()));
      if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd_);
        fd_ = -1;
      }
    } else {
      fd_ = open(sim.PtyPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (fd_ >= 0) {
        // Raw mode keeps the terminal layer from echoing, line-buffering or translating bytes; a
        // binary 03h or 0Dh would not get through unchanged otherwise.
        termios t{};
        tcgetattr(fd_, &t);
        cfmakeraw(&t);
        tcsetattr(fd_, TCSANOW, &t);
      }
    }
  }
  ~PcEnd() {
    if (fd_ >= 0) close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }
  void Send(const Bytes& b) const {
    std::size_t off = 0;
    while (off < b.size()) {
      // A write may take only part of the buffer, so the rest is offered again from off.
      ssize_t n = write(fd_, b.data() + off, b.size() - off);
      if (n <= 0) return;
      off += static_cast<std::size_t>(n);
    }
  }
  void Send(const std::string& s) const { Send(Bytes(s.begin(), s.end())); }
  // Reads until n bytes have come (or the generous deadline passed).
  Bytes Receive(std::size_t n, int timeoutMs = 10000) const {
    Bytes out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < n && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      std::uint8_t buf[4096];
      // Asks for no more than is still missing, so that bytes of the following answer stay in the
      // line for the next call.
      ssize_t r = read(fd_, buf, std::min(sizeof buf, n - out.size()));
      if (r <= 0) break;
      out.insert(out.end(), buf, buf + r);
    }
    return out;
  }
  // Reads one TervoSTX frame, STX to ETX.
  std::string ReceiveFrame(int timeoutMs = 10000) const {
    std::string f;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      Bytes b = Receive(1, 200);
      if (b.empty()) continue;
      // An STX starts the frame afresh and drops any noise before it; an ETX ends the frame only
      // when the collected text begins with STX.
      if (b[0] == tsim::kStx) f.clear();
      f += static_cast<char>(b[0]);
      if (b[0] == tsim::kEtx && f[0] == static_cast<char>(tsim::kStx)) return f;
    }
    return f;
  }
  // Reads one controller answer frame and decodes it.
  bool ReceiveControllerAnswer(std::uint8_t& status, Bytes& data, int timeoutMs = 10000) const {
    std::size_t sync = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (sync < 5 && std::chrono::steady_clock::now() < deadline) {
      Bytes b = Receive(1, 200);
      if (b.empty()) continue;
      // On a mismatch a T still counts as the first sync letter: TETERVO goes 1, 2, 1, 2, 3, 4, 5
      // and is found.
      sync = b[0] == static_cast<std::uint8_t>(tsim::kSync[sync]) ? sync + 1 : (b[0] == 'T' ? 1 : 0);
    }
    if (sync < 5) return false;
    Bytes head = Receive(2, timeoutMs);
    if (head.size() < 2) return false;
    // The first two encoded bytes are enough to tell the whole encoded length, which includes
    // them, hence total - 2 below.
    std::size_t total = tsim::ControllerEncodedLength(head[0], head[1]);
    Bytes rest = Receive(total - 2, timeoutMs);
    head.insert(head.end(), rest.begin(), rest.end());
    return tsim::ParseControllerAnswer(head, status, data) == tsim::CtlParse::Ok;
  }

 private:
  int fd_ = -1;
};

// Waits until the device's transcript holds a note (the device notes what it
// did with bytes that got no answer).
inline bool WaitForNote(const tervo::harness::Simulator& sim, const std::string& part, int timeoutMs = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (sim.HasNote(part)) return true;
    usleep(5000);
  }
  return false;
}

inline std::string Frame(const std::string& id, const std::string& data) {
  tsim::StxFrame f;
  f.header[0] = id;
  f.data = data;
  return tsim::BuildStxFrame(f);
}

inline const std::string kGsText(1, static_cast<char>(tsim::kGs));

}  // namespace selftest
