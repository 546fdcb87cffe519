// The device's side of TervoESC: ESC and a code from the PC, confirmation
// bytes from the device, data bytes from the PC, answer bytes (a status and
// its data) from the device.  One table entry and one handler per sequence.
#include <chrono>
#include <cstdio>
#include <thread>

#include "barcodes.h"
#include "cashiers.h"
#include "payforms.h"
#include "clock.h"
#include "currencies.h"
#include "discounts.h"
#include "opsp.h"
#include "printer.h"
#include "hurn.h"
#include "sim.h"
#include "goods.h"
#include "keys.h"
#include "reports.h"
#include "links.h"
#include "sales.h"
#include "tares.h"
#include "confbits.h"
#include "settings.h"

namespace tsim {

// ---- EscCtx -------------------------------------------------------------------

bool EscCtx::Data(std::size_t n, Bytes& out) {
  out.clear();
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t b = 0;
    if (!io_.Read(b, s_.Opt().byteTimeoutMs)) {
      s_.Log().Note("sequence " + HexOf(&code_, 1) + ": data incomplete after " + std::to_string(i) + " bytes");
      return false;
    }
    out.push_back(b);
  }
  return true;
}

bool EscCtx::Confirm(const Bytes& extra) {
  if (s_.HasFault("nak")) {
    s_.Emit(io_, {0x15});
    return false;
  }
  if (const auto* f = s_.Fault("confirm")) {
    auto hex = ParseHex(f->args[0]);
    std::uint8_t b = hex && hex->size() == 1 ? (*hex)[0] : 0x15;
    if (b != 0x06) {
      s_.Emit(io_, {b});
      return false;
    }
  }
  Bytes out{0x06};
  out.insert(out.end(), extra.begin(), extra.end());
  s_.Emit(io_, out);
  return true;
}

void EscCtx::Refuse(std::uint8_t byte) { s_.Emit(io_, {byte}); }

void EscCtx::Drain() {
  if (io_.OnLine()) s_.DropBuffered();
}

void EscCtx::Answer(std::uint8_t status, const Bytes& rest) {
  if (const auto* f = s_.Fault("exterr")) {
    auto v = ParseNumber(f->args[0].rfind("0x", 0) == 0 || f->args[0].back() == 'h' ? f->args[0]
                                                                                      : "0x" + f->args[0]);
    s_.pendingExtErr = static_cast<std::uint16_t>(v.value_or(0));
    s_.Emit(io_, {134});
    return;
  }
  if (const auto* f = s_.Fault("status")) {
    auto st = static_cast<std::uint8_t>(ParseNumber(f->args[0]).value_or(0));
    if (st == 122) s_.Emit(io_, {st, 0, 0});
    else if (st != 0) s_.Emit(io_, {st});
    else {
      Bytes out{0};
      out.insert(out.end(), rest.begin(), rest.end());
      s_.Emit(io_, out);
    }
    return;
  }
  Bytes out{status};
  out.insert(out.end(), rest.begin(), rest.end());
  s_.Emit(io_, out);
}

bool EscCtx::FirstAnswerIsNak() {
  if (!s_.HasFault("nak")) return false;
  s_.Emit(io_, {0x15});
  return true;
}

// ---- Device facts -----------------------------------------------------------------

namespace {

Bytes Text(const std::string& s, std::size_t n, char pad = ' ') {
  Bytes b(n, static_cast<std::uint8_t>(pad));
  for (std::size_t i = 0; i < n && i < s.size(); ++i) b[i] = static_cast<std::uint8_t>(s[i]);
  return b;
}

Bytes Le16(unsigned v) { return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF)}; }

// The device-data blocks: where each profile fact stands.
enum class Cell { Byte, Char, Text, Be16, Be32 };
struct BlockCell {
  std::uint8_t block;
  std::uint8_t offset;
  std::uint8_t length;
  Cell kind;
  const char* key;
  long long def;  // for numbers; texts default to spaces
};
constexpr BlockCell kBlockLayout[] = {
    {0, 0, 1, Cell::Byte, "type", 0},
    {0, 1, 1, Cell::Byte, "version", 0},
    {0, 2, 1, Cell::Char, "letter", 0},
    {0, 21, 1, Cell::Byte, "header_len", 40},
    {0, 23, 1, Cell::Byte, "header_lines", 4},
    {0, 30, 2, Cell::Be16, "checksum_records", 2060},  // highest record under the check sum + 1
    {0, 32, 1, Cell::Byte, "record_len", 63},
    {0, 33, 2, Cell::Be16, "fm_start", 256},
    {0, 52, 1, Cell::Byte, "portion_len", 37},
    {0, 72, 1, Cell::Byte, "fm_blocks", 1},  // fiscal memory of (byte + 1) x 64 KB
    {1, 0, 24, Cell::Text, "shortname", 0},
    {1, 44, 4, Cell::Be32, "ram_size", 0},
    {1, 48, 1, Cell::Byte, "ack_key_gt", 1},
    {128, 1, 2, Cell::Text, "number", 0},
    {128, 21, 12, Cell::Text, "unique", 0},
    {128, 33, 1, Cell::Byte, "ram_resets_max", 0},  // the highest RAM-reset number
    {128, 44, 24, Cell::Text, "unique_long", 0},
};

bool BlockOffered(Session& s, std::uint8_t id) {
  std::string all = s.Fx().Get("blocks", "yes");
  if (all != "yes") return false;
  return s.Fx().Flag("block" + std::to_string(id), true);
}

// Count byte (the highest byte number given) and the 128 data bytes.
Bytes BuildBlock(Session& s, std::uint8_t id) {
  Bytes data(128, 0);
  for (const auto& c : kBlockLayout) {
    if (c.block != id) continue;
    switch (c.kind) {
      case Cell::Byte: data[c.offset] = static_cast<std::uint8_t>(s.Fx().Int(c.key, c.def)); break;
      case Cell::Char: {
        std::string v = s.Fx().Get(c.key, "");
        data[c.offset] = v.empty() ? 0 : static_cast<std::uint8_t>(v[0]);
        break;
      }
      case Cell::Text: {
        Bytes t = Text(s.Fx().Get(c.key, ""), c.length);
        std::copy(t.begin(), t.end(), data.begin() + c.offset);
        break;
      }
      case Cell::Be16: {
        auto v = static_cast<unsigned>(s.Fx().Int(c.key, c.def));
        data[c.offset] = static_cast<std::uint8_t>(v >> 8);
        data[c.offset + 1u] = static_cast<std::uint8_t>(v);
        break;
      }
      case Cell::Be32: {
        auto v = static_cast<unsigned long>(s.Fx().Int(c.key, c.def));
        for (int k = 0; k < 4; ++k) data[c.offset + static_cast<unsigned>(k)] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
        break;
      }
    }
  }
  long long count = 127;
  if (id == 128 && !s.Fx().Find("unique_long")) count = 43;
  count = s.Fx().Int("block" + std::to_string(id) + "_count", count);
  Bytes out{static_cast<std::uint8_t>(count)};
  out.insert(out.end(), data.begin(), data.end());
  std::uint8_t x = 0;
  for (auto b : out) x ^= b;
  out.push_back(x);  // a check byte closes the block
  return out;
}

bool HasGoods(Session& s, unsigned plu) {
  const auto* lines = s.Fx().FindLines("goods");
  if (!lines) return false;
  for (const auto& l : *lines) {
    auto n = ParseNumber(l.substr(0, l.find_first_of(" \t")));
    if (n && *n == plu) return true;
  }
  return false;
}

unsigned MaxPlu(Session& s) { return static_cast<unsigned>(s.Fx().Int("max_plu", 4000)); }

// ---- Handlers ------------------------------------------------------------------

void SeqTypeOnly(EscCtx& c) {  // FFh: the type code after the ACK
  c.Confirm({static_cast<std::uint8_t>(c.S().Type())});
}

void SeqTypeVersionLetter(EscCtx& c) {  // FEh
  if (!c.S().Fx().Flag("seq_fe", true)) return c.Refuse();
  std::string letter = c.S().Fx().Get("letter", "");
  c.Confirm({static_cast<std::uint8_t>(c.S().Type()), static_cast<std::uint8_t>(c.S().Fx().Int("version", 0)),
             static_cast<std::uint8_t>(letter.empty() ? 0 : letter[0])});
}

void SeqVersionNibble(EscCtx& c) {  // 5Bh: the version in the high four bits
  // The low four bits: the fiscal-mode state (fiscal_state, fiscal.h).
  c.Confirm({static_cast<std::uint8_t>((c.S().Fx().Int("version", 0) & 0x0F) << 4 |
                                       (c.S().Fx().Int("fiscal_state", 0) & 0x0F))});
}

void SeqDeviceData(EscCtx& c) {  // 1Dh: extended error and device-data blocks
  if (c.S().Fx().Get("blocks", "yes") == "nak") return c.Refuse();
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1, d)) return;
  switch (d[0]) {
    case 0x01: {
      unsigned e = c.S().pendingExtErr.value_or(0);
      c.Answer(0, {static_cast<std::uint8_t>(e >> 8), 1});
      return;
    }
    case 0x02: {
      unsigned e = c.S().pendingExtErr.value_or(0);
      c.S().pendingExtErr.reset();
      c.Answer(0, {static_cast<std::uint8_t>(e & 0xFF)});
      return;
    }
    case 0x03: {
      Bytes id;
      if (!c.Data(1, id)) return;
      if ((id[0] != 0 && id[0] != 1 && id[0] != 128) || !BlockOffered(c.S(), id[0])) return c.Answer(1);
      c.Answer(0, BuildBlock(c.S(), id[0]));
      return;
    }
    default: c.Answer(1);
  }
}

void SeqDeviceNumber(EscCtx& c) {  // C0h: the number in the system
  Bytes n = Text(c.S().Fx().Get("number", "01"), 2);
  c.Confirm(n);
}

void SeqUnique(EscCtx& c) {  // 71h and 65h: the unique number after the ACK
  std::string key = c.Code() == 0x65 ? "unique65" : "unique";
  std::string u = c.S().Fx().Get(key, c.S().Fx().Get("unique", ""));
  if (u.empty()) return c.Refuse();
  c.Confirm(Bytes(u.begin(), u.end()));
}

void SeqStatus54(EscCtx& c) {  // 54h: why the unique number was refused
  c.Confirm({static_cast<std::uint8_t>(c.S().Fx().Int("status54", 0))});
}

Bytes Challenge(Session& s) {
  Bytes ch = ParseHex(s.Fx().Get("auth_challenge", "")).value_or(Bytes{});
  ch.resize(26, 0x5A);
  return ch;
}

Bytes ExpectedAuthAnswer(Session& s) {
  std::string a = s.Fx().Get("auth_answer", "crc32");
  if (a == "crc32") {
    Bytes ch = Challenge(s);
    std::uint32_t v = Crc32(ch.data(), ch.size());
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
  }
  Bytes b = ParseHex(a).value_or(Bytes{});
  b.resize(4, 0);
  return b;
}

void SeqChallenge(EscCtx& c) {  // 0Ah: the 26 challenge bytes after the ACK
  if (!c.S().Fx().Flag("auth", false)) return c.Refuse();
  c.Confirm(Challenge(c.S()));
}

void SeqAuthAnswer(EscCtx& c) {  // 0Bh: the 4-byte answer to the challenge
  if (!c.S().Fx().Flag("auth", false)) return c.Refuse();
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(4, d)) return;
  if (d == ExpectedAuthAnswer(c.S())) {
    c.S().authorised = true;
    c.S().Log().Note("authorised");
    c.Answer(0);
  } else {
    c.S().Log().Note("authorisation answer wrong: " + HexOf(d));
    c.Answer(4);
  }
}

void SeqNameRest(EscCtx& c) {  // 6Bh N = 2: characters 19 to 34 of a goods name
  if (!c.S().Fx().Flag("seq6b2", false)) return c.Refuse();
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(3, d)) return;
  c.Answer(0, Text("", 16));
}

void SeqTables89(EscCtx& c) {  // 89h: tables, dispatched on the first data byte
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1, d)) return;
  if (const Sub89Entry* e = FindSub89(d[0])) return e->run(c);
  c.Drain();
  c.Answer(8);  // error 108: no such table
}

bool Offers6F(Session& s) { return s.Fx().Flag("seq6f", s.Type() >= 116 && !s.Hungarian()); }

void SeqMaxPlu(EscCtx& c) {  // 6Fh: the highest possible PLU after the ACK
  if (!Offers6F(c.S())) return c.Refuse();
  c.Confirm(Le16(MaxPlu(c.S())));
}

void SeqPluCheck(EscCtx& c) {  // E6h: is the PLU within the range
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(2, d)) return;
  unsigned plu = d[0] | (d[1] << 8u);
  if (plu > MaxPlu(c.S()) || plu == 0) return c.Answer(5);  // error 105
  if (!HasGoods(c.S(), plu)) return c.Answer(102);          // error 202
  c.Answer(0, {0});
}

void SeqGoodsRead(EscCtx& c) {  // ACh: one goods record
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(2, d)) return;
  unsigned plu = d[0] | (d[1] << 8u);
  if (plu > MaxPlu(c.S()) || plu == 0) return c.Answer(5);
  if (!HasGoods(c.S(), plu)) return c.Answer(102);
  c.Answer(0, Bytes(35, 0));
}

void SeqHeaderLine(EscCtx& c) {  // 9Dh, 9Eh: one receipt header line
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(1, d)) return;
  auto& f = c.S().Fx();
  long long n = f.Int("header_lines", 4);
  long long m = f.Int("header_len", 40);
  if (d[0] < 1 || d[0] > n) return c.Answer(1);
  std::string key = "header." + std::to_string(d[0]);
  auto attr = static_cast<std::uint8_t>(f.Int(key + ".attr", 0));
  long long chars = (attr & 1) ? m / 2 : m;
  // The attribute and 40 characters, whatever the line length.
  long long len = c.Code() == 0x9E ? 42 : f.Int("header_answer_len", 42);
  Bytes rest{attr};
  Bytes t = Text(f.Get(key, ""), static_cast<std::size_t>(chars));
  rest.insert(rest.end(), t.begin(), t.end());
  rest.resize(static_cast<std::size_t>(len > 1 ? len - 1 : 0), ' ');
  c.Answer(0, rest);
}

void SeqMuxChannel(EscCtx& c) {  // 01h: a multiplexer's channel byte; the device drops it
  Bytes d;
  c.Data(1, d);
}

constexpr EscEntry kEscTable[] = {
    {0xFF, "type code", SeqTypeOnly},
    {0xFE, "type, version and letter", SeqTypeVersionLetter},
    {0x5B, "program version", SeqVersionNibble},
    {0x1D, "extended error and device-data blocks", SeqDeviceData},
    {0xC0, "number in the system", SeqDeviceNumber},
    {0x71, "unique number", SeqUnique},
    {0x65, "unique number (13 characters)", SeqUnique},
    {0x54, "unique-number status", SeqStatus54},
    {0x0A, "authorisation challenge", SeqChallenge},
    {0x0B, "authorisation answer", SeqAuthAnswer},
    {0x6B, "goods name, second part", SeqNameRest},
    {0x89, "tables", SeqTables89},
    {0x6F, "highest possible PLU", SeqMaxPlu},
    {0xE6, "PLU within range", SeqPluCheck},
    {0xAC, "goods record", SeqGoodsRead},
    {0x9D, "header line", SeqHeaderLine},
    {0x9E, "header line (42 bytes)", SeqHeaderLine},
    {0x01, "multiplexer channel", SeqMuxChannel},
};

// A sequence that the fixture defines for itself (any shape: confirmation
// bytes, data count, answer bytes including the status or the status-first
// byte, variable-length blocks with their end record):
//   seq.A2.ack yes|no     the first confirmation byte (default yes)
//   seq.A2.confirm HEX    further confirmation bytes
//   seq.A2.data N         data bytes to take from the PC
//   seq.A2.answer HEX     the answer, first byte included
// A fixture entry takes precedence over the built-in handler.
bool FixtureSequence(Session& s, EscCtx& c) {
  std::string key = "seq." + HexOf(Bytes{c.Code()});
  auto answer = s.Fx().Find(key + ".answer");
  auto confirm = s.Fx().Find(key + ".confirm");
  auto data = s.Fx().Find(key + ".data");
  auto ack = s.Fx().Find(key + ".ack");
  if (!answer && !confirm && !data && !ack) return false;
  bool withAck = s.Fx().Flag(key + ".ack", true);
  if (withAck && !c.Confirm(ParseHex(confirm.value_or("")).value_or(Bytes{}))) return true;
  if (!withAck && c.FirstAnswerIsNak()) return true;
  Bytes d;
  if (!c.Data(static_cast<std::size_t>(s.Fx().Int(key + ".data", 0)), d)) return true;
  Bytes a = ParseHex(answer.value_or("")).value_or(Bytes{});
  if (!a.empty()) c.Answer(a[0], Bytes(a.begin() + 1, a.end()));
  return true;
}

// Sequences that a register with the tax control unit answers before it is
// authorised.
constexpr std::uint8_t kFreeOfAuthorisation[] = {0xFF, 0xFE, 0x5B, 0x1D, 0xC0, 0x71, 0x65, 0x54, 0x0A, 0x0B};

bool NeedsAuthorisation(Session& s, std::uint8_t code) {
  if (!s.Fx().Flag("auth", false) || s.authorised) return false;
  if (auto list = s.Fx().Find("auth_codes")) {
    Bytes codes = ParseHex(*list).value_or(Bytes{});
    for (auto b : codes)
      if (b == code) return true;
    return false;
  }
  for (auto b : kFreeOfAuthorisation)
    if (b == code) return false;
  return true;
}

}  // namespace

const Sub89Entry* FindSub89(std::uint8_t sub) {
  // Families add their sub-tables here, before the device's own.
  if (const Sub89Entry* e = FindCashierSub89(sub)) return e;
  if (const Sub89Entry* e = FindCurrencySub89(sub)) return e;
  if (const Sub89Entry* e = FindClockSub89(sub)) return e;
  if (const Sub89Entry* e = FindDiscountsSub89(sub)) return e;
  if (const Sub89Entry* e = FindSettingsSub89(sub)) return e;
  return nullptr;
}

const EscEntry* FindEsc(std::uint8_t code) {
  if (const EscEntry* t = FindTaresEsc(code)) return t;  // passes on what its kind does not mean
  if (const EscEntry* e = FindConfBitsEsc(code)) return e;  // passes 09h on to Hungarian goods
  if (const EscEntry* e = FindSettingsEsc(code)) return e;
  if (const EscEntry* g = FindGoodsEsc(code)) return g;
  if (const EscEntry* b = FindBarcodesEsc(code)) return b;
  if (const EscEntry* e = FindCashierEsc(code)) return e;
  if (const EscEntry* e = FindPayFormsEsc(code)) return e;
  if (const EscEntry* r = FindReportsEsc(code)) return r;
  if (const EscEntry* e = FindClockEsc(code)) return e;
  if (const EscEntry* e = FindCurrencyEsc(code)) return e;
  if (const EscEntry* k = FindKeysEsc(code)) return k;
  for (const auto& e : kEscTable)
    if (e.code == code) return &e;
  if (const EscEntry* e = FindSalesEsc(code)) return e;
  if (const EscEntry* e = FindBufferOrFiscalEsc(code)) return e;
  if (const EscEntry* e = FindLinksEsc(code)) return e;
  if (const EscEntry* e = FindDiscountsEsc(code)) return e;
  return nullptr;
}

void PassOn(EscCtx& c, bool& aside) {
  aside = true;
  const EscEntry* other = FindEsc(c.Code());
  aside = false;
  if (other) return other->run(c);
  c.Refuse();
  c.Drain();
}

void Session::RunEsc(Io& io, std::uint8_t code, bool newExchange) {
  if (newExchange) BeginExchange(ExchangeKind::Esc, HexOf(&code, 1));
  EscCtx c(*this, io, code);
  if (NeedsAuthorisation(*this, code)) {
    log_.Note("sequence " + HexOf(&code, 1) + " refused: not authorised");
    c.Refuse();
    c.Drain();
    return;
  }
  if (FixtureSequence(*this, c)) return;
  if (RunCheckerPrefixes(*this, c)) return;
  const EscEntry* e = IsPrinter(*this) ? FindPrinterEsc(code) : IsHurn(*this) ? FindHurnEsc(code) : nullptr;
  if (!e) e = FindEsc(code);
  if (!e) {
    log_.Note("sequence " + HexOf(&code, 1) + " unknown to this device");
    c.Refuse();
    c.Drain();
    return;
  }
  e->run(c);
}

}  // namespace tsim
