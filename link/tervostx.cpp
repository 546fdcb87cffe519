// The TervoSTX frame protocol.
#include "link/tervostx.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/bledy.h"
#include "frame/hasla.h"
#include "frame/linie.h"
#include "frame/logi.h"
#include "frame/raport.h"
#include "frame/skladnia.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "frame/sysstrin.h"
#include "link/modster.h"
#include "link/msgqueue.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/sockpro.h"
#include "link/start.h"
#include "link/sysseria.h"

// Builds, sends, receives and checks TervoSTX frames, and reads or validates the texts inside
// them. A request goes from WykonanoZadanieTervoSTX through header, data section, encoding and
// sending; the answer is read byte by byte, checked by its CRC, parsed, matched to the request by
// id and direction, and its result code becomes an error number. The outcome travels in the global
// error state, and the lookups by letter set error 23 there themselves, so code that tolerates a
// missing field must clear it. The log masks an answer by the mnemonic last sent, so requests and
// answers have to alternate.
TFraMe TF_RamkaDoPoslania;
TFraMe TF_RamkaOdebrana;
TFraMeString TFS_Rozkaz;
TFraMeString TFS_NapisPomocniczy;
// Zero means that no id has been used yet; the first header then takes its starting point from
// FRAMENR.TXT.
int32_t NextCommandId = 0;
Napis DataTransformation;
// Set with result code 104 or 105 to the PLU the device names; IsErrorInAnswerFrame zeroes it at
// its start, so it describes the latest answer checked.
int32_t NrPLUWKonflikcieDlaProtokoluTervoSTX = 0;
uint32_t LicznikRamekOdebranych = 0;

namespace {

constexpr const char* NazwaPlikuNumeruRamki = "FRAMENR.TXT";

// Bytes read in one reception at most before a frame must have ended, and
// frames of other requests passed over while waiting for the answer: a
// device that keeps sending does not hold the program for ever.
constexpr std::size_t MaksymalnieBajtowJednegoOdbioru = 16384;
constexpr int MaksymalniePominietychRamek = 64;



bool ZnakSterujacyRamki(char c) {
  return c == ZnakSTX || c == ZnakETX || c == ZnakFS || c == ZnakGS || c == ZnakRS || c == ZnakUS;
}

bool Cyfra(char c) { return c >= '0' && c <= '9'; }

bool CyfraSzesnastkowa(char c) { return Cyfra(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

unsigned WartoscCyfrySzesnastkowej(char c) {
  if (Cyfra(c)) return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

std::string_view BezSpacji(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

}  // namespace

// Spaces around the digits are allowed, spaces between them and an empty text are not: " 42 "
// gives 42, "4 2" fails. *wynik is written only on success.
bool LiczbaBezZnaku(std::string_view t, uint32_t* wynik) {
  t = BezSpacji(t);
  if (t.empty()) return false;
  uint64_t v = 0;
  for (char c : t) {
    if (!Cyfra(c)) return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > 0xFFFFFFFFull) return false;
  }
  *wynik = static_cast<uint32_t>(v);
  return true;
}

namespace {

// The rule of the number checks: an optional sign, digits, spaces around.
bool LiczbaZeZnakiem(std::string_view t, uint32_t* wynik) {
  t = BezSpacji(t);
  bool ujemna = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    ujemna = t.front() == '-';
    t.remove_prefix(1);
  }
  uint32_t v = 0;
  // LiczbaBezZnaku trims spaces itself, so a space between sign and digits has to be refused here:
  // "- 5" fails, while "-5" is stored as 4294967291, its 32-bit two's complement.
  if (!LiczbaBezZnaku(t, &v) || t.empty() || t.front() == ' ') return false;
  *wynik = ujemna ? static_cast<uint32_t>(0u - v) : v;
  return true;
}

// The mnemonic of the last request sent, for masking its answer in the log.
char OstatniMnemonikWyslany[4] = {};

// Fixed errors of result codes.
struct BladKoduWyniku {
  uint32_t Kod;
  uint8_t Blad;
};
// Consulted after the other tables: code 204 becomes error 101. A code found in none of them ends
// as 236 with the code itself in NumerBleduRozszerzonego.
constexpr BladKoduWyniku TablicaBledowKodowWyniku[] = {
    {101, 202}, {104, 222}, {105, 243}, {111, 209}, {204, 101}, {229, 73},
    {230, 69},  {400, 204}, {503, 71},  {504, 70},  {505, 70},  {507, 72}, {709, 74},
};
// Result codes that name a fault in their further text (236), or with no
// further text are an unexpected answer (23).
constexpr uint32_t KodyZOpisemWDalszymTekscie[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 19};
constexpr uint32_t KodPolaOdrzuconego = 12;
constexpr uint32_t KodRozkazuNiedostepnego = 1;
constexpr const char* RozkazyNiedostepne[] = {"SLR", "SNR", "SNW"};
constexpr uint32_t KodNazwyIstniejacej = 104;
constexpr uint32_t KodKoduKreskowegoIstniejacego = 105;

// Result code 12: the first letter of the mnemonic and the refused field.
struct BladPolaOdrzuconego {
  char Rozkaz;
  char Pole;
  uint8_t Blad;
};
constexpr BladPolaOdrzuconego TablicaBledowPolOdrzuconych[] = {
    {'A', 'D', 110}, {'A', 'A', 105}, {'A', 'F', 111}, {'C', 'A', 203},
    {'S', 'B', 105}, {'Y', 'I', 110}, {'Y', 'M', 115}, {'Y', 'G', 111},
};

// One byte from the line under its time-out; false when the reader failed.
bool OdebranoBajtRamki(uint8_t* bajt) {
  *bajt = 0;
  if (TypProtokoluTransmisji == ProtokolTervoESCWRamkachKontrolera) {
    // The controller's answer buffer; its byte log is not the frame's.
    const std::size_t dlugoscLogu = LogTransmisji.size();
    *bajt = BajtOdebranyZUrzadzenia();
    LogTransmisji.Skroc(dlugoscLogu);
    // The controller path reports through NumerBledu alone, so an error already standing before
    // the call also counts as a failed byte.
    return NumerBledu == 0;
  }
  if (TypTransportuTransmisji == TransportTCPIP) return OdebranoBajtTCPIP(bajt);
  *bajt = OdbierzZPortuSzeregowego();
  if (BylTimeout) return false;
  ++LicznikBajtowOdebranych;
  return true;
}

// These numbers are all among those BladTransportu recognises, which lets callers tell a failed
// line from a device's refusal.
uint8_t BladOdbioruTransportu() {
  if (TypTransportuTransmisji == TransportModem) return 33;
  if (TypTransportuTransmisji == TransportTCPIP) return 64;
  return 21;
}

uint8_t BladNadawaniaTransportu() {
  if (TypTransportuTransmisji == TransportModem) return 32;
  if (TypTransportuTransmisji == TransportTCPIP) return 63;
  return 20;
}

void DolaczLiczbeDziesietnie(TFraMeString& s, int64_t v) {
  char b[24];
  std::snprintf(b, sizeof b, "%lld", static_cast<long long>(v));
  s.DolaczTekst(b);
}

// The header text of one member of a frame to send.
void TekstPolaNaglowka(const TFraMe& r, int pole, TFraMeString& cel) {
  cel.length = 0;
  cel.text[0] = '\0';
  // Members at their default give an empty text: an id or frame number of 1, status ALL,
  // transformation NDT. ZakodowanieRamki can then leave out trailing ones, and
  // SprawdzenieIRozbiorRamki reads an empty number back as 1.
  switch (pole) {
    case 0:
      if (static_cast<int32_t>(r.command_id.value) != 1) DolaczLiczbeDziesietnie(cel, static_cast<int32_t>(r.command_id.value));
      break;
    case 1:
      if (r.receiver_status.Widok() != "ALL") cel.UstawTekst(r.receiver_status.Widok());
      break;
    case 2:
      if (r.frame_no.value != 1) DolaczLiczbeDziesietnie(cel, r.frame_no.value);
      break;
    case 3:
      if (r.max_frame_no.value != 1) DolaczLiczbeDziesietnie(cel, r.max_frame_no.value);
      break;
    case 4: {
      std::string_view t = r.data_transformation.Widok().substr(0, 3);
      if (t != "NDT") cel.UstawTekst(t);
      break;
    }
    case 5:
      cel.UstawTekst(r.direction.Widok());
      break;
    default:
      cel.UstawTekst(r.sender.Widok());
      break;
  }
}

// A copy of the further text of an answer for the error state: its
// line-breaking bytes as spaces, so that it can stand in a line of the report.
void TekstDoStanuBledu(std::string_view t, Napis& cel) {
  cel.Ustaw(t);
  OczyszczenieTekstuZUrzadzenia(cel);
}

// The PLU that the further text of result code 104 or 105 names.
bool OdczytanoNrPLUWKonflikcie(const TFraMeString& dalszy, int32_t* plu) {
  TFraMeString czesc;
  uint32_t v = 0;
  // Two shapes are accepted: an A part holding the number itself, or an X part with one A
  // sub-field holding it. "A17" gives 17, and X, RS, "A17" gives 17 as well. Neither shape, or a
  // text that is not a number, is a failure.
  if (LiczbaCzesciZLitera(dalszy, ZnakGS, 'A') == 1) {
    GetSubTFSStringFromTFSStringByDSC(dalszy, ZnakGS, 'A', 1, 1, &czesc);
    if (!LiczbaBezZnaku(czesc.Widok(), &v)) return false;
  } else if (LiczbaCzesciZLitera(dalszy, ZnakGS, 'X') == 1) {
    GetSubTFSStringFromTFSStringByDSC(dalszy, ZnakGS, 'X', 1, 1, &czesc);
    TFraMeString a;
    if (LiczbaCzesciZLitera(czesc, ZnakRS, 'A') != 1) return false;
    GetSubTFSStringFromTFSStringByDSC(czesc, ZnakRS, 'A', 1, 1, &a);
    if (!LiczbaBezZnaku(a.Widok(), &v)) return false;
  } else {
    return false;
  }
  *plu = static_cast<int32_t>(v);
  return true;
}

void UstawKomunikatNaglowka(const char* pole, const TFraMeString& wartosc) {
  Napis t("TervoSTX:frame_from_dev->header->");
  t.Dolacz(pole);
  t.Dolacz("->\"");
  t.Dolacz(wartosc.Widok());
  t.Dolacz("\"");
  OczyszczenieTekstuZUrzadzenia(t);
  DodatkowyNapisDlaBleduRozszerzonego = t;
}

}  // namespace

// ---- TFraMeString.

void TFraMeString::UstawTekst(std::string_view s) {
  // Text beyond the capacity is cut without an error, so callers that must not lose any check the
  // length first. memmove is needed because the trimming routines pass a view into this same
  // buffer.
  std::size_t n = std::min(s.size(), DlugoscTekstuTFraMeString);
  if (n) std::memmove(text, s.data(), n);
  text[n] = '\0';
  length = static_cast<int32_t>(n);
}

void TFraMeString::DolaczTekst(std::string_view s) {
  std::size_t d = static_cast<std::size_t>(std::max<int32_t>(length, 0));
  std::size_t n = std::min(s.size(), DlugoscTekstuTFraMeString - d);
  if (n) std::memmove(text + d, s.data(), n);
  length = static_cast<int32_t>(d + n);
  text[length] = '\0';
}

void TFraMeString::DolaczZnak(char c) { DolaczTekst(std::string_view(&c, 1)); }

// ---- Header and data section.

void SetFrameHeaderForNextCommandId(TFraMe* ramka) {
  // FRAMENR.TXT is consulted until an id has been given out, which the first call does even
  // without the file. The file holds the id to continue from: 41 there makes the first request 42.
  if (NextCommandId == 0) {
    int plik = Moje_fopen(NazwaPlikuNumeruRamki, TrybOdczyt);
    if (plik != -1) {
      Napis linia, pole;
      uint8_t zly = 0;
      if (OdczytanoZPlikuLinieDanych(plik, linia, &zly) && !zly && NapisZawieraDana(linia.Widok(), 1, pole)) {
        // The leading digits, with an optional sign.
        std::string_view t = pole.Widok();
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
        bool ujemna = false;
        if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
          ujemna = t.front() == '-';
          t.remove_prefix(1);
        }
        int64_t v = 0;
        for (char c : t) {
          if (!Cyfra(c)) break;
          v = v * 10 + (c - '0');
          if (v > NajwyzszyNumerRozkazu) break;
        }
        // A negative id starts the count again at 1.
        NextCommandId = ujemna ? (v == 0 ? 0 : -1) : static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX));
      }
      ZamknieciePliku(&plik);
    }
  }
  // Ids run 1 .. the highest one an answer can carry, then start again at 1.
  if (NextCommandId < 0 || NextCommandId >= NajwyzszyNumerRozkazu) NextCommandId = 0;
  ++NextCommandId;
  ramka->command_id.value = static_cast<uint32_t>(NextCommandId);
  ramka->receiver_status.length = 0;
  ramka->receiver_status.text[0] = '\0';
  ramka->frame_no.value = 1;
  ramka->max_frame_no.value = 1;
  for (TFraMeString* s : {&ramka->data_transformation, &ramka->direction, &ramka->sender}) {
    s->length = 0;
    s->text[0] = '\0';
  }
  if (!DataTransformation.empty()) ramka->data_transformation.UstawTekst(DataTransformation.Widok().substr(0, 3));
}

// A null text counts as empty. Even an empty value is marked present, so MergeTFraMeStrings still
// sends its letter. The value member changes only when the text is a number.
void CStringToFrameString(const char* tekst, char dsc, TFraMeString* cel, uint8_t numerPolaWejscia) {
  std::string_view t = tekst ? std::string_view(tekst) : std::string_view();
  cel->dsc = dsc;
  cel->pole = numerPolaWejscia;
  if (std::any_of(t.begin(), t.end(), ZnakSterujacyRamki) || t.size() > DlugoscTekstuTFraMeString) {
    // Such a value would break the frame apart, or be cut: it is refused.
    cel->UstawTekst({});
    cel->present = 0;
    UstawienieBleduJesliBrak(11);
    if (numerPolaWejscia != 0 && NumerBledu == 11) DaneKompletneDoRaportu.Wejscie.NumerPola = numerPolaWejscia;
    return;
  }
  cel->UstawTekst(t);
  uint32_t v = 0;
  if (LiczbaZeZnakiem(cel->Widok(), &v)) cel->value = v;
  cel->present = 1;
}

// present is set to 1, so a string that has been reset and given just a dsc is still sent as a
// lone letter, as GetGlobalPricePrecision does with D.
void ResetFrameString(TFraMeString* s) {
  s->dsc = 0;
  s->text[0] = '\0';
  s->length = 0;
  s->value = 0;
  s->present = 1;
}

namespace {

// One part appended: its letter and its text, after the separator when
// `przed` is set.  False, with nothing appended, when it does not fit.
bool DolaczonoCzesc(TFraMeString& cel, const TFraMeString& c, char separator, bool przed) {
  const std::size_t dlugosc = static_cast<std::size_t>(std::max<int32_t>(cel.length, 0)) + (przed ? 1 : 0) +
                              (c.dsc ? 1 : 0) + static_cast<std::size_t>(std::max<int32_t>(c.length, 0));
  if (dlugosc > DlugoscTekstuTFraMeString) return false;
  if (przed) cel.DolaczZnak(separator);
  if (c.dsc) cel.DolaczZnak(c.dsc);
  cel.DolaczTekst(c.Widok());
  return true;
}

// A request that does not fit is not sent: error 11 naming the input field
// of the part that did not fit.
void ZaDlugieZadanie(TFraMeString& cel, const TFraMeString& c) {
  cel.UstawTekst({});
  UstawienieBleduJesliBrak(11);
  if (c.pole != 0 && NumerBledu == 11) DaneKompletneDoRaportu.Wejscie.NumerPola = c.pole;
}

}  // namespace

// Joins the parts up to the first null pointer, letter before text, and drops separators left at
// the end. YYR and an empty D with GS become YYR, GS, D. cel takes the input field number of the
// first part that has one.
void MergeTFraMeStrings(TFraMeString* cel, char dsc, char separator, std::initializer_list<const TFraMeString*> czesci) {
  static TFraMeString wynik;  // large: kept out of the stack
  wynik = TFraMeString{};
  uint8_t pole = 0;
  bool pierwsza = true;
  for (const TFraMeString* c : czesci) {
    if (c == nullptr) break;
    // A part that is empty and not present leaves no trace, not even a separator; one that is
    // empty but present still adds its letter if it has one.
    if (c->length == 0 && !c->present) continue;
    if (!DolaczonoCzesc(wynik, *c, separator, !pierwsza)) {
      cel->dsc = dsc;
      cel->pole = 0;
      ZaDlugieZadanie(*cel, *c);
      return;
    }
    if (pole == 0) pole = c->pole;
    pierwsza = false;
  }
  while (wynik.length > 0 && wynik.text[wynik.length - 1] == separator) wynik.text[--wynik.length] = '\0';
  cel->dsc = dsc;
  cel->pole = pole;
  cel->UstawTekst(wynik.Widok());
}

void ConcatTFraMeStrings(TFraMeString* cel, char separator, std::initializer_list<const TFraMeString*> czesci) {
  for (const TFraMeString* c : czesci) {
    if (c == nullptr) break;
    if (c->length == 0 && !c->present) continue;
    // The first sub-field of an empty field follows its letter directly.
    const bool przed = cel->length > 0 && cel->text[cel->length - 1] != separator;
    // On overflow the whole of cel is emptied, not just the last part, so no half request remains;
    // error 11 then stops WykonanoZadanieTervoSTX before sending.
    if (!DolaczonoCzesc(*cel, *c, separator, przed)) return ZaDlugieZadanie(*cel, *c);
    if (cel->pole == 0) cel->pole = c->pole;
  }
}

void FrameStringToCString(const TFraMeString& s, Napis& cel) { cel.Ustaw(s.Widok()); }

void FrameDataStringToFileCString(const TFraMeString& s, Napis& cel) {
  if (s.length <= 0)
    cel.Ustaw({});
  else
    cel.Ustaw(s.Widok().substr(1));
}

// Takes the second item of the line whose first item is the starting id. Without the file, or with
// a bad line, the text stays empty and requests carry no transformation.
void OdczytanoDataTransformation() {
  DataTransformation.Wyczysc();
  int plik = Moje_fopen(NazwaPlikuNumeruRamki, TrybOdczyt);
  if (plik == -1) return;
  Napis linia, pole;
  uint8_t zly = 0;
  if (OdczytanoZPlikuLinieDanych(plik, linia, &zly) && !zly && NapisZawieraDana(linia.Widok(), 2, pole))
    DataTransformation = pole;
  ZamknieciePliku(&plik);
}

// ---- Wire format.

uint16_t UaktualnienieCRC16(uint16_t crc, uint8_t bajt) {
  return static_cast<uint16_t>((crc >> 8) ^ TablicaCRC16[(crc ^ bajt) & 0xFF]);
}

uint16_t CRC16(const uint8_t* bajty, std::size_t n) {
  uint16_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) crc = UaktualnienieCRC16(crc, bajty[i]);
  return crc;
}

std::size_t ZakodowanieRamki(const TFraMe& ramka, uint8_t* bajty, std::size_t pojemnosc) {
  std::size_t n = 0;
  auto dolacz = [&](uint8_t b) {
    // Bytes past the capacity are counted but not stored, so the result is the length needed and
    // the caller must limit it before using the buffer.
    if (n < pojemnosc) bajty[n] = b;
    ++n;
  };
  dolacz(static_cast<uint8_t>(ZnakSTX));
  TFraMeString naglowek;
  for (int pole = 0; pole < 7; ++pole) {
    TFraMeString t;
    TekstPolaNaglowka(ramka, pole, t);
    naglowek.DolaczTekst(t.Widok());
    naglowek.DolaczZnak(ZnakGS);
  }
  std::string_view h = naglowek.Widok();
  while (!h.empty() && h.back() == ZnakGS) h.remove_suffix(1);
  // The trailing GS are gone from h by now: a header with just id 5 set goes out as STX, "5", FS,
  // and one with all defaults as STX, FS.
  for (char c : h) dolacz(static_cast<uint8_t>(c));
  dolacz(static_cast<uint8_t>(ZnakFS));
  for (char c : ramka.data_section.Widok()) dolacz(static_cast<uint8_t>(c));
  uint16_t crc = 0;
  // The CRC covers everything between STX and the check characters, FS included; index 0, the STX,
  // is left out. The %04X below keeps leading zeros, so 0x1A is sent as 001A.
  for (std::size_t i = 1; i < n && i < pojemnosc; ++i) crc = UaktualnienieCRC16(crc, bajty[i]);
  char cyfry[8];
  std::snprintf(cyfry, sizeof cyfry, "%04X", crc);
  for (int i = 0; i < 4; ++i) dolacz(static_cast<uint8_t>(cyfry[i]));
  dolacz(static_cast<uint8_t>(ZnakETX));
  return n;
}

// ---- The frame log.

void ZbudowanieLiniiLoguRamki(const uint8_t* bajty, std::size_t n, bool odebrana, Napis& linia) {
  std::vector<uint8_t> m(bajty, bajty + n);
  // Masked values: one "*" per character, and the check characters too.
  std::size_t fs = 0;
  while (fs < n && m[fs] != static_cast<uint8_t>(ZnakFS)) ++fs;
  if (fs < n) {
    // With ETX at the end the four check characters start at n - 5: in a frame of 20 bytes they
    // are bytes 15 to 18 and ETX is 19.
    const std::size_t koniec = (n >= 6 && m[n - 1] == static_cast<uint8_t>(ZnakETX)) ? n - 5 : n;
    std::string_view sekcja(reinterpret_cast<const char*>(m.data()) + fs + 1, koniec > fs ? koniec - fs - 1 : 0);
    // An answer does not carry the mnemonic, so the one last sent decides which of its values are
    // masked.
    const std::string_view mnemonik = odebrana ? std::string_view(OstatniMnemonikWyslany) : MnemonikZadania(sekcja);
    const bool zamaskowano =
        ZamaskowanieSekcjiTervoSTX(reinterpret_cast<char*>(m.data()) + fs + 1, sekcja.size(), mnemonik, odebrana);
    if (zamaskowano && koniec + 4 <= n && koniec != n)
      for (std::size_t k = koniec; k < koniec + 4; ++k) m[k] = '*';
  }
  linia = odebrana ? "PC < " : "PC > ";
  auto sterujacy = [](uint8_t b) { return b < 0x20 || b >= 0x80; };
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t b = m[i];
    // The bars set control bytes apart without doubling: the bytes 02, Y, Y, R, 1D, D come out as
    // x02|YYR|x1D|D. Bytes from 0x80 up get bars too but are written as they are.
    if (i > 0 && sterujacy(b) && !sterujacy(m[i - 1])) linia.Dolacz('|');
    if (b < 0x20) {
      char t[4];
      std::snprintf(t, sizeof t, "x%02X", b);
      linia.Dolacz(t);
    } else {
      linia.Dolacz(static_cast<char>(b));
    }
    if (i + 1 < n && (sterujacy(b) || (n >= 6 && i == n - 6))) linia.Dolacz('|');
  }
}

namespace {
bool LogRamekWstrzymany = false;
std::vector<std::string> WstrzymaneLinieLogu;

void ZapisanieLiniiLoguRamki(const Napis& linia) {
  if (LogowacTransmisje) ZapisanieLiniiDoPlikuLogaTransmisji(linia.c_str());
  if (LogowacTestyDF) ZapisanieLiniiDoPlikuLogaTestowDF(linia.c_str());
}
}  // namespace

// Only the outermost holder takes the flag; a nested one gets wstrzymano_ false and its destructor
// does nothing, so the lines are written once, when the outer one ends.
WstrzymanieLoguRamek::WstrzymanieLoguRamek(bool wstrzymac) : wstrzymano_(wstrzymac && !LogRamekWstrzymany) {
  if (wstrzymano_) LogRamekWstrzymany = true;
}

WstrzymanieLoguRamek::~WstrzymanieLoguRamek() {
  if (!wstrzymano_) return;
  LogRamekWstrzymany = false;
  for (const auto& l : WstrzymaneLinieLogu) ZapisanieLiniiLoguRamki(Napis(l));
  WstrzymaneLinieLogu.clear();
}

void WriteTFraMeStringToLogFiles(const uint8_t* bajty, std::size_t n, bool odebrana) {
  if (TymczasoweWylaczenieLoga || (!LogowacTransmisje && !LogowacTestyDF)) return;
  Napis linia;
  ZbudowanieLiniiLoguRamki(bajty, n, odebrana, linia);
  // The line is already built and masked when it is held back, because masking an answer depends
  // on the mnemonic last sent, which a later request replaces.
  if (LogRamekWstrzymany) {
    WstrzymaneLinieLogu.emplace_back(linia.Widok());
    return;
  }
  ZapisanieLiniiLoguRamki(linia);
}

// ---- Sending.

uint8_t SendFrame(const TFraMe& ramka) {
  ObslugaKomunikatowZSerweraKasowewgo();
  // An error standing on entry, or raised by the server messages, keeps the frame from being sent.
  // The value returned at the end is the error state after the second server call.
  if (NumerBledu != 0) return NumerBledu;
  SendFrameWithoutServerMessagesHandling(ramka);
  ObslugaKomunikatuCDoSerweraKasowego();
  return NumerBledu;
}

uint8_t SendFrameWithoutServerMessagesHandling(const TFraMe& ramka) {
  if (TypTransportuTransmisji == TransportModem && !AktywnaLiniaCD()) {
    UstawienieBledu(30);
    return NumerBledu;
  }
  // Room for seven header members and the data section at full length with their separators, plus
  // STX, CRC and ETX, so encoding does not run out. The buffer is static, so the function is not
  // reentrant.
  static std::array<uint8_t, 1 + 8 * (DlugoscTekstuTFraMeString + 1) + 8> bufor;
  // The byte layer takes bytes 1..n.
  std::size_t n = ZakodowanieRamki(ramka, bufor.data() + 1, bufor.size() - 1);
  n = std::min(n, bufor.size() - 1);
  std::string_view mnemonik = MnemonikZadania(ramka.data_section.Widok());
  std::memset(OstatniMnemonikWyslany, 0, sizeof OstatniMnemonikWyslany);
  // The mnemonic must be at most three characters: the log reads this buffer as a C string and
  // needs the zero that memset left at its end.
  std::memcpy(OstatniMnemonikWyslany, mnemonik.data(), mnemonik.size());
  if (!PoslanoCiagBajtowBezObslugiLogowaniaTransmisji(bufor.data(), static_cast<int32_t>(n))) {
    UstawienieBledu(BladNadawaniaTransportu());
    return NumerBledu;
  }
  WriteTFraMeStringToLogFiles(bufor.data() + 1, n, false);
  return NumerBledu;
}

// ---- Receiving.

uint8_t SprawdzenieIRozbiorRamki(const uint8_t* b, std::size_t n, TFraMe* cel, bool* sumaZgodna) {
  if (sumaZgodna) *sumaZgodna = false;
  // Set in advance so that the early returns report a malformed frame; the end of the function
  // clears it, and a bad receiver status replaces it with 235.
  UstawienieBledu(23);
  // Six bytes is the least: STX, four check characters, ETX. The test also keeps n - 6 below from
  // wrapping round.
  if (n < 6 || n > static_cast<std::size_t>(MaksymalnaDlugoscRamki)) return NumerBledu;
  if (b[0] != static_cast<uint8_t>(ZnakSTX) || b[n - 1] != static_cast<uint8_t>(ZnakETX)) return NumerBledu;
  const char* cyfry = reinterpret_cast<const char*>(b + n - 5);
  for (int i = 0; i < 4; ++i)
    if (!CyfraSzesnastkowa(cyfry[i])) return NumerBledu;
  cel->crc.UstawTekst(std::string_view(cyfry, 4));
  uint32_t oczekiwana = 0;
  for (int i = 0; i < 4; ++i) oczekiwana = oczekiwana * 16 + WartoscCyfrySzesnastkowej(cyfry[i]);
  cel->crc.value = oczekiwana;
  if (CRC16(b + 1, n - 6) != oczekiwana) return NumerBledu;
  // Raised before the header is examined, so ReceiveFrame stores a frame that arrived intact even
  // when a header member is refused.
  if (sumaZgodna) *sumaZgodna = true;

  TFraMeString* naglowek[7] = {&cel->command_id, &cel->receiver_status, &cel->frame_no, &cel->max_frame_no,
                               &cel->data_transformation, &cel->direction, &cel->sender};
  for (TFraMeString* s : naglowek) s->UstawTekst({});
  cel->data_section.UstawTekst({});
  std::string_view wnetrze(reinterpret_cast<const char*>(b + 1), n - 6);
  const std::size_t fs = wnetrze.find(ZnakFS);
  std::string_view h = wnetrze.substr(0, fs);
  std::size_t pole = 0;
  // Members missing at the end stay empty and anything after the seventh is ignored. The header 5,
  // GS, GS, 2 gives command_id 5, an empty status and frame_no 2.
  while (pole < 7) {
    std::size_t g = h.find(ZnakGS);
    naglowek[pole]->UstawTekst(h.substr(0, g));
    ++pole;
    if (g == std::string_view::npos) break;
    h.remove_prefix(g + 1);
  }
  if (fs == std::string_view::npos) return NumerBledu;
  std::string_view dane = wnetrze.substr(fs + 1);
  cel->data_section.UstawTekst(dane.substr(0, dane.find(ZnakFS)));

  // The header fields.
  auto liczba = [](TFraMeString* s, uint32_t od, uint32_t do_) {
    if (s->length == 0) {
      s->value = 1;
      return true;
    }
    return FrameStringContainsIntNumberFromSpecifiedRange(s, od, do_, 1, false);
  };
  if (!liczba(&cel->command_id, 0, NajwyzszyNumerRozkazu)) {
    UstawKomunikatNaglowka("command_id", cel->command_id);
    return NumerBledu;
  }
  if (cel->receiver_status.length > 9) {
    UstawKomunikatNaglowka("receiver_status", cel->receiver_status);
    return NumerBledu;
  }
  if (!ReceiverStatusIsOK(cel->receiver_status)) {
    UstawienieBledu(235);
    TekstDoStanuBledu(cel->receiver_status.Widok(), DodatkowyNapisDlaBleduRozszerzonego);
    return NumerBledu;
  }
  if (!liczba(&cel->frame_no, 1, NajwyzszyNumerRozkazu)) {
    UstawKomunikatNaglowka("frame_no", cel->frame_no);
    return NumerBledu;
  }
  if (!liczba(&cel->max_frame_no, 0, NajwyzszyNumerRozkazu)) {
    UstawKomunikatNaglowka("max_frame_no", cel->max_frame_no);
    return NumerBledu;
  }
  // A max_frame_no of 0 is let through and switches this comparison off; otherwise frame 3 of 2 is
  // refused and 2 of 2 accepted.
  if (cel->max_frame_no.value != 0 && cel->frame_no.value > cel->max_frame_no.value) {
    Napis t("TervoSTX:frame_from_dev->header->frame_no->\"");
    t.Dolacz(cel->frame_no.Widok());
    t.Dolacz("\" > TervoSTX:frame_from_dev->header->max_frame_no->\"");
    t.Dolacz(cel->max_frame_no.Widok());
    t.Dolacz("\"");
    OczyszczenieTekstuZUrzadzenia(t);
    DodatkowyNapisDlaBleduRozszerzonego = t;
    return NumerBledu;
  }
  if (!KnownDataTransformation(cel->data_transformation)) {
    UstawKomunikatNaglowka("data_transformation", cel->data_transformation);
    return NumerBledu;
  }
  if (!DirectionIsOK(cel->direction)) {
    UstawKomunikatNaglowka("direction", cel->direction);
    return NumerBledu;
  }
  if (cel->sender.length > 9) {
    UstawKomunikatNaglowka("sender", cel->sender);
    return NumerBledu;
  }
  WyczyszczenieBleduIRozszerzenia();
  return NumerBledu;
}

// Returns 0 or the error. *cel is replaced only by a frame whose check characters agree, and then
// even if its header is refused, so the result has to be tested before the contents are used.
uint8_t ReceiveFrame(TFraMe* cel) {
  if (TypTransportuTransmisji == TransportModem && !AktywnaLiniaCD()) {
    UstawienieBledu(30);
    return NumerBledu;
  }
  std::array<uint8_t, MaksymalnaDlugoscRamki> bufor{};
  std::size_t zapisane = 0;  // bytes stored from the STX on
  std::size_t liczone = 0;   // bytes counted from the STX on
  bool wRamce = false;
  const TerminCalkowity termin;
  for (std::size_t odebrane = 0;; ++odebrane) {
    // The deadline is not looked at before the first byte, so at least one read is tried; bytes
    // dropped before an STX count towards the limit as well.
    if (odebrane >= MaksymalnieBajtowJednegoOdbioru || (odebrane > 0 && termin.Minal())) {
      // A line that never ends a frame.
      if (zapisane) WriteTFraMeStringToLogFiles(bufor.data(), zapisane, true);
      UstawienieBledu(23);
      return NumerBledu;
    }
    uint8_t b = 0;
    if (!OdebranoBajtRamki(&b)) {
      UstawienieBledu(BladOdbioruTransportu());
      return NumerBledu;
    }
    // A new STX throws away the unfinished frame collected so far, so reception recovers when the
    // end of a frame was lost.
    if (b == static_cast<uint8_t>(ZnakSTX)) {
      wRamce = true;
      zapisane = liczone = 0;
    }
    if (!wRamce) continue;
    ++liczone;
    // Beyond the buffer, bytes are counted but not stored; the two counts then differ and the
    // frame is refused with 23 after its ETX, not parsed in part.
    if (zapisane < bufor.size()) bufor[zapisane++] = b;
    if (b == static_cast<uint8_t>(ZnakETX)) break;
  }
  WriteTFraMeStringToLogFiles(bufor.data(), zapisane, true);
  if (liczone != zapisane) {
    UstawienieBledu(23);
    return NumerBledu;
  }
  // The record keeps its previous frame until a frame passes the check
  // characters.
  static TFraMe robocza;
  robocza = *cel;
  bool sumaZgodna = false;
  SprawdzenieIRozbiorRamki(bufor.data(), zapisane, &robocza, &sumaZgodna);
  if (sumaZgodna) {
    *cel = robocza;
    ++LicznikRamekOdebranych;
  }
  return NumerBledu;
}

// Tells a refusal from a failed reception: it is true once a frame with the right id and direction
// has come, whatever its result code says.
bool OdebranoOdpowiedzNaZadanie = false;

// Returns true on error, not on success. Frames with another id, or with a one-letter direction
// outside a to z, are passed over; an answer without an id reads as 1 and so fits just request 1.
bool ReceiveAnswerFrame(const TFraMe& zadanie, TFraMe* odpowiedz) {
  OdebranoOdpowiedzNaZadanie = false;
  for (int pominiete = 0;; ++pominiete) {
    if (ReceiveFrame(odpowiedz) != 0) return true;
    const bool innyNumer = odpowiedz->command_id.value != zadanie.command_id.value;
    const bool kierunekObcy = odpowiedz->direction.length == 1 && !(odpowiedz->direction.text[0] >= 'a' &&
                                                                     odpowiedz->direction.text[0] <= 'z');
    if (!innyNumer && !kierunekObcy) {
      OdebranoOdpowiedzNaZadanie = true;
      return IsErrorInAnswerFrame(zadanie, *odpowiedz);
    }
    // The 64th foreign frame in a row ends the wait with error 23.
    if (pominiete + 1 >= MaksymalniePominietychRamek) {
      UstawienieBledu(23);
      return true;
    }
  }
}

bool IsErrorInAnswerFrame(const TFraMe& zadanie, const TFraMe& odpowiedz) {
  NrPLUWKonflikcieDlaProtokoluTervoSTX = 0;
  UstawienieBledu(23);
  // Sets number, extended number and text together, which also replaces the 23 set above and by
  // the lookups. Code and text are kept for 236 alone.
  auto koniec = [](uint8_t blad, uint32_t kod, const TFraMeString* dalszy) {
    NumerBledu = blad;
    if (blad == 236) {
      NumerBleduRozszerzonego = static_cast<int32_t>(kod);
      TekstDoStanuBledu(dalszy->Widok(), DodatkowyNapisDlaBleduRozszerzonego);
    } else {
      NumerBleduRozszerzonego = 0;
      DodatkowyNapisDlaBleduRozszerzonego.Wyczysc();
    }
    return blad != 0;
  };
  TFraMeString pole;
  GetFieldFromSectionByNumber(odpowiedz.data_section, 1, &pole);
  uint32_t kod = 0;
  // An empty first field counts as code 0, success; a first field that is not a number is a
  // malformed answer.
  if (pole.length > 0 && !LiczbaBezZnaku(pole.Widok(), &kod)) return koniec(23, 0, nullptr);
  if (kod == 0) return koniec(0, 0, nullptr);

  TFraMeString mnemonik;
  GetFieldFromSectionByNumber(zadanie.data_section, 1, &mnemonik);
  TFraMeString dalszy;
  ResetFrameString(&dalszy);
  // Joins the fields from the second up to the first empty one, without separators, so the fields
  // AB and CD become ABCD.
  for (uint32_t i = 2;; ++i) {
    GetFieldFromSectionByNumber(odpowiedz.data_section, i, &pole);
    if (pole.length == 0) break;
    dalszy.DolaczTekst(pole.Widok());
  }
  const bool jestDalszy = dalszy.length > 0;

  // Has to come before the general list, which also holds code 1: code 1 with SLR gives 25, code 1
  // with other text gives 236.
  if (kod == KodRozkazuNiedostepnego && jestDalszy)
    for (const char* r : RozkazyNiedostepne)
      if (dalszy.Widok() == r) return koniec(25, kod, &dalszy);
  for (uint32_t k : KodyZOpisemWDalszymTekscie)
    if (k == kod) return koniec(jestDalszy ? 236 : 23, kod, &dalszy);
  if (kod == KodPolaOdrzuconego) {
    if (!jestDalszy) return koniec(23, kod, &dalszy);
    const char rozkaz = mnemonik.length > 0 ? mnemonik.text[0] : 0;
    for (const auto& w : TablicaBledowPolOdrzuconych)
      if (w.Rozkaz == rozkaz && w.Pole == dalszy.text[0]) return koniec(w.Blad, kod, &dalszy);
    return koniec(236, kod, &dalszy);
  }
  for (const auto& w : TablicaBledowKodowWyniku) {
    if (w.Kod != kod) continue;
    // These two codes must name the PLU: without one that can be read the answer counts as
    // malformed, and the error is 23 instead of 222 or 243.
    if (kod == KodNazwyIstniejacej || kod == KodKoduKreskowegoIstniejacego) {
      int32_t plu = 0;
      if (!OdczytanoNrPLUWKonflikcie(dalszy, &plu)) return koniec(23, kod, &dalszy);
      NrPLUWKonflikcieDlaProtokoluTervoSTX = plu;
    }
    return koniec(w.Blad, kod, &dalszy);
  }
  return koniec(236, kod, &dalszy);
}

bool ReceiverStatusIsOK(const TFraMeString& s) { return s.length == 0 || s.Widok() == "SA"; }

bool KnownDataTransformation(const TFraMeString& s) {
  return s.length == 0 || s.Widok() == "REP" || s.Widok() == "NDT";
}

bool DirectionIsOK(const TFraMeString& s) {
  if (s.length == 0) return true;
  if (s.length != 1) return false;
  const char c = s.text[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Returns true when the device accepted the request. On false the error state says why, and
// OdebranoOdpowiedzNaZadanie whether the device answered at all. XHR with an empty field w is sent
// as XHR, GS, w.
bool WykonanoZadanieTervoSTX(TFraMe& zadanie, TFraMe& odpowiedz, const char* mnemonik,
                             std::initializer_list<const TFraMeString*> pola) {
  // A request that is not sent has no answer.
  OdebranoOdpowiedzNaZadanie = false;
  if (NumerBledu != 0) return false;
  SetFrameHeaderForNextCommandId(&zadanie);
  TFraMeString lokalny;
  TFraMeString* rozkaz = &zadanie == &TF_RamkaDoPoslania ? &TFS_Rozkaz : &lokalny;
  CStringToFrameString(mnemonik, 0, rozkaz);
  // The mnemonic and the fields, joined by GS.
  TFraMeString sekcja;
  MergeTFraMeStrings(&sekcja, 0, ZnakGS, {rozkaz});
  for (const TFraMeString* p : pola) {
    if (p == nullptr) break;
    ConcatTFraMeStrings(&sekcja, ZnakGS, {p});
  }
  zadanie.data_section.dsc = 0;
  zadanie.data_section.UstawTekst(sekcja.Widok());
  // Catches error 11 from building the section, so a refused or overlong value is not sent; the
  // command id is already used up by then.
  if (NumerBledu != 0) return false;
  if (SendFrame(zadanie) != 0) return false;
  return !ReceiveAnswerFrame(zadanie, &odpowiedz);
}

// ---- Look-ups.

void GetFieldFromSectionByNumber(const TFraMeString& sekcja, uint32_t n, TFraMeString* cel) {
  TFraMeString wynik;
  ResetFrameString(&wynik);
  // Fields count from 1, empty ones included. For 0, GS, GS, Xa field 2 is empty and field 3 is
  // Xa; a number past the end also gives an empty text, without an error.
  if (n >= 1) {
    std::string_view t = sekcja.Widok();
    uint32_t numer = 1;
    std::size_t poczatek = 0;
    for (std::size_t i = 0; i <= t.size(); ++i) {
      if (i == t.size() || t[i] == ZnakGS) {
        if (numer == n) {
          wynik.UstawTekst(t.substr(poczatek, i - poczatek));
          break;
        }
        ++numer;
        poczatek = i + 1;
      }
    }
  }
  *cel = wynik;
}

// A letter counts only as the first character of a part: with GS as separator, the text D1, GS,
// AD, GS, D2 holds two D parts.
uint32_t LiczbaCzesciZLitera(const TFraMeString& s, char separator, char dsc) {
  uint32_t ile = 0;
  bool poczatek = true;
  for (char c : s.Widok()) {
    if (c == separator) {
      poczatek = true;
      continue;
    }
    if (poczatek && c == dsc) ++ile;
    poczatek = false;
  }
  return ile;
}

// Copies the n-th part that begins with dsc, without that letter: D5 gives 5. The total must be
// exactly ile, so asking for 1 of 1 fails with error 23 when the part occurs twice or is missing;
// cel is overwritten either way.
bool GetSubTFSStringFromTFSStringByDSC(const TFraMeString& s, char separator, char dsc, uint32_t n, uint32_t ile,
                                       TFraMeString* cel) {
  TFraMeString wynik;
  ResetFrameString(&wynik);
  uint32_t licznik = 0;
  bool kopiowanie = false;
  bool poczatek = true;
  for (char c : s.Widok()) {
    if (c == separator) {
      poczatek = true;
      kopiowanie = false;
      continue;
    }
    if (poczatek) {
      poczatek = false;
      if (c == dsc) {
        ++licznik;
        kopiowanie = licznik == n;
        continue;
      }
    }
    if (kopiowanie) wynik.DolaczZnak(c);
  }
  *cel = wynik;
  if (licznik == ile && licznik >= n && n >= 1) return true;
  UstawienieBledu(23);
  return false;
}

// Fields, sub-fields and elements nest: GS separates the outer level, RS the next, US the
// innermost, so the result of one lookup is the input of the next.
bool GetFieldFromSectionByDSC(const TFraMeString& s, char dsc, uint32_t n, uint32_t ile, TFraMeString* cel) {
  return GetSubTFSStringFromTFSStringByDSC(s, ZnakGS, dsc, n, ile, cel);
}

bool GetSubfieldFromFieldByDSC(const TFraMeString& s, char dsc, uint32_t n, uint32_t ile, TFraMeString* cel) {
  return GetSubTFSStringFromTFSStringByDSC(s, ZnakRS, dsc, n, ile, cel);
}

bool GetElementFromSubfieldByDSC(const TFraMeString& s, char dsc, uint32_t n, uint32_t ile, TFraMeString* cel) {
  return GetSubTFSStringFromTFSStringByDSC(s, ZnakUS, dsc, n, ile, cel);
}

// ---- Trimming.

void FrameStringTrimLeft(TFraMeString* s, char znak) {
  std::size_t i = 0;
  const std::size_t n = static_cast<std::size_t>(std::max<int32_t>(s->length, 0));
  // Zeros are trimmed so that a digit remains, also before a separator, whose comma becomes a
  // point: 007 gives 7, 000 gives 0, 00,5 gives 0.5. Other characters are removed until none is
  // left in front.
  if (znak == '0') {
    while (i + 1 < n && s->text[i] == '0') {
      if (s->text[i + 1] == '.' || s->text[i + 1] == ',') {
        s->text[i + 1] = '.';
        break;
      }
      ++i;
    }
  } else {
    while (i < n && s->text[i] == znak) ++i;
  }
  std::string_view reszta(s->text + i, n - i);
  s->UstawTekst(reszta);
}

void FrameStringTrimRight(TFraMeString* s, char znak) {
  while (s->length > 0 && s->text[s->length - 1] == znak) s->text[--s->length] = '\0';
}

void FrameStringTrimLeftAndRight(TFraMeString* s, char znak) {
  FrameStringTrimLeft(s, znak);
  FrameStringTrimRight(s, znak);
}

void FrameStringTrimLeftSpaces(TFraMeString* s) { FrameStringTrimLeft(s, ' '); }
void FrameStringTrimRightSpaces(TFraMeString* s) { FrameStringTrimRight(s, ' '); }
void FrameStringTrimLeftAndRightSpaces(TFraMeString* s) { FrameStringTrimLeftAndRight(s, ' '); }
void FrameStringTrimLeftZeros(TFraMeString* s) { FrameStringTrimLeft(s, '0'); }

// ---- Number checks.

namespace {

bool LiczbaWPolu(TFraMeString* s, uint32_t domyslna, bool pustaDozwolona, bool (*czytanie)(std::string_view, uint32_t*)) {
  if (s->length == 0 && pustaDozwolona) {
    s->value = domyslna;
    return true;
  }
  uint32_t v = 0;
  if (!czytanie(s->Widok(), &v)) return false;
  s->value = v;
  return true;
}

}  // namespace

bool FrameStringContainsIntNumber(TFraMeString* s, uint32_t domyslna, bool pustaDozwolona) {
  return LiczbaWPolu(s, domyslna, pustaDozwolona, LiczbaBezZnaku);
}

bool FrameStringContainsSignedIntNumber(TFraMeString* s, uint32_t domyslna, bool pustaDozwolona) {
  return LiczbaWPolu(s, domyslna, pustaDozwolona, LiczbaZeZnakiem);
}

bool FrameStringContainsIntNumberFromSpecifiedRange(TFraMeString* s, uint32_t najnizsza, uint32_t najwyzsza,
                                                    uint32_t domyslna, bool pustaDozwolona) {
  if (s->length == 0 && pustaDozwolona) {
    s->value = domyslna;
    return true;
  }
  uint32_t v = 0;
  if (!LiczbaBezZnaku(s->Widok(), &v) || v < najnizsza || v > najwyzsza) return false;
  s->value = v;
  return true;
}

bool FrameStringContainsBitNumber(TFraMeString* s) { return FrameStringContainsIntNumberFromSpecifiedRange(s, 0, 1, 0, false); }

bool FrameStringContainsTaxRate(TFraMeString* s) { return FrameStringContainsIntNumberFromSpecifiedRange(s, 1, 7, 0, false); }

// ---- Value checks.

namespace {

// A copy of the value trimmed of spaces, and of leading zeros when asked.
TFraMeString PrzyciecieKopii(const TFraMeString& s, bool zera) {
  TFraMeString k = s;
  FrameStringTrimLeftAndRightSpaces(&k);
  if (zera) FrameStringTrimLeftZeros(&k);
  return k;
}

bool Separator(char c) { return c == '.' || c == ','; }

// Digits with at most one separator: the counts of digits before and after
// it and its position (npos when none); false for any other character.
bool CyfryZSeparatorem(std::string_view t, std::size_t* przed, std::size_t* po, std::size_t* pozycja) {
  *przed = *po = 0;
  *pozycja = std::string_view::npos;
  // For 12,50 the counts are 2 and 2 and the position is 2. A second separator is refused, but an
  // empty text is accepted with both counts 0, so callers test the counts.
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (Cyfra(t[i])) {
      (*pozycja == std::string_view::npos ? *przed : *po) += 1;
    } else if (Separator(t[i]) && *pozycja == std::string_view::npos) {
      *pozycja = i;
    } else {
      return false;
    }
  }
  return true;
}

void NaKropke(TFraMeString* s, std::size_t pozycja) {
  if (pozycja != std::string_view::npos && pozycja < static_cast<std::size_t>(s->length)) s->text[pozycja] = '.';
}

}  // namespace

// After trimming, 0, 000 and 0,00 are zero; an empty text and "0." are not. The value itself is
// left unchanged.
bool FrameStringContainsZero(TFraMeString* s) {
  TFraMeString k = PrzyciecieKopii(*s, true);
  std::string_view t = k.Widok();
  if (t == "0") return true;
  if (t.size() < 3 || t[0] != '0' || !Separator(t[1])) return false;
  return t.substr(2).find_first_not_of('0') == std::string_view::npos;
}

bool FrameStringContainsQuantity(TFraMeString* s) {
  if (s->length == 0) return false;
  TFraMeString k = PrzyciecieKopii(*s, true);
  std::size_t przed = 0, po = 0, poz = 0;
  if (k.length == 0 || !CyfryZSeparatorem(k.Widok(), &przed, &po, &poz)) return false;
  if (poz != std::string_view::npos && (przed == 0 || po == 0)) return false;
  NaKropke(&k, poz);
  Napis n(k.Widok());
  uint32_t liczba = 0;
  uint8_t dziesietne = 0;
  if (!PoprawnaLiczbaZmiennoprzecinkowa(n, &liczba, &dziesietne, false) || dziesietne > 3) return false;
  // An accepted quantity is stored in its trimmed form with a point: 007,250 becomes 7.250.
  s->UstawTekst(k.Widok());
  return true;
}

bool FrameStringContainsBarcode(TFraMeString* s) {
  if (s->length == 0) return true;
  TFraMeString k = PrzyciecieKopii(*s, false);
  // Any characters pass; just the trimmed length of 1 to 18 is checked. An empty value was
  // accepted above, one of spaces alone fails here.
  if (k.length < 1 || k.length > 18) return false;
  s->UstawTekst(k.Widok());
  return true;
}

bool FrameStringContainsBarcodePrefix(TFraMeString* s) {
  if (s->length == 0) {
    // An empty prefix is replaced by two spaces, whereas spaces that were received fail the 0x21
    // to 0x7E test below.
    s->UstawTekst("  ");
    return true;
  }
  if (s->length != 2) return false;
  for (int i = 0; i < 2; ++i)
    if (static_cast<unsigned char>(s->text[i]) < 0x21 || static_cast<unsigned char>(s->text[i]) > 0x7E) return false;
  return true;
}

bool FrameStringContainsCurrencyConversionRate(TFraMeString* s) {
  std::size_t przed = 0, po = 0, poz = 0;
  if (!CyfryZSeparatorem(s->Widok(), &przed, &po, &poz)) return false;
  // At most 7 decimals and 9 digits in all: 3,1234567 passes and becomes 3.1234567, while
  // 123,1234567 has 10 digits and fails.
  if (przed == 0 || po > 7 || przed + po > 9) return false;
  if (poz != std::string_view::npos && po == 0) return false;
  NaKropke(s, poz);
  return true;
}

bool FrameStringContainsDate(TFraMeString* s) {
  TFraMeString k = PrzyciecieKopii(*s, false);
  if (k.length != 6) return false;
  char d[16];
  std::snprintf(d, sizeof d, "%c%c.%c%c.%c%c", k.text[0], k.text[1], k.text[2], k.text[3], k.text[4], k.text[5]);
  // Six zeros skip the date check and are stored as 00.00.00; other values, such as 010203, are
  // checked as 01.02.03.
  if (k.Widok() != "000000") {
    uint8_t czesci[9] = {};
    if (!PoprawnyNapisTypuData(d, 0, CzesciDatyLubGodziny(czesci))) return false;
  }
  s->UstawTekst(d);
  return true;
}

bool FrameStringContainsTime(TFraMeString* s) {
  TFraMeString k = PrzyciecieKopii(*s, false);
  if (k.length != 4 && k.length != 6) return false;
  char g[16];
  // The last two of six characters are dropped unchecked: 123456 becomes 12:34.
  std::snprintf(g, sizeof g, "%c%c:%c%c", k.text[0], k.text[1], k.text[2], k.text[3]);
  uint8_t czesci[9] = {};
  if (!PoprawnyNapisTypuGodzina(g, 0, CzesciDatyLubGodziny(czesci))) return false;
  s->UstawTekst(g);
  return true;
}

bool FrameStringContainsPercent(TFraMeString* s) {
  TFraMeString k = PrzyciecieKopii(*s, true);
  std::size_t przed = 0, po = 0, poz = 0;
  if (!CyfryZSeparatorem(k.Widok(), &przed, &po, &poz)) return false;
  if (poz == std::string_view::npos || przed == 0 || po != 1) return false;
  uint32_t calosc = 0;
  // At most four digits keep the product below small. One decimal is required: 12,5 makes 125
  // tenths, 100.0 makes 1000 and passes, 100.1 makes 1001 and fails.
  if (przed > 4 || !LiczbaBezZnaku(k.Widok().substr(0, poz), &calosc)) return false;
  const uint32_t dziesiate = calosc * 10 + static_cast<uint32_t>(k.text[poz + 1] - '0');
  if (dziesiate > 1000) return false;
  NaKropke(&k, poz);
  // A zero decimal is dropped with its point, so 12.0 is stored as 12.
  if (k.text[poz + 1] == '0') k.UstawTekst(k.Widok().substr(0, poz));
  s->UstawTekst(k.Widok());
  return true;
}

bool FrameStringContainsDiscountCardText(TFraMeString* s) {
  if (s->length > 40) return false;
  if (s->length > 14) s->UstawTekst(s->Widok().substr(0, 14));
  return true;
}

bool FrameStringContainsClerkMessagePart(TFraMeString* s) { return s->length >= 1 && s->length <= 512; }

// ---- Prices.

int32_t GetPrecision(int32_t rodzaj) { return rodzaj == 0 ? 2 : 0; }

// With precision 2, 12.34 passes because a separator stands just before the last two characters,
// and 1234 fails for lack of it. A text of at most three characters must be digits alone, so 5
// passes.
bool CheckPrecision(const TFraMeString& s, int32_t precyzja) {
  TFraMeString k = s;
  if (precyzja > 0 && k.length > precyzja + 1) {
    const int32_t p = k.length - precyzja - 1;
    if (!Separator(k.text[p])) return false;
    Napis bez(k.Widok().substr(0, static_cast<std::size_t>(p)));
    bez.Dolacz(k.Widok().substr(static_cast<std::size_t>(p) + 1));
    k.UstawTekst(bez.Widok());
  }
  uint32_t v = 0;
  return LiczbaBezZnaku(k.Widok(), &v);
}

void RemoveDecimalPoint(TFraMeString* s) {
  std::string_view t = s->Widok();
  std::size_t p = t.find(',');
  if (p == std::string_view::npos) p = t.find('.');
  Napis wynik(t.substr(0, p));
  if (p != std::string_view::npos) wynik.Dolacz(t.substr(p + 1));
  // Rebuilding through CStringToFrameString refreshes value and sets dsc to 0: 12.34 becomes 1234
  // with value 1234.
  CStringToFrameString(wynik.c_str(), 0, s);
}

void AddDecimalPoint(TFraMeString* s, int32_t precyzja) {
  uint32_t v = 0;
  // The spaces that LiczbaBezZnaku tolerates are excluded, since they would be counted as digits
  // below. A text that is not a plain number is left as it is.
  if (precyzja <= 0 || s->length == 0 || !LiczbaBezZnaku(s->Widok(), &v) || s->Widok().find(' ') != std::string_view::npos)
    return;
  Napis cyfry(s->Widok());
  // One digit more than precyzja keeps a zero before the comma: 5 with precision 2 is padded to
  // 005 and becomes 0,05.
  UzupelnienieNapisuZLewejStrony(cyfry, static_cast<uint32_t>(precyzja) + 1, '0');
  const std::size_t p = cyfry.size() - static_cast<std::size_t>(precyzja);
  Napis wynik(cyfry.Widok().substr(0, p));
  wynik.Dolacz(',');
  wynik.Dolacz(cyfry.Widok().substr(p));
  CStringToFrameString(wynik.c_str(), 0, s);
}

bool FrameStringContainsPriceOrAmount(TFraMeString* s, int32_t precyzjaWe, int32_t precyzjaWy) {
  TFraMeString k = PrzyciecieKopii(*s, true);
  if (!CheckPrecision(k, precyzjaWe)) return false;
  // Equal precisions leave *s exactly as received, spaces and leading zeros included. Otherwise it
  // is rewritten: 1234 from precision 0 to 2 becomes 12,34.
  if (precyzjaWe == precyzjaWy) return true;
  RemoveDecimalPoint(&k);
  AddDecimalPoint(&k, precyzjaWy);
  *s = k;
  return true;
}

// ---- The price precision of the device.

uint8_t GetGlobalPricePrecision() {
  constexpr uint8_t Domyslna = 2;
  if (TypProtokoluTransmisji != ProtokolTervoSTX) return Domyslna;
  TFraMeString d;
  ResetFrameString(&d);
  d.dsc = 'D';
  SetFrameHeaderForNextCommandId(&TF_RamkaDoPoslania);
  CStringToFrameString("YYR", 0, &TFS_Rozkaz);
  MergeTFraMeStrings(&TF_RamkaDoPoslania.data_section, 0, ZnakGS, {&TFS_Rozkaz, &d});
  // A frame that could not be sent or answered leaves its error: the run
  // ends on it, and nothing is read from an earlier answer.
  if (SendFrame(TF_RamkaDoPoslania) != 0) return Domyslna;
  const bool blad = ReceiveAnswerFrame(TF_RamkaDoPoslania, &TF_RamkaOdebrana);
  if (blad) {
    // No answer to this request (a time-out after a stray frame, say): the
    // reception error stands and nothing is read from another frame.
    if (!OdebranoOdpowiedzNaZadanie) return Domyslna;
    TFraMeString kod;
    GetFieldFromSectionByNumber(TF_RamkaOdebrana.data_section, 1, &kod);
    uint32_t v = 0;
    // Result code 3 does not end the run: its error is cleared and the default of 2 decimals is
    // used.
    if (LiczbaBezZnaku(kod.Widok(), &v) && v == 3) {
      WyczyszczenieBleduIRozszerzenia();
      return Domyslna;
    }
  }
  // The lookups below can replace the error with 23, so the error state left by the answer is
  // saved and put back once the F value has been found.
  const uint8_t przed = NumerBledu;
  const int32_t przedRozszerzony = NumerBleduRozszerzonego;
  const Napis przedTekst = DodatkowyNapisDlaBleduRozszerzonego;
  TFraMeString pole, f;
  if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'D', 1, 1, &pole) ||
      !GetSubfieldFromFieldByDSC(pole, 'F', 1, 1, &f)) {
    WyczyszczenieBleduIRozszerzenia();
    return Domyslna;
  }
  NumerBledu = przed;
  NumerBleduRozszerzonego = przedRozszerzony;
  DodatkowyNapisDlaBleduRozszerzonego = przedTekst;
  uint32_t v = 0;
  if (!LiczbaBezZnaku(f.Widok(), &v)) return Domyslna;
  // A plain cast would turn 256 into 0; the limit gives 255.
  return static_cast<uint8_t>(std::min<uint32_t>(v, 255));
}
