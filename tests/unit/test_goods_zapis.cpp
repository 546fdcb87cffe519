// The goods writer against the simulated device: refusals and the lenient
// write, partial writes, the TervoSTX retries, the record layouts that
// depend on the file, values that do not fit their bytes, and bad lines.
#include <gtest/gtest.h>

#include "services/towary.h"
#include "services/zapistow.h"
#include "test_goods_sim.h"

using namespace towary_testy;

namespace {

// Fills the name with spaces to n bytes, or cuts it there; the TervoESC layouts take a name only
// at its exact width.
std::string Nazwa(const std::string& t, std::size_t n) {
  std::string w = t;
  w.resize(n, ' ');
  return w;
}

// Builds a ten-field line of layout 1. Further fields, already joined by tabs, go in `reszta` and
// turn it into a longer layout.
std::string Towar19(unsigned plu, const std::string& nazwa, const std::string& kod, const std::string& reszta = "") {
  std::string l = Pola({std::to_string(plu), Nazwa(nazwa, 19), "1", "2", "3", "1", "0", kod, "350", "0"});
  return reszta.empty() ? l : l + "\t" + reszta;
}

// PLU 17 already owns barcode 590, so a test provokes a refusal by sending 590 under another PLU.
constexpr const char* Kasa103 = "[profile]\nprotocols esc\ntype 103\nmax_plu 4000\n[goods]\n17 n=INNY b=590\n";

// With an output file open the writer goes on past a refusal. It writes the refused PLU, the error
// and the PLU in conflict as one line, then carries on with the next goods. The result is still
// false, with the refusal as the final error, although PLU 11 and 13 were stored.
TEST(ZapisTowarow, LagodnyZapisWypisujeOdmowyIKonczySieOstatnia) {
  Symulator sym(Kasa103);
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 103, 5));
  Pliki p;
  p.Wejscie({Towar19(11, "A", "1"), Towar19(12, "B", "590"), Towar19(13, "C", "3")});
  // The open output file is what selects the lenient write; the next test sends the same three
  // lines without it and stops at the refusal.
  p.Wyjscie();
  EXPECT_FALSE(PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego());
  EXPECT_EQ(NumerBledu, 222);
  EXPECT_EQ(p.DaneWyjscia(), std::vector<std::string>{"00012\t222\t00017"});
  // The report names the line and both PLU numbers of the refused goods.
  EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.LinieDanych, 2);
  EXPECT_EQ(DaneKompletneDoRaportu.Towar.Numer1, 12);
  EXPECT_EQ(DaneKompletneDoRaportu.Towar.Numer2, 17);
  Rozlaczenie();
  // The simulator has to be stopped before its state is read.
  sym.Stop();
  EXPECT_NE(sym.Stan().find("11 n=A"), std::string::npos);
  EXPECT_NE(sym.Stan().find("13 n=C"), std::string::npos);
  EXPECT_EQ(sym.Stan().find("12 n=B"), std::string::npos);
}

TEST(ZapisTowarow, ZwyklyZapisKonczySiePierwszaOdmowa) {
  Symulator sym(Kasa103);
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 103, 5));
  Pliki p;
  p.Wejscie({Towar19(11, "A", "1"), Towar19(12, "B", "590"), Towar19(13, "C", "3")});
  EXPECT_FALSE(PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego());
  EXPECT_EQ(NumerBledu, 222);
  EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.LinieDanych, 2);
  Rozlaczenie();
  sym.Stop();
  // Two exchanges are PLU 11 and the refused PLU 12; PLU 13 must never be sent.
  EXPECT_EQ(sym.LiczbaWymian("esc 9E"), 2);
  EXPECT_EQ(sym.Stan().find("13 n=C"), std::string::npos);
}

// The script makes the device fall silent on the second 9Eh. The lenient write passes over
// refusals by the device but not over a broken link, so it ends at once.
TEST(ZapisTowarow, LagodnyZapisPrzerwanyBledemLacza) {
  Symulator sym(Kasa103, "esc=9E/2 silent\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 103, 5));
  Pliki p;
  p.Wejscie({Towar19(11, "A", "1"), Towar19(12, "B", "2"), Towar19(13, "C", "3")});
  p.Wyjscie();
  EXPECT_FALSE(PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego());
  EXPECT_NE(NumerBledu, 0);
  // Codes up to 101 are the range expected for link errors here, well apart from the refusal code
  // 222.
  EXPECT_LE(NumerBledu, 101);
  // A link error is not a refusal of goods, so it must not appear in the output file.
  EXPECT_TRUE(p.DaneWyjscia().empty());
  Rozlaczenie();
  sym.Stop();
  EXPECT_EQ(sym.LiczbaWymian("esc 9E"), 2);
}

TEST(ZapisTowarow, ZleLiniePoDobrychKonczaSieBledem11) {
  Symulator sym(Kasa103);
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 103, 5));
  Pliki p;
  std::string zla = Pola({"3", Nazwa("C", 19), "1", "2", "3", "1", "0", "3", "12.5", "0"});
  p.Wejscie({Towar19(1, "A", "1"), Towar19(2, "B", "2"), zla, Towar19(4, "D", "4")});
  EXPECT_FALSE(PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego());
  EXPECT_EQ(NumerBledu, 11);
  EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.LinieDanych, 3);
  EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.NumerPola, 9);
  Rozlaczenie();
  sym.Stop();
  EXPECT_EQ(sym.LiczbaWymian("esc 9E"), 2);
}

TEST(ZapisTowarow, CzesciowyZapisNaKasieWegierskiejToA6h) {
  Symulator sym("[profile]\nprotocols esc\ntype 117\nversion 2\nmax_plu 4000\n[goods]\n5 n=STARA t=1 g=1 p=1\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 117, 2));
  CzesciowyZapisDanychOTowarze = 1;
  Pliki p;
  // The line also brings a new name and tax rate 3, which a partial write has to leave out: the
  // device keeps STARA and t=1.
  p.Wejscie({Pola({"5", Nazwa("NOWA", 18), "3", "4", "77", "990"})});
  EXPECT_TRUE(PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego()) << int{NumerBledu};
  Rozlaczenie();
  sym.Stop();
  EXPECT_EQ(sym.LiczbaWymian("esc A6"), 1);
  EXPECT_EQ(sym.LiczbaWymian("esc 04"), 0);
  // Only group, unit, barcode and price changed.
  EXPECT_NE(sym.Stan().find("5 n=STARA t=1 g=4"), std::string::npos);
  EXPECT_NE(sym.Stan().find("b=77 p=990"), std::string::npos);
}

// On this type the layout of the file decides the form of the BEh record: ten fields give the
// plain record, 15 fields the one with the extension. Both files go over the same link, so the
// difference can come from the file alone.
TEST(ZapisTowarow, RekordBEhZaleznyOdUkladuPliku) {
  Symulator sym("[profile]\nprotocols esc\ntype 121\nmax_plu 4000\n[goods]\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, 121, 1));
  Pliki p;
  p.Wejscie({Towar19(1, "A", "1")});
  EXPECT_TRUE(PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego()) << int{NumerBledu};
  p.Wejscie({Towar19(2, "B", "2", Pola({"1", "1", "1", "3", "511"}))});
  // Clears the layout set by the first file; otherwise the 15-field line would be held to layout
  // 1.
  FormatPlikuZTowarami = 0;
  EXPECT_TRUE(PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego()) << int{NumerBledu};
  Rozlaczenie();
  sym.Stop();
  auto be = sym.Sekwencje(0xBE);
  ASSERT_EQ(be.size(), 2u);
  // After ESC and the code come PLU 2, name 18, tax rate 1, group 1, barcode and flags 6, price
  // and unit 4, and XOR 1, which makes 33 bytes. The extension adds two more.
  EXPECT_EQ(be[0].size(), 2u + 33u);
  // The 2 skips ESC and the code; 21 is the PLU, the name and the tax rate, so this is the group
  // byte.
  EXPECT_EQ(be[0][2 + 21], 2);  // the group as it is
  EXPECT_EQ(be[1].size(), 2u + 35u);
  EXPECT_EQ(be[1][2 + 21], 0x82);  // the group with the extension flag
  EXPECT_NE(sym.Stan().find("2 n=B"), std::string::npos);
  EXPECT_NE(sym.Stan().find("K=1 L=1 M=1 N=3"), std::string::npos);
}

// Fields that share a byte have fewer bits than their type suggests, and a value too large would
// spill into its neighbour. Tax rate and group in one byte stop at 15. Unit 17 is stored as 16,
// one over a nibble. The barcode has 44 bits, so 17592186044416, which is 2^44, is the first too
// large; the price has 28 bits, and 268435456 is 2^28. Group 200 would take the bit of the 80h
// flag.
TEST(ZapisTowarow, WartoscNieMieszczacaSieWBitachJestOdrzucana) {
  const struct {
    const char* opis;
    int32_t typ;
    std::string linia;
    uint8_t pole;
  } p[] = {
      {"tax rate in a nibble", 117, Pola({"1", Nazwa("A", 18), "16", "2", "1", "1"}), 3},
      {"group in a nibble", 117, Pola({"1", Nazwa("A", 18), "1", "16", "1", "1"}), 4},
      {"group with the extension flag", 116, Pola({"1", Nazwa("A", 19), "1", "200", "3", "1", "0", "1", "1", "0"}), 4},
      {"unit in a nibble", 116, Pola({"1", Nazwa("A", 19), "1", "2", "3", "17", "0", "1", "1", "0"}), 6},
      {"barcode bits", 116, Pola({"1", Nazwa("A", 19), "1", "2", "3", "1", "0", "17592186044416", "1", "0"}), 8},
      {"price bits", 116, Pola({"1", Nazwa("A", 19), "1", "2", "3", "1", "0", "1", "268435456", "0"}), 9},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.opis);
    Symulator sym(std::string("[profile]\nprotocols esc\ntype ") + std::to_string(c.typ) + "\nmax_plu 4000\n[goods]\n");
    ASSERT_TRUE(Polaczono(sym, ProtokolTervoESC, c.typ, 2));
    Pliki pl;
    pl.Wejscie({c.linia});
    EXPECT_FALSE(PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego());
    EXPECT_EQ(NumerBledu, 11);
    // The report must name the field at fault, counted from 1, so the user can find it in the
    // line.
    EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.NumerPola, c.pole);
    EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.LinieDanych, 1);
    Rozlaczenie();
    sym.Stop();
    EXPECT_EQ(sym.Stan().find("1 n="), std::string::npos) << "nothing stored";
  }
}

// ---- TervoSTX

constexpr const char* KasaSTX = "[profile]\nprotocols stx\ntype 150\nmax_plu 100000\n[goods]\n";

// A 16-field line of layout 3, with an empty text in field 15 and -1 for no linked PLU. The name
// goes in without filling, since TervoSTX does not ask for a fixed width.
std::string TowarSTX(unsigned plu, const std::string& nazwa, const std::string& kod = "0") {
  return Pola({std::to_string(plu), nazwa, "1", "2", "3", "1", "0", kod, "1250", "0", "0", "0", "0", "1", "", "-1"});
}

// Refusal 6008 is treated as temporary and the same goods are sent again. Two scripted refusals
// and the success that follows make three ADW exchanges, and the caller sees no error.
TEST(ZapisTowarowSTX, ChwiloweOdmowyPowtarzane) {
  Symulator sym(KasaSTX, "stx=ADW/1 refuse 6008\nstx=ADW/2 refuse 6008\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoSTX, 150, 1));
  Pliki p;
  p.Wejscie({TowarSTX(5, "Mleko")});
  EXPECT_TRUE(PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego()) << int{NumerBledu};
  Rozlaczenie();
  sym.Stop();
  EXPECT_EQ(sym.LiczbaWymian("stx ADW"), 3);
  EXPECT_NE(sym.Stan().find("5 n=Mleko"), std::string::npos);
}

// The retries are bounded: a device that keeps refusing gets ten attempts in all, not ten after
// the first. The error is then 236, and the device's own code 6001 is kept in
// NumerBleduRozszerzonego.
TEST(ZapisTowarowSTX, DziesiecOdmowKonczyZapis) {
  Symulator sym(KasaSTX, "stx=ADW refuse 6001\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoSTX, 150, 1));
  Pliki p;
  p.Wejscie({TowarSTX(5, "Mleko")});
  EXPECT_FALSE(PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego());
  EXPECT_EQ(NumerBledu, 236);
  EXPECT_EQ(NumerBleduRozszerzonego, 6001);
  Rozlaczenie();
  sym.Stop();
  EXPECT_EQ(sym.LiczbaWymian("stx ADW"), 10);
}

// A partial write changes goods that exist and does not create them. The device starts with none,
// so PLU 5 ends in error 202.
TEST(ZapisTowarowSTX, CzesciowyZapisBrakujacegoTowaruToBlad202) {
  Symulator sym(KasaSTX);
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoSTX, 150, 1));
  CzesciowyZapisDanychOTowarze = 1;
  Pliki p;
  p.Wejscie({TowarSTX(5, "Mleko")});
  EXPECT_FALSE(PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego());
  EXPECT_EQ(NumerBledu, 202);
  Rozlaczenie();
}

// Here the conflict is over the name: "Mleko" belongs to PLU 9, so PLU 5 is refused and the output
// line names 9 as the owner. The second goods, with a free name, add no line of their own.
TEST(ZapisTowarowSTX, KonfliktNazwyZNumeremPLU) {
  Symulator sym("[profile]\nprotocols stx\ntype 150\nmax_plu 100000\n[goods]\n9 n=Mleko\n");
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoSTX, 150, 1));
  Pliki p;
  p.Wejscie({TowarSTX(5, "Mleko"), TowarSTX(6, "Chleb")});
  p.Wyjscie();
  EXPECT_FALSE(PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego());
  EXPECT_EQ(NumerBledu, 222);
  EXPECT_EQ(p.DaneWyjscia(), std::vector<std::string>{"00005\t222\t00009"});
  Rozlaczenie();
}

TEST(ZapisTowarowSTX, CenaWFormieUrzadzeniaIZlaCena) {
  Symulator sym(KasaSTX);
  ASSERT_TRUE(Polaczono(sym, ProtokolTervoSTX, 150, 1));
  Pliki p;
  std::string l = TowarSTX(5, "Mleko");
  // The price is the first place where "1250" occurs in this line, so the replacement hits field
  // 9. The comma form "12,50" must be stored as the same 1250.
  l.replace(l.find("1250"), 4, "12,50");
  p.Wejscie({l});
  EXPECT_TRUE(PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego()) << int{NumerBledu};
  Rozlaczenie();
  sym.Stop();
  EXPECT_NE(sym.Stan().find("p=1250"), std::string::npos);
}

}  // namespace
