/*
 * Plays a serial device for a program under test: it opens a pseudo-terminal or a loopback TCP
 * port, takes bytes one at a time and sends back answers, bent on request by scripted faults.
 * Start must succeed before Run, because it creates the line object through which bytes are read
 * and written. Run feeds each byte through modem, multiplexer and controller, where configured, to
 * the ESC or STX handler, and answers return through Emit, which applies the faults. Input already
 * read waits in one buffer shared by the reading, waiting and hang-up code. The modem lines live
 * in a shared memory map that exists only for a pseudo-terminal with a line file; without it they
 * read as 0 and cannot be set.
 */
#include "sim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/msg.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

namespace tsim {

// volatile sig_atomic_t is the type a signal handler may write. The read and wait loops test it on
// each pass and poll for at most 20 ms, so a stop request is noticed soon.
volatile std::sig_atomic_t g_stopRequested = 0;

// ---- Transcript -------------------------------------------------------------

bool Transcript::Open(const std::string& path) {
  // Mode "w" empties an existing transcript. While f_ is null, Chunk and Note do nothing, so
  // callers need not ask whether a transcript was wanted.
  f_ = std::fopen(path.c_str(), "w");
  return f_ != nullptr;
}

Transcript::~Transcript() {
  if (f_) std::fclose(f_);
}

namespace {
// Wall-clock seconds and microseconds. The fraction is padded to six digits so that it reads as a
// decimal: 5 s and 42 us give "5.000042".
std::string Stamp() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  char b[32];
  std::snprintf(b, sizeof b, "%ld.%06ld", static_cast<long>(tv.tv_sec), static_cast<long>(tv.tv_usec));
  return b;
}
}  // namespace

void Transcript::Chunk(bool fromPc, const std::uint8_t* p, std::size_t n) {
  if (!f_ || n == 0) return;
  std::fprintf(f_, "%s %s %s\n", Stamp().c_str(), fromPc ? "PC>" : "PC<", HexOf(p, n).c_str());
  // Flushed line by line, so that the transcript can be followed during a run and is not lost if
  // the process dies.
  std::fflush(f_);
}

void Transcript::Note(const std::string& text) {
  if (!f_) return;
  std::fprintf(f_, "%s # %s\n", Stamp().c_str(), text.c_str());
  std::fflush(f_);
}

// ---- The line -------------------------------------------------------------------

namespace {
// Reaches the session through two function pointers, which Start fills with SessionAccess's
// functions. It keeps a reference, so the session must outlive it.
class LineIoImpl : public Io {
 public:
  explicit LineIoImpl(Session& s, bool (*rd)(Session&, std::uint8_t&, int),
                      void (*wr)(Session&, const Bytes&))
      : s_(s), rd_(rd), wr_(wr) {}
  bool Read(std::uint8_t& b, int timeoutMs) override { return rd_(s_, b, timeoutMs); }
  void Write(const Bytes& bytes) override { wr_(s_, bytes); }

 private:
  Session& s_;
  bool (*rd_)(Session&, std::uint8_t&, int);
  void (*wr_)(Session&, const Bytes&);
};
}  // namespace

struct SessionAccess {
  static bool Read(Session& s, std::uint8_t& b, int ms) { return s.ReadByte(b, ms); }
  static void Write(Session& s, const Bytes& b) { s.WriteLine(b); }
};

Session::Session(Options o) : o_(std::move(o)) {}

// A negative descriptor means not open. conn_ goes back to -1 wherever a connection is closed, so
// it is not closed a second time here.
Session::~Session() {
  if (shm_) munmap(shm_, sizeof *shm_);
  if (conn_ >= 0) close(conn_);
  if (listen_ >= 0) close(listen_);
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

// Valid only once Start has created the line object.
Io& Session::LineIo() { return *lineIo_; }

// Forgets the bytes read but not yet consumed: with 10 in the buffer and 4 taken, 6 are dropped.
// Bytes still in the kernel are not touched and arrive with the next read.
void Session::DropBuffered() {
  if (inpos_ < inbuf_.size()) log_.Note("dropped " + std::to_string(inbuf_.size() - inpos_) + " bytes after a refusal");
  inpos_ = inbuf_.size();
}

// A missing type counts as 0, which is in none of the type lists below.
int Session::Type() const { return static_cast<int>(fx_.Int("type", 0)); }

bool Session::Hungarian() const {
  static constexpr int kHu[] = {117, 118, 127, 151, 152, 153, 156, 157};
  int t = Type();
  for (int h : kHu)
    if (h == t) return true;
  return false;
}

bool Session::PharmacyPrinter() const {
  static constexpr int kPharmacy[] = {5, 18, 45, 106, 125, 130};
  for (int t : kPharmacy)
    if (t == Type()) return true;
  return false;
}

// A subset of the Hungarian types: 117, 118 and 127 pass Hungarian() but not this test. A type
// added here belongs in that list too.
bool Session::HungarianWithTaxUnit() const {
  static constexpr int kTcu[] = {151, 152, 153, 156, 157};
  for (int t : kTcu)
    if (t == Type()) return true;
  return false;
}

// A substring search, so one setting can name both protocols. Without the setting the device
// speaks ESC and not STX.
bool Session::SpeaksEsc() const {
  std::string p = fx_.Get("protocols", "esc");
  return p.find("esc") != std::string::npos;
}
bool Session::SpeaksStx() const {
  std::string p = fx_.Get("protocols", "esc");
  return p.find("stx") != std::string::npos;
}

// The state, script and transcript come before the line, so that a bad file fails before any port
// is opened. The line comes before the ready text, which needs the port number or terminal path
// found while opening it.
bool Session::Start(std::string& error) {
  if (!o_.fixture.empty() && !fx_.Load(o_.fixture, error)) return false;
  if (!o_.script.empty() && !script_.Load(o_.script, error)) return false;
  if (!o_.transcript.empty() && !log_.Open(o_.transcript)) {
    error = "cannot write the transcript " + o_.transcript;
    return false;
  }
  lineIo_ = std::make_unique<LineIoImpl>(*this, &SessionAccess::Read, &SessionAccess::Write);
  if (o_.controller) ctl_ = std::make_unique<Controller>(*this);
  if (o_.modem) modem_ = std::make_unique<Modem>(*this);
  if (!(o_.tcp ? OpenTcp(error) : OpenPty(error))) return false;

  std::string ready = o_.tcp ? "tcp " + std::to_string(o_.tcpPort) + "\n" : "pty " + ptyPath_ + "\n";
  ready += "pid " + std::to_string(getpid()) + "\n";
  log_.Note("device type " + std::to_string(Type()) + " ready: " + ready.substr(0, ready.find('\n')));
  if (!o_.readyFile.empty()) {
    // Written under another name and then renamed, because a rename replaces the file in one step:
    // a test waiting for the ready file cannot see it half written.
    std::string tmp = o_.readyFile + ".tmp";
    std::ofstream out(tmp);
    out << ready;
    out.close();
    if (std::rename(tmp.c_str(), o_.readyFile.c_str()) != 0) {
      error = "cannot write the ready file";
      return false;
    }
  } else {
    std::fputs(ready.c_str(), stdout);
    std::fflush(stdout);
  }
  return true;
}

bool Session::OpenPty(std::string& error) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    error = std::string("no pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    error = "ptsname failed";
    return false;
  }
  ptyPath_ = name;
  // The device keeps the terminal side open itself, so that the line stays
  // up while no program has the port open.
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    error = "cannot open " + ptyPath_;
    return false;
  }
  termios t{};
  tcgetattr(slave_, &t);
  // Raw mode stops the terminal layer from echoing, translating CR and LF or acting on control
  // bytes, any of which would damage a binary protocol.
  cfmakeraw(&t);
  tcsetattr(slave_, TCSANOW, &t);
  // Non-blocking, so that a full terminal buffer gives EAGAIN, which WriteLine answers with a
  // short wait and another try, instead of stalling the device.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  if (!o_.linesFile.empty()) {
    int fd = open(o_.linesFile.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The file must have its full size before it is used: touching a mapped page beyond the end of
    // a file raises SIGBUS. The mapping stays valid after the descriptor is closed below.
    if (fd < 0 || ftruncate(fd, sizeof(tsim_line_shm)) != 0) {
      error = "cannot create the line file " + o_.linesFile;
      if (fd >= 0) close(fd);
      return false;
    }
    void* p = mmap(nullptr, sizeof(tsim_line_shm), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED) {
      error = "cannot map the line file";
      return false;
    }
    shm_ = static_cast<tsim_line_shm*>(p);
    struct stat st{};
    fstat(slave_, &st);
    std::memset(shm_, 0, sizeof *shm_);
    // A port opened by a program raises DTR and RTS.
    shm_->out_lines = TIOCM_DTR | TIOCM_RTS;
    __atomic_store_n(&shm_->rdev, static_cast<std::uint32_t>(st.st_rdev), __ATOMIC_RELEASE);
    // Carrier is up from the start unless a modem is simulated. "lines_in" replaces the whole set,
    // and a value that cannot be parsed leaves this default.
    std::uint32_t in = TIOCM_CTS | TIOCM_DSR | (o_.modem ? 0u : static_cast<std::uint32_t>(TIOCM_CD));
    if (auto v = fx_.Find("lines_in")) in = static_cast<std::uint32_t>(ParseNumber(*v).value_or(in));
    SetInLines(in);
    if (fx_.Int("sink_cts_drop", 0) > 0) __atomic_store_n(&shm_->cts_follows_bytes, 1u, __ATOMIC_RELEASE);
    // Stored last and with release order: a program that loads the magic with acquire order and
    // finds it also sees every field set above.
    __atomic_store_n(&shm_->magic, TSIM_LINE_MAGIC, __ATOMIC_RELEASE);
  }
  return true;
}

// Listens on the loopback address only. Port 0 lets the kernel choose a free port; getsockname
// then puts the real number into the options, from which Start reports it.
bool Session::OpenTcp(std::string& error) {
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(o_.tcpPort));
  if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, 4) != 0) {
    error = std::string("cannot listen: ") + std::strerror(errno);
    return false;
  }
  socklen_t len = sizeof a;
  getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
  o_.tcpPort = ntohs(a.sin_port);
  return true;
}

// Only queues the change. ApplyScheduledLines makes it from ReadByte's waiting loop, so it takes
// effect when the device next waits for input after the time has passed, not at the exact
// microsecond.
void Session::ScheduleLines(std::int64_t afterUsec, std::uint32_t bits, bool on) {
  scheduled_.push_back({NowUsec() + afterUsec, bits, on});
}

void Session::CancelScheduledLines() { scheduled_.clear(); }

// The list is not sorted by time, so every entry is looked at. Entries due together are applied in
// the order they were queued, and the later one wins where they touch the same line.
void Session::ApplyScheduledLines() {
  if (scheduled_.empty()) return;
  std::int64_t now = NowUsec();
  for (auto it = scheduled_.begin(); it != scheduled_.end();) {
    if (it->atUsec > now) {
      ++it;
      continue;
    }
    SetInLines(it->on ? (InLines() | it->bits) : (InLines() & ~it->bits));
    log_.Note(std::string("lines changed: ") + ((it->bits & TIOCM_CD) ? "CD" : "") + ((it->bits & TIOCM_CTS) ? "CTS" : "") +
              (it->on ? "=1" : "=0"));
    it = scheduled_.erase(it);
  }
}

// The raw sink ("sink yes"): a device that only takes bytes (a printer on a
// plain line); with "sink_cts_drop K" it drops CTS once K bytes have come.
void Session::Sink(std::uint8_t) {
  WatchTermios();
  ++sunk_;
  long long drop = fx_.Int("sink_cts_drop", 0);
  // Tested for equality, so the drop happens once: with K = 16 at the sixteenth byte. If CTS is
  // raised again afterwards, later bytes leave it up.
  if (drop > 0 && sunk_ == drop) {
    SetInLines(InLines() & ~static_cast<std::uint32_t>(TIOCM_CTS));
    log_.Note("sink: CTS dropped after " + std::to_string(sunk_) + " bytes");
  }
  // The byte is taken once the line shows what it did to CTS.
  if (shm_) __atomic_add_fetch(&shm_->dev_taken, 1u, __ATOMIC_ACQ_REL);
}

// Replaces all input lines at once. To change one line, callers start from InLines() and alter its
// bit, or the others would be lost.
void Session::SetInLines(std::uint32_t bits) {
  if (!shm_) return;
  __atomic_store_n(&shm_->in_lines, bits, __ATOMIC_RELEASE);
}
std::uint32_t Session::InLines() const {
  return shm_ ? __atomic_load_n(&shm_->in_lines, __ATOMIC_ACQUIRE) : 0;
}
std::uint32_t Session::OutLines() const {
  return shm_ ? __atomic_load_n(&shm_->out_lines, __ATOMIC_ACQUIRE) : 0;
}
int Session::ProgramPid() const { return shm_ ? __atomic_load_n(&shm_->program_pid, __ATOMIC_ACQUIRE) : 0; }

// Replays the line changes recorded since the last look, so that a short RTS or DTR pulse between
// two looks is still noted.
void Session::WatchLines() {
  if (!shm_) return;
  std::uint32_t now = __atomic_load_n(&shm_->changes, __ATOMIC_ACQUIRE);
  // Events are numbered and kept in a ring, and unsigned subtraction stays right when the counter
  // wraps. If more have passed than the ring holds, the oldest are skipped: with a ring of 64,
  // seen 10 and now 100 would move seen to 36, leaving 37 to 100.
  if (now - seenChanges_ > TSIM_LINE_EVENTS) seenChanges_ = now - TSIM_LINE_EVENTS;
  while (seenChanges_ != now) {
    ++seenChanges_;
    const tsim_line_event& e = shm_->events[seenChanges_ % TSIM_LINE_EVENTS];
    // A slot holds this event only if it carries its number. If it does not, the present lines and
    // time stand in for the record.
    bool known = __atomic_load_n(&e.seq, __ATOMIC_ACQUIRE) == seenChanges_;
    std::uint32_t bits = known ? e.out_lines : OutLines();
    if ((lastOut_ & TIOCM_RTS) && !(bits & TIOCM_RTS)) lastRtsDropUsec_ = known ? e.usec : NowUsec();
    lastOut_ = bits;
    log_.Note(std::string("lines DTR=") + ((bits & TIOCM_DTR) ? "1" : "0") + " RTS=" +
              ((bits & TIOCM_RTS) ? "1" : "0"));
  }
  // A keyboard that loops the program's RTS back to its DSR ("rts_loop yes").
  if (fx_.Flag("rts_loop", false)) {
    const std::uint32_t in = InLines();
    const std::uint32_t dsr = (OutLines() & TIOCM_RTS) ? static_cast<std::uint32_t>(TIOCM_DSR) : 0u;
    if ((in & TIOCM_DSR) != dsr) SetInLines((in & ~static_cast<std::uint32_t>(TIOCM_DSR)) | dsr);
  }
}

// Wall-clock time in microseconds. It is compared with the times in the line events, so both must
// use the same clock.
std::int64_t Session::NowUsec() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return static_cast<std::int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

// RTS as it stood while the bytes just read were sent.  A pty drains at
// once, so a program that drops RTS right after its transmitter has drained
// (as it does after a multiplexer's selection bytes) may do so before the
// device has read those bytes; on a real line they reached the multiplexer
// first.  A program sends nothing for a good while after it has dropped RTS,
// so bytes that arrive shortly after the drop were sent before it.
void Session::NoteChunkLines() {
  // Must come first: it brings the time of the last RTS drop up to date before that time is
  // judged. A time of 0 means that no drop has been seen.
  WatchLines();
  chunkRtsOn_ = (OutLines() & TIOCM_RTS) != 0 ||
                (lastRtsDropUsec_ != 0 && NowUsec() - lastRtsDropUsec_ < kRtsDropLagUsec);
}

// The program's settings of the terminal (speed, parity, flow control), as
// far as a pty keeps them: noted whenever they change.
void Session::WatchTermios() {
  // Both sides of a pseudo-terminal share one set of settings, so the descriptor held here shows
  // what the program chose. With TCP there is no terminal and nothing is noted.
  if (slave_ < 0) return;
  termios t{};
  if (tcgetattr(slave_, &t) != 0) return;
  struct Speed {
    speed_t code;
    const char* text;
  };
  static constexpr Speed kSpeeds[] = {{B1200, "1200"},   {B2400, "2400"},   {B4800, "4800"},
                                      {B9600, "9600"},   {B19200, "19200"}, {B38400, "38400"},
                                      {B57600, "57600"}, {B115200, "115200"}};
  std::string speed = "?";
  for (const auto& sp : kSpeeds)
    if (cfgetospeed(&t) == sp.code) speed = sp.text;
  std::string parity = !(t.c_cflag & PARENB) ? "N" : (t.c_cflag & PARODD) ? "O" : "E";
  std::string text = "line " + speed + " " + ((t.c_cflag & CSIZE) == CS7 ? "7" : "8") + parity +
                     ((t.c_cflag & CSTOPB) ? "2" : "1") + ((t.c_cflag & CRTSCTS) ? " rtscts" : "");
  if (text != lastTermios_) {
    lastTermios_ = text;
    log_.Note(text);
  }
  // A pty keeps no parity (nor, on some kernels, flow control): the line
  // seam records what the program asked for at each setting of the line.
  if (shm_) {
    // Every setting in order, also those made between two looks.
    const std::uint32_t sets = __atomic_load_n(&shm_->term_sets, __ATOMIC_ACQUIRE);
    // The same ring scheme as in WatchLines: skip what has been overwritten, then take the
    // settings in order, falling back on the latest one where a slot no longer matches.
    if (sets - seenTermSets_ > TSIM_TERM_EVENTS) seenTermSets_ = sets - TSIM_TERM_EVENTS;
    while (seenTermSets_ != sets) {
      ++seenTermSets_;
      const tsim_term_event& e = shm_->term_events[seenTermSets_ % TSIM_TERM_EVENTS];
      auto c = static_cast<tcflag_t>(__atomic_load_n(&e.seq, __ATOMIC_ACQUIRE) == seenTermSets_
                                         ? e.cflag
                                         : __atomic_load_n(&shm_->term_cflag, __ATOMIC_ACQUIRE));
      std::string asked = !(c & PARENB) ? "N" : (c & PARODD) ? "O" : "E";
      log_.Note("asked " + speed + " " + ((c & CSIZE) == CS7 ? "7" : "8") + asked + ((c & CSTOPB) ? "2" : "1") +
                ((c & CRTSCTS) ? " rtscts" : ""));
    }
  }
}

// Takes from the buffer first and waits only when it is empty. The wait is cut into polls of 20 ms
// so that stop requests, line changes and scheduled changes are served meanwhile. The deadline is
// tested after a poll, so a timeout of 0 still makes one attempt. False means timeout, stop or a
// closed connection.
bool Session::ReadByte(std::uint8_t& b, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (inpos_ >= inbuf_.size()) {
    if (g_stopRequested || stop_) return false;
    WatchLines();
    ApplyScheduledLines();
    if (o_.tcp && conn_ < 0) {
      pollfd p{listen_, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) {
        conn_ = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn_ >= 0) {
          int one = 1;
          setsockopt(conn_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
          log_.Note("connection accepted");
        }
      }
    } else {
      int fd = o_.tcp ? conn_ : master_;
      pollfd p{fd, POLLIN, 0};
      int r = poll(&p, 1, 20);
      if (r > 0) {
        std::uint8_t buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
          // Done right after the read, while the RTS state still belongs to these bytes; MuxFilter
          // later relies on it for the whole chunk.
          NoteChunkLines();
          log_.Chunk(true, buf, static_cast<std::size_t>(n));
          inbuf_.assign(buf, buf + n);
          inpos_ = 0;
          prevChunkUsec_ = chunkUsec_;
          chunkUsec_ = NowUsec();
          break;
        }
        // The peer has gone. Only this call fails: with conn_ at -1 the next one waits for a new
        // client.
        if (o_.tcp && (n == 0 || (errno != EAGAIN && errno != EINTR))) {
          log_.Note("connection closed");
          close(conn_);
          conn_ = -1;
          return false;
        }
        // A pty master gives EIO while nobody holds the terminal side open, and poll then returns
        // at once; the pause keeps this loop from spinning.
        if (!o_.tcp && n < 0 && errno == EIO) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
  }
  b = inbuf_[inpos_++];
  return true;
}

// Bytes of one chunk count as sent without a gap. With chunks read at 1000000 and 1250000 us, the
// first byte of the second gives 250000 and its next byte 0. Before the very first chunk the
// silence counts as endless.
std::int64_t Session::SilenceBeforeLastByteUsec() const {
  if (inpos_ > 1) return 0;
  if (prevChunkUsec_ < 0) return INT64_MAX;
  return chunkUsec_ - prevChunkUsec_;
}

// The answer waits until the test has made its event happen and created the
// file; the bytes the PC sends meanwhile are still taken.  A file that never
// comes ends the hold after kHoldLimitMs, noted, so that no run hangs.
void Session::HoldUntil(Io& io, const std::string& path) {
  constexpr long long kHoldLimitMs = 30000, kStepMs = 2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHoldLimitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (access(path.c_str(), F_OK) == 0) {
      log_.Note("answer held until " + path + " appeared");
      return;
    }
    if (io.OnLine()) WaitReading(kStepMs);
    else std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
  }
  log_.Note("answer held: " + path + " did not appear");
}

// Waits while still collecting input, so that the PC's bytes are logged at their time and kept for
// ReadByte. Nothing is consumed here.
void Session::WaitReading(long long ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!g_stopRequested && !stop_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    int fd = o_.tcp ? conn_ : master_;
    if (fd < 0) {
      std::this_thread::sleep_for(left);
      return;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 20))) > 0) {
      std::uint8_t buf[4096];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) {
        NoteChunkLines();
        log_.Chunk(true, buf, static_cast<std::size_t>(n));
        // Only the consumed part is removed, so unread bytes stay ahead of the new ones: 8 bytes
        // with 5 taken, plus 4 new, make 7 with the position at 0.
        inbuf_.erase(inbuf_.begin(), inbuf_.begin() + static_cast<std::ptrdiff_t>(inpos_));
        inpos_ = 0;
        inbuf_.insert(inbuf_.end(), buf, buf + n);
      } else if (n == 0 && o_.tcp) {
        // The closed connection is left to ReadByte, which meets the same end of file and resets
        // conn_.
        return;
      }
    }
  }
}

void Session::WriteLine(const Bytes& b) {
  int fd = o_.tcp ? conn_ : master_;
  if (fd < 0 || b.empty()) return;
  log_.Chunk(false, b.data(), b.size());
  std::size_t off = 0;
  int spins = 0;
  // A write may take only part of the bytes, hence the offset. The waits are counted over the
  // whole call: 1000 of 2 ms, so a peer that takes nothing holds the device for about two seconds.
  while (off < b.size() && spins < 1000) {
    ssize_t n = write(fd, b.data() + off, b.size() - off);
    if (n > 0) {
      off += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      ++spins;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } else {
      log_.Note(std::string("write failed: ") + std::strerror(errno));
      return;
    }
  }
}

// ---- Faults ---------------------------------------------------------------------

void Session::BeginExchange(ExchangeKind kind, const std::string& code) {
  WatchTermios();
  ++exchange_;
  faults_ = script_.Match(exchange_, kind, code);
  emitted_ = 0;
  firstEmit_ = true;
  std::string note = "exchange " + std::to_string(exchange_) + " " + KindName(kind) + " " + code;
  for (const auto& f : faults_) {
    note += " [" + f.action;
    for (const auto& a : f.args) note += " " + a;
    note += "]";
  }
  log_.Note(note);
  // These faults act at once, before any answer; the others wait for Emit or the end of the
  // exchange.
  for (const auto& f : faults_) {
    if (f.action == "lines") ApplyLinesFault(f);
    if (f.action == "queue") SendQueue(f.args[0]);
    if (f.action == "deauth") authorised = false;
  }
}

bool Session::HasFault(const char* action) const { return Fault(action) != nullptr; }

// Gives the first match only. The pointer leads into faults_, so it must not be kept past the next
// BeginExchange.
const FaultAction* Session::Fault(const char* action) const {
  for (const auto& f : faults_)
    if (f.action == action) return &f;
  return nullptr;
}

void Session::Emit(Io& io, Bytes bytes) {
  if (!io.OnLine()) {
    io.Write(bytes);
    return;
  }
  if (HasFault("silent")) {
    log_.Note("answer withheld");
    return;
  }
  std::size_t firstIndex = emitted_;
  emitted_ += bytes.size();
  Bytes out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Positions start at 1 and run on through all Emit calls of the exchange: after a first call
    // of 3 bytes, the next one starts at 4. Dropped bytes still count, so other faults keep their
    // places. An unreadable number becomes 0 and matches nothing.
    long long pos = static_cast<long long>(firstIndex + i + 1);
    bool dropped = false;
    std::uint8_t b = bytes[i];
    for (const auto& f : faults_) {
      if (f.action == "drop" && ParseNumber(f.args[0]).value_or(0) == pos) dropped = true;
      // The mask is XORed in and defaults to FFh, which flips every bit: 41h becomes BEh.
      if (f.action == "corrupt" && ParseNumber(f.args[0]).value_or(0) == pos)
        b = static_cast<std::uint8_t>(b ^ (f.args.size() > 1 ? ParseNumber(f.args[1]).value_or(0xFF) : 0xFF));
    }
    if (!dropped) out.push_back(b);
  }
  // Applied to the first piece of the answer only, and in this order: the waits, then bytes put
  // before and after it, then the split, which therefore counts garbage bytes too. Split 3 of 10
  // bytes sends 3, waits 100 ms and sends 7; a split at or past the end does nothing.
  if (firstEmit_) {
    firstEmit_ = false;
    if (const auto* f = Fault("late")) {
      long long ms = ParseNumber(f->args[0]).value_or(0);
      log_.Note("answer delayed by " + std::to_string(ms) + " ms");
      if (io.OnLine()) WaitReading(ms);
    }
    if (const auto* f = Fault("hold")) HoldUntil(io, f->args[0]);
    if (const auto* f = Fault("garbage")) {
      std::string hex;
      for (const auto& a : f->args) hex += a;
      Bytes g = ParseHex(hex).value_or(Bytes{});
      out.insert(out.begin(), g.begin(), g.end());
    }
    if (const auto* f = Fault("extra")) {
      std::string hex;
      for (const auto& a : f->args) hex += a;
      Bytes g = ParseHex(hex).value_or(Bytes{});
      out.insert(out.end(), g.begin(), g.end());
    }
    if (const auto* f = Fault("split")) {
      std::size_t k = static_cast<std::size_t>(ParseNumber(f->args[0]).value_or(1));
      if (k < out.size()) {
        io.Write(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(k)));
        WaitReading(100);
        out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(k));
      }
    }
  }
  io.Write(out);
}

// Lines not named keep their state, and unknown names or arguments without "=" are ignored.
// "CTS=1" raises the line; any other value lowers it. All changes go out in a single store.
void Session::ApplyLinesFault(const FaultAction& a) {
  std::uint32_t in = InLines();
  struct Name {
    const char* name;
    std::uint32_t bit;
  };
  static constexpr Name kNames[] = {{"CTS", TIOCM_CTS}, {"DSR", TIOCM_DSR}, {"CD", TIOCM_CD}, {"RI", TIOCM_RI}};
  for (const auto& arg : a.args) {
    std::size_t eq = arg.find('=');
    if (eq == std::string::npos) continue;
    for (const auto& n : kNames)
      if (arg.compare(0, eq, n.name) == 0) in = arg.substr(eq + 1) == "1" ? (in | n.bit) : (in & ~n.bit);
  }
  SetInLines(in);
}

void Session::SendQueue(const std::string& code) {
  // The System V message layout: the type, then 12 bytes of body (4 + 4 + 1 + 3). msgsnd's size
  // leaves out the type, hence the 12 below.
  struct {
    long mtype;
    std::int32_t pid;
    std::int32_t value;
    char code;
    char pad[3];
  } m{};
  int pid = ProgramPid();
  if (o_.queueId == 0 || pid <= 0 || code.empty()) {
    log_.Note("server command '" + code + "' not sent: no queue or no program");
    return;
  }
  // The program's pid serves as the message type, so that the program can pick out its own
  // messages. msgsnd demands a type above 0, which the test above ensures. IPC_NOWAIT makes a full
  // queue fail instead of blocking the device.
  m.mtype = pid;
  m.code = code[0];
  int r = msgsnd(o_.queueId, &m, 12, IPC_NOWAIT);
  log_.Note("server command '" + code + "' to " + std::to_string(pid) + (r == 0 ? "" : " failed"));
}

// ---- Dispatch ----------------------------------------------------------------------

bool Session::MuxFilter(std::uint8_t b) {
  if (o_.mux == 0) return true;
  WatchTermios();
  std::uint32_t out = OutLines();
  bool rts = (out & TIOCM_RTS) != 0, dtr = (out & TIOCM_DTR) != 0;
  if (o_.mux != 1) rts = chunkRtsOn_;  // the selection bytes: RTS as they were sent
  if (o_.mux == 1) {
    static constexpr int kChannel[2][2] = {{3, 1}, {4, 2}};  // [dtr][rts]
    // DTR on and RTS off, for example, give kChannel[1][0], channel 4.
    int ch = kChannel[dtr][rts];
    if (ch != o_.channel) {
      log_.Note("byte for channel " + std::to_string(ch) + " not for this device");
      return false;
    }
    return true;
  }
  if (rts) {
    if (o_.mux == 2) {
      if (muxExpectChannel_) {
        selectedChannel_ = b;
        muxExpectChannel_ = false;
        log_.Note("multiplexer channel " + std::to_string(b));
      } else if (b == 0xFE) {
        muxExpectChannel_ = true;
      }
    } else {
      if (muxEsc_ == 2) {
        selectedChannel_ = b;
        muxEsc_ = 0;
        log_.Note("multiplexer channel " + std::to_string(b));
      } else if (muxEsc_ == 1 && b == 0x01) {
        muxEsc_ = 2;
      } else {
        // An ESC always starts the sequence afresh, so 1Bh 1Bh 01h 05h still selects channel 5.
        muxEsc_ = b == 0x1B ? 1 : 0;
      }
    }
    return false;
  }
  // Lowering RTS abandons a half-sent selection; the channel chosen before stays selected.
  muxExpectChannel_ = false;
  muxEsc_ = 0;
  if (selectedChannel_ != o_.channel) {
    log_.Note("byte for channel " + std::to_string(selectedChannel_) + " not for this device");
    return false;
  }
  return true;
}

// The order follows the wiring from the PC inwards: modem, multiplexer, controller, device. A
// modem in command mode takes every byte, and a byte for another channel never reaches the
// controller.
void Session::Dispatch(std::uint8_t b) {
  Io& io = LineIo();
  if (modem_) {
    if (modem_->CommandMode()) {
      modem_->Feed(io, b);
      return;
    }
    if (modem_->Escape(io, b)) return;
  }
  if (!MuxFilter(b)) return;
  if (ctl_) {
    ctl_->Feed(io, b);
    return;
  }
  DispatchDevice(io, b);
}

// The "hangup" fault: the connection goes down once the exchange is over
// (right away when the exchange got no answer).
void Session::HangUpIfAsked() {
  if (!HasFault("hangup")) return;
  if (!o_.tcp || conn_ < 0) {
    log_.Note("hangup: no connection to close");
    return;
  }
  close(conn_);
  conn_ = -1;
  // Unread bytes belong to the closed connection and must not be taken as the start of the next
  // client's input.
  inbuf_.clear();
  inpos_ = 0;
  log_.Note("connection closed by the device");
}

// The sink setting comes before any protocol. Otherwise a byte that opens neither an ESC sequence
// nor an STX frame in a protocol the device speaks is ignored. Further bytes are read through io,
// with a time limit on each.
void Session::DispatchDevice(Io& io, std::uint8_t b) {
  if (fx_.Flag("sink", false)) return Sink(b);
  if (b == 0x1B && SpeaksEsc()) {
    std::uint8_t code = 0;
    if (!io.Read(code, o_.byteTimeoutMs)) {
      log_.Note("ESC without a code");
      return;
    }
    RunEsc(io, code);
    HangUpIfAsked();
    return;
  }
  if (b == kStx && SpeaksStx()) {
    std::string raw(1, static_cast<char>(kStx));
    std::uint8_t c = 0;
    while (true) {
      if (!io.Read(c, o_.byteTimeoutMs)) {
        log_.Note("frame not finished: dropped");
        return;
      }
      if (c == kStx) {
        // A new STX discards what came before it: STX A STX B ETX is handled as STX B ETX.
        raw.assign(1, static_cast<char>(kStx));
        continue;
      }
      raw += static_cast<char>(c);
      if (c == kEtx) break;
      // Keeps a stream without ETX from growing the frame without end.
      if (raw.size() > 4 * kStxMaxFrame) {
        log_.Note("frame too long: dropped");
        return;
      }
    }
    RunStx(io, raw);
    HangUpIfAsked();
  }
}

// A timeout or a closed connection merely starts another round; only a stop ends the loop. The
// state is written after that, and a failure to write it gives the result 1.
int Session::Run() {
  std::uint8_t b = 0;
  while (!g_stopRequested && !stop_) {
    if (ReadByte(b, 200)) Dispatch(b);
  }
  log_.Note("stopped");
  if (!o_.stateOut.empty() && !fx_.Save(o_.stateOut)) {
    std::fprintf(stderr, "tervosim: cannot write the state to %s\n", o_.stateOut.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tsim
