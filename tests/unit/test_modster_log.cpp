// The controller's frames in the transmission log TRANS.TXT: the frame
// lines before the byte lines of the sequence, and no secret in either: the
// controller password, the cashier passwords of B0h, B1h and 89h (sub-tables
// 25h and 26h) inside frames, and the AT strings (a PIN among them).
#include "test_modster_pomoc.h"

namespace {

using namespace modster_testy;

// The log line of a frame with the bytes at these indices hidden.
std::string LiniaZUkrytymi(const char* przedrostek, const Bajty& b, std::initializer_list<std::size_t> ukryte) {
  std::string w = przedrostek;
  char x[8];
  for (std::size_t i = 0; i < b.size(); ++i) {
    bool u = std::find(ukryte.begin(), ukryte.end(), i) != ukryte.end();
    if (u)
      std::snprintf(x, sizeof x, "%sx**", i ? "|" : "");
    else
      std::snprintf(x, sizeof x, "%sx%02X", i ? "|" : "", b[i]);
    w += x;
  }
  return w;
}

// The secret bytes of the tests and their coded forms (bit 7 set).
const Bajty Haslo = {0x5A, 0x5B, 0x5C, 0x5D};
void BezTajemnic(const std::string& log) {
  for (const char* x : {"x5A", "x5B", "x5C", "x5D", "xDA", "xDB", "xDC", "xDD"})
    EXPECT_EQ(log.find(x), std::string::npos) << x << " in\n" << log;
}

TEST_F(KontrolerZLogiem, RamkiPrzedBajtamiSekwencji) {
  BajtyDoPoslania[1] = 0x01;
  const Bajty ramka = RamkaKontrolera({0x30, 1, 0, 0, 0x1B, 0x90, 0x01});
  const Bajty odpowiedz = Odpowiedz(0, {0x06});
  u.Kroki({{ramka.size(), odpowiedz}});
  PoslanieSekwencjiSterujacej(0x90, 1, 1, 0);
  ASSERT_EQ(NumerBledu, 0);
  u.CzekajNaSkrypt();
  EXPECT_EQ(Linie(), (std::vector<std::string>{LiniaBajtow("PC > ", ramka), LiniaBajtow("PC < ", odpowiedz),
                                               "   > x1B|x90", "   < x06", "   > x01"}));
}

TEST_F(KontrolerZLogiem, HasloKontroleraNigdyWLogu) {
  // Code 3 ("TERVO123") and code 2 ("NOWEHASL"): everything after the coded
  // control code is hidden, and so is the first group byte (it carries bit 7
  // of the password's first character).
  u.Kroki({{DlugoscRamkiKodu(8), Odpowiedz(0)}, {DlugoscRamkiKodu(8), Odpowiedz(0)}});
  ObslugaDodatkowychRozkazowKM(KodAutoryzacji);
  ASSERT_EQ(NumerBledu, 0);
  WpisanieHaslaDlaAutoryzacjiDoKontroleraModemu("NOWEHASL");
  ASSERT_EQ(NumerBledu, 0);
  u.CzekajNaSkrypt();
  const std::string ukryteHaslo = "|x**|x**|x**|x**|x**|x**|x**|x**|x**|x**|x**|x**";
  const std::string odpowiedz = LiniaBajtow("PC < ", Odpowiedz(0));
  EXPECT_EQ(Linie(), (std::vector<std::string>{
                         "PC > x54|x45|x52|x56|x4F|x**|x93|x80|x80|x80|x80|x83" + ukryteHaslo, odpowiedz,
                         "PC > x54|x45|x52|x56|x4F|x**|x93|x80|x80|x80|x80|x82" + ukryteHaslo, odpowiedz}));
}

TEST_F(KontrolerZLogiem, AutoryzacjaWOdzyskiwaniuSekwencji) {
  BajtyDoPoslania[1] = 0x01;
  const Bajty ramka = RamkaKontrolera({0x30, 1, 0, 0, 0x1B, 0x90, 0x01});
  u.Kroki({{ramka.size(), Odpowiedz(0x10)}, {DlugoscRamkiKodu(8), Odpowiedz(0)}, {ramka.size(), Odpowiedz(0, {0x06})}});
  PoslanieSekwencjiSterujacej(0x90, 1, 1, 0);
  ASSERT_EQ(NumerBledu, 0);
  u.CzekajNaSkrypt();
  const std::string log = Calosc();
  EXPECT_NE(log.find("PC > x54|x45|x52|x56|x4F|x**|x93|x80|x80|x80|x80|x83|x**|"), std::string::npos) << log;
  for (const char* x : {"xD4|xC5", "xB1|xB2|xB3"}) EXPECT_EQ(log.find(x), std::string::npos) << log;
}

TEST_F(KontrolerZLogiem, HasloKasjeraWyslaneB1h) {
  // Cashier number, 19 characters of name, 4 of password (data bytes
  // 21-24).
  Bajty dane = Polacz({{0x01}, Bajty(19, 'A'), Haslo});
  UstawienieDanych(dane);
  const Bajty ramka = RamkaKontrolera(Polacz({{0x30, 1, 0, 0, 0x1B, 0xB1}, dane}));
  ASSERT_EQ(ramka.size(), 43u);
  u.Kroki({{ramka.size(), Odpowiedz(0, {0x06})}});
  PoslanieSekwencjiSterujacej(0xB1, 1, 24, 0);
  ASSERT_EQ(NumerBledu, 0);
  u.CzekajNaSkrypt();
  // Data bytes 21-24 stand at body positions 28-31, coded at 36 and 38-40
  // (the group byte of 29-35 at 37); their first group byte at 29; the CRC
  // (positions 32, 33) at 41 and 42.
  auto linie = Linie();
  ASSERT_GE(linie.size(), 1u);
  EXPECT_EQ(linie[0], LiniaZUkrytymi("PC > ", ramka, {29, 36, 37, 38, 39, 40, 41, 42}));
  BezTajemnic(Calosc());
}

TEST_F(KontrolerZLogiem, HasloKasjeraOdebraneB0h) {
  // BajtyOdebrane[20..23] hold the password: answer bytes 21-24.
  Bajty rekord(24, 0x41);
  std::copy(Haslo.begin(), Haslo.end(), rekord.begin() + 19);
  const Bajty dane = Polacz({{0x06, 0x00}, rekord});
  BajtyDoPoslania[1] = 0x01;
  const Bajty ramka = RamkaKontrolera({0x30, 1, 25, 0, 0x1B, 0xB0, 0x01});
  const Bajty odpowiedz = Odpowiedz(0, dane);
  ASSERT_EQ(odpowiedz.size(), 40u);
  u.Kroki({{ramka.size(), odpowiedz}});
  PoslanieSekwencjiSterujacej(0xB0, 1, 1, 25);
  ASSERT_EQ(NumerBledu, 0);
  u.CzekajNaSkrypt();
  EXPECT_EQ(BajtyOdebraneOd1(24), rekord);
  // Answer data 22-25 stand at body positions 24-27, coded at 32-35 (group
  // byte at 29); the CRC (positions 29, 30) at 38 and 39 (group byte at 37).
  auto linie = Linie();
  ASSERT_GE(linie.size(), 2u);
  EXPECT_EQ(linie[1], LiniaZUkrytymi("PC < ", odpowiedz, {29, 32, 33, 34, 35, 37, 38, 39}));
  BezTajemnic(Calosc());
}

TEST_F(KontrolerZLogiem, HasloKasjeraWDwochCzesciachOdpowiedzi) {
  Bajty rekord(24, 0x41);
  std::copy(Haslo.begin(), Haslo.end(), rekord.begin() + 19);
  const Bajty dane = Polacz({{0x06, 0x00}, rekord});
  // The parts split inside the password, and the second part is repeated
  // once after a damaged frame.
  const Bajty pierwsza(dane.begin(), dane.begin() + 23);
  const Bajty druga(dane.begin() + 23, dane.end());
  BajtyDoPoslania[1] = 0x01;
  const Bajty ramka = RamkaKontrolera({0x30, 1, 25, 0, 0x1B, 0xB0, 0x01});
  u.Kroki({{ramka.size(), Odpowiedz(0x08, pierwsza)},
           {DlugoscRamkiKodu(0), Odpowiedz(0, druga, 0x0303)},
           {DlugoscRamkiKodu(0), Odpowiedz(0, druga)}});
  PoslanieSekwencjiSterujacej(0xB0, 1, 1, 25);
  ASSERT_EQ(NumerBledu, 0);
  u.CzekajNaSkrypt();
  EXPECT_EQ(BajtyOdebraneOd1(24), rekord);
  BezTajemnic(Calosc());
}

TEST_F(KontrolerZLogiem, SpoznionaResztaOdpowiedziZHaslem) {
  // The answer is cut off, times out, and its rest comes late, before the
  // repeated answer: the rest is hidden as well.
  Bajty rekord(24, 0x41);
  std::copy(Haslo.begin(), Haslo.end(), rekord.begin() + 19);
  const Bajty odpowiedz = Odpowiedz(0, Polacz({{0x06, 0x00}, rekord}));
  BajtyDoPoslania[1] = 0x01;
  SetTimeOutMs(300);
  const Bajty ramka = RamkaKontrolera({0x30, 1, 25, 0, 0x1B, 0xB0, 0x01});
  const Bajty poczatek(odpowiedz.begin(), odpowiedz.begin() + 20);
  const Bajty reszta(odpowiedz.begin() + 20, odpowiedz.end());
  u.Kroki({{ramka.size(), poczatek}, {DlugoscRamkiKodu(0), Polacz({reszta, odpowiedz})}});
  PoslanieSekwencjiSterujacej(0xB0, 1, 1, 25);
  ASSERT_EQ(NumerBledu, 0);
  u.CzekajNaSkrypt();
  EXPECT_EQ(BajtyOdebraneOd1(24), rekord);
  BezTajemnic(Calosc());
}

TEST_F(KontrolerZLogiem, DefinicjaKasjera89h) {
  // 25h: data bytes 22-34 written; 26h: BajtyOdebrane[20..32] read.
  Bajty dane25 = Polacz({{0x25}, Bajty(20, 0x41), Haslo, Haslo, Haslo, {0x5A}});
  ASSERT_EQ(dane25.size(), 34u);
  UstawienieDanych(dane25);
  const Bajty ramka25 = RamkaKontrolera(Polacz({{0x30, 1, 0, 0, 0x1B, 0x89}, dane25}));
  u.Kroki({{ramka25.size(), Odpowiedz(0, {0x06})}});
  PoslanieSekwencjiSterujacej(0x89, 1, 34, 0);
  ASSERT_EQ(NumerBledu, 0);
  u.CzekajNaSkrypt();

  Bajty rekord = Polacz({Bajty(19, 0x41), Haslo, Haslo, Haslo, {0x5A}, Bajty(3, 0x41)});
  ASSERT_EQ(rekord.size(), 35u);
  UstawienieDanych({0x26, 0x01});
  const Bajty ramka26 = RamkaKontrolera({0x30, 1, 36, 0, 0x1B, 0x89, 0x26, 0x01});
  u.Kroki({{ramka26.size(), Odpowiedz(0, Polacz({{0x06, 0x00}, rekord}))}});
  PoslanieSekwencjiSterujacej(0x89, 1, 2, 36);
  ASSERT_EQ(NumerBledu, 0);
  u.CzekajNaSkrypt();
  EXPECT_EQ(BajtyOdebraneOd1(35), rekord);
  BezTajemnic(Calosc());
}

TEST_F(KontrolerZLogiem, BezTajemnicNicNieJestUkryte) {
  // 89h with another sub-table carries nothing secret.
  Bajty dane = Polacz({{0x30}, Bajty(20, 0x41), Haslo});
  UstawienieDanych(dane);
  const Bajty ramka = RamkaKontrolera(Polacz({{0x30, 1, 0, 0, 0x1B, 0x89}, dane}));
  const Bajty odpowiedz = Odpowiedz(0, {0x06});
  u.Kroki({{ramka.size(), odpowiedz}});
  PoslanieSekwencjiSterujacej(0x89, 1, static_cast<uint8_t>(dane.size()), 0);
  ASSERT_EQ(NumerBledu, 0);
  u.CzekajNaSkrypt();
  auto linie = Linie();
  ASSERT_GE(linie.size(), 2u);
  EXPECT_EQ(linie[0], LiniaBajtow("PC > ", ramka));
  EXPECT_EQ(linie[1], LiniaBajtow("PC < ", odpowiedz));
}

TEST_F(KontrolerZLogiem, NapisyATNieTrafiajaDoLogu) {
  TypTransportuTransmisji = TransportModem;
  PoslanieNapisuDoModemu("AT+CPIN=4321");
  TypTransportuTransmisji = TransportPortSzeregowy;
  ASSERT_EQ(NumerBledu, 0);
  BajtyDoPoslania[1] = 0x01;
  const Bajty ramka = RamkaKontrolera({0x30, 1, 0, 0, 0x1B, 0x90, 0x01});
  u.Kroki({{13, {}}, {ramka.size(), Odpowiedz(0, {0x06})}});
  PoslanieSekwencjiSterujacej(0x90, 1, 1, 0);
  ASSERT_EQ(NumerBledu, 0);
  u.CzekajNaSkrypt();
  const std::string log = Calosc();
  EXPECT_EQ(log.find("x34|x33|x32|x31"), std::string::npos) << log;
  EXPECT_EQ(Linie().size(), 5u) << log;
}

TEST_F(KontrolerZLogiem, SmieciPrzedRamkaWLinii) {
  const Bajty odpowiedz = Polacz({Tekst("OK"), Odpowiedz(0, Tekst("DROMIX 01.00"))});
  u.Kroki({{DlugoscRamkiKodu(0), odpowiedz}});
  EXPECT_EQ(std::string(NumerWersjiProgramuKontroleraModemu()), "DROMIX 01.00");
  u.CzekajNaSkrypt();
  EXPECT_EQ(Linie(), (std::vector<std::string>{LiniaBajtow("PC > ", RamkaKodu(1)), LiniaBajtow("PC < ", odpowiedz)}));
}

}  // namespace
