// The request builder from a field table, and the chained-list driver with
// stub steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/bledy.h"
#include "frame/raport.h"
#include "frame/sysproc.h"
#include "programs/petle.h"
#include "link/zadania.h"

namespace {

class Zadania : public ::testing::Test {
 protected:
  void SetUp() override {
    PrzypisanieZmiennymWartosciPoczatkowych();
    WyczyszczenieBleduIRozszerzenia();
    GlobalPricePrecision = 2;
  }
  void TearDown() override { WyczyszczenieBleduIRozszerzenia(); }
};

std::string Czytelnie(std::string_view t) {
  std::string s;
  for (char c : t) {
    if (c == ZnakGS) s += '|';
    else if (c == ZnakRS) s += '^';
    else if (c == ZnakUS) s += '~';
    else s += c;
  }
  return s;
}

// A key definition: V a value, W with sub-fields from the line.
constexpr PoleZadania DefinicjaKlawisza[] = {
    ZWartosci('V', 0, 0, 1), ZLinii('W', 'F', 3), ZLinii('W', 'G', 4, true), StalaZadania('W', 'D', "0"),
};

TEST_F(Zadania, PolaIPodpolaZTabeli) {
  const std::string_view wartosci[] = {"120"};
  struct Przypadek {
    const char* opis;
    const char* linia;
    const char* pola;
  } przypadki[] = {
      {"an amount with two decimals", "053\t3\t7\t1250\t0", "V120|WF7^G12,50^D0"},
      {"a small amount", "053\t3\t7\t5", "V120|WF7^G0,05^D0"},
      {"not a number: as written", "053\t3\t7\tx1", "V120|WF7^Gx1^D0"},
      {"missing fields as bare letters", "053\t3", "V120|WF^G^D0"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    auto pola = std::make_unique<TFraMeString>();
    ASSERT_TRUE(ZbudowanoPolaZadania(DefinicjaKlawisza, {p.linia, wartosci}, pola.get()));
    EXPECT_EQ(Czytelnie(pola->Widok()), p.pola);
    EXPECT_EQ(NumerBledu, 0);
  }
}

TEST_F(Zadania, PolaTylkoNiepuste) {
  constexpr PoleZadania tabela[] = {ZLinii('e', 0, 1), Niepuste(ZLinii('f', 0, 2)), ZLinii('g', 0, 3),
                                    Niepuste(ZLinii('X', 'A', 4)), Niepuste(ZLinii('X', 'B', 5))};
  auto pola = std::make_unique<TFraMeString>();
  ASSERT_TRUE(ZbudowanoPolaZadania(tabela, {"7\t\t"}, pola.get()));
  EXPECT_EQ(Czytelnie(pola->Widok()), "e7|g");
  ASSERT_TRUE(ZbudowanoPolaZadania(tabela, {"7\tab\t\t\t9"}, pola.get()));
  EXPECT_EQ(Czytelnie(pola->Widok()), "e7|fab|g|XB9");
}

// An item: G with sub-fields A and B, and I of elements A and B or C
// (each element only when not empty), then a field K.
constexpr PoleZadania Pozycja[] = {
    ZLinii('G', 'A', 1),
    ZLinii('G', 'B', 2),
    WElemencie('A', Niepuste(ZLinii('G', 'I', 3))),
    WElemencie('B', Niepuste(ZLinii('G', 'I', 4, true))),
    WElemencie('C', Niepuste(ZLinii('G', 'I', 5))),
    ZLinii('K', 0, 6),
};

TEST_F(Zadania, ElementyPodpolaZTabeli) {
  struct Przypadek {
    const char* opis;
    const char* linia;
    const char* pola;
  } przypadki[] = {
      {"every element", "x	A	1	50	7	k", "GAx^BA^IA1~B0,50~C7|Kk"},
      {"the amount left out", "x	A	0		10,00	k", "GAx^BA^IA0~C10,00|Kk"},
      {"the first element left out", "x	A		50", "GAx^BA^IB0,50|K"},
      {"no element: no sub-field", "x					k", "GAx^B|Kk"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    auto pola = std::make_unique<TFraMeString>();
    ASSERT_TRUE(ZbudowanoPolaZadania(Pozycja, {p.linia}, pola.get()));
    EXPECT_EQ(Czytelnie(pola->Widok()), p.pola);
  }
  // Elements under the first sub-field, and elements as the whole field.
  constexpr PoleZadania tabela[] = {WElemencie('A', ZLinii('J', 'A', 1)), WElemencie('B', ZLinii('J', 'A', 2)),
                                    Niepuste(ZLinii('J', 'B', 3)),        WElemencie('A', Niepuste(ZLinii('L', 'A', 4)))};
  auto pola = std::make_unique<TFraMeString>();
  ASSERT_TRUE(ZbudowanoPolaZadania(tabela, {"1		0	"}, pola.get()));
  EXPECT_EQ(Czytelnie(pola->Widok()), "JAA1~B^B0");
  ASSERT_TRUE(ZbudowanoPolaZadania(tabela, {"1	2		3"}, pola.get()));
  EXPECT_EQ(Czytelnie(pola->Widok()), "JAA1~B2|LAA3");
}

// A control byte in an element, or an element that carries the request
// beyond its room, is error 11 naming the element's input field.
TEST_F(Zadania, ElementZlyTo11ZNumeremPola) {
  const std::string dlugi(4000, 'x');
  const struct {
    std::string linia;
    uint8_t pole;
  } przypadki[] = {{"x	A	1	5	7", 5}, {"x	A	", 3}, {"x	A	" + dlugi + "	" + dlugi, 4}};
  for (const auto& p : przypadki) {
    WyczyszczenieBleduIRozszerzenia();
    DaneKompletneDoRaportu.Wejscie.NumerPola = 0;
    auto pola = std::make_unique<TFraMeString>();
    EXPECT_FALSE(ZbudowanoPolaZadania(Pozycja, {p.linia}, pola.get()));
    EXPECT_EQ(NumerBledu, 11);
    EXPECT_EQ(pola->length, 0);
    EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.NumerPola, p.pole) << p.linia.substr(0, 20);
  }
  // Beyond the room of the request (its mnemonic beside it): the element
  // that reaches past it is named, and nothing is sent.
  WyczyszczenieBleduIRozszerzenia();
  DaneKompletneDoRaportu.Wejscie.NumerPola = 0;
  const std::string linia = "x	A	1	" + std::string(2000, '5') + "	" + std::string(2085, '7');
  const uint32_t przed = NextCommandId;
  EXPECT_FALSE(WykonanoZadanieZTabeli("LIT", Pozycja, {linia}));
  EXPECT_EQ(NumerBledu, 11);
  EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.NumerPola, 5);
  EXPECT_EQ(NextCommandId, przed);
}

TEST_F(Zadania, ZnakSterujacyWPoluTo11ZNumeremPola) {
  for (const char* linia : {"1\t1\t7\x1e\t5", "1\t1\t7\t5\x02", "1\t1\t7\t\x1d"}) {
    WyczyszczenieBleduIRozszerzenia();
    DaneKompletneDoRaportu.Wejscie.NumerPola = 0;
    auto pola = std::make_unique<TFraMeString>();
    EXPECT_FALSE(ZbudowanoPolaZadania(DefinicjaKlawisza, {linia}, pola.get()));
    EXPECT_EQ(NumerBledu, 11);
    EXPECT_EQ(pola->length, 0);
    EXPECT_NE(DaneKompletneDoRaportu.Wejscie.NumerPola, 0);
  }
  // The key itself, a value of the program, names its input field.
  WyczyszczenieBleduIRozszerzenia();
  const std::string_view klucz[] = {"\x03"};
  auto pola = std::make_unique<TFraMeString>();
  EXPECT_FALSE(ZbudowanoPolaZadania(DefinicjaKlawisza, {"1\t1", klucz}, pola.get()));
  EXPECT_EQ(NumerBledu, 11);
  EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.NumerPola, 1);
}

TEST_F(Zadania, ZaDlugieZadanieNieIdzie) {
  constexpr PoleZadania tabela[] = {ZLinii('A', 0, 1), ZLinii('B', 0, 2)};
  const std::string dlugi(3000, 'x');
  const std::string linia = dlugi + "\t" + dlugi;
  auto pola = std::make_unique<TFraMeString>();
  EXPECT_FALSE(ZbudowanoPolaZadania(tabela, {linia}, pola.get()));
  EXPECT_EQ(NumerBledu, 11);
  // Nothing is sent: the exchange never starts.
  WyczyszczenieBleduIRozszerzenia();
  const uint32_t przed = NextCommandId;
  EXPECT_FALSE(WykonanoZadanieZTabeli("yKW", tabela, {linia}));
  EXPECT_EQ(NumerBledu, 11);
  EXPECT_EQ(NextCommandId, przed);
}

TEST_F(Zadania, NicPrzyUstawionymBledzie) {
  UstawienieBledu(20);
  auto pola = std::make_unique<TFraMeString>();
  EXPECT_FALSE(ZbudowanoPolaZadania(DefinicjaKlawisza, {"1"}, pola.get()));
  EXPECT_EQ(NumerBledu, 20);
}

// ---- chained list

TEST_F(Zadania, LancuchDoKoncaListy) {
  std::vector<std::string> pytane;
  PrzejsciePoLancuchu({}, [&](const Napis& poprzedni, Napis& klucz) {
    pytane.emplace_back(poprzedni.Widok());
    if (pytane.size() > 3) return false;
    klucz = std::string(1, static_cast<char>('a' + pytane.size() - 1));
    return true;
  });
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(pytane, (std::vector<std::string>{"", "a", "b", "c"}));
}

TEST_F(Zadania, LancuchPowtorzonyKluczTo23) {
  const char* odpowiedzi[] = {"a", "b", "a", "c"};
  uint32_t wywolan = 0;
  PrzejsciePoLancuchu({}, [&](const Napis&, Napis& klucz) {
    klucz = odpowiedzi[wywolan++];
    return true;
  });
  EXPECT_EQ(NumerBledu, 23);
  EXPECT_EQ(wywolan, 3u);
}

TEST_F(Zadania, LancuchOdmowyIGranica) {
  const Odmowa koniec208[] = {{208, Skutek::Koniec}};
  const Odmowa pomin105[] = {{105, Skutek::Pominiecie}};
  struct Przypadek {
    const char* opis;
    Odmowy reguly;
    uint32_t najwiecej;
    uint8_t blad;      // the step fails with it at its third request
    uint32_t wywolan;
    uint8_t wynik;
  } przypadki[] = {
      {"the named end is cleared", koniec208, 0, 208, 3, 0},
      {"a passed refusal ends the chain", pomin105, 0, 105, 3, 0},
      {"a transport failure stands", koniec208, 0, 21, 3, 21},
      {"an error no rule names stands", pomin105, 0, 24, 3, 24},
      {"the bound ends with success", koniec208, 2, 0, 2, 0},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    WyczyszczenieBleduIRozszerzenia();
    uint32_t wywolan = 0;
    PrzejsciePoLancuchu({.Reguly = p.reguly, .Najwiecej = p.najwiecej}, [&](const Napis&, Napis& klucz) {
      ++wywolan;
      if (wywolan == 3 && p.blad) UstawienieBledu(p.blad);
      klucz = std::to_string(wywolan);
      return true;
    });
    EXPECT_EQ(wywolan, p.wywolan);
    EXPECT_EQ(NumerBledu, p.wynik);
  }
}

// A rule for every refusal of the device passes them over and never a
// transport failure nor a bad input line (decision 6).
TEST_F(Zadania, RegulaKazdejOdmowy) {
  const Odmowa kazda[] = {{KazdaOdmowa, Skutek::Pominiecie}};
  for (uint8_t blad : {23, 105, 228, 236}) {
    UstawienieBledu(blad);
    EXPECT_EQ(OsadBledu(kazda, 1), Osad::Dalej) << int{blad};
  }
  for (uint8_t blad : {10, 11, 17, 20, 21, 30, 32, 33, 63, 64}) {
    UstawienieBledu(blad);
    EXPECT_EQ(OsadBledu(kazda, 1), Osad::KoniecPracy) << int{blad};
    EXPECT_EQ(NumerBledu, blad);
  }
}

TEST_F(Zadania, LancuchNicPrzyUstawionymBledzie) {
  UstawienieBledu(20);
  uint32_t wywolan = 0;
  PrzejsciePoLancuchu({}, [&](const Napis&, Napis&) { return ++wywolan, true; });
  EXPECT_EQ(wywolan, 0u);
  EXPECT_EQ(NumerBledu, 20);
}

}  // namespace
