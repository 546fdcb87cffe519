// Program parameters, file locations and the server-configuration file.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "frame/tymczas.h"

// Turns the program's parameters into the names of the files a run uses, checks them and opens the
// files. UstalenieSciezkiDoPlikowKonfiguracyjnych must come first: it fills the shared names and
// the table of reserved names. KontrolaSkladniParametrowProgramu then tests the input and output
// names against that table, and OtwarcieWymaganychPlikow opens files under the settled names.
// Results travel in globals, and failures are reported through UstawienieBledu.
Napis TablicaParametrowProgramu[4];
Napis PelnaNazwaPlikuKonfiguracji;
Napis PelnaNazwaStandardowegoPlikuKonfiguracji;
Napis PelnaNazwaNadrzednegoPlikuKonfiguracji;
Napis PelnaNazwaPlikuZProtokolemTransmisji;
Napis PelnaNazwaPlikuRaportu;
Napis PelnaNazwaPlikuKomentarzy;
Napis PelnaNazwaPlikuKonfiguracjiModemu;
Napis PelnaNazwaPlikuBuforujacegoTypyKas;
Napis PelnaNazwaPlikuTymczasowegoRdSales, PelnaNazwaPlikuFlagiRdSales;
Napis PelnaNazwaPlikuTymczasowegoRdDepositReturns, PelnaNazwaPlikuFlagiRdDepositReturns;
Napis PelnaNazwaPlikuTymczasowegoSorter, PelnaNazwaPlikuTymczasowegoCompactor;
Napis PelnaNazwaPlikuLogaTestowDF;
Napis PelnaNazwaPlikuLogaTransmisji;
Napis NazwaKartotekiZArchiwamiPlikow;
Napis PelnaNazwaPlikuTymczasowego, PelnaNazwaPlikuFlagi;
// Copies of the names that neither input nor output may use. The entries stay empty when no input
// file is given or the server-configuration file is faulty, and ZastrzezonaNazwaPliku skips empty
// ones.
Napis ZastrzezoneNazwyPlikow[14];
// Entry 0 concerns the input name and entry 1 the output name; a nonzero entry makes
// OtwarcieWymaganychPlikow report error 6 or 8 instead of opening that file.
uint8_t ArgumentZaDlugi[2] = {0, 0};

namespace {

constexpr uint32_t NajwiekszyOdstepKomunikatow = 0xFFFFFF;

// Name k (from 1) of the ";"-separated names of a text; empty when absent.
Napis NazwaZListy(std::string_view lista, int k) {
  int numer = 1;
  std::size_t poczatek = 0;
  // The loop runs one step past the last character so that the end of the text closes the last
  // name: in "a;b" name 2 ends at i = 3.
  for (std::size_t i = 0; i <= lista.size(); ++i) {
    if (i == lista.size() || lista[i] == ZnakOddzielajacyNazwyPlikow) {
      if (numer == k) return Napis(lista.substr(poczatek, i - poczatek));
      ++numer;
      poczatek = i + 1;
    }
  }
  return Napis();
}

// Drive and directory of a path ("" for the current directory).
Napis KartotekaPliku(const char* sciezka) {
  Napis naped, katalog, nazwa, rozszerzenie;
  Moje_fnsplit(sciezka, naped, katalog, nazwa, rozszerzenie);
  naped.Dolacz(katalog.Widok());
  return naped;
}

// Name and extension of a path.
Napis NazwaIRozszerzenie(const char* sciezka) {
  Napis naped, katalog, nazwa, rozszerzenie;
  Moje_fnsplit(sciezka, naped, katalog, nazwa, rozszerzenie);
  nazwa.Dolacz(rozszerzenie.Widok());
  return nazwa;
}

Napis Polaczenie(std::string_view a, std::string_view b) {
  Napis w(a);
  w.Dolacz(b);
  return w;
}

// "%s%s_%s": directory, prefix, an underscore and the file's name.
Napis NazwaTymczasowa(const Napis& kartoteka, const char* przedrostek, const char* plik) {
  // "/r/", "~FILE_SALES" and "/x/wy.txt" give "/r/~FILE_SALES_wy.txt", so runs with differently
  // named files get different temporary files in one directory. Without a file the name ends in
  // the underscore.
  Napis w(kartoteka);
  w.Dolacz(przedrostek);
  w.Dolacz('_');
  if (plik) w.Dolacz(NazwaIRozszerzenie(plik).Widok());
  return w;
}

// Field 1 of the next data line of the server-configuration file.
bool PolePierwszeSerwera(Napis& pole) {
  Napis linia;
  uint8_t zly = 0;
  pole.Wyczysc();
  // True means only that a data line was read; whether it held a usable field 1 is left to the
  // callers, which test the field.
  if (!OdczytanoZPlikuLinieDanych(PlikKonfiguracjiZSerwera, linia, &zly)) return false;
  NapisZawieraDana(linia, 1, pole);
  return true;
}

// The target is written only when the number is valid and at most 16,777,215; otherwise it keeps
// its value.
bool OdstepKomunikatow(const Napis& pole, uint32_t* wartosc) {
  uint32_t w = 0;
  if (!PoprawnaLiczbaTypuLong(pole.c_str(), &w) || w > NajwiekszyOdstepKomunikatow) return false;
  *wartosc = w;
  return true;
}

bool Flaga(const Napis& pole, uint8_t* wartosc) {
  uint8_t w = 0;
  if (!PoprawnaLiczbaTypuBoolean(pole.c_str(), &w)) return false;
  *wartosc = w;
  return true;
}

// Reads the server-configuration file; leaves error 54 when it is faulty.
void OdczytaniePlikuKonfiguracjiZSerwera() {
  // The error is set in advance, so each early return below leaves it standing; only the end of
  // the function clears it.
  UstawienieBledu(54);
  if (!OtwartoPlik(&PlikKonfiguracjiZSerwera, PelnaNazwaPlikuKonfiguracjiZSerwera(), TrybOdczyt)) return;
  Napis pole;
  // Line 1: the end-of-line bytes, one sub-field each.
  if (!PolePierwszeSerwera(pole)) return;
  Napis koniecLinii;
  {
    Napis bajt;
    // Sub-fields 13 and 10 give the two bytes CR LF. The loop stops at the first absent sub-field,
    // and a line that yields no byte at all is refused below.
    for (int k = 1; NapisZawieraPoddana(pole, k, bajt); ++k) {
      uint8_t b = 0;
      // A NUL could never be matched in a text: such a file is faulty.
      if (!PoprawnaLiczbaTypuByte(bajt.c_str(), &b) || b == 0) {
        ZamknieciePliku(&PlikKonfiguracjiZSerwera);
        return;
      }
      koniecLinii.Dolacz(static_cast<char>(b));
    }
    if (koniecLinii.empty()) {
      ZamknieciePliku(&PlikKonfiguracjiZSerwera);
      return;
    }
  }
  // Lines 2 to 6: file locations.
  Napis* const lokalizacje[] = {&PelnaNazwaPlikuKonfiguracji, &PelnaNazwaPlikuRaportu, &PelnaNazwaPlikuKomentarzy,
                                &PelnaNazwaPlikuKonfiguracjiModemu, &PelnaNazwaPlikuBuforujacegoTypyKas};
  // The array order is the line order of the file. Targets are written as their lines are read, so
  // a fault in a later line leaves the earlier ones changed.
  for (Napis* cel : lokalizacje) {
    if (!PolePierwszeSerwera(pole) || pole.empty()) return;
    *cel = pole;
  }
  // Line 7: the queue identifier and the process id.
  if (!PolePierwszeSerwera(pole) || !PoprawnaSkladniaParametrowKomunikatowZPlikuKonfiguracji(pole.c_str())) return;
  // Lines 8 to 10: switches.
  uint8_t* const flagi[] = {&DebugowacDzialanieFunkcji, &FunkcjaWStanieUspienia,
                            &PisacWRaporcieNazwePlikuPowodujacegoBlad};
  for (uint8_t* cel : flagi)
    if (!PolePierwszeSerwera(pole) || !Flaga(pole, cel)) return;
  // Lines 11 to 13: message intervals.
  uint32_t* const odstepy[] = {&CoIleSygnalizowacLicznikPoslanychSekwencji,
                               &CoIleSygnalizowacLicznikOdczytanychLiniiDanychZPlikuWejsciowego,
                               &CoIleSygnalizowacLicznikZapisanychLiniiDanychDoPlikuWyjsciowego};
  for (uint32_t* cel : odstepy)
    if (!PolePierwszeSerwera(pole) || !OdstepKomunikatow(pole, cel)) return;
  // Line 14 is optional: a number 0 to 2, or the end of the file.
  NumerBledu = 0;
  UstawienieBledu(54);
  Napis linia;
  uint8_t zly = 0;
  // The number is only checked, not kept. When no line is read, zly tells a plain end of file (0,
  // accepted) from a faulty line, which leaves error 54.
  if (OdczytanoZPlikuLinieDanych(PlikKonfiguracjiZSerwera, linia, &zly)) {
    NapisZawieraDana(linia, 1, pole);
    uint8_t b = 0;
    if (PoprawnaLiczbaTypuByte(pole.c_str(), &b) && b <= 2) NumerBledu = 0;
  } else if (zly == 0) {
    NumerBledu = 0;
  }
  // Taken over only now, so a faulty file leaves KoniecLiniiTekstu as it was.
  if (NumerBledu == 0) KoniecLiniiTekstu = koniecLinii;
}

}  // namespace

// The pointer leads into the table itself, so its text changes when
// UstalenieSciezkiDoPlikowKonfiguracyjnych rewrites the entry. An empty entry counts as not given.
const char* ParametrProgramu(int n) {
  if (n < 0 || n > 3 || TablicaParametrowProgramu[n].empty()) return nullptr;
  return TablicaParametrowProgramu[n].c_str();
}

const char* PelnaNazwaPlikuWejsciowego() { return ParametrProgramu(1); }
const char* PelnaNazwaPlikuWyjsciowego() { return ParametrProgramu(2); }
// Without a required output file the server configuration moves up to parameter 2, which
// PelnaNazwaPlikuWyjsciowego also reads; test WymaganyPlikWyjsciowy before treating that entry as
// an output name.
const char* PelnaNazwaPlikuKonfiguracjiZSerwera() { return ParametrProgramu(WymaganyPlikWyjsciowy ? 3 : 2); }
bool ZdefiniowanoPlikWejsciowy() { return PelnaNazwaPlikuWejsciowego() != nullptr; }
bool ZdefiniowanoPlikWyjsciowy() { return PelnaNazwaPlikuWyjsciowego() != nullptr; }
bool ZdefiniowanoPlikKonfiguracjiZSerwera() { return PelnaNazwaPlikuKonfiguracjiZSerwera() != nullptr; }

bool ZastrzezonaNazwaPliku(const char* sciezka) {
  for (const auto& z : ZastrzezoneNazwyPlikow)
    if (!z.empty() && PlikiMajaJednakowaNazweIRozszerzenie(sciezka, z.c_str())) return true;
  return false;
}

bool PoprawnaSkladniaParametrowKomunikatowZPlikuKonfiguracji(const char* tekst) {
  Napis pole;
  uint32_t id = 0, pid = 0;
  if (!NapisZawieraPoddana(tekst, 1, pole) || !PoprawnaLiczbaTypuLong(pole.c_str(), &id)) return false;
  if (NapisZawieraPoddana(tekst, 2, pole)) {
    if (!PoprawnaLiczbaTypuLong(pole.c_str(), &pid)) return false;
  }
  // Both globals are set only after both numbers have passed, so a bad text changes neither. An
  // absent process id is stored as 0.
  IdentyfikatorKomunikatuSerweraKasowego = id;
  ProcessIDFromFile = pid;
  return true;
}

// Packs the names into one ";"-separated list, the form that
// UstalenieSciezkiDoPlikowKonfiguracyjnych splits again: "we" with "wy" and "srv" becomes
// "we;wy;srv". The second name is cleared once it is in the list. Without a server configuration
// nothing changes and the result is 0.
uint8_t UstalenieNazwPlikowUwzgledniajcychKonfiguracjeSerwera(Napis& lista, Napis& drugaNazwa) {
  if (!ZdefiniowanoPlikKonfiguracjiZSerwera()) return 0;
  const bool druga = !drugaNazwa.empty();
  if (druga) {
    if (!lista.Dolacz(ZnakOddzielajacyNazwyPlikow) || !lista.Dolacz(drugaNazwa.Widok())) return 8;
    drugaNazwa.Wyczysc();
  }
  // Dolacz gives false when it cuts, and a cut name would point to another file. The result is 8
  // when a second name went into the list, else 6.
  if (!lista.Dolacz(ZnakOddzielajacyNazwyPlikow) || !lista.Dolacz(PelnaNazwaPlikuKonfiguracjiZSerwera()))
    return druga ? 8 : 6;
  return 0;
}

void UstalenieSciezkiDoPlikowKonfiguracyjnych() {
  if (!ZdefiniowanoPlikWejsciowy()) {
    PelnaNazwaPlikuKonfiguracji = "KONFIG.TXT";
    PelnaNazwaStandardowegoPlikuKonfiguracji = "KONFIG.TXT";
    PelnaNazwaPlikuZProtokolemTransmisji = "PROT.TXT";
    PelnaNazwaPlikuRaportu = "RAPORT.TXT";
    PelnaNazwaPlikuKomentarzy = "KOMENT.TXT";
    PelnaNazwaPlikuKonfiguracjiModemu = "MODKONF.TXT";
    PelnaNazwaPlikuBuforujacegoTypyKas = "ECRTBUF.TXT";
    PelnaNazwaPlikuTymczasowegoRdSales = "~FILE_SALES";
    PelnaNazwaPlikuFlagiRdSales = "~FLAG_SALES";
    PelnaNazwaPlikuTymczasowegoRdDepositReturns = "~FILE_RETURNS";
    PelnaNazwaPlikuFlagiRdDepositReturns = "~FLAG_RETURNS";
    PelnaNazwaPlikuTymczasowegoSorter = "~FILE_SORTER";
    PelnaNazwaPlikuTymczasowegoCompactor = "~FILE_COMPACTOR";
    PelnaNazwaPlikuLogaTestowDF = "TESTYDF.TXT";
    PelnaNazwaPlikuLogaTransmisji = "TRANS.TXT";
    return;
  }
  // The first argument may carry the output and server-configuration names.
  {
    const int ostatni = WymaganyPlikWyjsciowy ? 3 : 2;
    Napis lista = TablicaParametrowProgramu[1];
    // With an output required, "we.txt;wy.txt" has no name 3, so parameter 3 keeps its own value
    // while 2 and 1 are replaced. The list is a copy because parameter 1 is overwritten too.
    for (int k = ostatni; k >= 1; --k) {
      Napis nazwa = NazwaZListy(lista, k);
      if (!nazwa.empty()) TablicaParametrowProgramu[k] = nazwa;
    }
  }
  if (ZdefiniowanoPlikKonfiguracjiZSerwera()) {
    OdczytaniePlikuKonfiguracjiZSerwera();
    if (NumerBledu != 0) return;
  } else {
    Napis konfiguracyjna;
    // A KONFIG.TXT that opens in the current directory keeps all six names there; otherwise they
    // go next to the input file, as "/dane/KONFIG.TXT" for "/dane/we.txt".
    if (!MoznaOtworzycPlik("KONFIG.TXT", TrybOdczyt)) konfiguracyjna = KartotekaPliku(PelnaNazwaPlikuWejsciowego());
    PelnaNazwaPlikuKonfiguracji = Polaczenie(konfiguracyjna, "KONFIG.TXT");
    PelnaNazwaPlikuZProtokolemTransmisji = Polaczenie(konfiguracyjna, "PROT.TXT");
    PelnaNazwaPlikuRaportu = Polaczenie(konfiguracyjna, "RAPORT.TXT");
    PelnaNazwaPlikuKomentarzy = Polaczenie(konfiguracyjna, "KOMENT.TXT");
    PelnaNazwaPlikuKonfiguracjiModemu = Polaczenie(konfiguracyjna, "MODKONF.TXT");
    PelnaNazwaPlikuBuforujacegoTypyKas = Polaczenie(konfiguracyjna, "ECRTBUF.TXT");
  }
  // Keeps the fallback name, since OtwarcieWymaganychPlikow later overwrites
  // PelnaNazwaPlikuKonfiguracji with the file it really opened.
  PelnaNazwaStandardowegoPlikuKonfiguracji = PelnaNazwaPlikuKonfiguracji;

  const Napis raportowa = KartotekaPliku(PelnaNazwaPlikuRaportu.c_str());
  const char* wyjscie = WymaganyPlikWyjsciowy ? PelnaNazwaPlikuWyjsciowego() : nullptr;
  const char* wejscie = PelnaNazwaPlikuWejsciowego();
  PelnaNazwaNadrzednegoPlikuKonfiguracji = Polaczenie(raportowa, "KONFIG.$$$");
  // The sales and returns names follow the output file, the sorter and compactor names the input
  // file.
  PelnaNazwaPlikuTymczasowegoRdSales = NazwaTymczasowa(raportowa, "~FILE_SALES", wyjscie);
  PelnaNazwaPlikuFlagiRdSales = NazwaTymczasowa(raportowa, "~FLAG_SALES", wyjscie);
  PelnaNazwaPlikuTymczasowegoRdDepositReturns = NazwaTymczasowa(raportowa, "~FILE_RETURNS", wyjscie);
  PelnaNazwaPlikuFlagiRdDepositReturns = NazwaTymczasowa(raportowa, "~FLAG_RETURNS", wyjscie);
  PelnaNazwaPlikuTymczasowegoSorter = NazwaTymczasowa(raportowa, "~FILE_SORTER", wejscie);
  PelnaNazwaPlikuTymczasowegoCompactor = NazwaTymczasowa(raportowa, "~FILE_COMPACTOR", wejscie);

  const bool tervo = IstniejeKartoteka("/TERVO");
  const Napis logowa = tervo ? Napis("/TERVO/") : raportowa;
  PelnaNazwaPlikuLogaTestowDF = Polaczenie(logowa, "TESTYDF.TXT");
  PelnaNazwaPlikuLogaTransmisji = Polaczenie(logowa, "TRANS.TXT");
  NazwaKartotekiZArchiwamiPlikow = Polaczenie(logowa, "$$$/");

  // Only the /TERVO log gets its archive directory and an empty log file prepared here; append
  // mode creates the file without cutting an existing one. Failures are not reported at this
  // point.
  if (PelnaNazwaPlikuLogaTransmisji.Widok() == "/TERVO/TRANS.TXT") {
    if (!IstniejeKartoteka("/TERVO/$$$")) Moje_mkdir("/TERVO/$$$");
    if (!IstniejePlik(PelnaNazwaPlikuLogaTransmisji.c_str()))
      MoznaOtworzycPlik(PelnaNazwaPlikuLogaTransmisji.c_str(), TrybDopisywanie);
  }

  // The count must agree with ZastrzezoneNazwyPlikow and the loop below. The transmission
  // protocol's name is not in the list; KontrolaSkladniParametrowProgramu compares the output with
  // it separately.
  const Napis* const zastrzezone[14] = {
      &PelnaNazwaStandardowegoPlikuKonfiguracji, &PelnaNazwaNadrzednegoPlikuKonfiguracji,
      &PelnaNazwaPlikuRaportu, &PelnaNazwaPlikuKomentarzy,
      &PelnaNazwaPlikuKonfiguracjiModemu, &PelnaNazwaPlikuBuforujacegoTypyKas,
      &PelnaNazwaPlikuTymczasowegoRdSales, &PelnaNazwaPlikuFlagiRdSales,
      &PelnaNazwaPlikuTymczasowegoRdDepositReturns, &PelnaNazwaPlikuFlagiRdDepositReturns,
      &PelnaNazwaPlikuTymczasowegoSorter, &PelnaNazwaPlikuTymczasowegoCompactor,
      &PelnaNazwaPlikuLogaTestowDF, &PelnaNazwaPlikuLogaTransmisji};
  for (int i = 0; i < 14; ++i) ZastrzezoneNazwyPlikow[i] = *zastrzezone[i];
}

void KontrolaSkladniParametrowProgramu() {
  if (!ZdefiniowanoPlikWejsciowy()) return UstawienieBledu(1);
  if (ZastrzezonaNazwaPliku(PelnaNazwaPlikuWejsciowego())) return UstawienieBledu(2);
  // Must precede the output checks, because parameter 2 may now be the server configuration.
  if (!WymaganyPlikWyjsciowy) return;
  if (!ZdefiniowanoPlikWyjsciowy()) return UstawienieBledu(3);
  const char* wy = PelnaNazwaPlikuWyjsciowego();
  if (ZastrzezonaNazwaPliku(wy)) return UstawienieBledu(4);
  // The same file under two names (./x, another path, a link) would be
  // truncated before it is read: compare the files themselves too.
  if (std::strcmp(wy, PelnaNazwaPlikuWejsciowego()) == 0 || TenSamPlik(wy, PelnaNazwaPlikuWejsciowego()))
    return UstawienieBledu(5);
  // The text comparison also catches a protocol file that does not exist yet.
  if (!PelnaNazwaPlikuZProtokolemTransmisji.empty() &&
      (std::strcmp(wy, PelnaNazwaPlikuZProtokolemTransmisji.c_str()) == 0 ||
       TenSamPlik(wy, PelnaNazwaPlikuZProtokolemTransmisji.c_str())))
    return UstawienieBledu(5);
}

void OtwarcieWymaganychPlikow() {
  if (ArgumentZaDlugi[0] || !OtwartoPlik(&PlikWejsciowy, PelnaNazwaPlikuWejsciowego(), TrybOdczyt))
    return UstawienieBledu(6);
  // KONFIG.$$$ in the report's directory takes precedence over the standard configuration file.
  if (OtwartoPlik(&PlikKonfiguracji, PelnaNazwaNadrzednegoPlikuKonfiguracji.c_str(), TrybOdczyt)) {
    PelnaNazwaPlikuKonfiguracji = PelnaNazwaNadrzednegoPlikuKonfiguracji;
  } else if (OtwartoPlik(&PlikKonfiguracji, PelnaNazwaStandardowegoPlikuKonfiguracji.c_str(), TrybOdczyt)) {
    PelnaNazwaPlikuKonfiguracji = PelnaNazwaStandardowegoPlikuKonfiguracji;
  } else {
    return UstawienieBledu(7);
  }
  if (WymaganyPlikWyjsciowy && ArgumentZaDlugi[1]) return UstawienieBledu(8);
  // A run that shares its temporary file or its output with a running one
  // touches nothing.
  if (!ZablokowanoPlikTymczasowy()) return;
  if (WymaganyPlikWyjsciowy) {
    if (!MoznaOtworzycPlikWyjsciowy()) return UstawienieBledu(8);
    // Leftovers of an earlier run are considered only when both the temporary and the flag file
    // have names, and before the output is opened for writing.
    if (!PelnaNazwaPlikuTymczasowego.empty() && !PelnaNazwaPlikuFlagi.empty())
      if (!UwzglednionoIstnieniePlikuTymczasowegoIPlikuFlagi()) return;
    OtwartoPlik(&PlikWyjsciowy, PelnaNazwaPlikuWyjsciowego(), NadpisacPlikWyjsciowy ? TrybZapisNowy : TrybDopisywanie);
  }
  // Opened last, so a run stopped by an error above leaves the previous report in place.
  if (!OtwartoPlik(&PlikRaportu, PelnaNazwaPlikuRaportu.c_str(), TrybZapisNowy)) return UstawienieBledu(9);
}
