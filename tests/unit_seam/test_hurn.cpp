// The special keyboard of the Hurn register and the receipt-item memory,
// in-process through the run skeleton against the simulator's Hurn register.
// This test binary carries the line seam itself, so the device's modem
// lines (the keyboard's RTS-to-DSR loop, the carrier) reach the library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/bledy.h"
#include "frame/sysproc.h"
#include "link/typkasy.h"
#include "reserve/hurnpro.h"
#include "reserve/pamiecpozycji.h"
#include "services/opsppro.h"
#include "test_testydf_sterownik.h"

namespace {

using testydf_testy::Droga;
using testydf_testy::Przerwy;
using testydf_testy::Stan;
using testydf_testy::Sterownik;
using testydf_testy::Ustawienia;

// The additions go straight after the last profile key, so plain keys such as "hurn_95 04" still
// belong to [profile]. A case that needs a section of its own, such as [hurn], must put its
// profile keys before that header.
std::string Hurn(const std::string& dodatki = "") {
  return "[profile]\npersona hurn\nprotocols esc\ntype 122\nversion 1\nletter A\nrts_loop yes\n" + dodatki;
}

// ---- typing ----------------------------------------------------------------------

TEST(Hurn, LiniaUzytkownikaWpisanaOdczytanaIZweryfikowana) {
  // A pty device gets its line file whatever .linie says (the driver forces it), so the flag here
  // only states what the test needs.
  Sterownik s(Hurn(), Droga::Pty, {.linie = true});
  const Napis tekst("Ab 7\xB9\xE6");  // CP1250 letters too
  uint8_t zweryfikowano = 0;
  // An ASSERT inside the work function leaves only the lambda, not the test. If one of the first
  // two steps fails, zweryfikowano keeps its 0 and the check after the run fails as well.
  ASSERT_EQ(s.Uruchom([&] {
    ASSERT_EQ(DotartoDoEdycjiUzytkownika(), 1);
    ASSERT_EQ(WprowadzonoLinieDanychUzytkownika(3, tekst), 1);
    zweryfikowano = ZweryfikowanoLinieDanychUzytkownika(3, tekst);
  }), 0);
  EXPECT_EQ(zweryfikowano, 1);
  // Waited keys: ten ESC, menu, 7, CR, the line digit, 1, CR, and the CR of
  // each character; nothing else sleeps through the seam.
  EXPECT_EQ(Przerwy::SumaMs, 100LL * (10 + 3 + 3 + static_cast<long long>(tekst.size())));
  s.Urzadzenie().Stop();
  // Each character takes four keys, three decimal digits and CR, so six characters give 16 + 24 =
  // 40 exchanges.
  EXPECT_EQ(s.Urzadzenie().LiczbaWymian("esc F9"), 10 + 3 + 3 + 4 * static_cast<int>(tekst.size()));
  // "A" (65) goes as "0", "6", "5" and CR, each code with its complement.
  std::istringstream in(s.Urzadzenie().Transkrypt());
  std::string l, odPc;
  // Each key has its own transcript line. What follows the five characters of " PC> " is joined
  // with one space, so that a run of several keys can be searched for as a single string.
  while (std::getline(in, l))
    if (l.find(" PC> ") != std::string::npos) odPc += l.substr(l.find(" PC> ") + 5) + " ";
  // The second byte of each pair is the complement of the first: 0E + F1, 13 + EC, 0B + F4 and 16
  // + E9 all give FF. The four keys must stand next to each other, so a stray key between the
  // digits would fail the search.
  const bool a = odPc.find("1B F9 0E F1 1B F9 13 EC 1B F9 0B F4 1B F9 16 E9 ") != std::string::npos;
  EXPECT_TRUE(a) << s.Urzadzenie().Transkrypt().substr(0, 3000);
}

TEST(Hurn, LinieWFormachIKlawiszePozaTablica) {
  const struct {
    const char* nazwa;
    const char* profil;
    uint8_t blad;
    // The text expected after the read. It is empty for the failing form, because a refused read
    // leaves the caller's fresh string as it was.
    std::string tekst;
  } p[] = {
      {"form 0: forty bytes", "hurn_form 0\n[hurn]\nline.2 " "0123456789012345678901234567890123456789XY\n", 0,
       "0123456789012345678901234567890123456789"},
      {"form 1: twenty bytes", "hurn_form 1\n[hurn]\nline.2 0123456789012345678901234567890123456789\n", 0,
       "01234567890123456789"},
      {"form 2: error 23", "hurn_form 2\n[hurn]\nline.2 abc\n", 23, ""},
      {"zero bytes add nothing", "hurn_form 0\n[hurn]\nline.2 ab\n", 0, "ab"},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.nazwa);
    Sterownik s(Hurn(c.profil), Droga::Tcp);
    // A fresh string for each case, so the text of one form cannot pass for the result of the
    // next.
    Napis t;
    EXPECT_EQ(s.Uruchom([&] { OdczytanoLinieDanychUzytkownika(2, t); }), c.blad);
    EXPECT_EQ(t.Widok(), c.tekst);
  }
  Sterownik s(Hurn(), Droga::Tcp);
  // A key outside the table and line number 10 are refused by the return value alone: no error is
  // set and no F9 sequence goes out. A caller that looks only at NumerBledu would miss the
  // refusal.
  EXPECT_EQ(s.Uruchom([&] {
    EXPECT_EQ(NacisnietoKlawisz('A', 1), 0);
    EXPECT_EQ(WprowadzonoLinieDanychUzytkownika(10, Napis("x")), 0);
    EXPECT_EQ(NumerBledu, 0);
  }), 0);
  s.Urzadzenie().Stop();
  EXPECT_EQ(s.Urzadzenie().LiczbaWymian("esc F9"), 0);
}

TEST(Hurn, TylkoTervoESC) {
  // Each call gets its own run because a run yields one error number. With the three in one run,
  // the first 238 would hide what the other two do.
  Sterownik s("[profile]\nprotocols stx\ntype 200\n", Droga::Tcp, {.tervoSTX = true});
  Napis t;
  EXPECT_EQ(s.Uruchom([&] { NacisnietoKlawisz('1', 0); }), 238);
  EXPECT_EQ(s.Uruchom([&] { OdczytanoLinieDanychUzytkownika(1, t); }), 238);
  EXPECT_EQ(s.Uruchom([&] { MoznaWykonacFunkcjeSpecjalnaDlaKasyHurn(); }), 238);
}

// ---- the hardware and the register's state -------------------------------------------

TEST(Hurn, SprawdzenieSprzetu) {
  const struct {
    const char* nazwa;
    std::string profil;
    Droga droga;
    // An empty line keeps the driver's plain serial entry. A filled one replaces everything after
    // the device number in KONFIG.TXT.
    std::string linia;
    // Every refusal in this table is error 57, so only the reason tells them apart: 257 for the
    // missing carrier, 256 for a missing loop and also for TCP/IP.
    int32_t powod;
    uint8_t blad;
  } p[] = {
      {"looped, a serial line", Hurn(), Droga::Pty, "", 0, 0},
      {"looped, the modem line without carrier", Hurn("lines_in 0x20\n"), Droga::Pty,
       "COM1:19200:MUX2:1\t2\tKasa\tT5551234:TERVO123:1:2:0", 257, 57},
      {"no loop", "[profile]\npersona hurn\nprotocols esc\ntype 122\n", Droga::Pty, "", 256, 57},
      {"TCP/IP", Hurn(), Droga::Tcp, "", 256, 57},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.nazwa);
    Sterownik s(c.profil, c.droga, {.linie = c.droga == Droga::Pty, .liniaPty = c.linia});
    EXPECT_EQ(s.Uruchom([&] { WykrywanieHardwareDoFunkcjiSpecjalnejDlaKasyHurn(); }), c.blad);
    EXPECT_EQ(DlaczegoNiemozliwaFunkcjaSpecjalna, c.powod);
  }
}

// With the engine's hook on, no sequence goes out after the check's error.
TEST(Hurn, ZHakiemSilnikaNicNieWychodzi) {
  // This profile leaves out rts_loop, so the hardware check has something to refuse.
  Sterownik s("[profile]\npersona hurn\nprotocols esc\ntype 122\n", Droga::Pty, {.linie = true});
  EXPECT_EQ(s.Uruchom([&] {
    // The hook is a global that outlives the run. It is set back to 0 inside the work function so
    // that later tests start without it.
    KomunikacjaDlaHurn = 1;
    NacisnietoKlawisz('1', 0);
    KomunikacjaDlaHurn = 0;
  }), 57);
  s.Urzadzenie().Stop();
  EXPECT_EQ(s.Urzadzenie().LiczbaWymian("esc F9"), 0);
}

TEST(Hurn, StanKasy) {
  // The status bytes are hexadecimal masks: 04 is bit 2, 10 is bit 4, 40 is bit 6, and 9Bh = 05 is
  // bits 0 and 2. Error 57 comes with a reason from 258 to 263, the errors with a number of their
  // own leave the reason at 0, and a query without an answer gives 21 with reason 510. The first
  // case sets two faults at once to fix which one is reported.
  const struct {
    const char* nazwa;
    std::string profil;
    std::string skrypt;
    uint8_t blad;
    int32_t powod;
    // The engine's hook on: the hardware check before each query does not
    // end the running state check.
    bool hak = false;
  } p[] = {
      {"9Bh bit 0 clear wins", "hurn_9b 00\nhurn_95 04\n", "", 57, 258},
      {"9Bh bit 2", "hurn_9b 05\n", "", 57, 259},
      {"printer failure", "hurn_95 04\n", "", 47, 0},
      {"CMOS cleared", "hurn_94 10\n", "", 101, 0},
      {"no paper", "hurn_95 02\n", "", 48, 0},
      {"95h bit 6", "hurn_95 40\n", "", 57, 260},
      {"94h bit 1", "hurn_94 02\n", "", 57, 261},
      {"95h bit 0", "hurn_95 01\n", "", 57, 262},
      {"94h bit 3", "hurn_94 08\n", "", 57, 263},
      {"receipt counter not zero", "hurn_66 00 01\n", "", 223, 0},
      {"service jumper normal", "hurn_96 00\n", "", 227, 0},
      {"all well", "hurn_9b 09\n", "", 0, 0},
      {"a failed query", "", "esc=95 silent\n", 21, 510},
      {"a failed query, the hook on", "", "esc=95 silent\n", 21, 510, true},
      {"all well, the hook on", "hurn_9b 09\n", "", 0, 0, true},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.nazwa);
    // The timeout is one second instead of the default two, which shortens the wait in the cases
    // where the device stays silent.
    Sterownik s(Hurn(c.profil), Droga::Pty, {.timeout = 1, .linie = true}, c.skrypt);
    // 9 is neither answer of the function, so a work function that never ran cannot pass for a
    // refusal.
    uint8_t wynik = 9;
    EXPECT_EQ(s.Uruchom([&] {
      KomunikacjaDlaHurn = c.hak ? 1 : 0;
      wynik = MoznaWykonacFunkcjeSpecjalnaDlaKasyHurn();
      KomunikacjaDlaHurn = 0;
    }), c.blad);
    EXPECT_EQ(wynik, c.blad == 0 ? 1 : 0);
    EXPECT_EQ(DlaczegoNiemozliwaFunkcjaSpecjalna, c.powod);
  }
  // This reads what the last case of the table left behind: its 9Bh status is 09, bits 0 and 3. A
  // case added after it with another 9Bh value would change the result.
  EXPECT_EQ(StanModulWTrybieFiskalnym, 1) << "bit 3 of the last 9Bh status";
}

// ---- the receipt-item memory ----------------------------------------------------------

class PamiecPozycji : public ::testing::Test {
 protected:
  // The dump writes OUTTEST.TXT to the current directory, so each test works in a temporary one of
  // its own. The register type and the memory switch are set last, after the start values are
  // assigned.
  void SetUp() override {
    char wzor[] = "/tmp/tervo-items-XXXXXX";
    katalog_ = mkdtemp(wzor);
    przed_ = std::filesystem::current_path();
    std::filesystem::current_path(katalog_);
    PrzypisanieZmiennymWartosciPoczatkowych();
    Wegierska(true);
    Set_PassReceiptItemsThroughMemory(1);
  }
  // Switching the memory off drops its items, so nothing reaches the next test. The old directory
  // is restored before the temporary one is removed, and a failed removal is ignored.
  void TearDown() override {
    Set_PassReceiptItemsThroughMemory(0);
    std::filesystem::current_path(przed_);
    std::error_code e;
    std::filesystem::remove_all(katalog_, e);
  }
  // In these tests type 117 stands for a Hungarian register and 116 for one that is not.
  static void Wegierska(bool tak) {
    auto& d = SzczegoloweDaneOTypieUrzadzenia;
    d.KodTypu.Znany = 1;
    d.KodTypu.Wartosc = tak ? 117 : 116;
  }
  std::vector<std::string> Zrzut() {
    TestoweZapisaniePozycjiZPamieciDlaKasWegierskich();
    return towary_testy::Linie(towary_testy::Czytaj(katalog_ / "OUTTEST.TXT"));
  }
  std::filesystem::path katalog_, przed_;
};

TEST_F(PamiecPozycji, ZrzutKazdegoRodzaju) {
  const std::vector<std::string> linie = {
      "1\t2\t3\t4\t5\t6\t1.500\t1250\t24.01.15\t10:30\t17\t4\t990\tChleb razowy",
      "5\t2\t3\t4\t5\t6\t2,25\t100\t24.01.15\t10:31\t1\t2\t3\tMleko\t9",
      "2\t1\t2\t3\t4\t5\t100\t200",
      "3\t7\t1\t2\t3\t4\t500\t24.02.29\t23:59",
      "4\t7\t1\t2\t3\t0\t500\t24.02.29\t23:59\t24.03.01\t00:00",
      "8\t1\t2\tKasjer 1\t3\t4",
  };
  for (const auto& l : linie) ZapisaniePozycjiDoPamieciDlaKasWegierskich(l.c_str());
  EXPECT_EQ(LiczbaPozycjiWPamieci(), linie.size());
  // The dump normalises rather than copies: field 6 of kinds 1 and 5 is padded to four digits (6
  // gives 0006), their field 12 and field 2 of kinds 3 and 4 to two, the quantity 2,25 becomes
  // 2.250, and kind 8 ends with an extra TAB.
  EXPECT_EQ(Zrzut(), (std::vector<std::string>{
                         "1\t2\t3\t4\t5\t0006\t1.500\t1250\t24.01.15\t10:30\t17\t04\t990\tChleb razowy",
                         "5\t2\t3\t4\t5\t0006\t2.250\t100\t24.01.15\t10:31\t1\t02\t3\tMleko\t9",
                         "2\t1\t2\t3\t4\t5\t100\t200",
                         "3\t07\t1\t2\t3\t4\t500\t24.02.29\t23:59",
                         "4\t07\t1\t2\t3\t0\t500\t24.02.29\t23:59\t24.03.01\t00:00",
                         "8\t1\t2\tKasjer 1\t3\t4\t",
                     }));
}

// An amount keeps the decimals it carries in the dump.
TEST_F(PamiecPozycji, ZrzutZachowujeDziesietne) {
  ZapisaniePozycjiDoPamieciDlaKasWegierskich("2\t3\t1\t1\t1\t1\t1234.56\t7");
  ZapisaniePozycjiDoPamieciDlaKasWegierskich("3\t7\t1\t2\t3\t4\t500.5\t24.02.29\t23:59");
  EXPECT_EQ(Zrzut(), (std::vector<std::string>{"2\t3\t1\t1\t1\t1\t1234.56\t7",
                                               "3\t07\t1\t2\t3\t4\t500.5\t24.02.29\t23:59"}));
}

// The process ends with its own status whatever the memory holds.
TEST(PamiecPozycjiKoniecProcesu, MilionPozycji) {
  // In this style the child process starts the test binary anew and runs only this test, so it
  // does not inherit the state of the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // std::exit also runs the destructors of static objects, so a crash while a million items are
  // released would replace status 3. Status 4 means the count was wrong before the exit.
  EXPECT_EXIT(
      {
        const PozycjaRodzaju2 r{};
        for (int i = 0; i < 1000000; ++i) AddReceiptItemToMemory(2, &r);
        std::exit(LiczbaPozycjiWPamieci() == 1000000 ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
}

TEST_F(PamiecPozycji, LinieNieprzyjete) {
  const struct {
    const char* nazwa;
    std::string linia;
    bool przyjeta;
  } p[] = {
      {"kind 1 of 14 fields", "1\t2\t3\t4\t5\t6\t1\t1\t24.01.15\t10:30\t1\t2\t3\ttekst", true},
      {"kind 1 of 13 fields", "1\t2\t3\t4\t5\t6\t1\t1\t24.01.15\t10:30\t1\t2\t3", false},
      {"kind 8, a text of 29", "8\t1\t2\t" + std::string(29, 'x') + "\t3\t4", true},
      {"kind 8, a text of 30", "8\t1\t2\t" + std::string(30, 'x') + "\t3\t4", false},
      {"kind 9", "9\t1\t2", false},
      {"kind 4, field 6 not a flag", "4\t7\t1\t2\t3\t5\t500\t24.02.29\t23:59\t24.03.01\t00:00", false},
      {"a bad date", "3\t7\t1\t2\t3\t4\t500\t24.13.29\t23:59", false},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.nazwa);
    // Off and on again empties the memory, so each count below speaks of this case's line alone.
    Set_PassReceiptItemsThroughMemory(0);
    Set_PassReceiptItemsThroughMemory(1);
    ZapisaniePozycjiDoPamieciDlaKasWegierskich(c.linia.c_str());
    EXPECT_EQ(LiczbaPozycjiWPamieci(), c.przyjeta ? 1u : 0u);
    // A refused line sets no error; only the unchanged count shows that it was dropped.
    EXPECT_EQ(NumerBledu, 0);
  }
  // Off, or a register that is not Hungarian: nothing kept, no file.
  Set_PassReceiptItemsThroughMemory(0);
  ZapisaniePozycjiDoPamieciDlaKasWegierskich("2\t1\t2\t3\t4\t5\t100\t200");
  EXPECT_EQ(LiczbaPozycjiWPamieci(), 0u);
  Set_PassReceiptItemsThroughMemory(1);
  Wegierska(false);
  ZapisaniePozycjiDoPamieciDlaKasWegierskich("2\t1\t2\t3\t4\t5\t100\t200");
  EXPECT_EQ(LiczbaPozycjiWPamieci(), 0u);
  // With nothing to dump for this type the function must not even create the file.
  TestoweZapisaniePozycjiZPamieciDlaKasWegierskich();
  EXPECT_FALSE(std::filesystem::exists(katalog_ / "OUTTEST.TXT"));
}

TEST_F(PamiecPozycji, OdczytIZatwierdzenie) {
  // Starts at -1 so that the 0 expected from the empty memory must have been written by the read.
  int32_t rodzaj = -1;
  alignas(8) uint8_t rekord[84] = {};
  // The buffer has to take the largest record of any kind, since the caller learns the kind only
  // from the read itself.
  ASSERT_EQ(MaxItemSize(), sizeof rekord);
  // A read of the empty memory commits nothing: an item added meanwhile stays.
  ReadReceiptItemFromMemory(&rodzaj, rekord);
  EXPECT_EQ(rodzaj, 0);
  ZapisaniePozycjiDoPamieciDlaKasWegierskich("2\t1\t2\t3\t4\t5\t100\t200");
  CommitReadReceiptItemFromMemory();
  EXPECT_EQ(LiczbaPozycjiWPamieci(), 1u);
  ZapisaniePozycjiDoPamieciDlaKasWegierskich("8\t1\t2\tx\t3\t4");
  // Two reads without a commit give the same item; read, commit, commit
  // removes one.
  ReadReceiptItemFromMemory(&rodzaj, rekord);
  EXPECT_EQ(rodzaj, 2);
  ReadReceiptItemFromMemory(&rodzaj, rekord);
  EXPECT_EQ(rodzaj, 2);
  PozycjaRodzaju2 r2;
  std::memcpy(&r2, rekord, sizeof r2);
  // Pola2Do6 starts at field 2 of the line, so index 4 is field 6, here 5.
  const uint16_t piate = r2.Pola2Do6[4];
  const double osme = r2.Pole8;
  EXPECT_EQ(piate, 5);
  EXPECT_EQ(osme, 200.0);
  CommitReadReceiptItemFromMemory();
  // The second commit has no read before it and must leave the kind 8 item in place.
  CommitReadReceiptItemFromMemory();
  EXPECT_EQ(LiczbaPozycjiWPamieci(), 1u);
  ReadReceiptItemFromMemory(&rodzaj, rekord);
  EXPECT_EQ(rodzaj, 8);
  CommitReadReceiptItemFromMemory();
  EXPECT_EQ(LiczbaPozycjiWPamieci(), 0u);
  // The tail is empty again: a new item is the first.
  ZapisaniePozycjiDoPamieciDlaKasWegierskich("2\t9\t2\t3\t4\t5\t100\t200");
  ReadReceiptItemFromMemory(&rodzaj, rekord);
  EXPECT_EQ(rodzaj, 2);
  // A kind the memory does not know has size 0.
  EXPECT_EQ(ItemSize(9), 0u);
}

// What the sales-position reader writes of a Hungarian register's buffer,
// the memory keeps: its dump gives the same lines, field by field (numbers
// by value).
TEST(PamiecPozycjiCzytnika, ZrzutToLinieCzytnika) {
  std::string bufor = "[item_buffer]\n";
  for (int plu = 1; plu <= 4; ++plu) {
    char b[256];
    std::snprintf(b, sizeof b,
                  "05 34 12 %02X %02X 12 30 00 00 0B 10 27 00 00 02 00 98 31 2F 4A 1E 11 00 00 00 22 00 00 00 "
                  "AB AD EF CE A4 03 00 00 A5 00 00 00 00\n",
                  plu & 0xFF, plu >> 8);
    bufor += b;
  }
  // The item buffer opens a section of its own, so it has to come after all the profile keys.
  Sterownik s("[profile]\nprotocols esc\ntype 117\nversion 5\nletter A\nunique ABC00000117\nnumber 01\n" + bufor,
              Droga::Tcp);
  const auto przed = std::filesystem::current_path();
  ASSERT_EQ(s.Uruchom([&] {
    // The driver turns off the reading of the device type, so the work function supplies type 117
    // and version 5 itself, before the reader needs them.
    auto& d = SzczegoloweDaneOTypieUrzadzenia;
    d.KodTypu.Znany = 1;
    d.KodTypu.Wartosc = 117;
    d.NumerWersji.Znany = 1;
    d.NumerWersji.Wartosc = 5;
    Set_PassReceiptItemsThroughMemory(1);
    ObsluzBuforPozycjiSprzedazy(5);
    // The dump must come before the memory is switched off, because switching off empties it.
    TestoweZapisaniePozycjiZPamieciDlaKasWegierskich();
    Set_PassReceiptItemsThroughMemory(0);
  }), 0) << s.Plik("RAPORT.TXT");
  const auto wyjscie = towary_testy::Linie(s.Plik("WY.TXT"));
  const auto zrzut = towary_testy::Linie(s.Plik("OUTTEST.TXT"));
  ASSERT_EQ(wyjscie.size(), 4u);
  ASSERT_EQ(zrzut.size(), wyjscie.size());
  // Splits at each TAB and keeps empty fields, so a line ending in a TAB has an empty last field
  // and the field counts can be compared.
  auto pola = [](const std::string& l) {
    std::vector<std::string> w;
    std::size_t p = 0;
    for (;;) {
      const std::size_t t = l.find('\t', p);
      w.push_back(l.substr(p, t == std::string::npos ? std::string::npos : t - p));
      if (t == std::string::npos) return w;
      p = t + 1;
    }
  };
  for (std::size_t i = 0; i < zrzut.size(); ++i) {
    const auto a = pola(wyjscie[i]), b = pola(zrzut[i]);
    ASSERT_EQ(a.size(), b.size()) << wyjscie[i] << " / " << zrzut[i];
    for (std::size_t k = 0; k < a.size(); ++k) {
      char* ka = nullptr;
      char* kb = nullptr;
      const double va = std::strtod(a[k].c_str(), &ka), vb = std::strtod(b[k].c_str(), &kb);
      // Values are compared as numbers only when both texts are numbers to their end, so 0006
      // equals 6. A date such as 24.01.15 stops strtod at the second dot and is compared as text.
      // The test for an empty field is needed because strtod also stops at the end of an empty
      // string.
      if (!a[k].empty() && *ka == '\0' && *kb == '\0')
        EXPECT_EQ(va, vb) << "line " << i << " field " << k + 1;
      else
        EXPECT_EQ(a[k], b[k]) << "line " << i << " field " << k + 1;
    }
  }
  // The driver changes the current directory for the run and has to restore it.
  EXPECT_EQ(std::filesystem::current_path(), przed);
}

}  // namespace
