// The fault script: what the device does wrong, exchange by exchange.
//
//   # selector   action     arguments
//   3            silent
//   esc=FE       nak
//   esc=1D/2     late 1500
//   stx=XTR      refuse 7 V
//   ctl=8/1      ctl-crc
//
// A selector is an exchange number (1, 2, ... in the order in which the
// device receives requests), or a kind with a code and an optional
// occurrence: esc=XX (hexadecimal sequence code), stx=MNE (mnemonic),
// ctl=N (controller control code), at=N (AT command number).  Without an
// occurrence the rule fires every time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tsim {

enum class ExchangeKind { Esc, Stx, Ctl, At };
const char* KindName(ExchangeKind k);

struct FaultAction {
  std::string action;             // e.g. "silent", "late", "drop"
  std::vector<std::string> args;  // the words after it
  int line = 0;                   // line of the script
};

class FaultScript {
 public:
  bool Parse(std::string_view text, std::string& error);
  bool Load(const std::string& path, std::string& error);

  // Counts an occurrence of the code and gives the actions of every rule that
  // names this exchange.
  std::vector<FaultAction> Match(int exchange, ExchangeKind kind, std::string_view code);

  static bool KnownAction(std::string_view action);

 private:
  struct Rule {
    int exchange = 0;  // 0: by kind and code
    ExchangeKind kind = ExchangeKind::Esc;
    std::string code;
    int occurrence = 0;  // 0: every time
    FaultAction act;
  };
  struct Count {
    ExchangeKind kind;
    std::string code;
    int n;
  };
  std::vector<Rule> rules_;
  std::vector<Count> counts_;
};

}  // namespace tsim
