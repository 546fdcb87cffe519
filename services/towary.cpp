// The goods service: goods lines and their layouts, the packet reader, one
// goods read from or deleted on a register or a price checker, and the
// occupied PLU range.
#include "services/towary.h"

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
#include "services/article.h"
#include "services/artykul.h"

namespace {

// ---------------------------------------------------------------- layouts

// The field count of each layout, and for the register layouts whether the
// count must be exact.
struct OpisUkladu {
  uint8_t Uklad;
  uint8_t Pola;
};
// Two things hang on this table: UkladRejestrowy takes membership in it as the sign of a register
// layout, and the counts must agree with the branches of PrzyjetoUkladRejestrowy for 10, 15, 16
// and 17 fields.
constexpr OpisUkladu TablicaUkladowRejestrowych[] = {
    {UkladTowaruRejestrowy, 10}, {UkladTowaruRozszerzony, 15}, {UkladTowaruTervoSTX, 16}, {UkladTowaruKenijski, 17}};

bool UkladRejestrowy(uint8_t uklad) {
  for (const auto& u : TablicaUkladowRejestrowych)
    if (u.Uklad == uklad) return true;
  return false;
}

uint8_t PolaUkladuRejestrowego(uint8_t uklad) {
  for (const auto& u : TablicaUkladowRejestrowych)
    if (u.Uklad == uklad) return u.Pola;
  // No line has 0 fields, because PolaLinii::Liczba gives at least 1, so a layout that is not in
  // the table matches no line.
  return 0;
}

// The fields of one line, taken one by one with the report's field number.
class PolaLinii {
 public:
  // Only a view of the line is kept, so the text it was made from must outlive this object.
  explicit PolaLinii(std::string_view linia) : linia_(linia) {}
  // Field k, present and not empty.
  bool Pole(uint32_t k) { return NapisZawieraDana(linia_, k, pole_); }
  // The buffer holds the field last asked for and the next Pole overwrites it, so copy the text
  // before going on to another field.
  Napis& Tekst() { return pole_; }
  // Separators plus one: an empty field at the end still counts, and an empty line has one field.
  uint32_t Liczba() const { return IleZnakowOddzielajacychDaneZawieraNapis(linia_) + 1; }

  bool NrPLU(uint32_t k, uint32_t* w) { return Pole(k) && PoprawnaLiczbaTypuNrPLU(pole_.Widok(), w); }
  bool Bajt(uint32_t k, uint8_t* w) { return Pole(k) && PoprawnaLiczbaTypuByte(pole_.Widok(), w); }
  bool BajtZZakresu(uint32_t k, uint8_t od, uint8_t doo, uint8_t* w) {
    uint8_t v = 0;
    // The target is written only for a value within the range; a refused one leaves it as it was.
    if (!Bajt(k, &v) || v < od || v > doo) return false;
    *w = v;
    return true;
  }
  bool Flaga(uint32_t k, uint8_t* w) { return Pole(k) && PoprawnaLiczbaTypuBoolean(pole_.Widok(), w); }
  bool Cena(uint32_t k, uint32_t* w) { return Pole(k) && PoprawnaLiczbaTypuCena(pole_, w); }
  bool Nazwa(uint32_t k, Napis& cel, std::size_t a, std::size_t b) {
    if (!Pole(k)) return false;
    // A length `a` of 0 switches the length check off. Otherwise the name must have exactly `a` or
    // exactly `b` characters; a layout with a single length passes it twice.
    if (a != 0 && pole_.size() != a && pole_.size() != b) return false;
    cel = pole_;
    return true;
  }
  bool KodKreskowy(uint32_t k, TypRekordTowaru& r) {
    return Pole(k) && PoprawnyNapisTypuPodstawowyKodKreskowy(pole_.Widok(), r.KodKreskowy, r.TekstKoduKreskowego);
  }

 private:
  std::string_view linia_;
  Napis pole_;
};

// A date text: four digits, ".", two digits, ".", two digits.
bool PoprawnyTekstDatyTowaru(std::string_view t) {
  if (t.size() != 10) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Only the form is checked, not the calendar: 9999.99.99 passes, while 9999-99-99 fails at
    // index 4.
    const bool kropka = i == 4 || i == 7;
    if (kropka ? t[i] != '.' : (t[i] < '0' || t[i] > '9')) return false;
  }
  return true;
}

// Layouts 1, 2, 3 and 11.
bool PrzyjetoUkladRejestrowy(PolaLinii& p, TypRekordTowaru& r) {
  const uint32_t pola = p.Liczba();
  // Once a layout is fixed, a line with another number of fields is refused at once. While it is
  // still 0, the field count chooses the layout further down.
  if (FormatPlikuZTowarami != 0 && PolaUkladuRejestrowego(FormatPlikuZTowarami) != pola) return false;
  // Over TervoSTX both lengths are 0, which makes Nazwa accept a name of any length; otherwise
  // only the two register lengths pass.
  const std::size_t dlugosc = ProtokolemTervoSTX() ? 0 : DlugoscNazwyTowaru;
  const std::size_t dluga = ProtokolemTervoSTX() ? 0 : DlugoscDlugiejNazwyTowaru;
  uint32_t cena = 0;
  // The fields go straight into the record and the chain stops at the first bad one, so a refused
  // line leaves the record half filled. PrzyjetoLinieTowaru clears it before each layout it tries.
  if (!p.NrPLU(1, &r.Numer) || !p.Nazwa(2, r.Nazwa, dlugosc, dluga) || !p.Bajt(3, &r.NrStawkiPTU) ||
      !p.Bajt(4, &r.Grupa) || !p.BajtZZakresu(5, 0, 3, &r.MiejscaDziesietne) || !p.Bajt(6, &r.Jednostka) ||
      !p.Flaga(7, &r.FlagaG) || !p.KodKreskowy(8, r) || !p.Cena(9, &cena) || !p.Flaga(10, &r.FlagaJ))
    return false;
  r.Cena = cena;
  if (pola == 10) {
    FormatPlikuZTowarami = UkladTowaruRejestrowy;
    return true;
  }
  // Counts from 11 to 14, below 10 or above 17 belong to no register layout.
  if (pola < 15 || pola > 17) return false;
  if (!p.Flaga(11, &r.FlagaK) || !p.Flaga(12, &r.FlagaL) || !p.Flaga(13, &r.FlagaM) ||
      !p.BajtZZakresu(14, 1, 4, &r.NumerN))
    return false;
  if (pola == 15) {
    uint32_t licznik = 0;
    // The counter of the line is only checked against the upper limit; the record gets the limit
    // itself, whatever smaller value the line held.
    if (!p.Pole(15) || !PoprawnaLiczbaTypuWord(p.Tekst().Widok(), &licznik) || licznik > LicznikStarzeniaTowaru)
      return false;
    r.LicznikStarzenia = LicznikStarzeniaTowaru;
    FormatPlikuZTowarami = UkladTowaruRozszerzony;
    return true;
  }
  // Field 15 may be empty here; the text then stays as the cleared record has it.
  if (p.Pole(15)) r.TekstO = p.Tekst();
  uint32_t powiazany = 0;
  if (!p.NrPLU(16, &powiazany)) {
    // "-1" stands for no linked goods.
    if (!(p.Pole(16) && p.Tekst() == std::string_view("-1"))) return false;
    r.BrakPowiazanegoPLU = true;
  } else {
    r.PowiazanyPLU = powiazany;
    r.BrakPowiazanegoPLU = false;
  }
  if (pola == 16) {
    // The layout is set before the device is judged, so a refused line can leave it changed.
    // PrzyjetoLinieTowaru puts the former value back, and a new exit here may rely on that.
    FormatPlikuZTowarami = UkladTowaruTervoSTX;
    return !KasaKenijska();
  }
  FormatPlikuZTowarami = UkladTowaruKenijski;
  if (!KasaKenijska()) return false;
  // An empty date is accepted as no date; only a date that is present has to have the right form.
  if (!p.Pole(17)) {
    r.TekstDaty.Wyczysc();
    return true;
  }
  if (!PoprawnyTekstDatyTowaru(p.Tekst().Widok())) return false;
  r.TekstDaty = p.Tekst();
  return true;
}

// Layouts 7, 6 and 5 (Hungarian devices).
bool PrzyjetoUkladWegierski(PolaLinii& p, TypRekordTowaru& r, uint8_t uklad) {
  uint32_t cena = 0;
  if (!p.NrPLU(1, &r.Numer) ||
      !p.Nazwa(2, r.Nazwa, DlugoscNazwyTowaruWegierskiego, DlugoscNazwyTowaruWegierskiego) ||
      !p.Bajt(3, &r.NrStawkiPTU) || !p.Bajt(4, &r.Grupa) || !p.KodKreskowy(5, r) || !p.Cena(6, &cena))
    return false;
  r.Cena = cena;
  if (uklad == UkladTowaruWegierskiKrotki) {
    // This function does not count the fields, so a filled field 7 is what shows that a line is
    // too long for the short layout.
    if (p.Pole(7)) return false;
  } else {
    if (!p.Bajt(7, &r.FlagaJ) || !p.BajtZZakresu(8, 0, 3, &r.MiejscaDziesietne)) return false;
    if (uklad == UkladTowaruWegierskiZTCU && !p.Bajt(9, &r.BajtWegierski)) return false;
  }
  FormatPlikuZTowarami = uklad;
  return true;
}

// Layouts 4 and 8 (price checkers).
bool PrzyjetoUkladSprawdzarki(PolaLinii& p, TypRekordTowaru& r, uint8_t uklad) {
  uint32_t cena = 0;
  // The bar code and price shift by one with the unit: with a unit in field 3 they are fields 4
  // and 5, without it fields 3 and 4.
  uint32_t k = 3;
  if (!p.NrPLU(1, &r.Numer) ||
      !p.Nazwa(2, r.Nazwa, DlugoscNazwyTowaruSprawdzarki, DlugoscNazwyTowaruSprawdzarki))
    return false;
  if (uklad == UkladTowaruSprawdzarki && !p.Bajt(k++, &r.Jednostka)) return false;
  if (!p.KodKreskowy(k, r) || !p.Cena(k + 1, &cena)) return false;
  r.Cena = cena;
  FormatPlikuZTowarami = uklad;
  return true;
}

// ---------------------------------------------------------------- device answers

// A goods as a register or checker answered it, before the line is built.
struct OdczytanyTowar {
  Napis Nazwa;
  uint8_t NrStawkiPTU = 0, Grupa = 0, MiejscaDziesietne = 3, Jednostka = 1, FlagaG = 0, FlagaJ = 0;
  uint64_t KodKreskowy = 0;
  uint32_t Cena = 0;
  uint8_t BajtWegierski = 0;
  uint8_t FlagaK = 0, FlagaL = 0, FlagaM = 0, NumerN = 1;
  uint32_t LicznikStarzenia = 0;
  bool Rozszerzony = false;  // the answer carried K, L, M, N and the aging counter
};

// Where the engine leaves the status of an answer that begins with one.
constexpr std::size_t IndeksStatusuOdpowiedzi = 255;

// The low byte comes first: 34h followed by 12h gives 1234h, which is 4660.
uint32_t Odebrane16(uint32_t i) { return BajtyOdebrane[i] + 256u * BajtyOdebrane[i + 1]; }
uint32_t Odebrane32(uint32_t i) {
  // The bytes are widened before the shift; as plain int, a top byte of 80h or more would be
  // shifted into the sign bit.
  return BajtyOdebrane[i] | (uint32_t{BajtyOdebrane[i + 1]} << 8) | (uint32_t{BajtyOdebrane[i + 2]} << 16) |
         (uint32_t{BajtyOdebrane[i + 3]} << 24);
}
uint64_t Odebrane48(uint32_t i) {
  uint64_t v = 0;
  // Six bytes, the lowest first. In several records the last of them also carries packed values in
  // its upper bits, which the callers must mask off.
  for (uint32_t k = 0; k < 6; ++k) v |= uint64_t{BajtyOdebrane[i + k]} << (8 * k);
  return v;
}

void NazwaZOdpowiedzi(uint32_t od, std::size_t ile, Napis& cel) {
  // The length is given outright, so a zero byte among the characters does not cut the name short
  // before it is cleaned.
  cel.Ustaw(std::string_view(reinterpret_cast<const char*>(&BajtyOdebrane[od]), ile));
  OczyszczenieTekstuZUrzadzenia(cel);
}

// The refusal of a sequence sent without confirmation: the device answered
// NAK where the status was due.
bool OdpowiedzNAK() {
  // A refusal shows up in two ways: as error 24, or as error 23 with NAK as the first byte. The
  // byte is looked at only when one was really received.
  if (NumerBledu == 24) return true;
  return NumerBledu == 23 && OdebranoPierwszyBajtOdpowiedzi && PierwszyBajtOdpowiedzi == NAK;
}

// The next programmed PLU that the device reported.  0 ends a walk; a
// number not above the PLU asked would walk backwards or stand still and
// is an answer the walk cannot take.
void PrzyjecieNastepnegoNrPLU(uint32_t plu, uint32_t nastepny, uint32_t* biezacy) {
  // Asked for PLU 7, a next number of 12 is taken and 7 itself gives error 23. After the error
  // *biezacy keeps the value that WZakresiePLU gave it.
  if (nastepny != 0 && nastepny <= plu) {
    UstawienieBledu(23);
    return;
  }
  *biezacy = nastepny;
}

// BDh, 6Eh and 63h: the register record with its packed top bytes.
void RozpakowanieRekorduBDh(OdczytanyTowar& t, uint32_t przesuniecie, bool rozszerzony) {
  const uint32_t o = przesuniecie;  // 0, or 16 for the 34-character name
  t.NrStawkiPTU = BajtyOdebrane[19 + o];
  t.Grupa = BajtyOdebrane[20 + o];
  // Byte 26 is the top byte of the bar code, and its upper half holds three other values: bit 7
  // FlagaJ, bit 6 FlagaG, bits 5 and 4 the decimal places. B0h gives 1, 0 and 3.
  const uint8_t kodGora = BajtyOdebrane[26 + o];
  t.FlagaJ = (kodGora >> 7) & 1;
  t.FlagaG = (kodGora >> 6) & 1;
  t.MiejscaDziesietne = (kodGora >> 4) & 3;
  // The upper half of the top byte is cleared, or the packed values would count as part of the
  // code. The 44 bits left are enough for 13 digits.
  t.KodKreskowy = Odebrane48(21 + o) & ~(uint64_t{0xF0} << 40);
  const uint8_t cenaGora = BajtyOdebrane[30 + o];
  // The price uses 28 bits and the unit sits in the four above them, stored one lower than its
  // number: a top byte of 20h means unit 3.
  t.Jednostka = static_cast<uint8_t>((cenaGora >> 4) + 1);
  t.Cena = Odebrane32(27 + o) & 0x0FFFFFFFu;
  if (!rozszerzony) return;
  const uint8_t flagi = BajtyOdebrane[32 + o];
  t.Rozszerzony = true;
  // The counter has nine bits, the ninth being bit 0 of the flag byte: 44h with that bit set is 68
  // + 256 = 324. A flag byte of 0Dh also gives NumerN 3 and FlagaK 1.
  t.LicznikStarzenia = BajtyOdebrane[31 + o] | ((flagi & 1u) << 8);
  t.NumerN = static_cast<uint8_t>(((flagi >> 1) & 3) + 1);
  t.FlagaK = (flagi >> 3) & 1;
  t.FlagaL = (flagi >> 4) & 1;
  t.FlagaM = (flagi >> 5) & 1;
}

// The Hungarian records 03h, 06h and 08h.
void RozpakowanieRekorduWegierskiego(OdczytanyTowar& t, uint8_t kod) {
  NazwaZOdpowiedzi(1, DlugoscNazwyTowaruWegierskiego, t.Nazwa);
  // One byte carries both numbers: 25h is tax rate 2 and group 5.
  t.NrStawkiPTU = BajtyOdebrane[19] >> 4;
  t.Grupa = BajtyOdebrane[19] & 0x0F;
  t.KodKreskowy = Odebrane48(20);
  t.Cena = Odebrane32(26);
  // Sequence 03h brings none of these three values, so they get fixed ones; for the longer records
  // the decimal places are replaced below.
  t.Jednostka = 1;
  t.FlagaG = 0;
  t.MiejscaDziesietne = 3;
  if (kod == 0x03) return;
  // The decimal places are stored as their distance from 3: bits 5 and 4 of byte 25 at 0 mean
  // three places, at 1 two places, at 3 none.
  t.MiejscaDziesietne = static_cast<uint8_t>(3 - ((BajtyOdebrane[25] >> 4) & 3));
  // Byte 25 is also the top byte of the bar code, so the two bits just read must be taken out of
  // it.
  t.KodKreskowy &= ~(uint64_t{0x30} << 40);
  // The whole byte is kept, not just one bit, and PrzyjetoUkladWegierski likewise accepts any byte
  // in field 7.
  t.FlagaJ = BajtyOdebrane[30];
  if (kod == 0x08) t.BajtWegierski = BajtyOdebrane[31];
}

// The separator goes in front of the value, so the line must already hold its first field. The
// format has to take an unsigned long long, to which every argument is widened.
void Dolacz(Napis& linia, const char* format, unsigned long long v) {
  char b[32];
  std::snprintf(b, sizeof b, format, v);
  linia.Dolacz(ZnakOddzielajacyDane);
  linia.Dolacz(b);
}

// The read sequence of a register by its kind.
struct SekwencjaOdczytuTowaru {
  uint8_t Kod;
  uint8_t BajtyDanych;
  uint8_t BajtyOdpowiedzi;
  uint8_t Suma;      // XOR byte of the answer; 0 none
  uint8_t Nastepny;  // first byte of the next programmed PLU; 0 none
};
// In the Hungarian answers the next PLU fills the last two bytes: counted from 0, bytes 30 and 31
// of 32. There is no XOR byte.
constexpr SekwencjaOdczytuTowaru OdczytWegierski03h{0x03, 2, 32, 0, 30};
constexpr SekwencjaOdczytuTowaru OdczytWegierski06h{0x06, 2, 33, 0, 31};
constexpr SekwencjaOdczytuTowaru OdczytWegierski08h{0x08, 2, 34, 0, 32};
// In these three the XOR byte comes last and the next PLU stands right before it, here in bytes 31
// and 32. The numbers for 63h are those for 6Eh plus 16, the extra length of the name.
constexpr SekwencjaOdczytuTowaru OdczytBDh{0xBD, 2, 34, 33, 31};
constexpr SekwencjaOdczytuTowaru Odczyt6Eh{0x6E, 3, 36, 35, 33};
constexpr SekwencjaOdczytuTowaru Odczyt63h{0x63, 3, 52, 51, 49};

const SekwencjaOdczytuTowaru* WyborSekwencjiOdczytu() {
  if (KasaWegierska()) {
    if (!KasaWegierskaWIBZProgramem03LubNowsza()) return &OdczytWegierski03h;
    return KasaWegierskaZTCU() ? &OdczytWegierski08h : &OdczytWegierski06h;
  }
  if (KasaPolskaWIBLubNowsza()) {
    if (!KasaPolskaBurikuPSDLubNowsza()) return &OdczytBDh;
    return KasaPolskaNazwaTowaru34Znaki() ? &Odczyt63h : &Odczyt6Eh;
  }
  // A register of neither family has no sequence of its own, and the caller goes straight to the
  // plain read.
  return nullptr;
}

void UstawienieNrPLUWDanych(uint32_t plu, uint8_t od) {
  // Only two bytes of the number are sent, so these sequences reach PLUs up to 65535.
  BajtyDoPoslania[od] = BajtZLiczby(1, plu);
  BajtyDoPoslania[od + 1] = BajtZLiczby(2, plu);
}

// One goods of a register over TervoESC into `t`; false without a record
// (error set, or none to give).
bool OdczytanoTowarZKasyTervoESC(uint32_t plu, uint32_t* biezacy, OdczytanyTowar& t) {
  const SekwencjaOdczytuTowaru* s = WyborSekwencjiOdczytu();
  if (s) {
    // The sequences with three data bytes want a 0 in front of the PLU, which moves the number one
    // place further.
    if (s->BajtyDanych == 3) {
      BajtyDoPoslania[1] = 0;
      UstawienieNrPLUWDanych(plu, 2);
    } else {
      UstawienieNrPLUWDanych(plu, 1);
    }
    PoslanieSekwencjiSterujacej(s->Kod, 0, s->BajtyDanych, s->BajtyOdpowiedzi);
    // This must come before the general error test, because a refusal is itself an error and would
    // otherwise end the read without trying the plain record. Hungarian registers have no such
    // second try.
    if (!KasaWegierska() && OdpowiedzNAK()) {
      // The register has no such read: the plain record follows.
      WyczyszczenieBleduIRozszerzenia();
      s = nullptr;
    } else {
      if (NumerBledu) return false;
      // The sum is checked before anything is unpacked, so a damaged answer does not reach the
      // goods. A Suma of 0 means there is nothing to check.
      if (s->Suma && !SprawdzSumeXORBajtowOdebranych(0, 1, s->Suma)) return false;
      if (KasaWegierska()) {
        RozpakowanieRekorduWegierskiego(t, s->Kod);
      } else {
        const uint32_t o = s->Kod == 0x63 ? 16 : 0;
        NazwaZOdpowiedzi(1, o ? DlugoscDlugiejNazwyTowaru : DlugoscNazwyTowaruWegierskiego, t.Nazwa);
        // A register that holds 18 characters shows them as 19.
        if (!o) t.Nazwa.Dolacz(' ');
        RozpakowanieRekorduBDh(t, o, s->Kod != 0xBD);
      }
      // The device's own next number replaces the plu + 1 set by WZakresiePLU, so the walk skips
      // numbers that are not programmed.
      PrzyjecieNastepnegoNrPLU(plu, Odebrane16(s->Nastepny), biezacy);
      return NumerBledu == 0;
    }
  }
  // The PLU has to be placed again, since a refused three-byte sequence had it one place further.
  // This answer names no next PLU, so the walk goes on with plu + 1.
  UstawienieNrPLUWDanych(plu, 1);
  PoslanieSekwencjiSterujacej(0xAC, 1, 2, 36);
  if (NumerBledu) return false;
  NazwaZOdpowiedzi(1, DlugoscNazwyTowaru, t.Nazwa);
  // Each value has a byte of its own here, so no bits are masked off; the ranges are judged later,
  // when the line is built.
  t.NrStawkiPTU = BajtyOdebrane[20];
  t.Grupa = BajtyOdebrane[21];
  t.MiejscaDziesietne = BajtyOdebrane[22];
  t.Jednostka = BajtyOdebrane[23];
  t.FlagaG = BajtyOdebrane[24];
  t.KodKreskowy = Odebrane48(25);
  t.Cena = Odebrane32(31);
  t.FlagaJ = BajtyOdebrane[35];
  return true;
}

struct ZakresWartosci {
  // A pointer to a member lets one loop check any byte-wide value. LicznikStarzenia is wider than
  // a byte and is therefore compared separately.
  uint8_t OdczytanyTowar::*Pole;
  uint8_t Od;
  uint8_t Do;
};
// Values whose range decides whether the answer is a valid record (error
// 23 otherwise), for every register and for all but Hungarian ones.
constexpr ZakresWartosci ZakresyPodstawowe[] = {{&OdczytanyTowar::NrStawkiPTU, 1, NajwyzszaStawkaPTUTowaru},
                                               {&OdczytanyTowar::Grupa, 1, NajwyzszaGrupaTowaru}};
constexpr ZakresWartosci ZakresyNiewegierskie[] = {{&OdczytanyTowar::MiejscaDziesietne, 0, 3},
                                                  {&OdczytanyTowar::Jednostka, 1, NajwyzszaJednostkaTowaru},
                                                  {&OdczytanyTowar::FlagaG, 0, 1}};
// Values of the longer records whose range decides only whether a line is
// written (no error).
constexpr ZakresWartosci ZakresyRozszerzone[] = {{&OdczytanyTowar::FlagaK, 0, 1},
                                                 {&OdczytanyTowar::FlagaL, 0, 1},
                                                 {&OdczytanyTowar::FlagaM, 0, 1},
                                                 {&OdczytanyTowar::NumerN, 1, 4}};

template <std::size_t N>
bool WZakresach(const OdczytanyTowar& t, const ZakresWartosci (&z)[N]) {
  for (const auto& w : z)
    if (t.*w.Pole < w.Od || t.*w.Pole > w.Do) return false;
  return true;
}

// The goods line of a register's answer; false with no line (error 23 for
// a value out of its range, none for the flags of the longer records).
bool ZbudowanoLinieTowaruZKasy(uint32_t plu, OdczytanyTowar& t, Napis& linia) {
  // The line is begun before the values are judged, so after false it holds an unfinished text
  // that must not be written.
  NapisNrPLU(plu, linia);
  linia.Dolacz(ZnakOddzielajacyDane);
  linia.Dolacz(t.Nazwa.Widok());
  const bool wegierska = KasaWegierska();
  // Hungarian records need only the first table: their unit and FlagaG are fixed at unpacking and
  // their decimal places can only come out as 0 to 3.
  if (!WZakresach(t, ZakresyPodstawowe) || (!wegierska && !WZakresach(t, ZakresyNiewegierskie))) {
    UstawienieBledu(23);
    return false;
  }
  Dolacz(linia, "%llu", t.NrStawkiPTU);
  Dolacz(linia, "%llu", t.Grupa);
  if (!wegierska) {
    // The fields follow the order in which PrzyjetoUkladRejestrowy reads them, so a written line
    // can be read back; keep the two in step.
    Dolacz(linia, "%llu", t.MiejscaDziesietne);
    Dolacz(linia, "%llu", t.Jednostka);
    Dolacz(linia, "%llu", t.FlagaG);
  }
  // The code is filled with zeros to 13 digits: 123 becomes 0000000000123.
  Dolacz(linia, "%013llu", t.KodKreskowy);
  Dolacz(linia, "%llu", t.Cena);
  if (wegierska) {
    // Older Hungarian registers stop after the price, which gives the short layout with no field
    // 7. The others add fields 7 and 8, and those with TCU a ninth.
    if (KasaWegierskaWIBZProgramem03LubNowsza()) {
      Dolacz(linia, "%llu", t.FlagaJ);
      Dolacz(linia, "%llu", t.MiejscaDziesietne);
      if (KasaWegierskaZTCU()) Dolacz(linia, "%02llu", t.BajtWegierski);
    }
    return true;
  }
  if (t.FlagaJ > 1) return false;
  Dolacz(linia, "%llu", t.FlagaJ);
  // The line has the layout of what was read: after the plain read that
  // stands in for a refused longer one, no values of the longer record.
  if (!t.Rozszerzony) return true;
  // The ten plain fields are in the line by now; false still drops all of it, because the caller
  // writes only on true.
  if (!WZakresach(t, ZakresyRozszerzone) || t.LicznikStarzenia > LicznikStarzeniaTowaru) return false;
  Dolacz(linia, "%llu", t.FlagaK);
  Dolacz(linia, "%llu", t.FlagaL);
  Dolacz(linia, "%llu", t.FlagaM);
  Dolacz(linia, "%llu", t.NumerN);
  Dolacz(linia, "%llu", t.LicznikStarzenia);
  return true;
}

// Characters 19 to 34 of the name (sequence 6Bh N = 2).
bool OdczytanoResztyNazwy(uint32_t plu, Napis& nazwa) {
  BajtyDoPoslania[1] = 2;
  UstawienieNrPLUWDanych(plu, 2);
  PoslanieSekwencjiSterujacej(0x6B, 1, 3, 17);
  if (NumerBledu) return false;
  Napis reszta;
  NazwaZOdpowiedzi(1, 16, reszta);
  // The last character of the first part is only the filler of the 19-character form. Dropping it
  // joins 18 and 16 characters into 34, without a gap in the middle of the name.
  if (nazwa.size() > 0) nazwa.Skroc(nazwa.size() - 1);
  nazwa.Dolacz(reszta.Widok());
  return true;
}

// Whether the per-PLU service running last was a read that found no goods.
bool BrakTowaruWOdczycie = false;

void WyczyszczenieBrakuTowaru() {
  // Error 202 is turned into a flag and cleared, so one missing goods does not stop a walk over
  // the range; other errors stay. Call this after the read and before anything else changes
  // NumerBledu.
  BrakTowaruWOdczycie = NumerBledu == 202;
  if (BrakTowaruWOdczycie) WyczyszczenieBleduIRozszerzenia();
}

// Takes the PLU from *biezacy and advances it; false when it lies outside
// the range.
bool WZakresiePLU(uint32_t* biezacy, uint32_t najnizszy, uint32_t najwyzszy, uint32_t* plu) {
  // The flag is reset here for the deleting services too, so OdczytNieZnalazlTowaru does not
  // report the result of an earlier read.
  BrakTowaruWOdczycie = false;
  *plu = *biezacy;
  *biezacy = *plu + 1;
  // *biezacy has already moved on when the number turns out to be outside the range, so the caller
  // must not expect to find the old value there.
  return *plu >= najnizszy && *plu <= najwyzszy;
}

// Without leading zeros, for the article calls: 7 stays "7", whereas NapisNrPLU makes it "00007"
// for the output line.
void NapisDziesietny(uint32_t v, Napis& cel) {
  char b[16];
  std::snprintf(b, sizeof b, "%u", v);
  cel = b;
}

}  // namespace

// ---------------------------------------------------------------- records and lines

void ZerowanieRekorduTowaru(TypRekordTowaru& r) {
  // The report data of the line must survive the clearing, so it is set aside while the whole
  // record goes back to its defaults.
  TypDaneLiniiDoRaportu raport;
  KopiowanieStrukturyTypDaneLiniiDoRaportu(raport, r.RaportLinii);
  r = TypRekordTowaru{};
  KopiowanieStrukturyTypDaneLiniiDoRaportu(r.RaportLinii, raport);
}

bool PoprawnaLiczbaTypuNrPLU(std::string_view tekst, uint32_t* wynik) {
  // Only TervoSTX takes numbers of the Long type; for other devices a PLU must fit in 16 bits, at
  // most 65535.
  if (ProtokolemTervoSTX()) return PoprawnaLiczbaTypuLong(tekst, wynik);
  return PoprawnaLiczbaTypuWord(tekst, wynik);
}

int FormatowanieNapisuNrPLUDoPliku(Napis& tekst) {
  // The work is done on a copy so that a text that is not a number stays exactly as it was, spaces
  // included. " 42 " becomes "00042"; a number of five digits or more only loses its outer spaces.
  Napis kopia(tekst);
  UsuniecieSpacjiNaPoczatkuIKoncuNapisu(kopia);
  bool cyfry = !kopia.empty();
  for (char c : kopia.Widok()) cyfry = cyfry && c >= '0' && c <= '9';
  LiczbaOsmiobajtowa v{};
  if (cyfry && PoprawnaLiczbaOsmiobajtowa(kopia.Widok(), v)) {
    while (kopia.size() < 5) kopia.Poprzedz("0");
    tekst = kopia;
  }
  return static_cast<int>(tekst.size());
}

void NapisNrPLU(uint32_t plu, Napis& cel) {
  char b[16];
  // Five is the least width, not a limit: 7 gives 00007 and 123456 is written in full.
  std::snprintf(b, sizeof b, "%05u", plu);
  cel = b;
}

bool PrzyjetoLinieTowaru(std::string_view linia, TypRekordTowaru& r) {
  PolaLinii p(linia);
  const uint8_t przed = FormatPlikuZTowarami;
  if (FormatPlikuZTowarami == 0 || UkladRejestrowy(FormatPlikuZTowarami)) {
    ZerowanieRekorduTowaru(r);
    // On success the layout stays fixed for the lines that follow. After a failure it must be put
    // back, or the loop below would skip the layouts that differ from it.
    if (PrzyjetoUkladRejestrowy(p, r)) return true;
    // The layout is fixed only by a line that is accepted.
    FormatPlikuZTowarami = przed;
  }
  if (SprawdzarkaCenPolskaIGeneracji()) return false;
  struct Proba {
    uint8_t Uklad;
    bool (*Urzadzenie)();
  };
  // The order matters for the Hungarian layouts: the one with eight fields does not look at field
  // 9, so tried first it would accept a nine-field line and lose its last value.
  static constexpr Proba Proby[] = {
      {UkladTowaruWegierskiZTCU, [] { return KasaWegierska() || SprawdzarkaCenWegierska(); }},
      {UkladTowaruWegierski, [] { return KasaWegierska() || SprawdzarkaCenWegierska(); }},
      {UkladTowaruWegierskiKrotki, [] { return KasaWegierska() || SprawdzarkaCenWegierska(); }},
      {UkladTowaruSprawdzarki, [] { return SprawdzarkaCen(); }},
      {UkladTowaruSprawdzarkiWegierskiej, [] { return SprawdzarkaCenWegierska(); }},
  };
  for (const auto& proba : Proby) {
    // With a fixed layout only its own entry is tried, so a file cannot change its layout halfway.
    if (FormatPlikuZTowarami != 0 && FormatPlikuZTowarami != proba.Uklad) continue;
    if (!proba.Urzadzenie()) continue;
    // A failed try may have left values in the record. The layout needs no such care, as these
    // functions set it only on success.
    ZerowanieRekorduTowaru(r);
    const bool sprawdzarka =
        proba.Uklad == UkladTowaruSprawdzarki || proba.Uklad == UkladTowaruSprawdzarkiWegierskiej;
    if (sprawdzarka ? PrzyjetoUkladSprawdzarki(p, r, proba.Uklad) : PrzyjetoUkladWegierski(p, r, proba.Uklad))
      return true;
  }
  return false;
}

bool OdczytanoZPlikuWejsciowegoPaczkeTowarow(uint8_t* nicNieOdczytano, uint8_t* ile, PaczkaTowarow& paczka) {
  *ile = 0;
  while (*ile < PaczkaTowarow::Rozmiar) {
    // The packet counts from 1, and the place after the last good record tells why reading
    // stopped. A packet that fills up has no such place and ends without a reason.
    TypRekordTowaru& r = paczka[static_cast<uint8_t>(*ile + 1)];
    Napis linia;
    uint8_t zlyFormat = 0;
    if (!OdczytanoZPlikuLinieDanych(PlikWejsciowy, linia, &zlyFormat)) {
      // Error 10 means that no data line was read at all. The flag is kept by the caller from
      // packet to packet, so the end of the file after earlier lines gives 0.
      r.BladRekordu = zlyFormat ? 11 : (*nicNieOdczytano ? 10 : 0);
      break;
    }
    *nicNieOdczytano = 0;
    ZerowanieRekorduTowaru(r);
    const uint8_t przed = FormatPlikuZTowarami;
    if (PrzyjetoLinieTowaru(linia.Widok(), r)) {
      r.BladRekordu = 0;
    } else {
      r.BladRekordu = 11;
      FormatPlikuZTowarami = przed;
    }
    // The report data is copied for a refused line as well, so the report can show what was wrong
    // with it.
    KopiowanieStrukturyTypDaneLiniiDoRaportu(r.RaportLinii, DaneKompletneDoRaportu.Wejscie);
    if (r.BladRekordu != 0) break;
    ++*ile;
  }
  // Records read before a bad line still count: after three good lines and a bad one *ile is 3,
  // record 4 has error 11 and the result is true.
  return *ile != 0;
}

// ---------------------------------------------------------------- reading

bool OdczytNieZnalazlTowaru() { return BrakTowaruWOdczycie; }

void PonownyOdczytNastepnegoNrPLU(uint32_t plu, uint32_t* nastepny) {
  Napis linia;
  NapisDziesietny(plu, linia);
  // Only the next number is wanted; the goods line that comes back in `linia` is dropped.
  ArticleDataRead(linia, nastepny);
}

void OdczytajZKasyIZapiszNaDyskDaneTowaru(uint32_t* biezacy, uint32_t najnizszy, uint32_t najwyzszy) {
  if (NumerBledu) return;
  // This must be settled before the read, because the answer decides below whether the rest of the
  // name is fetched. If it fails, *biezacy has not moved.
  if (!UstalonoCzyKasaObslugujeSekwencje6BhN2()) return;
  uint32_t plu = 0;
  if (!WZakresiePLU(biezacy, najnizszy, najwyzszy, &plu)) return;
  if (ProtokolemTervoSTX()) {
    Napis linia;
    NapisDziesietny(plu, linia);
    // The text goes in as the PLU number and comes back as the goods line, which is valid only
    // when the result is 0.
    if (ArticleDataRead(linia, biezacy) == 0) ZapisanoLinieWyjscia(linia);
    WyczyszczenieBrakuTowaru();
    return;
  }
  OdczytanyTowar t;
  if (OdczytanoTowarZKasyTervoESC(plu, biezacy, t)) {
    // A name that already has its full length, as after sequence 63h, needs no second request.
    if (SzczegoloweDaneOTypieUrzadzenia.ObslugaSekwencji6BhN2.Wartosc == 1 &&
        t.Nazwa.size() < DlugoscDlugiejNazwyTowaru)
      OdczytanoResztyNazwy(plu, t.Nazwa);
    Napis linia;
    // The error is tested again because fetching the rest of the name may have failed; a line with
    // half a name is not written.
    if (NumerBledu == 0 && ZbudowanoLinieTowaruZKasy(plu, t, linia)) ZapisanoLinieWyjscia(linia);
  }
  WyczyszczenieBrakuTowaru();
}

void OdczytajZeSprawdzarkiIZapiszNaDyskDaneTowaru(uint32_t* biezacy, uint32_t najnizszy, uint32_t najwyzszy) {
  if (NumerBledu) return;
  uint32_t plu = 0;
  if (!WZakresiePLU(biezacy, najnizszy, najwyzszy, &plu)) return;
  const bool wegierska = SprawdzarkaCenWegierska();
  UstawienieNrPLUWDanych(plu, 1);
  // The Hungarian answer is two bytes longer, for the next programmed PLU in bytes 31 and 32.
  PoslanieSekwencjiSterujacej(0x03, 0, 2, wegierska ? 33 : 31);
  if (NumerBledu == 23 && !SprawdzarkaCen() && OdebranoPierwszyBajtOdpowiedzi && PierwszyBajtOdpowiedzi == NAK)
    UstawienieBledu(24);
  if (NumerBledu == 0) {
    Napis nazwa;
    NazwaZOdpowiedzi(1, DlugoscNazwyTowaruSprawdzarki, nazwa);
    uint64_t kod = Odebrane48(21);
    const uint32_t cena = Odebrane32(27);
    // Byte 26 is the top byte of the bar code and carries the unit in its upper half, stored one
    // lower. In the Hungarian answer the byte belongs wholly to the code, so there the unit is not
    // written.
    const uint8_t jednostka = static_cast<uint8_t>((BajtyOdebrane[26] >> 4) + 1);
    if (wegierska) PrzyjecieNastepnegoNrPLU(plu, Odebrane16(31), biezacy);
    else kod &= ~(uint64_t{0xF0} << 40);
    // Accepting the next PLU may have set error 23, and then the line is not written either.
    if (NumerBledu == 0) {
      Napis linia;
      NapisNrPLU(plu, linia);
      linia.Dolacz(ZnakOddzielajacyDane);
      linia.Dolacz(nazwa.Widok());
      if (!wegierska) Dolacz(linia, "%llu", jednostka);
      Dolacz(linia, "%013llu", kod);
      Dolacz(linia, "%llu", cena);
      ZapisanoLinieWyjscia(linia);
    }
  }
  WyczyszczenieBrakuTowaru();
}

// ---------------------------------------------------------------- deleting

void KasujZKasyDaneTowaru(uint32_t* biezacy, uint32_t najnizszy, uint32_t najwyzszy) {
  if (NumerBledu) return;
  uint32_t plu = 0;
  if (!WZakresiePLU(biezacy, najnizszy, najwyzszy, &plu)) return;
  if (ProtokolemTervoSTX()) {
    Napis linia;
    NapisDziesietny(plu, linia);
    ArticleDataDelete(linia, biezacy);
    return;
  }
  UstawienieNrPLUWDanych(plu, 1);
  if (KasaPolskaWIBLubNowsza()) {
    // This answer names the next programmed PLU, so the walk can jump to it. The sequences used
    // for other registers do not, and the walk goes on number by number.
    PoslanieSekwencjiSterujacej(0xBF, 0, 2, 3);
    if (NumerBledu == 0) PrzyjecieNastepnegoNrPLU(plu, Odebrane16(1), biezacy);
    return;
  }
  PoslanieSekwencjiSterujacej(KasaIIGeneracji() ? 0x9F : 0xF1, 1, 2, 1);
}

void KasujZeSprawdzarkiDaneTowaru(uint32_t* biezacy, uint32_t najnizszy, uint32_t najwyzszy) {
  if (NumerBledu) return;
  uint32_t plu = 0;
  if (!WZakresiePLU(biezacy, najnizszy, najwyzszy, &plu)) return;
  const bool wegierska = SprawdzarkaCenWegierska();
  UstawienieNrPLUWDanych(plu, 1);
  PoslanieSekwencjiSterujacej(0x04, 0, 2, wegierska ? 3 : 1);
  if (NumerBledu == 0 && wegierska) {
    // The longer answer begins with the device's status, which the engine
    // hands over without judging it.
    const uint8_t status = BajtyOdebrane[IndeksStatusuOdpowiedzi];
    // After a bad status the next number in the answer is not used and *biezacy stays at plu + 1.
    if (status != 0) UstawienieBledu(BladStatusuUrzadzenia(status));
    else PrzyjecieNastepnegoNrPLU(plu, Odebrane16(1), biezacy);
  }
}

// ---------------------------------------------------------------- range

bool OdczytanoNajnizszyINajwyzszyZajetyNrPLU(uint32_t* najnizszy, uint32_t* najwyzszy) {
  if (NumerBledu) return false;
  if (ProtokolemTervoSTX()) {
    int32_t max = 0, ile = 0;
    // Over TervoSTX the limits given by the caller go into the query as starting values, and they
    // are replaced only when it succeeds.
    int32_t lo = static_cast<int32_t>(*najnizszy), hi = static_cast<int32_t>(*najwyzszy);
    const bool wszystkie = OdczytanoInformacjeOTowarachProtokolemTervoSTX(&max, &ile, &lo, &hi);
    // An answer that gives no range cannot be walked.
    if (!wszystkie) UstawienieBleduJesliBrak(23);
    if (NumerBledu) return false;
    *najnizszy = static_cast<uint32_t>(lo);
    *najwyzszy = static_cast<uint32_t>(hi);
    return true;
  }
  *najnizszy = 1;
  *najwyzszy = 0xFFFF;
  if (KasaObslugujacaNajnizszyZajetyNrPLU()) {
    // A code other than these two is treated like a refusal: error 24 is set, cleared below, and
    // the lowest number stays 1.
    if (KodOdeslijNajnizszyZajetyNrPLU == 0x05) PoslanieSekwencjiSterujacej(0x05, 3, 0, 0);
    else if (KodOdeslijNajnizszyZajetyNrPLU == 0x15) PoslanieSekwencjiSterujacej(0x15, 0, 0, 3);
    else UstawienieBledu(24);
    if (NumerBledu == 0) *najnizszy = Odebrane16(1);
    else if (NumerBledu == 24) WyczyszczenieBleduIRozszerzenia();
  }
  if (NumerBledu) return false;
  // The highest number is asked for in the same way: a refusal with error 24 leaves 65535, while
  // another error makes the whole query fail.
  PoslanieSekwencjiSterujacej(0x91, 3, 0, 0);
  if (NumerBledu == 0) *najwyzszy = Odebrane16(1);
  else if (NumerBledu == 24) WyczyszczenieBleduIRozszerzenia();
  return NumerBledu == 0;
}
