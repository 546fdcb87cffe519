// The receipt-line programs against simulated registers: every buffer mode
// over TervoESC and TervoSTX, the extended reader of numbered buffers, and
// the faults of a reading (refusals, check bytes, a line that goes quiet in
// the middle of the buffer).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "checks.h"
#include "harness.h"

namespace {

using tervo::harness::ProgramPath;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::Simulator;
using checks::MalyDysk;

std::vector<std::string> Linie(const std::string& tekst, char znak) {
  std::vector<std::string> w;
  std::size_t p = 0;
  while (p < tekst.size()) {
    std::size_t k = tekst.find("\r\n", p);
    std::string l = tekst.substr(p, k == std::string::npos ? std::string::npos : k - p);
    if (!l.empty() && l[0] == znak) w.push_back(l.substr(1));
    if (k == std::string::npos) break;
    p = k + 2;
  }
  return w;
}

std::vector<std::string> LinieDanych(const Shop& s) { return Linie(s.Read("WY.TXT"), '$'); }

// The device's notes about its item buffer, in order.
std::vector<std::string> NotatkiBufora(const Simulator& u) {
  std::vector<std::string> w;
  for (const auto& n : u.Notes())
    if (n.rfind("item buffer: ", 0) == 0) w.push_back(n.substr(13));
  return w;
}

std::string ProfilESC(int typ, int wersja) {
  char b[512];
  std::snprintf(b, sizeof b,
                "[profile]\nprotocols esc\ntype %d\nversion %d\nletter A\nshortname Kasa\nunique ABC%08d\n"
                "number 01\nblocks yes\nmax_plu 4000\n",
                typ, wersja, typ);
  return b;
}

std::string ProfilSTX(int typ) {
  char b[512];
  std::snprintf(b, sizeof b,
                "[profile]\nprotocols stx\ntype %d\nversion 1\nletter A\nshortname Kasa\nunique STX%08d\n"
                "number 01\nstx_kind ECR\nprice_precision 2\nmax_plu 4000\n",
                typ, typ);
  return b;
}

// A sale record in its longest form: PLU n, 12.306 pieces, amount 10000,
// 24.01.15 10:30, codes 17 and 34, barcode 4006381333931, flags A5h.
std::string RekordSprzedazy(int plu) {
  char b[256];
  std::snprintf(b, sizeof b,
                "05 34 12 %02X %02X 12 30 00 00 0B 10 27 00 00 02 00 98 31 2F 4A 1E 11 00 00 00 22 00 00 00 "
                "AB AD EF CE A4 03 00 00 A5 00 00 00 00",
                plu & 0xFF, plu >> 8);
  return b;
}

std::string Bufor(int ile, int zly = 0) {
  std::string t = "[item_buffer]\n";
  for (int k = 1; k <= ile; ++k) t += (k == zly ? "bad " : "") + RekordSprzedazy(k) + "\n";
  return t;
}

RunResult Uruchom(Shop& s, const std::string& program, const std::vector<std::string>& dane = {}) {
  s.WriteInput("WE.TXT", "1", dane);
  return s.Run(program, {"WE.TXT", "WY.TXT"});
}

// The first line by mode, PLU 1.
const char* const PierwszaLiniaTrybu[] = {
    "2\t4660\t5\t0\t0001\t12.306\t10000",
    "2\t4660\t5\t0\t0001\t12.306\t10000",
    "1\t2\t4660\t5\t0\t0001\t12.306\t10000\t24.01.15\t10\t3\t10",
    "1\t2\t4660\t5\t0\t0001\t12.306\t10000\t24.01.15\t10\t3\t10",
    "1\t2\t4660\t5\t0\t0001\t12.306\t10000\t24.01.15\t10:30\t3\t10\t17\t34\t02",
    "1\t2\t4660\t5\t0\t0001\t12.306\t10000\t24.01.15\t10:30\t3\t10\t17\t34\t02",
    "1\t2\t4660\t5\t0\t0001\t12.306\t10000\t24.01.15\t10:30\t3\t10\t17\t34\t02\t4006381333931",
    "1\t2\t4660\t5\t0\t0001\t12.306\t10000\t24.01.15\t10:30\t3\t10\t17\t34\t02\t4006381333931\t1\t0\t1\t0\t0\t1\t0\t1",
};

struct Tryb {
  const char* Program;
  int Wersja;  // of the Burik register (type 103): 1 without sequence A1h, 2 with it
  int Tryb;
  int NaPorcje;
};

void PrintTo(const Tryb& t, std::ostream* os) { *os << t.Program << " mode " << t.Tryb; }

class TrybyBufora : public ::testing::TestWithParam<Tryb> {};

TEST_P(TrybyBufora, CalyBuforPorcjamiDoPustej) {
  const Tryb& t = GetParam();
  Shop s;
  auto& u = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = ProfilESC(103, t.Wersja) + Bufor(5)}, 1);
  RunResult r = Uruchom(s, t.Program);
  ASSERT_EQ(r.status, 0) << s.Report();
  auto linie = LinieDanych(s);
  ASSERT_EQ(linie.size(), 5u);
  EXPECT_EQ(linie[0], PierwszaLiniaTrybu[t.Tryb]);
  for (std::size_t k = 0; k < linie.size(); ++k) {
    char plu[32];
    std::snprintf(plu, sizeof plu, "\t%04zu\t", k + 1);
    EXPECT_NE(linie[k].find(plu), std::string::npos) << linie[k];
  }
  u.Stop();
  // The first portion, then further ones until one holds no record.
  const std::string m = "mode " + std::to_string(t.Tryb);
  const int druga = 5 - t.NaPorcje;
  EXPECT_EQ(NotatkiBufora(u),
            (std::vector<std::string>{m + " first, records 0+" + std::to_string(t.NaPorcje) + " of 5",
                                      m + " next, records " + std::to_string(t.NaPorcje) + "+" + std::to_string(druga) +
                                          " of 5",
                                      m + " next, records 5+0 of 5"}));
}

INSTANTIATE_TEST_SUITE_P(Programy, TrybyBufora,
                         ::testing::Values(Tryb{"RdItemLines", 1, 0, 4}, Tryb{"RdItemLines", 2, 1, 4},
                                           Tryb{"RdItemLinesB", 1, 2, 3}, Tryb{"RdItemLinesB", 2, 3, 3},
                                           Tryb{"RdItemLinesC", 1, 4, 3}, Tryb{"RdItemLinesC", 2, 5, 3},
                                           Tryb{"RdItemLinesD", 1, 6, 3}, Tryb{"RdItemLinesD", 2, 6, 3},
                                           Tryb{"RdItemLinesE", 1, 7, 4}, Tryb{"RdItemLinesE", 2, 7, 4}),
                         [](const auto& i) {
                           return std::string(i.param.Program) + "_Tryb" + std::to_string(i.param.Tryb) + "_W" +
                                  std::to_string(i.param.Wersja);
                         });

TEST(BuforPozycjiESC, WegierskaKasaWTrybie5MaRekordy33Bajtowe) {
  Shop s;
  auto& u = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = ProfilESC(117, 5) + Bufor(4)}, 1);
  RunResult r = Uruchom(s, "RdItemLinesC");
  ASSERT_EQ(r.status, 0) << s.Report();
  auto linie = LinieDanych(s);
  ASSERT_EQ(linie.size(), 4u);
  EXPECT_EQ(linie[0], "1\t2\t4660\t5\t0\t0001\t12.306\t10000\t24.01.15\t10:30\t3\t10\t17\t190949951012898\t1");
  u.Stop();
  // Three records of 33 bytes and the end mark after the status: 101 bytes.
  const std::string e = u.Exchanges();
  EXPECT_NE(e.find("> 1B A1\n< 06\n> 02\n"), std::string::npos) << e;
}

TEST(BuforPozycjiESC, PustyBuforDwieProsbyBezLinii) {
  Shop s;
  auto& u = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = ProfilESC(103, 1)}, 1);
  RunResult r = Uruchom(s, "RdItemLines");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_TRUE(LinieDanych(s).empty());
  EXPECT_EQ(Linie(s.Read("WY.TXT"), '#').size(), 3u);
  u.Stop();
  EXPECT_EQ(NotatkiBufora(u),
            (std::vector<std::string>{"mode 0 first, records 0+0 of 0", "mode 0 next, records 0+0 of 0"}));
}

TEST(BuforPozycjiESC, NAKPierwszegoOdczytuToBlad25) {
  for (const char* program : {"RdItemLines", "RdItemLinesD"}) {
    SCOPED_TRACE(program);
    Shop s;
    s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = ProfilESC(116, 2) + Bufor(3), .script = "esc=A1 nak\n"}, 1);
    RunResult r = Uruchom(s, program);
    EXPECT_EQ(r.status, 25) << s.Report();
    EXPECT_EQ(checks::LiniaBleduRaportu(s), "#25\t; rozkaz niedostepny w tej wersji programu kasy");
    EXPECT_TRUE(LinieDanych(s).empty());
  }
}

TEST(BuforPozycjiESC, ZlyBajtKontrolnyPoLiniachPoprzednichRekordow) {
  Shop s;
  s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = ProfilESC(116, 2) + Bufor(8, 6)}, 1);
  RunResult r = Uruchom(s, "RdItemLines");
  EXPECT_EQ(r.status, 46) << s.Report();
  auto linie = LinieDanych(s);
  ASSERT_EQ(linie.size(), 5u);
  EXPECT_NE(linie[4].find("\t0005\t"), std::string::npos);
}

TEST(BuforPozycjiESC, PrzerwanyOdczytZostawiaLinieINiczegoNieDubluje) {
  Shop s;
  // The second portion of the first run never comes; the second run reads
  // the whole buffer from its start, appended to what the first one wrote.
  auto& u = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = ProfilESC(103, 1) + Bufor(10), .script = "esc=AE/1 silent\n"},
                     1);
  RunResult r = Uruchom(s, "RdItemLines");
  EXPECT_EQ(r.status, 21) << s.Report();
  auto pierwsze = LinieDanych(s);
  ASSERT_EQ(pierwsze.size(), 4u);

  r = Uruchom(s, "RdItemLines");
  ASSERT_EQ(r.status, 0) << s.Report();
  auto linie = LinieDanych(s);
  ASSERT_EQ(linie.size(), 14u);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(linie[k], pierwsze[k]);
  for (std::size_t k = 0; k < 10; ++k) {
    char plu[32];
    std::snprintf(plu, sizeof plu, "\t%04zu\t", k + 1);
    EXPECT_NE(linie[4 + k].find(plu), std::string::npos) << k << ": " << linie[4 + k];
  }
  // Two header blocks: each run appends its own.
  EXPECT_EQ(Linie(s.Read("WY.TXT"), '#').size(), 6u);
  u.Stop();
}

TEST(BuforPozycjiESC, BajtKontrolnyNieJestDanymi) {
  // The same payments, discount and buyer's tax number in mode 0 (no check
  // byte) and mode 1 (a check byte after 16 bytes): the same lines.  Every
  // record ends where its text or its last amount ends, so a check byte read
  // as data would show.
  const std::string rekordy =
      "[item_buffer]\n"
      "FC 01 00 2A 00 01 10 27 00 00 00 02 20 4E 00 00\n"
      "FE 01 00 2A 00 0A 52 41 42 41 54 20 31 30 25 20\n"
      "F5 01 00 2A 00 31 32 33 34 35 36 37 38 39 30 00\n";
  std::vector<std::string> linie[2];
  for (int wersja : {1, 2}) {
    SCOPED_TRACE(wersja == 1 ? "mode 0" : "mode 1");
    Shop s;
    auto& u = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = ProfilESC(103, wersja) + rekordy}, 1);
    RunResult r = Uruchom(s, "RdItemLines");
    ASSERT_EQ(r.status, 0) << s.Report();
    linie[wersja - 1] = LinieDanych(s);
    u.Stop();
    EXPECT_EQ(NotatkiBufora(u).front(), "mode " + std::to_string(wersja - 1) + " first, records 0+3 of 3");
  }
  EXPECT_EQ(linie[1], linie[0]);
  EXPECT_EQ(linie[0], (std::vector<std::string>{"4\t42\t1\t1\t0\t0\t10000", "4\t42\t1\t2\t0\t0\t20000",
                                                "3\t42\t1\t10\tRABAT 10% ", "29\t42\t1\t1234567890"}));
}

// ---- TervoSTX ---------------------------------------------------------------------

std::string Rs() { return "\\x1E"; }

// Records of the buffer over TervoSTX, as the text of field O.
const std::string Q = "Q 1\\x1F!0\\x1F\"1\\x1F#0\\x1F$1\\x1F%0\\x1F&1\\x1F'0";
std::string RekordSTX1(unsigned b = 5) {
  return "A1" + Rs() + "B" + std::to_string(b) + Rs() + "C7" + Rs() + "D2" + Rs() + "E0" + Rs() + "F7" + Rs() + "G1,5" +
         Rs() + "H12.50" + Rs() + "I240117" + Rs() + "J1230" + Rs() + "K1" + Rs() + "L3" + Rs() + "M1.00" + Rs() +
         "N2.00" + Rs() + "O4" + Rs() + "P5901234123457" + Rs() + Q + Rs() + "R99";
}
std::string RekordSTX3() {
  return "A3" + Rs() + "B1" + Rs() + "C2" + Rs() + "D12.0" + Rs() + "EKARTA STALEGO KLIENTA" + Rs() + "R9";
}
std::string RekordSTX4() {
  return "A4" + Rs() + "B1" + Rs() + "C2" + Rs() + "D3" + Rs() + "E4" + Rs() + "F1" + Rs() + "G5.00" + Rs() + "H6.00" +
         Rs() + "R9";
}
std::string RekordSTX40() { return "A40" + Rs() + "Zx" + Rs() + "B1"; }
std::string RekordSTX18() {
  std::string r = RekordSTX1();
  return "A18" + r.substr(2);
}

// A record of the sub-fields given as letter and text.
std::string RekordSTXZ(std::initializer_list<const char*> podPola) {
  std::string r;
  for (const char* p : podPola) r += (r.empty() ? "" : Rs()) + p;
  return r;
}

// The kinds with a line in modes 6 and 7 only, and their lines.
const std::vector<std::string> RekordyInne = {
    RekordSTXZ({"A5", "B1", "C2", "D3", "E4", "F5", "G1.00", "H240117", "I1230"}),
    RekordSTXZ({"A6", "B1", "C2", "D3", "E4", "F5", "G1.00", "H240117", "I1230", "J240118", "K1300"}),
    RekordSTXZ({"A7", "B1", "C2", "D240117", "E1230", "F3", "G1.00", "H4", "I2.00", "J5", "K3.00", "L6"}),
    RekordSTXZ({"A8", "B1", "C2", "D240117", "E1230", "F1.00", "G2.00", "H3.00", "I4.00", "J5.00", "K6.00"}),
    RekordSTXZ({"A13", "B1", "C2", "D240117", "E1230", "F3",
                "G 1\\x1F!0\\x1F\"1\\x1F#0\\x1F$1\\x1F%0\\x1F&1\\x1F'1", "H1", "IABC"}),
    RekordSTXZ({"A14", "B1", "D240117", "E1230", "F3"}),
    RekordSTXZ({"A15", "B1", "D240117", "E1230", "F65535"}),
    RekordSTXZ({"A16", "B1", "D240117", "E1230", "F7", "GDzien dobry"}),
    RekordSTXZ({"A17", "B1", "C2", "D240117", "E1230", "F1.00", "G2.00", "H3", "I4", "J5.00"}),
    RekordSTXZ({"A28", "B1", "C2", "Dx", "Ey", "Fz", "G9"}),
    RekordSTXZ({"A29", "B1", "C2", "Fz", "G9"}),
};
const std::vector<std::string> LinieInneTryb6 = {
    "5\t01\t2\t3\t4\t5\t100\t24.01.17\t12:30",
    "6\t01\t2\t3\t4\t5\t100\t24.01.17\t12:30\t24.01.18\t13:00",
    "7\t01\t2\t24.01.17\t12:30\t3\t100\t4\t200\t5\t300\t6",
    "8\t01\t2\t24.01.17\t12:30\t100\t200\t300\t400\t500\t600",
    "13\t01\t2\t24.01.17\t12:30\t03\t1\t0\t1\t0\t1\t0\t1\t1\t1\tABC          ",
    "14\t01\t24.01.17\t12:30\t3",
    "17\t01\t2\t24.01.17\t12:30\t100\t200\t3\t4\t500",
};
const std::vector<std::string> LinieInneTryb7 = {
    LinieInneTryb6[0], LinieInneTryb6[1], LinieInneTryb6[2], LinieInneTryb6[3], LinieInneTryb6[4], LinieInneTryb6[5],
    "15\t01\t24.01.17\t12:30\t65535", "16\t01\t24.01.17\t12:30\t7\tDzien dobry", LinieInneTryb6[6],
    "28\t1\t2\tx\ty\tz\t9", "29\t1\t2\tz\t9",
};

std::vector<std::string> Razem(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string BuforSTX(const std::vector<std::string>& rekordy, int numer = 1) {
  std::string t = numer == 1 ? "[stx_items]\n" : "[stx_items." + std::to_string(numer) + "]\n";
  for (const auto& r : rekordy) t += r + "\n";
  return t;
}

struct TrybSTX {
  const char* Program;
  std::vector<std::string> Oczekiwane;
};

void PrintTo(const TrybSTX& t, std::ostream* os) { *os << t.Program; }

class TrybyBuforaSTX : public ::testing::TestWithParam<TrybSTX> {};

TEST_P(TrybyBuforaSTX, SzablonyRodzajow) {
  const TrybSTX& t = GetParam();
  Shop s;
  auto& u = s.Attach(
      "1", "COM1:9600:MUX0:0",
      {.fixtureText = ProfilSTX(150) +
                      BuforSTX(Razem({RekordSTX1(), RekordSTX3(), RekordSTX4(), RekordSTX18(), RekordSTX40()}, RekordyInne))},
      1);
  RunResult r = Uruchom(s, t.Program);
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(LinieDanych(s), t.Oczekiwane);
  u.Stop();
}

const std::string LiniaT2 = "1\t5\t7\t2\t0\t0007\t1.5\t1250\t24.01.17\t12:30\t1\t03";
const std::string LiniaT3 = LiniaT2 + "\t100\t200\t04";
const std::string LiniaT4 = LiniaT3 + "\t5901234123457";
const std::string LiniaT6 = "3\t1\t2\t12\tKARTA STALEGO ";
const std::string LiniaT7 = "4\t1\t2\t3\t4\t1\t500\t600";

INSTANTIATE_TEST_SUITE_P(
    Programy, TrybyBuforaSTX,
    ::testing::Values(TrybSTX{"RdItemLines", {"5\t7\t2\t0\t0007\t1.5\t1250"}},
                      TrybSTX{"RdItemLinesB", {LiniaT2, LiniaT6}}, TrybSTX{"RdItemLinesC", {LiniaT3, LiniaT6}},
                      TrybSTX{"RdItemLinesD", Razem({LiniaT4, LiniaT6, LiniaT7}, LinieInneTryb6)},
                      TrybSTX{"RdItemLinesE",
                              Razem({LiniaT4 + "\t1\t0\t1\t0\t1\t0\t1\t0", LiniaT6, LiniaT7, "40\t1\tx"}, LinieInneTryb7)}),
    [](const auto& i) { return std::string(i.param.Program); });

TEST(BuforPozycjiSTX, ProsbySLRIKoniecBufora) {
  Shop s;
  auto& u = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = ProfilSTX(150) + BuforSTX({RekordSTX1(1), RekordSTX1(2)})}, 1);
  RunResult r = Uruchom(s, "RdItemLines");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(LinieDanych(s), (std::vector<std::string>{"1\t7\t2\t0\t0007\t1.5\t1250", "2\t7\t2\t0\t0007\t1.5\t1250"}));
  u.Stop();
  const auto bajty = u.BytesFromPc();
  const std::string odPc(bajty.begin(), bajty.end());
  // Three requests: A1 first, then A0 twice; the third answer holds no record.
  std::size_t n = 0;
  for (std::size_t p = odPc.find("SLR"); p != std::string::npos; p = odPc.find("SLR", p + 1)) ++n;
  EXPECT_EQ(n, 3u);
  EXPECT_NE(odPc.find("SLR\x1D" "A1\x1DL1"), std::string::npos);
  EXPECT_NE(odPc.find("SLR\x1D" "A0\x1DL1"), std::string::npos);
}

TEST(BuforPozycjiSTX, KasaOnlineZNumeremZastepczym) {
  struct P {
    const char* Ustawienia;
    const char* Linia;
  };
  // Kind 5 has no replacement number: its C stays.
  const std::string rodzaj5 = "A5" + Rs() + "B1" + Rs() + "C2" + Rs() + "D3" + Rs() + "E4" + Rs() + "F5" + Rs() + "G1.00" +
                              Rs() + "H240117" + Rs() + "I1230";
  const std::string linia5 = "5\t01\t2\t3\t4\t5\t100\t24.01.17\t12:30";
  for (const P& p : {P{"stx_yxr_a 1\n", "1\t5\t99\t2\t0\t0007\t1.5\t1250"}, P{"stx_yxr_a 1\nstx_yxr_b 1\n", "1\t99\t7\t2\t0\t0007\t1.5\t1250"},
                     P{"", "1\t5\t7\t2\t0\t0007\t1.5\t1250"}}) {
    SCOPED_TRACE(p.Ustawienia);
    Shop s;
    s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = ProfilSTX(179) + p.Ustawienia + BuforSTX({RekordSTX1(), rodzaj5})}, 1);
    RunResult r = Uruchom(s, "RdItemLinesD");
    ASSERT_EQ(r.status, 0) << s.Report();
    auto linie = LinieDanych(s);
    ASSERT_EQ(linie.size(), 2u);
    EXPECT_EQ(linie[0].substr(0, std::string(p.Linia).size()), p.Linia);
    EXPECT_EQ(linie[1], linia5);
  }
}

std::string ZlaKwota18() {
  std::string r = RekordSTX18();
  return r.replace(r.find("H12.50"), 6, "H12.5");
}

TEST(BuforPozycjiSTX, ZbieraneTeksty30LiczbyBezZnakuITabulatory) {
  // 39 sub-fields of another kind: the first 30 letters are kept.
  std::string wiele = "A50";
  std::string oczekiwane;
  for (int k = 0; k < 40; ++k) {
    const char c = static_cast<char>(0x21 + k);
    if (c == 'A') continue;
    wiele += Rs() + c + "x" + std::to_string(k);
    if (k < 30) oczekiwane += (k ? "\t" : "") + std::string("x") + std::to_string(k);
  }
  Shop s;
  s.Attach("1", "COM1:9600:MUX0:0",
           {.fixtureText = ProfilSTX(150) + BuforSTX({wiele, "A41" + Rs() + "Za\tb", RekordSTX1(3000000000u)})}, 1);
  RunResult r = Uruchom(s, "RdItemLinesE");
  ASSERT_EQ(r.status, 0) << s.Report();
  auto linie = LinieDanych(s);
  ASSERT_EQ(linie.size(), 3u);
  EXPECT_EQ(linie[0], oczekiwane);
  EXPECT_EQ(linie[1], "41\ta b");
  EXPECT_EQ(linie[2].substr(0, 13), "1\t3000000000\t");
}

TEST(BuforPozycjiSTX, BledyOdpowiedzi) {
  struct P {
    const char* Nazwa;
    std::vector<std::string> Rekordy;
    int Blad;
    std::size_t Linii;
  };
  const std::vector<P> przypadki = {
      {"two records in one answer", {RekordSTX1(), "raw O" + RekordSTX1() + "\\x1DO" + RekordSTX1()}, 23, 1},
      {"a kind-15 number above 65535", {RekordSTX1(), "A15" + Rs() + "B1" + Rs() + "D240117" + Rs() + "E1230" + Rs() + "F70000"}, 23, 1},
      {"a kind-16 number 0", {"A16" + Rs() + "B1" + Rs() + "D240117" + Rs() + "E1230" + Rs() + "F0" + Rs() + "Gtekst"}, 23, 0},
      {"a record of kind 18 with a bad amount", {ZlaKwota18()}, 23, 0},
      {"a kind without A", {"B1"}, 23, 0},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Nazwa);
    Shop s;
    s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = ProfilSTX(150) + BuforSTX(p.Rekordy)}, 1);
    RunResult r = Uruchom(s, "RdItemLinesE");
    EXPECT_EQ(r.status, p.Blad) << s.Report();
    EXPECT_EQ(LinieDanych(s).size(), p.Linii);
  }
}

TEST(BuforPozycjiSTX, CiszaWSrodkuBufora) {
  Shop s;
  s.Attach("1", "COM1:9600:MUX0:0",
           {.fixtureText = ProfilSTX(150) + BuforSTX({RekordSTX1(1), RekordSTX1(2), RekordSTX1(3)}), .script = "stx=SLR/3 silent\n"},
           1);
  RunResult r = Uruchom(s, "RdItemLines");
  EXPECT_EQ(r.status, 21) << s.Report();
  EXPECT_EQ(LinieDanych(s).size(), 2u);
}

TEST(BuforPozycjiSTX, UjemneSaldoZmianyZachowujeZnak) {
  // A shift close whose cash balance is below zero, then two more records:
  // the sign is kept and the reading goes on.
  const auto rekord7 = [](const char* g) {
    return RekordSTXZ({"A7", "B1", "C2", "D240117", "E1230", "F3", g, "H4", "I2.00", "J5", "K3.00", "L6"});
  };
  Shop s;
  s.Attach("1", "COM1:9600:STX0:0",
           {.fixtureText = ProfilSTX(150) + BuforSTX({rekord7("G-1.00"), rekord7("G 0.05"), RekordyInne[8]})}, 1);
  RunResult r = Uruchom(s, "RdItemLinesD");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(LinieDanych(s), (std::vector<std::string>{"7\t01\t2\t24.01.17\t12:30\t3\t-100\t4\t200\t5\t300\t6",
                                                      "7\t01\t2\t24.01.17\t12:30\t3\t005\t4\t200\t5\t300\t6",
                                                      LinieInneTryb6[6]}));
  // Elsewhere an amount keeps its rule: a sign there is no amount.
  Shop t;
  t.Attach("1", "COM1:9600:STX0:0",
           {.fixtureText = ProfilSTX(150) +
                           BuforSTX({RekordSTXZ({"A8", "B1", "C2", "D240117", "E1230", "F-1.00", "G2.00", "H3.00",
                                                 "I4.00", "J5.00", "K6.00"})})},
           1);
  EXPECT_EQ(Uruchom(t, "RdItemLinesD").status, 23) << t.Report();
}

TEST(BuforPozycji, PelnyDyskNieZostawiaUcietejLinii) {
  // The disk fills in the middle of a portion (four lines over TervoESC,
  // one record's line over TervoSTX).
  struct P {
    const char* Nazwa;
    const char* Program;
    const char* Lacze;
    std::string Urzadzenie;
    const char* KoniecLinii;
    std::size_t NaPorcje;
  };
  const P przypadki[] = {
      {"TervoESC", "RdItemLines", "COM1:9600:MUX0:0", ProfilESC(103, 1) + "item_repeat 400\n" + Bufor(2),
       "\t12.306\t10000", 4},
      {"TervoSTX", "RdItemLinesE", "COM1:9600:STX6:1",
       ProfilSTX(150) + BuforSTX(std::vector<std::string>(200, RekordSTX1())), "\t1\t0\t1\t0\t1\t0\t1\t0", 1},
      {"the extended reader", "RdItemLinesExt", "COM1:9600:STX6:1",
       ProfilSTX(150) + BuforSTX(std::vector<std::string>(200, RekordSTX1())), "\t10101010\t99\t", 1},
  };
  for (const auto& p : przypadki) checks::ZWlasnymiMontowaniami([&] {
    SCOPED_TRACE(p.Nazwa);
    Shop s;
    MalyDysk dysk(s, "8k");
    ASSERT_TRUE(dysk.Gotowy()) << "tmpfs cannot be mounted here";
    auto& u = s.Attach("1", p.Lacze, {.fixtureText = p.Urzadzenie}, 2, "Kasa", "127.0.0.1:1:127.0.0.1:{port}:ABCDEFGH:2:1");
    s.WriteInput("WE.TXT", "1");
    RunResult r = s.Run(p.Program, {"WE.TXT", "maly/WY.TXT"});
    EXPECT_EQ(r.status, 17) << s.Report();
    const std::string t = s.Read("maly/WY.TXT");
    ASSERT_GT(t.size(), 4096u);
    // Whole lines only, whole portions only.
    ASSERT_EQ(t.substr(t.size() - 2), "\r\n");
    std::size_t danych = 0, wszystkich = 0;
    for (std::size_t k = 0; k < t.size();) {
      const std::size_t e = t.find("\r\n", k);
      ASSERT_NE(e, std::string::npos);
      const std::string l = t.substr(k, e - k);
      ASSERT_FALSE(l.empty());
      ASSERT_TRUE(l[0] == '#' || l[0] == '$') << l;
      if (l[0] == '$') {
        EXPECT_EQ(l.substr(l.size() - std::strlen(p.KoniecLinii)), p.KoniecLinii) << l;
        ++danych;
      }
      ++wszystkich;
      k = e + 2;
    }
    EXPECT_EQ(danych % p.NaPorcje, 0u);
    // The report counts only what reached the file.
    auto raport = Linie(s.Report(), '$');
    ASSERT_GE(raport.size(), 5u);
    EXPECT_EQ(raport[2], std::to_string(danych));
    EXPECT_EQ(raport[4], std::to_string(wszystkich));
    // The next run's lines begin on a line of their own.
    r = s.Run(p.Program, {"WE.TXT", "maly/WY.TXT"});
    EXPECT_NE(r.status, 0);
    const std::string dalej = s.Read("maly/WY.TXT");
    ASSERT_EQ(dalej.substr(0, t.size()), t);
    if (dalej.size() > t.size()) {
      EXPECT_EQ(dalej[t.size()], '#');
    }
    u.Stop();
  });
}

// ---- RdItemLinesExt ------------------------------------------------------------------

TEST(RdItemLinesExt, TypyRekordowIKoniecBufora) {
  Shop s;
  auto& u = s.Attach("1", "COM1:9600:MUX0:0",
                     {.fixtureText = ProfilSTX(150) +
                                     BuforSTX({"A14" + Rs() + "B1" + Rs() + "C2" + Rs() + "D240117" + Rs() + "E1230" + Rs() + "F3",
                                               "A9" + Rs() + "X5" + Rs() + "B1", "A9" + Rs() + "B1" + Rs() + "B2" + Rs() + "X5",
                                               RekordSTX1()})},
                     1);
  RunResult r = Uruchom(s, "RdItemLinesExt");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(LinieDanych(s),
            (std::vector<std::string>{"14\t1\t240117\t1230\t3\t", "9\t1\t5\t", "9\t5\t",
                                      "1\t5\t7\t2\t0\t7\t1,5\t12.50\t240117\t1230\t1\t3\t1.00\t2.00\t4\t5901234123457\t10101010\t99\t"}));
  u.Stop();
  const auto bajty = u.BytesFromPc();
  const std::string odPc(bajty.begin(), bajty.end());
  std::size_t n = 0;
  for (std::size_t p = odPc.find("SLR"); p != std::string::npos; p = odPc.find("SLR", p + 1)) ++n;
  EXPECT_EQ(n, 5u);  // four records and the answer without one
  EXPECT_NE(odPc.find("SNR\x1DL1"), std::string::npos);
}

TEST(RdItemLinesExt, NumerBuforaZLiniiDanych) {
  struct P {
    std::vector<std::string> Dane;
    int Blad;
    bool Wysylano;
  };
  for (const P& p : {P{{"3"}, 0, true}, P{{"11"}, 11, false}, P{{"0"}, 11, false}, P{{"x"}, 11, false}}) {
    SCOPED_TRACE(p.Dane[0]);
    Shop s;
    auto& u = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = ProfilSTX(150) + BuforSTX({RekordSTX40()}, 3)}, 1);
    RunResult r = Uruchom(s, "RdItemLinesExt", p.Dane);
    EXPECT_EQ(r.status, p.Blad) << s.Report();
    u.Stop();
    const auto bajty = u.BytesFromPc();
  const std::string odPc(bajty.begin(), bajty.end());
    EXPECT_EQ(odPc.find("SNR") != std::string::npos, p.Wysylano);
    if (p.Blad == 0) {
      EXPECT_NE(odPc.find("SNR\x1DL3"), std::string::npos);
      EXPECT_EQ(LinieDanych(s), std::vector<std::string>{"40\t1\tx\t"});
    }
  }
}

TEST(RdItemLinesExt, BrakiIBledy) {
  {
    SCOPED_TRACE("an element of Q missing: 23 after the lines before");
    Shop s;
    std::string bezElementu = RekordSTX1();
    bezElementu.replace(bezElementu.find("\\x1F#0"), 6, "");
    s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = ProfilSTX(150) + BuforSTX({RekordSTX40(), bezElementu})}, 1);
    RunResult r = Uruchom(s, "RdItemLinesExt");
    EXPECT_EQ(r.status, 23) << s.Report();
    EXPECT_EQ(LinieDanych(s).size(), 1u);
  }
  {
    SCOPED_TRACE("an empty buffer name: 244");
    Shop s;
    s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = ProfilSTX(150) + "stx_items_name.1 \n" + BuforSTX({RekordSTX40()})}, 1);
    EXPECT_EQ(Uruchom(s, "RdItemLinesExt").status, 244) << s.Report();
    EXPECT_EQ(checks::LiniaBleduRaportu(s), "#244");  // a number without a text
    EXPECT_TRUE(LinieDanych(s).empty());
  }
  {
    SCOPED_TRACE("a TervoESC register: 239");
    Shop s;
    s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = ProfilESC(116, 2)}, 1);
    EXPECT_EQ(Uruchom(s, "RdItemLinesExt").status, 239) << s.Report();
    EXPECT_EQ(checks::LiniaBleduRaportu(s), "#239\t; wymagany protokol TervoSTX");
    EXPECT_TRUE(LinieDanych(s).empty());
  }
}

TEST(RdItemLinesExt, BladOdczytuWejsciaToBladWejscia) {
  // The input's first read takes its header; the read after it, which
  // would find the end of the file, fails: that is no "no data line".
  constexpr const char* kStrace = "/usr/bin/strace";
  if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  Shop s;
  auto& u = s.Attach("1", "COM1:9600:STX0:0", {.fixtureText = ProfilSTX(150) + BuforSTX({RekordSTX40()})}, 1);
  s.WriteInput("WE.TXT", "1");
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asanOpcje = std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                                "verify_asan_link_order=0:detect_leaks=0";
  RunResult r = s.Run(kStrace, {"-f", "-o", (s.Dir() / "strace.log").string(), "-E", asanOpcje, "-e", "trace=read",
                                "-P", (s.Dir() / "WE.TXT").string(), "-e", "inject=read:error=EIO:when=2",
                                ProgramPath("RdItemLinesExt").string(), "WE.TXT", "WY.TXT"});
  ASSERT_NE(s.Read("strace.log").find("(INJECTED)"), std::string::npos) << s.Read("strace.log");
  EXPECT_EQ(r.status, 11) << s.Report();
  EXPECT_TRUE(LinieDanych(s).empty());
  u.Stop();
  const auto bajty = u.BytesFromPc();
  EXPECT_EQ(std::string(bajty.begin(), bajty.end()).find("SNR"), std::string::npos);
}

}  // namespace
