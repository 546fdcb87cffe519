// The device settings programs' shared pieces and the table of the
// one-value settings.
#include "programs/settings/ustawienia.h"

#include <span>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/xorpro.h"
#include "link/sekwencj.h"
#include "programs/petle.h"
#include "programs/wyjscie.h"
#include "services/opsppro.h"

// Checks, sends and reads back small device settings described by table rows. ZapisUstawienia and
// OdczytUstawienia first point Biezace at the rows of the setting, since the check and the lambdas
// capture nothing and find the rows there; one setting is handled at a time. Writing goes from
// SprawdzenieWartosci through Liczby[1..] and BajtyWartosci to one sequence per row; reading sends
// each row's sequence and DolaczenieWartosci turns the answer into text. The field helpers at the
// top also serve other programs; the control character test compares unsigned bytes, so 80h and
// above pass.
bool PoleBezZnakowSterujacych(const Napis& linia, uint32_t k, Napis& cel) {
  if (!NapisZawieraDana(linia.Widok(), k, cel)) return false;
  for (std::size_t i = 0; i < cel.size(); ++i)
    if (static_cast<uint8_t>(cel[i]) < 0x20) return false;
  return true;
}

// A missing field ends the test before the parser runs and leaves *flaga untouched.
bool PoleFlagi(const Napis& linia, uint32_t k, uint8_t* flaga) {
  Napis pole;
  return NapisZawieraDana(linia.Widok(), k, pole) && PoprawnaLiczbaTypuBoolean(pole.Widok(), flaga);
}

void DolaczenieBajtowOdpowiedzi(Napis& linia, int od, int do_) {
  // Both ends are inclusive, 1 and 2 giving two bytes. Without this test a reversed range such as
  // 3 to 1 would give a length of -1, a huge size_t.
  if (do_ < od) return;
  DolaczenieTekstuUrzadzeniaDoLinii(
      linia, std::string_view(reinterpret_cast<const char*>(&BajtyOdebrane[od]), static_cast<std::size_t>(do_ - od + 1)));
}

namespace {

constexpr uint8_t BladZlegoFormatu = 11;
// Sub-codes are kept as int16_t so that -1 can mean none while 0 to 255 all remain usable.
constexpr int16_t BezPodkodu = -1;
constexpr uint32_t LiczbaFlagStanowiska = 6;

// clang-format off
constexpr WartoscUstawienia kWierszeWysuwu[] = {
    {Postac::Bajt, 1, 30, 210, 0x46, 1, 1, 0, BezPodkodu, 0xC1, 2, 0, 0, BezPodkodu}};
constexpr WartoscUstawienia kNumerSprawdzarki[] = {
    {Postac::DwieCyfry, 1, 99, 19, 0x07, 0, 2, 1, BezPodkodu, 0x08, 0, 0, 3, BezPodkodu}};
constexpr WartoscUstawienia kParametrDodatkowy[] = {
    {Postac::Bajt, 0, 255, 11, 0x86, 1, 1, 1, BezPodkodu, 0x85, 2, 0, 0, BezPodkodu}};
constexpr WartoscUstawienia kSygnalParagonu[] = {
    {Postac::SlowoLE, 0, 9999, 11, 0x81, 1, 3, 1, 0x01, 0x81, 1, 1, 3, 0x02}};
// Both rows use code 89h and differ in their sub-codes. Their order is that of the line and of the
// sequences: the number in field 1, then the flags in fields 2 to 7.
constexpr WartoscUstawienia kStanowisko[] = {
    {Postac::MinusJeden, 1, 16, 11, 0x89, 1, 2, 1, 0x01, 0x89, 1, 1, 2, 0x02},
    {Postac::SzescFlag, 0, 63, 11, 0x89, 1, 2, 1, 0x03, 0x89, 1, 1, 2, 0x04}};
// clang-format on

std::span<const WartoscUstawienia> Wartosci(JednaWartosc u) {
  switch (u) {
    case JednaWartosc::WierszeWysuwu: return kWierszeWysuwu;
    case JednaWartosc::NumerSprawdzarki: return kNumerSprawdzarki;
    case JednaWartosc::ParametrDodatkowy: return kParametrDodatkowy;
    case JednaWartosc::SygnalParagonu: return kSygnalParagonu;
    case JednaWartosc::Stanowisko: return kStanowisko;
  }
  // A value outside the enumeration gives an empty span, over which the loops do nothing.
  return {};
}

// The setting whose line is being checked (the driver's check takes the
// line alone).
std::span<const WartoscUstawienia> Biezace;

// The values of the line, field after field, into w.Liczby[1..]; a value
// whose range error is 11 is judged here too.
bool SprawdzenieWartosci(Wiersz& w) {
  // Counted apart from i, because a SzescFlag value takes six fields of the line but one place in
  // Liczby.
  uint32_t pole = 1;
  for (std::size_t i = 0; i < Biezace.size(); ++i) {
    const WartoscUstawienia& v = Biezace[i];
    uint32_t& liczba = w.Liczby[i + 1];
    if (v.Forma == Postac::SzescFlag) {
      liczba = 0;
      for (uint32_t f = 0; f < LiczbaFlagStanowiska; ++f) {
        uint8_t flaga = 0;
        if (!PoleFlagi(w.Linia, pole++, &flaga)) return false;
        // The first flag is bit 0: 1 0 1 0 0 0 gives 5. Six flags cannot pass 63, so the range
        // check is skipped.
        if (flaga) liczba |= 1u << f;
      }
      continue;
    }
    Napis tekst;
    if (!NapisZawieraDana(w.Linia.Widok(), pole++, tekst)) return false;
    if (v.Forma == Postac::SlowoLE) {
      if (!PoprawnaLiczbaTypuWord(tekst.Widok(), &liczba)) return false;
    } else {
      uint8_t b = 0;
      if (!PoprawnaLiczbaTypuByte(tekst.Widok(), &b)) return false;
      liczba = b;
    }
    // Just rows with error 11 are judged here. A 0 for kNumerSprawdzarki passes this line and gets
    // error 19 in ZapisUstawienia.
    if (v.BladZakresu == BladZlegoFormatu && (liczba < v.Najmniejsza || liczba > v.Najwieksza)) return false;
  }
  return true;
}

// The data bytes of a value after its sub-code; their count.
uint8_t BajtyWartosci(Postac p, uint32_t liczba, uint8_t* cel) {
  switch (p) {
    case Postac::DwieCyfry:
      // 7 becomes "07" and 42 becomes "42"; this holds up to 99, the top of the row's range.
      cel[0] = static_cast<uint8_t>('0' + liczba / 10);
      cel[1] = static_cast<uint8_t>('0' + liczba % 10);
      return 2;
    case Postac::SlowoLE:
      cel[0] = static_cast<uint8_t>(liczba & 0xFF);
      cel[1] = static_cast<uint8_t>(liczba >> 8);
      return 2;
    // 1 to 16 go out as 0 to 15. The range has to start at 1, since 0 would wrap to 255.
    case Postac::MinusJeden: cel[0] = static_cast<uint8_t>(liczba - 1); return 1;
    case Postac::Bajt:
    case Postac::SzescFlag: cel[0] = static_cast<uint8_t>(liczba); return 1;
  }
  return 0;
}

// One sequence: the sub-code, when it has one, in data byte 1.
uint8_t Podkod(int16_t podkod) {
  // The result is the index at which the value's bytes begin: 1 without a sub-code, 2 after one.
  if (podkod == BezPodkodu) return 1;
  BajtyDoPoslania[1] = static_cast<uint8_t>(podkod);
  return 2;
}

void DolaczenieWartosci(Napis& linia, Postac p) {
  switch (p) {
    case Postac::Bajt: DolaczenieLiczby(linia, BajtyOdebrane[1]); return;
    case Postac::DwieCyfry: DolaczenieBajtowOdpowiedzi(linia, 1, 2); return;
    // Undoes the low-first order: 0F 27 gives 15 + 39 * 256 = 9999.
    case Postac::SlowoLE: DolaczenieLiczby(linia, BajtyOdebrane[1] | (BajtyOdebrane[2] << 8u)); return;
    case Postac::MinusJeden: DolaczenieLiczby(linia, BajtyOdebrane[1] + 1u); return;
    case Postac::SzescFlag:
      for (uint32_t f = 0; f < LiczbaFlagStanowiska; ++f) {
        if (f) linia.Dolacz(ZnakOddzielajacyDane);
        linia.Dolacz((BajtyOdebrane[1] >> f) & 1u ? '1' : '0');
      }
      return;
  }
}

}  // namespace

void ZapisUstawienia(JednaWartosc u) {
  Biezace = Wartosci(u);
  OpisPetli opis;
  opis.Sprawdzenie = SprawdzenieWartosci;
  PierwszaLiniaDoZapisu(opis, [](const Wiersz& w) {
    // The ranges of all values are judged before the first sequence, so a value out of range stops
    // the write with nothing sent.
    for (std::size_t i = 0; i < Biezace.size(); ++i) {
      const WartoscUstawienia& v = Biezace[i];
      const uint32_t liczba = w.Liczby[i + 1];
      if (v.BladZakresu != BladZlegoFormatu && (liczba < v.Najmniejsza || liczba > v.Najwieksza))
        return UstawienieBledu(v.BladZakresu);
    }
    // The first failing sequence ends the loop; values sent before it are not taken back.
    for (std::size_t i = 0; i < Biezace.size() && NumerBledu == 0; ++i) {
      const WartoscUstawienia& v = Biezace[i];
      const uint8_t od = Podkod(v.PodkodZapisu);
      BajtyWartosci(v.Forma, w.Liczby[i + 1], &BajtyDoPoslania[od]);
      PoslanieSekwencjiSterujacej(v.KodZapisu, v.PotwierdzenieZapisu, v.WysylanieZapisu, v.OdpowiedzZapisu);
    }
  });
}

void OdczytUstawienia(JednaWartosc u) {
  Biezace = Wartosci(u);
  JedenRekordDoLinii({}, [](Napis& linia) {
    for (std::size_t i = 0; i < Biezace.size(); ++i) {
      const WartoscUstawienia& v = Biezace[i];
      Podkod(v.PodkodOdczytu);
      PoslanieSekwencjiSterujacej(v.KodOdczytu, v.PotwierdzenieOdczytu, v.WysylanieOdczytu, v.OdpowiedzOdczytu);
      // Tested before the answer is used, so bytes from a failed exchange do not reach the line.
      if (NumerBledu) return false;
      if (i) linia.Dolacz(ZnakOddzielajacyDane);
      DolaczenieWartosci(linia, v.Forma);
    }
    return true;
  });
}
