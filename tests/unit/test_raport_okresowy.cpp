// The fiscal-memory record table, the record printing data and the periodic
// report, driven in-process through the run skeleton against a simulated
// second-generation register whose fiscal memory the tests build record by
// record.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/bledy.h"
#include "link/pamfisk.h"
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
  // Index 0 is unused, so an index equals the number of the data byte, 1 to 61. Bytes that no
  // builder sets stay zero.
  uint8_t Dane[62] = {};
  // The date goes into bytes 1 to 3 as BCD, so year 25 is 0x25. The report number follows in bytes
  // 4 and 5, low byte first: 258 becomes 02 01. Some record kinds overwrite byte 5 afterwards.
  explicit Rekord(uint8_t rodzaj, int r = 0, int m = 0, int d = 0, int nr = 0) : Rodzaj(rodzaj) {
    Dane[1] = Bcd(r);
    Dane[2] = Bcd(m);
    Dane[3] = Bcd(d);
    Dane[4] = static_cast<uint8_t>(nr & 0xFF);
    Dane[5] = static_cast<uint8_t>(nr >> 8);
  }
  // Writes an amount in hundredths as five bytes, low byte first, and with every bit inverted when
  // asked. 12300 is 0x300C, so the bytes are 0C 30 00 00 00, or F3 CF FF FF FF inverted. An
  // inverted zero is therefore FF five times, not an empty field. The caller must keep od + 4
  // within 61.
  Rekord& Kwota(int od, int64_t v, bool odwrocona) {
    for (int i = 0; i < 5; ++i) {
      const auto b = static_cast<uint8_t>(v >> (8 * i));
      Dane[od + i] = odwrocona ? static_cast<uint8_t>(~b) : b;
    }
    return *this;
  }
  // Like Kwota, low byte first, but never inverted and with a length of its own. It returns the
  // record so that calls can be chained.
  Rekord& Liczba(int od, uint32_t v, int ile) {
    for (int i = 0; i < ile; ++i) Dane[od + i] = static_cast<uint8_t>(v >> (8 * i));
    return *this;
  }
  // Copies the text without a terminator; the bytes after it keep their zeros. The text must end
  // by data byte 61, as nothing here checks the length.
  Rekord& Tekst(int od, const std::string& t) {
    for (std::size_t i = 0; i < t.size(); ++i) Dane[od + static_cast<int>(i)] = static_cast<uint8_t>(t[i]);
    return *this;
  }
  Rekord& Bajt(int od, uint8_t b) {
    Dane[od] = b;
    return *this;
  }
  // Gives the record as one line of the simulated memory: its number, an optional mark, then the
  // kind and 61 data bytes in hex. The mark "bad" makes the answers fail their check, and "bad=2"
  // only the first two of them. The buffer of 4 just holds a space, two digits and the terminator.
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
  // Seven gross amounts of five bytes fill data bytes 6 to 40, inverted. Then come the receipts in
  // 41 and 42, goods changes in 43 to 45, cancelled receipts in 46 and 47, and their value from
  // 48, the one amount that is not inverted.
  Rekord k(0xFC, r, m, d, nr);
  // Rates missing from the list get an amount of zero, so a test names only the rates it needs;
  // entries after the seventh are ignored.
  for (std::size_t i = 0; i < 7; ++i) k.Kwota(6 + 5 * static_cast<int>(i), i < brutto.size() ? brutto[i] : 0, true);
  k.Liczba(41, static_cast<uint32_t>(paragony), 2).Liczba(43, static_cast<uint32_t>(zmiany), 3);
  k.Liczba(46, static_cast<uint32_t>(anulowane), 2).Kwota(48, wartosc, false);
  return k;
}

// Marks in a two-byte rate word. Without them the word is the rate in hundredths of a percent, so
// 2300 prints as 23,00%.
constexpr uint16_t Zwolniona = 0x4000, Nieuzywana = 0x8000;

Rekord Stawki(int r, int m, int d, std::vector<uint16_t> s) {
  // The seven rate words take data bytes 6 to 19, high byte first, the opposite of amounts and
  // numbers: 2300 is 08 FC.
  Rekord k(0xFA, r, m, d, 0);
  for (std::size_t i = 0; i < 7; ++i) {
    // A slot left out is marked unused rather than set to 0, because 0 is a valid active rate that
    // prints as 0,00%.
    const uint16_t v = i < s.size() ? s[i] : Nieuzywana;
    k.Bajt(6 + 2 * static_cast<int>(i), static_cast<uint8_t>(v >> 8)).Bajt(7 + 2 * static_cast<int>(i),
                                                                           static_cast<uint8_t>(v));
  }
  return k;
}

Rekord Waluta(int r, int m, int d, const std::string& nazwa, int od = 56) {
  // The currency name starts at data byte 56 unless the caller moves it; a three-letter name takes
  // 56 to 58.
  Rekord k(0xDE, r, m, d, 0);
  k.Bajt(6, 1).Bajt(7, 2).Bajt(8, 3).Bajt(9, 0).Tekst(od, nazwa);
  return k;
}

Rekord ZerowanieRAM(int r, int m, int d, int nr, bool znacznikA) {
  // The flag chooses between two kinds of RAM-reset record; the report prints both with the same
  // heading.
  Rekord k(znacznikA ? 0xAE : 0xEE, r, m, d, nr);
  // This overwrites the high number byte from the constructor, so the reset number sits in byte 4
  // alone: number 1 still prints as nr 0001. Bytes 6 to 9 hold one digit each and print as
  // g.09:45.
  k.Bajt(5, 0x77).Bajt(6, 0).Bajt(7, 9).Bajt(8, 4).Bajt(9, 5);
  return k;
}

std::string Pamiec(const std::vector<std::pair<int, Rekord>>& rekordy) {
  // Every call writes its own section heading of 16 characters, so when two results are joined the
  // second heading has to be cut off. Record numbers are given explicitly, which lets a test add
  // marked records in between.
  std::string t = "[fiscal_memory]\n";
  for (const auto& [n, r] : rekordy) t += r.Linia(n);
  return t;
}

// Keys of `klucze` come first: the first of a key holds.
std::string Rejestr(int typ, const std::string& klucze, const std::string& pamiec) {
  // Because the first of a key holds, the keys of a test stand before the defaults: "fiscal_state
  // 12" in klucze wins over the 8 below. The memory text goes last, since it opens a section of
  // its own. The default clock is 31 January 2025, 18:30, which the golden reports print.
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
    // A last line cut off before its line end is still returned, which matters when writing
    // stopped half way.
    if (k == std::string::npos) k = plik.size();
    std::string l = plik.substr(p, k - p);
    // The output file's own header lines come first.
    naglowek = naglowek && !l.empty() && l[0] == '#';
    if (!naglowek) w.push_back(l);
    p = k + 2;
  }
  return w;
}

// Only the date is filled, for report types that take their range by dates; the year has two
// digits.
TypDataLubNrRaportu Data(int r, int m, int d) {
  TypDataLubNrRaportu z;
  z.Rok = static_cast<uint8_t>(r);
  z.Miesiac = static_cast<uint8_t>(m);
  z.Dzien = static_cast<uint8_t>(d);
  return z;
}

// Only the report number is filled, for report types that take their range by numbers.
TypDataLubNrRaportu Numer(int n) {
  TypDataLubNrRaportu z;
  z.NrRaportu = n;
  return z;
}

// Clears the entries up to H within a run (every operation also starts
// with an empty table).
void PustaTablica() {
  // The reset runs only when both H and the record length have been read from the device. If
  // either fails, the table is left alone and the error shows in the result of the run.
  if (UstalonoMaxNrRekorduObjetegoSumaKontrolna() && UstalonoDlugoscRekorduZPamieciFiskalnej())
    WykonanoResetTablicyRekordZPamieciFiskalnej();
}

// The whole report of a range: search, header, the parts, footer.
void CalyRaport(uint8_t typ, TypDataLubNrRaportu od, TypDataLubNrRaportu do_) {
  // Each step needs the one before it, and the first failure ends the report with its error left
  // for the run. What was already written stays in the output, and no footer follows.
  TypNrRekordowDlaRaportuOkresowego z;
  if (!UstalonoGraniczneNrRekordowDlaRaportuOkresowego(typ, od, do_, z)) return;
  if (!ZapisanoNaglowekRaportuDoPlikuWyjsciowego(typ, z)) return;
  // Each call writes the part for one currency and moves z on to the first report of the next
  // part. BrakNumeruRekordu there means that no part is left.
  while (z.PierwszyRaport != BrakNumeruRekordu)
    if (!ZapisanoRaportObejmujacyJednaWaluteDoPlikuWyjsciowego(z)) return;
  ZapisanoStopkeRaportuDoPlikuWyjsciowego();
}

// The golden texts are written in UTF-8; the report is CP1250.
std::string Cp1250(std::string t) {
  // Each Polish letter takes two bytes in UTF-8 and one in CP1250, hence the replaced length of 2.
  // None of the new bytes is C3, C4 or C5, the first bytes of the letters searched for, so a
  // letter already converted cannot be matched again.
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
  // The bar marks the end of each line, so trailing spaces and the line width are compared as
  // well.
  for (const auto& s : l) t += s + "|\n";
  return t;
}

// ---- the report ----------------------------------------------------------------

TEST(RaportOkresowy, JednaWaluta) {
  // A gross 123,00 at 23% splits into 100,00 net and 23,00 tax, and 1,00 into 0,81 and 0,19. The
  // RAM reset in record 2 is printed inside the daily report that follows it.
  const std::string pamiec = Pamiec({
      {0, Stawki(25, 1, 1, {2300, 800, Zwolniona})},
      {1, Raport(25, 1, 10, 1, {12300, 10800, 5000}, 12, 0, 1, 250)},
      {2, ZerowanieRAM(25, 1, 11, 1, true)},
      {3, Raport(25, 1, 12, 2, {100}, 3, 4)},
  });
  Sterownik s(Rejestr(103, "", pamiec), Droga::Tcp);
  // The range asked for is the whole of January, but the heading must show the first and last
  // report found, 10 and 12 January. In the totals the goods-change line counts reports with
  // changes, so it shows 1 while the daily report shows 4.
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
  // The currency change in record 2 splits the range into a PLN part with report 1 and a EUR part
  // with report 2. Each part repeats the valid tax rates and has totals of its own; amounts in
  // different currencies are never added. Before the change the currency is PLN, although no
  // record says so.
  const std::string pamiec = Pamiec({
      {0, Stawki(25, 1, 1, {2300})},
      {1, Raport(25, 1, 10, 1, {12300}, 1)},
      {2, Waluta(25, 1, 11, "EUR")},
      {3, Raport(25, 1, 12, 2, {1230}, 2)},
  });
  Sterownik s(Rejestr(103, "", pamiec), Droga::Tcp);
  // The range goes by report numbers here. The two parts come from two passes of the loop in
  // CalyRaport, and the footer is written once after both.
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
  // The kind byte loses some of its bits, 0xFC becoming 0xC4, while the data stays whole. The
  // record must still be taken as a daily report: it is printed with a damage line, and its 12,30
  // enters the total of 159,90 from 123,00, 12,30 and 24,60.
  uszkodzony.Rodzaj = 0xC4;
  const std::string pamiec = Pamiec({
      {0, Stawki(25, 1, 1, {2300})},
      {1, Raport(25, 1, 10, 1, {12300}, 1)},
      {2, uszkodzony},
      {3, Raport(25, 1, 12, 3, {2460}, 2)},
  });
  // The device reports header lines of 32 characters. Centred in a line of 40 they move right by
  // (40 - 32) / 2 = 4, which is the indent of the two shop lines in the expected text.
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
  // Under a long unique number the seven accumulated tax amounts begin at data byte 8 and end at
  // 42; only the first is not zero.
  for (int k = 0; k < 7; ++k) gt.Kwota(8 + 5 * k, k == 0 ? 4600 : 0, true);
  // The accumulated total follows at 43. Bytes 50 to 54 are the first sale as BCD date and time,
  // 25 01 10 08 05, and bytes 55 to 59 the last sale, printed as g.08:05 and g.20:15.
  gt.Kwota(43, 24600, true).Bajt(50, 0x25).Bajt(51, 0x01).Bajt(52, 0x10).Bajt(53, 0x08).Bajt(54, 0x05);
  gt.Bajt(55, 0x25).Bajt(56, 0x01).Bajt(57, 0x10).Bajt(58, 0x20).Bajt(59, 0x15);
  Rekord key(0xF2, 25, 1, 10, 1);
  // The twenty signature bytes count up from 0A to 1D, so a byte lost or out of place shows in the
  // printed line.
  for (int i = 10; i <= 29; ++i) key.Bajt(i, static_cast<uint8_t>(i));
  Rekord ack(0xE6, 25, 1, 10, 1);
  // The card label starts at data byte 10 of an ACK record. The same label in the card-close
  // record ties the daily reports to their card.
  ack.Tekst(10, "KARTA-1");
  Rekord ack2(0xE6, 25, 1, 12, 2);
  ack2.Tekst(10, "KARTA-1");
  Rekord karta(0xD6, 25, 1, 13, 0);
  for (int i = 10; i <= 29; ++i) karta.Bajt(i, 0xA0);
  // In the card-close record the label stands at 30, after the signature. It matches the ACK
  // records of reports 1 and 2, which is why the expected text names 0001 to 0002 as the card's
  // contents.
  karta.Tekst(30, "KARTA-1");
  // Report 1 has all three linked records, report 2 only an ACK, and report 3 none, so the
  // expected text shows a full report, one with a label but no signature, and one with neither.
  // The two resets in records 5 and 6 belong to report 2, which follows them.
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
  // The totals add the three daily reports: net 200,00 + 10,00 + 1,00 = 211,00 and tax 46,00 +
  // 2,30 + 0,23 = 48,53. The two RAM resets are counted there as well.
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
// The monthly report: the settlement's lines without the read-only moment,
// with its own title.
std::string Miesieczny() {
  // Builds the monthly text from the settlement text so that the two cannot drift apart. The lines
  // keep their line ends while they are split, edited and joined again.
  std::vector<std::string> l;
  std::string t = Rozliczeniowy;
  for (std::size_t p = 0, k; (k = t.find('\n', p)) != std::string::npos; p = k + 1) l.push_back(t.substr(p, k - p + 1));
  l.erase(l.begin() + 3, l.begin() + 5);
  l[4] = "M I E S I Ę C Z N Y  Z A   0 1 . 2 0 2 5|\n";
  std::string w;
  for (const auto& s : l) w += s;
  return w;
}

TEST(RaportOkresowy, RozliczeniowyIMiesieczny) {
  // 420 hex digits make 210 bytes, numbered 0 to 209. Two digits stand for one byte, hence the
  // factor 2 in the offsets below.
  std::string info(420, '0');
  // Status at 195 (read-only), the moment at 200, the currency at 210.
  const char moment[] = "02050001020001020000";
  info.replace(2 * 195, 2, "00");
  // The moment holds one digit per byte: 2 5, 0 1, 2 0, 1 2, 0 0 is 20 January 2025, 12:00, as
  // printed in the settlement heading.
  info.replace(2 * 200, 20, moment);
  // Offset 420 is the end of the string, so this appends three bytes instead of replacing any. In
  // ASCII they spell USD, the currency the report is expected to print.
  info.replace(2 * 210, 6, "555344");
  const std::string pamiec = Pamiec({
      {0, Stawki(25, 1, 1, {2300})},
      {1, Raport(25, 1, 10, 1, {12300}, 1)},
  });
  // Type 8 takes its range by numbers and type 1 by dates, over the same memory. The clock still
  // stands in January, but state 12 lets the monthly report through before the month is over.
  for (uint8_t typ : {uint8_t{8}, uint8_t{1}}) {
    // The three header bytes are CP852 codes, and the report must give them back as CP1250. They
    // come before the default header.1 and so replace it.
    Sterownik s(Rejestr(103, "fiscal_state 12\nheader.1 \\xA5\\xA4\\x86\nfiscal_info " + info + "\n", pamiec),
                Droga::Tcp);
    EXPECT_EQ(s.Uruchom([typ] {
      if (typ == 8)
        CalyRaport(typ, Numer(1), Numer(1));
      else
        CalyRaport(typ, Data(25, 1, 1), Data(25, 1, 31));
    }), 0);
    EXPECT_EQ(Polacz(LinieRaportu(s.Plik("WY.TXT"))), Cp1250(typ == 8 ? std::string(Rozliczeniowy) : Miesieczny()));
  }
}

// ---- the range search -------------------------------------------------------------

const std::string PamiecZakresu = Pamiec({
    {0, Stawki(25, 1, 1, {2300})},
    {1, Raport(25, 1, 10, 1, {100})},
    {2, Waluta(25, 1, 11, "EUR")},
    {3, Raport(25, 1, 12, 2, {100})},
    {4, Raport(25, 1, 20, 3, {100})},
});

// Stands in the expected results where no record exists, for example no currency change after the
// first report.
constexpr uint32_t B = BrakNumeruRekordu;

TEST(ZakresRaportu, Tablica) {
  struct Przypadek {
    const char* Nazwa;
    std::string Klucze;
    uint8_t Typ;
    // Both ends are inclusive. Each holds either a date or a report number, depending on Typ.
    TypDataLubNrRaportu Od, Do;
    uint8_t Blad;
    // tax change, currency change, before, first, change after, last, one currency
    std::vector<uint32_t> Wynik;
    // Counts the commands that read records. A value of 0 shows that the request was refused
    // before any record was read, as for a bad date, the wrong state or a month not yet over.
    int Odczyty9A;  // -1: not counted
  };
  // In the first row the range starts on 11 January. Record 1 is the last report before it, record
  // 2 the currency change already in force, and records 3 and 4 the first and last report, so
  // there is one currency. From number 1 the same change lies inside the range, and the last value
  // becomes 0. Dates 13 to 15 fall between two reports and give 71.
  const Przypadek p[] = {
      {"by dates", "", 2, Data(25, 1, 11), Data(25, 1, 31), 0, {0, 2, 1, 3, B, 4, 1}, -1},
      {"by numbers", "", 3, Numer(1), Numer(3), 0, {0, B, B, 1, 2, 4, 0}, -1},
      {"one report", "", 3, Numer(2), Numer(2), 0, {0, 2, 1, 3, B, 3, 1}, -1},
      {"training mode", "fiscal_state 0\n", 2, Data(25, 1, 1), Data(25, 1, 31), 69, {}, 0},
      {"settlement while read-write", "", 6, Data(25, 1, 1), Data(25, 1, 31), 73, {}, 0},
      {"lower above upper", "", 2, Data(25, 2, 1), Data(25, 1, 31), 70, {}, 0},
      {"month 13", "", 2, Data(25, 13, 1), Data(25, 1, 31), 70, {}, 0},
      {"February 29 of 25", "", 2, Data(25, 1, 1), Data(25, 2, 29), 70, {}, 0},
      {"day 0", "", 2, Data(25, 1, 0), Data(25, 1, 31), 70, {}, 0},
      {"after the last report", "", 2, Data(25, 1, 21), Data(25, 1, 31), 71, {}, 6},
      {"numbers beyond", "", 3, Numer(5), Numer(9), 71, {}, 6},
      {"a gap", "", 2, Data(25, 1, 13), Data(25, 1, 15), 71, {}, -1},
      {"month not over", "", 1, Data(25, 1, 1), Data(25, 1, 31), 72, {}, 0},
      {"month over", "clock 250201120000\n", 1, Data(25, 1, 1), Data(25, 1, 31), 0, {0, B, B, 1, 2, 4, 0}, -1},
      {"month over by the state", "fiscal_state 12\n", 4, Data(25, 1, 1), Data(25, 1, 31), 0,
       {0, B, B, 1, 2, 4, 0}, -1},
      {"clock value 10", "clock_values 02050A0102000102000000\n", 1, Data(25, 1, 1), Data(25, 1, 31), 23, {}, 0},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.Nazwa);
    Sterownik s(Rejestr(103, c.Klucze, PamiecZakresu), Droga::Tcp);
    TypNrRekordowDlaRaportuOkresowego z;
    const uint8_t blad = s.Uruchom([&] { UstalonoGraniczneNrRekordowDlaRaportuOkresowego(c.Typ, c.Od, c.Do, z); });
    EXPECT_EQ(blad, c.Blad);
    // The record numbers are compared only after success; after an error only the error number is
    // checked.
    if (c.Blad == 0) {
      EXPECT_EQ((std::vector<uint32_t>{z.OstatniaZmianaStawek, z.OstatniaZmianaWaluty, z.OstatniRaportPrzed,
                                       z.PierwszyRaport, z.ZmianaWaluty, z.OstatniRaport, z.JednaWaluta}),
                c.Wynik);
    }
    // The device is stopped before its exchanges are counted, so the count is final.
    s.Urzadzenie().Stop();
    if (c.Odczyty9A >= 0) {
      EXPECT_EQ(s.Urzadzenie().LiczbaWymian("esc 9A"), c.Odczyty9A);
    }
  }
}

TEST(ZakresRaportu, TervoSTXNiczegoNieWysyla) {
  Sterownik s("[profile]\nprotocols stx\ntype 103\n", Droga::Tcp, {.tervoSTX = true});
  // Error 238 comes from the search itself, so a caller learns it before any output is written.
  EXPECT_EQ(s.Uruchom([] {
    TypNrRekordowDlaRaportuOkresowego z;
    UstalonoGraniczneNrRekordowDlaRaportuOkresowego(2, Data(25, 1, 1), Data(25, 1, 31), z);
  }), 238);
  // The three writing functions are also called alone, each in a run of its own. Each must refuse
  // by itself and write no report line, without relying on the search having failed before.
  for (int krok = 0; krok < 3; ++krok) {
    SCOPED_TRACE(krok);
    EXPECT_EQ(s.Uruchom([krok] {
      TypNrRekordowDlaRaportuOkresowego z;
      if (krok == 0) ZapisanoNaglowekRaportuDoPlikuWyjsciowego(2, z);
      if (krok == 1) ZapisanoRaportObejmujacyJednaWaluteDoPlikuWyjsciowego(z);
      if (krok == 2) ZapisanoStopkeRaportuDoPlikuWyjsciowego();
    }), 238);
    EXPECT_TRUE(LinieRaportu(s.Plik("WY.TXT")).empty());
  }
}

// ACK, KEY and GrandTotal records go to the nearest daily report before them
// with their report number.
TEST(ZakresRaportu, PowiazaniaRekordow) {
  // Record 5 is an ACK for report 1 that stands after report 2, so nearness alone is not enough
  // and the number has to match. Record 7 carries number 9, which no report has, and is linked to
  // nothing.
  const std::string pamiec = Pamiec({
      {0, Stawki(25, 1, 1, {2300})},
      {1, Raport(25, 1, 10, 1, {100})},
      {2, Rekord(0xF4, 25, 1, 10, 1)},
      {3, Rekord(0xF2, 25, 1, 10, 1)},
      {4, Raport(25, 1, 11, 2, {100})},
      {5, Rekord(0xE6, 25, 1, 10, 1)},
      {6, Rekord(0xE6, 25, 1, 11, 2)},
      {7, Rekord(0xE6, 25, 1, 11, 9)},
  });
  // With the upper bound 1 only report 1 is in the range. Its ACK in record 5 must still be found
  // beyond the last report, while record 4 outside the range stays without links.
  for (int gorna : {1, 2}) {
    SCOPED_TRACE(gorna);
    Sterownik s(Rejestr(103, "", pamiec), Droga::Tcp);
    std::vector<int32_t> l;
    EXPECT_EQ(s.Uruchom([&] {
      TypNrRekordowDlaRaportuOkresowego z;
      if (!UstalonoGraniczneNrRekordowDlaRaportuOkresowego(3, Numer(1), Numer(gorna), z)) return;
      for (uint32_t n : {1u, 4u}) {
        // The entry is read inside the run because the record table belongs to one operation.
        const RekordZPamieciFiskalnej* w = WpisRekorduZPamieciFiskalnej(n);
        l.insert(l.end(), {w->RekordACK, w->RekordKEY, w->RekordGrandTotal});
      }
    }), 0);
    // The links are signed and the constant is not, hence the casts. The order is ACK, KEY,
    // GrandTotal, first for record 1 and then for record 4.
    EXPECT_EQ(l, (std::vector<int32_t>{5, 3, 2, gorna == 2 ? 6 : static_cast<int32_t>(B), static_cast<int32_t>(B),
                                       static_cast<int32_t>(B)}));
  }
}

// ---- reading records ---------------------------------------------------------------

TEST(RekordyPamieci, WymianyNaRekord) {
  // Record 1 answers correctly, record 2 fails its check every time, and record 3 fails twice and
  // then passes. Together with record 20 above H this covers each way a read can go.
  const std::string pamiec = Pamiec({{1, Raport(25, 1, 10, 1, {100})}}) + Rekord(0xFC, 25, 1, 10, 2).Linia(2, "bad") +
                             Rekord(0xFC, 25, 1, 10, 3).Linia(3, "bad=2");
  Sterownik s(Rejestr(103, "checksum_records 10\nfiscal_info 0102\n", pamiec), Droga::Tcp);
  std::vector<int> wyniki;
  uint8_t pierwsze[64] = {}, drugie[64] = {};
  EXPECT_EQ(s.Uruchom([&] {
    PustaTablica();
    wyniki.push_back(OdczytanoRekordZPamieciFiskalnej(1));
    std::memcpy(pierwsze, BajtyOdebrane + 1, 63);
    // The buffer is wiped between the two reads, so equal bytes afterwards prove that the second
    // read filled it again. The exchange count then shows that it did so from the table, without
    // asking the device.
    std::memset(BajtyOdebrane, 0, 64);
    wyniki.push_back(OdczytanoRekordZPamieciFiskalnej(1));
    std::memcpy(drugie, BajtyOdebrane + 1, 63);
    // The read still reports success after ten failed checks, with the record kept as it came. A
    // caller must ask RekordMaPoprawnaSumeKontrolna to learn that it is damaged; for record 2 that
    // gives 0.
    wyniki.push_back(OdczytanoRekordZPamieciFiskalnej(2));
    wyniki.push_back(RekordMaPoprawnaSumeKontrolna(2));
    wyniki.push_back(OdczytanoRekordZPamieciFiskalnej(3));
    wyniki.push_back(RekordMaPoprawnaSumeKontrolna(3));
    wyniki.push_back(OdczytanoRekordZPamieciFiskalnej(20));
  }), 0);
  EXPECT_EQ(wyniki, (std::vector<int>{1, 1, 1, 0, 1, 1, 1}));
  EXPECT_EQ(std::memcmp(pierwsze, drugie, 63), 0);
  EXPECT_EQ(pierwsze[0], 0xFC);
  s.Urzadzenie().Stop();
  // 1 once, 2 ten times, 3 three times, 20 (above H) twice.
  EXPECT_EQ(s.Urzadzenie().LiczbaWymian("esc 9A"), 1 + 10 + 3 + 2);
}

TEST(RekordyPamieci, ZmiennyRekordPowyzejH) {
  Sterownik s(Rejestr(103, "checksum_records 10\nfiscal_info 0102\nfiscal_info_changing yes\n", ""), Droga::Tcp);
  // A record above H is asked for twice. Here the device changes its answer between the two, so
  // the record cannot be relied on and the read ends with 46.
  EXPECT_EQ(s.Uruchom([] { OdczytanoRekordZPamieciFiskalnej(20); }), 46);
}

// ---- decoding ----------------------------------------------------------------------

TEST(DrukRekordu, TekstyLiczb) {
  // Each row gives the value, the number of decimal places, whether thousands are grouped, and the
  // text. 1234567 with 2 places is 12.345,67 and 5 is 0,05, padded with zeros. Grouping touches
  // only the whole part, and 999 with 2 places has none.
  const struct {
    int64_t v;
    uint8_t m;
    bool g;
    const char* t;
  } p[] = {{1234567, 2, true, "12.345,67"}, {5, 2, true, "0,05"},     {1234567, 0, false, "1234567"},
           {1000, 0, true, "1.000"},        {0, 2, true, "0,00"},     {123456789012345, 2, true, "1.234.567.890.123,45"},
           {999, 2, true, "9,99"},          {100000, 2, false, "1000,00"}};
  for (const auto& c : p) {
    std::string t;
    NapisZMiejscamiPoPrzecinkuZLiczbyTypNajdluzszyInt(c.v, c.m, t, c.g);
    EXPECT_EQ(t, c.t) << c.v;
  }
  // One decimal digit per byte: 2 4, 0 1, 1 5, 0 9, 3 0 gives 24r01.15 09:30. This is not the BCD
  // form used for record dates.
  uint8_t w[10] = {2, 4, 0, 1, 1, 5, 0, 9, 3, 0};
  std::string d, g;
  Zamiana10BajtowNaDateIGodzineString(w, d, g);
  EXPECT_EQ(d + " " + g, "24r01.15 09:30");
}

TEST(DrukRekordu, PodatkiIStawki) {
  const std::string pamiec = Pamiec({
      {0, Stawki(25, 1, 1, {2300, 2300, Zwolniona, Nieuzywana, 0})},
      {1, Raport(25, 1, 10, 1, {12300, 100, 500, 999, 700})},
  });
  Sterownik s(Rejestr(103, "", pamiec), Droga::Tcp);
  TypDaneDoDrukowaniaRekordu d;
  EXPECT_EQ(s.Uruchom([&] {
    PustaTablica();
    // The rate record has to be decoded first, into the same structure. A daily report holds only
    // gross amounts, and decoding it uses the rates left there.
    WyciagnietoDaneDoDrukowaniaRekordu(0, d);
    WyciagnietoDaneDoDrukowaniaRekordu(1, d);
  }), 0);
  // An exempt slot has its own flag without the active one, an unused slot has none, and a rate of
  // 0 is active but lacks the nonzero flag.
  EXPECT_EQ((std::vector<int>{d.FlagiStawki[0], d.FlagiStawki[2], d.FlagiStawki[3], d.FlagiStawki[4]}),
            (std::vector<int>{StawkaAktywna | StawkaNiezerowa, StawkaZwolniona, 0, StawkaAktywna}));
  EXPECT_EQ(d.StawkaTekst[0], "23,00%");
  EXPECT_EQ(d.StawkaTekst[2], "ZW.PTU");
  EXPECT_EQ(d.StawkaTekst[4], " 0,00%");
  const auto& r = d.Raport;
  // At 23% the tax in 100 is 100 * 23 / 123 = 18,7, rounded to 19, and the net is the rest, 81.
  // The 999 under the unused slot is dropped, while the 700 at rate 0 is all net.
  EXPECT_EQ((std::vector<int64_t>{r.Podatek[0], r.Netto[0], r.Podatek[1], r.Netto[1], r.Netto[2], r.Netto[3],
                                  r.Netto[4]}),
            (std::vector<int64_t>{2300, 10000, 19, 81, 500, 0, 700}));
  EXPECT_EQ(r.Zwolnione, 500);
  EXPECT_EQ(r.PodatekRazem, 2319);
  EXPECT_EQ(r.Naleznosc, 12300 + 100 + 500 + 700);
  EXPECT_EQ(d.Suma.Netto[2], 0);  // exempt sales are summed apart
  EXPECT_EQ(d.Suma.Zwolnione, 500);
}

// GrandTotal amounts begin at data byte 10 under a short unique number, at 8
// under a long one; zero start-of-sales bytes give no text.
TEST(DrukRekordu, GrandTotalIMomentySprzedazy) {
  Rekord gt(0xF4, 25, 1, 10, 1);
  // One record serves both layouts: 777 stands where the short layout has its first tax amount,
  // and 888 at 43, where the long layout has the total after seven amounts of five bytes. Reading
  // with the wrong offset would miss the expected value.
  gt.Kwota(10, 777, true).Kwota(8 + 35, 888, true);
  for (bool dlugi : {false, true}) {
    SCOPED_TRACE(dlugi);
    Sterownik s(Rejestr(116, dlugi ? "unique_long ABC12345678901\n" : "", Pamiec({{1, gt}})), Droga::Tcp);
    TypDaneDoDrukowaniaRekordu d;
    EXPECT_EQ(s.Uruchom([&] {
      PustaTablica();
      WyciagnietoDaneDoDrukowaniaRekordu(1, d);
    }), 0);
    EXPECT_EQ(dlugi ? d.Raport.Naleznosc : d.Raport.Podatek[0], dlugi ? 888 : 777);
  }
  Rekord r = Raport(25, 1, 10, 1, {100});
  // Puts the first sale, 25 01 10 20 15 in BCD, into bytes 52 to 56. Byte 52 is also the top byte
  // of the cancelled value that Raport wrote, so this has to come after that call. The bytes that
  // follow stay zero, and Koniec comes out empty.
  r.Bajt(52, 0x25).Bajt(53, 0x01).Bajt(54, 0x10).Bajt(55, 0x20).Bajt(56, 0x15);
  Sterownik s(Rejestr(132, "version 3\nunique_long ABC12345678901\n", Pamiec({{0, Stawki(25, 1, 1, {2300})}, {1, r}})),
              Droga::Tcp);
  TypDaneDoDrukowaniaRekordu d;
  EXPECT_EQ(s.Uruchom([&] {
    PustaTablica();
    WyciagnietoDaneDoDrukowaniaRekordu(0, d);
    WyciagnietoDaneDoDrukowaniaRekordu(1, d);
  }), 0);
  EXPECT_EQ(d.Raport.Poczatek, "25r01.10 g.20:15");
  EXPECT_EQ(d.Raport.Koniec, "");
}

// ---- faults ------------------------------------------------------------------------

const std::string PamiecKrotka = Pamiec({
    {0, Stawki(25, 1, 1, {2300})},
    {1, Raport(25, 1, 10, 1, {12300}, 1)},
    {2, Raport(25, 1, 12, 2, {100}, 3)},
});

TEST(RaportOkresowyBledy, PelnyDysk) {
  Sterownik s(Rejestr(103, "", PamiecKrotka), Droga::Tcp);
  rlimit przed{};
  getrlimit(RLIMIT_FSIZE, &przed);
  // Going over the file size limit raises SIGXFSZ, which ends the process by default. Ignored, it
  // turns into a failed write, which looks to the report like a full disk.
  auto* sygnal = signal(SIGXFSZ, SIG_IGN);
  const uint8_t blad = s.Uruchom([&] {
    // Room for the output's header and a few report lines.
    rlimit r = przed;
    // Only the soft limit is lowered, so the process may raise it again without special rights.
    r.rlim_cur = 400;
    setrlimit(RLIMIT_FSIZE, &r);
    CalyRaport(3, Numer(1), Numer(2));
    // The limit holds for every file of the process, so it is lifted before the run finishes its
    // own work. The second call after the run covers a run that ended before reaching this line.
    setrlimit(RLIMIT_FSIZE, &przed);
  });
  setrlimit(RLIMIT_FSIZE, &przed);
  signal(SIGXFSZ, sygnal);
  EXPECT_EQ(blad, 17);
  const auto linie = LinieRaportu(s.Plik("WY.TXT"));
  // What was written before the failure stays in the file. The assertion stops the test here if
  // too few lines exist, since the next check reads the first of them.
  ASSERT_GE(linie.size(), 3u);
  EXPECT_EQ(linie[0].substr(0, 5), "SKLEP");
}

TEST(RaportOkresowyBledy, OdczytWTrakcieRaportu) {
  // The second clock read (the footer's time) goes unanswered.
  Sterownik s(Rejestr(103, "", PamiecKrotka), Droga::Tcp, {.timeout = 1}, "esc=35/2 silent\n");
  const uint8_t blad = s.Uruchom([] { CalyRaport(3, Numer(1), Numer(2)); });
  EXPECT_NE(blad, 0);
  // Everything up to the totals' closing rule stays; no footer.
  const auto linie = LinieRaportu(s.Plik("WY.TXT"));
  // The 44 lines are 12 of heading and rates, 10 for each of the two daily reports and 12 of
  // totals. The footer needs the clock again, so its failure must cost nothing that was written
  // before it.
  ASSERT_EQ(linie.size(), 44u);
  EXPECT_EQ(linie[42].substr(0, 15), "Ilo\x9C\xE6 paragon\xF3w");
  EXPECT_EQ(linie[43], std::string(40, '-'));
}

TEST(RaportOkresowyBledy, ZamkniecieKartyBezACK) {
  Rekord karta(0xD6, 25, 1, 11, 0);
  // No ACK record carries this label, so the daily reports on the card cannot be found, and the
  // report ends with 77 rather than print a card without its range.
  karta.Tekst(30, "KARTA-9");
  Sterownik s(Rejestr(154, "", Pamiec({{0, Stawki(25, 1, 1, {2300})},
                                        {1, Raport(25, 1, 10, 1, {100})},
                                        {2, karta},
                                        {3, Raport(25, 1, 12, 2, {100})}})),
              Droga::Tcp);
  EXPECT_EQ(s.Uruchom([] { CalyRaport(3, Numer(1), Numer(2)); }), 77);
}

TEST(RaportOkresowyBledy, WywolanieZBledemNicNiePisze) {
  Sterownik s(Rejestr(103, "", PamiecKrotka), Droga::Tcp);
  std::vector<int> w;
  EXPECT_EQ(s.Uruchom([&] {
    TypNrRekordowDlaRaportuOkresowego z;
    // The error is set inside the run, just before the calls. Each function must return 0 at once,
    // write nothing and leave 99 in place for the run to return.
    UstawienieBledu(99);
    w = {ZapisanoNaglowekRaportuDoPlikuWyjsciowego(2, z), ZapisanoRaportObejmujacyJednaWaluteDoPlikuWyjsciowego(z),
         ZapisanoStopkeRaportuDoPlikuWyjsciowego()};
  }), 99);
  EXPECT_EQ(w, (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(LinieRaportu(s.Plik("WY.TXT")).empty());
}

// The information area says the device is still read-write: error 73 after
// the header's first lines.
TEST(RaportOkresowyBledy, ObszarInformacjiZapisOdczyt) {
  std::string info(420, '0');
  // State 12 lets the range search pass, but status byte 195 is 04 and not the 00 of a read-only
  // device. The mismatch is found only when the heading needs the moment of the change.
  info.replace(2 * 195, 2, "04");
  Sterownik s(Rejestr(103, "fiscal_state 12\nfiscal_info " + info + "\n", PamiecKrotka), Droga::Tcp);
  EXPECT_EQ(s.Uruchom([] { CalyRaport(8, Numer(1), Numer(2)); }), 73);
  const auto linie = LinieRaportu(s.Plik("WY.TXT"));
  // The two shop lines, the date at index 2 and one more line are already out when the area is
  // checked, and they remain in the file.
  ASSERT_EQ(linie.size(), 4u);
  EXPECT_EQ(linie[2].substr(0, 11), "dn.25r01.31");
}

// No tax-rate change before the range: none printed, no rate active, no
// record 65535 asked for.
TEST(RaportOkresowyBledy, BezZmianyStawek) {
  // The first report stands in record 0 with no rate record before it. With no rate active its
  // gross 123,00 has no slot to be split in, so amounts print as 0,00 and no PTU line appears.
  Sterownik s(Rejestr(103, "", Pamiec({{0, Raport(25, 1, 10, 1, {12300}, 1)}})), Droga::Tcp);
  EXPECT_EQ(s.Uruchom([] { CalyRaport(3, Numer(1), Numer(1)); }), 0);
  const std::string t = Polacz(LinieRaportu(s.Plik("WY.TXT")));
  EXPECT_EQ(t.find("PTU A"), std::string::npos);
  EXPECT_NE(t.find("0,00|"), std::string::npos);
  s.Urzadzenie().Stop();
  // The number standing for "no record" must not be sent to the device as if it were a real one;
  // the transcript would show it.
  EXPECT_EQ(s.Urzadzenie().Transkrypt().find("fiscal record 65535"), std::string::npos);
}


// ---- the record space and the operation ------------------------------------------

// A device with no record under the check sum (H = -1): both walks over
// 0..H are empty, the range search ends at once with 71, the highest
// RAM-reset number is 0.  A third record read would go unanswered.
TEST(ZakresRaportu, BrakRekordowPodSuma) {
  const std::string pamiec = Pamiec({{0, Stawki(25, 1, 1, {2300})}, {1, Raport(25, 1, 10, 1, {100})}});
  // Two records exist, but none is covered by the check sum. H is then -1, and a walk that held it
  // as an unsigned number would run through the whole number range instead of ending at once.
  Sterownik s(Rejestr(103, "checksum_records 0\nblock128_count 20\n", pamiec), Droga::Tcp, {.timeout = 1},
              "esc=9A/3 silent\n");
  EXPECT_EQ(s.Uruchom([] {
    TypNrRekordowDlaRaportuOkresowego z;
    UstalonoGraniczneNrRekordowDlaRaportuOkresowego(2, Data(25, 1, 1), Data(25, 1, 31), z);
  }), 71);
  // Preset to 9 so that the expected 0 shows the function wrote the value itself.
  uint8_t zerowania = 9;
  bool wynik = false;
  EXPECT_EQ(s.Uruchom([&] { wynik = UstalonoMaxNumerZerowaniaRAM(zerowania); }), 0) << s.Plik("RAPORT.TXT");
  EXPECT_TRUE(wynik);
  EXPECT_EQ(zerowania, 0);
  s.Urzadzenie().Stop();
  // One device serves both runs, so the count of 0 covers the range search and the search for the
  // highest reset number.
  EXPECT_EQ(s.Urzadzenie().LiczbaWymian("esc 9A"), 0);
}

// The record table belongs to the operation: a second operation on another
// register reads that register's records.
TEST(RekordyPamieci, TablicaNowejOperacji) {
  // Runs a search and then decodes record 1 on a register of its own, and returns how many record
  // reads that took. The decoded data goes to the caller, while the register ends with the call.
  const auto odczyt = [](const std::string& pamiec, TypDaneDoDrukowaniaRekordu& d) {
    Sterownik s(Rejestr(103, "", pamiec), Droga::Tcp);
    EXPECT_EQ(s.Uruchom([&] {
      TypNrRekordowDlaRaportuOkresowego z;
      UstalonoGraniczneNrRekordowDlaRaportuOkresowego(3, Numer(1), Numer(999), z);
      // The search may end with an error, which is dropped here. The search only serves to fill
      // the table, and the run's result of 0 then speaks for the decoding alone.
      NumerBledu = 0;
      WyciagnietoDaneDoDrukowaniaRekordu(1, d);
    }), 0);
    s.Urzadzenie().Stop();
    return s.Urzadzenie().LiczbaWymian("esc 9A");
  };
  TypDaneDoDrukowaniaRekordu a, b;
  EXPECT_GT(odczyt(Pamiec({{0, Stawki(25, 1, 1, {2300})}, {1, Raport(25, 1, 10, 1, {100})}}), a), 0);
  EXPECT_EQ(a.NrRaportu, 1);
  // The second register: only the record is read, no range search first.
  Sterownik s(Rejestr(103, "", Pamiec({{0, Stawki(24, 6, 1, {2300})}, {1, Raport(24, 6, 30, 77, {100})}})),
              Droga::Tcp);
  EXPECT_EQ(s.Uruchom([&] { WyciagnietoDaneDoDrukowaniaRekordu(1, b); }), 0);
  EXPECT_EQ(b.NrRaportu, 77);
  EXPECT_EQ(b.DataTekst, "24r06.30");
  s.Urzadzenie().Stop();
  EXPECT_GT(s.Urzadzenie().LiczbaWymian("esc 9A"), 0);
}

// On a Fruva printer a daily report with goods changes and a goods-deleting
// RAM reset counts once among the reports with goods-database changes.
TEST(RaportOkresowy, FruvaRaportZeZmianamiLiczonyRaz) {
  Rekord zerowanie = ZerowanieRAM(25, 1, 11, 1, true);
  zerowanie.Liczba(13, 7, 3);  // data byte 10 bit 0 clear: mark B, seven goods deleted
  // The reset in record 2 falls to report 2, which also has 4 goods changes of its own. Counting
  // both causes separately would give 2 in the totals where 1 is expected.
  const std::string pamiec = Pamiec({
      {0, Stawki(25, 1, 1, {2300})},
      {1, Raport(25, 1, 10, 1, {100}, 1)},
      {2, zerowanie},
      {3, Raport(25, 1, 12, 2, {100}, 1, 4)},
  });
  Sterownik s(Rejestr(105, "", pamiec), Droga::Tcp);
  EXPECT_EQ(s.Uruchom([] { CalyRaport(3, Numer(1), Numer(2)); }), 0);
  const std::string t = Polacz(LinieRaportu(s.Plik("WY.TXT")));
  // The seven deleted goods of the reset are printed with five digits.
  EXPECT_NE(t.find("00007|"), std::string::npos) << t;
  // The text is split in two because C is a hex digit and would otherwise be read as part of the
  // escape before it. The position found marks the start of the totals, as the daily part prints a
  // similar line with its own count.
  const std::size_t sumy = t.find("\xA3\xA5" "CZNY RAPORT OKRESOWY");
  // The search below and the substr in its message both start at this position, so the test must
  // stop here when the title is missing.
  ASSERT_NE(sumy, std::string::npos) << t;
  EXPECT_NE(t.find("Wykonano zmiany w bazie towarowej      1|", sumy), std::string::npos) << t.substr(sumy);
}

// Records whose check failed bound nothing: the range ends at the last good
// report, and a damaged currency change splits nothing; the one the report
// passes over is counted as damaged.
TEST(RaportOkresowy, RekordyZBlednaSumaNieSaGranicami) {
  {
    // The second report fails its check, so the range asked for to 31 January has to end at record
    // 1, with 10 January and number 0001 on both sides.
    const std::string pamiec = Pamiec({{0, Stawki(25, 1, 1, {2300})}, {1, Raport(25, 1, 10, 1, {100}, 1)}}) +
                               Raport(25, 1, 12, 2, {100}, 1).Linia(2, "bad");
    Sterownik s(Rejestr(103, "", pamiec), Droga::Tcp);
    EXPECT_EQ(s.Uruchom([] { CalyRaport(2, Data(25, 1, 1), Data(25, 1, 31)); }), 0);
    const auto l = LinieRaportu(s.Plik("WY.TXT"));
    const std::string t = Polacz(l);
    EXPECT_NE(t.find("od dn.25r01.10            do dn.25r01.10|\nnr rap. 0001                nr rap. 0001|"),
              std::string::npos)
        << t;
    // A bound taken from the damaged record could leave the end date blank, which would print as
    // "do dn. " without digits.
    EXPECT_EQ(t.find("do dn. "), std::string::npos) << t;
  }
  {
    // The damaged currency change stands between two good reports. Cutting 16 characters removes
    // the second "[fiscal_memory]" heading with its line end, so all records stay in one section.
    const std::string pamiec = Pamiec({{0, Stawki(25, 1, 1, {2300})}, {1, Raport(25, 1, 10, 1, {100}, 1)}}) +
                               Waluta(25, 1, 11, "EUR").Linia(2, "bad") +
                               Pamiec({{3, Raport(25, 1, 12, 2, {100}, 1)}}).substr(16);
    Sterownik s(Rejestr(103, "", pamiec), Droga::Tcp);
    EXPECT_EQ(s.Uruchom([] { CalyRaport(3, Numer(1), Numer(2)); }), 0);
    const std::string t = Polacz(LinieRaportu(s.Plik("WY.TXT")));
    // Neither the title for several currencies nor a currency heading may appear: the report stays
    // in one part from 10 to 12 January, and the damaged record shows only in the closing line
    // about damaged records.
    EXPECT_EQ(t.find("WALUTACH EWIDENCYJNYCH"), std::string::npos) << t;
    EXPECT_EQ(t.find("DLA WALUTY EWIDENCYJNEJ"), std::string::npos) << t;
    EXPECT_NE(t.find("od dn.25r01.10            do dn.25r01.12|"), std::string::npos) << t;
    EXPECT_NE(t.find("Wyst\xB9pi\xB3y uszkodzone rekordy"), std::string::npos) << t;
  }
}

}  // namespace
