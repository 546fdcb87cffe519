// The TervoESC engine over a real pseudo terminal: the test plays the
// device and writes its bytes by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "frame/linie.h"
#include "link/rodzaje.h"
#include "reserve/hurnpro.h"
#include "test_link_pty.h"

namespace {

// Runs whole exchanges through PoslanieSekwencjiSterujacej and compares the bytes on the line, the
// error number and the received data. The engine takes its input from globals and leaves its
// results in them: data to send starts at element 1 of BajtyDoPoslania, answers start at element 1
// of BajtyOdebrane, and NumerBledu holds the outcome. A test first sets the data and the device
// script, then makes the call, and waits for the script before it compares the recorded bytes. The
// log fixture further down extends this one with a temporary log file.
class Sekwencje : public ::testing::Test {
 protected:
  void SetUp() override {
    ZerowanieStanuLaczaDoTestu();
    ASSERT_TRUE(u.Gotowe());
    InicjujKompletniePortSzeregowy();
    ASSERT_EQ(NumerBledu, 0);
    ASSERT_TRUE(ZainicjowanoPortSzeregowy);
  }
  // Waiting comes first so that the script has finished with the line before the link state is
  // cleared.
  void TearDown() override {
    u.CzekajNaSkrypt();
    ZerowanieStanuLaczaDoTestu();
  }
  UrzadzenieTestowe u;
};

// ---- One exchange: the bytes on the line, the error and the answer.

struct Wymiana {
  // Also becomes the name of the generated test, so it must be unique in the table and hold only
  // characters GoogleTest accepts there.
  const char* Nazwa;
  // NConfirm counts the ACK and NAnswer counts the status. With 1, 2, 3 the device sends an ACK,
  // takes two data bytes and returns a status with two bytes of answer. With NConfirm 0 the data
  // follow the code at once.
  uint8_t Kod, NConfirm, NSend, NAnswer;
  Bajty Dane;
  // A step waits for its number of bytes and then writes its reply. A step with an empty reply,
  // such as {1, {}}, only takes the bytes in.
  std::vector<UrzadzenieTestowe::Krok> Kroki;
  Bajty Wyslane;   // everything the program put on the line
  uint8_t Blad;
  // An empty list means that the answer is not compared, not that it must be empty.
  Bajty Odebrane;  // BajtyOdebrane from element 1
  int Status;      // BajtyOdebrane[255], -1 not checked
};

Bajty Powtorz(uint8_t b, std::size_t n) { return Bajty(n, b); }
Bajty Polacz(std::initializer_list<Bajty> czesci) {
  Bajty w;
  for (const auto& c : czesci) w.insert(w.end(), c.begin(), c.end());
  return w;
}

// 11-byte records of A2h: one ordinary record, then an end record.
const Bajty RekordA2h = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// For A2h, 56 is a status and five records of 11 bytes; FFh at the start of a record ends the
// answer early, and 55 bytes without it give error 66. For 68h, 215 is a status and 214 bytes
// whose XOR must be 0: 214 times 01h cancels out in pairs, while a single 01h among zeros leaves 1
// and gives error 46. A1h with data 05h is refused with 208 before a byte is sent. Status 7Ah is
// followed by two bytes at most, even where ten were requested.
const Wymiana Wymiany[] = {
    {"PotwierdzeniePotemDane", 0x90, 1, 1, 0, {0x01}, {{2, {0x06}}, {1, {}}}, {0x1B, 0x90, 0x01}, 0, {}, -1},
    {"BezPotwierdzeniaDaneWJednymBloku", 0x20, 0, 2, 0, {0xAA, 0xBB}, {{4, {}}}, {0x1B, 0x20, 0xAA, 0xBB}, 0, {}, -1},
    {"PotwierdzenieDaneIOdpowiedz", 0x21, 1, 2, 3, {0x01, 0x02},
     {{2, {0x06}}, {2, {0x00, 0x11, 0x22}}}, {0x1B, 0x21, 0x01, 0x02}, 0, {0x11, 0x22}, -1},
    {"BajtyPotwierdzeniaPoACK", 0x22, 3, 0, 0, {}, {{2, {0x06, 0x33, 0x44}}}, {0x1B, 0x22}, 0, {0x33, 0x44}, -1},
    {"OdpowiedzBezDanych", 0x23, 0, 0, 3, {}, {{2, {0x00, 0x55, 0x66}}}, {0x1B, 0x23}, 0, {0x55, 0x66}, -1},
    {"Kod9BhBezKontroliPotwierdzenia", 0x9B, 2, 0, 0, {}, {{2, {0x42, 0x43}}}, {0x1B, 0x9B}, 0, {0x43}, -1},
    {"E5hFChCzytaOsiemBajtow", 0xE5, 0, 0, 1, {}, {{2, {0xFC, 1, 2, 3, 4, 5, 6, 7, 8}}}, {0x1B, 0xE5}, 0,
     {1, 2, 3, 4, 5, 6, 7, 8}, 0xFC},
    {"E5hZlyPierwszyBajt", 0xE5, 0, 0, 1, {}, {{2, {0x10}}}, {0x1B, 0xE5}, 23, {}, -1},
    {"Kod4DhStatusDoElementu255", 0x4D, 0, 0, 2, {}, {{2, {0x07, 0x99}}}, {0x1B, 0x4D}, 0, {0x99}, 0x07},
    {"Kod72hStatusJestOdpowiedzia", 0x72, 0, 0, 1, {}, {{2, {0x05}}}, {0x1B, 0x72}, 0, {0x05}, 0x05},
    {"A9hBezPotwierdzeniaZACK", 0xA9, 0, 0, 3, {}, {{2, {0x06, 0x01, 0x02}}}, {0x1B, 0xA9}, 0, {0x01, 0x02}, 0x06},
    {"A9hBezPotwierdzeniaZ16h", 0xA9, 0, 0, 3, {}, {{2, {0x16}}}, {0x1B, 0xA9}, 122, {}, -1},
    {"A0hNAKWMiejsceACK", 0xA0, 0, 0, 2, {}, {{2, {0x15}}}, {0x1B, 0xA0}, 24, {}, -1},
    {"StatusNaPoczatku7AhToBlad222", 0x9A, 0, 0, 2, {}, {{2, {0x7A, 0x01}}}, {0x1B, 0x9A}, 222, {0x01}, 0x7A},
    {"Status122CzytaDwaBajty", 0x30, 1, 0, 10, {}, {{2, {0x06, 0x7A, 0x01, 0x02}}}, {0x1B, 0x30}, 222,
     {0x01, 0x02}, -1},
    {"A2hKoniecWPierwszymRekordzie", 0xA2, 1, 0, 56, {}, {{2, {0x06, 0x00, 0xFF}}}, {0x1B, 0xA2}, 0, {0xFF}, -1},
    {"A2hKoniecWDrugimRekordzie", 0xA2, 1, 0, 56, {}, {{2, Polacz({{0x06, 0x00}, RekordA2h, {0xFF}})}},
     {0x1B, 0xA2}, 0, Polacz({RekordA2h, {0xFF}}), -1},
    {"A2hBezRekorduKonca", 0xA2, 1, 0, 56, {}, {{2, Polacz({{0x06, 0x00}, Powtorz(0x11, 55)})}}, {0x1B, 0xA2}, 66,
     Powtorz(0x11, 55), -1},
    {"A1hPozaTablica", 0xA1, 1, 1, 40, {0x05}, {}, {}, 208, {}, -1},
    {"A1hRekordy17Bajtow", 0xA1, 1, 1, 40, {0x00}, {{2, {0x06}}, {1, {0x00, 0xFF}}}, {0x1B, 0xA1, 0x00}, 0, {0xFF},
     -1},
    {"Kod68hSumaXORZgodna", 0x68, 1, 0, 215, {}, {{2, Polacz({{0x06, 0x00}, Powtorz(0x01, 214)})}}, {0x1B, 0x68}, 0, {},
     -1},
    {"Kod68hSumaXORNiezgodna", 0x68, 1, 0, 215, {}, {{2, Polacz({{0x06, 0x00, 0x01}, Powtorz(0x00, 213)})}},
     {0x1B, 0x68}, 46, {}, -1},
};

// The base class already brings in the GoogleTest fixture, so only the parameter interface is
// added; TestWithParam would inherit the Test class a second time.
class WymianaNaLinii : public Sekwencje, public ::testing::WithParamInterface<Wymiana> {};

TEST_P(WymianaNaLinii, BajtyBladIOdpowiedz) {
  const Wymiana& w = GetParam();
  UstawienieDanych(w.Dane);
  u.Kroki(w.Kroki);
  PoslanieSekwencjiSterujacej(w.Kod, w.NConfirm, w.NSend, w.NAnswer);
  u.CzekajNaSkrypt();
  EXPECT_EQ(u.Wszystkie(), w.Wyslane);
  EXPECT_EQ(NumerBledu, w.Blad);
  if (!w.Odebrane.empty()) {
    EXPECT_EQ(BajtyOdebraneOd1(w.Odebrane.size()), w.Odebrane);
  }
  if (w.Status >= 0) {
    EXPECT_EQ(BajtyOdebrane[255], w.Status);
  }
}

INSTANTIATE_TEST_SUITE_P(Silnik, WymianaNaLinii, ::testing::ValuesIn(Wymiany),
                         [](const ::testing::TestParamInfo<Wymiana>& i) { return std::string(i.param.Nazwa); });

// ---- Tables of the first confirmation byte and of the device status.

TEST_F(Sekwencje, PierwszyBajtPotwierdzeniaWedlugTablicy) {
  // Some bytes map to their value plus 100: 01h to 101, 16h (22) to 122 and 65h (101) to 201. NAK
  // and 6Ch both give 24, C8h gives 26, and bytes with no meaning here, such as 07h, give 23.
  const struct {
    uint8_t Bajt, Blad;
  } tablica[] = {{0x01, 101}, {0x15, 24}, {0x6C, 24}, {0x16, 122}, {0x65, 201}, {0xC8, 26}, {0x07, 23}, {0xFF, 23}};
  for (const auto& t : tablica) {
    SCOPED_TRACE(static_cast<int>(t.Bajt));
    const std::size_t przed = u.Wszystkie().size();
    // A data byte that differs from ESC and the code, so it would stand out if it were sent after
    // the refusal.
    BajtyDoPoslania[1] = 0x5A;
    u.Kroki({{2, {t.Bajt}}});
    PoslanieSekwencjiSterujacej(0x40, 1, 1, 0);
    u.CzekajNaSkrypt();
    EXPECT_EQ(NumerBledu, t.Blad);
    // The data never follow a refused confirmation.
    Bajty wszystkie = u.Wszystkie();
    EXPECT_EQ(Bajty(wszystkie.begin() + static_cast<long>(przed), wszystkie.end()), (Bajty{0x1B, 0x40}));
  }
}

// Most of the listed statuses give their value plus 100, such as 2 to 102 and 140 to 240. Status
// 19 is an exception with 46, and the values in the gaps, such as 6, 110 or 255, give 23. The rows
// sit at the edges of the accepted ranges.
TEST_F(Sekwencje, StatusUrzadzeniaWedlugTablicy) {
  const struct {
    uint8_t Status, Blad;
  } tablica[] = {{2, 102},   {5, 105},   {6, 23},    {7, 107},   {18, 118},  {19, 46},   {20, 120},  {21, 23},
                 {22, 122},  {23, 23},   {99, 23},   {100, 200}, {109, 209}, {110, 23},  {111, 211}, {112, 212},
                 {113, 23},  {115, 215}, {116, 23},  {117, 217}, {120, 220}, {132, 232}, {133, 23},  {140, 240},
                 {141, 23},  {255, 23}};
  for (const auto& t : tablica) {
    SCOPED_TRACE(static_cast<int>(t.Status));
    u.Kroki({{2, {0x06, t.Status}}});
    PoslanieSekwencjiSterujacej(0x30, 1, 0, 1);
    u.CzekajNaSkrypt();
    EXPECT_EQ(NumerBledu, t.Blad);
    // NAnswer 1 is the status alone, and for this code the status must not appear as answer data
    // in element 1.
    EXPECT_EQ(BajtyOdebrane[1], 0);
  }
}

// ---- The extended error.

TEST_F(Sekwencje, Status134PobieraBladRozszerzony) {
  // Status 86h is 134 and makes the engine send two 1Dh sequences by itself, one for each half of
  // the extended error.
  u.Kroki({{2, {0x06, 0x86}},                 // the sequence: status 134
           {2, {0x06}}, {1, {0x00, 0x6C, 0x02}},  // 1Dh [01h]: high byte 6Ch, then 2 bytes
           {2, {0x06}}, {1, {0x00, 0x01, 0x55}}});  // 1Dh [02h]: low byte 01h
  PoslanieSekwencjiSterujacej(0x50, 1, 0, 1);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 234);
  // The first byte after each status counts: 6Ch as the high half and 01h as the low half give
  // 6C01h. The bytes 02h and 55h that follow them do not enter the number.
  EXPECT_EQ(NumerBleduRozszerzonego, 0x6C01);
  EXPECT_EQ(u.Wszystkie(), (Bajty{0x1B, 0x50, 0x1B, 0x1D, 0x01, 0x1B, 0x1D, 0x02}));
}

TEST_F(Sekwencje, BladRozszerzonyPrzerwanyTimeoutem) {
  SetTimeOutMs(300);
  // The last step takes in the second 1Dh request and stays silent. The time-out then replaces
  // error 234, and the high byte 6Ch already received must not survive as half a number.
  u.Kroki({{2, {0x06, 0x86}}, {2, {0x06}}, {1, {0x00, 0x6C, 0x02}}, {2, {}}});
  PoslanieSekwencjiSterujacej(0x50, 1, 0, 1);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 21);
  EXPECT_EQ(NumerBleduRozszerzonego, 0);
}

// ---- NAK authorisation on a Hungarian register with a tax control unit.

uint32_t Crc32(const uint8_t* b, std::size_t n) {
  // Independent reference: the table-free form, bit by bit from the top of
  // each reflected byte.
  uint32_t c = ~0u;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= b[i];
    // The mask 0 - (c & 1) is all ones when the lowest bit is set and zero otherwise, so the
    // polynomial is applied only when a 1 is shifted out.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

TEST(OdpowiedzNaWyzwanie, ToCrc32WyzwaniaOdNajmlodszegoBajtu) {
  uint8_t wyzwanie[26];
  for (int i = 0; i < 26; ++i) wyzwanie[i] = static_cast<uint8_t>('A' + i);
  uint8_t o[4];
  OdpowiedzNaWyzwanieAutoryzacji(wyzwanie, o);
  // CRC-32 of "ABCDEFGHIJKLMNOPQRSTUVWXYZ" is ABF77822h.
  EXPECT_EQ((Bajty{o[0], o[1], o[2], o[3]}), (Bajty{0x22, 0x78, 0xF7, 0xAB}));
}

// The engine must handle the NAK within one call: fetch a 26-byte challenge with 0Ah, return its
// CRC-32 with 0Bh, then send the original sequence again. The caller sees only the result of the
// repeat.
TEST_F(Sekwencje, NAKZamiastStatusuUruchamiaAutoryzacjeIPowtorzenie) {
  UstawienieTypuUrzadzenia(151);
  Bajty wyzwanie(26);
  for (int i = 0; i < 26; ++i) wyzwanie[static_cast<std::size_t>(i)] = static_cast<uint8_t>(0x30 + i);
  const uint32_t crc = Crc32(wyzwanie.data(), wyzwanie.size());
  // Lowest byte first, the order in which the register expects the CRC on the line.
  const Bajty odpowiedz = {static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc >> 16),
                           static_cast<uint8_t>(crc >> 24)};
  Bajty odpowiedzOdebrana;
  u.Skrypt([&] {
    // On unexpected bytes the script stops answering, so the exchange fails and the checks after
    // the call report it.
    if (u.Czytaj(4) != Bajty{0x1B, 0x40, 0xD1, 0xD2}) return;
    u.Pisz({0x15});  // NAK where the status is due
    if (u.Czytaj(2) != Bajty{0x1B, 0x0A}) return;
    u.Pisz(Polacz({{0x06}, wyzwanie}));
    if (u.Czytaj(2) != Bajty{0x1B, 0x0B}) return;
    u.Pisz({0x06});
    odpowiedzOdebrana = u.Czytaj(4);
    u.Pisz({0x00});
    // The authorisation sends four data bytes of its own in between, so D1h and D2h arriving again
    // proves that the caller's data were kept.
    if (u.Czytaj(4) != Bajty{0x1B, 0x40, 0xD1, 0xD2}) return;  // the caller's data again
    u.Pisz({0x00, 0x77});
  });
  UstawienieDanych({0xD1, 0xD2});
  PoslanieSekwencjiSterujacej(0x40, 0, 2, 2);
  u.CzekajNaSkrypt();
  EXPECT_EQ(odpowiedzOdebrana, odpowiedz);
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(BajtyOdebrane[1], 0x77);
  EXPECT_EQ(WykonacAutoryzacjeWPrzypadkuNAK, 1);
}

// The refusal comes as the confirmation this time, not in place of the status. The repeated
// sequence is refused too, and error 24 must then reach the caller instead of starting an endless
// round.
TEST_F(Sekwencje, AutoryzacjaTylkoRaz) {
  UstawienieTypuUrzadzenia(152);
  u.Skrypt([&] {
    u.Czytaj(2);
    u.Pisz({0x15});  // NAK as confirmation
    u.Czytaj(2);
    u.Pisz(Polacz({{0x06}, Powtorz(0x01, 26)}));
    u.Czytaj(2);
    u.Pisz({0x06});
    u.Czytaj(4);
    u.Pisz({0x00});
    u.Czytaj(2);
    u.Pisz({0x15});  // refused again: no second authorisation
  });
  PoslanieSekwencjiSterujacej(0x41, 1, 0, 0);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 24);
  // The sequence, the 0Ah request, the 0Bh request, the CRC and the repeat make 12 bytes; another
  // authorisation would add to them.
  EXPECT_EQ(u.Wszystkie().size(), 2u + 2u + 2u + 4u + 2u);
}

// Without a tax control unit the NAK is read as an ordinary status. It is 21, which has no meaning
// in the status table, so the error is 23 and not the 24 of a refused confirmation.
TEST_F(Sekwencje, NAKBezTCUNieAutoryzuje) {
  UstawienieTypuUrzadzenia(117);  // Hungarian, no tax control unit
  u.Kroki({{4, {0x15}}});
  UstawienieDanych({0xD1, 0xD2});
  PoslanieSekwencjiSterujacej(0x40, 0, 2, 2);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 23);
  EXPECT_EQ(u.Wszystkie().size(), 4u);
}

// ---- Retransmission.

TEST_F(Sekwencje, LiczbaProbWedlugFlag) {
  // Without retransmission there is one attempt. With it, the first sequence gets two attempts and
  // later ones four. Each attempt is ESC and the code, so four attempts leave 8 bytes on the line.
  SetTimeOutMs(100);
  const struct {
    uint8_t Retransmitowac, Pierwsza;
    std::size_t Prob;
  } tablica[] = {{0, 1, 1}, {0, 0, 1}, {1, 1, 2}, {1, 0, 4}};
  for (const auto& t : tablica) {
    SCOPED_TRACE(testing::Message() << int(t.Retransmitowac) << int(t.Pierwsza));
    const std::size_t przed = u.Wszystkie().size();
    DaneKompletneDoRaportu.Sekwencje = 0;
    RetransmitowacSekwencjeSterujaca = t.Retransmitowac;
    // Set again for each row because the engine clears it during the call, as the last check of
    // the loop confirms.
    PierwszaSekwencjaSterujaca = t.Pierwsza;
    PoslanieSekwencjiSterujacej(0x40, 1, 0, 0);  // the device never answers
    EXPECT_EQ(NumerBledu, 21);
    EXPECT_EQ(u.Wszystkie().size() - przed, 2 * t.Prob);
    EXPECT_EQ(DaneKompletneDoRaportu.Sekwencje, static_cast<int32_t>(t.Prob));
    EXPECT_EQ(PierwszaSekwencjaSterujaca, 0);
  }
}

// A NAK is a definite answer, so the two bytes go out once even with retransmission switched on.
TEST_F(Sekwencje, NAKNigdyNiePowtarzany) {
  SetTimeOutMs(200);
  RetransmitowacSekwencjeSterujaca = 1;
  u.Kroki({{2, {0x15}}});
  PoslanieSekwencjiSterujacej(0x40, 1, 0, 0);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 24);
  EXPECT_EQ(u.Wszystkie().size(), 2u);
}

// An unknown confirmation byte may be a damaged one and is worth another attempt. The success of
// the second attempt must also clear error 23.
TEST_F(Sekwencje, ZlaOdpowiedzPowtarzanaAzDoSkutku) {
  RetransmitowacSekwencjeSterujaca = 1;
  u.Kroki({{2, {0x07}}, {2, {0x06}}});  // 23 on the first attempt
  PoslanieSekwencjiSterujacej(0x40, 1, 0, 0);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(u.Wszystkie(), (Bajty{0x1B, 0x40, 0x1B, 0x40}));
}

// ---- Deadlines per byte.

TEST_F(Sekwencje, TimeoutZeroKazdyBajtOdRazu) {
  // SetUp has already opened the port with its own deadline, so the state is cleared and the port
  // opened again for the zero to take effect.
  ZerowanieStanuLaczaDoTestu();
  TimeoutNadawania = 0;
  InicjujKompletniePortSzeregowy();
  ASSERT_TRUE(ZainicjowanoPortSzeregowy);
  EXPECT_EQ(TimeOutMs, 0);
  PoslanieSekwencjiSterujacej(0x40, 1, 0, 0);
  // The send already fails, with error 20, so not even ESC reaches the line.
  EXPECT_EQ(NumerBledu, 20);
  EXPECT_TRUE(u.Wszystkie().empty());
  // A byte waiting on the line is not taken either.
  u.Pisz({0x06});
  // Waits until the byte can be read on the program's side. Without this the time-out below could
  // come from an empty line and would prove nothing.
  while (true) {
    int n = 0;
    ioctl(u.Slave(), FIONREAD, &n);
    if (n > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  OdbierzZPortuSzeregowego();
  EXPECT_EQ(BylTimeout, 1);
}

// Six bytes at 200 ms intervals take about 1200 ms, more than the 800 ms deadline, while each
// single gap stays well below it. One deadline for the whole exchange would fail here.
TEST_F(Sekwencje, TerminDotyczyKazdegoBajtuOsobno) {
  SetTimeOutMs(800);
  u.Skrypt([&] {
    u.Czytaj(2);
    u.Pisz({0x06});
    for (uint8_t b = 1; b <= 6; ++b) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      u.Pisz({b});
    }
  });
  PoslanieSekwencjiSterujacej(0x22, 7, 0, 0);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(BajtyOdebraneOd1(6), (Bajty{1, 2, 3, 4, 5, 6}));
}

// ---- The special keyboard check.

TEST_F(Sekwencje, KontrolaKlawiaturySpecjalnejPrzedWymiana) {
  // With the special hardware required but absent, the call must end with error 57 before anything
  // reaches the line.
  KomunikacjaDlaHurn = 1;
  WymaganySprzetDoFunkcjiSpecjalnych = 1;
  PoslanieSekwencjiSterujacej(0x40, 1, 0, 0);
  WymaganySprzetDoFunkcjiSpecjalnych = 0;
  EXPECT_EQ(NumerBledu, 57);
  EXPECT_EQ(DlaczegoNiemozliwaFunkcjaSpecjalna, 256);
  EXPECT_TRUE(u.Wszystkie().empty());

  // Only the error number is cleared by hand. The reason code still holds 256, so the zero
  // expected at the end must come from the second call.
  NumerBledu = 0;
  u.Kroki({{2, {0x06}}});
  PoslanieSekwencjiSterujacej(0x40, 1, 0, 0);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(DlaczegoNiemozliwaFunkcjaSpecjalna, 0);
}

// ---- The transmission log.

class LogTransmisjiSekwencji : public Sekwencje {
 protected:
  void SetUp() override {
    Sekwencje::SetUp();
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char wzor[] = "/tmp/tervo-link-log-XXXXXX";
    ASSERT_NE(mkdtemp(wzor), nullptr);
    katalog_ = wzor;
    plik_ = katalog_ + "/TRANS.TXT";
    std::ofstream(plik_).close();
    PelnaNazwaPlikuLogaTransmisji = plik_.c_str();
    KoniecLiniiTekstu = "\r\n";
    // Switched on last, when the file, its name and the line ending are in place.
    LogowacTransmisje = 1;
  }
  // Logging stops before the file is removed, so closing the link in the base class cannot write
  // to it. The file goes first because rmdir accepts only an empty directory.
  void TearDown() override {
    LogowacTransmisje = 0;
    unlink(plik_.c_str());
    rmdir(katalog_.c_str());
    Sekwencje::TearDown();
  }
  // The texts of the log lines, without the date.
  std::vector<std::string> Linie() {
    std::ifstream f(plik_);
    std::stringstream s;
    s << f.rdbuf();
    std::vector<std::string> wynik;
    std::string calosc = s.str(), linia;
    std::size_t p = 0;
    while (p < calosc.size()) {
      std::size_t k = calosc.find("\r\n", p);
      // A last line without a line ending is kept; p then moves past the end and the loop stops.
      if (k == std::string::npos) k = calosc.size();
      linia = calosc.substr(p, k - p);
      std::size_t d = linia.find("]: ");
      // Drops everything up to and including "]: ", and keeps a line without that mark whole.
      wynik.push_back(d == std::string::npos ? linia : linia.substr(d + 3));
      p = k + 2;
    }
    return wynik;
  }
  std::string Calosc() {
    std::ifstream f(plik_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string katalog_, plik_;
};

// ESC and the code share one line, while the ACK and the data get a line each. The other log tests
// rely on this order and on the '|' between bytes.
TEST_F(LogTransmisjiSekwencji, TrzyLinieSekwencji90h) {
  BajtyDoPoslania[1] = 0x01;
  u.Kroki({{2, {0x06}}, {1, {}}});
  PoslanieSekwencjiSterujacej(0x90, 1, 1, 0);
  u.CzekajNaSkrypt();
  ASSERT_EQ(NumerBledu, 0);
  EXPECT_EQ(Linie(), (std::vector<std::string>{"PC > x1B|x90", "PC < x06", "PC > x01"}));
}

// Each element: the byte log line of the secret bytes, and which of its
// bytes (0-based) must show as x**.
struct TajnaSekwencja {
  const char* Nazwa;
  uint8_t Kod, NConfirm, NSend, NAnswer;
  Bajty Dane;
  Bajty Odpowiedz;      // after the ACK
  int LiniaZTajemnica;  // index of the log line
  int Od, Do;           // hidden bytes of that line
};

// Fills the rest with ASCII digits, so no filler byte can be mistaken for a control byte. n must
// be at least 1, since the first element is written unconditionally.
Bajty DaneKasjera(uint8_t podtabela, std::size_t n) {
  Bajty d(n);
  d[0] = podtabela;
  for (std::size_t i = 1; i < n; ++i) d[i] = static_cast<uint8_t>(0x30 + (i % 10));
  return d;
}

// For B1h the number and name take 1 + 19 = 20 bytes, so the password is at 20 to 23 of the logged
// line. A data line starts with element 1 of BajtyDoPoslania, so its positions are one lower than
// the element numbers.
const TajnaSekwencja TajneSekwencje[] = {
    // B1h: cashier number, 19-character name, 4-character password.
    {"B1hZapisHaslaKasjera", 0xB1, 1, 24, 0, DaneKasjera(0x01, 24), {}, 2, 20, 23},
    {"89h25hZapisDefinicjiKasjera", 0x89, 1, 34, 0, DaneKasjera(0x25, 34), {}, 2, 21, 33},
    // B0h: the answer line begins with the status, so element k is
    // BajtyOdebrane[k].
    {"B0hOdczytHaslaKasjera", 0xB0, 1, 1, 24, {0x01}, Polacz({{0x00}, Powtorz(0x39, 23)}), 3, 20, 23},
    {"89h26hOdczytDefinicjiKasjera", 0x89, 1, 1, 33, {0x26}, Polacz({{0x00}, Powtorz(0x39, 32)}), 3, 20, 32},
};

class TajneBajtyWLogu : public LogTransmisjiSekwencji, public ::testing::WithParamInterface<TajnaSekwencja> {};

TEST_P(TajneBajtyWLogu, HasloNigdyNieWidoczne) {
  const TajnaSekwencja& t = GetParam();
  UstawienieDanych(t.Dane);
  // For the sequences that write, the answer is empty and the second step only takes in the data.
  u.Kroki({{2, {0x06}}, {t.NSend, t.Odpowiedz}});
  PoslanieSekwencjiSterujacej(t.Kod, t.NConfirm, t.NSend, t.NAnswer);
  u.CzekajNaSkrypt();
  ASSERT_EQ(NumerBledu, 0);
  auto linie = Linie();
  ASSERT_GT(linie.size(), static_cast<std::size_t>(t.LiniaZTajemnica));
  // Cuts off the five characters "PC > " or "PC < ", leaving the bytes separated by '|'.
  std::string linia = linie[static_cast<std::size_t>(t.LiniaZTajemnica)].substr(5);
  std::vector<std::string> bajty;
  std::stringstream s(linia);
  for (std::string b; std::getline(s, b, '|');) bajty.push_back(b);
  for (int i = 0; i < static_cast<int>(bajty.size()); ++i) {
    SCOPED_TRACE(i);
    if (i >= t.Od && i <= t.Do) {
      EXPECT_EQ(bajty[static_cast<std::size_t>(i)], "x**");
    } else {
      EXPECT_NE(bajty[static_cast<std::size_t>(i)], "x**");
    }
  }
  // A line cut short before the secret would pass the loop without a single hidden byte being
  // checked, so the length is checked as well.
  EXPECT_GE(static_cast<int>(bajty.size()), t.Do + 1);
}

INSTANTIATE_TEST_SUITE_P(Silnik, TajneBajtyWLogu, ::testing::ValuesIn(TajneSekwencje),
                         [](const ::testing::TestParamInfo<TajnaSekwencja>& i) { return std::string(i.param.Nazwa); });

TEST_F(LogTransmisjiSekwencji, HasloB1hNieTrafiaDoPliku) {
  Bajty dane = DaneKasjera(0x07, 24);
  // These values occur nowhere else in the exchange, so finding one in the file can only mean that
  // the password was written.
  dane[20] = 0xA1;
  dane[21] = 0xA2;
  dane[22] = 0xA3;
  dane[23] = 0xA4;
  UstawienieDanych(dane);
  u.Kroki({{2, {0x06}}, {24, {}}});
  PoslanieSekwencjiSterujacej(0xB1, 1, 24, 0);
  u.CzekajNaSkrypt();
  ASSERT_EQ(NumerBledu, 0);
  const std::string log = Calosc();
  for (const char* b : {"xA1", "xA2", "xA3", "xA4"}) EXPECT_EQ(log.find(b), std::string::npos) << b;
  // The device still got the password itself.
  Bajty w = u.Wszystkie();
  EXPECT_EQ(Bajty(w.end() - 4, w.end()), (Bajty{0xA1, 0xA2, 0xA3, 0xA4}));
}

TEST(TajneBajtySekwencji, TylkoBajtyHasel) {
  // Element 0 is unused and element 1 selects the sub-table, as in the engine's own arrays. Secret
  // are elements 22 to 34 when 25h is sent, from 20 when 26h is received, and 21 to 24 for B1h.
  uint8_t dane25[40] = {0, 0x25};
  uint8_t dane26[40] = {0, 0x26};
  EXPECT_TRUE(BajtDanychSekwencjiJestTajny(0x89, dane25, 22));
  EXPECT_TRUE(BajtDanychSekwencjiJestTajny(0x89, dane25, 34));
  EXPECT_FALSE(BajtDanychSekwencjiJestTajny(0x89, dane25, 21));
  EXPECT_FALSE(BajtDanychSekwencjiJestTajny(0x89, dane25, 35));
  EXPECT_FALSE(BajtDanychSekwencjiJestTajny(0x89, dane26, 22));
  EXPECT_TRUE(BajtOdebranySekwencjiJestTajny(0x89, dane26, 20));
  EXPECT_FALSE(BajtOdebranySekwencjiJestTajny(0x89, dane25, 20));
  EXPECT_TRUE(BajtDanychSekwencjiJestTajny(0xB1, dane25, 24));
  EXPECT_FALSE(BajtDanychSekwencjiJestTajny(0xB1, dane25, 20));
  // For B0h the position alone decides, so the data pointer may be null.
  EXPECT_TRUE(BajtOdebranySekwencjiJestTajny(0xB0, nullptr, 23));
  EXPECT_FALSE(BajtOdebranySekwencjiJestTajny(0xB0, nullptr, 24));
  EXPECT_FALSE(BajtDanychSekwencjiJestTajny(0x90, dane25, 22));
}

}  // namespace
