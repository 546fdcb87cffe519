// The drivers with stub steps: the end rules of each walk at the bounds of
// its number, the refusal rules, and the line loop over a real input file.
#include <gtest/gtest.h>

#include <vector>

#include "frame/bledy.h"
#include "frame/sysproc.h"
#include "link/parametr.h"
#include "link/typkasy.h"
#include "programs/petle.h"
#include "test_goods_sim.h"

namespace {

// The drivers take and leave their error in the global NumerBledu, and a driver entered with an
// error set calls no step. Each test therefore starts from the initial values with the error
// cleared, and clears it again at the end, so a test that finishes on 105 or 21 cannot silence the
// next one.
class Petle : public ::testing::Test {
 protected:
  void SetUp() override {
    PrzypisanieZmiennymWartosciPoczatkowych();
    WyczyszczenieBleduIRozszerzenia();
  }
  void TearDown() override { WyczyszczenieBleduIRozszerzenia(); }
};

// ---- counter walk

TEST_F(Petle, LicznikJednobajtowyKonczySiePo255ZSukcesem) {
  uint32_t wywolan = 0, ostatni = 0;
  // The upper bound is inclusive: 0 to 255 makes 256 calls. A counter held in one byte would wrap
  // to 0 after 255 and never pass the bound, so the count and the last number are both checked.
  PrzejsciePoLiczniku({.Pierwszy = 0, .Ostatni = OstatniBajt}, [&](uint32_t n) {
    ++wywolan;
    ostatni = n;
    return true;
  });
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(wywolan, 256u);
  EXPECT_EQ(ostatni, 255u);
}

TEST_F(Petle, LicznikZRegulamiOdmow) {
  // The last value is the number the rule holds from. At 8 and above 105 is passed over; below 8
  // the same error ends the walk and stays set.
  const Odmowa od8[] = {{105, Skutek::Pominiecie, 0, DowolnyRozszerzony, nullptr, 8}};
  const Odmowa koniec208[] = {{208, Skutek::Koniec}};
  struct Przypadek {
    const char* opis;
    // Which rules the walk gets. The step is the same in each row, so only the rules and the
    // failing number decide how far the walk goes.
    Odmowy reguly;
    uint32_t bladOd;   // the step fails from this number on
    uint8_t blad;
    uint32_t wywolan;
    uint8_t wynik;
  } przypadki[] = {
      {"105 passed over from 8: every block asked", od8, 8, 105, 16, 0},
      {"105 before 8 ends the run", od8, 3, 105, 4, 105},
      {"a transport failure is never passed over", od8, 9, 21, 10, 21},
      {"the named end error is cleared", koniec208, 5, 208, 6, 0},
      {"an error no rule names ends the run", koniec208, 5, 24, 6, 24},
  };
  // The walk runs 0 to 15. With 105 from 8 on, steps 8 to 15 are passed over and all 16 are
  // called; from 3 on, the calls are 0, 1, 2, 3, which makes 4. Error 21 at 9 gives 10 calls,
  // since the rule for 105 does not name it. Error 208 at 5 ends after 6 calls with the error
  // cleared.
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    // A row may leave its error set, as the second leaves 105. Without this the next row's driver
    // would return before its first step and count 0 calls.
    WyczyszczenieBleduIRozszerzenia();
    uint32_t wywolan = 0;
    PrzejsciePoLiczniku({.Pierwszy = 0, .Ostatni = 15, .Reguly = p.reguly}, [&](uint32_t n) {
      ++wywolan;
      // The step still returns true after setting an error, so the end of the walk comes from the
      // rules and not from the return value.
      if (n >= p.bladOd) UstawienieBledu(p.blad);
      return true;
    });
    EXPECT_EQ(wywolan, p.wywolan);
    EXPECT_EQ(NumerBledu, p.wynik);
  }
}

TEST_F(Petle, LicznikKonczyKoniecListyKroku) {
  uint32_t wywolan = 0;
  PrzejsciePoLiczniku({.Pierwszy = 1}, [&](uint32_t n) {
    ++wywolan;
    // False from the step is the normal end of a list and sets no error. Numbers 1 to 5 are asked,
    // and the fifth call returns false, so the failing number itself is counted.
    return n < 5;
  });
  EXPECT_EQ(wywolan, 5u);
  EXPECT_EQ(NumerBledu, 0);
}

// ---- page walk

TEST_F(Petle, StronaDwubajtowaKonczySiePo65535ZSukcesem) {
  uint32_t wywolan = 0, ostatnia = 0;
  // With an empty description the walk covers pages 0 to 65535, which is 65536 calls. A two-byte
  // page number would wrap to 0 after the last page and start over.
  PrzejsciePoStronach({}, [&](uint32_t s) {
    ++wywolan;
    ostatnia = s;
    return true;
  });
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(wywolan, 65536u);
  EXPECT_EQ(ostatnia, 65535u);
}

TEST_F(Petle, StronyPierwszaINastepne) {
  struct Przypadek {
    const char* opis;
    // True makes the walk ask page 1 even when page 0 is empty; false lets an empty page 0 end the
    // list. After page 0 the first empty page ends the walk in both modes.
    bool nastepnaPoPierwszej;
    std::vector<int> wpisy;  // entries of pages 0, 1, ...; -1: the page fails with 21
    uint32_t wywolan;
    uint8_t wynik;
  } przypadki[] = {
      {"an empty first page still asks the next", true, {0, 0}, 2, 0},
      {"an empty first page ends the list", false, {0, 5}, 1, 0},
      {"pages while they hold entries", false, {5, 5, 3, 0, 5}, 4, 0},
      {"a failing page ends the run", true, {5, 5, -1, 5}, 3, 21},
  };
  // Entries 5, 5, 3, 0, 5 give 4 calls: the empty page 3 ends the walk and page 4 is never asked.
  // With 5, 5, -1, 5 the third call sets 21, which stays as the result.
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    WyczyszczenieBleduIRozszerzenia();
    uint32_t wywolan = 0;
    PrzejsciePoStronach({.NastepnaPoPierwszej = p.nastepnaPoPierwszej}, [&](uint32_t s) {
      ++wywolan;
      // Pages beyond the list read as empty. A walk that runs on too far therefore still ends, and
      // the extra calls show up in the count.
      const int w = s < p.wpisy.size() ? p.wpisy[s] : 0;
      if (w < 0) UstawienieBledu(21);
      return w > 0;
    });
    EXPECT_EQ(wywolan, p.wywolan);
    EXPECT_EQ(NumerBledu, p.wynik);
  }
}

// ---- next-number walk

TEST_F(Petle, KolejnyNumerNieZawijaSiePo4294967295) {
  std::vector<uint32_t> odwiedzone;
  OpisKolejnych opis{.Reguly = BrakTowaruPomijanyKoniecPrzy105};
  // The upper bound 0 does not count here because the bounded flag is false. Numbers ending in
  // 290, 291 and 292 name their successor; 293, 294 and 295 are refused with 202 and passed over.
  // After the last one the successor would wrap to 0, so the walk must end there, after 6 visits.
  PrzejsciePoKolejnychOd(4294967290u, 0, false, opis, [&](uint32_t b, uint32_t* n) {
    odwiedzone.push_back(b);
    // On a refusal the step leaves the next number unset, so the driver has to go on from the
    // refused number plus one by itself.
    if (b >= 4294967293u) UstawienieBledu(202);
    else *n = b + 1;
  });
  EXPECT_EQ(NumerBledu, 0);
  ASSERT_EQ(odwiedzone.size(), 6u);
  EXPECT_EQ(odwiedzone.back(), 4294967295u);
}

TEST_F(Petle, KolejnyNumerKroku) {
  // The first rule turns 236 with extended number 2 and text B into 202 and ends the walk. The
  // same 236 with 12 and N does not match it and comes back unchanged.
  const Odmowa mapa[] = {{236, Skutek::Zamiana, 202, 2, "B"}, {105, Skutek::Koniec}};
  struct Przypadek {
    const char* opis;
    uint32_t najnizszy, najwyzszy;
    // When false, the highest number is ignored: the 105 row passes 0 there and still walks 1, 3,
    // 5, 7.
    bool ograniczony;
    uint32_t (*nastepny)(uint32_t);  // 0: none
    uint32_t bladPrzy;               // the step fails at this number
    uint8_t blad;
    int32_t rozszerzony;
    const char* tekst;
    uint32_t wywolan;
    uint8_t wynik;
    int32_t wynikRozszerzony;
  } przypadki[] = {
      {"the highest bounds the walk", 5, 10, true, [](uint32_t b) { return b + 1; }, 0, 0, 0, "", 6, 0, 0},
      {"next 0 ends before the highest", 5, 10, true, [](uint32_t b) { return b < 7 ? b + 1 : 0u; }, 0, 0, 0, "",
       3, 0, 0},
      {"a next equal to the current is 23", 5, 10, true, [](uint32_t b) { return b; }, 0, 0, 0, "", 1, 23, 0},
      {"a next below the current is 23", 5, 10, true, [](uint32_t b) { return b - 1; }, 0, 0, 0, "", 1, 23, 0},
      {"105 ends with success", 1, 0, false, [](uint32_t b) { return b + 2; }, 7, 105, 0, "", 4, 0, 0},
      {"the mapped refusal ends the run", 1, 9, true, [](uint32_t b) { return b + 1; }, 3, 236, 2, "B", 3, 202, 0},
      {"another field's refusal stands", 1, 9, true, [](uint32_t b) { return b + 1; }, 3, 236, 12, "N", 3, 236, 12},
      {"a time-out ends the run", 1, 9, true, [](uint32_t b) { return b + 1; }, 2, 64, 0, "", 2, 64, 0},
  };
  // A next number must be above the current one, or the walk could circle for ever; equal or lower
  // gives 23 after one call. In the first row 10 names 11, which lies above the highest, so the
  // walk ends after 5 to 10, six calls. In the second, 7 names 0 and the walk ends after three.
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    WyczyszczenieBleduIRozszerzenia();
    uint32_t wywolan = 0;
    PrzejsciePoKolejnychOd(p.najnizszy, p.najwyzszy, p.ograniczony, {.Reguly = mapa},
                           [&](uint32_t b, uint32_t* n) {
                             ++wywolan;
                             // A value of 0 in bladPrzy means the step never fails, since no walk
                             // in the table visits number 0.
                             if (b == p.bladPrzy) {
                               UstawienieBledu(p.blad, p.rozszerzony);
                               DodatkowyNapisDlaBleduRozszerzonego = p.tekst;
                               return;
                             }
                             *n = p.nastepny(b);
                           });
    EXPECT_EQ(wywolan, p.wywolan);
    EXPECT_EQ(NumerBledu, p.wynik);
    EXPECT_EQ(NumerBleduRozszerzonego, p.wynikRozszerzony);
  }
}

TEST_F(Petle, KolejnyNumerPoOdmowiePodTervoSTX) {
  // Goods 5 and 9 are read, 7 is refused; asked again, 5 names `dalej`.
  const Odmowa pomin236[] = {{236, Skutek::Pominiecie}};
  struct Przypadek {
    const char* opis;
    uint32_t dalej;
    std::vector<uint32_t> kroki;
    uint8_t wynik;
    int32_t rozszerzony;
  } przypadki[] = {
      {"a number above the refused one", 9, {5, 7, 9}, 0, 0},
      {"none", 0, {5, 7}, 0, 0},
      {"the refused number again: its refusal", 7, {5, 7}, 236, 101},
      {"a number below it", 6, {5, 7}, 23, 0},
  };
  // The protocol is a global that the driver reads, so it is put back to TervoESC after the loop;
  // otherwise the tests that follow would run under TervoSTX.
  TypProtokoluTransmisji = ProtokolTervoSTX;
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    WyczyszczenieBleduIRozszerzenia();
    std::vector<uint32_t> kroki, ponownie;
    // A refused number names no successor, so the driver goes back to the last number read, 5, and
    // asks what follows it. The answer decides: 9 lies above 7 and is walked, 0 ends the walk, 7
    // brings back the refusal, and 6 is out of order and gives 23.
    const OpisKolejnych opis{.Reguly = pomin236, .Ponownie = [&](uint32_t o, uint32_t* n) {
                               ponownie.push_back(o);
                               *n = p.dalej;
                             }};
    PrzejsciePoKolejnychOd(5, 0, false, opis, [&](uint32_t b, uint32_t* n) {
      kroki.push_back(b);
      if (b == 7) {
        UstawienieBledu(236, 101);
        DodatkowyNapisDlaBleduRozszerzonego = "A";
        return;
      }
      *n = b == 5 ? 7 : 0;
    });
    EXPECT_EQ(kroki, p.kroki);
    // The repeated question is asked once, about 5 and not about the refused 7, whatever the
    // answer turns out to be.
    EXPECT_EQ(ponownie, std::vector<uint32_t>{5});
    EXPECT_EQ(NumerBledu, p.wynik);
    EXPECT_EQ(NumerBleduRozszerzonego, p.rozszerzony);
    EXPECT_EQ(DodatkowyNapisDlaBleduRozszerzonego.Widok(), p.rozszerzony ? "A" : "");
  }
  TypProtokoluTransmisji = ProtokolTervoESC;
}

TEST_F(Petle, NicPrzyUstawionymBledzie) {
  UstawienieBledu(17);
  bool wywolany = false;
  // The lambda assigns on purpose: it records that it was called and returns true. Each of the
  // three walks must leave the flag false and the earlier error 17 untouched.
  PrzejsciePoLiczniku({}, [&](uint32_t) { return wywolany = true; });
  PrzejsciePoStronach({}, [&](uint32_t) { return wywolany = true; });
  PrzejsciePoKolejnychOd(1, 2, true, {}, [&](uint32_t, uint32_t*) { wywolany = true; });
  EXPECT_FALSE(wywolany);
  EXPECT_EQ(NumerBledu, 17);
}

// ---- line loop

TEST_F(Petle, PetlaPoLiniachSprawdzaPolaIKonczy) {
  // The order here is the order of the fields in the input line, and Liczby is indexed by field
  // number from 1: Liczby[1] is the PLU and Liczby[2] would be the byte.
  constexpr Pole pola[] = {Pole::NrPLU, Pole::Byte};
  const Odmowa pomin202[] = {{202, Skutek::Pominiecie}};
  struct Przypadek {
    const char* opis;
    std::vector<std::string> linie;
    std::vector<uint32_t> kroki;  // field 1 of the lines the step got
    uint8_t wynik;
  } przypadki[] = {
      {"every line", {"7\t3", "00012\t0", "65535\t255"}, {7, 12, 65535}, 0},
      {"a scale of 256 ends at that line", {"7\t3", "8\t256", "9\t1"}, {7}, 11},
      {"no field 2", {"7\t3", "8"}, {7}, 11},
      {"a PLU beyond 65535 under TervoESC", {"70000\t1"}, {}, 11},
      {"202 passed over", {"202\t1", "5\t1"}, {202, 5}, 0},
      {"any other refusal ends the run", {"5\t1", "24\t1", "6\t1"}, {5, 24}, 24},
      {"no data line", {}, {}, 10},
  };
  // A line that fails its field check never reaches the step: for 8 with 256 the steps hold only 7
  // and the result is 11. Leading zeros are accepted, so 00012 arrives as 12. An input with no
  // line at all gives 10, not 11.
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    towary_testy::Pliki pliki;
    pliki.Wejscie(p.linie);
    WyczyszczenieBleduIRozszerzenia();
    std::vector<uint32_t> kroki;
    PetlaPoLiniach({.Pola = pola, .Reguly = pomin202}, [&](const Wiersz& w) {
      kroki.push_back(w.Liczby[1]);
      // The stub refuses the numbers 202 and 24 with those errors.
      if (w.Liczby[1] == 202 || w.Liczby[1] == 24) UstawienieBledu(static_cast<uint8_t>(w.Liczby[1]));
    });
    EXPECT_EQ(kroki, p.kroki);
    EXPECT_EQ(NumerBledu, p.wynik);
  }
}

TEST_F(Petle, PetlaPoLiniachPrzezZleLinieDoPierwszegoBledu) {
  // Every line handled: a bad line is not stepped, a refusal passed over;
  // the first failure comes back at the end, a transport failure ends it.
  constexpr Pole pola[] = {Pole::Byte};
  // This rule matches any refusal, yet the last row still ends at 21: a transport failure is
  // outside what a rule can pass over.
  const Odmowa kazda[] = {{KazdaOdmowa, Skutek::Pominiecie}};
  struct Przypadek {
    const char* opis;
    std::vector<std::string> linie;
    std::vector<uint32_t> kroki;
    uint8_t wynik;
  } przypadki[] = {
      {"bad, then good", {"256", "5"}, {5}, 11},
      {"good, then bad", {"5", "256"}, {5}, 11},
      {"refused, then bad", {"24", "256", "6"}, {24, 6}, 24},
      {"every line good", {"5", "6"}, {5, 6}, 0},
      {"a time-out ends the run", {"5", "21", "6"}, {5, 21}, 21},
  };
  // In the third row 24 is refused and remembered, 256 fails its field with 11 and is not stepped,
  // and 6 is still handled. The result is 24, the first failure, not the later 11.
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    towary_testy::Pliki pliki;
    pliki.Wejscie(p.linie);
    WyczyszczenieBleduIRozszerzenia();
    std::vector<uint32_t> kroki;
    PetlaPoLiniach({.Pola = pola, .Reguly = kazda, .Porazka = PorazkaLinii::KazdaLiniaPierwszaPorazkaNaKoniec},
                   [&](const Wiersz& w) {
                     kroki.push_back(w.Liczby[1]);
                     if (w.Liczby[1] == 24 || w.Liczby[1] == 21) UstawienieBledu(static_cast<uint8_t>(w.Liczby[1]));
                   });
    EXPECT_EQ(kroki, p.kroki);
    EXPECT_EQ(NumerBledu, p.wynik);
  }
}

TEST_F(Petle, PetlaPoLiniachSprawdzaKazdePoleTypowane) {
  // A typed field after the eighth is checked like the first.
  constexpr Pole pola[] = {Pole::Tekst, Pole::Long, Pole::Long, Pole::Long, Pole::Long,
                           Pole::Long,  Pole::Long, Pole::Long, Pole::Byte, Pole::Byte};
  towary_testy::Pliki pliki;
  pliki.Wejscie({"A\t1\t2\t3\t4\t5\t6\t7\t8\t9", "B\t1\t2\t3\t4\t5\t6\t7\t8\t256"});
  WyczyszczenieBleduIRozszerzenia();
  std::vector<uint32_t> kroki;
  // Field 1 is text, so number 7 stands in field 8 and Liczby[8] is 7. The second line is wrong
  // only in field 10, where 256 exceeds a byte, so the step must see the first line alone.
  PetlaPoLiniach({.Pola = pola}, [&](const Wiersz& w) { kroki.push_back(w.Liczby[8]); });
  EXPECT_EQ(kroki, std::vector<uint32_t>{7});
  EXPECT_EQ(NumerBledu, 11);
}

TEST_F(Petle, PetlaPoLiniachOdrzuconyTekstLiniiNieKonczyPracy) {
  // A text of a line the frame builder refuses (11 from the step, nothing
  // sent) fails alone when every line is handled; the first failure comes
  // back at the end, and ends the run at once otherwise.
  constexpr Pole pola[] = {Pole::Byte};
  const Odmowa kazda[] = {{KazdaOdmowa, Skutek::Pominiecie}};
  for (const auto porazka : {PorazkaLinii::KazdaLiniaPierwszaPorazkaNaKoniec, PorazkaLinii::PierwszaOdmowaNaKoniec}) {
    towary_testy::Pliki pliki;
    pliki.Wejscie({"5", "11", "6", "24", "7"});
    WyczyszczenieBleduIRozszerzenia();
    std::vector<uint32_t> kroki;
    // With every line handled, all five lines are stepped and 11 is kept although 24 comes later.
    // In the other mode the run stops at 11 even though the rule passes over any refusal.
    PetlaPoLiniach({.Pola = pola, .Reguly = kazda, .Porazka = porazka}, [&](const Wiersz& w) {
      kroki.push_back(w.Liczby[1]);
      if (w.Liczby[1] == 11 || w.Liczby[1] == 24) UstawienieBledu(static_cast<uint8_t>(w.Liczby[1]));
    });
    if (porazka == PorazkaLinii::KazdaLiniaPierwszaPorazkaNaKoniec) {
      EXPECT_EQ(kroki, (std::vector<uint32_t>{5, 11, 6, 24, 7}));
    } else {
      EXPECT_EQ(kroki, (std::vector<uint32_t>{5, 11}));
    }
    EXPECT_EQ(NumerBledu, 11);
  }
}

// ---- one record

TEST_F(Petle, PierwszaLiniaTylko) {
  constexpr Pole pola[] = {Pole::Byte};
  struct Przypadek {
    const char* opis;
    std::vector<std::string> linie;
    std::vector<uint32_t> kroki;
    uint8_t wynik;
  } przypadki[] = {
      {"the first line only", {"7", "8"}, {7}, 0},
      {"a bad first line", {"256", "8"}, {}, 11},
      {"no data line", {}, {}, 10},
  };
  // Only the first line counts: a valid second line is neither stepped after a good first one nor
  // used in place of a bad one.
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    towary_testy::Pliki pliki;
    pliki.Wejscie(p.linie);
    WyczyszczenieBleduIRozszerzenia();
    std::vector<uint32_t> kroki;
    PierwszaLiniaDoZapisu({.Pola = pola}, [&](const Wiersz& w) { kroki.push_back(w.Liczby[1]); });
    EXPECT_EQ(kroki, p.kroki);
    EXPECT_EQ(NumerBledu, p.wynik);
  }
}

TEST_F(Petle, PierwszaLiniaZWlasnymBledemBrakuLinii) {
  // The program's own error for an input without a first data line; a
  // first line that fails its fields stays 11.
  constexpr Pole pola[] = {Pole::Byte};
  const struct {
    std::vector<std::string> linie;
    uint8_t wynik;
  } przypadki[] = {{{}, 11}, {{"256"}, 11}, {{"7"}, 0}};
  for (const auto& p : przypadki) {
    towary_testy::Pliki pliki;
    pliki.Wejscie(p.linie);
    WyczyszczenieBleduIRozszerzenia();
    // BladBezPierwszejLinii replaces the usual 10 for an empty input. The step does nothing
    // because only the resulting error matters here.
    PierwszaLiniaDoZapisu({.Pola = pola, .BladBezPierwszejLinii = 11}, [](const Wiersz&) {});
    EXPECT_EQ(NumerBledu, p.wynik);
  }
}

TEST_F(Petle, JedenRekordOdmowaToPustyPlik) {
  const Odmowa koniec208[] = {{208, Skutek::Koniec}};
  for (uint8_t blad : {uint8_t{208}, uint8_t{21}}) {
    SCOPED_TRACE(static_cast<int>(blad));
    WyczyszczenieBleduIRozszerzenia();
    bool wywolany = false;
    JedenRekordDoLinii({.Reguly = koniec208}, [&](Napis& linia) {
      wywolany = true;
      linia = "1\t2";
      // The step fills the line, sets the error and still returns true, so the rule alone decides:
      // 208 is cleared as a normal end, while 21 is named by no rule and remains.
      UstawienieBledu(blad);
      return true;
    });
    EXPECT_TRUE(wywolany);
    EXPECT_EQ(NumerBledu, blad == 208 ? 0 : 21);
  }
  UstawienieBledu(17);
  bool wywolany = false;
  JedenRekordDoLinii({}, [&](Napis&) { return wywolany = true; });
  EXPECT_FALSE(wywolany);
}

}  // namespace
