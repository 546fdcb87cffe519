// Waits bounded in bytes are bounded in time as well: a line that sends one
// byte just inside each byte's deadline ends a TervoSTX reception, the hunt
// for the controller's synchronisation bytes and the drain after a refused
// challenge within the overall deadline, with the error of the byte bound.
// The overall deadline is lowered here (twice the byte's 1 s) so that the
// cases stay short; its production value is checked on its own.
#include <gtest/gtest.h>

#include <atomic>

#include "link/modster.h"
#include "link/sockpro.h"
#include "link/tervostx.h"
#include "test_link_pty.h"

namespace {

class Terminy : public ::testing::Test {
 protected:
  void SetUp() override {
    ZerowanieStanuLaczaDoTestu();
    ASSERT_TRUE(u.Gotowe());
    TimeoutNadawania = 1;
    KrotnoscTerminuBajtu = 2;
    NajkrotszyTerminCalkowityMs = 0;
  }
  void TearDown() override {
    koniec = true;
    u.CzekajNaSkrypt();
    KrotnoscTerminuBajtu = 10;
    NajkrotszyTerminCalkowityMs = 30000;
    ZerowanieStanuLaczaDoTestu();
  }
  void Otwarcie() {
    InicjujKompletniePortSzeregowy();
    ASSERT_EQ(NumerBledu, 0);
    ASSERT_EQ(TimeOutMs, 1000);
  }
  // The line: first the steps, then `bajt` every 0.7 s, for at most 8 s
  // (far beyond the overall deadline of 2 s) or until the test ends.
  void Szum(std::vector<UrzadzenieTestowe::Krok> kroki, uint8_t bajt) {
    u.Skrypt([this, kroki, bajt] {
      for (const auto& k : kroki) {
        if (u.Czytaj(k.Czytaj).size() != k.Czytaj) return;
        u.Pisz(k.Odpowiedz);
      }
      for (int i = 0; i < 12 && !koniec; ++i) {
        u.Pisz({bajt});
        for (int k = 0; k < 7 && !koniec; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  UrzadzenieTestowe u;
  std::atomic<bool> koniec{false};
};

TEST(TerminCalkowity, DziesiecTerminowBajtuNieMniejNiz30s) {
  ZerowanieStanuLaczaDoTestu();
  TimeOutMs = 1000;
  EXPECT_EQ(TerminCalkowityMs(), 30000);
  TimeOutMs = 5000;
  EXPECT_EQ(TerminCalkowityMs(), 50000);
  TimeOutMs = 0;
  EXPECT_EQ(TerminCalkowityMs(), 30000);
  TypTransportuTransmisji = TransportTCPIP;
  TimeoutTCPIP[SelektorTCPIP] = 4;
  EXPECT_EQ(TerminCalkowityMs(), 40000);
  TimeoutTCPIP[SelektorTCPIP] = 0;
  ZerowanieStanuLaczaDoTestu();
}

// A frame that never ends: error 23, as for a frame beyond the byte bound.
TEST_F(Terminy, OdbiorRamkiTervoSTX) {
  TypProtokoluTransmisji = ProtokolTervoSTX;
  ParzystoscTransmisji = 0;
  KontrolowacStanLiniiCTS = 0;
  Otwarcie();
  Szum({{0, {0x02}}}, 'A');
  static TFraMe ramka;
  EXPECT_EQ(ReceiveFrame(&ramka), 23);
}

// Noise without the synchronisation bytes: error 34, as after 1,024 bytes.
TEST_F(Terminy, PoszukiwanieSynchronizacjiKontrolera) {
  TypProtokoluTransmisji = ProtokolTervoESCWRamkachKontrolera;
  Otwarcie();
  Szum({}, 'x');
  OdebranieRamkiZModemu();
  EXPECT_EQ(NumerBledu, 34);
}

// A register with a tax control unit refuses a sequence (NAK), then refuses
// the challenge too and keeps sending: the drain ends within the deadline and
// the authorisation with 23; no answer to the challenge goes out.
TEST_F(Terminy, OdrzucanieBajtowPoOdmowieWyzwania) {
  UstawienieTypuUrzadzenia(151);
  Otwarcie();
  // The sequence refused, the challenge 0Ah refused, then the noise.
  Szum({{2, {0x15}}, {2, {0x15}}}, 0x55);
  PoslanieSekwencjiSterujacej(0x41, 1, 0, 0);
  EXPECT_EQ(NumerBledu, 23);
  koniec = true;
  u.CzekajNaSkrypt();
  EXPECT_EQ(u.Wszystkie(), (Bajty{0x1B, 0x41, 0x1B, 0x0A}));
  EXPECT_EQ(WykonacAutoryzacjeWPrzypadkuNAK, 1);
}

// The drain also stops on its byte bound (4,096 bytes): the challenge's
// bytes are stale then, and nothing is answered.
TEST_F(Terminy, OdrzucanieBajtowKonczySieNaGranicyBajtow) {
  UstawienieTypuUrzadzenia(151);
  Otwarcie();
  u.Skrypt([this] {
    if (u.Czytaj(2).size() != 2) return;
    u.Pisz({0x15});  // the sequence refused
    if (u.Czytaj(2).size() != 2) return;
    Bajty szum(5000, 0x55);
    szum[0] = 0x15;  // the challenge refused, then 4,999 bytes more
    u.Pisz(szum);
  });
  PoslanieSekwencjiSterujacej(0x41, 1, 0, 0);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 23);
  EXPECT_EQ(u.Wszystkie(), (Bajty{0x1B, 0x41, 0x1B, 0x0A}));
}

}  // namespace
