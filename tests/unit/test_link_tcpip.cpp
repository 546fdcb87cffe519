// The TCP/IP transport against loopback sockets opened in the test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "link/sockpro.h"
#include "test_link_pty.h"

namespace {

// A peer on 127.0.0.1 that the transport connects to.
class PartnerTCP {
 public:
  PartnerTCP() {
    nasluch_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int jeden = 1;
    setsockopt(nasluch_, SOL_SOCKET, SO_REUSEADDR, &jeden, sizeof jeden);
    struct sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the zeroed address is 0, so the system picks a free one, and getsockname then
    // reads which. Test runs in parallel therefore do not collide.
    bind(nasluch_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(nasluch_, 4);
    socklen_t d = sizeof a;
    getsockname(nasluch_, reinterpret_cast<sockaddr*>(&a), &d);
    port_ = ntohs(a.sin_port);
  }
  // The script thread uses the connection, so it must end before the descriptors are closed.
  ~PartnerTCP() {
    if (watek_.joinable()) watek_.join();
    if (polaczenie_ >= 0) close(polaczenie_);
    close(nasluch_);
  }
  int Port() const { return port_; }

  // Waits at most 5 s, so a transport that never connects fails the test instead of hanging it.
  bool Przyjmij() {
    struct pollfd p {nasluch_, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) return false;
    polaczenie_ = accept(nasluch_, nullptr, nullptr);
    return polaczenie_ >= 0;
  }
  // Returns fewer than n bytes when the peer closes or 5 s pass without data, so callers compare
  // the content. It never takes more than n, which leaves later bytes for the next call.
  Bajty Czytaj(std::size_t n) {
    Bajty w;
    while (w.size() < n) {
      struct pollfd p {polaczenie_, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      uint8_t b[256];
      ssize_t r = recv(polaczenie_, b, std::min(sizeof b, n - w.size()), 0);
      if (r <= 0) break;
      w.insert(w.end(), b, b + r);
    }
    return w;
  }
  void Pisz(const Bajty& b) { send(polaczenie_, b.data(), b.size(), MSG_NOSIGNAL); }
  void Zamknij() {
    close(polaczenie_);
    // Keeps the destructor from closing the same descriptor number again.
    polaczenie_ = -1;
  }
  // A previous script must have been joined first: assigning to a std::thread that is still
  // joinable ends the process.
  void Skrypt(std::function<void()> f) { watek_ = std::thread(std::move(f)); }
  void CzekajNaSkrypt() {
    if (watek_.joinable()) watek_.join();
  }

 private:
  int nasluch_ = -1;
  int polaczenie_ = -1;
  int port_ = 0;
  std::thread watek_;
};

// Waits (at most 5 s) until the transport's socket holds n bytes.
void CzekanieNaBajtyWGniezdzie(int n) {
  for (int i = 0; i < 5000; ++i) {
    int jest = 0;
    ioctl(GniazdoTCPIP[SelektorTCPIP], FIONREAD, &jest);
    if (jest >= n) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class TransportTCP : public ::testing::Test {
 protected:
  void SetUp() override {
    ZerowanieStanuLaczaDoTestu();
    TypTransportuTransmisji = TransportTCPIP;
    IPDlaModemuTCP = "127.0.0.1";
    PortDlaModemuTCP = partner.Port();
    TimeoutOdbieraniaZModemu = 2;
  }
  void TearDown() override {
    partner.CzekajNaSkrypt();
    ZerowanieStanuLaczaDoTestu();
  }
  // Works on one thread because the system completes a connection to a listening socket before
  // accept is called.
  bool Polacz() {
    InicjujKompletniePortSzeregowy();
    return NumerBledu == 0 && ZainicjowanoPortSzeregowy && partner.Przyjmij();
  }
  PartnerTCP partner;
};

TEST_F(TransportTCP, SekwencjaINazwaHostaZastapionaAdresem) {
  // The name must be replaced by its address in the setting itself, which the check after
  // connecting reads back.
  IPDlaModemuTCP = "localhost";
  ASSERT_TRUE(Polacz());
  EXPECT_EQ(IPDlaModemuTCP, "127.0.0.1");
  Bajty odebrane;
  partner.Skrypt([&] {
    odebrane = partner.Czytaj(2);
    partner.Pisz({0x06});
    auto dane = partner.Czytaj(1);
    odebrane.insert(odebrane.end(), dane.begin(), dane.end());
  });
  BajtyDoPoslania[1] = 0x01;
  PoslanieSekwencjiSterujacej(0x90, 1, 1, 0);
  partner.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(odebrane, (Bajty{0x1B, 0x90, 0x01}));
}

TEST_F(TransportTCP, ZalegleBajtyPrzedSekwencjaOdrzucane) {
  ASSERT_TRUE(Polacz());
  partner.Pisz({0xEE, 0xEE, 0xEE});  // a late answer of an earlier sequence
  // The old bytes must already be in the socket when the sequence starts. If they came later, they
  // would miss the discarding under test, and EEh would be read as the confirmation.
  CzekanieNaBajtyWGniezdzie(3);
  partner.Skrypt([&] {
    partner.Czytaj(2);
    partner.Pisz({0x06, 0x00, 0x42});
  });
  PoslanieSekwencjiSterujacej(0x30, 1, 0, 2);
  partner.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(BajtyOdebrane[1], 0x42);
}

// Over TCP/IP a missing answer is error 64, not the 21 of the serial port.
TEST_F(TransportTCP, BrakOdpowiedziToTimeout64) {
  TimeoutOdbieraniaZModemu = 1;
  ASSERT_TRUE(Polacz());
  PoslanieSekwencjiSterujacej(0x30, 1, 0, 0);
  EXPECT_EQ(NumerBledu, 64);
}

TEST_F(TransportTCP, TimeoutZeroKazdyBajtOdRazu) {
  TimeoutOdbieraniaZModemu = 0;
  ASSERT_TRUE(Polacz());
  partner.Pisz({0x06});
  // With the byte already in the socket, the refusal below can only come from the zero deadline.
  CzekanieNaBajtyWGniezdzie(1);
  uint8_t b = 0;
  EXPECT_FALSE(OdebranoBajtTCPIP(&b));
  EXPECT_EQ(NumerBledu, 64);
}

// Borrows a free port from the system and gives it back, so the connection attempt meets a port
// without a listener.
TEST_F(TransportTCP, PolaczenieOdrzucone) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in a {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t d = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &d);
  close(s);  // nobody listens there now
  PortDlaModemuTCP = ntohs(a.sin_port);
  InicjujKompletniePortSzeregowy();
  EXPECT_EQ(NumerBledu, 65);
  EXPECT_FALSE(ZainicjowanoPortSzeregowy);
  EXPECT_EQ(GniazdoTCPIP[SelektorTCPIP], -1);
}

TEST_F(TransportTCP, PustaNazwaHosta) {
  IPDlaModemuTCP.Wyczysc();
  InicjujKompletniePortSzeregowy();
  EXPECT_EQ(NumerBledu, 67);
  EXPECT_FALSE(ZainicjowanoPortSzeregowy);
}

TEST_F(TransportTCP, ZamknietyPartnerToBladNieSygnal) {
  ASSERT_TRUE(Polacz());
  partner.Zamknij();
  // Receiving from a peer that has gone: an error at once, not a time-out.
  PoslanieSekwencjiSterujacej(0x30, 1, 0, 0);
  EXPECT_EQ(NumerBledu, 65);
  // Sending to it: the process lives on (no SIGPIPE) and the send fails.
  bool wyslano = true;
  // Element 0 is not sent; the block starts at element 1, so length 2 means 1Bh and 30h.
  const uint8_t blok[] = {0, 0x1B, 0x30};
  // A send may still succeed until the system learns that the peer is gone, so it is repeated for
  // about half a second at most.
  for (int i = 0; i < 50 && wyslano; ++i) {
    // Cleared on each round, so the 65 checked below comes from the failing send and not from the
    // receive before it.
    NumerBledu = 0;
    wyslano = PoslanoCiagBajtow(blok, 2);
    if (wyslano) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(wyslano);
  EXPECT_EQ(NumerBledu, 65);
}

TEST_F(TransportTCP, ZamkniecieGniazda) {
  ASSERT_TRUE(Polacz());
  EXPECT_EQ(OdinicjujPortSzeregowy(), 0);
  EXPECT_FALSE(ZainicjowanoPortSzeregowy);
  // The descriptor must be reset to -1, the same value a failed connection leaves behind.
  EXPECT_EQ(GniazdoTCPIP[SelektorTCPIP], -1);
}

}  // namespace
