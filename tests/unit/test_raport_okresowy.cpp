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

std::string Rejestr(int typ, const std::string& dodatki) {
  return "[profile]\nprotocols esc\ntype " + std::to_string(typ) +
         "\nversion 1\nfiscal_state 8\nunique ABC12345678\nnumber 07\nheader_lines 2\nheader.1 SKLEP\n"
         "header.2 ul. Dluga 1\nclock 250131183000\n" +
         dodatki;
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
  Sterownik s(Rejestr(103, pamiec), Droga::Tcp);
  EXPECT_EQ(s.Uruchom([] { CalyRaport(2, Data(25, 1, 1), Data(25, 1, 31)); }), 0);
  std::printf("%s", Polacz(LinieRaportu(s.Plik("WY.TXT"))).c_str());
}

TEST(RaportOkresowy, ZmianaWaluty) {
  const std::string pamiec = Pamiec({
      {0, Stawki(25, 1, 1, {2300})},
      {1, Raport(25, 1, 10, 1, {12300}, 1)},
      {2, Waluta(25, 1, 11, "EUR")},
      {3, Raport(25, 1, 12, 2, {1230}, 2)},
  });
  Sterownik s(Rejestr(103, pamiec), Droga::Tcp);
  EXPECT_EQ(s.Uruchom([] { CalyRaport(3, Numer(1), Numer(2)); }), 0);
  std::printf("%s", Polacz(LinieRaportu(s.Plik("WY.TXT"))).c_str());
}

}  // namespace
