// The run of one operation: program settings, process-wide run state, the
// program parameters and file locations, the start sequence and the end
// sequence.
#pragma once

#include <cstdint>

#include "frame/napis.h"

inline constexpr const char* NrWersjiBibliotekiPoczatkowy = "LIN 17.01.2024";

// ---- The eighteen program settings, stored by every operation in this order.
struct UstawieniaProgramu {
  uint8_t WymaganyPlikWyjsciowy = 1;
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
  uint8_t OperacjaNiedostepnaWProtokoleTervoSTX = 0;
};

extern uint8_t WymaganyPlikWyjsciowy;
extern uint8_t NadpisacPlikWyjsciowy;
extern uint8_t PisacNaglowekDoPlikuWyjsciowego;
extern uint8_t PisacNaglowekDoPlikuWyjsciowegoTylkoJesliSaDane;
extern uint8_t OdczytacNumerUrzadzenia;
extern uint8_t WeryfikowacNumerUrzadzenia;
extern uint8_t OdczytacTypUrzadzenia;
extern int32_t GrupaFunkcji;
extern uint8_t KomunikacjaDlaHurn;
extern uint8_t UaktualniacTypUrzadzeniaNaOdczytanyZKasy;
extern uint8_t EmulowacBezbednaObslugeSprawdzarkiWegierskiej;
extern uint8_t InicjowacPortSzeregowy;
extern uint8_t DozwolonyTylkoMUX4;
extern uint8_t WymaganyProtokolTervoSTX;
extern uint8_t KonwertowacPlikiDlaProtokoluTervoSTX;
extern uint8_t LogowacTestyDF;
extern uint8_t FunkcjaOperujacaNaCenach;
extern uint8_t OperacjaNiedostepnaWProtokoleTervoSTX;

// Stores the eighteen settings into the process-wide flags (skeleton step 4).
void ZapamietanieUstawienProgramu(const UstawieniaProgramu& u);

// ---- Program parameters: 0 program name, 1 input, 2 output or server
// configuration, 3 server configuration.
extern Napis TablicaParametrowProgramu[4];

// ---- The three header lines of output and report files.
extern Napis LinieNaglowka[3];

// ---- The thirteen file handles of a run (-1 = closed).
extern int PlikWejsciowy, PlikWyjsciowy, PlikKomentarzy, PlikKonfiguracji, PlikProtokolu,
    PlikRaportu, PlikBuforujacyTypyKas, PlikKonfiguracjiZSerwera, PlikTymczasowy, PlikFlagi,
    PlikLogaTestowDF, PlikLogaTransmisji, PlikStatusuKavrel;

// ---- Run state.
extern Napis NrWersjiBiblioteki;
extern Napis NazwaFunkcji;
extern uint8_t RetransmitowacSekwencjeSterujaca;
extern uint8_t PierwszaSekwencjaSterujaca;
extern uint8_t WTrakcieSekwencjiSterujacej;
extern uint8_t ZapisanoJuzNaglowekDoPlikuWyjsciowego;
extern uint8_t CzesciowyZapisDanychOTowarze;
extern uint8_t FormatPlikuZTowarami;
extern uint8_t MaksymalnyNumerGrupyBajtowKonfiguracji;
extern uint8_t DebugowacDzialanieFunkcji;
extern uint8_t FunkcjaWStanieUspienia;
extern uint8_t PisacWRaporcieNazwePlikuPowodujacegoBlad;
extern uint8_t UzywacKodOdeslijGrupeBajtowKonfiguracji;
extern uint16_t NumerOstatniegoRaportuWForintach;
extern uint8_t GlobalPricePrecision;
extern uint8_t SymulowacDzialanieFunkcjiWProtokoleTervoSTX;
extern uint8_t WymaganeOdswiezenieDanychIdentyfikujacychKase;
extern uint8_t NieSprawdzajZgodnosciNumeruKasy;
extern uint32_t IdentyfikatorKomunikatuSerweraKasowego;
extern uint32_t ProcessIDFromFile;
extern uint32_t CoIleSygnalizowacLicznikPoslanychSekwencji;
extern uint32_t CoIleSygnalizowacLicznikOdczytanychLiniiDanychZPlikuWejsciowego;
extern uint32_t CoIleSygnalizowacLicznikZapisanychLiniiDanychDoPlikuWyjsciowego;

// ---- File locations (Part of the parameter resolution).
extern Napis PelnaNazwaPlikuKonfiguracji;             // the configuration file in use
extern Napis PelnaNazwaStandardowegoPlikuKonfiguracji;  // KONFIG.TXT
extern Napis PelnaNazwaNadrzednegoPlikuKonfiguracji;  // KONFIG.$$$
extern Napis PelnaNazwaPlikuZProtokolemTransmisji;    // PROT.TXT
extern Napis PelnaNazwaPlikuRaportu;
extern Napis PelnaNazwaPlikuKomentarzy;
extern Napis PelnaNazwaPlikuKonfiguracjiModemu;
extern Napis PelnaNazwaPlikuBuforujacegoTypyKas;
extern Napis PelnaNazwaPlikuTymczasowegoRdSales, PelnaNazwaPlikuFlagiRdSales;
extern Napis PelnaNazwaPlikuTymczasowegoRdDepositReturns, PelnaNazwaPlikuFlagiRdDepositReturns;
extern Napis PelnaNazwaPlikuTymczasowegoSorter, PelnaNazwaPlikuTymczasowegoCompactor;
extern Napis PelnaNazwaPlikuLogaTestowDF;
extern Napis PelnaNazwaPlikuLogaTransmisji;
extern Napis NazwaKartotekiZArchiwamiPlikow;
extern Napis PelnaNazwaPlikuTymczasowego, PelnaNazwaPlikuFlagi;  // of the running operation
extern Napis ZastrzezoneNazwyPlikow[14];

// An argument that did not fit its 4,095 characters (input, output).
extern uint8_t ArgumentZaDlugi[2];

// ---- Parameters and files of the run.
void UstalenieSciezkiDoPlikowKonfiguracyjnych();
const char* ParametrProgramu(int n);  // nullptr when empty
const char* PelnaNazwaPlikuWejsciowego();
const char* PelnaNazwaPlikuWyjsciowego();
const char* PelnaNazwaPlikuKonfiguracjiZSerwera();
bool ZdefiniowanoPlikWejsciowy();
bool ZdefiniowanoPlikWyjsciowy();
bool ZdefiniowanoPlikKonfiguracjiZSerwera();
bool ZastrzezonaNazwaPliku(const char* sciezka);
void KontrolaSkladniParametrowProgramu();
void OtwarcieWymaganychPlikow();
bool PoprawnaSkladniaParametrowKomunikatowZPlikuKonfiguracji(const char* tekst);
// Composes a step's argument list with the server configuration's name;
// 0, or the error when the list would not fit (6: the first name's part,
// 8: the second name's part): a list is never cut.
uint8_t UstalenieNazwPlikowUwzgledniajcychKonfiguracjeSerwera(Napis& lista, Napis& drugaNazwa);

// ---- The skeleton.
void PrzypisanieZmiennymWartosciPoczatkowych();
void InicjowanieProgramu();
void ZakonczenieProgramu();
void __LogowanieTransmisji(uint8_t wlacz);
void __SprawdzajNumerKasy(uint8_t wlacz);

// Runs the whole operation skeleton around `praca` (the operation's own work)
// and returns NumerBledu.  `wyjscie` is nullptr for a program without an
// output file.
// `hasla` names the password fields of the program's data lines; nullptr
// takes them from the table of password fields by the program's name.
using PracaOperacji = void (*)();
struct PolaHasel;
uint8_t WykonanieOperacji(const char* nazwa, const UstawieniaProgramu& u, PracaOperacji praca,
                          const char* wejscie, const char* wyjscie, const PolaHasel* hasla = nullptr);
