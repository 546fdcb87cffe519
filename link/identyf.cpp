// Device identification.
#include "link/identyf.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <span>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/logi.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/buftypow.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/rs.h"
#include "link/sekwencj.h"
#include "link/start.h"
#include "link/tervostx.h"
#include "link/typkasy.h"
#include "services/towarpro.h"

// Each entry keeps one device-data block, so a block is asked for once and later bytes come from
// memory. ZerowanieTablicyDanychUrzadzeniaWKomputerze must run before the first read: until then
// each Id is 0, and Blok finds no entry for blocks 1 and 128.
BlokDanychUrzadzenia TablicaDanychUrzadzeniaWKomputerze[LiczbaBlokowDanychUrzadzenia];
uint8_t IloscTowarowOdczytanoZPliku = 0;
uint8_t SygnalizowacBladWeryfikacjiNumeruUrzadzenia = 1;

namespace {

// The TervoSTX trial of a TervoESC device has been made in this operation
// and the device did not answer it.
uint8_t ProbaTervoSTXNieudana = 0;

// Position i here becomes the Id of table entry i. The array size is fixed by the constant, so a
// missing value would turn into 0 and collide with block 0.
constexpr uint8_t IdBlokow[LiczbaBlokowDanychUrzadzenia] = {BlokDanychUrzadzenia0, BlokDanychUrzadzenia1,
                                                            BlokDanychUrzadzenia128};

// Where the facts stand in the device-data blocks.
constexpr uint8_t BajtTypu = 0;            // block 0
constexpr uint8_t BajtWersji = 1;          // block 0
constexpr uint8_t BajtLitery = 2;          // block 0
constexpr uint8_t BajtDlugosciLinii = 21;  // block 0
constexpr uint8_t BajtIlosciLinii = 23;    // block 0
constexpr uint8_t BajtDlugosciPorcji = 52;  // block 0
constexpr uint8_t PierwszyBajtNazwy = 0, OstatniBajtNazwy = 23;                       // block 1
constexpr uint8_t PierwszyBajtNumeru = 1, OstatniBajtNumeru = 2;                      // block 128
constexpr uint8_t PierwszyBajtUnikatowego = 21, OstatniBajtUnikatowego = 32;          // block 128
constexpr uint8_t PierwszyBajtDlugiegoUnikatowego = 44, OstatniBajtDlugiegoUnikatowego = 67;  // block 128

constexpr uint8_t DomyslnaDlugoscPorcjiDanych = 37;
constexpr uint8_t LiczbaLiniiStopkiTervoSTX = 6;

// Sequences of the identification.
constexpr uint8_t KodBlokuDanych = 0x1D;
constexpr uint8_t PodkodBlokuDanych = 0x03;
constexpr uint8_t OdpowiedzBlokuDanych = 131;
constexpr uint8_t KodTypuWersjiILitery = 0xFE;
constexpr uint8_t KodTypu = 0xFF;
constexpr uint8_t KodStatusuWersji = 0x5B;
constexpr uint8_t KodNumeruWSystemie = 0xC0;
constexpr uint8_t KodNumeruUnikatowego = 0x71;
constexpr uint8_t KodDlugiegoNumeruUnikatowego = 0x65;
constexpr uint8_t KodStatusuNumeruUnikatowego = 0x54;
// Tested in the answer to 54h, to choose between errors 101 and 24 when the device refuses to give
// its unique number.
constexpr uint8_t BitBrakuNumeruUnikatowego = 0x10;

// Applies only while the trial runs; the previous time-out is put back afterwards.
constexpr int32_t CzasProbyTervoSTXMs = 1000;

TypSzczegoloweDaneOTypieUrzadzenia& D() { return SzczegoloweDaneOTypieUrzadzenia; }

// Value, text and the Znany mark are set together, because readers of the record test Znany and
// then take either form.
void UstawTyp(int32_t typ) {
  D().KodTypu.Wartosc = typ;
  char t[16];
  std::snprintf(t, sizeof t, "%d", static_cast<int>(typ));
  D().KodTypu.Tekst = t;
  D().KodTypu.Znany = 1;
}

// The text has at least two digits: version 3 gives "03", which is how it appears after "ver. " in
// the full name.
void UstawWersje(int32_t wersja) {
  D().NumerWersji.Wartosc = wersja;
  char t[16];
  std::snprintf(t, sizeof t, "%02d", static_cast<int>(wersja));
  D().NumerWersji.Tekst = t;
  D().NumerWersji.Znany = 1;
}

// A letter of 0 means there is none: the text stays empty, yet the fact is marked known, so the
// device is not asked for it again.
void UstawLitere(char litera) {
  D().LiteraWersji.Wartosc = litera;
  D().LiteraWersji.Tekst.Wyczysc();
  if (litera != 0) {
    const char t[2] = {litera, 0};
    TekstUrzadzeniaDoRekordu(t, D().LiteraWersji.Tekst);
  }
  D().LiteraWersji.Znany = 1;
}

BlokDanychUrzadzenia* Blok(uint8_t id) {
  for (auto& b : TablicaDanychUrzadzeniaWKomputerze)
    if (b.Id == id) return &b;
  return nullptr;
}

// FEh: type code, version number and letter after the ACK.
bool OdczytanoFEh() {
  // The 4 covers the ACK in byte 0 and the three facts behind it. One answer fills all three
  // facts, so the later questions for version and letter end at their Znany test.
  PoslanieSekwencjiSterujacej(KodTypuWersjiILitery, 4, 0, 0);
  if (NumerBledu != 0) return false;
  UstawTyp(BajtyOdebrane[1]);
  UstawWersje(BajtyOdebrane[2]);
  UstawLitere(static_cast<char>(BajtyOdebrane[3]));
  return true;
}

// ---- Header-line limits by device kind.
struct LimityLiniiNaglowka {
  bool (*Rodzaj)();
  uint8_t Dlugosc;
  uint8_t Ilosc;
  bool (*Nowsza)();  // when true, IloscNowsza lines
  uint8_t IloscNowsza;
};
// The first row whose Rodzaj answers true wins, so the order matters wherever a device could
// satisfy two tests.
constexpr LimityLiniiNaglowka TablicaLimitowLiniiNaglowka[] = {
    {KasaBurikPolska, 40, 4, KasaPolskaBurikuPSDLubNowsza, 6},
    {KasaQelnPolska, 40, 4, nullptr, 0},
    {KasaVoskPolska, 18, 6, nullptr, 0},
    {KasaPralPolska, 18, 5, nullptr, 0},
    {KasaWibPolska, 24, 6, nullptr, 0},
    {SprawdzarkaCen, 0, 0, nullptr, 0},
    {DrukarkaYUN, 0, 0, nullptr, 0},
    {KasaWegierska, 24, 6, nullptr, 0},
    {ProgramatorDoKas, 0, 0, nullptr, 0},
    {KasaHurnPolska, 40, 4, nullptr, 0},
    {DrukarkaGlotEJPolska, 42, 7, nullptr, 0},
    {DrukarkaGlotPolska, 40, 6, nullptr, 0},
    {DrukarkaFruvaPolska, 40, 4, nullptr, 0},
    {KasaMobilna, 42, 6, nullptr, 0},
};
constexpr uint8_t DomyslnaDlugoscLinii = 40;
constexpr uint8_t DomyslnaIloscLinii = 4;

// Both outputs are always written: from the first matching row, or 40 characters and 4 lines when
// no row matches. A result of 0 and 0 is a real limit from the table, not a sign of failure.
void LimityWedlugRodzaju(uint8_t* dlugosc, uint8_t* ilosc) {
  for (const auto& w : TablicaLimitowLiniiNaglowka) {
    if (!w.Rodzaj()) continue;
    *dlugosc = w.Dlugosc;
    *ilosc = (w.Nowsza && w.Nowsza()) ? w.IloscNowsza : w.Ilosc;
    return;
  }
  *dlugosc = DomyslnaDlugoscLinii;
  *ilosc = DomyslnaIloscLinii;
}

// ---- Short names by device kind.
struct NazwaRodzaju {
  bool (*Rodzaj)();
  const char* Nazwa;
};
struct NazwaTypu {
  int32_t Typ;
  const char* Nazwa;
};
constexpr NazwaRodzaju NazwyPrzedWegierskimi[] = {
    {KasaBurikPolska, "Burik"}, {KasaQelnPolska, "Qeln"},           {KasaVoskPolska, "Vosk"},
    {KasaPralPolska, "Pral"},   {KasaWibPolska, "Wib"},             {SprawdzarkaCen, "Sprawdzarka cen"},
    {DrukarkaYUN, "Yun"},
};
// Searched only when KasaWegierska is true, so these type codes give no name to another kind of
// device.
constexpr NazwaTypu NazwyWegierskie[] = {
    {117, "Zandu Wib Plus"}, {118, "Zandu Wib Prof"}, {127, "Zandu Wib Max"},  {151, "Vosk TCU family"},
    {157, "Vosk TCU family"}, {152, "Pral TCU family"}, {156, "Pral TCU family"}, {153, "Wib TCU family"},
};
constexpr const char* NazwaWegierskaDomyslna = "Zandu Wib";
constexpr NazwaRodzaju NazwyPoWegierskich[] = {{ProgramatorDoKas, "Programator do kas"}, {KasaHurnPolska, "Hurn"}};
constexpr NazwaTypu NazwyTypow[] = {{128, "Glot E"},    {129, "Glot EFV"}, {130, "GlotF E"},
                                    {131, "GlotF EFV"}, {124, "Glot"},     {125, "GlotF"}};
constexpr const char* NazwaDomyslna = "Tervo";

// The searches run from kind to type code, and the first hit ends them. A device for which
// KasaWegierska holds never reaches the later tables: with type 151 it is "Vosk TCU family", with
// an unlisted type "Zandu Wib". The type code must already be in the record.
const char* NazwaWedlugRodzaju() {
  const int32_t typ = D().KodTypu.Wartosc;
  for (const auto& w : NazwyPrzedWegierskimi)
    if (w.Rodzaj()) return w.Nazwa;
  if (KasaWegierska()) {
    for (const auto& w : NazwyWegierskie)
      if (w.Typ == typ) return w.Nazwa;
    return NazwaWegierskaDomyslna;
  }
  for (const auto& w : NazwyPoWegierskich)
    if (w.Rodzaj()) return w.Nazwa;
  for (const auto& w : NazwyTypow)
    if (w.Typ == typ) return w.Nazwa;
  return NazwaDomyslna;
}

// ---- The TervoSTX trial of newer TervoESC devices.
struct TypZWersja {
  int32_t Typ;
  int32_t Wersja;
};
// The version must be equal, not merely at least this high: type 124 qualifies with version 3 but
// not with version 4.
constexpr TypZWersja TypyProbyTervoSTXZWersja[] = {{124, 3}, {125, 3}, {129, 2}, {130, 2}};
constexpr int32_t NajwyzszyTypBezProbyTervoSTX = 148;
// Exceptions to the rule that types above NajwyzszyTypBezProbyTervoSTX get the trial; lower types
// need no entry here.
constexpr int32_t TypyBezProbyTervoSTX[] = {151, 152, 153, 154, 155, 156, 157, 164, 165, 166, 167, 168, 171};

bool TypNaLiscie(std::span<const int32_t> lista, int32_t typ) {
  for (int32_t t : lista)
    if (t == typ) return true;
  return false;
}

// Tells whether the version matters for the decision, so that the caller reads it from the device
// first for these types only.
bool TypZProbaWedlugWersji(int32_t typ) {
  for (const auto& t : TypyProbyTervoSTXZWersja)
    if (t.Typ == typ) return true;
  return false;
}

// Type 149 gets the trial whatever its version, 151 is excluded by the list, and 129 gets it only
// with version 2. For the types listed with a version, the version must be known before the call.
bool TypDoProbyTervoSTX() {
  const int32_t typ = D().KodTypu.Wartosc;
  if (typ > NajwyzszyTypBezProbyTervoSTX && !TypNaLiscie(TypyBezProbyTervoSTX, typ)) return true;
  for (const auto& t : TypyProbyTervoSTXZWersja)
    if (t.Typ == typ && D().NumerWersji.Wartosc == t.Wersja) return true;
  return false;
}

// The unique number of TervoESC by 71h or 65h.
struct ZapytanieNumeruUnikatowego {
  uint8_t Kod = KodNumeruUnikatowego;
  int Dlugosc = 11;
  bool Spacja = false;
};
constexpr int32_t TypyZDwunastoznakowymNumerem[] = {100, 101, 102};
constexpr int32_t TypyWegierskieZeSpacja[] = {117, 118, 127};
constexpr int DlugoscNumeruWegierskiego = 9;

// Chooses sequence, length and spacing from type, version and letter, so all three must be known.
// Type 100, version 1, letter A asks 71h for 12 characters without a space. Type 107, version 103,
// when KasaIIGeneracji holds and KasaWegierska does not, asks 65h for 13 characters with a space.
ZapytanieNumeruUnikatowego ZapytanieNumeru() {
  ZapytanieNumeruUnikatowego z;
  const int32_t typ = D().KodTypu.Wartosc;
  const int32_t wersja = D().NumerWersji.Wartosc;
  // Outside this generation the defaults of the structure stand: 71h, 11 characters, no space.
  if (!KasaIIGeneracji()) return z;
  // Types 100 to 102 with another version or letter do not stop here; they go on to the branches
  // below and keep the length of 11.
  if (TypNaLiscie(TypyZDwunastoznakowymNumerem, typ) && wersja == 1 && D().LiteraWersji.Wartosc == 'A') {
    z.Dlugosc = 12;
  } else if (typ == 114) {
  } else if (!KasaWegierska() || TypNaLiscie(TypyWegierskieZeSpacja, typ)) {
    // The space is not part of the answer; UstalonoNumerUnikatowy inserts it after the third
    // character.
    z.Spacja = true;
    if (((typ == 132 || typ == 133) && wersja > 2) || (typ == 107 && wersja > 102)) {
      z.Kod = KodDlugiegoNumeruUnikatowego;
      z.Dlugosc = 13;
    }
  }
  return z;
}

// A field of an answer that must be an unsigned decimal number.
bool PoleLiczbowe(const TFraMeString& sekcja, char litera, uint32_t* wartosc) {
  // A missing field returns false with whatever error the field search left. A field that is
  // present but is not a plain number sets error 23; this includes a signed one such as "+5".
  TFraMeString p;
  if (!GetFieldFromSectionByDSC(sekcja, litera, 1, 1, &p)) return false;
  if (!FrameStringContainsIntNumber(&p, 0, false) || p.Widok().find_first_of("+-") != std::string_view::npos) {
    UstawienieBledu(23);
    return false;
  }
  *wartosc = p.value;
  return true;
}

bool PoleObecne(const TFraMeString& sekcja, char litera, TFraMeString* cel) {
  return GetFieldFromSectionByDSC(sekcja, litera, 1, 1, cel);
}

// A request without fields in records of its own; true with the field of
// the answer.
bool PoleZOsobnegoZadania(const char* mnemonik, char litera, Napis& cel) {
  // The static frames keep this exchange out of TF_RamkaDoPoslania and TF_RamkaOdebrana. They are
  // shared by all calls, so the field is put into cel before returning.
  static TFraMe zadanie, odpowiedz;
  if (!WykonanoZadanieTervoSTX(zadanie, odpowiedz, mnemonik, {})) return false;
  TFraMeString p;
  if (!PoleObecne(odpowiedz.data_section, litera, &p)) return false;
  TekstUrzadzeniaDoRekordu(p.Widok(), cel);
  return true;
}

}  // namespace

void TekstUrzadzeniaDoRekordu(std::string_view tekst, Napis& cel) {
  cel.Ustaw(tekst);
  OczyszczenieTekstuZUrzadzenia(cel);
}

void ZerowanieTablicyDanychUrzadzeniaWKomputerze() {
  for (int i = 0; i < LiczbaBlokowDanychUrzadzenia; ++i) {
    TablicaDanychUrzadzeniaWKomputerze[i] = BlokDanychUrzadzenia{};
    TablicaDanychUrzadzeniaWKomputerze[i].Id = IdBlokow[i];
  }
}

// Starts a new operation: a device that failed the TervoSTX trial may be tried again. The
// device-data blocks are not touched here; they have their own reset.
void ZerowanieSzczegolowychDanychUrzadzenia() {
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
  ProbaTervoSTXNieudana = 0;
  IloscTowarowOdczytanoZPliku = 0;
}

// ---- Device-data blocks.

bool OdczytanoBajtDanychUrzadzenia(uint8_t blok, uint8_t numer, uint8_t* bajt) {
  // The blocks can be read only by TervoESC sequences. Callers that have another way under
  // TervoSTX must branch before calling, or they would meet error 25.
  if (ProtokolemTervoSTX()) {
    UstawienieBleduJesliBrak(25);
    return false;
  }
  BlokDanychUrzadzenia* b = Blok(blok);
  if (b == nullptr) return false;
  if (!b->Odczytany) {
    // One refused block is taken to mean that the device gives none, so no further block is
    // requested. Blocks already read are still served, as this test is reached only for an unread
    // one.
    for (const auto& inny : TablicaDanychUrzadzeniaWKomputerze)
      if (inny.Niedostepny) return false;
    // Nothing is sent while an error is pending, so the first error of the operation is not
    // replaced by a later one.
    if (NumerBledu != 0) return false;
    BajtyDoPoslania[1] = PodkodBlokuDanych;
    BajtyDoPoslania[2] = blok;
    PoslanieSekwencjiSterujacej(KodBlokuDanych, 1, 2, OdpowiedzBlokuDanych);
    // These two errors count as a refusal, not a failure. They are cleared, so the caller sees
    // false with NumerBledu at 0 and turns to another source. Any other error stays set and must
    // stop the caller.
    if (NumerBledu == 24 || NumerBledu == 101) {
      WyczyszczenieBleduIRozszerzenia();
      b->Niedostepny = 1;
      return false;
    }
    if (NumerBledu != 0) return false;
    b->Odczytany = 1;
    // Byte 0 of the answer is skipped, byte 1 is the highest byte number given, and the data start
    // at byte 2.
    b->Licznik = BajtyOdebrane[1];
    std::memcpy(b->Dane, BajtyOdebrane + 2, DlugoscBlokuDanychUrzadzenia);
  }
  // A byte beyond the device's count returns false without an error. With Licznik 20, byte 21 is
  // absent and the header-line length then comes from the table by kind. The second test protects
  // Dane, since Licznik can be as high as 255.
  if (numer > b->Licznik || numer >= DlugoscBlokuDanychUrzadzenia) return false;
  *bajt = b->Dane[numer];
  return true;
}

// Both ends of the range are included. On false the text may hold the characters gathered so far,
// so callers use it only on true. A range that reaches past the block's count fails as a whole.
bool OdczytanoStringDanychUrzadzenia(uint8_t blok, uint8_t pierwszy, uint8_t ostatni, Napis& tekst) {
  tekst.Wyczysc();
  // The counter is wider than a byte: with ostatni equal to 255 a uint8_t would wrap to 0 and the
  // loop would not end.
  for (unsigned i = pierwszy; i <= ostatni; ++i) {
    uint8_t b = 0;
    if (!OdczytanoBajtDanychUrzadzenia(blok, static_cast<uint8_t>(i), &b)) return false;
    tekst.Dolacz(static_cast<char>(b));
  }
  return true;
}

// ---- The TervoSTX identification.

bool OdczytanoTypUrzadzeniaIKontrolerowProtokolemTervoSTX() {
  // A TervoESC device that did not answer the trial of this operation is
  // not asked again: the printer facts take that answer as it is.
  if (ProbaTervoSTXNieudana && !ProtokolemTervoSTX()) return NumerBledu == 0;
  // Behind the modem controller only TervoESC sequences travel: a TervoSTX
  // frame would be answered from the controller's last answer.  Its facts
  // stay unknown and nothing is sent.
  if (TypProtokoluTransmisji == ProtokolTervoESCWRamkachKontrolera) return NumerBledu == 0;
  // From here on two requests are made, XTR and then YSR, and the record is changed only after
  // both answers have been accepted.
  if (NumerBledu != 0) return false;

  TFraMeString daszek;
  ResetFrameString(&daszek);
  daszek.dsc = '^';
  if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "XTR", {&daszek})) return false;
  // This is a reference to the shared answer frame, which the YSR request below fills anew; the
  // XTR fields must be taken out before that.
  const TFraMeString& xtr = TF_RamkaOdebrana.data_section;
  TFraMeString nazwa, pole, litera, rodzaj;
  uint32_t typ = 0, wersja = 0;
  // Fields D and F are required but their contents are not used, which is why both go to the same
  // variable.
  if (!PoleObecne(xtr, 'B', &nazwa) || !PoleLiczbowe(xtr, 'C', &typ) || !PoleObecne(xtr, 'D', &pole) ||
      !PoleLiczbowe(xtr, 'E', &wersja) || !PoleObecne(xtr, 'F', &pole) || !PoleObecne(xtr, '^', &litera) ||
      !PoleObecne(xtr, 'G', &rodzaj))
    return false;
  // The record keeps type and version as int32_t, so larger unsigned values are refused before the
  // conversion.
  if (litera.length != 1 || typ > INT32_MAX || wersja > INT32_MAX) {
    UstawienieBledu(23);
    return false;
  }
  // "FPA" sets both facts, "FP" only the first, and any other text neither.
  const bool fiskalna = rodzaj.Widok() == "FP" || rodzaj.Widok() == "FPA";
  const bool apteczna = rodzaj.Widok() == "FPA";
  Napis krotkaNazwa;
  TekstUrzadzeniaDoRekordu(nazwa.Widok(), krotkaNazwa);

  TFraMeString r;
  CStringToFrameString("4", 'R', &r);
  if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "YSR", {&r})) return false;
  TFraMeString s, a, b;
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'S', 1, 1, &s) ||
      !GetSubfieldFromFieldByDSC(s, 'A', 1, 1, &a) || !GetSubfieldFromFieldByDSC(s, 'B', 1, 1, &b))
    return false;
  uint32_t slowo = 0;
  // Subfield A must repeat the number 4 that was sent in field R, and B must be 8 characters
  // without spaces, starting with a hexadecimal digit.
  if (!FrameStringContainsIntNumber(&a, 0, false) || a.value != 4 || b.length != 8 ||
      b.Widok().find(' ') != std::string_view::npos || !std::isxdigit(static_cast<unsigned char>(b.text[0]))) {
    UstawienieBledu(23);
    return false;
  }
  // Eight hexadecimal digits fill 32 bits exactly, so the word cannot overflow. Reading ends at
  // the first character that is not such a digit.
  for (int i = 0; i < b.length && std::isxdigit(static_cast<unsigned char>(b.text[i])); ++i) {
    const char c = b.text[i];
    // Setting bit 0x20 makes a letter lower case, so 'B' and 'b' both give 11.
    slowo = slowo * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  constexpr uint32_t BitDrukarkiZFakturami = 0x20000;
  // Types 149 and 150 in version 1 qualify whatever the word says. For others the bit decides:
  // "00020000" gives 0x20000 and the result is true.
  const bool zFakturami =
      ((typ == 149 || typ == 150) && wersja == 1) || (slowo & BitDrukarkiZFakturami) != 0;

  // No step below can fail, so a failed identification leaves the facts as they were, and a device
  // after an unsuccessful trial keeps what TervoESC gave.
  auto& d = D();
  d.KrotkaNazwa.Tekst = krotkaNazwa;
  d.KrotkaNazwa.Znany = 1;
  UstawTyp(static_cast<int32_t>(typ));
  UstawWersje(static_cast<int32_t>(wersja));
  UstawLitere(litera.text[0]);
  d.DrukarkaFiskalna = {1, static_cast<uint8_t>(fiskalna)};
  d.DrukarkaApteczna = {1, static_cast<uint8_t>(apteczna)};
  d.DrukarkaZFakturami = {1, static_cast<uint8_t>(zFakturami)};
  return true;
}

// ---- Type code, version and letter.

bool UstalonoOdpowiedzNaFF() {
  // The sources are tried in order: the record, the TervoSTX identification, block 0, FEh and last
  // FFh. Each step to the next TervoESC source requires that no error other than a refusal has
  // occurred.
  if (D().KodTypu.Znany) return true;
  if (ProtokolemTervoSTX()) return OdczytanoTypUrzadzeniaIKontrolerowProtokolemTervoSTX() && D().KodTypu.Znany;
  if (NumerBledu != 0) return false;
  uint8_t b = 0;
  if (OdczytanoBajtDanychUrzadzenia(BlokDanychUrzadzenia0, BajtTypu, &b)) {
    UstawTyp(b);
    return true;
  }
  if (NumerBledu != 0) return false;
  if (OdczytanoFEh()) return true;
  // Only error 24 leads to the other sequence. Any other error, such as one of transmission, is
  // left for the caller.
  if (NumerBledu != 24) return false;
  WyczyszczenieBleduIRozszerzenia();
  PoslanieSekwencjiSterujacej(KodTypu, 2, 0, 0);
  if (NumerBledu != 0) return false;
  UstawTyp(BajtyOdebrane[1]);
  return true;
}

bool UstalonoNumerWersjiProgramu() {
  if (D().NumerWersji.Znany) return true;
  if (ProtokolemTervoSTX()) return OdczytanoTypUrzadzeniaIKontrolerowProtokolemTervoSTX() && D().NumerWersji.Znany;
  if (NumerBledu != 0) return false;
  uint8_t b = 0;
  if (OdczytanoBajtDanychUrzadzenia(BlokDanychUrzadzenia0, BajtWersji, &b)) {
    UstawWersje(b);
    return true;
  }
  if (NumerBledu != 0) return false;
  if (OdczytanoFEh()) return true;
  if (NumerBledu != 24) return false;
  WyczyszczenieBleduIRozszerzenia();
  PoslanieSekwencjiSterujacej(KodStatusuWersji, 2, 0, 0);
  if (NumerBledu != 0) return false;
  // The version is the upper half of the status byte: 0x35 gives version 3.
  UstawWersje(BajtyOdebrane[1] >> 4);
  return true;
}

bool UstalonoLitereWersjiProgramu() {
  if (D().LiteraWersji.Znany) return true;
  if (ProtokolemTervoSTX()) return OdczytanoTypUrzadzeniaIKontrolerowProtokolemTervoSTX() && D().LiteraWersji.Znany;
  if (NumerBledu != 0) return false;
  uint8_t b = 0;
  if (OdczytanoBajtDanychUrzadzenia(BlokDanychUrzadzenia0, BajtLitery, &b)) {
    UstawLitere(static_cast<char>(b));
    return true;
  }
  if (NumerBledu != 0) return false;
  if (OdczytanoFEh()) return true;
  if (NumerBledu != 24) return false;
  WyczyszczenieBleduIRozszerzenia();
  // There is no further sequence to ask, so the letter is recorded as known and empty.
  UstawLitere(0);
  return true;
}

// ---- Header lines, footer lines, data portion.

namespace {

// Serves both header-line limits; the flag picks which of the two table values is stored when the
// block does not give the byte.
bool UstalonoLimitLinii(FaktUrzadzenia<uint8_t>& fakt, uint8_t bajtBloku, bool dlugosc) {
  if (fakt.Znany) return true;
  if (NumerBledu != 0) return false;
  uint8_t b = 0;
  // The protocol is tested first because a block read under TervoSTX would raise error 25 and end
  // the search before the table is consulted.
  if (!ProtokolemTervoSTX() && OdczytanoBajtDanychUrzadzenia(BlokDanychUrzadzenia0, bajtBloku, &b)) {
    fakt = {1, b};
    return true;
  }
  if (NumerBledu != 0 || !UstalonoOdpowiedzNaFF()) return false;
  uint8_t dl = 0, il = 0;
  LimityWedlugRodzaju(&dl, &il);
  fakt = {1, dlugosc ? dl : il};
  return true;
}

}  // namespace

bool UstalonoMaxDlugoscLiniiNaglowka() {
  return UstalonoLimitLinii(D().MaxDlugoscLiniiNaglowka, BajtDlugosciLinii, true);
}

bool UstalonoIloscLiniiNaglowka() { return UstalonoLimitLinii(D().IloscLiniiNaglowka, BajtIlosciLinii, false); }

bool UstalonoIloscLiniiStopki() {
  auto& f = D().IloscLiniiStopki;
  if (f.Znany) return true;
  // The number of footer lines exists only for TervoSTX; with another protocol the answer is false
  // with an error, not a limit of 0.
  if (!ProtokolemTervoSTX()) {
    UstawienieBleduJesliBrak(25);
    return false;
  }
  // The type does not affect the number; the call only requires that the device has been
  // identified.
  if (!UstalonoOdpowiedzNaFF()) return false;
  f = {1, LiczbaLiniiStopkiTervoSTX};
  return true;
}

bool UstalonoDlugoscPorcjiDanychWBuforzePozycji() {
  auto& f = D().DlugoscPorcjiDanychWBuforzePozycji;
  if (f.Znany) return true;
  if (ProtokolemTervoSTX()) {
    UstawienieBleduJesliBrak(25);
    return false;
  }
  if (NumerBledu != 0) return false;
  uint8_t b = 0;
  if (OdczytanoBajtDanychUrzadzenia(BlokDanychUrzadzenia0, BajtDlugosciPorcji, &b)) {
    f = {1, b};
    return true;
  }
  if (NumerBledu != 0) return false;
  // Reached only when the block or the byte is not available and no error is pending.
  f = {1, DomyslnaDlugoscPorcjiDanych};
  return true;
}

// ---- Short name, generation, numbers.

bool UstalonoKrotkaNazwe() {
  auto& f = D().KrotkaNazwa;
  if (f.Znany) return true;
  if (ProtokolemTervoSTX()) return OdczytanoTypUrzadzeniaIKontrolerowProtokolemTervoSTX() && f.Znany;
  if (NumerBledu != 0) return false;
  Napis nazwa;
  if (OdczytanoStringDanychUrzadzenia(BlokDanychUrzadzenia1, PierwszyBajtNazwy, OstatniBajtNazwy, nazwa)) {
    TekstUrzadzeniaDoRekordu(nazwa.Widok(), f.Tekst);
    // The name is read from a field of fixed width, 24 bytes, so its padding must go before the
    // parts of the full name are joined.
    UsuniecieSpacjiNaPoczatkuIKoncuNapisu(f.Tekst);
    f.Znany = 1;
    return true;
  }
  // Without a name in block 1 the name follows from the kind of device, which needs the type code.
  if (NumerBledu != 0 || !UstalonoOdpowiedzNaFF()) return false;
  f.Tekst = NazwaWedlugRodzaju();
  f.Znany = 1;
  return true;
}

bool UstalonoGeneracje() {
  auto& f = D().Generacja;
  if (f.Znany) return true;
  if (!UstalonoOdpowiedzNaFF()) return false;
  static constexpr const char* Teksty[] = {"0", "I", "II"};
  uint8_t g = 1;
  // The record's fact is used only if it is already known; it is not asked for here. The TervoSTX
  // identification sets it, for example.
  if (KasaHurnPolska() || (D().DrukarkaFiskalna.Znany && D().DrukarkaFiskalna.Wartosc))
    g = 0;
  else if (KasaIIGeneracji())
    g = 2;
  f.Wartosc = g;
  // The text "0" is later left out by KompletowaniePelnejNazwyUrzadzenia, so such a device shows
  // no generation in its name.
  f.Tekst = Teksty[g];
  f.Znany = 1;
  return true;
}

bool UstalonoNumerUrzadzeniaWSystemie() {
  auto& f = D().NumerUrzadzeniaWSystemie;
  if (f.Znany) return true;
  if (NumerBledu != 0) return false;
  if (ProtokolemTervoSTX()) {
    if (!PoleZOsobnegoZadania("YNR", 'F', f.Tekst)) return false;
    f.Znany = 1;
    return true;
  }
  Napis numer;
  if (OdczytanoStringDanychUrzadzenia(BlokDanychUrzadzenia128, PierwszyBajtNumeru, OstatniBajtNumeru, numer)) {
    TekstUrzadzeniaDoRekordu(numer.Widok(), f.Tekst);
    f.Znany = 1;
    return true;
  }
  if (NumerBledu != 0) return false;
  // The 3 is the ACK and two characters, which stand in bytes 1 and 2 of the answer.
  PoslanieSekwencjiSterujacej(KodNumeruWSystemie, 3, 0, 0);
  if (NumerBledu != 0) return false;
  const char n[3] = {static_cast<char>(BajtyOdebrane[1]), static_cast<char>(BajtyOdebrane[2]), 0};
  TekstUrzadzeniaDoRekordu(std::string_view(n, 2), f.Tekst);
  f.Znany = 1;
  return true;
}

bool UstalonoNumerUnikatowy() {
  auto& f = D().NumerUnikatowy;
  if (f.Znany) return true;
  if (NumerBledu != 0) return false;
  if (ProtokolemTervoSTX()) {
    if (!PoleZOsobnegoZadania("FNR", 'B', f.Tekst)) return false;
    f.Znany = 1;
    return true;
  }
  Napis numer;
  // The 12 characters at 21 to 32 come first. If the block also reaches byte 67, the 24 characters
  // at 44 to 67 replace them.
  if (OdczytanoStringDanychUrzadzenia(BlokDanychUrzadzenia128, PierwszyBajtUnikatowego, OstatniBajtUnikatowego,
                                      numer)) {
    Napis dlugi;
    if (OdczytanoStringDanychUrzadzenia(BlokDanychUrzadzenia128, PierwszyBajtDlugiegoUnikatowego,
                                        OstatniBajtDlugiegoUnikatowego, dlugi))
      numer = dlugi;
    if (NumerBledu != 0) return false;
    TekstUrzadzeniaDoRekordu(numer.Widok(), f.Tekst);
    f.Znany = 1;
    return true;
  }
  if (NumerBledu != 0) return false;
  // ZapytanieNumeru decides by all three facts, so they must be settled before it is called.
  if (!UstalonoOdpowiedzNaFF() || !UstalonoNumerWersjiProgramu() || !UstalonoLitereWersjiProgramu()) return false;
  const ZapytanieNumeruUnikatowego z = ZapytanieNumeru();
  // One more byte than the number itself, for the ACK.
  PoslanieSekwencjiSterujacej(z.Kod, static_cast<uint8_t>(z.Dlugosc + 1), 0, 0);
  if (NumerBledu == 24) {
    WyczyszczenieBleduIRozszerzenia();
    PoslanieSekwencjiSterujacej(KodStatusuNumeruUnikatowego, 2, 0, 0);
    // The refusal is explained by a second question: with the bit set the error is 101, otherwise
    // 24 again. If 54h itself fails, its own error stays. The function returns false in each case.
    if (NumerBledu == 0) UstawienieBledu((BajtyOdebrane[1] & BitBrakuNumeruUnikatowego) ? 101 : 24);
    return false;
  }
  if (NumerBledu != 0) return false;
  // For KasaWegierska only 9 characters are kept, though the request asked for 11.
  const int ile = KasaWegierska() ? DlugoscNumeruWegierskiego : z.Dlugosc;
  Napis tekst;
  for (int i = 1; i <= ile; ++i) {
    tekst.Dolacz(static_cast<char>(BajtyOdebrane[i]));
    // With the space wanted, "ABC12345" becomes "ABC 12345".
    if (z.Spacja && i == 3) tekst.Dolacz(' ');
  }
  TekstUrzadzeniaDoRekordu(tekst.Widok(), f.Tekst);
  f.Znany = 1;
  return true;
}

// ---- The full name and the identification of a run.

void KompletowaniePelnejNazwyUrzadzenia(Napis& cel, int czesc, std::string_view tekst) {
  // Parts are appended in the order of the calls, so a caller must begin with 0 and then go
  // upwards. "Glot E", "5000", "II" and "03" give "Glot E 5000 PLU II gen. ver. 03".
  if (czesc == 0) {
    cel.Wyczysc();
    return;
  }
  if (czesc < 1 || czesc > 4 || tekst.empty() || tekst == "0") return;
  const bool fiskalna = D().DrukarkaFiskalna.Znany && D().DrukarkaFiskalna.Wartosc;
  // The maximum PLU stands in the name only when its reading was requested, even if the cache has
  // supplied it.
  if (czesc == 2 && (OdczytacMaksymalnyMozliwyNumerTowaru == 0 || fiskalna)) return;
  if (czesc == 3 && (KasaWegierska() || UrzadzenieZNumeremNieUnikatowym())) return;
  // The space is added after all the tests for leaving a part out, so an omitted part leaves no
  // double space.
  if (!cel.empty()) cel.Dolacz(' ');
  switch (czesc) {
    case 1:
      cel.Dolacz(tekst);
      break;
    case 2:
      cel.Dolacz(tekst);
      cel.Dolacz(" PLU");
      break;
    case 3:
      cel.Dolacz(tekst);
      cel.Dolacz(" gen.");
      break;
    default:
      cel.Dolacz("ver. ");
      cel.Dolacz(tekst);
      break;
  }
}

bool OdczytanoTypUrzadzeniaFizycznieZUrzadzenia() {
  if (!UstalonoOdpowiedzNaFF()) return false;
  if (TypProtokoluTransmisji == ProtokolTervoESC) {
    // TypDoProbyTervoSTX compares the version of these types, so it has to be read beforehand.
    if (TypZProbaWedlugWersji(D().KodTypu.Wartosc) && !UstalonoNumerWersjiProgramu()) return false;
    if (TypDoProbyTervoSTX()) {
      // A newer device may speak TervoSTX; it is given a short time.
      const int32_t czas = TimeOutMs;
      if (czas != CzasProbyTervoSTXMs) SetTimeOutMs(CzasProbyTervoSTXMs);
      if (OdczytanoTypUrzadzeniaIKontrolerowProtokolemTervoSTX()) {
        // From this point the remaining steps take their TervoSTX branches, and the facts of the
        // XTR answer have replaced those read by TervoESC.
        TypProtokoluTransmisji = ProtokolTervoSTX;
      } else {
        // No answer to the trial is an expected result. The error must be cleared, or each
        // following step would refuse to work.
        WyczyszczenieBleduIRozszerzenia();
        ProbaTervoSTXNieudana = 1;
      }
      // Put back after success and failure alike, as the steps that follow need the usual time.
      if (czas != CzasProbyTervoSTXMs) SetTimeOutMs(czas);
    }
  }
  using Krok = bool (*)();
  // Version and letter come before the unique number, whose request depends on them. Facts that
  // are already known cost no transmission.
  static constexpr Krok Kroki[] = {
      UstalonoNumerWersjiProgramu,
      UstalonoLitereWersjiProgramu,
      UstalonoNumerUnikatowy,
      UstalonoMaxDlugoscLiniiNaglowka,
      UstalonoIloscLiniiNaglowka,
      UstalonoKrotkaNazwe,
      UstalonoGeneracje,
      OpcjonalnieWlaczonoEmulowanieInnychUrzadzen,
      UstalonoCzyUrzadzenieJestDrukarkaFiskalna,
      UstalonoCzyUrzadzenieJestDrukarkaApteczna,
      UstalonoCzyUrzadzenieJestDrukarkaZFakturami,
  };
  // A step that returns true but leaves an error set also ends the identification.
  for (Krok k : Kroki)
    if (!k() || NumerBledu != 0) return false;
  return true;
}

void OdczytanieTypuUrzadzenia() {
  if (NumerBledu != 0) return;
  if (!OdczytanoTypUrzadzeniaFizycznieZUrzadzenia()) {
    // The steps may return false without an error; the caller of this function learns of a failure
    // only through NumerBledu.
    UstawienieBleduJesliBrak(23);
    return;
  }
  auto& d = D();
  const bool fiskalna = d.DrukarkaFiskalna.Znany && d.DrukarkaFiskalna.Wartosc;
  // The cache is consulted after the physical identification, because the device must be known to
  // be looked up. A hit spares reading the maximum PLU from the device.
  if (OdczytanoTypUrzadzeniaZPlikuBuforujacegoTypyKas()) {
    IloscTowarowOdczytanoZPliku = 1;
    d.NotaZrodla.Tekst = "identyfikator odczytany z urzadzenia i pliku ";
    d.NotaZrodla.Tekst.Dolacz(PelnaNazwaPlikuBuforujacegoTypyKas.Widok());
  } else {
    // False has two meanings: with an error set the run ends here, without one the device is
    // simply not in the file.
    if (NumerBledu != 0) return;
    IloscTowarowOdczytanoZPliku = 0;
    d.NotaZrodla.Tekst = "identyfikator odczytany z urzadzenia";
    if (fiskalna) {
      d.MaksymalnyNumerTowaru.Wartosc = -1;
      d.MaksymalnyNumerTowaru.Znany = 1;
    } else if (OdczytacMaksymalnyMozliwyNumerTowaru) {
      int32_t max = 0;
      if (!OdczytanoMaxNrPLU(&max)) {
        UstawienieBleduJesliBrak(23);
        return;
      }
      d.MaksymalnyNumerTowaru.Wartosc = max;
      d.MaksymalnyNumerTowaru.Znany = 1;
    }
  }
  d.NotaZrodla.Znany = 1;
  if (fiskalna || !d.MaksymalnyNumerTowaru.Znany) {
    d.MaksymalnyNumerTowaru.Tekst = "?????";
  } else {
    char t[16];
    // A PLU number is unsigned: the highest a TervoSTX device holds may be
    // above 2^31.
    std::snprintf(t, sizeof t, "%u", static_cast<uint32_t>(d.MaksymalnyNumerTowaru.Wartosc));
    d.MaksymalnyNumerTowaru.Tekst = t;
  }
  Napis& pelna = d.PelnaNazwa.Tekst;
  KompletowaniePelnejNazwyUrzadzenia(pelna, 0, {});
  KompletowaniePelnejNazwyUrzadzenia(pelna, 1, d.KrotkaNazwa.Tekst);
  KompletowaniePelnejNazwyUrzadzenia(pelna, 2, d.MaksymalnyNumerTowaru.Tekst);
  KompletowaniePelnejNazwyUrzadzenia(pelna, 3, d.Generacja.Tekst);
  KompletowaniePelnejNazwyUrzadzenia(pelna, 4, d.NumerWersji.Tekst);
  d.PelnaNazwa.Znany = 1;

  // The write stands last in the condition and so happens only when the other tests allow it: the
  // data did not come from the cache, the number is of the unique kind and OdczytacNumerUrzadzenia
  // is off. A failed write leaves the header line unchanged.
  if (!IloscTowarowOdczytanoZPliku && !UrzadzenieZNumeremNieUnikatowym() && !OdczytacNumerUrzadzenia &&
      !ZapisanoTypUrzadzeniaDoPlikuBuforujacegoTypyKas())
    return;

  // Header line 2: the full name and its source, then the field that the
  // configuration line put there.
  Napis zachowane;
  NapisZawieraPodnapis(LinieNaglowka[2].Widok(), 2, ZnakOddzielajacyDane, zachowane);
  Napis linia(pelna);
  linia.Dolacz(" (");
  linia.Dolacz(d.NotaZrodla.Tekst.Widok());
  linia.Dolacz(")");
  if (!zachowane.empty()) {
    linia.Dolacz(ZnakOddzielajacyDane);
    linia.Dolacz(zachowane.Widok());
  }
  LinieNaglowka[2] = linia;
  if (WymaganyPlikWyjsciowy && !PisacNaglowekDoPlikuWyjsciowegoTylkoJesliSaDane &&
      !ZapisanoDoPlikuNaglowek(PlikWyjsciowy))
    UstawienieBledu(17);
}
