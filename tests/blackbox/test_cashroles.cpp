// The cashier table, cashier rights, cashier kinds and payment form
// programs against simulated registers: round trips with the register's
// state compared, the ends of the lists, transport failures, bad input
// lines, the levels of the TervoSTX payment forms and the passwords kept
// out of every file but the reader's output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "checks.h"
#include "harness.h"
#include "sales_shop.h"
#include "wymiany.h"

namespace {

using sales_shop::Dane;
using sales_shop::OdPc;
using sales_shop::Wymiany;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::Simulator;
using wymiany::LiniaBledu;
using wymiany::WszystkiePliki;
using wymiany::Zamaskowana;

// Only the state text is usually given; type and version are set by the tests that go through the
// register profiles below.
std::string KasaESC(const std::string& dodatki = "", int typ = 116, int wersja = 2) {
  return sales_shop::RejestrESC(typ, wersja, dodatki);
}
std::string KasaSTX(const std::string& dodatki = "") { return sales_shop::RejestrSTX(dodatki); }

// The register profiles of the payment forms and the cashier table.
struct Profil {
  // Used in the failure traces only; the behaviour of the simulated register comes from type and
  // version.
  const char* Nazwa;
  int Typ, Wersja;
};
constexpr Profil StaraPolska{"old Polish", 103, 5};
constexpr Profil NowszaPolska{"newer Polish", 116, 2};
// Versions 3 and 4 of type 117 are kept apart because they differ in the third payment form:
// version 3 neither lists it nor is sent it.
constexpr Profil WegierskaV3{"Hungarian v3", 117, 3};
constexpr Profil WegierskaV4{"Hungarian v4", 117, 4};
constexpr Profil WegierskaTCU{"Hungarian TCU", 151, 2};

// Takes the same arguments as PrzezPty, so a test picks the network or the serial line by name
// alone.
Simulator& PrzezTCP(Shop& s, const std::string& fixture, const std::string& skrypt = "") {
  return sales_shop::PodlaczPrzezTCP(s, fixture, skrypt);
}
Simulator& PrzezPty(Shop& s, const std::string& fixture, const std::string& skrypt = "") {
  // The connection string follows the fixture text, so a TervoSTX state must contain these words
  // or the line is set up as MUX0.
  const bool stx = fixture.find("protocols stx") != std::string::npos;
  return s.Attach("1", stx ? "COM1:9600:STX0:0" : "COM1:9600:MUX0:0", {.fixtureText = fixture, .script = skrypt}, 1);
}

// Each call rewrites WE.TXT and names the same WY.TXT, so lines that are to be written back are
// first taken with Wyjscie and then passed in as dane.
RunResult Uruchom(Shop& s, const std::string& program, const std::vector<std::string>& dane = {}) {
  s.WriteInput("WE.TXT", "1", dane);
  return s.Run(program, {"WE.TXT", "WY.TXT"});
}

std::vector<std::string> Wyjscie(const Shop& s) { return Dane(s.Read("WY.TXT")); }

// A longer text comes back unchanged, which the tests of names that are too long rely on: Pola(18,
// ...) is one short of a 19-character field and Pola(20, ...) one over.
std::string Pola(std::size_t n, const std::string& t) { return std::string(t).append(n > t.size() ? n - t.size() : 0, ' '); }

std::string Slowo(const std::string& t) {
  // Spaces divide the fields of a state line. Each one is written as \s, the trailing ones of a
  // padded name included, so that the name remains one word.
  std::string w;
  for (char c : t) w += c == ' ' ? std::string("\\s") : std::string(1, c);
  return w;
}

// A cashier of the register's store.
std::string Kasjer(int n, const std::string& nazwa, const std::string& haslo, int flagi, int prawa = 0) {
  // The password is given by the caller and r holds the second byte of rights, which only some
  // registers report.
  return std::to_string(n) + " n=" + Slowo(nazwa) + " p=" + haslo + " f=" + std::to_string(flagi) +
         " r=" + std::to_string(prawa) + "\n";
}

// The state line of cashier n ("" when none).
std::string StanKasjera(const Simulator& d, int n) {
  const auto stan = d.State();
  const auto* l = stan.FindLines("cashiers");
  if (!l) return "";
  // The number is matched together with the space after it, so cashier 1 is not taken for 10. The
  // line is cut before " i=" to leave the shift information out of the comparisons.
  for (const auto& t : *l)
    if (t.rfind(std::to_string(n) + " ", 0) == 0) return t.substr(0, t.find(" i="));
  return "";
}

std::vector<std::string> Numery(const std::vector<std::string>& linie) {
  std::vector<std::string> w;
  // A line without a tab is returned whole, since substr then takes everything.
  for (const auto& l : linie) w.push_back(l.substr(0, l.find('\t')));
  return w;
}

// A request whose data section is exactly this went out (the section is
// followed by the four check characters and ETX).
bool WyslanaSekcja(const Simulator& d, const std::string& sekcja) {
  const std::string od = OdPc(d);
  // The text may also occur as the beginning of a longer section, so the search goes on after each
  // hit. A hit counts only with 1Ch right before it and ETX exactly four characters behind it,
  // which shows that no further field was sent.
  for (auto p = od.find(sekcja); p != std::string::npos; p = od.find(sekcja, p + 1))
    if (p > 0 && od[p - 1] == '\x1C' && od.substr(p + sekcja.size() + 4, 1) == "\x03") return true;
  return false;
}

// Tabs divide the fields, so there is one more field than tabs, and an empty last field is counted
// as well.
int LiczbaPol(const std::string& l) { return static_cast<int>(std::count(l.begin(), l.end(), '\t')) + 1; }

// ---- The protocols ------------------------------------------------------------------

TEST(KasjerzyRejestru, ProgramyTylkoTervoESCPodTervoSTX) {
  for (const char* program : {"WrCashiers", "DelCashiers", "RdCashierRights", "WrCashierRights"}) {
    SCOPED_TRACE(program);
    Shop s;
    auto& d = PrzezTCP(s, KasaSTX("[cashiers]\n" + Kasjer(1, "A", "1234", 0)));
    EXPECT_EQ(Uruchom(s, program, {"1"}).status, 238) << s.Report();
    d.Stop();
    // The refusal comes before the line is used at all: not even an identification is sent.
    EXPECT_TRUE(d.BytesFromPc().empty()) << d.Exchanges();
  }
}

// ---- Cashiers ----------------------------------------------------------------------

TEST(KasjerzyRejestru, ListaESCZLukamiIKoniecZakresu) {
  {
    Shop s;
    auto& d = PrzezTCP(s, KasaESC("cashier_max 8\n[cashiers]\n" + Kasjer(1, Pola(19, "ANNA"), "1111", 0x06) +
                                  Kasjer(2, Pola(19, "BOGDAN"), "2222", 0x00) + Kasjer(5, Pola(19, "EWA"), "5555", 0xFF)));
    ASSERT_EQ(Uruchom(s, "RdCashiers").status, 0) << s.Report();
    // Numbers 3 and 4 have no cashier and leave no trace in the output. The last two fields come
    // from the flags: both are 1 for 06h and FFh and both 0 for 00h.
    EXPECT_EQ(Wyjscie(s), (std::vector<std::string>{Shop::Line({"01", Pola(19, "ANNA"), "1111", "1", "1"}),
                                                    Shop::Line({"02", Pola(19, "BOGDAN"), "2222", "0", "0"}),
                                                    Shop::Line({"05", Pola(19, "EWA"), "5555", "1", "1"})}));
    d.Stop();
    EXPECT_EQ(Wymiany(d, "esc B0"), 9);  // 1 to 8, and 9 beyond the range
  }
  for (const char* program : {"RdCashiers", "RdCashierRights"}) {
    SCOPED_TRACE(std::string(program) + ": 203 for number 1");
    Shop s;
    // With a limit of 0 even the first number is refused. That is an empty list and not an error,
    // so the status is 0 and only the '#' lines are written.
    PrzezTCP(s, KasaESC("cashier_max 0\n"));
    EXPECT_EQ(Uruchom(s, program).status, 0) << s.Report();
    EXPECT_TRUE(Wyjscie(s).empty());
    EXPECT_EQ(Dane(s.Read("WY.TXT"), '#').size(), 3u);
  }
  for (const char* program : {"RdCashiers", "RdCashierRights"}) {
    SCOPED_TRACE(std::string(program) + ": every number defined, no end mark");
    Shop s;
    auto& d = PrzezTCP(s, KasaESC("fill_255 yes\n"));
    EXPECT_EQ(Uruchom(s, program).status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s).size(), 255u);
    d.Stop();
    // The walk ends after 255 because the numbers run out, without a request for a 256th.
    EXPECT_EQ(Wymiany(d, "esc B0"), 255);
  }
}

// Both TervoESC readers ask every number once, in order, passing over the
// numbers without a cashier (204) at the start, in the middle and before the
// last, up to the first beyond the range (203).
TEST(KasjerzyRejestru, ListaESCPytaKazdyNumerRaz) {
  for (const char* program : {"RdCashiers", "RdCashierRights"}) {
    SCOPED_TRACE(program);
    Shop s;
    // Cashiers exist only at 2 and at the last allowed number 6, so there are holes at the start
    // and in the middle.
    auto& d = PrzezTCP(s, KasaESC("cashier_max 6\n[cashiers]\n" + Kasjer(2, Pola(19, "DRUGI"), "2222", 0x08) +
                                  Kasjer(6, Pola(19, "SZOSTY"), "6666", 0x10)));
    ASSERT_EQ(Uruchom(s, program).status, 0) << s.Report();
    std::vector<std::string> numery;
    for (const auto& l : Wyjscie(s)) numery.push_back(l.substr(0, l.find('\t')));
    EXPECT_EQ(numery, (std::vector<std::string>{"02", "06"}));
    d.Stop();
    // Number 7 is the first beyond cashier_max 6 and is the request that ends the list.
    EXPECT_EQ(sales_shop::NumeryZadan(d, "B0"), (std::vector<int>{1, 2, 3, 4, 5, 6, 7})) << d.Exchanges();
  }
}

TEST(KasjerzyRejestru, OdczytDoZapisuZostawiaFlagi) {
  struct Przypadek {
    Profil Kasa;
    // The number of fields in a reader's line, 5 or 10 by the kind of register. It also tells
    // below which commands the writer uses.
    int Pol;
  };
  for (const Przypadek& p : {Przypadek{NowszaPolska, 5}, Przypadek{WegierskaV3, 10}}) {
    SCOPED_TRACE(p.Kasa.Nazwa);
    Shop s;
    std::string k = "[cashiers]\n";
    // The values form three pairs of complements (00 and FF, A5 and 5A, 02 and FD), so each bit is
    // tried both set and clear.
    const int flagi[] = {0x00, 0xFF, 0xA5, 0x5A, 0x02, 0xFD};
    for (int i = 0; i < 6; ++i) k += Kasjer(i + 1, Pola(19, "KASJER" + std::to_string(i)), "P" + std::to_string(i) + "XY", flagi[i]);
    auto& d = PrzezTCP(s, KasaESC(k, p.Kasa.Typ, p.Kasa.Wersja));
    ASSERT_EQ(Uruchom(s, "RdCashiers").status, 0) << s.Report();
    const auto linie = Wyjscie(s);
    ASSERT_EQ(linie.size(), 6u);
    for (const auto& l : linie) EXPECT_EQ(LiczbaPol(l), p.Pol) << l;
    // The reader's own lines are the writer's input, which holds the two programs to one format.
    ASSERT_EQ(Uruchom(s, "WrCashiers", linie).status, 0) << s.Report();
    d.Stop();
    // The state must be what it was before, flags included, even the bits the lines of a 5-field
    // register do not show.
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(StanKasjera(d, i + 1), "" + std::to_string(i + 1) + " n=" + Slowo(Pola(19, "KASJER" + std::to_string(i))) +
                                           " p=P" + std::to_string(i) + "XY f=" + std::to_string(flagi[i]) + " x=0 k=0 r=0");
    EXPECT_EQ(Wymiany(d, "esc B1"), 6);
    // Registers with 10 fields need a second command, B2h, for each cashier; the others are
    // written with B1h alone.
    EXPECT_EQ(Wymiany(d, "esc B2"), p.Pol == 10 ? 6 : 0);
  }
}

TEST(KasjerzyRejestru, WegierskieBityIPola9I10) {
  const std::string n19 = Pola(19, "JAN"), h = "1234";
  struct Przypadek {
    std::vector<std::string> Bity;  // fields 4 to 10
    // The flags before and after the write, as one byte.
    int Przed, Po;
  };
  // Fields 5 to 8 together own the bits B8h. Ones turn 02h into BAh, and zeros turn FFh into 47h.
  // Fields 9 and 10 own 40h and 04h, so zeros there as well turn FFh into 03h. With field 9 empty
  // both are left alone, and the 1 in field 10 sets nothing.
  const std::vector<Przypadek> przypadki = {
      {{"1", "0", "0", "0", "0"}, 0x00, 0x00},            // field 4 is not sent: 02h stays clear
      {{"0", "1", "1", "1", "1"}, 0x02, 0xBA},            // 02h stays set
      {{"0", "0", "0", "0", "0"}, 0xFF, 0x47},            // without 9 and 10: 40h and 04h kept
      {{"0", "0", "0", "0", "0", "0", "0"}, 0xFF, 0x03},  // with them: cleared
      {{"0", "0", "0", "0", "0", "1", "Y"}, 0x00, 0x44},
      {{"0", "0", "0", "0", "0", "", "1"}, 0x40, 0x40},   // an empty field 9 is absent
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(Shop::Line(p.Bity));
    Shop s;
    // Cashier 3 already has the same name and password, so only the flags can differ after the
    // write.
    auto& d = PrzezTCP(s, KasaESC("[cashiers]\n" + Kasjer(3, n19, h, p.Przed), WegierskaV3.Typ, WegierskaV3.Wersja));
    std::vector<std::string> pola = {"3", n19, h};
    // The rows have 5 or 7 values, so the line ends at field 8 or at field 10.
    pola.insert(pola.end(), p.Bity.begin(), p.Bity.end());
    ASSERT_EQ(Uruchom(s, "WrCashiers", {Shop::Line(pola)}).status, 0) << s.Report();
    d.Stop();
    EXPECT_NE(StanKasjera(d, 3).find(" f=" + std::to_string(p.Po) + " "), std::string::npos) << StanKasjera(d, 3);
    // One line takes three exchanges over these three commands.
    EXPECT_EQ(Wymiany(d, "esc B1") + Wymiany(d, "esc B0") + Wymiany(d, "esc B2"), 3);
  }
}

TEST(KasjerzyRejestru, KasowanieIOdczyt) {
  Shop s;
  auto& d = PrzezPty(s, KasaESC("cashier_max 6\n[cashiers]\n" + Kasjer(1, Pola(19, "A"), "1111", 0) +
                                Kasjer(2, Pola(19, "B"), "2222", 0) + Kasjer(4, Pola(19, "D"), "4444", 0)));
  // The second line gives the number in hexadecimal and has a further field, which is ignored.
  ASSERT_EQ(Uruchom(s, "DelCashiers", {"2", "$04\tdalsze"}).status, 0) << s.Report();
  ASSERT_EQ(Uruchom(s, "RdCashiers").status, 0) << s.Report();
  EXPECT_EQ(Numery(Wyjscie(s)), std::vector<std::string>{"01"});
  // A number without a cashier, and one beyond the range: the register's errors.
  EXPECT_EQ(Uruchom(s, "DelCashiers", {"2"}).status, 204) << s.Report();
  // The run stops at number 7, beyond the range, so the line for cashier 1 is not carried out. The
  // state check below finds him still there.
  EXPECT_EQ(Uruchom(s, "DelCashiers", {"7", "1"}).status, 203) << s.Report();
  d.Stop();
  EXPECT_NE(StanKasjera(d, 1), "");
  EXPECT_EQ(StanKasjera(d, 2), "");
  EXPECT_EQ(StanKasjera(d, 4), "");
}

TEST(KasjerzyRejestru, UprawnieniaOdczytDoZapisu) {
  Shop s;
  std::string k = "[cashiers]\n";
  const int flagi[] = {0x00, 0xFF, 0xA5, 0x5A};
  // The second byte of rights also differs between the cashiers, from 81h to 84h, so a mix-up
  // between them would show.
  for (int i = 0; i < 4; ++i) k += Kasjer(i + 1, Pola(19, "K"), "1234", flagi[i], 0x81 + i);
  auto& d = PrzezTCP(s, KasaESC(k));
  ASSERT_EQ(Uruchom(s, "RdCashierRights").status, 0) << s.Report();
  const auto linie = Wyjscie(s);
  ASSERT_EQ(linie.size(), 4u);
  // Lowest bit first: fields 2 to 6 are the bits 08h to 80h of the flags, 0 0 1 0 1 for A5h, and
  // fields 7 to 14 are the eight bits of the second byte, 1 1 0 0 0 0 0 1 for 83h.
  EXPECT_EQ(linie[2], Shop::Line({"03", "0", "0", "1", "0", "1", "1", "1", "0", "0", "0", "0", "0", "1"}));
  // The rights bits of each line inverted, then written back.
  std::vector<std::string> odwrocone;
  for (const auto& l : linie) {
    std::string w = l.substr(0, 2);
    // The number takes two characters and a tab, so field 2 stands at index 3 and each later one
    // two places on, field 6 at 11. The new values are given as T and N, which the writer takes as
    // well as 1 and 0.
    for (int f = 2; f <= 6; ++f) w += "\t" + std::string(l[3 + 2 * (f - 2)] == '1' ? "N" : "T");
    // Field 7 is not a value the writer could use, and the run still succeeds: it reads only the
    // first six fields.
    odwrocone.push_back(w + "\tdalsze");
  }
  ASSERT_EQ(Uruchom(s, "WrCashierRights", odwrocone).status, 0) << s.Report();
  d.Stop();
  // Inverting five rights changes exactly F8h, so A5h becomes 5Dh. The low three bits, which the
  // line does not carry, stay as they were.
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(StanKasjera(d, i + 1).find(" f=" + std::to_string(flagi[i] ^ 0xF8) + " "), std::string::npos)
        << StanKasjera(d, i + 1);
  // The second byte is asked for only after the cashier was found to exist.
  EXPECT_EQ(Wymiany(d, "esc 6D"), 4);  // none for the free number 5
  EXPECT_EQ(Wymiany(d, "esc B2"), 4);
}

TEST(KasjerzyRejestru, UprawnieniaBezDrugiegoBajtu) {
  struct Przypadek {
    const char* Opis;
    std::string Profil;
    std::string Koniec;  // fields 7 to 14, or none
  };
  // Both cashiers have all rights set. If the register answers 6Dh with NAK, the eight unknown
  // fields are printed as question marks; on the Hungarian register the line simply ends after
  // field 6. Neither case is an error.
  const std::vector<Przypadek> przypadki = {
      {"6Dh refused with NAK", KasaESC("seq6d no\n[cashiers]\n" + Kasjer(1, "K", "1", 0xF8, 0xFF)), "\t?\t?\t?\t?\t?\t?\t?\t?"},
      {"Hungarian register", KasaESC("[cashiers]\n" + Kasjer(1, "K", "1", 0xF8, 0xFF), 117, 3), ""},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Opis);
    Shop s;
    PrzezTCP(s, p.Profil);
    ASSERT_EQ(Uruchom(s, "RdCashierRights").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s), std::vector<std::string>{"01\t1\t1\t1\t1\t1" + p.Koniec});
  }
  {
    SCOPED_TRACE("another error of 6Dh: no line, its error");
    Shop s;
    // Only the second request of 6Dh fails. A status from the register is not treated like a NAK:
    // cashier 2 gets no line and the status 4 comes out as 104.
    PrzezTCP(s, KasaESC("[cashiers]\n" + Kasjer(1, "K", "1", 0) + Kasjer(2, "L", "2", 0)), "esc=6D/2 status 4\n");
    EXPECT_EQ(Uruchom(s, "RdCashierRights").status, 104) << s.Report();
    EXPECT_EQ(Numery(Wyjscie(s)), std::vector<std::string>{"01"});
  }
}

TEST(KasjerzyRejestru, ListaSTX) {
  std::string k = "cashier_max 40\n[cashiers]\n";
  // There are 35 cashiers, more than the reader takes under TervoSTX. The names end with a space
  // and the passwords look like decimals, so any trimming or conversion would show.
  for (int n = 1; n <= 35; ++n) k += Kasjer(n, "Kasjer " + std::to_string(n) + " ", "1.5" + std::to_string(n), n % 3 == 0 ? 2 : 0);
  {
    SCOPED_TRACE("over 30 cashiers");
    Shop s;
    auto& d = PrzezTCP(s, KasaSTX(k));
    ASSERT_EQ(Uruchom(s, "RdCashiers").status, 0) << s.Report();
    const auto linie = Wyjscie(s);
    // The reader stops after number 30 although the register has five more, and it sends no
    // request beyond it.
    ASSERT_EQ(linie.size(), 30u);
    // Name and password as received; the flag field and the numbers reformatted.
    EXPECT_EQ(linie[2], "3\tKasjer 3 \t1.53\t1\t0");
    EXPECT_EQ(linie[29], "30\tKasjer 30 \t1.530\t1\t0");
    d.Stop();
    EXPECT_EQ(Wymiany(d, "stx CDR"), 30);
  }
  struct Przypadek {
    std::string Skrypt;
    int Status;
    std::size_t Linii;
  };
  // A bad answer costs only its own line as long as it is not the last one: 30 less 1 gives 29
  // lines and status 0. The same fault at number 30 becomes the status of the run.
  const std::vector<Przypadek> przypadki = {
      {"stx=CDR/7 drop-field E\n", 0, 29},   // a bad answer before the last: dropped
      {"stx=CDR/7 refuse 7\n", 0, 29},       // a refusal before the last: dropped
      {"stx=CDR/30 drop-field E\n", 23, 29},
      {"stx=CDR/30 refuse 7\n", 23, 29},
      {"stx=CDR/7 silent\n", 21, 6},         // a time-out ends the run at once
      {"stx=CDR/30 silent\n", 21, 29},
      {"stx=CDR/9 refuse 12 A\n", 0, 8},     // 203: the end of the list
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Skrypt);
    Shop s;
    auto& d = PrzezPty(s, KasaSTX(k), p.Skrypt);
    EXPECT_EQ(Uruchom(s, "RdCashiers").status, p.Status) << s.Report();
    EXPECT_EQ(Wyjscie(s).size(), p.Linii);
    d.Stop();
  }
}

TEST(KasjerzyRejestru, ListaSTXNieudanyZapis) {
  // Lines of some 400 characters into a file system of 8 kB: the write
  // fails within the first 30 cashiers, and the run ends there with 17.
  std::string k = "cashier_max 40\n[cashiers]\n";
  // Thirty such lines need more than 12,000 bytes, so the 8 kB are used up at about the twentieth
  // cashier.
  for (int n = 1; n <= 30; ++n) k += Kasjer(n, std::string(400, 'K'), "1234", 0);
  checks::ZWlasnymiMontowaniami([&] {
    Shop s;
    checks::MalyDysk dysk(s, "8k");
    // Without the small file system the test could not fill the disk, so it fails at once with a
    // reason instead of giving a false result.
    ASSERT_TRUE(dysk.Gotowy()) << "tmpfs cannot be mounted here";
    auto& d = PrzezTCP(s, KasaSTX(k));
    // The output goes to the small file system, so the input is written and the program started by
    // hand instead of with Uruchom.
    s.WriteInput("WE.TXT", "1");
    RunResult r = s.Run("RdCashiers", {"WE.TXT", "maly/WY.TXT"});
    d.Stop();
    EXPECT_EQ(r.status, 17) << s.Report();
    const int zadan = Wymiany(d, "stx CDR");
    // Reading had begun and was cut short: more than one request went out, but fewer than the
    // thirty of a full walk.
    EXPECT_GT(zadan, 1);
    EXPECT_LT(zadan, 30);
    // A cashier whose line could not be written was already asked for, so there may be fewer lines
    // than requests.
    EXPECT_LE(Dane(s.Read("maly/WY.TXT")).size(), static_cast<std::size_t>(zadan));
  });
}

// ---- Bad lines ----------------------------------------------------------------------

TEST(KasjerzyRejestru, ZleLinie) {
  struct Przypadek {
    const char* Program;
    Profil Kasa;
    std::string Dobra, Zla;
    int Pole;
    const char* Kod;  // the exchanges of a good line
    int NaLinie;
    // Which field the report has to mask. The programs whose lines carry no password expect their
    // line copied as it is.
    int Haslo;  // the password field of the program's lines, 0 none
  };
  const std::string n19 = Pola(19, "JAN"), h = "1234";
  // The shortest good line for the Hungarian register: it must reach field 8, while three fields
  // are enough for the newer Polish one.
  const std::string w = Shop::Line({"1", n19, h, "0", "1", "0", "1", "0"});
  // A full line of 119 fields: number, name, 16 single bits (3 to 18), two numbers (19 and 20) and
  // 99 further bits (21 to 119).
  std::vector<std::string> rodzaj = {"1", Pola(19, "KIEROWNIK")};
  for (int i = 0; i < 16; ++i) rodzaj.push_back(i % 2 ? "1" : "0");
  rodzaj.push_back("100");
  rodzaj.push_back("0");
  for (int j = 0; j < 99; ++j) rodzaj.push_back(j % 3 ? "0" : "1");
  // Gives the good line with one field replaced. The field is counted from 1 as in the error
  // report, hence the subtraction.
  auto rodzajZ = [&](std::size_t pole, const std::string& t) {
    auto r = rodzaj;
    r[pole - 1] = t;
    return Shop::Line(r);
  };
  // One field short, so the error must name field 119.
  std::vector<std::string> krotki(rodzaj.begin(), rodzaj.end() - 1);
  const std::string dobryRodzaj = Shop::Line(rodzaj);
  // Each row breaks one rule. Passwords have exactly 4 characters and names exactly 19; a
  // Hungarian line with field 9 must have field 10 too; kinds run from 1 to 8; fields 19 and 20 go
  // up to 100; a payment form's name has at most 13 characters under TervoESC.
  const std::vector<Przypadek> przypadki = {
      {"WrCashiers", NowszaPolska, Shop::Line({"1", n19, h}), Shop::Line({"2", Pola(18, "JAN"), h}), 2, "esc B1", 1, 3},
      {"WrCashiers", NowszaPolska, Shop::Line({"1", n19, h}), Shop::Line({"2", Pola(20, "JAN"), h}), 2, "esc B1", 1, 3},
      {"WrCashiers", NowszaPolska, Shop::Line({"1", n19, h}), Shop::Line({"2", n19, "123"}), 3, "esc B1", 1, 3},
      {"WrCashiers", NowszaPolska, Shop::Line({"1", n19, h}), Shop::Line({"2", n19, "12345"}), 3, "esc B1", 1, 3},
      {"WrCashiers", NowszaPolska, Shop::Line({"1", n19, h}), Shop::Line({"256", n19, h}), 1, "esc B1", 1, 3},
      {"WrCashiers", WegierskaV3, w, Shop::Line({"2", n19, h, "0", "1", "0", "1"}), 8, "esc B1", 1, 3},
      {"WrCashiers", WegierskaV3, w, Shop::Line({"2", n19, h, "0", "1", "2", "1", "0"}), 6, "esc B1", 1, 3},
      {"WrCashiers", WegierskaV3, w, Shop::Line({"2", n19, h, "0", "1", "0", "1", "0", "1"}), 10, "esc B1", 1, 3},
      {"WrCashiers", WegierskaV3, w, Shop::Line({"2", n19, h, "0", "1", "0", "1", "0", "1", "x"}), 10, "esc B1", 1, 3},
      {"DelCashiers", NowszaPolska, "1", "-1", 1, "esc F0", 1, 0},
      {"WrCashierRights", NowszaPolska, "1\t1\t1\t1\t1\t1", "1\t1\t1\t1\t1", 6, "esc B2", 1, 0},
      {"WrCashierRights", NowszaPolska, "1\t1\t1\t1\t1\t1", "1\t1\t1\t2\t1\t1", 4, "esc B2", 1, 0},
      {"WrCashierRoles", NowszaPolska, dobryRodzaj, rodzajZ(1, "0"), 1, "esc 89", 1, 0},
      {"WrCashierRoles", NowszaPolska, dobryRodzaj, rodzajZ(1, "9"), 1, "esc 89", 1, 0},
      {"WrCashierRoles", NowszaPolska, dobryRodzaj, rodzajZ(19, "101"), 19, "esc 89", 1, 0},
      {"WrCashierRoles", NowszaPolska, dobryRodzaj, rodzajZ(20, "101"), 20, "esc 89", 1, 0},
      {"WrCashierRoles", NowszaPolska, dobryRodzaj, rodzajZ(2, Pola(18, "X")), 2, "esc 89", 1, 0},
      {"WrCashierRoles", NowszaPolska, dobryRodzaj, rodzajZ(10, "2"), 10, "esc 89", 1, 0},
      {"WrCashierRoles", NowszaPolska, dobryRodzaj, Shop::Line(krotki), 119, "esc 89", 1, 0},
      {"WrPayForms", NowszaPolska, "1\tGOTOWKA", "2\t" + std::string(14, 'N'), 2, "esc C8", 1, 0},
      {"WrPayForms", NowszaPolska, "1\tGOTOWKA", "2", 2, "esc C8", 1, 0},
      {"WrPayForms", NowszaPolska, "1\tGOTOWKA", "x\tKARTA", 1, "esc C8", 1, 0},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.Program) + " " + p.Kasa.Nazwa + " " + p.Zla.substr(0, 60));
    Shop s;
    auto& d = PrzezTCP(s, KasaESC("[cashiers]\n" + Kasjer(1, n19, h, 0) + Kasjer(2, n19, h, 0), p.Kasa.Typ, p.Kasa.Wersja));
    // The good line is repeated after the bad one, so a program that carried on after the error
    // would show too many exchanges.
    RunResult r = Uruchom(s, p.Program, {p.Dobra, p.Zla, p.Dobra});
    d.Stop();
    EXPECT_EQ(r.status, 11) << s.Report();
    EXPECT_EQ(LiniaBledu(s), "5\t" + std::to_string(p.Pole) + "\t$" + (p.Haslo ? Zamaskowana(p.Zla, p.Haslo) : p.Zla));
    EXPECT_EQ(Wymiany(d, p.Kod), p.NaLinie) << d.Exchanges();
    if (std::string(p.Program) == "WrCashiers") {
      // Cashier 2 is the one most of the bad lines name, and his flags must still be those of the
      // fixture.
      EXPECT_NE(StanKasjera(d, 2).find(" f=0 "), std::string::npos);
    }
  }
  // One number of 100 passes.
  Shop s;
  PrzezTCP(s, KasaESC());
  // Field 19 of this line is 100 already, so the limit holds for each of the two fields and not
  // for their sum.
  EXPECT_EQ(Uruchom(s, "WrCashierRoles", {rodzajZ(20, "100")}).status, 0) << s.Report();
}

TEST(KasjerzyRejestru, BezLiniiDanych) {
  for (const char* program : {"WrCashiers", "DelCashiers", "WrCashierRights", "WrCashierRoles", "WrPayForms"}) {
    SCOPED_TRACE(program);
    Shop s;
    PrzezTCP(s, KasaESC());
    EXPECT_EQ(Uruchom(s, program).status, 10) << s.Report();
  }
}

// ---- Cashier kinds --------------------------------------------------------------------

// A record of 36 bytes as the state's hex.
std::string Rekord(int k) {
  // The record is built in the order of the line's fields: 19 bytes of name, two bytes with 16
  // bits, two numbers, and 13 bytes of further bits, 36 bytes in all.
  std::string name = Pola(19, "RODZAJ " + std::to_string(k));
  std::string hex;
  char b[4];
  for (char c : name) {
    std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(c));
    hex += b;
  }
  // The last two depend on k, so each kind has its own numbers: kind 1 gets 10 and 99, kind 8 gets
  // 80 and 92.
  const int reszta[] = {0xA5, 0x3C, k * 10, 100 - k};
  for (int v : reszta) {
    std::snprintf(b, sizeof b, "%02X ", v);
    hex += b;
  }
  for (int i = 0; i < 13; ++i) {
    // The final byte is FFh on purpose. Thirteen bytes have 104 bits for 99 fields, so five of
    // them have no field, and here they start out set.
    std::snprintf(b, sizeof b, "%02X", i == 12 ? 0xFF : (k * 17 + i * 29) & 0xFF);
    hex += b;
    // No space follows the last byte, because the test replaces the last two characters of the
    // text to change byte 36.
    if (i < 12) hex += ' ';
  }
  return hex;
}

TEST(RodzajeKasjerow, ESCOdczytDoZapisu) {
  std::string k = "[cashier_kinds]\n";
  for (int i = 1; i <= 8; ++i) k += std::to_string(i) + " " + Rekord(i) + "\n";
  Shop s;
  auto& d = PrzezTCP(s, KasaESC(k));
  ASSERT_EQ(Uruchom(s, "RdCashierRoles").status, 0) << s.Report();
  const auto linie = Wyjscie(s);
  ASSERT_EQ(linie.size(), 8u);
  for (const auto& l : linie) EXPECT_EQ(LiczbaPol(l), 119);
  // Bits are printed lowest first: A5h gives 1 0 1 0 0 1 0 1 and 3Ch gives 0 0 1 1 1 1 0 0. Then
  // come 10 and 99, and the 1 after them is the lowest bit of the first following byte, 11h.
  EXPECT_EQ(linie[0].rfind("1\t" + Pola(19, "RODZAJ 1") + "\t1\t0\t1\t0\t0\t1\t0\t1\t0\t0\t1\t1\t1\t1\t0\t0\t10\t99\t1\t", 0),
            0u)
      << linie[0];
  ASSERT_EQ(Uruchom(s, "WrCashierRoles", linie).status, 0) << s.Report();
  d.Stop();
  // Reading and writing share the code 89h: nine requests to read, the ninth being refused as
  // beyond the list, and eight to write.
  EXPECT_EQ(Wymiany(d, "esc 89"), 9 + 8);
  const auto stan = d.State();
  const auto* l = stan.FindLines("cashier_kinds");
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->size(), 8u);
  for (int i = 1; i <= 8; ++i) {
    std::string r = Rekord(i);
    // Twelve full bytes hold 96 of the 99 bits, so three remain for byte 36. The writer sends the
    // rest as zeros, and FFh becomes 07h.
    r.replace(r.size() - 2, 2, "07");  // the five unused bits of byte 36
    EXPECT_EQ((*l)[static_cast<std::size_t>(i - 1)], std::to_string(i) + " " + r);
  }
}

TEST(RodzajeKasjerow, STXTekstRejestruBajtWBajt) {
  // The doubled backslashes leave the escapes in the text for the fixture to decode. The first
  // kind has trailing spaces, a decimal and the separators 1Eh and 1Fh, all of which would suffer
  // from any reformatting.
  const std::string k =
      "kind_max 3\n[stx_cashier_kinds]\n1 D1\\x1DNKIEROWNIK\\s\\s\\x1DA1.5\\x1EB2\\x1FC\\x1D" "P0101\n"
      "2 D2\\x1DNKASJER\n3 D3\n";
  Shop s;
  auto& d = PrzezTCP(s, KasaSTX(k));
  ASSERT_EQ(Uruchom(s, "RdCashierRoles").status, 0) << s.Report();
  const auto linie = Wyjscie(s);
  ASSERT_EQ(linie.size(), 3u);
  // The line is the register's text with its leading 1Dh and is not split into tab-separated
  // fields. The literals are broken after an escape wherever a hexadecimal digit follows.
  EXPECT_EQ(linie[0], "\x1D" "D1\x1DNKIEROWNIK  \x1D" "A1.5\x1E" "B2\x1F" "C\x1DP0101");
  ASSERT_EQ(Uruchom(s, "WrCashierRoles", linie).status, 0) << s.Report();
  d.Stop();
  const std::string od = OdPc(d);
  // Each line goes back exactly as it was read, its own first 1Dh included, behind the one that
  // follows the code CKW.
  for (const auto& l : linie) EXPECT_TRUE(WyslanaSekcja(d, "CKW\x1D" + l)) << l << "\n" << od;
  EXPECT_NE(d.StateText().find("1 D1\\x1DNKIEROWNIK  \\x1DA1.5\\x1EB2\\x1FC\\x1DP0101\n"), std::string::npos)
      << d.StateText();
}

TEST(RodzajeKasjerow, STXKoniecIOdpowiedziNiepoprawne) {
  struct Przypadek {
    std::string Skrypt;
    int Status;
    std::size_t Linii;
  };
  // The third answer is spoiled, so two lines remain. A refusal 12 that names N is an error and
  // does not end the list.
  const std::vector<Przypadek> przypadki = {
      {"", 0, 8},
      {"stx=CKR/3 set-field D 4\n", 23, 2},
      {"stx=CKR/3 drop-field D\n", 23, 2},
      {"stx=CKR/3 refuse 12 N\n", 236, 2},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Skrypt);
    Shop s;
    auto& d = PrzezTCP(s, KasaSTX(), p.Skrypt);
    EXPECT_EQ(Uruchom(s, "RdCashierRoles").status, p.Status) << s.Report();
    EXPECT_EQ(Wyjscie(s).size(), p.Linii);
    d.Stop();
    if (p.Status == 0) {
      // Eight kinds and the ninth request whose refusal ends the walk.
      EXPECT_EQ(Wymiany(d, "stx CKR"), 9);
    }
  }
  {
    SCOPED_TRACE("kinds 1 to 8, then 208");
    Shop s;
    auto& d = PrzezTCP(s, KasaESC());
    EXPECT_EQ(Uruchom(s, "RdCashierRoles").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s).size(), 8u);
    d.Stop();
    EXPECT_EQ(Wymiany(d, "esc 89"), 9);
  }
}

TEST(RodzajeKasjerow, STXZnakiRamkiWLinii) {
  struct Przypadek {
    std::string Linia;
    int Status;
  };
  // The separators 1Eh and 1Fh belong to the text and may pass, while 02h, 03h and 1Ch would break
  // the frame of the message and are refused.
  const std::vector<Przypadek> przypadki = {
      {"\x1D" "D1\x1DN\x1E" "A\x1F" "B", 0},
      {"\x1D" "D1\x1DN\x02", 11},
      {"\x1D" "D1\x1DN\x03", 11},
      {"\x1D" "D1\x1DN\x1C", 11},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Status);
    Shop s;
    auto& d = PrzezTCP(s, KasaSTX());
    RunResult r = Uruchom(s, "WrCashierRoles", {"\x1D" "D2\x1DNDOBRY", p.Linia});
    d.Stop();
    EXPECT_EQ(r.status, p.Status) << s.Report();
    // The good first line is sent in either case, so a bad second line leaves exactly one CKW.
    EXPECT_EQ(Wymiany(d, "stx CKW"), p.Status ? 1 : 2);
    if (p.Status) {
      // The whole line counts as one field here, so the error is reported in field 1.
      EXPECT_EQ(LiniaBledu(s).substr(0, 4), "5\t1\t");
    }
  }
}

// ---- Payment forms ---------------------------------------------------------------------

std::string Formy(int ile, const std::string& dodatki = "") {
  // The extra settings have to stand before the section heading, or they would be read as payment
  // forms.
  std::string t = "payform_count " + std::to_string(ile) + "\n" + dodatki + "[payforms]\n";
  const char* nazwy[] = {"GOTOWKA", "KARTA", "CZEK", "BON", "PRZELEW", "KREDYT"};
  // There are six names, so a larger count gives a register that has more forms than are described
  // here.
  for (int i = 0; i < ile && i < 6; ++i) t += std::to_string(i + 1) + " n=" + nazwy[i] + "\n";
  return t;
}

TEST(FormyPlatnosci, OdczytESCWedlugProfilu) {
  struct Przypadek {
    Profil Kasa;
    std::vector<std::string> Linie;
    // How many C9h and D7h requests one reading takes; the test reads twice and expects double.
    int C9, D7;
  };
  const auto L = [](const std::string& n, const std::string& nazwa) { return n + "\t" + Pola(13, nazwa); };
  // The register has five forms in each case, and the profile decides how many are seen. C9h
  // yields two or three forms, with one D7h for the third on the later Hungarian ones. The newer
  // Polish register is asked with D7h alone, five times for the forms and once for the end.
  const std::vector<Przypadek> przypadki = {
      {StaraPolska, {L("1", "GOTOWKA"), L("2", "KARTA"), L("3", "CZEK")}, 1, 0},
      {WegierskaV3, {L("1", "GOTOWKA"), L("2", "KARTA")}, 1, 0},
      {WegierskaV4, {L("1", "GOTOWKA"), L("2", "KARTA"), L("3", "CZEK")}, 1, 1},
      {WegierskaTCU, {L("1", "GOTOWKA"), L("2", "KARTA"), L("3", "CZEK")}, 1, 1},
      {NowszaPolska, {L("1", "GOTOWKA"), L("2", "KARTA"), L("3", "CZEK"), L("4", "BON"), L("5", "PRZELEW")}, 0, 6},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Kasa.Nazwa);
    Shop s;
    auto& d = PrzezTCP(s, KasaESC(Formy(5), p.Kasa.Typ, p.Kasa.Wersja));
    ASSERT_EQ(Uruchom(s, "RdPayForms").status, 0) << s.Report();
    EXPECT_EQ(Wyjscie(s), p.Linie);
    // Written back: the register's forms as they were.
    std::vector<std::string> zmienione;
    // An N is put before each name and two characters are cut from its padded end, which leaves 12
    // of the 13 allowed.
    for (const auto& l : Wyjscie(s)) zmienione.push_back(l.substr(0, 2) + "N" + l.substr(2, 11));
    ASSERT_EQ(Uruchom(s, "WrPayForms", zmienione).status, 0) << s.Report();
    ASSERT_EQ(Uruchom(s, "RdPayForms").status, 0) << s.Report();
    std::vector<std::string> oczekiwane;
    // The reader pads to 13 again, so the expected line gets back the space that was not written.
    for (const auto& l : zmienione) oczekiwane.push_back(Shop::Line({l.substr(0, 1), Pola(13, l.substr(2))}));
    EXPECT_EQ(Wyjscie(s), oczekiwane);
    d.Stop();
    EXPECT_EQ(Wymiany(d, "esc C9"), 2 * p.C9);
    EXPECT_EQ(Wymiany(d, "esc D7"), 2 * p.D7);
    // One C8h for each line written, and none for the readings.
    EXPECT_EQ(Wymiany(d, "esc C8"), static_cast<int>(p.Linie.size()));
  }
}

TEST(FormyPlatnosci, ZapisESCTrzeciaFormaWegierska) {
  struct Przypadek {
    Profil Kasa;
    // On the later Hungarian registers form 3 goes out under the number 00, on the newer Polish
    // one under 03.
    const char* Wyslane;  // the data of C8h for form 3, or none
  };
  for (const auto& p : {Przypadek{WegierskaV3, nullptr}, Przypadek{WegierskaV4, "> 00 4E 4F 57 41 20"},
                        Przypadek{WegierskaTCU, "> 00 4E 4F 57 41 20"}, Przypadek{NowszaPolska, "> 03 4E 4F 57 41 20"}}) {
    SCOPED_TRACE(p.Kasa.Nazwa);
    Shop s;
    auto& d = PrzezTCP(s, KasaESC(Formy(3), p.Kasa.Typ, p.Kasa.Wersja));
    ASSERT_EQ(Uruchom(s, "WrPayForms", {"3\tNOWA", "1\tGOTOWKA12345"}).status, 0) << s.Report();
    d.Stop();
    // On the Hungarian v3 register form 3 is passed over without an error, and the line after it
    // is still written.
    EXPECT_EQ(Wymiany(d, "esc C8"), p.Wyslane ? 2 : 1);
    if (p.Wyslane) {
      // NOWA is filled with nine spaces to 13 bytes: one is in the table's text and eight are
      // added here.
      EXPECT_NE(d.Exchanges().find(std::string(p.Wyslane) + " 20 20 20 20 20 20 20 20\n"), std::string::npos)
          << d.Exchanges();
    }
    EXPECT_NE(d.Exchanges().find("> 01 47 4F 54 4F 57 4B 41 31 32 33 34 35 20\n"), std::string::npos) << d.Exchanges();
  }
}

TEST(FormyPlatnosci, OdczytSTXPoziomy) {
  struct Przypadek {
    // The register's payform_level, which decides how many fields each form has in its answers.
    int Poziom;
    std::string Skrypt;
    int Status;
    std::vector<std::string> Linie;
  };
  // Form 2 gives only a name and X, so the higher levels must show what the values not set look
  // like: 0 for r, s and u and an empty text.
  const std::string f = "[payforms]\n1 n=GOTOWKA X=2 r=1 s=7 t=Opis\\sx u=1\n2 n=KARTA\\sPLATNICZA\\sVISA X=10\n";
  const std::vector<Przypadek> przypadki = {
      {0, "", 0, {"1\tGOTOWKA      ", "2\tKARTA PLATNICZA VISA"}},
      {1, "", 0, {"1\tGOTOWKA      \t2", "2\tKARTA PLATNICZA VISA\t10"}},
      {3, "", 0, {"1\tGOTOWKA      \t2\t1\t7", "2\tKARTA PLATNICZA VISA\t10\t0\t0"}},
      {5, "", 0, {"1\tGOTOWKA      \t2\t1\t7\tOpis x\t1", "2\tKARTA PLATNICZA VISA\t10\t0\t0\t\t0"}},
      {5, "stx=YPR/2 drop-field s\n", 23, {"1\tGOTOWKA      \t2\t1\t7\tOpis x\t1"}},
      {5, "stx=YPR/2 drop-field u\n", 23, {"1\tGOTOWKA      \t2\t1\t7\tOpis x\t1"}},
      {5, "stx=YPR/2 set-field X 11\n", 23, {"1\tGOTOWKA      \t2\t1\t7\tOpis x\t1"}},
      {5, "stx=YPR/2 set-field M 3\n", 23, {"1\tGOTOWKA      \t2\t1\t7\tOpis x\t1"}},
      {0, "stx=YPR/1 set-field N " + std::string(21, 'N') + "\n", 23, {}},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::to_string(p.Poziom) + " " + p.Skrypt);
    Shop s;
    auto& d = PrzezTCP(s, KasaSTX("payform_count 2\npayform_level " + std::to_string(p.Poziom) + "\n" + f), p.Skrypt);
    EXPECT_EQ(Uruchom(s, "RdPayForms").status, p.Status) << s.Report();
    EXPECT_EQ(Wyjscie(s), p.Linie);
    d.Stop();
    if (p.Status == 0) {
      // Two forms and a third request that ends the list.
      EXPECT_EQ(Wymiany(d, "stx YPR"), 3);
    }
  }
}

TEST(FormyPlatnosci, ZapisSTXPoleNaPoziom) {
  struct Przypadek {
    int Poziom;                  // the register's
    std::vector<std::string> Dalsze;  // fields 3 to 7 of the line
    int Status;
    std::string Wyslane;         // after "YPW" GS M1 GS NNAZWA
    int Pole = 0;                // the field of error 11
  };
  // Values above the register's level are dropped without an error. In the line they must be
  // complete: r needs s, t needs u, and no group may be given without the ones before it. X starts
  // at 1, r is 0 or 1 and s ends at 7; the error names the first field that breaks this.
  const std::vector<Przypadek> przypadki = {
      {5, {}, 0, ""},
      {5, {"4"}, 0, "\x1DX4"},
      {5, {"4", "1", "6"}, 0, "\x1DX4\x1Dr1\x1Ds6"},
      {5, {"$0A", "1", "6", "Tekst 1.5", "0"}, 0, "\x1DX10\x1Dr1\x1Ds6\x1DtTekst 1.5\x1Du0"},
      {3, {"4", "1", "6", "T", "1"}, 0, "\x1DX4\x1Dr1\x1Ds6"},
      {1, {"4", "1", "6", "T", "1"}, 0, "\x1DX4"},
      {0, {"4", "1", "6", "T", "1"}, 0, ""},
      {1, {"4", "1", "6"}, 0, "\x1DX4"},
      {0, {"4"}, 0, ""},
      {5, {"4", "1"}, 11, "", 5},
      {5, {"4", "1", "6", "T"}, 11, "", 7},
      {5, {"4", "", "", "T", "1"}, 11, "", 6},
      {5, {"", "1"}, 11, "", 4},
      {5, {"0"}, 11, "", 3},
      {5, {"4", "2", "1"}, 11, "", 4},
      {5, {"4", "1", "8"}, 11, "", 5},
      {5, {"4", "1", "6", "T\x1D", "1"}, 11, "", 6},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::to_string(p.Poziom) + " " + Shop::Line(p.Dalsze));
    Shop s;
    auto& d = PrzezTCP(s, KasaSTX("payform_count 3\npayform_level " + std::to_string(p.Poziom) + "\n"));
    // The spaces at the end of the name are not sent: the expected section has NAZWA alone.
    std::vector<std::string> pola = {"2", "NAZWA   "};
    pola.insert(pola.end(), p.Dalsze.begin(), p.Dalsze.end());
    RunResult r = Uruchom(s, "WrPayForms", {"1\tA", Shop::Line(pola)});
    d.Stop();
    EXPECT_EQ(r.status, p.Status) << s.Report();
    // The level is found out with a single YPR for the whole run, before the lines are written.
    EXPECT_EQ(Wymiany(d, "stx YPR"), 1);
    EXPECT_EQ(Wymiany(d, "stx YPW"), p.Status ? 1 : 2);
    if (p.Status == 0) {
      // The section must match to its end, so this also shows that no field above the register's
      // level was sent.
      EXPECT_TRUE(WyslanaSekcja(d, "YPW\x1DM2\x1DNNAZWA" + p.Wyslane)) << OdPc(d);
    } else {
      EXPECT_EQ(LiniaBledu(s).substr(0, 4), "5\t" + std::to_string(p.Pole) + "\t");
    }
  }
}

TEST(FormyPlatnosci, NazwyIProbaPoziomu) {
  struct Przypadek {
    bool STX;
    std::string Nazwa;
    int Status;
    std::string Wyslane;
  };
  // The limit depends on the protocol: 13 characters under TervoESC, where shorter names are
  // filled with spaces, and 20 under TervoSTX, where spaces at the end are removed. A name of 14
  // is therefore bad in the first and good in the second.
  const std::vector<Przypadek> przypadki = {
      {false, std::string(12, 'A'), 0, std::string(12, 'A') + " "},
      {true, std::string(12, 'A') + "  ", 0, std::string(12, 'A')},
      {false, std::string(14, 'A'), 11, ""},
      {true, std::string(14, 'A'), 0, std::string(14, 'A')},
      {true, std::string(20, 'A'), 0, std::string(20, 'A')},
      {true, std::string(21, 'A'), 11, ""},
      {false, std::string(21, 'A'), 11, ""},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.STX ? "TervoSTX " : "TervoESC ") + std::to_string(p.Nazwa.size()));
    Shop s;
    auto& d = PrzezTCP(s, p.STX ? KasaSTX("payform_level 0\n") : KasaESC());
    EXPECT_EQ(Uruchom(s, "WrPayForms", {"2\t" + p.Nazwa}).status, p.Status) << s.Report();
    d.Stop();
    if (p.Status == 0) {
      const std::string od = OdPc(d);
      if (p.STX) {
        EXPECT_TRUE(WyslanaSekcja(d, "YPW\x1DM2\x1DN" + p.Wyslane)) << od;
      }
      if (!p.STX) {
        // The byte 02h is the number of the form, directly followed by the name.
        EXPECT_NE(od.find("\x02" + p.Wyslane), std::string::npos);
      }
    } else {
      EXPECT_EQ(Wymiany(d, p.STX ? "stx YPW" : "esc C8"), 0);
    }
  }
  for (const std::string skrypt : {"stx=YPR/1 drop-field N\n", "stx=YPR/1 refuse 12 M\n"}) {
    SCOPED_TRACE("probe: " + skrypt);
    Shop s;
    auto& d = PrzezTCP(s, KasaSTX(), skrypt);
    // An unusable answer to the probe gives 23 and a refused one 115. Without a known level
    // nothing may be written, so both leave no YPW.
    EXPECT_EQ(Uruchom(s, "WrPayForms", {"1\tA"}).status, skrypt.find("drop") != std::string::npos ? 23 : 115)
        << s.Report();
    d.Stop();
    EXPECT_EQ(Wymiany(d, "stx YPW"), 0);
  }
}

TEST(FormyPlatnosci, OdczytDoZapisuSTX) {
  Shop s;
  // The three forms use the ends of the ranges, X 1 and 10, s 0 and 7, and form 3 has a single
  // space as its text.
  auto& d = PrzezPty(s, KasaSTX("payform_count 3\n[payforms]\n1 n=GOTOWKA X=2 r=1 s=7 t=Opis\\sx u=1\n"
                                "2 n=KARTA\\sPLATNICZA\\sVISA X=10 r=0 s=3 t=T u=0\n3 n=BON X=1 r=1 s=0 t=\\s u=1\n"));
  ASSERT_EQ(Uruchom(s, "RdPayForms").status, 0) << s.Report();
  const auto linie = Wyjscie(s);
  ASSERT_EQ(linie.size(), 3u);
  ASSERT_EQ(Uruchom(s, "WrPayForms", linie).status, 0) << s.Report();
  d.Stop();
  // The state lists X before n, whatever the order in the fixture. The comparison stops after form
  // 2, so form 3 is not part of it.
  EXPECT_NE(d.StateText().find("[payforms]\n1 X=2 n=GOTOWKA r=1 s=7 t=Opis\\sx u=1\n"
                               "2 X=10 n=KARTA\\sPLATNICZA\\sVISA r=0 s=3 t=T u=0\n"),
            std::string::npos)
      << d.StateText();
}

// ---- Passwords ----------------------------------------------------------------------

TEST(KasjerzyRejestru, HasloTylkoWPlikuWyjsciowym) {
  for (const Profil& p : {NowszaPolska, WegierskaV3}) {
    for (bool stx : {false, true}) {
      // The TervoSTX state does not depend on the type, so one run of it is enough.
      if (stx && p.Typ != NowszaPolska.Typ) continue;
      SCOPED_TRACE(std::string(p.Nazwa) + (stx ? " TervoSTX" : " TervoESC"));
      Shop s;
      // The log file and the $$$ directory are there before the first run, and both are later
      // checked to be filled so that the search has something to look through.
      s.Write("TRANS.TXT", "");
      std::filesystem::create_directory(s.Dir() / "$$$");
      const std::string haslo = "Q7Z9";
      const std::string k = "[cashiers]\n" + Kasjer(1, "A", haslo, 0);
      PrzezTCP(s, stx ? KasaSTX(k) : KasaESC(k, p.Typ, p.Wersja));
      ASSERT_EQ(Uruchom(s, "RdCashiers").status, 0) << s.Report();
      ASSERT_NE(s.Read("WY.TXT").find(haslo), std::string::npos) << "the output file carries it";
      const auto linie = Wyjscie(s);
      if (!stx) {
        ASSERT_EQ(Uruchom(s, "WrCashiers", linie).status, 0) << s.Report();
        // A bad line after a good one: the report's copy of the line.
        std::string zla = linie[0];
        // The two digits of the number are replaced by 300, which puts the error in field 1 while
        // the password in field 3 stays intact.
        zla.replace(0, 2, "300");
        EXPECT_EQ(Uruchom(s, "WrCashiers", {linie[0], zla}).status, 11);
        EXPECT_EQ(LiniaBledu(s), "5\t1\t$" + Zamaskowana(zla, 3));
      }
      // The user's own files aside: the reader's output and the writer's input.
      s.Write("WY.TXT", "");
      s.Write("WE.TXT", "");
      const std::string reszta = WszystkiePliki(s.Dir(), "KONFIG.TXT");
      EXPECT_NE(s.Read("TRANS.TXT").find(stx ? "CDR" : "xB0"), std::string::npos) << "the log is written";
      EXPECT_FALSE(WszystkiePliki(s.Dir() / "$$$", "").empty());
      EXPECT_EQ(reszta.find(haslo), std::string::npos) << reszta;
      // The password is also looked for as bytes, in the form of the transmission log here and as
      // plain hexadecimal pairs on the next line: Q7Z9 is 51h 37h 5Ah 39h.
      EXPECT_EQ(reszta.find("x51|x37|x5A|x39"), std::string::npos);
      EXPECT_EQ(reszta.find("51 37 5A 39"), std::string::npos);
    }
  }
}

}  // namespace
