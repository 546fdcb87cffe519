// TervoSTX over a pseudo terminal: what the device writes before and
// around its answer, and the answer that belongs to the request.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "link/start.h"
#include "link/tervostx.h"
#include "test_link_pty.h"

namespace {

uint16_t CrcWzorcowy(const std::string& b) {
  uint16_t crc = 0;
  for (unsigned char x : b) {
    crc ^= x;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  return crc;
}

Bajty Ramka(const std::string& wnetrze) {
  char c[8];
  std::snprintf(c, sizeof c, "%04X", CrcWzorcowy(wnetrze));
  const std::string r = "\x02" + wnetrze + std::string(c, 4) + "\x03";
  return Bajty(r.begin(), r.end());
}

Bajty Razem(std::initializer_list<Bajty> czesci) {
  Bajty w;
  for (const auto& c : czesci) w.insert(w.end(), c.begin(), c.end());
  return w;
}

class LaczeSTX : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(u.Gotowe());
    ZerowanieStanuLaczaDoTestu();
    TypProtokoluTransmisji = ProtokolTervoSTX;
    ParzystoscTransmisji = 0;
    KontrolowacStanLiniiCTS = 0;
    TimeoutOdbierania = 1;
    TimeoutNadawania = 1;
    InicjujKompletniePortSzeregowy();
    ASSERT_EQ(NumerBledu, 0);
    NextCommandId = 4;  // the request has id 5
  }
  void TearDown() override { ZerowanieStanuLaczaDoTestu(); }

  // "YYR" with the bare field D; the device's bytes after the request.
  bool Zapytanie(const Bajty& odpowiedz) {
    u.Kroki({{13, odpowiedz}});
    NextCommandId = 4;
    TFraMeString d;
    ResetFrameString(&d);
    d.dsc = 'D';
    return WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "YYR", {&d});
  }

  UrzadzenieTestowe u;
};

TEST_F(LaczeSTX, OdpowiedzPoSzumieIRamkachObcych) {
  const Bajty odpowiedz = Razem({
      {0x15, 0x41, 0x03},                 // noise before any STX
      {0x02, 'x', 'y'},                   // a frame begun and begun again
      Ramka("9\x1C" "0\x1D" "DF3"),       // another request's answer
      Ramka("5\x1D\x1D\x1D\x1D\x1DQ\x1C" "0\x1D" "DF4"),  // direction upper case
      Ramka("5\x1C" "0\x1D" "DF2"),
  });
  ASSERT_TRUE(Zapytanie(odpowiedz)) << static_cast<int>(NumerBledu);
  TFraMeString pole;
  ASSERT_TRUE(GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'D', 1, 1, &pole));
  EXPECT_EQ(std::string(pole.Widok()), "F2");
  EXPECT_EQ(u.Wszystkie(), (Bajty{0x02, 0x35, 0x1C, 0x59, 0x59, 0x52, 0x1D, 0x44, 0x37, 0x43, 0x43, 0x31, 0x03}));
}

TEST_F(LaczeSTX, BledyOdbioru) {
  // Silence: the receive time-out of the serial port.
  EXPECT_FALSE(Zapytanie({}));
  EXPECT_EQ(NumerBledu, 21);
  u.CzekajNaSkrypt();

  // A wrong check character: 23, and the record keeps its last good frame.
  NumerBledu = 0;
  TF_RamkaOdebrana.data_section.UstawTekst("poprzednia");
  Bajty zla = Ramka("5\x1C" "0");
  zla[zla.size() - 2] ^= 1;
  EXPECT_FALSE(Zapytanie(zla));
  EXPECT_EQ(NumerBledu, 23);
  EXPECT_EQ(std::string(TF_RamkaOdebrana.data_section.Widok()), "poprzednia");
  u.CzekajNaSkrypt();

  // A device refusal with its further fields.
  NumerBledu = 0;
  EXPECT_FALSE(Zapytanie(Ramka("5\x1C" "7\x1DV")));
  EXPECT_EQ(NumerBledu, 236);
  EXPECT_EQ(NumerBleduRozszerzonego, 7);
  EXPECT_EQ(std::string(DodatkowyNapisDlaBleduRozszerzonego.Widok()), "V");
}

TEST_F(LaczeSTX, PrecyzjaCen) {
  u.Kroki({{13, Ramka("5\x1C" "0\x1D" "DF3")}});
  EXPECT_EQ(GetGlobalPricePrecision(), 3);
  EXPECT_EQ(NumerBledu, 0);
  u.CzekajNaSkrypt();
  // Refused with result code 3, or without the field: 2 and no error.
  for (const char* wnetrze : {"6\x1C" "3\x1DX", "6\x1C" "0"}) {
    NextCommandId = 5;
    u.Kroki({{13, Ramka(wnetrze)}});
    EXPECT_EQ(GetGlobalPricePrecision(), 2);
    EXPECT_EQ(NumerBledu, 0);
    u.CzekajNaSkrypt();
  }
}

}  // namespace

