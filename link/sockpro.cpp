// Multiplexer channels and the socket layer.
#include "link/sockpro.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "frame/bledy.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/rs.h"
#include "link/sekwencj.h"
#include "link/sysseria.h"

namespace {
// Fills the table with -1 rather than leaving zeros, because 0 is a valid descriptor: a zeroed
// entry would look like an open socket, and closing it would close standard input.
constexpr std::array<int, 256> WszystkieGniazdaZamkniete() {
  std::array<int, 256> a{};
  for (auto& g : a) g = -1;
  return a;
}
}  // namespace

// Indexed by SelektorTCPIP; -1 marks an entry with no open socket. Entry 0 is used for talking to
// the device server, so that exchange leaves the entry of the transport alone.
std::array<int, 256> GniazdoTCPIP = WszystkieGniazdaZamkniete();
// In seconds, one per socket entry. With zero or less a receive fails at once with error 64, even
// when bytes are waiting.
std::array<int32_t, 256> TimeoutTCPIP = {};
uint8_t SelektorTCPIP = 1;
Napis AdresSerweraUrzadzenTibbo;
int32_t PortRozkazowTibbo = 65535;

namespace {

constexpr uint8_t BajtPrzelaczeniaKanalu = 0xFE;
constexpr uint8_t KodSekwencjiPrzelaczeniaKanalu = 0x01;

// Lines DTR and RTS of the channels 1 to 4.
struct LinieKanalu {
  uint8_t DTR;
  uint8_t RTS;
};
// Indexed by NrKanalu - 1, so channel 2 takes the second row and raises both lines, while channel
// 3 drops both.
constexpr LinieKanalu TablicaLiniiKanalow[] = {
    {0, 1},  // 1
    {1, 1},  // 2
    {0, 0},  // 3
    {1, 0},  // 4
};

using Zegar = std::chrono::steady_clock;

void UstawienieBledu52JesliTimeout() {
  if (BylTimeout) UstawienieBledu(52);
}

void PrzelaczenieLiniamiDTRRTS() {
  // A channel outside 1 to 4 has no row in the table; the lines stay as they are and no error is
  // set.
  if (NrKanalu < 1 || NrKanalu > 4) return;
  const auto& l = TablicaLiniiKanalow[NrKanalu - 1];
  UstawienieStanuLiniiDTR(l.DTR);
  UstawienieStanuLiniiRTS(l.RTS);
}

void PrzelaczenieSekwencjaFEh() {
  OczekiwanieNaOproznienieNadajnikaPortuSzeregowego();
  if (BylTimeout) return UstawienieBledu(52);
  UstawienieStanuLiniiRTS(1);
  Moje_delay(50);
  PoslijNaPortSzeregowy(BajtPrzelaczeniaKanalu);
  if (BylTimeout) return UstawienieBledu(52);
  Moje_delay(50);
  PoslijNaPortSzeregowy(NrKanalu);
  if (BylTimeout) return UstawienieBledu(52);
  Moje_delay(50);
  // The transmitter must be empty before RTS drops, otherwise the line could fall while the
  // channel byte is still going out.
  OczekiwanieNaOproznienieNadajnikaPortuSzeregowego();
  if (BylTimeout) return UstawienieBledu(52);
  UstawienieStanuLiniiRTS(0);
  if (NumerBledu != 0) UstawienieBledu(52);
}

// Borrows the port for one sequence at 9600: speed, protocol and data bytes are saved, replaced
// and put back afterwards. The first wait lets bytes already queued leave at the old speed before
// it changes.
void PrzelaczenieSekwencjaESC01h() {
  OczekiwanieNaOproznienieNadajnikaPortuSzeregowego();
  if (BylTimeout) return UstawienieBledu(52);
  const int32_t zapamietana = SzybkoscTransmisji;
  SzybkoscTransmisji = 9600;
  UstawSzybkoscTransmisji();
  // When 9600 could not be set, nothing has been sent and RTS has not been touched, so only the
  // speed variable needs restoring.
  if (NumerBledu != 0) {
    SzybkoscTransmisji = zapamietana;
    return;
  }
  UstawienieStanuLiniiRTS(1);
  // The switch may run in the middle of an operation (the server's resume
  // reopens the transport): the caller's data bytes are kept.
  static uint8_t zapamietaneDane[sizeof(BajtyDoPoslania)];
  std::memcpy(zapamietaneDane, &BajtyDoPoslania[0], sizeof zapamietaneDane);
  BajtyDoPoslania[1] = NrKanalu;
  // The multiplexer takes ESC 01h and the channel as three raw bytes in
  // every protocol of the register behind it: the sequence goes out as
  // plain TervoESC sends it, in one block.
  const int32_t protokol = TypProtokoluTransmisji;
  TypProtokoluTransmisji = ProtokolTervoESC;
  PoslanieSekwencjiSterujacej(KodSekwencjiPrzelaczeniaKanalu, 0, 1, 0);
  // Protocol and data bytes are restored before the result is looked at, so a failed sequence puts
  // them back as well.
  TypProtokoluTransmisji = protokol;
  std::memcpy(&BajtyDoPoslania[0], zapamietaneDane, sizeof zapamietaneDane);
  if (NumerBledu == 0) {
    OczekiwanieNaOproznienieNadajnikaPortuSzeregowego();
    UstawienieBledu52JesliTimeout();
  }
  UstawienieStanuLiniiRTS(0);
  SzybkoscTransmisji = zapamietana;
  // Setting the speed back can change NumerBledu too. An error of the switch itself is therefore
  // kept and wins; without one, an error from restoring the speed remains visible.
  const uint8_t blad = NumerBledu;
  UstawSzybkoscTransmisji();
  if (blad != 0) NumerBledu = blad;
}

// Returns a reference looked up anew on every call, so changing SelektorTCPIP redirects all the
// socket functions below to another entry.
int& GniazdoWUzyciu() { return GniazdoTCPIP[SelektorTCPIP]; }

// Bytes that have arrived on a socket and not been taken yet: a receive
// takes what is there in one call, the bytes are handed out one by one.
struct BuforOdbioru {
  // The descriptor the bytes came from, -1 for none. The bytes not yet handed out lie from
  // poczatek up to, but not including, koniec.
  int gniazdo = -1;
  std::size_t poczatek = 0, koniec = 0;
  uint8_t dane[4096];
};
BuforOdbioru Odebrane;

// Needed whenever the buffered socket is closed: the system reuses descriptor numbers, so a new
// socket could get the same number and be handed bytes of the old connection.
void ZapomnienieOdebranych() {
  Odebrane.gniazdo = -1;
  Odebrane.poczatek = Odebrane.koniec = 0;
}

void ZamkniecieGniazdaWUzyciu() {
  int& s = GniazdoWUzyciu();
  if (s != -1 && s == Odebrane.gniazdo) ZapomnienieOdebranych();
  if (s != -1) close(s);
  s = -1;
}

// Bytes pending on the socket in use; false when the socket cannot say.
bool OczekujaceBajty(int* ile) {
  *ile = 0;
  // FIONREAD counts only what the kernel still holds; bytes already moved into Odebrane are not
  // included.
  int s = GniazdoWUzyciu();
  return s != -1 && ioctl(s, FIONREAD, ile) == 0;
}

}  // namespace

// The device server is tried first. If it switched the channel the work is done, and if it failed
// the error stands; only when it had nothing to do does the multiplexer on the line get its turn.
void PrzelaczNaKanal() {
  if (UstawiacSzybkoscLubKanalTibbo) {
    bool wykonano = false;
    if (UstawionoKanalTibbo(NrKanalu, &wykonano) && wykonano) return;
    if (NumerBledu != 0) return;
  }
  if (TypTransportuTransmisji != TransportPortSzeregowy && TypTransportuTransmisji != TransportModem) return;
  switch (TypMultipleksowaniaTransmisji) {
    case MultiplekserLinieDTRRTS:
      PrzelaczenieLiniamiDTRRTS();
      break;
    case MultiplekserSekwencjaFEh:
      PrzelaczenieSekwencjaFEh();
      break;
    case MultiplekserSekwencjaESC01h:
      PrzelaczenieSekwencjaESC01h();
      break;
    default:
      break;
  }
}

// Opens a UDP socket for rodzaj 1 and a TCP socket otherwise, in the entry chosen by
// SelektorTCPIP. The old socket there is closed first, so after a failure the entry holds -1. On a
// successful lookup, host is overwritten with the dotted address.
bool ZainicjowanoGniazdoTCPIP(int rodzaj, Napis& host, int32_t port, int32_t timeoutSekundy) {
  ZamkniecieGniazdaWUzyciu();
  int s = socket(AF_INET, (rodzaj == 1 ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
  if (s < 0) {
    UstawienieBledu(65);
    return false;
  }
  struct addrinfo wskazowki {};
  wskazowki.ai_family = AF_INET;
  wskazowki.ai_socktype = rodzaj == 1 ? SOCK_DGRAM : SOCK_STREAM;
  struct addrinfo* wynik = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &wskazowki, &wynik) != 0 || wynik == nullptr) {
    if (wynik) freeaddrinfo(wynik);
    close(s);
    UstawienieBledu(67);
    return false;
  }
  struct sockaddr_in adres {};
  // The hints ask for AF_INET only, so the result is a sockaddr_in and the copy has the right
  // size. Only the first address found is tried.
  std::memcpy(&adres, wynik->ai_addr, sizeof adres);
  freeaddrinfo(wynik);
  char kropkowy[INET_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET, &adres.sin_addr, kropkowy, sizeof kropkowy) != nullptr) host = kropkowy;
  adres.sin_port = htons(static_cast<uint16_t>(port));
  // For UDP this merely fixes the peer, so an absent server shows up later, as a missing answer.
  // For TCP it waits for the connection, since the socket becomes non-blocking only further down.
  if (connect(s, reinterpret_cast<struct sockaddr*>(&adres), sizeof adres) != 0) {
    close(s);
    UstawienieBledu(65);
    return false;
  }
  if (rodzaj != 1) {
    // A request and its answer are a few bytes each way: each piece goes out
    // at once, not after the peer's delayed acknowledgement of the last one.
    int jeden = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &jeden, sizeof jeden);
  }
  int flagi = fcntl(s, F_GETFL);
  if (flagi < 0 || fcntl(s, F_SETFL, flagi | O_NONBLOCK) != 0) {
    close(s);
    UstawienieBledu(65);
    return false;
  }
  GniazdoWUzyciu() = s;
  TimeoutTCPIP[SelektorTCPIP] = timeoutSekundy;
  return true;
}

bool OdinicjowanoGniazdoTCPIP() {
  int& s = GniazdoWUzyciu();
  if (s == -1) return true;
  if (s == Odebrane.gniazdo) ZapomnienieOdebranych();
  int r = close(s);
  // s refers to the table entry, so the entry is marked closed even when close reports an error
  // and the descriptor is not closed a second time.
  s = -1;
  if (r != 0) {
    UstawienieBledu(65);
    return false;
  }
  return true;
}

bool PoslanoBajtyTCPIP(const uint8_t* bajty, int32_t ile) {
  int oczekujace = 0;
  // The count is not used here; the query only proves that the socket is open, even when there is
  // nothing to send.
  if (!OczekujaceBajty(&oczekujace)) {
    UstawienieBledu(65);
    return false;
  }
  if (ile <= 0) return true;
  // A peer that has gone away is a send error, never a signal.
  ssize_t n = send(GniazdoWUzyciu(), bajty, static_cast<size_t>(ile), MSG_NOSIGNAL);
  // Success means the whole block was taken. If 3 of 5 bytes went out, the result is error 63 and
  // those 3 are already on their way.
  if (n == ile) return true;
  if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
    UstawienieBledu(65);
  else
    UstawienieBledu(63);
  return false;
}

// Hands out one byte: first from Odebrane, then from the kernel, otherwise it waits until the
// deadline. Error 64 means time ran out, 65 that the socket failed or the peer closed it.
bool OdebranoBajtTCPIP(uint8_t* bajt) {
  const int32_t sekundy = TimeoutTCPIP[SelektorTCPIP];
  if (Odebrane.gniazdo == GniazdoWUzyciu() && Odebrane.gniazdo != -1 && Odebrane.poczatek < Odebrane.koniec &&
      sekundy > 0) {
    *bajt = Odebrane.dane[Odebrane.poczatek++];
    return true;
  }
  const auto termin = Zegar::now() + std::chrono::seconds(sekundy > 0 ? sekundy : 0);
  for (;;) {
    int oczekujace = 0;
    if (!OczekujaceBajty(&oczekujace)) {
      UstawienieBledu(65);
      return false;
    }
    if (oczekujace > 0 && sekundy > 0) {
      const std::size_t ile = static_cast<std::size_t>(oczekujace) < sizeof Odebrane.dane
                                  ? static_cast<std::size_t>(oczekujace)
                                  : sizeof Odebrane.dane;
      ssize_t n = recv(GniazdoWUzyciu(), Odebrane.dane, ile, 0);
      if (n >= 1) {
        Odebrane.gniazdo = GniazdoWUzyciu();
        // The byte at index 0 is returned right now. After a receive of 5 bytes the range is 1 to
        // 5, and the next four calls are served from memory.
        Odebrane.poczatek = 1;
        Odebrane.koniec = static_cast<std::size_t>(n);
        *bajt = Odebrane.dane[0];
        return true;
      }
      UstawienieBledu(65);
      return false;
    }
    auto teraz = Zegar::now();
    if (sekundy <= 0 || teraz >= termin) {
      UstawienieBledu(64);
      return false;
    }
    // The cast drops fractions of a millisecond; without the added 1, a remaining 0.4 ms would
    // give a wait of 0 and the loop would spin. With 2.7 ms left, poll gets 3.
    auto zostalo = std::chrono::duration_cast<std::chrono::milliseconds>(termin - teraz).count() + 1;
    struct pollfd p {GniazdoWUzyciu(), POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(zostalo));
    if (r < 0 && errno != EINTR) {
      UstawienieBledu(65);
      return false;
    }
    if (r > 0 && OczekujaceBajty(&oczekujace) && oczekujace == 0) {
      // Readable with nothing to read: the peer has closed the connection.
      char c;
      // Peeking leaves the data in place: a byte that arrived since the count was taken is not
      // lost, and the next turn of the loop reads it.
      ssize_t n = recv(GniazdoWUzyciu(), &c, 1, MSG_DONTWAIT | MSG_PEEK);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        UstawienieBledu(65);
        return false;
      }
    }
  }
}

void OdrzucenieZaleglychBajtowTCPIP() {
  int s = GniazdoWUzyciu();
  if (s == Odebrane.gniazdo) ZapomnienieOdebranych();
  if (s == -1) return;
  uint8_t smieci[4096];
  // Bounded, so that a peer that never stops sending cannot hold us here.
  for (int i = 0; i < 256; ++i) {
    ssize_t n = recv(s, smieci, sizeof smieci, MSG_DONTWAIT);
    if (n <= 0) break;
  }
}

// ---- Device server.

namespace {

struct RozkazSzybkosciTibbo {
  int32_t Szybkosc;
  const char* Rozkaz;
};
constexpr RozkazSzybkosciTibbo TablicaSzybkosciTibbo[] = {
    {1200, "PBR0"},  {2400, "PBR1"},   {4800, "PBR2"},  {9600, "PBR3"},
    {19200, "PBR4"}, {38400, "PBR5"},  {57600, "PBR6"}, {115200, "PBR7"},
    {150, "PBR8"},   {300, "PBR9"},    {600, "PBR10"},  {28800, "PBR11"},
};

struct RozkazyKanaluTibbo {
  const char* Pierwszy;
  const char* Drugi;
};
constexpr RozkazyKanaluTibbo TablicaKanalowTibbo[] = {
    {"PS00", "PS11"},  // 1
    {"PS00", "PS10"},  // 2
    {"PS01", "PS11"},  // 3
    {"PS01", "PS10"},  // 4
};

// Sends one command and waits for a single answer byte, which must be 'A'. A null or empty command
// counts as carried out with nothing sent.
bool WykonanoRozkazTibbo(const char* rozkaz) {
  if (rozkaz == nullptr || rozkaz[0] == '\0') return true;
  auto dlugosc = static_cast<int32_t>(std::strlen(rozkaz));
  if (!PoslanoBajtyTCPIP(reinterpret_cast<const uint8_t*>(rozkaz), dlugosc)) return false;
  uint8_t odpowiedz = 0;
  return OdebranoBajtTCPIP(&odpowiedz) && odpowiedz == 'A';
}

}  // namespace

bool TibboWykonalo1Rozkaz(const char* r1) { return WykonanoRozkazTibbo(r1); }
bool TibboWykonalo2Rozkazy(const char* r1, const char* r2) {
  // The commands go strictly one after another; once one fails, the following ones are not sent.
  return WykonanoRozkazTibbo(r1) && WykonanoRozkazTibbo(r2);
}
bool TibboWykonalo3Rozkazy(const char* r1, const char* r2, const char* r3) {
  return WykonanoRozkazTibbo(r1) && WykonanoRozkazTibbo(r2) && WykonanoRozkazTibbo(r3);
}

bool UstawionoSzybkoscLubKanalTibbo(const char* adres, uint8_t kanal, int32_t szybkosc, bool ustawicKanal) {
  // The device server is spoken to on a socket of its own, so that the
  // socket of the transport is left alone.
  const uint8_t selektor = SelektorTCPIP;
  SelektorTCPIP = 0;
  // A local copy, because opening the socket replaces the name with the dotted address.
  Napis host(adres);
  bool ok = ZainicjowanoGniazdoTCPIP(1, host, PortRozkazowTibbo, TimeoutNadawania);
  if (ok) {
    ok = TibboWykonalo3Rozkazy("R", "PS11", "PS31");
    if (ok && ustawicKanal) {
      if (kanal >= 1 && kanal <= 4)
        ok = TibboWykonalo2Rozkazy(TablicaKanalowTibbo[kanal - 1].Pierwszy, TablicaKanalowTibbo[kanal - 1].Drugi);
    } else if (ok) {
      // A speed missing from the table leaves the command empty, which counts as success without
      // sending anything.
      const char* rozkaz = "";
      for (const auto& r : TablicaSzybkosciTibbo)
        if (r.Szybkosc == szybkosc) rozkaz = r.Rozkaz;
      ok = TibboWykonalo1Rozkaz(rozkaz);
    }
  }
  // Must come before the selector is restored, otherwise the socket of the transport would be
  // closed instead.
  ZamkniecieGniazdaWUzyciu();
  SelektorTCPIP = selektor;
  if (!ok) {
    // Cleared first so that every failure of this exchange, whether in the lookup, a timeout or a
    // refused command, is reported as 65.
    NumerBledu = 0;
    UstawienieBledu(65);
  }
  return ok;
}

bool UstawionoKanalTibbo(uint8_t kanal, bool* wykonano) {
  *wykonano = false;
  // With no server address the result is true while wykonano stays false, which tells the caller
  // that nothing was switched and no error occurred.
  if (AdresSerweraUrzadzenTibbo.empty()) return true;
  *wykonano = UstawionoSzybkoscLubKanalTibbo(AdresSerweraUrzadzenTibbo.c_str(), kanal, 0, true);
  return *wykonano;
}

bool UstawionoSzybkoscTibbo(int32_t szybkosc, bool* wykonano) {
  *wykonano = false;
  if (AdresSerweraUrzadzenTibbo.empty()) return true;
  *wykonano = UstawionoSzybkoscLubKanalTibbo(AdresSerweraUrzadzenTibbo.c_str(), 0, szybkosc, false);
  return *wykonano;
}
