// The safe replacement of an output file through the temporary and flag
// files, and its recovery by the next run, also after a kill at any step.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "harness.h"
#include "runner.h"

using namespace bb;

namespace {

const std::string kTemp = "~FILE_SALES_out.txt";
const std::string kFlag = "~FLAG_SALES_out.txt";

struct Sprzedaz {
  Katalog k;
  Sprzedaz() {
    k.ZapiszLinie("KONFIG.TXT", {LiniaKonfiguracji()});
    k.ZapiszLinie("in.txt", NaglowekWejscia());
  }
  int Porcje(const std::vector<std::string>& linie) {
    std::vector<std::string> w = NaglowekWejscia();
    for (const auto& l : linie) w.push_back("$" + l);
    k.ZapiszLinie("in.txt", w);
    return Uruchom({Program("tervo_testprog"), "portions", "in.txt", "out.txt"}, k.Sciezka());
  }
  std::string Pelna(const std::string& nazwa) { return (k / nazwa).string(); }
};

// The data lines of a sales file (the header lines of every run dropped).
std::vector<std::string> Dane(const std::vector<std::string>& linie) {
  std::vector<std::string> d;
  for (const auto& l : linie)
    if (!l.empty() && l[0] == '$') d.push_back(l);
  return d;
}

}  // namespace

TEST(Replacement, EveryPortionReachesTheOutputAndNothingIsLeftBehind) {
  Sprzedaz s;
  s.k.ZapiszLinie("out.txt", {"$old"});
  ASSERT_EQ(s.Porcje({"a", "b", "c"}), 0);
  EXPECT_EQ(Dane(s.k.Linie("out.txt")), (std::vector<std::string>{"$old", "$a", "$b", "$c"}));
  EXPECT_FALSE(s.k.Istnieje(kTemp));
  EXPECT_FALSE(s.k.Istnieje(kFlag));
}

TEST(Replacement, StartCompletesOrDiscardsAnInterruptedReplacement) {
  struct Stan {
    const char* opis;
    bool tymczasowy, flaga;
    std::string wlasciciel;  // what the flag file records ("" = old form)
    int blad;
    std::vector<std::string> wynik;  // data lines of the output afterwards
  };
  const Stan stany[] = {
      {"temporary and flag: put in place", true, true, "", 0, {"$old", "$new"}},
      {"flag naming this output", true, true, "@", 0, {"$old", "$new"}},
      {"temporary only: discarded", true, false, "", 0, {"$old"}},
      {"flag only: removed", false, true, "", 0, {"$old"}},
      {"flag of another output of the same name: untouched", true, true, "/elsewhere/out.txt", 237, {"$old"}},
  };
  for (const auto& st : stany) {
    Sprzedaz s;
    s.k.ZapiszLinie("out.txt", {"#h", "#", "#", "$old"});
    if (st.tymczasowy) s.k.ZapiszLinie(kTemp, {"#h", "#", "#", "$old", "$new"});
    if (st.flaga) s.k.Zapisz(kFlag, st.wlasciciel == "@" ? s.Pelna("out.txt") : st.wlasciciel);
    EXPECT_EQ(s.Porcje({}), st.blad) << st.opis;
    EXPECT_EQ(Dane(s.k.Linie("out.txt")), st.wynik) << st.opis;
    if (st.blad == 0) {
      EXPECT_FALSE(s.k.Istnieje(kTemp)) << st.opis;
      EXPECT_FALSE(s.k.Istnieje(kFlag)) << st.opis;
    } else {
      EXPECT_TRUE(s.k.Istnieje(kTemp)) << st.opis;
      EXPECT_TRUE(s.k.Istnieje(kFlag)) << st.opis;
      EXPECT_EQ(s.k.Linie("RAPORT.TXT")[10], "$0015") << st.opis;  // step 21
    }
  }
}

TEST(Replacement, TheFlagRecordsTheOutputItBelongsTo) {
  Sprzedaz s;
  // Stop the run right after the flag is written: the flag file is the
  // only file a run creates in mode 1 that holds a path.
  s.k.ZapiszLinie("in.txt", {"#1", "#", "#", "$a"});
  int status = Uruchom({"strace", "-f", "-o", "/dev/null", "-e", "trace=rename", "-e",
                        "inject=rename:signal=KILL:when=1", Program("tervo_testprog"), "portions", "in.txt", "out.txt"},
                       s.k.Sciezka());
  ASSERT_EQ(status, 128 + SIGKILL);
  ASSERT_TRUE(s.k.Istnieje(kFlag));
  EXPECT_EQ(s.k.Czytaj(kFlag), s.Pelna("out.txt"));
}

// Kill the run at every write, rename, unlink, fsync and open in turn; the
// next run (with no new data) must leave the old lines and every completed
// portion exactly once, and a portion whose flag was written must be there.
TEST(Replacement, KilledAtAnyStepNothingIsLostOrDoubled) {
  if (const auto brak = tervo::harness::StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  const std::vector<std::string> porcje = {"a", "b", "c"};
  const char* wywolania[] = {"write", "rename", "unlink", "fsync", "openat"};
  int zabite = 0;
  for (const char* wywolanie : wywolania) {
    for (int n = 1; n < 200; ++n) {
      Sprzedaz s;
      s.k.ZapiszLinie("out.txt", {"#h", "#", "#", "$old"});
      std::vector<std::string> w = NaglowekWejscia();
      for (const auto& p : porcje) w.push_back("$" + p);
      s.k.ZapiszLinie("in.txt", w);
      const std::string wstrzykniecie = std::string("inject=") + wywolanie + ":signal=KILL:when=" + std::to_string(n);
      int status = Uruchom({"strace", "-f", "-o", "/dev/null", "-e", std::string("trace=") + wywolanie, "-e",
                            wstrzykniecie, Program("tervo_testprog"), "portions", "in.txt", "out.txt"},
                           s.k.Sciezka());
      if (status != 128 + SIGKILL) {
        ASSERT_EQ(status, 0) << wywolanie << " #" << n;
        break;  // the run got through: every call of this kind has been tried
      }
      ++zabite;
      const bool flaga = s.k.Istnieje(kFlag) && s.k.Istnieje(kTemp);
      const std::vector<std::string> gotowy = flaga ? Dane(s.k.Linie(kTemp)) : std::vector<std::string>{};
      // The next run, with nothing more to add, recovers.
      ASSERT_EQ(s.Porcje({}), 0) << wywolanie << " #" << n;
      auto dane = Dane(s.k.Linie("out.txt"));
      ASSERT_FALSE(dane.empty()) << wywolanie << " #" << n;
      EXPECT_EQ(dane[0], "$old") << wywolanie << " #" << n;
      // What follows is a prefix of the portions, each once and whole.
      ASSERT_LE(dane.size(), porcje.size() + 1) << wywolanie << " #" << n;
      for (std::size_t i = 1; i < dane.size(); ++i) EXPECT_EQ(dane[i], "$" + porcje[i - 1]) << wywolanie << " #" << n;
      if (flaga) {
        EXPECT_EQ(dane, gotowy) << "a flagged portion must be put in place: " << wywolanie << " #" << n;
      }
      EXPECT_FALSE(s.k.Istnieje(kTemp));
      EXPECT_FALSE(s.k.Istnieje(kFlag));
    }
  }
  EXPECT_GT(zabite, 10);
}

TEST(Replacement, ASecondRunOnTheSameTemporaryFileTouchesNothing) {
  Sprzedaz s;
  s.k.ZapiszLinie("out.txt", {"#h", "#", "#", "$old"});
  s.k.ZapiszLinie(kTemp, {"#h", "#", "#", "$old", "$half"});
  // Another run (here: this test) holds the temporary file.
  int blokada = ::open((s.k / "~LOCK_SALES_out.txt").c_str(), O_RDWR | O_CREAT, 0640);
  ASSERT_GE(blokada, 0);
  ASSERT_EQ(::flock(blokada, LOCK_EX), 0);
  EXPECT_EQ(s.Porcje({"new"}), 237);
  EXPECT_EQ(s.k.Linie("RAPORT.TXT")[10], "$0016");  // step 22
  EXPECT_EQ(Dane(s.k.Linie("out.txt")), (std::vector<std::string>{"$old"}));
  EXPECT_TRUE(s.k.Istnieje(kTemp)) << "the other run's temporary file stays";
  ::close(blokada);
  EXPECT_EQ(s.Porcje({"new"}), 0);
  EXPECT_EQ(Dane(s.k.Linie("out.txt")), (std::vector<std::string>{"$old", "$new"}));
}
