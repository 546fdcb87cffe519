// RdSalesCycle: the collection of a register's sales in one process over
// one connection: the sales, the returns of returnable packaging, the
// discount turnover when asked for, the clearing of the sales buffers (the
// pass again while the register refuses it because data are still unread),
// then the tidy of the sales and returns files, or a done-marker for the
// host.  Every step is the whole operation of its own program, with its own
// start, end and report; the cycle chains them and keeps the port open.
//
// The input file's data line names the files, TAB-separated:
//   S  sales file (RdSales appends to it)
//   P  tidied sales file
//   O  returns file (over TervoSTX read into O' = O with "~" before its
//      name, then tidied into O)
//   R  discount-turnover file, "*" (or none): no discount step
//   M  done-marker file, "?" (or none): no marker, the tidy step runs
#include <sys/stat.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/logi.h"
#include "frame/napis.h"
#include "frame/raport.h"
#include "frame/skladnia.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "frame/tymczas.h"
#include "link/pamiecprot.h"
#include "link/parametr.h"
#include "link/sysseria.h"
#include "programs/program.h"
#include "programs/sales/sprzedaz.h"

namespace {

constexpr uint8_t BladTychSamychNazw = 5;
constexpr uint8_t BladOtwarciaPlikuWyjsciowego = 8;
constexpr uint8_t BladNiekompletnychDanych = 10;
constexpr uint8_t BladFormatuWejscia = 11;
constexpr uint8_t BladNieWszystkoPrzeczytane = 201;

constexpr std::string_view BezObrotuRabatow = "*";
constexpr std::string_view BezZnacznika = "?";

// The files of the cycle as its data line names them.
struct PlikiCyklu {
  Napis Sprzedaz, Spakowana, Zwroty, ZwrotyRobocze, Obrot, Znacznik;
};

// The argument pair of one step, adjusted for the server configuration.
struct ArgumentyKroku {
  Napis Pierwszy, Drugi;
};

// A list that would not fit leaves its error (6 or 8) in `blad`.
ArgumentyKroku Argumenty(std::string_view pierwszy, std::string_view drugi, uint8_t& blad) {
  ArgumentyKroku a{Napis(pierwszy), Napis(drugi)};
  const uint8_t b = UstalenieNazwPlikowUwzgledniajcychKonfiguracjeSerwera(a.Pierwszy, a.Drugi);
  if (blad == 0) blad = b;
  return a;
}

// O' of O: "~" before the name, in O's own directory.
Napis NazwaRoboczaZwrotow(const Napis& zwroty) {
  Napis naped, katalog, nazwa, rozszerzenie;
  Moje_fnsplit(zwroty.c_str(), naped, katalog, nazwa, rozszerzenie);
  Napis wynik(naped);
  wynik.Dolacz(katalog.Widok());
  wynik.Dolacz('~');
  wynik.Dolacz(nazwa.Widok());
  wynik.Dolacz(rozszerzenie.Widok());
  return wynik;
}

// Two names of one file: the same text, the same file on disk, or the same
// place once the directories are resolved (for files not made yet).
bool TenSamPlikCyklu(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const Napis na(a), nb(b);
  if (TenSamPlik(na.c_str(), nb.c_str())) return true;
  std::error_code ea, eb;
  const auto ka = std::filesystem::weakly_canonical(std::filesystem::absolute(std::filesystem::path(a), ea), ea);
  const auto kb = std::filesystem::weakly_canonical(std::filesystem::absolute(std::filesystem::path(b), eb), eb);
  return !ea && !eb && !ka.empty() && ka == kb;
}

// The input and the files of the cycle must be different files.
bool NazwyRozne(const Napis& wejscie, const PlikiCyklu& p, bool tervoSTX) {
  struct Nazwa {
    std::string_view Tekst;
    bool Plik;  // a file, not the "none" value of its field
  };
  const Nazwa nazwy[] = {
      {wejscie.Widok(), true},
      {p.Sprzedaz.Widok(), true},
      {p.Spakowana.Widok(), true},
      {p.Zwroty.Widok(), true},
      {p.Obrot.Widok(), p.Obrot.Widok() != BezObrotuRabatow},
      {p.Znacznik.Widok(), p.Znacznik.Widok() != BezZnacznika},
      // Over TervoSTX the returns pass through O' as well.
      {p.ZwrotyRobocze.Widok(), tervoSTX},
  };
  constexpr std::size_t bezRoboczych = std::size(nazwy) - 1;
  const std::size_t ile = tervoSTX ? std::size(nazwy) : bezRoboczych;
  for (std::size_t i = 0; i < ile; ++i)
    for (std::size_t j = i + 1; j < ile; ++j) {
      if (nazwy[i].Tekst == nazwy[j].Tekst) return false;
      if (nazwy[i].Plik && nazwy[j].Plik && TenSamPlikCyklu(nazwy[i].Tekst, nazwy[j].Tekst)) return false;
    }
  return true;
}

// Field k of the data line, or the value for none.
Napis PoleLubDomyslne(const Napis& linia, uint32_t k, std::string_view domyslne) {
  Napis pole;
  if (!NapisZawieraDana(linia.Widok(), k, pole)) pole = domyslne;
  return pole;
}

// The end sequence once more, for an error found after the last step had
// ended its own run: the report, the transmission log and the archive
// copies then carry it, under that step's parameters.
void PonowneZakonczenieZBledem() {
  ZbudowanieOpisuBledu();
  ZbudowanieLiniiBledu();
  const Napis nazwa = PelnaNazwaPlikuRaportu.empty() ? Napis("RAPORT.TXT") : PelnaNazwaPlikuRaportu;
  if (OtwartoPlik(&PlikRaportu, nazwa.c_str(), TrybZapisNowy)) {
    bool ok = ZapisanoDoPlikuRaportuNaglowekIDane();
    if (!ZamknietoPlikBezBledu(&PlikRaportu)) ok = false;
    if (!ok) Moje_remove(nazwa.c_str());
  }
  PlikRaportu = -1;
  Napis linia = LinieNaglowka[1];
  for (std::size_t i = 0; i < linia.size(); ++i)
    if (linia[i] == ZnakOddzielajacyDane) linia.UstawZnak(i, ' ');
  ZapisanieLiniiDoPlikuLogaTestowDF(linia.c_str());
  ZapisanieLiniiDoPlikuLogaTransmisji(linia.c_str());
  Napis stop(TablicaParametrowProgramu[0]);
  stop.Dolacz(" STOP");
  LiniaZapisanaOstatnioDoLoga.Wyczysc();
  ZapisanieLiniiDoPlikuLogaTransmisji(stop.c_str());
  if (!LiniaZapisanaOstatnioDoLoga.empty()) {
    NapisKonczacyKopiePlikuWArchiwum = LiniaZapisanaOstatnioDoLoga;
    NapisKonczacyKopiePlikuWArchiwum.Dolacz(" <- patrz ");
    NapisKonczacyKopiePlikuWArchiwum.Dolacz(PelnaNazwaPlikuLogaTransmisji.Widok());
  } else {
    NapisKonczacyKopiePlikuWArchiwum = DataIGodzinaDoPlikuLoga();
    NapisKonczacyKopiePlikuWArchiwum.Dolacz(stop.Widok());
  }
  ZapisanieKopiiPlikowDoArchiwum();
}

// A marker of an earlier cycle: removed when it is a regular file.  One that
// stays would tell the host of a collection that has not happened.
bool UsunietoZnacznik(const Napis& znacznik) {
  if (znacznik.Widok() == BezZnacznika) return true;
  struct stat st {};
  if (::stat(znacznik.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  return Moje_remove(znacznik.c_str()) || !IstniejePlik(znacznik.c_str());
}

// The keep-open switch of the port as it was before the cycle; setting it
// back closes the port unless it was kept open already.
struct PrzelacznikPortu {
  uint8_t Zapamietany = PozostawiacOtwartyPortSzeregowy;
  PrzelacznikPortu() { UstawieniePozostawiacOtwartyPortSzeregowy(1); }
  ~PrzelacznikPortu() { UstawieniePozostawiacOtwartyPortSzeregowy(Zapamietany); }
  PrzelacznikPortu(const PrzelacznikPortu&) = delete;
  PrzelacznikPortu& operator=(const PrzelacznikPortu&) = delete;
};

// The protocol the file tools of the cycle speak, for as long as it stands.
struct NarzuconyProtokol {
  explicit NarzuconyProtokol(int32_t protokol) { ProtokolNarzuconyNarzedziom = protokol; }
  ~NarzuconyProtokol() { ProtokolNarzuconyNarzedziom = -1; }
  NarzuconyProtokol(const NarzuconyProtokol&) = delete;
  NarzuconyProtokol& operator=(const NarzuconyProtokol&) = delete;
};

// The steps of the cycle with their arguments, fixed before the cycle's own
// run ends (each step's run resets the parameters of the process).
struct KrokiCyklu {
  ArgumentyKroku Sprzedaz, Zwroty, ZwrotyRobocze, Obrot, Czyszczenie, PorzadekSprzedazy, PorzadekZwrotow;
};

}  // namespace

void Praca_RdSalesCycle() {
  if (NumerBledu) return;
  PrzelacznikPortu przelacznik;

  Napis linia;
  uint8_t zly = 0;
  if (!OdczytanoZPlikuLinieDanych(PlikWejsciowy, linia, &zly))
    return UstawienieBledu(zly ? BladFormatuWejscia : BladNiekompletnychDanych);
  PlikiCyklu p;
  UstawienieBledu(BladNiekompletnychDanych);
  if (!NapisZawieraDana(linia.Widok(), 1, p.Sprzedaz) || !NapisZawieraDana(linia.Widok(), 2, p.Spakowana) ||
      !NapisZawieraDana(linia.Widok(), 3, p.Zwroty))
    return;
  p.Obrot = PoleLubDomyslne(linia, 4, BezObrotuRabatow);
  p.Znacznik = PoleLubDomyslne(linia, 5, BezZnacznika);
  p.ZwrotyRobocze = NazwaRoboczaZwrotow(p.Zwroty);

  const Napis wejscie(TablicaParametrowProgramu[1]);
  UstawienieBledu(BladTychSamychNazw);
  if (!NazwyRozne(wejscie, p, TypProtokoluTransmisji == ProtokolTervoSTX)) return;
  WyczyszczenieBleduIRozszerzenia();

  static KrokiCyklu k;
  uint8_t zaDlugie = 0;
  k.Sprzedaz = Argumenty(wejscie.Widok(), p.Sprzedaz.Widok(), zaDlugie);
  k.Zwroty = Argumenty(wejscie.Widok(), p.Zwroty.Widok(), zaDlugie);
  k.ZwrotyRobocze = Argumenty(wejscie.Widok(), p.ZwrotyRobocze.Widok(), zaDlugie);
  k.Obrot = Argumenty(wejscie.Widok(), p.Obrot.Widok(), zaDlugie);
  k.Czyszczenie = Argumenty(wejscie.Widok(), {}, zaDlugie);
  k.PorzadekSprzedazy = Argumenty(p.Sprzedaz.Widok(), p.Spakowana.Widok(), zaDlugie);
  k.PorzadekZwrotow = Argumenty(p.ZwrotyRobocze.Widok(), p.Zwroty.Widok(), zaDlugie);
  if (zaDlugie != 0) return UstawienieBledu(zaDlugie);

  // The cycle's own run ends here (its report says 0); the port stays open.
  ZakonczenieProgramu();

  bool tervoSTX = false;
  for (;;) {
    if (!UsunietoZnacznik(p.Znacznik)) {
      UstawienieBledu(BladOtwarciaPlikuWyjsciowego);
      PonowneZakonczenieZBledem();
      return;
    }
    if (_RdSales(k.Sprzedaz.Pierwszy.c_str(), k.Sprzedaz.Drugi.c_str()) != 0) return;
    tervoSTX = TypProtokoluTransmisji == ProtokolTervoSTX;
    const ArgumentyKroku& zwroty = tervoSTX ? k.ZwrotyRobocze : k.Zwroty;
    if (_RdDepositReturns(zwroty.Pierwszy.c_str(), zwroty.Drugi.c_str()) != 0) return;
    if (p.Obrot.Widok() != BezObrotuRabatow) {
      SymulowacDzialanieFunkcjiWProtokoleTervoSTX = 1;
      const uint8_t blad = _RdDiscountTurnover(k.Obrot.Pierwszy.c_str(), k.Obrot.Drugi.c_str());
      SymulowacDzialanieFunkcjiWProtokoleTervoSTX = 0;
      if (blad != 0) return;
    }
    // The clearing takes no keyword from the input, whatever S is called.
    CzyszczenieBezSlowaKluczowego = 1;
    const uint8_t blad = _DelSalesBuffers(k.Czyszczenie.Pierwszy.c_str());
    CzyszczenieBezSlowaKluczowego = 0;
    if (blad == BladNieWszystkoPrzeczytane) continue;
    if (blad != 0) return;
    break;
  }

  if (p.Znacznik.Widok() != BezZnacznika) {
    if (!MoznaOtworzycPlik(p.Znacznik.c_str(), TrybZapisNowy)) {
      UstawienieBledu(BladOtwarciaPlikuWyjsciowego);
      PonowneZakonczenieZBledem();
    }
    return;
  }

  // The tidy follows the protocol the sales step spoke, not what PROT.TXT
  // says now (its update may have failed, a parallel cycle may change it).
  NarzuconyProtokol narzucony(tervoSTX ? ProtokolTervoSTX : ProtokolTervoESC);
  if (_SalesTidy(k.PorzadekSprzedazy.Pierwszy.c_str(), k.PorzadekSprzedazy.Drugi.c_str()) != 0 || !tervoSTX) return;
  if (_SalesTidy(k.PorzadekZwrotow.Pierwszy.c_str(), k.PorzadekZwrotow.Drugi.c_str()) != 0) return;
  PelnaNazwaPlikuTymczasowego = p.ZwrotyRobocze;
  if (!SkasowanoPlikTymczasowy()) PonowneZakonczenieZBledem();
  PelnaNazwaPlikuTymczasowego.Wyczysc();
}
