// The register's configuration line and the link parameters it sets.
#include "link/parametr.h"

#include <cstdio>
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/logi.h"
#include "frame/skladnia.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "frame/sysstrin.h"
#include "link/sysseria.h"

int32_t TypTransportuTransmisji = TransportPortSzeregowy;
int32_t TypProtokoluTransmisji = ProtokolTervoESC;
int32_t TypMultipleksowaniaTransmisji = 0;
uint8_t NrPortu = 1;
int32_t SzybkoscTransmisji = 9600;
int32_t ParzystoscTransmisji = 2;
uint8_t NrKanalu = 1;
// This flag and the next are set back to 1 before each configuration line is checked, because
// their sub-fields are optional and a previous line's setting would otherwise carry over.
uint8_t KontrolowacStanLiniiCTS = 1;
uint8_t PosylacBajtyPaczkami = 1;
uint8_t UstawiacSzybkoscLubKanalTibbo = 0;
int32_t TimeoutNadawania = 3;
int32_t TimeoutOdbierania = 3;
// Holds the configured speed when the controller's frames are used, since SzybkoscTransmisji may
// then be replaced by the fixed speed of the modem line.
int32_t SzybkoscTransmisjiMiedzyKasaIKontrolerem = 9600;
uint8_t NrKanaluWKontrolerzeModemu = 1;
Napis NumerTelefonu;
Napis Autoryzacja;
int32_t TimeoutObslugiSekwencjiAT = 0;
int32_t TimeoutNadawaniaDoModemu = 0;
int32_t TimeoutOdbieraniaZModemu = 0;
uint8_t MaksymalnaLiczbaRetransmisji = 0;
Napis IPDlaSerweraTCP;
int32_t PortDlaSerweraTCP = 0;
Napis IPDlaModemuTCP;
int32_t PortDlaModemuTCP = 0;
Napis NazwaUrzadzeniaZPlikuKonfiguracji;
Napis NumerKasyZPlikuWejsciowego;

namespace {

constexpr int32_t Odmowa = -1;

// The association table: what MUXk and STXk mean.
struct Skojarzenie {
  int32_t protokolMUX;
  int32_t protokolSTX;  // Odmowa: no STX word for this k
  int32_t transport;
  int32_t multiplekser;
  // A minimum of 0 lets the line give channel 0, which is then stored as channel 1 with no Tibbo
  // setting.
  uint8_t kanalMin, kanalMax;
};
// The index of a row is the number k itself, so rows must stay in order and a new one goes at the
// end; LiczbaSkojarzen follows from the size and bounds k.
constexpr Skojarzenie TablicaSkojarzen[] = {
    /* 0 */ {ProtokolTervoESC, ProtokolTervoSTX, TransportPortSzeregowy, 0, 0, 1},
    /* 1 */ {ProtokolTervoESC, ProtokolTervoSTX, TransportPortSzeregowy, 1, 0, 4},
    /* 2 */ {ProtokolTervoESCWRamkachKontrolera, ProtokolTervoSTX, TransportModem, 1, 1, 8},
    /* 3 */ {ProtokolTervoESC, ProtokolTervoSTX, TransportPortSzeregowy, 3, 1, 8},
    /* 4 */ {ProtokolTervoESC, ProtokolTervoSTX, TransportPortSzeregowy, 2, 1, 8},
    /* 5 */ {ProtokolTervoESCWRamkachKontrolera, Odmowa, TransportTCPIP, 1, 1, 4},
    /* 6 */ {ProtokolTervoESC, ProtokolTervoSTX, TransportTCPIP, 1, 0, 4},
    /* 7 */ {ProtokolTervoESCWRamkachKontrolera, Odmowa, TransportPortSzeregowy, 1, 1, 4},
    // The controller's frame flags carry the channel in three bits: MUX8
    // channels 9 to 16 would reach channels 1 to 8 and are refused.
    /* 8 */ {ProtokolTervoESCWRamkachKontrolera, Odmowa, TransportModem, 2, 1, 8},
};
constexpr int LiczbaSkojarzen = sizeof TablicaSkojarzen / sizeof TablicaSkojarzen[0];

struct ZnakParzystosci {
  char znak;
  int32_t parzystosc;
};
constexpr ZnakParzystosci TablicaParzystosci[] = {{'N', 0}, {'O', 1}, {'E', 2}, {'M', 3}, {'S', 4}};

struct ZnakFlagi {
  char znak;
  uint8_t wartosc;
};
constexpr ZnakFlagi TablicaFlag[] = {{'0', 0}, {'1', 1}, {'Y', 1}, {'T', 1}, {'N', 0}};

constexpr int32_t SzybkosciKontroleraModemu[] = {9600, 19200};
constexpr int32_t SzybkosciKontroleraTCP[] = {9600, 19200, 28800, 38400, 57600, 115200};

template <std::size_t N>
bool NaLiscie(int32_t v, const int32_t (&lista)[N]) {
  for (int32_t x : lista)
    if (x == v) return true;
  return false;
}

}  // namespace

bool LiczbaDziesietna(std::string_view t, uint32_t* wynik) {
  // Ten digits fit easily in 64 bits, so the sum cannot overflow before the range check:
  // 4294967295 passes and 4294967296 is refused. Leading zeros count towards the ten characters.
  if (t.empty() || t.size() > 10) return false;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > UINT32_MAX) return false;
  *wynik = static_cast<uint32_t>(v);
  return true;
}

namespace {

// A word followed by a decimal number, as "COM1" or "MUX4".
bool SlowoZLiczba(std::string_view t, std::string_view slowo, uint32_t* liczba) {
  // The bare word without a number fails here, since the text must be longer than the word.
  if (t.size() <= slowo.size() || t.substr(0, slowo.size()) != slowo) return false;
  return LiczbaDziesietna(t.substr(slowo.size()), liczba);
}

// The MUX/STX word of an association and its number; false when none.
bool SlowoSkojarzenia(std::string_view skojarzenie, bool* stx, uint32_t* k) {
  Napis pole;
  // The word is sub-field 3. Both PoprawnaSkladniaSkojarzenia and PoddanaAutoryzacji read it
  // through this method, so the checker and the masking agree on which row is meant.
  if (!NapisZawieraPoddana(skojarzenie, 3, pole)) return false;
  if (SlowoZLiczba(pole, "MUX", k)) {
    *stx = false;
    return true;
  }
  if (SlowoZLiczba(pole, "STX", k)) {
    *stx = true;
    return true;
  }
  return false;
}

bool JedenZnak(const Napis& pole, char* znak) {
  if (pole.size() != 1) return false;
  *znak = pole[0];
  return true;
}

// The result is written only when the number is valid, so a refused field leaves the link
// parameter as it was.
bool LiczbaSlowa(const Napis& pole, int32_t* wynik) {
  uint32_t v = 0;
  if (!PoprawnaLiczbaTypuWord(pole, &v)) return false;
  *wynik = static_cast<int32_t>(v);
  return true;
}

bool LiczbaBajtu(const Napis& pole, uint8_t* wynik) { return PoprawnaLiczbaTypuByte(pole, wynik); }

// Which sub-field of field 5 holds the controller authorisation, for an
// association: 2 on the modem line, 5 on TCP/IP, 1 on a cable to the
// controller.  0 when it cannot be told: a mistyped or refused word, a
// number beyond the table, or a transport that reads no field 5; the whole
// field is then masked, whatever was meant.
int PoddanaAutoryzacji(std::string_view skojarzenie) {
  // Works on a copy given the same preprocessing as in PoprawnaSkladniaSkojarzenia; without it, a
  // word the checker accepts might not be recognised here.
  Napis s(skojarzenie);
  WstepnePrzetworzenieLiniiTekstu(s);
  bool stx = false;
  uint32_t k = 0;
  if (!SlowoSkojarzenia(s, &stx, &k) || k >= LiczbaSkojarzen) return 0;
  const Skojarzenie& sk = TablicaSkojarzen[k];
  const int32_t protokol = stx ? sk.protokolSTX : sk.protokolMUX;
  if (protokol == Odmowa) return 0;
  if (sk.transport == TransportModem) return 2;
  if (sk.transport == TransportTCPIP) return 5;
  // Reached only for the serial port, where the framed protocol means a cable to the controller,
  // as in MUX7. A plain MUX0 falls through to 0.
  if (protokol == ProtokolTervoESCWRamkachKontrolera) return 1;
  return 0;
}

// Replaces every character of sub-field n of a text by "*"; n = 0: of every
// sub-field (the separators stay).
void ZamaskowaniePoddanej(Napis& pole, int n) {
  // Sub-fields are counted from 1 by the separators passed. Characters are replaced one for one,
  // so the length and offsets stay the same, which the masking of a whole line relies on.
  int numer = 1;
  for (std::size_t i = 0; i < pole.size(); ++i) {
    if (pole[i] == ZnakOddzielajacyPoddane) {
      ++numer;
      continue;
    }
    if (n == 0 || numer == n) pole.UstawZnak(i, '*');
  }
}

Napis PolaczonePola(std::initializer_list<std::string_view> pola) {
  Napis w;
  bool pierwsze = true;
  for (auto p : pola) {
    if (!pierwsze) w.Dolacz(ZnakOddzielajacyDane);
    w.Dolacz(p);
    pierwsze = false;
  }
  return w;
}

}  // namespace

// Checks the association and writes the link parameters as it goes, so a false return may leave
// some of them changed. The order matters: the row sets protocol and transport, these give the
// defaults, the optional sub-fields override them, and the controller and modem rules come last.
bool PoprawnaSkladniaSkojarzenia(const char* skojarzenieTekst) {
  Napis s(skojarzenieTekst);
  WstepnePrzetworzenieLiniiTekstu(s);
  Napis pole;
  uint32_t v = 0;

  if (!NapisZawieraPoddana(s, 1, pole) || !SlowoZLiczba(pole, "COM", &v) || v < 1 || v > 255) return false;
  NrPortu = static_cast<uint8_t>(v);
  if (!NapisZawieraPoddana(s, 2, pole) || !LiczbaDziesietna(pole, &v) || v < 1 || v > 115200) return false;
  SzybkoscTransmisji = static_cast<int32_t>(v);

  bool stx = false;
  uint32_t k = 0;
  if (!SlowoSkojarzenia(s, &stx, &k) || k >= LiczbaSkojarzen) return false;
  const Skojarzenie& sk = TablicaSkojarzen[k];
  if (stx && sk.protokolSTX == Odmowa) return false;
  // Under this switch every STX word and every MUX number but 4 is refused, even if the table
  // allows it.
  if (DozwolonyTylkoMUX4 && (stx || k != 4)) return false;
  TypProtokoluTransmisji = stx ? sk.protokolSTX : sk.protokolMUX;
  TypTransportuTransmisji = sk.transport;
  TypMultipleksowaniaTransmisji = sk.multiplekser;
  // Done before sub-field 6 is read, so that an explicit flag there can turn CTS checking on
  // again.
  if (stx) KontrolowacStanLiniiCTS = 0;

  if (!NapisZawieraPoddana(s, 4, pole) || !LiczbaDziesietna(pole, &v) || v > 255) return false;
  if (v < sk.kanalMin || v > sk.kanalMax) return false;
  // For MUX6, channel 3 gives flag 1 and NrKanalu 3, while channel 0 gives flag 0 and NrKanalu 1.
  UstawiacSzybkoscLubKanalTibbo = (k == 0 || k == 1 || k == 6) && v != 0;
  NrKanalu = static_cast<uint8_t>(v == 0 ? 1 : v);

  // The default parity: none on the modem line and for STX, even (2) otherwise. Sub-field 5, when
  // present, replaces it.
  if (TypTransportuTransmisji == TransportModem)
    ParzystoscTransmisji = 0;
  else
    ParzystoscTransmisji = TypProtokoluTransmisji == ProtokolTervoSTX ? 0 : 2;

  char znak = 0;
  if (NapisZawieraPoddana(s, 5, pole)) {
    if (!JedenZnak(pole, &znak)) return false;
    bool znany = false;
    for (const auto& p : TablicaParzystosci)
      if (p.znak == znak) {
        ParzystoscTransmisji = p.parzystosc;
        znany = true;
      }
    if (!znany) return false;
  }
  // Entry n - 6 belongs to sub-field n, so the array and the loop bounds must change together. An
  // absent sub-field keeps the flag's current value, but one with an unknown character refuses the
  // line.
  uint8_t* const flagi[] = {&KontrolowacStanLiniiCTS, &PosylacBajtyPaczkami};
  for (int n = 6; n <= 7; ++n) {
    if (!NapisZawieraPoddana(s, static_cast<uint32_t>(n), pole)) continue;
    if (!JedenZnak(pole, &znak)) return false;
    bool znany = false;
    for (const auto& f : TablicaFlag)
      if (f.znak == znak) {
        *flagi[n - 6] = f.wartosc;
        znany = true;
      }
    if (!znany) return false;
  }

  // The configured speed and channel describe the far side of the controller, so they are saved
  // first and only then replaced. MUX2 at 19200 on channel 3 keeps 19200 and 3 for the controller
  // and sets 57600 and channel 2 for the local line.
  if (TypProtokoluTransmisji == ProtokolTervoESCWRamkachKontrolera) {
    SzybkoscTransmisjiMiedzyKasaIKontrolerem = SzybkoscTransmisji;
    NrKanaluWKontrolerzeModemu = NrKanalu;
    if (TypTransportuTransmisji == TransportModem) {
      if (!NaLiscie(SzybkoscTransmisji, SzybkosciKontroleraModemu)) return false;
      SzybkoscTransmisji = 57600;
      NrKanalu = 2;
    } else if (TypTransportuTransmisji == TransportPortSzeregowy) {
      // On a cable the register side is fixed at 9600, and the configured speed remains that of
      // the local port.
      SzybkoscTransmisjiMiedzyKasaIKontrolerem = 9600;
    } else if (!NaLiscie(SzybkoscTransmisji, SzybkosciKontroleraTCP)) {
      return false;
    }
  }
  // These values override whatever the line gave, including a CTS flag of 0 in sub-field 6,
  // because this step runs after the optional sub-fields.
  if (stx && TypTransportuTransmisji == TransportModem) {
    SzybkoscTransmisji = 115200;
    NrKanalu = 2;
    KontrolowacStanLiniiCTS = 1;
  }
  return true;
}

bool PoprawnyTypUrzadzeniaZPlikuKonfiguracji(const char* linia) {
  Napis pole;
  if (NapisZawieraDana(linia, 4, pole)) {
    NazwaUrzadzeniaZPlikuKonfiguracji = pole;
    NazwaUrzadzeniaZPlikuKonfiguracji.Dolacz(" (identyfikator z pliku ");
    NazwaUrzadzeniaZPlikuKonfiguracji.Dolacz(PelnaNazwaPlikuKonfiguracji.Widok());
    NazwaUrzadzeniaZPlikuKonfiguracji.Dolacz(")");
    return true;
  }
  NazwaUrzadzeniaZPlikuKonfiguracji = "Tervo (identyfikator domyslny)";
  // The device name in field 4 may be missing except with the controller's framed protocol. The
  // association must already have been checked, as it sets the protocol tested here.
  return TypProtokoluTransmisji != ProtokolTervoESCWRamkachKontrolera;
}

bool PoprawnaSkladniaParametrowModemuZPlikuKonfiguracji(const char* linia) {
  if (TypTransportuTransmisji != TransportModem) return true;
  Napis pole5, pole;
  if (!NapisZawieraDana(linia, 5, pole5)) return false;
  if (!NapisZawieraPoddana(pole5, 1, pole)) return false;
  // Capitals are made before the test, so "t" and "p" are accepted as the first character and the
  // number is stored in capitals.
  for (std::size_t i = 0; i < pole.size(); ++i) pole.UstawZnak(i, DuzaLiteraASCII(pole[i]));
  if (pole[0] != 'P' && pole[0] != 'T') return false;
  NumerTelefonu = pole;
  if (!NapisZawieraPoddana(pole5, 2, pole) || pole.size() != 8) return false;
  Autoryzacja = pole;
  if (!NapisZawieraPoddana(pole5, 3, pole) || !LiczbaSlowa(pole, &TimeoutObslugiSekwencjiAT)) return false;
  if (!NapisZawieraPoddana(pole5, 4, pole) || !LiczbaSlowa(pole, &TimeoutNadawaniaDoModemu)) return false;
  // The modem line has a single timeout sub-field for both directions, whereas the TCP/IP and
  // cable checkers read only a receive timeout.
  TimeoutOdbieraniaZModemu = TimeoutNadawaniaDoModemu;
  if (!NapisZawieraPoddana(pole5, 5, pole) || !LiczbaBajtu(pole, &MaksymalnaLiczbaRetransmisji)) return false;
  return true;
}

bool PoprawnaSkladniaParametrowSocketaZPlikuKonfiguracji(const char* linia) {
  if (TypTransportuTransmisji != TransportTCPIP) return true;
  Napis pole5, pole;
  if (!NapisZawieraDana(linia, 5, pole5)) return false;
  if (!NapisZawieraPoddana(pole5, 1, pole)) return false;
  IPDlaSerweraTCP = pole;
  if (!NapisZawieraPoddana(pole5, 2, pole) || !LiczbaSlowa(pole, &PortDlaSerweraTCP)) return false;
  if (!NapisZawieraPoddana(pole5, 3, pole)) return false;
  IPDlaModemuTCP = pole;
  if (!NapisZawieraPoddana(pole5, 4, pole) || !LiczbaSlowa(pole, &PortDlaModemuTCP)) return false;
  bool jest = NapisZawieraPoddana(pole5, 5, pole);
  // The eight-character authorisation is optional only for plain TervoESC, as with MUX6; MUX5 and
  // STX6 are refused without it.
  if (TypProtokoluTransmisji != ProtokolTervoESC && (!jest || pole.size() != 8)) return false;
  Autoryzacja = pole;
  if (!NapisZawieraPoddana(pole5, 6, pole) || !LiczbaSlowa(pole, &TimeoutOdbieraniaZModemu)) return false;
  if (!NapisZawieraPoddana(pole5, 7, pole) || !LiczbaBajtu(pole, &MaksymalnaLiczbaRetransmisji)) return false;
  return true;
}

bool PoprawnaSkladniaParametrowKablaZPlikuKonfiguracji(const char* linia) {
  // Applies only to the framed protocol on a serial port; other associations pass without field 5
  // being looked at. PoddanaAutoryzacji returns 1 for this case because the authorisation is
  // sub-field 1 here.
  if (TypTransportuTransmisji != TransportPortSzeregowy || TypProtokoluTransmisji != ProtokolTervoESCWRamkachKontrolera)
    return true;
  Napis pole5, pole;
  if (!NapisZawieraDana(linia, 5, pole5)) return false;
  if (!NapisZawieraPoddana(pole5, 1, pole) || pole.size() != 8) return false;
  Autoryzacja = pole;
  if (!NapisZawieraPoddana(pole5, 2, pole) || !LiczbaSlowa(pole, &TimeoutOdbieraniaZModemu)) return false;
  if (!NapisZawieraPoddana(pole5, 3, pole) || !LiczbaBajtu(pole, &MaksymalnaLiczbaRetransmisji)) return false;
  return true;
}

// Numbers match when the texts are identical or when both are plain digits of the same value: "
// 0012" equals "12", while "A01" and "A1" differ. With NieSprawdzajZgodnosciNumeruKasy set
// everything matches, so the first valid configuration line is taken.
bool JednakoweNumeryKasy(const char* a, const char* b) {
  if (NieSprawdzajZgodnosciNumeruKasy) return true;
  if (a == nullptr || b == nullptr) return false;
  if (std::strcmp(a, b) == 0) return true;
  auto cyfry = [](std::string_view t) -> std::string_view {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (t.empty()) return {};
    for (char c : t)
      if (c < '0' || c > '9') return {};
    while (t.size() > 1 && t.front() == '0') t.remove_prefix(1);
    return t;
  };
  std::string_view x = cyfry(a), y = cyfry(b);
  // An empty view stands for a text that is not a number, so two such texts must not count as
  // equal. Zero is not lost, because the last digit is kept: "000" becomes "0".
  return !x.empty() && !y.empty() && x == y;
}

void ZamaskowanieAutoryzacjiWLiniiKonfiguracji(Napis& linia) {
  // Every line that has a field 5, whatever its first character: a line
  // kept as a comment or a malformed line may still hold an authorisation.
  // The fields are taken apart without the checkers, which would note the
  // field number in the run's report.
  std::string_view t = linia.Widok();
  // Finds where field 5 starts, after the fourth separator; a line with fewer fields is left as it
  // is.
  std::size_t poczatek = 0;
  for (int numer = 1; numer < 5; ++numer) {
    const std::size_t tab = t.find(ZnakOddzielajacyDane, poczatek);
    if (tab == std::string_view::npos) return;
    poczatek = tab + 1;
  }
  std::size_t koniec = t.find(ZnakOddzielajacyDane, poczatek);
  if (koniec == std::string_view::npos) koniec = t.size();
  Napis skojarzenie;
  NapisZawieraPodnapis(t, 2, ZnakOddzielajacyDane, skojarzenie);
  Napis pole5(t.substr(poczatek, koniec - poczatek));
  ZamaskowaniePoddanej(pole5, PoddanaAutoryzacji(skojarzenie));
  // Copies the stars back by offset, which works because masking leaves the length of the field
  // unchanged.
  for (std::size_t i = 0; i < pole5.size(); ++i)
    if (pole5[i] == '*') linia.UstawZnak(poczatek + i, '*');
}

void UstalenieParametrowTransmisji() {
  Napis linia, pole;
  uint8_t zly = 0;
  bool bylaLinia = false;
  for (;;) {
    if (!OdczytanoZPlikuLinieDanych(PlikKonfiguracji, linia, &zly)) {
      if (zly)
        UstawienieBledu(16);
      else
        UstawienieBledu(bylaLinia ? 14 : 13);
      return;
    }
    bylaLinia = true;
    // Error 16 is set in advance so that each early return below reports it; it is cleared once
    // the whole line has passed. Lines before the register's own are checked in full too, so a bad
    // one stops the search.
    UstawienieBledu(16);
    KontrolowacStanLiniiCTS = 1;
    PosylacBajtyPaczkami = 1;
    // The association comes first because the checkers after it decide by the transport and
    // protocol it sets.
    if (!NapisZawieraDana(linia, 2, pole) || !PoprawnaSkladniaSkojarzenia(pole.c_str())) return;
    uint32_t limit = 0;
    if (!NapisZawieraDana(linia, 3, pole) || !PoprawnaLiczbaTypuWord(pole, &limit)) return;
    if (!PoprawnyTypUrzadzeniaZPlikuKonfiguracji(linia.c_str())) return;
    if (!PoprawnaSkladniaParametrowModemuZPlikuKonfiguracji(linia.c_str())) return;
    if (!PoprawnaSkladniaParametrowSocketaZPlikuKonfiguracji(linia.c_str())) return;
    if (!PoprawnaSkladniaParametrowKablaZPlikuKonfiguracji(linia.c_str())) return;
    if (!NapisZawieraDana(linia, 1, pole)) return;
    NumerBledu = 0;
    if (JednakoweNumeryKasy(NumerKasyZPlikuWejsciowego.c_str(), pole.c_str())) {
      // Field 3 is one limit for both directions, and only the matching line sets it.
      TimeoutNadawania = TimeoutOdbierania = static_cast<int32_t>(limit);
      break;
    }
  }

  // Header lines 0 and 2 from the register's line.
  if (WymaganeOdswiezenieDanychIdentyfikujacychKase) LinieNaglowka[2].Wyczysc();
  LinieNaglowka[0].Wyczysc();
  LinieNaglowka[1].Wyczysc();
  Napis p1, p2, p3;
  NapisZawieraDanaLubPustyString(linia, 1, p1);
  NapisZawieraDanaLubPustyString(linia, 2, p2);
  NapisZawieraDanaLubPustyString(linia, 3, p3);
  Napis data(Data(1));
  Napis godzina(Godzina(0));
  LinieNaglowka[0] = PolaczonePola({p1, p2, p3, data, godzina, TablicaParametrowProgramu[0], NrWersjiBiblioteki,
                                    TablicaParametrowProgramu[1]});
  if (WymaganyPlikWyjsciowy) {
    LinieNaglowka[0].Dolacz(ZnakOddzielajacyDane);
    LinieNaglowka[0].Dolacz(TablicaParametrowProgramu[2].Widok());
  }
  if (WymaganeOdswiezenieDanychIdentyfikujacychKase) {
    LinieNaglowka[2] = NazwaUrzadzeniaZPlikuKonfiguracji;
    if (TypProtokoluTransmisji == ProtokolTervoESCWRamkachKontrolera) {
      Napis p5;
      NapisZawieraDanaLubPustyString(linia, 5, p5);
      // The authorisation is masked before field 5 joins the header line, which may be written to
      // the output file. The association p2 tells which sub-field to mask.
      ZamaskowaniePoddanej(p5, PoddanaAutoryzacji(p2));
      LinieNaglowka[2].Dolacz(ZnakOddzielajacyDane);
      LinieNaglowka[2].Dolacz(p5.Widok());
    }
  }
  // The header is not written here when the device type is still to be read over the port, or when
  // it is wanted only together with data.
  if (WymaganyPlikWyjsciowy && !(OdczytacTypUrzadzenia && InicjowacPortSzeregowy) &&
      !PisacNaglowekDoPlikuWyjsciowegoTylkoJesliSaDane) {
    if (!ZapisanoDoPlikuNaglowek(PlikWyjsciowy)) UstawienieBledu(17);
  }
}

void ZainicjowanieTransmisji() {
  Napis linia;
  uint8_t zly = 0;
  if (!OdczytanoZPlikuLinieNaglowka(PlikWejsciowy, linia, &zly)) return UstawienieBledu(zly ? 11 : 10);
  // The register number has to be read before the configuration, since the search below compares
  // each line with it.
  if (!NapisZawieraDana(linia, 1, NumerKasyZPlikuWejsciowego)) return UstawienieBledu(11);

  UstalenieParametrowTransmisji();
  // The second attempt happens once, and only if the file just searched was the superior one. The
  // error must be cleared before it, as the test after this block would otherwise end the run
  // despite a match.
  if ((NumerBledu == 13 || NumerBledu == 14) &&
      PelnaNazwaPlikuKonfiguracji.Widok() == PelnaNazwaNadrzednegoPlikuKonfiguracji.Widok()) {
    ZamknieciePliku(&PlikKonfiguracji);
    if (OtwartoPlik(&PlikKonfiguracji, PelnaNazwaStandardowegoPlikuKonfiguracji.c_str(), TrybOdczyt)) {
      NumerBledu = 0;
      PelnaNazwaPlikuKonfiguracji = PelnaNazwaStandardowegoPlikuKonfiguracji;
      UstalenieParametrowTransmisji();
    }
  }
  if (NumerBledu) return;

  // Two more header lines must be present in the input file; their content is not used here, but
  // reading them moves past them.
  for (int i = 0; i < 2; ++i)
    if (!OdczytanoZPlikuLinieNaglowka(PlikWejsciowy, linia, &zly)) return UstawienieBledu(zly ? 11 : 10);

  if (InicjowacPortSzeregowy) {
    InicjujKompletniePortSzeregowy();
    // Covers an initialisation that reported no error and yet left the port closed.
    if (NumerBledu == 0 && !ZainicjowanoPortSzeregowy) UstawienieBledu(62);
  }
}
