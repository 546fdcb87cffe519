// The table of secrets and the mask routines of its forms.
#include "frame/hasla.h"

#include <cstdlib>
#include <cstring>

#include "frame/konwers.h"
#include "frame/linie.h"
#include "frame/skladnia.h"

PolaHasel AktualnePolaHasel;

namespace {

// Where a secret stands.
enum class Nosnik : uint8_t {
  WejscieProgramu,    // field Pole of the program Nazwa's input data lines
  WyjscieProgramu,    // field Pole of its output data lines
  ZadanieTervoSTX,    // field Litera of a request with mnemonic Nazwa
  OdpowiedzTervoSTX,  // field Litera of an answer to a request with mnemonic Nazwa
  DaneTervoESC,       // data bytes Od..Do of sequence Kod
  OdpowiedzTervoESC,  // bytes Od..Do received for sequence Kod
};

struct TajnePole {
  Nosnik Gdzie;
  const char* Nazwa = nullptr;  // the program or the mnemonic
  uint8_t Pole = 0;             // the field of a program's line
  char Litera = 0;              // the descriptor letter of a TervoSTX field
  uint8_t Kod = 0;              // the TervoESC code
  int16_t Podtabela = -1;       // the sequence's data byte 1 it needs, -1 for any
  uint8_t Od = 0, Do = 0;       // the sequence's bytes
};

constexpr TajnePole WejscieProgramu(const char* program, uint8_t pole) {
  return {.Gdzie = Nosnik::WejscieProgramu, .Nazwa = program, .Pole = pole};
}
constexpr TajnePole WyjscieProgramu(const char* program, uint8_t pole) {
  return {.Gdzie = Nosnik::WyjscieProgramu, .Nazwa = program, .Pole = pole};
}
constexpr TajnePole PoleTervoSTX(Nosnik gdzie, const char* mnemonik, char litera) {
  return {.Gdzie = gdzie, .Nazwa = mnemonik, .Litera = litera};
}
constexpr TajnePole BajtyTervoESC(Nosnik gdzie, uint8_t kod, int16_t podtabela, uint8_t od, uint8_t do_) {
  return {.Gdzie = gdzie, .Kod = kod, .Podtabela = podtabela, .Od = od, .Do = do_};
}

constexpr TajnePole TablicaTajnychPol[] = {
    // Data lines of the programs.
    WejscieProgramu("WrCashierDefs", 3),    // n, name, password, number
    WyjscieProgramu("RdCashierDefs", 3),    // n, name, password, number, flag
    WejscieProgramu("WrCashiers", 3),       // n, name, password, flags bits
    WyjscieProgramu("RdCashiers", 3),       // n, name, password, flags bits
    WejscieProgramu("SetDialPassword", 1),  // the controller's new password
    WejscieProgramu("WrNetworks", 8),       // name, flag, five addresses, key
    // TervoSTX: the cashier password and the network key, written and read
    // (a key that a host writes into a read or a register repeats in the
    // answer to a write is hidden as well).
    PoleTervoSTX(Nosnik::ZadanieTervoSTX, "CDW", 'C'),
    PoleTervoSTX(Nosnik::OdpowiedzTervoSTX, "CDR", 'C'),
    PoleTervoSTX(Nosnik::ZadanieTervoSTX, "YWW", 'H'),
    PoleTervoSTX(Nosnik::OdpowiedzTervoSTX, "YWW", 'H'),
    PoleTervoSTX(Nosnik::ZadanieTervoSTX, "YWR", 'H'),
    PoleTervoSTX(Nosnik::OdpowiedzTervoSTX, "YWR", 'H'),
    // TervoESC: the cashier password.
    BajtyTervoESC(Nosnik::DaneTervoESC, 0x89, 0x25, 22, 34),       // cashier definition written
    BajtyTervoESC(Nosnik::OdpowiedzTervoESC, 0x89, 0x26, 20, 32),  // cashier definition read
    BajtyTervoESC(Nosnik::DaneTervoESC, 0xB1, -1, 21, 24),         // cashier record written
    BajtyTervoESC(Nosnik::OdpowiedzTervoESC, 0xB0, -1, 20, 23),    // cashier record read
};

bool Tervoesc(const TajnePole& t) { return t.Gdzie == Nosnik::DaneTervoESC || t.Gdzie == Nosnik::OdpowiedzTervoESC; }

// The content masks the families registered.
struct MaskaProgramu {
  const char* Program;
  MaskowanieWedlugTresci Maska;
};
constexpr std::size_t PojemnoscRejestru = 8;
constinit MaskaProgramu MaskiTresci[PojemnoscRejestru] = {};
constinit std::size_t IleMaskTresci = 0;

constexpr char GS = 0x1D, FS = 0x1C;

// Where a line's text begins: after its mark, if it has one.
std::size_t PoczatekTresci(std::string_view linia) {
  if (linia.empty()) return 0;
  const char c = linia[0];
  return c == ZnakRozpoczynajacyDane || c == ZnakRozpoczynajacyNaglowek || c == ZnakRozpoczynajacyKomentarz ? 1 : 0;
}

bool KoniecPolaRamki(char c) { return c == GS || c == FS; }
bool KoniecPolaLinii(char c) { return c == GS || c == FS || c == ZnakOddzielajacyDane; }

bool LiteraTajna(std::string_view mnemonik, bool odpowiedz, char litera) {
  const Nosnik gdzie = odpowiedz ? Nosnik::OdpowiedzTervoSTX : Nosnik::ZadanieTervoSTX;
  for (const auto& t : TablicaTajnychPol)
    if (t.Gdzie == gdzie && t.Litera == litera && mnemonik == t.Nazwa) return true;
  return false;
}

// The TervoSTX fields of `t` (ended where `koniec` says): every value but
// the first field's whose letter is a secret one.
bool ZamaskowaniePolTervoSTX(char* t, std::size_t n, std::string_view mnemonik, bool odpowiedz, bool (*koniec)(char)) {
  if (!ZadanieZTajnymPolem(mnemonik, odpowiedz)) return false;
  bool zamaskowano = false;
  bool pierwsze = true;
  for (std::size_t i = 0; i <= n;) {
    std::size_t j = i;
    while (j < n && !koniec(t[j])) ++j;
    if (!pierwsze && j > i && LiteraTajna(mnemonik, odpowiedz, t[i])) {
      for (std::size_t k = i + 1; k < j; ++k) t[k] = '*';
      zamaskowano = true;
    }
    pierwsze = false;
    i = j + 1;
  }
  return zamaskowano;
}

// Fields of a raw line (ended by TAB, GS or FS) as views into it.
std::string_view PoleLinii(std::string_view tekst, unsigned k, std::size_t* poczatek = nullptr) {
  std::size_t i = 0;
  for (unsigned p = 1; p < k; ++p) {
    while (i < tekst.size() && !KoniecPolaLinii(tekst[i])) ++i;
    if (i >= tekst.size()) {
      if (poczatek) *poczatek = tekst.size();
      return {};
    }
    ++i;
  }
  std::size_t j = i;
  while (j < tekst.size() && !KoniecPolaLinii(tekst[j])) ++j;
  if (poczatek) *poczatek = i;
  return tekst.substr(i, j - i);
}

// Whether a sequence written as text (its code, its data field) carries a
// secret in its data or in its answer.  A code or a sub-table that cannot be
// read is taken as one: the line is masked rather than shown.
bool SekwencjaZTajemnica(std::string_view kod, std::string_view dane) {
  uint8_t k = 0;
  if (!PoprawnaLiczbaTypuByte(kod, &k)) return true;
  bool zPodtabela = false;
  for (const auto& t : TablicaTajnychPol) {
    if (!Tervoesc(t) || t.Kod != k) continue;
    if (t.Podtabela < 0) return true;
    zPodtabela = true;
  }
  if (!zPodtabela) return false;
  Napis pierwsza;
  if (!NapisZawieraPoddana(dane, 1, pierwsza)) return true;
  LiczbaSzesciobajtowa n{};
  int podtabela = -1;
  if (PoprawnaLiczbaSzesciobajtowa(pierwsza.Widok(), n)) {
    podtabela = n[0];
  } else if (PoprawnyNapisWCudzyslowie(pierwsza) && !pierwsza.empty()) {
    podtabela = static_cast<uint8_t>(pierwsza[0]);
  } else {
    return true;
  }
  for (const auto& t : TablicaTajnychPol)
    if (Tervoesc(t) && t.Kod == k && t.Podtabela == podtabela) return true;
  return false;
}

}  // namespace

RejestracjaMaskiTresci::RejestracjaMaskiTresci(const char* program, MaskowanieWedlugTresci maska) noexcept {
  // A mask that had no room would leave a program's secrets in clear.
  if (IleMaskTresci >= PojemnoscRejestru) std::abort();
  MaskiTresci[IleMaskTresci++] = {program, maska};
}

PolaHasel PolaHaselProgramu(const char* nazwa) {
  PolaHasel p;
  if (nazwa == nullptr || *nazwa == '\0') return p;
  std::size_t we = 0, wy = 0;
  for (const auto& t : TablicaTajnychPol) {
    if (t.Gdzie == Nosnik::WejscieProgramu && std::strcmp(t.Nazwa, nazwa) == 0 && we < std::size(p.Wejscie))
      p.Wejscie[we++] = t.Pole;
    if (t.Gdzie == Nosnik::WyjscieProgramu && std::strcmp(t.Nazwa, nazwa) == 0 && wy < std::size(p.Wyjscie))
      p.Wyjscie[wy++] = t.Pole;
  }
  for (std::size_t i = 0; i < IleMaskTresci; ++i)
    if (std::strcmp(MaskiTresci[i].Program, nazwa) == 0) p.WedlugTresci = MaskiTresci[i].Maska;
  return p;
}

void ZamaskowanieHaselWLinii(Napis& linia, const uint8_t (&pola)[4]) {
  bool jest = false;
  for (uint8_t p : pola) jest = jest || p != 0;
  if (!jest || linia.empty()) return;
  // Every line, whatever its mark: a malformed line copied into the report
  // or a line kept as a comment holds the same fields.  The mark itself is
  // not part of field 1.
  unsigned pole = 1;
  for (std::size_t i = PoczatekTresci(linia.Widok()); i < linia.size(); ++i) {
    char c = linia[i];
    if (c == ZnakOddzielajacyDane) {
      ++pole;
      continue;
    }
    for (uint8_t p : pola)
      if (p != 0 && p == pole) {
        linia.UstawZnak(i, '*');
        break;
      }
  }
}

void ZamaskowanieHaselWLiniiPliku(Napis& linia, bool wyjscie) {
  ZamaskowanieHaselWLinii(linia, wyjscie ? AktualnePolaHasel.Wyjscie : AktualnePolaHasel.Wejscie);
  if (AktualnePolaHasel.WedlugTresci && !linia.empty()) AktualnePolaHasel.WedlugTresci(linia, wyjscie);
}

void ZamaskowaniePolaLinii(Napis& linia, unsigned k) {
  if (k == 0 || k > 255) return;
  const uint8_t pola[4] = {static_cast<uint8_t>(k), 0, 0, 0};
  ZamaskowanieHaselWLinii(linia, pola);
}

// ---- TervoSTX.

std::string_view MnemonikZadania(std::string_view tekst) {
  std::size_t k = 0;
  while (k < tekst.size() && k < 3 && !KoniecPolaLinii(tekst[k])) ++k;
  return tekst.substr(0, k);
}

bool ZadanieZTajnymPolem(std::string_view mnemonik, bool odpowiedz) {
  const Nosnik gdzie = odpowiedz ? Nosnik::OdpowiedzTervoSTX : Nosnik::ZadanieTervoSTX;
  for (const auto& t : TablicaTajnychPol)
    if (t.Gdzie == gdzie && mnemonik == t.Nazwa) return true;
  return false;
}

bool ZamaskowanieSekcjiTervoSTX(char* sekcja, std::size_t n, std::string_view mnemonik, bool odpowiedz) {
  return ZamaskowaniePolTervoSTX(sekcja, n, mnemonik, odpowiedz, KoniecPolaRamki);
}

void ZamaskowanieZadaniaTervoSTXWLinii(Napis& linia) {
  const std::size_t p = PoczatekTresci(linia.Widok());
  const std::string_view tresc = linia.Widok().substr(p);
  ZamaskowaniePolTervoSTX(linia.Bufor() + p, tresc.size(), MnemonikZadania(tresc), false, KoniecPolaLinii);
}

void ZamaskowanieOdpowiedziTervoSTXWLinii(Napis& linia, std::string_view mnemonikZadania) {
  const std::size_t p = PoczatekTresci(linia.Widok());
  ZamaskowaniePolTervoSTX(linia.Bufor() + p, linia.size() - p, mnemonikZadania, true, KoniecPolaLinii);
}

// ---- TervoESC.

bool BajtSekwencjiJestTajny(uint8_t kod, const uint8_t* dane, int numer, bool odebrany) {
  const Nosnik gdzie = odebrany ? Nosnik::OdpowiedzTervoESC : Nosnik::DaneTervoESC;
  for (const auto& t : TablicaTajnychPol) {
    if (t.Gdzie != gdzie || t.Kod != kod || numer < t.Od || numer > t.Do) continue;
    if (t.Podtabela >= 0 && (dane == nullptr || dane[1] != t.Podtabela)) continue;
    return true;
  }
  return false;
}

void ZamaskowanieLiniiSekwencjiTervoESC(Napis& linia, unsigned poleKodu) {
  const std::size_t p = PoczatekTresci(linia.Widok());
  const std::string_view tresc = linia.Widok().substr(p);
  std::size_t od = 0;
  const std::string_view dane = PoleLinii(tresc, poleKodu + 4, &od);
  if (!SekwencjaZTajemnica(PoleLinii(tresc, poleKodu), dane)) return;
  for (std::size_t i = p + od; i < linia.size(); ++i)
    if (!KoniecPolaLinii(linia[i])) linia.UstawZnak(i, '*');
}
