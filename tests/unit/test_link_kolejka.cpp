// The cash-register server queue with a real System V queue; the test
// plays the server.
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "link/sockpro.h"
#include "test_link_pty.h"

namespace {

// These tests exchange messages with the link over a private System V queue, with the fixture
// acting as the other end. Commands travel under the process id as message type and answers under
// type 1, so both directions share one queue without taking each other's messages. A typical test
// starts the message handling, takes off the 'A' it posts, queues a command letter, calls the
// link, then checks the answer, NumerBledu and the suspended flag. A call made while suspended
// blocks until a command arrives, so some tests send that command from a helper thread.
struct Wiadomosc {
  long Typ;
  int32_t Pid;
  int32_t Wartosc;
  char Kod;
  char Wolne[3];
};

class KolejkaSerwera : public ::testing::Test {
 protected:
  void SetUp() override {
    ZerowanieStanuLaczaDoTestu();
    // A fresh IPC namespace gives identifier 0 first, which the link reads
    // as "no queue": that one is dropped for the next.
    kolejka_ = msgget(IPC_PRIVATE, IPC_CREAT | 0600);
    // Identifier 0 is still held while the second queue is created, so the second one cannot be 0
    // again; only then is the first removed.
    if (kolejka_ == 0) {
      kolejka_ = msgget(IPC_PRIVATE, IPC_CREAT | 0600);
      msgctl(0, IPC_RMID, nullptr);
    }
    ASSERT_GT(kolejka_, 0);
    // Has to be set before ZainicjowanieObslugiKomunikatow, which takes the queue from here.
    IdentyfikatorKomunikatuSerweraKasowego = static_cast<uint32_t>(kolejka_);
  }
  void TearDown() override {
    // The join comes before the queue is removed, since the helper thread may still be using it,
    // and destroying a joinable std::thread would end the whole process.
    if (serwer_.joinable()) serwer_.join();
    if (kolejka_ >= 0) msgctl(kolejka_, IPC_RMID, nullptr);
    ZerowanieStanuLaczaDoTestu();
  }
  // The server's side.
  void Rozkaz(char kod) {
    // The type is the pid, because the program under test runs in this same process.
    Wiadomosc w{static_cast<long>(getpid()), 0, 0, kod, {}};
    // System V sizes leave out the leading long: 4 + 4 + 1 + 3 = 12 bytes.
    ASSERT_EQ(msgsnd(kolejka_, &w, 12, 0), 0);
  }
  // The next message to the server, within the wait; code 0 when none.
  Wiadomosc Odebrana(int ms = 3000) {
    Wiadomosc w{};
    // Polling without blocking turns a missing answer into a failed check instead of a hung test.
    for (int i = 0; i <= ms; ++i) {
      if (msgrcv(kolejka_, &w, 12, 1, IPC_NOWAIT) >= 0) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Wiadomosc{};
  }
  // Takes the message off the queue if there is one. It looks at type 1 alone, so commands still
  // waiting for the program do not count.
  bool Pusta() {
    Wiadomosc w{};
    return msgrcv(kolejka_, &w, 12, 1, IPC_NOWAIT) < 0;
  }
  int kolejka_ = -1;
  std::thread serwer_;
};

// Runs without the fixture, so the identifier stays 0 after the reset. A negative one, as a failed
// msgget returns, has to end up the same way.
TEST(KolejkaSerweraBez, BezKolejkiNicSieNieDzieje) {
  ZerowanieStanuLaczaDoTestu();
  ZainicjowanieObslugiKomunikatow();
  EXPECT_EQ(GetMsgID_(), 0);
  EXPECT_FALSE(MsgToServer_('A', 0));
  FunkcjaWStanieUspienia = 1;  // would wait forever with a queue
  ObslugaKomunikatowZSerweraKasowewgo();
  EXPECT_EQ(NumerBledu, 0);
  InitMsgID_(-1);
  EXPECT_EQ(GetMsgID_(), 0);
  ObslugaKomunikatowZSerweraKasowewgo();
  EXPECT_EQ(NumerBledu, 0);
  ZerowanieStanuLaczaDoTestu();
}

TEST_F(KolejkaSerwera, StartWysylaDostepny) {
  ZainicjowanieObslugiKomunikatow();
  EXPECT_EQ(GetMsgID_(), kolejka_);
  Wiadomosc w = Odebrana();
  EXPECT_EQ(w.Typ, 1);
  EXPECT_EQ(w.Kod, 'A');
  EXPECT_EQ(w.Pid, getpid());
  EXPECT_EQ(w.Wartosc, 0);
  EXPECT_TRUE(Pusta());
}

// With an interval of 5, twelve sequences give messages at 5 and 10; sequences 11 and 12 are
// counted but not reported.
TEST_F(KolejkaSerwera, LicznikSekwencjiCoInterwal) {
  ZainicjowanieObslugiKomunikatow();
  Odebrana();
  CoIleSygnalizowacLicznikPoslanychSekwencji = 5;
  for (int i = 0; i < 12; ++i) ObslugaKomunikatuCDoSerweraKasowego();
  EXPECT_EQ(DaneKompletneDoRaportu.Sekwencje, 12);
  Wiadomosc a = Odebrana(), b = Odebrana();
  EXPECT_EQ(a.Kod, 'C');
  EXPECT_EQ(a.Wartosc, 5);
  EXPECT_EQ(b.Kod, 'C');
  EXPECT_EQ(b.Wartosc, 10);
  EXPECT_TRUE(Pusta());
}

TEST_F(KolejkaSerwera, JedenRozkazNaOdpytanie) {
  ZainicjowanieObslugiKomunikatow();
  Odebrana();
  DaneKompletneDoRaportu.Sekwencje = 7;
  DaneKompletneDoRaportu.Wejscie.LinieDanych = 3;
  DaneKompletneDoRaportu.Wyjscie.LinieDanych = 4;
  // All four commands are queued before the first poll, so the empty queue after each answer shows
  // that a single call handles one command and leaves the rest.
  for (char k : {'c', 'l', 'o', 'a'}) Rozkaz(k);
  const struct {
    char Kod;
    int32_t Wartosc;
  } oczekiwane[] = {{'C', 7}, {'L', 3}, {'O', 4}, {'A', 0}};
  for (const auto& o : oczekiwane) {
    ObslugaKomunikatowZSerweraKasowewgo();
    EXPECT_EQ(NumerBledu, 0);
    Wiadomosc w = Odebrana();
    EXPECT_EQ(w.Kod, o.Kod);
    EXPECT_EQ(w.Wartosc, o.Wartosc);
    EXPECT_TRUE(Pusta());
  }
  // With no command left and the program not suspended, the call returns at once and posts
  // nothing.
  ObslugaKomunikatowZSerweraKasowewgo();
  EXPECT_TRUE(Pusta());
}

TEST_F(KolejkaSerwera, NieznanyRozkaz) {
  ZainicjowanieObslugiKomunikatow();
  Odebrana();
  Rozkaz('x');
  ObslugaKomunikatowZSerweraKasowewgo();
  EXPECT_EQ(NumerBledu, 54);
}

TEST_F(KolejkaSerwera, ZawieszenieZamykaPortIWznowienieGoOtwiera) {
  UrzadzenieTestowe u;
  ASSERT_TRUE(u.Gotowe());
  InicjujKompletniePortSzeregowy();
  ASSERT_TRUE(ZainicjowanoPortSzeregowy);
  ZainicjowanieObslugiKomunikatow();
  Odebrana();
  Rozkaz('s');
  char zawieszono = 0;
  // The resume goes out after the 'S' has been seen, so one call covers the whole path: suspend,
  // wait, resume.
  serwer_ = std::thread([&] {
    zawieszono = Odebrana().Kod;
    Rozkaz('r');
  });
  ObslugaKomunikatowZSerweraKasowewgo();
  // The join also makes zawieszono readable here without a race.
  serwer_.join();
  EXPECT_EQ(zawieszono, 'S');
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(FunkcjaWStanieUspienia, 0);
  EXPECT_TRUE(ZainicjowanoPortSzeregowy);
  EXPECT_EQ(Odebrana().Kod, 'R');
  OdinicjujPortSzeregowy();
}

// Descriptors of this process open on the device's line, the test's own
// one aside.
int OtwarteNaLinii(const UrzadzenieTestowe& u) {
  char cel[256] = {}, sciezka[64];
  // The name behind the test's own descriptor serves as the pattern; comparing names finds the
  // line whichever variable holds the descriptor.
  std::snprintf(sciezka, sizeof sciezka, "/proc/self/fd/%d", u.Slave());
  // readlink adds no terminator; the zeroed array and the size less one provide it.
  if (readlink(sciezka, cel, sizeof cel - 1) <= 0) return -1;
  int n = 0;
  for (int fd = 0; fd < 1024; ++fd) {
    char inny[256] = {};
    std::snprintf(sciezka, sizeof sciezka, "/proc/self/fd/%d", fd);
    if (fd != u.Slave() && readlink(sciezka, inny, sizeof inny - 1) > 0 && std::strcmp(inny, cel) == 0) ++n;
  }
  return n;
}

// While suspended the program leaves the line to others: suspended while
// running with the transport kept open across operations (the sales cycle),
// or started suspended.  The resume opens the line again and selects the
// multiplexer channel again.
TEST_F(KolejkaSerwera, WUspieniuLiniaWolna) {
  for (const bool startWUspieniu : {false, true}) {
    SCOPED_TRACE(startWUspieniu ? "started suspended" : "suspended while running, transport kept open");
    UrzadzenieTestowe u;
    ASSERT_TRUE(u.Gotowe());
    TypMultipleksowaniaTransmisji = MultiplekserSekwencjaFEh;
    NrKanalu = 2;
    // With 1, a plain close leaves the port open, so the first round shows that suspending
    // releases the line even then.
    PozostawiacOtwartyPortSzeregowy = startWUspieniu ? 0 : 1;
    InicjujKompletniePortSzeregowy();
    ASSERT_TRUE(ZainicjowanoPortSzeregowy);
    ZainicjowanieObslugiKomunikatow();
    Odebrana();
    if (startWUspieniu)
      FunkcjaWStanieUspienia = 1;
    else
      Rozkaz('s');
    int otwartePodczasUspienia = -1;
    serwer_ = std::thread([&] {
      // Starting suspended posts no 'S' to wait for, so a delay gives the call time to begin
      // waiting.
      if (startWUspieniu)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      else if (Odebrana().Kod != 'S')
        return;
      otwartePodczasUspienia = OtwarteNaLinii(u);
      Rozkaz('r');
    });
    ObslugaKomunikatowZSerweraKasowewgo();
    serwer_.join();
    EXPECT_EQ(otwartePodczasUspienia, 0);
    EXPECT_EQ(NumerBledu, 0);
    EXPECT_EQ(OtwarteNaLinii(u), 1);
    EXPECT_EQ(Odebrana().Kod, 'R');
    // One FE 02 comes from the first opening, the other from the resume.
    EXPECT_EQ(u.Wszystkie(), (Bajty{0xFE, 0x02, 0xFE, 0x02}));
    // Cleared first, or the close below would leave the port open for the next round.
    PozostawiacOtwartyPortSzeregowy = 0;
    OdinicjujPortSzeregowy();
  }
}

// A 'b' received while suspended ends the wait with error 56, and 'B' is still posted.
TEST_F(KolejkaSerwera, PrzerwanieWUspieniu) {
  ZainicjowanieObslugiKomunikatow();
  Odebrana();
  FunkcjaWStanieUspienia = 1;
  serwer_ = std::thread([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Rozkaz('b');
  });
  ObslugaKomunikatowZSerweraKasowewgo();
  EXPECT_EQ(NumerBledu, 56);
  EXPECT_EQ(Odebrana().Kod, 'B');
}

// Started suspended, on a multiplexer switched by a control sequence: the
// resume reopens the port, the switch's own sequence does not poll the queue
// again, and the program's sequence follows.
TEST_F(KolejkaSerwera, WznowienieZMultiplekseremESC01hBezZakleszczenia) {
  UrzadzenieTestowe u;
  ASSERT_TRUE(u.Gotowe());
  TypMultipleksowaniaTransmisji = MultiplekserSekwencjaESC01h;
  NrKanalu = 5;
  ZainicjowanieObslugiKomunikatow();
  Odebrana();
  FunkcjaWStanieUspienia = 1;
  // Queued before the send, so the poll inside PoslanieSekwencjiSterujacej finds it at once and no
  // helper thread is needed.
  Rozkaz('r');
  // The three switch bytes get no answer; the two of the program's own sequence get the 06h.
  u.Kroki({{3, {}}, {2, {0x06}}});
  PoslanieSekwencjiSterujacej(0x40, 1, 0, 0);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(FunkcjaWStanieUspienia, 0);
  EXPECT_EQ(u.Wszystkie(), (Bajty{0x1B, 0x01, 0x05, 0x1B, 0x40}));
  EXPECT_EQ(Odebrana().Kod, 'R');
  OdinicjujPortSzeregowy();
}

// A resume that cannot reopen the transport reports error 67, keeps the suspended flag and posts
// no 'R'.
TEST_F(KolejkaSerwera, WznowienieBezPortuZostajeWUspieniu) {
  ZainicjowanieObslugiKomunikatow();
  Odebrana();
  FunkcjaWStanieUspienia = 1;
  TypTransportuTransmisji = TransportTCPIP;
  IPDlaModemuTCP.Wyczysc();  // the reopening fails
  Rozkaz('r');
  ObslugaKomunikatowZSerweraKasowewgo();
  EXPECT_EQ(NumerBledu, 67);
  EXPECT_EQ(FunkcjaWStanieUspienia, 1);
  EXPECT_TRUE(Pusta());
}

TEST_F(KolejkaSerwera, KolejkaUsunietaWUspieniu) {
  ZainicjowanieObslugiKomunikatow();
  Odebrana();
  FunkcjaWStanieUspienia = 1;
  msgctl(kolejka_, IPC_RMID, nullptr);
  // Marks the queue as gone, so TearDown does not remove it a second time.
  kolejka_ = -1;
  ObslugaKomunikatowZSerweraKasowewgo();
  // The wait ends with an error once the queue disappears, instead of going on forever.
  EXPECT_EQ(NumerBledu, 54);
}

}  // namespace
