// The bytes of the goods records, checked against the device's byte tables
// one way at a time (a round trip would pass a fault shared by the writer
// and the reader of one layout): the record each TervoESC write sequence
// sends for a goods line, and the line each read answer gives.  The device
// is a script on a pseudo terminal that answers with the bytes written here.
#include <gtest/gtest.h>

#include <initializer_list>

#include "services/towary.h"
#include "services/zapistow.h"
#include "test_goods_sim.h"

using namespace towary_testy;

namespace {

Bajty Polacz(std::initializer_list<Bajty> czesci) {
  Bajty w;
  for (const auto& c : czesci) w.insert(w.end(), c.begin(), c.end());
  return w;
}

// A number lowest byte first.
Bajty Le(uint64_t v, int n) {
  Bajty w;
  for (int i = 0; i < n; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return w;
}

Bajty Tekst(const std::string& t, std::size_t n) {
  Bajty w(t.begin(), t.end());
  w.resize(n, ' ');
  return w;
}

// The bytes followed by the XOR of them all.
Bajty ZXor(Bajty b) {
  uint8_t x = 0;
  for (uint8_t v : b) x ^= v;
  b.push_back(x);
  return b;
}

std::string Nazwa(const std::string& t, std::size_t n) {
  std::string w = t;
  w.resize(n, ' ');
  return w;
}

const std::string N = "MLEKO 2% 1L";
const std::string N34 = "MLEKO UHT 3,2% TLUSZCZU KARTON 1L";
// 5901234567890 = 05 5D FC FD 7A D2: its top byte's low nibble is 5.
constexpr uint64_t Kod = 5901234567890ull;
const Bajty Kod5 = Le(Kod, 5);  // the five lower bytes of the barcode

class BajtyRekorduTowaru : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(u.Gotowe()); }
  void TearDown() override {
    Rozlaczenie();
    CzesciowyZapisDanychOTowarze = 0;
  }
  // The link on the port of the scripted device, as after the start of a
  // run; the type known, the 6Bh N2 probe settled as not supported.
  void Polaczenie(int32_t typ, int32_t wersja) {
    PrzypisanieZmiennymWartosciPoczatkowych();
    ZerowanieStanuLaczaDoTestu();
    GlobalPricePrecision = 2;
    InicjujKompletniePortSzeregowy();
    ASSERT_EQ(NumerBledu, 0);
    UstawienieTypuUrzadzenia(typ, wersja);
    auto& d = SzczegoloweDaneOTypieUrzadzenia;
    d.ObslugaSekwencji6BhN2.Znany = 1;
    d.ObslugaSekwencji6BhN2.Wartosc = 0;
  }
  UrzadzenieTestowe u;
};

// ---- Writing: the record of each sequence.

struct Zapis {
  const char* opis;
  int32_t typ, wersja;
  bool czesciowy;
  std::vector<std::string> linia;
  uint8_t kod, potwierdzenie;
  Bajty rekord;  // the data bytes after ESC and the code
};

TEST_F(BajtyRekorduTowaru, ZapisWedlugRodzajuIUkladu) {
  const Zapis przypadki[] = {
      {"A9h, first-generation register, layout 1", 38, 1, false,
       {"3", Nazwa(N, 19), "1", "2", "3", "1", "0", "5901234567890", "350", "0"}, 0xA9, 1,
       Polacz({Le(3, 2), Tekst(N, 19), {1, 2, 3, 1, 0}, Le(Kod, 6), Le(350, 4), {0}})},
      {"9Eh, second generation, every field at its top", 103, 5, false,
       {"258", Nazwa(N, 19), "7", "99", "2", "16", "1", "0281474976710", "4294967295", "1"}, 0x9E, 1,
       Polacz({{0x02, 0x01}, Tekst(N, 19), {7, 99, 2, 16, 1}, Le(281474976710ull, 6), {0xFF, 0xFF, 0xFF, 0xFF}, {1}})},
      // The flags in the high nibbles: barcode top byte 05h | J 80h |
      // decimals 2 << 4 (G 0); price top byte (unit 5 - 1) << 4.
      {"BEh, Wib register, layout 1", 116, 2, false,
       {"10", Nazwa(N, 19), "3", "4", "2", "5", "0", "5901234567890", "350", "1"}, 0xBE, 0,
       ZXor(Polacz({Le(10, 2), Tekst(N, 18), {3, 4}, Kod5, {0xA5}, {0x5E, 0x01, 0x00, 0x40}}))},
      {"BEh, newer register, layout 1: no extension, group as it is", 121, 1, false,
       {"12", Nazwa(N, 19), "1", "2", "3", "1", "0", "5901234567890", "350", "0"}, 0xBE, 0,
       ZXor(Polacz({Le(12, 2), Tekst(N, 18), {1, 2}, Kod5, {0x35}, Le(350, 4)}))},
      // Extension: the aging counter 511 (whatever the line says) low byte
      // FFh; then bit 8 (01h) | (N 3 - 1) << 1 | K 08h = 0Dh.
      {"BEh, newer register, layout 2: extension, group + 80h", 121, 1, false,
       {"11", Nazwa(N, 19), "1", "2", "3", "1", "0", "5901234567890", "350", "0", "1", "0", "0", "3", "300"}, 0xBE, 0,
       ZXor(Polacz({Le(11, 2), Tekst(N, 18), {1, 0x82}, Kod5, {0x35}, Le(350, 4), {0xFF, 0x0D}}))},
      // Bit 8 of the aging counter | M 20h = 21h.
      {"64h, register with 34-character names, layout 2", 166, 1, false,
       {"100", Nazwa(N34, 34), "1", "2", "3", "1", "0", "5901234567890", "350", "0", "0", "0", "1", "1", "511"}, 0x64,
       0, ZXor(Polacz({Le(100, 2), Tekst(N34, 34), {1, 0x82}, Kod5, {0x35}, Le(350, 4), {0xFF, 0x21}}))},
      // Tax-rate number x 16 + group.
      {"04h, Hungarian register, layout 5", 117, 2, false,
       {"5", Nazwa(N, 18), "1", "2", "5901234567890", "350"}, 0x04, 0,
       Polacz({Le(5, 2), Tekst(N, 18), {0x12}, Le(Kod, 6), Le(350, 4)})},
      // Barcode top byte: 05h | (3 - decimals 2) << 4.
      {"07h, Hungarian register with program 03, layout 6", 118, 3, false,
       {"5", Nazwa(N, 18), "3", "4", "5901234567890", "350", "200", "2"}, 0x07, 0,
       Polacz({Le(5, 2), Tekst(N, 18), {0x34}, Kod5, {0x15}, Le(350, 4), {200}})},
      {"09h, Hungarian register with the tax control unit, layout 7", 151, 4, false,
       {"5", Nazwa(N, 18), "3", "4", "5901234567890", "350", "200", "0", "7"}, 0x09, 0,
       Polacz({Le(5, 2), Tekst(N, 18), {0x34}, Kod5, {0x35}, Le(350, 4), {200, 7}})},
      // Barcode top byte: 05h | (unit 3 - 1) << 4.
      {"02h, Polish price checker, layout 4", 109, 1, false,
       {"4", Nazwa(N, 20), "3", "5901234567890", "350"}, 0x02, 0,
       Polacz({Le(4, 2), Tekst(N, 20), Kod5, {0x25}, Le(350, 4)})},
      {"A6h, partial write: group, unit, barcode, price", 116, 2, true,
       {"5", Nazwa(N, 19), "3", "4", "2", "5", "1", "5901234567890", "990", "1"}, 0xA6, 1,
       Polacz({Le(5, 2), {4, 5}, Le(Kod, 6), Le(990, 4)})},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    Polaczenie(p.typ, p.wersja);
    CzesciowyZapisDanychOTowarze = p.czesciowy ? 1 : 0;
    // ACK after the code when the sequence has a confirmation; status 0
    // after the record.
    if (p.potwierdzenie)
      u.Kroki({{2, {ACK}}, {p.rekord.size(), {0x00}}});
    else
      u.Kroki({{2 + p.rekord.size(), {0x00}}});
    Pliki f;
    f.Wejscie({Pola(p.linia)});
    const std::size_t przed = u.Wszystkie().size();
    EXPECT_TRUE(PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego()) << int{NumerBledu};
    u.CzekajNaSkrypt();
    const Bajty wyslane = u.Wszystkie();
    EXPECT_EQ(Bajty(wyslane.begin() + static_cast<long>(przed), wyslane.end()),
              Polacz({{ESC, p.kod}, p.rekord}));
    Rozlaczenie();
  }
}

// ---- Reading: the line of each answer.

struct Odczyt {
  const char* opis;
  int32_t typ, wersja;
  bool sprawdzarka;
  uint32_t plu;
  Bajty zapytanie;  // ESC, the code and the data bytes
  bool potwierdzenie;
  Bajty odpowiedz;  // after the status byte
  std::vector<std::string> linia;
  uint32_t nastepny;  // the current PLU afterwards
};

TEST_F(BajtyRekorduTowaru, OdczytWedlugRodzaju) {
  const std::string n19 = Nazwa(N, 19), n18 = Nazwa(N, 18), n20 = Nazwa(N, 20);
  const Odczyt przypadki[] = {
      {"ACh, first-generation register", 38, 1, false, 3, {ESC, 0xAC, 0x03, 0x00}, true,
       Polacz({Tekst(N, 19), {1, 2, 3, 1, 0}, Le(Kod, 6), Le(350, 4), {0}}),
       {"00003", n19, "1", "2", "3", "1", "0", "5901234567890", "350", "0"}, 4},
      // Barcode top byte 55h: G 40h, decimals 1, the barcode's own 5; price
      // top byte 40h: unit 5; next PLU 120.
      {"BDh, Wib register", 116, 2, false, 10, {ESC, 0xBD, 0x0A, 0x00}, false,
       ZXor(Polacz({Tekst(N, 18), {3, 4}, Kod5, {0x55}, {0x5E, 0x01, 0x00, 0x40}, Le(120, 2)})),
       {"00010", n18 + " ", "3", "4", "1", "5", "1", "5901234567890", "350", "0"}, 120},
      // Aging counter low byte 2Ch and bit 8 (01h): 300; (N - 1) << 1 = 04h: N 3;
      // L 10h.
      {"6Eh, newer register", 121, 1, false, 11, {ESC, 0x6E, 0x00, 0x0B, 0x00}, false,
       ZXor(Polacz({Tekst(N, 18), {1, 2}, Kod5, {0x35}, Le(350, 4), {0x2C, 0x15}, Le(12, 2)})),
       {"00011", n18 + " ", "1", "2", "3", "1", "0", "5901234567890", "350", "0", "0", "1", "0", "3", "300"}, 12},
      // J 80h; unit 16; aging 511 and K 08h.
      {"63h, register with 34-character names", 166, 1, false, 100, {ESC, 0x63, 0x00, 0x64, 0x00}, false,
       ZXor(Polacz({Tekst(N34, 34), {7, 99}, Kod5, {0x85}, {0x5E, 0x01, 0x00, 0xF0}, {0xFF, 0x09}, Le(101, 2)})),
       {"00100", Nazwa(N34, 34), "7", "99", "0", "16", "0", "5901234567890", "350", "1", "1", "0", "0", "1", "511"},
       101},
      // Tax-rate number in the high nibble, group in the low one.
      {"03h, Hungarian register", 117, 2, false, 5, {ESC, 0x03, 0x05, 0x00}, false,
       Polacz({Tekst(N, 18), {0x12}, Le(Kod, 6), Le(350, 4), Le(9, 2)}),
       {"00005", n18, "1", "2", "5901234567890", "350"}, 9},
      // Barcode top byte 15h: 3 - decimals = 1.
      {"06h, Hungarian register with program 03", 118, 3, false, 5, {ESC, 0x06, 0x05, 0x00}, false,
       Polacz({Tekst(N, 18), {0x34}, Kod5, {0x15}, Le(350, 4), {200}, Le(9, 2)}),
       {"00005", n18, "3", "4", "5901234567890", "350", "200", "2"}, 9},
      {"08h, Hungarian register with the tax control unit", 151, 4, false, 5, {ESC, 0x08, 0x05, 0x00}, false,
       Polacz({Tekst(N, 18), {0x34}, Kod5, {0x35}, Le(350, 4), {200, 7}, Le(9, 2)}),
       {"00005", n18, "3", "4", "5901234567890", "350", "200", "0", "07"}, 9},
      // Barcode top byte 25h: unit 3.
      {"03h, Polish price checker", 109, 1, true, 4, {ESC, 0x03, 0x04, 0x00}, false,
       Polacz({Tekst(N, 20), Kod5, {0x25}, Le(350, 4)}), {"00004", n20, "3", "5901234567890", "350"}, 5},
      {"03h, Hungarian price checker", 119, 1, true, 4, {ESC, 0x03, 0x04, 0x00}, false,
       Polacz({Tekst(N, 20), Le(Kod, 6), Le(350, 4), Le(30, 2)}), {"00004", n20, "5901234567890", "350"}, 30},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    Polaczenie(p.typ, p.wersja);
    const Bajty odpowiedz = Polacz({{0x00}, p.odpowiedz});
    if (p.potwierdzenie)
      u.Kroki({{2, {ACK}}, {p.zapytanie.size() - 2, odpowiedz}});
    else
      u.Kroki({{p.zapytanie.size(), odpowiedz}});
    Pliki f;
    f.Wyjscie();
    const std::size_t przed = u.Wszystkie().size();
    uint32_t biezacy = p.plu;
    if (p.sprawdzarka)
      OdczytajZeSprawdzarkiIZapiszNaDyskDaneTowaru(&biezacy, 1, 60000);
    else
      OdczytajZKasyIZapiszNaDyskDaneTowaru(&biezacy, 1, 60000);
    EXPECT_EQ(NumerBledu, 0);
    u.CzekajNaSkrypt();
    const Bajty wyslane = u.Wszystkie();
    EXPECT_EQ(Bajty(wyslane.begin() + static_cast<long>(przed), wyslane.end()), p.zapytanie);
    EXPECT_EQ(f.DaneWyjscia(), std::vector<std::string>{Pola(p.linia)});
    EXPECT_EQ(biezacy, p.nastepny);
    Rozlaczenie();
  }
}

}  // namespace
