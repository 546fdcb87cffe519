// Debug output: every case runs in a child process whose standard input and
// output are pipes and whose current directory is a fresh directory.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "frame/korczas.h"
#include "frame/message.h"

namespace {

// Removes the child's directory when the last copy of the run goes.
struct Katalog {
  std::string sciezka;
  ~Katalog() {
    std::error_code e;
    std::filesystem::remove_all(sciezka, e);
  }
};

struct Przebieg {
  std::string wyjscie;  // standard output of the child
  std::string katalog;  // its current directory
  std::shared_ptr<Katalog> sprzatanie;
  int status = -1;

  std::string Plik(const std::string& nazwa) const {
    std::ifstream f(katalog + "/" + nazwa, std::ios::binary);
    if (!f) return "<brak>";
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  bool ZakonczylSiePoprawnie() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Runs `praca` in a child with `wejscie` on its standard input.  With
// `zamknijWejscie` false the input stays open (a wait for more input would
// hang the child until its alarm ends it).
Przebieg Uruchom(const std::function<void()>& praca, const std::string& wejscie, bool zamknijWejscie = true) {
  Przebieg p;
  char wzor[] = "/tmp/tervo_message_XXXXXX";
  if (!mkdtemp(wzor)) return p;
  p.katalog = wzor;
  p.sprzatanie = std::make_shared<Katalog>();
  p.sprzatanie->sciezka = p.katalog;
  int we[2], wy[2];
  if (pipe(we) != 0 || pipe(wy) != 0) return p;
  // The input stands in the pipe before the child starts, so that a call
  // that only looks whether input is there (kbhit) finds it.
  if (!wejscie.empty()) (void)!write(we[1], wejscie.data(), wejscie.size());
  if (zamknijWejscie) {
    close(we[1]);
    we[1] = -1;
  }
  std::fflush(stdout);
  const pid_t dziecko = fork();
  if (dziecko == 0) {
    alarm(10);  // guard only: a child that waits for input it never gets dies
    dup2(we[0], STDIN_FILENO);
    dup2(wy[1], STDOUT_FILENO);
    close(we[0]);
    if (we[1] != -1) close(we[1]);
    close(wy[0]);
    close(wy[1]);
    if (chdir(p.katalog.c_str()) != 0) _exit(3);
    praca();
    std::fflush(stdout);
    _exit(0);
  }
  close(we[0]);
  close(wy[1]);
  char bufor[512];
  ssize_t n;
  while ((n = read(wy[0], bufor, sizeof bufor)) > 0) p.wyjscie.append(bufor, static_cast<std::size_t>(n));
  close(wy[0]);
  if (!zamknijWejscie) close(we[1]);
  waitpid(dziecko, &p.status, 0);
  return p;
}

// What is left on standard input after the call, so the tests can see how
// many characters were taken.
void ResztaWejscia() {
  std::string r;
  int c;
  while ((c = std::fgetc(stdin)) != EOF) r += static_cast<char>(c);
  std::printf("[reszta=%s]", r.c_str());
}

TEST(Printf, KomunikatSerweraCzekaNaZnak) {
  const Przebieg p = Uruchom(
      [] {
        Printf(0, "%s%s%s%d%s", "###DRIVER: ", Napis("RdSales"), ", PID=", 1234,
               " poslal komunikat AVAILABLE do Serwera ###\n");
        ResztaWejscia();
      },
      "xy");
  ASSERT_TRUE(p.ZakonczylSiePoprawnie());
  const std::string linia = "***DEBUG*###DRIVER: RdSales, PID=1234 poslal komunikat AVAILABLE do Serwera ###\n";
  EXPECT_EQ(p.wyjscie, linia + "[reszta=y]");
  EXPECT_EQ(p.Plik("debug.txt"), linia + "\n" + "\n\n");
}

TEST(Printf, BezKonwersjiNieCzeka) {
  const Przebieg p = Uruchom([] { Printf(0, "sam tekst bez konwersji, nawet dluzszy niz osiemnascie"); }, "",
                             /*zamknijWejscie=*/false);
  ASSERT_TRUE(p.ZakonczylSiePoprawnie()) << "the call waited for input";
  EXPECT_EQ(p.wyjscie, "***DEBUG*sam tekst bez konwersji, nawet dluzszy niz osiemnascie");
  EXPECT_EQ(p.Plik("debug.txt"), "***DEBUG*sam tekst bez konwersji, nawet dluzszy niz osiemnascie\n");
}

TEST(Printf, ProcentWArgumencieZostaje) {
  const Przebieg p = Uruchom([] { Printf(0, "<%s>", "100% %s %d %n"); }, "\n");
  ASSERT_TRUE(p.ZakonczylSiePoprawnie());
  EXPECT_EQ(p.wyjscie, "***DEBUG*<100% %s %d %n>");
}

TEST(Printf, KonwersjeLiczbZnakowIPliku) {
  const Przebieg p = Uruchom(
      [] { Printf(0, "a%d3|%c|%d|%Fignored%s%q dropped", 7, 'Z', -42, "_test", "t", 99); }, "k");
  ASSERT_TRUE(p.ZakonczylSiePoprawnie());
  EXPECT_EQ(p.wyjscie, "***DEBUG*a007|Z|-42|t");
  EXPECT_EQ(p.Plik("debug.txt_test"), "***DEBUG*a007|Z|-42|t\n\n\n");
  EXPECT_EQ(p.Plik("debug.txt"), "<brak>");
}

TEST(Printf, BrakujaceIDodatkoweArgumenty) {
  const Przebieg p = Uruchom([] { Printf(0, "%s-%d-%c.", "a"); }, "k");
  ASSERT_TRUE(p.ZakonczylSiePoprawnie());
  EXPECT_EQ(p.wyjscie, "***DEBUG*a-0-.");
  const Przebieg q = Uruchom([] { Printf(0, "%s.", "a", 1, 2); }, "k");
  EXPECT_EQ(q.wyjscie, "***DEBUG*a.");
}

TEST(Printf, ZaDuzoSegmentow) {
  const Przebieg p = Uruchom([] { Printf(0, "%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s", "x"); }, "");
  ASSERT_TRUE(p.ZakonczylSiePoprawnie());
  EXPECT_EQ(p.wyjscie, "ERROR: funkcji Printf, za duzo parametrow !!!\n");
  EXPECT_EQ(p.Plik("debug.txt"), "<brak>");
  const Przebieg q = Uruchom([] { Printf(0, "%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s%s", "x"); }, "k");
  EXPECT_EQ(q.wyjscie, "***DEBUG*x");
}

TEST(ToFile, DopisujeLinie) {
  const Przebieg p = Uruchom(
      [] {
        ToFile("log.txt", "pierwsza");
        ToFile("log.txt", "druga");
        ToFile("brak/katalogu.txt", "nic");
      },
      "");
  ASSERT_TRUE(p.ZakonczylSiePoprawnie());
  EXPECT_EQ(p.Plik("log.txt"), "pierwsza\ndruga\n");
}

TEST(Klawiatura, KbhitZostawiaZnak) {
  const Przebieg p = Uruchom(
      [] {
        const bool jest = kbhit();
        std::printf("%d", jest ? 1 : 0);
        ResztaWejscia();
      },
      "q");
  ASSERT_TRUE(p.ZakonczylSiePoprawnie());
  EXPECT_EQ(p.wyjscie, "1[reszta=q]");
  const Przebieg q = Uruchom([] { std::printf("%d", kbhit() ? 1 : 0); }, "", /*zamknijWejscie=*/false);
  EXPECT_EQ(q.wyjscie, "0");
  EXPECT_GT(GetPid_(), 0);
}

}  // namespace
