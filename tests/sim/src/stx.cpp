// The device's side of TervoSTX: a frame in, a frame out with the same
// command id.  One table entry and one handler per command mnemonic.
#include <cstdio>

#include "barcodes.h"
#include "cashiers.h"
#include "clock.h"
#include "currencies.h"
#include "discounts.h"
#include "opsp.h"
#include "payforms.h"
#include "printer.h"
#include "sim.h"
#include "goods.h"
#include "keys.h"
#include "stxsettings.h"
#include "reports.h"
#include "sales.h"
#include "tares.h"
#include "confbits.h"

namespace tsim {

StxCtx::StxCtx(Session& s, Io& io, const StxFrame& req) : s_(s), io_(io), req_(req) {
  fields_ = SplitAt(req.data, static_cast<char>(kGs));
}

std::optional<std::string> StxCtx::Field(char letter) const {
  for (std::size_t i = 1; i < fields_.size(); ++i)
    if (!fields_[i].empty() && fields_[i][0] == letter) return fields_[i].substr(1);
  return std::nullopt;
}

namespace {

// "drop-field B" / "drop-field B.m" leaves the first field B (its sub-field
// m) out of the answer; "set-field B.m TEXT" gives it this text.
std::vector<std::string> FieldFaults(Session& s, std::vector<std::string> fields) {
  for (const char* action : {"drop-field", "set-field"}) {
    const FaultAction* f = s.Fault(action);
    if (!f || f->args[0].empty()) continue;
    const std::string& spec = f->args[0];
    const bool drop = f->action == "drop-field";
    const std::string text = drop || f->args.size() < 2 ? "" : Unescape(f->args[1]);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].empty() || fields[i][0] != spec[0]) continue;
      if (spec.size() < 3 || spec[1] != '.') {
        if (drop) fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(i));
        else fields[i] = spec[0] + text;
        break;
      }
      auto parts = SplitAt(std::string_view(fields[i]).substr(1), static_cast<char>(kRs));
      for (std::size_t k = 0; k < parts.size(); ++k) {
        if (parts[k].empty() || parts[k][0] != spec[2]) continue;
        if (drop) parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(k));
        else parts[k] = spec[2] + text;
        break;
      }
      std::string joined(1, spec[0]);
      for (std::size_t k = 0; k < parts.size(); ++k) joined += (k ? std::string(1, static_cast<char>(kRs)) : "") + parts[k];
      fields[i] = joined;
      break;
    }
  }
  return fields;
}

}  // namespace

void StxCtx::Reply(const std::vector<std::string>& fields) {
  std::string data = "0";
  for (const auto& f : FieldFaults(s_, fields)) data += static_cast<char>(kGs) + f;
  Send(data);
}

void StxCtx::Refuse(int code, const std::vector<std::string>& fields) {
  std::string data = std::to_string(code);
  for (const auto& f : fields) data += static_cast<char>(kGs) + f;
  Send(data);
}

void StxCtx::Send(const std::string& data) {
  if (answered_) return;
  answered_ = true;
  StxFrame ans;
  ans.header[0] = req_.header[0];  // the answer carries the request's id
  if (const auto* f = s_.Fault("rstatus")) ans.header[1] = Unescape(f->args[0]);
  for (const auto& f : std::vector<const FaultAction*>{s_.Fault("header")}) {
    if (!f) continue;
    auto n = ParseNumber(f->args[0]).value_or(0);
    if (n >= 1 && n <= 7) ans.header[static_cast<std::size_t>(n - 1)] = Unescape(f->args[1]);
  }
  ans.data = data;
  std::string out;
  if (s_.HasFault("stray")) {
    // A frame of another request with the result code alone, then silence.
    StxFrame other = ans;
    long long id = ParseNumber(req_.header[0]).value_or(1);
    other.header[0] = std::to_string(id + 1000);
    other.data = "0";
    out = BuildStxFrame(other);
    s_.Emit(io_, Bytes(out.begin(), out.end()));
    return;
  }
  if (s_.HasFault("other-id")) {
    // First a frame that belongs to another request.
    StxFrame other = ans;
    long long id = ParseNumber(req_.header[0]).value_or(1);
    other.header[0] = std::to_string(id + 1000);
    out += BuildStxFrame(other);
  }
  out += BuildStxFrame(ans);
  s_.Emit(io_, Bytes(out.begin(), out.end()));
}

namespace {

std::string Rs() { return std::string(1, static_cast<char>(kRs)); }

void CmdIdentity(StxCtx& c) {  // XTR: name, type, version, letter, kind
  auto& f = c.S().Fx();
  char v[16];
  std::snprintf(v, sizeof v, "%lld", f.Int("version", 0));
  c.Reply({"B" + f.Get("shortname", "Tervo"), "C" + std::to_string(c.S().Type()), "D" + f.Get("stx_d", "0"),
           "E" + std::string(v), "F" + f.Get("stx_f", "0"), "^" + f.Get("letter", "A"),
           "G" + f.Get("stx_kind", "ECR")});
}

void CmdSettingsRead(StxCtx& c) {  // YSR: settings word R
  auto r = c.Field('R').value_or("");
  std::string word = r == "4" ? c.S().Fx().Get("stx_features", "00000000") : "00000000";
  c.Reply({"SA" + r + Rs() + "B" + word});
}

void CmdUnique(StxCtx& c) {  // FNR: the unique number
  c.Reply({"B" + c.S().Fx().Get("unique", "")});
}

void CmdDeviceNumber(StxCtx& c) {  // YNR: the number in the system
  c.Reply({"F" + c.S().Fx().Get("number", "01")});
}

void CmdErrorText(StxCtx& c) {  // YER: the device's wording of a result code
  auto t = c.Field('T').value_or("");
  auto text = c.S().Fx().Find("stx_error." + t);
  if (!text) return c.Refuse(3);
  c.Reply({"T" + t, "U" + *text});
}

void CmdArticleInfo(StxCtx& c) {  // AIR: PLU range
  auto& f = c.S().Fx();
  const auto* goods = f.FindLines("goods");
  long long count = goods ? static_cast<long long>(goods->size()) : 0;
  long long lo = 0, hi = 0;
  if (goods) {
    for (const auto& l : *goods) {
      auto n = ParseNumber(l.substr(0, l.find_first_of(" \t")));
      if (!n) continue;
      if (lo == 0 || *n < lo) lo = *n;
      if (*n > hi) hi = *n;
    }
  }
  c.Reply({"R" + std::to_string(f.Int("max_plu", 4000)), "S" + std::to_string(count), "T" + std::to_string(lo),
           "U" + std::to_string(hi)});
}

constexpr StxEntry kStxTable[] = {
    {"XTR", "identity", CmdIdentity},
    {"YSR", "settings word", CmdSettingsRead},
    {"FNR", "unique number", CmdUnique},
    {"YNR", "number in the system", CmdDeviceNumber},
    {"YER", "error wording", CmdErrorText},
    {"AIR", "article information", CmdArticleInfo},
};

}  // namespace

const StxEntry* FindStx(const std::string& mnemonic) {
  if (const StxEntry* g = FindGoodsStx(mnemonic)) return g;
  if (const StxEntry* e = FindConfBitsStx(mnemonic)) return e;
  if (const StxEntry* b = FindBarcodesStx(mnemonic)) return b;
  if (const StxEntry* e = FindCashierStx(mnemonic)) return e;
  if (const StxEntry* e = FindPayFormsStx(mnemonic)) return e;
  if (const StxEntry* r = FindReportsStx(mnemonic)) return r;
  if (const StxEntry* e = FindClockStx(mnemonic)) return e;
  if (const StxEntry* e = FindCurrencyStx(mnemonic)) return e;
  if (const StxEntry* k = FindKeysStx(mnemonic)) return k;
  if (const StxEntry* e = FindStxSettingsStx(mnemonic)) return e;
  for (const auto& e : kStxTable)
    if (mnemonic == e.mnemonic) return &e;
  if (const StxEntry* e = FindSalesStx(mnemonic)) return e;
  if (const StxEntry* e = FindBufferOrFiscalStx(mnemonic)) return e;
  if (const StxEntry* e = FindTaresStx(mnemonic)) return e;
  if (const StxEntry* e = FindDiscountsStx(mnemonic)) return e;
  return nullptr;
}

namespace {

// An answer that the fixture writes for a mnemonic, in one frame or more
// (any data sections, result codes and frame numbers):
//   stx.MNE.frames N            the number of frames (1..N of N)
//   stx.MNE.frame.K TEXT        the data section of frame K (\x1D between fields)
//   stx.MNE.max_frame_no N      the highest frame number the headers give (default N)
//   stx.MNE.frame_no.K N        the number frame K carries (default K)
//   stx.MNE.silent_after K      frames after K are not sent
bool FixtureAnswer(Session& s, Io& io, const StxFrame& req, const std::string& mnemonic) {
  auto& f = s.Fx();
  const std::string key = "stx." + mnemonic;
  auto frames = f.Find(key + ".frames");
  if (!frames) return false;
  long long n = ParseNumber(*frames).value_or(1);
  long long max = f.Int(key + ".max_frame_no", n);
  long long last = f.Int(key + ".silent_after", n);
  for (long long k = 1; k <= n && k <= last; ++k) {
    StxFrame ans;
    ans.header[0] = req.header[0];
    ans.header[2] = std::to_string(f.Int(key + ".frame_no." + std::to_string(k), k));
    ans.header[3] = std::to_string(max);
    ans.data = f.Get(key + ".frame." + std::to_string(k), "0");
    std::string out = BuildStxFrame(ans);
    s.Emit(io, Bytes(out.begin(), out.end()));
  }
  if (last < n) s.Log().Note("answer cut after frame " + std::to_string(last));
  return true;
}

}  // namespace

void Session::RunStx(Io& io, const std::string& raw) {
  StxFrame req;
  StxParse p = ParseStxFrame(raw, req);
  if (p != StxParse::Ok) {
    BeginExchange(ExchangeKind::Stx, "?");
    log_.Note(std::string("frame refused: ") + StxParseName(p));
    return;
  }
  StxCtx c(*this, io, req);
  BeginExchange(ExchangeKind::Stx, c.Mnemonic());
  if (const auto* f = Fault("refuse")) {
    std::vector<std::string> further;
    for (std::size_t i = 1; i < f->args.size(); ++i) further.push_back(Unescape(f->args[i]));
    c.Refuse(static_cast<int>(ParseNumber(f->args[0]).value_or(1)), further);
    return;
  }
  if (FixtureAnswer(*this, io, req, c.Mnemonic())) return;
  const StxEntry* e = IsPrinter(*this) ? FindPrinterStx(c.Mnemonic()) : nullptr;
  if (!e) e = FindStx(c.Mnemonic());
  if (!e) {
    log_.Note("command " + c.Mnemonic() + " unknown to this device");
    c.Refuse(3);
    return;
  }
  e->run(c);
  if (!c.Answered()) c.Reply({});
}

}  // namespace tsim
