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
using sales_shop::LiniaBleduWejscia;
using sales_shop::OdPc;
using sales_shop::Wymiany;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::Simulator;

std::string KasaESC(int typ, int wersja, const std::string& dodatki = "") {
  return sales_shop::RejestrESC(typ, wersja, dodatki);
}
// Swaps the type in the fixture text that RejestrSTX returns, so it must contain "type 150", and
// the first occurrence is the one replaced. Without it find gives npos and replace throws
// std::out_of_range, so a changed base fixture fails loudly instead of testing the wrong register.
std::string KasaSTX(int typ, const std::string& dodatki = "") {
  std::string f = sales_shop::RejestrSTX(dodatki);
  const auto p = f.find("type 150");
  return f.replace(p, 8, "type " + std::to_string(typ));
}

// The protocol is chosen by searching the fixture for "protocols stx"; a fixture without that text
// is attached as MUX. The czas value counts only over TCP, where it goes both to Attach and into
// the address string. Over a pty it is ignored and 1 is used.
Simulator& Podlacz(Shop& s, const std::string& fixture, bool tcp, const std::string& skrypt = "", int czas = 2) {
  if (tcp)
    return s.Attach("1", fixture.find("protocols stx") != std::string::npos ? "COM1:9600:STX6:1" : "COM1:9600:MUX6:1",
                    {.fixtureText = fixture, .script = skrypt}, czas, "Kasa",
                    "127.0.0.1:1:127.0.0.1:{port}:ABCDEFGH:" + std::to_string(czas) + ":1");
  const bool stx = fixture.find("protocols stx") != std::string::npos;
  return s.Attach("1", stx ? "COM1:9600:STX0:0" : "COM1:9600:MUX0:0", {.fixtureText = fixture, .script = skrypt}, 1);
}

// Writes WE.TXT before each run, even with no data lines, as the reading programs are also given
// that file name. The names WE.TXT and WY.TXT are the same for each run, so read the output of one
// run with Wyjscie before starting the next in the same shop.
RunResult Uruchom(Shop& s, const std::string& program, const std::vector<std::string>& dane = {}) {
  s.WriteInput("WE.TXT", "1", dane);
  return s.Run(program, {"WE.TXT", "WY.TXT"});
}

std::vector<std::string> Wyjscie(const Shop& s) { return Dane(s.Read("WY.TXT")); }

// Compares whole lines, so padding and trailing fields matter: "033\t0" is not found in a list
// that holds "33\t0" or "033\t0\t1".
bool Ma(const std::vector<std::string>& linie, const std::string& l) {
  return std::find(linie.begin(), linie.end(), l) != linie.end();
}

// Pads to the three digits that the reader shows for numeric key codes, so 7 becomes "007" and 182
// stays "182". The buffer has room for seven characters; snprintf would cut a longer result.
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

// Writes the definitions, reads them back with the second program, then compares what the
// simulator holds. Checking both sides matters, since a writer and a reader with the same mistake
// would still agree with each other. A failed ASSERT leaves only this function, so the caller's
// loop goes on with the next entry.
void Kolko_(const Kolko& p, bool tcp) {
  Shop s;
  auto& d = Podlacz(s, p.Fixture, tcp);
  ASSERT_EQ(Uruchom(s, "WrKeyDefs", p.We).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdKeyDefs").status, 0) << s.Report();
  const auto wy = Wyjscie(s);
  // Wy lists only selected lines; the total catches keys that are missing from the output or shown
  // in excess.
  EXPECT_EQ(wy.size(), p.Linii);
  // The message adds the sixth output line as a sample of the format; the size test keeps a
  // shorter output from being indexed past its end.
  for (const auto& l : p.Wy) EXPECT_TRUE(Ma(wy, l)) << l << "\n" << (wy.size() > 5 ? wy[5] : "");
  for (const auto& l : p.Brak) EXPECT_FALSE(Ma(wy, l)) << l;
  d.Stop();
  const std::string stan = d.StateText();
  // Each expected text is a fragment searched for in the whole state dump. In the ESC fragments
  // the key comes first in decimal and its bytes follow in hex: "200 02 28 00" is key 200, type 2,
  // number 40 (28h).
  for (const auto& t : p.Stan) EXPECT_NE(stan.find(t), std::string::npos) << t << "\n" << stan;
}

// One entry per dialect. We and Wy differ on purpose where the reader normalises: "1" comes back
// as "001", "39" as "039", and fields that the register does not keep are dropped, as in
// "038\t5\t0\t0\t1\t1" read as "038\t5\t0". The pty test picks entries by position, so inserting
// or moving one changes what it covers.
std::vector<Kolko> Kolka() {
  // This is 2^40 - 1, the largest amount that fits in five bytes, hence the five FF bytes in the
  // ESC states. The STX states show it with a decimal comma and two places, 10995116277,75.
  const std::string max40 = "1099511627775";
  // Amounts and 16-bit numbers are stored low byte first: 1250 is 04E2h, so E2 04. Old Polish
  // number keys pack the number less one above the type: 32 gives 31 * 4 + 2 = 7Eh. Hungarian type
  // 3 is stored as PLU 65023 + number: 512 gives 65535 (FF FF), while 0 gives 65023 (FF FD), which
  // cannot be told from a real PLU and so is read back as type 1.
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
  // Entry 4 is the Hungarian register over ESC and entry 7 the V37 register over STX, so the
  // serial path is run once for each protocol.
  for (std::size_t i : {std::size_t{4}, std::size_t{7}}) {
    SCOPED_TRACE(k[i].Opis);
    Kolko_(k[i], false);
  }
}

// ---- Key maps ----------------------------------------------------------------------------

TEST(MapaKlawiszy, ESCCzteryCyfry223Linie) {
  Shop s;
  // Character 65 is "A", assigned 7 beforehand, so the reader is also checked on an assignment
  // that none of the programs here wrote.
  auto& d = Podlacz(s, KasaESC(116, 1, "[keymap]\n65 7\n"), true);
  ASSERT_EQ(Uruchom(s, "WrKeyMap", {"B\t12345", "C\t65535"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "DelKeyMap", {"C"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdKeyMap").status, 0) << s.Report();
  const auto wy = Wyjscie(s);
  // The characters 33 ("!") to 255 give 255 - 33 + 1 = 223 lines, unassigned ones included.
  ASSERT_EQ(wy.size(), 223u);
  EXPECT_EQ(wy.front(), "!\t0000");
  EXPECT_TRUE(Ma(wy, "A\t0007"));
  // Four digits is a minimum width: 7 is padded to 0007, but 12345 keeps its five digits.
  EXPECT_TRUE(Ma(wy, "B\t12345"));
  EXPECT_TRUE(Ma(wy, "C\t0000"));
  d.Stop();
  EXPECT_NE(d.StateText().find("67 0"), std::string::npos);
  // Only the reader uses F3, one request per character; writing and deleting go out as F2.
  EXPECT_EQ(Wymiany(d, "esc F3"), 223);
  // 12345 is 3039h and travels low byte first, 39 30. The literal is split before "B" because B is
  // a hex digit and would otherwise be taken into the \xF2 escape.
  EXPECT_NE(OdPc(d).find("\x1B\xF2" "B\x39\x30"), std::string::npos);
}

TEST(MapaKlawiszy, STXPiecCyfrBezWymianyDlaKluczyBezNumeru) {
  for (int typ : {150, 272, 268}) {
    SCOPED_TRACE(typ);
    const bool vosk = typ == 268;
    Shop s;
    // Presets two key numbers: 132 with PLU 7, which must show up as "A", and 134 with a PLU field
    // that is not a number. The literals are split after \x1E because the letters B, C and D that
    // follow are hex digits.
    auto& d = Podlacz(s, KasaSTX(typ, "[stx_keynums]\n132 A7\x1E" "B0\x1E" "C0\x1E" "D0\n134 Ax\n"), true);
    // 234 has no key number here: the line is passed over.
    ASSERT_EQ(Uruchom(s, "WrKeyMap", {"B\t00123", "\xEA\t5", "?\t9"}).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "RdKeyMap").status, 0) << s.Report();
    const auto wy = Wyjscie(s);
    EXPECT_TRUE(Ma(wy, "!\t00000"));
    EXPECT_TRUE(Ma(wy, "A\t00007"));
    EXPECT_TRUE(Ma(wy, "B\t00123"));
    // Character 234 was in the input with 5 but still reads as zero: a character without a key
    // number gets an output line although nothing is asked or stored for it.
    EXPECT_TRUE(Ma(wy, "\xEA\t00000"));
    EXPECT_TRUE(Ma(wy, "\xEB\t00000"));
    EXPECT_TRUE(Ma(wy, vosk ? "?\t00009" : "?\t00000"));
    // W.A not a number ('C', key number 134): no line for the character.
    EXPECT_EQ(wy.size(), 222u);
    // The total of 222 is one short of 223 but does not say which line is gone; this pins it to
    // "C".
    EXPECT_FALSE(std::any_of(wy.begin(), wy.end(), [](const std::string& l) { return l[0] == 'C'; }));
    // After the assignment the definition is a goods key with its flags 0.
    ASSERT_EQ(Uruchom(s, "RdKeyDefs").status, 0) << s.Report();
    // Type 272 reads its definitions by YKR, where the round trip above shows keys by character,
    // so the numeric line for 066 ("B") is expected only from the other two types.
    if (typ != 272) {
      EXPECT_TRUE(Ma(Wyjscie(s), "066\t1\t00123\t0\t0\t0"));
    }
    d.Stop();
    // RdKeyMap asks the 82 characters with a key number (83 on Vosk);
    // RdKeyDefs the 85 keys (86) on all but Zorpa, which reads them by "YKR".
    EXPECT_EQ(Wymiany(d, "stx yKR"), typ == 272 ? 82 : vosk ? 83 + 86 : 82 + 85);
  }
}

TEST(MapaKlawiszy, V37Odmawia25) {
  for (const char* program : {"RdKeyMap", "WrKeyMap", "DelKeyMap"}) {
    SCOPED_TRACE(program);
    Shop s;
    auto& d = Podlacz(s, KasaSTX(147), true);
    EXPECT_EQ(Uruchom(s, program, {"A\t1"}).status, 25) << s.Report();
    d.Stop();
    // Both counts are added, so a zero sum shows that neither a read nor a write of a key went out
    // before the program gave up.
    EXPECT_EQ(Wymiany(d, "stx yKR") + Wymiany(d, "stx yKW"), 0);
  }
}

// ---- Deleting all keys --------------------------------------------------------------------

TEST(KasowanieKlawiszy, WegierskaDostajeStaleDefinicje) {
  Shop s;
  // Key 33 starts as PLU 7, so the line "033\t0" checked below proves a real deletion and not just
  // an empty default.
  auto& d = Podlacz(s, KasaESC(117, 3, "[keys]\n33 01 07 00\n"), true);
  ASSERT_EQ(Uruchom(s, "DelAllKeyDefs").status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdKeyDefs").status, 0) << s.Report();
  const auto wy = Wyjscie(s);
  ASSERT_EQ(wy.size(), 244u);
  // Codes 182 to 187 do not end up empty but as type 3 with numbers 1 to 6. In the register that
  // is PLU 65023 + number: 182 holds 65024, or FE00h, which gives the bytes 00 FE checked below.
  for (int k = 182; k <= 187; ++k) EXPECT_TRUE(Ma(wy, K(k) + "\t3\t" + std::to_string(k - 181)));
  EXPECT_TRUE(Ma(wy, "033\t0"));
  d.Stop();
  const std::string stan = d.StateText();
  // The reader leaves out codes 200 to 231 on this register, so their new definitions can be
  // checked only in the device state.
  EXPECT_NE(stan.find("200 02 02 00"), std::string::npos);
  EXPECT_NE(stan.find("231 02 0B 00"), std::string::npos);
  EXPECT_NE(stan.find("182 01 00 FE"), std::string::npos);
  // One request for each code from 0 to 255, including those that RdKeyDefs does not list.
  EXPECT_EQ(Wymiany(d, "esc FA"), 256);
}

TEST(KasowanieKlawiszy, STXDialekty) {
  {
    SCOPED_TRACE("yKW: 85 requests, all refused, exit 0");
    Shop s;
    auto& d = Podlacz(s, KasaSTX(150), true, "stx=yKW refuse 7 V\n");
    EXPECT_EQ(Uruchom(s, "DelAllKeyDefs").status, 0) << s.Report();
    d.Stop();
    EXPECT_EQ(Wymiany(d, "stx yKW"), 85);
  }
  {
    SCOPED_TRACE("yKW on Vosk: 86");
    Shop s;
    auto& d = Podlacz(s, KasaSTX(268), true);
    EXPECT_EQ(Uruchom(s, "DelAllKeyDefs").status, 0) << s.Report();
    d.Stop();
    EXPECT_EQ(Wymiany(d, "stx yKW"), 86);
  }
  {
    SCOPED_TRACE("YKW: ends with 0 at the key answered 12 naming V");
    Shop s;
    // Codes 32 to 40 exist here, so deleting takes nine accepted requests and a tenth, for 41,
    // that is refused and ends the loop. Key 41 is preset although it lies past the last one: it
    // must keep A6, while key 33 is cleared.
    auto& d = Podlacz(s, KasaSTX(272, "stx_key_last 40\n[stx_keys]\n33 A5\n41 A6\n"), true);
    EXPECT_EQ(Uruchom(s, "DelAllKeyDefs").status, 0) << s.Report();
    d.Stop();
    EXPECT_EQ(Wymiany(d, "stx YKW"), 10);
    EXPECT_NE(d.StateText().find("33 A0\\x1EB0"), std::string::npos);
    EXPECT_NE(d.StateText().find("41 A6"), std::string::npos);
  }
}

// ---- Bad lines ----------------------------------------------------------------------------

TEST(Klawisze, ZleLinie) {
  struct Przypadek {
    const char* Program;
    std::string Fixture;
    std::string Dobra, Zla;
    // Number of the faulty field within the line, counted from 1, as the report shows it.
    int Pole;
    const char* Kod;
  };
  const std::string stary = KasaESC(100, 2), nowy = KasaESC(116, 1), burik = KasaESC(126, 1),
                    yk = KasaSTX(150), YK = KasaSTX(147);
  // Most bad values sit just past a limit: 512 after 511, 33 after 32, 1099511627776 after 2^40 -
  // 1. The amount 281474976710661 is 2^48 + 5; cut to 40 bits it would pass as a harmless 5, so it
  // checks that the range is tested before any narrowing.
  const std::vector<Przypadek> przypadki = {
      {"WrKeyDefs", stary, "033\t0", "034\t1\t512\t0\t0\t0", 3, "esc FA"},
      {"WrKeyDefs", nowy, "033\t0", "034\t1\t0\t0\t0\t0", 3, "esc FA"},
      {"WrKeyDefs", nowy, "033\t0", "034\t2\t0", 3, "esc FA"},
      {"WrKeyDefs", stary, "033\t0", "034\t2\t33", 3, "esc FA"},
      {"WrKeyDefs", stary, "033\t0", "034\t4\t1\t5", 2, "esc FA"},
      {"WrKeyDefs", nowy, "033\t0", "034\t3\t1\t1099511627776\t0", 4, "esc FA"},
      {"WrKeyDefs", nowy, "033\t0", "034\t3\t1\t281474976710661\t0", 4, "esc FA"},
      {"WrKeyDefs", burik, "033\t0", "034\t5\t1\t1099511627776", 4, "esc FA"},
      {"WrKeyDefs", nowy, "033\t0", "034\t5\t1\t100\t1\t1", 4, "esc FA"},
      {"WrKeyDefs", nowy, "033\t0", "256\t0", 1, "esc FA"},
      {"WrKeyDefs", YK, "A\t0", "AB\t0", 1, "stx YKW"},
      {"WrKeyDefs", yk, "033\t0", "034\t?", 2, "stx yKW"},
      {"WrKeyDefs", yk, "033\t0", "034\t1\t5\x1D\t0\t0\t0", 3, "stx yKW"},
      {"WrKeyMap", nowy, "A\t1", "B\t65536", 2, "esc F2"},
      {"WrKeyMap", nowy, "A\t1", "BC\t1", 1, "esc F2"},
      {"DelKeyDefs", YK, "A", "AB", 1, "stx YKW"},
      {"DelKeyDefs", stary, "33", "300", 1, "esc FA"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.Program) + " " + p.Zla);
    Shop s;
    auto& d = Podlacz(s, p.Fixture, true);
    // The bad line stands between two good ones. A single exchange then shows that the first good
    // line was sent, the bad one was not, and the work stopped without reaching the third.
    RunResult r = Uruchom(s, p.Program, {p.Dobra, p.Zla, p.Dobra});
    d.Stop();
    EXPECT_EQ(r.status, 11) << s.Report();
    EXPECT_EQ(LiniaBleduWejscia(s), "5\t" + std::to_string(p.Pole) + "\t$" + p.Zla);
    EXPECT_EQ(Wymiany(d, p.Kod), 1) << d.Exchanges();
  }
  // An input file without data lines is an error of its own, 10, and not a successful run with
  // nothing to do.
  for (const char* program : {"WrKeyDefs", "DelKeyDefs", "WrKeyMap", "DelKeyMap"}) {
    SCOPED_TRACE(program);
    Shop s;
    Podlacz(s, KasaESC(116, 1), true);
    EXPECT_EQ(Uruchom(s, program).status, 10) << s.Report();
  }
}

// ---- Refusals ------------------------------------------------------------------------------

TEST(Klawisze, Odmowy) {
  struct Przypadek {
    const char* Opis;
    const char* Program;
    std::string Fixture;
    // A number after the slash picks the request with that code: "esc=FB/3 nak" refuses the third
    // FB only. Without a number the rule is not tied to one request, so "stx=yKR refuse 7 V" meets
    // all 85.
    std::string Skrypt;
    std::vector<std::string> We;
    int Wynik;
    const char* Kod;
    // Tells apart errors that give the same exit status. With 228, two exchanges mean that the
    // register refused the second key, while one means that the program rejected it before
    // sending.
    int Wymian;
  };
  // The entries fix who stops and who goes on. ESC writers end at the first refusal, apart from
  // 208 on version 2, which is passed over. The STX map programs send the remaining lines and
  // still exit with 236, so three lines with the second refused give three exchanges. YKR readers
  // take a refusal past the last key as the normal end: with last key 40 that is codes 32 to 41,
  // ten requests.
  const std::vector<Przypadek> przypadki = {
      {"Tundo: no exchange", "RdKeyDefs", KasaSTX(4000), "", {}, 25, "stx yKR", 0},
      {"Tundo over TervoSTX", "DelAllKeyDefs", KasaSTX(4000), "", {}, 25, "stx yKW", 0},
      {"NAK in the reader", "RdKeyDefs", KasaESC(100, 2), "esc=FB/3 nak\n", {}, 25, "esc FB", 3},
      {"NAK in the map reader", "RdKeyMap", KasaESC(100, 2), "esc=F3/2 nak\n", {}, 25, "esc F3", 2},
      {"105 deleting a map", "DelKeyMap", KasaESC(100, 2), "esc=F2 status 5\n", {"A", "B"}, 25, "esc F2", 1},
      {"228 passed over in the reader", "RdKeyDefs", KasaESC(100, 2, "keys_refused 5,6\n"), "", {}, 0, "esc FB", 256},
      {"228 passed over deleting all", "DelAllKeyDefs", KasaESC(100, 2, "keys_refused 5\n"), "", {}, 0, "esc FA", 256},
      {"228 ends the writer", "WrKeyDefs", KasaESC(100, 2, "keys_refused 34\n"), "", {"033\t0", "034\t0", "035\t0"},
       228, "esc FA", 2},
      {"Hungarian codes end the writer without TCU", "WrKeyDefs", KasaESC(117, 3), "",
       {"033\t0", "200\t0", "035\t0"}, 228, "esc FA", 1},
      {"Hungarian 182 type 2 without TCU", "WrKeyDefs", KasaESC(117, 3), "", {"182\t2\t1"}, 228, "esc FA", 0},
      {"Hungarian 188 takes number 30 only", "WrKeyDefs", KasaESC(117, 3), "", {"188\t2\t30", "189\t2\t5"}, 228,
       "esc FA", 1},
      {"Hungarian codes on TCU are written", "WrKeyDefs", KasaESC(151, 3), "", {"200\t0", "226\t2\t1"}, 0, "esc FA",
       2},
      {"DelKeyDefs on any Hungarian", "DelKeyDefs", KasaESC(151, 3), "", {"033", "200", "035"}, 228, "esc FA", 1},
      {"208 passed over: type 2 above 16, version 2", "WrKeyDefs", KasaESC(117, 2), "",
       {"033\t2\t17", "034\t2\t3"}, 0, "esc FA", 2},
      {"208 stands on version 3", "WrKeyDefs", KasaESC(117, 3, "key_number_max 16\n"), "",
       {"033\t2\t17", "034\t2\t3"}, 208, "esc FA", 1},
      {"yKW line with key 10 skipped", "DelKeyDefs", KasaSTX(150), "", {"10", "33"}, 0, "stx yKW", 1},
      {"YKR: the end of the keys", "RdKeyDefs", KasaSTX(272, "stx_key_last 40\n"), "", {}, 0, "stx YKR", 10},
      {"YKR: W twice is 23", "RdKeyDefs", KasaSTX(272, "key_w_twice yes\n"), "", {}, 23, "stx YKR", 1},
      {"YKR: W missing is 23", "RdKeyDefs", KasaSTX(272), "stx=YKR/2 drop-field W\n", {}, 23, "stx YKR", 2},
      {"yKR: W twice gives no line, run goes on", "RdKeyDefs", KasaSTX(150, "key_w_twice yes\n"), "", {}, 0,
       "stx yKR", 85},
      {"yKR: refusals pass", "RdKeyDefs", KasaSTX(150), "stx=yKR refuse 7 V\n", {}, 0, "stx yKR", 85},
      {"WrKeyMap STX: a refused middle line, the rest sent, its error", "WrKeyMap", KasaSTX(150),
       "stx=yKW/2 refuse 7 A\n", {"A\t1", "B\t2", "C\t3"}, 236, "stx yKW", 3},
      {"DelKeyMap STX: a refused middle line", "DelKeyMap", KasaSTX(150), "stx=yKW/2 refuse 7 A\n", {"A", "B", "C"},
       236, "stx yKW", 3},
      {"WrKeyMap STX: a refused last line", "WrKeyMap", KasaSTX(150), "stx=yKW/2 refuse 7 A\n", {"A\t1", "B\t2"},
       236, "stx yKW", 2},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Opis);
    Shop s;
    auto& d = Podlacz(s, p.Fixture, true, p.Skrypt);
    RunResult r = Uruchom(s, p.Program, p.We);
    d.Stop();
    EXPECT_EQ(r.status, p.Wynik) << s.Report();
    EXPECT_EQ(Wymiany(d, p.Kod), p.Wymian) << d.Exchanges();
  }
}

// The third line is still sent after the refusal, so the report must keep the place of the second
// one and not that of the last line handled.
TEST(Klawisze, OdmowaSrodkowejLiniiWRaporcie) {
  Shop s;
  Podlacz(s, KasaSTX(150), true, "stx=yKW/2 refuse 7 A\n");
  EXPECT_EQ(Uruchom(s, "WrKeyMap", {"A\t1", "B\t2", "C\t3"}).status, 236);
  EXPECT_EQ(LiniaBleduWejscia(s).substr(0, 2), "5\t");
  EXPECT_NE(LiniaBleduWejscia(s).find("$B\t2"), std::string::npos) << s.Report();
}

// ---- A silent register ----------------------------------------------------------------------

TEST(Klawisze, CiszaWPetliPoKlawiszach) {
  struct Przypadek {
    const char* Program;
    std::string Fixture;
    std::string Skrypt;
    std::vector<std::string> We;
    const char* Kod;
    int Wymian;
  };
  // Each script falls silent at the second or third request, never the first, so the loop is
  // already under way when the register stops answering.
  const std::vector<Przypadek> przypadki = {
      {"RdKeyDefs", KasaSTX(150), "stx=yKR/3 silent\n", {}, "stx yKR", 3},
      {"RdKeyDefs", KasaSTX(272), "stx=YKR/3 silent\n", {}, "stx YKR", 3},
      {"RdKeyMap", KasaSTX(150), "stx=yKR/3 silent\n", {}, "stx yKR", 3},
      {"DelAllKeyDefs", KasaSTX(150), "stx=yKW/3 silent\n", {}, "stx yKW", 3},
      {"WrKeyMap", KasaSTX(150), "stx=yKW/2 silent\n", {"A\t1", "B\t2", "C\t3"}, "stx yKW", 2},
      {"DelKeyMap", KasaSTX(150), "stx=yKW/2 silent\n", {"A", "B", "C"}, "stx yKW", 2},
      {"WrKeyDefs", KasaSTX(150), "stx=yKW/2 silent\n", {"033\t0", "034\t0", "035\t0"}, "stx yKW", 2},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Program + std::string(" ") + p.Skrypt);
    Shop s;
    // Uses a time of 1 instead of the default 2, since each of these cases has to wait for the
    // time-out.
    auto& d = Podlacz(s, p.Fixture, true, p.Skrypt, 1);
    RunResult r = Uruchom(s, p.Program, p.We);
    d.Stop();
    EXPECT_EQ(r.status, 64) << s.Report();
    // The count equals the number in the script: the unanswered request is not repeated and no
    // further key is tried.
    EXPECT_EQ(Wymiany(d, p.Kod), p.Wymian) << d.Exchanges();
    // The lines before the silent key stay in the output.
    if (std::string(p.Program).rfind("Rd", 0) == 0) {
      // Two keys were answered before the silence. This is a lower bound because the readers also
      // write lines for keys they do not ask about, such as the 224 lines from 85 requests on type
      // 150.
      EXPECT_GE(Wyjscie(s).size(), 2u);
    }
  }
}

}  // namespace
