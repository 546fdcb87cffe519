// The periodic fiscal report of a second-generation register, written into
// the output file as CP1250 lines of the device's printing width W: the
// header taken from the device, one part per currency with every record of
// the range in words and the totals, and the footer.  The range comes from
// UstalonoGraniczneNrRekordowDlaRaportuOkresowego (reserve/rekordy.h).
//
// A caller strings the entry points together: the range search, the header,
// the currency parts until the range record is cleared
// (PierwszyRaport == BrakNumeruRekordu), the footer.  One writer carries
// the line width, the last daily report printed and the printing data from
// one entry point to the next; the header starts it afresh.  Every entry point
// called with an error set writes nothing and returns false; a line that
// cannot be written is error 17, the lines before it stay.
#pragma once

#include <cstdint>
#include <string>

#include "reserve/drukrek.h"
#include "reserve/rekordy.h"

bool ZapisanoNaglowekRaportuDoPlikuWyjsciowego(uint8_t typ, TypNrRekordowDlaRaportuOkresowego zakres);
// One currency's part; the range is moved on to the next currency or
// cleared.
bool ZapisanoRaportObejmujacyJednaWaluteDoPlikuWyjsciowego(TypNrRekordowDlaRaportuOkresowego& zakres);
bool ZapisanoStopkeRaportuDoPlikuWyjsciowego();

bool ZapisanoPojedynczyRekordDoPlikuWyjsciowego(uint32_t numer, TypDaneDoDrukowaniaRekordu& dane,
                                                TypNrRekordowDlaRaportuOkresowego& zakres);
bool ZapisanoRaportLacznyDoPlikuWyjsciowego(TypDaneDoDrukowaniaRekordu dane, uint32_t pierwszy, uint32_t ostatni,
                                            uint8_t jednaWaluta, uint8_t ostatniaCzesc);
bool ZapisanoNaglowekWalutyDoPlikuWyjsciowego(const std::string& waluta, uint32_t pierwszy, uint32_t ostatni);
bool ZapisanoZakresDatINumerowRaportowDoPlikuWyjsciowego(uint32_t pierwszy, uint32_t ostatni);
// Pads the text to W and writes it; with `licz` the record's line count
// grows by one.  The text is emptied.
bool ZapisanoPojedynczaLinieRaportuDoPlikuWyjsciowego(std::string& tekst, uint8_t licz,
                                                      TypDaneDoDrukowaniaRekordu& dane);

// The line width (0 until the header or the first line sets it).
uint8_t SzerokoscLiniiRaportu();
// Layouts on W.
std::string StandardoweRozstrzelenieDwochNapisow(const std::string& lewy, const std::string& prawy);
std::string StandardoweCentrowanieNapisu(const std::string& tekst);
std::string ZamianaNapisuNaSzerokiGeneratorICentrowanie(const std::string& tekst);
std::string WypelnienieNapisuZnakiemMinus();
// A text of the source (UTF-8) in CP1250.
std::string TekstCP1250(std::string_view utf8);
