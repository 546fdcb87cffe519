// The printing data of a fiscal-memory record: one record of the table
// decoded into numbers and ready-made texts (CP1250), a daily report's tax
// amounts computed from its gross sales, and the running totals of a whole
// report kept in the same record.  Also the device's date and time, the
// moment it went read-only, the currency name and numbers with decimals.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int LiczbaStawekPodatkowych = 7;

// Flags of a rate.
inline constexpr uint8_t StawkaZwolniona = 0x01;
inline constexpr uint8_t StawkaAktywna = 0x02;
inline constexpr uint8_t StawkaNiezerowa = 0x04;
inline constexpr uint8_t StawkaZmieniona = 0x08;  // running totals only
inline constexpr uint8_t StawkaWidziana = 0x10;   // running totals only

// Groups of the record, each cleared by its bit.
inline constexpr uint16_t GrupaRekordu = 0x01;
inline constexpr uint16_t GrupaCzasu = 0x02;
inline constexpr uint16_t GrupaWaluty = 0x04;
inline constexpr uint16_t GrupaZnacznikowRAM = 0x08;
inline constexpr uint16_t GrupaStawek = 0x10;
inline constexpr uint16_t GrupaRaportuDobowego = 0x20;
inline constexpr uint16_t GrupaLiczbyLinii = 0x40;
inline constexpr uint16_t GrupaSum = 0x80;
inline constexpr uint16_t GrupaPodpisu = 0x100;
inline constexpr uint16_t GrupaEtykiety = 0x200;
inline constexpr uint16_t WszystkieGrupy = 0x3FF;

struct TypDaneDoDrukowaniaRekordu {
  // 01h
  int32_t NrRekordu = 0;
  uint8_t Rodzaj = 0;
  uint8_t Rok = 0, Miesiac = 0, Dzien = 0;
  uint16_t NrRaportu = 0;
  std::string DataTekst, NrRaportuTekst;
  // 02h
  uint8_t Godziny = 0, Minuty = 0;
  std::string GodzinaTekst;
  // 04h
  std::string Waluta;
  // 08h
  uint8_t ZnacznikA = 0, ZnacznikB = 0;
  // 10h
  int32_t Stawka[LiczbaStawekPodatkowych] = {};
  uint8_t FlagiStawki[LiczbaStawekPodatkowych] = {};
  std::string StawkaTekst[LiczbaStawekPodatkowych];
  // 20h: the current daily report
  struct Dobowy {
    int64_t Netto[LiczbaStawekPodatkowych] = {};
    int64_t Podatek[LiczbaStawekPodatkowych] = {};
    int64_t Zwolnione = 0, PodatekRazem = 0, Naleznosc = 0;
    int64_t Paragony = 0, ZmianyBazy = 0, Anulowane = 0, WartoscAnulowanych = 0;
    int64_t Wyceny = 0, Oplata = 0, SkasowaneTowary = 0;
    // Counted among the reports with goods-database changes (by its own
    // changes or by a goods-deleting RAM reset printed with it).
    uint8_t PoliczonyZeZmianami = 0;
    std::string NettoTekst[LiczbaStawekPodatkowych], PodatekTekst[LiczbaStawekPodatkowych];
    std::string ZwolnioneTekst, PodatekRazemTekst, NaleznoscTekst, ParagonyTekst, ZmianyBazyTekst;
    std::string AnulowaneTekst, WartoscAnulowanychTekst, WycenyTekst, OplataTekst, SkasowaneTowaryTekst;
    std::string Poczatek, Koniec;  // empty: none
  } Raport;
  // 40h
  int32_t LiczbaLinii = 0;
  std::string LiczbaLiniiTekst;
  // 80h: the running totals of the report
  struct Sumy {
    int32_t OstatniaStawka[LiczbaStawekPodatkowych] = {};
    uint8_t Flagi[LiczbaStawekPodatkowych] = {};
    int64_t Netto[LiczbaStawekPodatkowych] = {};
    int64_t Podatek[LiczbaStawekPodatkowych] = {};
    int64_t Zwolnione = 0, PodatekRazem = 0, Naleznosc = 0, Paragony = 0;
    int64_t Anulowane = 0, WartoscAnulowanych = 0, ZerowaniaRAM = 0, Uszkodzone = 0;
    int64_t RaportyZeZmianami = 0, ZmianyBazy = 0, Wyceny = 0, Oplata = 0;
    std::string NettoTekst[LiczbaStawekPodatkowych], PodatekTekst[LiczbaStawekPodatkowych];
    std::string ZwolnioneTekst, PodatekRazemTekst, NaleznoscTekst, ParagonyTekst, AnulowaneTekst;
    std::string WartoscAnulowanychTekst, ZerowaniaRAMTekst, UszkodzoneTekst, RaportyZeZmianamiTekst;
    std::string ZmianyBazyTekst, WycenyTekst, OplataTekst;
  } Suma;
  // 100h
  std::string Podpis;
  // 200h
  std::string Etykieta;
};

// The Polish Pral, Vosk and Fruva devices (their own record layouts).
bool UrzadzeniePralVoskFruva();
// The unique number (trailing spaces aside) has more than 13 characters:
// the long layouts of the daily report and the GrandTotal record.
bool NumerUnikatowyDlugi();

void ResetZmiennejTypDaneDoDrukowaniaRekordu(TypDaneDoDrukowaniaRekordu& d, uint16_t bity);

// Reads the record and decodes it; an empty or unverified record, or one
// with a wrong check (except on the Pral, Vosk and Fruva Polish devices),
// gives true with nothing decoded.
bool WyciagnietoDaneDoDrukowaniaRekordu(uint32_t numer, TypDaneDoDrukowaniaRekordu& d);
// The currency of a currency-change record, or of the fiscal-memory
// information for BrakNumeruRekordu ("PLN" when it holds none).
bool WyciagnietoNazweWalutyZRekordu(uint32_t numer, std::string& waluta);
// Ten values: YYrMM.DD and hh:mm.
void Zamiana10BajtowNaDateIGodzineString(const uint8_t wartosci[10], std::string& data, std::string& godzina);
// The device's clock: "XCR" field A (12 digits) or 35h (ten values 0-9);
// anything else is error 23.
bool OdczytanoZUrzadzeniaDateIGodzineString(std::string& data, std::string& godzina);
bool OdczytanoZUrzadzeniaDateString(std::string& data);
bool OdczytanoZUrzadzeniaGodzineString(std::string& godzina);
// The moment the device went read-only, from the fiscal-memory information;
// error 73 while the device is not read-only.
bool WyciagnietoDateIGodzinePrzejsciaWTrybTylkoOdczytString(std::string& data, std::string& godzina);
// Digits of the value (at least decimals + 1), a comma before the last
// `miejsca` of them, and with `grupowanie` a full stop between groups of
// three digits of the integer part.
void NapisZMiejscamiPoPrzecinkuZLiczbyTypNajdluzszyInt(int64_t wartosc, uint8_t miejsca, std::string& cel,
                                                       bool grupowanie);
