// The serial port of the run and the multiplexer channels, over a real
// pseudo terminal.
#include <gtest/gtest.h>

#include "link/sockpro.h"
#include "test_link_pty.h"

namespace {

// These tests open the link's serial port on a pseudo terminal and compare the resulting line
// settings, modem lines and bytes with what each configuration should give. Every fixture test
// starts from the reset state, changes a few of the link's globals, and usually calls
// InicjujKompletniePortSzeregowy, which opens the port and selects the multiplexer channel in one
// go. Results are read from NumerBledu, ZainicjowanoPortSzeregowy and the device's record of
// received bytes. The device is a fixture member, so it outlives TearDown, where the script is
// joined and the port closed before the terminal goes away.
class PortSzeregowy : public ::testing::Test {
 protected:
  void SetUp() override {
    ZerowanieStanuLaczaDoTestu();
    ASSERT_TRUE(u.Gotowe());
  }
  void TearDown() override {
    u.CzekajNaSkrypt();
    ZerowanieStanuLaczaDoTestu();
  }
  speed_t SzybkoscLinii() {
    // Terminal settings belong to the line and not to a descriptor, so the device's own descriptor
    // shows what the port code has set.
    struct termios t {};
    tcgetattr(u.Slave(), &t);
    return cfgetospeed(&t);
  }
  UrzadzenieTestowe u;
};

// Port numbers run from 1 to 100 and the device number is one less, so 10 gives ttyS9; 0 and 101
// are refused.
TEST(NazwaUrzadzenia, PortNToTtySNMinus1) {
  Napis n;
  ASSERT_TRUE(NazwaUrzadzeniaPortu(10, n));
  EXPECT_EQ(n, "/dev/ttyS9");
  ASSERT_TRUE(NazwaUrzadzeniaPortu(100, n));
  EXPECT_EQ(n, "/dev/ttyS99");
  EXPECT_FALSE(NazwaUrzadzeniaPortu(101, n));
  EXPECT_FALSE(NazwaUrzadzeniaPortu(0, n));
}

// 4800 is a valid termios speed, yet it falls back to B9600 just like 28800.
TEST(SzybkoscPortu, InnePredkosciDaja9600) {
  EXPECT_EQ(StalaSzybkosci(4800), B9600);
  EXPECT_EQ(StalaSzybkosci(9600), B9600);
  EXPECT_EQ(StalaSzybkosci(19200), B19200);
  EXPECT_EQ(StalaSzybkosci(115200), B115200);
  EXPECT_EQ(StalaSzybkosci(28800), B9600);
}

TEST_F(PortSzeregowy, OtwarcieIUstawieniaLinii) {
  SzybkoscTransmisji = 19200;
  ParzystoscTransmisji = 2;
  InicjujKompletniePortSzeregowy();
  ASSERT_EQ(NumerBledu, 0);
  ASSERT_TRUE(ZainicjowanoPortSzeregowy);
  EXPECT_EQ(TimeOutMs, 2000);
  struct termios t {};
  ASSERT_EQ(tcgetattr(u.Slave(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B19200);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
  // With VMIN and VTIME both 0 a read returns at once, even with no data, so waiting for a byte is
  // left to the link's own timeout.
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 0);
  // A line whose modem status cannot be read counts as having CTS.
  EXPECT_TRUE(GetRSLine() & LiniaCTS);
  // Cleared so that the check below proves the close sets it again.
  WymaganeOdswiezenieDanychIdentyfikujacychKase = 0;
  EXPECT_EQ(OdinicjujPortSzeregowy(), 0);
  EXPECT_FALSE(ZainicjowanoPortSzeregowy);
  EXPECT_EQ(Handler, -1);
  EXPECT_EQ(WymaganeOdswiezenieDanychIdentyfikujacychKase, 1);
}

// A failed opening leaves NumerBledu at 0; callers learn of it from ZainicjowanoPortSzeregowy
// alone.
TEST_F(PortSzeregowy, BrakUrzadzeniaToPortNieOtwarty) {
  NrPortu = 2;  // no link for ttyS1
  InicjujKompletniePortSzeregowy();
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_FALSE(ZainicjowanoPortSzeregowy);
  NrPortu = 101;
  InicjujKompletniePortSzeregowy();
  EXPECT_FALSE(ZainicjowanoPortSzeregowy);
}

TEST_F(PortSzeregowy, PozostawionyOtwartyNieJestDotykany) {
  InicjujKompletniePortSzeregowy();
  ASSERT_TRUE(ZainicjowanoPortSzeregowy);
  const int przed = Handler;
  // While this is 1, both the opening and the closing call leave the descriptor alone. Going back
  // to 0 closes the port at once and asks for the register's identification to be refreshed.
  UstawieniePozostawiacOtwartyPortSzeregowy(1);
  EXPECT_TRUE(ZainicjowanoPortSzeregowy);
  WymaganeOdswiezenieDanychIdentyfikujacychKase = 0;
  InicjujKompletniePortSzeregowy();
  OdinicjujPortSzeregowy();
  EXPECT_EQ(Handler, przed);
  EXPECT_TRUE(ZainicjowanoPortSzeregowy);
  EXPECT_EQ(WymaganeOdswiezenieDanychIdentyfikujacychKase, 0);
  UstawieniePozostawiacOtwartyPortSzeregowy(0);
  EXPECT_FALSE(ZainicjowanoPortSzeregowy);
  EXPECT_EQ(WymaganeOdswiezenieDanychIdentyfikujacychKase, 1);
}

TEST_F(PortSzeregowy, OproznienieNadajnika) {
  InicjujKompletniePortSzeregowy();
  ASSERT_TRUE(ZainicjowanoPortSzeregowy);
  PoslijNaPortSzeregowy(0x55);
  ASSERT_EQ(BylTimeout, 0);
  OczekiwanieNaOproznienieNadajnikaPortuSzeregowego();
  EXPECT_EQ(BylTimeout, 0);
  EXPECT_TRUE(tcdrain_finished);
  EXPECT_EQ(u.Czytaj(1), Bajty{0x55});
}

TEST_F(PortSzeregowy, OdbiorJednegoBajtu) {
  InicjujKompletniePortSzeregowy();
  ASSERT_TRUE(ZainicjowanoPortSzeregowy);
  SetTimeOutMs(2000);
  u.Pisz({0xA5});
  EXPECT_EQ(OdbierzZPortuSzeregowego(), 0xA5);
  EXPECT_EQ(BylTimeout, 0);
  // Nothing more is sent, so this wait runs to its end; a short one keeps the test quick.
  SetTimeOutMs(50);
  OdbierzZPortuSzeregowego();
  EXPECT_EQ(BylTimeout, 1);
}

// ---- Multiplexer channels.

TEST_F(PortSzeregowy, KanalyLiniamiDTRRTS) {
  const struct {
    uint8_t Kanal;
    bool DTR, RTS;
  } tablica[] = {{1, false, true}, {2, true, true}, {3, false, false}, {4, true, false}};
  // The port is not closed between rounds, so a repeated opening call has to set the lines for the
  // new channel too.
  TypMultipleksowaniaTransmisji = MultiplekserLinieDTRRTS;
  for (const auto& t : tablica) {
    SCOPED_TRACE(static_cast<int>(t.Kanal));
    NrKanalu = t.Kanal;
    InicjujKompletniePortSzeregowy();
    ASSERT_TRUE(ZainicjowanoPortSzeregowy);
    EXPECT_EQ((OstatnioUstawioneLinieRS & TIOCM_DTR) != 0, t.DTR);
    EXPECT_EQ((OstatnioUstawioneLinieRS & TIOCM_RTS) != 0, t.RTS);
  }
  // Channels above 4 leave the lines as they are.
  SetRSLine(WlaczDTR | WylaczRTS);
  const int przed = OstatnioUstawioneLinieRS;
  NrKanalu = 5;
  PrzelaczNaKanal();
  EXPECT_EQ(OstatnioUstawioneLinieRS, przed);
  // Switching by lines sends no bytes to the device.
  EXPECT_TRUE(u.Wszystkie().empty());
}

// The switch is FEh and the channel number with no answer awaited, and RTS is low afterwards.
TEST_F(PortSzeregowy, KanalSekwencjaFEh) {
  TypMultipleksowaniaTransmisji = MultiplekserSekwencjaFEh;
  NrKanalu = 3;
  InicjujKompletniePortSzeregowy();
  ASSERT_EQ(NumerBledu, 0);
  ASSERT_TRUE(ZainicjowanoPortSzeregowy);
  EXPECT_EQ(u.Wszystkie(), (Bajty{0xFE, 0x03}));
  EXPECT_EQ(OstatnioUstawioneLinieRS & TIOCM_RTS, 0);
}

TEST_F(PortSzeregowy, KanalSekwencjaESC01hPrzy9600) {
  TypMultipleksowaniaTransmisji = MultiplekserSekwencjaESC01h;
  NrKanalu = 5;
  SzybkoscTransmisji = 19200;
  // A marker in the first data byte, to show that sending the switch sequence does not overwrite
  // data already prepared.
  BajtyDoPoslania[1] = 0x77;
  InicjujKompletniePortSzeregowy();
  ASSERT_EQ(NumerBledu, 0);
  ASSERT_TRUE(ZainicjowanoPortSzeregowy);
  EXPECT_EQ(u.Wszystkie(), (Bajty{0x1B, 0x01, 0x05}));
  // Both the setting and the real line speed are checked, as the two must agree again once the
  // switch is done.
  EXPECT_EQ(SzybkoscTransmisji, 19200);
  EXPECT_EQ(SzybkoscLinii(), B19200);
  EXPECT_EQ(OstatnioUstawioneLinieRS & TIOCM_RTS, 0);
  EXPECT_EQ(BajtyDoPoslania[1], 0x77);  // the caller's data survive the switch
}

// Under TervoSTX the switch is the same three bytes, and the protocol of
// the run stays.
TEST_F(PortSzeregowy, KanalSekwencjaESC01hPodTervoSTX) {
  // The channel number follows 1Bh 01h directly, with no STX framing around it.
  TypMultipleksowaniaTransmisji = MultiplekserSekwencjaESC01h;
  TypProtokoluTransmisji = ProtokolTervoSTX;
  ParzystoscTransmisji = 0;
  KontrolowacStanLiniiCTS = 0;
  NrKanalu = 2;
  InicjujKompletniePortSzeregowy();
  ASSERT_EQ(NumerBledu, 0);
  ASSERT_TRUE(ZainicjowanoPortSzeregowy);
  EXPECT_EQ(u.Wszystkie(), (Bajty{0x1B, 0x01, 0x02}));
  EXPECT_EQ(TypProtokoluTransmisji, ProtokolTervoSTX);
}

TEST_F(PortSzeregowy, KanalSekwencjaFEhTimeoutToBlad52) {
  TypMultipleksowaniaTransmisji = MultiplekserSekwencjaFEh;
  NrKanalu = 2;
  // With no time allowed for sending, the switch fails before its first byte, which is why the
  // device records nothing.
  TimeoutNadawania = 0;
  InicjujKompletniePortSzeregowy();
  EXPECT_EQ(NumerBledu, 52);
  EXPECT_FALSE(ZainicjowanoPortSzeregowy);  // closed again after the error
  EXPECT_TRUE(u.Wszystkie().empty());
}

// With no multiplexer chosen, opening the port sends nothing and sets neither DTR nor RTS.
TEST_F(PortSzeregowy, BezMultipleksera) {
  NrKanalu = 1;
  InicjujKompletniePortSzeregowy();
  ASSERT_TRUE(ZainicjowanoPortSzeregowy);
  EXPECT_TRUE(u.Wszystkie().empty());
  EXPECT_EQ(OstatnioUstawioneLinieRS, 0);
}

// An empty address counts as success with nothing done: the result is true while wykonano turns
// false. It starts as true to show that the call writes it.
TEST(UrzadzenieSerweraKanalow, PustyAdresNicNieRobi) {
  AdresSerweraUrzadzenTibbo.Wyczysc();
  bool wykonano = true;
  EXPECT_TRUE(UstawionoKanalTibbo(2, &wykonano));
  EXPECT_FALSE(wykonano);
  EXPECT_TRUE(UstawionoSzybkoscTibbo(9600, &wykonano));
  EXPECT_FALSE(wykonano);
}

}  // namespace
