// An interrupted sales collection neither loses nor doubles sales.  RdSales
// and RdSalesCycle read a TervoSTX register and are killed at every step of
// the page commit (every open, write, pwrite, ftruncate, fsync, rename and
// unlink of the files of the commit) and at every request to the register
// in turn (strace's fault injection, one run per step); disk full and I/O
// errors are injected at every step; the line fails in the middle of a
// page.  The next run then completes, and the collected file is checked
// against what the register handed over.  Each test prints its table of
// kill points.  The faults of the file layer follow: locks, read errors,
// torn pages, completion onto another file, awkward output names, many
// registers at once; what may happen between a crash and its recovery
// (another report directory's run on the output, a flag of NUL bytes, a
// link moved on, a remount under another device number), a disk full for
// the flag and the page at once, and the directory syncs of the commit.
//
// The one window that is accepted: the register has answered the request
// for the next page (and so has given that page away) but the flag file
// does not exist yet.  Nothing runs between the answer and the flag, so the
// window holds only the flag's creation; an answer lost on the line falls
// into it as well.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "checks.h"
#include "harness.h"
#include "sales_shop.h"

namespace {

using namespace sales_shop;
using tervo::harness::ProgramPath;
using tervo::harness::RunResult;
using tervo::harness::Simulator;
using tervo::harness::TempDir;

constexpr const char* kStrace = "/usr/bin/strace";
constexpr int kNaStrone = 3;

using tervo::harness::StraceMissing;

std::string Czytaj(const std::string& sciezka) {
  std::ifstream in(sciezka, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program under strace: `wywolanie` number `n` gets `akcja` (a signal or
// an error); the log names the call that got it.
struct Wstrzykniecie {
  std::string Wywolanie;
  int N = 0;
  std::string Akcja;                   // "signal=KILL", "error=ENOSPC"
  std::vector<std::string> Sciezki{};  // only the calls on these files count
  std::string Sledzone{};              // further calls logged, e.g. "write,rename"
  std::vector<std::string> Dalsze{};   // further injections in the same run, e.g. "link:error=EPERM"
};

struct WynikStrace {
  RunResult Wynik;
  std::string Wywolanie;  // the call that got the injection, shortened
  bool Trafione = false;  // the injection took place
  std::string Log;        // strace's log of the calls traced
};

// The shortened text of the injected call: its name and the file or the
// request it was about.
// An error injected is marked in its line; a kill ends the log after the
// call it met.
std::string OpisWywolania(const std::string& log, const std::string& wywolanie, bool* trafione) {
  std::istringstream in(log);
  std::string linia, ostatnia, wstrzyknieta;
  while (std::getline(in, linia)) {
    if (linia.find(wywolanie + "(") == std::string::npos || linia.find("resumed>") != std::string::npos) continue;
    ostatnia = linia;
    if (linia.find("(INJECTED)") != std::string::npos) wstrzyknieta = linia;
  }
  if (!wstrzyknieta.empty()) ostatnia = wstrzyknieta;
  *trafione = !wstrzyknieta.empty();
  if (ostatnia.empty()) return wywolanie + " ?";
  std::string co;
  for (const char* rozkaz : {"SCR", "SRR", "SCD", "XTR", "YSR", "FNR", "YNR", "AIR", "YYR"}) {
    std::size_t p = ostatnia.find(rozkaz);
    if (p != std::string::npos && wywolanie == "sendto") {
      co = rozkaz;
      if (ostatnia.compare(p + 3, 4, "\\35A") == 0) co += ostatnia.substr(p + 7, 1) == "1" ? " first" : " next";
      break;
    }
  }
  if (co.empty()) {
    // The first quoted name, or the file of the first descriptor.
    std::size_t q = ostatnia.find('"');
    std::size_t d = ostatnia.find('<');
    if (wywolanie == "openat" || wywolanie == "unlink" || wywolanie == "rename") {
      std::size_t k = ostatnia.find('"', q + 1);
      co = ostatnia.substr(q + 1, k - q - 1);
    } else if (d != std::string::npos) {
      std::size_t k = ostatnia.find('>', d);
      co = ostatnia.substr(d + 1, k - d - 1);
    }
    std::size_t ukosnik = co.rfind('/');
    if (ukosnik != std::string::npos) co = co.substr(ukosnik + 1);
    if (co.rfind("TCP:", 0) == 0) co = "socket";
  }
  return wywolanie + " " + co;
}

WynikStrace UruchomZeStrace(Shop& s, const Wstrzykniecie& w, const std::string& program,
                            const std::vector<std::string>& argumenty) {
  TempDir dziennik("tervo-strace");
  const std::string log = (dziennik.Path() / "log").string();
  // The leak checker of a sanitized build cannot work under ptrace.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asanOpcje = std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                                "verify_asan_link_order=0:detect_leaks=0";
  std::vector<std::string> a = {"-f", "-y", "-o", log, "-E", asanOpcje, "-e",
                                "trace=" + w.Wywolanie + (w.Sledzone.empty() ? "" : "," + w.Sledzone)};
  for (const auto& p : w.Sciezki) {
    a.push_back("-P");
    a.push_back(p);
  }
  a.push_back("-e");
  // N 0: every such call.
  a.push_back("inject=" + w.Wywolanie + ":" + w.Akcja + (w.N > 0 ? ":when=" + std::to_string(w.N) : std::string()));
  for (const auto& d : w.Dalsze) {
    a[7] += "," + d.substr(0, d.find(':'));  // traced too
    a.push_back("-e");
    a.push_back("inject=" + d);
  }
  a.push_back(ProgramPath(program).string());
  a.insert(a.end(), argumenty.begin(), argumenty.end());
  WynikStrace wynik;
  wynik.Wynik = s.Run(kStrace, a);
  bool blad = false;
  wynik.Log = Czytaj(log);
  wynik.Wywolanie = OpisWywolania(wynik.Log, w.Wywolanie, &blad);
  wynik.Trafione = blad || wynik.Wynik.signal == SIGKILL;
  return wynik;
}

// ---- What a collected file holds ----------------------------------------------

// The register's records and their pages.
struct Bufor {
  int Plu0;
  int Rekordow;
  std::string Linia(int i) const { return LiniaRekorduSTX(Plu0 + i); }
  int Stron() const { return (Rekordow + kNaStrone - 1) / kNaStrone; }
  int Strona(int i) const { return i / kNaStrone + 1; }
};

struct Zawartosc {
  std::set<int> Stracone, Zdublowane;  // pages
  std::set<int> Cale;                  // pages that are whole and once
  bool Czesciowa = false;              // a page only in part
  std::vector<std::string> Obce;       // lines of no record
};

Zawartosc Porownanie(const std::vector<std::string>& dane, const Bufor& b, const std::set<std::string>& stare) {
  Zawartosc z;
  auto k = Krotnosci(dane);
  std::vector<int> naStronie(static_cast<std::size_t>(b.Stron() + 1), 0);
  for (int i = 0; i < b.Rekordow; ++i) {
    const int ile = k.count(b.Linia(i)) ? k[b.Linia(i)] : 0;
    if (ile > 1) z.Zdublowane.insert(b.Strona(i));
    if (ile > 0) ++naStronie[static_cast<std::size_t>(b.Strona(i))];
    k.erase(b.Linia(i));
  }
  for (int p = 1; p <= b.Stron(); ++p) {
    const int wszystkich = std::min(kNaStrone, b.Rekordow - (p - 1) * kNaStrone);
    const int jest = naStronie[static_cast<std::size_t>(p)];
    if (jest == 0)
      z.Stracone.insert(p);
    else if (jest == wszystkich)
      z.Cale.insert(p);
    else
      z.Czesciowa = true;
  }
  for (const auto& [l, ile] : k)
    if (!stare.count(l) || ile != 1) z.Obce.push_back(l);
  return z;
}

std::string Strony(const std::set<int>& s, const char* przedrostek = "p") {
  if (s.empty()) return "-";
  std::string t;
  for (int p : s) t += (t.empty() ? "" : "+") + std::string(przedrostek) + std::to_string(p);
  return t;
}

// The records the register has given away for good, by its notes.
int Zabrane(const Simulator& u, const std::string& rozkaz) {
  int zabrane = 0;
  for (const auto& n : u.Notes()) {
    if (n.rfind("sales buffer: " + rozkaz, 0) != 0) continue;
    std::size_t p = n.find("taken ");
    if (p != std::string::npos) zabrane = std::atoi(n.c_str() + p + 6);
  }
  return zabrane;
}

std::set<int> StronyZabrane(int rekordow, const Bufor& b) {
  std::set<int> s;
  for (int p = 1; p <= b.Stron(); ++p)
    if (std::min(p * kNaStrone, b.Rekordow) <= rekordow) s.insert(p);
  return s;
}

std::string Pliki(const Shop& s, const std::string& tymczasowy, const std::string& flaga) {
  std::string t;
  if (s.Exists(tymczasowy)) t += "T";
  if (s.Exists(flaga)) t += t.empty() ? "F" : "+F";
  return t.empty() ? "-" : t;
}

struct Wiersz {
  std::string Punkt, Wyjscie, Pliki, Zabrane, Stracone, Zdublowane, Uwagi;
};

void WypisanieTabeli(const char* tytul, const std::vector<Wiersz>& w) {
  std::size_t s[6] = {10, 6, 3, 9, 4, 7};
  for (const auto& r : w) {
    const std::string* k[6] = {&r.Punkt, &r.Wyjscie, &r.Pliki, &r.Zabrane, &r.Stracone, &r.Zdublowane};
    for (int i = 0; i < 6; ++i) s[i] = std::max(s[i], k[i]->size());
  }
  auto wiersz = [&s](const char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                     const char* g) {
    std::printf("%-*s  %-*s  %-*s  %-*s  %-*s  %-*s  %s\n", static_cast<int>(s[0]), a, static_cast<int>(s[1]), b,
                static_cast<int>(s[2]), c, static_cast<int>(s[3]), d, static_cast<int>(s[4]), e, static_cast<int>(s[5]),
                f, g);
  };
  std::printf("\n%s\n", tytul);
  wiersz("kill point", "output", "T/F", "reg. gave", "lost", "doubled", "note");
  for (const auto& r : w)
    wiersz(r.Punkt.c_str(), r.Wyjscie.c_str(), r.Pliki.c_str(), r.Zabrane.c_str(), r.Stracone.c_str(),
           r.Zdublowane.c_str(), r.Uwagi.c_str());
  std::fflush(stdout);
}

std::string OpisWyjscia(const Zawartosc& z, bool stareSa) {
  if (z.Czesciowa) return "PARTIAL";
  std::string t = stareSa ? "old" : "none";
  for (int p : z.Cale) t += "+p" + std::to_string(p);
  return t;
}

const std::string kStare = "1\t1\t1";

std::string StaryPlik() { return "#old\r\n#\r\n#\r\n$" + kStare + "\r\n"; }

// Both forms of a file name for strace's -P: as the program names it and as
// it lies on disk.
std::vector<std::string> SciezkiPlikow(const Shop& s, const std::vector<std::string>& nazwy) {
  std::vector<std::string> w;
  for (const auto& n : nazwy) {
    w.push_back(n);
    w.push_back((s.Dir() / n).string());
  }
  return w;
}

// The kinds of call a run is killed at, and the files whose calls count
// (none: every call of the kind).
struct RodzajWywolania {
  const char* Wywolanie;
  bool TylkoPlikiZastepowania;
};
constexpr RodzajWywolania kRodzajeWywolan[] = {
    {"sendto", false},  // every request to the register
    {"openat", true},  {"write", false},  {"pwrite64", false}, {"copy_file_range", false},
    {"ftruncate", false}, {"fsync", false},  {"rename", false}, {"unlink", false},
};

std::string BezKatalogu(std::string opis, const Shop& s) {
  const std::string k = s.Dir().filename().string();
  const std::string z = " " + k;
  if (opis.size() >= z.size() && opis.compare(opis.size() - z.size(), z.size(), z) == 0)
    opis.replace(opis.size() - k.size(), k.size(), "(directory)");
  return opis;
}

// ---- RdSales ----------------------------------------------------------------------

constexpr const char* kTymczasowy = "~FILE_SALES_WY.TXT";
constexpr const char* kFlaga = "~FLAG_SALES_WY.TXT";

struct PrzebiegRdSales {
  Shop s;
  Simulator* u;
  Bufor b{101, 7};
  explicit PrzebiegRdSales(const std::string& skrypt = "", const std::string& stan = "", int naStrone = kNaStrone,
                           int rekordow = 7) {
    b.Rekordow = rekordow;
    u = &PodlaczPrzezTCP(
        s, RejestrSTX("sales_page " + std::to_string(naStrone) + "\n") + Rekordy("sales", b.Rekordow, b.Plu0) + stan,
        skrypt);
    s.WriteInput("WE.TXT", "1");
    s.Write("WY.TXT", StaryPlik());
  }
  Zawartosc Teraz() const { return Porownanie(Dane(s.Read("WY.TXT")), b, {kStare}); }
  std::vector<std::string> PlikiZastepowania() const { return SciezkiPlikow(s, {"WY.TXT", kTymczasowy, kFlaga}); }
};

TEST(SprzedazPrzerwana, RdSalesZabityWKazdymKrokuNiczegoNieGubiNiDubluje) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  std::vector<Wiersz> tabela;
  int zabite = 0, wOknie = 0;
  for (const auto& rodzaj : kRodzajeWywolan) {
    for (int n = 1; n < 400; ++n) {
      PrzebiegRdSales p;
      Wstrzykniecie wst{rodzaj.Wywolanie, n, "signal=KILL"};
      if (rodzaj.TylkoPlikiZastepowania) wst.Sciezki = p.PlikiZastepowania();
      auto w = UruchomZeStrace(p.s, wst, "RdSales", {"WE.TXT", "WY.TXT"});
      if (w.Wynik.signal != SIGKILL) {
        ASSERT_EQ(w.Wynik.status, 0) << rodzaj.Wywolanie << " #" << n << "\n" << p.s.Report();
        break;  // every call of this kind has been tried
      }
      ++zabite;
      Wiersz r;
      r.Punkt = BezKatalogu(w.Wywolanie, p.s) + " #" + std::to_string(n);
      const Zawartosc poZabiciu = p.Teraz();
      r.Wyjscie = OpisWyjscia(poZabiciu, true);
      r.Pliki = Pliki(p.s, kTymczasowy, kFlaga);
      r.Zabrane = Strony(StronyZabrane(Zabrane(*p.u, "SCR"), p.b));
      EXPECT_FALSE(poZabiciu.Czesciowa) << r.Punkt;

      auto dalej = p.s.Run("RdSales", {"WE.TXT", "WY.TXT"});
      ASSERT_EQ(dalej.status, 0) << r.Punkt << "\n" << p.s.Report();
      const Zawartosc koniec = p.Teraz();
      r.Stracone = Strony(koniec.Stracone);
      r.Zdublowane = Strony(koniec.Zdublowane);
      EXPECT_TRUE(koniec.Zdublowane.empty()) << r.Punkt;
      EXPECT_TRUE(koniec.Obce.empty()) << r.Punkt;
      EXPECT_FALSE(koniec.Czesciowa) << r.Punkt;
      EXPECT_FALSE(p.s.Exists(kTymczasowy) || p.s.Exists(kFlaga)) << r.Punkt;
      if (!koniec.Stracone.empty()) {
        // Only the accepted window: the answer has come, the flag is being made.
        ++wOknie;
        r.Uwagi = "WINDOW: page given away, no flag yet";
        EXPECT_EQ(w.Wywolanie, std::string("openat ") + kFlaga) << r.Punkt;
        EXPECT_EQ(koniec.Stracone.size(), 1u) << r.Punkt;
      }
      tabela.push_back(r);
    }
  }
  WypisanieTabeli(
      "RdSales killed at each step (TervoSTX, 7 records in pages p1-p3 of 3; output and T (temporary), F (flag)\n"
      "right after the kill, the pages the register had given away, and what the next run's output lacks or doubles)",
      tabela);
  EXPECT_GT(zabite, 40);
  EXPECT_EQ(wOknie, 3) << "one window per page committed";
}

// A start that finds the temporary file and the flag (a run killed after
// the flag) completes the replacement; killed itself at any of its steps,
// the run after it still does.  Both forms of the pair: the old one made by
// hand (the whole new output, a flag holding the output's path), and the
// page form with the output holding a part of the page already (cut back,
// then appended).
TEST(SprzedazPrzerwana, OdtworzenieZabiteWKazdymKroku) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  std::vector<Wiersz> tabela;
  struct Przebieg {
    bool StronaPary;
    const char* Wywolanie;
  };
  std::vector<Przebieg> przebiegi;
  for (bool stronaPary : {false, true})
    for (const char* w : {"openat", "rename", "unlink", "fsync", "pwrite64", "ftruncate"})
      przebiegi.push_back({stronaPary, w});
  for (const auto& [stronaPary, wywolanie] : przebiegi) {
    for (int n = 1; n < 100; ++n) {
      // A finished page not yet in place: the output plus page 1, which the
      // register has given away.
      PrzebiegRdSales p("", "[sales_state]\nstx_taken 3\n");
      const std::string strona =
          "$" + p.b.Linia(0) + "\r\n$" + p.b.Linia(1) + "\r\n$" + p.b.Linia(2) + "\r\n";
      if (stronaPary) {
        struct stat st {};
        ASSERT_EQ(::stat((p.s.Dir() / "WY.TXT").c_str(), &st), 0);
        p.s.Write(kTymczasowy, strona);
        p.s.Write(kFlaga, "~PAGE\t" + std::to_string(st.st_dev) + "\t" + std::to_string(st.st_ino) + "\t" +
                              std::to_string(StaryPlik().size()) + "\t" +
                              std::filesystem::canonical(p.s.Dir() / "WY.TXT").string());
        std::ofstream(p.s.Dir() / "WY.TXT", std::ios::app | std::ios::binary) << strona.substr(0, 7);
      } else {
        p.s.Write(kTymczasowy, StaryPlik() + strona);
        p.s.Write(kFlaga, (p.s.Dir() / "WY.TXT").string());
      }
      Wstrzykniecie wst{wywolanie, n, "signal=KILL", p.PlikiZastepowania()};
      auto w = UruchomZeStrace(p.s, wst, "RdSales", {"WE.TXT", "WY.TXT"});
      const bool zabity = w.Wynik.signal == SIGKILL;
      Wiersz r;
      r.Punkt = std::string(stronaPary ? "page " : "old ") + BezKatalogu(w.Wywolanie, p.s) + " #" + std::to_string(n);
      r.Wyjscie = OpisWyjscia(p.Teraz(), true);
      r.Pliki = Pliki(p.s, kTymczasowy, kFlaga);
      r.Zabrane = Strony(StronyZabrane(Zabrane(*p.u, "SCR"), p.b));
      if (zabity) {
        ASSERT_EQ(p.s.Run("RdSales", {"WE.TXT", "WY.TXT"}).status, 0) << r.Punkt;
      }
      const Zawartosc koniec = p.Teraz();
      r.Stracone = Strony(koniec.Stracone);
      r.Zdublowane = Strony(koniec.Zdublowane);
      EXPECT_TRUE(koniec.Zdublowane.empty() && koniec.Obce.empty()) << r.Punkt;
      EXPECT_FALSE(p.s.Exists(kTymczasowy) || p.s.Exists(kFlaga)) << r.Punkt;
      if (!koniec.Stracone.empty()) {
        // The reading after the completion meets the window of its own pages.
        r.Uwagi = "WINDOW: page given away, no flag yet";
        EXPECT_EQ(w.Wywolanie, std::string("openat ") + kFlaga) << r.Punkt;
        EXPECT_EQ(koniec.Stracone.size(), 1u) << r.Punkt;
        EXPECT_FALSE(koniec.Stracone.count(1)) << "the flagged page is never lost: " << r.Punkt;
      }
      if (!zabity) break;
      tabela.push_back(r);
    }
  }
  WypisanieTabeli("The start's completion of a flagged temporary file, killed at each step", tabela);
}

// Disk full and I/O errors at every step: the run ends with the error of
// the failing step, and the next run loses nothing and doubles nothing.
TEST(SprzedazPrzerwana, BrakMiejscaIBledyWeWyWKazdymKroku) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  struct Blad {
    const char* Wywolanie;
    const char* Akcja;
    bool TylkoPlikiZastepowania;
  };
  const Blad bledy[] = {
      {"write", "error=ENOSPC", false}, {"pwrite64", "error=ENOSPC", false},
      {"copy_file_range", "error=ENOSPC", false}, {"openat", "error=ENOSPC", true},
      {"fsync", "error=EIO", false},    {"ftruncate", "error=EIO", false},
      {"rename", "error=EIO", false},   {"unlink", "error=EIO", false},
      {"sendto", "error=EIO", false},
  };
  std::vector<Wiersz> tabela;
  int bledne = 0;
  for (const auto& b : bledy) {
    for (int n = 1; n < 400; ++n) {
      PrzebiegRdSales p;
      Wstrzykniecie wst{b.Wywolanie, n, b.Akcja};
      if (b.TylkoPlikiZastepowania) wst.Sciezki = p.PlikiZastepowania();
      auto w = UruchomZeStrace(p.s, wst, "RdSales", {"WE.TXT", "WY.TXT"});
      if (!w.Trafione) break;  // no such call any more
      Wiersz r;
      r.Punkt = BezKatalogu(w.Wywolanie, p.s) + " #" + std::to_string(n);
      const Zawartosc po = p.Teraz();
      r.Wyjscie = OpisWyjscia(po, true);
      r.Pliki = Pliki(p.s, kTymczasowy, kFlaga);
      r.Zabrane = Strony(StronyZabrane(Zabrane(*p.u, "SCR"), p.b));
      const auto raport = p.s.Exists("RAPORT.TXT") ? p.s.Lines("RAPORT.TXT") : std::vector<std::string>{};
      r.Uwagi = "exit " + std::to_string(w.Wynik.status) +
                (raport.size() > 1 ? ": " + raport[1].substr(1) : std::string(" (no report)"));
      if (w.Wynik.status != 0) ++bledne;
      EXPECT_EQ(w.Wynik.signal, 0) << r.Punkt;
      EXPECT_FALSE(po.Czesciowa) << r.Punkt;
      // The errors of the steps: the temporary and flag files 237, the
      // output file 8 and 17, the report 18, the line 63, the type cache
      // 59 and 61.
      static const std::set<int> kBledy = {0, 8, 17, 18, 59, 61, 63, 237};
      EXPECT_TRUE(kBledy.count(w.Wynik.status)) << r.Punkt << ": " << r.Uwagi;
      if (w.Wynik.status == 237) {
        EXPECT_TRUE(r.Punkt.find("~F") != std::string::npos || r.Punkt.find("WY.TXT") != std::string::npos ||
                    r.Punkt.find("(directory)") != std::string::npos)
            << r.Punkt;
      }
      auto dalej = p.s.Run("RdSales", {"WE.TXT", "WY.TXT"});
      ASSERT_EQ(dalej.status, 0) << r.Punkt << "\n" << p.s.Report();
      const Zawartosc koniec = p.Teraz();
      r.Stracone = Strony(koniec.Stracone);
      r.Zdublowane = Strony(koniec.Zdublowane);
      EXPECT_TRUE(koniec.Stracone.empty()) << r.Punkt << " " << r.Uwagi;
      EXPECT_TRUE(koniec.Zdublowane.empty()) << r.Punkt;
      EXPECT_TRUE(koniec.Obce.empty()) << r.Punkt;
      tabela.push_back(r);
    }
  }
  WypisanieTabeli("RdSales with disk full (ENOSPC) and I/O errors (EIO) at each step, and the next run", tabela);
  EXPECT_GT(bledne, 20);
}

// A line fault or a device that goes quiet in the middle of the reading:
// the output holds the pages committed before, never a part of a page.
TEST(SprzedazPrzerwana, UsterkaLiniiWSrodkuStrony) {
  struct Usterka {
    const char* Skrypt;
    bool Odpowiedziala;  // the register answered (the line lost it)
  };
  const Usterka usterki[] = {
      {"stx=SCR/1 corrupt 20", true}, {"stx=SCR/2 corrupt 20", true}, {"stx=SCR/3 drop 25", true},
      {"stx=SCR/2 silent", false},    {"stx=SCR/3 silent", false},    {"stx=SCR/4 corrupt 9", true},
  };
  std::vector<Wiersz> tabela;
  for (const auto& u : usterki) {
    PrzebiegRdSales p(std::string(u.Skrypt) + "\n");
    const int k = u.Skrypt[8] - '0';  // the request that met the fault
    auto r1 = p.s.Run("RdSales", {"WE.TXT", "WY.TXT"});
    Wiersz r;
    r.Punkt = u.Skrypt;
    r.Uwagi = "exit " + std::to_string(r1.status);
    EXPECT_NE(r1.status, 0) << u.Skrypt;
    const Zawartosc po = p.Teraz();
    r.Wyjscie = OpisWyjscia(po, true);
    r.Pliki = Pliki(p.s, kTymczasowy, kFlaga);
    r.Zabrane = Strony(StronyZabrane(Zabrane(*p.u, "SCR"), p.b));
    EXPECT_FALSE(po.Czesciowa) << u.Skrypt;
    // The pages committed before the page that was being committed.
    std::set<int> przed;
    for (int s = 1; s <= k - 2; ++s) przed.insert(s);
    EXPECT_EQ(po.Cale, przed) << u.Skrypt;
    ASSERT_EQ(p.s.Run("RdSales", {"WE.TXT", "WY.TXT"}).status, 0) << u.Skrypt;
    const Zawartosc koniec = p.Teraz();
    r.Stracone = Strony(koniec.Stracone);
    r.Zdublowane = Strony(koniec.Zdublowane);
    EXPECT_TRUE(koniec.Zdublowane.empty()) << u.Skrypt;
    if (!u.Odpowiedziala || k == 1) {
      EXPECT_TRUE(koniec.Stracone.empty()) << u.Skrypt;
    } else {
      // The answer to the request for the next page was lost on the line:
      // the register gave the page away, the flag was never made.
      EXPECT_EQ(koniec.Stracone, (std::set<int>{k - 1})) << u.Skrypt;
      r.Uwagi += " WINDOW: the answer that commits p" + std::to_string(k - 1) + " lost on the line";
    }
    tabela.push_back(r);
  }
  WypisanieTabeli("RdSales with a line fault in the middle of the reading", tabela);
}

// Two outputs of one name in different directories share the temporary
// file: the flag says whose it is, and the lock keeps a second run off it.
// The run for the other output puts the page in place only onto the file
// it was made against, and only while that file stands as the page left
// it; otherwise it touches nothing, names that file and asks the register
// nothing.
TEST(SprzedazPrzerwana, DwaWyjsciaOJednejNazwieSieNieMieszaja) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  for (bool zmieniony : {true, false}) {
    SCOPED_TRACE(zmieniony ? "a/WY.TXT changed since" : "a/WY.TXT as the page left it");
    PrzebiegRdSales p;
    std::filesystem::create_directories(p.s.Dir() / "a");
    std::filesystem::create_directories(p.s.Dir() / "b");
    p.s.Write("a/WY.TXT", StaryPlik());
    p.s.Write("b/WY.TXT", StaryPlik());
    // The run for a/WY.TXT stops with its first page finished and flagged.
    auto w = UruchomZeStrace(p.s, {"unlink", 1, "signal=KILL", SciezkiPlikow(p.s, {kFlaga})}, "RdSales",
                             {"WE.TXT", "a/WY.TXT"});
    ASSERT_EQ(w.Wynik.signal, SIGKILL);
    ASSERT_TRUE(p.s.Exists(kTymczasowy) && p.s.Exists(kFlaga));
    const std::string tymczasowy = p.s.Read(kTymczasowy);
    const std::size_t notatkiPrzed = p.u->Notes().size();
    if (zmieniony) {
      // Another writer has cut a/WY.TXT back: not the file the page was made against.
      p.s.Write("a/WY.TXT", StaryPlik());
      auto b = p.s.Run("RdSales", {"WE.TXT", "b/WY.TXT"});
      EXPECT_EQ(b.status, 237);
      EXPECT_EQ(p.s.Lines("RAPORT.TXT")[10], "$0015");  // step 21
      EXPECT_NE(p.s.Lines("RAPORT.TXT")[1].find("/a/WY.TXT"), std::string::npos) << p.s.Lines("RAPORT.TXT")[1];
      EXPECT_EQ(p.s.Read("b/WY.TXT"), StaryPlik());
      EXPECT_EQ(p.s.Read("a/WY.TXT"), StaryPlik());
      EXPECT_EQ(p.s.Read(kTymczasowy), tymczasowy);
      EXPECT_EQ(p.u->Notes().size(), notatkiPrzed) << "no connection, no request";
      continue;
    }
    // The run for b/WY.TXT completes a's page onto a/WY.TXT, then collects
    // the rest into b/WY.TXT.
    ASSERT_EQ(p.s.Run("RdSales", {"WE.TXT", "b/WY.TXT"}).status, 0) << p.s.Report();
    ASSERT_EQ(p.s.Run("RdSales", {"WE.TXT", "a/WY.TXT"}).status, 0) << p.s.Report();
    const std::string oba = p.s.Read("a/WY.TXT") + p.s.Read("b/WY.TXT");
    const Zawartosc z = Porownanie(Dane(oba), p.b, {});
    EXPECT_TRUE(z.Stracone.empty() && z.Zdublowane.empty()) << oba;
    EXPECT_EQ(Krotnosci(Dane(oba))[kStare], 2) << "each file keeps its old line";
    EXPECT_EQ(Porownanie(Dane(p.s.Read("a/WY.TXT")), p.b, {kStare}).Cale, (std::set<int>{1}));
    EXPECT_FALSE(p.s.Exists(kTymczasowy) || p.s.Exists(kFlaga));
  }
}

// A run that finds its temporary file locked by another run ends at once.
TEST(SprzedazPrzerwana, DrugiPrzebiegNaZablokowanymPlikuTymczasowym) {
  PrzebiegRdSales p;
  const int blokada = ::open((p.s.Dir() / "~LOCK_SALES_WY.TXT").c_str(), O_RDWR | O_CREAT, 0640);
  ASSERT_GE(blokada, 0);
  ASSERT_EQ(::flock(blokada, LOCK_EX), 0);
  const std::size_t notatkiPrzed = p.u->Notes().size();
  EXPECT_EQ(p.s.Run("RdSales", {"WE.TXT", "WY.TXT"}).status, 237);
  EXPECT_EQ(p.s.Lines("RAPORT.TXT")[10], "$0016");  // step 22
  EXPECT_EQ(p.s.Read("WY.TXT"), StaryPlik());
  EXPECT_EQ(p.u->Notes().size(), notatkiPrzed) << "no connection, no request";
  ::close(blokada);
  ASSERT_EQ(p.s.Run("RdSales", {"WE.TXT", "WY.TXT"}).status, 0);
  EXPECT_TRUE(p.Teraz().Stracone.empty());
}

// ---- What reaches the disk before the output is replaced -------------------------
//
// A kill keeps the page cache, so the kill table cannot see a missing sync;
// the order of the calls can.  A page reaches the output (appended, or, for
// a pair of the old form, the temporary file renamed over it) and is synced
// there before the flag that would redo the commit goes away; a rename is
// synced in its directory before that, and before the run ends.

// The file a call's first (or, for copy_file_range, its second) descriptor
// names in strace's -y form "N</path>".
std::string PlikDeskryptora(const std::string& linia, int ktory) {
  std::size_t p = linia.find('(');
  for (int i = 0; i < ktory && p != std::string::npos; ++i) p = linia.find('<', p + 1);
  if (p == std::string::npos) return "";
  std::size_t k = linia.find('>', p);
  return k == std::string::npos ? "" : linia.substr(p + 1, k - p - 1);
}

std::string Nazwa(const std::string& sciezka) {
  std::size_t u = sciezka.rfind('/');
  return u == std::string::npos ? sciezka : sciezka.substr(u + 1);
}

// The quoted names of a call, e.g. rename's two.
std::vector<std::string> NazwyWCudzyslowach(const std::string& linia) {
  std::vector<std::string> w;
  for (std::size_t p = linia.find('"'); p != std::string::npos;) {
    std::size_t k = linia.find('"', p + 1);
    if (k == std::string::npos) break;
    w.push_back(Nazwa(linia.substr(p + 1, k - p - 1)));
    p = linia.find('"', k + 1);
  }
  return w;
}

// The faults of the order of writes, syncs and renames in a strace log of a
// run in the directory `katalog`; empty when there are none.
std::vector<std::string> BledyKolejnosci(const std::string& log, const std::string& katalog, const std::string& flaga,
                                         int* zamian, const std::string& wyjscie = "WY.TXT") {
  std::vector<std::string> bledy;
  std::set<std::string> niezsynchronizowane;  // files written since their last sync
  bool katalogDoSynchronizacji = false;      // a rename not yet synced in the directory
  std::istringstream in(log);
  for (std::string l; std::getline(in, l);) {
    if (l.find("resumed>") != std::string::npos || l.find(" = -1 ") != std::string::npos) continue;
    auto jest = [&l](const char* w) { return l.find(std::string(" ") + w + "(") != std::string::npos; };
    if (jest("write") || jest("pwrite64")) {
      niezsynchronizowane.insert(Nazwa(PlikDeskryptora(l, 1)));
    } else if (jest("copy_file_range")) {
      niezsynchronizowane.insert(Nazwa(PlikDeskryptora(l, 2)));
    } else if (jest("fsync") || jest("fdatasync")) {
      const std::string p = PlikDeskryptora(l, 1);
      if (p == katalog)
        katalogDoSynchronizacji = false;
      else
        niezsynchronizowane.erase(Nazwa(p));
    } else if (jest("rename") || jest("renameat") || jest("renameat2")) {
      const auto n = NazwyWCudzyslowach(l);
      if (n.size() < 2) continue;
      if (niezsynchronizowane.count(n[0])) bledy.push_back(n[0] + " renamed over " + n[1] + " before its sync");
      niezsynchronizowane.erase(n[0]);
      katalogDoSynchronizacji = true;
    } else if (jest("unlink") || jest("unlinkat")) {
      const auto n = NazwyWCudzyslowach(l);
      if (!n.empty() && n[0] == flaga) {
        ++*zamian;
        if (katalogDoSynchronizacji) bledy.push_back("the flag removed before the directory of the rename was synced");
        if (niezsynchronizowane.count(wyjscie)) bledy.push_back("the flag removed before the output's page was synced");
      }
    } else if (l.find("+++ exited") != std::string::npos && katalogDoSynchronizacji) {
      bledy.push_back("the run ended before the directory of the rename was synced");
    }
  }
  return bledy;
}

constexpr const char* kWywolaniaPlikow =
    "write,pwrite64,copy_file_range,fdatasync,rename,renameat,renameat2,unlink,unlinkat,openat,ftruncate,sendto";

// The directory of a path as strace shows it ("" for a bare name).
std::string KatalogSciezki(const std::string& sciezka) {
  const std::size_t u = sciezka.rfind('/');
  return u == std::string::npos ? "" : sciezka.substr(0, u == 0 ? 1 : u);
}

// What the directory syncs of a run did, by its strace log.
struct SynchronizacjeKatalogow {
  std::vector<std::string> Bledy;
  int Utworzen = 0, Usuniec = 0, Zamian = 0;  // directory changes that were synced
};

// A name made, removed or renamed in a directory lasts a crash only once
// the directory is synced: a flag's creation and removal, a new output's
// creation and a rename are each followed by an fsync of their directory
// before the next step of the commit (a write, cut, rename or removal of
// another of `pliki`, a request to the register) and before the run ends.
// `trwale`: the names whose creation and removal count (flags, outputs);
// `istniejace`: those of `pliki` that stand before the run.
SynchronizacjeKatalogow SprawdzenieSynchronizacjiKatalogow(const std::string& log, const std::string& katalog,
                                                           const std::set<std::string>& pliki,
                                                           const std::set<std::string>& trwale,
                                                           std::set<std::string> istniejace) {
  SynchronizacjeKatalogow w;
  struct Czekajaca {
    std::string Co, Plik;
    int* Licznik;
  };
  std::map<std::string, Czekajaca> czekajace;  // directory -> the change not yet synced in it
  auto krok = [&](const std::string& co, const std::string& plik) {
    for (auto it = czekajace.begin(); it != czekajace.end();) {
      if (it->second.Plik == plik) {
        ++it;
        continue;
      }
      w.Bledy.push_back(co + " before the directory of the " + it->second.Co + " was synced");
      it = czekajace.erase(it);
    }
  };
  auto pelna = [&](const std::string& n) { return n.find('/') == std::string::npos ? katalog + "/" + n : n; };
  std::istringstream in(log);
  for (std::string l; std::getline(in, l);) {
    if (l.find("resumed>") != std::string::npos || l.find(" = -1 ") != std::string::npos) continue;
    auto jest = [&l](const char* c) { return l.find(std::string(" ") + c + "(") != std::string::npos; };
    const auto cytaty = NazwyWCudzyslowach(l);
    if (jest("fsync") || jest("fdatasync")) {
      auto it = czekajace.find(PlikDeskryptora(l, 1));
      if (it != czekajace.end()) {
        ++*it->second.Licznik;
        czekajace.erase(it);
      }
    } else if (jest("openat")) {
      if (cytaty.empty() || l.find("O_CREAT") == std::string::npos || !trwale.count(cytaty[0]) ||
          istniejace.count(cytaty[0]))
        continue;
      krok("the creation of " + cytaty[0], cytaty[0]);
      istniejace.insert(cytaty[0]);
      const std::size_t q = l.find('"');
      const std::string sciezka = pelna(l.substr(q + 1, l.find('"', q + 1) - q - 1));
      czekajace[KatalogSciezki(sciezka)] = {"creation of " + cytaty[0], cytaty[0], &w.Utworzen};
    } else if (jest("write") || jest("pwrite64") || jest("ftruncate") || jest("copy_file_range")) {
      const std::string p = Nazwa(PlikDeskryptora(l, jest("copy_file_range") ? 2 : 1));
      if (pliki.count(p)) krok(l.substr(l.find(' ') + 1, l.find('(') - l.find(' ') - 1) + " of " + p, p);
    } else if (jest("unlink") || jest("unlinkat")) {
      if (cytaty.empty() || !pliki.count(cytaty[0])) continue;
      krok("the removal of " + cytaty[0], "");
      istniejace.erase(cytaty[0]);
      if (trwale.count(cytaty[0])) {
        const std::size_t q = l.find('"');
        czekajace[KatalogSciezki(pelna(l.substr(q + 1, l.find('"', q + 1) - q - 1)))] = {
            "removal of " + cytaty[0], "", &w.Usuniec};
      }
    } else if (jest("rename") || jest("renameat") || jest("renameat2")) {
      if (cytaty.size() < 2) continue;
      krok("the rename of " + cytaty[0], "");
      istniejace.erase(cytaty[0]);
      istniejace.insert(cytaty[1]);
      std::vector<std::string> sciezki;
      for (std::size_t q = l.find('"'); q != std::string::npos; q = l.find('"', l.find('"', q + 1) + 1))
        sciezki.push_back(l.substr(q + 1, l.find('"', q + 1) - q - 1));
      czekajace[KatalogSciezki(pelna(sciezki.back()))] = {"rename onto " + cytaty[1], "", &w.Zamian};
    } else if (jest("sendto")) {
      krok("a request to the register", "");
    } else if (l.find("+++ exited") != std::string::npos) {
      krok("the end of the run", "");
    }
  }
  return w;
}

TEST(ZapisTrwaly, PlikTymczasowyIKatalogZsynchronizowaneWokolZamiany) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  PrzebiegRdSales p;
  // Nothing injected: the call is never met so often.
  auto w = UruchomZeStrace(p.s, {"fsync", 65535, "error=EIO", {}, kWywolaniaPlikow}, "RdSales", {"WE.TXT", "WY.TXT"});
  ASSERT_EQ(w.Wynik.status, 0) << p.s.Report();
  int zamian = 0;
  const auto bledy = BledyKolejnosci(w.Log, p.s.Dir().string(), kFlaga, &zamian);
  EXPECT_EQ(zamian, p.b.Stron()) << "one commit per page";
  for (const auto& b : bledy) ADD_FAILURE() << b;
  const Zawartosc z = p.Teraz();
  EXPECT_EQ(z.Cale.size(), static_cast<std::size_t>(p.b.Stron()));
}

// An I/O error on the sync of the temporary file: the run ends with the
// error of that step, the page is not put in place (no rename follows), the
// output holds what earlier pages committed, and the next run loses nothing.
TEST(ZapisTrwaly, BladSynchronizacjiNiczegoNieZastepuje) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("sync of the temporary file #" + std::to_string(n));
    PrzebiegRdSales p;
    const std::string przed = p.s.Read("WY.TXT");
    Wstrzykniecie wst{"fsync", n, "error=EIO", SciezkiPlikow(p.s, {kTymczasowy}), "rename"};
    auto w = UruchomZeStrace(p.s, wst, "RdSales", {"WE.TXT", "WY.TXT"});
    if (!w.Trafione) {
      ASSERT_GT(n, 2) << "the temporary file is synced for every page";
      break;
    }
    EXPECT_EQ(w.Wynik.signal, 0);
    EXPECT_EQ(w.Wynik.status, 237);
    const auto raport = p.s.Lines("RAPORT.TXT");
    ASSERT_GT(raport.size(), 10u);
    EXPECT_EQ(raport[1].rfind("#237\t", 0), 0u) << raport[1];
    // One sync per page: the copy of the output with the page after it.
    const int zatwierdzone = n - 1;
    EXPECT_EQ(w.Log.find("rename(", w.Log.find("(INJECTED)")), std::string::npos) << "no rename after the error";
    const Zawartosc po = p.Teraz();
    EXPECT_FALSE(po.Czesciowa);
    EXPECT_EQ(po.Cale.size(), static_cast<std::size_t>(zatwierdzone));
    if (zatwierdzone == 0) {
      EXPECT_EQ(p.s.Read("WY.TXT").substr(0, przed.size()), przed);
    }
    ASSERT_EQ(p.s.Run("RdSales", {"WE.TXT", "WY.TXT"}).status, 0) << p.s.Report();
    const Zawartosc koniec = p.Teraz();
    EXPECT_TRUE(koniec.Stracone.empty() && koniec.Zdublowane.empty() && koniec.Obce.empty());
    EXPECT_FALSE(p.s.Exists(kTymczasowy) || p.s.Exists(kFlaga));
  }
}

// An output written in place: an I/O error on the sync of the closed output
// is error 17, named in the report, and not a success.
TEST(ZapisTrwaly, BladSynchronizacjiWyjsciaToBlad17) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  auto przebieg = [](int n, Shop& s) {
    PodlaczPrzezTCP(s, RejestrESC(116, 2));
    s.WriteInput("WE.TXT", "1");
    return UruchomZeStrace(s, {"fsync", n, "error=EIO", SciezkiPlikow(s, {"WY.TXT"}), "write"}, "RdDeviceId",
                           {"WE.TXT", "WY.TXT"});
  };
  // The syncs of the output in a run without errors; the last one follows
  // its last write.
  Shop czysty;
  const std::string log = przebieg(65535, czysty).Log;
  int syncow = 0;
  std::size_t ostatniZapis = log.rfind(" write(");
  for (std::size_t p = log.find(" fsync("); p != std::string::npos; p = log.find(" fsync(", p + 1)) ++syncow;
  ASSERT_GT(syncow, 0);
  ASSERT_NE(ostatniZapis, std::string::npos);
  ASSERT_GT(log.rfind(" fsync("), ostatniZapis) << "the output is synced after its last write";
  Shop s;
  auto w = przebieg(syncow, s);
  ASSERT_TRUE(w.Trafione);
  EXPECT_EQ(w.Wynik.status, 17);
  const auto raport = s.Lines("RAPORT.TXT");
  ASSERT_GT(raport.size(), 1u);
  EXPECT_EQ(raport[1], "#17\t; nie mozna pisac do pliku wyjsciowego (WY.TXT)");
}

// ---- RdSalesCycle ----------------------------------------------------------------

constexpr const char* kTymczasowyZwrotow = "~FILE_RETURNS_~O.TXT";
constexpr const char* kFlagaZwrotow = "~FLAG_RETURNS_~O.TXT";

struct PrzebiegCyklu {
  Shop s;
  Simulator* u;
  Bufor sprzedaz{101, 7};
  Bufor zwroty{201, 4};
  PrzebiegCyklu() {
    u = &PodlaczPrzezTCP(s, RejestrSTX("sales_page 3\n") + Rekordy("sales", sprzedaz.Rekordow, sprzedaz.Plu0) +
                                Rekordy("returns", zwroty.Rekordow, zwroty.Plu0));
    s.WriteInput("WE.TXT", "1", {Shop::Line({"S.TXT", "P.TXT", "O.TXT"})});
  }
  std::vector<std::string> PlikiZastepowania() const {
    return SciezkiPlikow(s, {"S.TXT", "~FILE_SALES_S.TXT", "~FLAG_SALES_S.TXT", "~O.TXT", kTymczasowyZwrotow,
                             kFlagaZwrotow, "P.TXT", "O.TXT"});
  }
};

TEST(SprzedazPrzerwana, RdSalesCycleZabityWKazdymKrokuNiczegoNieGubiNiDubluje) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  std::vector<Wiersz> tabela;
  int zabite = 0, wOknie = 0;
  for (const auto& rodzaj : kRodzajeWywolan) {
    for (int n = 1; n < 400; ++n) {
      PrzebiegCyklu p;
      Wstrzykniecie wst{rodzaj.Wywolanie, n, "signal=KILL"};
      // The requests all count; of the files, those of the collection.
      if (std::string(rodzaj.Wywolanie) != "sendto") wst.Sciezki = p.PlikiZastepowania();
      auto w = UruchomZeStrace(p.s, wst, "RdSalesCycle", {"WE.TXT"});
      if (w.Wynik.signal != SIGKILL) {
        ASSERT_EQ(w.Wynik.status, 0) << rodzaj.Wywolanie << " #" << n << "\n" << p.s.Report();
        break;
      }
      ++zabite;
      Wiersz r;
      r.Punkt = BezKatalogu(w.Wywolanie, p.s) + " #" + std::to_string(n);
      const Zawartosc sp = Porownanie(Dane(p.s.Read("S.TXT")), p.sprzedaz, {});
      const Zawartosc zw = Porownanie(Dane(p.s.Read("~O.TXT")), p.zwroty, {});
      r.Wyjscie = OpisWyjscia(sp, false) + " " + OpisWyjscia(zw, false);
      r.Pliki =
          Pliki(p.s, "~FILE_SALES_S.TXT", "~FLAG_SALES_S.TXT") + " " + Pliki(p.s, kTymczasowyZwrotow, kFlagaZwrotow);
      r.Zabrane = Strony(StronyZabrane(Zabrane(*p.u, "SCR"), p.sprzedaz)) + " " +
                  Strony(StronyZabrane(Zabrane(*p.u, "SRR"), p.zwroty), "r");
      EXPECT_FALSE(sp.Czesciowa || zw.Czesciowa) << r.Punkt;

      auto dalej = p.s.Run("RdSalesCycle", {"WE.TXT"});
      ASSERT_EQ(dalej.status, 0) << r.Punkt << "\n" << p.s.Report();
      // S holds every sale once, P packs it; O packs every return, and the
      // work file of the returns is gone.
      const Zawartosc s = Porownanie(Dane(p.s.Read("S.TXT")), p.sprzedaz, {});
      const Zawartosc pk = Porownanie(Dane(p.s.Read("P.TXT")), p.sprzedaz, {});
      const Zawartosc o = Porownanie(Dane(p.s.Read("O.TXT")), p.zwroty, {});
      r.Stracone = Strony(s.Stracone) + " " + Strony(o.Stracone, "r");
      r.Zdublowane = Strony(s.Zdublowane) + " " + Strony(o.Zdublowane, "r");
      EXPECT_TRUE(s.Zdublowane.empty() && o.Zdublowane.empty() && pk.Zdublowane.empty()) << r.Punkt;
      EXPECT_TRUE(s.Obce.empty() && o.Obce.empty() && pk.Obce.empty()) << r.Punkt;
      EXPECT_EQ(s.Stracone, pk.Stracone) << r.Punkt;
      EXPECT_FALSE(p.s.Exists("~O.TXT")) << r.Punkt;
      if (!s.Stracone.empty() || !o.Stracone.empty()) {
        ++wOknie;
        r.Uwagi = "WINDOW: page given away, no flag yet";
        EXPECT_TRUE(w.Wywolanie == "openat ~FLAG_SALES_S.TXT" || w.Wywolanie == std::string("openat ") + kFlagaZwrotow)
            << r.Punkt;
        EXPECT_EQ(s.Stracone.size() + o.Stracone.size(), 1u) << r.Punkt;
      }
      tabela.push_back(r);
    }
  }
  WypisanieTabeli(
      "RdSalesCycle killed at each step (TervoSTX; sales p1-p3 into S, returns r1-r2 into ~O.TXT; columns: sales, "
      "returns)",
      tabela);
  EXPECT_GT(zabite, 40);
  EXPECT_EQ(wOknie, 5) << "one window per page committed";
}

// ---- Faults of the file layer and the commit ------------------------------------------

// Line 10 of a report (the extended error), or "" when it has none.
std::string LiniaKroku(const Shop& s, const std::string& raport) {
  if (!s.Exists(raport)) return "";
  const auto l = s.Lines(raport);
  return l.size() > 10 ? l[10] : "";
}

// Holds an exclusive lock on a file of the shop, as a running run would.
struct ObcaBlokada {
  int Plik = -1;
  explicit ObcaBlokada(const std::string& sciezka) {
    Plik = ::open(sciezka.c_str(), O_RDONLY | O_CREAT, 0640);
    if (Plik >= 0 && ::flock(Plik, LOCK_EX) != 0) {
      ::close(Plik);
      Plik = -1;
    }
  }
  ~ObcaBlokada() {
    if (Plik >= 0) ::close(Plik);
  }
};

// The files of a directory that no Part names: lock files and the like.
std::vector<std::string> Nienazwane(const std::filesystem::path& katalog) {
  std::vector<std::string> w;
  for (const auto& e : std::filesystem::directory_iterator(katalog)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("~LOCK_", 0) == 0 || n.rfind("~FILE_", 0) == 0 || n.rfind("~FLAG_", 0) == 0) w.push_back(n);
  }
  return w;
}

// A run on a temporary file or an output that another run holds ends at
// once, touching nothing: the Sorter's temporary file too, and an output
// named from another report directory, by the file it is.
TEST(SprzedazUsterki, BlokadaKazdegoPlikuTymczasowegoIWyjscia) {
  {
    Shop s;
    s.WriteKonfigOnRun(false);
    s.Write("KONFIG.TXT", "$1\tCOM1:9600:MUX0:0\t3\tKasa\r\n");
    const std::string plik = "#1\r\n#\r\n#\r\n$7\t1\t1\r\n$7\t2\t2\r\n";
    s.Write("S.TXT", plik);
    {
      ObcaBlokada b((s.Dir() / "~LOCK_SORTER_S.TXT").string());
      EXPECT_EQ(s.Run("Sorter", {"S.TXT"}).status, 237);
      EXPECT_EQ(LiniaKroku(s, "RAPORT.TXT"), "$0016");  // step 22
      EXPECT_EQ(s.Read("S.TXT"), plik) << "nothing is marked";
    }
    std::filesystem::remove(s.Dir() / "~LOCK_SORTER_S.TXT");
    ASSERT_EQ(s.Run("Sorter", {"S.TXT"}).status, 0);
    EXPECT_EQ(Dane(s.Read("S.TXT")), (std::vector<std::string>{"7\t2\t2"}));
    EXPECT_TRUE(Nienazwane(s.Dir()).empty()) << "no lock file is left";
  }
  {
    // One output, two report directories: the second run is kept off it.
    PrzebiegRdSales p;
    std::filesystem::create_directories(p.s.Dir() / "c2");
    // No configuration in the run's directory: c2's is found beside its input.
    p.s.Write("c2/KONFIG.TXT", p.s.KonfigText());
    p.s.Write("c2/WE.TXT", p.s.Read("WE.TXT"));
    p.s.WriteKonfigOnRun(false);
    std::filesystem::remove(p.s.Dir() / "KONFIG.TXT");
    const std::size_t notatkiPrzed = p.u->Notes().size();
    {
      ObcaBlokada b((p.s.Dir() / "WY.TXT").string());
      auto r = p.s.Run("RdSales", {"c2/WE.TXT", "WY.TXT"});
      EXPECT_EQ(r.status, 237);
      EXPECT_EQ(LiniaKroku(p.s, "c2/RAPORT.TXT"), "$0016");
      EXPECT_EQ(p.s.Read("WY.TXT"), StaryPlik());
      EXPECT_EQ(p.u->Notes().size(), notatkiPrzed) << "no connection, no request";
    }
    ASSERT_EQ(p.s.Run("RdSales", {"c2/WE.TXT", "WY.TXT"}).status, 0) << p.s.Read("c2/RAPORT.TXT");
    EXPECT_TRUE(p.Teraz().Stracone.empty());
    EXPECT_TRUE(Nienazwane(p.s.Dir() / "c2").empty());
  }
  {
    // A lock file that cannot be had: no unlocked run.
    PrzebiegRdSales p;
    std::filesystem::create_directories(p.s.Dir() / "~LOCK_SALES_WY.TXT");
    EXPECT_EQ(p.s.Run("RdSales", {"WE.TXT", "WY.TXT"}).status, 237);
    EXPECT_EQ(LiniaKroku(p.s, "RAPORT.TXT"), "$0016");
    EXPECT_EQ(p.s.Read("WY.TXT"), StaryPlik());
  }
}

// Every sales-road run, and a holder killed with SIGKILL, leaves no lock
// file that blocks the next run, and a finished run none at all.
TEST(SprzedazUsterki, BezPozostawionychPlikowBlokady) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  PrzebiegCyklu p;
  ASSERT_EQ(p.s.Run("RdSalesCycle", {"WE.TXT"}).status, 0) << p.s.Report();
  EXPECT_TRUE(Nienazwane(p.s.Dir()).empty());
  // A holder killed in the middle leaves its lock file; the next run takes
  // the lock, and removes the file at its end.
  PrzebiegRdSales r;
  auto w = UruchomZeStrace(r.s, {"sendto", 7, "signal=KILL"}, "RdSales", {"WE.TXT", "WY.TXT"});
  ASSERT_EQ(w.Wynik.signal, SIGKILL);
  ASSERT_EQ(r.s.Run("RdSales", {"WE.TXT", "WY.TXT"}).status, 0) << r.s.Report();
  EXPECT_TRUE(Nienazwane(r.s.Dir()).empty());
  EXPECT_TRUE(r.Teraz().Stracone.empty() && r.Teraz().Zdublowane.empty());
}

// A failed read is an error of the tool, never the end of its input.
TEST(SprzedazUsterki, BladOdczytuNarzedziJestBledem) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  struct Przypadek {
    const char* Program;
    const char* Protokol;
    std::vector<std::string> Argumenty;
  };
  const Przypadek przypadki[] = {
      {"Compactor", "MUX0", {"S.TXT", "P.TXT"}},
      {"Compactor", "STX0", {"S.TXT", "P.TXT"}},
      {"Sorter", "MUX0", {"S.TXT"}},
  };
  std::string plik = "#1\r\n#\r\n#\r\n";
  for (int i = 0; i < 3000; ++i) plik += "$" + std::to_string(i % 500) + "\t1\t" + std::to_string(i) + "\r\n";
  for (const auto& c : przypadki) {
    for (int n = 1; n < 20; ++n) {
      Shop s;
      s.WriteKonfigOnRun(false);
      s.Write("KONFIG.TXT", std::string("$1\tCOM1:9600:") + c.Protokol + ":0\t3\tKasa\r\n");
      s.Write("S.TXT", plik);
      auto w = UruchomZeStrace(s, {"read", n, "error=EIO", SciezkiPlikow(s, {"S.TXT", "~FILE_COMPACTOR_S.TXT"})},
                               c.Program, c.Argumenty);
      if (!w.Trafione) break;
      EXPECT_NE(w.Wynik.status, 0) << c.Program << " " << c.Protokol << " read #" << n;
    }
  }
}

// A TervoESC page lands whole or not at all: a write that fails in the
// middle of a page cuts the output back, and the next run doubles nothing.
TEST(SprzedazUsterki, StronaTervoESCNieZostajeRozerwana) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  for (int n = 2; n <= 6; ++n) {
    Shop s;
    s.Attach("1", "COM1:9600:MUX0:0",
             {.fixtureText = RejestrESC(100, 1) + "[sales]\n7 1 0 10\n8 1 0 20\n9 1 0 30\n10 1 0 40\n11 1 0 50\n12 1 0 60\n"},
             1);
    s.WriteInput("WE.TXT", "1");
    s.Write("WY.TXT", StaryPlik());
    auto w = UruchomZeStrace(s, {"write", n, "error=ENOSPC", SciezkiPlikow(s, {"WY.TXT"})}, "RdSales",
                             {"WE.TXT", "WY.TXT"});
    ASSERT_TRUE(w.Trafione) << n;
    EXPECT_EQ(w.Wynik.status, 17) << n;
    const std::string po = s.Read("WY.TXT");
    EXPECT_EQ(po.size() >= 2 ? po.substr(po.size() - 2) : po, "\r\n") << "no torn line, write #" << n;
    ASSERT_EQ(s.Run("RdSales", {"WE.TXT", "WY.TXT"}).status, 0) << s.Report();
    for (const auto& [l, ile] : Krotnosci(Dane(s.Read("WY.TXT")))) EXPECT_EQ(ile, 1) << l << " write #" << n;
  }
}

// A pair whose output the host has since taken away is not completed onto
// the new file: step 21, the pair kept, the report saying so.
TEST(SprzedazUsterki, OdtworzenieTylkoNaTenSamPlik) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  PrzebiegRdSales p;
  auto w = UruchomZeStrace(p.s, {"unlink", 1, "signal=KILL", SciezkiPlikow(p.s, {kFlaga})}, "RdSales",
                           {"WE.TXT", "WY.TXT"});
  ASSERT_EQ(w.Wynik.signal, SIGKILL);
  ASSERT_TRUE(p.s.Exists(kTymczasowy) && p.s.Exists(kFlaga));
  std::filesystem::rename(p.s.Dir() / "WY.TXT", p.s.Dir() / "ZABRANE.TXT");  // the host takes the file
  p.s.Write("WY.TXT", "");
  auto r = p.s.Run("RdSales", {"WE.TXT", "WY.TXT"});
  EXPECT_EQ(r.status, 237);
  EXPECT_EQ(LiniaKroku(p.s, "RAPORT.TXT"), "$0015");  // step 21
  const auto raport = p.s.Lines("RAPORT.TXT");
  ASSERT_GT(raport.size(), 1u);
  EXPECT_NE(raport[1].find("zachowane"), std::string::npos) << raport[1];
  EXPECT_EQ(p.s.Read("WY.TXT"), "");
  EXPECT_TRUE(p.s.Exists(kTymczasowy) && p.s.Exists(kFlaga));
}

// Output names that hold a line end or a ":", and an output that is a
// symbolic link: every sale arrives once, the link stays a link.
TEST(SprzedazUsterki, NazwyWyjsciaIDowiazanie) {
  for (const std::string nazwa : {"W\nY.TXT", "k:a/WY.TXT", "LINK.TXT"}) {
    PrzebiegRdSales p;
    std::string cel = nazwa;
    if (nazwa == "LINK.TXT") {
      std::filesystem::create_directories(p.s.Dir() / "dane");
      p.s.Write("dane/REAL.TXT", StaryPlik());
      std::filesystem::create_symlink("dane/REAL.TXT", p.s.Dir() / "LINK.TXT");
      cel = "dane/REAL.TXT";
    } else {
      if (nazwa.find('/') != std::string::npos) std::filesystem::create_directories(p.s.Dir() / "k:a");
      p.s.Write(nazwa, StaryPlik());
    }
    auto r = p.s.Run("RdSales", {"WE.TXT", nazwa});
    ASSERT_EQ(r.status, 0) << nazwa << "\n" << p.s.Report();
    const Zawartosc z = Porownanie(Dane(p.s.Read(cel)), p.b, {kStare});
    EXPECT_TRUE(z.Stracone.empty() && z.Zdublowane.empty() && z.Obce.empty()) << nazwa;
    if (nazwa == "LINK.TXT") {
      EXPECT_TRUE(std::filesystem::is_symlink(p.s.Dir() / "LINK.TXT"));
    }
    EXPECT_TRUE(Nienazwane(p.s.Dir()).empty()) << nazwa;
  }
}

// Many registers from one host, as a back office runs them: 32 registers
// over TCP, each collected by its own cycle at the same time into files of
// the same names in 32 directories, each with its own configuration.
TEST(SprzedazUsterki, TrzydziesciDwieKasyNaraz) {
  constexpr int kKas = 32;
  Shop s;
  s.WriteKonfigOnRun(false);
  std::vector<Bufor> sprzedaz, zwroty;
  for (int k = 0; k < kKas; ++k) {
    sprzedaz.push_back({1000 + 10 * k, 7});
    zwroty.push_back({2000 + 10 * k, 4});
    PodlaczPrzezTCP(s, RejestrSTX("sales_page 3\n") + Rekordy("sales", 7, sprzedaz.back().Plu0) +
                           Rekordy("returns", 4, zwroty.back().Plu0));
  }
  std::vector<std::string> linie;
  {
    std::istringstream in(s.KonfigText());
    for (std::string l; std::getline(in, l);)
      if (!l.empty()) linie.push_back(l + "\n");
  }
  ASSERT_EQ(linie.size(), static_cast<std::size_t>(kKas));
  std::string skrypt;
  for (int k = 0; k < kKas; ++k) {
    const std::string d = "d" + std::to_string(k);
    std::filesystem::create_directories(s.Dir() / d);
    s.Write(d + "/KONFIG.TXT", linie[static_cast<std::size_t>(k)]);
    s.WriteInput(d + "/WE.TXT", "1", {Shop::Line({d + "/S.TXT", d + "/P.TXT", d + "/O.TXT"})});
    skrypt += "(\"$0\" " + d + "/WE.TXT; echo $? > st" + std::to_string(k) + ") & ";
  }
  skrypt += "wait";
  std::filesystem::remove(s.Dir() / "KONFIG.TXT");
  auto r = s.Run("/bin/sh", {"-c", skrypt, ProgramPath("RdSalesCycle").string()}, 120000);
  ASSERT_EQ(r.status, 0) << r.err;
  for (int k = 0; k < kKas; ++k) {
    const std::string d = "d" + std::to_string(k);
    EXPECT_EQ(s.Read("st" + std::to_string(k)), "0\n") << d << "\n" << s.Read(d + "/RAPORT.TXT");
    const Zawartosc sp = Porownanie(Dane(s.Read(d + "/S.TXT")), sprzedaz[static_cast<std::size_t>(k)], {});
    const Zawartosc o = Porownanie(Dane(s.Read(d + "/O.TXT")), zwroty[static_cast<std::size_t>(k)], {});
    EXPECT_TRUE(sp.Stracone.empty() && sp.Zdublowane.empty() && sp.Obce.empty()) << d;
    EXPECT_TRUE(o.Stracone.empty() && o.Zdublowane.empty() && o.Obce.empty()) << d;
    EXPECT_EQ(Dane(s.Read(d + "/P.TXT")).size(), 7u) << d;
    EXPECT_TRUE(Nienazwane(s.Dir() / d).empty()) << d;
    EXPECT_FALSE(s.Exists(d + "/~O.TXT")) << d;
  }
  EXPECT_TRUE(Nienazwane(s.Dir()).empty());
}

// The cycle's tidy follows the protocol its sales step spoke, even when
// PROT.TXT could not record it: the TervoSTX rules sum a PLU's lines.
TEST(SprzedazUsterki, PorzadekCykluWProtokoleKrokuSprzedazy) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  Shop s;
  s.Attach("1", "COM1:9600:MUX0:0",
           {.fixtureText = RejestrSTX("sales_page 3\n") + "[sales]\n101 1 0 10100\n101 2 0 20200\n102 1 0 10200\n"}, 1);
  s.WriteInput("WE.TXT", "1", {Shop::Line({"S.TXT", "P.TXT", "O.TXT"})});
  // Every step's detection fails to record the protocol.
  auto w = UruchomZeStrace(s, {"write", 0, "error=EIO", SciezkiPlikow(s, {"PROT.TXT"})}, "RdSalesCycle", {"WE.TXT"});
  ASSERT_TRUE(w.Trafione) << "the protocol cache was to be written";
  ASSERT_EQ(w.Wynik.status, 0) << s.Report();
  const auto p = Dane(s.Read("P.TXT"));
  ASSERT_EQ(p.size(), 2u) << s.Read("P.TXT");
  EXPECT_EQ(p[0].substr(0, 6), "101\t3\t") << p[0];
}

// A step's argument list composed with the server configuration's name
// that would pass 4,095 characters is an error of its name, never cut.
TEST(SprzedazUsterki, ZbytDlugaListaKrokuNieJestObcinana) {
  PrzebiegCyklu p;
  p.s.WriteServerConfig("SERWER.CFG", {});
  auto dluga = [](const std::string& nazwa) {
    std::string t;
    while (t.size() < 2030) t += "./";
    return t + nazwa;
  };
  std::string konfiguracja;
  while (konfiguracja.size() < 60) konfiguracja += "./";
  konfiguracja += "SERWER.CFG";
  p.s.WriteInput("WE.TXT", "1", {Shop::Line({dluga("S.TXT"), dluga("P.TXT"), "O.TXT"})});
  auto r = p.s.Run("RdSalesCycle", {"WE.TXT;" + konfiguracja});
  EXPECT_EQ(r.status, 8) << p.s.Report();
  EXPECT_FALSE(p.s.Exists("S.TXT") || p.s.Exists("P.TXT"));
  EXPECT_EQ(Zabrane(*p.u, "SCR"), 0) << "no sales were read";
}

// The kill table with the transmission log on: the flag still comes first
// after the answer that gives a page away.
TEST(SprzedazPrzerwana, ZLogiemTransmisjiOknoTylkoPrzyFladze) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  int wOknie = 0;
  for (const char* wywolanie : {"openat", "write", "fsync"}) {
    for (int n = 1; n < 400; ++n) {
      PrzebiegRdSales p;
      p.s.Write("TRANS.TXT", "");
      Wstrzykniecie wst{wywolanie, n, "signal=KILL", SciezkiPlikow(p.s, {"WY.TXT", kTymczasowy, kFlaga, "TRANS.TXT"})};
      auto w = UruchomZeStrace(p.s, wst, "RdSales", {"WE.TXT", "WY.TXT"});
      if (w.Wynik.signal != SIGKILL) break;
      ASSERT_EQ(p.s.Run("RdSales", {"WE.TXT", "WY.TXT"}).status, 0) << w.Wywolanie << "\n" << p.s.Report();
      const Zawartosc koniec = p.Teraz();
      EXPECT_TRUE(koniec.Zdublowane.empty() && koniec.Obce.empty() && !koniec.Czesciowa) << w.Wywolanie;
      if (!koniec.Stracone.empty()) {
        ++wOknie;
        EXPECT_EQ(w.Wywolanie, std::string("openat ") + kFlaga) << "#" << n;
      }
    }
  }
  EXPECT_EQ(wOknie, 3);
}

}  // namespace

namespace {

// An error after the cycle's last step (the returns work file that cannot
// be removed) reaches the report and the transmission log, as it reaches
// the exit status.
TEST(RdSalesCycleSTX, BladPoOstatnimKrokuWRaporcieIWLogu) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  PrzebiegCyklu p;
  p.s.Write("TRANS.TXT", "");
  auto w =
      UruchomZeStrace(p.s, {"unlink", 1, "error=EPERM", SciezkiPlikow(p.s, {"~O.TXT"})}, "RdSalesCycle", {"WE.TXT"});
  ASSERT_TRUE(w.Trafione);
  EXPECT_EQ(w.Wynik.status, 237);
  const auto raport = p.s.Lines("RAPORT.TXT");
  ASSERT_GT(raport.size(), 10u);
  EXPECT_EQ(raport[1].substr(0, 5), "#237\t");
  EXPECT_EQ(raport[10], "$000D");  // step 13: the temporary file cannot be removed
  const std::string log = p.s.Read("TRANS.TXT");
  const std::size_t blad = log.rfind(": 237 ");
  ASSERT_NE(blad, std::string::npos) << log;
  EXPECT_NE(log.find("STOP", blad), std::string::npos);
  EXPECT_TRUE(p.s.Exists("~O.TXT"));
  EXPECT_FALSE(Dane(p.s.Read("O.TXT")).empty()) << "the returns were packed before";
}

}  // namespace

namespace {

// ---- Directory syncs of the commit ------------------------------------------------------

// The directory changes of the page commit are synced before the next step:
// RdSales onto an output that stands and onto one it makes, an old-form
// pair put in place by a rename, and the cycle (sales, and returns through
// their work file).
TEST(ZapisTrwaly, KatalogZsynchronizowanyPoKazdejZmianieNazw) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  struct Przypadek {
    const char* Nazwa;
    bool Cykl;
    bool BezWyjscia;
    bool StaraPara;
  };
  const Przypadek przypadki[] = {
      {"RdSales, the output stands", false, false, false},
      {"RdSales, a new output", false, true, false},
      {"RdSales, an old-form pair put in place", false, false, true},
      {"RdSalesCycle, new files", true, true, false},
  };
  for (const auto& c : przypadki) {
    SCOPED_TRACE(c.Nazwa);
    std::unique_ptr<PrzebiegRdSales> sprzedaz;
    std::unique_ptr<PrzebiegCyklu> cykl;
    Shop* s;
    if (c.Cykl) {
      cykl = std::make_unique<PrzebiegCyklu>();
      s = &cykl->s;
    } else {
      sprzedaz = std::make_unique<PrzebiegRdSales>("", c.StaraPara ? "[sales_state]\nstx_taken 3\n" : "");
      s = &sprzedaz->s;
      if (c.BezWyjscia) std::filesystem::remove(s->Dir() / "WY.TXT");
      if (c.StaraPara) {
        const Bufor& b = sprzedaz->b;
        s->Write(kTymczasowy, StaryPlik() + "$" + b.Linia(0) + "\r\n$" + b.Linia(1) + "\r\n$" + b.Linia(2) + "\r\n");
        s->Write(kFlaga, (s->Dir() / "WY.TXT").string());
      }
    }
    const std::set<std::string> trwale =
        c.Cykl ? std::set<std::string>{"S.TXT", "~O.TXT", "~FLAG_SALES_S.TXT", kFlagaZwrotow}
               : std::set<std::string>{"WY.TXT", kFlaga};
    std::set<std::string> pliki = trwale;
    pliki.insert(c.Cykl ? "~FILE_SALES_S.TXT" : kTymczasowy);
    if (c.Cykl) pliki.insert(kTymczasowyZwrotow);
    std::set<std::string> istniejace;
    for (const auto& n : pliki)
      if (s->Exists(n)) istniejace.insert(n);
    auto w = UruchomZeStrace(*s, {"fsync", 65535, "error=EIO", {}, kWywolaniaPlikow}, c.Cykl ? "RdSalesCycle" : "RdSales",
                             c.Cykl ? std::vector<std::string>{"WE.TXT"} : std::vector<std::string>{"WE.TXT", "WY.TXT"});
    ASSERT_EQ(w.Wynik.status, 0) << s->Report();
    const auto z = SprawdzenieSynchronizacjiKatalogow(w.Log, s->Dir().string(), pliki, trwale, istniejace);
    for (const auto& b : z.Bledy) ADD_FAILURE() << b;
    // Every page's flag made and removed; the new outputs made; the pair's rename.
    const int stron = c.Cykl ? cykl->sprzedaz.Stron() + cykl->zwroty.Stron() : sprzedaz->b.Stron() - c.StaraPara;
    const int nowych = c.Cykl ? 2 : c.BezWyjscia;  // S.TXT and the returns' work file ~O.TXT
    EXPECT_EQ(z.Utworzen, stron + nowych);
    EXPECT_EQ(z.Usuniec, stron + c.StaraPara);
    if (c.StaraPara) {
      EXPECT_EQ(z.Zamian, 1);
    }
    if (!c.Cykl) {
      const Zawartosc k = sprzedaz->Teraz();
      EXPECT_TRUE(k.Stracone.empty() && k.Zdublowane.empty() && k.Obce.empty());
    }
  }
}

// An I/O error on a directory sync of the commit: error 17 or 237, and the
// next run loses nothing and doubles nothing.
TEST(ZapisTrwaly, BladSynchronizacjiKataloguNiczegoNieGubi) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  int trafionych = 0;
  for (bool staraPara : {false, true}) {
    for (int n = 1; n < 40; ++n) {
      PrzebiegRdSales p("", staraPara ? "[sales_state]\nstx_taken 3\n" : "");
      if (staraPara) {
        p.s.Write(kTymczasowy,
                  StaryPlik() + "$" + p.b.Linia(0) + "\r\n$" + p.b.Linia(1) + "\r\n$" + p.b.Linia(2) + "\r\n");
        p.s.Write(kFlaga, (p.s.Dir() / "WY.TXT").string());
      } else {
        std::filesystem::remove(p.s.Dir() / "WY.TXT");
      }
      const std::string punkt = std::string(staraPara ? "old pair, " : "new output, ") + "directory sync #" + std::to_string(n);
      auto w = UruchomZeStrace(p.s, {"fsync", n, "error=EIO", {p.s.Dir().string()}}, "RdSales", {"WE.TXT", "WY.TXT"});
      if (!w.Trafione) break;
      ++trafionych;
      EXPECT_TRUE(w.Wynik.status == 17 || w.Wynik.status == 237) << punkt << ": exit " << w.Wynik.status;
      ASSERT_EQ(p.s.Run("RdSales", {"WE.TXT", "WY.TXT"}).status, 0) << punkt << "\n" << p.s.Report();
      const Zawartosc k = p.Teraz();
      EXPECT_TRUE(k.Stracone.empty() && k.Zdublowane.empty() && k.Obce.empty() && !k.Czesciowa) << punkt;
      EXPECT_TRUE(Nienazwane(p.s.Dir()).empty()) << punkt;
    }
  }
  EXPECT_GE(trafionych, 8) << "the output's creation, and each page's flag made and removed";
}

// ---- Faults of the pair between runs -----------------------------------------------------

// The run killed with its first page flagged (the flag synced, nothing of
// the page in the output yet).
void ZabiciePoFladze(PrzebiegRdSales& p, const std::string& wyjscie = "WY.TXT",
                     const std::string& flaga = kFlaga, const char* wywolanie = "fsync",
                     const std::string& wejscie = "WE.TXT") {
  auto w = UruchomZeStrace(p.s, {wywolanie, 1, "signal=KILL", SciezkiPlikow(p.s, {flaga})}, "RdSales",
                           {wejscie, wyjscie});
  ASSERT_EQ(w.Wynik.signal, SIGKILL);
  ASSERT_GT(Zabrane(*p.u, "SCR"), 0) << "the register has given the first page away";
}

// Two report directories (a/ for the register of `p`, b/ for a second
// register) collecting into the same output WY.TXT.
void DwaKatalogiRaportu(PrzebiegRdSales& p, const Bufor& b) {
  std::string rejestr = RejestrSTX("sales_page 3\n");
  rejestr.replace(rejestr.find("number 01"), 9, "number 02");
  p.s.Attach("2", "COM1:9600:STX6:1", {.fixtureText = rejestr + Rekordy("sales", b.Rekordow, b.Plu0)}, 2, "Kasa",
             "127.0.0.1:1:127.0.0.1:{port}:ABCDEFGH:2:1");
  for (const char* k : {"a", "b"}) {
    std::filesystem::create_directories(p.s.Dir() / k);
    p.s.Write(std::string(k) + "/KONFIG.TXT", p.s.KonfigText());
  }
  p.s.WriteInput("a/WE.TXT", "1");
  p.s.WriteInput("b/WE.TXT", "2");
  p.s.WriteKonfigOnRun(false);
  std::filesystem::remove(p.s.Dir() / "KONFIG.TXT");
}

// What lies between a crashed run and its recovery: another report
// directory's run on the same output, a flag of NUL bytes, a link moved to
// another file, an output taken away.  Each row: every record once (in the
// output, or in the pair kept for an operator), no file left over.
TEST(SprzedazUsterki, MiedzyZabiciemAOdtworzeniem) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  struct Rzad {
    std::string Co, Wynik;
  };
  std::vector<Rzad> tabela;
  const Bufor b2{501, 2};
  const std::string tymczasowyA = std::string("a/") + kTymczasowy, flagaA = std::string("a/") + kFlaga;
  {
    // Another register's run appends to the output before the recovery
    // (less than the page): the recovery cuts nothing away; the page waits
    // for an operator.
    PrzebiegRdSales p("", "", 20, 40);
    DwaKatalogiRaportu(p, b2);
    ZabiciePoFladze(p, "WY.TXT", flagaA, "fsync", "a/WE.TXT");
    const std::string strona = p.s.Read(tymczasowyA);
    ASSERT_EQ(p.s.Run("RdSales", {"b/WE.TXT", "WY.TXT"}).status, 0) << p.s.Read("b/RAPORT.TXT");
    const std::string poB = p.s.Read("WY.TXT");
    auto r = p.s.Run("RdSales", {"a/WE.TXT", "WY.TXT"});
    tabela.push_back({"another directory's run between", "exit " + std::to_string(r.status)});
    EXPECT_EQ(r.status, 237);
    EXPECT_EQ(LiniaKroku(p.s, "a/RAPORT.TXT"), "$0015");  // step 21
    EXPECT_EQ(p.s.Read("WY.TXT"), poB) << "nothing cut";
    EXPECT_EQ(p.s.Read(tymczasowyA), strona);
    EXPECT_TRUE(p.s.Exists(flagaA));
    const Zawartosc z2 = Porownanie(Dane(poB), b2, {kStare});
    EXPECT_TRUE(z2.Stracone.empty() && z2.Zdublowane.empty() && z2.Obce.empty()) << poB;
    std::string cala;
    for (int i = 0; i < 20; ++i) cala += "$" + p.b.Linia(i) + "\r\n";
    EXPECT_EQ(strona, cala) << "the page is kept whole";
    ASSERT_LT(poB.size(), p.b.Linia(0).size() * 20 + StaryPlik().size() + 200) << "another run appended less than a page";
    EXPECT_TRUE(Dane(poB).size() == 3) << "A's page is not in the output";
    EXPECT_EQ(Nienazwane(p.s.Dir() / "a").size(), 2u);
    EXPECT_TRUE(Nienazwane(p.s.Dir() / "b").empty());
  }
  {
    // The page went in before the kill, then the other run appended: the
    // page is in; the pair goes and the reading goes on.
    PrzebiegRdSales p;
    DwaKatalogiRaportu(p, b2);
    ZabiciePoFladze(p, "WY.TXT", flagaA, "unlink", "a/WE.TXT");
    ASSERT_EQ(p.s.Run("RdSales", {"b/WE.TXT", "WY.TXT"}).status, 0) << p.s.Read("b/RAPORT.TXT");
    auto r = p.s.Run("RdSales", {"a/WE.TXT", "WY.TXT"});
    tabela.push_back({"page in, another directory's run between", "exit " + std::to_string(r.status)});
    EXPECT_EQ(r.status, 0) << p.s.Read("a/RAPORT.TXT");
    const std::string wy = p.s.Read("WY.TXT");
    const Zawartosc z = Porownanie(Dane(wy), p.b, {kStare, LiniaRekorduSTX(501), LiniaRekorduSTX(502)});
    EXPECT_TRUE(z.Stracone.empty() && z.Zdublowane.empty() && z.Obce.empty()) << wy;
    EXPECT_EQ(Krotnosci(Dane(wy))[LiniaRekorduSTX(501)], 1);
    EXPECT_TRUE(Nienazwane(p.s.Dir() / "a").empty() && Nienazwane(p.s.Dir() / "b").empty());
  }
  {
    // A flag whose bytes never reached the disk: NUL bytes of its length.
    PrzebiegRdSales p;
    ZabiciePoFladze(p);
    p.s.Write(kFlaga, std::string(p.s.Read(kFlaga).size(), '\0'));
    auto r = p.s.Run("RdSales", {"WE.TXT", "WY.TXT"});
    tabela.push_back({"a flag of NUL bytes", "exit " + std::to_string(r.status)});
    EXPECT_EQ(r.status, 0) << p.s.Report();
    const Zawartosc z = p.Teraz();
    EXPECT_TRUE(z.Stracone.empty() && z.Zdublowane.empty() && z.Obce.empty());
    EXPECT_TRUE(Nienazwane(p.s.Dir()).empty());
  }
  for (bool zmieniony : {false, true}) {
    // The output is a link that the host moves on to the next day's file.
    PrzebiegRdSales p;
    std::filesystem::create_directories(p.s.Dir() / "dane");
    p.s.Write("dane/day1.txt", StaryPlik());
    p.s.Write("dane/day2.txt", StaryPlik());
    std::filesystem::create_symlink("dane/day1.txt", p.s.Dir() / "S.TXT");
    ZabiciePoFladze(p, "S.TXT", "~FLAG_SALES_S.TXT");
    std::filesystem::remove(p.s.Dir() / "S.TXT");
    std::filesystem::create_symlink("dane/day2.txt", p.s.Dir() / "S.TXT");
    if (zmieniony) p.s.Write("dane/day1.txt", StaryPlik() + "$9\t9\t9\r\n");
    const std::string dzien1 = p.s.Read("dane/day1.txt");
    auto r = p.s.Run("RdSales", {"WE.TXT", "S.TXT"});
    tabela.push_back({zmieniony ? "link moved on, its old file changed" : "link moved on",
                      "exit " + std::to_string(r.status)});
    if (zmieniony) {
      EXPECT_EQ(r.status, 237);
      EXPECT_EQ(LiniaKroku(p.s, "RAPORT.TXT"), "$0015");
      const auto raport = p.s.Lines("RAPORT.TXT");
      EXPECT_NE(raport[1].find("dane/day1.txt"), std::string::npos) << raport[1];
      EXPECT_EQ(p.s.Read("dane/day1.txt"), dzien1);
      EXPECT_EQ(p.s.Read("dane/day2.txt"), StaryPlik());
      EXPECT_EQ(Porownanie(Dane(p.s.Read("~FILE_SALES_S.TXT")), p.b, {}).Cale, (std::set<int>{1}));
      continue;
    }
    EXPECT_EQ(r.status, 0) << p.s.Report();
    const std::string oba = p.s.Read("dane/day1.txt") + p.s.Read("dane/day2.txt");
    const Zawartosc z = Porownanie(Dane(oba), p.b, {});
    EXPECT_TRUE(z.Stracone.empty() && z.Zdublowane.empty()) << oba;
    EXPECT_EQ(Porownanie(Dane(p.s.Read("dane/day1.txt")), p.b, {kStare}).Cale, (std::set<int>{1}));
    EXPECT_TRUE(std::filesystem::is_symlink(p.s.Dir() / "S.TXT"));
    EXPECT_TRUE(Nienazwane(p.s.Dir()).empty());
  }
  {
    // The host has taken the output away: the refused run makes none.
    PrzebiegRdSales p;
    ZabiciePoFladze(p);
    std::filesystem::rename(p.s.Dir() / "WY.TXT", p.s.Dir() / "ZABRANE.TXT");
    auto r = p.s.Run("RdSales", {"WE.TXT", "WY.TXT"});
    tabela.push_back({"output taken away", "exit " + std::to_string(r.status)});
    EXPECT_EQ(r.status, 237);
    EXPECT_EQ(LiniaKroku(p.s, "RAPORT.TXT"), "$0015");
    EXPECT_FALSE(p.s.Exists("WY.TXT")) << "no output is left behind";
    EXPECT_EQ(Nienazwane(p.s.Dir()).size(), 2u);
    EXPECT_TRUE(p.s.Exists(kFlaga) && p.s.Exists(kTymczasowy));
  }
  std::printf("\nBetween a run killed with its page flagged and the next run\n");
  for (const auto& w : tabela) std::printf("  %-45s %s\n", w.Co.c_str(), w.Wynik.c_str());
  std::fflush(stdout);
}

// A disk full for the page's append (the output on a small file system of
// its own, the report directory on another), and for the flag as well: the
// output is whole again at once (no torn line for a tidy or the host to
// read), the page the register has given away stays in a pair the next
// run completes, and the report says so.
TEST(SprzedazUsterki, PelnyDyskDlaStronyIFlagi) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  // The length of the run's header lines, from a run on an empty buffer.
  std::size_t naglowek = 0;
  {
    Shop m;
    PodlaczPrzezTCP(m, RejestrSTX("sales_page 3\n") + "[sales]\n");
    m.WriteInput("WE.TXT", "1");
    std::filesystem::create_directories(m.Dir() / "maly");
    m.Write("maly/WY.TXT", StaryPlik());
    ASSERT_EQ(m.Run("RdSales", {"WE.TXT", "maly/WY.TXT"}).status, 0) << m.Report();
    naglowek = m.Read("maly/WY.TXT").size() - StaryPlik().size();
  }
  for (int wiersz = 0; wiersz < 3; ++wiersz) checks::ZWlasnymiMontowaniami([&] {
    // 0: no room for the page; 1: none for its flag either (an empty flag
    // is made as a second name of the lock file); 2: not even that.
    const bool flagaTez = wiersz > 0, bezNazwy = wiersz == 2;
    SCOPED_TRACE(bezNazwy ? "no flag at all" : flagaTez ? "no room for the flag either" : "no room for the page");
    Shop s;
    checks::MalyDysk dysk(s, "4k");
    ASSERT_TRUE(dysk.Gotowy()) << "tmpfs cannot be mounted here";
    const Bufor b{101, 9};
    auto& u = PodlaczPrzezTCP(s, RejestrSTX("sales_page 3\n") + Rekordy("sales", b.Rekordow, b.Plu0));
    s.WriteInput("WE.TXT", "1");
    // Room for the header lines, not for a page after them.
    std::string wy = StaryPlik();
    const std::size_t cel = 4096 - naglowek - 3 * LiniaRekorduSTX(101).size() / 2;
    while (wy.size() + 20 <= cel) wy += ";wypelnienie\r\n";
    wy += std::string(cel - wy.size() - 2, ';') + "\r\n";
    s.Write("maly/WY.TXT", wy);
    const std::string flaga = "~FLAG_SALES_WY.TXT";
    RunResult r;
    if (flagaTez) {
      Wstrzykniecie wst{"openat", 1, "error=ENOSPC", SciezkiPlikow(s, {flaga})};
      if (bezNazwy) wst.Dalsze = {"link:error=EPERM"};
      auto w = UruchomZeStrace(s, wst, "RdSales", {"WE.TXT", "maly/WY.TXT"});
      ASSERT_TRUE(w.Trafione);
      r = w.Wynik;
    } else {
      r = s.Run("RdSales", {"WE.TXT", "maly/WY.TXT"});
    }
    EXPECT_EQ(r.status, 237);
    // Step 14: the flag; step 12: the page's append.
    EXPECT_EQ(LiniaKroku(s, "RAPORT.TXT"), flagaTez ? "$000E" : "$000C");
    if (flagaTez) {
      const auto raport = s.Lines("RAPORT.TXT");
      EXPECT_NE(raport[1].find(bezNazwy ? "zachowanym dla operatora" : "zachowana"), std::string::npos) << raport[1];
    }
    EXPECT_EQ(Zabrane(u, "SCR"), kNaStrone);
    // Whole at once: back at the length before the page.
    const std::string po = s.Read("maly/WY.TXT");
    EXPECT_EQ(po.size(), wy.size() + naglowek);
    EXPECT_EQ(po.substr(po.size() - 2), "\r\n");
    EXPECT_TRUE(Dane(po).size() == 1) << "no line of the page in the output yet";
    ASSERT_TRUE(s.Exists("~FILE_SALES_WY.TXT"));
    ASSERT_EQ(s.Exists(flaga), !bezNazwy);
    ASSERT_EQ(::mount(nullptr, (s.Dir() / "maly").c_str(), nullptr, MS_REMOUNT, "size=1m"), 0);
    if (bezNazwy) {
      // Never discarded: every run refuses, naming the file, until an operator acts.
      const std::string strona = s.Read("~FILE_SALES_WY.TXT");
      for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(s.Run("RdSales", {"WE.TXT", "maly/WY.TXT"}).status, 237);
        EXPECT_EQ(LiniaKroku(s, "RAPORT.TXT"), "$0015");
        EXPECT_NE(s.Lines("RAPORT.TXT")[1].find("~FILE_SALES_WY.TXT"), std::string::npos) << s.Lines("RAPORT.TXT")[1];
      }
      EXPECT_EQ(s.Read("~FILE_SALES_WY.TXT"), strona);
      EXPECT_EQ(Porownanie(Dane(strona), b, {}).Cale, (std::set<int>{1}));
      EXPECT_EQ(s.Read("maly/WY.TXT"), po);
      u.Stop();
      return;
    }
    ASSERT_EQ(s.Run("RdSales", {"WE.TXT", "maly/WY.TXT"}).status, 0) << s.Report();
    const std::string koniec = s.Read("maly/WY.TXT");
    const Zawartosc z = Porownanie(Dane(koniec), b, {kStare});
    EXPECT_TRUE(z.Stracone.empty() && z.Zdublowane.empty() && z.Obce.empty() && !z.Czesciowa) << koniec;
    for (const auto& l : s.Lines("maly/WY.TXT")) EXPECT_TRUE(!l.empty() && (l[0] == '#' || l[0] == '$' || l[0] == ';')) << l;
    EXPECT_TRUE(Nienazwane(s.Dir()).empty());
    u.Stop();
  });
}

// An output whose file system comes back under another device number
// after the crash (NFS, USB, loop and device-mapper disks may): the page is
// completed onto the same file.  Everywhere the next run sees every file on
// another device number (the line seam's TERVO_DEV_SHIFT); where loop
// devices can be attached, also a real ext4 disk attached again through
// another loop device.
void SprawdzenieOdtworzeniaNaTymSamymPliku(PrzebiegRdSales& p, const std::string& wyjscie) {
  auto r = p.s.Run("RdSales", {"WE.TXT", wyjscie});
  EXPECT_EQ(r.status, 0) << p.s.Report();
  const Zawartosc z = Porownanie(Dane(p.s.Read(wyjscie)), p.b, {kStare});
  EXPECT_TRUE(z.Stracone.empty() && z.Zdublowane.empty() && z.Obce.empty());
  EXPECT_TRUE(Nienazwane(p.s.Dir()).empty());
}

TEST(SprzedazUsterki, PonownyMontazZInnymNumeremUrzadzenia) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  {
    SCOPED_TRACE("the device number seen anew");
    PrzebiegRdSales p;
    ZabiciePoFladze(p, "WY.TXT");
    p.s.AddEnv("TERVO_DEV_SHIFT=0x10000");
    SprawdzenieOdtworzeniaNaTymSamymPliku(p, "WY.TXT");
  }
  if (::geteuid() != 0 || ::access("/dev/loop-control", R_OK | W_OK) != 0) return;
  SCOPED_TRACE("a loop disk attached again");
  TempDir obraz("tervo-loop");
  const std::string plik = (obraz.Path() / "disk.img").string();
  auto sh = [](const std::string& polecenie) {
    std::string wynik;
    FILE* f = ::popen((polecenie + " 2>/dev/null").c_str(), "r");
    if (f == nullptr) return wynik;
    char bufor[256];
    while (std::fgets(bufor, sizeof bufor, f)) wynik += bufor;
    if (::pclose(f) != 0) return std::string();
    while (!wynik.empty() && wynik.back() == '\n') wynik.pop_back();
    return wynik.empty() ? std::string("ok") : wynik;
  };
  if (sh("truncate -s 8M " + plik + " && mkfs.ext4 -q -F " + plik).empty()) return;  // no mkfs.ext4 here
  const std::string a = sh("losetup -f --show " + plik);
  const std::string b = a.empty() ? "" : sh("losetup -f --show " + plik);
  if (a.empty() || b.empty() || a == "ok" || b == "ok") {  // the machine refuses loop devices
    if (!a.empty()) sh("losetup -d " + a);
    return;
  }
  std::fflush(stdout);
  const pid_t dziecko = ::fork();
  if (dziecko == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) std::_Exit(3);
    [&] {
      PrzebiegRdSales p;
      const auto mnt = p.s.Dir() / "mnt";
      std::filesystem::create_directories(mnt);
      ASSERT_EQ(::mount(a.c_str(), mnt.c_str(), "ext4", 0, nullptr), 0) << a;
      p.s.Write("mnt/WY.TXT", StaryPlik());
      ZabiciePoFladze(p, "mnt/WY.TXT");
      struct stat przed {}, po {};
      ASSERT_EQ(::stat((mnt / "WY.TXT").c_str(), &przed), 0);
      ASSERT_EQ(::umount(mnt.c_str()), 0);
      ASSERT_EQ(::mount(b.c_str(), mnt.c_str(), "ext4", 0, nullptr), 0) << b;
      ASSERT_EQ(::stat((mnt / "WY.TXT").c_str(), &po), 0);
      ASSERT_NE(przed.st_dev, po.st_dev) << "the device number is new";
      ASSERT_EQ(przed.st_ino, po.st_ino);
      SprawdzenieOdtworzeniaNaTymSamymPliku(p, "mnt/WY.TXT");
      p.u->Stop();
      ::umount2(mnt.c_str(), MNT_DETACH);
    }();
    std::fflush(stdout);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int st = 0;
  ::waitpid(dziecko, &st, 0);
  sh("losetup -d " + a);
  sh("losetup -d " + b);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the body in its own mount namespace failed (status " << st << ")";
}

// A report directory the collecting user cannot write (its report, protocol
// and type files can): no lock file can be made there.  A TervoESC run,
// which needs no temporary file, collects under the output's own lock; a
// TervoSTX run is refused with the cause named, before any page is given
// away.  The run holds no capabilities (root, or the root of the runs' own
// user namespace, would write the directory all the same), on both roads
// of the runs: plain and in a user namespace.
TEST(SprzedazUsterki, KatalogRaportuBezPrawaZapisu) {
  constexpr const char* kSetpriv = "/usr/bin/setpriv";
  if (::access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "setpriv (util-linux) is needed to run without capabilities";
  namespace fs = std::filesystem;
  for (bool przestrzen : {false, true}) {
    for (bool stx : {false, true}) {
      SCOPED_TRACE(std::string(stx ? "TervoSTX" : "TervoESC") + (przestrzen ? ", in a user namespace" : ""));
      Shop s;
      s.UseUserNamespace(przestrzen);
      auto& u = PodlaczPrzezTCP(s, stx ? RejestrSTX("sales_page 3\n") + Rekordy("sales", 4, 101)
                                       : RejestrESC(116, 2, "[sales]\n7 1 0 10\n8 1 0 20\n"));
      fs::create_directories(s.Dir() / "rep");
      fs::create_directories(s.Dir() / "out");
      s.WriteInput("rep/WE.TXT", "1");
      s.Write("rep/KONFIG.TXT", s.KonfigText());
      s.WriteKonfigOnRun(false);
      fs::remove(s.Dir() / "KONFIG.TXT");
      for (const char* n : {"rep/RAPORT.TXT", "rep/PROT.TXT", "rep/ECRTBUF.TXT"}) s.Write(n, "");
      fs::permissions(s.Dir() / "rep", fs::perms::owner_read | fs::perms::owner_exec);
      auto r = s.Run(kSetpriv, {"--inh-caps=-all", "--bounding-set=-all", "--", ProgramPath("RdSales").string(),
                                "rep/WE.TXT", "out/WY.TXT"});
      fs::permissions(s.Dir() / "rep", fs::perms::owner_all);
      const auto raport = s.Lines("rep/RAPORT.TXT");
      ASSERT_GT(raport.size(), 1u) << "exit " << r.status << " " << r.err;
      if (!stx) {
        EXPECT_EQ(r.status, 0) << raport[1];
        EXPECT_EQ(Dane(s.Read("out/WY.TXT")).size(), 2u);
      } else {
        EXPECT_EQ(r.status, 237);
        EXPECT_EQ(LiniaKroku(s, "rep/RAPORT.TXT"), "$0016");  // step 22
        EXPECT_NE(raport[1].find("~LOCK_SALES_WY.TXT"), std::string::npos) << raport[1];
        EXPECT_EQ(Zabrane(u, "SCR"), 0) << "no page given away";
        EXPECT_TRUE(Dane(s.Read("out/WY.TXT")).empty());
      }
      EXPECT_TRUE(Nienazwane(s.Dir() / "rep").empty());
      EXPECT_TRUE(Nienazwane(s.Dir() / "out").empty());
    }
  }
}

// TervoESC returns on a disk that fills in the middle of a page: error 17,
// and the file ends with whole pages only.
TEST(SprzedazUsterki, ZwrotyTervoESCNieZostajaRozerwane) {
  checks::ZWlasnymiMontowaniami([&] {
    Shop s;
    checks::MalyDysk dysk(s, "8k");
    ASSERT_TRUE(dysk.Gotowy()) << "tmpfs cannot be mounted here";
    s.Write("maly/WYPELNIENIE", std::string(4096, 'x'));
    auto& u = PodlaczPrzezTCP(s, RejestrESC(116, 2) + Rekordy("returns", 300, 1000));
    s.WriteInput("WE.TXT", "1");
    auto r = s.Run("RdDepositReturns", {"WE.TXT", "maly/O.TXT"});
    EXPECT_EQ(r.status, 17) << s.Report();
    const std::string o = s.Read("maly/O.TXT");
    ASSERT_GT(o.size(), 2u);
    EXPECT_EQ(o.substr(o.size() - 2), "\r\n") << "no torn line";
    EXPECT_EQ(Dane(o).size() % 16, 0u) << "whole pages only";
    u.Stop();
  });
}

// A Sorter mark that cannot be written is a write error, not a format error.
TEST(SprzedazUsterki, NieudanyZnacznikSorteraToBladZapisu) {
  if (const auto brak = StraceMissing(); !brak.empty()) GTEST_SKIP() << brak;
  struct Przypadek {
    const char* Protokol;
    const char* Plik;
  };
  const Przypadek przypadki[] = {
      {"MUX0", "#1\r\n#\r\n#\r\n$7\t1\t1\r\n$7\t2\t2\r\n"},
      {"STX0", "#1\r\n#\r\n#\r\n$7\t1\t1\r\n#1\r\n#\r\n#\r\n$7\t2\t2\r\n"},
  };
  for (const auto& c : przypadki) {
    SCOPED_TRACE(c.Protokol);
    Shop s;
    s.WriteKonfigOnRun(false);
    s.Write("KONFIG.TXT", std::string("$1\tCOM1:9600:") + c.Protokol + ":0\t3\tKasa\r\n");
    s.Write("S.TXT", c.Plik);
    auto w = UruchomZeStrace(s, {"pwrite64", 1, "error=EIO", SciezkiPlikow(s, {"S.TXT"})}, "Sorter", {"S.TXT"});
    ASSERT_TRUE(w.Trafione);
    EXPECT_EQ(w.Wynik.status, 17);
    EXPECT_EQ(checks::LiniaBleduRaportu(s).rfind("#17\t; nie mozna pisac", 0), 0u) << checks::LiniaBleduRaportu(s);
  }
}

}  // namespace
