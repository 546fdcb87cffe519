// The register's currency table.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/napis.h"
#include "frame/napzbpro.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "link/typkasy.h"
#include "programs/config/waluty.h"
#include "programs/petle.h"
#include "programs/wyjscie.h"
#include "programs/stx.h"
#include "services/opsppro.h"

namespace {

constexpr uint8_t BladParametru = 208;   // the end of the table (TervoESC)
constexpr uint8_t BladOdmowyPola = 236;  // a TervoSTX refusal naming a field
constexpr int32_t KodOdmowyPola = 12;

constexpr Odmowa KoniecPrzy208[] = {{.Blad = BladParametru, .Co = Skutek::Koniec}};
constexpr Odmowa KoniecPrzyOdmowieNumeru[] = {
    {.Blad = BladOdmowyPola, .Co = Skutek::Koniec, .Rozszerzony = KodOdmowyPola, .Tekst = "O"}};


// The three generations of the TervoESC currency sequences: the code, the
// bytes of the rate, the letters of the name and the answer count of a read.
struct SekwencjeWalut {
  uint8_t Kod;
  uint8_t BajtowKursu;
  uint8_t ZnakowNazwy;
  uint8_t OdpowiedzOdczytu;
  uint32_t NajwyzszyKurs;  // the integer of the rate's digits
  uint8_t NajwiecejDziesietnych;
};
constexpr SekwencjeWalut Sekwencje89h{0x89, 4, 3, 9, 99999999, 8};
constexpr SekwencjeWalut Sekwencje62h{0x62, 3, 3, 8, 999999, 7};
constexpr SekwencjeWalut Sekwencje92h{0x92, 3, 2, 7, 999999, 7};
constexpr uint8_t PodtablicaOdczytu = 0x30;
constexpr uint8_t PodtablicaZapisu = 0x2F;
// Outside 89h mode a currency n is asked as 2n and written as 2n - 1 in one
// byte: reads end after 127, writes after 128.
constexpr uint32_t OstatniOdczytPoza89h = 127;
constexpr uint32_t OstatniZapisPoza89h = 128;
// 92h [4], sent whatever letters the register keeps: refused with 208 by a
// register that keeps one currency, whose lines carry no number.
constexpr uint8_t IndeksPytaniaONumeracje = 4;

// What the TervoESC programs know of the register once they have asked.
struct RejestrWalut {
  bool Tryb89h = false;
  bool TrzyZnaki = false;
  const SekwencjeWalut* Sekwencje = &Sekwencje92h;
};
RejestrWalut Rejestr;

// Back to the register's own type, the 89h probe, and the sequences.
bool UstalonoRejestrWalut() {
  if (NumerBledu) return false;
  if (!WylaczonoEmulowanieInnegoUrzadzenia() || !UstalonoCzyKasaObslugujeSekwencje89hN48()) return false;
  Rejestr.Tryb89h = SzczegoloweDaneOTypieUrzadzenia.ObslugaSekwencji89hN48.Wartosc != 0;
  Rejestr.TrzyZnaki = KasaObslugujaca3ZnakiWNazwieWaluty();
  Rejestr.Sekwencje = Rejestr.Tryb89h ? &Sekwencje89h : Rejestr.TrzyZnaki ? &Sekwencje62h : &Sekwencje92h;
  return true;
}

// The first data byte (or two) of currency n; the index of the next one.
uint32_t AdresWaluty(uint32_t n, bool zapis) {
  uint32_t p = 1;
  if (Rejestr.Tryb89h) {
    BajtyDoPoslania[p++] = zapis ? PodtablicaZapisu : PodtablicaOdczytu;
    BajtyDoPoslania[p++] = static_cast<uint8_t>(n);
  } else {
    BajtyDoPoslania[p++] = static_cast<uint8_t>(zapis ? 2 * n - 1 : 2 * n);
  }
  return p;
}

void ZapisWalutyTervoESC(uint32_t n, uint32_t kurs, uint8_t dziesietne, std::string_view nazwa) {
  const SekwencjeWalut& s = *Rejestr.Sekwencje;
  uint32_t p = AdresWaluty(n, true);
  for (uint8_t b = 1; b <= s.BajtowKursu; ++b) BajtyDoPoslania[p++] = BajtZLiczby(b, kurs);
  BajtyDoPoslania[p++] = dziesietne;
  for (uint8_t i = 0; i < s.ZnakowNazwy; ++i)
    BajtyDoPoslania[p++] = static_cast<uint8_t>(i < nazwa.size() ? nazwa[i] : ' ');
  PoslanieSekwencjiSterujacej(s.Kod, 1, static_cast<uint8_t>(p - 1), 1);
}

void DolaczenieNumeru(Napis& linia, uint32_t n) {
  char t[8];
  std::snprintf(t, sizeof t, "%02u", static_cast<unsigned>(n));
  linia.Dolacz(t);
}

// ---- Reading.

void OdczytWalutTervoESC() {
  if (!UstalonoRejestrWalut()) return;
  bool numerowany = true;
  if (!Rejestr.Tryb89h) {
    BajtyDoPoslania[1] = IndeksPytaniaONumeracje;
    PoslanieSekwencjiSterujacej(Sekwencje92h.Kod, 1, 1, Sekwencje92h.OdpowiedzOdczytu);
    if (NumerBledu == BladParametru) {
      WyczyszczenieBleduIRozszerzenia();
      numerowany = false;
    }
    if (NumerBledu) return;
  }
  const SekwencjeWalut& s = *Rejestr.Sekwencje;
  const OpisLicznika opis{.Pierwszy = 1, .Ostatni = Rejestr.Tryb89h ? OstatniBajt : OstatniOdczytPoza89h,
                          .Reguly = KoniecPrzy208};
  PrzejsciePoLiczniku(opis, [&](uint32_t n) {
    const uint32_t p = AdresWaluty(n, false);
    PoslanieSekwencjiSterujacej(s.Kod, 1, static_cast<uint8_t>(p - 1), s.OdpowiedzOdczytu);
    if (NumerBledu) return true;
    Napis linia;
    if (numerowany) {
      DolaczenieNumeru(linia, n);
      linia.Dolacz(ZnakOddzielajacyDane);
    }
    linia.Dolacz(NapisZBajtowOpisujacych(BajtyOdebrane, 1, s.BajtowKursu, BajtyOdebrane[s.BajtowKursu + 1]));
    DolaczenieBajtowPoTAB(linia, s.BajtowKursu + 2, s.BajtowKursu + 1 + s.ZnakowNazwy);
    ZapisanoLinieWyjscia(linia);
    return true;
  });
}

// Field `litera` of the answer exactly once (23 otherwise).
bool PoleWaluty(char litera, TFraMeString* cel) {
  return GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, litera, 1, 1, cel);
}

// The currency of one "YCR" answer as its line; false with 23 when the
// answer is not what it must be.
bool PrzyjetoWaluteTervoSTX(uint32_t n, bool online, Napis& linia) {
  constexpr std::size_t ZnakowNazwy = 3;
  TFraMeString o, q, p, t;
  uint32_t numer = 0;
  UstawienieBledu(23);
  if (!PoleWaluty('O', &o) || !LiczbaBezZnaku(o.Widok(), &numer) || numer != n) return false;
  if (!PoleWaluty('Q', &q) || !FrameStringContainsCurrencyConversionRate(&q)) return false;
  if (!PoleWaluty('P', &p) || static_cast<std::size_t>(p.length) > ZnakowNazwy) return false;
  const uint32_t tekstow = online ? LiczbaCzesciZLitera(TF_RamkaOdebrana.data_section, ZnakGS, 'N') : 0;
  if (tekstow > 0 && !GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'N', 1, tekstow, &t)) return false;
  WyczyszczenieBleduIRozszerzenia();
  DolaczenieNumeru(linia, n);
  linia.Dolacz(ZnakOddzielajacyDane);
  linia.Dolacz(q.Widok());
  linia.Dolacz(ZnakOddzielajacyDane);
  const std::size_t przed = linia.size();
  DolaczenieTekstuUrzadzeniaDoLinii(linia, p.Widok());
  while (linia.size() < przed + ZnakowNazwy) linia.Dolacz(' ');
  if (online) DolaczenieTekstuPoTAB(linia, tekstow > 0 ? t.Widok() : std::string_view());
  return true;
}

void OdczytWalutTervoSTX() {
  const bool online = KasaOnline();
  const OpisLicznika opis{.Pierwszy = 1, .Ostatni = OstatniBajt, .Reguly = KoniecPrzyOdmowieNumeru};
  PrzejsciePoLiczniku(opis, [online](uint32_t n) {
    Napis numer;
    DolaczenieLiczby(numer, n);
    TFraMeString o;
    CStringToFrameString(numer.c_str(), 'O', &o);
    if (!ZadanieTervoSTX("YCR", {&o})) return true;
    Napis linia;
    if (!PrzyjetoWaluteTervoSTX(n, online, linia)) return true;
    // The rate keeps its point and the name its padding.
    const BezKonwersjiLiniiSTX bezKonwersji;
    ZapisanoLinieWyjscia(linia);
    return true;
  });
}

// ---- Writing.

// The lines of the file as they are checked one after another.
struct PlikWalut {
  bool Pierwsza = true;     // no line has passed yet
  bool Numerowany = false;  // the first line carried a number
  std::size_t DlugoscNazwy = 0;
};

// The line being written.
struct LiniaWaluty {
  Napis Nazwa;  // the name
  Napis Kurs;   // TervoSTX: the rate as the check left it
  Napis Tekst;  // TervoSTX: the online text
};

bool ZnakiNazwyDozwolone(std::string_view nazwa) {
  for (char c : nazwa)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// Liczby[1] the number, [2] the rate's digits, [3] its decimals.
bool SprawdzenieLiniiTervoESC(Wiersz& w, PlikWalut& plik, LiniaWaluty& l) {
  const std::string_view linia = w.Linia.Widok();
  Napis pole;
  const bool zNumerem = NapisZawieraDana(linia, 3, pole);
  if (!plik.Pierwsza && !plik.Numerowany) return false;
  uint32_t k = 1;
  if (zNumerem) {
    uint8_t n = 0;
    if (!NapisZawieraDana(linia, 1, pole) || !PoprawnaLiczbaTypuByte(pole.Widok(), &n)) return false;
    // 2n - 1 must stay within its byte: another entry would be overwritten.
    if (n == 0 || (!Rejestr.Tryb89h && n > OstatniZapisPoza89h)) return false;
    w.Liczby[1] = n;
    if (plik.Pierwsza) plik.Numerowany = true;
    k = 2;
  } else {
    if (!plik.Pierwsza) return false;
    w.Liczby[1] = 1;
  }
  const SekwencjeWalut& s = *Rejestr.Sekwencje;
  uint8_t dziesietne = 0;
  if (!NapisZawieraDana(linia, k, pole) || !PoprawnaLiczbaZmiennoprzecinkowa(pole, &w.Liczby[2], &dziesietne, false) ||
      w.Liczby[2] > s.NajwyzszyKurs || dziesietne > s.NajwiecejDziesietnych)
    return false;
  w.Liczby[3] = dziesietne;
  if (!NapisZawieraDana(linia, k + 1, l.Nazwa)) return false;
  const std::size_t dl = l.Nazwa.size();
  if (plik.Pierwsza) plik.DlugoscNazwy = dl;
  if (dl != plik.DlugoscNazwy || !(dl == 2 || (dl == 3 && Rejestr.TrzyZnaki)) || !ZnakiNazwyDozwolone(l.Nazwa))
    return false;
  plik.Pierwsza = false;
  return true;
}

// A two-letter name on a three-letter register: EU becomes EUR (eur when
// its second letter is a lower-case u), any other gets a space.
void UzupelnienieNazwy(Napis& nazwa) {
  if (!Rejestr.TrzyZnaki || nazwa.size() != 2) return;
  const bool eu = (nazwa[0] == 'E' || nazwa[0] == 'e') && (nazwa[1] == 'U' || nazwa[1] == 'u');
  nazwa.Dolacz(eu ? (nazwa[1] == 'u' ? 'r' : 'R') : ' ');
}

void ZapisWalutTervoESC() {
  if (!UstalonoRejestrWalut()) return;
  PlikWalut plik;
  PetlaPoLiniach<LiniaWaluty>(
      {}, [&plik](Wiersz& w, LiniaWaluty& l) { return SprawdzenieLiniiTervoESC(w, plik, l); },
      [](const Wiersz& w, const LiniaWaluty& l) {
        Napis nazwa(l.Nazwa);
        UzupelnienieNazwy(nazwa);
        ZapisWalutyTervoESC(w.Liczby[1], w.Liczby[2], static_cast<uint8_t>(w.Liczby[3]), nazwa.Widok());
      });
}

constexpr Pole PolaTervoSTX[] = {Pole::Byte};

bool SprawdzenieLiniiTervoSTX(Wiersz& w, LiniaWaluty& l) {
  const std::string_view linia = w.Linia.Widok();
  if (!NapisZawieraDana(linia, 2, l.Kurs) || !PoprawnyNapisTypuPrzelicznikWaluty(l.Kurs)) return false;
  if (!NapisZawieraDana(linia, 3, l.Nazwa) || l.Nazwa.size() < 2 || l.Nazwa.size() > 3) return false;
  if (!NapisZawieraDanaLubPustyString(linia, 4, l.Tekst)) l.Tekst.Wyczysc();
  return true;
}

void ZapisWalutTervoSTX() {
  PetlaPoLiniach<LiniaWaluty>({.Pola = PolaTervoSTX}, SprawdzenieLiniiTervoSTX, [](const Wiersz& w, const LiniaWaluty& l) {
    Napis numer;
    DolaczenieLiczby(numer, w.Liczby[1]);
    TFraMeString o, q, p, t;
    CStringToFrameString(numer.c_str(), 'O', &o, 1);
    CStringToFrameString(l.Kurs.c_str(), 'Q', &q, 2);
    CStringToFrameString(l.Nazwa.c_str(), 'P', &p, 3);
    const bool online = KasaOnline();
    if (online) CStringToFrameString(l.Tekst.c_str(), 'N', &t, 4);
    ZadanieTervoSTX("YCW", {&o, &q, &p, online ? &t : nullptr});
  });
}

}  // namespace

void OdczytWalut() {
  if (NumerBledu) return;
  if (ProtokolemTervoSTX()) OdczytWalutTervoSTX();
  else OdczytWalutTervoESC();
}

void ZapisWalut() {
  if (NumerBledu) return;
  if (ProtokolemTervoSTX()) ZapisWalutTervoSTX();
  else ZapisWalutTervoESC();
}

void KasowanieWalut() {
  if (NumerBledu) return;
  if (ProtokolemTervoSTX()) {
    const OpisLicznika opis{.Pierwszy = 1, .Ostatni = OstatniBajt, .Reguly = KoniecPrzyOdmowieNumeru};
    PrzejsciePoLiczniku(opis, [](uint32_t n) {
      Napis numer;
      DolaczenieLiczby(numer, n);
      TFraMeString o, q, p;
      CStringToFrameString(numer.c_str(), 'O', &o);
      CStringToFrameString("0", 'Q', &q);
      CStringToFrameString("", 'P', &p);
      ZadanieTervoSTX("YCW", {&o, &q, &p});
      return true;
    });
    return;
  }
  if (!UstalonoRejestrWalut()) return;
  const OpisLicznika opis{.Pierwszy = 1, .Ostatni = Rejestr.Tryb89h ? OstatniBajt : OstatniZapisPoza89h,
                          .Reguly = KoniecPrzy208};
  PrzejsciePoLiczniku(opis, [](uint32_t n) {
    ZapisWalutyTervoESC(n, 0, 0, "");
    return true;
  });
}
