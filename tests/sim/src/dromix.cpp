// The modem controller before the device (its frames carry one TervoESC
// sequence or one control code each) and the Hayes-style telephone modem
// before the controller.
#include <algorithm>
#include <sys/ioctl.h>

#include <cctype>

#include "sim.h"

namespace tsim {

namespace {

// The controller's side of a carried sequence: the request bytes come from
// the frame, the device's bytes go into the answer frame.
class MemIo : public Io {
 public:
  // The carried bytes are fixed when the object is made; Read walks through them once and Write
  // only gathers, so the caller fetches the device's whole output with Out after the sequence has
  // run.
  explicit MemIo(Bytes in) : in_(std::move(in)) {}
  // The timeout is ignored: the end of the frame's bytes counts at once as a timeout, so
  // EscCtx::Data reports incomplete data without waiting.
  bool Read(std::uint8_t& b, int) override {
    if (pos_ >= in_.size()) return false;
    b = in_[pos_++];
    return true;
  }
  void Write(const Bytes& bytes) override { out_.insert(out_.end(), bytes.begin(), bytes.end()); }
  // False makes EscCtx::Drain leave the session's buffered bytes alone, as a refused carried
  // sequence has nothing of its own waiting on the line.
  bool OnLine() const override { return false; }
  Bytes& Out() { return out_; }

 private:
  Bytes in_;
  std::size_t pos_ = 0;
  Bytes out_;
};

// Holds what the PC sets through codes 2, 4, 5, 7 and 9, apart from the profile's own keys.
constexpr const char* kSection = "controller";

}  // namespace

// Takes one byte at a time until the sync sequence is complete, then reads the rest of the frame
// itself, blocking up to the byte timeout for each byte.
void Controller::Feed(Io& io, std::uint8_t b) {
  if (b == static_cast<std::uint8_t>(kSync[syncAt_])) {
    ++syncAt_;
  } else {
    // The byte that breaks a partial match may itself begin a new sync sequence, so it is tested
    // against the first sync byte.
    syncAt_ = b == static_cast<std::uint8_t>(kSync[0]) ? 1 : 0;
  }
  if (syncAt_ < kSync.size()) return;
  // Reset before the reads, so that a frame cut short leaves the matcher ready for the next sync.
  syncAt_ = 0;
  Bytes enc(2);
  if (!io.Read(enc[0], s_.Opt().byteTimeoutMs) || !io.Read(enc[1], s_.Opt().byteTimeoutMs)) {
    s_.Log().Note("controller frame cut short");
    return;
  }
  std::size_t total = ControllerEncodedLength(enc[0], enc[1]);
  while (enc.size() < total) {
    std::uint8_t c = 0;
    if (!io.Read(c, s_.Opt().byteTimeoutMs)) {
      s_.Log().Note("controller frame cut short");
      return;
    }
    enc.push_back(c);
  }
  RunFrame(io, enc);
}

void Controller::Answer(Io& io, std::uint8_t status, const Bytes& data) {
  std::uint16_t spoil = 0;
  if (const auto* f = s_.Fault("ctl-status")) {
    auto hex = ParseHex(f->args[0]);
    if (hex && hex->size() == 1) status = (*hex)[0];
  }
  if (s_.HasFault("ctl-crc")) spoil = 0x5A5A;
  // Kept without the CRC spoiling but with a status forced by the fault, so code 6 can repeat an
  // intact frame after a spoiled one.
  lastAnswer_ = BuildControllerAnswer(status, data);
  s_.Emit(io, spoil ? BuildControllerAnswer(status, data, spoil) : lastAnswer_);
}

void Controller::RunFrame(Io& io, const Bytes& encoded) {
  ControllerFrame f;
  CtlParse p = ParseControllerRequest(encoded, f);
  if (p != CtlParse::Ok) {
    s_.BeginExchange(ExchangeKind::Ctl, "?");
    s_.Log().Note(p == CtlParse::BadCrc ? "controller frame with a wrong CRC" : "controller frame too short");
    // Only a wrong CRC is answered; a frame too short gets silence, and the PC runs into its own
    // timeout.
    if (p == CtlParse::BadCrc) Answer(io, 0x01, {});  // the PC's frame was damaged
    return;
  }
  auto& fx = s_.Fx();
  if (f.esc) {
    s_.BeginExchange(ExchangeKind::Esc, HexOf(&f.code, 1));
    // The checks run in a fixed order: authorisation, send timeout, receive timeout. With both
    // timeouts unset the PC sees 20h first, and 40h only after code 4.
    if (fx.Flag("ctl_auth", false) && !authorised_) return Answer(io, 0x10, {});
    if (fx.Flag("ctl_timeouts", false) && !sendTimeoutSet_) return Answer(io, 0x20, {});
    if (fx.Flag("ctl_timeouts", false) && !recvTimeoutSet_) return Answer(io, 0x40, {});
    Bytes in(f.data.size() + 2);
    in[0] = 0x1B;
    in[1] = f.code;
    std::copy(f.data.begin(), f.data.end(), in.begin() + 2);
    MemIo m(std::move(in));
    std::uint8_t esc = 0, code = 0;
    // ESC and the code are consumed here so that the handler's first read meets the sequence's
    // data; the exchange was already begun above, hence the false.
    m.Read(esc, 0);
    m.Read(code, 0);
    s_.RunEsc(m, code, false);
    Bytes out = m.Out();
    // The frame states how many confirmation and answer bytes it expects. With 1 and 5, a device
    // output of 10 bytes is cut to 6; a shorter output goes as it is.
    std::size_t want = static_cast<std::size_t>(f.nConfirm) + f.nAnswer;
    if (out.size() > want) out.resize(want);
    // With the default 200, an output of 250 bytes goes as 200 with status 08h, and 50 wait for
    // code 8. Zero turns the splitting off.
    std::size_t part = static_cast<std::size_t>(fx.Int("ctl_part", 200));
    if (part > 0 && out.size() > part) {
      heldSecondPart_.assign(out.begin() + static_cast<std::ptrdiff_t>(part), out.end());
      out.resize(part);
      s_.Log().Note("answer in two parts");
      return Answer(io, 0x08, out);
    }
    // An answer that fits in one part discards an older second part, which code 8 would otherwise
    // hand out as belonging to this sequence.
    heldSecondPart_.clear();
    return Answer(io, 0x00, out);
  }

  s_.BeginExchange(ExchangeKind::Ctl, std::to_string(f.code));
  // Bounded by the data present, so a short password frame yields a shorter text and fails the
  // comparison.
  auto text = [&](std::size_t n) { return std::string(f.data.begin(), f.data.begin() + static_cast<std::ptrdiff_t>(std::min(n, f.data.size()))); };
  std::string password = fx.Get("password", fx.Get("ctl_password", "TERVO123"), kSection);
  switch (f.code) {
    case 1: {
      std::string v = fx.Get("ctl_version", "DROMIX 01.00");
      v.resize(12, ' ');
      return Answer(io, 0, Bytes(v.begin(), v.end()));
    }
    case 2:
      if (f.data.size() != 8) return Answer(io, 0x02, {});
      fx.Set("password", text(8), kSection);
      s_.Log().Note("controller password changed");
      return Answer(io, 0, {});
    case 3:
      if (text(8) != password) {
        s_.Log().Note("controller authorisation refused");
        return Answer(io, 0x10, {});
      }
      authorised_ = true;
      return Answer(io, 0, {});
    case 4:
      if (f.data.size() != 2) return Answer(io, 0x02, {});
      sendTimeoutSet_ = true;
      // Low byte first: 10h 27h is stored as 16 + 39 * 256 = 10000.
      fx.Set("send_timeout", std::to_string(f.data[0] | (f.data[1] << 8)), kSection);
      return Answer(io, 0, {});
    case 5:
      if (f.data.size() != 2) return Answer(io, 0x02, {});
      recvTimeoutSet_ = true;
      fx.Set("receive_timeout", std::to_string(f.data[0] | (f.data[1] << 8)), kSection);
      return Answer(io, 0, {});
    case 6:
      if (lastAnswer_.empty()) return Answer(io, 0x02, {});
      // Sent directly and not through Answer, so the stored frame stays unchanged and can be asked
      // for again.
      s_.Emit(io, lastAnswer_);
      return;
    case 7:
      if (f.data.size() != 1) return Answer(io, 0x02, {});
      fx.Set("rings", std::to_string(f.data[0]), kSection);
      return Answer(io, 0, {});
    case 8: {
      if (heldSecondPart_.empty()) return Answer(io, 0x02, {});
      // Emptied before answering, so a second code 8 gets 02h; a repeat of this part comes from
      // code 6.
      Bytes rest = std::move(heldSecondPart_);
      heldSecondPart_.clear();
      return Answer(io, 0x00, rest);
    }
    case 9:
      if (f.data.size() != 2) return Answer(io, 0x02, {});
      fx.Set("params", HexOf(f.data), kSection);
      return Answer(io, 0, {});
    default: return Answer(io, 0x02, {});
  }
}

// ---- The telephone modem ----------------------------------------------------------

void Modem::Feed(Io& io, std::uint8_t b) {
  if (b == '\r') {
    std::string cmd = std::move(buf_);
    buf_.clear();
    Command(io, cmd);
    return;
  }
  if (b == '\n') return;
  // Characters beyond 256 are dropped, but the command still runs at the carriage return.
  if (buf_.size() < 256) buf_ += static_cast<char>(b);
}

// The escape to command mode, as a Hayes modem takes it: "+++" with the
// guard time (S12, `modem_guard` ms) of silence before the first "+" and
// after the third.  A "+" without the silence before it is data; a byte
// within the guard time after the third cancels the escape.
bool Modem::Escape(Io& io, std::uint8_t b) {
  if (b != '+') return false;
  const long long guardMs = s_.Fx().Int("modem_guard", 1500);
  // The guard is in milliseconds and the silence in microseconds: 1500 becomes 1500000.
  if (s_.SilenceBeforeLastByteUsec() < guardMs * 1000) {
    s_.Log().Note("modem: \"+\" without the guard time before it, taken as data");
    return false;
  }
  int pluses = 1;
  std::uint8_t c = 0;
  while (pluses < 3 && io.Read(c, 1500)) {
    if (c != '+') return true;  // not the escape: the bytes are lost
    ++pluses;
  }
  if (pluses < 3) return true;
  // Here a timeout is the success: the full guard time has passed in silence.
  if (io.Read(c, static_cast<int>(guardMs))) {
    s_.Log().Note("modem: a byte within the guard time after \"+++\", no escape");
    return true;
  }
  // The carrier line is left as it is, so ATO can resume the connection.
  online_ = false;
  s_.Log().Note("modem: command mode");
  s_.Emit(io, {'\r', '\n', 'O', 'K', '\r', '\n'});
  return true;
}

void Modem::Command(Io& io, std::string cmd) {
  // A command of nothing but pluses and spaces becomes empty and gets no reply.
  cmd.erase(0, cmd.find_first_not_of("+ "));
  for (auto& ch : cmd) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (cmd.empty()) return;
  s_.BeginExchange(ExchangeKind::At, cmd);
  auto reply = [&](const std::string& text) {
    std::string r = "\r\n" + text + "\r\n";
    s_.Emit(io, Bytes(r.begin(), r.end()));
  };
  const std::uint32_t cd = TIOCM_CD;
  if (cmd.rfind("AT", 0) != 0) return reply("ERROR");
  if (cmd.rfind("ATD", 0) == 0) {
    if (s_.HasFault("no-carrier") || s_.Fx().Get("modem_dial", "connect") != "connect") return reply("NO CARRIER");
    online_ = true;
    // The carrier may come late (modem_carrier_after MS) and drop once for
    // a while (modem_carrier_drop_at MS after it came, for
    // modem_carrier_drop_for MS).
    auto& fx = s_.Fx();
    long long after = fx.Int("modem_carrier_after", 0);
    long long dropAt = fx.Int("modem_carrier_drop_at", 0);
    long long dropFor = fx.Int("modem_carrier_drop_for", 300);
    // CONNECT is answered at once even when the carrier is still to come.
    if (after > 0) {
      s_.ScheduleLines(after * 1000, cd, true);
      s_.Log().Note("modem: carrier in " + std::to_string(after) + " ms");
    } else {
      s_.SetInLines(s_.InLines() | cd);
      s_.Log().Note("modem: carrier up");
    }
    if (dropAt > 0) {
      // Both times count from the dial: with after 1000, drop at 5000 and for 300, the carrier
      // falls at 6000 ms and returns at 6300 ms.
      s_.ScheduleLines((after + dropAt) * 1000, cd, false);
      s_.ScheduleLines((after + dropAt + dropFor) * 1000, cd, true);
    }
    return reply("CONNECT " + fx.Get("modem_speed", "9600"));
  }
  if (cmd.rfind("ATH", 0) == 0) {
    online_ = false;
    if (s_.Fx().Flag("modem_carrier_stays", false)) {
      s_.Log().Note("modem: carrier stays");
      return reply("OK");
    }
    // Cancelled before the line is lowered, or a pending change could raise the carrier after the
    // hang-up.
    s_.CancelScheduledLines();
    s_.SetInLines(s_.InLines() & ~cd);
    s_.Log().Note("modem: carrier down");
    return reply("OK");
  }
  // Without a carrier this falls through to a plain OK and the modem stays in its present mode.
  if (cmd.rfind("ATO", 0) == 0 && (s_.InLines() & cd)) {
    online_ = true;
    return reply("CONNECT");
  }
  reply("OK");
}

}  // namespace tsim
