// Fiscal-memory and header-line facts.
#include "link/pamfisk.h"

#include <cstdio>
#include <span>

#include "frame/bledy.h"
#include "frame/sysstrin.h"
#include "frame/xorpro.h"
#include "link/identyf.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/typkasy.h"
#include "reserve/rekordy.h"

namespace {

TypSzczegoloweDaneOTypieUrzadzenia& D() { return SzczegoloweDaneOTypieUrzadzenia; }

// Stores a value together with its decimal text and marks the fact known. The longest 64-bit
// decimal, sign and terminator included, takes 21 characters, so the 24-byte buffer holds any T
// converted to long long.
template <class T>
void UstawFakt(FaktUrzadzeniaZTekstem<T>& f, T wartosc) {
  f.Wartosc = wartosc;
  char t[24];
  std::snprintf(t, sizeof t, "%lld", static_cast<long long>(wartosc));
  f.Tekst = t;
  f.Znany = 1;
}

// Compares against the type code in the device record, so callers run UstalonoOdpowiedzNaFF first
// and go on only if it succeeds.
bool TypNaLiscie(std::span<const int32_t> lista) {
  for (int32_t t : lista)
    if (t == D().KodTypu.Wartosc) return true;
  return false;
}

// Bytes of a block as a big-endian number; false when one cannot be read.
bool LiczbaZBloku(uint8_t blok, uint8_t pierwszy, int ile, uint32_t* wynik) {
  uint32_t v = 0;
  for (int i = 0; i < ile; ++i) {
    uint8_t b = 0;
    // The result is left untouched on failure, so a caller may keep a default in it. NumerBledu
    // tells the two kinds of failure apart: when it is still 0 the callers fall back on a table or
    // a default, otherwise they give up.
    if (!OdczytanoBajtDanychUrzadzenia(blok, static_cast<uint8_t>(pierwszy + i), &b)) return false;
    // Bytes 08h and 0Ch, for example, give 8 * 256 + 12 = 2060.
    v = v << 8 | b;
  }
  *wynik = v;
  return true;
}

constexpr int32_t TypyPamieci128KB[] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 116, 117, 118, 121,
                                        122, 124, 125, 126, 127, 132, 133, 134, 135, 136};
constexpr int32_t TypyPamieci512KB[] = {137, 138, 139, 140, 141, 142, 143, 145, 154, 155, 164, 165, 166, 167, 168, 171};
constexpr int32_t TypyZRekordem64BTervoSTX[] = {147, 163, 169, 170, 258, 260};
constexpr int32_t DlugoscRekorduTervoSTXKrotka = 64;
constexpr int32_t DlugoscRekorduTervoSTX = 256;
// These defaults serve when the device data block yields no value and no error was raised. Each
// must fit the arithmetic of its user: a record length of 0 is refused when the header area is
// worked out.
constexpr uint8_t DomyslnaDlugoscRekordu = 63;
constexpr int32_t DomyslnyMaxNrRekordu = 2059;
constexpr uint32_t DomyslnyPoczatekObszaru = 256;

struct PamiecRAMTypu {
  int32_t Typ;
  int32_t Wielkosc;
};
constexpr PamiecRAMTypu TablicaPamieciRAM[] = {
    {107, 32896},   {108, 32896},   {132, 32896},   {133, 32896},   {116, 548929},  {117, 131200},
    {118, 524416},  {127, 524416},  {121, 2129985}, {134, 2129985}, {135, 2129985}, {137, 2129985},
    {138, 2129985}, {140, 2129985}, {122, 3702849}, {141, 3702849}, {124, 1204289}, {125, 1204289},
    {126, 5275713}, {142, 5275713}, {139, 660488},  {143, 1605697}, {145, 1605697}, {151, 524409},
    {152, 524409},  {153, 524409},  {156, 524409},  {157, 524409},  {154, 1184776}, {155, 1184776},
    {171, 1184776}, {164, 2233352}, {165, 2233352}, {166, 4330504}, {167, 4330504}, {168, 6427656},
};

constexpr uint8_t KodLiniiNaglowka = 0x9D;
constexpr uint8_t KodLiniiNaglowkaFruvaF = 0x9E;
constexpr uint8_t DlugoscOdpowiedziLiniiDlugiej = 42;
constexpr std::size_t PoczatekLiniiWObszarze = 133;
constexpr std::size_t AtrybutLiniiWObszarze = 194;

}  // namespace

// A fact already known is returned even while an error stands; only finding it out anew needs
// NumerBledu to be 0. The device's own byte comes first, and the type tables are consulted only
// when that byte is unavailable without an error.
bool UstalonoWielkoscPamieciFiskalnej() {
  auto& f = D().WielkoscPamieciFiskalnej;
  if (f.Znany) return true;
  if (NumerBledu != 0) return false;
  uint8_t b = 0;
  if (OdczytanoBajtDanychUrzadzenia(BlokDanychUrzadzenia0, 72, &b)) {
    // The byte counts 64 KB units less one: 1 gives 2 * 65536 = 131072 and 7 gives 524288, the
    // same sizes the two type tables stand for.
    UstawFakt(f, static_cast<int32_t>((b + 1) * 65536));
    return true;
  }
  if (NumerBledu != 0 || !UstalonoOdpowiedzNaFF()) return false;
  if (TypNaLiscie(TypyPamieci128KB))
    UstawFakt(f, 131072);
  else if (TypNaLiscie(TypyPamieci512KB))
    UstawFakt(f, 524288);
  else
    UstawienieBledu(25);
  return f.Znany != 0;
}

bool UstalonoMaxNrRekorduObjetegoSumaKontrolna() {
  auto& f = D().MaxNrRekorduObjetegoSumaKontrolna;
  if (f.Znany) return true;
  if (NumerBledu != 0) return false;
  uint32_t v = 0;
  if (LiczbaZBloku(BlokDanychUrzadzenia0, 30, 2, &v)) {
    // The block holds a count and the fact is the highest number, hence the minus one: 2060
    // becomes 2059, which equals the default below.
    UstawFakt(f, static_cast<int32_t>(v) - 1);
    return true;
  }
  if (NumerBledu != 0) return false;
  UstawFakt(f, DomyslnyMaxNrRekordu);
  return true;
}

// Unlike its neighbours this checks NumerBledu before the cached fact, so it fails under a
// standing error even when the length is known. The protocol decides which of two separate facts
// is filled, so TypProtokoluTransmisji has to be settled before the call.
bool UstalonoDlugoscRekorduZPamieciFiskalnej() {
  if (NumerBledu != 0) return false;
  if (TypProtokoluTransmisji == ProtokolTervoSTX) {
    auto& f = D().DlugoscRekorduZPamieciFiskalnejTervoSTX;
    if (f.Znany) return true;
    if (!UstalonoOdpowiedzNaFF()) return false;
    UstawFakt(f, TypNaLiscie(TypyZRekordem64BTervoSTX) ? DlugoscRekorduTervoSTXKrotka : DlugoscRekorduTervoSTX);
    return true;
  }
  auto& f = D().DlugoscRekorduZPamieciFiskalnej;
  if (f.Znany) return true;
  uint8_t b = 0;
  if (OdczytanoBajtDanychUrzadzenia(BlokDanychUrzadzenia0, 32, &b)) {
    UstawFakt(f, b);
    return true;
  }
  if (NumerBledu != 0) return false;
  UstawFakt(f, DomyslnaDlugoscRekordu);
  return true;
}

bool UstalonoCzyUrzadzenieZapisujeRekordyACKKEYGrandTotal() {
  auto& f = D().ZapisRekordowACKKEYGrandTotal;
  if (f.Znany) return true;
  if (NumerBledu != 0) return false;
  uint8_t b = 0;
  if (OdczytanoBajtDanychUrzadzenia(BlokDanychUrzadzenia1, 48, &b)) {
    // Only bit 0 counts, so 05h gives 1 and 04h gives 0. A device that does not supply the byte is
    // taken to write these records.
    UstawFakt(f, static_cast<uint8_t>(b & 1));
    return true;
  }
  if (NumerBledu != 0) return false;
  UstawFakt(f, uint8_t{1});
  return true;
}

bool UstalonoWielkoscPamieciRAMiRTC() {
  auto& f = D().WielkoscPamieciRAMiRTC;
  if (f.Znany) return true;
  if (NumerBledu != 0) return false;
  uint32_t v = 0;
  if (LiczbaZBloku(BlokDanychUrzadzenia1, 44, 4, &v)) {
    UstawFakt(f, static_cast<int32_t>(v));
    return true;
  }
  if (NumerBledu != 0 || !UstalonoOdpowiedzNaFF()) return false;
  for (const auto& w : TablicaPamieciRAM)
    if (w.Typ == D().KodTypu.Wartosc) {
      UstawFakt(f, w.Wielkosc);
      return true;
    }
  // There is no default size: a type absent from the table ends with error 25, so a new device
  // type that does not report its size needs a row there.
  UstawienieBledu(25);
  return false;
}

// Works out which records hold the header area, reads them one by one and gathers their bytes in
// o.Bufor. Odczytany is set only at the very end, so a failed attempt is repeated from the start
// at the next call.
bool OdczytanoInformacjeOPamieciFiskalnej() {
  auto& o = D().ObszarNaglowka;
  if (o.Odczytany) return true;
  if (NumerBledu != 0) return false;
  if (!UstalonoWielkoscPamieciFiskalnej()) return false;
  uint32_t a = 0;
  if (!LiczbaZBloku(BlokDanychUrzadzenia0, 33, 2, &a)) {
    if (NumerBledu != 0) return false;
    a = DomyslnyPoczatekObszaru;
  }
  if (!UstalonoDlugoscRekorduZPamieciFiskalnej()) return false;
  const uint32_t s = static_cast<uint32_t>(D().WielkoscPamieciFiskalnej.Wartosc);
  const uint32_t l = D().DlugoscRekorduZPamieciFiskalnej.Wartosc;
  // The device's numbers must describe an area inside the memory.
  if (l == 0 || a > s) {
    UstawienieBledu(23);
    return false;
  }
  const uint32_t r = (s - a) % l;
  // Here a is the length of the area, c the 1-based position in the first record, e the position
  // in the last one and f the number of full records between. With s = 131072, a = 256 and l = 63,
  // r is 28, so c = 29, f = 221 / 63 = 3 and e = 32. That is 35 + 3 * 63 + 32 = 256 bytes.
  uint32_t c = r + 1, e = 0, f = 0;
  if (c == 1) {
    e = a % l;
    f = a / l;
  } else {
    // An area ending inside its first record is refused, since a + r - l would wrap below zero.
    if (a + r < l) {
      UstawienieBledu(23);
      return false;
    }
    f = a + r - l;
    e = f % l;
    f = f / l;
  }
  const uint32_t g = (s - a) / l;
  const uint32_t ostatni = g + f + (e != 0 ? 1 : 0);
  const uint32_t pierwszy = g + (c == 1 ? 1 : 0);
  // This must follow the computation of ostatni, which needs the 0 to know that no partly filled
  // record closes the area. From here on e is the last position to copy, and 0 would copy nothing.
  if (e == 0) e = l;
  if (ostatni < pierwszy) {
    UstawienieBledu(23);
    return false;
  }
  o.LiczbaBajtow = 0;
  for (uint32_t rek = pierwszy; rek <= ostatni; ++rek) {
    if (!OdczytanoRekordZPamieciFiskalnej(rek)) return false;
    const uint32_t od = rek == pierwszy ? c : 1;
    const uint32_t do_ = rek == ostatni ? e : l;
    for (uint32_t i = od; i <= do_; ++i) {
      // Both bounds are checked for each byte, because the lengths come from the device: the first
      // protects the destination buffer, the second the receive buffer, whose record bytes start
      // at index 1.
      if (o.LiczbaBajtow >= WielkoscObszaruNaglowkaPamieciFiskalnej || i >= DlugoscBuforaSekwencji) {
        UstawienieBledu(23);
        return false;
      }
      o.Bufor[o.LiczbaBajtow++] = BajtyOdebrane[i];
    }
  }
  if (!UstalonoOdpowiedzNaFF()) return false;
  // Mirrors the first byte to offset 195, where UkladInformacji looks for the status on this
  // device. The type must be known by then, hence the call just before.
  if (KasaVoskPolska() && o.LiczbaBajtow > 195) o.Bufor[195] = o.Bufor[0];
  o.PierwszyRekord = pierwszy;
  o.PozycjaWPierwszymRekordzie = c;
  o.OstatniRekord = ostatni;
  o.PozycjaWOstatnimRekordzie = e;
  o.PelneRekordy = (s - a) / l;
  o.Reszta = r == 0 ? l : r;
  o.LiczbaRekordow = f + o.PelneRekordy + 1 + (c != 1 ? 1 : 0) + (e != l ? 1 : 0);
  o.Odczytany = 1;
  return true;
}

bool OdczytanoNIPZPamieciFiskalnej() {
  if (!OdczytanoInformacjeOPamieciFiskalnej() || !UstalonoIloscLiniiNaglowka() || !UstalonoMaxDlugoscLiniiNaglowka())
    return false;
  auto& o = D().ObszarNaglowka;
  const uint8_t n = std::min<uint8_t>(D().IloscLiniiNaglowka.Wartosc, LiczbaLiniiNaglowkaWRekordzie);
  const uint8_t m = D().MaxDlugoscLiniiNaglowka.Wartosc;
  if (n == 0) return true;
  // An area too short to hold the attribute counts as attribute 0, that is, a half-length line
  // which is then spaced out.
  const uint8_t atrybut = o.LiczbaBajtow > AtrybutLiniiWObszarze ? o.Bufor[AtrybutLiniiWObszarze] : 0;
  // Bit 2 set means a full-length line, the opposite sense to bit 1 in OdczytanoLinieNaglowka,
  // where a set bit marks the half-length one. With m = 40, attribute 0 takes 20 characters.
  const std::size_t ile = (atrybut & 2) ? m : m / 2;
  Napis linia;
  for (std::size_t i = 0; i < ile && PoczatekLiniiWObszarze + i < o.LiczbaBajtow; ++i)
    linia.Dolacz(static_cast<char>(o.Bufor[PoczatekLiniiWObszarze + i]));
  if (!(atrybut & 2)) RozstrzelenieNapisuSpacjami(linia);
  auto& l = D().LinieNaglowka[n];
  TekstUrzadzeniaDoRekordu(linia.Widok(), l.Tekst);
  l.Znana = 1;
  return true;
}

bool OdczytanoLinieNaglowka() {
  if (NumerBledu != 0) return false;
  if (!UstalonoIloscLiniiNaglowka() || !UstalonoMaxDlugoscLiniiNaglowka()) return false;
  // The record holds seven lines; a device that reports more gets seven.
  const uint8_t n = std::min<uint8_t>(D().IloscLiniiNaglowka.Wartosc, LiczbaLiniiNaglowkaWRekordzie);
  const uint8_t m = D().MaxDlugoscLiniiNaglowka.Wartosc;
  for (uint8_t i = 1; i <= n; ++i) {
    auto& l = D().LinieNaglowka[i];
    // Lines already known are not asked for again, so a call repeated after an error resumes at
    // the first missing line.
    if (l.Znana) continue;
    // The answer is the attribute and 40 characters on every device,
    // whatever the device's line length (the program that lists the header
    // lines reads the same answer): a shorter line is padded by the device.
    const uint8_t kod = DrukarkaFruvaFPolska() ? KodLiniiNaglowkaFruvaF : KodLiniiNaglowka;
    const int odpowiedz = DlugoscOdpowiedziLiniiDlugiej;
    BajtyDoPoslania[1] = i;
    PoslanieSekwencjiSterujacej(kod, 1, 1, static_cast<uint8_t>(odpowiedz));
    if (NumerBledu == 101) {
      WyczyszczenieBleduIRozszerzenia();
      for (uint8_t k = i; k + 1 <= n; ++k) {
        auto& lk = D().LinieNaglowka[k];
        if (lk.Znana) continue;
        lk.Tekst.Wyczysc();
        UzupelnienieNapisuZPrawejStrony(lk.Tekst, m, ' ');
        lk.Znana = 1;
      }
      return OdczytanoNIPZPamieciFiskalnej();
    }
    if (NumerBledu != 0) return false;
    const uint8_t atrybut = BajtyOdebrane[1];
    // Only the characters the answer carries are taken.
    const int wAnswer = odpowiedz - 2;
    int ile = (atrybut & 1) ? m / 2 : m;
    // Keeps the copy within the 40 characters at BajtyOdebrane[2] to [41], even if the device
    // claims a longer line. With m = 48 and a clear attribute bit, 40 are taken.
    ile = std::max(0, std::min(ile, wAnswer));
    Napis linia;
    for (int k = 0; k < ile; ++k) linia.Dolacz(static_cast<char>(BajtyOdebrane[2 + k]));
    if (atrybut & 1) RozstrzelenieNapisuSpacjami(linia);
    TekstUrzadzeniaDoRekordu(linia.Widok(), l.Tekst);
    l.Znana = 1;
  }
  return true;
}
