// Device kinds: questions about the connected device answered from the
// device record, the probes of two sequences, the printer facts and the
// emulation of one device type by another.
#pragma once

#include <cstddef>
#include <cstdint>

// The code with which the device answers the lowest occupied PLU number.
extern uint8_t KodOdeslijNajnizszyZajetyNrPLU;

// ---- Model families.
bool KasaIIGeneracji();
bool KasaQelnPolska();
bool KasaQelnMaxPolska();
bool KasaQelnMaxEPolska();
bool KasaQelnWaga();
bool KasaBurikPolska();
bool KasaBurikMaxPolska();
bool KasaBurikMaxEPolska();
bool KasaBurikMaxEPolskaNazwaTowaru34Znaki();
bool KasaVoskPolska();
bool KasaVoskEPolska();
bool KasaVoskEPolskaNazwaTowaru34Znaki();
bool KasaVosk();
bool KasaPralPolska();
bool KasaPralEPolska();
bool KasaPralEPolskaNazwaTowaru34Znaki();
bool KasaPolskaNazwaTowaru34Znaki();
bool KasaWibPolska();
bool KasaHurnPolska();
bool KasaMobilna();
bool KasaOnline();
bool KasaV37();
bool KasaV37Online();
bool KasaZorpa();
bool KasaTundo();
bool UrzadzenieZRekordamiFiskalnymiNowegoTypu();
bool KasaKenijska();
bool KasaWegierska();
bool KasaWegierskaZTCU();
bool KasaZeZmianamiTervoRJakVoskE2();

// ---- Printers, price checkers, programmer.
bool DrukarkaYUN();
bool DrukarkaGlotPolska();
bool DrukarkaGlotEJPolska();
bool DrukarkaFruvaPolska();
bool DrukarkaFruvaFPolska();
bool SprawdzarkaCenWegierska();
bool SprawdzarkaCenPolskaIGeneracji();
bool SprawdzarkaCenPolskaIIGeneracji();
bool SprawdzarkaCenPolska();
bool SprawdzarkaCen();
bool ProgramatorDoKas();
bool UrzadzenieZNumeremNieUnikatowym();

// ---- Capabilities from type and program version.
bool KasaPolskaWIBLubNowsza();
bool KasaPolskaBurikuPSDLubNowsza();
bool KasaPolskaHomologacja2007();
bool KasaWegierskaWIBZProgramem03LubNowsza();
bool KasaObslugujacaNarzuty();
bool KasaObslugujacaSekwencjeA1h();
bool KasaObslugujacaSekwencje90hCNT();
bool KasaObslugujacaSekwencje90hCLR();
bool KasaZwracajacaPodwojnyBajtWeryfikacjiWSekwencji9Ah();
bool KasaObslugujaca3ZnakiWNazwieWaluty();
bool KasaWymagajacaZapisywaniaTowarowPojedynczo();
// Sets KodOdeslijNajnizszyZajetyNrPLU when true.
bool KasaObslugujacaNajnizszyZajetyNrPLU();

// Every predicate above that only reads the record, by name.
struct PredykatRodzajuUrzadzenia {
  const char* Nazwa;
  bool (*Funkcja)();
};
extern const PredykatRodzajuUrzadzenia TablicaPredykatowRodzajowUrzadzen[];
extern const std::size_t LiczbaPredykatowRodzajowUrzadzen;

// ---- Probes (once per operation; the result is kept in the record).
bool UstalonoCzyKasaObslugujeSekwencje6BhN2();
bool UstalonoCzyKasaObslugujeSekwencje89hN48();

// ---- Printer facts.
bool UstalonoCzyUrzadzenieJestDrukarkaFiskalna();
bool UstalonoCzyUrzadzenieJestDrukarkaApteczna();
bool UstalonoCzyUrzadzenieJestDrukarkaZFakturami();

// ---- Emulation.
bool WlaczonoEmulowanieInnegoUrzadzenia(int32_t typ);
bool OpcjonalnieWlaczonoEmulowanieInnegoUrzadzenia(int32_t typRzeczywisty, int32_t typEmulowany);
bool OpcjonalnieWlaczonoEmulowanieInnychUrzadzen();
bool WylaczonoEmulowanieInnegoUrzadzenia();

struct ParaEmulacji {
  int32_t Rzeczywisty;
  int32_t Emulowany;
};
// The pairs switched on at identification, in this order.
inline constexpr ParaEmulacji TablicaParEmulacji[] = {{132, 107}, {133, 107}, {136, 102}};

void UstawienieZmiennejOdczytacMaksymalnyMozliwyNumerTowaru(uint8_t wartosc);
