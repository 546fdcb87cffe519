// Test helpers of the controller frames: the controller's side of a frame
// built independently of the link's own coder (bitwise CRC-16/ARC and 7-in-8
// code written from the frame layout), and a controller on a pseudo
// terminal reached over the serial cable (protocol 1, transport 0).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/linie.h"
#include "frame/sysstrin.h"
#include "link/modster.h"
#include "test_link_pty.h"

namespace modster_testy {

// CRC-16/ARC bit by bit: reflected polynomial A001h, initial value 0.
inline uint16_t CRC16Bitowo(const Bajty& b) {
  uint16_t c = 0;
  for (uint8_t x : b) {
    c ^= x;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
  }
  return c;
}

// Groups of seven, each after a group byte 80h holding their bits 7 in bits
// 6..0; every byte goes out with bit 7 set.
inline Bajty Kod7w8(const Bajty& cialo) {
  Bajty w;
  for (std::size_t g = 0; g < cialo.size(); g += 7) {
    std::size_t grupa = w.size();
    w.push_back(0x80);
    for (std::size_t k = 0; k < 7 && g + k < cialo.size(); ++k) {
      if (cialo[g + k] & 0x80) w[grupa] = static_cast<uint8_t>(w[grupa] | (0x40 >> k));
      w.push_back(static_cast<uint8_t>(cialo[g + k] | 0x80));
    }
  }
  return w;
}

inline std::size_t RozmiarPoKodowaniu(std::size_t n) { return n + n / 7 + (n % 7 ? 1 : 0); }

// A whole frame: "TERVO", then the coded body L, `pola`, CRC low, CRC high.
// crcXor spoils the check sum on purpose.
inline Bajty RamkaKontrolera(const Bajty& pola, uint16_t crcXor = 0) {
  Bajty cialo{static_cast<uint8_t>(RozmiarPoKodowaniu(pola.size() + 3))};
  cialo.insert(cialo.end(), pola.begin(), pola.end());
  uint16_t crc = static_cast<uint16_t>(CRC16Bitowo(cialo) ^ crcXor);
  cialo.push_back(static_cast<uint8_t>(crc & 0xFF));
  cialo.push_back(static_cast<uint8_t>(crc >> 8));
  Bajty w{'T', 'E', 'R', 'V', 'O'};
  Bajty k = Kod7w8(cialo);
  w.insert(w.end(), k.begin(), k.end());
  return w;
}

// The controller's answer: status and data.
inline Bajty Odpowiedz(uint8_t status, const Bajty& dane = {}, uint16_t crcXor = 0) {
  Bajty pola{status};
  pola.insert(pola.end(), dane.begin(), dane.end());
  return RamkaKontrolera(pola, crcXor);
}

// The PC's frame of a control code (channel 1, 9600 Bd).
inline Bajty RamkaKodu(uint8_t kod, const Bajty& dane = {}) {
  Bajty pola{0x00, 0, 0, 0, kod};
  pola.insert(pola.end(), dane.begin(), dane.end());
  return RamkaKontrolera(pola);
}

// Length of the PC's frame of a control code with d data bytes, and of a
// sequence with d data bytes.
inline std::size_t DlugoscRamkiKodu(std::size_t d) { return 5 + RozmiarPoKodowaniu(8 + d); }
inline std::size_t DlugoscRamkiSekwencji(std::size_t d) { return 5 + RozmiarPoKodowaniu(9 + d); }

inline Bajty Tekst(const std::string& s) { return Bajty(s.begin(), s.end()); }

inline Bajty Polacz(std::initializer_list<Bajty> czesci) {
  Bajty w;
  for (const auto& c : czesci) w.insert(w.end(), c.begin(), c.end());
  return w;
}

// The controller's state as a run finds it.
inline void ZerowanieStanuKontrolera() {
  LicznikRetransmisjiZKontroleraModemu = 0;
  LicznikRetransmisjiDoKontroleraModemu = 0;
  MaksymalnyWskaznikOdczytuZBuforaModemu = 0;
  WskaznikOdczytuZBuforaModemu = 0;
  OdebranoPierwszaCzescDanych = 0;
  OdebranoCoNajmniejJedenBajtZModemu = 0;
  NowaAutoryzacja.Wyczysc();
  IloscDzwonkowWKontrolerzeModemu = 0;
  DodatkoweParametry1WKontrolerzeModemu = 0;
  DodatkoweParametry2WKontrolerzeModemu = 0;
  Autoryzacja = "TERVO123";
  NrKanaluWKontrolerzeModemu = 1;
  SzybkoscTransmisjiMiedzyKasaIKontrolerem = 9600;
  MaksymalnaLiczbaRetransmisji = 3;
  LogTransmisjiProtokolemDromix.Wyczysc();
  LogTransmisji.Wyczysc();
}

// A controller on the serial cable: the test plays it on the pty.
class KontrolerNaKablu : public ::testing::Test {
 protected:
  void SetUp() override {
    ZerowanieStanuLaczaDoTestu();
    ZerowanieStanuKontrolera();
    ASSERT_TRUE(u.Gotowe());
    InicjujKompletniePortSzeregowy();
    ASSERT_EQ(NumerBledu, 0);
    ASSERT_TRUE(ZainicjowanoPortSzeregowy);
    TypProtokoluTransmisji = ProtokolTervoESCWRamkachKontrolera;
  }
  void TearDown() override {
    u.CzekajNaSkrypt();
    ZerowanieStanuLaczaDoTestu();
    ZerowanieStanuKontrolera();
  }
  // Everything the PC sent, once the script has ended and at least `ile`
  // bytes have come through the pty (which hands bytes on a moment later).
  Bajty Wyslane(std::size_t ile = 0) {
    u.CzekajNaSkrypt();
    if (ile == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Bajty w = u.Wszystkie();
    for (int i = 0; i < 5000 && w.size() < ile; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      w = u.Wszystkie();
    }
    return w;
  }
  UrzadzenieTestowe u;
};

// The same with the transmission log TRANS.TXT switched on.
class KontrolerZLogiem : public KontrolerNaKablu {
 protected:
  void SetUp() override {
    KontrolerNaKablu::SetUp();
    char wzor[] = "/tmp/tervo-modster-log-XXXXXX";
    ASSERT_NE(mkdtemp(wzor), nullptr);
    katalog_ = wzor;
    plik_ = katalog_ + "/TRANS.TXT";
    std::ofstream(plik_).close();
    PelnaNazwaPlikuLogaTransmisji = plik_.c_str();
    KoniecLiniiTekstu = "\r\n";
    LogowacTransmisje = 1;
  }
  void TearDown() override {
    LogowacTransmisje = 0;
    unlink(plik_.c_str());
    rmdir(katalog_.c_str());
    KontrolerNaKablu::TearDown();
  }
  std::string Calosc() {
    std::ifstream f(plik_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // The texts of the log lines, without the date.
  std::vector<std::string> Linie() {
    std::vector<std::string> w;
    std::istringstream in(Calosc());
    std::string l;
    while (std::getline(in, l)) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      std::size_t d = l.find("]: ");
      w.push_back(d == std::string::npos ? l : l.substr(d + 3));
    }
    return w;
  }
  std::string katalog_, plik_;
};

// A log line of bytes: "PC > x54|x45|...".
inline std::string LiniaBajtow(const char* przedrostek, const Bajty& b) {
  std::string w = przedrostek;
  char x[8];
  for (std::size_t i = 0; i < b.size(); ++i) {
    std::snprintf(x, sizeof x, "%sx%02X", i ? "|" : "", b[i]);
    w += x;
  }
  return w;
}

}  // namespace modster_testy
