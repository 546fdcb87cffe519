// Protocol detection and the protocol cache PROT.TXT.
#include "link/protokol.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/start.h"
#include "link/sysseria.h"
#include "link/tervostx.h"

namespace {

// Finds out by trial which of two protocols the register answers and remembers the result per port
// in a text file, so that a later run can try the likelier one first. WykrycieProtokoluTransmisji
// finds the register's configuration line, derives a cache key from it, looks the key up and runs
// the two probes in the order the record suggests. The probes report through the shared
// NumerBledu, and the protocol, parity and CTS globals carry the outcome. Those globals must be
// saved before the first probe, because the TervoSTX probe overwrites all three.
constexpr std::string_view SlowoTervoESC = "MUX";
constexpr std::string_view SlowoTervoSTX = "STX";
constexpr std::string_view ZnacznikPortuSerwera = ":3001:";
constexpr std::size_t PozycjaKluczaSerwera = 15;  // the key begins with the 16th character
constexpr std::size_t DlugoscKluczaPortu = 4;
constexpr uint8_t KodSondyESC = 0xFF;

// The register number without its leading zeros, spaces and TABs.
std::string_view BezWiodacych(std::string_view t) {
  while (!t.empty() && (t.front() == '0' || t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  return t;
}

// The settings the configuration line gave.
struct UstawieniaLacza {
  int32_t Protokol;
  int32_t Parzystosc;
  uint8_t CTS;
};

// Filled at the start of WykrycieProtokoluTransmisji, before any probe; Przywrocenie reads it back
// when TervoSTX gets no answer.
UstawieniaLacza Skonfigurowane;

// Changes the variables only. The transport is not reopened here, so a probe that follows has to
// do that itself, as SondaESC does.
void Przywrocenie(const UstawieniaLacza& u) {
  TypProtokoluTransmisji = u.Protokol;
  ParzystoscTransmisji = u.Parzystosc;
  KontrolowacStanLiniiCTS = u.CTS;
}

// TervoSTX is tried without parity and without CTS control, whatever the configuration line says.
// After a successful probe these values stay in force for the run.
void UstawieniaSondySTX() {
  TypProtokoluTransmisji = ProtokolTervoSTX;
  ParzystoscTransmisji = 0;
  KontrolowacStanLiniiCTS = 0;
}

// Uses the settings in force at the moment of the call, so after a failed SondaSTX the caller must
// restore the configured ones first. A transport that cannot be reopened counts as no answer.
bool SondaESC() {
  PonowneOtwarcieTransportu();
  if (NumerBledu != 0) return false;
  WyczyszczenieBleduIRozszerzenia();
  return UrzadzenieOdpowiadaNaProtokolESC();
}

// The settings are changed before the transport is reopened, so that the reopening works with
// them. They are not put back on failure; that is left to the caller.
bool SondaSTX() {
  UstawieniaSondySTX();
  PonowneOtwarcieTransportu();
  if (NumerBledu != 0) return false;
  WyczyszczenieBleduIRozszerzenia();
  return UrzadzenieOdpowiadaNaProtokolSTX() == 0;
}

// Writes a whole text at the end of the file.
bool DopisanoNaKoncu(int plik, std::string_view tekst) {
  if (::lseek(plik, 0, SEEK_END) < 0) return false;
  std::size_t zapisano = 0;
  while (zapisano < tekst.size()) {
    // A write may take only part of the text: if 6 of 10 bytes went out, the next pass sends the
    // remaining 4 from offset 6. An interrupted call is repeated, and a zero result ends the loop
    // as a failure.
    ssize_t n = ::write(plik, tekst.data() + zapisano, tekst.size() - zapisano);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    zapisano += static_cast<std::size_t>(n);
  }
  return true;
}

// Appends "$key<TAB>word<TAB>" and the line end, after a line end of its
// own when the last line of the file lacks one.
void DopisanieLinii(int plik, std::string_view klucz, std::string_view slowo) {
  const off_t dlugosc = ::lseek(plik, 0, SEEK_END);
  const std::string_view koniec = KoniecLiniiTekstu.Widok();
  Napis linia;
  // An empty file needs no separator, and a file shorter than one line end cannot be checked for
  // it.
  if (dlugosc > 0 && !koniec.empty() && dlugosc >= static_cast<off_t>(koniec.size())) {
    char ogon[16] = {};
    const std::size_t n = std::min(koniec.size(), sizeof ogon);
    if (::pread(plik, ogon, n, dlugosc - static_cast<off_t>(n)) == static_cast<ssize_t>(n) &&
        std::string_view(ogon, n) != koniec.substr(0, n))
      linia.Dolacz(koniec);
  }
  linia.Dolacz(ZnakRozpoczynajacyDane);
  linia.Dolacz(klucz);
  linia.Dolacz(ZnakOddzielajacyDane);
  linia.Dolacz(slowo);
  linia.Dolacz(ZnakOddzielajacyDane);
  linia.Dolacz(koniec);
  DopisanoNaKoncu(plik, linia.Widok());
}

// Overwrites the word of the first line "$key<TAB>old" with the new word
// of the same length; nothing else in the file moves.
void NadpisanieSlowa(int plik, std::string_view klucz, std::string_view stare, std::string_view nowe) {
  constexpr off_t NajwiekszyPlik = 4 * 1024 * 1024;
  std::string tekst;
  char bufor[4096];
  // pread takes its own offset, so the position of the open file does not move. A record beyond
  // the 4 MiB limit is not found.
  for (off_t pozycja = 0; pozycja < NajwiekszyPlik;) {
    const ssize_t n = ::pread(plik, bufor, sizeof bufor, pozycja);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    tekst.append(bufor, static_cast<std::size_t>(n));
    pozycja += n;
  }
  std::string wzor(1, ZnakRozpoczynajacyDane);
  wzor.append(klucz);
  wzor.push_back(ZnakOddzielajacyDane);
  wzor.append(stare);
  const std::string_view koniec = KoniecLiniiTekstu.Widok();
  std::size_t poczatek = 0;
  while (poczatek < tekst.size()) {
    // The pattern is tried only at the beginning of a line, so the same text further along a line
    // does not count.
    if (tekst.compare(poczatek, wzor.size(), wzor) == 0) {
      const std::size_t za = poczatek + wzor.size();
      // The old word must end here, at a separator, a line end or the end of the file; otherwise a
      // longer word that merely starts with it would be overwritten.
      if (za == tekst.size() || tekst[za] == ZnakOddzielajacyDane ||
          (!koniec.empty() && tekst.compare(za, koniec.size(), koniec) == 0)) {
        // For "$COM1<TAB>MUX" at offset 0 the pattern has 9 characters, so the word starts at 9 -
        // 3 = 6.
        const off_t miejsce = static_cast<off_t>(za - stare.size());
        if (::pwrite(plik, nowe.data(), nowe.size(), miejsce) != static_cast<ssize_t>(nowe.size())) return;
        return;
      }
    }
    if (koniec.empty()) return;
    const std::size_t nastepny = tekst.find(koniec, poczatek);
    if (nastepny == std::string::npos) return;
    poczatek = nastepny + koniec.size();
  }
}

}  // namespace

bool UrzadzenieOdpowiadaNaProtokolESC() {
  PoslanieSekwencjiSterujacej(KodSondyESC, 1, 0, 0);
  return NumerBledu == 0;
}

// Sends "XTR" and "^" as two fields joined by ZnakGS, using the shared frames, whose previous
// contents are lost. The error is cleared only on success; after a failure it stays for the
// caller.
int UrzadzenieOdpowiadaNaProtokolSTX() {
  TFraMeString daszek;
  ResetFrameString(&daszek);
  daszek.dsc = '^';
  SetFrameHeaderForNextCommandId(&TF_RamkaDoPoslania);
  CStringToFrameString("XTR", 0, &TFS_Rozkaz);
  MergeTFraMeStrings(&TF_RamkaDoPoslania.data_section, 0, ZnakGS, {&TFS_Rozkaz, &daszek});
  if (SendFrame(TF_RamkaDoPoslania) != 0) return 1;
  if (ReceiveAnswerFrame(TF_RamkaDoPoslania, &TF_RamkaOdebrana)) return 1;
  WyczyszczenieBleduIRozszerzenia();
  return 0;
}

bool KluczProtokoluLiniiKonfiguracji(const char* linia, Napis& klucz) {
  klucz.Wyczysc();
  Napis skojarzenie;
  if (!NapisZawieraPodnapis(linia, 2, ZnakOddzielajacyDane, skojarzenie)) return false;
  WstepnePrzetworzenieLiniiTekstu(skojarzenie);
  const std::string_view s = skojarzenie.Widok();
  const std::size_t mux = s.find(SlowoTervoESC);
  // A character must follow "MUX", since the switch below reads it.
  if (mux == std::string_view::npos || mux + SlowoTervoESC.size() >= s.size()) return false;
  switch (s[mux + SlowoTervoESC.size()]) {
    case '0':
    case '4':
      // The key is the start of the association: "COM2MUX0" gives "COM2".
      klucz.Ustaw(s.substr(0, DlugoscKluczaPortu));
      return !klucz.empty();
    case '5':
      // The first of fields 3 to 7 that holds the port marker decides; later fields are not tried
      // even if its key turns out unusable.
      for (uint32_t k = 3; k <= 7; ++k) {
        Napis pole;
        if (!NapisZawieraPodnapis(linia, k, ZnakOddzielajacyDane, pole)) continue;
        const std::size_t p = pole.Widok().find(ZnacznikPortuSerwera);
        if (p == std::string_view::npos) continue;
        // A marker exactly at index 15 would leave an empty key. With "ABC:3001:" starting at
        // index 15 the marker is at 18 and the key is "ABC".
        if (pole.size() <= PozycjaKluczaSerwera || p == PozycjaKluczaSerwera) return false;
        std::string_view reszta = pole.Widok().substr(PozycjaKluczaSerwera);
        klucz.Ustaw(reszta.substr(0, reszta.find(':')));
        return !klucz.empty();
      }
      return false;
    default:
      return false;
  }
}

// Does nothing when an error is pending or TervoSTX is already set. Without a matching
// configuration line, a key or a cache file that opens, no probe is made and the configured
// protocol stays.
void WykrycieProtokoluTransmisji() {
  if (NumerBledu != 0 || TypProtokoluTransmisji == ProtokolTervoSTX) return;
  Skonfigurowane = {TypProtokoluTransmisji, ParzystoscTransmisji, KontrolowacStanLiniiCTS};

  // The register's line in the standard configuration file.
  ZamknieciePliku(&PlikKonfiguracji);
  const char* standardowy =
      PelnaNazwaStandardowegoPlikuKonfiguracji.empty() ? "KONFIG.TXT" : PelnaNazwaStandardowegoPlikuKonfiguracji.c_str();
  if (!OtwartoPlik(&PlikKonfiguracji, standardowy, TrybOdczyt)) return;
  const std::string_view numer = BezWiodacych(NumerKasyZPlikuWejsciowego.Widok());
  Napis linia, pole;
  uint8_t zly = 0;
  bool znaleziono = false;
  while (OdczytanoZPlikuLinieDanych(PlikKonfiguracji, linia, &zly)) {
    NapisZawieraPodnapis(linia.Widok(), 1, ZnakOddzielajacyDane, pole);
    // Both sides lose their leading zeros, so "007" in the file matches register "7".
    if (BezWiodacych(pole.Widok()) == numer) {
      znaleziono = true;
      break;
    }
  }
  if (!znaleziono) return;
  Napis klucz;
  if (!KluczProtokoluLiniiKonfiguracji(linia.c_str(), klucz)) return;

  if (PelnaNazwaPlikuZProtokolemTransmisji.empty()) return;
  if (!OtwartoPlik(&PlikProtokolu, PelnaNazwaPlikuZProtokolemTransmisji.c_str(), TrybOdczytZapis)) return;

  // Set once a record with this key and a known word is found. From then on the record is at most
  // corrected in place, and no second one is appended. A record with any other word is passed
  // over.
  bool zdecydowano = false;
  while (!zdecydowano && OdczytanoZPlikuLinieDanych(PlikProtokolu, linia, &zly) && !linia.empty()) {
    Napis k, slowo;
    NapisZawieraPodnapis(linia.Widok(), 1, ZnakOddzielajacyDane, k);
    if (k.Widok() != klucz.Widok()) continue;
    NapisZawieraPodnapis(linia.Widok(), 2, ZnakOddzielajacyDane, slowo);
    if (slowo.Widok() == SlowoTervoESC) {
      zdecydowano = true;
      if (SondaESC()) break;
      if (SondaSTX()) {
        NadpisanieSlowa(PlikProtokolu, klucz.Widok(), SlowoTervoESC, SlowoTervoSTX);
        break;
      }
      // Neither answered: the configured settings again, the probe's error stands.
      Przywrocenie(Skonfigurowane);
    } else if (slowo.Widok() == SlowoTervoSTX) {
      zdecydowano = true;
      if (SondaSTX()) break;
      // The fall-back uses the configured settings, so that a register that
      // speaks TervoESC with them is found again.
      Przywrocenie(Skonfigurowane);
      // The configured settings are already back, so they also remain if this probe fails.
      if (SondaESC()) NadpisanieSlowa(PlikProtokolu, klucz.Widok(), SlowoTervoSTX, SlowoTervoESC);
    }
  }
  if (!zdecydowano) {
    // TervoESC goes first because it runs with the configured settings still untouched. If neither
    // protocol answers, nothing is recorded and the next run probes again.
    if (SondaESC()) {
      DopisanieLinii(PlikProtokolu, klucz.Widok(), SlowoTervoESC);
    } else if (SondaSTX()) {
      DopisanieLinii(PlikProtokolu, klucz.Widok(), SlowoTervoSTX);
    } else {
      Przywrocenie(Skonfigurowane);
    }
  }
  ZamknieciePliku(&PlikProtokolu);
}
