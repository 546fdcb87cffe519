// The goods writer.
#include "services/zapistow.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "link/typkasy.h"
#include "services/artykul.h"

namespace {

// ---------------------------------------------------------------- TervoSTX

// Extended errors after which the device is asked again.
constexpr int32_t BledyChwilowe[] = {6001, 6008, 6014};
// Counts all attempts, the first included, so a goods that stays busy costs at most nine pauses of
// 100 ms besides the transmissions.
constexpr int LiczbaProbZapisu = 10;
constexpr int32_t PrzerwaMiedzyProbamiMs = 100;

// Looks only at the extended error; the caller tests NumerBledu first, since an extended number
// means nothing without an error.
bool BladChwilowy() {
  for (int32_t b : BledyChwilowe)
    if (NumerBleduRozszerzonego == b) return true;
  return false;
}

// Builds the line once, sends it until it succeeds, fails for good or runs out of attempts, then
// turns the outcome into a conflicting PLU for the record and both reports. The order of the calls
// below is the field order of the line.
void ZapisanieTowaruTervoSTX(TypRekordTowaru& r) {
  // The 17 fields of the article write, A to P and a.
  Napis bufor;
  // The separator goes before a value, so only the first field passes false. The format must match
  // the type of v, which is why the byte fields are widened with unsigned{}.
  auto liczba = [&bufor](const char* format, auto v, bool separator = true) {
    char b[24];
    std::snprintf(b, sizeof b, format, v);
    if (separator) bufor.Dolacz(ZnakOddzielajacyDane);
    bufor.Dolacz(b);
  };
  auto tekst = [&bufor](const Napis& t) {
    bufor.Dolacz(ZnakOddzielajacyDane);
    bufor.Dolacz(t.Widok());
  };
  liczba("%" PRIu32, r.Numer, false);
  tekst(r.Nazwa);
  liczba("%u", unsigned{r.NrStawkiPTU});
  liczba("%u", unsigned{r.Grupa});
  liczba("%u", unsigned{r.MiejscaDziesietne});
  liczba("%u", unsigned{r.Jednostka});
  liczba("%u", unsigned{r.FlagaG});
  tekst(r.TekstKoduKreskowego);
  liczba("%" PRIu32, r.Cena);
  liczba("%u", unsigned{r.FlagaJ});
  liczba("%u", unsigned{r.FlagaK});
  liczba("%u", unsigned{r.FlagaL});
  liczba("%u", unsigned{r.FlagaM});
  liczba("%u", unsigned{r.NumerN});
  tekst(r.TekstO);
  // 0 is a valid PLU and the field is unsigned, so a missing link needs its own flag and goes out
  // as the text "-1".
  if (r.BrakPowiazanegoPLU) {
    bufor.Dolacz(ZnakOddzielajacyDane);
    bufor.Dolacz("-1");
  } else {
    liczba("%" PRIu32, r.PowiazanyPLU);
  }
  tekst(r.TekstDaty);
  for (int proba = 1; proba <= LiczbaProbZapisu; ++proba) {
    // Each attempt gets its own copy, so bufor stays as built for the next one.
    Napis linia(bufor);
    ArticleDataWrite(linia);
    // The last attempt leaves the loop before the clearing below, so its error is still set for
    // the caller.
    if (NumerBledu == 0 || !BladChwilowy() || proba == LiczbaProbZapisu) break;
    WyczyszczenieBleduIRozszerzenia();
    Moje_delay(PrzerwaMiedzyProbamiMs);
  }
  if (NumerBledu == 236 && NumerBleduRozszerzonego == 2 && DodatkowyNapisDlaBleduRozszerzonego == "B" &&
      CzesciowyZapisDanychOTowarze == 1)
    UstawienieBledu(202);
  // Evaluated after the change to 202 above, so that case also takes the conflicting PLU. With any
  // other result the number is reset to 0, which drops a value left from an earlier use of the
  // record.
  const bool zKonfliktem = NumerBledu == 222 || NumerBledu == 243 || NumerBledu == 202;
  r.NrPLUWKonflikcie = zKonfliktem ? static_cast<uint32_t>(NrPLUWKonflikcieDlaProtokoluTervoSTX) : 0;
  KopiowanieStrukturyTypDaneTowaruDoRaportu(r.RaportTowaru, r.Numer, r.NrPLUWKonflikcie);
  KopiowanieStrukturyTypDaneTowaruDoRaportu(DaneKompletneDoRaportu.Towar, r.Numer, r.NrPLUWKonflikcie);
}

// ---------------------------------------------------------------- TervoESC

// Where the engine leaves the status of an answer that begins with one.
constexpr std::size_t IndeksStatusuOdpowiedzi = 255;

// The write sequences.
enum class Zapis : uint8_t { A6h, W04h, W09h, W07h, A9h, S9Eh, S64h, BEh, S02h };
struct SekwencjaZapisu {
  Zapis Rodzaj;
  uint8_t Kod;
  uint8_t Potwierdzenie;
};
// Rows are found by Rodzaj, so their order is free, but each value of Zapis needs one: a missing
// row would make WybranaSekwencjaZapisu fall back to the first, A6h.
constexpr SekwencjaZapisu TablicaSekwencjiZapisu[] = {
    {Zapis::A6h, 0xA6, 1}, {Zapis::W04h, 0x04, 0}, {Zapis::W09h, 0x09, 0}, {Zapis::W07h, 0x07, 0},
    {Zapis::A9h, 0xA9, 1}, {Zapis::S9Eh, 0x9E, 1}, {Zapis::S64h, 0x64, 0}, {Zapis::BEh, 0xBE, 0},
    {Zapis::S02h, 0x02, 0},
};

// The choice of the write sequence, first match.
struct WyborZapisu {
  Zapis Rodzaj;
  bool (*Pasuje)(const TypRekordTowaru& r);
};
bool NieSprawdzarkaLubPolskaI() { return !SprawdzarkaCen() || SprawdzarkaCenPolskaIGeneracji(); }
// Order matters, because later rows rely on earlier ones having taken their devices. A partial
// write wins on any device, and the third Hungarian row takes whatever the two before it left. For
// example, a Hungarian register with TCU and a new enough program gets W09h for layout 7 but W07h
// for layout 6.
constexpr WyborZapisu TablicaWyboruZapisu[] = {
    {Zapis::A6h, [](const TypRekordTowaru&) { return CzesciowyZapisDanychOTowarze == 1; }},
    {Zapis::W04h,
     [](const TypRekordTowaru&) {
       // The short layout takes W04h even on a newer program; an older program takes it for every
       // layout. Its data end with the price, without decimal places or FlagaJ.
       return KasaWegierska() &&
              (FormatPlikuZTowarami == UkladTowaruWegierskiKrotki || !KasaWegierskaWIBZProgramem03LubNowsza());
     }},
    {Zapis::W09h,
     [](const TypRekordTowaru&) {
       return KasaWegierska() && KasaWegierskaZTCU() && FormatPlikuZTowarami != UkladTowaruWegierski;
     }},
    {Zapis::W07h, [](const TypRekordTowaru&) { return KasaWegierska(); }},
    {Zapis::A9h,
     [](const TypRekordTowaru&) {
       return NieSprawdzarkaLubPolskaI() && !KasaPolskaWIBLubNowsza() && !KasaIIGeneracji();
     }},
    {Zapis::S9Eh,
     [](const TypRekordTowaru&) { return NieSprawdzarkaLubPolskaI() && !KasaPolskaWIBLubNowsza() && KasaIIGeneracji(); }},
    // A price checker keeps a checker record, whatever its type code says
    // of the register rows below.
    {Zapis::S02h, [](const TypRekordTowaru&) { return !NieSprawdzarkaLubPolskaI(); }},
    {Zapis::S64h,
     [](const TypRekordTowaru& r) {
       // Only a name of exactly 34 characters qualifies. Otherwise the BEh row sends the first 18,
       // and ZapisanieTowaruTervoESC may send the other 16 separately.
       return KasaPolskaWIBLubNowsza() && r.Nazwa.size() == DlugoscDlugiejNazwyTowaru && KasaPolskaNazwaTowaru34Znaki();
     }},
    {Zapis::BEh, [](const TypRekordTowaru&) { return KasaPolskaWIBLubNowsza(); }},
    {Zapis::S02h, [](const TypRekordTowaru&) { return true; }},
};

const SekwencjaZapisu& WybranaSekwencjaZapisu(const TypRekordTowaru& r) {
  Zapis z = Zapis::S02h;
  for (const auto& w : TablicaWyboruZapisu)
    if (w.Pasuje(r)) {
      z = w.Rodzaj;
      break;
    }
  for (const auto& s : TablicaSekwencjiZapisu)
    if (s.Rodzaj == z) return s;
  return TablicaSekwencjiZapisu[0];
}

// The values that a sequence packs into parts of bytes, and the field each
// one stands in by the layout of the file.
enum class Wartosc : uint8_t { StawkaPTU, Grupa, Jednostka, KodKreskowy, Cena };
// Field numbers count from 1 within the goods line; 0 means that the layout has no such field. The
// price, for instance, is field 9 in a register line and field 5 in a checker line.
struct PoleWartosci {
  Wartosc W;
  uint8_t Rejestrowy, Wegierski, Sprawdzarki, SprawdzarkiWegierskiej;
};
constexpr PoleWartosci TablicaPolWartosci[] = {
    {Wartosc::StawkaPTU, 3, 3, 0, 0}, {Wartosc::Grupa, 4, 4, 0, 0},  {Wartosc::Jednostka, 6, 0, 3, 0},
    {Wartosc::KodKreskowy, 8, 5, 4, 3}, {Wartosc::Cena, 9, 6, 5, 4},
};

uint8_t NumerPolaWartosci(Wartosc w) {
  for (const auto& p : TablicaPolWartosci) {
    if (p.W != w) continue;
    switch (FormatPlikuZTowarami) {
      case UkladTowaruWegierskiKrotki:
      case UkladTowaruWegierski:
      case UkladTowaruWegierskiZTCU: return p.Wegierski;
      case UkladTowaruSprawdzarki: return p.Sprawdzarki;
      case UkladTowaruSprawdzarkiWegierskiej: return p.SprawdzarkiWegierskiej;
      // Covers the register layouts, including the extended, TervoSTX and Kenyan ones.
      default: return p.Rejestrowy;
    }
  }
  return 0;
}

// A value that does not fit the bits it is packed into would reach the
// device changed: it is refused before anything is sent.
bool Miesci(bool warunek, Wartosc w) {
  if (warunek) return true;
  // Callers join these checks with && or return at once, so the first value that fails is the one
  // whose field is reported.
  UstawienieBledu(11);
  DaneKompletneDoRaportu.Wejscie.NumerPola = NumerPolaWartosci(w);
  return false;
}

// A value the register's own goods read would refuse: the goods could be
// written but never read back, and a walk over the goods would stop at it.
// Price checkers read no tax rate or group.
bool WartosciCzytelne(Zapis z, const TypRekordTowaru& r) {
  if (SprawdzarkaCen()) return true;
  // A6h is exempt because its data carry no tax rate.
  if (z != Zapis::A6h && !Miesci(r.NrStawkiPTU >= 1 && r.NrStawkiPTU <= NajwyzszaStawkaPTUTowaru, Wartosc::StawkaPTU))
    return false;
  if (!Miesci(r.Grupa >= 1 && r.Grupa <= NajwyzszaGrupaTowaru, Wartosc::Grupa)) return false;
  // The Hungarian W sequences send no unit, so the unit is not checked on those registers.
  return KasaWegierska() || Miesci(r.Jednostka >= 1 && r.Jednostka <= NajwyzszaJednostkaTowaru, Wartosc::Jednostka);
}

// Codes below 2^44 = 17592186044416 leave the upper half of the sixth byte free for other values;
// every 13-digit code fits. The price limit below does the same for the fourth byte, so the
// highest price is 268435455.
constexpr uint64_t GranicaKoduZGornaPolowkaWolna = uint64_t{1} << 44;
constexpr uint32_t GranicaCenyZGornaPolowkaWolna = uint32_t{1} << 28;

// The limits mirror the packing in ZbudowaneDaneZapisu, so a change to one needs the same change
// in the other.
bool WartosciMieszcza(Zapis z, const TypRekordTowaru& r) {
  const uint64_t kod = WartoscLiczbySzesciobajtowej(r.KodKreskowy);
  switch (z) {
    case Zapis::W04h:
    case Zapis::W07h:
    case Zapis::W09h:
      // Tax rate and group share one byte, four bits each. W07h and W09h also put the decimal
      // places into bits 4 and 5 of the last code byte, which must therefore be clear; W04h leaves
      // that byte alone.
      return Miesci(r.NrStawkiPTU <= 15, Wartosc::StawkaPTU) && Miesci(r.Grupa <= 15, Wartosc::Grupa) &&
             Miesci(z == Zapis::W04h || (r.KodKreskowy[5] & 0x30) == 0, Wartosc::KodKreskowy);
    case Zapis::S64h:
    case Zapis::BEh:
      // The group gets seven bits because the eighth marks the extension. The unit is stored less
      // one, so 1..16 fills four bits exactly.
      return Miesci(r.Grupa <= 0x7F, Wartosc::Grupa) && Miesci(r.Jednostka >= 1 && r.Jednostka <= 16, Wartosc::Jednostka) &&
             Miesci(kod < GranicaKoduZGornaPolowkaWolna, Wartosc::KodKreskowy) &&
             Miesci(r.Cena < GranicaCenyZGornaPolowkaWolna, Wartosc::Cena);
    case Zapis::S02h:
      return Miesci(r.Jednostka >= 1 && r.Jednostka <= 16, Wartosc::Jednostka) &&
             Miesci(kod < GranicaKoduZGornaPolowkaWolna, Wartosc::KodKreskowy);
    // The remaining sequences give each value whole bytes, so nothing can be cut.
    default: return true;
  }
}

// The lowest byte goes first, so the upper bits of a price lie in the fourth byte, where BEh and
// S64h add the unit.
void Bajty32(uint8_t od, uint32_t v) {
  for (uint8_t k = 0; k < 4; ++k) BajtyDoPoslania[od + k] = BajtZLiczby(static_cast<uint8_t>(k + 1), v);
}
void Bajty48(uint8_t od, const LiczbaSzesciobajtowa& v) {
  for (uint8_t k = 0; k < 6; ++k) BajtyDoPoslania[od + k] = v[k];
}
// Pads with spaces up to ile characters and cuts a longer name there, so the fields after it keep
// their positions.
void Nazwa(uint8_t od, const Napis& nazwa, std::size_t ile) {
  for (std::size_t k = 0; k < ile; ++k)
    BajtyDoPoslania[od + k] = k < nazwa.size() ? static_cast<uint8_t>(nazwa[k]) : static_cast<uint8_t>(' ');
}

// The data bytes of the chosen sequence; returns their count.
uint8_t ZbudowaneDaneZapisu(Zapis z, const TypRekordTowaru& r) {
  // Data start at index 1 and only the low 16 bits of the PLU are sent, which suffices for the
  // TervoESC range 0..65535.
  BajtyDoPoslania[1] = BajtZLiczby(1, r.Numer);
  BajtyDoPoslania[2] = BajtZLiczby(2, r.Numer);
  switch (z) {
    case Zapis::A6h:
      BajtyDoPoslania[3] = r.Grupa;
      BajtyDoPoslania[4] = r.Jednostka;
      Bajty48(5, r.KodKreskowy);
      Bajty32(11, r.Cena);
      return 14;
    case Zapis::W04h:
    case Zapis::W07h:
    case Zapis::W09h: {
      Nazwa(3, r.Nazwa, DlugoscNazwyTowaruWegierskiego);
      // Tax rate 2 with group 3 gives 2 * 16 + 3 = 35, or 0x23.
      BajtyDoPoslania[21] = static_cast<uint8_t>(r.NrStawkiPTU * 16 + r.Grupa);
      Bajty48(22, r.KodKreskowy);
      Bajty32(28, r.Cena);
      if (z == Zapis::W04h) return 31;
      // Must follow Bajty48, which fills bytes 22 to 27 and would overwrite these bits. The places
      // are stored as their distance from 3: three places add nothing, two add 0x10, none adds
      // 0x30.
      BajtyDoPoslania[27] = static_cast<uint8_t>(BajtyDoPoslania[27] | ((3 - r.MiejscaDziesietne) << 4));
      BajtyDoPoslania[32] = r.FlagaJ;
      if (z == Zapis::W07h) return 32;
      BajtyDoPoslania[33] = r.BajtWegierski;
      return 33;
    }
    case Zapis::A9h:
    case Zapis::S9Eh:
      Nazwa(3, r.Nazwa, DlugoscNazwyTowaru);
      BajtyDoPoslania[22] = r.NrStawkiPTU;
      BajtyDoPoslania[23] = r.Grupa;
      BajtyDoPoslania[24] = r.MiejscaDziesietne;
      BajtyDoPoslania[25] = r.Jednostka;
      BajtyDoPoslania[26] = r.FlagaG;
      Bajty48(27, r.KodKreskowy);
      Bajty32(33, r.Cena);
      BajtyDoPoslania[37] = r.FlagaJ;
      return 37;
    case Zapis::S64h:
    case Zapis::BEh: {
      // The 34-character name is 16 longer than the 18-character one, so every later field moves
      // by 16.
      const uint8_t o = z == Zapis::S64h ? 16 : 0;
      Nazwa(3, r.Nazwa, z == Zapis::S64h ? DlugoscDlugiejNazwyTowaru : DlugoscNazwyTowaruWegierskiego);
      const bool rozszerzenie = KasaPolskaBurikuPSDLubNowsza() && FormatPlikuZTowarami != UkladTowaruRejestrowy;
      BajtyDoPoslania[21 + o] = r.NrStawkiPTU;
      BajtyDoPoslania[22 + o] = static_cast<uint8_t>(r.Grupa + (rozszerzenie ? 0x80 : 0));
      Bajty48(static_cast<uint8_t>(23 + o), r.KodKreskowy);
      // The low half keeps the top of the bar code; above it stand the decimal places in bits 4
      // and 5, FlagaG in bit 6 and FlagaJ in bit 7. With J = 1, G = 0 and two places the added
      // bits are 0xA0. The flags must be 0 or 1.
      BajtyDoPoslania[28 + o] = static_cast<uint8_t>((BajtyDoPoslania[28 + o] & 0x0F) | (r.FlagaJ << 7) |
                                                     (r.FlagaG << 6) | (r.MiejscaDziesietne << 4));
      Bajty32(static_cast<uint8_t>(29 + o), r.Cena);
      BajtyDoPoslania[32 + o] = static_cast<uint8_t>((BajtyDoPoslania[32 + o] & 0x0F) | ((r.Jednostka - 1) << 4));
      uint8_t ostatni = static_cast<uint8_t>(33 + o);
      if (rozszerzenie) {
        // The counter takes nine bits: eight here and the ninth in bit 0 of the next byte. With
        // 511, NumerN 1 and flags K, L and M at 0 the two bytes are 0xFF and 0x01. NumerN has two
        // bits, so it must be 1..4.
        BajtyDoPoslania[33 + o] = static_cast<uint8_t>(r.LicznikStarzenia & 0xFF);
        BajtyDoPoslania[34 + o] =
            static_cast<uint8_t>(((r.LicznikStarzenia >> 8) & 1) | ((r.NumerN - 1) << 1) | (r.FlagaK << 3) |
                                 (r.FlagaL << 4) | (r.FlagaM << 5));
        ostatni = static_cast<uint8_t>(35 + o);
      }
      // The checksum covers the bytes before it, so it has to be computed after all the packing.
      // It lands in byte 33 without the extension and in 35 with it, plus 16 for a long name.
      BajtyDoPoslania[ostatni] = SumaXORBajtowDoPoslania(0, 1, ostatni - 1u);
      return ostatni;
    }
    case Zapis::S02h:
      Nazwa(3, r.Nazwa, DlugoscNazwyTowaruSprawdzarki);
      Bajty48(23, r.KodKreskowy);
      // Unit 16 becomes 0xF0 here, and the low half keeps the top of the bar code; the price uses
      // four full bytes and needs no limit.
      BajtyDoPoslania[28] = static_cast<uint8_t>((BajtyDoPoslania[28] & 0x0F) | ((r.Jednostka - 1) << 4));
      Bajty32(29, r.Cena);
      return 32;
  }
  return 0;
}

void ZapisanieTowaruTervoESC(TypRekordTowaru& r) {
  const bool dlugaNazwa = r.Nazwa.size() == DlugoscDlugiejNazwyTowaru;
  if (dlugaNazwa && !UstalonoCzyKasaObslugujeSekwencje6BhN2()) return;
  KopiowanieStrukturyTypDaneTowaruDoRaportu(DaneKompletneDoRaportu.Towar, r.Numer, DaneKompletneDoRaportu.Towar.Numer2);
  KopiowanieStrukturyTypDaneTowaruDoRaportu(r.RaportTowaru, r.Numer, 0);
  const SekwencjaZapisu& s = WybranaSekwencjaZapisu(r);
  // Both checks run before the data are built, so a refused goods sends no write sequence.
  if (!WartosciCzytelne(s.Rodzaj, r) || !WartosciMieszcza(s.Rodzaj, r)) {
    r.BladRekordu = NumerBledu;
    return;
  }
  const uint8_t n = ZbudowaneDaneZapisu(s.Rodzaj, r);
  PoslanieSekwencjiSterujacej(s.Kod, s.Potwierdzenie, n, 1);
  r.BladRekordu = NumerBledu;
  if (NumerBledu == 222) {
    if (TypProtokoluTransmisji == ProtokolTervoESCWRamkachKontrolera) {
      // In controller frames the write is repeated with a three-byte answer to learn the
      // conflicting PLU. The error is cleared and the data are rebuilt first, so the repeat does
      // not depend on what the first exchange left behind.
      NumerBledu = 0;
      ZbudowaneDaneZapisu(s.Rodzaj, r);
      PoslanieSekwencjiSterujacej(s.Kod, s.Potwierdzenie, n, 3);
      // With three answer bytes the answer begins with the status, which
      // the engine judges only for 122 (error 222).
      const uint8_t status = BajtyOdebrane[IndeksStatusuOdpowiedzi];
      if (NumerBledu == 0 && status != 0) UstawienieBledu(BladStatusuUrzadzenia(status));
    }
    if (NumerBledu == 222) {
      // Low byte first: answer bytes 57 and 48 give 57 + 256 * 48 = 12345.
      r.NrPLUWKonflikcie = BajtyOdebrane[1] + 256u * BajtyOdebrane[2];
      r.RaportTowaru.Numer2 = r.NrPLUWKonflikcie;
    }
    r.BladRekordu = NumerBledu;
  }
  // Sends characters 19 to 34 of the name under the same PLU, and only once the goods itself has
  // been written. A failure here becomes the record's error although the goods is already in the
  // register.
  if (dlugaNazwa && SzczegoloweDaneOTypieUrzadzenia.ObslugaSekwencji6BhN2.Wartosc == 1 && NumerBledu == 0) {
    BajtyDoPoslania[1] = 1;
    BajtyDoPoslania[2] = BajtZLiczby(1, r.Numer);
    BajtyDoPoslania[3] = BajtZLiczby(2, r.Numer);
    for (uint8_t k = 0; k < 16; ++k) BajtyDoPoslania[4 + k] = static_cast<uint8_t>(r.Nazwa[18 + k]);
    PoslanieSekwencjiSterujacej(0x6B, 1, 19, 1);
    r.BladRekordu = NumerBledu;
  }
}

}  // namespace

bool ZapisanoWKasiePaczkeTowarow(uint8_t indeks, uint8_t ile, PaczkaTowarow& paczka) {
  if (ile == 0) return true;
  if (indeks == 0 || indeks > PaczkaTowarow::Rozmiar) return false;
  // An error already pending is kept and nothing is sent, so callers must clear it before writing
  // the next goods.
  if (NumerBledu) return false;
  TypRekordTowaru& r = paczka[indeks];
  if (ProtokolemTervoSTX()) {
    if (ile > 1) return false;
    ZapisanieTowaruTervoSTX(r);
  } else {
    ZapisanieTowaruTervoESC(r);
  }
  // A value refused before sending names its field in the goods' report.
  if (NumerBledu == 11) r.RaportLinii.NumerPola = DaneKompletneDoRaportu.Wejscie.NumerPola;
  return NumerBledu == 0;
}

void ObslugaBleduDlaFunkcjiBezPrzerywania(const TypRekordTowaru& r, TypZapamietanyBladZapisu& z) {
  // Without an output file, or for errors up to 101, the error stays set and the caller stops.
  // Otherwise it is saved in z, cleared and written as an output line, so the run can go on.
  if (PlikWyjsciowy == -1 || NumerBledu <= 101) return;
  z.Numer = NumerBledu;
  z.Rozszerzony = NumerBleduRozszerzonego;
  z.Tekst = DodatkowyNapisDlaBleduRozszerzonego;
  WyczyszczenieBleduIRozszerzenia();
  char linia[DlugoscBuforaNapisu + 64];
  const char t = ZnakOddzielajacyDane;
  // A conflict line names the other PLU instead of the extended error: PLU 123 clashing with 45
  // gives the fields 00123, 222 and 00045.
  if (z.Numer == 222 || z.Numer == 243)
    std::snprintf(linia, sizeof linia, "%05u%c%u%c%05u", r.Numer, t, z.Numer, t, r.NrPLUWKonflikcie);
  else if (z.Rozszerzony == 0)
    std::snprintf(linia, sizeof linia, "%05u%c%u", r.Numer, t, z.Numer);
  else if (z.Tekst.empty())
    std::snprintf(linia, sizeof linia, "%05u%c%u%c%" PRId32, r.Numer, t, z.Numer, t, z.Rozszerzony);
  else
    std::snprintf(linia, sizeof linia, "%05u%c%u%c%" PRId32 "%c%s", r.Numer, t, z.Numer, t, z.Rozszerzony, t,
                  z.Tekst.c_str());
  ZapisanoLinieWyjscia(linia);
}

// Reads packets until the file ends and writes their goods one by one. Errors that were logged and
// passed over do not stop the run, but the last of them is restored at the end, so the result is
// then false.
bool PoslanoDoUrzadzeniaTowaryOdczytaneZPlikuWejsciowego() {
  if (NumerBledu) return false;
  static PaczkaTowarow paczka;
  static TypZapamietanyBladZapisu zapamietany;
  // The static object outlives the call, so an error from an earlier run would otherwise be
  // reported again.
  zapamietany = TypZapamietanyBladZapisu{};
  // Set outside the loop because the reader needs it once per run; it tells an input without any
  // data line from a normal end.
  uint8_t nicNieOdczytano = 1;
  for (;;) {
    uint8_t ile = 0;
    if (!OdczytanoZPlikuWejsciowegoPaczkeTowarow(&nicNieOdczytano, &ile, paczka)) {
      // With no record accepted, record 1 holds the reason, and 0 there is the plain end of the
      // file.
      NumerBledu = paczka[1].BladRekordu;
      if (NumerBledu == 0 && zapamietany.Numer != 0) {
        NumerBledu = zapamietany.Numer;
        NumerBleduRozszerzonego = zapamietany.Rozszerzony;
        DodatkowyNapisDlaBleduRozszerzonego = zapamietany.Tekst;
        KopiowanieStrukturyTypDaneLiniiDoRaportu(DaneKompletneDoRaportu.Wejscie, zapamietany.Linia);
        DaneKompletneDoRaportu.Towar = zapamietany.Towar;
      }
      return NumerBledu == 0;
    }
    if (paczka[1].Nazwa.size() == DlugoscDlugiejNazwyTowaru && !ProtokolemTervoSTX() &&
        !UstalonoCzyKasaObslugujeSekwencje6BhN2())
      return false;
    for (uint8_t k = 1; k <= ile; ++k) {
      if (ZapisanoWKasiePaczkeTowarow(k, 1, paczka)) continue;
      TypRekordTowaru& r = paczka[k];
      ObslugaBleduDlaFunkcjiBezPrzerywania(r, zapamietany);
      // After a passed-over error this stores 0, unless writing the output line has set a new one,
      // which then ends the run.
      r.BladRekordu = NumerBledu;
      if (NumerBledu != 0) {
        KopiowanieStrukturyTypDaneLiniiDoRaportu(DaneKompletneDoRaportu.Wejscie, r.RaportLinii);
        DaneKompletneDoRaportu.Towar = r.RaportTowaru;
        return false;
      }
      // Keeps the line and goods reports beside the saved error, so all three describe the same
      // goods. A later failure replaces them.
      KopiowanieStrukturyTypDaneLiniiDoRaportu(zapamietany.Linia, r.RaportLinii);
      zapamietany.Towar = r.RaportTowaru;
    }
    // Goods ahead of a bad line are written before the run stops: with three accepted and error 11
    // in record 4, three reach the device. A full packet has no sixth record to look at, and a 0
    // lets the next read find the end of the file.
    if (ile < PaczkaTowarow::Rozmiar && paczka[static_cast<uint8_t>(ile + 1)].BladRekordu != 0)
      NumerBledu = paczka[static_cast<uint8_t>(ile + 1)].BladRekordu;
    if (NumerBledu != 0) return false;
  }
}
