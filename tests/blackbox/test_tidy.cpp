// The sales file tools: Sorter, Compactor and SalesTidy on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "runner.h"

using namespace bb;

namespace {

// Runs Sorter, Compactor and SalesTidy on small sales files and checks the exit status, the
// resulting lines and the temporary files left behind. Pliki prepares a directory with its
// KONFIG.TXT and starts the programs on it, Blok builds file content, and Dane picks the active
// lines out of a result. Data lines start with $ while active and with ; once set aside; header
// lines start with #. The constant handed to Pliki decides the outcome: under kEsc SalesTidy keeps
// the last line of a PLU, under kStx it sums the lines.
const std::string kEsc = "COM1:9600:MUX0:0";
const std::string kStx = "COM1:9600:STX0:0";

// The constructor writes KONFIG.TXT, so the configuration is in place before a program can be run;
// without an argument the register is on the kEsc line.
struct Pliki {
  Katalog k;
  explicit Pliki(const std::string& skojarzenie = kEsc) {
    k.ZapiszLinie("KONFIG.TXT", {LiniaKonfiguracji("1", skojarzenie)});
  }
  // The arguments are taken by value because the program's path is inserted in front of them. The
  // bb:: prefix is needed: inside the struct the plain name finds this member and hides the
  // namespace function.
  int Uruchom(const std::string& program, std::vector<std::string> argumenty) {
    argumenty.insert(argumenty.begin(), Program(program));
    return bb::Uruchom(argumenty, k.Sciezka());
  }
};

// Puts the three header lines in front of the data. Joining two results gives a file with a second
// header in the middle, as after another run.
std::vector<std::string> Blok(std::vector<std::string> dane) {
  std::vector<std::string> w = {"#1\tx", "#0", "#dev"};
  w.insert(w.end(), dane.begin(), dane.end());
  return w;
}

// Headers, lines set aside with ; and blank lines all drop out, so comparisons through this helper
// say nothing about them.
std::vector<std::string> Dane(const std::vector<std::string>& linie) {
  std::vector<std::string> d;
  for (const auto& l : linie)
    if (!l.empty() && l[0] == '$') d.push_back(l);
  return d;
}

}  // namespace

TEST(Sorter, KeepsTheLastLineOfEveryPlu) {
  Pliki p;
  // $12 and $000012 are the same PLU, since numbers are compared without their leading zeros. Of
  // its three lines the last stays active and the two before it get a ; in place of the $.
  p.k.ZapiszLinie("sales.txt", Blok({"$12\t1\t100", "$7\t2\t200", "$12\t3\t300", "", "$000012\t4\t400"}));
  ASSERT_EQ(p.Uruchom("Sorter", {"sales.txt"}), 0);
  EXPECT_EQ(p.k.Linie("sales.txt"), Blok({";12\t1\t100", "$7\t2\t200", ";12\t3\t300", "", "$000012\t4\t400"}));
  EXPECT_FALSE(p.k.Istnieje("~FILE_SORTER_sales.txt"));
  // Running it again changes nothing more.
  ASSERT_EQ(p.Uruchom("Sorter", {"sales.txt"}), 0);
  EXPECT_EQ(p.k.Linie("sales.txt"), Blok({";12\t1\t100", "$7\t2\t200", ";12\t3\t300", "", "$000012\t4\t400"}));
}

TEST(Sorter, SecondBlockOfAnotherRun) {
  // The second pass must give the same result when the temporary file cannot be created.
  for (bool wolno : {false, true}) {
    Pliki p;
    if (wolno) {
      // A directory that already has the temporary file's name keeps a regular file from being
      // opened for writing there.
      ASSERT_EQ(::mkdir((p.k / "~FILE_SORTER_sales.txt").c_str(), 0755), 0);  // no temporary file
    }
    auto plik = Blok({"$1\t1\t10", "$2\t1\t20"});
    for (const auto& l : Blok({"$1\t5\t50"})) plik.push_back(l);
    p.k.ZapiszLinie("sales.txt", plik);
    ASSERT_EQ(p.Uruchom("Sorter", {"sales.txt"}), 0) << wolno;
    // PLU 1 is superseded across the block border, and the second header is set aside like data;
    // the first header stays. The Compactor run below depends on this, because under kEsc it ends
    // with 11 at a # line after data.
    EXPECT_EQ(p.k.Linie("sales.txt"), (std::vector<std::string>{"#1\tx", "#0", "#dev", ";1\t1\t10", "$2\t1\t20",
                                                                  ";1\tx", ";0", ";dev", "$1\t5\t50"}))
        << wolno;
    ASSERT_EQ(p.Uruchom("Compactor", {"sales.txt", "packed.txt"}), 0) << wolno;
    EXPECT_EQ(Dane(p.k.Linie("packed.txt")), (std::vector<std::string>{"$2\t1\t20", "$1\t5\t50"})) << wolno;
  }
}

TEST(Sorter, BadLinesLeaveTheFileAsItWas) {
  // In the first two cases a good line comes before the bad one, so the untouched file shows that
  // nothing of a partly processed input is kept. The number 70000 is refused here under kEsc,
  // while the Compactor accepts far longer ones under kStx.
  const std::pair<std::vector<std::string>, int> przypadki[] = {
      {Blok({"$12\t1\t1", "$70000\t1\t1"}), 11},
      {Blok({"$12\t1\t1", "x12\t1\t1"}), 11},
      {{"#1\tx", "#0"}, 10},  // the start finds the header lines missing
  };
  for (const auto& [linie, blad] : przypadki) {
    Pliki p;
    p.k.ZapiszLinie("sales.txt", linie);
    // The raw content is compared, not the split lines, so a changed line ending would show too.
    const std::string przed = p.k.Czytaj("sales.txt");
    EXPECT_EQ(p.Uruchom("Sorter", {"sales.txt"}), blad) << linie.back();
    EXPECT_EQ(p.k.Czytaj("sales.txt"), przed) << linie.back();
  }
}

TEST(Compactor, PacksEveryPluUnderTervoSTX) {
  Pliki p(kStx);
  // PLU 12 gives 1.500 + 2.250 = 3.750 and 450 + 600 = 1050; PLU 9 gives 2 + 3 = 5 and 5 + 7 = 12.
  // The totals come in the order in which the PLUs first appear, not by number.
  p.k.ZapiszLinie("sales.txt", Blok({"$12\t1.500\t450", "$9\t2\t5", "$0012\t2.250\t600", "; note", "$9\t3\t7"}));
  const std::string przed = p.k.Czytaj("sales.txt");
  ASSERT_EQ(p.Uruchom("Compactor", {"sales.txt", "packed.txt"}), 0);
  auto out = p.k.Linie("packed.txt");
  // Three header lines and two totals. The assertion also guards the index on the next line.
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].substr(0, 3), "#1\t");
  EXPECT_EQ(Dane(out), (std::vector<std::string>{"$12\t3.750\t1050", "$9\t5\t12"}));
  EXPECT_EQ(p.k.Czytaj("sales.txt"), przed) << "the input is not changed";
  EXPECT_FALSE(p.k.Istnieje("~FILE_COMPACTOR_sales.txt"));
}

TEST(Compactor, SumsAreExactBeyond32Bits) {
  Pliki p(kStx);
  // 4294967295 is the largest unsigned 32-bit value, so a 32-bit sum would wrap; doubled it is
  // 8589934590. The quantities 0.002 + 0.003 must keep their three decimals.
  p.k.ZapiszLinie("sales.txt", Blok({"$1\t0.002\t4294967295", "$1\t0.003\t4294967295", "$2\t4294967295\t1",
                                     "$2\t4294967295\t1"}));
  ASSERT_EQ(p.Uruchom("Compactor", {"sales.txt", "packed.txt"}), 0);
  EXPECT_EQ(Dane(p.k.Linie("packed.txt")), (std::vector<std::string>{"$1\t0.005\t8589934590", "$2\t8589934590\t2"}));
}

// Lines at the edges of the usual form (nine digits, a comma, leading
// zeros, a further field) and just past them, which the general checkers
// read: each PLU twice, and the report of the run.
TEST(Compactor, LinesAtTheEdgesOfTheUsualFormPackAlike) {
  struct Przypadek {
    std::vector<std::string> dane;
    int blad;
    // Sums keep the number of decimals, even a final zero: 1234.56789 + 0.00001 gives 1234.56790.
    // A comma is read as a decimal point, so 1,5 + 2.5 gives 4.0, and further fields are dropped.
    std::vector<std::string> zapisane;
  } przypadki[] = {
      {{"$123456789\t1\t2", "$123456789\t3\t4"}, 0, {"$123456789\t4\t6"}},
      {{"$1234567890\t1\t2", "$1234567890\t3\t4"}, 0, {"$1234567890\t4\t6"}},
      {{"$1\t123456789\t2", "$1\t1\t4"}, 0, {"$1\t123456790\t6"}},
      {{"$1\t1234567890\t2", "$1\t1\t4"}, 0, {"$1\t1234567891\t6"}},
      {{"$1\t1234.56789\t2", "$1\t0.00001\t4"}, 0, {"$1\t1234.56790\t6"}},
      {{"$1\t12345.67890\t2", "$1\t0.00001\t4"}, 0, {"$1\t12345.67891\t6"}},
      {{"$1\t1,5\t2", "$1\t2.5\t4"}, 0, {"$1\t4.0\t6"}},
      {{"$0001\t01.50\t0010", "$1\t0.05\t0"}, 0, {"$1\t1.55\t10"}},
      {{"$1\t1\t2\textra", "$1\t1\t4\t"}, 0, {"$1\t2\t6"}},
      {{"$1\t1\t999999999", "$1\t1\t1234567890"}, 0, {"$1\t2\t2234567889"}},
      {{"$1\t.5\t2"}, 237, {}},
      {{"$1\t5.\t2"}, 237, {}},
      {{"$1\t1.5.0\t2"}, 237, {}},
      {{"$1\t\t2"}, 237, {}},
      {{"$1\t1"}, 237, {}},
      {{"$1\t+1\t2"}, 237, {}},
  };
  for (const auto& pr : przypadki) {
    Pliki p(kStx);
    p.k.ZapiszLinie("sales.txt", Blok(pr.dane));
    const std::string jak = pr.dane[0];
    EXPECT_EQ(p.Uruchom("Compactor", {"sales.txt", "packed.txt"}), pr.blad) << jak;
    EXPECT_EQ(Dane(p.k.Linie("packed.txt")), pr.zapisane) << jak;
    const auto raport = p.k.Linie("RAPORT.TXT");
    // The report must have exactly eleven lines before its second and last ones are read by index.
    ASSERT_EQ(raport.size(), 11u) << jak;
    EXPECT_EQ(raport[1], pr.blad ? "#237\t; blad nr 18 operacji na pliku tymczasowym" : "#0\t; akcja zakonczona sukcesem")
        << jak;
    // The step is in hexadecimal: $0012 is 18, the number that the message above also gives.
    EXPECT_EQ(raport[10], pr.blad ? "$0012" : "$0000") << jak;
  }
}

TEST(Compactor, RefusesWhatCannotBePacked) {
  struct Przypadek {
    // Whole files here, headers included, because one case needs a second header.
    std::vector<std::string> linie;
    std::vector<std::string> zapisane;
  } przypadki[] = {
      // Different decimals for one PLU: what comes before it is written.
      {Blok({"$3\t1\t1", "$7\t1.5\t100", "$7\t2.25\t200"}), {"$3\t1\t1"}},
      // A second block whose header lines the Sorter has not marked.
      {[] {
         // Both blocks hold PLU 1 with equal decimals, so the unmarked second header is what stops
         // the packing.
         auto b = Blok({"$1\t1\t1"});
         for (const auto& l : Blok({"$1\t1\t1"})) b.push_back(l);
         return b;
       }(),
       {}},
      // A value with a decimal point.
      {Blok({"$1\t1\t1.5"}), {}},
  };
  for (const auto& pr : przypadki) {
    Pliki p(kStx);
    p.k.ZapiszLinie("sales.txt", pr.linie);
    EXPECT_EQ(p.Uruchom("Compactor", {"sales.txt", "packed.txt"}), 237);
    EXPECT_EQ(p.k.Linie("RAPORT.TXT")[10], "$0012");  // step 18
    EXPECT_EQ(Dane(p.k.Linie("packed.txt")), pr.zapisane);
    EXPECT_TRUE(p.k.Istnieje("~FILE_COMPACTOR_sales.txt")) << "the copy stays after an error";
  }
}

TEST(Compactor, UnderTervoESCCopiesTheActiveLines) {
  Pliki p;
  // Nothing is summed or cut on this line type: the fourth field of $2 is kept, while the ; line
  // and the blank one are left out.
  p.k.ZapiszLinie("sales.txt", Blok({";1\t1\t1", "$2\t3\t4\t5", "", "$6\t7\t8"}));
  ASSERT_EQ(p.Uruchom("Compactor", {"sales.txt", "packed.txt"}), 0);
  EXPECT_EQ(Dane(p.k.Linie("packed.txt")), (std::vector<std::string>{"$2\t3\t4\t5", "$6\t7\t8"}));
  p.k.ZapiszLinie("sales.txt", Blok({"$1\t1\t1", "#late"}));
  EXPECT_EQ(p.Uruchom("Compactor", {"sales.txt", "packed.txt"}), 11);
}

TEST(SalesTidy, SortsAndPacksInOneRun) {
  for (const std::string& skojarzenie : {kEsc, kStx}) {
    Pliki p(skojarzenie);
    auto plik = Blok({"$5\t1\t10", "$6\t1\t10"});
    for (const auto& l : Blok({"$5\t2\t20"})) plik.push_back(l);
    p.k.ZapiszLinie("sales.txt", plik);
    ASSERT_EQ(p.Uruchom("SalesTidy", {"sales.txt", "tidy.txt"}), 0) << skojarzenie;
    // Under kEsc the first $5 line is set aside, so $6 now comes first. Under kStx both $5 lines
    // count, 1 + 2 = 3 and 10 + 20 = 30, at the place of the first.
    const auto oczekiwane = skojarzenie == kEsc ? std::vector<std::string>{"$6\t1\t10", "$5\t2\t20"}
                                                : std::vector<std::string>{"$5\t3\t30", "$6\t1\t10"};
    EXPECT_EQ(Dane(p.k.Linie("tidy.txt")), oczekiwane) << skojarzenie;
    EXPECT_EQ(p.k.Linie("RAPORT.TXT")[1], "#0\t; akcja zakonczona sukcesem");
  }
}

TEST(SalesTidy, TheProtocolComesFromTheProtocolCache) {
  Pliki p(kEsc);
  // KONFIG.TXT names the kEsc line, yet this entry says STX. The summed result below proves that
  // the entry wins, as kEsc would have given $5 with 2 and 20.
  p.k.Zapisz("PROT.TXT", "$COM1\tSTX\t\r\n");
  p.k.ZapiszLinie("sales.txt", Blok({"$5\t1\t10", "$5\t2\t20"}));
  ASSERT_EQ(p.Uruchom("SalesTidy", {"sales.txt", "tidy.txt"}), 0);
  EXPECT_EQ(Dane(p.k.Linie("tidy.txt")), (std::vector<std::string>{"$5\t3\t30"}));
  EXPECT_EQ(p.k.Czytaj("PROT.TXT"), "$COM1\tSTX\t\r\n") << "nothing probed, nothing written";
}
