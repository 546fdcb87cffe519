// The sales file tools: Sorter, Compactor and SalesTidy on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "runner.h"

using namespace bb;

namespace {

const std::string kEsc = "COM1:9600:MUX0:0";
const std::string kStx = "COM1:9600:STX0:0";

struct Pliki {
  Katalog k;
  explicit Pliki(const std::string& skojarzenie = kEsc) {
    k.ZapiszLinie("KONFIG.TXT", {LiniaKonfiguracji("1", skojarzenie)});
  }
  int Uruchom(const std::string& program, std::vector<std::string> argumenty) {
    argumenty.insert(argumenty.begin(), Program(program));
    return bb::Uruchom(argumenty, k.Sciezka());
  }
};

std::vector<std::string> Blok(std::vector<std::string> dane) {
  std::vector<std::string> w = {"#1\tx", "#0", "#dev"};
  w.insert(w.end(), dane.begin(), dane.end());
  return w;
}

std::vector<std::string> Dane(const std::vector<std::string>& linie) {
  std::vector<std::string> d;
  for (const auto& l : linie)
    if (!l.empty() && l[0] == '$') d.push_back(l);
  return d;
}

}  // namespace

TEST(Sorter, KeepsTheLastLineOfEveryPlu) {
  Pliki p;
  p.k.ZapiszLinie("sales.txt", Blok({"$12\t1\t100", "$7\t2\t200", "$12\t3\t300", "", "$000012\t4\t400"}));
  ASSERT_EQ(p.Uruchom("Sorter", {"sales.txt"}), 0);
  EXPECT_EQ(p.k.Linie("sales.txt"), Blok({";12\t1\t100", "$7\t2\t200", ";12\t3\t300", "", "$000012\t4\t400"}));
  EXPECT_FALSE(p.k.Istnieje("~FILE_SORTER_sales.txt"));
  // Running it again changes nothing more.
  ASSERT_EQ(p.Uruchom("Sorter", {"sales.txt"}), 0);
  EXPECT_EQ(p.k.Linie("sales.txt"), Blok({";12\t1\t100", "$7\t2\t200", ";12\t3\t300", "", "$000012\t4\t400"}));
}

TEST(Sorter, SecondBlockOfAnotherRun) {
  for (bool wolno : {false, true}) {
    Pliki p;
    if (wolno) {
      ASSERT_EQ(::mkdir((p.k / "~FILE_SORTER_sales.txt").c_str(), 0755), 0);  // no temporary file
    }
    auto plik = Blok({"$1\t1\t10", "$2\t1\t20"});
    for (const auto& l : Blok({"$1\t5\t50"})) plik.push_back(l);
    p.k.ZapiszLinie("sales.txt", plik);
    ASSERT_EQ(p.Uruchom("Sorter", {"sales.txt"}), 0) << wolno;
    EXPECT_EQ(p.k.Linie("sales.txt"), (std::vector<std::string>{"#1\tx", "#0", "#dev", ";1\t1\t10", "$2\t1\t20",
                                                                  ";1\tx", ";0", ";dev", "$1\t5\t50"}))
        << wolno;
    ASSERT_EQ(p.Uruchom("Compactor", {"sales.txt", "packed.txt"}), 0) << wolno;
    EXPECT_EQ(Dane(p.k.Linie("packed.txt")), (std::vector<std::string>{"$2\t1\t20", "$1\t5\t50"})) << wolno;
  }
}

TEST(Sorter, BadLinesLeaveTheFileAsItWas) {
  const std::pair<std::vector<std::string>, int> przypadki[] = {
      {Blok({"$12\t1\t1", "$70000\t1\t1"}), 11},
      {Blok({"$12\t1\t1", "x12\t1\t1"}), 11},
      {{"#1\tx", "#0"}, 10},  // the start finds the header lines missing
  };
  for (const auto& [linie, blad] : przypadki) {
    Pliki p;
    p.k.ZapiszLinie("sales.txt", linie);
    const std::string przed = p.k.Czytaj("sales.txt");
    EXPECT_EQ(p.Uruchom("Sorter", {"sales.txt"}), blad) << linie.back();
    EXPECT_EQ(p.k.Czytaj("sales.txt"), przed) << linie.back();
  }
}

TEST(Compactor, PacksEveryPluUnderTervoSTX) {
  Pliki p(kStx);
  p.k.ZapiszLinie("sales.txt", Blok({"$12\t1.500\t450", "$9\t2\t5", "$0012\t2.250\t600", "; note", "$9\t3\t7"}));
  const std::string przed = p.k.Czytaj("sales.txt");
  ASSERT_EQ(p.Uruchom("Compactor", {"sales.txt", "packed.txt"}), 0);
  auto out = p.k.Linie("packed.txt");
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].substr(0, 3), "#1\t");
  EXPECT_EQ(Dane(out), (std::vector<std::string>{"$12\t3.750\t1050", "$9\t5\t12"}));
  EXPECT_EQ(p.k.Czytaj("sales.txt"), przed) << "the input is not changed";
  EXPECT_FALSE(p.k.Istnieje("~FILE_COMPACTOR_sales.txt"));
}

TEST(Compactor, SumsAreExactBeyond32Bits) {
  Pliki p(kStx);
  p.k.ZapiszLinie("sales.txt", Blok({"$1\t0.002\t4294967295", "$1\t0.003\t4294967295", "$2\t4294967295\t1",
                                     "$2\t4294967295\t1"}));
  ASSERT_EQ(p.Uruchom("Compactor", {"sales.txt", "packed.txt"}), 0);
  EXPECT_EQ(Dane(p.k.Linie("packed.txt")), (std::vector<std::string>{"$1\t0.005\t8589934590", "$2\t8589934590\t2"}));
}

TEST(Compactor, RefusesWhatCannotBePacked) {
  struct Przypadek {
    std::vector<std::string> linie;
    std::vector<std::string> zapisane;
  } przypadki[] = {
      // Different decimals for one PLU: what comes before it is written.
      {Blok({"$3\t1\t1", "$7\t1.5\t100", "$7\t2.25\t200"}), {"$3\t1\t1"}},
      // A second block whose header lines the Sorter has not marked.
      {[] {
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
    const auto oczekiwane = skojarzenie == kEsc ? std::vector<std::string>{"$6\t1\t10", "$5\t2\t20"}
                                                : std::vector<std::string>{"$5\t3\t30", "$6\t1\t10"};
    EXPECT_EQ(Dane(p.k.Linie("tidy.txt")), oczekiwane) << skojarzenie;
    EXPECT_EQ(p.k.Linie("RAPORT.TXT")[1], "#0\t; akcja zakonczona sukcesem");
  }
}

TEST(SalesTidy, TheProtocolComesFromTheProtocolCache) {
  Pliki p(kEsc);
  p.k.Zapisz("PROT.TXT", "$COM1\tSTX\t\r\n");
  p.k.ZapiszLinie("sales.txt", Blok({"$5\t1\t10", "$5\t2\t20"}));
  ASSERT_EQ(p.Uruchom("SalesTidy", {"sales.txt", "tidy.txt"}), 0);
  EXPECT_EQ(Dane(p.k.Linie("tidy.txt")), (std::vector<std::string>{"$5\t3\t30"}));
  EXPECT_EQ(p.k.Czytaj("PROT.TXT"), "$COM1\tSTX\t\r\n") << "nothing probed, nothing written";
}
