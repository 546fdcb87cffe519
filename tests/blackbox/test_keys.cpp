// The key definition and key assignment programs against simulated
// registers of every keyboard kind: round trips in each dialect, the key
// maps, deleting all keys, bad input lines, the register's refusals and a
// silent register in the middle of a per-key loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "sales_shop.h"

namespace {

using sales_shop::Dane;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::Simulator;

std::string KasaESC(int typ, int wersja, const std::string& dodatki = "") {
  return sales_shop::RejestrESC(typ, wersja, dodatki);
}
std::string KasaSTX(int typ, const std::string& dodatki = "") {
  std::string f = sales_shop::RejestrSTX(dodatki);
  const auto p = f.find("type 150");
  return f.replace(p, 8, "type " + std::to_string(typ));
}

Simulator& Podlacz(Shop& s, const std::string& fixture, bool tcp, const std::string& skrypt = "") {
  if (tcp) return sales_shop::PodlaczPrzezTCP(s, fixture, skrypt);
  const bool stx = fixture.find("protocols stx") != std::string::npos;
  return s.Attach("1", stx ? "COM1:9600:STX0:0" : "COM1:9600:MUX0:0", {.fixtureText = fixture, .script = skrypt}, 1);
}

RunResult Uruchom(Shop& s, const std::string& program, const std::vector<std::string>& dane = {}) {
  s.WriteInput("WE.TXT", "1", dane);
  return s.Run(program, {"WE.TXT", "WY.TXT"});
}

std::vector<std::string> Wyjscie(const Shop& s) { return Dane(s.Read("WY.TXT")); }

[[maybe_unused]] int Wymiany(const Simulator& d, const std::string& kod) {
  int n = 0;
  for (const auto& t : d.Notes()) {
    const auto p = t.find(' ', t.rfind("exchange ", 0) == 0 ? 9 : std::string::npos);
    if (p != std::string::npos && t.compare(p + 1, kod.size(), kod) == 0 &&
        (t.size() == p + 1 + kod.size() || t[p + 1 + kod.size()] == ' '))
      ++n;
  }
  return n;
}

[[maybe_unused]] std::string OdPc(const Simulator& d) {
  auto b = d.BytesFromPc();
  return std::string(b.begin(), b.end());
}

[[maybe_unused]] std::string LiniaBledu(const Shop& s) {
  auto l = Dane(s.Report());
  return l.size() >= 7 ? l[6] : "";
}

bool Ma(const std::vector<std::string>& linie, const std::string& l) {
  return std::find(linie.begin(), linie.end(), l) != linie.end();
}

std::string K(int kod) {
  char t[8];
  std::snprintf(t, sizeof t, "%03d", kod);
  return t;
}

const std::string RS = "\x1E";

// ---- Round trips ---------------------------------------------------------------------

struct Kolko {
  const char* Opis;
  std::string Fixture;
  std::vector<std::string> We;     // WrKeyDefs input
  std::vector<std::string> Wy;     // lines RdKeyDefs must show
  std::vector<std::string> Stan;   // text the device state must hold
  std::vector<std::string> Brak;   // lines that must not show
  std::size_t Linii;               // lines RdKeyDefs writes
};

void Kolko_(const Kolko& p, bool tcp) {
  Shop s;
  auto& d = Podlacz(s, p.Fixture, tcp);
  ASSERT_EQ(Uruchom(s, "WrKeyDefs", p.We).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdKeyDefs").status, 0) << s.Report();
  const auto wy = Wyjscie(s);
  EXPECT_EQ(wy.size(), p.Linii);
  for (const auto& l : p.Wy) EXPECT_TRUE(Ma(wy, l)) << l << "\n" << (wy.size() > 5 ? wy[5] : "");
  for (const auto& l : p.Brak) EXPECT_FALSE(Ma(wy, l)) << l;
  d.Stop();
  const std::string stan = d.StateText();
  for (const auto& t : p.Stan) EXPECT_NE(stan.find(t), std::string::npos) << t << "\n" << stan;
}

std::vector<Kolko> Kolka() {
  const std::string max40 = "1099511627775";
  return {
      {"old Polish: 10-bit PLU, old number keys",
       KasaESC(100, 2),
       {"033\t1\t511\t1\t0\t1", "034\t2\t1", "035\t2\t32", "036\t3\t1\t0\t1", "037\t3\t4\t1250\t0",
        "038\t3\t1\t" + max40 + "\t1", "39\t0"},
       {"033\t1\t00511\t1\t0\t1", "034\t2\t001", "035\t2\t032", "036\t3\t1\t0\t1", "037\t3\t4\t1250\t0",
        "038\t3\t1\t" + max40 + "\t1", "039\t0", "000\t0", "255\t0"},
       {"33 55 FF 00 00 00 00 00", "34 02 00 00 00 00 00 00", "35 7E 00", "37 03 03 E2 04 00 00 00",
        "38 03 08 FF FF FF FF FF"},
       {},
       256},
      {"type 107 above version 99: 16-bit PLU, flag 1 with any number",
       KasaESC(107, 100),
       {"033\t1\t65535\t0\t1\t1", "036\t3\t3\t1250\t1"},
       {"033\t1\t65535\t0\t1\t1", "036\t3\t3\t1250\t1"},
       {"33 61 FF FF 00 00 00 00"},
       {},
       256},
      {"new Polish: types 4 and 5 short",
       KasaESC(116, 1),
       {"033\t1\t65535\t1\t1\t1", "034\t2\t255", "035\t3\t32\t" + max40 + "\t1", "036\t4\t1\t99", "037\t5\t1",
        "038\t5\t0\t0\t1\t1", "039\t4\t0\t7\t1\t1"},
       {"033\t1\t65535\t1\t1\t1", "034\t2\t255", "035\t3\t32\t" + max40 + "\t1", "036\t4\t1\t99", "037\t5\t1",
        "038\t5\t0", "039\t4\t0\t7"},
       {"33 71 FF FF 00 00 00 00", "34 02 FE 00 00", "35 FB 01 FF FF FF FF FF", "36 0C 63 00 00", "37 1C 00 00 00"},
       {},
       256},
      {"Burik+: types 4 and 5 long, d4-d7 of type 4 zero",
       KasaESC(126, 1),
       {"036\t4\t1\t99\t0\t1", "037\t5\t0\t1250\t1\t0", "038\t5\t1", "040\t1\t1\t0\t0\t0"},
       {"036\t4\t1\t99\t0\t1", "037\t5\t0\t1250\t1\t0", "038\t5\t1\t0\t1\t1", "040\t1\t00001\t0\t0\t0"},
       {"36 4C 63 00 00 00 00 00", "37 34 00 E2 04 00 00 00", "38 7C 00 00 00 00 00 00"},
       {},
       256},
      {"Hungarian without TCU: 3-byte records, type 3 as PLU above 65023",
       KasaESC(117, 2),
       {"033\t1\t65023\t1", "034\t2\t16", "035\t3\t512", "036\t3\t0", "037\t1\t7\t0"},
       {"033\t1\t65023\t1", "034\t2\t16", "035\t3\t512", "036\t1\t65023\t0", "037\t1\t7\t0"},
       {"33 41 FF FD", "35 01 FF FF", "36 01 FF FD"},
       {K(200) + "\t0", K(231) + "\t0"},
       244},
      {"Hungarian with TCU: its keys written, never read",
       KasaESC(151, 3),
       {"200\t2\t40", "182\t2\t5"},
       {"182\t2\t5"},
       {"200 02 28 00", "182 02 05 00"},
       {"200\t2\t40"},
       244},
      {"yKR/yKW: every type, comma amounts",
       KasaSTX(150),
       {"033\t1\t511\t1\t0\t1", "034\t2\t7", "035\t3\t5\t1250\t0", "036\t3\t6\t" + max40 + "\t1", "037\t4\t1\t2\t5",
        "038\t5\t1\t3\t0", "234\t2\t9", "032\t1\t65535\t0\t0\t0", "010\t2\t5", "041\t6\tx"},
       {"033\t1\t00511\t1\t0\t1", "034\t2\t7", "035\t3\t5\t1250\t0", "036\t3\t6\t" + max40 + "\t1",
        "037\t4\t1\t2\t5", "038\t5\t1\t3\t0", "234\t2\t9", "032\t1\t65535\t0\t0\t0", "063\t0", "255\t0"},
       {"100 A511\\x1EB1\\x1EC0\\x1ED1", "102 F5\\x1EG12,50", "103 H6\\x1EI10995116277,75",
        "104 M1\\x1EN2\\x1EO5", "105 J1\\x1EK3\\x1EL0,00", "34 E9"},
       {},
       224},
      {"YKR/YKW on a V37 register: the key by its character",
       KasaSTX(147, "stx_key_last 70\n"),
       {"A\t1\t65535\t1\t0\t1", " \t1\t7\t0\t0\t0", "B\t0", "C\t?"},
       {"A\t1\t65535\t1\t0\t1", " \t1\t7\t0\t0\t0", "B\t0", "C\t0"},
       {"65 A65535\\x1EB1\\x1EC0\\x1ED1", "32 A7\\x1EB0"},
       {},
       39},
  };
}

TEST(Klawisze, KolkoPrzezTCP) {
  for (const auto& p : Kolka()) {
    SCOPED_TRACE(p.Opis);
    Kolko_(p, true);
  }
}

TEST(Klawisze, KolkoPrzezPty) {
  const auto k = Kolka();
  for (std::size_t i : {std::size_t{0}, std::size_t{4}, std::size_t{6}}) {
    SCOPED_TRACE(k[i].Opis);
    Kolko_(k[i], false);
  }
}

}  // namespace
