// Device kinds: the predicates as one table, the emulation pairs, and the
// probes and printer facts over a pseudo terminal.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "link/rodzaje.h"
#include "test_link_pty.h"

namespace {

// Sets a device type and version in the global record SzczegoloweDaneOTypieUrzadzenia and checks
// what the code under test derives from it. The plain tests need no port: they read the predicates
// and the switch to an emulated type straight from that record. The ProbyRodzaju tests open a port
// onto a scripted device, because a probe may have to exchange bytes before it can store its
// answer as a fact with Znany and Wartosc. The record is shared by all tests, so they zero it
// before setting another type, and a stale fact cannot answer for the next device.
struct RodzajTypu {
  int32_t Typ;
  int32_t Wersja;
  std::set<std::string> Prawdziwe;  // every other predicate is false
};

// Capabilities shared by the Polish second-generation devices from 126 on.
#define NOWSZA_POLSKA                                                                                      \
  "KasaIIGeneracji", "KasaPolskaWIBLubNowsza", "KasaPolskaBurikuPSDLubNowsza", "KasaObslugujacaNarzuty",   \
      "KasaObslugujacaSekwencjeA1h", "KasaObslugujacaSekwencje90hCNT", "KasaObslugujacaSekwencje90hCLR", \
      "KasaZwracajacaPodwojnyBajtWeryfikacjiWSekwencji9Ah", "KasaObslugujaca3ZnakiWNazwieWaluty"

// Rows that share a type differ only in version and so pin what the version changes: 100 with
// version 4 has two names more than with version 3, and 107 with version 103 gains
// KasaZeZmianamiTervoRJakVoskE2 over version 3. The row with type 0 stands for a record with no
// type, where all predicates must be false.
const RodzajTypu Rodzaje[] = {
    {0, 0, {}},
    {22, 1, {"KasaQelnPolska"}},
    {38, 1, {"KasaQelnPolska", "KasaQelnWaga"}},
    {100, 4, {"KasaIIGeneracji", "KasaQelnPolska", "KasaPolskaHomologacja2007", "KasaObslugujaca3ZnakiWNazwieWaluty"}},
    {100, 3, {"KasaIIGeneracji", "KasaQelnPolska"}},
    {103, 2,
     {"KasaIIGeneracji", "KasaBurikPolska", "KasaObslugujacaNarzuty", "KasaObslugujacaSekwencjeA1h",
      "KasaObslugujacaSekwencje90hCLR"}},
    {107, 3,
     {"KasaIIGeneracji", "KasaPralPolska", "KasaPolskaHomologacja2007", "KasaObslugujacaNarzuty",
      "KasaObslugujaca3ZnakiWNazwieWaluty"}},
    {107, 103,
     {"KasaIIGeneracji", "KasaPralPolska", "KasaPolskaHomologacja2007", "KasaObslugujacaNarzuty",
      "KasaObslugujaca3ZnakiWNazwieWaluty", "KasaZeZmianamiTervoRJakVoskE2"}},
    {108, 1, {"KasaIIGeneracji", "KasaHurnPolska", "KasaObslugujacaNarzuty"}},
    {116, 1,
     {"KasaIIGeneracji", "KasaWibPolska", "KasaPolskaWIBLubNowsza", "KasaObslugujacaNarzuty",
      "KasaObslugujacaSekwencjeA1h", "KasaObslugujacaSekwencje90hCNT", "KasaObslugujacaSekwencje90hCLR",
      "KasaZwracajacaPodwojnyBajtWeryfikacjiWSekwencji9Ah", "KasaObslugujaca3ZnakiWNazwieWaluty",
      "KasaWymagajacaZapisywaniaTowarowPojedynczo"}},
    {117, 3,
     {"KasaIIGeneracji", "KasaWegierska", "KasaWegierskaWIBZProgramem03LubNowsza", "KasaObslugujacaNarzuty",
      "KasaObslugujacaSekwencjeA1h", "KasaWymagajacaZapisywaniaTowarowPojedynczo"}},
    {151, 1,
     {"KasaIIGeneracji", "KasaWegierska", "KasaWegierskaZTCU", "KasaWegierskaWIBZProgramem03LubNowsza",
      "KasaObslugujacaNarzuty", "KasaObslugujacaSekwencjeA1h", "KasaObslugujacaSekwencje90hCNT",
      "KasaObslugujacaSekwencje90hCLR", "KasaZwracajacaPodwojnyBajtWeryfikacjiWSekwencji9Ah",
      "KasaObslugujaca3ZnakiWNazwieWaluty"}},
    {131, 1, {NOWSZA_POLSKA, "DrukarkaGlotEJPolska"}},
    {137, 1, {NOWSZA_POLSKA, "KasaQelnPolska", "KasaQelnMaxPolska", "KasaQelnMaxEPolska"}},
    {166, 1,
     {NOWSZA_POLSKA, "KasaBurikPolska", "KasaBurikMaxPolska", "KasaBurikMaxEPolska",
      "KasaBurikMaxEPolskaNazwaTowaru34Znaki", "KasaPolskaNazwaTowaru34Znaki", "KasaZeZmianamiTervoRJakVoskE2",
      "KasaWymagajacaZapisywaniaTowarowPojedynczo"}},
    {147, 1, {NOWSZA_POLSKA, "KasaMobilna", "KasaV37"}},
    {266, 1, {NOWSZA_POLSKA, "KasaOnline", "KasaV37", "KasaV37Online"}},
    {268, 1, {NOWSZA_POLSKA, "KasaOnline", "KasaVosk"}},
    {5002, 1, {NOWSZA_POLSKA, "KasaV37", "KasaKenijska"}},
    {4000, 1, {NOWSZA_POLSKA, "KasaTundo", "UrzadzenieZRekordamiFiskalnymiNowegoTypu"}},
    {37, 1, {"DrukarkaYUN", "UrzadzenieZNumeremNieUnikatowym", "KasaWymagajacaZapisywaniaTowarowPojedynczo"}},
    {36, 1, {"ProgramatorDoKas", "UrzadzenieZNumeremNieUnikatowym"}},
    {39, 1, {"SprawdzarkaCenPolskaIGeneracji", "SprawdzarkaCenPolska", "SprawdzarkaCen",
             "UrzadzenieZNumeremNieUnikatowym"}},
    {119, 1,
     {"KasaIIGeneracji", "SprawdzarkaCenWegierska", "SprawdzarkaCen", "UrzadzenieZNumeremNieUnikatowym",
      "KasaPolskaWIBLubNowsza", "KasaObslugujacaNarzuty", "KasaObslugujacaSekwencjeA1h",
      "KasaObslugujaca3ZnakiWNazwieWaluty"}},
    {106, 1, {"KasaIIGeneracji", "DrukarkaFruvaPolska", "DrukarkaFruvaFPolska", "KasaObslugujacaNarzuty"}},
    {136, 1, {NOWSZA_POLSKA, "KasaVoskPolska", "KasaVosk"}},
};
#undef NOWSZA_POLSKA

// Checks each row in both directions, so a row is a complete statement about its device. For type
// 100, version 3, exactly two predicates must return true and the rest false; a new predicate that
// is true for a listed device fails here until that row names it.
TEST(RodzajeUrzadzen, PredykatyWedlugTypuIWersji) {
  // Names known to the predicate table. The inner loop walks that table, so a misspelled name in a
  // row would never be looked up there; checking each name against this set makes the misspelling
  // fail.
  std::set<std::string> znane;
  for (std::size_t i = 0; i < LiczbaPredykatowRodzajowUrzadzen; ++i)
    znane.insert(TablicaPredykatowRodzajowUrzadzen[i].Nazwa);
  for (const auto& r : Rodzaje) {
    SCOPED_TRACE(testing::Message() << "typ " << r.Typ << " wersja " << r.Wersja);
    ZerowanieSzczegolowychDanychOTypieUrzadzenia();
    // Type 0 is left unset on purpose: the row tests the freshly zeroed record, not a call that
    // stores a zero.
    if (r.Typ != 0) UstawienieTypuUrzadzenia(r.Typ, r.Wersja);
    for (const auto& n : r.Prawdziwe) EXPECT_TRUE(znane.count(n)) << n;
    for (std::size_t i = 0; i < LiczbaPredykatowRodzajowUrzadzen; ++i) {
      const auto& p = TablicaPredykatowRodzajowUrzadzen[i];
      // A set holds a name at most once, so count gives 0 or 1 and the comparison turns it into
      // the expected bool.
      EXPECT_EQ(p.Funkcja(), r.Prawdziwe.count(p.Nazwa) == 1) << p.Nazwa;
    }
  }
  // The record is global, so the last row's type would otherwise leak into whichever test runs
  // next.
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
}

// The table above expects this predicate to be false for type 103. Here a fact normally stored by
// the 89h probe is written by hand, known and supported, which shows that the predicate consults
// the fact as well as the type and needs no port for it.
TEST(RodzajeUrzadzen, TrzyZnakiWalutyZProbySekwencji89h) {
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
  UstawienieTypuUrzadzenia(103, 1);
  EXPECT_FALSE(KasaObslugujaca3ZnakiWNazwieWaluty());
  SzczegoloweDaneOTypieUrzadzenia.ObslugaSekwencji89hN48 = {1, 1};
  EXPECT_TRUE(KasaObslugujaca3ZnakiWNazwieWaluty());
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
}

// The predicate also has a side effect: when it returns true it stores a code in the global
// KodOdeslijNajnizszyZajetyNrPLU, 5 for type 117 and 21 for type 119.
TEST(RodzajeUrzadzen, NajnizszyZajetyNrPLU) {
  const struct {
    int32_t Typ;
    bool Wynik;
    uint8_t Kod;
  } tablica[] = {{117, true, 5}, {119, true, 21}, {103, false, 99}};
  for (const auto& t : tablica) {
    ZerowanieSzczegolowychDanychOTypieUrzadzenia();
    UstawienieTypuUrzadzenia(t.Typ);
    // A marker that neither expected code uses. For type 103 it must still be 99 afterwards, so a
    // negative answer leaves the global alone.
    KodOdeslijNajnizszyZajetyNrPLU = 99;
    EXPECT_EQ(KasaObslugujacaNajnizszyZajetyNrPLU(), t.Wynik);
    EXPECT_EQ(KodOdeslijNajnizszyZajetyNrPLU, t.Kod);
  }
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
}

// Emulation replaces the type and adds 100 to the version: 132 version 3 becomes 107 version 103,
// and 136 version 2 becomes 102 version 102. Types 140 and 107 have no pair and keep both numbers.
TEST(RodzajeUrzadzen, ParyEmulacji) {
  const struct {
    int32_t Typ, Wersja, TypPo, WersjaPo;
  } tablica[] = {{132, 3, 107, 103}, {133, 1, 107, 101}, {136, 2, 102, 102}, {140, 5, 140, 5}, {107, 3, 107, 3}};
  for (const auto& t : tablica) {
    SCOPED_TRACE(t.Typ);
    ZerowanieSzczegolowychDanychOTypieUrzadzenia();
    UstawienieTypuUrzadzenia(t.Typ, t.Wersja);
    // True here means that nothing failed, not that a switch took place: it is also expected for
    // 140 and 107, which stay as they are.
    EXPECT_TRUE(OpcjonalnieWlaczonoEmulowanieInnychUrzadzen());
    EXPECT_EQ(SzczegoloweDaneOTypieUrzadzenia.KodTypu.Wartosc, t.TypPo);
    EXPECT_EQ(SzczegoloweDaneOTypieUrzadzenia.NumerWersji.Wartosc, t.WersjaPo);
    // Only Wartosc takes the emulated type. Tekst keeps the real one, so type 132 still reads
    // "132" while Wartosc is 107.
    EXPECT_EQ(SzczegoloweDaneOTypieUrzadzenia.KodTypu.Tekst, std::to_string(t.Typ));
    // Switched on twice (the end of a run does it again): no change.
    EXPECT_TRUE(OpcjonalnieWlaczonoEmulowanieInnychUrzadzen());
    // Adding 100 again would turn version 103 into 203, so the second call has to recognise a
    // device that is already switched.
    EXPECT_EQ(SzczegoloweDaneOTypieUrzadzenia.NumerWersji.Wartosc, t.WersjaPo);
    // Switching off must bring back the original pair, 107 version 103 to 132 version 3, and must
    // also succeed where nothing had been switched.
    EXPECT_TRUE(WylaczonoEmulowanieInnegoUrzadzenia());
    EXPECT_EQ(SzczegoloweDaneOTypieUrzadzenia.KodTypu.Wartosc, t.Typ);
    EXPECT_EQ(SzczegoloweDaneOTypieUrzadzenia.NumerWersji.Wartosc, t.Wersja);
  }
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
}

// Predicates answer for the emulated device: after the switch, type 132 version 3 gives results
// expected from the table row for 107 version 103. The switch is asserted fatally because the
// later checks mean nothing without it.
TEST(RodzajeUrzadzen, Typ132EmulowanyJakoPral) {
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
  UstawienieTypuUrzadzenia(132, 3);
  ASSERT_TRUE(OpcjonalnieWlaczonoEmulowanieInnychUrzadzen());
  EXPECT_TRUE(KasaPralPolska());
  EXPECT_TRUE(KasaZeZmianamiTervoRJakVoskE2());  // 107 with version 103
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
}

// With no type there is nothing to switch from or back to, so all three calls refuse. The last
// check makes sure that the refused request for 107 did not write 107 into the record.
TEST(RodzajeUrzadzen, EmulacjaBezTypuNieMozliwa) {
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
  EXPECT_FALSE(WlaczonoEmulowanieInnegoUrzadzenia(107));
  EXPECT_FALSE(OpcjonalnieWlaczonoEmulowanieInnychUrzadzen());
  EXPECT_FALSE(WylaczonoEmulowanieInnegoUrzadzenia());
  EXPECT_EQ(SzczegoloweDaneOTypieUrzadzenia.KodTypu.Wartosc, 0);
}

// ---- Probes and printer facts.

class ProbyRodzaju : public ::testing::Test {
 protected:
  // The state is cleared before the port is opened, and a fatal failure here keeps the test body
  // from running against a port that is not open. The 300 ms deadline keeps the unanswered probe
  // short.
  void SetUp() override {
    ZerowanieStanuLaczaDoTestu();
    ASSERT_TRUE(u.Gotowe());
    InicjujKompletniePortSzeregowy();
    ASSERT_TRUE(ZainicjowanoPortSzeregowy);
    SetTimeOutMs(300);
  }
  // The script has to end before the shared link state is cleared, or the device could still be
  // talking while the state changes under it.
  void TearDown() override {
    u.CzekajNaSkrypt();
    ZerowanieStanuLaczaDoTestu();
  }
  UrzadzenieTestowe u;
};

// Separates the probe's return value from the fact it stores. A NAK or status 108 (error 208) is a
// definite no, and status 102 (error 202) a definite yes; in these cases the probe succeeds and
// NumerBledu ends at 0. Status 105 settles nothing: the probe fails, the fact stays unknown and
// error 205 remains.
TEST_F(ProbyRodzaju, Sekwencja6BhN2WedlugOdpowiedzi) {
  // Answer after the ACK and the data: the status, then 16 bytes.
  const struct {
    const char* Nazwa;
    uint8_t Status;    // 0 accepted
    bool Potwierdzenie;  // false: NAK as confirmation
    bool Wynik, Znany, Obsluguje;
    uint8_t Blad;
  } tablica[] = {
      {"przyjeta", 0x00, true, true, true, true, 0},
      {"NAK", 0x00, false, true, true, false, 0},
      {"208", 108, true, true, true, false, 0},
      {"202 PLU 1 bez towaru", 102, true, true, true, true, 0},
      {"inny blad", 105, true, false, false, false, 205},
  };
  for (const auto& t : tablica) {
    SCOPED_TRACE(t.Nazwa);
    ZerowanieSzczegolowychDanychOTypieUrzadzenia();
    UstawienieTypuUrzadzenia(103, 2);
    NumerBledu = 0;
    // The device's record of received bytes grows over the whole test, so this offset marks where
    // the current row begins.
    const std::size_t przed = u.Wszystkie().size();
    if (t.Potwierdzenie) {
      Bajty odpowiedz(17, 0x20);
      odpowiedz[0] = t.Status;
      // Each step waits for a number of bytes and then writes its reply: after ESC and the code
      // comes the ACK, after three data bytes the 17-byte answer.
      u.Kroki({{2, {0x06}}, {3, odpowiedz}});
    } else {
      u.Kroki({{2, {0x15}}});
    }
    EXPECT_EQ(UstalonoCzyKasaObslugujeSekwencje6BhN2(), t.Wynik);
    u.CzekajNaSkrypt();
    const auto& f = SzczegoloweDaneOTypieUrzadzenia.ObslugaSekwencji6BhN2;
    EXPECT_EQ(f.Znany, t.Znany);
    EXPECT_EQ(f.Wartosc, t.Obsluguje);
    EXPECT_EQ(NumerBledu, t.Blad);
    Bajty w = u.Wszystkie();
    Bajty wyslane(w.begin() + static_cast<long>(przed), w.end());
    if (t.Potwierdzenie) {
      EXPECT_EQ(wyslane, (Bajty{0x1B, 0x6B, 0x02, 0x01, 0x00}));
    } else {
      // After a NAK the three data bytes must not follow, so only ESC and the code are on the
      // line.
      EXPECT_EQ(wyslane, (Bajty{0x1B, 0x6B}));
    }
  }
}

// Both cases are settled without an exchange, as the empty line at the end proves. Under
// ProtokolTervoSTX the answer is a known no even though no type is set.
TEST_F(ProbyRodzaju, Sekwencja6BhNieNaWegierskiejINieWTervoSTX) {
  UstawienieTypuUrzadzenia(117);
  EXPECT_TRUE(UstalonoCzyKasaObslugujeSekwencje6BhN2());
  EXPECT_EQ(SzczegoloweDaneOTypieUrzadzenia.ObslugaSekwencji6BhN2.Wartosc, 0);
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
  TypProtokoluTransmisji = ProtokolTervoSTX;
  EXPECT_TRUE(UstalonoCzyKasaObslugujeSekwencje6BhN2());
  EXPECT_EQ(SzczegoloweDaneOTypieUrzadzenia.ObslugaSekwencji6BhN2.Znany, 1);
  EXPECT_EQ(SzczegoloweDaneOTypieUrzadzenia.ObslugaSekwencji6BhN2.Wartosc, 0);
  EXPECT_TRUE(u.Wszystkie().empty());
}

// The final comparison covers both probe calls. A second exchange would add more bytes to the four
// of the first, so it shows that the stored fact is reused.
TEST_F(ProbyRodzaju, Sekwencja89hN48RazNaOperacje) {
  UstawienieTypuUrzadzenia(103, 2);
  u.Kroki({{2, {0x06}}, {2, {0x00, 1, 2, 3, 4, 5, 6, 7, 8}}});
  EXPECT_TRUE(UstalonoCzyKasaObslugujeSekwencje89hN48());
  u.CzekajNaSkrypt();
  EXPECT_EQ(SzczegoloweDaneOTypieUrzadzenia.ObslugaSekwencji89hN48.Wartosc, 1);
  EXPECT_TRUE(KasaObslugujaca3ZnakiWNazwieWaluty());
  EXPECT_TRUE(UstalonoCzyKasaObslugujeSekwencje89hN48());  // known: no second exchange
  EXPECT_EQ(u.Wszystkie(), (Bajty{0x1B, 0x89, 0x30, 0x01}));
}

// The device has no script and stays silent. Error 21 must not be stored as a no: Znany stays 0,
// so the question remains open.
TEST_F(ProbyRodzaju, Sekwencja89hN48Timeout) {
  UstawienieTypuUrzadzenia(103, 2);
  EXPECT_FALSE(UstalonoCzyKasaObslugujeSekwencje89hN48());
  EXPECT_EQ(NumerBledu, 21);
  EXPECT_EQ(SzczegoloweDaneOTypieUrzadzenia.ObslugaSekwencji89hN48.Znany, 0);
}

// Under this protocol the printer facts follow from the type alone and nothing is sent. The calls
// return whether the fact could be established, and the fact itself lands in the record: type 103
// gives true three times with all three values 0.
TEST_F(ProbyRodzaju, DrukarkiPodTervoESC) {
  const struct {
    int32_t Typ;
    bool Fiskalna, Apteczna, ZFakturami;
  } tablica[] = {{124, true, false, false}, {125, true, true, false}, {129, true, false, true},
                 {131, false, false, false}, {5, true, true, false},   {103, false, false, false}};
  for (const auto& t : tablica) {
    SCOPED_TRACE(t.Typ);
    ZerowanieSzczegolowychDanychOTypieUrzadzenia();
    UstawienieTypuUrzadzenia(t.Typ);
    auto& d = SzczegoloweDaneOTypieUrzadzenia;
    EXPECT_TRUE(UstalonoCzyUrzadzenieJestDrukarkaFiskalna());
    EXPECT_TRUE(UstalonoCzyUrzadzenieJestDrukarkaApteczna());
    EXPECT_TRUE(UstalonoCzyUrzadzenieJestDrukarkaZFakturami());
    EXPECT_EQ(d.DrukarkaFiskalna.Wartosc, t.Fiskalna);
    EXPECT_EQ(d.DrukarkaApteczna.Wartosc, t.Apteczna);
    EXPECT_EQ(d.DrukarkaZFakturami.Wartosc, t.ZFakturami);
    EXPECT_EQ(NumerBledu, 0);
  }
  EXPECT_TRUE(u.Wszystkie().empty());
}

// A false result means that the question could not be settled, and the fact must then stay unknown
// instead of becoming a no.
TEST_F(ProbyRodzaju, BezTypuFaktDrukarkiNieznany) {
  EXPECT_FALSE(UstalonoCzyUrzadzenieJestDrukarkaFiskalna());
  EXPECT_EQ(SzczegoloweDaneOTypieUrzadzenia.DrukarkaFiskalna.Znany, 0);
  EXPECT_FALSE(UstalonoCzyKasaObslugujeSekwencje6BhN2());
}

}  // namespace
