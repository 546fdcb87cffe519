// What the keyboard programs share.
#include "programs/config/klawisze.h"

#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "frame/konwers.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/typkasy.h"
#include "programs/bajtyesc.h"
#include "programs/pola.h"
#include "programs/wyjscie.h"

namespace {

constexpr uint8_t BladFormatu = 11;
constexpr uint8_t BladKlawisza = 228;
constexpr uint8_t BladWersji = 25;
// First amount that no longer fits the five bytes d[3] to d[7] of a record.
constexpr uint64_t GranicaKwoty = uint64_t{1} << 40;
// Hungarian types 1 and 3 share one 16-bit number: up to 65023 it is a PLU, above that a type 3
// number counted from 65024, so 65024 is number 1 and 65535 is number 512.
constexpr uint32_t NajwyzszyPLUWegierski = 65023;

bool Bit(uint8_t bajt, uint8_t maska) { return (bajt & maska) != 0; }

// The amount lies with its lowest byte in d[3], so the bytes are gathered from d[7] down: d[3] =
// 10h, d[4] = 27h and zeros give 10000.
void Kwota(Napis& linia, const uint8_t* d) {
  uint64_t v = 0;
  for (int i = 7; i >= 3; --i) v = (v << 8) | d[i];
  DolaczenieLiczbyPoTAB(linia, v);
}

// Inverse of Kwota. Bits from the 41st on would be dropped silently, so the value must first have
// passed PoprawnaKwotaKlawisza.
void KwotaDoRekordu(uint64_t v, uint8_t* d) {
  for (int i = 3; i <= 7; ++i, v >>= 8) d[i] = static_cast<uint8_t>(v & 0xFF);
}

// Ends the line with 11 (the field last looked at is named).
bool Zly() {
  UstawienieBledu(BladFormatu);
  return false;
}

// The optional fields of types 4 and 5: P1 and P2 (1 when absent or not
// a flag); off Burik+ a given flag must be 1.
bool FlagiP(const RodzajKlawiatury& rk, std::string_view linia, uint32_t od, uint8_t* p1, uint8_t* p2, bool* dalej) {
  // `dalej` carries the stop from field to field: once one is absent or not a flag, the later one
  // is not read either and stays 1, even if the line gives it. On false no error is set here; the
  // caller does that.
  uint8_t* p[2] = {p1, p2};
  for (uint32_t i = 0; i < 2; ++i) {
    *p[i] = 1;
    if (!*dalej) continue;
    uint8_t v = 0;
    if (!PoleBitu(linia, od + i, &v)) {
      *dalej = false;
      continue;
    }
    if (!rk.BurikPlus && v != 1) return false;
    *p[i] = v;
  }
  return true;
}

}  // namespace

Dialekt DialektDefinicji() {
  if (TypProtokoluTransmisji != 2) return Dialekt::TervoESC;
  return KasaV37() || KasaZorpa() ? Dialekt::YK : Dialekt::yK;
}

bool OdmowaDlaKasyTundo() {
  // An error already pending also counts as a refusal, so the caller stops on true without looking
  // at NumerBledu.
  if (NumerBledu || !KasaTundo()) return NumerBledu != 0;
  UstawienieBledu(BladWersji);
  return true;
}

RodzajKlawiatury RodzajKlawiaturyKasy() {
  RodzajKlawiatury rk;
  rk.Wegierska = KasaWegierska();
  rk.Nowa = KasaPolskaWIBLubNowsza();
  rk.BurikPlus = KasaPolskaBurikuPSDLubNowsza();
  rk.TCU = KasaWegierskaZTCU();
  rk.Wersja = static_cast<uint32_t>(SzczegoloweDaneOTypieUrzadzenia.NumerWersji.Wartosc);
  // The order matters: this needs Wersja, and Plu16 below needs Wegierska, Nowa and this field.
  rk.PralPowyzej99 = KasaPralPolska() && rk.Wersja > 99;
  rk.Plu16 = !rk.Wegierska && (rk.Nowa || rk.PralPowyzej99);
  return rk;
}

bool KlawiszWegierskiTCU(uint32_t kod) { return (kod >= 200 && kod <= 205) || (kod >= 226 && kod <= 231); }

// ---- TervoESC record.

void LiniaZRekordu(const RodzajKlawiatury& rk, uint8_t kod, const uint8_t* d, Napis& linia) {
  char t[8];
  std::snprintf(t, sizeof t, "%03u\t", kod);
  linia.Ustaw(t);
  const uint8_t n = rk.Wegierska ? DlugoscRekorduWegierskiego : DlugoscRekorduPolskiego;
  bool zera = true;
  // Record bytes are counted from 1, as in the send buffer; d[0] is not looked at. Only a record
  // that is zero over its whole length is type 0.
  for (uint8_t i = 1; i <= n; ++i) zera = zera && d[i] == 0;
  if (zera) {
    linia.Dolacz("0");
    return;
  }
  const auto nieznany = [&] { linia.Dolacz(ZnakOznaczajacyNieznaneDane); };
  if (rk.Wegierska) {
    if (d[1] == 0x02) {
      linia.Dolacz("2");
      return DolaczenieLiczbyPoTAB(linia, d[2]);
    }
    if (d[1] != 0x01 && d[1] != 0x41) return nieznany();
    // Low byte first: FFh, FDh is 65023 and still a PLU, while 00h, FEh is 65024 and reads as type
    // 3 number 1.
    const uint32_t v = d[2] + 256u * d[3];
    if (v <= NajwyzszyPLUWegierski) {
      linia.Dolacz("1");
      DolaczenieLiczbyPoTAB(linia, v);
      return DolaczenieLiczbyPoTAB(linia, Bit(d[1], 0x40));
    }
    linia.Dolacz("3");
    return DolaczenieLiczbyPoTAB(linia, v - NajwyzszyPLUWegierski);
  }
  // Only the newer registers give the type three bits. On the others bit 04h belongs to the data,
  // so types 4 and 5 cannot come out there.
  const uint8_t rodzaj = rk.Nowa ? d[1] & 0x07 : d[1] & 0x03;
  switch (rodzaj) {
    case 1: {
      // Without 16-bit PLUs, bits 0Ch of d[1] are bits 8 and 9 of the number: d[1] = 05h, d[2] =
      // 44 gives 256 + 44 = 300.
      const uint32_t plu = rk.Plu16 ? d[2] + 256u * d[3] : ((d[1] & 0x0Cu) << 6) + d[2];
      linia.Dolacz("1");
      DolaczenieLiczbyPoTAB(linia, plu, 5);
      DolaczenieLiczbyPoTAB(linia, Bit(d[1], 0x10));
      DolaczenieLiczbyPoTAB(linia, Bit(d[1], 0x20));
      return DolaczenieLiczbyPoTAB(linia, Bit(d[1], 0x40));
    }
    case 2:
      linia.Dolacz("2");
      // The number is stored less one. Older registers keep it in five bits of d[1], so 7Ch there
      // means 32.
      return DolaczenieLiczbyPoTAB(linia, (rk.Nowa ? d[2] : (d[1] & 0x7Cu) >> 2) + 1u, 3);
    case 3:
      linia.Dolacz("3");
      // Number and flag change places between the models: newer ones have the number in the top
      // five bits of d[1] and the flag in bit 01h of d[2], older ones have both in d[2].
      if (rk.Nowa) {
        DolaczenieLiczbyPoTAB(linia, (d[1] >> 3) + 1u);
        Kwota(linia, d);
        return DolaczenieLiczbyPoTAB(linia, Bit(d[2], 0x01));
      }
      DolaczenieLiczbyPoTAB(linia, (d[2] & 0x03u) + 1u);
      Kwota(linia, d);
      return DolaczenieLiczbyPoTAB(linia, Bit(d[2], 0x08));
    case 4:
      // Types 4 and 5 share code 4 in the low bits; bit 10h tells them apart.
      if (!Bit(d[1], 0x10)) {
        linia.Dolacz("4");
        DolaczenieLiczbyPoTAB(linia, Bit(d[1], 0x08));
        DolaczenieLiczbyPoTAB(linia, d[2]);
      } else {
        linia.Dolacz("5");
        DolaczenieLiczbyPoTAB(linia, Bit(d[1], 0x08));
        if (rk.BurikPlus) Kwota(linia, d);
      }
      if (rk.BurikPlus) {
        DolaczenieLiczbyPoTAB(linia, Bit(d[1], 0x20));
        DolaczenieLiczbyPoTAB(linia, Bit(d[1], 0x40));
      }
      return;
    default: return nieznany();
  }
}

bool PoprawnaKwotaKlawisza(std::string_view tekst, uint64_t* kwota) {
  std::string_view t = tekst;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  // The spaces are trimmed only for this test and the decimal path; any other text goes on
  // untrimmed to the six-byte number syntax. `kwota` is written only on success.
  bool cyfry = !t.empty();
  for (char c : t) cyfry = cyfry && c >= '0' && c <= '9';
  uint64_t v = 0;
  if (cyfry) {
    // Decimal digits: the whole value counts, not its low six bytes.
    for (char c : t) {
      v = v * 10 + static_cast<uint64_t>(c - '0');
      // Testing after each digit keeps v below 2^40, so the next multiplication cannot overflow
      // however long the text is. 1099511627775 passes, 1099511627776 does not.
      if (v >= GranicaKwoty) return false;
    }
  } else {
    LiczbaSzesciobajtowa l{};
    if (!PoprawnaLiczbaSzesciobajtowa(tekst, l)) return false;
    v = WartoscLiczbySzesciobajtowej(l);
    if (v >= GranicaKwoty) return false;
  }
  *kwota = v;
  return true;
}

RekordKlawisza RekordZerowy(const RodzajKlawiatury& rk) {
  RekordKlawisza r;
  // The Hungarian record goes out at full length whatever its type, so the Hungarian branches of
  // RekordZLinii leave n alone; the other branches raise it from 1 to what their type needs.
  r.n = rk.Wegierska ? DlugoscRekorduWegierskiego : 1;
  return r;
}

// Packs the line into the layout that LiniaZRekordu unpacks. On false the error is set and r may
// be half filled, so it must not be sent.
bool RekordZLinii(const RodzajKlawiatury& rk, uint8_t kod, std::string_view linia, RekordKlawisza& r) {
  r = RekordZerowy(rk);
  uint8_t typ = 0;
  if (!PoleBajtu(linia, 2, &typ) || typ > 5 || (typ > 3 && !rk.Nowa)) return Zly();
  const bool bezTCU = rk.Wegierska && !rk.TCU;
  // Tested before the type is acted on, so these keys refuse even a type 0 line.
  if (bezTCU && KlawiszWegierskiTCU(kod)) {
    UstawienieBledu(BladKlawisza);
    return false;
  }
  uint8_t* d = r.d;
  switch (typ) {
    case 0: return true;
    case 1: {
      uint32_t plu = 0;
      if (!PoleSlowo(linia, 3, &plu) || plu == 0) return Zly();
      if (rk.Wegierska) {
        uint8_t f = 0;
        if (!PoleBitu(linia, 4, &f)) return Zly();
        d[1] = f ? 0x41 : 0x01;
        NrPLUDoBajtow(plu, &d[2]);
        return true;
      }
      uint8_t b = 0, c = 0, e = 0;
      if (!PoleBitu(linia, 4, &b) || !PoleBitu(linia, 5, &c) || !PoleBitu(linia, 6, &e)) return Zly();
      d[1] = static_cast<uint8_t>(0x01 | (b ? 0x10 : 0) | (c ? 0x20 : 0) | (e ? 0x40 : 0));
      d[2] = BajtZLiczby(1, plu);
      if (rk.Plu16) {
        d[3] = BajtZLiczby(2, plu);
        r.n = 3;
        return true;
      }
      // The number has nine bits here: the low eight in d[2], the ninth in bit 04h of d[1].
      if (plu > 511) {
        Napis p;
        // Looks at field 3 once more, because fields 4 to 6 were read since and the error names
        // the last one looked at.
        NapisZawieraDana(linia, 3, p);
        return Zly();
      }
      d[1] = static_cast<uint8_t>(d[1] | ((plu >> 8) & 0x03) << 2);
      r.n = 2;
      return true;
    }
    case 2: {
      uint8_t numer = 0;
      if (!PoleBajtu(linia, 3, &numer) || numer == 0) return Zly();
      if (rk.Wegierska) {
        // Without TCU, keys 182 to 187 take no type 2 at all, and keys 188 to 193 only number 30.
        if (bezTCU && ((kod >= 182 && kod <= 187) || (kod >= 188 && kod <= 193 && numer != 30))) {
          UstawienieBledu(BladKlawisza);
          return false;
        }
        d[1] = 0x02;
        d[2] = numer;
        return true;
      }
      if (rk.Nowa) {
        d[1] = 0x02;
        d[2] = static_cast<uint8_t>(numer - 1);
        r.n = 3;
        return true;
      }
      if (numer > 32) return Zly();
      d[1] = static_cast<uint8_t>(0x02 | ((numer - 1) << 2 & 0x7C));
      r.n = 2;
      return true;
    }
    case 3: {
      if (rk.Wegierska) {
        uint32_t numer = 0;
        // Moved above the PLU range, the number must still fit 16 bits, so 512 is the highest.
        if (!PoleSlowo(linia, 3, &numer) || numer + NajwyzszyPLUWegierski > 65535) return Zly();
        const uint32_t v = numer + NajwyzszyPLUWegierski;
        d[1] = 0x01;
        NrPLUDoBajtow(v, &d[2]);
        return true;
      }
      uint8_t numer = 0, flaga = 0;
      uint64_t kwota = 0;
      Napis p;
      if (!PoleBajtu(linia, 3, &numer)) return Zly();
      if (!NapisZawieraDana(linia, 4, p) || !PoprawnaKwotaKlawisza(p.Widok(), &kwota)) return Zly();
      if (!PoleBitu(linia, 5, &flaga)) return Zly();
      // Makes field 3 the last one looked at again, so that a number out of range below is
      // reported against it.
      NapisZawieraDana(linia, 3, p);
      if (rk.Nowa) {
        if (numer < 1 || numer > 32) return Zly();
        d[1] = static_cast<uint8_t>(0x03 | (numer - 1) << 3);
        d[2] = flaga;
      } else {
        // Four numbers fit the two bits. The flag goes with number 1 only, unless the register is
        // a PralPowyzej99.
        if (numer < 1 || numer > 4 || (flaga && numer != 1 && !rk.PralPowyzej99)) return Zly();
        d[1] = 0x03;
        d[2] = static_cast<uint8_t>(((numer - 1) & 0x03) | (flaga ? 0x08 : 0));
      }
      KwotaDoRekordu(kwota, d);
      r.n = DlugoscRekorduPolskiego;
      return true;
    }
    case 4: {
      uint8_t m = 0, nn = 0, p1 = 1, p2 = 1;
      if (!PoleBitu(linia, 3, &m) || !PoleBajtu(linia, 4, &nn) || nn > 99) return Zly();
      uint8_t v = 0;
      // Unlike in type 5, the two fields are read independently: one that is absent or no flag
      // keeps its 1 and does not stop the other.
      if (PoleBitu(linia, 5, &v)) p1 = v;
      if (PoleBitu(linia, 6, &v)) p2 = v;
      if (!rk.BurikPlus && (p1 != 1 || p2 != 1)) return Zly();
      d[1] = static_cast<uint8_t>(0x04 | (m ? 0x08 : 0) | (rk.BurikPlus ? (p1 ? 0x20 : 0) | (p2 ? 0x40 : 0) : 0));
      d[2] = nn;
      r.n = rk.BurikPlus ? DlugoscRekorduPolskiego : 3;
      return true;
    }
    case 5: {
      uint8_t j = 0, p1 = 1, p2 = 1;
      uint64_t kwota = 0;
      if (!PoleBitu(linia, 3, &j)) return Zly();
      // An amount that is absent or unreadable is no error: it counts as 0, and both flags then
      // stay 1 without being read.
      bool dalej = true;
      Napis p;
      if (NapisZawieraDana(linia, 4, p)) {
        LiczbaSzesciobajtowa l{};
        if (PoprawnaLiczbaSzesciobajtowa(p.Widok(), l)) {
          // A given amount must fit its five bytes.
          if (!PoprawnaKwotaKlawisza(p.Widok(), &kwota)) return Zly();
          if (!rk.BurikPlus && kwota != 0) return Zly();
        } else {
          dalej = false;
        }
      } else {
        dalej = false;
      }
      if (!FlagiP(rk, linia, 5, &p1, &p2, &dalej)) return Zly();
      // 14h is type code 4 with the bit 10h that marks type 5.
      d[1] = static_cast<uint8_t>(0x14 | (j ? 0x08 : 0) | (rk.BurikPlus ? (p1 ? 0x20 : 0) | (p2 ? 0x40 : 0) : 0));
      if (rk.BurikPlus) KwotaDoRekordu(kwota, d);
      r.n = rk.BurikPlus ? DlugoscRekorduPolskiego : 3;
      return true;
    }
    default: return Zly();
  }
}

void ZapisRekorduKlawisza(uint8_t kod, const RekordKlawisza& r) {
  if (NumerBledu) return;
  BajtyDoPoslania[1] = kod;
  // The key code takes place 1, so record byte i goes to place i + 1 and the length sent is n + 1.
  for (uint8_t i = 1; i <= r.n; ++i) BajtyDoPoslania[1 + i] = r.d[i];
  PoslanieSekwencjiSterujacej(KodZapisuKlawisza, 1, static_cast<uint8_t>(1 + r.n), 1);
}

// ---- TervoSTX.

uint32_t NumerKlawisza(uint32_t kod, bool przypisania) {
  // The place in the table gives the number: 164 is 162, 143 is 163, and so on to 141, which is
  // 170. The order must not change.
  constexpr uint8_t Litery[] = {164, 143, 168, 157, 227, 224, 151, 189, 141};
  // Must come before the range below, which contains 63 and would give 130 on every register.
  if (kod == 63) return KasaVosk() ? 130 : 0;
  // Code 32 has a number (99) for definitions but none for assignments, as have 234 and 235 below.
  if (kod >= (przypisania ? 33u : 32u) && kod <= 94) return kod + 67;
  if (kod >= 176 && kod <= 181) return kod + 3;
  if (kod >= 214 && kod <= 219) return kod - 17;
  for (uint32_t i = 0; i < sizeof Litery; ++i)
    if (Litery[i] == kod) return 162 + i;
  if (!przypisania && (kod == 234 || kod == 235)) return kod - 200;
  return 0;
}

// Takes nothing from the input line but the key passed in for V, so both mnemonics can use it.
const PoleZadania ZerowaDefinicja[5] = {
    ZWartosci('V', 0, 0, 1),      StalaZadania('W', 'A', "0"), StalaZadania('W', 'B', "0"),
    StalaZadania('W', 'C', "0"), StalaZadania('W', 'D', "0"),
};

bool WyslanoDefinicje(const char* mnemonik, TabelaZadania tabela, std::string_view v, std::string_view linia) {
  // `v` is the single value the tables can draw on, beside the fields of `linia`. The array only
  // has to live until the call returns.
  const std::string_view wartosci[] = {v};
  return WykonanoZadanieZTabeli(mnemonik, tabela, {linia, wartosci});
}

bool PodpoleW(const TFraMeString& w, char litera, TFraMeString* cel, bool* jest) {
  // No such sub-field is a success with `jest` false and `cel` reset; one is fetched; a repeated
  // letter returns false, as it would be unclear which one counts.
  const uint32_t ile = LiczbaCzesciZLitera(w, ZnakRS, litera);
  *jest = ile == 1;
  ResetFrameString(cel);
  if (ile > 1) return false;
  if (ile == 1) GetSubfieldFromFieldByDSC(w, litera, 1, 1, cel);
  return true;
}

void KwotaBezPrzecinka(const TFraMeString& s, Napis& linia) {
  std::string_view t = s.Widok();
  Napis k;
  for (char c : t)
    if (c != ',') k.Dolacz(c);
  // A view into k, which must stay unchanged until the text is appended. The last character is
  // kept even if it is zero: "0012,50" gives 1250, "0,00" gives 0, and an empty text an empty
  // field.
  std::string_view w = k.Widok();
  while (w.size() > 1 && w.front() == '0') w.remove_prefix(1);
  linia.Dolacz(ZnakOddzielajacyDane);
  DolaczenieTekstuUrzadzeniaDoLinii(linia, w);
}
