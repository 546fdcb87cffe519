// The periodic fiscal report writer.
#include "reserve/raportokr.h"

#include <algorithm>
#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/sysproc.h"
#include "frame/sysstrin.h"
#include "link/identyf.h"
#include "link/parametr.h"
#include "link/pamfisk.h"
#include "link/rodzaje.h"
#include "link/start.h"
#include "link/typkasy.h"

namespace {

constexpr uint8_t SzerokoscPralVoskFruva = 40;
constexpr uint8_t StronaCP1250 = 1;
// The notice compares this with the highest reset number on the device, so 9 passes without it and
// 10 already prints it.
constexpr uint8_t LimitZerowanRAM = 10;

TypSzczegoloweDaneOTypieUrzadzenia& D() { return SzczegoloweDaneOTypieUrzadzenia; }

// The writer of the periodic report: all that its entry points carry from
// one to the next.  The header starts a report afresh.
class PisarzRaportu {
 public:
  // Assigning a fresh object clears the cached width, the last daily report, the currency part and
  // the linked-record data together. A field added to the class is therefore reset too, provided
  // it has a default initialiser.
  void NowyRaport() { *this = PisarzRaportu(); }
  // The line width W: the device's header-line length, 40 on the Pral,
  // Vosk and Fruva Polish devices; false with the link's error.
  bool UstalonoSzerokosc() {
    // Zero doubles as "not yet known", so the device is asked once per report and later lines use
    // the cached value.
    if (szerokosc_ != 0) return true;
    if (!UstalonoMaxDlugoscLiniiNaglowka()) return false;
    szerokosc_ = UrzadzeniePralVoskFruva() ? SzerokoscPralVoskFruva : D().MaxDlugoscLiniiNaglowka.Wartosc;
    return true;
  }
  // 0 until the header or the first line sets it.
  uint8_t Szerokosc() const { return szerokosc_; }

  // The last daily report printed (or the last one before the range): the
  // RAM resets after it print with the next one.
  uint32_t PoprzedniRaport = BrakNumeruRekordu;
  // The printing data of the currency part being written, with its
  // running totals.
  TypDaneDoDrukowaniaRekordu Czesc;
  // The printing data of the linked GrandTotal, KEY and ACK records.
  TypDaneDoDrukowaniaRekordu Powiazane;

 private:
  uint8_t szerokosc_ = 0;
};

// One static object carries the state between the separate entry points, so only one report can be
// in progress at a time.
PisarzRaportu& Pisarz() {
  static PisarzRaportu p;
  return p;
}
// The composing helpers below read this without settling the width themselves. While it is 0 they
// add no spaces and the dashed line comes out empty, which is why the header settles the width
// before composing its first line.
uint8_t Szerokosc() { return Pisarz().Szerokosc(); }
bool E2() { return KasaZeZmianamiTervoRJakVoskE2(); }
// False means either that the device writes no such records or that asking it failed. Callers tell
// the two apart by checking NumerBledu straight afterwards.
bool ZapisujeRekordyPowiazane() {
  return UstalonoCzyUrzadzenieZapisujeRekordyACKKEYGrandTotal() && D().ZapisRekordowACKKEYGrandTotal.Wartosc != 0;
}

std::string Litera(int k) { return std::string(1, static_cast<char>('A' + k)); }

const RekordZPamieciFiskalnej* Wpis(uint32_t n) { return WpisRekorduZPamieciFiskalnej(n); }
// The mask keeps the low six bits, so 0x45 and 0x05 give the same kind. A record with no entry
// gives 0, while the "Nieznany typ rekordu" line prints the unmasked value.
uint8_t RodzajWpisu(uint32_t n) {
  const RekordZPamieciFiskalnej* w = Wpis(n);
  return w ? static_cast<uint8_t>(w->Rodzaj & 0x3F) : 0;
}
bool Dobry(uint32_t n) { return RekordJestZweryfikowany(n) && RekordMaPoprawnaSumeKontrolna(n); }
// The link fields are signed while the "no record" marker is unsigned, so the marker is cast
// before the comparison.
bool JestPowiazany(int32_t v) { return v != static_cast<int32_t>(BrakNumeruRekordu); }

// Lines of one step: each goes out at once, the step ends at the first
// failure.
class Linie {
 public:
  // The reference is kept, so `d` must outlive this object. Counted lines raise the line counter
  // of that same `d`.
  explicit Linie(TypDaneDoDrukowaniaRekordu& d) : d_(d) {}
  // The text is copied because the line writer clears the string it is given. `licz` decides
  // whether the line enters the item count printed at the end of a daily report.
  bool Zwykla(const std::string& t, bool licz = false) {
    std::string s = t;
    return ZapisanoPojedynczaLinieRaportuDoPlikuWyjsciowego(s, licz, d_);
  }
  bool Rozstrzelona(const std::string& l, const std::string& p, bool licz = false) {
    return Zwykla(StandardoweRozstrzelenieDwochNapisow(l, p), licz);
  }
  bool Srodek(const std::string& t, bool licz = false) { return Zwykla(StandardoweCentrowanieNapisu(t), licz); }
  bool Szeroka(const std::string& t) { return Zwykla(ZamianaNapisuNaSzerokiGeneratorICentrowanie(t)); }
  bool Kreska() { return Zwykla(WypelnienieNapisuZnakiemMinus()); }

 private:
  TypDaneDoDrukowaniaRekordu& d_;
};

std::string T(std::string_view s) { return TekstCP1250(s); }

// The report speaks TervoESC only (9Ah, 5Bh).
bool TylkoTervoESC() {
  // An earlier error is left in place and stops the step, so 238 is set only when nothing has
  // failed before.
  if (NumerBledu != 0) return false;
  if (!ProtokolemTervoSTX()) return true;
  UstawienieBledu(238);
  return false;
}

// Tax rates with a zero amount are left out, but the total and the closing dashes are printed
// regardless. None of these lines is counted as a report item.
bool BlokSumowany(Linie& l, const TypDaneDoDrukowaniaRekordu& gt) {
  if (!l.Srodek(T("WARTOŚCI SUMOWANE NARASTAJĄCO"))) return false;
  for (int k = 0; k < LiczbaStawekPodatkowych; ++k)
    if (gt.Raport.Podatek[k] != 0 && !l.Rozstrzelona("Kwota PTU " + Litera(k), gt.Raport.PodatekTekst[k]))
      return false;
  return l.Rozstrzelona(T("Łączna należność"), gt.Raport.NaleznoscTekst) && l.Kreska();
}

bool LiniaSkasowanych(Linie& l, const TypDaneDoDrukowaniaRekordu& d) {
  const auto& r = d.Raport;
  return l.Rozstrzelona(T("Skasowanych towarów"), r.SkasowaneTowaryTekst) && l.Zwykla("Wykonano zmiany") &&
         l.Rozstrzelona("      w bazie towarowej", r.SkasowaneTowaryTekst) && l.Kreska();
}

// `d` must already hold the data of record `n`, and the entry must exist, because it is
// dereferenced below. Both hold when the call comes from
// ZapisanoPojedynczyRekordDoPlikuWyjsciowego. `d` also carries the line counter and the running
// totals of the whole currency part, so it must not be reset as a whole here.
bool RaportDobowy(uint32_t n, TypDaneDoDrukowaniaRekordu& d, TypNrRekordowDlaRaportuOkresowego& zakres,
                  bool uszkodzony) {
  Linie l(d);
  const bool dlugi = NumerUnikatowyDlugi();
  const bool powiazane = ZapisujeRekordyPowiazane();
  if (NumerBledu != 0) return false;
  if (!l.Rozstrzelona("dn." + d.DataTekst, "nr rap. " + d.NrRaportuTekst, true)) return false;
  if (dlugi) {
    const std::string brak = "  brak";
    if (!l.Rozstrzelona(T("Rozpoczęcie sprzedaży:"), d.Raport.Poczatek.empty() ? brak : d.Raport.Poczatek, true) ||
        !l.Rozstrzelona(T("Zakończenie sprzedaży:"), d.Raport.Koniec.empty() ? brak : d.Raport.Koniec, true))
      return false;
  }
  // The active flag is tested first, so a rate with both flags prints one line, as taxed. The tax
  // amounts have their own loop, which keeps all the sales lines ahead of them.
  for (int k = 0; k < LiczbaStawekPodatkowych; ++k) {
    const uint8_t f = d.FlagiStawki[k];
    if (f & StawkaAktywna) {
      if (!l.Rozstrzelona("Sprzed. opod.PTU " + Litera(k), d.Raport.NettoTekst[k], true)) return false;
    } else if (f & StawkaZwolniona) {
      if (!l.Rozstrzelona("Sprzed. zwol.PTU " + Litera(k), d.Raport.NettoTekst[k], true)) return false;
    }
  }
  for (int k = 0; k < LiczbaStawekPodatkowych; ++k)
    if ((d.FlagiStawki[k] & StawkaNiezerowa) &&
        !l.Rozstrzelona("Kwota PTU " + Litera(k), d.Raport.PodatekTekst[k], true))
      return false;
  if (!l.Rozstrzelona(T("Łączna kwota PTU"), d.Raport.PodatekRazemTekst, true) ||
      !l.Rozstrzelona(T("Łączna należność"), d.Raport.NaleznoscTekst, true))
    return false;
  if (!dlugi && !l.Rozstrzelona("Waluta ewidencyjna", d.Waluta, true)) return false;
  if (!l.Kreska()) return false;
  // The entry is copied, so the link numbers stay fixed while the linked records are fetched one
  // after another.
  const RekordZPamieciFiskalnej w = *Wpis(n);
  // The linked records go into a separate buffer, reset before each use. Loading them into `d`
  // would mix them with the daily report's data.
  auto& p = Pisarz().Powiazane;
  if (powiazane) {
    // On E2 devices this block is held back and printed at the end, after the currency line.
    if (JestPowiazany(w.RekordGrandTotal) && !E2()) {
      ResetZmiennejTypDaneDoDrukowaniaRekordu(p, WszystkieGrupy);
      if (!WyciagnietoDaneDoDrukowaniaRekordu(static_cast<uint32_t>(w.RekordGrandTotal), p) || !BlokSumowany(l, p))
        return false;
    }
    // KEY and ACK share one closing dashed line, printed when at least one of them is linked.
    if (JestPowiazany(w.RekordKEY) || JestPowiazany(w.RekordACK)) {
      if (JestPowiazany(w.RekordKEY)) {
        ResetZmiennejTypDaneDoDrukowaniaRekordu(p, WszystkieGrupy);
        if (!WyciagnietoDaneDoDrukowaniaRekordu(static_cast<uint32_t>(w.RekordKEY), p) || !l.Zwykla("Podpis doby:") ||
            !l.Zwykla(p.Podpis))
          return false;
      }
      if (JestPowiazany(w.RekordACK)) {
        ResetZmiennejTypDaneDoDrukowaniaRekordu(p, WszystkieGrupy);
        if (!WyciagnietoDaneDoDrukowaniaRekordu(static_cast<uint32_t>(w.RekordACK), p) ||
            !l.Zwykla("Etykieta: " + p.Etykieta))
          return false;
      }
      if (!l.Kreska()) return false;
    }
  }
  // The RAM resets since the previous daily report.
  const uint32_t poprzedni = Pisarz().PoprzedniRaport;
  // The search starts just after the previous printed daily report, or at record 0 if there is
  // none. With the previous report at 12 and `n` = 15, records 13 and 14 are examined.
  const uint32_t od = poprzedni == BrakNumeruRekordu ? 0 : poprzedni + 1;
  int zerowania = 0;
  // The resets are counted in a pass of their own because E2 devices print their number, even
  // zero, before the resets themselves.
  for (uint32_t k = od; k < n; ++k)
    if (Wpis(k) != nullptr && Dobry(k) && RodzajWpisu(k) == RekordZerowaniaRAM) ++zerowania;
  if (E2() && (!l.Rozstrzelona(T("Ilość zerowań RAM"), std::to_string(zerowania)) || !l.Kreska())) return false;
  // From here on the next daily report looks only at records after `n`, so no reset is printed
  // twice. A damaged report that is skipped never gets here, and its resets pass to the next
  // printed one.
  Pisarz().PoprzedniRaport = n;
  // This calls back into the single-record writer, but only for reset records, whose branch does
  // not return here, so the recursion is one level deep. Sharing `d` lets the two counted lines of
  // each reset go through this report's counter.
  for (uint32_t k = od; k < n && zerowania > 0; ++k)
    if (Wpis(k) != nullptr && Dobry(k) && RodzajWpisu(k) == RekordZerowaniaRAM &&
        !ZapisanoPojedynczyRekordDoPlikuWyjsciowego(k, d, zakres))
      return false;
  const auto& r = d.Raport;
  if (r.SkasowaneTowary > 0 && !LiniaSkasowanych(l, d)) return false;
  // E2 devices print this block and the cancelled receipts even when the values are zero; the
  // others print them only when there is something to show.
  if ((r.ZmianyBazy != 0 || E2()) &&
      (!l.Rozstrzelona("Wykonano zmiany w bazie towarowej", r.ZmianyBazyTekst) || !l.Kreska()))
    return false;
  if ((r.Anulowane != 0 || E2()) &&
      (!l.Rozstrzelona("Anulowane paragony", r.AnulowaneTekst) ||
       !l.Rozstrzelona("", r.WartoscAnulowanychTekst) || !l.Kreska()))
    return false;
  if (DrukarkaFruvaFPolska() && (r.Wyceny != 0 || r.Oplata != 0) &&
      (!l.Rozstrzelona(T("Ilość wycen"), r.WycenyTekst) || !l.Rozstrzelona(T("Opłata"), r.OplataTekst) ||
       !l.Kreska()))
    return false;
  if (!l.Rozstrzelona(T("Ilość paragonów"), r.ParagonyTekst, true)) return false;
  // The number is taken before this line is written, so it does not include itself. With a short
  // unique number, one taxed non-zero rate and no resets or earlier rate change, the lines are:
  // date, sales, tax, total tax, total due, currency and receipts, which gives "0007".
  if (!l.Rozstrzelona(T("Ilość pozycji"), d.LiczbaLiniiTekst, true)) return false;
  if (dlugi) {
    if (!l.Rozstrzelona("Waluta ewidencyjna", d.Waluta, true)) return false;
    if (E2() && powiazane && JestPowiazany(w.RekordGrandTotal)) {
      ResetZmiennejTypDaneDoDrukowaniaRekordu(p, WszystkieGrupy);
      if (!l.Kreska() || !WyciagnietoDaneDoDrukowaniaRekordu(static_cast<uint32_t>(w.RekordGrandTotal), p) ||
          !BlokSumowany(l, p))
        return false;
    }
  }
  // The counter restarts only here, so counted lines written between two daily reports, such as a
  // rate change, fall into the later one. The reset also drops the count line itself and the
  // currency line after it.
  ResetZmiennejTypDaneDoDrukowaniaRekordu(d, GrupaLiczbyLinii);
  // Only the Pral, Vosk and Fruva devices get this far with a damaged record; for the others the
  // caller counts it and prints nothing.
  if (uszkodzony && !l.Srodek("Rekord uszkodzony")) return false;
  return l.Kreska();
}

bool ZamkniecieKarty(uint32_t n, TypDaneDoDrukowaniaRekordu& d) {
  Linie l(d);
  if (!l.Rozstrzelona(T("Zamknięcie karty"), d.DataTekst) || !l.Zwykla("Etykieta: " + d.Etykieta) ||
      !l.Zwykla("Podpis karty:") || !l.Zwykla(d.Podpis))
    return false;
  if (E2()) {
    // The ACK records of the card's label: the first one and the last of
    // its unbroken run, in one pass.
    int32_t pierwszy = -1, ostatni = -1;
    // Once a different label follows the first match, the run is closed for good. For labels X, A,
    // A, B, A with report numbers 3 to 7 and card label A, the result is 4 and 5; the later 7 is
    // ignored.
    bool wBiegu = false;
    TypDaneDoDrukowaniaRekordu a;
    for (uint32_t k = 0; k < n; ++k) {
      if (!OdczytanoRekordZPamieciFiskalnej(k)) return false;
      // Records that are damaged or of another kind are passed over without ending the run; only a
      // good ACK with another label ends it.
      if (Wpis(k) == nullptr || !Dobry(k) || RodzajWpisu(k) != RekordACK) continue;
      ResetZmiennejTypDaneDoDrukowaniaRekordu(a, WszystkieGrupy);
      if (!WyciagnietoDaneDoDrukowaniaRekordu(k, a)) return false;
      if (a.Etykieta == d.Etykieta) {
        if (pierwszy < 0) {
          pierwszy = a.NrRaportu;
          wBiegu = true;
        }
        if (wBiegu) ostatni = a.NrRaportu;
      } else if (pierwszy >= 0) {
        wBiegu = false;
      }
    }
    // A card closing without one good ACK for its label stops the report with error 77, since
    // there is no range to print.
    if (pierwszy < 0) {
      UstawienieBledu(77);
      return false;
    }
    char p[16], o[16];
    std::snprintf(p, sizeof p, "%04d", pierwszy);
    std::snprintf(o, sizeof o, "%04d", ostatni);
    if (!l.Zwykla(T("Karta zawiera dane z raportów dobowych: ")) ||
        !l.Rozstrzelona(std::string("nr rap. ") + p, std::string("nr rap. ") + o))
      return false;
  }
  return l.Kreska();
}

bool ZmianaStawek(uint32_t n, TypDaneDoDrukowaniaRekordu& d, TypNrRekordowDlaRaportuOkresowego& zakres) {
  Linie l(d);
  if (!l.Zwykla("dn." + d.DataTekst, true)) return false;
  bool jest = false;
  for (int k = 0; k < LiczbaStawekPodatkowych; ++k) {
    const uint8_t f = d.FlagiStawki[k];
    if (!(f & (StawkaZwolniona | StawkaAktywna))) continue;
    jest = true;
    // Taxed and exempt rates both take four characters here, "PTU " or spaces, so the rate text
    // starts after 26 characters in either case.
    std::string t(9, ' ');
    t += (f & StawkaAktywna) ? "PTU " : "    ";
    t += Litera(k) + std::string(12, ' ') + d.StawkaTekst[k];
    if (!l.Zwykla(t, true)) return false;
  }
  if (!jest && !l.Zwykla(std::string(8, ' ') + "Brak stawek podatkowych", true)) return false;
  if (!l.Kreska()) return false;
  // The record is remembered only after all its lines were written. The next currency part opens
  // by printing the rates from it.
  zakres.OstatniaZmianaStawek = n;
  return true;
}

}  // namespace

// The literals are UTF-8 and must be converted before any padding: "Ł" takes two bytes in UTF-8
// but one in CP1250, and the width is counted in bytes.
std::string TekstCP1250(std::string_view s) {
  Napis t;
  Utf8NaCp1250(s, t);
  return std::string(t.Widok());
}

uint8_t SzerokoscLiniiRaportu() { return Szerokosc(); }

// At width 40, "Łączna należność" (16 characters) and "12,50" (5) get 19 spaces between them.
// Texts that together reach or exceed the width are joined with no gap and are not cut.
std::string StandardoweRozstrzelenieDwochNapisow(const std::string& lewy, const std::string& prawy) {
  std::string t = lewy;
  const uint8_t w = Szerokosc();
  if (t.size() + prawy.size() < w) t.append(w - t.size() - prawy.size(), ' ');
  return t + prawy;
}

// Spaces are added in turn, starting on the right, so an odd one ends up there. "ABC" at width 8
// gets three on the right and two on the left. A text already at the width or beyond is returned
// unchanged.
std::string StandardoweCentrowanieNapisu(const std::string& tekst) {
  std::string t = tekst;
  bool prawa = true;
  while (t.size() < Szerokosc()) {
    if (prawa)
      t += ' ';
    else
      t.insert(t.begin(), ' ');
    prawa = !prawa;
  }
  return t;
}

// Every character, the last included, is followed by a space, so the text doubles in length:
// "OKRESOWY" becomes 16 characters and at width 40 gets 12 more on each side.
std::string ZamianaNapisuNaSzerokiGeneratorICentrowanie(const std::string& tekst) {
  std::string t;
  for (char c : tekst) {
    t += c;
    t += ' ';
  }
  return StandardoweCentrowanieNapisu(t);
}

std::string WypelnienieNapisuZnakiemMinus() { return std::string(Szerokosc(), '-'); }

// `tekst` is emptied on every path, success or failure, so a caller that still needs it must pass
// a copy.
bool ZapisanoPojedynczaLinieRaportuDoPlikuWyjsciowego(std::string& tekst, uint8_t licz,
                                                      TypDaneDoDrukowaniaRekordu& dane) {
  if (NumerBledu != 0 || !Pisarz().UstalonoSzerokosc()) {
    tekst.clear();
    return false;
  }
  // Short lines are filled to the full width; longer ones go out whole.
  if (tekst.size() < Szerokosc()) tekst.append(Szerokosc() - tekst.size(), ' ');
  const bool zapisano = ZapisanoLinieTekstuWyjscia(tekst.c_str());
  tekst.clear();
  if (!zapisano) return false;
  // The counter moves only after a successful write, and its text form is refreshed with it
  // because the daily report prints the text.
  if (licz) {
    ++dane.LiczbaLinii;
    char t[16];
    std::snprintf(t, sizeof t, "%04d", dane.LiczbaLinii);
    dane.LiczbaLiniiTekst = t;
  }
  return true;
}

bool ZapisanoZakresDatINumerowRaportowDoPlikuWyjsciowego(uint32_t pierwszy, uint32_t ostatni) {
  if (NumerBledu != 0) return false;
  // Local buffers keep the two boundary records away from the running totals of the part being
  // written.
  TypDaneDoDrukowaniaRekordu a, b;
  if (!WyciagnietoDaneDoDrukowaniaRekordu(pierwszy, a) || !WyciagnietoDaneDoDrukowaniaRekordu(ostatni, b))
    return false;
  Linie l(a);
  return l.Rozstrzelona("od dn." + a.DataTekst, "do dn." + b.DataTekst) &&
         l.Rozstrzelona("nr rap. " + a.NrRaportuTekst, "nr rap. " + b.NrRaportuTekst) && l.Kreska();
}

bool ZapisanoNaglowekWalutyDoPlikuWyjsciowego(const std::string& waluta, uint32_t pierwszy, uint32_t ostatni) {
  if (NumerBledu != 0) return false;
  TypDaneDoDrukowaniaRekordu d;
  Linie l(d);
  return l.Srodek("DLA WALUTY EWIDENCYJNEJ:  " + waluta) &&
         ZapisanoZakresDatINumerowRaportowDoPlikuWyjsciowego(pierwszy, ostatni);
}

bool ZapisanoNaglowekRaportuDoPlikuWyjsciowego(uint8_t typ, TypNrRekordowDlaRaportuOkresowego zakres) {
  if (!TylkoTervoESC()) return false;
  // The header lines are read before the state is reset, so a failure here leaves the previous
  // report's state untouched.
  if (!OdczytanoLinieNaglowka()) return false;
  Pisarz().NowyRaport();
  if (!Pisarz().UstalonoSzerokosc()) return false;
  TypDaneDoDrukowaniaRekordu d;
  Linie l(d);
  // The count is capped at what a record holds, and the lines are indexed from 1, not 0.
  const uint8_t ile = std::min<uint8_t>(D().IloscLiniiNaglowka.Wartosc, LiczbaLiniiNaglowkaWRekordzie);
  for (uint8_t i = 1; i <= ile; ++i) {
    auto& ln = D().LinieNaglowka[i];
    // The conversion changes the shared device data in place. Recording the new code page prevents
    // a second conversion when another report is written.
    if (ln.StronaKodowa != StronaCP1250) {
      PrzekonwertowanoNapisDoZadanejStronyKodowej(ln.Tekst, ln.StronaKodowa, StronaCP1250, 0);
      ln.StronaKodowa = StronaCP1250;
    }
    std::string t(ln.Tekst.Widok());
    if (UrzadzeniePralVoskFruva()) t = StandardoweCentrowanieNapisu(t);
    if (!l.Zwykla(t)) return false;
  }
  std::string data, godzina;
  if (!OdczytanoZUrzadzeniaDateString(data) || !l.Zwykla("dn." + data)) return false;
  if (RaportRozliczeniowy(typ)) {
    if (!l.Srodek(T("DATA PRZEJŚCIA W TRYB TYLKO ODCZYT")) ||
        !WyciagnietoDateIGodzinePrzejsciaWTrybTylkoOdczytString(data, godzina) || !l.Rozstrzelona(data, "g." + godzina))
      return false;
  }
  if (!l.Szeroka("RAPORT  FISKALNY")) return false;
  if (RaportRozliczeniowy(typ)) {
    if (!l.Szeroka("ROZLICZENIOWY")) return false;
  } else if (RaportMiesieczny(typ)) {
    if (!OdczytanoRekordZPamieciFiskalnej(zakres.PierwszyRaport)) return false;
    TypDaneDoDrukowaniaRekordu p;
    if (!WyciagnietoDaneDoDrukowaniaRekordu(zakres.PierwszyRaport, p)) return false;
    char m[8], r[8];
    // The remainder keeps the month to two digits, and the year is stored as an offset from 2000.
    // Month 3 and year 24 give "0 3 . 2 0 2 4"; cutting to seven characters drops the space after
    // the last digit.
    std::snprintf(m, sizeof m, "%02u", p.Miesiac % 100u);
    std::snprintf(r, sizeof r, "%04u", p.Rok + 2000u);
    std::string rok;
    for (const char* c = r; *c; ++c) rok += std::string(1, *c) + " ";
    // The text is already spaced out and is exactly 40 characters long, so it is centred directly
    // rather than widened again.
    const std::string t = T("M I E S I Ę C Z N Y  Z A   ") + std::string(1, m[0]) + " " + m[1] + " . " + rok.substr(0, 7);
    if (!l.Srodek(t)) return false;
  } else if (!l.Szeroka("OKRESOWY")) {
    return false;
  }
  if (zakres.JednaWaluta) {
    if (!l.Kreska()) return false;
  } else if (!l.Srodek(T("ZAWIERA OKRESY W RÓŻNYCH")) || !l.Srodek("WALUTACH EWIDENCYJNYCH")) {
    return false;
  }
  return ZapisanoZakresDatINumerowRaportowDoPlikuWyjsciowego(zakres.PierwszyRaport, zakres.OstatniRaport);
}

// True also covers records that are deliberately not printed: empty, unverified, currency changes,
// and damaged ones on most devices. False means an error that must end the report.
bool ZapisanoPojedynczyRekordDoPlikuWyjsciowego(uint32_t numer, TypDaneDoDrukowaniaRekordu& d,
                                                TypNrRekordowDlaRaportuOkresowego& zakres) {
  if (NumerBledu != 0) return false;
  if (!WyciagnietoDaneDoDrukowaniaRekordu(numer, d)) return false;
  if (Wpis(numer) == nullptr || RekordJestPusty(numer) || !RekordJestZweryfikowany(numer)) return true;
  // Damage is added to the part's totals first, so the summary can mention it even where the
  // record itself is not printed.
  const bool uszkodzony = !RekordMaPoprawnaSumeKontrolna(numer) || UszkodzonyRekordRaportuDobowegoVoskPralFruva(numer);
  if (uszkodzony) {
    ++d.Suma.Uszkodzone;
    d.Suma.UszkodzoneTekst = std::to_string(d.Suma.Uszkodzone);
    if (!UrzadzeniePralVoskFruva()) return true;
  }
  Linie l(d);
  const uint8_t rodzaj = d.Rodzaj;
  const bool powiazane = ZapisujeRekordyPowiazane();
  if (NumerBledu != 0) return false;
  switch (rodzaj) {
    case RekordZmianyWaluty: return true;
    case RekordZerowaniaRAM:
      return l.Rozstrzelona(std::string("Zerowanie RAM") + (d.ZnacznikA ? "*" : " ") + (d.ZnacznikB ? "W" : "Z"),
                            "dn." + d.DataTekst, true) &&
             l.Rozstrzelona("nr " + d.NrRaportuTekst, "g." + d.GodzinaTekst, true) && l.Kreska();
    case RekordZmianyStawekPodatkowych: return ZmianaStawek(numer, d, zakres);
    case RekordCARRIER: return ZamkniecieKarty(numer, d);
    case RekordRaportuDobowego: return RaportDobowy(numer, d, zakres, uszkodzony);
    // A device that writes these records shows them inside the daily report linked to them, so
    // they are skipped here. On any other device they count as unknown.
    case RekordACK:
    case RekordKEY:
    case RekordGrandTotal:
      if (powiazane) return true;
      [[fallthrough]];
    default: {
      // A damaged record was already counted above; the check keeps an unknown kind from being
      // counted twice.
      if (!uszkodzony) {
        ++d.Suma.Uszkodzone;
        d.Suma.UszkodzoneTekst = std::to_string(d.Suma.Uszkodzone);
      }
      char t[16];
      std::snprintf(t, sizeof t, "%04u", Wpis(numer)->Rodzaj);
      return l.Rozstrzelona("dn." + d.DataTekst, "nr rap. " + d.NrRaportuTekst, true) &&
             l.Srodek(std::string("Nieznany typ rekordu: ") + t, true) && l.Kreska();
    }
  }
}

// `d` is taken by value, so nothing written here changes the caller's totals.
bool ZapisanoRaportLacznyDoPlikuWyjsciowego(TypDaneDoDrukowaniaRekordu d, uint32_t pierwszy, uint32_t ostatni,
                                            uint8_t jednaWaluta, uint8_t ostatniaCzesc) {
  if (NumerBledu != 0) return false;
  Linie l(d);
  const auto& s = d.Suma;
  const bool dlugi = NumerUnikatowyDlugi();
  if (!l.Srodek(T("ŁĄCZNY RAPORT OKRESOWY")) || !l.Kreska()) return false;
  if (jednaWaluta ? !ZapisanoZakresDatINumerowRaportowDoPlikuWyjsciowego(pierwszy, ostatni)
                  : !ZapisanoNaglowekWalutyDoPlikuWyjsciowego(d.Waluta, pierwszy, ostatni))
    return false;
  // Exempt rates are gathered into one line with a single amount, for example "C,D", while each
  // taxed rate has a line of its own.
  std::string zwolnione;
  for (int k = 0; k < LiczbaStawekPodatkowych; ++k) {
    if ((s.Flagi[k] & StawkaAktywna) && !l.Rozstrzelona("Sprzed. opod.PTU " + Litera(k), s.NettoTekst[k]))
      return false;
    if (s.Flagi[k] & StawkaZwolniona) zwolnione += (zwolnione.empty() ? "" : ",") + Litera(k);
  }
  if (!zwolnione.empty() && !l.Rozstrzelona("Sprzed. zwol.PTU " + zwolnione, s.ZwolnioneTekst)) return false;
  for (int k = 0; k < LiczbaStawekPodatkowych; ++k)
    if ((s.Flagi[k] & StawkaNiezerowa) &&
        !l.Rozstrzelona("Kwota PTU " + Litera(k) + ((s.Flagi[k] & StawkaZmieniona) ? "+" : ""), s.PodatekTekst[k]))
      return false;
  if (!l.Rozstrzelona(T("Łączna kwota PTU"), s.PodatekRazemTekst) ||
      !l.Rozstrzelona(T("Łączna należność"), s.NaleznoscTekst))
    return false;
  if (!dlugi && !l.Rozstrzelona("Waluta ewidencyjna", d.Waluta)) return false;
  if (!l.Rozstrzelona(T("Ilość paragonów"), s.ParagonyTekst)) return false;
  if (dlugi && !l.Rozstrzelona("Waluta ewidencyjna", d.Waluta)) return false;
  if (!l.Kreska()) return false;
  if ((s.ZerowaniaRAM > 0 || E2()) &&
      (!l.Rozstrzelona(E2() ? T("Ilość zerowań RAM") : "Zerowanie RAM", s.ZerowaniaRAMTekst) || !l.Kreska()))
    return false;
  // The condition looks at one total for all devices, but E2 prints a different one,
  // ZmianyBazyTekst, and prints it even at zero.
  if ((s.RaportyZeZmianami > 0 || E2()) &&
      (!l.Rozstrzelona("Wykonano zmiany w bazie towarowej", E2() ? s.ZmianyBazyTekst : s.RaportyZeZmianamiTekst) ||
       !l.Kreska()))
    return false;
  if (s.Anulowane > 0 || E2()) {
    if (!l.Rozstrzelona("Anulowane paragony", s.AnulowaneTekst)) return false;
    if (E2() && !l.Rozstrzelona("", s.WartoscAnulowanychTekst)) return false;
    if (!l.Kreska()) return false;
  }
  if (DrukarkaFruvaFPolska() && (s.Wyceny != 0 || s.Oplata != 0) &&
      (!l.Rozstrzelona(T("Ilość wycen"), s.WycenyTekst) || !l.Rozstrzelona(T("Opłata"), s.OplataTekst) ||
       !l.Kreska()))
    return false;
  if (s.Uszkodzone > 0 && (!l.Srodek(T("Wystąpiły uszkodzone rekordy")) || !l.Kreska())) return false;
  // This is the highest reset number found on the device, not the number of resets in the range,
  // so the notice can appear in a report that lists few resets or none.
  uint8_t zerowania = 0;
  if (!UstalonoMaxNumerZerowaniaRAM(zerowania)) return false;
  if (zerowania >= LimitZerowanRAM && (!l.Srodek(T("Przekroczono limit zerowań RAM")) || !l.Kreska())) return false;
  // A second dashed line separates this part from the next currency's part.
  if (!jednaWaluta && !ostatniaCzesc && !l.Kreska()) return false;
  return true;
}

// Each call writes one currency part and moves `z` on to the next. The caller repeats the call
// until `z` comes back reset, which marks the end; on failure `z` may be partly updated.
bool ZapisanoRaportObejmujacyJednaWaluteDoPlikuWyjsciowego(TypNrRekordowDlaRaportuOkresowego& z) {
  if (!TylkoTervoESC()) return false;
  TypDaneDoDrukowaniaRekordu& d = Pisarz().Czesc;
  ResetZmiennejTypDaneDoDrukowaniaRekordu(d, WszystkieGrupy);
  if (!WyciagnietoNazweWalutyZRekordu(z.OstatniaZmianaWaluty, d.Waluta)) return false;
  // A currency change at or after the last report does not split the range.
  const bool zmianaWZakresie = z.ZmianaWaluty != BrakNumeruRekordu && z.ZmianaWaluty < z.OstatniRaport;
  uint32_t koniec = z.OstatniRaport;
  if (zmianaWZakresie) {
    koniec = z.PierwszyRaport;
    // The walk goes back from the record before the change to the first report inclusive: with a
    // first report at 10 and a change at 15 it visits 14 down to 10. The test precedes the
    // decrement, so a first report at 0 ends the loop properly.
    for (uint32_t k = z.ZmianaWaluty; k-- > z.PierwszyRaport;) {
      if (!OdczytanoRekordZPamieciFiskalnej(k)) return false;
      if (Dobry(k) && RodzajWpisu(k) == RekordRaportuDobowego) {
        koniec = k;
        break;
      }
    }
  }
  if (!z.JednaWaluta && !ZapisanoNaglowekWalutyDoPlikuWyjsciowego(d.Waluta, z.PierwszyRaport, koniec)) return false;
  Pisarz().PoprzedniRaport = z.OstatniRaportPrzed;
  // The rates in force open the part. Their lines are counted, so they enter the item count of the
  // first daily report that follows.
  if (z.OstatniaZmianaStawek != BrakNumeruRekordu &&
      !ZapisanoPojedynczyRekordDoPlikuWyjsciowego(z.OstatniaZmianaStawek, d, z))
    return false;
  for (uint32_t k = z.PierwszyRaport; k <= koniec; ++k) {
    if (!OdczytanoRekordZPamieciFiskalnej(k)) return false;
    if (RekordJestPusty(k) || !RekordJestZweryfikowany(k)) continue;
    // Good RAM resets are left to the next daily report, which prints them itself; without this
    // skip they would appear twice. Damaged ones go on, so that they are counted as damaged.
    if (RodzajWpisu(k) == RekordZerowaniaRAM && RekordMaPoprawnaSumeKontrolna(k)) continue;
    if (!ZapisanoPojedynczyRekordDoPlikuWyjsciowego(k, d, z)) return false;
  }
  const TypDaneDoDrukowaniaRekordu kopia = d;
  if (!ZapisanoRaportLacznyDoPlikuWyjsciowego(kopia, z.PierwszyRaport, koniec, z.JednaWaluta,
                                              koniec == z.OstatniRaport))
    return false;
  if (!zmianaWZakresie) {
    ResetZmiennejTypNrRekordowDlaRaportuOkresowego(z);
    return true;
  }
  // On to the next currency.
  uint32_t waluta = z.OstatniaZmianaWaluty, nastepny = BrakNumeruRekordu;
  // Rate and currency changes passed on the way to the next good daily report are remembered, and
  // the latest wins. With changes at 12 and 14 and a report at 15, the next part starts at 15 with
  // the currency from 14.
  for (uint32_t k = koniec + 1; k <= z.OstatniRaport; ++k) {
    if (!OdczytanoRekordZPamieciFiskalnej(k)) return false;
    if (!Dobry(k)) continue;
    const uint8_t r = RodzajWpisu(k);
    if (r == RekordZmianyStawekPodatkowych) z.OstatniaZmianaStawek = k;
    if (r == RekordZmianyWaluty) waluta = k;
    if (r == RekordRaportuDobowego) {
      nastepny = k;
      break;
    }
  }
  // No good daily report follows the change, so there is nothing left to print and the range is
  // finished.
  if (nastepny == BrakNumeruRekordu) {
    ResetZmiennejTypNrRekordowDlaRaportuOkresowego(z);
    return true;
  }
  z.OstatniaZmianaWaluty = waluta;
  // RAM resets lying between the two parts are thereby picked up by the first daily report of the
  // next one.
  z.OstatniRaportPrzed = koniec;
  z.PierwszyRaport = nastepny;
  z.ZmianaWaluty = BrakNumeruRekordu;
  // Only the nearest change is needed; any later one is found when the part after it is prepared.
  for (uint32_t k = nastepny + 1; k <= z.OstatniRaport; ++k) {
    if (!OdczytanoRekordZPamieciFiskalnej(k)) return false;
    if (Dobry(k) && RodzajWpisu(k) == RekordZmianyWaluty) {
      z.ZmianaWaluty = k;
      break;
    }
  }
  return true;
}

bool ZapisanoStopkeRaportuDoPlikuWyjsciowego() {
  if (!TylkoTervoESC()) return false;
  if (!UstalonoNumerUrzadzeniaWSystemie() || !UstalonoNumerUnikatowy()) return false;
  std::string godzina;
  if (!OdczytanoZUrzadzeniaGodzineString(godzina)) return false;
  std::string numer(D().NumerUrzadzeniaWSystemie.Tekst.Widok());
  // The number is padded to two digits before "00" is added, so "7" prints as "#0700".
  if (numer.size() < 2) numer.insert(0, 2 - numer.size(), '0');
  std::string unikatowy(D().NumerUnikatowy.Tekst.Widok());
  while (!unikatowy.empty() && unikatowy.back() == ' ') unikatowy.pop_back();
  TypDaneDoDrukowaniaRekordu d;
  Linie l(d);
  return l.Rozstrzelona("#" + numer + "00", godzina) && l.Srodek(unikatowy) &&
         l.Kreska() && l.Srodek(T("Ilość pozycji w raportach dobowych")) && l.Srodek(T("wyliczono na bieżąco")) &&
         l.Kreska();
}
