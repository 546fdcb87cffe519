// The simulated device: one device of the family per process, reached over
// a pseudo-terminal (standing in for its serial line) or a TCP listener,
// optionally behind a multiplexer, a modem controller and a telephone modem.
#pragma once

#include <sys/ioctl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fixture.h"
#include "lineshm.h"
#include "script.h"
#include "wire.h"

namespace tsim {

struct Options {
  std::string fixture;      // profile and state
  std::string stateOut;     // where the state is written at exit (default: none)
  std::string transcript;   // byte transcript (default: none)
  std::string script;       // fault script (default: none)
  std::string linesFile;    // modem-line file shared with the line seam
  std::string readyFile;    // written once the device listens
  bool tcp = false;
  int tcpPort = 0;          // 0: any free port on loopback
  int mux = 0;              // multiplexer kind before the device: 0, 1, 2, 3
  int channel = 1;          // the device's channel on the multiplexer
  bool controller = false;  // the modem controller stands before the device
  bool modem = false;       // a Hayes-style modem stands before everything
  int queueId = 0;          // server queue for the "queue" fault
  int byteTimeoutMs = 2000; // how long the device waits for the next byte of a request
};

// Where the bytes of one exchange go: the line, or the buffer of the modem
// controller that carries the exchange in its frames.
class Io {
 public:
  virtual ~Io() = default;
  virtual bool Read(std::uint8_t& b, int timeoutMs) = 0;
  virtual void Write(const Bytes& bytes) = 0;
  // False for the controller's buffer: line faults act on its frames instead.
  virtual bool OnLine() const { return true; }
};

class Transcript {
 public:
  bool Open(const std::string& path);
  void Chunk(bool fromPc, const std::uint8_t* p, std::size_t n);
  void Note(const std::string& text);
  ~Transcript();

 private:
  std::FILE* f_ = nullptr;
};

class Session;

// Context of one TervoESC control sequence on the device side.
class EscCtx {
 public:
  EscCtx(Session& s, Io& io, std::uint8_t code) : s_(s), io_(io), code_(code) {}
  std::uint8_t Code() const { return code_; }
  Session& S() { return s_; }
  // Reads n data bytes from the PC.
  bool Data(std::size_t n, Bytes& out);
  // The ACK followed by further confirmation bytes, in one write.  False when
  // a fault replaced the ACK: the sequence then ends.
  bool Confirm(const Bytes& extra = {});
  // Refuses the sequence with this confirmation byte (NAK by default).
  void Refuse(std::uint8_t byte = 0x15);
  // Reads and drops what the PC still sends after a refusal.
  void Drain();
  // The answer: status byte and the rest, in one write.  A scripted device
  // status or extended error replaces it.
  void Answer(std::uint8_t status, const Bytes& rest = {});
  // For sequences without confirmation: the answer's first byte is an ACK or
  // NAK (the caller decides), or a scripted NAK.
  bool FirstAnswerIsNak();

 private:
  Session& s_;
  Io& io_;
  std::uint8_t code_;
};

// Context of one TervoSTX request on the device side.
class StxCtx {
 public:
  StxCtx(Session& s, Io& io, const StxFrame& req);
  const std::string& Mnemonic() const { return fields_[0]; }
  // Value of the first field with this descriptor letter.
  std::optional<std::string> Field(char letter) const;
  const std::vector<std::string>& Fields() const { return fields_; }
  // The answer: result code 0 and these fields (each "letter+value").
  void Reply(const std::vector<std::string>& fields);
  // A refusal: result code and further fields.
  void Refuse(int code, const std::vector<std::string>& fields = {});
  Session& S() { return s_; }
  bool Answered() const { return answered_; }

 private:
  void Send(const std::string& data);
  Session& s_;
  Io& io_;
  StxFrame req_;
  std::vector<std::string> fields_;
  bool answered_ = false;
};

using EscHandler = void (*)(EscCtx&);
using StxHandler = void (*)(StxCtx&);

struct EscEntry {
  std::uint8_t code;
  const char* what;
  EscHandler run;
};
struct StxEntry {
  const char* mnemonic;
  const char* what;
  StxHandler run;
};

// 89h is a family of tables told apart by its first data byte; a sub-table's
// handler runs after the ACK and that byte, and reads the rest itself.
struct Sub89Entry {
  std::uint8_t sub;
  const char* what;
  EscHandler run;
};

// The tables of the device: one entry per control sequence and per TervoSTX
// command (esc.cpp, stx.cpp), and the sub-tables of 89h.
const Sub89Entry* FindSub89(std::uint8_t sub);
const EscEntry* FindEsc(std::uint8_t code);
// Runs what the rest of the device has for the code, with `aside` set while
// it is looked up (the caller's table then stands aside); NAK when nothing.
void PassOn(EscCtx& c, bool& aside);
const StxEntry* FindStx(const std::string& mnemonic);

class Session {
 public:
  explicit Session(Options o);
  ~Session();
  bool Start(std::string& error);  // opens the line, writes the ready file
  int Run();                       // until SIGTERM or SIGINT
  void RequestStop() { stop_ = true; }

  // ---- For the engines -------------------------------------------------
  Fixture& Fx() { return fx_; }
  const Options& Opt() const { return o_; }
  Transcript& Log() { return log_; }
  // Starts an exchange: counts it and takes the faults that the script names.
  void BeginExchange(ExchangeKind kind, const std::string& code);
  bool HasFault(const char* action) const;
  const FaultAction* Fault(const char* action) const;
  // Writes an answer (or a part of one) to the PC through the faults.
  void Emit(Io& io, Bytes bytes);
  Io& LineIo();
  // Drops the bytes that came with the last read and are not taken yet.
  void DropBuffered();

  // Device facts used by several engines.
  int Type() const;
  bool Hungarian() const;
  bool HungarianWithTaxUnit() const;  // the Hungarian registers with a tax control unit
  bool PharmacyPrinter() const;       // 9Eh reads its header lines
  bool SpeaksEsc() const;
  bool SpeaksStx() const;
  bool authorised = false;
  std::optional<std::uint16_t> pendingExtErr;  // for the 1Dh queries

  // Runs one TervoESC sequence whose ESC and code have been read.
  void RunEsc(Io& io, std::uint8_t code, bool newExchange = true);
  // Runs one TervoSTX frame (raw, STX to ETX).
  void RunStx(Io& io, const std::string& raw);

  // Device lines (CTS, DSR, CD, RI) as the PC reads them.
  void SetInLines(std::uint32_t bits);
  // A change of the device's lines at a later moment (microseconds from
  // now): the bits are set (on) or cleared.
  void ScheduleLines(std::int64_t afterUsec, std::uint32_t bits, bool on);
  void CancelScheduledLines();
  std::uint32_t InLines() const;
  std::uint32_t OutLines() const;
  int ProgramPid() const;

 private:
  friend struct SessionAccess;
  friend class Controller;
  friend class Modem;
  bool OpenPty(std::string& error);
  bool OpenTcp(std::string& error);
  bool ReadByte(std::uint8_t& b, int timeoutMs);
  // How long the line was silent before the byte last read (0 when it came
  // with others; very long when it was the first).
  std::int64_t SilenceBeforeLastByteUsec() const;
  // Waits, and keeps taking what comes over the line meanwhile (it is handled
  // after the exchange), so that the PC's flushes find nothing to discard.
  void WaitReading(long long ms);
  void HoldUntil(Io& io, const std::string& path);
  void WriteLine(const Bytes& b);
  void Dispatch(std::uint8_t b);
  void DispatchDevice(Io& io, std::uint8_t b);
  void HangUpIfAsked();
  bool MuxFilter(std::uint8_t b);
  void WatchLines();
  void NoteChunkLines();
  static std::int64_t NowUsec();
  void WatchTermios();
  void ApplyLinesFault(const FaultAction& a);
  void SendQueue(const std::string& code);
  void ApplyScheduledLines();
  void Sink(std::uint8_t b);

  Options o_;
  Fixture fx_;
  FaultScript script_;
  Transcript log_;
  int exchange_ = 0;
  std::vector<FaultAction> faults_;
  std::size_t emitted_ = 0;  // answer bytes of the exchange so far
  bool firstEmit_ = true;

  int master_ = -1, slave_ = -1;  // pty
  int listen_ = -1, conn_ = -1;   // TCP
  std::string ptyPath_;
  Bytes inbuf_;
  std::size_t inpos_ = 0;
  tsim_line_shm* shm_ = nullptr;
  std::uint32_t seenChanges_ = 0;
  std::uint32_t lastOut_ = TIOCM_DTR | TIOCM_RTS;  // the program's lines as a port opens
  std::int64_t lastRtsDropUsec_ = 0;               // when the program last dropped RTS
  bool chunkRtsOn_ = true;                         // RTS while the bytes last read were sent
  std::int64_t chunkUsec_ = -1, prevChunkUsec_ = -1;  // when the last two reads of the line came
  // Bytes read this soon after RTS dropped were sent before (a program waits
  // at least 100 ms after dropping RTS before it sends again).
  static constexpr std::int64_t kRtsDropLagUsec = 80000;
  std::string lastTermios_;
  int selectedChannel_ = 0;  // multiplexer kinds 2 and 3
  int muxEsc_ = 0;           // kind 3: 0 none, 1 after ESC, 2 after 01h
  bool muxExpectChannel_ = false;  // kind 2: FEh seen
  volatile bool stop_ = false;
  struct LineChange {
    std::int64_t atUsec;
    std::uint32_t bits;
    bool on;
  };
  std::vector<LineChange> scheduled_;
  long long sunk_ = 0;               // bytes the raw sink has taken
  std::uint32_t seenTermSets_ = 0;   // settings the line seam recorded

  std::unique_ptr<Io> lineIo_;
  std::unique_ptr<class Controller> ctl_;
  std::unique_ptr<class Modem> modem_;
};

// The modem controller (its frames, control codes and two-part answers).
class Controller {
 public:
  explicit Controller(Session& s) : s_(s) {}
  // Handles a byte from the line; hunts the sync bytes and runs the frame.
  void Feed(Io& io, std::uint8_t b);

 private:
  void RunFrame(Io& io, const Bytes& encoded);
  void Answer(Io& io, std::uint8_t status, const Bytes& data);
  Session& s_;
  std::size_t syncAt_ = 0;
  Bytes lastAnswer_;
  Bytes heldSecondPart_;
  bool authorised_ = false;
  bool sendTimeoutSet_ = false, recvTimeoutSet_ = false;
};

// A Hayes-style telephone modem before the controller or the device.
class Modem {
 public:
  explicit Modem(Session& s) : s_(s) {}
  bool CommandMode() const { return !online_; }
  void Feed(Io& io, std::uint8_t b);
  // Data mode: true when the byte began the "+++" escape and was taken.
  bool Escape(Io& io, std::uint8_t b);

 private:
  void Command(Io& io, std::string cmd);
  Session& s_;
  std::string buf_;
  bool online_ = false;
};

}  // namespace tsim
