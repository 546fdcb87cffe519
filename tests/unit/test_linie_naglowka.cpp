// The receipt header lines of the device record against the simulated
// register: every 9Dh answer is the attribute and 40 characters, also on a
// register whose lines are said to be longer, so that the reader does not
// wait for characters that never come.
#include <gtest/gtest.h>

#include "link/pamfisk.h"
#include "test_goods_sim.h"

using namespace towary_testy;

namespace {

TEST(LinieNaglowkaUrzadzenia, OdpowiedzMaZawszeCzterdziesciZnakow) {
  Symulator sym(
      "[profile]\nprotocols esc\ntype 116\nversion 2\nblocks yes\nheader_len 48\nheader_lines 3\n"
      "header.1 SKLEP SPOZYWCZY\nheader.2 ul. Polna 1\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 116, 2));
  // The last line comes from the fiscal memory (bytes 133 on of its header
  // area), which the table of this register does not hold: only lines 1
  // and 2 are asked.
  auto& d = SzczegoloweDaneOTypieUrzadzenia;
  d.IloscLiniiNaglowka.Znany = 1;
  d.IloscLiniiNaglowka.Wartosc = 2;
  d.MaxDlugoscLiniiNaglowka.Znany = 1;
  d.MaxDlugoscLiniiNaglowka.Wartosc = 48;
  ASSERT_TRUE(OdczytanoLinieNaglowka()) << int(NumerBledu);
  // The characters the answer carries.
  EXPECT_EQ(d.LinieNaglowka[1].Tekst.Widok(), "SKLEP SPOZYWCZY" + std::string(25, ' '));
  EXPECT_EQ(d.LinieNaglowka[2].Tekst.Widok(), "ul. Polna 1" + std::string(29, ' '));
  sym.Stop();
  EXPECT_EQ(sym.LiczbaWymian("esc 9D"), 2);
  Rozlaczenie();
}

}  // namespace
