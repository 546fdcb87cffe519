// The fiscal-memory record table, the record printing data and the periodic
// report, driven in-process through the run skeleton against a simulated
// second-generation register whose fiscal memory the tests build record by
// record.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame/bledy.h"
#include "link/parametr.h"
#include "link/typkasy.h"
#include "reserve/drukrek.h"
#include "reserve/raportokr.h"
#include "reserve/rekordy.h"
#include "test_testydf_sterownik.h"

namespace {

using testydf_testy::Droga;
using testydf_testy::Sterownik;
using testydf_testy::Ustawienia;

// ---- records of the fixture ----------------------------------------------------

uint8_t Bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

// One record: the kind byte and data bytes 1 to 61.
struct Rekord {
  uint8_t Rodzaj;
  uint8_t Dane[62] = {};
  explicit Rekord(uint8_t rodzaj, int r = 0, int m = 0, int d = 0, int nr = 0) : Rodzaj(rodzaj) {
    Dane[1] = Bcd(r);
    Dane[2] = Bcd(m);
    Dane[3] = Bcd(d);
    Dane[4] = static_cast<uint8_t>(nr & 0xFF);
    Dane[5] = static_cast<uint8_t>(nr >> 8);
  }
  Rekord& Kwota(int od, int64_t v, bool odwrocona) {
    for (int i = 0; i < 5; ++i) {
      const auto b = static_cast<uint8_t>(v >> (8 * i));
      Dane[od + i] = odwrocona ? static_cast<uint8_t>(~b) : b;
    }
    return *this;
  }
  Rekord& Liczba(int od, uint32_t v, int ile) {
    for (int i = 0; i < ile; ++i) Dane[od + i] = static_cast<uint8_t>(v >> (8 * i));
    return *this;
  }
  Rekord& Tekst(int od, const std::string& t) {
    for (std::size_t i = 0; i < t.size(); ++i) Dane[od + static_cast<int>(i)] = static_cast<uint8_t>(t[i]);
    return *this;
  }
  Rekord& Bajt(int od, uint8_t b) {
    Dane[od] = b;
    return *this;
  }
  std::string Linia(int numer, const std::string& znacznik = "") const {
    std::string t = std::to_string(numer) + " " + (znacznik.empty() ? "" : znacznik + " ");
    char b[4];
    std::snprintf(b, sizeof b, "%02X", Rodzaj);
    t += b;
    for (int i = 1; i <= 61; ++i) {
      std::snprintf(b, sizeof b, " %02X", Dane[i]);
      t += b;
    }
    return t + "\n";
  }
};

// A daily report: gross sales per rate, receipts, goods changes, cancelled
// receipts and their value.
Rekord Raport(int r, int m, int d, int nr, std::vector<int64_t> brutto, int paragony = 0, int zmiany = 0,
              int anulowane = 0, int64_t wartosc = 0) {
  Rekord k(0xFC, r, m, d, nr);
  for (std::size_t i = 0; i < 7; ++i) k.Kwota(6 + 5 * static_cast<int>(i), i < brutto.size() ? brutto[i] : 0, true);
  k.Liczba(41, static_cast<uint32_t>(paragony), 2).Liczba(43, static_cast<uint32_t>(zmiany), 3);
  k.Liczba(46, static_cast<uint32_t>(anulowane), 2).Kwota(48, wartosc, false);
  return k;
}

constexpr uint16_t Zwolniona = 0x4000, Nieuzywana = 0x8000;

Rekord Stawki(int r, int m, int d, std::vector<uint16_t> s) {
  Rekord k(0xFA, r, m, d, 0);
  for (std::size_t i = 0; i < 7; ++i) {
    const uint16_t v = i < s.size() ? s[i] : Nieuzywana;
    k.Bajt(6 + 2 * static_cast<int>(i), static_cast<uint8_t>(v >> 8)).Bajt(7 + 2 * static_cast<int>(i),
                                                                           static_cast<uint8_t>(v));
  }
  return k;
}

Rekord Waluta(int r, int m, int d, const std::string& nazwa, int od = 56) {
  Rekord k(0xDE, r, m, d, 0);
  k.Bajt(6, 1).Bajt(7, 2).Bajt(8, 3).Bajt(9, 0).Tekst(od, nazwa);
  return k;
}

Rekord ZerowanieRAM(int r, int m, int d, int nr, bool znacznikA) {
  Rekord k(znacznikA ? 0xAE : 0xEE, r, m, d, nr);
  k.Bajt(5, 0x77).Bajt(6, 0).Bajt(7, 9).Bajt(8, 4).Bajt(9, 5);
  return k;
}

std::string Pamiec(const std::vector<std::pair<int, Rekord>>& rekordy) {
  std::string t = "[fiscal_memory]\n";
  for (const auto& [n, r] : rekordy) t += r.Linia(n);
  return t;
}

// Keys of `klucze` come first: the first of a key holds.
std::string Rejestr(int typ, const std::string& klucze, const std::string& pamiec) {
  return "[profile]\nprotocols esc\ntype " + std::to_string(typ) + "\n" + klucze +
         "version 1\nfiscal_state 8\nunique ABC12345678\nnumber 07\nheader_lines 2\nheader.1 SKLEP\n"
         "header.2 ul. Dluga 1\nclock 250131183000\n" +
         pamiec;
}

// The report lines of the output file (after its header line).
std::vector<std::string> LinieRaportu(const std::string& plik) {
  std::vector<std::string> w;
  std::size_t p = 0;
  bool naglowek = true;
  while (p < plik.size()) {
    std::size_t k = plik.find("\r\n", p);
    if (k == std::string::npos) k = plik.size();
    std::string l = plik.substr(p, k - p);
    // The output file's own header lines come first.
    naglowek = naglowek && !l.empty() && l[0] == '#';
    if (!naglowek) w.push_back(l);
    p = k + 2;
  }
  return w;
}

TypDataLubNrRaportu Data(int r, int m, int d) {
  TypDataLubNrRaportu z;
  z.Rok = static_cast<uint8_t>(r);
  z.Miesiac = static_cast<uint8_t>(m);
  z.Dzien = static_cast<uint8_t>(d);
  return z;
}

TypDataLubNrRaportu Numer(int n) {
  TypDataLubNrRaportu z;
  z.NrRaportu = n;
  return z;
}

// The whole report of a range: search, header, the parts, footer.
void CalyRaport(uint8_t typ, TypDataLubNrRaportu od, TypDataLubNrRaportu do_) {
  TypNrRekordowDlaRaportuOkresowego z;
  if (!UstalonoGraniczneNrRekordowDlaRaportuOkresowego(typ, od, do_, z)) return;
  if (!ZapisanoNaglowekRaportuDoPlikuWyjsciowego(typ, z)) return;
  while (z.PierwszyRaport != BrakNumeruRekordu)
    if (!ZapisanoRaportObejmujacyJednaWaluteDoPlikuWyjsciowego(z)) return;
  ZapisanoStopkeRaportuDoPlikuWyjsciowego();
}

// The golden texts are written in UTF-8; the report is CP1250.
std::string Cp1250(std::string t) {
  static const char* const Zamiany[][2] = {
      {"ą", "\xB9"}, {"Ą", "\xA5"}, {"ć", "\xE6"}, {"Ć", "\xC6"}, {"ę", "\xEA"}, {"Ę", "\xCA"},
      {"ł", "\xB3"}, {"Ł", "\xA3"}, {"ń", "\xF1"}, {"Ń", "\xD1"}, {"ó", "\xF3"}, {"Ó", "\xD3"},
      {"ś", "\x9C"}, {"Ś", "\x8C"}, {"ź", "\x9F"}, {"Ź", "\x8F"}, {"ż", "\xBF"}, {"Ż", "\xAF"}};
  for (const auto& z : Zamiany)
    for (std::size_t p = t.find(z[0]); p != std::string::npos; p = t.find(z[0], p + 1)) t.replace(p, 2, z[1]);
  return t;
}

std::string Polacz(const std::vector<std::string>& l) {
  std::string t;
  for (const auto& s : l) t += s + "|\n";
  return t;
}

// ---- the report ----------------------------------------------------------------

TEST(RaportOkresowy, JednaWaluta) {
  const std::string pamiec = Pamiec({
      {0, Stawki(25, 1, 1, {2300, 800, Zwolniona})},
      {1, Raport(25, 1, 10, 1, {12300, 10800, 5000}, 12, 0, 1, 250)},
      {2, ZerowanieRAM(25, 1, 11, 1, true)},
      {3, Raport(25, 1, 12, 2, {100}, 3, 4)},
  });
  Sterownik s(Rejestr(103, "", pamiec), Droga::Tcp);
  EXPECT_EQ(s.Uruchom([] { CalyRaport(2, Data(25, 1, 1), Data(25, 1, 31)); }), 0);
  EXPECT_EQ(Polacz(LinieRaportu(s.Plik("WY.TXT"))), Cp1250(
R"(SKLEP                                   |
ul. Dluga 1                             |
dn.25r01.31                             |
    R A P O R T     F I S K A L N Y     |
            O K R E S O W Y             |
----------------------------------------|
od dn.25r01.10            do dn.25r01.12|
nr rap. 0001                nr rap. 0002|
----------------------------------------|
dn.25r01.01                             |
         PTU A            23,00%        |
         PTU B             8,00%        |
             C            ZW.PTU        |
----------------------------------------|
dn.25r01.10                 nr rap. 0001|
Sprzed. opod.PTU A                100,00|
Sprzed. opod.PTU B                100,00|
Sprzed. zwol.PTU C                 50,00|
Kwota PTU A                        23,00|
Kwota PTU B                         8,00|
Łączna kwota PTU                   31,00|
Łączna należność                  281,00|
Waluta ewidencyjna                   PLN|
----------------------------------------|
Anulowane paragony                     1|
                                    2,50|
----------------------------------------|
Ilość paragonów                       12|
Ilość pozycji                       0014|
----------------------------------------|
dn.25r01.12                 nr rap. 0002|
Sprzed. opod.PTU A                  0,81|
Sprzed. opod.PTU B                  0,00|
Sprzed. zwol.PTU C                  0,00|
Kwota PTU A                         0,19|
Kwota PTU B                         0,00|
Łączna kwota PTU                    0,19|
Łączna należność                    1,00|
Waluta ewidencyjna                   PLN|
----------------------------------------|
Zerowanie RAM*Z              dn.25r01.11|
nr 0001                          g.09:45|
----------------------------------------|
Wykonano zmiany w bazie towarowej      4|
----------------------------------------|
Ilość paragonów                        3|
Ilość pozycji                       0012|
----------------------------------------|
         ŁĄCZNY RAPORT OKRESOWY         |
----------------------------------------|
od dn.25r01.10            do dn.25r01.12|
nr rap. 0001                nr rap. 0002|
----------------------------------------|
Sprzed. opod.PTU A                100,81|
Sprzed. opod.PTU B                100,00|
Sprzed. zwol.PTU C                 50,00|
Kwota PTU A                        23,19|
Kwota PTU B                         8,00|
Łączna kwota PTU                   31,19|
Łączna należność                  282,00|
Waluta ewidencyjna                   PLN|
Ilość paragonów                       15|
----------------------------------------|
Zerowanie RAM                          1|
----------------------------------------|
Wykonano zmiany w bazie towarowej      1|
----------------------------------------|
Anulowane paragony                     1|
----------------------------------------|
#0700                              18:30|
              ABC12345678               |
----------------------------------------|
   Ilość pozycji w raportach dobowych   |
          wyliczono na bieżąco          |
----------------------------------------|
)"));
}

TEST(RaportOkresowy, ZmianaWaluty) {
  const std::string pamiec = Pamiec({
      {0, Stawki(25, 1, 1, {2300})},
      {1, Raport(25, 1, 10, 1, {12300}, 1)},
      {2, Waluta(25, 1, 11, "EUR")},
      {3, Raport(25, 1, 12, 2, {1230}, 2)},
  });
  Sterownik s(Rejestr(103, "", pamiec), Droga::Tcp);
  EXPECT_EQ(s.Uruchom([] { CalyRaport(3, Numer(1), Numer(2)); }), 0);
  EXPECT_EQ(Polacz(LinieRaportu(s.Plik("WY.TXT"))), Cp1250(
R"(SKLEP                                   |
ul. Dluga 1                             |
dn.25r01.31                             |
    R A P O R T     F I S K A L N Y     |
            O K R E S O W Y             |
        ZAWIERA OKRESY W RÓŻNYCH        |
         WALUTACH EWIDENCYJNYCH         |
od dn.25r01.10            do dn.25r01.12|
nr rap. 0001                nr rap. 0002|
----------------------------------------|
     DLA WALUTY EWIDENCYJNEJ:  PLN      |
od dn.25r01.10            do dn.25r01.10|
nr rap. 0001                nr rap. 0001|
----------------------------------------|
dn.25r01.01                             |
         PTU A            23,00%        |
----------------------------------------|
dn.25r01.10                 nr rap. 0001|
Sprzed. opod.PTU A                100,00|
Kwota PTU A                        23,00|
Łączna kwota PTU                   23,00|
Łączna należność                  123,00|
Waluta ewidencyjna                   PLN|
----------------------------------------|
Ilość paragonów                        1|
Ilość pozycji                       0009|
----------------------------------------|
         ŁĄCZNY RAPORT OKRESOWY         |
----------------------------------------|
     DLA WALUTY EWIDENCYJNEJ:  PLN      |
od dn.25r01.10            do dn.25r01.10|
nr rap. 0001                nr rap. 0001|
----------------------------------------|
Sprzed. opod.PTU A                100,00|
Kwota PTU A                        23,00|
Łączna kwota PTU                   23,00|
Łączna należność                  123,00|
Waluta ewidencyjna                   PLN|
Ilość paragonów                        1|
----------------------------------------|
----------------------------------------|
     DLA WALUTY EWIDENCYJNEJ:  EUR      |
od dn.25r01.12            do dn.25r01.12|
nr rap. 0002                nr rap. 0002|
----------------------------------------|
dn.25r01.01                             |
         PTU A            23,00%        |
----------------------------------------|
dn.25r01.12                 nr rap. 0002|
Sprzed. opod.PTU A                 10,00|
Kwota PTU A                         2,30|
Łączna kwota PTU                    2,30|
Łączna należność                   12,30|
Waluta ewidencyjna                   EUR|
----------------------------------------|
Ilość paragonów                        2|
Ilość pozycji                       0009|
----------------------------------------|
         ŁĄCZNY RAPORT OKRESOWY         |
----------------------------------------|
     DLA WALUTY EWIDENCYJNEJ:  EUR      |
od dn.25r01.12            do dn.25r01.12|
nr rap. 0002                nr rap. 0002|
----------------------------------------|
Sprzed. opod.PTU A                 10,00|
Kwota PTU A                         2,30|
Łączna kwota PTU                    2,30|
Łączna należność                   12,30|
Waluta ewidencyjna                   EUR|
Ilość paragonów                        2|
----------------------------------------|
#0700                              18:30|
              ABC12345678               |
----------------------------------------|
   Ilość pozycji w raportach dobowych   |
          wyliczono na bieżąco          |
----------------------------------------|
)"));
}

// The Polish Pral: lines of 40 whatever the device says, centred header
// lines, a damaged daily report printed and counted.
TEST(RaportOkresowy, PralSzerokosc40IUszkodzonyRaport) {
  Rekord uszkodzony = Raport(25, 1, 11, 2, {1230}, 1);
  uszkodzony.Rodzaj = 0xC4;
  const std::string pamiec = Pamiec({
      {0, Stawki(25, 1, 1, {2300})},
      {1, Raport(25, 1, 10, 1, {12300}, 1)},
      {2, uszkodzony},
      {3, Raport(25, 1, 12, 3, {2460}, 2)},
  });
  Sterownik s(Rejestr(107, "header_len 32\n", pamiec), Droga::Tcp);
  EXPECT_EQ(s.Uruchom([] { CalyRaport(2, Data(25, 1, 1), Data(25, 1, 31)); }), 0);
  EXPECT_EQ(Polacz(LinieRaportu(s.Plik("WY.TXT"))), Cp1250(
R"(    SKLEP                               |
    ul. Dluga 1                         |
dn.25r01.31                             |
    R A P O R T     F I S K A L N Y     |
            O K R E S O W Y             |
----------------------------------------|
od dn.25r01.10            do dn.25r01.12|
nr rap. 0001                nr rap. 0003|
----------------------------------------|
dn.25r01.01                             |
         PTU A            23,00%        |
----------------------------------------|
dn.25r01.10                 nr rap. 0001|
Sprzed. opod.PTU A                100,00|
Kwota PTU A                        23,00|
Łączna kwota PTU                   23,00|
Łączna należność                  123,00|
Waluta ewidencyjna                   PLN|
----------------------------------------|
Ilość paragonów                        1|
Ilość pozycji                       0009|
----------------------------------------|
dn.25r01.11                 nr rap. 0002|
Sprzed. opod.PTU A                 10,00|
Kwota PTU A                         2,30|
Łączna kwota PTU                    2,30|
Łączna należność                   12,30|
Waluta ewidencyjna                   PLN|
----------------------------------------|
Ilość paragonów                        1|
Ilość pozycji                       0007|
           Rekord uszkodzony            |
----------------------------------------|
dn.25r01.12                 nr rap. 0003|
Sprzed. opod.PTU A                 20,00|
Kwota PTU A                         4,60|
Łączna kwota PTU                    4,60|
Łączna należność                   24,60|
Waluta ewidencyjna                   PLN|
----------------------------------------|
Ilość paragonów                        2|
Ilość pozycji                       0007|
----------------------------------------|
         ŁĄCZNY RAPORT OKRESOWY         |
----------------------------------------|
od dn.25r01.10            do dn.25r01.12|
nr rap. 0001                nr rap. 0003|
----------------------------------------|
Sprzed. opod.PTU A                130,00|
Kwota PTU A                        29,90|
Łączna kwota PTU                   29,90|
Łączna należność                  159,90|
Waluta ewidencyjna                   PLN|
Ilość paragonów                        4|
----------------------------------------|
      Wystąpiły uszkodzone rekordy      |
----------------------------------------|
#0700                              18:30|
              ABC12345678               |
----------------------------------------|
   Ilość pozycji w raportach dobowych   |
          wyliczono na bieżąco          |
----------------------------------------|
)"));
}

// A device like the E2: ACK, KEY and GrandTotal records linked to their
// daily reports, RAM resets between the reports, a card close, a
// 14-character unique number.
TEST(RaportOkresowy, UrzadzenieE2) {
  Rekord gt(0xF4, 25, 1, 10, 1);
  for (int k = 0; k < 7; ++k) gt.Kwota(8 + 5 * k, k == 0 ? 4600 : 0, true);
  gt.Kwota(43, 24600, true).Bajt(50, 0x25).Bajt(51, 0x01).Bajt(52, 0x10).Bajt(53, 0x08).Bajt(54, 0x05);
  gt.Bajt(55, 0x25).Bajt(56, 0x01).Bajt(57, 0x10).Bajt(58, 0x20).Bajt(59, 0x15);
  Rekord key(0xF2, 25, 1, 10, 1);
  for (int i = 10; i <= 29; ++i) key.Bajt(i, static_cast<uint8_t>(i));
  Rekord ack(0xE6, 25, 1, 10, 1);
  ack.Tekst(10, "KARTA-1");
  Rekord ack2(0xE6, 25, 1, 12, 2);
  ack2.Tekst(10, "KARTA-1");
  Rekord karta(0xD6, 25, 1, 13, 0);
  for (int i = 10; i <= 29; ++i) karta.Bajt(i, 0xA0);
  karta.Tekst(30, "KARTA-1");
  const std::string pamiec = Pamiec({
      {0, Stawki(25, 1, 1, {2300})},
      {1, Raport(25, 1, 10, 1, {24600}, 4, 2, 1, 100)},
      {2, gt},
      {3, key},
      {4, ack},
      {5, ZerowanieRAM(25, 1, 11, 1, false)},
      {6, ZerowanieRAM(25, 1, 11, 2, true)},
      {7, Raport(25, 1, 12, 2, {1230}, 1)},
      {8, ack2},
      {9, karta},
      {10, Raport(25, 1, 14, 3, {123}, 1)},
  });
  Sterownik s(Rejestr(154, "unique_long ABC12345678901\n", pamiec), Droga::Tcp);
  EXPECT_EQ(s.Uruchom([] { CalyRaport(3, Numer(1), Numer(3)); }), 0);
  EXPECT_EQ(Polacz(LinieRaportu(s.Plik("WY.TXT"))), Cp1250(
R"(SKLEP                                   |
ul. Dluga 1                             |
dn.25r01.31                             |
    R A P O R T     F I S K A L N Y     |
            O K R E S O W Y             |
----------------------------------------|
od dn.25r01.10            do dn.25r01.14|
nr rap. 0001                nr rap. 0003|
----------------------------------------|
dn.25r01.01                             |
         PTU A            23,00%        |
----------------------------------------|
dn.25r01.10                 nr rap. 0001|
Rozpoczęcie sprzedaży:  25r01.10 g.08:05|
Zakończenie sprzedaży:  25r01.10 g.20:15|
Sprzed. opod.PTU A                200,00|
Kwota PTU A                        46,00|
Łączna kwota PTU                   46,00|
Łączna należność                  246,00|
----------------------------------------|
Podpis doby:                            |
0A0B0C0D0E0F101112131415161718191A1B1C1D|
Etykieta: KARTA-1                       |
----------------------------------------|
Ilość zerowań RAM                      0|
----------------------------------------|
Wykonano zmiany w bazie towarowej      2|
----------------------------------------|
Anulowane paragony                     1|
                                    1,00|
----------------------------------------|
Ilość paragonów                        4|
Ilość pozycji                       0010|
Waluta ewidencyjna                   PLN|
----------------------------------------|
     WARTOŚCI SUMOWANE NARASTAJĄCO      |
Kwota PTU A                        46,00|
Łączna należność                  246,00|
----------------------------------------|
----------------------------------------|
dn.25r01.12                 nr rap. 0002|
Rozpoczęcie sprzedaży:              brak|
Zakończenie sprzedaży:              brak|
Sprzed. opod.PTU A                 10,00|
Kwota PTU A                         2,30|
Łączna kwota PTU                    2,30|
Łączna należność                   12,30|
----------------------------------------|
Etykieta: KARTA-1                       |
----------------------------------------|
Ilość zerowań RAM                      2|
----------------------------------------|
Zerowanie RAM*Z              dn.25r01.11|
nr 0001                          g.09:45|
----------------------------------------|
Zerowanie RAM*Z              dn.25r01.11|
nr 0002                          g.09:45|
----------------------------------------|
Wykonano zmiany w bazie towarowej      0|
----------------------------------------|
Anulowane paragony                     0|
                                    0,00|
----------------------------------------|
Ilość paragonów                        1|
Ilość pozycji                       0012|
Waluta ewidencyjna                   PLN|
----------------------------------------|
Zamknięcie karty                25r01.13|
Etykieta: KARTA-1                       |
Podpis karty:                           |
A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0A0|
Karta zawiera dane z raportów dobowych: |
nr rap. 0001                nr rap. 0002|
----------------------------------------|
dn.25r01.14                 nr rap. 0003|
Rozpoczęcie sprzedaży:              brak|
Zakończenie sprzedaży:              brak|
Sprzed. opod.PTU A                  1,00|
Kwota PTU A                         0,23|
Łączna kwota PTU                    0,23|
Łączna należność                    1,23|
----------------------------------------|
Ilość zerowań RAM                      0|
----------------------------------------|
Wykonano zmiany w bazie towarowej      0|
----------------------------------------|
Anulowane paragony                     0|
                                    0,00|
----------------------------------------|
Ilość paragonów                        1|
Ilość pozycji                       0008|
Waluta ewidencyjna                   PLN|
----------------------------------------|
         ŁĄCZNY RAPORT OKRESOWY         |
----------------------------------------|
od dn.25r01.10            do dn.25r01.14|
nr rap. 0001                nr rap. 0003|
----------------------------------------|
Sprzed. opod.PTU A                211,00|
Kwota PTU A                        48,53|
Łączna kwota PTU                   48,53|
Łączna należność                  259,53|
Ilość paragonów                        6|
Waluta ewidencyjna                   PLN|
----------------------------------------|
Ilość zerowań RAM                      2|
----------------------------------------|
Wykonano zmiany w bazie towarowej      2|
----------------------------------------|
Anulowane paragony                     1|
                                    1,00|
----------------------------------------|
#0700                              18:30|
             ABC12345678901             |
----------------------------------------|
   Ilość pozycji w raportach dobowych   |
          wyliczono na bieżąco          |
----------------------------------------|
)"));
}

// Settlement and monthly titles; header lines in CP852.
const char* const Rozliczeniowy = R"(ąĄć                                     |
ul. Dluga 1                             |
dn.25r01.31                             |
   DATA PRZEJŚCIA W TRYB TYLKO ODCZYT   |
25r01.20                         g.12:00|
    R A P O R T     F I S K A L N Y     |
       R O Z L I C Z E N I O W Y        |
----------------------------------------|
od dn.25r01.10            do dn.25r01.10|
nr rap. 0001                nr rap. 0001|
----------------------------------------|
dn.25r01.01                             |
         PTU A            23,00%        |
----------------------------------------|
dn.25r01.10                 nr rap. 0001|
Sprzed. opod.PTU A                100,00|
Kwota PTU A                        23,00|
Łączna kwota PTU                   23,00|
Łączna należność                  123,00|
Waluta ewidencyjna                   USD|
----------------------------------------|
Ilość paragonów                        1|
Ilość pozycji                       0009|
----------------------------------------|
         ŁĄCZNY RAPORT OKRESOWY         |
----------------------------------------|
od dn.25r01.10            do dn.25r01.10|
nr rap. 0001                nr rap. 0001|
----------------------------------------|
Sprzed. opod.PTU A                100,00|
Kwota PTU A                        23,00|
Łączna kwota PTU                   23,00|
Łączna należność                  123,00|
Waluta ewidencyjna                   USD|
Ilość paragonów                        1|
----------------------------------------|
#0700                              18:30|
              ABC12345678               |
----------------------------------------|
   Ilość pozycji w raportach dobowych   |
          wyliczono na bieżąco          |
----------------------------------------|
)";
const char* const Miesieczny = R"(ąĄć                                     |
ul. Dluga 1                             |
dn.25r01.31                             |
    R A P O R T     F I S K A L N Y     |
M I E S I Ę C Z N Y  Z A   0 1 . 2 0 2 5|
----------------------------------------|
od dn.25r01.10            do dn.25r01.10|
nr rap. 0001                nr rap. 0001|
----------------------------------------|
dn.25r01.01                             |
         PTU A            23,00%        |
----------------------------------------|
dn.25r01.10                 nr rap. 0001|
Sprzed. opod.PTU A                100,00|
Kwota PTU A                        23,00|
Łączna kwota PTU                   23,00|
Łączna należność                  123,00|
Waluta ewidencyjna                   USD|
----------------------------------------|
Ilość paragonów                        1|
Ilość pozycji                       0009|
----------------------------------------|
         ŁĄCZNY RAPORT OKRESOWY         |
----------------------------------------|
od dn.25r01.10            do dn.25r01.10|
nr rap. 0001                nr rap. 0001|
----------------------------------------|
Sprzed. opod.PTU A                100,00|
Kwota PTU A                        23,00|
Łączna kwota PTU                   23,00|
Łączna należność                  123,00|
Waluta ewidencyjna                   USD|
Ilość paragonów                        1|
----------------------------------------|
#0700                              18:30|
              ABC12345678               |
----------------------------------------|
   Ilość pozycji w raportach dobowych   |
          wyliczono na bieżąco          |
----------------------------------------|
)";

TEST(RaportOkresowy, RozliczeniowyIMiesieczny) {
  std::string info(420, '0');
  // Status at 195 (read-only), the moment at 200, the currency at 210.
  const char moment[] = "02050001020001020000";
  info.replace(2 * 195, 2, "00");
  info.replace(2 * 200, 20, moment);
  info.replace(2 * 210, 6, "555344");
  const std::string pamiec = Pamiec({
      {0, Stawki(25, 1, 1, {2300})},
      {1, Raport(25, 1, 10, 1, {12300}, 1)},
  });
  for (uint8_t typ : {uint8_t{8}, uint8_t{1}}) {
    Sterownik s(Rejestr(103, "fiscal_state 12\nheader.1 \\xA5\\xA4\\x86\nfiscal_info " + info + "\n", pamiec),
                Droga::Tcp);
    EXPECT_EQ(s.Uruchom([typ] {
      if (typ == 8)
        CalyRaport(typ, Numer(1), Numer(1));
      else
        CalyRaport(typ, Data(25, 1, 1), Data(25, 1, 31));
    }), 0);
    EXPECT_EQ(Polacz(LinieRaportu(s.Plik("WY.TXT"))), Cp1250(typ == 8 ? Rozliczeniowy : Miesieczny));
  }
}

}  // namespace
