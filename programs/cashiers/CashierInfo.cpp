// RdActiveCashierInfo, RdOpenShiftCashiers, RdClosedShiftCashiers,
// RdCashierInfo, RdCloseCashierShifts and RdActiveCashierNo: what a register
// knows of its cashiers' shifts (counters, amounts, the shift's date and
// time) and who is logged in.
#include <span>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/napzbpro.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "link/typkasy.h"
#include "programs/petle.h"
#include "programs/pola.h"
#include "programs/program.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"
#include "services/opsppro.h"

namespace {

constexpr uint8_t KodRekorduKasjera = 0xB0;
constexpr uint8_t KodKasjeraWlaczonego = 0xB7;
constexpr uint8_t KodPierwszejCzesciInformacji = 0xB5;
constexpr uint8_t KodDrugiejCzesciInformacji = 0xB6;
constexpr uint8_t KodZamknieciaZmiany = 0xB8;

constexpr uint8_t DlugoscRekorduKasjera = 25;
constexpr int BajtFlag = 24;
constexpr uint8_t BitOtwartejZmiany = 0x02;
constexpr uint8_t DlugoscPierwszejCzesci = 72;
constexpr uint8_t DlugoscDrugiejCzesci = 52;
// Types 103 and 104 up to program version 2 answer B6h with three more
// bytes at 20-22, which are dropped.
constexpr uint8_t DlugoscDrugiejCzesciStarszej = 55;
constexpr int PoczatekNadmiaruStarszej = 20;
constexpr int NadmiarStarszej = 3;
constexpr int32_t NajwyzszaWersjaStarszej = 2;
constexpr int LiczbLiczbPierwszejCzesci = 14;
constexpr int NumerLiczbyZeZnakiem = 1;  // number k = 1 of B5h is two's complement

constexpr uint8_t BladBrakuDanychKasjera = 204;
constexpr uint8_t BladNumeruPozaZakresem = 203;

enum class Wybor { Kazdy, Wlaczony, OtwartaZmiana, ZamknietaZmiana, ZamkniecieZmiany };

// The little-endian number in answer bytes od..do_ in decimal, at least
// `szerokosc` digits, a TAB after it when asked.
void NapisZBajtowOdebranych(Napis& linia, int od, int do_, int szerokosc, bool zSeparatorem, bool zeZnakiem) {
  const std::span<const uint8_t> bajty(BajtyOdebrane, DlugoscBuforaSekwencji);
  Napis t(zeZnakiem ? NapisZBajtowOpisujacychWKodzieU2(bajty, static_cast<uint32_t>(od), static_cast<uint32_t>(do_), 0)
                    : NapisZBajtowOpisujacych(bajty, static_cast<uint32_t>(od), static_cast<uint32_t>(do_), 0));
  const bool ujemna = !t.empty() && t[0] == '-';
  while (t.size() < static_cast<std::size_t>(szerokosc) + (ujemna ? 1 : 0)) t.Poprzedz("0");
  linia.Dolacz(t.Widok());
  if (zSeparatorem) linia.Dolacz(ZnakOddzielajacyDane);
}

// The logged-in cashier (0: nobody); false with the error set.
bool OdczytanoKasjeraWlaczonego(uint8_t* numer) {
  PoslanieSekwencjiSterujacej(KodKasjeraWlaczonego, 2, 0, 0);
  if (NumerBledu) return false;
  *numer = BajtyOdebrane[1];
  return true;
}

bool DluzszaDrugaCzesc() {
  const auto& d = SzczegoloweDaneOTypieUrzadzenia;
  const int32_t typ = d.KodTypu.Wartosc;
  return (typ == 103 || typ == 104) && d.NumerWersji.Wartosc <= NajwyzszaWersjaStarszej;
}

// `czesci` pairs of answer bytes from `od` on, each byte in decimal, the
// pairs joined by `laczik`, then a TAB (the date DD.MM.YY, the time HH:MM).
void DolaczenieCzesciDaty(Napis& linia, int od, int czesci, char laczik) {
  for (int k = 0; k < czesci; ++k) {
    if (k > 0) linia.Dolacz(laczik);
    DolaczenieLiczby(linia, BajtyOdebrane[od + 2 * k]);
    DolaczenieLiczby(linia, BajtyOdebrane[od + 2 * k + 1]);
  }
  linia.Dolacz(ZnakOddzielajacyDane);
}

// The cashier line of cashier n: B5h, then B6h.  On an error the line holds
// what was built before it; the caller looks at NumerBledu.
void OdczytaneInformacjeOKasjerze(uint8_t n, Napis& linia) {
  linia.Wyczysc();
  BajtyDoPoslania[1] = n;
  PoslanieSekwencjiSterujacej(KodPierwszejCzesciInformacji, 1, 1, DlugoscPierwszejCzesci);
  if (NumerBledu) return;
  NapisZBajtowOdebranych(linia, 1, 1, 2, true, false);
  for (int k = 0; k < LiczbLiczbPierwszejCzesci; ++k)
    NapisZBajtowOdebranych(linia, 5 * k + 2, 5 * k + 6, 0, true, k == NumerLiczbyZeZnakiem);

  const bool starsza = DluzszaDrugaCzesc();
  BajtyDoPoslania[1] = n;
  PoslanieSekwencjiSterujacej(KodDrugiejCzesciInformacji, 1, 1, starsza ? DlugoscDrugiejCzesciStarszej : DlugoscDrugiejCzesci);
  if (NumerBledu) return;
  if (starsza)
    for (int i = PoczatekNadmiaruStarszej; i + NadmiarStarszej <= DlugoscDrugiejCzesciStarszej; ++i)
      BajtyOdebrane[i] = BajtyOdebrane[i + NadmiarStarszej];
  // Date and time: each byte in decimal, joined by "." and ":".
  DolaczenieCzesciDaty(linia, 2, 3, '.');
  DolaczenieCzesciDaty(linia, 8, 2, ':');
  for (int i = 12; i <= 20; i += 2) NapisZBajtowOdebranych(linia, i, i + 1, 0, true, false);
  for (int i = 22; i <= 42; i += 5) NapisZBajtowOdebranych(linia, i, i + 4, 0, i != 42, false);
}

// The selection and output of one cashier.
void ObslugaInformacjiKasjera(uint8_t n, Wybor wybor) {
  if (NumerBledu) return;
  BajtyDoPoslania[1] = n;
  PoslanieSekwencjiSterujacej(KodRekorduKasjera, 1, 1, DlugoscRekorduKasjera);
  if (NumerBledu == BladBrakuDanychKasjera) return WyczyszczenieBleduIRozszerzenia();
  if (NumerBledu) return;
  const bool otwarta = (BajtyOdebrane[BajtFlag] & BitOtwartejZmiany) != 0;
  if ((wybor == Wybor::ZamknietaZmiana && otwarta) || (wybor == Wybor::OtwartaZmiana && !otwarta) ||
      (wybor == Wybor::ZamkniecieZmiany && !otwarta))
    return;
  uint8_t wlaczony = 0;
  if (!OdczytanoKasjeraWlaczonego(&wlaczony)) return;
  if (wybor == Wybor::ZamkniecieZmiany && wlaczony == n) return;
  Napis linia;
  OdczytaneInformacjeOKasjerze(n, linia);
  if (NumerBledu) return;
  if (wybor == Wybor::ZamkniecieZmiany) {
    BajtyDoPoslania[1] = n;
    PoslanieSekwencjiSterujacej(KodZamknieciaZmiany, 1, 1, 1);
    if (NumerBledu) return;
  }
  ZapisanoLinieWyjscia(linia);
}

constexpr Pole PoleKasjera[] = {Pole::Byte};

// The cashiers listed in the input file; a number beyond the register's
// range ends the run with 203.
void OdczytInformacjiDlaPodanychKasjerow(bool zamknac) {
  const Wybor wybor = zamknac ? Wybor::ZamkniecieZmiany : Wybor::Kazdy;
  PetlaPoLiniach({.Pola = PoleKasjera},
                 [wybor](const Wiersz& w) { ObslugaInformacjiKasjera(static_cast<uint8_t>(w.Liczby[1]), wybor); });
}

// Cashiers 1 to 255; the first number beyond the register's range ends the
// walk normally.
constexpr Odmowa KoniecPozaZakresem[] = {{BladNumeruPozaZakresem, Skutek::Koniec}};

void OdczytInformacjiDlaWszystkichKasjerow(bool otwarte) {
  const Wybor wybor = otwarte ? Wybor::OtwartaZmiana : Wybor::ZamknietaZmiana;
  PrzejsciePoLiczniku({.Pierwszy = 1, .Ostatni = OstatniBajt, .Reguly = KoniecPozaZakresem}, [wybor](uint32_t n) {
    ObslugaInformacjiKasjera(static_cast<uint8_t>(n), wybor);
    return true;
  });
}

void OdczytInformacjiDlaKasjeraWlaczonego() {
  uint8_t n = 0;
  if (!OdczytanoKasjeraWlaczonego(&n) || n == 0) return;
  ObslugaInformacjiKasjera(n, Wybor::Wlaczony);
}

void OdczytNumeruKasjeraWlaczonego() {
  uint8_t n = 0;
  if (!OdczytanoKasjeraWlaczonego(&n)) return;
  Napis linia;
  DolaczenieLiczby(linia, n, 2);
  ZapisanoLinieWyjscia(linia);
}

// The first and last sub-field letters of field B of the "CSI" answer.
constexpr char PierwszePodpoleCSI = 'a';
constexpr char OstatniePodpoleCSI = '{';

void InformacjeOKasjerzeWlaczonymTervoSTX() {
  if (!ZadanieTervoSTX("CSI", {})) return;
  TFraMeString b;
  if (!PoleOdpowiedzi('B', &b)) return;
  Napis linia;
  bool brak = false;
  for (char c = PierwszePodpoleCSI; c <= OstatniePodpoleCSI; ++c) {
    TFraMeString p;
    if (!GetSubfieldFromFieldByDSC(b, c, 1, 1, &p)) {
      brak = true;
      continue;
    }
    if (c == PierwszePodpoleCSI) {
      uint32_t numer = 0;
      if (LiczbaBezZnaku(p.Widok(), &numer) && numer == 0) {
        WyczyszczenieBleduIRozszerzenia();
        return;
      }
      DolaczenieTekstuUrzadzeniaDoLinii(linia, p.Widok());
    } else {
      DolaczenieTekstuPoTAB(linia, p.Widok());
    }
  }
  // A line with a sub-field missing is written, and the run ends with 23.
  WyczyszczenieBleduIRozszerzenia();
  if (!ZapisanoLinieWyjscia(linia)) return;
  if (brak) UstawienieBledu(23);
}

}  // namespace

void Praca_RdActiveCashierInfo() {
  if (NumerBledu) return;
  if (KasaV37() || KasaOnline()) return UstawienieBledu(25);
  if (TypProtokoluTransmisji == ProtokolTervoSTX)
    InformacjeOKasjerzeWlaczonymTervoSTX();
  else
    OdczytInformacjiDlaKasjeraWlaczonego();
}

void Praca_RdOpenShiftCashiers() { OdczytInformacjiDlaWszystkichKasjerow(true); }
void Praca_RdClosedShiftCashiers() { OdczytInformacjiDlaWszystkichKasjerow(false); }
void Praca_RdCashierInfo() { OdczytInformacjiDlaPodanychKasjerow(false); }
void Praca_RdCloseCashierShifts() { OdczytInformacjiDlaPodanychKasjerow(true); }
void Praca_RdActiveCashierNo() {
  if (NumerBledu) return;
  OdczytNumeruKasjeraWlaczonego();
}
