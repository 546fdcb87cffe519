// One rule for what a device says and what the input says, the same in every
// program: a device text never splits or widens a line of the output, with
// the suite's own line end or a printable one of the server configuration;
// a sign or a value beyond its field in an unsigned input field is error 11
// with nothing sent.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "sales_shop.h"

namespace {

using sales_shop::OdPc;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::Simulator;

std::string ProfilESC(int typ, const std::string& dodatki = "") {
  return "[profile]\nprotocols esc\ntype " + std::to_string(typ) +
         "\nversion 2\nletter A\nshortname Kasa\nunique ABC12345678\nnumber 01\nblocks yes\nmax_plu 4000\n" + dodatki;
}
std::string ProfilSTX(const std::string& dodatki = "") { return sales_shop::RejestrSTX(dodatki); }

Simulator& Podlacz(Shop& s, const std::string& fixture, const std::string& skrypt = "") {
  return sales_shop::PodlaczPrzezTCP(s, fixture, skrypt);
}

// The device text of every reader (fixture escapes): TAB, CR LF, NUL, ESC,
// and "|", the line end the shop's server configuration sets.
const std::string T = "a\\tb\\r\\nc\\x00d\\x1Be|f";
// The same without its NUL, for a text that is also the key a chained
// reader sends back (a request's text ends at a NUL).
const std::string K = "a\\tb\\r\\ncd\\x1Be|f";

// The server configuration that makes "|" the line end, and KONFIG.TXT and
// the input file written with it.
std::vector<std::string> UruchomZKoncemLinii(Shop& s, const std::string& program, RunResult* wynik,
                                             const std::vector<std::string>& dane = {}) {
  const std::string d = s.Dir().string() + "/";
  std::string cfg = "$124\r\n";
  for (const char* n : {"KONFIG.TXT", "RAPORT.TXT", "KOMENT.TXT", "MODKONF.TXT", "ECRTBUF.TXT"})
    cfg += "$" + d + n + "\r\n";
  for (int i = 7; i <= 13; ++i) cfg += "$0\r\n";
  s.Write("SERWER.CFG", cfg);
  std::string konfig = s.KonfigText();
  for (std::size_t p; (p = konfig.find("\r\n")) != std::string::npos;) konfig.replace(p, 2, "|");
  s.WriteKonfigOnRun(false);
  s.Write("KONFIG.TXT", konfig);
  std::string we = "#1|#|#|";
  for (const auto& l : dane) we += "$" + l + "|";
  s.Write("WE.TXT", we);
  *wynik = s.Run(program, {"WE.TXT;WY.TXT;SERWER.CFG"});
  std::vector<std::string> linie;
  const std::string t = s.Read("WY.TXT");
  for (std::size_t a = 0; a < t.size();) {
    std::size_t e = t.find('|', a);
    if (e == std::string::npos) e = t.size();
    linie.push_back(t.substr(a, e - a));
    a = e + 1;
  }
  return linie;
}

std::size_t Pola(const std::string& l) { return static_cast<std::size_t>(std::count(l.begin(), l.end(), '\t')) + 1; }

struct Czytnik {
  const char* Program;
  std::string Fixture;
  std::size_t Linii;                        // data lines of the output
  std::size_t Pol;                          // fields of each data line, but
  std::map<std::string, std::size_t> Inne;  // those of the lines that begin so
  std::string Tekst;                        // what a device text becomes
  std::vector<std::string> Wejscie{};       // the input's data lines
};

// A NUL adds nothing where the text may come back shorter, and keeps the
// width of a fixed-width field; ESC stays as the device sent it.
const std::string BezZera = "a b  cd\x1B" "e f";
const std::string ZeZerem = "a b  c d\x1B" "e f";

TEST(TekstUrzadzenia, KazdyCzytnikZachowujeLinieIPola) {
  const std::string klawisze =
      "[stx_keynums]\n100 M1\\x1EN5\\x1EO" + T + "\n101 F2\\x1EG12,50" + T + "\n";
  const Czytnik czytniki[] = {
      {"RdKeyDefs", ProfilSTX(klawisze), 224, 2, {{"$033", 5}, {"$034", 5}}, BezZera},
      {"RdSerialDevs", ProfilSTX("[stx_serial]\nj" + K + "\tk1\tl2\tm3\tn4\to5\tp6\tq7\tr" + T + "\n"), 1, 9, {},
       BezZera},
      {"RdMemos", ProfilSTX("[stx_notes]\ne1\tf" + K + "\tg3\n"), 1, 3, {}, BezZera, {"1"}},
      {"RdShortcuts", ProfilSTX("[stx_shortcuts]\ne1\th" + K + "\n"), 1, 2, {}, BezZera, {"1"}},
      {"RdNetworks", ProfilSTX("[stx_networks]\nA" + K + "\tB0\tC" + T + "\tD" + T + "\tE1\tF2\tG3\n"), 1, 7, {},
       BezZera},
      {"RdInvoiceCounters", ProfilSTX("[stx_invoice]\nA 1\nB 2\nC " + T + "\nD " + T + "\n"), 1, 4, {}, BezZera},
      {"RdSetupOne", ProfilSTX("[stx_setup_XH]\nq " + T + "\n"), 2, 1, {}, ZeZerem},
      {"RdSetupTwo", ProfilSTX("[stx_setup_YY]\nq " + T + "\n"), 2, 1, {}, ZeZerem},
      {"RdGroups", ProfilESC(116, "group_max 1\n") + "[groups]\n1 n=" + T + "\n", 1, 2, {}, BezZera},
      {"RdTares", ProfilESC(38) + "[tares]\n2 7 " + T + "\n", 63, 3, {}, ZeZerem},
  };
  for (const auto& c : czytniki) {
    SCOPED_TRACE(c.Program);
    Shop s;
    Podlacz(s, c.Fixture);
    RunResult r;
    const auto linie = UruchomZKoncemLinii(s, c.Program, &r, c.Wejscie);
    EXPECT_EQ(r.status, 0) << s.Report();
    std::size_t danych = 0;
    bool tekst = false;
    for (const auto& l : linie) {
      EXPECT_TRUE(!l.empty() && (l[0] == '#' || l[0] == '$')) << "a line without its mark: " << l;
      if (l.empty() || l[0] != '$') continue;
      ++danych;
      const auto inne = c.Inne.find(l.substr(0, l.find('\t')));
      EXPECT_EQ(Pola(l), inne == c.Inne.end() ? c.Pol : inne->second) << l;
      EXPECT_EQ(l.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << l;
      tekst = tekst || l.find(c.Tekst) != std::string::npos;
    }
    EXPECT_EQ(danych, c.Linii) << s.Read("WY.TXT");
    EXPECT_TRUE(tekst) << s.Read("WY.TXT");
  }
}

}  // namespace
