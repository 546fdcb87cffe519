// The run of one operation: reset, settings, start sequence, end sequence
// and the operation skeleton.
#include "frame/sysproc.h"

#include <cstdio>
#include <cstring>

#include "frame/bledy.h"
#include "frame/hasla.h"
#include "frame/linie.h"
#include "frame/logi.h"
#include "frame/raport.h"
#include "frame/syspliki.h"
#include "frame/sysstrin.h"
#include "frame/tymczas.h"
#include "link/msgqueue.h"
#include "link/pamiecprot.h"
#include "link/parametr.h"
#include "link/start.h"
#include "link/sysseria.h"

// ---- Settings.
uint8_t WymaganyPlikWyjsciowy = 1;
// Chooses the open mode in MoznaOtworzycPlikWyjsciowy: 1 truncates, 0 appends. The probe really
// opens the file, so with 1 it already creates or empties it.
uint8_t NadpisacPlikWyjsciowy = 1;
uint8_t PisacNaglowekDoPlikuWyjsciowego = 1;
uint8_t PisacNaglowekDoPlikuWyjsciowegoTylkoJesliSaDane = 0;
uint8_t OdczytacNumerUrzadzenia = 1;
uint8_t WeryfikowacNumerUrzadzenia = 1;
uint8_t OdczytacTypUrzadzenia = 1;
int32_t GrupaFunkcji = 0;
uint8_t KomunikacjaDlaHurn = 0;
uint8_t UaktualniacTypUrzadzeniaNaOdczytanyZKasy = 1;
uint8_t EmulowacBezbednaObslugeSprawdzarkiWegierskiej = 1;
uint8_t InicjowacPortSzeregowy = 1;
uint8_t DozwolonyTylkoMUX4 = 0;
uint8_t WymaganyProtokolTervoSTX = 0;
uint8_t KonwertowacPlikiDlaProtokoluTervoSTX = 1;
uint8_t LogowacTestyDF = 0;
uint8_t FunkcjaOperujacaNaCenach = 0;
// Leads to error 238 when the protocol turns out to be TervoSTX; a value of 1 also skips the
// protocol probe in InicjowanieProgramu.
uint8_t OperacjaNiedostepnaWProtokoleTervoSTX = 0;

// ---- Run state.
Napis LinieNaglowka[3];
// -1 means closed. ZamknieciePliku and ZamknietoPlikBezBledu return at once on -1, so the end
// sequence can run whichever of these were opened.
int PlikWejsciowy = -1, PlikWyjsciowy = -1, PlikKomentarzy = -1, PlikKonfiguracji = -1, PlikProtokolu = -1,
    PlikRaportu = -1, PlikBuforujacyTypyKas = -1, PlikKonfiguracjiZSerwera = -1, PlikTymczasowy = -1,
    PlikFlagi = -1, PlikLogaTestowDF = -1, PlikLogaTransmisji = -1, PlikStatusuKavrel = -1;
Napis NrWersjiBiblioteki(NrWersjiBibliotekiPoczatkowy);
Napis NazwaFunkcji;
uint8_t RetransmitowacSekwencjeSterujaca = 1;
uint8_t PierwszaSekwencjaSterujaca = 1;
uint8_t WTrakcieSekwencjiSterujacej = 0;
uint8_t ZapisanoJuzNaglowekDoPlikuWyjsciowego = 0;
uint8_t CzesciowyZapisDanychOTowarze = 0;
uint8_t FormatPlikuZTowarami = 0;
uint8_t MaksymalnyNumerGrupyBajtowKonfiguracji = 0;
uint8_t DebugowacDzialanieFunkcji = 0;
uint8_t FunkcjaWStanieUspienia = 0;
uint8_t PisacWRaporcieNazwePlikuPowodujacegoBlad = 1;
uint8_t UzywacKodOdeslijGrupeBajtowKonfiguracji = 1;
uint16_t NumerOstatniegoRaportuWForintach = 65535;
uint8_t GlobalPricePrecision = 2;
uint8_t SymulowacDzialanieFunkcjiWProtokoleTervoSTX = 0;
uint8_t WymaganeOdswiezenieDanychIdentyfikujacychKase = 1;
uint8_t NieSprawdzajZgodnosciNumeruKasy = 0;
uint32_t IdentyfikatorKomunikatuSerweraKasowego = 0;
uint32_t ProcessIDFromFile = 0;
uint32_t CoIleSygnalizowacLicznikPoslanychSekwencji = 0;
uint32_t CoIleSygnalizowacLicznikOdczytanychLiniiDanychZPlikuWejsciowego = 0;
uint32_t CoIleSygnalizowacLicznikZapisanychLiniiDanychDoPlikuWyjsciowego = 0;

namespace {

// The end sequence runs once per operation, whatever calls it.
bool ZakonczenieWykonane = false;

}  // namespace

// Must run after PrzypisanieZmiennymWartosciPoczatkowych, which zeroes LogowacTestyDF and
// FunkcjaOperujacaNaCenach; in the other order the operation would lose both settings.
void ZapamietanieUstawienProgramu(const UstawieniaProgramu& u) {
  WymaganyPlikWyjsciowy = u.WymaganyPlikWyjsciowy;
  NadpisacPlikWyjsciowy = u.NadpisacPlikWyjsciowy;
  PisacNaglowekDoPlikuWyjsciowego = u.PisacNaglowekDoPlikuWyjsciowego;
  PisacNaglowekDoPlikuWyjsciowegoTylkoJesliSaDane = u.PisacNaglowekDoPlikuWyjsciowegoTylkoJesliSaDane;
  OdczytacNumerUrzadzenia = u.OdczytacNumerUrzadzenia;
  WeryfikowacNumerUrzadzenia = u.WeryfikowacNumerUrzadzenia;
  OdczytacTypUrzadzenia = u.OdczytacTypUrzadzenia;
  GrupaFunkcji = u.GrupaFunkcji;
  KomunikacjaDlaHurn = u.KomunikacjaDlaHurn;
  UaktualniacTypUrzadzeniaNaOdczytanyZKasy = u.UaktualniacTypUrzadzeniaNaOdczytanyZKasy;
  EmulowacBezbednaObslugeSprawdzarkiWegierskiej = u.EmulowacBezbednaObslugeSprawdzarkiWegierskiej;
  InicjowacPortSzeregowy = u.InicjowacPortSzeregowy;
  DozwolonyTylkoMUX4 = u.DozwolonyTylkoMUX4;
  WymaganyProtokolTervoSTX = u.WymaganyProtokolTervoSTX;
  KonwertowacPlikiDlaProtokoluTervoSTX = u.KonwertowacPlikiDlaProtokoluTervoSTX;
  LogowacTestyDF = u.LogowacTestyDF;
  FunkcjaOperujacaNaCenach = u.FunkcjaOperujacaNaCenach;
  // An operation that exists only in TervoSTX is never refused under it.
  OperacjaNiedostepnaWProtokoleTervoSTX = u.WymaganyProtokolTervoSTX ? 0 : u.OperacjaNiedostepnaWProtokoleTervoSTX;
}

// Gives each operation a fresh state, since the globals outlive a run. GlobalPricePrecision,
// SymulowacDzialanieFunkcjiWProtokoleTervoSTX, WymaganeOdswiezenieDanychIdentyfikujacychKase and
// NieSprawdzajZgodnosciNumeruKasy are not assigned here.
void PrzypisanieZmiennymWartosciPoczatkowych() {
  for (auto& p : TablicaParametrowProgramu) p.Wyczysc();
  // The third header line is kept from the previous operation when no refresh of the register's
  // identifying data is asked for; the other two are cleared regardless.
  if (WymaganeOdswiezenieDanychIdentyfikujacychKase) LinieNaglowka[2].Wyczysc();
  LinieNaglowka[0].Wyczysc();
  LinieNaglowka[1].Wyczysc();
  // The handles are overwritten, not closed, so a descriptor still open at this point would be
  // leaked.
  for (int* h : {&PlikWejsciowy, &PlikWyjsciowy, &PlikKomentarzy, &PlikKonfiguracji, &PlikProtokolu, &PlikRaportu,
                 &PlikBuforujacyTypyKas, &PlikKonfiguracjiZSerwera, &PlikTymczasowy, &PlikFlagi, &PlikLogaTestowDF,
                 &PlikLogaTransmisji, &PlikStatusuKavrel})
    *h = -1;
  // The steps that follow test NumerBledu before going on, so a number left over from the previous
  // operation would stop this one at the first test.
  WyczyszczenieBleduIRozszerzenia();
  TekstowyOpisBledu.Wyczysc();
  ZapomnieniePlikuBledu();
  ZapomnienieStanuPlikuTymczasowego();
  WTrakcieSekwencjiSterujacej = 0;
  OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii = 1;
  CzesciowyZapisDanychOTowarze = 0;
  FormatPlikuZTowarami = 0;
  ZerowanieStrukturyTypDaneKompletneDoRaportu(DaneKompletneDoRaportu);
  ZerowanieDanychUrzadzenia();
  IdentyfikatorKomunikatuSerweraKasowego = 0;
  ProcessIDFromFile = 0;
  LicznikLiniiNaglowkaZPlikuWejsciowego = 0;
  CoIleSygnalizowacLicznikPoslanychSekwencji = 0;
  CoIleSygnalizowacLicznikOdczytanychLiniiDanychZPlikuWejsciowego = 0;
  CoIleSygnalizowacLicznikZapisanychLiniiDanychDoPlikuWyjsciowego = 0;
  MaksymalnyNumerGrupyBajtowKonfiguracji = 0;
  DebugowacDzialanieFunkcji = 0;
  FunkcjaWStanieUspienia = 0;
  PisacWRaporcieNazwePlikuPowodujacegoBlad = 1;
  UzywacKodOdeslijGrupeBajtowKonfiguracji = 1;
  LogowacTestyDF = 0;
  LogowacTransmisje = 0;
  NumerOstatniegoRaportuWForintach = 65535;
  NazwaFunkcji.Wyczysc();
  LogTransmisji.Wyczysc();
  LogTransmisjiProtokolemDromix.Wyczysc();
  LiniaZapisanaOstatnioDoLoga.Wyczysc();
  NapisRozpoczynajacyKopiePlikuWArchiwum.Wyczysc();
  NapisKonczacyKopiePlikuWArchiwum.Wyczysc();
  InitMsgID_(0);
  // Starting values for a run in which nothing establishes the protocol: the TervoSTX checks in
  // InicjowanieProgramu then compare against ProtokolTervoESC.
  TypTransportuTransmisji = TransportPortSzeregowy;
  TypProtokoluTransmisji = ProtokolTervoESC;
  TypMultipleksowaniaTransmisji = 0;
  UstawiacSzybkoscLubKanalTibbo = 0;
  PosylacBajtyPaczkami = 1;
  KontrolowacStanLiniiCTS = 1;
  FunkcjaOperujacaNaCenach = 0;
  PelnaNazwaPlikuTymczasowego.Wyczysc();
  PelnaNazwaPlikuFlagi.Wyczysc();
  AktualnePolaHasel = PolaHasel{};
  ArgumentZaDlugi[0] = ArgumentZaDlugi[1] = 0;
  // Rearms the end sequence. Left true, it would make ZakonczenieProgramu return at once for the
  // next operation, with its files still open and no report written.
  ZakonczenieWykonane = false;
}

// Both switches take "on" and store the opposite: wlacz 1 stores 0 in TymczasoweWylaczenieLoga,
// wlacz 0 stores 1.
void __LogowanieTransmisji(uint8_t wlacz) { TymczasoweWylaczenieLoga = !wlacz; }
void __SprawdzajNumerKasy(uint8_t wlacz) { NieSprawdzajZgodnosciNumeruKasy = !wlacz; }

// Goes from the cheap checks to the device: parameters, files, messages, transport, protocol, then
// the register's type and number. Failure is reported through NumerBledu, not a return value, so a
// new step needs its own test before anything that depends on it.
void InicjowanieProgramu() {
  KontrolaSkladniParametrowProgramu();
  if (NumerBledu) return;
  OtwarcieWymaganychPlikow();
  if (NumerBledu) return;
  OdczytanoDataTransformation();
  ZainicjowanieObslugiKomunikatow();
  if (NumerBledu) return;
  ZainicjowanieTransmisji();
  // The tools that reach no device still speak of the register in the
  // protocol its port answered last.
  if (NumerBledu == 0 && !InicjowacPortSzeregowy) UstalenieProtokoluZPlikuProtokolu();
  // The frame senders open the line themselves, but only once the device's
  // protocol is known: the line is opened for the detection and closed.
  if (NumerBledu == 0 && !InicjowacPortSzeregowy && WymaganyProtokolTervoSTX &&
      TypTransportuTransmisji != TransportModem) {
    InicjujKompletniePortSzeregowy();
    // An opening that fails without setting an error gets 62 here, so the failure does not go
    // unreported.
    if (NumerBledu == 0 && !ZainicjowanoPortSzeregowy) UstawienieBledu(62);
    WykrycieProtokoluTransmisji();
    OdinicjujPortSzeregowy();
  }
  // A program that reaches no device (the file tools, the version program)
  // opens no transport and so has no device to probe.
  if (NumerBledu == 0 && InicjowacPortSzeregowy && TypTransportuTransmisji != TransportModem &&
      OperacjaNiedostepnaWProtokoleTervoSTX != 1)
    WykrycieProtokoluTransmisji();
  // Has to stand between the probe and the 238 test. With the setting at 1 and simulation on, the
  // probe above is skipped because of the 1, and the 0 stored here then keeps 238 from being
  // raised.
  if (SymulowacDzialanieFunkcjiWProtokoleTervoSTX) OperacjaNiedostepnaWProtokoleTervoSTX = 0;
  if (NumerBledu) return;
  if (OperacjaNiedostepnaWProtokoleTervoSTX && TypProtokoluTransmisji == ProtokolTervoSTX) return UstawienieBledu(238);
  // This test and the one above cannot both apply, because ZapamietanieUstawienProgramu stores 0
  // in the first setting when TervoSTX is required. Over a modem no probe is made here, so a
  // protocol still at its initial ProtokolTervoESC ends in 239.
  if (WymaganyProtokolTervoSTX && TypProtokoluTransmisji != ProtokolTervoSTX) return UstawienieBledu(239);
  if (!InicjowacPortSzeregowy) return;
  if (OdczytacTypUrzadzenia) OdczytanieTypuUrzadzenia();
  // NumerBledu was 0 a few lines up, so an error here comes from reading the device type. The
  // output file still gets its header, unless the header is wanted only together with data.
  if (NumerBledu) {
    if (WymaganyPlikWyjsciowy && !PisacNaglowekDoPlikuWyjsciowegoTylkoJesliSaDane && !ZapisanoDoPlikuNaglowek(PlikWyjsciowy))
      UstawienieBledu(17);
    return;
  }
  // Asked for only when the operation works on prices; the others get the fixed value 2.
  GlobalPricePrecision = FunkcjaOperujacaNaCenach ? GetGlobalPricePrecision() : 2;
  if (!OdczytacNumerUrzadzenia) return;
  // No error is set here on failure: unless the called routine set NumerBledu, WykonanieOperacji
  // goes on to run the operation's work.
  if (!UstalonoNumerUrzadzeniaWSystemie()) return;
  // The type is written to the buffer file only when the buffer did not already identify the
  // register and its number is not reported as non-unique.
  if (!IdentyfikacjaZBuforaTypowKas() && !UrzadzenieZNumeremNieUnikatowym())
    if (!ZapisanoTypUrzadzeniaDoPlikuBuforujacegoTypyKas()) return;
  if (WeryfikowacNumerUrzadzenia && !JednakoweNumeryKasy(NumerKasyZPlikuWejsciowego.c_str(), NumerUrzadzeniaWSystemie()))
    UstawienieBledu(22);
}

// The order matters: files are closed first so that a failed close can still enter the error text,
// which the report and logs need; the archive copies come after the stop line has been logged, and
// the transport is released last.
void ZakonczenieProgramu() {
  if (ZakonczenieWykonane) return;
  // Set before the work starts, so that a call made from within one of the steps below returns
  // instead of starting the sequence again.
  ZakonczenieWykonane = true;

  // 1. Close the files of the run; an output or temporary file whose data
  // did not reach the disk makes the run fail.
  ZamknieciePliku(&PlikWejsciowy);
  // Error 17 has to be set before ZbudowanieOpisuBledu, or the description would be built without
  // it.
  if (!ZamknietoPlikBezBledu(&PlikWyjsciowy)) UstawienieBleduJesliBrak(17);
  ZamknieciePliku(&PlikKonfiguracji);
  ZamknieciePliku(&PlikBuforujacyTypyKas);
  ZamknieciePliku(&PlikKonfiguracjiZSerwera);
  if (!ZamknietoPlikBezBledu(&PlikTymczasowy)) UstawienieBleduJesliBrak(17);
  ZamknieciePliku(&PlikFlagi);

  // 2, 3. The error text and the error line.
  ZbudowanieOpisuBledu();
  ZbudowanieLiniiBledu();

  // 4. The report.
  if (PlikRaportu != -1) {
    bool ok = ZapisanoDoPlikuRaportuNaglowekIDane();
    // The file is closed even when writing failed, so the handle never stays open; either failure
    // clears ok.
    if (!ZamknietoPlikBezBledu(&PlikRaportu)) ok = false;
    // Error 18 is set only when the run had no error, so that an earlier cause, such as 17,
    // remains the one returned.
    if (!ok && NumerBledu == 0) UstawienieBledu(18);
    if (NumerBledu == 18) Moje_remove(PelnaNazwaPlikuRaportu.c_str());
  } else if (NumerBledu != 9) {
    // The report was never opened, so one is attempted here: under the configured name, then as
    // RAPORT.TXT in the current directory. nazwa follows the name last tried, so that the removal
    // below hits the file actually written. A failure in this branch leaves NumerBledu alone.
    Napis nazwa = PelnaNazwaPlikuRaportu.empty() ? Napis("RAPORT.TXT") : PelnaNazwaPlikuRaportu;
    if (!OtwartoPlik(&PlikRaportu, nazwa.c_str(), TrybZapisNowy)) {
      nazwa = "RAPORT.TXT";
      OtwartoPlik(&PlikRaportu, nazwa.c_str(), TrybZapisNowy);
    }
    if (PlikRaportu != -1) {
      bool ok = ZapisanoDoPlikuRaportuNaglowekIDane();
      if (!ZamknietoPlikBezBledu(&PlikRaportu)) ok = false;
      if (!ok) Moje_remove(nazwa.c_str());
    }
  }

  // 5, 6. The error line and the stop line in the logs.
  Napis linia = LinieNaglowka[1];
  // Only the copy is changed; LinieNaglowka[1] keeps its tabs.
  for (std::size_t i = 0; i < linia.size(); ++i)
    if (linia[i] == '\t') linia.UstawZnak(i, ' ');
  ZapisanieLiniiDoPlikuLogaTestowDF(linia.c_str());
  ZapisanieLiniiDoPlikuLogaTransmisji(linia.c_str());
  Napis stop(TablicaParametrowProgramu[0]);
  stop.Dolacz(" STOP");
  ZapisanieLiniiDoPlikuLogaTransmisji(stop.c_str());

  // 7. The archive end line.
  if (!LiniaZapisanaOstatnioDoLoga.empty() && std::strstr(LiniaZapisanaOstatnioDoLoga.c_str(), " STOP") != nullptr) {
    // " STOP" in the last logged line is taken as proof that the stop line was logged; a mere
    // non-empty test would also accept the start line. The archive line then points to the log.
    NapisKonczacyKopiePlikuWArchiwum = LiniaZapisanaOstatnioDoLoga;
    NapisKonczacyKopiePlikuWArchiwum.Dolacz(" <- patrz ");
    NapisKonczacyKopiePlikuWArchiwum.Dolacz(PelnaNazwaPlikuLogaTransmisji.Widok());
  } else {
    NapisKonczacyKopiePlikuWArchiwum = DataIGodzinaDoPlikuLoga();
    NapisKonczacyKopiePlikuWArchiwum.Dolacz(TablicaParametrowProgramu[0].Widok());
    NapisKonczacyKopiePlikuWArchiwum.Dolacz(" STOP");
  }

  // 8. The archive copies.
  ZapisanieKopiiPlikowDoArchiwum();

  // 9, 10. The transport, and the device type the record emulates.
  ZwolnieniePlikuTymczasowego();
  // Reached even when the start sequence stopped before the transport was initialised, so both
  // calls must cope with a port that was never opened.
  OdinicjujPortSzeregowy();
  ZakonczenieObslugiUrzadzenia();
}

// Runs one operation from reset to end sequence and returns its error number, 0 for success. nazwa
// must not be null, as it goes to strcmp. A null praca runs just the start and end sequences; null
// hasla takes the fields from PolaHaselProgramu.
uint8_t WykonanieOperacji(const char* nazwa, const UstawieniaProgramu& u, PracaOperacji praca, const char* wejscie,
                          const char* wyjscie, const PolaHasel* hasla) {
  PrzypisanieZmiennymWartosciPoczatkowych();
  TablicaParametrowProgramu[0] = nazwa;
  // A null argument leaves its entry empty. An argument that Dolacz refuses raises no error here
  // but marks ArgumentZaDlugi, counted from 0: entry 2 sets index 1.
  auto dolacz = [](int wpis, const char* argument) {
    if (argument == nullptr) return;
    if (!TablicaParametrowProgramu[wpis].Dolacz(argument)) ArgumentZaDlugi[wpis - 1] = 1;
  };
  dolacz(1, wejscie);
  // Reads u, not the global, because the settings are copied only on the next line. Without a
  // required output file the argument is ignored and entry 2 stays empty.
  if (u.WymaganyPlikWyjsciowy) dolacz(2, wyjscie);
  ZapamietanieUstawienProgramu(u);
  AktualnePolaHasel = hasla ? *hasla : PolaHaselProgramu(nazwa);

  UstalenieSciezkiDoPlikowKonfiguracyjnych();
  // Even this early failure goes through the end sequence, so that a report is still attempted.
  if (NumerBledu) {
    ZakonczenieProgramu();
    return NumerBledu;
  }
  // The presence of the log file is the switch: an empty file under that name turns logging on,
  // while a directory does not count.
  LogowacTransmisje = IstniejePlik(PelnaNazwaPlikuLogaTransmisji.c_str());
  Napis start(nazwa);
  start.Dolacz(" START (");
  start.Dolacz(NrWersjiBiblioteki.Widok());
  start.Dolacz(")");
  // Cleared first, so that a non-empty value after the call shows that this start line was logged.
  LiniaZapisanaOstatnioDoLoga.Wyczysc();
  ZapisanieLiniiDoPlikuLogaTransmisji(start.c_str());
  if (!LiniaZapisanaOstatnioDoLoga.empty()) {
    NapisRozpoczynajacyKopiePlikuWArchiwum = LiniaZapisanaOstatnioDoLoga;
    NapisRozpoczynajacyKopiePlikuWArchiwum.Dolacz(" <- patrz ");
    NapisRozpoczynajacyKopiePlikuWArchiwum.Dolacz(PelnaNazwaPlikuLogaTransmisji.Widok());
  } else {
    NapisRozpoczynajacyKopiePlikuWArchiwum = DataIGodzinaDoPlikuLoga();
    NapisRozpoczynajacyKopiePlikuWArchiwum.Dolacz(nazwa);
    NapisRozpoczynajacyKopiePlikuWArchiwum.Dolacz(" START");
  }

  struct ParaPlikow {
    const char* program;
    const Napis* tymczasowy;
    // Null for a program that has no flag file.
    const Napis* flaga;
  };
  const ParaPlikow pary[] = {
      {"RdSales", &PelnaNazwaPlikuTymczasowegoRdSales, &PelnaNazwaPlikuFlagiRdSales},
      {"RdDepositReturns", &PelnaNazwaPlikuTymczasowegoRdDepositReturns, &PelnaNazwaPlikuFlagiRdDepositReturns},
      {"Sorter", &PelnaNazwaPlikuTymczasowegoSorter, nullptr},
      {"Compactor", &PelnaNazwaPlikuTymczasowegoCompactor, nullptr},
  };
  PelnaNazwaPlikuTymczasowego.Wyczysc();
  PelnaNazwaPlikuFlagi.Wyczysc();
  // The match is exact and case-sensitive; a program not in the table keeps both names empty.
  for (const auto& p : pary)
    if (std::strcmp(p.program, nazwa) == 0) {
      PelnaNazwaPlikuTymczasowego = *p.tymczasowy;
      if (p.flaga) PelnaNazwaPlikuFlagi = *p.flaga;
    }

  // Stays 1 throughout the start sequence and drops to 0 just before praca runs.
  RetransmitowacSekwencjeSterujaca = 1;
  PierwszaSekwencjaSterujaca = 1;
  ZapisanoJuzNaglowekDoPlikuWyjsciowego = 0;
  InicjowanieProgramu();
  if (NumerBledu == 0) {
    RetransmitowacSekwencjeSterujaca = 0;
    if (praca) praca();
  }
  ZakonczenieProgramu();
  // Read after the end sequence, which can itself set 17 or 18 when the work had succeeded.
  return NumerBledu;
}
