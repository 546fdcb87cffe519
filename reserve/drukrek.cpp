// The printing data of fiscal-memory records.
#include "reserve/drukrek.h"

#include <cstdio>

#include "frame/bledy.h"
#include "frame/konwers.h"
#include "frame/xorpro.h"
#include "link/identyf.h"
#include "link/pamfisk.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "link/typkasy.h"
#include "reserve/rekordy.h"

namespace {

constexpr uint8_t KodZegara = 0x35;
constexpr int DlugoscDatyXCR = 12;

TypSzczegoloweDaneOTypieUrzadzenia& D() { return SzczegoloweDaneOTypieUrzadzenia; }

// A five-byte amount, lowest byte first, from data byte `od`.
int64_t Kwota5(const uint8_t* dane, int od, bool odwrocona) {
  int64_t v = 0;
  for (int i = 4; i >= 0; --i) {
    const uint8_t b = dane[od + i];
    // With odwrocona each stored byte is the complement of the real one: 9B FE FF FF FF becomes 64
    // 01 00 00 00, which is 356. The cast drops the high bits that ~ sets after promotion to int.
    v = v << 8 | (odwrocona ? static_cast<uint8_t>(~b) : b);
  }
  return v;
}

// Lowest byte first, as in Kwota5 but never complemented; the result holds at most four bytes. 2C
// 01 gives 300.
uint32_t Liczba(const uint8_t* dane, int od, int ile) {
  uint32_t v = 0;
  for (int i = ile - 1; i >= 0; --i) v = v << 8 | dane[od + i];
  return v;
}

// Pads with zeros to at least `ile` digits: 42 with 4 gives "0042", and a longer number stays
// whole.
std::string Cyfry(int64_t v, int ile) {
  char b[32];
  std::snprintf(b, sizeof b, "%0*lld", ile, static_cast<long long>(v));
  return b;
}

// Takes hundredths and groups the thousands: 1234567 gives "12.345,67".
std::string Kwota(int64_t v) {
  std::string t;
  NapisZMiejscamiPoPrzecinkuZLiczbyTypNajdluzszyInt(v, 2, t, true);
  return t;
}

std::string Ilosc(int64_t v) {
  std::string t;
  NapisZMiejscamiPoPrzecinkuZLiczbyTypNajdluzszyInt(v, 0, t, false);
  return t;
}

// A device text: control bytes and DEL become spaces.
void ZnakUrzadzenia(std::string& cel, uint8_t c) { cel += (c < 32 || c == 127) ? ' ' : static_cast<char>(c); }

// Bytes od..do, up to the first zero byte.
std::string TekstDoZera(const uint8_t* dane, int od, int do_) {
  // The byte at do_ is included, so a text that fills its whole place needs no closing zero.
  std::string t;
  for (int i = od; i <= do_ && dane[i] != 0; ++i) ZnakUrzadzenia(t, dane[i]);
  return t;
}

// The start or end of sales: five BCD bytes (all zero: none).
std::string MomentSprzedazy(const uint8_t* dane, int od) {
  uint8_t w[10] = {};
  bool zero = true;
  for (int i = 0; i < 5; ++i) {
    const uint8_t b = dane[od + i];
    zero = zero && b == 0;
    // Each byte holds two digits, the high half first, so five bytes fill the ten digits that the
    // formatter expects.
    w[2 * i] = static_cast<uint8_t>(b >> 4);
    w[2 * i + 1] = static_cast<uint8_t>(b & 0x0F);
  }
  // An empty text tells "no sales" apart from a moment made of zeros.
  if (zero) return {};
  std::string d, g;
  Zamiana10BajtowNaDateIGodzineString(w, d, g);
  return d + " g." + g;
}

// Each of the four bytes is one digit: 1, 4, 0, 5 give 14 and 5, and the text "14:05". The
// remainders only hold the text to two digits a part; the returned numbers are not reduced.
std::string CzasCyfr(const uint8_t* dane, int od, uint8_t& godziny, uint8_t& minuty) {
  godziny = static_cast<uint8_t>(dane[od] * 10 + dane[od + 1]);
  minuty = static_cast<uint8_t>(dane[od + 2] * 10 + dane[od + 3]);
  char b[16];
  std::snprintf(b, sizeof b, "%02u:%02u", godziny % 100u, minuty % 100u);
  return b;
}

// The start and end of sales are kept in a report itself on these types.
bool MomentySprzedazyWRaporcie() {
  // Both facts must be established before their values are read below; if either fails, the report
  // is taken to hold no moments.
  if (!UstalonoOdpowiedzNaFF() || !UstalonoNumerWersjiProgramu()) return false;
  const int32_t t = D().KodTypu.Wartosc, v = D().NumerWersji.Wartosc;
  return ((t == 132 || t == 133) && v > 2) || (t == 107 && v > 102);
}

// The texts that a daily report and the running totals both carry.
template <class T>
void TekstyWspolne(T& s) {
  // The texts are derived from the numbers and do not follow them, so this has to run again after
  // the numbers change.
  for (int k = 0; k < LiczbaStawekPodatkowych; ++k) {
    s.NettoTekst[k] = Kwota(s.Netto[k]);
    s.PodatekTekst[k] = Kwota(s.Podatek[k]);
  }
  s.ZwolnioneTekst = Kwota(s.Zwolnione);
  s.PodatekRazemTekst = Kwota(s.PodatekRazem);
  s.NaleznoscTekst = Kwota(s.Naleznosc);
  s.ParagonyTekst = Ilosc(s.Paragony);
  s.ZmianyBazyTekst = Ilosc(s.ZmianyBazy);
  s.AnulowaneTekst = Ilosc(s.Anulowane);
  s.WartoscAnulowanychTekst = Kwota(s.WartoscAnulowanych);
  s.WycenyTekst = Cyfry(s.Wyceny, 4);
  s.OplataTekst = Kwota(s.Oplata);
}

// Adds the three counters that only the totals have. It is called after each daily report and each
// RAM reset, the two records that change the sums.
void TekstySum(TypDaneDoDrukowaniaRekordu::Sumy& s) {
  TekstyWspolne(s);
  s.ZerowaniaRAMTekst = Ilosc(s.ZerowaniaRAM);
  s.UszkodzoneTekst = Ilosc(s.Uszkodzone);
  s.RaportyZeZmianamiTekst = Ilosc(s.RaportyZeZmianami);
}

// Leaves the rates in d, where DekodowanieRaportu takes them for the reports that follow. Records
// must therefore be decoded in order into the same d, or a report is taxed with the wrong rates.
void DekodowanieStawek(const RekordZPamieciFiskalnej& w, TypDaneDoDrukowaniaRekordu& d) {
  ResetZmiennejTypDaneDoDrukowaniaRekordu(d, GrupaStawek);
  auto& s = d.Suma;
  for (int k = 0; k < LiczbaStawekPodatkowych; ++k) {
    // Two bytes per rate from byte 6, the high byte first, unlike the amounts and counters.
    const uint8_t wysoki = w.Dane[6 + 2 * k], niski = w.Dane[7 + 2 * k];
    if (wysoki == 0x40) {
      d.FlagiStawki[k] = StawkaZwolniona;
      d.StawkaTekst[k] = "ZW.PTU";
    } else if (wysoki == 0x80) {
      // The letter keeps the cleared state from the reset above, without a flag, so reports skip
      // its amount.
      continue;
    } else {
      // In hundredths of a percent: 08 98 gives 2200, shown as "22,00%".
      const int32_t r = wysoki << 8 | niski;
      d.Stawka[k] = r;
      // A zero rate is still active: its sales count, with no tax.
      d.FlagiStawki[k] = static_cast<uint8_t>(StawkaAktywna | (r != 0 ? StawkaNiezerowa : 0));
      std::string t;
      NapisZMiejscamiPoPrzecinkuZLiczbyTypNajdluzszyInt(r, 2, t, false);
      t += "%";
      // Right-aligns to six characters: 700 gives "7,00%" with one space before it.
      if (t.size() < 6) t.insert(0, 6 - t.size(), ' ');
      d.StawkaTekst[k] = t;
      // Compared before the last rate is overwritten, and only once the letter has had a rate, so
      // the first one is not a change. The mark then stays through later records.
      if ((s.Flagi[k] & StawkaWidziana) && s.OstatniaStawka[k] != r) s.Flagi[k] |= StawkaZmieniona;
      s.OstatniaStawka[k] = r;
      s.Flagi[k] |= StawkaWidziana;
    }
    // The totals gather every state a letter has had, while d.FlagiStawki holds only the present
    // one.
    s.Flagi[k] |= d.FlagiStawki[k];
  }
}

// Splits each letter's gross amount into net and tax by the rates left in d, then adds the report
// to the running totals. Decoding the same report twice into one d would count it twice.
bool DekodowanieRaportu(const RekordZPamieciFiskalnej& w, TypDaneDoDrukowaniaRekordu& d) {
  // NumerUnikatowyDlugi below reads the unique number, so it has to be established first.
  if (!UstalonoNumerUnikatowy()) return false;
  ResetZmiennejTypDaneDoDrukowaniaRekordu(d, GrupaRaportuDobowego);
  auto& r = d.Raport;
  auto& s = d.Suma;
  const uint8_t* b = w.Dane;
  if (NumerUnikatowyDlugi()) {
    // The linked record is preferred; without a link, or when that record is not kept, the
    // report's own bytes serve on the types that have them. Otherwise both moments stay empty.
    const RekordZPamieciFiskalnej* gt = w.RekordGrandTotal != static_cast<int32_t>(BrakNumeruRekordu)
                                            ? WpisRekorduZPamieciFiskalnej(static_cast<uint32_t>(w.RekordGrandTotal))
                                            : nullptr;
    if (gt != nullptr) {
      r.Poczatek = MomentSprzedazy(gt->Dane, 50);
      r.Koniec = MomentSprzedazy(gt->Dane, 55);
    } else if (MomentySprzedazyWRaporcie()) {
      r.Poczatek = MomentSprzedazy(b, 52);
      r.Koniec = MomentSprzedazy(b, 57);
    }
  }
  for (int k = 0; k < LiczbaStawekPodatkowych; ++k) {
    const uint8_t f = d.FlagiStawki[k];
    // A letter neither active nor exempt adds nothing, whatever its five bytes hold.
    if (!(f & (StawkaZwolniona | StawkaAktywna))) continue;
    const int64_t v = Kwota5(b, 6 + 5 * k, true);
    int64_t t = 0;
    if (f & StawkaAktywna) {
      const int64_t stawka = d.Stawka[k];
      // The tax is contained in the gross amount and rates are in hundredths of a percent, so the
      // divisor is 10000 plus the rate: 12300 at 2300 holds 2300 of tax.
      t = v * stawka / (10000 + stawka);
      // Rounds half up by the first decimal digit of the quotient: 100 at 2300 gives 18, the next
      // digit is 6, so the tax is 19. Even a full five-byte amount times a two-byte rate times 10
      // fits in 64 bits.
      if (v * stawka * 10 / (10000 + stawka) % 10 > 4) ++t;
    }
    r.Podatek[k] = t;
    // Net is the remainder, so net and tax add up to the gross amount exactly after rounding.
    r.Netto[k] = v - t;
    r.PodatekRazem += t;
    if (f & StawkaZwolniona) r.Zwolnione += v - t;
    r.Naleznosc += v;
  }
  const bool pvf = UrzadzeniePralVoskFruva();
  r.Paragony = Liczba(b, 41, 2);
  // The counter is one byte shorter on these devices, so the fields after it start one byte
  // earlier: 45 and 47 instead of 46 and 48.
  r.ZmianyBazy = pvf ? Liczba(b, 43, 2) : Liczba(b, 43, 3);
  r.Anulowane = pvf ? Liczba(b, 45, 2) : Liczba(b, 46, 2);
  r.WartoscAnulowanych = Kwota5(b, pvf ? 47 : 48, false);
  if (DrukarkaFruvaFPolska()) {
    r.Wyceny = Liczba(b, 53, 2);
    r.Oplata = Kwota5(b, 55, false);
  }
  TekstyWspolne(r);
  // Goods deleted by a RAM reset are added later, when a reset record after this report is
  // decoded.
  r.SkasowaneTowaryTekst = Cyfry(0, 5);
  for (int k = 0; k < LiczbaStawekPodatkowych; ++k) {
    // An exempt letter's net goes only into s.Zwolnione, though the report itself shows it in
    // r.Netto as well.
    if (!(d.FlagiStawki[k] & StawkaZwolniona)) s.Netto[k] += r.Netto[k];
    s.Podatek[k] += r.Podatek[k];
  }
  s.Zwolnione += r.Zwolnione;
  s.PodatekRazem += r.PodatekRazem;
  s.Naleznosc += r.Naleznosc;
  s.Paragony += r.Paragony;
  s.Anulowane += r.Anulowane;
  s.WartoscAnulowanych += r.WartoscAnulowanych;
  s.ZmianyBazy += r.ZmianyBazy;
  s.Wyceny += r.Wyceny;
  s.Oplata += r.Oplata;
  // A report counts once as a report with goods-database changes, by its
  // own counter or by a goods-deleting RAM reset printed with it.
  if (r.ZmianyBazy != 0) {
    ++s.RaportyZeZmianami;
    // Keeps a RAM reset decoded after this report from counting it a second time.
    r.PoliczonyZeZmianami = 1;
  }
  TekstySum(s);
  return true;
}

}  // namespace

// Groups the devices with the shorter counters in a daily report and an earlier place for the
// currency; their records are also decoded despite a wrong check sum.
bool UrzadzeniePralVoskFruva() { return KasaPralPolska() || KasaVoskPolska() || DrukarkaFruvaPolska(); }

bool NumerUnikatowyDlugi() {
  // Padding does not count: 13 characters followed by spaces are still a short number.
  std::string_view u = D().NumerUnikatowy.Tekst.Widok();
  while (!u.empty() && u.back() == ' ') u.remove_suffix(1);
  return u.size() > 13;
}

// Clears only the groups named in `bity`, so one variable can carry rates, the last report and the
// totals from record to record. Clearing more than a record replaces would lose what later records
// need.
void ResetZmiennejTypDaneDoDrukowaniaRekordu(TypDaneDoDrukowaniaRekordu& d, uint16_t bity) {
  const TypDaneDoDrukowaniaRekordu z;
  if (bity & GrupaRekordu) {
    d.NrRekordu = 0;
    d.Rodzaj = 0;
    d.Rok = d.Miesiac = d.Dzien = 0;
    d.NrRaportu = 0;
    d.DataTekst.clear();
    d.NrRaportuTekst.clear();
  }
  if (bity & GrupaCzasu) {
    d.Godziny = d.Minuty = 0;
    d.GodzinaTekst.clear();
  }
  if (bity & GrupaWaluty) d.Waluta.clear();
  if (bity & GrupaZnacznikowRAM) d.ZnacznikA = d.ZnacznikB = 0;
  if (bity & GrupaStawek)
    for (int k = 0; k < LiczbaStawekPodatkowych; ++k) {
      d.Stawka[k] = 0;
      d.FlagiStawki[k] = 0;
      d.StawkaTekst[k].clear();
    }
  if (bity & GrupaRaportuDobowego) d.Raport = z.Raport;
  if (bity & GrupaLiczbyLinii) {
    d.LiczbaLinii = 0;
    d.LiczbaLiniiTekst.clear();
  }
  if (bity & GrupaSum) d.Suma = z.Suma;
  if (bity & GrupaPodpisu) d.Podpis.clear();
  if (bity & GrupaEtykiety) d.Etykieta.clear();
}

void NapisZMiejscamiPoPrzecinkuZLiczbyTypNajdluzszyInt(int64_t wartosc, uint8_t miejsca, std::string& cel,
                                                       bool grupowanie) {
  const bool ujemna = wartosc < 0;
  // Negated as unsigned, because the lowest int64_t has no positive counterpart.
  const uint64_t v = ujemna ? 0 - static_cast<uint64_t>(wartosc) : static_cast<uint64_t>(wartosc);
  std::string cyfry = std::to_string(v);
  // Ensures one digit before the comma: 5 with two places becomes "005", then "0,05".
  if (cyfry.size() < static_cast<std::size_t>(miejsca) + 1) cyfry.insert(0, miejsca + 1 - cyfry.size(), '0');
  const std::string calkowite = cyfry.substr(0, cyfry.size() - miejsca);
  std::string t;
  for (std::size_t i = 0; i < calkowite.size(); ++i) {
    // A dot goes in where the digits still to come are a multiple of three; i > 0 prevents one at
    // the front.
    if (grupowanie && i > 0 && (calkowite.size() - i) % 3 == 0) t += '.';
    t += calkowite[i];
  }
  if (miejsca) t += "," + cyfry.substr(cyfry.size() - miejsca);
  // The sign is added last, so it takes no part in the grouping.
  cel = ujemna ? "-" + t : t;
}

// Expects ten separate decimal digits, year first: 2,4,1,2,3,1,2,3,5,9 give "24r12.31" and
// "23:59". They are not checked here, and a value above 9 would print as two characters.
void Zamiana10BajtowNaDateIGodzineString(const uint8_t w[10], std::string& data, std::string& godzina) {
  char b[64];
  std::snprintf(b, sizeof b, "%u%ur%u%u.%u%u", w[0], w[1], w[2], w[3], w[4], w[5]);
  data = b;
  std::snprintf(b, sizeof b, "%u%u:%u%u", w[6], w[7], w[8], w[9]);
  godzina = b;
}

// Gets the same ten digits either from a TervoSTX answer or from a control sequence; both texts
// are assigned only after every digit has passed.
bool OdczytanoZUrzadzeniaDateIGodzineString(std::string& data, std::string& godzina) {
  if (NumerBledu != 0) return false;
  uint8_t w[10] = {};
  if (ProtokolemTervoSTX()) {
    static TFraMe zadanie, odpowiedz;
    if (!WykonanoZadanieTervoSTX(zadanie, odpowiedz, "XCR", {})) return false;
    // Set in advance, so each early return below reports a malformed answer; it is cleared once
    // all characters have passed.
    UstawienieBledu(23);
    const TFraMeString& ds = odpowiedz.data_section;
    TFraMeString a;
    if (LiczbaCzesciZLitera(ds, ZnakGS, 'A') != 1 || !GetFieldFromSectionByDSC(ds, 'A', 1, 1, &a) ||
        a.length != DlugoscDatyXCR)
      return false;
    for (int i = 0; i < 10; ++i) {
      const char c = a.text[i];
      if (c < '0' || c > '9') return false;
      w[i] = static_cast<uint8_t>(c - '0');
    }
    // The last two characters must be digits too, although the texts do not show them.
    for (int i = 10; i < DlugoscDatyXCR; ++i)
      if (a.text[i] < '0' || a.text[i] > '9') return false;
    UstawienieBledu(0);
  } else {
    PoslanieSekwencjiSterujacej(KodZegara, 11, 0, 0);
    if (NumerBledu != 0) return false;
    // The digits stand in received bytes 1 to 10, one to a byte.
    for (int i = 0; i < 10; ++i) {
      w[i] = BajtyOdebrane[1 + i];
      if (w[i] > 9) {
        UstawienieBledu(23);
        return false;
      }
    }
  }
  Zamiana10BajtowNaDateIGodzineString(w, data, godzina);
  return true;
}

// The whole exchange runs and the time is dropped. A caller that needs both should ask once for
// both, since two readings can fall on either side of midnight.
bool OdczytanoZUrzadzeniaDateString(std::string& data) {
  std::string g;
  return OdczytanoZUrzadzeniaDateIGodzineString(data, g);
}

bool OdczytanoZUrzadzeniaGodzineString(std::string& godzina) {
  std::string d;
  return OdczytanoZUrzadzeniaDateIGodzineString(d, godzina);
}

bool WyciagnietoDateIGodzinePrzejsciaWTrybTylkoOdczytString(std::string& data, std::string& godzina) {
  if (NumerBledu != 0) return false;
  // These fill the header area and the type code that are read below, so they must come first.
  if (!OdczytanoInformacjeOPamieciFiskalnej() || !UstalonoOdpowiedzNaFF()) return false;
  const auto& o = D().ObszarNaglowka;
  const int32_t t = D().KodTypu.Wartosc;
  // The place of the status byte depends on the device.
  const uint32_t ps = (KasaVoskPolska() || t == 105 || t == 106) ? UkladInformacji.StatusPierwszy : UkladInformacji.Status;
  // Both the ten digits and the status byte must lie within the bytes really read from the header.
  if (o.LiczbaBajtow < UkladInformacji.MomentTylkoOdczyt + 10 || ps >= o.LiczbaBajtow) {
    UstawienieBledu(23);
    return false;
  }
  // While this bit is set there is no moment to return, so the digits are not used.
  if (o.Bufor[ps] & BitTrybuZapisOdczyt) {
    UstawienieBledu(73);
    return false;
  }
  uint8_t w[10];
  for (int i = 0; i < 10; ++i) w[i] = o.Bufor[UkladInformacji.MomentTylkoOdczyt + i];
  Zamiana10BajtowNaDateIGodzineString(w, data, godzina);
  return true;
}

bool WyciagnietoNazweWalutyZRekordu(uint32_t numer, std::string& waluta) {
  if (NumerBledu != 0) return false;
  // This number asks for the currency in the header; any other names a record to decode.
  if (numer == BrakNumeruRekordu) {
    if (!OdczytanoInformacjeOPamieciFiskalnej()) return false;
    const auto& o = D().ObszarNaglowka;
    waluta.clear();
    for (uint32_t i = 0; i < 3; ++i) {
      const uint32_t p = UkladInformacji.Waluta + i;
      // A position beyond the header counts as zero and so leads to the default below.
      const uint8_t c = p < o.LiczbaBajtow ? o.Bufor[p] : 0;
      // One unusable byte among the three drops the characters already taken and gives "PLN".
      if (c < 32 || c == 0xFF) {
        waluta = "PLN";
        return true;
      }
      ZnakUrzadzenia(waluta, c);
    }
    return true;
  }
  // Starts empty, so a record of another kind, or one that is skipped, gives an empty currency and
  // still true.
  TypDaneDoDrukowaniaRekordu d;
  if (!WyciagnietoDaneDoDrukowaniaRekordu(numer, d)) return false;
  waluta = d.Waluta;
  return true;
}

// Decodes one record into d on top of what earlier records left there: rates serve later reports,
// RAM resets add to the last report, and the sums grow. Pass the records in order with one d for a
// whole printout. True means no error occurred, not that something was decoded.
bool WyciagnietoDaneDoDrukowaniaRekordu(uint32_t numer, TypDaneDoDrukowaniaRekordu& d) {
  if (NumerBledu != 0) return false;
  if (!OdczytanoRekordZPamieciFiskalnej(numer)) return false;
  const RekordZPamieciFiskalnej* pw = WpisRekorduZPamieciFiskalnej(numer);
  // Records above the check sum are not kept: nothing to decode.
  if (pw == nullptr) return true;
  const RekordZPamieciFiskalnej& w = *pw;
  const bool pvf = UrzadzeniePralVoskFruva();
  // Skipped before the first reset, so d still describes the previous record.
  if (RekordJestPusty(numer) || !RekordJestZweryfikowany(numer)) return true;
  if (!RekordMaPoprawnaSumeKontrolna(numer) && !pvf) return true;
  ResetZmiennejTypDaneDoDrukowaniaRekordu(d, GrupaRekordu);
  const uint8_t* b = w.Dane;
  d.NrRekordu = static_cast<int32_t>(numer);
  // The low six bits give the kind; the upper two must not reach the comparisons below.
  d.Rodzaj = static_cast<uint8_t>(w.Rodzaj & 0x3F);
  // Overrides the stored kind, so that a damaged daily report is still decoded as one.
  if (UszkodzonyRekordRaportuDobowegoVoskPralFruva(numer)) d.Rodzaj = RekordRaportuDobowego;
  d.Rok = BCD2BIN(b[1]);
  d.Miesiac = BCD2BIN(b[2]);
  d.Dzien = BCD2BIN(b[3]);
  // A RAM reset counts in one byte.
  d.NrRaportu = d.Rodzaj == RekordZerowaniaRAM ? b[4] : static_cast<uint16_t>(b[4] | b[5] << 8);
  char t[32];
  std::snprintf(t, sizeof t, "%02ur%02u.%02u", d.Rok % 100u, d.Miesiac % 100u, d.Dzien % 100u);
  d.DataTekst = t;
  d.NrRaportuTekst = Cyfry(d.NrRaportu, 4);
  switch (d.Rodzaj) {
    case RekordZmianyWaluty:
    case RekordZerowaniaRAM:
      // Only these two kinds carry a time; after any other record, d keeps the earlier one.
      ResetZmiennejTypDaneDoDrukowaniaRekordu(d, GrupaCzasu);
      d.GodzinaTekst = CzasCyfr(b, 6, d.Godziny, d.Minuty);
      break;
    default: break;
  }
  switch (d.Rodzaj) {
    case RekordZmianyWaluty: {
      ResetZmiennejTypDaneDoDrukowaniaRekordu(d, GrupaWaluty);
      const int od = pvf ? 12 : 56;
      for (int i = od; i < od + 3; ++i) ZnakUrzadzenia(d.Waluta, b[i]);
      break;
    }
    case RekordZerowaniaRAM: {
      ResetZmiennejTypDaneDoDrukowaniaRekordu(d, GrupaZnacznikowRAM);
      // The sense is inverted: a cleared bit sets the mark, here and in the next line.
      d.ZnacznikA = (w.Status & 0x40) == 0;
      d.ZnacznikB = DrukarkaFruvaPolska() && (b[10] & 0x01) == 0;
      if (d.ZnacznikB) {
        // d.Raport is still the last report decoded, so several resets after it add up in its
        // count.
        d.Raport.SkasowaneTowary += Liczba(b, 13, 3);
        d.Raport.SkasowaneTowaryTekst = Cyfry(d.Raport.SkasowaneTowary, 5);
        // A report already counted for its own database changes is not counted again.
        if (!d.Raport.PoliczonyZeZmianami) {
          d.Raport.PoliczonyZeZmianami = 1;
          ++d.Suma.RaportyZeZmianami;
        }
      }
      ++d.Suma.ZerowaniaRAM;
      TekstySum(d.Suma);
      break;
    }
    case RekordZmianyStawekPodatkowych: DekodowanieStawek(w, d); break;
    case RekordRaportuDobowego:
      if (!DekodowanieRaportu(w, d)) return false;
      break;
    case RekordGrandTotal: {
      if (!UstalonoNumerUnikatowy()) return false;
      // The length of the unique number decides where the amounts start.
      const int od = NumerUnikatowyDlugi() ? 8 : 10;
      for (int k = 0; k < LiczbaStawekPodatkowych; ++k) {
        // These values replace those of the last report in d.Raport but are not added to the sums;
        // the total follows the last letter's amount.
        d.Raport.Podatek[k] = Kwota5(b, od + 5 * k, true);
        d.Raport.PodatekTekst[k] = Kwota(d.Raport.Podatek[k]);
      }
      d.Raport.Naleznosc = Kwota5(b, od + 5 * LiczbaStawekPodatkowych, true);
      d.Raport.NaleznoscTekst = Kwota(d.Raport.Naleznosc);
      break;
    }
    default: break;
  }
  if (d.Rodzaj == RekordKEY || d.Rodzaj == RekordCARRIER) {
    ResetZmiennejTypDaneDoDrukowaniaRekordu(d, GrupaPodpisu);
    // Twenty bytes become forty hexadecimal digits.
    for (int i = 10; i <= 29; ++i) {
      std::snprintf(t, sizeof t, "%02X", b[i]);
      d.Podpis += t;
    }
  }
  if (d.Rodzaj == RekordACK || d.Rodzaj == RekordCARRIER) {
    ResetZmiennejTypDaneDoDrukowaniaRekordu(d, GrupaEtykiety);
    // A CARRIER record has the signature first, so its label starts at byte 30 instead of 10; both
    // places are 30 bytes long.
    d.Etykieta = d.Rodzaj == RekordACK ? TekstDoZera(b, 10, 39) : TekstDoZera(b, 30, 59);
  }
  return true;
}
