// The list of TervoESC codes against what the programs really send: each
// program's work runs against the simulated device, and every sequence the
// device saw is a use of the list for that program (or for the link) on
// that kind of device.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "programs/kodyesc.h"
#include "programs/program.h"
#include "test_goods_sim.h"

namespace {

using towary_testy::Pliki;
using towary_testy::Polaczono;
using towary_testy::Rozlaczenie;
using towary_testy::Symulator;

// The profile text the simulated device is started from. Type and version are the only keys that
// differ between the runs here, so a change in the codes sent comes from the program or the device
// kind.
std::string Profil(int typ, int wersja, const std::string& dodatki = "") {
  return "[profile]\nprotocols esc\ntype " + std::to_string(typ) + "\nversion " + std::to_string(wersja) +
         "\nletter A\nshortname Kasa\nunique ABC00000001\nnumber 01\nblocks yes\nmax_plu 4000\ngroup_max 3\n" +
         dodatki;
}

// The codes of the TervoESC exchanges in a transcript.
std::set<int> Kody(const std::string& transkrypt) {
  // The 11 skips the length of "# exchange "; the words after it are read as number, kind and
  // hexadecimal code, so "# exchange 4 esc 81" adds 0x81. Lines of other kinds are passed over,
  // and the set keeps a repeated code once.
  std::set<int> w;
  std::istringstream in(transkrypt);
  std::string l;
  while (std::getline(in, l)) {
    const std::size_t p = l.find("# exchange ");
    if (p == std::string::npos) continue;
    std::istringstream r(l.substr(p + 11));
    std::string numer, rodzaj, kod;
    if (r >> numer >> rodzaj >> kod && rodzaj == "esc") w.insert(std::stoi(kod, nullptr, 16));
  }
  return w;
}

// Compares whole words of the blank-separated list, so a name that is merely part of a longer one
// does not match. An entry with no programs stands for the link and fits whichever program ran.
bool ProgramUzycia(const UzycieKoduESC& u, const std::string& program) {
  std::istringstream s(u.Programy);
  std::string p;
  while (s >> p)
    if (p == program) return true;
  return std::string(u.Programy).empty();
}

// One run: the program, the device kind it meets, and the lines of its input file with TAB between
// fields.
struct Bieg {
  const char* Program;
  int Typ, Wersja;
  std::vector<std::string> Dane;
};

TEST(KodyESC, ListaZgadzaSieZWymianami) {
  // The twin text is 42 characters wide on type 151 and 24 on type 117, hence two pairs of texts.
  const std::string a42(42, 'a'), b42(42, 'b'), a24(24, 'a'), b24(24, 'b');
  const std::vector<Bieg> biegi = {
      {"RdReceiptSignal", 116, 2, {}},
      {"WrReceiptSignal", 117, 3, {"1234"}},
      {"RdLimitAmounts", 117, 4, {}},
      {"WrLimitAmounts", 117, 4, {"1\t2\t3"}},
      {"RdDrawerLimit", 116, 2, {}},
      {"RdTwinText", 151, 2, {}},
      {"WrTwinText", 151, 2, {a42 + "\t" + b42}},
      {"RdTwinText", 117, 2, {}},
      {"WrTwinText", 117, 2, {a24 + "\t" + b24}},
      {"RdGroups", 117, 4, {}},
      {"WrGroups", 117, 4, {"2\tNABIAL" + std::string(13, ' ')}},
      {"DelGroups", 117, 4, {"2"}},
      {"WrLockBytes", 117, 2, {"513\t255"}},
      {"RdCheckerUnits", 109, 2, {}},
      {"RdCheckerPrefixes", 109, 2, {}},
      {"RdCheckerNo", 109, 2, {}},
      {"WrCheckerNo", 109, 2, {"7"}},
      {"RdCheckerGoods", 109, 2, {"1"}},
      {"RdKeyDefs", 117, 2, {}},
      {"RdKeyDefs", 100, 4, {}},
      {"RdKeyDefs", 116, 2, {}},
      {"RdAllDiscCards", 116, 2, {}},
      {"RdHeaderLines", 106, 1, {}},
      {"RdHeaderLines", 116, 2, {}},
      {"RdExtraParam", 116, 2, {}},
      {"RdStationSetup", 116, 2, {}},
      {"RdFeedRows", 116, 2, {}},
      {"WrFeedRows", 116, 2, {"5"}},
      {"RdAdverts", 116, 2, {}},
      {"RdUnits", 116, 2, {}},
      {"RdKeyMap", 116, 2, {}},
      {"RdClock", 116, 2, {}},
      {"PushDateUpdate", 116, 2, {}},
      {"RdLinkedGoods", 116, 2, {}},
  };
  for (const auto& b : biegi) {
    SCOPED_TRACE(std::string(b.Program) + " type " + std::to_string(b.Typ) + " version " + std::to_string(b.Wersja));
    const WierszProgramu* w = WierszProgramuONazwie(b.Program);
    ASSERT_NE(w, nullptr);
    Symulator sym(Profil(b.Typ, b.Wersja));
    ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, b.Typ, b.Wersja));
    Pliki p;
    p.Wejscie(b.Dane);
    p.Wyjscie();
    w->Praca();
    EXPECT_EQ(NumerBledu, 0);
    // Disconnecting comes before the transcript is read, so what the link sends on closing is
    // judged too.
    Rozlaczenie();
    sym.Stop();
    const std::set<int> kody = Kody(sym.Transkrypt());
    // Without this an empty transcript would pass, since the loop below would have nothing to
    // check.
    EXPECT_FALSE(kody.empty());
    // The device record as the run had it (the link's reset leaves the
    // kinds to the test).
    auto& d = SzczegoloweDaneOTypieUrzadzenia;
    // Zasieg takes no arguments, so the kind must stand in the global record before the loop calls
    // it.
    d.KodTypu = {1, b.Typ, {}};
    d.NumerWersji = {1, b.Wersja, {}};
    for (int kod : kody) {
      bool jest = false;
      // One entry must satisfy code, program and kind together; a null Zasieg means every kind.
      // Subcodes are not compared.
      for (const auto& u : UzyciaKodowESC())
        if (u.Kod == kod && ProgramUzycia(u, b.Program) && (u.Zasieg == nullptr || u.Zasieg())) jest = true;
      EXPECT_TRUE(jest) << std::hex << "code " << kod << "h is not on the list";
    }
  }
}

}  // namespace
