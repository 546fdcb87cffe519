// Secrets of the raw senders: a password or a network key written in a raw
// line, or answered by the register, never stands in clear in any file the
// run leaves (the transmission log, the report, the archive copies), whatever
// the line's separators, with or without its "$", refused or not.  Only the
// host's own files (the input, and the output that keeps what the device
// said) hold it.  One row per secret of the suite's table.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "test_link_wspolne.h"

namespace {

using linkbb::DaneWyjscia;
using linkbb::Plik;
using linkbb::WierszRaportu;
using tervo::harness::RunResult;
using tervo::harness::Shop;

// The input file, each data line with its "$" unless `bezZnaku`.
void Wejscie(const Shop& s, const std::vector<std::string>& linie, bool bezZnaku) {
  std::string t = "#1\r\n#\r\n#\r\n";
  for (const auto& l : linie) t += (bezZnaku ? "" : "$") + l + "\r\n";
  s.Write("WE.TXT", t);
}

// Every file the run left (the archive included) that holds one of the
// forms of the secret, as "file: form"; the input and the output are the
// host's and are not looked at.
std::vector<std::string> PlikiZTajemnica(const Shop& s, const std::vector<std::string>& formy) {
  std::vector<std::string> w;
  for (const auto& e : std::filesystem::recursive_directory_iterator(s.Dir())) {
    if (!e.is_regular_file()) continue;
    const auto wzgledna = std::filesystem::relative(e.path(), s.Dir()).string();
    if (wzgledna == "WE.TXT" || wzgledna == "WY.TXT") continue;
    const std::string t = Plik(e.path().string());
    for (const auto& f : formy)
      if (t.find(f) != std::string::npos) w.push_back(wzgledna + ": " + f);
  }
  return w;
}

// The shop of a case: the log and the archive on.
void LogIArchiwum(const Shop& s) {
  s.Write("TRANS.TXT", "");
  std::filesystem::create_directory(s.Dir() / "$$$");
}

// The archive and the log were written (a case proves nothing otherwise).
void KopieSaZapisane(const Shop& s, bool zWyjsciem) {
  EXPECT_NE(Plik((s.Dir() / "TRANS.TXT").string()).find("START"), std::string::npos);
  EXPECT_NE(Plik((s.Dir() / "$$$" / "IN.TXT").string()).find("#1"), std::string::npos);
  EXPECT_NE(Plik((s.Dir() / "$$$" / "RAPORT.TXT").string()).find("#"), std::string::npos);
  if (zWyjsciem) {
    EXPECT_TRUE(std::filesystem::exists(s.Dir() / "$$$" / "OUT.TXT"));
  }
}

// ---- PushFramesEven / PushFramesOdd: the fields of the TervoSTX table.

struct PrzypadekRamek {
  const char* nazwa;
  const char* fixture;  // answers besides the protocol and the type
  std::string linia;
  bool bezZnaku;
  int blad;
  const char* tajemnica;
  bool wyslana;  // the secret went over the line (a request's field)
};

const char* const CDW = "stx.CDW.frames 1\nstx.CDW.frame.1 0\n";
const char* const CDR = "stx.CDR.frames 1\nstx.CDR.frame.1 0\\x1DA1\\x1DBAnna\\x1DCZX98\n";

TEST(PushFrames, TajemniceWKazdejKopii) {
  const PrzypadekRamek przypadki[] = {
      {"CDW C, TAB", CDW, "CDW\tA2\tBEwa\tCQW57", false, 0, "QW57", true},
      {"CDW C, GS", CDW, "CDW\x1D" "A2\x1D" "BEwa\x1D" "CQW57", false, 0, "QW57", true},
      {"CDW C, TAB and GS", CDW, "CDW\tA2\tBEwa\x1D" "CQW57", false, 0, "QW57", true},
      {"CDW C, GS then TAB", CDW, "CDW\x1D" "A2\tCQW57\tBEwa", false, 0, "QW57", true},
      {"CDW C, no $ (not sent)", CDW, "CDW\tA2\tBEwa\tCQW57", true, 11, "QW57", false},
      {"CDW C, GS, no $ (not sent)", CDW, "CDW\x1D" "A2\x1D" "CQW57", true, 11, "QW57", false},
      {"CDW C, refused", "stx.CDW.frames 1\nstx.CDW.frame.1 12\\x1DC\n", "CDW\tA2\tBEwa\tCQW57", false, 236, "QW57",
       true},
      {"CDW C, GS, refused", "stx.CDW.frames 1\nstx.CDW.frame.1 12\\x1DC\n", "CDW\x1D" "A2\x1D" "BEwa\x1D" "CQW57",
       false, 236, "QW57", true},
      {"CDW C, a space after the mnemonic", CDW, "CDW \tA2\tBEwa\tCQW57", false, 23, "QW57", true},
      {"CDW C, more after the mnemonic, GS", CDW, "CDWX\x1D" "A2\x1D" "CQW57", false, 23, "QW57", true},
      {"answer to CDR C", CDR, "CDR\tA1", false, 0, "ZX98", false},
      {"answer to CDR C, GS", CDR, "CDR\x1D" "A1", false, 0, "ZX98", false},
      {"YWW H", "stx.YWW.frames 1\nstx.YWW.frame.1 0\n", "YWW\tAnet\tHTAJNE88", false, 0, "TAJNE88", true},
      {"YWW H, GS, refused", "stx.YWW.frames 1\nstx.YWW.frame.1 12\\x1DH\n", "YWW\x1D" "Anet\x1D" "HTAJNE88", false,
       236, "TAJNE88", true},
      {"answer to YWW H", "stx.YWW.frames 1\nstx.YWW.frame.1 0\\x1DHKLUCZ77\n", "YWW\tAnet", false, 0, "KLUCZ77",
       false},
      {"YWR H", "stx.YWR.frames 1\nstx.YWR.frame.1 0\\x1DAnet\n", "YWR\tAnet\tHTAJNE88", false, 0, "TAJNE88", true},
      {"answer to YWR H", "stx.YWR.frames 1\nstx.YWR.frame.1 0\\x1DAnet\\x1DHKLUCZ77\n", "YWR\tAnet", false, 0,
       "KLUCZ77", false},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.nazwa);
    Shop s;
    auto& dev = s.Attach("1", "COM1:9600:STX0:0",
                         {.fixtureText = std::string("[profile]\nprotocols stx\ntype 200\n") + p.fixture}, 1);
    LogIArchiwum(s);
    Wejscie(s, {p.linia}, p.bezZnaku);
    RunResult r = s.Run("PushFramesEven", {"WE.TXT", "WY.TXT"});
    dev.Stop();
    EXPECT_EQ(r.status, p.blad) << s.Report();
    const auto od = dev.BytesFromPc();
    EXPECT_EQ(std::string(od.begin(), od.end()).find(p.tajemnica) != std::string::npos, p.wyslana)
        << dev.TranscriptText();
    EXPECT_EQ(PlikiZTajemnica(s, {p.tajemnica}), std::vector<std::string>{});
    KopieSaZapisane(s, true);
    if (p.blad == 0 || p.blad == 236) {
      // The exchange is in the log, its secret as asterisks.
      EXPECT_NE(Plik((s.Dir() / "TRANS.TXT").string()).find(std::string(std::strlen(p.tajemnica), '*')),
                std::string::npos);
    }
  }
}

// The answers of a run stay as received in the output; its archive copy
// masks the secret of the answers to the requests that carry one, and only
// those, line by line.
TEST(PushFrames, ArchiwumWyjsciaMaskujeOdpowiedziTajne) {
  Shop s;
  auto& dev = s.Attach("1", "COM1:9600:STX0:0",
                       {.fixtureText = std::string("[profile]\nprotocols stx\ntype 200\n") + CDR +
                                       "stx.YYR.frames 2\nstx.YYR.frame.1 0\\x1DCZX98\nstx.YYR.frame.2 0\\x1DZ\n"},
                       1);
  LogIArchiwum(s);
  Wejscie(s, {"YYR\tD", "CDR\tA1", "YYR\tD", "CDR\tA1"}, false);
  RunResult r = s.Run("PushFramesOdd", {"WE.TXT", "WY.TXT"});
  dev.Stop();
  ASSERT_EQ(r.status, 0) << s.Report();
  const std::vector<std::string> wyjscie = {"0\tCZX98", "0\tZ", "0\tA1\tBAnna\tCZX98",
                                            "0\tCZX98", "0\tZ", "0\tA1\tBAnna\tCZX98"};
  EXPECT_EQ(DaneWyjscia(s), wyjscie);
  std::vector<std::string> kopia;
  for (const auto& l : s.Lines("$$$/OUT.TXT"))
    if (!l.empty() && l[0] == '$') kopia.push_back(l.substr(1));
  EXPECT_EQ(kopia, (std::vector<std::string>{"0\tCZX98", "0\tZ", "0\tA1\tBAnna\tC****", "0\tCZX98", "0\tZ",
                                             "0\tA1\tBAnna\tC****"}));
}

// ---- SendSequences: the bytes of the TervoESC table.

struct PrzypadekSekwencji {
  const char* nazwa;
  const char* kasjerzy;  // the register's [cashiers] lines
  std::string linia;
  bool bezZnaku;
  int blad;
  std::vector<std::string> formy;  // the secret as text, as log bytes, as answer bytes
  bool wyslana;
};

const std::string Nazwa19 = "'Anna               '";
const std::vector<std::string> HasloB1 = {"Q7W5", "x51|x37|x57|x35", "51H:37H:57H:35H"};
const std::vector<std::string> Haslo89 = {"TAJNEHASLO123", "x54|x41|x4A|x4E|x45|x48|x41|x53|x4C|x4F|x31|x32|x33",
                                          "54H:41H:4AH:4EH:45H:48H:41H:53H:4CH:4FH:31H:32H:33H"};

TEST(SendSequences, TajemniceWKazdejKopii) {
  const std::string b1 = "177\t1\t24\t1\t3:" + Nazwa19 + ":'Q7W5'";
  auto zGS = [](std::string t, std::size_t ile) {
    for (std::size_t i = 0, n = 0; i < t.size() && n < ile; ++i)
      if (t[i] == '\t') t[i] = '\x1D', ++n;
    return t;
  };
  const PrzypadekSekwencji przypadki[] = {
      {"B1h data", "", b1, false, 0, HasloB1, true},
      {"B1h data, no $ (not sent)", "", b1, true, 11, HasloB1, false},
      {"B1h data, GS (not sent)", "", zGS(b1, 4), false, 11, HasloB1, false},
      {"B1h data, TAB and GS (not sent)", "", zGS(b1, 2), false, 11, HasloB1, false},
      {"B1h data, refused (cashier beyond the range)", "", "177\t1\t24\t1\t200:" + Nazwa19 + ":'Q7W5'", false, 203,
       HasloB1, true},
      {"B1h data, one byte too many (not sent)", "", b1 + ":1", false, 11, HasloB1, false},
      {"B0h answer", "3 n=Anna p=Q7W5 f=0", "176\t1\t1\t25\t3", false, 0, HasloB1, false},
      {"B0h answer, no $ (not sent)", "3 n=Anna p=Q7W5 f=0", "176\t1\t1\t25\t3:'Q7W5'", true, 11, HasloB1, false},
      {"89h 25h data", "",
       "137\t1\t37\t1\t$25:3:" + Nazwa19 + ":'TAJNEHASLO123':0:0:5", false, 0, Haslo89, true},
      {"89h 25h data as a quoted sub-table, no $", "",
       "137\t1\t37\t1\t'%':3:" + Nazwa19 + ":'TAJNEHASLO123':0:0:5", true, 11, Haslo89, false},
      {"89h 26h answer", "3 n=Anna p=TAJNEHASLO123 f=0", "137\t1\t2\t36\t$26:3", false, 0, Haslo89, false},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.nazwa);
    Shop s;
    std::string fixture = "[profile]\nprotocols esc\ntype 116\n";
    if (*p.kasjerzy) fixture += std::string("[cashiers]\n") + p.kasjerzy + "\n";
    auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = fixture}, 1);
    LogIArchiwum(s);
    Wejscie(s, {p.linia}, p.bezZnaku);
    RunResult r = s.Run("SendSequences", {"WE.TXT", "WY.TXT"});
    dev.Stop();
    EXPECT_EQ(r.status, p.blad) << s.Report() << dev.TranscriptText();
    const auto od = dev.BytesFromPc();
    EXPECT_EQ(std::string(od.begin(), od.end()).find(p.formy[0]) != std::string::npos, p.wyslana)
        << dev.TranscriptText();
    EXPECT_EQ(PlikiZTajemnica(s, p.formy), std::vector<std::string>{});
    KopieSaZapisane(s, true);
    if (p.blad == 0) {
      // The exchange is in the log, the secret's bytes as asterisks; what
      // the register answered is in the output as received.
      EXPECT_NE(Plik((s.Dir() / "TRANS.TXT").string()).find("x**|x**|x**|x**"), std::string::npos);
      EXPECT_EQ(DaneWyjscia(s).size(), 1u);
    }
  }
}

// The archive copy of the output keeps its header lines as written.
TEST(SendSequences, ArchiwumWyjsciaZNaglowkiem) {
  Shop s;
  auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = "[profile]\nprotocols esc\ntype 116\n"}, 1);
  LogIArchiwum(s);
  Wejscie(s, {"177\t1\t24\t1\t3:" + Nazwa19 + ":'Q7W5'"}, false);
  RunResult r = s.Run("SendSequences", {"WE.TXT", "WY.TXT"});
  dev.Stop();
  ASSERT_EQ(r.status, 0) << s.Report();
  const auto wyjscie = s.Lines("WY.TXT");
  ASSERT_GE(wyjscie.size(), 4u);
  const auto kopia = s.Lines("$$$/OUT.TXT");
  for (int i = 0; i < 3; ++i)
    EXPECT_NE(std::find(kopia.begin(), kopia.end(), wyjscie[static_cast<std::size_t>(i)]), kopia.end())
        << wyjscie[static_cast<std::size_t>(i)];
}

}  // namespace
