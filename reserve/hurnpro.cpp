// The special keyboard of the Hurn register.
#include "reserve/hurnpro.h"

#include <cstdio>

#include "frame/bledy.h"
#include "frame/sysstrin.h"
#include "frame/xorpro.h"
#include "link/modster.h"
#include "link/parametr.h"
#include "link/rs.h"
#include "link/sekwencj.h"
#include "link/sysseria.h"

// Presses the register's keys by sending one control sequence per key, and builds typed
// characters, menu walks and user-data lines out of those presses. A walk stops at the first press
// that fails, and the keys sent before it stay pressed. The readiness check first senses the
// keyboard through the RTS and DSR lines, then reads four status bytes and two counters and
// reduces them to one reason or error. The reason global and the error number carry the outcome,
// and an error already set makes the key and check services return before sending.
int32_t DlaczegoNiemozliwaFunkcjaSpecjalna = 0;
uint8_t WymaganySprzetDoFunkcjiSpecjalnych = 1;
uint8_t StanModulWTrybieFiskalnym = 0;

namespace {

constexpr int32_t PowodSprawdzaniaTrwa = 510;
constexpr int32_t PowodBrakSprzetu = 256;
constexpr int32_t PowodZlePodlaczony = 257;
constexpr uint8_t BladFunkcjiSpecjalnej = 57;
constexpr int32_t PrzerwaKlawiszaMs = 100;

struct Klawisz {
  char Znak;
  uint8_t Kod;
};
constexpr Klawisz TablicaKlawiszy[] = {
    {0x01, 0x4D}, {0x0D, 0x16}, {0x1B, 0x15}, {'0', 0x0E}, {'1', 0x0C}, {'2', 0x14}, {'3', 0x0D},
    {'4', 0x12},  {'5', 0x0B},  {'6', 0x13},  {'7', 0x09}, {'8', 0x11}, {'9', 0x0A},
};

// The keyboard speaks TervoESC only.
bool TervoESC() {
  // An earlier error is kept, so a sequence of presses ends at its first cause.
  if (NumerBledu) return false;
  if (ProtokolemTervoSTX()) {
    UstawienieBledu(238);
    return false;
  }
  return true;
}

// The register's state, in the order of the decision: a reason, or an error.
struct Warunek {
  int Sekwencja;  // 0 9Bh, 1 94h, 2 95h, 3 96h
  uint8_t Bit;
  bool Ustawiony;  // the condition holds when the bit is set (else clear)
  int32_t Powod;   // a reason, or 0 for the error
  uint8_t Blad;
};
// The first matching row ends the search, so the order is the priority: with bit 01h of the 9Bh
// status clear the outcome is 258, whatever the other bytes hold. A row carries either a reason or
// an error, and the other is 0.
constexpr Warunek TablicaStanow[] = {
    {0, 0x01, false, 258, 0}, {0, 0x04, true, 259, 0}, {2, 0x04, true, 0, 47}, {1, 0x10, true, 0, 101},
    {2, 0x02, true, 0, 48},   {2, 0x40, true, 260, 0}, {1, 0x02, true, 261, 0}, {2, 0x01, true, 262, 0},
    {1, 0x08, true, 263, 0},
};

// While the register's state is being checked (the queries of
// MoznaWykonacFunkcjeSpecjalnaDlaKasyHurn).
bool SprawdzanieStanuTrwa = false;
// Clears the flag on every return from the state check, including those after a failed query.
class StanSprawdzania {
 public:
  StanSprawdzania() { SprawdzanieStanuTrwa = true; }
  ~StanSprawdzania() { SprawdzanieStanuTrwa = false; }
  StanSprawdzania(const StanSprawdzania&) = delete;
  StanSprawdzania& operator=(const StanSprawdzania&) = delete;
};

}  // namespace

uint8_t NacisnietoKlawisz(char klawisz, uint8_t czekac) {
  if (!TervoESC()) return 0;
  for (const auto& k : TablicaKlawiszy) {
    if (k.Znak != klawisz) continue;
    // The code goes out with its complement: '5' is sent as 0Bh and F4h.
    BajtyDoPoslania[1] = k.Kod;
    BajtyDoPoslania[2] = static_cast<uint8_t>(k.Kod ^ 0xFF);
    PoslanieSekwencjiSterujacej(0xF9, 1, 2, 1);
    if (NumerBledu) return 0;
    if (czekac) Moje_delay(PrzerwaKlawiszaMs);
    return 1;
  }
  return 0;
}

uint8_t WprowadzonoZnak(char znak, uint8_t czekacPoOstatnim) {
  char cyfry[8];
  // The cast keeps bytes above 7Fh from turning negative: A5h is typed as "165", 'A' as "065".
  std::snprintf(cyfry, sizeof cyfry, "%03u", static_cast<unsigned>(static_cast<unsigned char>(znak)));
  for (int i = 0; i < 3; ++i)
    if (!NacisnietoKlawisz(cyfry[i], 0)) return 0;
  return NacisnietoKlawisz(0x0D, czekacPoOstatnim);
}

bool WykrytoHardwareKlawiaturySpecjalnej() {
  // Lines that cannot be read or set (TCP/IP, a port without them) are off:
  // no loop.
  if (TypTransportuTransmisji == TransportTCPIP || Handler == -1) return false;
  UstawienieStanuLiniiRTS(1);
  Moje_delay(PrzerwaKlawiszaMs);
  // DSR has to follow RTS both ways; a line that is constantly on would pass the first reading but
  // not the second.
  const bool zRTS = (GetRSLine() & LiniaDSR) != 0;
  UstawienieStanuLiniiRTS(0);
  Moje_delay(PrzerwaKlawiszaMs);
  const bool bezRTS = (GetRSLine() & LiniaDSR) != 0;
  return zRTS && !bezRTS;
}

bool KlawiaturaSpecjalnaJestPrawidlowoPodlaczona() { return WykrytoHardwareKlawiaturySpecjalnej() && AktywnaLiniaCD(); }

void WykrywanieHardwareDoFunkcjiSpecjalnejDlaKasyHurn() {
  // The engine runs this check before every sequence of a running state
  // check: a keyboard found ready leaves that check running (510), so that
  // a query that fails still shows it.
  const int32_t poPrzejsciu = SprawdzanieStanuTrwa ? PowodSprawdzaniaTrwa : 0;
  DlaczegoNiemozliwaFunkcjaSpecjalna = PowodSprawdzaniaTrwa;
  if (WymaganySprzetDoFunkcjiSpecjalnych) {
    // One detection serves both findings.
    const bool wykryto = WykrytoHardwareKlawiaturySpecjalnej();
    if (!(wykryto && AktywnaLiniaCD()))
      DlaczegoNiemozliwaFunkcjaSpecjalna = wykryto ? PowodZlePodlaczony : PowodBrakSprzetu;
  }
  // A value still at 510 means that neither hardware finding replaced it.
  if (DlaczegoNiemozliwaFunkcjaSpecjalna == PowodSprawdzaniaTrwa)
    DlaczegoNiemozliwaFunkcjaSpecjalna = poPrzejsciu;
  else
    UstawienieBleduJesliBrak(BladFunkcjiSpecjalnej);
}

uint8_t MoznaWykonacFunkcjeSpecjalnaDlaKasyHurn() {
  if (!TervoESC()) return 0;
  WykrywanieHardwareDoFunkcjiSpecjalnejDlaKasyHurn();
  if (NumerBledu) return 0;
  // The hardware check has just left 0 here; 510 is put back so that a return after a failed query
  // shows an unfinished check.
  DlaczegoNiemozliwaFunkcjaSpecjalna = PowodSprawdzaniaTrwa;
  const StanSprawdzania trwa;
  uint8_t status[4] = {};
  const uint8_t kody[4] = {0x9B, 0x94, 0x95, 0x96};
  for (int i = 0; i < 4; ++i) {
    PoslanieSekwencjiSterujacej(kody[i], 1, 0, 0);
    if (NumerBledu) return 0;
    // Copied at once, because the next exchange reuses the receive buffer.
    status[i] = BajtyOdebrane[1];
  }
  PoslanieSekwencjiSterujacej(0x66, 3, 0, 0);
  if (NumerBledu) return 0;
  const uint8_t liczniki[2] = {BajtyOdebrane[1], BajtyOdebrane[2]};
  StanModulWTrybieFiskalnym = (status[0] & 0x08) ? 1 : 0;

  int32_t powod = 0;
  uint8_t blad = 0;
  bool rozstrzygnieto = false;
  for (const auto& w : TablicaStanow) {
    const bool bit = (status[w.Sekwencja] & w.Bit) != 0;
    if (bit != w.Ustawiony) continue;
    powod = w.Powod;
    blad = w.Blad;
    rozstrzygnieto = true;
    break;
  }
  if (!rozstrzygnieto) {
    // Reached with no row matched; a nonzero counter outranks the missing bit 40h, so 223 is
    // reported before 227.
    if (liczniki[0] != 0 || liczniki[1] != 0) blad = 223;
    else if (!(status[3] & 0x40)) blad = 227;
  }
  DlaczegoNiemozliwaFunkcjaSpecjalna = powod;
  // A row with its own error reports that one; a row with a reason reports 57, and the global
  // tells which reason.
  if (blad) UstawienieBledu(blad);
  else if (powod != 0) UstawienieBledu(BladFunkcjiSpecjalnej);
  return NumerBledu == 0 ? 1 : 0;
}

uint8_t DotartoNaGoreMenu() {
  // The current menu depth is not read back; ten ESC presses with their pauses take at least a
  // second.
  for (int i = 0; i < 10; ++i)
    if (!NacisnietoKlawisz(0x1B, 1)) return 0;
  return 1;
}

uint8_t DotartoDoEdycjiUzytkownika() {
  if (!DotartoNaGoreMenu()) return 0;
  for (char k : {static_cast<char>(0x01), '7', static_cast<char>(0x0D)})
    if (!NacisnietoKlawisz(k, 1)) return 0;
  return 1;
}

uint8_t WprowadzonoLinieDanychUzytkownika(uint8_t numer, const Napis& tekst) {
  // Checked before any key goes out. The editor must already be open, since the walk to it is not
  // made here.
  if (!TervoESC() || numer > 9) return 0;
  for (char k : {static_cast<char>('0' + numer), '1', static_cast<char>(0x0D)})
    if (!NacisnietoKlawisz(k, 1)) return 0;
  for (std::size_t i = 0; i < tekst.size(); ++i)
    if (!WprowadzonoZnak(tekst[i], 1)) return 0;
  return 1;
}

uint8_t OdczytanoLinieDanychUzytkownika(uint8_t numer, Napis& tekst) {
  tekst.Wyczysc();
  if (!TervoESC()) return 0;
  BajtyDoPoslania[1] = numer;
  PoslanieSekwencjiSterujacej(0x9D, 1, 1, 42);
  if (NumerBledu) return 0;
  const uint8_t forma = BajtyOdebrane[1];
  if (forma >= 2) {
    UstawienieBledu(23);
    return 0;
  }
  // Form 0 carries 40 bytes of text and form 1 carries 20, both from index 2; zero bytes are left
  // out of the result.
  const int ile = forma == 0 ? 40 : 20;
  for (int i = 2; i < 2 + ile; ++i)
    if (BajtyOdebrane[i] != 0) tekst.Dolacz(static_cast<char>(BajtyOdebrane[i]));
  return 1;
}

uint8_t ZweryfikowanoLinieDanychUzytkownika(uint8_t numer, const Napis& tekst) {
  Napis odczytany;
  if (!OdczytanoLinieDanychUzytkownika(numer, odczytany)) return 0;
  // A mismatch returns 0 without setting an error, while a failed read leaves one in NumerBledu.
  return JednakoweNapisy(odczytany.Widok(), tekst.Widok()) ? 1 : 0;
}
