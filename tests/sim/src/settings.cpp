// The device's settings: the network interface, the cashier messages, the
// printed texts, the one-value parameters and the terminal set-up.
#include "settings.h"

#include <optional>
#include <sstream>

#include "goods.h"

namespace tsim {

namespace {

// While set, the settings table stands aside and FindEsc gives what the
// rest of the device has for a code.
bool standAside = false;

// A code this device does not use for its settings: the sequence of the
// same code elsewhere in the device (a price checker's number codes are
// goods sequences on a register, the long pair of text lines shares its
// codes with the goods groups), or NAK when there is none.
void Defer(EscCtx& c) {
  // Without the flag the lookup would find this table's own entry again and the handler would call
  // itself without end. It is held only around FindEsc, so the table is back in place before the
  // other handler runs.
  standAside = true;
  const EscEntry* e = FindEsc(c.Code());
  standAside = false;
  // Nothing has been sent yet when Defer is called, so the other handler starts the exchange
  // itself, with its own confirmation or first answer.
  if (e) return e->run(c);
  c.S().Log().Note("sequence " + HexOf(Bytes{c.Code()}) + " unknown to this device");
  c.Refuse();
  c.Drain();
}

constexpr std::uint8_t kStatusNoSuch = 108;  // error 208 at the PC
constexpr std::uint8_t kStatusBadTable = 8;  // error 108
constexpr std::uint8_t kStatusExtended = 134;  // error 234: the extended error follows
constexpr std::uint8_t kCr = 0x0D;

// The answer itself carries only status 134; the 16-bit code stays behind in the session's
// pendingExtErr.
void ExtendedError(EscCtx& c, std::uint16_t code) {
  c.S().pendingExtErr = code;
  c.Answer(kStatusExtended);
}

// Takes up to n bytes and stops early at the end of b. Nothing is trimmed, so padding blanks and
// zero bytes become part of the text.
std::string Str(const Bytes& b, std::size_t from, std::size_t n) {
  std::string t;
  for (std::size_t i = from; i < from + n && i < b.size(); ++i) t += static_cast<char>(b[i]);
  return t;
}

// The way back from Str: exactly n bytes, cut when the text is longer and filled with blanks when
// it is shorter, so "AB" with n = 4 gives 41 42 20 20.
Bytes Chars(const std::string& t, std::size_t n) {
  Bytes b(n, ' ');
  for (std::size_t i = 0; i < n && i < t.size(); ++i) b[i] = static_cast<std::uint8_t>(t[i]);
  return b;
}

// A fault of the script replaces the answer: the device keeps its state
// (a refused set changes nothing).
bool Replaced(EscCtx& c) {
  // Handlers ask this after reading their data and still call Answer afterwards; only the change
  // of state is skipped. "status 0", or an argument that is no number, does not count as a
  // replacement. args[0] exists because the script parser rejects "status" without an argument.
  if (c.S().HasFault("exterr")) return true;
  const auto* f = c.S().Fault("status");
  return f != nullptr && ParseNumber(f->args[0]).value_or(0) != 0;
}

void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

long long Setting(Session& s, const char* key, long long def = 0) { return s.Fx().Int(key, def, "settings"); }
void SetSetting(Session& s, const char* key, long long v) { s.Fx().Set(key, std::to_string(v), "settings"); }

// ---- D3h: the network interface ------------------------------------------------

struct NetCommand {
  // One row per value: the three letters that store it, the three that read it, and its key in
  // [net_iface].
  const char* set;
  const char* get;
  const char* key;
};
constexpr NetCommand kNet[] = {{"SIP", "GIP", "ip"},
                               {"SNM", "GNM", "mask"},
                               {"SPN", "GPN", "port"},
                               {"SGI", "GGI", "gateway"},
                               {"SDI", "GDI", "dns"}};
constexpr std::size_t kNetBlock = 208;

// One block carries several commands, each ended by CR, after a leading table byte 01h. With the
// default net_ack, "SPN9100" CR "GPN" CR stores the port and answers "A" CR "A9100" CR: the
// commands run in order, so a read sees a set made earlier in the same block.
void SeqNetIface(EscCtx& c) {
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(kNetBlock, d)) return;
  if (d[0] != 0x01) return c.Answer(kStatusBadTable);
  if (Replaced(c)) return c.Answer(0);
  auto& f = c.S().Fx();
  const std::string ack = f.Get("net_ack", "A");
  std::string answer;
  std::string cmd;
  // Starts behind the table byte and ends at the first zero byte. A command not closed by CR
  // before that is dropped without an answer.
  for (std::size_t i = 1; i < d.size() && d[i] != 0; ++i) {
    if (d[i] != kCr) {
      cmd += static_cast<char>(d[i]);
      continue;
    }
    // Three letters, then the value up to the CR. A shorter command matches no row and gets "E",
    // as an unknown one does; the commands after it are still carried out.
    std::string letters = cmd.substr(0, 3), value = cmd.size() > 3 ? cmd.substr(3) : "";
    cmd.clear();
    bool known = false;
    for (const auto& n : kNet) {
      if (letters == n.set) {
        f.Set(n.key, value, "net_iface");
        answer += ack + "\r";
        known = true;
      } else if (letters == n.get) {
        answer += ack + f.Get(n.key, "", "net_iface") + "\r";
        known = true;
      }
    }
    if (!known) answer += "E\r";
  }
  // One byte less than the block, which leaves room for the status. The unused part is zero, and
  // answers past 207 bytes are cut off.
  Bytes rest(kNetBlock - 1, 0);
  for (std::size_t i = 0; i < answer.size() && i < rest.size(); ++i) rest[i] = static_cast<std::uint8_t>(answer[i]);
  c.Answer(0, rest);
}

// ---- 6Ch: the cashier messages -----------------------------------------------------

constexpr std::size_t kRecord = 9;
// A text of 240 characters travels in two exchanges of 120; the 9-byte record goes only with the
// first.
constexpr std::size_t kHalf = 120;
// The extended errors by use: a number outside 1..message_max, a number with no message stored, a
// second half without its first, no room for another message, and a delete that matches nothing.
enum : std::uint16_t {
  kMsgNumber = 0x6C01,
  kMsgNone = 0x6C02,
  kMsgOrder = 0x6C04,
  kMsgFull = 0x6C05,
  kMsgNoText = 0x6C0A,
};

struct Message {
  Bytes record;      // 9 bytes
  std::string text;  // 240 characters
};

// A message's number is its place among the lines accepted here, counted from 1. Lines without
// nine hex bytes and a text part are passed over.
std::vector<Message> LoadMessages(Session& s) {
  std::vector<Message> all;
  if (const auto* lines = s.Fx().FindLines("messages"))
    for (const auto& l : *lines) {
      std::size_t sp = 0;
      // Walks to the ninth blank, which separates the record from the text. Nine two-digit bytes
      // with blanks between them fill positions 0-25, so sp ends at 26 and the text starts at 27.
      for (int k = 0; k < static_cast<int>(kRecord) && sp != std::string::npos; ++k) sp = l.find(' ', sp + (k ? 1 : 0));
      if (sp == std::string::npos) continue;
      auto rec = ParseHex(l.substr(0, sp));
      if (!rec || rec->size() != kRecord) continue;
      all.push_back({*rec, Unescape(l.substr(sp + 1))});
    }
  return all;
}

// Rewrites the whole section from the list, so the list must hold every message that is to remain.
void SaveMessages(Session& s, const std::vector<Message>& all) {
  auto& lines = s.Fx().Lines("messages");
  lines.clear();
  for (const auto& m : all) {
    lines.push_back(HexOf(m.record) + " " + Escape(m.text));
  }
}

// The half the device waits for: the first half of a write or delete, and
// the message last read.
struct MessageState {
  // Set by 03h or 05h, used up by the 04h or 06h that follows.
  std::optional<Message> firstHalf;
  // Tells which pair the first half belongs to, so that a write cannot be completed as a delete or
  // the other way round.
  bool deleting = false;
  // Index from 0, not the message number; set by a successful 01h and cleared once 02h has sent
  // the rest.
  std::optional<std::size_t> lastRead;
};
// Static, because the two halves arrive in separate runs of SeqMessages.
MessageState& Pending() {
  static MessageState m;
  return m;
}

// Sub-codes 01h/02h read a message in two halves, 03h/04h append one, 05h/06h delete one and 07h
// deletes all. The list is loaded afresh for each request; only the pending half and the last read
// index carry over.
void SeqMessages(EscCtx& c) {
  if (!c.Confirm()) return;
  Bytes sub;
  if (!c.Data(1, sub)) return;
  Session& s = c.S();
  auto all = LoadMessages(s);
  auto& p = Pending();
  const auto max = static_cast<std::size_t>(s.Fx().Int("message_max", 20));
  Bytes d;
  switch (sub[0]) {
    case 0x01: {
      if (!c.Data(1, d)) return;
      // Cleared before the checks, so after a failed 01h the next 02h gets the order error and not
      // the rest of an older message.
      p.lastRead.reset();
      // With 3 messages stored and the default limit of 20, number 3 is read, 4 gives kMsgNone,
      // and 0 or 21 gives kMsgNumber.
      if (d[0] == 0 || d[0] > max) return ExtendedError(c, kMsgNumber);
      if (d[0] > all.size()) return ExtendedError(c, kMsgNone);
      p.lastRead = d[0] - 1u;
      const Message& m = all[d[0] - 1u];
      Bytes rest = m.record;
      Append(rest, Chars(m.text.substr(0, kHalf), kHalf));
      return c.Answer(0, rest);
    }
    case 0x02: {
      // The index is checked against the list again, since messages may have been deleted after
      // the first half was read.
      if (!p.lastRead || *p.lastRead >= all.size()) return ExtendedError(c, kMsgOrder);
      const Message& m = all[*p.lastRead];
      p.lastRead.reset();
      Bytes rest = m.record;
      // A stored text may be shorter than one half, and substr past the end would throw; the
      // second half is then all blanks.
      Append(rest, Chars(m.text.size() > kHalf ? m.text.substr(kHalf) : "", kHalf));
      return c.Answer(0, rest);
    }
    case 0x03:
    case 0x05:
      if (!c.Data(kRecord + kHalf, d)) return;
      // Bytes 0-8 are the record, 9-128 the first 120 characters. A half still pending is
      // overwritten.
      p.firstHalf = Message{Bytes(d.begin(), d.begin() + kRecord), Str(d, kRecord, kHalf)};
      p.deleting = sub[0] == 0x05;
      return c.Answer(0);
    case 0x04:
    case 0x06: {
      if (!c.Data(kHalf, d)) return;
      // Leaves before the pending half is touched, so the second half can be sent again after the
      // fault.
      if (Replaced(c)) return c.Answer(0);
      const bool deleting = sub[0] == 0x06;
      // A mismatch, such as 03h followed by 06h, also throws the first half away; the sender has
      // to begin again with it.
      if (!p.firstHalf || p.deleting != deleting) {
        p.firstHalf.reset();
        return ExtendedError(c, kMsgOrder);
      }
      Message m = *p.firstHalf;
      p.firstHalf.reset();
      m.text += Str(d, 0, kHalf);
      if (!deleting) {
        if (all.size() >= max) return ExtendedError(c, kMsgFull);
        all.push_back(m);
      } else {
        // A delete goes by content, not by number: the record and the whole text must be equal,
        // padding blanks included. Of several equal messages only the first is removed, and those
        // behind it move up one number.
        std::size_t i = 0;
        while (i < all.size() && !(all[i].record == m.record && all[i].text == m.text)) ++i;
        if (i == all.size()) return ExtendedError(c, kMsgNoText);
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
      }
      SaveMessages(s, all);
      return c.Answer(0);
    }
    case 0x07:
      if (!Replaced(c)) SaveMessages(s, {});
      return c.Answer(0);
    default: c.Drain(); return c.Answer(kStatusBadTable);
  }
}

// ---- CEh/CFh, C6h/C7h: the pair of text lines ----------------------------------------

std::size_t PairLength(EscCtx& c) { return c.Code() == 0xCE || c.Code() == 0xCF ? 24 : 42; }
// The width picks the key, so the 24 and the 42 character pairs are kept apart.
std::string PairKey(std::size_t n, int line) { return std::string(n == 24 ? "short." : "long.") + std::to_string(line); }

// The 24 character pair is offered on every device, the 42 one only where HungarianWithTaxUnit
// holds. False means Defer has already dealt with the request and the caller must just return.
bool PairOffered(EscCtx& c) {
  if (PairLength(c) == 24 || c.S().HungarianWithTaxUnit()) return true;
  Defer(c);
  return false;
}

void SeqPairWrite(EscCtx& c) {
  // PairOffered has to come before Confirm, or a deferred sequence would be confirmed twice.
  if (!PairOffered(c) || !c.Confirm()) return;
  const std::size_t n = PairLength(c);
  Bytes d;
  if (!c.Data(2 * n, d)) return;
  if (Replaced(c)) return c.Answer(0);
  c.S().Fx().Set(PairKey(n, 1), Str(d, 0, n), "twin_text");
  c.S().Fx().Set(PairKey(n, 2), Str(d, n, n), "twin_text");
  c.Answer(0);
}

void SeqPairRead(EscCtx& c) {
  if (!PairOffered(c)) return;
  const std::size_t n = PairLength(c);
  Bytes b = Chars(c.S().Fx().Get(PairKey(n, 1), "", "twin_text"), n);
  Append(b, Chars(c.S().Fx().Get(PairKey(n, 2), "", "twin_text"), n));
  // Both lines, 48 or 84 bytes, go out with the confirmation; no status byte is sent.
  c.Confirm(b);
}

// ---- 13h/14h: the advertising texts ------------------------------------------------------

constexpr std::size_t kAdvert = 40;

struct Advert {
  unsigned value = 0, flag = 0;
  std::string text;
};

// Each line is the number, value, flag and escaped text; the first line with number n wins, and
// lines that do not parse are skipped.
std::optional<Advert> FindAdvert(Session& s, unsigned n) {
  if (const auto* lines = s.Fx().FindLines("adverts"))
    for (const auto& l : *lines) {
      std::istringstream in(l);
      unsigned k = 0;
      Advert a;
      if (!(in >> k >> a.value >> a.flag) || k != n) continue;
      std::string rest;
      std::getline(in, rest);
      // getline leaves the separating blank in front. Exactly one is removed, so a text that
      // begins with blanks keeps them.
      a.text = Unescape(rest.empty() ? rest : rest.substr(1));
      return a;
    }
  return std::nullopt;
}

void StoreAdvert(Session& s, unsigned n, const Advert& a) {
  auto& lines = s.Fx().Lines("adverts");
  std::string line =
      std::to_string(n) + " " + std::to_string(a.value) + " " + std::to_string(a.flag) + " " + Escape(a.text);
  // The blank is part of the prefix compared, so advert 1 does not overwrite the line of advert
  // 10.
  for (auto& l : lines)
    if (l.rfind(std::to_string(n) + " ", 0) == 0) {
      l = line;
      return;
    }
  lines.push_back(line);
}

bool AdvertInRange(Session& s, unsigned n) { return n >= 1 && n <= static_cast<unsigned>(s.Fx().Int("advert_max", 10)); }

void SeqAdvertWrite(EscCtx& c) {  // 13h: no confirmation
  if (c.FirstAnswerIsNak()) return;
  Bytes d;
  if (!c.Data(3 + kAdvert, d)) return;
  if (!AdvertInRange(c.S(), d[0])) return c.Answer(kStatusNoSuch);
  if (!Replaced(c)) StoreAdvert(c.S(), d[0], {d[1], d[2], Str(d, 3, kAdvert)});
  c.Answer(0);
}

void SeqAdvertRead(EscCtx& c) {  // 14h: no confirmation
  if (c.FirstAnswerIsNak()) return;
  Bytes d;
  if (!c.Data(1, d)) return;
  if (!AdvertInRange(c.S(), d[0])) return c.Answer(kStatusNoSuch);
  // A number in range that was never stored is no error: it reads as value 0, flag 0 and 40
  // blanks.
  Advert a = FindAdvert(c.S(), d[0]).value_or(Advert{});
  Bytes rest{static_cast<std::uint8_t>(a.value), static_cast<std::uint8_t>(a.flag)};
  Append(rest, Chars(a.text, kAdvert));
  c.Answer(0, rest);
}

// ---- One-value parameters -----------------------------------------------------------------

void SeqFeedRowsWrite(EscCtx& c) {  // 46h: no answer
  Bytes d;
  if (!c.Confirm() || !c.Data(1, d)) return;
  // No status follows here that a fault could replace, so the value is stored without asking
  // Replaced.
  SetSetting(c.S(), "feed_rows", d[0]);
}

void SeqFeedRowsRead(EscCtx& c) {  // C1h: the value after the ACK
  c.Confirm({static_cast<std::uint8_t>(Setting(c.S(), "feed_rows", 4))});
}

void SeqExtraWrite(EscCtx& c) {  // 86h
  Bytes d;
  if (!c.Confirm() || !c.Data(1, d)) return;
  if (!Replaced(c)) SetSetting(c.S(), "extra_param", d[0]);
  c.Answer(0);
}

void SeqExtraRead(EscCtx& c) {  // 85h: the value after the ACK
  c.Confirm({static_cast<std::uint8_t>(Setting(c.S(), "extra_param"))});
}

// 81h: the receipt signal, or on Hungarian registers above version 3 limit
// amount 3 (one shape per kind of device).
bool Limit81(Session& s) { return s.Hungarian() && s.Fx().Int("version", 0) > 3; }

void SeqSignalOrLimit(EscCtx& c) {
  Bytes sub;
  if (!c.Confirm() || !c.Data(1, sub)) return;
  const bool limit = Limit81(c.S());
  // Width and key change together: four bytes for the limit, two for the receipt signal, each
  // under its own key.
  const std::size_t width = limit ? 4 : 2;
  const char* key = limit ? "limit3" : "receipt_signal";
  Bytes d;
  switch (sub[0]) {
    case 0x01: {
      if (!c.Data(width, d)) return;
      long long v = 0;
      // Low byte first: E8 03 gives 1000. The byte is widened before the shift so that the fourth
      // one cannot run into the sign bit of an int.
      for (std::size_t i = 0; i < width; ++i) v |= static_cast<long long>(d[i]) << (8 * i);
      if (!Replaced(c)) SetSetting(c.S(), key, v);
      return c.Answer(0);
    }
    case 0x02: {
      const long long v = Setting(c.S(), key);
      Bytes rest;
      for (std::size_t i = 0; i < width; ++i) rest.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
      return c.Answer(0, rest);
    }
    default: c.Drain(); return c.Answer(kStatusBadTable);
  }
}

// The profile flag decides when it is given, otherwise the kind of device does. The number itself
// has the same key, but in [settings].
bool CheckerNumber(Session& s) { return s.Fx().Flag("checker_no", IsPriceChecker(s)); }

// 07h/08h on a device that is no price checker: its goods sequences.
bool GoodsInstead(EscCtx& c) {
  // True means the request has been handled by Defer, so the callers test this before they send
  // anything.
  if (CheckerNumber(c.S())) return false;
  Defer(c);
  return true;
}

void SeqCheckerNoWrite(EscCtx& c) {  // 07h: no confirmation
  if (GoodsInstead(c) || c.FirstAnswerIsNak()) return;
  Bytes d;
  if (!c.Data(2, d)) return;
  // Both bytes must be ASCII digits, else status 1 and nothing is stored. The number is kept as
  // text, which preserves the leading zero of "07".
  for (auto b : d)
    if (b < '0' || b > '9') return c.Answer(1);
  if (!Replaced(c)) c.S().Fx().Set("checker_no", Str(d, 0, 2), "settings");
  c.Answer(0);
}

void SeqCheckerNoRead(EscCtx& c) {  // 08h: no confirmation
  if (GoodsInstead(c) || c.FirstAnswerIsNak()) return;
  c.Answer(0, Chars(c.S().Fx().Get("checker_no", "01", "settings"), 2));
}

constexpr EscEntry kSettingsEsc[] = {
    {0xD3, "network interface", SeqNetIface},
    {0x6C, "cashier messages", SeqMessages},
    {0xCE, "pair of text lines (24), write", SeqPairWrite},
    {0xCF, "pair of text lines (24), read", SeqPairRead},
    {0xC6, "pair of text lines (42), write", SeqPairWrite},
    {0xC7, "pair of text lines (42), read", SeqPairRead},
    {0x13, "advertising text, write", SeqAdvertWrite},
    {0x14, "advertising text, read", SeqAdvertRead},
    {0x46, "rows to feed, write", SeqFeedRowsWrite},
    {0xC1, "rows to feed, read", SeqFeedRowsRead},
    {0x86, "extra parameter, write", SeqExtraWrite},
    {0x85, "extra parameter, read", SeqExtraRead},
    {0x81, "receipt signal or limit 3", SeqSignalOrLimit},
    {0x07, "price checker number, write (or goods)", SeqCheckerNoWrite},
    {0x08, "price checker number, read (or goods)", SeqCheckerNoRead},
};

// ---- 89h 01h-04h: the terminal set-up -------------------------------------------------------

void Sub89Write(EscCtx& c, const char* key) {
  Bytes d;
  if (!c.Data(1, d)) return;
  if (!Replaced(c)) SetSetting(c.S(), key, d[0]);
  c.Answer(0);
}

void Sub89TerminalWrite(EscCtx& c) {
  Bytes d;
  if (!c.Data(1, d)) return;
  // Numbers 0-15 are accepted; a higher one is refused before anything is stored.
  if (d[0] > 15) return c.Answer(kStatusBadTable);
  if (!Replaced(c)) SetSetting(c.S(), "terminal", d[0]);
  c.Answer(0);
}
void Sub89TerminalRead(EscCtx& c) { c.Answer(0, {static_cast<std::uint8_t>(Setting(c.S(), "terminal"))}); }
void Sub89FlagsWrite(EscCtx& c) { Sub89Write(c, "terminal_flags"); }
void Sub89FlagsRead(EscCtx& c) { c.Answer(0, {static_cast<std::uint8_t>(Setting(c.S(), "terminal_flags"))}); }

// These handlers send no confirmation of their own; they begin with the data byte or the answer.
constexpr Sub89Entry kSettingsSub89[] = {
    {0x01, "terminal number, write", Sub89TerminalWrite},
    {0x02, "terminal number, read", Sub89TerminalRead},
    {0x03, "terminal flags, write", Sub89FlagsWrite},
    {0x04, "terminal flags, read", Sub89FlagsRead},
};

}  // namespace

const EscEntry* FindSettingsEsc(std::uint8_t code) {
  // Lets the lookup made by Defer pass over this table and go on to the device's other ones.
  if (standAside) return nullptr;
  for (const auto& e : kSettingsEsc)
    if (e.code == code) return &e;
  return nullptr;
}

const Sub89Entry* FindSettingsSub89(std::uint8_t sub) {
  for (const auto& e : kSettingsSub89)
    if (e.sub == sub) return &e;
  return nullptr;
}

}  // namespace tsim
