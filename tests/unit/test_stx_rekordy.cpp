// The fiscal-memory record reader over a pseudo terminal: the check of a
// record, the record table handing a record out again, and the lengths the
// device gives checked before use.
#include <gtest/gtest.h>

#include "link/tervostx.h"
#include "reserve/rekordy.h"
#include "test_link_pty.h"

namespace {

class RekordyPamieciFiskalnej : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(u.Gotowe());
    ZerowanieStanuLaczaDoTestu();
    InicjujKompletniePortSzeregowy();
    ASSERT_EQ(NumerBledu, 0);
    UstawienieTypuUrzadzenia(116, 2);  // two check bytes in the 9Ah answer
    auto& d = SzczegoloweDaneOTypieUrzadzenia;
    d.MaxNrRekorduObjetegoSumaKontrolna.Znany = 1;
    d.MaxNrRekorduObjetegoSumaKontrolna.Wartosc = 10;
    d.DlugoscRekorduZPamieciFiskalnej.Znany = 1;
    d.DlugoscRekorduZPamieciFiskalnej.Wartosc = 8;
  }
  void TearDown() override { ZerowanieStanuLaczaDoTestu(); }

  // Status, kind, four data bytes and the CRC-16 of kind and data.
  static Bajty Rekord(uint8_t rodzaj, uint8_t d1, bool dobry = true) {
    Bajty r{0x00, rodzaj, d1, 0x02, 0x03, 0x04};
    uint16_t crc = CRC16(r.data() + 1, 5);
    if (!dobry) crc ^= 1;
    r.push_back(static_cast<uint8_t>(crc & 0xFF));
    r.push_back(static_cast<uint8_t>(crc >> 8));
    return r;
  }
  void Odpowiedzi(std::vector<Bajty> rekordy) {
    std::vector<UrzadzenieTestowe::Krok> kroki;
    for (auto& r : rekordy) {
      kroki.push_back({2, {0x06}});
      kroki.push_back({2, r});
    }
    u.Kroki(kroki);
  }

  UrzadzenieTestowe u;
};

TEST_F(RekordyPamieciFiskalnej, RekordZTablicyWracaDoBufora) {
  const Bajty r = Rekord(0x3C, 0x24);
  Odpowiedzi({r});
  ASSERT_TRUE(OdczytanoRekordZPamieciFiskalnej(3));
  EXPECT_EQ(BajtyOdebraneOd1(8), r);
  u.CzekajNaSkrypt();
  const RekordZPamieciFiskalnej* w = WpisRekorduZPamieciFiskalnej(3);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Rodzaj, 0x3C);
  EXPECT_EQ(w->PoprawnaSumaKontrolna, 1);

  // The second time from the table, without an exchange, into the buffer.
  std::memset(BajtyOdebrane, 0, sizeof BajtyOdebrane);
  const std::size_t wyslano = u.Wszystkie().size();
  ASSERT_TRUE(OdczytanoRekordZPamieciFiskalnej(3));
  EXPECT_EQ(BajtyOdebraneOd1(8), r);
  EXPECT_EQ(u.Wszystkie().size(), wyslano);
}

TEST_F(RekordyPamieciFiskalnej, ZlaSumaIRekordPozaSuma) {
  // A wrong check read the same way ten times: kept, its flag clear.
  Odpowiedzi(std::vector<Bajty>(10, Rekord(0x3C, 1, false)));
  ASSERT_TRUE(OdczytanoRekordZPamieciFiskalnej(4));
  EXPECT_EQ(WpisRekorduZPamieciFiskalnej(4)->PoprawnaSumaKontrolna, 0);
  u.CzekajNaSkrypt();
  // Above the highest record under the check sum: two reads must agree.
  Odpowiedzi({Rekord(0x3C, 1), Rekord(0x3C, 2)});
  const std::size_t przed = u.Wszystkie().size();
  EXPECT_FALSE(OdczytanoRekordZPamieciFiskalnej(20));
  u.CzekajNaSkrypt();
  EXPECT_EQ(u.Wszystkie().size(), przed + 8);
  EXPECT_EQ(NumerBledu, 46);
  u.CzekajNaSkrypt();
  NumerBledu = 0;
  Odpowiedzi({Rekord(0x3C, 5), Rekord(0x3C, 5)});
  EXPECT_TRUE(OdczytanoRekordZPamieciFiskalnej(21));
  EXPECT_EQ(BajtyOdebrane[3], 5);
}

TEST_F(RekordyPamieciFiskalnej, DlugosciZUrzadzeniaSprawdzone) {
  auto& d = SzczegoloweDaneOTypieUrzadzenia;
  for (uint8_t l : {0, 1, 4}) {
    NumerBledu = 0;
    d.DlugoscRekorduZPamieciFiskalnej.Wartosc = l;
    EXPECT_FALSE(OdczytanoRekordZPamieciFiskalnej(5)) << int(l);
    EXPECT_EQ(NumerBledu, 23);
  }
  NumerBledu = 0;
  EXPECT_FALSE(OdczytanoRekordZPamieciFiskalnej(0x10000));
  EXPECT_EQ(NumerBledu, 23);
  EXPECT_TRUE(u.Wszystkie().empty());
  // A first-generation register has no such records.
  NumerBledu = 0;
  UstawienieTypuUrzadzenia(28, 1);
  EXPECT_FALSE(OdczytanoRekordZPamieciFiskalnej(1));
  EXPECT_EQ(NumerBledu, 25);
}

}  // namespace
