// RdKeyDefs: the definitions of all keys into the output file, one line a
// key, in the register's dialect.
#include <cstdio>
#include <memory>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "frame/sysproc.h"
#include "link/sekwencj.h"
#include "programs/config/klawisze.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"

namespace {

// Set when an answer arrived but its fields do not fit the definition expected.
constexpr uint8_t BladOdpowiedzi = 23;

void Dolacz(Napis& linia, const TFraMeString& s) {
  linia.Dolacz(ZnakOddzielajacyDane);
  linia.Dolacz(s.Widok());
}

// The width is a minimum filled with zeros: 42 with width 5 gives 00042, and with the default 0
// plain 42. A longer number is not cut, and ten digits with the tab still fit the buffer.
void DolaczenieLiczbyPoTAB(Napis& linia, uint32_t v, int szerokosc = 0) {
  char t[16];
  std::snprintf(t, sizeof t, "\t%0*u", szerokosc, v);
  linia.Dolacz(t);
}

void PrzezESC() {
  const RodzajKlawiatury rk = RodzajKlawiaturyKasy();
  // A refused key gets no line; a NAK: the register takes no such reading.
  static constexpr Odmowa Reguly[] = {{228, Skutek::Pominiecie}, {24, Skutek::Zamiana, 25}};
  const uint8_t kod = rk.Nowa ? KodOdczytuKlawiszaNowy : KodOdczytuKlawisza;
  // The answer is the record and one byte ahead of it, hence the + 1.
  const uint8_t odpowiedz = rk.Wegierska ? DlugoscRekorduWegierskiego + 1 : DlugoscRekorduPolskiego + 1;
  PrzejsciePoLiczniku({.Pierwszy = 0, .Ostatni = OstatniBajt, .Reguly = Reguly}, [&](uint32_t k) {
    // These keys are not even asked for, so they get no line; DelKeyDefs refuses to delete the
    // same keys.
    if (rk.Wegierska && KlawiszWegierskiTCU(k)) return true;
    BajtyDoPoslania[1] = static_cast<uint8_t>(k);
    PoslanieSekwencjiSterujacej(kod, 1, 1, odpowiedz);
    // The error is left standing on purpose: the loop's rules decide, passing over 228 and turning
    // 24 into 25.
    if (NumerBledu) return true;
    Napis linia;
    LiniaZRekordu(rk, static_cast<uint8_t>(k), BajtyOdebrane, linia);
    ZapisanoLinieWyjscia(linia);
    return true;
  });
}

// "YKR": the key by its character; the end of the keys is the refused V.
void PrzezYKR() {
  static constexpr Odmowa Reguly[] = {{236, Skutek::Koniec, 0, 12, "V"}};
  static constexpr PoleZadania Zadanie[] = {ZWartosci('V', 0, 0)};
  PrzejsciePoLiczniku({.Pierwszy = 32, .Ostatni = OstatniBajt, .Reguly = Reguly}, [&](uint32_t k) {
    const char znak = static_cast<char>(k);
    if (!WyslanoDefinicje("YKR", Zadanie, std::string_view(&znak, 1))) return true;
    // The error is set in advance, so each early return below reports a bad answer without setting
    // it again. It is cleared only once the whole definition has passed.
    UstawienieBledu(BladOdpowiedzi);
    auto pola = std::make_unique<TFraMeString[]>(6);
    TFraMeString &v = pola[0], &w = pola[1], &a = pola[2], &b = pola[3], &c = pola[4], &d = pola[5];
    // The answer must repeat the key asked for; otherwise a definition could be listed under the
    // wrong character.
    if (!PoleOdpowiedzi('V', &v) || v.length != 1 || v.text[0] != znak) return true;
    if (!PoleOdpowiedzi('W', &w)) return true;
    bool jestA = false, jestB = false, jestC = false, jestD = false;
    if (!PodpoleW(w, 'A', &a, &jestA) || !PodpoleW(w, 'B', &b, &jestB) || !PodpoleW(w, 'C', &c, &jestC) ||
        !PodpoleW(w, 'D', &d, &jestD))
      return true;
    Napis linia(std::string_view(&znak, 1));
    if (jestA) {
      if (!FrameStringContainsIntNumber(&a, 0, false)) return true;
      // With A present, B, C and D must each be a number from 0 to 1, even when A is 0 and they
      // are not written.
      for (TFraMeString* f : {&b, &c, &d})
        if (!FrameStringContainsIntNumberFromSpecifiedRange(f, 0, 1, 0, false)) return true;
      if (a.value == 0) {
        linia.Dolacz("\t0");
      } else {
        linia.Dolacz("\t1");
        // The texts go out as the register sent them: A 12, B 1, C 0, D 0 gives 1, 12, 1, 0, 0
        // after the key. PrzezyKR instead pads A to five digits.
        for (const TFraMeString* f : {&a, &b, &c, &d}) Dolacz(linia, *f);
      }
    } else {
      // B, C or D without A is a contradiction and leaves the error set. With all four absent the
      // key gets the mark of unknown data.
      if (jestB || jestC || jestD) return true;
      linia.Dolacz('\t');
      linia.Dolacz(ZnakOznaczajacyNieznaneDane);
    }
    // Cleared before the line is written, so that an error set by the writing would not be wiped
    // out.
    NumerBledu = 0;
    // The conversion of the data lines would take the lone space away.
    const BezKonwersjiLiniiSTX bezKonwersji(k == ' ');
    ZapisanoLinieWyjscia(linia);
    return true;
  });
}

// The line of one "yKR" answer's W; false: the key gets no line.
bool LiniaZW(const TFraMeString& w, Napis& linia) {
  constexpr std::string_view Litery = "ABCDEFGHIJKLMNO";
  auto p = std::make_unique<TFraMeString[]>(Litery.size());
  bool jest[Litery.size()] = {};
  // All subfields are fetched first, as the kind of definition follows from which are present. The
  // tests below run in the order A, E, F, J, M, H, and the first one present decides.
  for (std::size_t i = 0; i < Litery.size(); ++i)
    if (!PodpoleW(w, Litery[i], &p[i], &jest[i])) return false;
  // The letter must be one of Litery, since its position there is used as an index without a
  // check.
  const auto P = [&](char l) -> TFraMeString& { return p[Litery.find(l)]; };
  const auto J = [&](char l) { return jest[Litery.find(l)]; };
  const auto liczba = [&](char l) { return FrameStringContainsIntNumber(&P(l), 0, false); };
  const auto bit = [&](char l) { return FrameStringContainsBitNumber(&P(l)); };
  if (J('A')) {
    if (!J('B') || !J('C') || !J('D') || !bit('B') || !bit('C') || !bit('D') || !liczba('A')) return false;
    // A zero A means no definition, but B, C and D have already been checked by then.
    if (P('A').value == 0) return linia.Dolacz("\t0");
    linia.Dolacz("\t1");
    DolaczenieLiczbyPoTAB(linia, P('A').value, 5);
    for (char l : {'B', 'C', 'D'}) DolaczenieLiczbyPoTAB(linia, P(l).value);
    return true;
  }
  if (J('E')) {
    if (!liczba('E')) return false;
    linia.Dolacz("\t2");
    DolaczenieLiczbyPoTAB(linia, P('E').value);
    return true;
  }
  if (J('F')) {
    if (!liczba('F') || !J('G')) return false;
    linia.Dolacz("\t3");
    DolaczenieLiczbyPoTAB(linia, P('F').value);
    KwotaBezPrzecinka(P('G'), linia);
    // Kind 3 comes from two pairs, and the last field tells them apart: 0 for F with G, 1 for H
    // with I.
    return linia.Dolacz("\t0");
  }
  if (J('J')) {
    if (!bit('J') || !liczba('K') || !J('L')) return false;
    linia.Dolacz("\t5");
    DolaczenieLiczbyPoTAB(linia, P('J').value);
    DolaczenieLiczbyPoTAB(linia, P('K').value);
    KwotaBezPrzecinka(P('L'), linia);
    return true;
  }
  if (J('M')) {
    if (!bit('M') || !liczba('N') || !J('O')) return false;
    linia.Dolacz("\t4");
    DolaczenieLiczbyPoTAB(linia, P('M').value);
    DolaczenieLiczbyPoTAB(linia, P('N').value);
    const std::string_view o = P('O').Widok();
    linia.Dolacz(ZnakOddzielajacyDane);
    // Only the part before the first comma is kept: "12,50" gives "12". Without a comma, find
    // returns npos and substr keeps the whole text.
    DolaczenieTekstuUrzadzeniaDoLinii(linia, o.substr(0, o.find(',')));
    return true;
  }
  if (J('H')) {
    if (!liczba('H') || !J('I')) return false;
    linia.Dolacz("\t3");
    DolaczenieLiczbyPoTAB(linia, P('H').value);
    KwotaBezPrzecinka(P('I'), linia);
    return linia.Dolacz("\t1");
  }
  // None of the leading letters is present, so the key is listed as undefined rather than refused.
  return linia.Dolacz("\t0");
}

// "yKR": the key by its number; a refused key gets no line, a transport
// failure ends the run.
void PrzezyKR() {
  static constexpr Odmowa Reguly[] = {{KazdaOdmowa, Skutek::Pominiecie}};
  static constexpr PoleZadania Zadanie[] = {ZWartosci('V', 0, 0)};
  PrzejsciePoLiczniku({.Pierwszy = 32, .Ostatni = OstatniBajt, .Reguly = Reguly}, [&](uint32_t k) {
    char t[16];
    // The key is written as its code in three digits, so 32 becomes 032, where PrzezYKR writes the
    // character itself.
    std::snprintf(t, sizeof t, "%03u", k);
    Napis linia(t);
    const uint32_t numer = NumerKlawisza(k);
    // A key without a yK number still gets a line, with kind 0, and the register is not asked.
    if (numer == 0) {
      linia.Dolacz("\t0");
      ZapisanoLinieWyjscia(linia);
      return true;
    }
    if (!WyslanoDefinicje("yKR", Zadanie, TekstNumeru(numer).Widok())) return true;
    auto w = std::make_unique<TFraMeString>();
    if (!PoleOdpowiedzi('W', w.get())) return true;
    // On a false result the line begun with the key's code is dropped, not written half done.
    if (!LiniaZW(*w, linia)) {
      UstawienieBledu(BladOdpowiedzi);
      return true;
    }
    ZapisanoLinieWyjscia(linia);
    return true;
  });
}

}  // namespace

void Praca_RdKeyDefs() {
  // The refusal comes before the dialect is worked out, so nothing is sent to such a register.
  if (OdmowaDlaKasyTundo()) return;
  switch (DialektDefinicji()) {
    case Dialekt::TervoESC: return PrzezESC();
    case Dialekt::YK: return PrzezYKR();
    case Dialekt::yK: return PrzezyKR();
  }
}
