// The controller frames against the device simulator's controller (its own
// frame code, written from the controller's side) over loopback TCP: the
// engine's sequences under protocol 1, the controller's demands
// (authorisation, time-outs), two-part answers, a damaged answer, and the
// control codes with the controller's state afterwards.
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>

#include "test_goods_sim.h"
#include "test_modster_pomoc.h"

namespace {

namespace fs = std::filesystem;
using namespace modster_testy;

// The simulator with the controller before a register, on a TCP port.
class SymulatorKontrolera : public towary_testy::Symulator {
 public:
  explicit SymulatorKontrolera(const std::string& profil, const std::string& skrypt = "")
      : Symulator(profil, skrypt, {"--controller"}) {}
  // The value of a key in a section of the state written at the end.
  std::string Stan(const std::string& sekcja, const std::string& klucz) const {
    std::istringstream in(Symulator::Stan());
    std::string l, biezaca = "profile";
    while (std::getline(in, l)) {
      if (!l.empty() && l[0] == '[') {
        biezaca = l.substr(1, l.find(']') - 1);
        continue;
      }
      if (biezaca == sekcja && l.rfind(klucz + " ", 0) == 0) return l.substr(klucz.size() + 1);
    }
    return "";
  }
  // Exchanges of one kind and code ("ctl 3", "esc FE").
  int Wymiany(const std::string& rodzaj) const { return LiczbaWymian(rodzaj); }
};

const std::string Rejestr =
    "protocols esc\ntype 116\nversion 2\nletter A\nblocks yes\nctl_version DROMIX 02.15\nctl_password ABCDEFGH\n";

class KontrolerSymulatora : public ::testing::Test {
 protected:
  void TearDown() override {
    ZerowanieStanuLaczaDoTestu();
    ZerowanieStanuKontrolera();
  }
  // The link to the controller as a run of protocol 1 on TCP/IP has it.
  bool Polaczono(const SymulatorKontrolera& s) {
    ZerowanieStanuLaczaDoTestu();
    ZerowanieStanuKontrolera();
    if (s.Port() == 0) return false;
    TypTransportuTransmisji = TransportTCPIP;
    TypProtokoluTransmisji = ProtokolTervoESCWRamkachKontrolera;
    IPDlaModemuTCP = "127.0.0.1";
    PortDlaModemuTCP = s.Port();
    TimeoutOdbieraniaZModemu = 2;
    ParzystoscTransmisji = 2;
    Autoryzacja = "ABCDEFGH";
    InicjujKompletniePortSzeregowy();
    return NumerBledu == 0 && ZainicjowanoPortSzeregowy;
  }
  void SekwencjaFEh() {
    std::memset(BajtyOdebrane, 0, sizeof BajtyOdebrane);
    PoslanieSekwencjiSterujacej(0xFE, 4, 0, 0);
  }
};

TEST_F(KontrolerSymulatora, SekwencjaPoParametrachLinii) {
  SymulatorKontrolera s(Rejestr);
  ASSERT_TRUE(Polaczono(s));
  SekwencjaFEh();
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(BajtyOdebraneOd1(3), (Bajty{116, 2, 'A'}));
  SekwencjaFEh();  // the parameters go once per opening
  EXPECT_EQ(NumerBledu, 0);
  s.Stop();
  // 9600 Bd (index 0), even parity (8), plus 32.
  EXPECT_EQ(s.Stan("controller", "params"), "28 00");
  EXPECT_EQ(s.Wymiany("ctl 9"), 1);
  EXPECT_EQ(s.Wymiany("esc FE"), 2);
}

TEST_F(KontrolerSymulatora, KontrolerZadaAutoryzacjiITimeoutow) {
  SymulatorKontrolera s(Rejestr + "ctl_auth yes\nctl_timeouts yes\n");
  ASSERT_TRUE(Polaczono(s));
  TimeoutNadawania = 4;
  TimeoutOdbierania = 5;
  SekwencjaFEh();
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(BajtyOdebraneOd1(3), (Bajty{116, 2, 'A'}));
  s.Stop();
  EXPECT_EQ(s.Wymiany("ctl 3"), 1);
  EXPECT_EQ(s.Stan("controller", "send_timeout"), "4");
  EXPECT_EQ(s.Stan("controller", "receive_timeout"), "5");
}

TEST_F(KontrolerSymulatora, ZleHasloKontrolera) {
  SymulatorKontrolera s(Rejestr + "ctl_auth yes\n");
  ASSERT_TRUE(Polaczono(s));
  Autoryzacja = "XXXXXXXX";
  SekwencjaFEh();
  EXPECT_EQ(NumerBledu, 39);
  s.Stop();
  EXPECT_EQ(s.Wymiany("ctl 3"), 1);
}

TEST_F(KontrolerSymulatora, OdpowiedzWDwochCzesciach) {
  SymulatorKontrolera s(Rejestr + "ctl_part 50\n");
  ASSERT_TRUE(Polaczono(s));
  // Device-data block 0: status, count, 128 bytes, XOR check byte.
  BajtyDoPoslania[1] = 0x03;
  BajtyDoPoslania[2] = 0x00;
  PoslanieSekwencjiSterujacej(0x1D, 1, 2, 131);
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_TRUE(SprawdzSumeXORBajtowOdebranych(0, 1, 130));
  s.Stop();
  EXPECT_EQ(s.Wymiany("ctl 8"), 1);
}

TEST_F(KontrolerSymulatora, UszkodzonaOdpowiedzPowtorzona) {
  SymulatorKontrolera s(Rejestr, "esc=FE/1 ctl-crc\n");
  ASSERT_TRUE(Polaczono(s));
  MaksymalnaLiczbaRetransmisji = 2;
  SekwencjaFEh();
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(BajtyOdebraneOd1(3), (Bajty{116, 2, 'A'}));
  EXPECT_EQ(LicznikRetransmisjiZKontroleraModemu, 1);
  s.Stop();
  EXPECT_EQ(s.Wymiany("ctl 6"), 1);
  EXPECT_EQ(s.Wymiany("esc FE"), 1);
}

TEST_F(KontrolerSymulatora, KodySterujace) {
  SymulatorKontrolera s(Rejestr);
  ASSERT_TRUE(Polaczono(s));
  EXPECT_EQ(std::string(NumerWersjiProgramuKontroleraModemu()), "DROMIX 02.15");
  WpisanieIlosciDzwonkowDoKontroleraModemu(3);
  EXPECT_EQ(NumerBledu, 0);
  WpisanieHaslaDlaAutoryzacjiDoKontroleraModemu("NEWPASS1");
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(Autoryzacja, "NEWPASS1");
  // The new password authorises.
  ObslugaDodatkowychRozkazowKM(KodAutoryzacji);
  EXPECT_EQ(NumerBledu, 0);
  s.Stop();
  EXPECT_EQ(s.Stan("controller", "rings"), "3");
  EXPECT_EQ(s.Stan("controller", "password"), "NEWPASS1");
}

}  // namespace
