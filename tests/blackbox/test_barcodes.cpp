// Barcodes against simulated devices: additional barcodes written, read
// back and deleted with the device's list checked, main barcodes, the goods
// of a barcode, the prefix tables of registers and checkers and the
// restricted cards; bad input lines in one table; the ends of the page
// walks and the faults of a device's answers.  Every program runs over TCP;
// one run of each kind also over the pseudo-terminal, in both protocols
// where the programs serve both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "sales_shop.h"

namespace {

using sales_shop::Dane;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::Simulator;

using Linie = std::vector<std::string>;

// The tests fill this struct with designated initialisers, which C++ accepts only in declaration
// order, so a new field goes where the existing calls still compile. Podlacz turns it into the
// simulator's fixture. towary, kody, dodatki and sekcje are pasted in as they stand, so each
// non-empty one has to end its last line with a newline.
struct Urzadzenie {
  bool stx = false;
  int typ = 0;              // 0: 116 (TervoESC), 150 (TervoSTX)
  std::string towary{};     // [goods]
  std::string kody{};       // [barcodes]
  std::string dodatki{};    // further profile lines
  std::string sekcje{};     // further sections
  std::string skrypt{};     // faults
  bool pty = false;         // the pseudo-terminal instead of TCP
  int wersja = 2;
  std::string litera = "A";
};

// dodatki lands before "[goods]" and so still belongs to [profile]. It follows the fixed profile
// lines, which lets a test give one of them again, as TenSamStolDwaProtokoly does with
// "protocols". The simulator belongs to the Shop, so the reference must not be used after the Shop
// is gone.
Simulator& Podlacz(Shop& s, const Urzadzenie& u) {
  const int typ = u.typ ? u.typ : (u.stx ? 150 : 116);
  std::string f = "[profile]\nprotocols " + std::string(u.stx ? "stx" : "esc") + "\ntype " + std::to_string(typ) +
                  "\nversion " + std::to_string(u.wersja) + "\nletter " + u.litera +
                  "\nshortname Kasa\nunique ABC12345678\nnumber 01\nblocks yes\nstx_kind ECR\nprice_precision 2\n"
                  "max_plu 60000\n" +
                  u.dodatki + "[goods]\n" + u.towary + "[barcodes]\n" + u.kody + u.sekcje;
  // The protocol goes into the register's line as well as into the fixture: "MUX0:0" or "STX0:0"
  // over the pseudo-terminal, "MUX6:1" or "STX6:1" over TCP. The two have to agree, so both follow
  // from u.stx.
  const std::string asoc = u.stx ? "STX" : "MUX";
  if (u.pty) return s.Attach("1", "COM1:9600:" + asoc + "0:0", {.fixtureText = f, .script = u.skrypt}, 2);
  return s.Attach("1", "COM1:9600:" + asoc + "6:1", {.fixtureText = f, .script = u.skrypt}, 2, "Kasa",
                  "127.0.0.1:1:127.0.0.1:{port}:ABCDEFGH:2:1");
}

bool ZWyjsciem(const std::string& program) { return program.rfind("Rd", 0) == 0 || program == "FindGoodsByCode"; }

RunResult Uruchom(Shop& s, const std::string& program, const Linie& dane = {}) {
  std::string t = "#1\r\n#\r\n#\r\n";
  for (const auto& l : dane) t += (l.rfind('!', 0) == 0 ? l.substr(1) : "$" + l) + "\r\n";
  s.Write("WE.TXT", t);
  return ZWyjsciem(program) ? s.Run(program, {"WE.TXT", "WY.TXT"}) : s.Run(program, {"WE.TXT"});
}

// Line 7 of RAPORT.TXT: the lines read, the field, the line itself.
std::string LiniaBledu(const Shop& s) {
  auto l = Dane(s.Report());
  return l.size() >= 7 ? l[6] : "";
}

// A section of the device's state after Stop().
Linie Sekcja(const Simulator& dev, const char* nazwa) {
  // The state is kept in a local because l points to lines found in it. A section that is missing
  // and one that is empty both come back as an empty list.
  const auto stan = dev.State();
  const auto* l = stan.FindLines(nazwa);
  return l ? *l : Linie{};
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa". The pattern must not be empty, as it would match at each position.
int Wystapienia(const std::string& tekst, const std::string& wzor) {
  int n = 0;
  for (std::size_t p = tekst.find(wzor); p != std::string::npos; p = tekst.find(wzor, p + 1)) ++n;
  return n;
}

// The newline in the pattern ties the mnemonic to the end of its transcript line. The count covers
// the simulator's whole transcript, so requests of earlier programs in the same test add up.
int Zadania(const Simulator& dev, const std::string& mnemonik) {
  return Wystapienia(dev.TranscriptText(), "stx " + mnemonik + "\n");
}

// Whether a TervoESC sequence went out with these data bytes after its
// acknowledgement.
bool Wyslano(const Simulator& dev, const std::string& kod, const std::string& dane) {
  // The closing newline makes this a match of the complete data line, not of its beginning. It
  // suits sequences that the device acknowledges with 06 before the data follows; where the data
  // goes out together with the code, the tests search Exchanges() themselves.
  return dev.Exchanges().find("> 1B " + kod + "\n< 06\n> " + dane + "\n") != std::string::npos;
}

// The bytes the program sent, as text (frames and sequences).
std::string OdPC(const Simulator& dev) {
  const auto b = dev.BytesFromPc();
  return std::string(b.begin(), b.end());
}

std::string Zera(std::size_t n) { return std::string(n, '0'); }

// ---- additional barcodes: written, read back, deleted

struct Rodzaj {
  const char* nazwa;
  bool stx;
  int typ;
  std::size_t naStronie;  // records of a page (TervoSTX: the fixture's page)
  std::size_t szerokosc;  // the barcode's width in the output
};
// Types 99 and 116 lie on either side of the test "typ > 99", by which the tests below choose
// between the EAh and the 8Ah family of sequences. The width 0 of TervoSTX means that the barcode
// is written without padding.
constexpr Rodzaj Rodzaje[] = {
    {"TervoESC_EAh", false, 99, 9, 13}, {"TervoESC_8Ah", false, 116, 8, 18}, {"TervoSTX", true, 150, 3, 0}};

class WRodzajach : public ::testing::TestWithParam<Rodzaj> {};
// The table's names become part of the test names, so GoogleTest requires them to be unique and
// made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Barcodes, WRodzajach, ::testing::ValuesIn(Rodzaje),
                         [](const auto& i) { return std::string(i.param.nazwa); });

// The comparison comes before the subtraction because both sizes are unsigned: with width 0 and
// "111" the difference would wrap round to a huge count of zeros. With width 18, "111" gets 15
// zeros in front.
std::string Wyrownany(const Rodzaj& r, const std::string& kod) {
  return r.szerokosc > kod.size() ? Zera(r.szerokosc - kod.size()) + kod : kod;
}

// Writes a list, reads it back and compares three views of it: the output file, the device's own
// state and the exchanges. Each length gets a Shop of its own, so the counts at the end belong to
// that length alone.
TEST_P(WRodzajach, ZapisanePotemOdczytaneWieleStron) {
  const Rodzaj r = GetParam();
  // One length fills a page exactly and the other leaves a single record on the third page: 8 and
  // 17 records for pages of 8.
  for (std::size_t ile : {r.naStronie, 2 * r.naStronie + 1}) {
    SCOPED_TRACE(ile);
    Shop s;
    auto& dev = Podlacz(s, {.stx = r.stx, .typ = r.typ, .dodatki = "abr_page " + std::to_string(r.naStronie) + "\n"});
    Linie we, oczekiwane, stan;
    for (std::size_t i = 0; i < ile; ++i) {
      // Only PLUs 300 to 303 occur, so with more than four records several barcodes share a PLU.
      // The order of the list must survive that.
      const unsigned plu = 300 + static_cast<unsigned>(i % 4);
      const std::string kod = std::to_string(5901234123457ull + i);
      we.push_back(std::to_string(plu) + "\t" + kod);
      oczekiwane.push_back("00" + std::to_string(plu) + "\t" + Wyrownany(r, kod));
      stan.push_back(std::to_string(plu) + " " + kod);
    }
    ASSERT_EQ(Uruchom(s, "WrExtraBarcodes", we).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "RdExtraBarcodes").status, 0) << s.Report();
    dev.Stop();
    EXPECT_EQ(Dane(s.Read("WY.TXT")), oczekiwane);
    EXPECT_EQ(Sekcja(dev, "barcodes"), stan);
    // One exchange a line, one a page; the list's end on the page after a
    // full one.
    const std::size_t strony = r.stx ? (ile + r.naStronie - 1) / r.naStronie + 1 : ile / r.naStronie + 1;
    // TervoSTX reads one page beyond the last one with records, even after a partly filled page:
    // with pages of 3, 3 records take 2 requests and 7 records take 4. Under TervoESC a partly
    // filled page already ends the list: with pages of 8, 8 records take 2 requests and 17 take 3.
    if (r.stx) {
      EXPECT_EQ(Zadania(dev, "ABW"), static_cast<int>(ile));
      EXPECT_EQ(Zadania(dev, "ABR"), static_cast<int>(strony));
    } else {
      const bool ii = r.typ > 99;
      EXPECT_EQ(Wystapienia(dev.Exchanges(), ii ? "> 1B 8B" : "> 1B EB"), static_cast<int>(ile));
      EXPECT_EQ(Wystapienia(dev.Exchanges(), ii ? "> 1B 8A" : "> 1B EA"), static_cast<int>(strony));
      // The PLU high byte first, the barcode and the page low byte first.
      EXPECT_TRUE(Wyslano(dev, ii ? "8B" : "EB", ii ? "01 2C C1 B2 F6 FC 5D 05 00 00" : "01 2C C1 B2 F6 FC 5D 05"))
          << dev.Exchanges();
      // Page numbers start at 1. The answer checked next is a 00 byte followed at once by the
      // first record, laid out as it was written: two bytes of PLU, then six bytes of barcode on
      // type 99 or eight on type 116.
      EXPECT_TRUE(Wyslano(dev, ii ? "8A" : "EA", "01 00")) << dev.Exchanges();
      EXPECT_NE(dev.Exchanges().find(ii ? "< 00 01 2C C1 B2 F6 FC 5D 05 00 00" : "< 00 01 2C C1 B2 F6 FC 5D 05"),
                std::string::npos);
    }
  }
}

// Deletes by barcode, by PLU and as a whole on one device, so each step works on what the previous
// one left. Of the five entries only "7 111" remains for the last step.
TEST_P(WRodzajach, KasowaniePojedynczychTowaruIWszystkich) {
  const Rodzaj r = GetParam();
  const std::string lista = "7 111\n12 222\n7 333\n40 444\n12 555\n";
  Shop s;
  auto& dev = Podlacz(s, {.stx = r.stx, .typ = r.typ, .kody = lista});
  // "0333" deletes 333 and "5 55" deletes 555: leading zeros and inner spaces do not matter while
  // the barcode is taken as a number. The "x" in the second field is not the text flag "1" and
  // changes nothing.
  ASSERT_EQ(Uruchom(s, "DelExtraBarcodes", {"0333", "5 55\tx"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "DelGoodsBarcodes", {"12", "00040"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdExtraBarcodes").status, 0) << s.Report();
  EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"00007\t" + Wyrownany(r, "111")}));
  ASSERT_EQ(Uruchom(s, "DelAllBarcodes").status, 0) << s.Report();
  dev.Stop();
  EXPECT_TRUE(Sekcja(dev, "barcodes").empty());
  if (r.stx) {
    // Two barcodes, two PLUs and one request for the whole list make five.
    EXPECT_EQ(Zadania(dev, "ABD"), 5);
    EXPECT_NE(OdPC(dev).find("ABD\x1DX333"), std::string::npos);
    EXPECT_NE(OdPC(dev).find("ABD\x1DY"), std::string::npos);
  } else {
    const bool ii = r.typ > 99;
    // 333 is 014Dh, sent low byte first and filled up to eight bytes, or to six on type 99. The
    // PLU of the next check goes high byte first, so 12 is "00 0C". That sequence and 8Eh are the
    // same for both types.
    EXPECT_TRUE(Wyslano(dev, ii ? "8D" : "ED", ii ? "4D 01 00 00 00 00 00 00" : "4D 01 00 00 00 00")) << dev.Exchanges();
    EXPECT_TRUE(Wyslano(dev, "EC", "00 0C"));
    EXPECT_EQ(Wystapienia(dev.Exchanges(), "> 1B 8E\n< 06\n"), 1);
  }
}

// With the text flag "1" the barcode is matched character by character, so "0059" goes and "59"
// stays, although both are the number 59.
TEST(DodatkoweKody, KasowanieWgTekstuNaKasieTundo) {
  Shop s;
  auto& dev = Podlacz(s, {.stx = true, .typ = 4000, .kody = "7 0059\n7 59\n"});
  ASSERT_EQ(Uruchom(s, "DelExtraBarcodes", {"0059\t1"}).status, 0) << s.Report();
  dev.Stop();
  // The literal is split because B, 0, 5 and 9 are hexadecimal digits: joined together, they would
  // be read as part of the \x1D escape. The frames with \x1E further down are split for the same
  // reason.
  EXPECT_NE(OdPC(dev).find("ABD\x1D" "B0059"), std::string::npos);
  EXPECT_EQ(Sekcja(dev, "barcodes"), (Linie{"7 59"}));
}

TEST(DodatkoweKody, TekstSTXJakWyslany) {
  Shop s;
  auto& dev = Podlacz(s, {.stx = true, .kody = "7 \\s0059\\s\n12 12.5\n40 0059\n41 1\\t2\n"});
  ASSERT_EQ(Uruchom(s, "RdExtraBarcodes").status, 0) << s.Report();
  // A TAB of the device's text becomes a space: the line keeps its fields.
  // Texts that are not the decimal form of their number carry the text
  // flag "1", so that the barcode writers send them back as they are.
  EXPECT_EQ(Dane(s.Read("WY.TXT")),
            (Linie{"00007\t 0059 \t1", "00012\t12.5\t1", "00040\t0059\t1", "00041\t1 2\t1"}));
  // The same text as a main barcode is trimmed and padded.
  dev.Stop();
  Shop s2;
  auto& dev2 = Podlacz(s2, {.stx = true, .towary = "7 n=A bt=\\s0059\\s\n12 n=B bt=12.5\n"});
  ASSERT_EQ(Uruchom(s2, "RdMainBarcodes", {"7", "12"}).status, 0) << s2.Report();
  dev2.Stop();
  // Trimming gives "0059", which is filled up with zeros to 13 digits. "12.5" is not made of
  // digits alone and is passed on without padding.
  EXPECT_EQ(Dane(s2.Read("WY.TXT")), (Linie{"00007\t0000000000059", "00012\t12.5"}));
}

// A list read, deleted and written back from the very file that was read
// is the list it was: under TervoSTX the reader marks with the text flag
// "1" every barcode that is not the decimal form the writer would build.
TEST(DodatkoweKody, ListaOdczytanaIZapisanaZPowrotemBezZmian) {
  const struct {
    const char* opis;
    bool stx;
    std::string lista;  // the device's [barcodes], as its state writes them
    Linie linie;        // what RdExtraBarcodes writes
  } przypadki[] = {
      {"TervoESC", false, "5 59\n6 59012\n7 590123412345\n8 123456789012345678\n",
       {"00005\t" + Zera(16) + "59", "00006\t" + Zera(13) + "59012", "00007\t" + Zera(6) + "590123412345",
        "00008\t123456789012345678"}},
      {"TervoSTX", true, "5 0059\n6 590\\s12\n7 0590123412345\n8 123456789012345678\n9 4711\n",
       {"00005\t0059\t1", "00006\t590 12\t1", "00007\t0590123412345\t1", "00008\t123456789012345678",
        "00009\t4711"}},
  };
  // The list makes a full round: read, delete all, write back what was read, read again. Writing
  // the lines unchanged, flag included, is the point, since a lost flag would turn "0059" into 59.
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    Shop s;
    auto& dev = Podlacz(s, {.stx = p.stx, .kody = p.lista});
    ASSERT_EQ(Uruchom(s, "RdExtraBarcodes").status, 0) << s.Report();
    const Linie odczytane = Dane(s.Read("WY.TXT"));
    EXPECT_EQ(odczytane, p.linie);
    ASSERT_EQ(Uruchom(s, "DelAllBarcodes").status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "WrExtraBarcodes", odczytane).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "RdExtraBarcodes").status, 0) << s.Report();
    EXPECT_EQ(Dane(s.Read("WY.TXT")), odczytane);
    if (p.stx) {
      // The barcode and its flag, as the deleter takes them, delete each one.
      Linie kody;
      // Cuts off the five digits of the PLU and the TAB, so "00005\t0059\t1" becomes "0059\t1", a
      // line that the deleter takes.
      for (const auto& l : odczytane) kody.push_back(l.substr(6));
      // The first two entries are the ones to delete because both carry the flag: one has leading
      // zeros, the other a space inside, and neither would be found by its number.
      ASSERT_EQ(Uruchom(s, "DelExtraBarcodes", {kody[0], kody[1]}).status, 0) << s.Report();
      ASSERT_EQ(Uruchom(s, "RdExtraBarcodes").status, 0) << s.Report();
      EXPECT_EQ(Dane(s.Read("WY.TXT")), Linie(odczytane.begin() + 2, odczytane.end()));
    }
    dev.Stop();
    Linie lista;
    // Splits the device's list at its newlines. Each entry has to end with one, the last included,
    // because the next start is computed from the newline found.
    for (std::size_t p0 = 0; p0 < p.lista.size();) {
      const std::size_t k = p.lista.find('\n', p0);
      lista.push_back(p.lista.substr(p0, k - p0));
      p0 = k + 1;
    }
    // The two barcodes deleted above are gone from the device as well. TervoESC skipped that step
    // and keeps its full list.
    if (p.stx) lista.erase(lista.begin(), lista.begin() + 2);
    EXPECT_EQ(Sekcja(dev, "barcodes"), lista);
  }
}

// Checks where the page walk stops and how many page requests it takes. The output is compared
// after a failure too: in the case with status 105 the record read before the refusal is still in
// WY.TXT.
TEST(DodatkoweKody, StronyESC) {
  struct Przypadek {
    const char* opis;
    int typ, wersja;
    std::string kody, dodatki;
    int wynik;
    Linie linie;
    int strony;
  } przypadki[] = {
      {"an FFh-first page is no end", 99, 2, "7 1\n8 2\n", "xb_empty_page 0\n", 0,
       {"00007\t" + Zera(12) + "1", "00008\t" + Zera(12) + "2"}, 2},
      {"an all-zero record inside the list", 116, 2, "7 1\n0 0\n8 2\n", "", 0,
       {"00007\t" + Zera(17) + "1", "00000\t" + Zera(18), "00008\t" + Zera(17) + "2"}, 1},
      {"no end record: the refusal stands", 99, 2, "7 1\n", "xb_no_end yes\n", 105, {"00007\t" + Zera(12) + "1"}, 2},
      {"records of the 122 device carry wrong PLUs", 122, 1, "300 1\n7 2\n", "", 0,
       {"00300\t" + Zera(17) + "1", "00007\t" + Zera(17) + "2"}, 1},
      {"the 122 device of another version", 122, 2, "300 1\n", "", 0, {"00300\t" + Zera(17) + "1"}, 1},
      {"an empty list", 116, 2, "", "", 0, {}, 1},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    Shop s;
    auto& dev = Podlacz(s, {.typ = p.typ, .kody = p.kody, .dodatki = p.dodatki, .wersja = p.wersja});
    EXPECT_EQ(Uruchom(s, "RdExtraBarcodes").status, p.wynik) << s.Report();
    dev.Stop();
    EXPECT_EQ(Dane(s.Read("WY.TXT")), p.linie);
    const std::string kod = p.typ > 99 ? "> 1B 8A" : "> 1B EA";
    // Two records mean two 77h requests in the version 1 case, one for each barcode; they give the
    // PLUs 300 and 7 in the output. The same type with version 2 sends none.
    EXPECT_EQ(Wystapienia(dev.Exchanges(), kod), p.strony) << dev.Exchanges();
    // 77h only on the 122 device of version 1 and letter A, once a record.
    EXPECT_EQ(Wystapienia(dev.Exchanges(), "> 1B 77"), p.typ == 122 && p.wersja == 1 ? 2 : 0);
  }
}

// Faults in the answers to the page requests. Three records on pages of two put the number of
// output lines in step with the place of the fault: a bad first answer leaves none, a bad second
// one leaves the two lines of the first page.
TEST(DodatkoweKody, OdpowiedziSTX) {
  struct Przypadek {
    const char* opis;
    std::string skrypt, dodatki;
    int wynik;
    std::size_t linie;
  } przypadki[] = {
      {"V without A", "stx=ABR/1 drop-field V.A\n", "", 23, 0},
      {"A not a number", "stx=ABR/1 set-field V.A 1x\n", "", 23, 0},
      {"V without B", "stx=ABR/2 drop-field V.B\n", "", 23, 2},
      {"V.A twice", "", "xb_extra.ABR VA7\x1E" "A8\x1E" "B1\n", 23, 2},
      {"a refusal", "stx=ABR/2 refuse 12 W\n", "", 236, 2},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    Shop s;
    auto& dev = Podlacz(s, {.stx = true, .kody = "7 1\n8 2\n9 3\n", .dodatki = "abr_page 2\n" + p.dodatki, .skrypt = p.skrypt});
    EXPECT_EQ(Uruchom(s, "RdExtraBarcodes").status, p.wynik) << s.Report();
    dev.Stop();
    EXPECT_EQ(Dane(s.Read("WY.TXT")).size(), p.linie);
  }
}

// ---- main barcodes and the goods of a barcode

TEST(KodyGlowne, ObaProtokolyIPominieteBraki) {
  // PLU 9 has no goods and is left out without an error, while PLU 7, asked for twice, is answered
  // twice in the order of the input. "00012" is read as 12 and the field after it is ignored.
  for (bool stx : {false, true}) {
    SCOPED_TRACE(stx);
    Shop s;
    // b= supplies the barcode under TervoESC and bt= the one under TervoSTX. PLU 12 has b=0 and no
    // bt=, and both come out as 13 zeros.
    auto& dev = Podlacz(s, {.stx = stx, .towary = "7 n=A b=5901234123457 bt=5901234123457\n12 n=B b=0\n"});
    ASSERT_EQ(Uruchom(s, "RdMainBarcodes", {"7", "9", "00012\tdalsze", "7"}).status, 0) << s.Report();
    dev.Stop();
    // Padded to 13 even on a second-generation register; 9 has no goods.
    EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"00007\t5901234123457", "00012\t" + Zera(13), "00007\t5901234123457"}));
    if (!stx) {
      // This sequence sends the PLU low byte first, 7 as "07 00", unlike the barcode writers and
      // deleters, which send its high byte first.
      EXPECT_TRUE(Wyslano(dev, "78", "07 00"));
    }
  }
}

TEST(KodyGlowne, WszystkieBezTowaruDajaSamNaglowek) {
  Shop s;
  auto& dev = Podlacz(s, {.stx = true, .towary = "7 n=A\n"});
  ASSERT_EQ(Uruchom(s, "RdMainBarcodes", {"8", "9"}).status, 0) << s.Report();
  dev.Stop();
  EXPECT_TRUE(Dane(s.Read("WY.TXT")).empty());
  // Finding nothing is a success, and the output file still gets its three "#" lines, so it can be
  // told from a run that wrote no file.
  EXPECT_EQ(Dane(s.Read("WY.TXT"), '#').size(), 3u);
}

// An answer with a shifted PLU, with 19 digits or with spaces alone must end the program with
// status 23 before a data line is written.
TEST(KodyGlowne, ZlaOdpowiedzSTX) {
  for (const char* d : {"adr_plu_skew 1\n", "adr_field.H 1234567890123456789\n", "adr_field.H \\s\\s\n"}) {
    SCOPED_TRACE(d);
    Shop s;
    auto& dev = Podlacz(s, {.stx = true, .towary = "7 n=A\n", .dodatki = d});
    EXPECT_EQ(Uruchom(s, "RdMainBarcodes", {"7"}).status, 23) << s.Report();
    dev.Stop();
    EXPECT_TRUE(Dane(s.Read("WY.TXT")).empty());
  }
}

TEST(TowarWgKodu, DodatkowyIGlownyZeSpacjami) {
  Shop s;
  auto& dev = Podlacz(s, {.towary = "40 n=C b=777\n", .kody = "300 5901234123457\n"});
  // The lookup drops spaces and leading zeros, but the output repeats the field as it was typed.
  // The first barcode is an additional one and the second a main one. The third is sent as 0 and
  // refused, which makes the status 202 while the two lines found before it stay.
  ASSERT_EQ(Uruchom(s, "FindGoodsByCode", {"590 1234 123457", "00777", "   "}).status, 202) << s.Report();
  dev.Stop();
  EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"590 1234 123457\t00300", "00777\t00040"}));
  EXPECT_TRUE(Wyslano(dev, "77", "C1 B2 F6 FC 5D 05 00 00"));
  // A field of spaces alone is barcode 0.
  EXPECT_TRUE(Wyslano(dev, "77", "00 00 00 00 00 00 00 00"));
}

// ---- bad input lines

TEST(KodyZleLinie, JednaTablica) {
  // raport holds the number of lines read, the field and the line. Three header lines come first,
  // so a fault in the first data line reports 4 and one in the second reports 5; "4\t7" means that
  // field 7 is missing from a line of six. ileWyslanych shows that the good lines before the fault
  // were already sent and those after it were not.
  struct Przypadek {
    const char* opis;
    const char* program;
    bool stx;
    int typ;
    Linie dane;  // a line "!..." goes into the file without its "$"
    int wynik;
    std::string raport;   // line 7 of RAPORT.TXT (empty: not checked)
    const char* wyslane;  // the exchanges of the good lines
    int ileWyslanych;
  } przypadki[] = {
      {"14 digits on type 99", "WrExtraBarcodes", false, 99, {"5\t1", "5\t12345678901234", "5\t2"}, 11,
       "5\t2\t$5\t12345678901234", "> 1B EB", 1},
      {"14 digits on type 100", "WrExtraBarcodes", false, 100, {"5\t1", "5\t12345678901234"}, 0, "", "> 1B 8B", 2},
      {"19 digits", "WrExtraBarcodes", true, 150, {"5\t1", "5\t1234567890123456789"}, 11,
       "5\t2\t$5\t1234567890123456789", "stx ABW", 1},
      {"an empty barcode", "WrExtraBarcodes", false, 116, {"5\t1", "5\t\t1"}, 11, "", "> 1B 8B", 1},
      {"14 zeros and 5 digits", "WrExtraBarcodes", false, 99, {"5\t0000000000000012345"}, 0, "", "> 1B EB", 1},
      {"14 zeros and 5 digits", "WrExtraBarcodes", true, 99, {"5\t0000000000000012345"}, 0, "", "stx ABW", 1},
      {"14 zeros and 5 digits as text", "WrExtraBarcodes", true, 150, {"5\t1", "5\t0000000000000012345\t1"}, 11,
       "5\t2\t$5\t0000000000000012345\t1", "stx ABW", 1},
      {"a letter in the barcode", "WrExtraBarcodes", true, 150, {"5\t1", "5\t12a"}, 11, "5\t2\t$5\t12a", "stx ABW", 1},
      {"PLU 70000 under TervoESC", "DelGoodsBarcodes", false, 116, {"5", "70000"}, 11, "5\t1\t$70000", "> 1B EC", 1},
      {"19 characters", "FindGoodsByCode", false, 116, {"7", "1234567890123456789"}, 11, "", "> 1B 77", 1},
      {"a malformed line", "FindGoodsByCode", false, 116, {"7", "!7"}, 11, "", "> 1B 77", 1},
      {"no data line", "WrExtraBarcodes", false, 116, {}, 10, "", "> 1B 8B", 0},
      {"six prefix fields under TervoSTX", "WrBarcodePrefixes", true, 150, {"AB\tCD\tEF\tGH\tIJ\tKL"}, 11,
       "4\t7\t$AB\tCD\tEF\tGH\tIJ\tKL", "stx YRW", 0},
      {"a space beside a character", "WrBarcodePrefixes", true, 150, {"AB\tC \tEF\tGH\tIJ\tKL\tMN\tOP\tQR\tST"}, 11,
       "", "stx YRW", 0},
      {"a byte 80h", "WrBarcodePrefixes", true, 150, {"AB\tCD\tEF\tGH\tIJ\tKL\tMN\tOP\tQR\tS\x80"}, 11, "",
       "stx YRW", 0},
      {"a prefix of three", "WrBarcodePrefixes", false, 116, {"AB\tCD\tEFG\tGH\tIJ\tKL"}, 11, "4\t3\t$AB\tCD\tEFG\tGH\tIJ\tKL",
       "> 1B D8", 0},
      {"five prefixes", "WrCheckerPrefixes", false, 109, {"AB\tCD\tEF\tGH\tIJ"}, 11, "", "> 1B 0A", 0},
      {"no data line", "WrCheckerPrefixes", false, 109, {}, 10, "", "> 1B 0A", 0},
      {"card 2^47", "WrRestrictedCards", false, 116, {"140737488355327", "140737488355328"}, 11,
       "5\t1\t$140737488355328", "> 1B 7C", 1},
      {"card 2^48 + 5", "WrRestrictedCards", false, 116, {"5", "281474976710661"}, 11, "", "> 1B 7C", 1},
      {"13 hexadecimal digits", "WrRestrictedCards", false, 116, {"$1", "$1234567890123"}, 11, "", "> 1B 7C", 1},
  };
  // The length limits apply to the number, not to the characters typed: 14 zeros and 5 digits pass
  // as 12345, yet the same field with the text flag has 19 characters and is refused. For cards
  // the largest value taken is 140737488355327, which is 2^47 - 1.
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.opis) + " " + p.program);
    Shop s;
    // Barcode 7 on PLU 5 gives the good lines something to hit: the lookup of "7" and the deletion
    // for PLU 5 both succeed, so only the bad line decides the status.
    auto& dev = Podlacz(s, {.stx = p.stx, .typ = p.typ, .kody = "5 7\n"});
    EXPECT_EQ(Uruchom(s, p.program, p.dane).status, p.wynik) << s.Report();
    dev.Stop();
    if (!p.raport.empty()) {
      EXPECT_EQ(LiniaBledu(s), p.raport) << s.Report();
    }
    const std::string wymiany = p.stx ? dev.TranscriptText() : dev.Exchanges();
    EXPECT_EQ(Wystapienia(wymiany, p.wyslane), p.ileWyslanych) << wymiany;
  }
}

// Under TervoSTX the flagged "00 59" is stored as text with its space, while "0059" with flag "2"
// and "0 059" without a flag are both the number 59. TervoESC stores numbers only, so there all
// three lines are the same barcode and it ends at PLU 7.
TEST(KodyZleLinie, TekstowaFlagaZachowujeZera) {
  for (bool stx : {false, true}) {
    Shop s;
    auto& dev = Podlacz(s, {.stx = stx});
    ASSERT_EQ(Uruchom(s, "WrExtraBarcodes", {"5\t00 59\t1", "6\t0059\t2", "7\t0 059"}).status, 0) << s.Report();
    dev.Stop();
    // A barcode held already moves to the PLU written last.
    const Linie lista = stx ? Linie{"5 00\\s59", "7 59"} : Linie{"7 59"};
    EXPECT_EQ(Sekcja(dev, "barcodes"), lista);
  }
}

// ---- the TervoESC-only programs under TervoSTX

TEST(TylkoTervoESC, OdmowaPodTervoSTXBezWysylania) {
  for (const char* program : {"FindGoodsByCode", "DelAllCheckerBarcodes", "RdCheckerPrefixes", "WrCheckerPrefixes",
                              "WrRestrictedCards"}) {
    SCOPED_TRACE(program);
    Shop s;
    auto& dev = Podlacz(s, {.stx = true});
    EXPECT_EQ(Uruchom(s, program, {"AB\tCD\tEF\tGH\tIJ\tKL"}).status, 238) << s.Report();
    dev.Stop();
    // The refusal has to come before any exchange of barcodes or prefixes, whichever of the five
    // programs was started.
    EXPECT_EQ(Zadania(dev, "ABR") + Zadania(dev, "YRR") + Zadania(dev, "YRW"), 0);
  }
}

// ---- prefixes

TEST(Przedrostki, TenSamStolDwaProtokoly) {
  // Ten different values make a swapped position visible. The table does not follow the order of
  // the frame: p4 to p6 are L.A to L.C and p7 is K.D, so the writer has to send 26 after 22 and 23
  // only in the L field.
  const std::string stol = "[prefixes]\np1 20\np2 21\np3 22\np4 23\np5 24\np6 25\np7 26\np8 27\np9 28\np10 29\n";
  Shop s;
  auto& dev = Podlacz(s, {.stx = true, .dodatki = "protocols esc,stx\n", .sekcje = stol});
  ASSERT_EQ(Uruchom(s, "RdBarcodePrefixes").status, 0) << s.Report();
  // K.A K.B K.C L.A L.B L.C K.D K.E L.D L.E.
  const Linie dziesiec = {"20\t21\t22\t23\t24\t25\t26\t27\t28\t29"};
  EXPECT_EQ(Dane(s.Read("WY.TXT")), dziesiec);
  s.Write("WY2.TXT", "");
  // The reader's own output is the input here, header included, so Run is called directly instead
  // of through Uruchom, which would build a new file.
  ASSERT_EQ(s.Run("WrBarcodePrefixes", {"WY.TXT"}).status, 0) << s.Report();
  EXPECT_EQ(Zadania(dev, "YRW"), 1);
  EXPECT_NE(OdPC(dev).find("YRW\x1DKA20\x1E" "B21\x1E" "C22\x1E" "D26\x1E" "E27\x1DLA23"),
            std::string::npos);
  dev.Stop();
  EXPECT_EQ(dev.State().Get("p7", "", "prefixes"), "26");
}

TEST(Przedrostki, ESCSzescPolIOdczytZapis) {
  Shop s;
  // The fixture has seven prefixes although TervoESC handles six. The seventh must not appear in
  // the output and must still be "26" after the write.
  auto& dev = Podlacz(s, {.sekcje = "[prefixes]\np1 20\np2 21\np3 22\np4 \\t3\np5 24\np6 2\\x00\np7 26\n"});
  ASSERT_EQ(Uruchom(s, "RdBarcodePrefixes").status, 0) << s.Report();
  // TAB and NUL bytes become spaces: the line keeps its six fields.
  EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"20\t21\t22\t 3\t24\t2 "}));
  // Any two bytes, two spaces and a space beside a character included.
  ASSERT_EQ(Uruchom(s, "WrBarcodePrefixes", {"  \tA \t\xE9z\t23\t24\t25\tdalsze"}).status, 0) << s.Report();
  // The six prefixes go out as twelve bytes without separators: two spaces are "20 20", "A " is
  // "41 20" and the byte E9h with "z" is "E9 7A". The seventh field of the line is ignored.
  EXPECT_TRUE(Wyslano(dev, "D8", "20 20 41 20 E9 7A 32 33 32 34 32 35"));
  ASSERT_EQ(Uruchom(s, "RdBarcodePrefixes").status, 0) << s.Report();
  EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"  \tA \t\xE9z\t23\t24\t25"}));
  dev.Stop();
  EXPECT_EQ(dev.State().Get("p7", "", "prefixes"), "26");
}

// An empty prefix is two spaces in the files and a bare field letter in the frame. The reader
// turns one into the other and the writer turns it back, so writing two spaces clears a prefix:
// "AB" in p1 is gone at the end.
TEST(Przedrostki, PustyPrzedrostekSTX) {
  Shop s;
  auto& dev = Podlacz(s, {.stx = true, .sekcje = "[prefixes]\np1 AB\n"});
  ASSERT_EQ(Uruchom(s, "RdBarcodePrefixes").status, 0) << s.Report();
  const std::string linia = "AB\t  \t  \t  \t  \t  \t  \t  \t  \t  ";
  EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{linia}));
  // What the reader wrote, the writer sends back (a last prefix of two
  // spaces included).
  ASSERT_EQ(s.Run("WrBarcodePrefixes", {"WY.TXT"}).status, 0) << s.Report();
  EXPECT_NE(OdPC(dev).find("YRW\x1DKAAB\x1E" "B\x1E" "C\x1E" "D\x1E" "E\x1DLA\x1E" "B\x1E" "C\x1E" "D\x1E" "E"),
            std::string::npos);
  ASSERT_EQ(Uruchom(s, "WrBarcodePrefixes", {"  \tCD\t  \t  \t  \t  \t  \t  \t  \tEF"}).status, 0) << s.Report();
  EXPECT_NE(OdPC(dev).find("YRW\x1DKA\x1E" "BCD\x1E" "C\x1E" "D\x1E" "E\x1DLA\x1E" "B\x1E" "C\x1E" "D\x1E" "EEF"),
            std::string::npos);
  dev.Stop();
  EXPECT_EQ(dev.State().Get("p1", "", "prefixes"), "");
  EXPECT_EQ(dev.State().Get("p10", "", "prefixes"), "EF");
}

// Each of these answers is refused as a whole, with status 23 and no data line. Two spaces sent by
// the device count as a fault, although the reader itself writes two spaces for a prefix that is
// empty.
TEST(Przedrostki, ZlaOdpowiedzSTX) {
  struct Przypadek {
    const char* opis;
    std::string skrypt, dodatki;
  } przypadki[] = {
      {"two spaces", "stx=YRR set-field K.A \\s\\s\n", ""},
      {"no K", "stx=YRR drop-field K\n", ""},
      {"no L.E", "stx=YRR drop-field L.E\n", ""},
      {"three characters", "stx=YRR set-field L.B ABC\n", ""},
      {"K twice", "", "xb_extra.YRR KA11\n"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    Shop s;
    auto& dev = Podlacz(s, {.stx = true, .dodatki = p.dodatki, .skrypt = p.skrypt});
    EXPECT_EQ(Uruchom(s, "RdBarcodePrefixes").status, 23) << s.Report();
    dev.Stop();
    EXPECT_TRUE(Dane(s.Read("WY.TXT")).empty());
  }
}

TEST(Przedrostki, Sprawdzarka) {
  Shop s;
  auto& dev = Podlacz(s, {.typ = 109, .sekcje = "[checker_prefixes]\np1 20\np2 21\np3 22\np4 23\np5 24\np6 25\n"});
  ASSERT_EQ(Uruchom(s, "RdCheckerPrefixes").status, 0) << s.Report();
  EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"20\t21\t22\t23\t24\t25"}));
  ASSERT_EQ(s.Run("WrCheckerPrefixes", {"WY.TXT"}).status, 0) << s.Report();
  // Replaces the table that was just written back, with an empty second prefix among the others.
  // The read after it shows that the two spaces came through as they were.
  ASSERT_EQ(Uruchom(s, "WrCheckerPrefixes", {"AB\t  \tCD\tEF\tGH\tIJ"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdCheckerPrefixes").status, 0) << s.Report();
  EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"AB\t  \tCD\tEF\tGH\tIJ"}));
  dev.Stop();
  // The checker takes the twelve bytes together with the code and answers 00; no 06 comes in
  // between, so Wyslano would not find this exchange.
  EXPECT_NE(dev.Exchanges().find("> 1B 0A 41 42 20 20 43 44 45 46 47 48 49 4A\n< 00\n"), std::string::npos)
      << dev.Exchanges();
  EXPECT_EQ(dev.State().Get("p6", "", "checker_prefixes"), "IJ");
}

TEST(Przedrostki, ProfilKierujeSekwencjeSprawdzarki) {
  // With the authorisation's reading of 0Ah and 0Bh the checker refuses
  // the prefix read (it demands no authorisation), nothing is written.
  Shop s;
  auto& dev = Podlacz(s, {.typ = 109, .dodatki = "checker_prefixes no\n"});
  // Only a failure is required here, not a particular status. The exchange below shows that the
  // cause is the device's 15h after 0Bh.
  EXPECT_NE(Uruchom(s, "RdCheckerPrefixes").status, 0) << s.Report();
  dev.Stop();
  EXPECT_TRUE(Dane(s.Read("WY.TXT")).empty());
  EXPECT_NE(dev.Exchanges().find("> 1B 0B\n< 15"), std::string::npos) << dev.Exchanges();
}

// ---- checker memory and restricted cards

TEST(PamiecSprawdzarki, Skasowana) {
  Shop s;
  auto& dev = Podlacz(s, {.typ = 109, .sekcje = "[checker_barcodes]\n1 2\n3 4\n"});
  ASSERT_EQ(Uruchom(s, "DelAllCheckerBarcodes").status, 0) << s.Report();
  dev.Stop();
  EXPECT_TRUE(Sekcja(dev, "checker_barcodes").empty());
  EXPECT_NE(dev.Exchanges().find("> 1B 10 06\n< 00\n"), std::string::npos) << dev.Exchanges();
}

TEST(KartyZastrzezone, ListaWPostaciach) {
  Shop s;
  auto& dev = Podlacz(s, {});
  // One list with the accepted forms of a card number: decimal, hexadecimal after "$" or "0x", and
  // characters in quotes. $1A2B is 6699; 'AB' puts 41h in the lowest byte and 42h in the next,
  // which makes 4241h, or 16961.
  ASSERT_EQ(Uruchom(s, "WrRestrictedCards", {"140737488355327", "$1A2B", "6699", " 'AB' ", "0x10\tdalsze"}).status, 0)
      << s.Report();
  dev.Stop();
  EXPECT_EQ(Sekcja(dev, "restricted"), (Linie{"140737488355327", "6699", "6699", "16961", "16"}));
  EXPECT_TRUE(Wyslano(dev, "7C", "FF FF FF FF FF 7F"));
  // $1A2B and 6699 are the same number and both are sent: the program does not drop duplicates,
  // and the device's list keeps both. A count is needed because Wyslano only tells whether the
  // bytes occur.
  EXPECT_EQ(Wystapienia(dev.Exchanges(), "> 2B 1A 00 00 00 00\n"), 2);
  EXPECT_TRUE(Wyslano(dev, "7C", "41 42 00 00 00 00"));
}

TEST(KartyZastrzezone, BezLiniiIOdmowa) {
  Shop s;
  // The fault is set for the second 7Ch request. The run without data lines ends with status 10
  // and sends no card, so that request is card 2 of the run after it.
  auto& dev = Podlacz(s, {.skrypt = "esc=7C/2 status 102\n"});
  EXPECT_EQ(Uruchom(s, "WrRestrictedCards", {}).status, 10);
  EXPECT_EQ(Uruchom(s, "WrRestrictedCards", {"1", "2", "3"}).status, 202) << s.Report();
  dev.Stop();
  // The device kept the second before its answer was replaced; the third
  // is never sent.
  EXPECT_EQ(Sekcja(dev, "restricted"), (Linie{"1", "2"}));
}

// ---- over the pseudo-terminal

TEST(KodyPrzezPty, KodyDodatkoweIGlowne) {
  for (bool stx : {false, true}) {
    SCOPED_TRACE(stx);
    Shop s;
    // Both b= and bt= are set, so one fixture serves the two protocols. Main barcodes are padded
    // to 13 digits in either case, whereas the additional barcode 777 is padded to 18 under
    // TervoESC only.
    auto& dev = Podlacz(s, {.stx = stx, .towary = "5 n=A b=12 bt=12\n", .pty = true});
    ASSERT_EQ(Uruchom(s, "WrExtraBarcodes", {"5\t777", "6\t888"}).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "DelExtraBarcodes", {"888"}).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "RdExtraBarcodes").status, 0) << s.Report();
    EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{stx ? "00005\t777" : "00005\t" + Zera(15) + "777"}));
    ASSERT_EQ(Uruchom(s, "RdMainBarcodes", {"5"}).status, 0) << s.Report();
    EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{"00005\t0000000000012"}));
    dev.Stop();
  }
}

TEST(KodyPrzezPty, PrzedrostkiIKarty) {
  for (bool stx : {false, true}) {
    SCOPED_TRACE(stx);
    Shop s;
    auto& dev = Podlacz(s, {.stx = stx, .pty = true});
    // The line has ten prefixes under TervoSTX and six under TervoESC. Restricted cards are tried
    // under TervoESC alone, since WrRestrictedCards refuses a TervoSTX register.
    const std::string linia = stx ? "AB\tCD\tEF\tGH\tIJ\tKL\tMN\tOP\tQR\tST" : "AB\tCD\tEF\tGH\tIJ\tKL";
    ASSERT_EQ(Uruchom(s, "WrBarcodePrefixes", {linia}).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "RdBarcodePrefixes").status, 0) << s.Report();
    EXPECT_EQ(Dane(s.Read("WY.TXT")), (Linie{linia}));
    if (!stx) {
      ASSERT_EQ(Uruchom(s, "WrRestrictedCards", {"12"}).status, 0) << s.Report();
    }
    dev.Stop();
    if (!stx) {
      EXPECT_EQ(Sekcja(dev, "restricted"), (Linie{"12"}));
    }
  }
}

}  // namespace
