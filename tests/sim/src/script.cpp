#include "script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>

#include "wire.h"

namespace tsim {

namespace {

// Every action the device knows, with the least number of arguments.
struct ActionDef {
  std::string_view name;
  int minArgs;
};
constexpr std::array<ActionDef, 26> kActions{{
    {"silent", 0},       // no answer at all
    {"late", 1},         // answer after MS milliseconds
    {"hold", 1},         // answer once the file PATH exists (the test's event)
    {"drop", 1},         // leave out answer byte K (1-based, over the whole answer)
    {"corrupt", 1},      // XOR answer byte K with X (default FFh)
    {"garbage", 1},      // send these bytes (hex) before the answer
    {"extra", 1},        // send these bytes (hex) after the answer
    {"nak", 0},          // NAK in place of the confirmation (or first answer byte)
    {"confirm", 1},      // this byte in place of the confirmation
    {"status", 1},       // the answer is this device status
    {"exterr", 1},       // device status 134 with this extended error (hex)
    {"refuse", 1},       // TervoSTX result code and further fields
    {"rstatus", 1},      // TervoSTX receiver status in the answer header
    {"header", 2},       // TervoSTX answer header field N := TEXT
    {"other-id", 0},     // TervoSTX: first a frame with another command id
    {"stray", 0},        // TervoSTX: only a frame with another command id, no answer
    {"ctl-status", 1},   // controller answer status (hex)
    {"ctl-crc", 0},      // controller answer with a wrong CRC
    {"deauth", 0},       // the device forgets its authorisation
    {"lines", 1},        // set device lines, e.g. CD=0 CTS=1
    {"queue", 1},        // send a server command letter to the program
    {"no-carrier", 0},   // modem: the call fails
    {"split", 1},        // write the answer in two parts, the first K bytes first
    {"hangup", 0},       // TCP: the device closes the connection after the exchange
    {"drop-field", 1},   // TervoSTX: leave out answer field X (or sub-field X.y)
    {"set-field", 2},    // TervoSTX: answer field X (or sub-field X.y) := TEXT
}};

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> w;
  std::istringstream in{std::string(line)};
  std::string s;
  while (in >> s) {
    if (s[0] == '#') break;
    w.push_back(s);
  }
  return w;
}

}  // namespace

const char* KindName(ExchangeKind k) {
  switch (k) {
    case ExchangeKind::Esc: return "esc";
    case ExchangeKind::Stx: return "stx";
    case ExchangeKind::Ctl: return "ctl";
    case ExchangeKind::At: return "at";
  }
  return "?";
}

bool FaultScript::KnownAction(std::string_view action) {
  return std::any_of(kActions.begin(), kActions.end(),
                     [&](const ActionDef& d) { return d.name == action; });
}

bool FaultScript::Parse(std::string_view text, std::string& error) {
  rules_.clear();
  counts_.clear();
  int lineNo = 0;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    ++lineNo;
    auto w = Words(line);
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = "fault script line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (w.size() < 2) return fail("selector without action");
    Rule r;
    r.act.line = lineNo;
    const std::string& sel = w[0];
    std::size_t eq = sel.find('=');
    if (eq == std::string::npos) {
      auto n = ParseNumber(sel);
      if (!n || *n < 1) return fail("bad exchange number '" + sel + "'");
      r.exchange = static_cast<int>(*n);
    } else {
      std::string kind = sel.substr(0, eq);
      std::string code = sel.substr(eq + 1);
      std::size_t slash = code.find('/');
      if (slash != std::string::npos) {
        auto n = ParseNumber(code.substr(slash + 1));
        if (!n || *n < 1) return fail("bad occurrence in '" + sel + "'");
        r.occurrence = static_cast<int>(*n);
        code.resize(slash);
      }
      if (kind == "esc") {
        auto b = ParseHex(code);
        if (!b || b->size() != 1) return fail("bad sequence code '" + code + "'");
        r.kind = ExchangeKind::Esc;
        r.code = HexOf(*b);
      } else if (kind == "stx") {
        r.kind = ExchangeKind::Stx;
        r.code = code;
      } else if (kind == "ctl") {
        auto n = ParseNumber(code);
        if (!n || *n < 0 || *n > 255) return fail("bad control code '" + code + "'");
        r.kind = ExchangeKind::Ctl;
        r.code = std::to_string(*n);
      } else if (kind == "at") {
        r.kind = ExchangeKind::At;
        auto n = ParseNumber(code);
        if (!n || *n < 1) return fail("bad AT command number '" + code + "'");
        r.code = "";
        r.occurrence = static_cast<int>(*n);
      } else {
        return fail("unknown selector kind '" + kind + "'");
      }
    }
    r.act.action = w[1];
    auto def = std::find_if(kActions.begin(), kActions.end(),
                            [&](const ActionDef& d) { return d.name == w[1]; });
    if (def == kActions.end()) return fail("unknown action '" + w[1] + "'");
    r.act.args.assign(w.begin() + 2, w.end());
    if (static_cast<int>(r.act.args.size()) < def->minArgs) return fail("too few arguments");
    rules_.push_back(std::move(r));
  }
  return true;
}

bool FaultScript::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str(), error);
}

std::vector<FaultAction> FaultScript::Match(int exchange, ExchangeKind kind, std::string_view code) {
  // AT commands are counted as one kind, whatever their text.
  std::string key = kind == ExchangeKind::At ? std::string() : std::string(code);
  int n = 0;
  auto it = std::find_if(counts_.begin(), counts_.end(),
                         [&](const Count& c) { return c.kind == kind && c.code == key; });
  if (it == counts_.end()) {
    counts_.push_back({kind, key, 1});
    n = 1;
  } else {
    n = ++it->n;
  }
  std::vector<FaultAction> out;
  for (const auto& r : rules_) {
    bool hit = r.exchange ? r.exchange == exchange
                          : (r.kind == kind && r.code == key && (r.occurrence == 0 || r.occurrence == n));
    if (hit) out.push_back(r.act);
  }
  return out;
}

}  // namespace tsim
