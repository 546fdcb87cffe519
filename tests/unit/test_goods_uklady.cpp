// Goods lines and their layouts, the packet reader and the PLU texts.
#include <gtest/gtest.h>

#include "frame/skladnia.h"
#include "services/towary.h"
#include "test_goods_sim.h"

using namespace towary_testy;

namespace {

// Returns the globals to a known state before a line is judged. FormatPlikuZTowarami must go back
// to 0, meaning no layout chosen yet, because the first accepted line fixes it and later lines are
// held to it.
void Urzadzenie(int32_t typ, int32_t protokol = ProtokolTervoESC) {
  PrzypisanieZmiennymWartosciPoczatkowych();
  NumerBledu = 0;
  TypProtokoluTransmisji = protokol;
  auto& d = SzczegoloweDaneOTypieUrzadzenia;
  d.KodTypu.Znany = 1;
  d.KodTypu.Wartosc = typ;
  d.NumerWersji.Znany = 1;
  d.NumerWersji.Wartosc = 3;
  FormatPlikuZTowarami = 0;
}

std::string N(std::size_t n) { return std::string(n, 'X'); }

// A valid line of layout 1 with ten fields, from which the other cases are made by changing or
// adding fields. Index i here is field i + 1 of the line, so the price "12.50" at index 8 is field
// 9.
const std::vector<std::string> L1 = {"1", N(19), "1", "2", "3", "1", "0", "5901234567890", "12.50", "1"};

// Works on its own copy, so L1 stays intact for the next case. An index past the end first
// lengthens the line with empty fields.
std::vector<std::string> Z(std::vector<std::string> l, std::size_t i, const std::string& v) {
  if (i >= l.size()) l.resize(i + 1);
  l[i] = v;
  return l;
}
// Appends fields to a copy; the number of fields is part of what tells the layouts apart.
std::vector<std::string> Plus(std::vector<std::string> l, const std::vector<std::string>& dalej) {
  l.insert(l.end(), dalej.begin(), dalej.end());
  return l;
}

// In the rows, protocol 0 goes with the TervoESC cases and 2 with the TervoSTX ones.
struct Przypadek {
  const char* opis;
  int32_t typ;
  int32_t protokol;
  std::vector<std::string> pola;
  int uklad;  // 0: refused
};

// The layout follows from the field count, the device type and the field contents together. Ten
// fields give layout 1, 15 give layout 2, 16 give layout 3, and 17 give layout 11, which is taken
// on the Kenyan type 5002 and refused on 150. One bad value is enough for refusal: aging 600 is
// turned down where 300 passes.
TEST(UkladyTowarow, PierwszaLiniaUstalaUklad) {
  const std::vector<std::string> L2 = Plus(L1, {"1", "0", "1", "4", "300"});
  // Field 15 holds a text here, where layout 2 has the aging counter, and field 16 is the linked
  // PLU, with -1 for none.
  const std::vector<std::string> L3 = Plus(L1, {"1", "0", "1", "4", "tekst", "-1"});
  const Przypadek p[] = {
      {"layout 1", 116, 0, L1, 1},
      {"layout 1 on a Hungarian register", 117, 0, L1, 1},
      {"18-character name under TervoESC", 116, 0, Z(L1, 1, N(18)), 0},
      {"34-character name", 116, 0, Z(L1, 1, N(34)), 1},
      {"25-character name under TervoSTX", 150, 2, Z(L1, 1, N(25)), 1},
      {"PLU 70000 under TervoSTX", 150, 2, Z(L1, 0, "70000"), 1},
      {"PLU 70000 under TervoESC", 116, 0, Z(L1, 0, "70000"), 0},
      {"quantity decimals 4", 116, 0, Z(L1, 4, "4"), 0},
      {"price 12.5", 116, 0, Z(L1, 8, "12.5"), 0},
      {"layout 2, aging 300", 116, 0, L2, 2},
      {"layout 2, aging 600", 116, 0, Z(L2, 14, "600"), 0},
      {"N number 0", 116, 0, Z(L2, 13, "0"), 0},
      {"N number 5", 116, 0, Z(L2, 13, "5"), 0},
      {"layout 3", 116, 0, L3, 3},
      {"layout 3 with an empty text", 116, 0, Z(L3, 14, ""), 3},
      {"layout 3 on a Kenyan register", 5002, 2, L3, 0},
      {"layout 11 on a Kenyan register", 5002, 2, Plus(L3, {"2024.01.17"}), 11},
      {"layout 11 with an empty date", 5002, 2, Plus(L3, {""}), 11},
      {"layout 11 with a short date", 5002, 2, Plus(L3, {"24.01.17"}), 0},
      {"layout 11 elsewhere", 150, 2, Plus(L3, {"2024.01.17"}), 0},
      {"layout 5 on a Hungarian register", 117, 0, {"1", N(18), "1", "2", "590", "100"}, 5},
      {"layout 5 with an empty field 7", 117, 0, {"1", N(18), "1", "2", "590", "100", ""}, 5},
      {"layout 6 with field 7", 117, 0, {"1", N(18), "1", "2", "590", "100", "7", "2"}, 6},
      {"7 fields", 117, 0, {"1", N(18), "1", "2", "590", "100", "7"}, 0},
      {"layout 7", 151, 0, {"1", N(18), "1", "2", "590", "100", "7", "2", "9"}, 7},
      {"layout 4 on a price checker", 109, 0, {"1", N(20), "3", "590", "100"}, 4},
      {"layout 4 on a first-generation checker", 39, 0, {"1", N(20), "3", "590", "100"}, 0},
      {"layout 8 on a Hungarian checker", 119, 0, {"1", N(20), "590", "100"}, 8},
      {"layout 5 on a Polish register", 116, 0, {"1", N(18), "1", "2", "590", "100"}, 0},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.opis);
    Urzadzenie(c.typ, c.protokol);
    TypRekordTowaru r;
    const bool przyjeta = PrzyjetoLinieTowaru(Pola(c.pola), r);
    EXPECT_EQ(przyjeta, c.uklad != 0);
    // An accepted line leaves its layout number behind, while a refused first line must leave 0,
    // so that it does not bind the lines after it.
    EXPECT_EQ(int{FormatPlikuZTowarami}, c.uklad);
  }
}

TEST(UkladyTowarow, WartosciRekordu) {
  Urzadzenie(116);
  TypRekordTowaru r;
  ASSERT_TRUE(PrzyjetoLinieTowaru(Pola(Plus(L1, {"1", "0", "1", "4", "300"})), r));
  EXPECT_EQ(r.Numer, 1u);
  // The price is kept as a whole number of the smallest unit: "12.50" with two decimals becomes
  // 1250.
  EXPECT_EQ(r.Cena, 1250u);
  EXPECT_EQ(WartoscLiczbySzesciobajtowej(r.KodKreskowy), 5901234567890u);
  EXPECT_EQ(r.LicznikStarzenia, 511u);  // kept whatever the line says
  EXPECT_EQ(r.NumerN, 4);
  // A line of 15 fields has no place for a linked PLU, so the flag must report that there is none.
  EXPECT_TRUE(r.BrakPowiazanegoPLU);

  Urzadzenie(150, ProtokolTervoSTX);
  ASSERT_TRUE(PrzyjetoLinieTowaru(Pola(Plus(L1, {"1", "0", "1", "4", "", "4000000000"})), r));
  EXPECT_EQ(r.TekstKoduKreskowego, std::string_view("5901234567890"));
  EXPECT_FALSE(r.BrakPowiazanegoPLU);
  // 4000000000 is above the signed 32-bit limit of 2147483647, so this fails if the field is ever
  // read as signed.
  EXPECT_EQ(r.PowiazanyPLU, 4000000000u);
  // The highest PLU is a PLU like any other, not "none".
  ASSERT_TRUE(PrzyjetoLinieTowaru(Pola(Plus(L1, {"1", "0", "1", "4", "", "4294967295"})), r));
  EXPECT_FALSE(r.BrakPowiazanegoPLU);
  EXPECT_EQ(r.PowiazanyPLU, 4294967295u);
  ASSERT_TRUE(PrzyjetoLinieTowaru(Pola(Plus(L1, {"1", "0", "1", "4", "", "-1"})), r));
  EXPECT_TRUE(r.BrakPowiazanegoPLU);
}

// Once the first line has set the layout, a later line is checked against that layout and not
// matched afresh. A ten-field line after layout 2 is refused, though it would pass as a first
// line. After layout 6 a ninth field is tolerated, yet the layout stays 6 and does not turn into
// 7.
TEST(UkladyTowarow, KolejneLinieWUkladziePierwszej) {
  const struct {
    int32_t typ;
    std::vector<std::string> pierwsza, druga;
    bool przyjeta;
  } p[] = {
      {116, Plus(L1, {"1", "0", "1", "4", "300"}), L1, false},
      {117, {"1", N(18), "1", "2", "590", "100", "7", "2"}, {"2", N(18), "1", "2", "590", "100", "7", "2", "9"}, true},
      {117, {"1", N(18), "1", "2", "590", "100", "7", "2"}, L1, false},
  };
  for (const auto& c : p) {
    Urzadzenie(c.typ);
    TypRekordTowaru r;
    ASSERT_TRUE(PrzyjetoLinieTowaru(Pola(c.pierwsza), r));
    // Copied before the second call, to show that neither acceptance nor refusal of a later line
    // moves the layout.
    const int uklad = FormatPlikuZTowarami;
    EXPECT_EQ(PrzyjetoLinieTowaru(Pola(c.druga), r), c.przyjeta);
    EXPECT_EQ(int{FormatPlikuZTowarami}, uklad);
  }
}

// A packet holds at most five records, numbered from 1, so paczka[5] is the fifth. Six lines
// therefore take two successful calls, with counts 5 and 1, and a third call returns false.
TEST(PaczkaTowarow, SzescLiniiToPaczkiPieciuIJednego) {
  Urzadzenie(116);
  Pliki p;
  std::vector<std::string> linie;
  for (int i = 1; i <= 6; ++i) linie.push_back(Pola(Z(L1, 0, std::to_string(i))));
  p.Wejscie(linie);
  static PaczkaTowarow paczka;
  uint8_t nic = 1, ile = 0;
  EXPECT_TRUE(OdczytanoZPlikuWejsciowegoPaczkeTowarow(&nic, &ile, paczka));
  EXPECT_EQ(ile, 5);
  EXPECT_EQ(paczka[5].Numer, 5u);
  EXPECT_TRUE(OdczytanoZPlikuWejsciowegoPaczkeTowarow(&nic, &ile, paczka));
  EXPECT_EQ(ile, 1);
  // The record after the last good one tells why reading stopped; 0 means the input simply ended.
  EXPECT_EQ(paczka[2].BladRekordu, 0);
  EXPECT_FALSE(OdczytanoZPlikuWejsciowegoPaczkeTowarow(&nic, &ile, paczka));
  // Running out of data after earlier packets is a normal end with code 0, unlike an input that
  // had no data line from the start, which gives 10.
  EXPECT_EQ(paczka[1].BladRekordu, 0);
  EXPECT_EQ(NumerBledu, 0);
}

// Tells the two failures apart by the code in the record where reading stopped: 10 for no data at
// all, 11 for a line that breaks the layout.
TEST(PaczkaTowarow, BezDanychToBlad10ZlaLiniaToBlad11) {
  Urzadzenie(116);
  Pliki p;
  static PaczkaTowarow paczka;
  uint8_t nic = 1, ile = 0;
  p.Wejscie({});
  EXPECT_FALSE(OdczytanoZPlikuWejsciowegoPaczkeTowarow(&nic, &ile, paczka));
  EXPECT_EQ(paczka[1].BladRekordu, 10);

  // A new input starts here, so the flag goes back to 1 as it was before the first read.
  nic = 1;
  p.Wejscie({Pola(L1), Pola(Z(L1, 8, "12.5")), Pola(L1)});
  // The good line before the bad one still makes a successful packet of one. The error waits in
  // record 2, and the good third line is not counted.
  EXPECT_TRUE(OdczytanoZPlikuWejsciowegoPaczkeTowarow(&nic, &ile, paczka));
  EXPECT_EQ(ile, 1);
  EXPECT_EQ(paczka[2].BladRekordu, 11);
  // The record of the bad line names its line: the second data line.
  EXPECT_EQ(paczka[2].RaportLinii.LinieDanych, 2);
}

// Numbers are trimmed and filled with zeros to five digits, so " 42 " gives "00042". Longer
// numbers are not cut, and "4a" is left alone because it is not a number. The result returned is
// the length of the text after the change.
TEST(NumeryPLU, FormatowanieDoPliku) {
  const struct {
    const char* tekst;
    const char* wynik;
    int dlugosc;
  } p[] = {{" 42 ", "00042", 5}, {"123456", "123456", 6}, {"4a", "4a", 2}, {"4294967295", "4294967295", 10}};
  for (const auto& c : p) {
    Napis t(c.tekst);
    EXPECT_EQ(FormatowanieNapisuNrPLUDoPliku(t), c.dlugosc);
    EXPECT_EQ(t, std::string_view(c.wynik));
  }
  Napis n;
  NapisNrPLU(4294967295u, n);
  EXPECT_EQ(n, std::string_view("4294967295"));  // unsigned, never negative
}

// TervoESC records carry the PLU in two bytes, so 65535 is the last valid number and 65536 is
// refused. Under TervoSTX the whole unsigned 32-bit range is open.
TEST(NumeryPLU, ZakresWedlugProtokolu) {
  uint32_t v = 0;
  Urzadzenie(116);
  EXPECT_TRUE(PoprawnaLiczbaTypuNrPLU("65535", &v));
  EXPECT_FALSE(PoprawnaLiczbaTypuNrPLU("65536", &v));
  Urzadzenie(150, ProtokolTervoSTX);
  EXPECT_TRUE(PoprawnaLiczbaTypuNrPLU("4294967295", &v));
  EXPECT_EQ(v, 4294967295u);
}

}  // namespace
