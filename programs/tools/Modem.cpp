// The register-modem programs: dialling and hanging up the telephone modem,
// the ring count, password and version of the modem controller, and the
// multiplexer switch (which has no work of its own: the start sequence
// selects the channel and the end sequence closes the port).
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/raport.h"
#include "frame/skladnia.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "link/modster.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/transpro.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/tools/narzedzia.h"
#include "programs/wyjscie.h"

namespace {

constexpr int32_t PrzerwaPoPINMs = 4000;
constexpr int32_t PrzerwaPrzyRozlaczaniuMs = 2000;
// The longest AT command the modem string sender takes.
constexpr std::size_t NajdluzszePolecenieAT = 255;

struct Plik {
  int fd = -1;
  ~Plik() {
    if (fd != -1) ZamknieciePliku(&fd);
  }
};

// A SIM PIN never stands in a copy of a line: what follows "PIN" in the
// report's copy of the last modem set-up line becomes asterisks.
void UkrycieKoduPIN(Napis& linia) {
  Napis duze(linia);
  for (std::size_t i = 0; i < duze.size(); ++i)
    if (duze[i] >= 'a' && duze[i] <= 'z') duze.UstawZnak(i, static_cast<char>(duze[i] - 'a' + 'A'));
  const std::size_t p = duze.Widok().find("PIN");
  if (p == std::string_view::npos) return;
  for (std::size_t i = p + 3; i < linia.size(); ++i) linia.UstawZnak(i, '*');
}

bool ZawieraPIN(const Napis& polecenie) { return polecenie.Widok().find("PIN") != std::string_view::npos; }

// The set-up commands of MODKONF.TXT, in upper case and in file order.
void PoslanieUstawienModemu() {
  Plik plik;
  if (!OtwartoPlik(&plik.fd, PelnaNazwaPlikuKonfiguracjiModemu.c_str(), TrybOdczyt)) return UstawienieBledu(27);
  Napis polecenie;
  uint8_t zlyFormat = 0;
  while (NumerBledu == 0) {
    const bool jest = OdczytanoZPlikuLinieDanych(plik.fd, polecenie, &zlyFormat);
    UkrycieKoduPIN(DaneKompletneDoRaportu.Inny.Tekst);
    if (!jest) {
      if (zlyFormat) UstawienieBledu(28);
      return;
    }
    if (polecenie.size() > NajdluzszePolecenieAT) return UstawienieBledu(28);
    for (std::size_t i = 0; i < polecenie.size(); ++i)
      if (polecenie[i] >= 'a' && polecenie[i] <= 'z') polecenie.UstawZnak(i, static_cast<char>(polecenie[i] - 'a' + 'A'));
    PoslanieNapisuDoModemu(polecenie.c_str());
    if (NumerBledu == 0 && ZawieraPIN(polecenie)) Moje_delay(PrzerwaPoPINMs);
  }
}

// The controller programs take field 1 of the first data line.
constexpr Pole PoleLiczby[] = {Pole::Byte};
constexpr Pole PoleTekstu[] = {Pole::Tekst};

bool NosnaObecnaDlaKontrolera() {
  if (NumerBledu) return false;
  if (!AktywnaLiniaCD()) {
    UstawienieBledu(30);
    return false;
  }
  return true;
}

}  // namespace

void Praca_DialUp() {
  if (NumerBledu) return;
  ZadanieOdswiezeniaDanychIdentyfikujacychKase();
  if (TypTransportuTransmisji != TransportModem) return;
  if (AktywnaLiniaCD()) return UstawienieBledu(29);
  PoslanieUstawienModemu();
  if (NumerBledu) return;
  Napis numer("ATD");
  if (NumerTelefonu.size() > 1) numer.Dolacz(NumerTelefonu.Widok());
  PoslanieNapisuDoModemu(numer.c_str());
  OczekiwanieNaStanNosnej(true);
}

void Praca_HangUp() {
  if (NumerBledu) return;
  if (TypTransportuTransmisji != TransportModem) return;
  if (!AktywnaLiniaCD()) return UstawienieBledu(30);
  Moje_delay(PrzerwaPrzyRozlaczaniuMs);
  PoslanieNapisuDoModemu("+++");
  if (NumerBledu) return;
  Moje_delay(PrzerwaPrzyRozlaczaniuMs);
  PoslanieNapisuDoModemu("ATH0");
  OczekiwanieNaStanNosnej(false);
}

void Praca_SetRingCount() {
  if (!NosnaObecnaDlaKontrolera()) return;
  PierwszaLiniaDoZapisu({.Pola = PoleLiczby}, [](const Wiersz& w) {
    const uint32_t ile = w.Liczby[1];
    if (ile < 1 || ile > 9) return UstawienieBledu(12);
    WpisanieIlosciDzwonkowDoKontroleraModemu(static_cast<uint8_t>(ile));
  });
}

void Praca_SetDialPassword() {
  if (!NosnaObecnaDlaKontrolera()) return;
  PierwszaLiniaDoZapisu({.Pola = PoleTekstu}, [](const Wiersz& w) {
    Napis haslo;
    w.PoleTekstowe(1, haslo);
    if (haslo.size() != 8) return UstawienieBledu(11);
    WpisanieHaslaDlaAutoryzacjiDoKontroleraModemu(haslo.c_str());
  });
}

void Praca_RdDialerBuild() {
  if (!NosnaObecnaDlaKontrolera()) return;
  // The version is the line's only field, a device text.
  Napis linia(NumerWersjiProgramuKontroleraModemu());
  if (NumerBledu) return;
  OczyszczenieTekstuZUrzadzenia(linia);
  ZapisanoLinieWyjscia(linia);
}

void Praca_SwitchMuxPort() {}
