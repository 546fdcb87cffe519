// The fiscal-printer test operations.
#include "reserve/testydf.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "frame/bledy.h"
#include "frame/logi.h"
#include "frame/sysproc.h"
#include "frame/sysstrin.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/sysseria.h"
#include "link/zadania.h"

uint8_t InicjowacGeneratorPseudolosowy = 1;
uint32_t CzasNaPowtorzeniaTestowDFMs = 300000;

namespace {

constexpr uint32_t KodInnyWydruk = 709;
constexpr uint32_t KodWydrukDoDokonczenia = 711;
constexpr uint32_t KodWymaganyRaport = 416;
constexpr uint32_t KodWymaganyRaportPrzedStawkami = 414;
constexpr uint8_t BladInnyWydruk = 74;
constexpr uint8_t BladOdmowy = 24;
constexpr uint8_t BladUniewaznienia = 241;

uint8_t Wynik() { return NumerBledu == 0 ? 1 : 0; }

void Log(const char* tekst) { ZapisanieLiniiDoPlikuLogaTestowDF(tekst); }

void LogLicznikow(const char* wzor, uint32_t a, uint32_t b) {
  char t[160];
  std::snprintf(t, sizeof t, wzor, static_cast<unsigned long>(a), static_cast<unsigned long>(b));
  Log(t);
}

void LogLicznikow3(const char* wzor, uint32_t a, uint32_t b, uint32_t c) {
  char t[160];
  std::snprintf(t, sizeof t, wzor, static_cast<unsigned long>(a), static_cast<unsigned long>(b),
                static_cast<unsigned long>(c));
  Log(t);
}

// The time a loop that repeats on the device's word may take.
class Termin {
 public:
  Termin() : koniec_(std::chrono::steady_clock::now() + std::chrono::milliseconds(CzasNaPowtorzeniaTestowDFMs)) {}
  bool Minal() const { return std::chrono::steady_clock::now() >= koniec_; }

 private:
  std::chrono::steady_clock::time_point koniec_;
};

// ---- TervoSTX exchanges.

// The requests of the steps as tables of their fields (the values by
// index).  A part that goes only on some runs (a return's mark, a
// discount, a text) is a row left out when its value is empty; a part that
// then goes as its bare letter has a table of its own, or a shorter one.

// "LIT": field G: A the name, B the rate letter, C the quantity, D the
// price, E the value, F the return mark (a return only), G and H the texts
// (when not empty), I the discount or markup (when there is one): element
// A its kind, B its amount or C its percentage.
enum WartoscLIT : uint8_t {
  LitNazwa, LitLitera, LitIlosc, LitCena, LitWartosc, LitZwrot, LitTekst2, LitTekst3, LitRodzaj, LitKwota, LitProcent,
  WartosciLIT
};
constexpr PoleZadania PolaLIT[] = {
    ZWartosci('G', 'A', LitNazwa),
    ZWartosci('G', 'B', LitLitera),
    ZWartosci('G', 'C', LitIlosc),
    ZWartosci('G', 'D', LitCena),
    ZWartosci('G', 'E', LitWartosc),
    Niepuste(ZWartosci('G', 'F', LitZwrot)),
    Niepuste(ZWartosci('G', 'G', LitTekst2)),
    Niepuste(ZWartosci('G', 'H', LitTekst3)),
    WElemencie('A', Niepuste(ZWartosci('G', 'I', LitRodzaj))),
    WElemencie('B', Niepuste(ZWartosci('G', 'I', LitKwota))),
    WElemencie('C', Niepuste(ZWartosci('G', 'I', LitProcent))),
};

// "LIS": field J: A the discount or markup (element A its kind, B its
// amount), B the storno mark (a storno only), then for a line named by its
// text C the rate letter and D the text; the last line has neither.
enum WartoscLIS : uint8_t { LisRodzaj, LisKwota, LisStorno, LisLitera, LisTekst, WartosciLIS };
constexpr PoleZadania PolaLIS[] = {
    WElemencie('A', ZWartosci('J', 'A', LisRodzaj)),
    WElemencie('B', ZWartosci('J', 'A', LisKwota)),
    Niepuste(ZWartosci('J', 'B', LisStorno)),
    ZWartosci('J', 'C', LisLitera),
    ZWartosci('J', 'D', LisTekst),
};
constexpr std::size_t WierszeLISOstatniejPozycji = 3;

// "LDS": field I: A the discount or markup (element A its kind, B its
// amount or C its percentage), B the storno mark (a storno only), C the
// rate letter (when given).
enum WartoscLDS : uint8_t { LdsRodzaj, LdsKwota, LdsProcent, LdsStorno, LdsLitera, WartosciLDS };
constexpr PoleZadania PolaLDS[] = {
    WElemencie('A', ZWartosci('I', 'A', LdsRodzaj)),
    WElemencie('B', Niepuste(ZWartosci('I', 'A', LdsKwota))),
    WElemencie('C', Niepuste(ZWartosci('I', 'A', LdsProcent))),
    Niepuste(ZWartosci('I', 'B', LdsStorno)),
    Niepuste(ZWartosci('I', 'C', LdsLitera)),
};

// "LOI": field D: A text 1, B text 2 (when not empty), C the number (when
// not 1), D the flag mark (flag 0 only).
constexpr PoleZadania PolaLOI[] = {ZWartosci('D', 'A', 0), Niepuste(ZWartosci('D', 'B', 1)),
                                   Niepuste(ZWartosci('D', 'C', 2)), Niepuste(ZWartosci('D', 'D', 3))};

// "LRP": field H: A the quantity, B the price, C the number, D the kind
// mark (kind 0 only), E the sign mark (sign 0 only).
constexpr PoleZadania PolaLRP[] = {ZWartosci('H', 'A', 0), ZWartosci('H', 'B', 1), ZWartosci('H', 'C', 2),
                                   Niepuste(ZWartosci('H', 'D', 3)), Niepuste(ZWartosci('H', 'E', 4))};

// "LCL": field R: A the amount that closes the receipt, or B alone that
// cancels it.
constexpr PoleZadania PolaLCLZamkniecia[] = {ZWartosci('R', 'A', 0)};
constexpr PoleZadania PolaLCLAnulowania[] = {StalaZadania('R', 'B', "")};

// "RRP": fields I and J; "LPC": field A ("0", or alone); "FTW": field A,
// the rates A to G; "SAR": field C, the type; "SQR": field A, the type.
constexpr PoleZadania PolaRRP[] = {StalaZadania('I', 0, "1"), StalaZadania('J', 0, "1")};
constexpr PoleZadania PolaLPC[] = {ZWartosci('A', 0, 0)};
constexpr PoleZadania PolaFTW[] = {ZWartosci('A', 'A', 0), ZWartosci('A', 'B', 1), ZWartosci('A', 'C', 2),
                                   ZWartosci('A', 'D', 3), ZWartosci('A', 'E', 4), ZWartosci('A', 'F', 5),
                                   ZWartosci('A', 'G', 6)};
constexpr PoleZadania PolaSAR[] = {ZWartosci('C', 0, 0)};
constexpr PoleZadania PolaSQR[] = {ZWartosci('A', 0, 0)};

// The fields of a step's request from its table and the step's values.
// False with error 11 for a text with a frame control byte or a request
// beyond one value; the steps take no input line, so no input field is
// named.  A request whose fields were not built is not sent: the link's
// exchange does nothing while an error is set.
bool ZbudowanoPolaKroku(TabelaZadania tabela, std::span<const std::string_view> wartosci, TFraMeString* pola) {
  return ZbudowanoPolaZadania(tabela, {.Wartosci = wartosci}, pola);
}

// A step's request: its fields built, then the exchange through the link.
bool WykonanoZadanieKroku(const char* mnemonik, TabelaZadania tabela, std::span<const std::string_view> wartosci) {
  return WykonanoZadanieZTabeli(mnemonik, tabela, {.Wartosci = wartosci});
}

// A number of the answer: decimal digits only, empty is 0.
bool LiczbaBezZnakuLubPusta(std::string_view t, uint32_t* v) {
  if (t.empty()) {
    *v = 0;
    return true;
  }
  return LiczbaDziesietna(t, v);
}

// Sends the request and receives the answer frame to it.  False when no
// such frame came (the link's error stands, 23 when it set none);
// otherwise the device's result code (field 1; empty is 0) is in *kod, or
// *kodLiczbowy is false when it is not a number.  The link's judgement of
// the code stands in NumerBledu.
bool OdpowiedzNaZadanie(const char* mnemonik, std::initializer_list<const TFraMeString*> pola, uint32_t* kod,
                        bool* kodLiczbowy) {
  WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, mnemonik, pola);
  if (!OdebranoOdpowiedzNaZadanie) {
    UstawienieBleduJesliBrak(23);
    return false;
  }
  TFraMeString pole;
  GetFieldFromSectionByNumber(TF_RamkaOdebrana.data_section, 1, &pole);
  *kodLiczbowy = LiczbaBezZnakuLubPusta(pole.Widok(), kod);
  return true;
}

// A request whose answer is judged by its result code alone: the code, or
// false with the error (no answer, or a code that is not a number: 23).
bool KodOdpowiedzi(const char* mnemonik, std::initializer_list<const TFraMeString*> pola, uint32_t* kod) {
  bool liczbowy = false;
  if (!OdpowiedzNaZadanie(mnemonik, pola, kod, &liczbowy)) return false;
  WyczyszczenieBleduIRozszerzenia();
  if (!liczbowy) {
    UstawienieBledu(23);
    return false;
  }
  return true;
}

// A device's result code that ends a step: error 236 with the code.
void KodOdmowy(uint32_t kod) { UstawienieBledu(236, static_cast<int32_t>(kod)); }

// "LCP": the printout in progress is finished; a refusal ends the step.
bool WykonanoLCP() {
  uint32_t kod = 0;
  if (!KodOdpowiedzi("LCP", {}, &kod)) return false;
  if (kod == 0) return true;
  KodOdmowy(kod);
  return false;
}

// The error that a code which kept repeating leaves when time is up.
void BladPowtarzanegoKodu(uint32_t kod) {
  if (kod == KodInnyWydruk) return UstawienieBledu(BladInnyWydruk);
  KodOdmowy(kod);
}

// The words of the TervoESC rate step (the printer's answers to D5h and
// the questions after its refusal).
constexpr uint32_t SlowoPrzyjeto = 0;
constexpr uint32_t SlowoZajeta = 1;
constexpr uint32_t SlowoSprzedazWDniu = 2;
void OdmowaStawek(uint32_t) {
  WyczyszczenieBleduIRozszerzenia();
  UstawienieBledu(BladOdmowy);
}

// ---- Repeating on the device's word.

// What a step does with the device's word.
enum class Dzialanie : uint8_t {
  Gotowe,     // the step ends with success
  Powtorz,    // ask again
  Raport,     // the device needs the daily report first
  Dokoncz,    // finish the printout in progress ("LCP"), then ask again
  Odmowa,     // the step ends with the device's word as its error
};

struct SlowoUrzadzenia {
  uint32_t Kod;
  Dzialanie Co;
};

// The rules of one step: its table of words (a word of no row takes
// `Inne`) and what ends it.
struct RegulyPowtarzania {
  std::span<const SlowoUrzadzenia> Slowa;
  Dzialanie Inne;
  // The step may force the daily report (at most once a call).
  bool RaportDozwolony;
  // Asked for the report again after it was forced: ask on without
  // forcing it (true), or end the step with `BladSlowa`.
  bool PowtarzacPoRaporcie;
  // A forced report that fails ends the whole run.
  bool BezRaportuKoniecProgramu;
  // The error of a word that ends the step, and of the last word when the
  // step's time is up.
  void (*BladSlowa)(uint32_t kod);
  void (*BladCzasu)(uint32_t kod);
};

// Sends the step's request once and takes the device's word into *kod;
// false ends the step with the error it set.
using Zapytanie = bool (*)(const void* kontekst, uint32_t* kod);

// Repeats the request on the device's word until the step's time is up.
// One call forces the daily report at most once: each forced report is an
// irreversible record of the fiscal memory, so a device that asks again
// after it does not get another.
uint8_t PowtarzanieNaSlowoUrzadzenia(const RegulyPowtarzania& r, Zapytanie zapytanie, const void* kontekst) {
  bool raportWymuszony = false;
  Termin termin;
  for (;;) {
    uint32_t kod = 0;
    if (!zapytanie(kontekst, &kod)) return 0;
    Dzialanie co = r.Inne;
    for (const SlowoUrzadzenia& s : r.Slowa)
      if (s.Kod == kod) {
        co = s.Co;
        break;
      }
    if (co == Dzialanie::Raport && (!r.RaportDozwolony || (raportWymuszony && !r.PowtarzacPoRaporcie)))
      co = Dzialanie::Odmowa;
    // Time up: nothing more is done on the device's word.
    if (co != Dzialanie::Gotowe && co != Dzialanie::Odmowa && termin.Minal()) {
      r.BladCzasu(kod);
      return 0;
    }
    switch (co) {
      case Dzialanie::Gotowe: return 1;
      case Dzialanie::Powtorz: break;
      case Dzialanie::Dokoncz:
        if (!WykonanoLCP()) return 0;
        break;
      case Dzialanie::Raport:
        if (raportWymuszony) break;
        raportWymuszony = true;
        if (!WymuszonoRaportDobowy()) {
          if (r.BezRaportuKoniecProgramu) ZakonczenieProgramu();
          return 0;
        }
        break;
      case Dzialanie::Odmowa: r.BladSlowa(kod); return 0;
    }
  }
}

std::string Kwota(uint32_t wartosc, uint32_t dziesietne) { return LiczbaZmiennoprzecinkowaZLiczbyCalkowitej(wartosc, dziesietne); }

// ---- TervoESC.

void Bajty4(std::size_t od, uint32_t v) {
  for (int i = 0; i < 4; ++i) BajtyDoPoslania[od + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

void Bajty2(std::size_t od, uint32_t v) {
  BajtyDoPoslania[od] = static_cast<uint8_t>(v);
  BajtyDoPoslania[od + 1] = static_cast<uint8_t>(v >> 8);
}

// The name cut or padded with spaces to n characters, in place, and copied
// to the send buffer from index `od`.
void TekstStalejDlugosci(Napis& tekst, std::size_t n, std::size_t od) {
  Napis t(tekst.Widok().substr(0, n));
  while (t.size() < n) t.Dolacz(' ');
  tekst = t;
  std::memcpy(&BajtyDoPoslania[od], t.c_str(), n);
}

// The last three rates are numbered one further on a TervoESC printer.
uint8_t LiteraStawkiESC(char litera) {
  struct Obrot {
    char z, na;
  };
  static constexpr Obrot Tablica[] = {{5, 6}, {6, 7}, {7, 5}, {'5', '6'}, {'6', '7'}, {'7', '5'},
                                      {'E', 'F'}, {'F', 'G'}, {'G', 'E'}};
  for (const auto& o : Tablica)
    if (o.z == litera) return static_cast<uint8_t>(o.na);
  return static_cast<uint8_t>(litera);
}

// The reason of a voided receipt: the status byte when printable, else its
// two hexadecimal digits.
void BladUniewaznieniaZPrzyczyna(uint8_t status) {
  char t[4];
  if (status >= 0x20 && status < 0x7F)
    std::snprintf(t, sizeof t, "%c", status);
  else
    std::snprintf(t, sizeof t, "%02X", status);
  UstawienieBledu(BladUniewaznienia);
  DodatkowyNapisDlaBleduRozszerzonego = t;
}

// After a data sequence that went through: has the printer voided the
// receipt?
void KontrolaUniewaznienia() {
  if (NumerBledu) return;
  PoslanieSekwencjiSterujacej(0x50, 2, 0, 0);
  if (NumerBledu) return;
  if (BajtyOdebrane[1] != 0) BladUniewaznieniaZPrzyczyna(BajtyOdebrane[1]);
}

void SekwencjaZDanymi(uint8_t kod, uint8_t ile) {
  PoslanieSekwencjiSterujacej(kod, 0, ile, 0);
  KontrolaUniewaznienia();
}

uint64_t Potega10(uint32_t n) {
  uint64_t p = 1;
  for (uint32_t i = 0; i < n; ++i) p *= 10;
  return p;
}

// a x b / 10^dziesietne in 64 bits, half up.  10^20 is above any product of
// two 32-bit numbers: beyond 19 decimals it is less than half a unit.
uint64_t IloczynWJednostkach(uint32_t a, uint32_t b, uint64_t dziesietne) {
  if (dziesietne > 19) return 0;
  const uint64_t iloczyn = static_cast<uint64_t>(a) * b;
  const uint64_t dzielnik = Potega10(static_cast<uint32_t>(dziesietne));
  const uint64_t c = iloczyn / dzielnik, r = iloczyn % dzielnik;
  return c + (r >= dzielnik - r ? 1 : 0);
}

// Counters of five bytes each, low byte first, in the answer bytes from 1:
// the low 32 bits of each; a fifth byte or a sum beyond 32 bits is error 23.
bool OdczytanoLiczniki35(uint32_t* suma, uint32_t* wartosci) {
  uint32_t w[7] = {};
  uint64_t s = 0;
  for (int k = 0; k < 7; ++k) {
    const uint8_t* b = &BajtyOdebrane[1 + 5 * k];
    if (b[4] != 0) {
      UstawienieBledu(23);
      return false;
    }
    w[k] = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
    s += w[k];
  }
  if (s > UINT32_MAX) {
    UstawienieBledu(23);
    return false;
  }
  if (wartosci)
    for (int k = 0; k < 7; ++k) wartosci[k] = w[k];
  if (suma) *suma = static_cast<uint32_t>(s);
  return true;
}

void OdjecieOdSumy(uint32_t* suma, uint32_t kwota) { *suma = *suma > kwota ? *suma - kwota : 0; }

void DodanieDoSumy(uint32_t* suma, uint32_t kwota) {
  const uint64_t s = static_cast<uint64_t>(*suma) + kwota;
  *suma = s > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(s);
}

// A percentage (with its own number of decimals) of an amount in
// hundredths, in hundredths, half up: the product in 64 bits; false with
// error 11 when the result does not fit 32 bits.
bool ProcentKwoty(uint32_t kwota, uint32_t procent, uint32_t precyzja, uint32_t* wynik) {
  const uint64_t w = IloczynWJednostkach(kwota, procent, static_cast<uint64_t>(precyzja) + 2);
  if (w > UINT32_MAX) {
    UstawienieBleduJesliBrak(11);
    return false;
  }
  *wynik = static_cast<uint32_t>(w);
  return true;
}

}  // namespace

// ---- Number helpers.

const char* LiczbaZmiennoprzecinkowaZLiczbyCalkowitej(uint32_t wartosc, uint32_t dziesietne) {
  std::string cyfry = std::to_string(wartosc);
  if (dziesietne > MaksymalnaDlugoscNapisu - 2) dziesietne = static_cast<uint32_t>(MaksymalnaDlugoscNapisu - 2);
  if (cyfry.size() <= dziesietne) cyfry.insert(0, dziesietne + 1 - cyfry.size(), '0');
  std::string t = cyfry;
  if (dziesietne > 0) t.insert(t.size() - dziesietne, 1, ',');
  StringZwracanyPrzezFunkcje = t;
  return StringZwracanyPrzezFunkcje.c_str();
}

void MnozenieLiczbZOkreslonaPrecyzja(uint32_t a, uint32_t precyzjaA, uint32_t b, uint32_t precyzjaB,
                                     uint32_t* iloczyn, uint32_t* precyzjaIloczynu) {
  uint64_t w = static_cast<uint64_t>(a) * b;
  uint64_t p = static_cast<uint64_t>(precyzjaA) + precyzjaB;
  while (p > 0 && w % 10 == 0) {
    w /= 10;
    --p;
  }
  *iloczyn = static_cast<uint32_t>(w);
  *precyzjaIloczynu = static_cast<uint32_t>(p);
}

void KonwersjaPrecyzji(uint32_t* wartosc, int32_t staraPrecyzja, int32_t nowaPrecyzja) {
  if (staraPrecyzja == nowaPrecyzja) return;
  if (nowaPrecyzja < staraPrecyzja) {
    const int64_t o = static_cast<int64_t>(staraPrecyzja) - nowaPrecyzja;
    if (o > 19) {
      *wartosc = 0;
      return;
    }
    const uint64_t dzielnik = Potega10(static_cast<uint32_t>(o));
    const uint64_t w = *wartosc / dzielnik, reszta = *wartosc % dzielnik;
    *wartosc = static_cast<uint32_t>(w + (2 * reszta >= dzielnik ? 1 : 0));
    return;
  }
  const int64_t o = static_cast<int64_t>(nowaPrecyzja) - staraPrecyzja;
  uint64_t w = *wartosc;
  for (int64_t i = 0; i < o && w != 0; ++i) {
    w *= 10;
    if (w > UINT32_MAX) return UstawienieBleduJesliBrak(11);
  }
  *wartosc = static_cast<uint32_t>(w);
}

uint32_t WylosujLiczbeTypuLong(uint32_t najmniejsza, uint32_t najwieksza) {
  if (InicjowacGeneratorPseudolosowy) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    InicjowacGeneratorPseudolosowy = 0;
  }
  if (najmniejsza > najwieksza) std::swap(najmniejsza, najwieksza);
  if (najmniejsza == najwieksza) return najmniejsza;
  // Two draws of the generator cover every 32-bit number.
  const uint64_t losowa = (static_cast<uint64_t>(static_cast<unsigned>(std::rand())) << 31) ^
                          static_cast<uint64_t>(static_cast<unsigned>(std::rand()));
  const uint64_t zakres = static_cast<uint64_t>(najwieksza) - najmniejsza + 1;
  return static_cast<uint32_t>(najmniejsza + losowa % zakres);
}

uint8_t AnulowanoKonkretnyBlad(unsigned indeks, int32_t rozszerzony, const char* tekst) {
  if (NumerBledu == WartoscNumeruBledu(indeks) && NumerBleduRozszerzonego == rozszerzony &&
      DodatkowyNapisDlaBleduRozszerzonego.Widok() == std::string_view(tekst ? tekst : ""))
    WyczyszczenieBleduIRozszerzenia();
  return Wynik();
}

// ---- Receipts.

uint8_t WymuszonoRaportDobowy() {
  if (NumerBledu) return 0;
  Log("Wymuszenie raportu dobowego:");
  return ProtokolemTervoSTX() ? WymuszonoRaportDobowyProtokolemSTX() : WymuszonoRaportDobowyProtokolemESC();
}

uint8_t WymuszonoRaportDobowyProtokolemSTX() {
  if (NumerBledu) return 0;
  // Whatever the device answered, the report counts as done, unless
  // another printout is still running.
  static constexpr SlowoUrzadzenia Slowa[] = {{KodInnyWydruk, Dzialanie::Powtorz}};
  static constexpr RegulyPowtarzania Reguly = {Slowa, Dzialanie::Gotowe, false, false, false, KodOdmowy,
                                               BladPowtarzanegoKodu};
  return PowtarzanieNaSlowoUrzadzenia(Reguly, [](const void*, uint32_t* kod) {
    auto pola = std::make_unique<TFraMeString>();
    return ZbudowanoPolaKroku(PolaRRP, {}, pola.get()) && KodOdpowiedzi("RRP", {pola.get()}, kod);
  }, nullptr);
}

uint8_t WymuszonoRaportDobowyProtokolemESC() {
  if (NumerBledu) return 0;
  PoslanieSekwencjiSterujacej(0x25, 1, 0, 0);
  return Wynik();
}

uint8_t CzekaniePrzedRozpoczeciemWydruku(uint8_t poleA, uint8_t raportDozwolony) {
  if (NumerBledu) return 0;
  Log("Czekanie na zakonczenie wydruku:");
  return ProtokolemTervoSTX() ? CzekaniePrzedRozpoczeciemWydrukuProtokolemSTX(poleA, raportDozwolony)
                    : CzekaniePrzedRozpoczeciemWydrukuProtokolemESC(raportDozwolony);
}

uint8_t CzekaniePrzedRozpoczeciemWydrukuProtokolemSTX(uint8_t poleA, uint8_t raportDozwolony) {
  if (NumerBledu) return 0;
  // The printer's state is field B of the answer.
  static constexpr SlowoUrzadzenia Slowa[] = {{0, Dzialanie::Gotowe},
                                              {KodWydrukDoDokonczenia, Dzialanie::Dokoncz},
                                              {KodWymaganyRaport, Dzialanie::Raport},
                                              {KodInnyWydruk, Dzialanie::Powtorz}};
  const RegulyPowtarzania reguly = {Slowa,
                                    Dzialanie::Odmowa,
                                    raportDozwolony != 0,
                                    false,
                                    false,
                                    KodOdmowy,
                                    BladPowtarzanegoKodu};
  return PowtarzanieNaSlowoUrzadzenia(reguly, [](const void* k, uint32_t* stan) {
    const std::string_view a[] = {*static_cast<const uint8_t*>(k) ? "0" : ""};
    auto pola = std::make_unique<TFraMeString>();
    uint32_t kod = 0;
    bool liczbowy = false;
    if (!ZbudowanoPolaKroku(PolaLPC, a, pola.get()) || !OdpowiedzNaZadanie("LPC", {pola.get()}, &kod, &liczbowy) ||
        NumerBledu)
      return false;
    UstawienieBledu(23);
    TFraMeString b;
    if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'B', 1, 1, &b)) return false;
    if (!LiczbaBezZnakuLubPusta(b.Widok(), stan)) return false;
    WyczyszczenieBleduIRozszerzenia();
    return true;
  }, &poleA);
}

uint8_t CzekaniePrzedRozpoczeciemWydrukuProtokolemESC(uint8_t raportDozwolony) {
  if (NumerBledu) return 0;
  Moje_delay(500);
  bool raportWymuszony = false;
  Termin termin;
  for (;; ) {
    if (termin.Minal()) {
      UstawienieBledu(BladInnyWydruk);
      return 0;
    }
    char stan[4] = "???";
    PoslanieSekwencjiSterujacej(0xF5, 2, 0, 0);
    if (NumerBledu) return 0;
    const uint8_t status = BajtyOdebrane[1];
    if (status == 0x04 && raportDozwolony && !raportWymuszony) {
      raportWymuszony = true;
      if (!WymuszonoRaportDobowy()) return 0;
      continue;
    }
    if (status != 0x06) return 1;
    PoslanieSekwencjiSterujacej(0x54, 2, 0, 0);
    if (NumerBledu) return 0;
    if (BajtyOdebrane[1] & 0x80) return 1;
    stan[0] = (BajtyOdebrane[1] & 0x02) ? '1' : '0';
    PoslanieSekwencjiSterujacej(0x55, 2, 0, 0);
    if (NumerBledu) return 0;
    const uint8_t b55 = BajtyOdebrane[1];
    if (b55 & 0x06) return 1;
    stan[1] = (b55 & 0x01) ? '1' : '0';
    stan[2] = (b55 & 0x40) ? '1' : '0';
    if (b55 & 0x10) continue;
    const std::string_view s(stan, 3);
    if (s == "000") return 1;
    if (s == "011" || s == "100" || s == "111") {
      PoslanieSekwencjiSterujacej(0x2A, 1, 0, 0);
      if (NumerBledu) return 0;
    }
  }
}

uint8_t OtwartoParagon(uint32_t licznik1, uint32_t licznik2) {
  if (NumerBledu) return 0;
  LogLicznikow("Otwarcie paragonu %lu/%lu:", licznik1, licznik2);
  return ProtokolemTervoSTX() ? OtwartoParagonProtokolemSTX() : OtwartoParagonProtokolemESC();
}

uint8_t OtwartoParagonProtokolemSTX() {
  if (NumerBledu) return 0;
  WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "LOR", {});
  return Wynik();
}

uint8_t OtwartoParagonProtokolemESC() {
  if (NumerBledu) return 0;
  PoslanieSekwencjiSterujacej(0x21, 1, 0, 0);
  return Wynik();
}

uint8_t OtwartoFakture(uint32_t licznik1, uint32_t licznik2, Napis& tekst1, const Napis& tekst2, uint32_t numer,
                       uint8_t flaga) {
  if (NumerBledu) return 0;
  LogLicznikow("Otwarcie faktury %lu/%lu:", licznik1, licznik2);
  return ProtokolemTervoSTX() ? OtwartoFaktureProtokolemSTX(tekst1, tekst2, numer, flaga) : OtwartoFaktureProtokolemESC(tekst1);
}

uint8_t OtwartoFaktureProtokolemSTX(const Napis& tekst1, const Napis& tekst2, uint32_t numer, uint8_t flaga) {
  if (NumerBledu) return 0;
  const std::string n = numer != 1 ? std::to_string(numer) : std::string();
  const std::string_view w[] = {tekst1.Widok(), tekst2.Widok(), n, flaga ? "" : "0"};
  WykonanoZadanieKroku("LOI", PolaLOI, w);
  return Wynik();
}

uint8_t OtwartoFaktureProtokolemESC(Napis& tekst1) {
  if (NumerBledu) return 0;
  TekstStalejDlugosci(tekst1, 20, 1);
  PoslanieSekwencjiSterujacej(0x4D, 1, 20, 1);
  return Wynik();
}

uint8_t ZamknietoParagon(uint32_t licznik1, uint32_t licznik2, uint8_t faktura, uint8_t anulowanie, uint32_t kwota) {
  if (NumerBledu) return 0;
  char t[160];
  std::snprintf(t, sizeof t, "%s %s %lu/%lu:", anulowanie ? "Anulowanie" : "Zamkniecie", faktura ? "faktury" : "paragonu",
                static_cast<unsigned long>(licznik1), static_cast<unsigned long>(licznik2));
  Log(t);
  if (!ProtokolemTervoSTX()) return ZamknietoParagonProtokolemESC(anulowanie, kwota);
  const std::string a = Kwota(kwota, 2);
  const std::string_view w[] = {a};
  ZbudowanoPolaKroku(anulowanie ? TabelaZadania(PolaLCLAnulowania) : TabelaZadania(PolaLCLZamkniecia), w,
                     &TFS_NapisPomocniczy);
  return ZamknietoParagonProtokolemSTX(TFS_NapisPomocniczy);
}

uint8_t ZamknietoParagonProtokolemSTX(const TFraMeString& poleR) {
  if (NumerBledu) return 0;
  TFraMeString r = poleR;
  WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "LCL", {&r});
  return Wynik();
}

uint8_t ZamknietoParagonProtokolemESC(uint8_t anulowanie, uint32_t kwota) {
  if (NumerBledu) return 0;
  if (anulowanie) {
    PoslanieSekwencjiSterujacej(0x23, 1, 0, 0);
    return Wynik();
  }
  Bajty4(1, kwota);
  PoslanieSekwencjiSterujacej(0x07, 0, 4, 0);
  if (NumerBledu == 0) PoslanieSekwencjiSterujacej(0x24, 1, 0, 0);
  return Wynik();
}

// ---- Items, packaging and discounts.

bool WartoscLinii(uint32_t ilosc, uint32_t dziesietne, uint32_t cena, uint32_t* wartosc) {
  const uint64_t w = IloczynWJednostkach(ilosc, cena, dziesietne);
  if (w > UINT32_MAX) {
    UstawienieBleduJesliBrak(11);
    return false;
  }
  *wartosc = static_cast<uint32_t>(w);
  return true;
}

uint8_t WydrukowanoPozycje(uint32_t l1, uint32_t l2, uint32_t l3, uint8_t sprzedaz, Napis& nazwa, char litera,
                           uint32_t cena, uint32_t dziesietneIlosci, uint32_t ilosc, Napis& tekst2, const Napis& tekst3,
                           uint8_t rabat, uint8_t kwotowy, uint32_t wartoscRabatu, uint32_t precyzjaProcentu,
                           uint32_t* suma) {
  if (NumerBledu) return 0;
  LogLicznikow3("Pozycja sprzedazy %lu/%lu/%lu:", l1, l2, l3);
  uint32_t wartosc = 0;
  if (!WartoscLinii(ilosc, dziesietneIlosci, cena, &wartosc)) return 0;
  if (ProtokolemTervoSTX())
    WydrukowanoPozycjeProtokolemSTX(sprzedaz, nazwa, litera, cena, dziesietneIlosci, ilosc, wartosc, tekst2, tekst3,
                                    rabat, kwotowy, wartoscRabatu, precyzjaProcentu);
  else
    WydrukowanoPozycjeProtokolemESC(sprzedaz, nazwa, litera, cena, dziesietneIlosci, ilosc, wartosc, tekst2);
  if (NumerBledu || suma == nullptr) return Wynik();
  if (sprzedaz)
    DodanieDoSumy(suma, wartosc);
  else
    OdjecieOdSumy(suma, wartosc);
  if (ProtokolemTervoSTX() && wartoscRabatu != 0) {
    uint32_t kwota = wartoscRabatu;
    if (!kwotowy && !ProcentKwoty(wartosc, wartoscRabatu, precyzjaProcentu, &kwota)) return 0;
    if (rabat)
      OdjecieOdSumy(suma, kwota);
    else
      DodanieDoSumy(suma, kwota);
  }
  return Wynik();
}

uint8_t WydrukowanoPozycjeProtokolemSTX(uint8_t sprzedaz, const Napis& nazwa, char litera, uint32_t cena,
                                        uint32_t dziesietneIlosci, uint32_t ilosc, uint32_t wartoscLinii,
                                        const Napis& tekst2, const Napis& tekst3, uint8_t rabat, uint8_t kwotowy,
                                        uint32_t wartoscRabatu, uint32_t precyzjaProcentu) {
  if (NumerBledu) return 0;
  const char l[2] = {litera, 0};
  std::string_view rodzaj;
  std::string kwotaRabatu, procent;
  if (wartoscRabatu != 0) {
    rodzaj = rabat ? "1" : "0";
    if (kwotowy) {
      kwotaRabatu = Kwota(wartoscRabatu, 2);
    } else {
      uint32_t p = wartoscRabatu;
      KonwersjaPrecyzji(&p, static_cast<int32_t>(precyzjaProcentu), 2);
      procent = Kwota(p, 2);
    }
  }
  if (NumerBledu) return 0;
  const std::string i = Kwota(ilosc, dziesietneIlosci), c = Kwota(cena, 2), w = Kwota(wartoscLinii, 2);
  const std::string_view wartosci[WartosciLIT] = {
      nazwa.Widok(), l, i, c, w, sprzedaz ? "" : "0", tekst2.Widok(), tekst3.Widok(), rodzaj, kwotaRabatu, procent};
  WykonanoZadanieKroku("LIT", PolaLIT, wartosci);
  return Wynik();
}

uint8_t WydrukowanoPozycjeProtokolemESC(uint8_t sprzedaz, Napis& nazwa, char litera, uint32_t cena,
                                        uint32_t dziesietneIlosci, uint32_t ilosc, uint32_t wartoscLinii,
                                        Napis& tekst2) {
  if (NumerBledu) return 0;
  if (dziesietneIlosci > 255) {
    UstawienieBledu(11);
    return 0;
  }
  BajtyDoPoslania[1] = sprzedaz ? ' ' : '-';
  TekstStalejDlugosci(nazwa, 28, 2);
  BajtyDoPoslania[30] = 0x00;
  Bajty4(31, ilosc);
  BajtyDoPoslania[35] = static_cast<uint8_t>(dziesietneIlosci);
  TekstStalejDlugosci(tekst2, 4, 36);
  Bajty4(40, cena);
  BajtyDoPoslania[44] = 0x1B;
  BajtyDoPoslania[45] = LiteraStawkiESC(litera);
  Bajty4(46, wartoscLinii);
  SekwencjaZDanymi(0x06, 49);
  return Wynik();
}

uint8_t WydrukowanoOpakowanie(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t ilosc, uint32_t dziesietne,
                              uint32_t cena, uint32_t numer, uint8_t rodzaj, uint8_t znak) {
  if (NumerBledu) return 0;
  LogLicznikow3("Opakowanie %lu/%lu/%lu:", l1, l2, l3);
  return ProtokolemTervoSTX() ? WydrukowanoOpakowanieProtokolemSTX(ilosc, dziesietne, cena, numer, rodzaj, znak)
                    : WydrukowanoOpakowanieProtokolemESC(ilosc, dziesietne, cena, numer, rodzaj, znak);
}

uint8_t WydrukowanoOpakowanieProtokolemSTX(uint32_t ilosc, uint32_t dziesietne, uint32_t cena, uint32_t numer,
                                           uint8_t rodzaj, uint8_t znak) {
  if (NumerBledu) return 0;
  const std::string a = Kwota(ilosc, dziesietne), b = Kwota(cena, 2), c = std::to_string(numer);
  const std::string_view w[] = {a, b, c, rodzaj ? "" : "0", znak ? "" : "0"};
  WykonanoZadanieKroku("LRP", PolaLRP, w);
  return Wynik();
}

uint8_t WydrukowanoOpakowanieProtokolemESC(uint32_t ilosc, uint32_t dziesietne, uint32_t cena, uint32_t numer,
                                           uint8_t rodzaj, uint8_t znak) {
  if (NumerBledu) return 0;
  const uint64_t calosc = dziesietne > 19 ? 0 : ilosc / Potega10(dziesietne);
  if (numer > 0xFFFF || calosc > 0xFFFF) {
    UstawienieBledu(11);
    return 0;
  }
  BajtyDoPoslania[1] = znak ? ' ' : '-';
  BajtyDoPoslania[2] = rodzaj ? 'S' : 'Z';
  Bajty2(3, numer);
  Bajty2(5, static_cast<uint32_t>(calosc));
  Bajty4(7, cena);
  PoslanieSekwencjiSterujacej(0x17, 0, 10, 1);
  if (!OdebranoPierwszyBajtOdpowiedzi) return Wynik();
  if (PierwszyBajtOdpowiedzi == ACK) {
    WyczyszczenieBleduIRozszerzenia();
    return 1;
  }
  if (PierwszyBajtOdpowiedzi != NAK) return Wynik();
  // Refused: has the printer voided the receipt, or only the line?
  WyczyszczenieBleduIRozszerzenia();
  PoslanieSekwencjiSterujacej(0x50, 2, 0, 0);
  if (NumerBledu) return 0;
  const uint8_t status = BajtyOdebrane[1];
  if (status == 0x00 || status == ACK)
    UstawienieBledu(BladOdmowy);
  else
    BladUniewaznieniaZPrzyczyna(status);
  return 0;
}

uint8_t RabatNarzutDoPozycji(uint32_t l1, uint32_t l2, uint32_t l3, uint8_t rabat, uint32_t kwota, uint8_t storno,
                             char litera, Napis& tekst, uint32_t* suma) {
  if (NumerBledu) return 0;
  LogLicznikow3(rabat ? "Rabat %lu/%lu/%lu:" : "Narzut %lu/%lu/%lu:", l1, l2, l3);
  if (ProtokolemTervoSTX())
    RabatNarzutDoPozycjiProtokolemSTX(rabat, kwota, storno, litera, tekst);
  else
    RabatNarzutDoPozycjiProtokolemESC(rabat, kwota, storno, litera, tekst);
  if (suma) {
    if ((rabat != 0) == (storno != 0))
      DodanieDoSumy(suma, kwota);
    else
      OdjecieOdSumy(suma, kwota);
  }
  return Wynik();
}

uint8_t RabatNarzutDoPozycjiProtokolemSTX(uint8_t rabat, uint32_t kwota, uint8_t storno, char litera,
                                          const Napis& tekst) {
  if (NumerBledu) return 0;
  const char l[2] = {litera, 0};
  const std::string k = Kwota(kwota, 2);
  const std::string_view w[WartosciLIS] = {rabat ? "1" : "0", k, storno ? "0" : "", l, tekst.Widok()};
  const TabelaZadania tabela = tekst.empty() ? TabelaZadania(PolaLIS).first(WierszeLISOstatniejPozycji) : PolaLIS;
  WykonanoZadanieKroku("LIS", tabela, w);
  return Wynik();
}

uint8_t RabatNarzutDoPozycjiProtokolemESC(uint8_t rabat, uint32_t kwota, uint8_t storno, char litera, Napis& tekst) {
  if (NumerBledu) return 0;
  if (tekst.empty()) return RabatNarzutDoOstatniejPozycjiProtokolemESC(rabat, kwota);
  BajtyDoPoslania[1] = storno ? '-' : ' ';
  BajtyDoPoslania[2] = rabat ? 'R' : 'N';
  TekstStalejDlugosci(tekst, 40, 3);
  BajtyDoPoslania[43] = LiteraStawkiESC(litera);
  Bajty4(44, kwota);
  std::memset(&BajtyDoPoslania[48], ' ', 22);
  SekwencjaZDanymi(0x1A, 69);
  return Wynik();
}

uint8_t RabatNarzutDoOstatniejPozycjiProtokolemESC(uint8_t rabat, uint32_t kwota) {
  if (NumerBledu) return 0;
  BajtyDoPoslania[1] = rabat ? '-' : ' ';
  Bajty4(2, kwota);
  SekwencjaZDanymi(0x18, 5);
  return Wynik();
}

uint8_t RabatNarzutPodsuma(uint32_t l1, uint32_t l2, uint32_t l3, uint8_t rabat, uint8_t kwotowy, uint32_t wartosc,
                           uint32_t precyzja, uint8_t storno, char litera, uint32_t* suma) {
  if (NumerBledu) return 0;
  LogLicznikow3(rabat ? "Rabat (podsuma) %lu/%lu/%lu:" : "Narzut (podsuma) %lu/%lu/%lu:", l1, l2, l3);
  if (ProtokolemTervoSTX())
    RabatNarzutPodsumaProtokolemSTX(rabat, kwotowy, wartosc, precyzja, storno, litera);
  else if (kwotowy)
    RabatNarzutKwotowyPodsumaProtokolemESC(rabat, wartosc, storno);
  else
    RabatNarzutProcentowyPodsumaProtokolemESC(rabat, wartosc, precyzja);
  if (suma) {
    if (!kwotowy) {
      uint32_t kwota = 0;
      if (!ProcentKwoty(*suma, wartosc, precyzja, &kwota)) return 0;
      if (rabat)
        OdjecieOdSumy(suma, kwota);
      else
        DodanieDoSumy(suma, kwota);
    } else if ((rabat != 0) == (storno != 0)) {
      DodanieDoSumy(suma, wartosc);
    } else {
      OdjecieOdSumy(suma, wartosc);
    }
  }
  return Wynik();
}

uint8_t RabatNarzutPodsumaProtokolemSTX(uint8_t rabat, uint8_t kwotowy, uint32_t wartosc, uint32_t precyzja,
                                        uint8_t storno, char litera) {
  if (NumerBledu) return 0;
  std::string kwotaRabatu, procent;
  if (kwotowy) {
    kwotaRabatu = Kwota(wartosc, 2);
  } else {
    uint32_t p = wartosc;
    KonwersjaPrecyzji(&p, static_cast<int32_t>(precyzja), 2);
    procent = Kwota(p, 2);
  }
  if (NumerBledu) return 0;
  const char l[2] = {litera, 0};
  const std::string_view w[WartosciLDS] = {rabat ? "1" : "0", kwotaRabatu, procent, storno ? "0" : "", l};
  WykonanoZadanieKroku("LDS", PolaLDS, w);
  return Wynik();
}

uint8_t RabatNarzutProcentowyPodsumaProtokolemESC(uint8_t rabat, uint32_t wartosc, uint32_t precyzja) {
  if (NumerBledu) return 0;
  uint32_t p = wartosc;
  KonwersjaPrecyzji(&p, static_cast<int32_t>(precyzja), 2);
  if (NumerBledu) return 0;
  if (p > 0xFFFF) {
    UstawienieBledu(11);
    return 0;
  }
  BajtyDoPoslania[1] = rabat ? 'R' : 'N';
  Bajty2(2, p);
  SekwencjaZDanymi(0x1C, 3);
  return Wynik();
}

uint8_t RabatNarzutKwotowyPodsumaProtokolemESC(uint8_t rabat, uint32_t kwota, uint8_t storno) {
  if (NumerBledu) return 0;
  BajtyDoPoslania[1] = storno ? '-' : ' ';
  BajtyDoPoslania[2] = rabat ? 'R' : 'N';
  Bajty4(3, kwota);
  SekwencjaZDanymi(0x1D, 6);
  return Wynik();
}

// ---- Tax rates and counters.

uint8_t WprowadzonoStawki(const uint32_t (&stawki)[7]) {
  if (NumerBledu) return 0;
  Moje_delay(1000);
  Log("Wprowadzenie stawek podatkowych:");
  if (!ProtokolemTervoSTX()) return WprowadzonoStawkiProtokolemESC(stawki);
  char t[7][32];
  std::string_view w[7];
  for (int k = 0; k < 7; ++k) {
    if (stawki[k] == ZnacznikStawkiZwolnionej)
      std::snprintf(t[k], sizeof t[k], "=");
    else if (stawki[k] == ZnacznikStawkiRezerwowej)
      std::snprintf(t[k], sizeof t[k], "?");
    else
      std::snprintf(t[k], sizeof t[k], "%.2u,%.2u", static_cast<unsigned>(stawki[k] / 100),
                    static_cast<unsigned>(stawki[k] % 100));
    w[k] = t[k];
  }
  auto pole = std::make_unique<TFraMeString>();
  if (!ZbudowanoPolaKroku(PolaFTW, w, pole.get())) return 0;
  return WprowadzonoStawkiProtokolemSTX(*pole);
}

uint8_t WprowadzonoStawkiProtokolemSTX(const TFraMeString& poleA) {
  if (NumerBledu) return 0;
  TFraMeString pole = poleA;
  // Asked for the report again after it was forced, the step asks on
  // without forcing it until its time is up.
  static constexpr SlowoUrzadzenia Slowa[] = {{0, Dzialanie::Gotowe},
                                              {KodWymaganyRaport, Dzialanie::Raport},
                                              {KodWymaganyRaportPrzedStawkami, Dzialanie::Raport},
                                              {KodWydrukDoDokonczenia, Dzialanie::Dokoncz},
                                              {KodInnyWydruk, Dzialanie::Powtorz}};
  static constexpr RegulyPowtarzania Reguly = {Slowa,
                                               Dzialanie::Odmowa,
                                               true,
                                               true,
                                               false,
                                               KodOdmowy,
                                               BladPowtarzanegoKodu};
  return PowtarzanieNaSlowoUrzadzenia(Reguly, [](const void* k, uint32_t* kod) {
    TFraMeString p = *static_cast<const TFraMeString*>(k);
    return KodOdpowiedzi("FTW", {&p}, kod);
  }, &pole);
}

uint8_t WprowadzonoStawkiProtokolemESC(const uint32_t (&stawki)[7]) {
  if (NumerBledu) return 0;
  for (uint32_t s : stawki)
    if (s > 0xFFFF) {
      UstawienieBledu(11);
      return 0;
    }
  // The printer's word is its refusal of D5h and why: still busy (a status
  // bit of 54h or 55h, or another error of those questions: the next pass
  // clears it), or sales in the day.  A refusal of a question ends the
  // step, a failed line too.  Sales after the forced report, or time up,
  // end it with the refusal.
  static constexpr SlowoUrzadzenia Slowa[] = {{SlowoPrzyjeto, Dzialanie::Gotowe},
                                              {SlowoZajeta, Dzialanie::Powtorz},
                                              {SlowoSprzedazWDniu, Dzialanie::Raport}};
  static constexpr RegulyPowtarzania Reguly = {Slowa, Dzialanie::Powtorz, true, false, true, OdmowaStawek,
                                               OdmowaStawek};
  return PowtarzanieNaSlowoUrzadzenia(Reguly, [](const void* k, uint32_t* slowo) {
    const uint32_t(&s)[7] = *static_cast<const uint32_t(*)[7]>(k);
    WyczyszczenieBleduIRozszerzenia();
    Moje_delay(500);
    for (int i = 0; i < 7; ++i) {
      BajtyDoPoslania[1 + 2 * i] = static_cast<uint8_t>(s[i] >> 8);
      BajtyDoPoslania[2 + 2 * i] = static_cast<uint8_t>(s[i]);
    }
    PoslanieSekwencjiSterujacej(0xD5, 1, 14, 0);
    if (NumerBledu == 0) {
      *slowo = SlowoPrzyjeto;
      return true;
    }
    if (NumerBledu != BladOdmowy) return false;
    Moje_delay(1000);
    *slowo = SlowoZajeta;
    auto zapytanie = [](uint8_t kod, uint8_t potwierdzenie) {
      NumerBledu = 0;
      PoslanieSekwencjiSterujacej(kod, potwierdzenie, 0, 0);
      return NumerBledu;
    };
    uint8_t b = zapytanie(0x54, 2);
    if (b == BladOdmowy || BladTransportu(b)) return false;
    if (b != 0 || (BajtyOdebrane[1] & 0x02)) return true;
    b = zapytanie(0x55, 2);
    if (b == BladOdmowy || BladTransportu(b)) return false;
    if (b != 0 || (BajtyOdebrane[1] & 0x01)) return true;
    NumerBledu = 0;
    uint32_t suma = 0;
    OdczytanoSprzedazProtokolemESC(&suma, nullptr);
    b = NumerBledu;
    if (b == BladOdmowy || BladTransportu(b)) return false;
    if (b != 0) return true;
    bool sprzedaz = false;
    for (int i = 1; i <= 35; ++i) sprzedaz = sprzedaz || BajtyOdebrane[i] != 0;
    if (sprzedaz) *slowo = SlowoSprzedazWDniu;
    return true;
  }, &stawki);
}

uint8_t PobranoLicznikiKwotowe(uint32_t typ, uint32_t* suma, uint32_t* wartosci) {
  if (NumerBledu) return 0;
  if (ProtokolemTervoSTX()) {
    if (typ > 9) {
      UstawienieBledu(11);
      return 0;
    }
    const char t[2] = {static_cast<char>('0' + typ), 0};
    const std::string_view w[] = {t};
    auto c = std::make_unique<TFraMeString>();
    ZbudowanoPolaKroku(PolaSAR, w, c.get());
    return PobranoLicznikiKwotoweProtokolemSTX(*c, typ, suma, wartosci);
  }
  switch (typ) {
    case 3: return PobranoTotalizeryWParagonieProtokolemESC(suma, wartosci);
    case 1:
    case 2: return OdczytanoSprzedazProtokolemESC(suma, wartosci);
    case 5:
      if (wartosci)
        for (int k = 0; k < 7; ++k) wartosci[k] = 0;
      return OdczytanoWartoscAnulowanychParagonowProtokolemESC(suma);
    default:
      if (suma) *suma = 0;
      if (wartosci)
        for (int k = 0; k < 7; ++k) wartosci[k] = 0;
      return 1;
  }
}

uint8_t PobranoLicznikiKwotoweProtokolemSTX(const TFraMeString& poleC, uint32_t typ, uint32_t* suma,
                                            uint32_t* wartosci) {
  if (NumerBledu) return 0;
  TFraMeString c = poleC;
  if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "SAR", {&c})) return 0;
  const TFraMeString& sekcja = TF_RamkaOdebrana.data_section;
  UstawienieBledu(23);
  TFraMeString pole;
  if (!GetFieldFromSectionByDSC(sekcja, 'C', 1, 1, &pole)) return 0;
  uint32_t odczytany = 0;
  if (pole.length == 0 || !LiczbaBezZnakuLubPusta(pole.Widok(), &odczytany) || odczytany != typ) {
    // A counter of another type: nothing of it is taken.
    WyczyszczenieBleduIRozszerzenia();
    return 1;
  }
  TFraMeString d;
  if (!GetFieldFromSectionByDSC(sekcja, 'D', 1, 1, &d)) return 0;
  // An amount of the device's precision as a whole number of its units;
  // false for one that is not such an amount (a signed one included).
  auto kwota = [](TFraMeString& s, uint32_t* v) {
    if (!FrameStringContainsPriceOrAmount(&s, GlobalPricePrecision, GetPrecision(2))) return false;
    return s.length > 0 && LiczbaBezZnakuLubPusta(s.Widok(), v);
  };
  const bool jestE = LiczbaCzesciZLitera(d, ZnakRS, 'E') > 0;
  if (jestE) {
    TFraMeString e;
    uint32_t v = 0;
    if (!GetSubfieldFromFieldByDSC(d, 'E', 1, 1, &e) || !kwota(e, &v)) return 0;
    if (suma) *suma = v;
  }
  if (typ >= 1 && typ <= 3 && wartosci && LiczbaCzesciZLitera(d, ZnakRS, 'A') == 1) {
    TFraMeString a;
    GetSubfieldFromFieldByDSC(d, 'A', 1, 1, &a);
    for (int k = 0; k < 7; ++k) {
      const char litera = static_cast<char>('A' + k);
      if (LiczbaCzesciZLitera(a, ZnakUS, litera) != 1) continue;
      TFraMeString el;
      GetElementFromSubfieldByDSC(a, litera, 1, 1, &el);
      uint32_t v = 0;
      if (kwota(el, &v)) wartosci[k] = v;
    }
  }
  // The answer counts once its total has been read.
  if (jestE) WyczyszczenieBleduIRozszerzenia();
  return Wynik();
}

uint8_t PobranoTotalizeryWParagonieProtokolemESC(uint32_t* suma, uint32_t* wartosci) {
  if (NumerBledu) return 0;
  PoslanieSekwencjiSterujacej(0x85, 36, 0, 0);
  if (NumerBledu) return 0;
  OdczytanoLiczniki35(suma, wartosci);
  return Wynik();
}

uint8_t OdczytanoSprzedazProtokolemESC(uint32_t* suma, uint32_t* wartosci) {
  if (NumerBledu) return 0;
  PoslanieSekwencjiSterujacej(0xDA, 36, 0, 0);
  if (NumerBledu) return 0;
  OdczytanoLiczniki35(suma, wartosci);
  return Wynik();
}

uint8_t OdczytanoWartoscAnulowanychParagonowProtokolemESC(uint32_t* suma) {
  if (NumerBledu) return 0;
  PoslanieSekwencjiSterujacej(0xF7, 8, 0, 0);
  if (NumerBledu) return 0;
  if (suma)
    *suma = static_cast<uint32_t>(BajtyOdebrane[3]) | static_cast<uint32_t>(BajtyOdebrane[4]) << 8 |
            static_cast<uint32_t>(BajtyOdebrane[5]) << 16 | static_cast<uint32_t>(BajtyOdebrane[6]) << 24;
  return 1;
}

uint8_t PobranoLicznikiIlosciowe(uint32_t typ, uint32_t* ile) {
  if (NumerBledu) return 0;
  if (ProtokolemTervoSTX()) {
    if (typ > 9) {
      UstawienieBledu(11);
      return 0;
    }
    const char t[2] = {static_cast<char>('0' + typ), 0};
    const std::string_view w[] = {t};
    auto a = std::make_unique<TFraMeString>();
    ZbudowanoPolaKroku(PolaSQR, w, a.get());
    return PobranoLicznikiIloscioweProtokolemSTX(*a, typ, ile);
  }
  if (typ == 2) return PobranoLicznikParagonowAnulowanychProtokolemESC(ile);
  if (ile) *ile = 0;
  return 1;
}

uint8_t PobranoLicznikiIloscioweProtokolemSTX(const TFraMeString& poleA, uint32_t typ, uint32_t* ile) {
  if (NumerBledu) return 0;
  TFraMeString a = poleA;
  if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "SQR", {&a})) return 0;
  const TFraMeString& sekcja = TF_RamkaOdebrana.data_section;
  UstawienieBledu(23);
  TFraMeString pole;
  if (!GetFieldFromSectionByDSC(sekcja, 'A', 1, 1, &pole)) return 0;
  uint32_t odczytany = 0;
  if (pole.length == 0 || !LiczbaBezZnakuLubPusta(pole.Widok(), &odczytany) || odczytany != typ) {
    WyczyszczenieBleduIRozszerzenia();
    return 1;
  }
  if (!GetFieldFromSectionByDSC(sekcja, 'B', 1, 1, &pole)) return 0;
  uint32_t v = 0;
  if (pole.length == 0 || !LiczbaBezZnakuLubPusta(pole.Widok(), &v)) return 0;
  if (ile) *ile = v;
  WyczyszczenieBleduIRozszerzenia();
  return 1;
}

uint8_t PobranoLicznikParagonowAnulowanychProtokolemESC(uint32_t* ile) {
  if (NumerBledu) return 0;
  PoslanieSekwencjiSterujacej(0xF7, 8, 0, 0);
  if (NumerBledu) return 0;
  if (ile) *ile = static_cast<uint32_t>(BajtyOdebrane[1]) | static_cast<uint32_t>(BajtyOdebrane[2]) << 8;
  return 1;
}
