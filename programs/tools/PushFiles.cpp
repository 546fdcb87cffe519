// PushFiles: files copied byte for byte to the serial port, each with the
// CTS control and parity its input line asks for.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "link/parametr.h"
#include "link/sysseria.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/wyjscie.h"

namespace {

struct Plik {
  int fd = -1;
  ~Plik() {
    if (fd != -1) Moje_fclose(fd);
  }
};

constexpr char LiteryParzystosci[] = {'N', 'O', 'E', 'M', 'S'};

// The file's bytes to the port; the count of bytes sent, error 20 at the
// first byte that timed out, 6 (naming the file) when it cannot be read.
uint64_t WyslanoPlik(int fd, std::string_view nazwa) {
  uint64_t wyslane = 0;
  uint8_t bufor[4096];
  for (;;) {
    ssize_t n = read(fd, bufor, sizeof bufor);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      UstawienieBleduPliku(6, nazwa);
      return wyslane;
    }
    if (n == 0) return wyslane;
    for (ssize_t i = 0; i < n; ++i) {
      PoslijNaPortSzeregowy(bufor[i]);
      if (BylTimeout) {
        UstawienieBledu(20);
        return wyslane;
      }
      ++wyslane;
    }
  }
}

// One input line: the file it names sent with its settings, then its
// output line (written also after a failure, with the count of bytes that
// went out before it).
void PoslanieLinii(const Wiersz& w) {
  Napis nazwa, pole;
  uint8_t cts = 1, parzystosc = 2;
  if (!w.PoleTekstowe(1, nazwa)) return UstawienieBledu(11);
  if (NapisZawieraDana(w.Linia.Widok(), 2, pole) && !PoprawnaLiczbaTypuBoolean(pole.Widok(), &cts))
    return UstawienieBledu(11);
  if (NapisZawieraDana(w.Linia.Widok(), 3, pole) && !PoprawnyNapisOpisujacyParzystosc(pole.Widok(), &parzystosc))
    return UstawienieBledu(11);
  Plik plik;
  plik.fd = Moje_fopen(nazwa.c_str(), TrybOdczyt);
  if (plik.fd == -1) return UstawienieBleduPliku(6, nazwa.Widok());

  KontrolowacStanLiniiCTS = cts;
  ParzystoscTransmisji = parzystosc;
  OdinicjujPortSzeregowy();
  InicjujKompletniePortSzeregowy();
  if (NumerBledu == 0 && !ZainicjowanoPortSzeregowy) UstawienieBledu(62);
  if (NumerBledu) return;

  // After a read failure, as after a time-out, the line tells how many
  // bytes went out before the run ends.
  const uint64_t wyslane = WyslanoPlik(plik.fd, nazwa.Widok());
  // The last bytes leave the line before it is cleared and opened again
  // (or closed after a read failure).
  if (NumerBledu == 0 || NumerBledu == 6) {
    OczekiwanieNaOproznienieNadajnikaPortuSzeregowego();
    if (BylTimeout) UstawienieBleduJesliBrak(20);
  }
  char liczby[64];
  std::snprintf(liczby, sizeof liczby, "\t%u\t%c\t%llu", static_cast<unsigned>(cts ? 1 : 0),
                LiteryParzystosci[parzystosc < 5 ? parzystosc : 0], static_cast<unsigned long long>(wyslane));
  Napis wynik(nazwa);
  wynik.Dolacz(liczby);
  // The line is written whatever the sending left; a write failure is 17.
  const uint8_t blad = NumerBledu;
  NumerBledu = 0;
  if (!ZapisanoLinieWyjscia(wynik)) return;
  if (blad) UstawienieBledu(blad);
}

}  // namespace

void Praca_PushFiles() {
  if (NumerBledu) return;
  // A device server has no serial port of ours to copy bytes to.
  if (TypTransportuTransmisji == TransportTCPIP) return UstawienieBledu(16);
  PetlaPoLiniach({}, PoslanieLinii);
}
