// The register's clock, date update, number in the system and tax rates.
#include "clock.h"

#include "opsp.h"

namespace tsim {

namespace {

constexpr int kStxRefusedField = 12;

Bytes HexKey(Session& s, const std::string& key, const std::string& def, std::size_t n) {
  Bytes b = ParseHex(s.Fx().Get(key, def)).value_or(Bytes{});
  b.resize(n, 0);
  return b;
}

bool SecondSet(Session& s) { return s.Hungarian() && s.Fx().Int("version", 0) >= 5; }

// The clock: profile `clock` holds either the twelve digits YYMMDDhhmmss
// or the ten bytes of 35h in hex; `clock_values` the ten bytes of 35h in
// hex; `clock_stx` or `clock_xcr` the raw text of "XCR" field A;
// `clock_xcr_twice yes` gives field A twice.
bool ClockDigits(const std::string& v) {
  return v.size() == 12 && v.find_first_not_of("0123456789") == std::string::npos;
}

void SeqClock(EscCtx& c) {  // 35h: ten clock bytes after the ACK
  auto& f = c.S().Fx();
  const std::string v = f.Get("clock", "");
  if (!f.Find("clock_values") && ClockDigits(v)) {
    Bytes b;
    for (char ch : v.substr(0, 10)) b.push_back(static_cast<std::uint8_t>(ch - '0'));
    return (void)c.Confirm(b);
  }
  c.Confirm(HexKey(c.S(), f.Find("clock_values") ? "clock_values" : "clock", "01 07 00 01 02 04 00 09 03 05", 10));
}

void SeqDateUpdate(EscCtx& c) {  // E8h: the ACK alone
  if (!c.Confirm()) return;
  auto& f = c.S().Fx();
  f.Set("date_updates", std::to_string(f.Int("date_updates", 0, "clock_state") + 1), "clock_state");
  c.S().Log().Note("date update");
}

void SeqNumberWrite(EscCtx& c) {  // 43h: two ASCII digits after the ACK
  if (!c.Confirm()) return;
  Bytes d;
  if (!c.Data(2, d)) return;
  c.S().Fx().Set("number", std::string(d.begin(), d.end()));
  c.S().Log().Note("number in the system " + HexOf(d));
}

// Rates 23.00 8.00 5.00 0.00 (high byte first), then reserved or exempt ones.
const char* const kVatFirst = "08 FC 03 20 01 F4 00 00 FF 00 FF 00";
const char* const kVatSecond = "08 FC 03 20 01 F4 00 00 00 00 40 00 80 00";
const char* const kVatHungarian = "08 FC 03 20 01 F4 00 00 80 00 41 30 30 42 30 35 43 31 38 44 32 37 45 30 30";

void SeqVat(EscCtx& c) {  // D0h: the rates after the ACK
  Session& s = c.S();
  if (s.Hungarian()) return void(c.Confirm(HexKey(s, "vat", kVatHungarian, 25)));
  const bool second = s.Type() > 99;
  c.Confirm(HexKey(s, "vat", second ? kVatSecond : kVatFirst, second ? 14 : 12));
}

Bytes DefaultRatesAndTexts() {  // five rates and five 8-character texts
  Bytes b = ParseHex("08 FC 03 20 01 F4 00 00 80 00").value_or(Bytes{});
  for (const char* t : {"NORMALNA", "OBNIZONA", "SUPER   ", "ZEROWA  ", "REZERWA "}) b.insert(b.end(), t, t + 8);
  return b;
}

void SeqVatLong(EscCtx& c) {  // E5h: the rates with their 8-character texts
  if (!SecondSet(c.S())) {
    if (const EscEntry* e = FindFiscalEsc(c.Code())) return e->run(c);
    return c.Refuse();
  }
  Bytes def = DefaultRatesAndTexts();
  c.Confirm(HexKey(c.S(), "vat_e5", HexOf(def), 50));
}

void Sub89SecondVat(EscCtx& c) {  // 89h 0Eh: the second set of rates
  if (!SecondSet(c.S())) {
    c.Drain();
    return c.Answer(8);
  }
  Bytes def = ParseHex("02 05 00 01 00 01 00 00 00 00").value_or(Bytes{});
  def.resize(10, 0);
  Bytes rates = DefaultRatesAndTexts();
  def.insert(def.end(), rates.begin(), rates.end());
  c.Answer(0, HexKey(c.S(), "vat_second", HexOf(def), 60));
}

void CmdClock(StxCtx& c) {  // XCR: the date and time in field A
  auto& f = c.S().Fx();
  const std::string digits = ClockDigits(f.Get("clock", "")) ? f.Get("clock", "") : "170124093512";
  const std::string a = "A" + f.Get("clock_xcr", f.Get("clock_stx", digits));
  if (f.Flag("clock_xcr_twice", false)) return c.Reply({a, a});
  c.Reply({a});
}

void CmdNumberWrite(StxCtx& c) {  // YNW: the number in the system in field F
  const std::string f = c.Field('F').value_or("");
  const bool digits = !f.empty() && f.size() <= 2 && f.find_first_not_of("0123456789") == std::string::npos;
  const long long n = digits ? ParseNumber(f).value_or(0) : 0;
  if (n < 1 || n > 99) return c.Refuse(kStxRefusedField, {"F"});
  c.S().Fx().Set("number", (n < 10 ? "0" : "") + std::to_string(n));
  c.Reply({});
}

void CmdVat(StxCtx& c) {  // FTR: seven rates as sub-fields A-G of field A
  const std::string words = c.S().Fx().Get("vat_stx", "23,00 8,00 5,00 0,00 = ? ?");
  std::string a = "A";
  char letter = 'A';
  for (const auto& w : SplitAt(words, ' ')) {
    if (w.empty()) continue;
    if (letter != 'A') a += static_cast<char>(kRs);
    a += letter++;
    a += w;
  }
  c.Reply({a});
}

constexpr EscEntry kClockEsc[] = {
    {0x35, "clock", SeqClock},
    {0xE8, "date update", SeqDateUpdate},
    {0x43, "number in the system written", SeqNumberWrite},
    {0xD0, "tax rates", SeqVat},
    {0xE5, "tax rates with texts, or a fiscal record", SeqVatLong},
};

constexpr StxEntry kClockStx[] = {
    {"XCR", "clock", CmdClock},
    {"YNW", "number in the system written", CmdNumberWrite},
    {"FTR", "tax rates", CmdVat},
};

constexpr Sub89Entry kClockSub89[] = {
    {0x0E, "second set of tax rates", Sub89SecondVat},
};

}  // namespace

const EscEntry* FindClockEsc(std::uint8_t code) {
  for (const auto& e : kClockEsc)
    if (e.code == code) return &e;
  return nullptr;
}

const StxEntry* FindClockStx(const std::string& mnemonic) {
  for (const auto& e : kClockStx)
    if (mnemonic == e.mnemonic) return &e;
  return nullptr;
}

const Sub89Entry* FindClockSub89(std::uint8_t sub) {
  for (const auto& e : kClockSub89)
    if (e.sub == sub) return &e;
  return nullptr;
}

}  // namespace tsim
