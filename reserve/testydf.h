// The fiscal-printer test operations: the steps of a test printout on a
// fiscal printer (force the daily report, wait until the printer may print,
// open a receipt or an invoice, print sale, storno and packaging lines and
// discounts, close or cancel it, program the tax rates, read the counters),
// in TervoESC and TervoSTX, logged to the test log TESTYDF.TXT.
//
// No program of the suite calls them.  Every step writes its line to the
// test log (when LogowacTestyDF is 1), runs its TervoSTX variant when the
// protocol is TervoSTX and its TervoESC variant otherwise, and returns 1
// when no error is set at its end.  A step called while an error is set
// does nothing and returns 0 (the engine clears the error at every attempt,
// so a failure would otherwise be lost).
#pragma once

#include <cstdint>

#include "frame/napis.h"
#include "link/tervostx.h"

// ---- Number helpers.

// value / 10^decimals in decimal and, for decimals > 0, a comma and the rest
// with exactly that many digits (1234, 2 -> "12,34"), in
// StringZwracanyPrzezFunkcje.  Any number of decimals.
const char* LiczbaZmiennoprzecinkowaZLiczbyCalkowitej(uint32_t wartosc, uint32_t dziesietne);
// The product in 64 bits, its precision the sum; trailing zeros dropped while
// the precision is above 0; the low 32 bits kept.
void MnozenieLiczbZOkreslonaPrecyzja(uint32_t a, uint32_t precyzjaA, uint32_t b, uint32_t precyzjaB,
                                     uint32_t* iloczyn, uint32_t* precyzjaIloczynu);
// The value brought from one number of decimals to another: fewer decimals
// round half up (down by more than 19 places gives 0), more multiply (past
// 32 bits: error 11, the value unchanged).
void KonwersjaPrecyzji(uint32_t* wartosc, int32_t staraPrecyzja, int32_t nowaPrecyzja);
// A pseudo-random number within the two bounds (either order, the full
// 32-bit range included); the generator is seeded from the clock once.
uint32_t WylosujLiczbeTypuLong(uint32_t najmniejsza, uint32_t najwieksza);
extern uint8_t InicjowacGeneratorPseudolosowy;
// Clears the error when it is exactly this one (number by index, extended
// number and text); 1 when no error is set afterwards.
uint8_t AnulowanoKonkretnyBlad(unsigned indeks, int32_t rozszerzony, const char* tekst);

// How long a step may repeat on the device's word ("busy", "another
// printout", "report needed") before it gives up, in milliseconds.
extern uint32_t CzasNaPowtorzeniaTestowDFMs;

// ---- Receipts.
uint8_t WymuszonoRaportDobowy();
uint8_t WymuszonoRaportDobowyProtokolemSTX();
uint8_t WymuszonoRaportDobowyProtokolemESC();

uint8_t CzekaniePrzedRozpoczeciemWydruku(uint8_t poleA, uint8_t raportDozwolony);
uint8_t CzekaniePrzedRozpoczeciemWydrukuProtokolemSTX(uint8_t poleA, uint8_t raportDozwolony);
uint8_t CzekaniePrzedRozpoczeciemWydrukuProtokolemESC(uint8_t raportDozwolony);

uint8_t OtwartoParagon(uint32_t licznik1, uint32_t licznik2);
uint8_t OtwartoParagonProtokolemSTX();
uint8_t OtwartoParagonProtokolemESC();

// The TervoESC variant cuts or pads text 1 to 20 characters in place.
uint8_t OtwartoFakture(uint32_t licznik1, uint32_t licznik2, Napis& tekst1, const Napis& tekst2, uint32_t numer,
                       uint8_t flaga);
uint8_t OtwartoFaktureProtokolemSTX(const Napis& tekst1, const Napis& tekst2, uint32_t numer, uint8_t flaga);
uint8_t OtwartoFaktureProtokolemESC(Napis& tekst1);

// Closes a receipt (or an invoice: only the log word differs) with the
// amount in hundredths, or cancels it.
uint8_t ZamknietoParagon(uint32_t licznik1, uint32_t licznik2, uint8_t faktura, uint8_t anulowanie, uint32_t kwota);
uint8_t ZamknietoParagonProtokolemSTX(const TFraMeString& poleR);
uint8_t ZamknietoParagonProtokolemESC(uint8_t anulowanie, uint32_t kwota);

// ---- Items, packaging and discounts.  The running total is in hundredths.

// A sale (sprzedaz 1) or storno line.  Under TervoESC the name is cut or
// padded to 28 characters and text 2 to 4, in place.
uint8_t WydrukowanoPozycje(uint32_t l1, uint32_t l2, uint32_t l3, uint8_t sprzedaz, Napis& nazwa, char litera,
                           uint32_t cena, uint32_t dziesietneIlosci, uint32_t ilosc, Napis& tekst2, const Napis& tekst3,
                           uint8_t rabat, uint8_t kwotowy, uint32_t wartoscRabatu, uint32_t precyzjaProcentu,
                           uint32_t* suma);
uint8_t WydrukowanoPozycjeProtokolemSTX(uint8_t sprzedaz, const Napis& nazwa, char litera, uint32_t cena,
                                        uint32_t dziesietneIlosci, uint32_t ilosc, uint32_t wartoscLinii,
                                        const Napis& tekst2, const Napis& tekst3, uint8_t rabat, uint8_t kwotowy,
                                        uint32_t wartoscRabatu, uint32_t precyzjaProcentu);
uint8_t WydrukowanoPozycjeProtokolemESC(uint8_t sprzedaz, Napis& nazwa, char litera, uint32_t cena,
                                        uint32_t dziesietneIlosci, uint32_t ilosc, uint32_t wartoscLinii, Napis& tekst2);
// The value of a line: quantity x price / 10^decimals, half up; false with
// error 11 when it does not fit 32 bits.
bool WartoscLinii(uint32_t ilosc, uint32_t dziesietne, uint32_t cena, uint32_t* wartosc);

uint8_t WydrukowanoOpakowanie(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t ilosc, uint32_t dziesietne,
                              uint32_t cena, uint32_t numer, uint8_t rodzaj, uint8_t znak);
uint8_t WydrukowanoOpakowanieProtokolemSTX(uint32_t ilosc, uint32_t dziesietne, uint32_t cena, uint32_t numer,
                                           uint8_t rodzaj, uint8_t znak);
uint8_t WydrukowanoOpakowanieProtokolemESC(uint32_t ilosc, uint32_t dziesietne, uint32_t cena, uint32_t numer,
                                           uint8_t rodzaj, uint8_t znak);

// A discount (rabat 1) or markup on a line: an empty item text names the
// last line.  Under TervoESC a text is cut or padded to 40 in place.
uint8_t RabatNarzutDoPozycji(uint32_t l1, uint32_t l2, uint32_t l3, uint8_t rabat, uint32_t kwota, uint8_t storno,
                             char litera, Napis& tekst, uint32_t* suma);
uint8_t RabatNarzutDoPozycjiProtokolemSTX(uint8_t rabat, uint32_t kwota, uint8_t storno, char litera,
                                          const Napis& tekst);
uint8_t RabatNarzutDoPozycjiProtokolemESC(uint8_t rabat, uint32_t kwota, uint8_t storno, char litera, Napis& tekst);
uint8_t RabatNarzutDoOstatniejPozycjiProtokolemESC(uint8_t rabat, uint32_t kwota);

// A discount or markup on the subtotal: an amount (kwotowy 1) or a
// percentage with its own precision; litera 0 for none.
uint8_t RabatNarzutPodsuma(uint32_t l1, uint32_t l2, uint32_t l3, uint8_t rabat, uint8_t kwotowy, uint32_t wartosc,
                           uint32_t precyzja, uint8_t storno, char litera, uint32_t* suma);
uint8_t RabatNarzutPodsumaProtokolemSTX(uint8_t rabat, uint8_t kwotowy, uint32_t wartosc, uint32_t precyzja,
                                        uint8_t storno, char litera);
uint8_t RabatNarzutProcentowyPodsumaProtokolemESC(uint8_t rabat, uint32_t wartosc, uint32_t precyzja);
uint8_t RabatNarzutKwotowyPodsumaProtokolemESC(uint8_t rabat, uint32_t kwota, uint8_t storno);

// ---- Tax rates and counters.

// Rates A to G in hundredths of a percent; these marks stand for the rates
// written "=" and "?" on the device.
inline constexpr uint32_t ZnacznikStawkiZwolnionej = 0x4000;
inline constexpr uint32_t ZnacznikStawkiRezerwowej = 0x8000;

uint8_t WprowadzonoStawki(const uint32_t (&stawki)[7]);
// poleA: field A as it goes, its letter and the rates' sub-fields A to G.
uint8_t WprowadzonoStawkiProtokolemSTX(const TFraMeString& poleA);
uint8_t WprowadzonoStawkiProtokolemESC(const uint32_t (&stawki)[7]);

// Amount counters of a type: the total and one value per rate (wartosci may
// be nullptr where the type has none).
uint8_t PobranoLicznikiKwotowe(uint32_t typ, uint32_t* suma, uint32_t* wartosci);
uint8_t PobranoLicznikiKwotoweProtokolemSTX(const TFraMeString& poleC, uint32_t typ, uint32_t* suma,
                                            uint32_t* wartosci);
uint8_t PobranoTotalizeryWParagonieProtokolemESC(uint32_t* suma, uint32_t* wartosci);
uint8_t OdczytanoSprzedazProtokolemESC(uint32_t* suma, uint32_t* wartosci);
uint8_t OdczytanoWartoscAnulowanychParagonowProtokolemESC(uint32_t* suma);

uint8_t PobranoLicznikiIlosciowe(uint32_t typ, uint32_t* ile);
uint8_t PobranoLicznikiIloscioweProtokolemSTX(const TFraMeString& poleA, uint32_t typ, uint32_t* ile);
uint8_t PobranoLicznikParagonowAnulowanychProtokolemESC(uint32_t* ile);
