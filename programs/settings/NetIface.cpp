// WrNetIface, RdNetIface: the network interface settings of a device (IP
// address, net mask, port, gateway and DNS address) as text commands in
// one 208-byte block of sequence D3h.
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/petle.h"
#include "programs/program.h"
#include "programs/settings/ustawienia.h"
#include "services/opsppro.h"

namespace {

constexpr uint8_t KodInterfejsu = 0xD3;
constexpr uint8_t PodkodInterfejsu = 0x01;
constexpr uint8_t DlugoscBloku = 208;
constexpr uint8_t Potwierdzenie = 'A';
constexpr uint8_t KoniecPolecenia = 0x0D;
constexpr uint8_t BladInterfejsu = 68;
constexpr std::size_t DlugoscLiter = 3;

// The five values in the order of the line: set and get command.
struct Polecenie {
  const char* Ustaw;
  const char* Pobierz;
};
constexpr Polecenie kPolecenia[] = {{"SIP", "GIP"}, {"SNM", "GNM"}, {"SPN", "GPN"}, {"SGI", "GGI"}, {"SDI", "GDI"}};
constexpr uint32_t LiczbaPol = std::size(kPolecenia);

constexpr Pole kPola[] = {Pole::Tekst, Pole::Tekst, Pole::Word, Pole::Tekst, Pole::Tekst};

// The block from data byte 1: the sub-code, then a command and CR after
// another; the rest zero.  False when command k would run past the block.
bool DodanoPolecenie(std::size_t* poz, const char* litery, std::string_view wartosc) {
  if (*poz + DlugoscLiter + wartosc.size() + 1 > DlugoscBloku + 1u) return false;
  std::memcpy(&BajtyDoPoslania[*poz], litery, DlugoscLiter);
  *poz += DlugoscLiter;
  if (!wartosc.empty()) std::memcpy(&BajtyDoPoslania[*poz], wartosc.data(), wartosc.size());
  *poz += wartosc.size();
  BajtyDoPoslania[(*poz)++] = KoniecPolecenia;
  return true;
}

void PoczatekBloku() {
  std::memset(&BajtyDoPoslania[1], 0, 255);
  BajtyDoPoslania[1] = PodkodInterfejsu;
}

// No byte below 20h (a CR would start another command, a NUL end the
// block), and the five set commands fit the block: the field that does
// not is named.
bool SprawdzenieWartosci(Wiersz& w) {
  std::size_t poz = 2;
  for (uint32_t k = 1; k <= LiczbaPol; ++k) {
    Napis tekst;
    if (!PoleBezZnakowSterujacych(w.Linia, k, tekst)) return false;
    poz += DlugoscLiter + tekst.size() + 1;
    if (poz > DlugoscBloku + 1u) return false;
  }
  return true;
}

}  // namespace

void Praca_WrNetIface() {
  OpisPetli opis;
  opis.Pola = kPola;
  opis.Sprawdzenie = SprawdzenieWartosci;
  PierwszaLiniaDoZapisu(opis, [](const Wiersz& w) {
    PoczatekBloku();
    std::size_t poz = 2;
    for (uint32_t k = 1; k <= LiczbaPol; ++k) {
      Napis tekst;
      w.PoleTekstowe(k, tekst);
      if (!DodanoPolecenie(&poz, kPolecenia[k - 1].Ustaw, tekst.Widok())) return UstawienieBledu(11);
    }
    PoslanieSekwencjiSterujacej(KodInterfejsu, 1, DlugoscBloku, DlugoscBloku);
    if (NumerBledu) return;
    for (int b = 1; b <= 2 * static_cast<int>(LiczbaPol) - 1; b += 2)
      if (BajtyOdebrane[b] != Potwierdzenie) return UstawienieBledu(BladInterfejsu);
  });
}

void Praca_RdNetIface() {
  JedenRekordDoLinii({}, [](Napis& linia) {
    PoczatekBloku();
    std::size_t poz = 2;
    for (const Polecenie& p : kPolecenia) DodanoPolecenie(&poz, p.Pobierz, {});
    PoslanieSekwencjiSterujacej(KodInterfejsu, 1, DlugoscBloku, DlugoscBloku);
    if (NumerBledu) return false;
    // Each answer opens with A and ends with CR: only the A that opens an
    // answer is left out (a value may hold an A of its own, a hexadecimal
    // port), a CR ends a field (an empty one too), what follows the last
    // CR is dropped.
    Napis wartosc;
    bool pierwsze = true, poczatekOdpowiedzi = true;
    for (int b = 1; b < DlugoscBloku && BajtyOdebrane[b] != 0; ++b) {
      const uint8_t z = BajtyOdebrane[b];
      const bool otwiera = poczatekOdpowiedzi;
      poczatekOdpowiedzi = false;
      if (z == Potwierdzenie && otwiera) continue;
      if (z != KoniecPolecenia) {
        wartosc.Dolacz(static_cast<char>(z));
        continue;
      }
      poczatekOdpowiedzi = true;
      if (!pierwsze) linia.Dolacz(ZnakOddzielajacyDane);
      pierwsze = false;
      DolaczenieTekstuUrzadzeniaDoLinii(linia, wartosc.Widok());
      wartosc.Wyczysc();
    }
    return true;
  });
}
