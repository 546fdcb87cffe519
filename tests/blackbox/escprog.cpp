// A test-only program on the suite's skeleton that sends the control
// sequences named in its input file, one per data line, and writes what the
// device answered.  Not installed.
//
//   tervo_escprog MODES input output       (or "input;output;server.cfg")
//
// The start sequence opens the transport (and probes the protocol) but does
// not identify the device, unless MODES asks for it.  MODES is a list of
// words joined by ",":
//   plain   nothing more
//   retr    the work sends with retransmission on (the skeleton switches it
//           off before the work)
//   first   the work's first sequence counts as the run's first one
//   ident   the start sequence reads the device's type (the engine looks at
//           it: Hungarian registers with a tax control unit, A0h)
//
// An input data line names one sequence:
//   $CODE <TAB> nConfirm <TAB> nSend <TAB> nAnswer [<TAB> DATA [<TAB> SHOW]]
// CODE is the sequence code in hexadecimal; the three counts are decimal
// (0..255); DATA are the nSend data bytes in hexadecimal, two digits each,
// spaces between them allowed; SHOW is the number of received bytes to
// write (default: the larger of nConfirm and nAnswer, less one).  A line that
// does not follow this is error 12.
//
// For every sequence sent, an output data line:
//   $CODE <TAB> error <TAB> extended <TAB> BYTES <TAB> STATUS
// error is the error number (0: none), extended the extended error as four
// hexadecimal digits, BYTES the received bytes BajtyOdebrane[1..SHOW] in
// hexadecimal joined by spaces, STATUS the byte BajtyOdebrane[255] (the
// status of a status-first answer).  The work stops at the first sequence
// that ends with an error, as a real program does; the run then ends with
// that error.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "frame/bledy.h"
#include "frame/hasla.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"

namespace {

bool ZRetransmisja = false;
bool PierwszaWPracy = false;

constexpr uint8_t BladFormatuWejscia = 12;
constexpr uint8_t BladZapisuWyjscia = 17;

int WartoscCyfryHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Hex bytes (two digits each, spaces between them allowed) into
// BajtyDoPoslania[1..]; false when the text is not such a list or does not
// hold exactly `ile` bytes.
bool OdczytanoBajtyDanych(std::string_view tekst, int ile) {
  int n = 0;
  std::size_t i = 0;
  while (i < tekst.size()) {
    if (tekst[i] == ' ') {
      ++i;
      continue;
    }
    if (i + 1 >= tekst.size()) return false;
    int g = WartoscCyfryHex(tekst[i]), d = WartoscCyfryHex(tekst[i + 1]);
    if (g < 0 || d < 0 || n >= ile) return false;
    BajtyDoPoslania[++n] = static_cast<uint8_t>(g * 16 + d);
    i += 2;
  }
  return n == ile;
}

struct Sekwencja {
  uint8_t Kod = 0, Potwierdzenia = 0, Dane = 0, Odpowiedz = 0;
  int Pokaz = 0;
};

bool OdczytanoSekwencje(const Napis& linia, Sekwencja& s) {
  Napis pole;
  uint8_t* const liczniki[] = {&s.Potwierdzenia, &s.Dane, &s.Odpowiedz};
  if (!NapisZawieraDana(linia.Widok(), 1, pole) || !PoprawnaLiczbaHEXTypuByte(pole.Widok(), &s.Kod)) return false;
  for (uint32_t k = 0; k < 3; ++k)
    if (!NapisZawieraDana(linia.Widok(), k + 2, pole) || !PoprawnaLiczbaTypuByte(pole.Widok(), liczniki[k])) return false;
  std::memset(BajtyDoPoslania, 0, sizeof BajtyDoPoslania);
  if (!NapisZawieraDanaLubPustyString(linia.Widok(), 5, pole)) pole.Wyczysc();
  if (!OdczytanoBajtyDanych(pole.Widok(), s.Dane)) return false;
  s.Pokaz = (s.Potwierdzenia > s.Odpowiedz ? s.Potwierdzenia : s.Odpowiedz) - 1;
  if (s.Pokaz < 0) s.Pokaz = 0;
  if (NapisZawieraDana(linia.Widok(), 6, pole)) {
    uint8_t pokaz = 0;
    if (!PoprawnaLiczbaTypuByte(pole.Widok(), &pokaz)) return false;
    s.Pokaz = pokaz;
  }
  return true;
}

bool ZapisanoWynik(const Sekwencja& s) {
  Napis linia;
  char bufor[32];
  std::snprintf(bufor, sizeof bufor, "%02X\t%u\t%04X\t", s.Kod, static_cast<unsigned>(NumerBledu),
                static_cast<unsigned>(NumerBleduRozszerzonego) & 0xFFFFu);
  linia = bufor;
  for (int i = 1; i <= s.Pokaz; ++i) {
    std::snprintf(bufor, sizeof bufor, i == 1 ? "%02X" : " %02X", BajtyOdebrane[i]);
    linia.Dolacz(bufor);
  }
  std::snprintf(bufor, sizeof bufor, "\t%02X", BajtyOdebrane[255]);
  linia.Dolacz(bufor);
  // The line is written also after an error: the error is put back.
  const uint8_t blad = NumerBledu;
  NumerBledu = 0;
  const bool ok = ZapisanoDoPlikuLinieDanych(PlikWyjsciowy, linia.c_str());
  NumerBledu = blad;
  return ok;
}

void PracaSekwencji() {
  if (ZRetransmisja) RetransmitowacSekwencjeSterujaca = 1;
  if (PierwszaWPracy) PierwszaSekwencjaSterujaca = 1;
  Napis linia;
  uint8_t zly = 0;
  while (NumerBledu == 0 && OdczytanoZPlikuLinieDanych(PlikWejsciowy, linia, &zly)) {
    Sekwencja s;
    if (!OdczytanoSekwencje(linia, s)) return UstawienieBledu(BladFormatuWejscia);
    std::memset(BajtyOdebrane, 0, sizeof BajtyOdebrane);
    PoslanieSekwencjiSterujacej(s.Kod, s.Potwierdzenia, s.Dane, s.Odpowiedz);
    if (!ZapisanoWynik(s)) return UstawienieBleduJesliBrak(BladZapisuWyjscia);
  }
  if (NumerBledu == 0 && zly) UstawienieBledu(11);
}

bool Slowo(std::string_view tryby, std::string_view slowo) {
  while (!tryby.empty()) {
    std::size_t k = tryby.find(',');
    if (tryby.substr(0, k) == slowo) return true;
    if (k == std::string_view::npos) break;
    tryby.remove_prefix(k + 1);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 255;
  const std::string_view tryby = argv[1];
  UstawieniaProgramu u;
  u.InicjowacPortSzeregowy = 1;
  u.OdczytacTypUrzadzenia = Slowo(tryby, "ident") ? 1 : 0;
  u.OdczytacNumerUrzadzenia = 0;
  u.WeryfikowacNumerUrzadzenia = 0;
  ZRetransmisja = Slowo(tryby, "retr");
  PierwszaWPracy = Slowo(tryby, "first");
  PolaHasel hasla;  // none
  return WykonanieOperacji("TestEsc", u, PracaSekwencji, argc > 2 ? argv[2] : "", argc > 3 ? argv[3] : "", &hasla);
}
