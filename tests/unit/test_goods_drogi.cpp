// Goods round trips against the simulated device, one road per device kind:
// the goods writer sends a file, the range walk reads the device back, and
// the lines must come back as they went (or as the device kind gives them).
#include <gtest/gtest.h>

#include "frame/skladnia.h"
#include "link/rodzaje.h"
#include "programs/goods/towarowe.h"
#include "services/towarpro.h"
#include "services/towary.h"
#include "services/zapistow.h"
#include "test_goods_sim.h"

using namespace towary_testy;

namespace {

// Sends goods to a simulated device, reads or deletes them again and compares the output lines,
// the error number and the count of exchanges. The round trips are driven by a table of rows like
// this one, which names the simulator's profile, the connection, the lines and the codes to count.
// The later tests call a single service or the range walk on goods preset in the profile text. A
// service takes the PLU by pointer and moves it on to the next one to ask, and the walk builds on
// that. Error state is kept in the global NumerBledu.
struct Droga {
  const char* opis;
  const char* profil;  // the simulator's profile (without [profile])
  int32_t protokol;
  int32_t typ;
  int32_t wersja;
  std::vector<std::string> wejscie;
  std::vector<std::string> oczekiwane;  // empty: the input itself
  UslugaNaNrPLU odczyt;
  // Exchanges of the walk by the code that reads goods, and how many.
  const char* kodOdczytu;
  // Empty PLUs count as well. Goods 3 and 7 on a register that names no next PLU cost 7 reads, 1
  // to 7; goods 10 and 3000 on one that names it cost 11, 1 to 10 and then 3000.
  int odczytow;
  const char* kodZapisu;
  // Refused attempts count too: the row with the authorisation has one goods and two 09h
  // exchanges.
  int zapisow;
};

// Pads with spaces up to n characters and cuts a longer text. The devices with fixed name fields
// give names back padded, so the expected lines must have the same width.
std::string Nazwa(const std::string& t, std::size_t n) {
  std::string w = t;
  w.resize(n, ' ');
  return w;
}

const std::string N19a = Nazwa("MLEKO 2% 1L", 19), N19b = Nazwa("CHLEB RAZOWY", 19);
const std::string N18a = Nazwa("MLEKO 2% 1L", 18), N18b = Nazwa("CHLEB RAZOWY", 18);
const std::string N20a = Nazwa("MLEKO 2% 1L", 20), N20b = Nazwa("CHLEB RAZOWY", 20);
// The text has 33 characters, so one space is added; it is longer than the 19 of the plain
// register layout, which forces the continued name.
const std::string N34a = Nazwa("MLEKO UHT 3,2% TLUSZCZU KARTON 1L", 34);

// The rows are built at the first call and then shared by all runs, so a test must not change
// them. A row's position is the test parameter.
const std::vector<Droga>& Drogi() {
  // Where the expected lines are given, the device changes something on the way: a barcode of 0
  // comes back as 13 zeros, a 19-character name is padded to 34, a last field of 300 becomes 511
  // or one of -1 becomes 0. The price checker of type 39 keeps only the PLU, the name, the sixth
  // input field, the barcode and the price.
  static const std::vector<Droga> d = {
      {"first generation register: A9h, ACh over the whole range",
       "protocols esc\ntype 38\nmax_plu 2000\n",
       ProtokolTervoESC, 38, 1,
       {Pola({"00003", N19a, "1", "2", "3", "1", "0", "0005901234567", "350", "0"}),
        Pola({"00007", N19b, "2", "12", "0", "2", "1", "0000000000000", "199", "1"})},
       {},
       OdczytajZKasyIZapiszNaDyskDaneTowaru, "esc AC", 7, "esc A9", 2},
      {"second generation register: 9Eh",
       "protocols esc\ntype 103\nmax_plu 2000\n",
       ProtokolTervoESC, 103, 5,
       {Pola({"00002", N19a, "7", "99", "2", "16", "1", "0281474976710", "4294967295", "1"})},
       {},
       OdczytajZKasyIZapiszNaDyskDaneTowaru, "esc AC", 2, "esc 9E", 1},
      {"Wib register: BEh, BDh with next PLU",
       "protocols esc\ntype 116\nmax_plu 4000\n",
       ProtokolTervoESC, 116, 2,
       {Pola({"00010", N19a, "1", "2", "3", "1", "1", "0005901234567", "350", "1"}),
        Pola({"03000", N19b, "3", "4", "1", "5", "0", "0000000000042", "1", "0"})},
       {},
       OdczytajZKasyIZapiszNaDyskDaneTowaru, "esc BD", 11, "esc BE", 2},
      {"newer register: BEh with extension, 6Eh",
       "protocols esc\ntype 121\nmax_plu 4000\n",
       ProtokolTervoESC, 121, 1,
       {Pola({"00011", N19a, "1", "2", "3", "1", "0", "0005901234567", "350", "0", "1", "0", "1", "4", "300"}),
        Pola({"00012", N19b, "2", "3", "2", "2", "1", "0005901234568", "999", "1", "0", "1", "0", "1", "511"})},
       {Pola({"00011", N19a, "1", "2", "3", "1", "0", "0005901234567", "350", "0", "1", "0", "1", "4", "511"}),
        Pola({"00012", N19b, "2", "3", "2", "2", "1", "0005901234568", "999", "1", "0", "1", "0", "1", "511"})},
       OdczytajZKasyIZapiszNaDyskDaneTowaru, "esc 6E", 12, "esc BE", 2},
      {"register with 34-character names: 64h and 6Bh, 63h",
       "protocols esc\ntype 166\nmax_plu 4000\n",
       ProtokolTervoESC, 166, 1,
       {Pola({"00100", N34a, "1", "2", "3", "1", "0", "0005901234567", "350", "0", "0", "0", "0", "1", "511"}),
        Pola({"00101", N19b, "1", "2", "3", "1", "0", "0005901234568", "350", "0", "0", "0", "0", "1", "511"})},
       {Pola({"00100", N34a, "1", "2", "3", "1", "0", "0005901234567", "350", "0", "0", "0", "0", "1", "511"}),
        Pola({"00101", Nazwa(N19b, 34), "1", "2", "3", "1", "0", "0005901234568", "350", "0", "0", "0", "0", "1",
              "511"})},
       OdczytajZKasyIZapiszNaDyskDaneTowaru, "esc 63", 101, "esc 64", 1},
      {"Hungarian register: 04h, 03h",
       "protocols esc\ntype 117\nversion 2\nmax_plu 2000\n",
       ProtokolTervoESC, 117, 2,
       {Pola({"00005", N18a, "1", "2", "0005901234567", "350"}), Pola({"00009", N18b, "7", "15", "0", "1"})},
       {Pola({"00005", N18a, "1", "2", "0005901234567", "350"}), Pola({"00009", N18b, "7", "15", "0000000000000", "1"})},
       OdczytajZKasyIZapiszNaDyskDaneTowaru, "esc 03", 2, "esc 04", 2},
      {"Hungarian register with program 03: 07h, 06h",
       "protocols esc\ntype 118\nversion 3\nmax_plu 2000\n",
       ProtokolTervoESC, 118, 3,
       {Pola({"00005", N18a, "1", "2", "0005901234567", "350", "200", "2"})},
       {},
       OdczytajZKasyIZapiszNaDyskDaneTowaru, "esc 06", 1, "esc 07", 1},
      {"Hungarian register with the tax control unit: 09h and 08h after the authorisation",
       "protocols esc\ntype 151\nversion 4\nauth yes\nmax_plu 2000\n",
       ProtokolTervoESC, 151, 4,
       {Pola({"00005", N18a, "1", "2", "0005901234567", "350", "200", "2", "07"})},
       {},
       // The first 09h is refused until the register has been answered.
       OdczytajZKasyIZapiszNaDyskDaneTowaru, "esc 08", 1, "esc 09", 2},
      {"first-generation Polish price checker: A9h, then 03h gives layout 4",
       "protocols esc\ntype 39\nmax_plu 2000\n",
       ProtokolTervoESC, 39, 1,
       {Pola({"00004", N19a, "1", "2", "3", "5", "0", "0005901234567", "350", "0"})},
       {Pola({"00004", N20a, "5", "0005901234567", "350"})},
       OdczytajZeSprawdzarkiIZapiszNaDyskDaneTowaru, "esc 03", 4, "esc A9", 1},
      {"Polish price checker: 02h, 03h",
       "protocols esc\ntype 109\nmax_plu 2000\n",
       ProtokolTervoESC, 109, 1,
       {Pola({"00004", N20a, "3", "0005901234567", "350"}), Pola({"00006", N20b, "16", "0000000000001", "1"})},
       {},
       OdczytajZeSprawdzarkiIZapiszNaDyskDaneTowaru, "esc 03", 6, "esc 02", 2},
      {"Hungarian price checker: 02h, 03h with next PLU",
       "protocols esc\ntype 119\nmax_plu 2000\n",
       ProtokolTervoESC, 119, 1,
       {Pola({"00004", "CHECKER NAME 20 CHRS", "0005901234567", "350"})},
       {},
       OdczytajZeSprawdzarkiIZapiszNaDyskDaneTowaru, "esc 03", 1, "esc 02", 1},
      {"TervoSTX register: ADW, ADR with next PLU",
       "protocols stx\ntype 150\nmax_plu 100000\n",
       ProtokolTervoSTX, 150, 1,
       {Pola({"17", "Mleko", "1", "2", "3", "1", "0", "5901234567890", "1250", "0", "0", "1", "0", "2", "opis", "5"}),
        Pola({"70000", "Chleb razowy krojony 500 g", "2", "3", "0", "2", "1", "0", "1", "1", "1", "0", "1", "4", "",
              "-1"})},
       {Pola({"17", "Mleko", "1", "2", "3", "1", "0", "5901234567890", "1250", "0", "0", "1", "0", "2", "opis", "5"}),
        Pola({"70000", "Chleb razowy krojony 500 g", "2", "3", "0", "2", "1", "0000000000000", "1", "1", "1", "0",
              "1", "4", "", "0"})},
       OdczytajZKasyIZapiszNaDyskDaneTowaru, "stx ADR", 2, "stx ADW", 2},
      {"Kenyan register: ADW with the date",
       "protocols stx\ntype 5002\nmax_plu 100000\n",
       ProtokolTervoSTX, 5002, 1,
       {Pola({"1", "Maziwa", "1", "2", "3", "1", "0", "123", "1250", "0", "0", "0", "0", "1", "", "3", "2024.01.17"}),
        Pola({"2", "Mkate", "1", "2", "3", "1", "0", "124", "50", "0", "0", "0", "0", "1", "", "1", ""})},
       {},
       OdczytajZKasyIZapiszNaDyskDaneTowaru, "stx ADR", 2, "stx ADW", 2},
  };
  return d;
}

// The parameter is an index and not the row itself, so a failing run shows only a number; the
// trace in the test adds the row's description.
class DrogaTowarow : public ::testing::TestWithParam<std::size_t> {};

// Writes the input file to the device first and then opens an output file for the walk, so the
// walk can only find what the writer has stored, as the goods section starts empty.
TEST_P(DrogaTowarow, ZapisIOdczytDajaTeSameLinie) {
  const Droga& d = Drogi()[GetParam()];
  SCOPED_TRACE(d.opis);
  Symulator sym(std::string("[profile]\n") + d.profil + "[goods]\n");
  // A failed connection ends the test here, since every later step needs the line.
  ASSERT_TRUE(Polaczono(sym, d.protokol, d.typ, d.wersja));
  Pliki p;
  p.Wejscie(d.wejscie);
  EXPECT_TRUE(PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego()) << int{NumerBledu};
  p.Wyjscie();
  PrzejsciePoZakresieNrPLU(d.odczyt);
  EXPECT_EQ(NumerBledu, 0);
  // An empty expectation stands for the input itself. A row whose device should return no lines at
  // all could therefore not be written with an empty list.
  EXPECT_EQ(p.DaneWyjscia(), d.oczekiwane.empty() ? d.wejscie : d.oczekiwane);
  Rozlaczenie();
  sym.Stop();
  // Exactly one exchange per goods written, and per PLU the walk visits:
  // from the lowest PLU (1 on a TervoESC register that has no query for
  // it) every PLU up to the first goods, then the goods the device names.
  EXPECT_EQ(sym.LiczbaWymian(d.kodZapisu), d.zapisow);
  EXPECT_EQ(sym.LiczbaWymian(d.kodOdczytu), d.odczytow);
}

// The end of the range must equal the number of rows in Drogi(). A row added without raising 13 is
// never run, and a larger number would index past the end of the vector.
INSTANTIATE_TEST_SUITE_P(Rodzaje, DrogaTowarow, ::testing::Range<std::size_t>(0, 13));

// ---- Deleting

TEST(KasowanieTowarow, PrzejscieZNastepnymPLUKasujeKazdyTowarRaz) {
  Symulator sym("[profile]\nprotocols esc\ntype 116\nmax_plu 4000\n[goods]\n5 n=A g=1\n9 n=B g=1\n3000 n=C g=1\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 116, 2));
  // The type names the next PLU in its answer, so 1 to 5 are asked one by one and then 9 and 3000:
  // 7 exchanges for 3 goods.
  PrzejsciePoZakresieNrPLU(KasujZKasyDaneTowaru);
  EXPECT_EQ(NumerBledu, 0);
  Rozlaczenie();
  sym.Stop();
  // From the lowest PLU 1 to the first goods, then from goods to goods.
  EXPECT_EQ(sym.LiczbaWymian("esc BF"), 7);
  for (const char* n : {"n=A", "n=B", "n=C"}) EXPECT_EQ(sym.Stan().find(n), std::string::npos) << n;
}

TEST(KasowanieTowarow, BezNastepnegoPLUPustePLUSaPomijane) {
  Symulator sym("[profile]\nprotocols esc\ntype 103\nmax_plu 4000\n[goods]\n2 n=A\n4 n=B\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 103, 5));
  // The same service reports error 202 for an empty PLU when it is called directly, but the walk
  // passes over the empty 1 and 3 and ends with error 0.
  PrzejsciePoZakresieNrPLU(KasujZKasyDaneTowaru);
  EXPECT_EQ(NumerBledu, 0);
  Rozlaczenie();
  sym.Stop();
  // 1, 2, 3 and 4 are asked; 1 and 3 are empty.
  EXPECT_EQ(sym.LiczbaWymian("esc 9F"), 4);
  EXPECT_EQ(sym.Stan().find("n=A"), std::string::npos);
  EXPECT_EQ(sym.Stan().find("n=B"), std::string::npos);
}

TEST(KasowanieTowarow, KasowaniePustegoPLUZListyToBlad202) {
  Symulator sym("[profile]\nprotocols esc\ntype 116\nmax_plu 4000\n[goods]\n2 n=A\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 116, 2));
  uint32_t plu = 3;
  // The arguments are the PLU to delete and the lowest and highest PLU of the range. Called
  // outside the walk, the service leaves error 202 standing.
  KasujZKasyDaneTowaru(&plu, 1, 0xFFFF);
  EXPECT_EQ(NumerBledu, 202);
  // The PLU moves on by one even after the error, so a caller that goes on does not ask the same
  // one again.
  EXPECT_EQ(plu, 4u);
  Rozlaczenie();
}

TEST(KasowanieTowarow, SprawdzarkaWegierskaPodajeNastepnyPLU) {
  Symulator sym("[profile]\nprotocols esc\ntype 119\nmax_plu 4000\n[goods]\n2 n=A\n40 n=B\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 119, 1));
  uint32_t plu = 2;
  KasujZeSprawdzarkiDaneTowaru(&plu, 1, 0xFFFF);
  EXPECT_EQ(NumerBledu, 0);
  // The answer names the next goods, so the PLU jumps from 2 to 40 and does not go to 3.
  EXPECT_EQ(plu, 40u);
  // Its answer begins with the status: an empty PLU is an error.
  plu = 3;
  KasujZeSprawdzarkiDaneTowaru(&plu, 1, 0xFFFF);
  EXPECT_EQ(NumerBledu, 202);
  EXPECT_EQ(plu, 4u);
  Rozlaczenie();
}

TEST(KasowanieTowarow, TervoSTXOdrzuconeKasowanieNieOmijaNastepnegoPLU) {
  Symulator sym("[profile]\nprotocols stx\ntype 150\nmax_plu 100000\n[goods]\n7 n=A\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoSTX, 150, 1));
  uint32_t plu = 5;
  KasujZKasyDaneTowaru(&plu, 1, 100);
  EXPECT_EQ(NumerBledu, 202);
  // The refusal gives no next PLU to follow, so the step is a single one; a larger step from 5
  // could pass over the goods at 7.
  EXPECT_EQ(plu, 6u);
  // Clears the 202 of the refused deletion, so that the 0 expected below speaks for the second
  // call alone.
  NumerBledu = 0;
  plu = 7;
  KasujZKasyDaneTowaru(&plu, 1, 100);
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(plu, 0u);  // nothing after it
  Rozlaczenie();
}

// ---- Reading

TEST(OdczytTowarow, KasaBezBDhCzytanaPrzezAChPoNAK) {
  Symulator sym("[profile]\nprotocols esc\ntype 116\nmax_plu 4000\nrefuse_codes BD\n[goods]\n17 n=MLEKO t=1 g=1 d=3 u=1\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 116, 2));
  Pliki p;
  p.Wyjscie();
  uint32_t plu = 17;
  // BDh is refused by the profile, so the record has to come through ACh. That answer names no
  // next PLU, which is why 17 is followed by 18.
  OdczytajZKasyIZapiszNaDyskDaneTowaru(&plu, 1, 0xFFFF);
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(plu, 18u);
  auto linie = p.DaneWyjscia();
  ASSERT_EQ(linie.size(), 1u);
  // Values that the profile does not give come back as zeros in the full width of their field: 13
  // digits for the barcode, a single one for the price.
  EXPECT_EQ(linie[0], Pola({"00017", Nazwa("MLEKO", 19), "1", "1", "3", "1", "0", "0000000000000", "0", "0"}));
  Rozlaczenie();
}

TEST(OdczytTowarow, WartosciPozaZakresem) {
  const struct {
    const char* towar;
    // The limits are tested from both sides: t=0, g=100 and u=17 give error 23, while t=7, g=99
    // and u=16 together pass.
    uint8_t blad;
  } przypadki[] = {{"t=0", 23}, {"g=100", 23}, {"u=17", 23}, {"G=2", 23}, {"J=2", 0}, {"t=7 g=99 u=16", 0}};
  for (const auto& c : przypadki) {
    SCOPED_TRACE(c.towar);
    Symulator sym(std::string("[profile]\nprotocols esc\ntype 103\nmax_plu 4000\n[goods]\n1 n=X ") + c.towar + "\n");
    ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 103, 5));
    Pliki p;
    p.Wyjscie();
    uint32_t plu = 1;
    OdczytajZKasyIZapiszNaDyskDaneTowaru(&plu, 1, 10);
    EXPECT_EQ(NumerBledu, c.blad);
    // A line only for a record whose every value is in its range.
    EXPECT_EQ(p.DaneWyjscia().size(), std::string(c.towar).find(' ') != std::string::npos ? 1u : 0u);
    Rozlaczenie();
  }
}

TEST(OdczytTowarow, PLUPozaZakresemNieJestPytane) {
  Symulator sym("[profile]\nprotocols esc\ntype 116\nmax_plu 4000\n[goods]\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 116, 2));
  Pliki p;
  p.Wyjscie();
  // Lies above the highest PLU of the range, 200, so the service must step on without an exchange
  // and without an error.
  uint32_t plu = 250;
  OdczytajZKasyIZapiszNaDyskDaneTowaru(&plu, 1, 200);
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(plu, 251u);
  Rozlaczenie();
  sym.Stop();
  EXPECT_EQ(sym.LiczbaWymian("esc BD"), 0);
}

TEST(OdczytTowarow, NastepnyPLUNiePowyzejPytanegoKonczyPrzejscieBledem23) {
  // The device reports a next PLU below the one asked.
  Symulator zly("[profile]\nprotocols esc\ntype 116\nmax_plu 4000\nnext_plu_skew -1\n[goods]\n3 n=A\n5 n=B\n");
  ASSERT_TRUE(Polaczono(zly, ProtokolTervoESC, 116, 2));
  Pliki p;
  p.Wyjscie();
  PrzejsciePoZakresieNrPLU(OdczytajZKasyIZapiszNaDyskDaneTowaru);
  // A next PLU has to be above the one asked. A walk that followed 3 back to 2 would come to 3
  // again and never end.
  EXPECT_EQ(NumerBledu, 23);
  Rozlaczenie();
  zly.Stop();
  // 1 and 2 are empty; 3 names 2 as the next one.
  EXPECT_EQ(zly.LiczbaWymian("esc BD"), 3);
}

TEST(OdczytTowarow, NazwaKontynuowanaSekwencja6Bh) {
  // A Wib register that keeps 34 characters through 6Bh.
  Symulator sym("[profile]\nprotocols esc\ntype 116\nmax_plu 4000\nseq6b2 yes\n[goods]\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 116, 2));
  Pliki p;
  // The line has the ten fields of the plain layout, but its name is 34 characters long. The first
  // part goes with the record and the rest through 6Bh.
  p.Wejscie({Pola({"00008", N34a, "1", "2", "3", "1", "0", "0005901234567", "350", "0"})});
  EXPECT_TRUE(PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego()) << int{NumerBledu};
  p.Wyjscie();
  uint32_t plu = 8;
  OdczytajZKasyIZapiszNaDyskDaneTowaru(&plu, 1, 0xFFFF);
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(p.DaneWyjscia(),
            std::vector<std::string>{Pola({"00008", N34a, "1", "2", "3", "1", "0", "0005901234567", "350", "0"})});
  Rozlaczenie();
  sym.Stop();
  // The probe, the write's continuation and the read's continuation.
  EXPECT_EQ(sym.LiczbaWymian("esc 6B"), 3);
}

TEST(OdczytTowarow, TekstUrzadzeniaBezZnakowSterujacych) {
  // The doubled backslashes reach the simulator as escapes inside the values, while the plain line
  // ends separate the lines of the profile.
  Symulator sym("[profile]\nprotocols stx\ntype 150\nmax_plu 1000\n[goods]\n4 n=AB\\tC\\rD t=1 g=1 O=x\\ny\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoSTX, 150, 1));
  Pliki p;
  p.Wyjscie();
  uint32_t plu = 4;
  OdczytajZKasyIZapiszNaDyskDaneTowaru(&plu, 1, 1000);
  EXPECT_EQ(NumerBledu, 0);
  auto l = p.DaneWyjscia();
  ASSERT_EQ(l.size(), 1u);
  // A record of this device has 16 fields and so 15 separators. One more would mean that a
  // character from the device's text had split a field.
  EXPECT_EQ(IleZnakowOddzielajacychDaneZawieraNapis(l[0]), 15u);
  EXPECT_NE(l[0].find("AB C D"), std::string::npos);
  EXPECT_NE(l[0].find("x y"), std::string::npos);
  Rozlaczenie();
}

// ---- The range

TEST(ZakresPLU, WegierskaKasaPytaNajnizszyINajwyzszy) {
  Symulator sym("[profile]\nprotocols esc\ntype 117\nversion 2\nmax_plu 4000\n[goods]\n12 n=A\n300 n=B\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 117, 2));
  // Both start at 0, a value that neither check below expects, so the numbers must come from the
  // call.
  uint32_t lo = 0, hi = 0;
  EXPECT_TRUE(OdczytanoNajnizszyINajwyzszyZajetyNrPLU(&lo, &hi));
  EXPECT_EQ(lo, 12u);
  EXPECT_EQ(hi, 300u);
  Rozlaczenie();
}

TEST(ZakresPLU, KasaBezNajnizszegoPytaTylko91h) {
  Symulator sym("[profile]\nprotocols esc\ntype 116\nmax_plu 4000\n[goods]\n12 n=A\n300 n=B\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 116, 2));
  uint32_t lo = 0, hi = 0;
  EXPECT_TRUE(OdczytanoNajnizszyINajwyzszyZajetyNrPLU(&lo, &hi));
  // This type is not asked for its lowest PLU, so the result is 1 although the first goods is 12.
  // Only the highest comes from the register.
  EXPECT_EQ(lo, 1u);
  EXPECT_EQ(hi, 300u);
  Rozlaczenie();
  sym.Stop();
  EXPECT_EQ(sym.LiczbaWymian("esc 91"), 1);
  EXPECT_EQ(sym.LiczbaWymian("esc 05"), 0);
}

TEST(ZakresPLU, NajwyzszyMozliwyPLU) {
  const struct {
    int32_t typ;
    long long max;
    const char* kod;
    // Type 103 finds the limit by trying PLUs with E6h. At 65535 a single exchange must do, so the
    // top has to be tried before any halving; 3000 and 0 need the search. Type 116 gets the answer
    // from one 6Fh.
    int pytan;  // at most: a search halves 16 bits
  } p[] = {{103, 3000, "esc E6", 20}, {103, 65535, "esc E6", 1}, {103, 0, "esc E6", 20}, {116, 4000, "esc 6F", 1}};
  for (const auto& c : p) {
    SCOPED_TRACE(std::to_string(c.typ) + " " + std::to_string(c.max));
    Symulator sym("[profile]\nprotocols esc\ntype " + std::to_string(c.typ) + "\nmax_plu " + std::to_string(c.max) +
                  "\n[goods]\n");
    ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, c.typ, 2));
    // Starts at -1 because 0 is a valid result here, expected by the row whose register has no PLU
    // at all.
    int32_t max = -1;
    EXPECT_TRUE(OdczytanoMaxNrPLU(&max));
    EXPECT_EQ(max, c.max);
    Rozlaczenie();
    sym.Stop();
    EXPECT_GE(sym.LiczbaWymian(c.kod), 1);
    EXPECT_LE(sym.LiczbaWymian(c.kod), c.pytan);
  }
}

TEST(ZakresPLU, TervoSTXZAIR) {
  Symulator sym("[profile]\nprotocols stx\ntype 150\nmax_plu 100000\n[goods]\n12 n=A\n70000 n=B\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoSTX, 150, 1));
  uint32_t lo = 0, hi = 0;
  EXPECT_TRUE(OdczytanoNajnizszyINajwyzszyZajetyNrPLU(&lo, &hi));
  EXPECT_EQ(lo, 12u);
  // 70000 does not fit in 16 bits, so this also shows that the number is not cut to the 65535 of
  // the TervoESC range.
  EXPECT_EQ(hi, 70000u);
  Rozlaczenie();
}

TEST(ZakresPLU, TervoSTXOdpowiedzBezZakresuToBlad23) {
  // The second argument makes the simulator refuse AIR, so the answer carries no range. The call
  // must then return false with error 23 and not pass off the zeros in lo and hi as a result.
  Symulator sym("[profile]\nprotocols stx\ntype 150\nmax_plu 100000\n[goods]\n12 n=A\n", "stx=AIR refuse 0 R5 S1\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoSTX, 150, 1));
  uint32_t lo = 0, hi = 0;
  EXPECT_FALSE(OdczytanoNajnizszyINajwyzszyZajetyNrPLU(&lo, &hi));
  EXPECT_EQ(NumerBledu, 23);
  Rozlaczenie();
}

}  // namespace
