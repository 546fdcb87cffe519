// Controller answers: the status table, two-part answers, damaged frames,
// and the recovery (repeats, frames sent again, authorisation, time-outs,
// next part) with its limits.
#include "test_modster_pomoc.h"

namespace {

using namespace modster_testy;

// ---- The answer frame alone (from a block of bytes).

class KontrolerOdpowiedz : public ::testing::Test {
 protected:
  void SetUp() override {
    // The link and controller state is global, so it is cleared before and after each test; a
    // first part still held from an earlier test would change how the next answer's status is
    // judged.
    ZerowanieStanuLaczaDoTestu();
    ZerowanieStanuKontrolera();
  }
  void TearDown() override {
    ZerowanieStanuLaczaDoTestu();
    ZerowanieStanuKontrolera();
  }
  // Clears only the error, not the controller state, so a first part taken by one call is still
  // held in the next. The two-part tests depend on this.
  void Odbierz(const Bajty& b) {
    NumerBledu = 0;
    OdebranieRamkiZBloku(b.data(), b.size());
  }
  // The read limit serves as the byte count here, so the result is everything the received answers
  // have put in the buffer, joined parts included.
  Bajty Bufor() { return BajtyOdebraneOd1(static_cast<std::size_t>(MaksymalnyWskaznikOdczytuZBuforaModemu)); }
};

// One status byte of an answer and the error it must give when no first part is held. Error 53
// marks a first part with more to come, and its data is kept.
struct Status {
  uint8_t Wartosc;
  uint8_t Blad;
};

// The table in its order: a complete answer; low nibble 1-4; bits 10h, 20h,
// 40h; low nibble 5-7; 8 (a first part); anything else.
const Status Statusy[] = {
    {0x00, 0},  {0x01, 35}, {0x02, 36}, {0x03, 37}, {0x04, 38}, {0x10, 39}, {0x20, 40}, {0x40, 41},
    {0x05, 20}, {0x06, 21}, {0x07, 42}, {0x08, 53}, {0x09, 43}, {0x0F, 43}, {0x80, 43}, {0x11, 35},
    {0x30, 39}, {0x60, 40}, {0x18, 39}, {0x48, 41}, {0x25, 40}, {0x88, 53},
};

// The last rows fix the priority between conditions: 11h gives 35 because low nibble 1 is judged
// before bit 10h, while 25h gives 40 because bit 20h is judged before low nibble 5. For the same
// reason 18h is 39, not a first part.
TEST_F(KontrolerOdpowiedz, TablicaStatusow) {
  for (const auto& s : Statusy) {
    // Needed for each row: after 08h or 88h a first part is held, and the next status would be
    // judged as a second part instead.
    ZerowanieStanuKontrolera();
    Odbierz(Odpowiedz(s.Wartosc, {0x06, 0x11}));
    EXPECT_EQ(NumerBledu, s.Blad) << std::hex << int(s.Wartosc);
    // Only a complete answer or a first part has its data checked in the buffer, with reading set
    // to start at its first byte.
    const bool zDanymi = s.Blad == 0 || s.Blad == 53;
    EXPECT_EQ(OdebranoPierwszaCzescDanych, s.Blad == 53 ? 1 : 0) << std::hex << int(s.Wartosc);
    if (zDanymi) {
      EXPECT_EQ(Bufor(), (Bajty{0x06, 0x11}));
      EXPECT_EQ(WskaznikOdczytuZBuforaModemu, 0);
    }
  }
}

// The second part is appended and releases the held state, so even a second 08h ends with error 0
// and not with 53. With 18h the same byte that means 39 on its own completes the answer.
TEST_F(KontrolerOdpowiedz, DwieCzesciOdpowiedzi) {
  // The second part comes as 00h or with the low nibble 8, also beside bit
  // 10h (checked before the bits while a first part is held).
  for (uint8_t drugi : {0x00, 0x08, 0x18}) {
    ZerowanieStanuKontrolera();
    Odbierz(Odpowiedz(0x08, {0x06, 0x01, 0x02}));
    EXPECT_EQ(NumerBledu, 53);
    Odbierz(Odpowiedz(drugi, {0x03, 0x04}));
    EXPECT_EQ(NumerBledu, 0) << int(drugi);
    EXPECT_EQ(Bufor(), (Bajty{0x06, 0x01, 0x02, 0x03, 0x04})) << int(drugi);
    EXPECT_EQ(OdebranoPierwszaCzescDanych, 0);
  }
  // A complete answer after a complete answer replaces it.
  Odbierz(Odpowiedz(0x00, {0x09}));
  EXPECT_EQ(Bufor(), (Bajty{0x09}));
}

// The hunt for TERVO must restart on a T that breaks a match. In "TTERVTERV" followed by the
// frame, the match fails twice where an O is expected, and each time the T found there is already
// the first letter of the next attempt.
TEST_F(KontrolerOdpowiedz, SmieciPrzedSynchronizacjaSaPomijane) {
  const Bajty przedrostki[] = {
      {},
      Tekst("\r\nOK\r\n"),
      Tekst("TER"),        // a synchronisation broken off
      Tekst("TTERVTERV"),  // restarts on a T
      {0x54, 0x45, 0x00},
      {0xFF, 0x80, 0xC0},
  };
  for (const auto& p : przedrostki) {
    ZerowanieStanuKontrolera();
    Odbierz(Polacz({p, Odpowiedz(0x00, {0x06, 0x55})}));
    EXPECT_EQ(NumerBledu, 0);
    EXPECT_EQ(Bufor(), (Bajty{0x06, 0x55}));
  }
}

// Error 33 means the bytes ran out, 34 that what came is no valid frame. Whether at least one byte
// came is checked apart, since recovery asks for a repeat after a cut-off answer but not after
// silence.
TEST_F(KontrolerOdpowiedz, UszkodzoneIUcieteRamki) {
  struct Przypadek {
    const char* Nazwa;
    Bajty Bajty_;
    uint8_t Blad;
    uint8_t CosDoszlo;
  };
  Bajty dobra = Odpowiedz(0x00, {0x06, 0x55});
  Bajty bezKonca(dobra.begin(), dobra.end() - 1);
  Bajty zmieniona = dobra;
  // Index 8 is the first data byte, after TERVO, the group byte, L and the status. Coded 86h
  // becomes 87h, so the frame keeps its length and only the checksum can show the change.
  zmieniona[8] ^= 0x01;
  // L counts its group byte and itself. With L = 3 the frame has all its bytes but no room for a
  // checksum, hence 34 and not 33. The 3000 junk bytes exceed the 1,024 byte bound of the hunt, so
  // they also give 34.
  const Przypadek przypadki[] = {
      {"ZlaSuma", Odpowiedz(0x00, {0x06}, 0x1234), 34, 1},
      {"ZmienionyBajtDanych", zmieniona, 34, 1},
      {"LZero", {0x54, 0x45, 0x52, 0x56, 0x4F, 0x80, 0x80}, 34, 1},
      {"LZaKrotkie", {0x54, 0x45, 0x52, 0x56, 0x4F, 0x80, 0x83, 0x80}, 34, 1},
      {"UcietaRamka", bezKonca, 33, 1},
      {"TylkoSynchronizacja", Tekst("TERVO"), 33, 1},
      {"Nic", {}, 33, 0},
      {"SameSmieci", Bajty(3000, 0x41), 34, 1},
  };
  for (const auto& p : przypadki) {
    ZerowanieStanuKontrolera();
    Odbierz(p.Bajty_);
    EXPECT_EQ(NumerBledu, p.Blad) << p.Nazwa;
    EXPECT_EQ(OdebranoCoNajmniejJedenBajtZModemu, p.CosDoszlo) << p.Nazwa;
  }
}

// The sequence code reads answer bytes from the buffer one at a time. Reading past the last one
// must give 00h and error 45, not a leftover byte.
TEST_F(KontrolerOdpowiedz, SilnikNieCzytaPozaOdpowiedzia) {
  TypProtokoluTransmisji = ProtokolTervoESCWRamkachKontrolera;
  Odbierz(Odpowiedz(0x00, {0x06, 0x55}));
  ASSERT_EQ(NumerBledu, 0);
  EXPECT_EQ(BajtOdebranyZUrzadzenia(), 0x06);
  EXPECT_EQ(BajtOdebranyZUrzadzenia(), 0x55);
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(BajtOdebranyZUrzadzenia(), 0x00);
  EXPECT_EQ(NumerBledu, 45);
}

// ---- Sequences through the controller on the serial cable.

// The frames of the tests: 90h with one confirmation byte and the data byte
// 01h (channel 1, 9600), and the control codes without data.
const Bajty Ramka90h = RamkaKontrolera({0x30, 1, 0, 0, 0x1B, 0x90, 0x01});
// Code 6 asks for the last answer again, code 8 for the next part, and code 3 carries the
// password. They are defined before the table below because its rows use their sizes and bytes at
// initialisation.
const Bajty Ramka6 = RamkaKodu(6);
const Bajty Ramka8 = RamkaKodu(8);
const Bajty Ramka3 = RamkaKodu(3, Tekst("TERVO123"));

// The split falls between the status 00h and the record, so the parts must be joined before the
// answer is interpreted. The three bytes compared exclude the status.
TEST_F(KontrolerNaKablu, OdpowiedzWDwochCzesciach) {
  // E1h (any code without tables) with one confirmation byte and four
  // answer bytes: status and three bytes, the answer in two frames.
  const Bajty ramka = RamkaKontrolera({0x20, 1, 4, 0, 0x1B, 0xE1});
  u.Kroki({{ramka.size(), Odpowiedz(0x08, {0x06, 0x00})}, {Ramka8.size(), Odpowiedz(0x00, {0x0A, 0x0B, 0x0C})}});
  PoslanieSekwencjiSterujacej(0xE1, 1, 0, 4);
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(BajtyOdebraneOd1(3), (Bajty{0x0A, 0x0B, 0x0C}));
  EXPECT_EQ(Wyslane(ramka.size() + Ramka8.size()), Polacz({ramka, Ramka8}));
}

// One recovery case: the controller's script, where each step waits for that many bytes from the
// PC and then answers, the whole of what the PC must have sent, and the final error.
struct Odzyskiwanie {
  const char* Nazwa;
  uint8_t Maks;  // MaksymalnaLiczbaRetransmisji
  std::vector<UrzadzenieTestowe::Krok> Kroki;
  Bajty Wyslane;
  uint8_t Blad;
};

const Bajty Ack = Odpowiedz(0x00, {0x06});
// The third argument spoils the checksum; the frame is otherwise the same as the confirmation
// above.
const Bajty ZlaSuma = Odpowiedz(0x00, {0x06}, 0x0101);

// The limit counts repeats, not the first sending: with Maks 2 the sequence goes once and code 6
// twice before 34 stands. A damaged answer is asked for again with code 6, whereas status 01h
// makes the PC send its own frame again. A refused authorisation ends at once with 39.
const Odzyskiwanie Odzyskiwania[] = {
    {"ZlaSumaPowtorzenieOdpowiedzi",
     3,
     {{Ramka90h.size(), ZlaSuma}, {Ramka6.size(), Ack}},
     Polacz({Ramka90h, Ramka6}),
     0},
    {"ZlaSumaBezRetransmisji", 0, {{Ramka90h.size(), ZlaSuma}}, Ramka90h, 34},
    {"ZlaSumaAzDoLimitu",
     2,
     {{Ramka90h.size(), ZlaSuma}, {Ramka6.size(), ZlaSuma}, {Ramka6.size(), ZlaSuma}},
     Polacz({Ramka90h, Ramka6, Ramka6}),
     34},
    {"UszkodzonaRamkaPcWyslanaPonownie",
     3,
     {{Ramka90h.size(), Odpowiedz(0x01)}, {Ramka90h.size(), Odpowiedz(0x01)}, {Ramka90h.size(), Ack}},
     Polacz({Ramka90h, Ramka90h, Ramka90h}),
     0},
    {"UszkodzonaRamkaPcAzDoLimitu",
     1,
     {{Ramka90h.size(), Odpowiedz(0x01)}, {Ramka90h.size(), Odpowiedz(0x01)}},
     Polacz({Ramka90h, Ramka90h}),
     35},
    {"BrakAutoryzacji",
     3,
     {{Ramka90h.size(), Odpowiedz(0x10)}, {Ramka3.size(), Odpowiedz(0)}, {Ramka90h.size(), Ack}},
     Polacz({Ramka90h, Ramka3, Ramka90h}),
     0},
    {"AutoryzacjaOdrzucona",
     3,
     {{Ramka90h.size(), Odpowiedz(0x10)}, {Ramka3.size(), Odpowiedz(0x10)}},
     Polacz({Ramka90h, Ramka3}),
     39},
    {"BrakTimeoutow",
     3,
     {{Ramka90h.size(), Odpowiedz(0x20)},
      {DlugoscRamkiKodu(2), Odpowiedz(0)},
      {Ramka90h.size(), Odpowiedz(0x40)},
      {DlugoscRamkiKodu(2), Odpowiedz(0)},
      {Ramka90h.size(), Ack}},
     Polacz({Ramka90h, RamkaKodu(4, {0x02, 0x00}), Ramka90h, RamkaKodu(5, {0x03, 0x00}), Ramka90h}),
     0},
    {"PierwszaCzescPotemNastepna",
     3,
     {{Ramka90h.size(), Odpowiedz(0x08, {})}, {Ramka8.size(), Ack}},
     Polacz({Ramka90h, Ramka8}),
     0},
    // A damaged request inside the recovery goes again itself.
    {"UszkodzonePowtorzenieWyslaneJeszczeRaz",
     3,
     {{Ramka90h.size(), ZlaSuma}, {Ramka6.size(), Odpowiedz(0x01)}, {Ramka6.size(), Ack}},
     Polacz({Ramka90h, Ramka6, Ramka6}),
     0},
    {"UszkodzonaProsbaONastepnaCzesc",
     3,
     {{Ramka90h.size(), Odpowiedz(0x08, {})}, {Ramka8.size(), Odpowiedz(0x01)}, {Ramka8.size(), Ack}},
     Polacz({Ramka90h, Ramka8, Ramka8}),
     0},
    {"OdpowiedzUcietaPowtorzenie",
     3,
     {{Ramka90h.size(), Bajty(Ack.begin(), Ack.begin() + 7)}, {Ramka6.size(), Ack}},
     Polacz({Ramka90h, Ramka6}),
     0},
    {"KontrolerOdrzucaRozkaz", 3, {{Ramka90h.size(), Odpowiedz(0x02)}}, Ramka90h, 36},
    {"KontrolerTimeoutDoKasy", 3, {{Ramka90h.size(), Odpowiedz(0x06)}}, Ramka90h, 21},
};

class KontrolerOdzyskiwanie : public KontrolerNaKablu, public ::testing::WithParamInterface<Odzyskiwanie> {};

TEST_P(KontrolerOdzyskiwanie, Sekwencja90h) {
  const auto& o = GetParam();
  MaksymalnaLiczbaRetransmisji = o.Maks;
  // These two values must match the row BrakTimeoutow: status 20h is answered with code 4 carrying
  // 2, status 40h with code 5 carrying 3, low byte first.
  TimeoutNadawania = 2;
  TimeoutOdbierania = 3;
  SetTimeOutMs(300);  // a cut-off answer ends soon
  BajtyDoPoslania[1] = 0x01;
  u.Kroki(o.Kroki);
  PoslanieSekwencjiSterujacej(0x90, 1, 1, 0);
  EXPECT_EQ(NumerBledu, o.Blad);
  EXPECT_EQ(Wyslane(o.Wyslane.size()), o.Wyslane);
}

INSTANTIATE_TEST_SUITE_P(Przypadki, KontrolerOdzyskiwanie, ::testing::ValuesIn(Odzyskiwania),
                         [](const auto& i) { return std::string(i.param.Nazwa); });

// With no byte received there is no request for a repeat: the frame goes once and the retry
// counter stays 0. Compare OdpowiedzUcietaPowtorzenie, where seven bytes came and code 6 follows.
TEST_F(KontrolerNaKablu, CiszaToBlad33BezPowtorzen) {
  SetTimeOutMs(200);
  BajtyDoPoslania[1] = 0x01;
  PoslanieSekwencjiSterujacej(0x90, 1, 1, 0);
  EXPECT_EQ(NumerBledu, 33);
  EXPECT_EQ(OdebranoCoNajmniejJedenBajtZModemu, 0);
  EXPECT_EQ(LicznikRetransmisjiZKontroleraModemu, 0);
  EXPECT_EQ(Wyslane(Ramka90h.size()), Ramka90h);
}

// ---- Control codes with recovery.

TEST_F(KontrolerNaKablu, KodSterujacyZOdzyskiwaniem) {
  // Setting the number of rings to 3 sends code 7 with the data byte 03h.
  const Bajty ramka7 = RamkaKodu(7, {0x03});
  struct Przypadek {
    const char* Nazwa;
    std::vector<UrzadzenieTestowe::Krok> Kroki;
    Bajty Wyslane;
    uint8_t Blad;
  };
  const Przypadek przypadki[] = {
      // After a repeat the answer is taken; the code is not sent again.
      {"ZlaSuma", {{ramka7.size(), ZlaSuma}, {Ramka6.size(), Odpowiedz(0)}}, Polacz({ramka7, Ramka6}), 0},
      // After the authorisation the code is sent again.
      {"BrakAutoryzacji",
       {{ramka7.size(), Odpowiedz(0x10)}, {Ramka3.size(), Odpowiedz(0)}, {ramka7.size(), Odpowiedz(0)}},
       Polacz({ramka7, Ramka3, ramka7}),
       0},
      {"UszkodzonaRamkaPc",
       {{ramka7.size(), Odpowiedz(0x01)}, {ramka7.size(), Odpowiedz(0)}},
       Polacz({ramka7, ramka7}),
       0},
      {"Odrzucony", {{ramka7.size(), Odpowiedz(0x02)}}, ramka7, 36},
  };
  for (const auto& p : przypadki) {
    NumerBledu = 0;
    u.Kroki(p.Kroki);
    WpisanieIlosciDzwonkowDoKontroleraModemu(3);
    EXPECT_EQ(NumerBledu, p.Blad) << p.Nazwa;
    // The script must finish before the next row starts its own, or two scripts would read from
    // the same line.
    u.CzekajNaSkrypt();
  }
  // The bytes are compared once for all rows, in order, so a surplus frame in one row shows up as
  // a shift in the next.
  Bajty wszystkie;
  for (const auto& p : przypadki) wszystkie = Polacz({wszystkie, p.Wyslane});
  EXPECT_EQ(Wyslane(wszystkie.size()), wszystkie);
}

TEST_F(KontrolerNaKablu, KontrolerCiagleZadaAutoryzacji) {
  // The controller takes the password and still refuses the code: the code
  // goes a bounded number of times (1 + retransmissions + 8) and the error
  // stands.
  MaksymalnaLiczbaRetransmisji = 0;
  // Plays the controller for any number of frames and stops when none comes for a second.
  u.Skrypt([this] {
    for (;;) {
      Bajty r = u.Czytaj(7, 1000);
      if (r.size() < 7) return;
      // Bit 7 of L travels as bit 40h of the group byte before it. L includes these two bytes,
      // already read, so L - 2 remain: a code without data has L = 10 and leaves 8.
      std::size_t l = static_cast<std::size_t>(((r[5] & 0x40) << 1) | (r[6] & 0x7F));
      Bajty reszta = u.Czytaj(l - 2, 1000);
      if (reszta.size() < 5) return;
      // Body position 6 (the control code) is the fifth coded byte after L.
      u.Pisz(Odpowiedz(reszta[4] == (KodAutoryzacji | 0x80) ? 0x00 : 0x10));
    }
  });
  ObslugaDodatkowychRozkazowKM(1);
  EXPECT_EQ(NumerBledu, 39);
  Bajty oczekiwane;
  // Nine rounds are 1 + 0 + 8. The password goes out after the ninth refusal too, but the code
  // does not follow it again.
  for (int i = 0; i < 9; ++i) oczekiwane = Polacz({oczekiwane, RamkaKodu(1), Ramka3});
  EXPECT_EQ(Wyslane(oczekiwane.size()), oczekiwane);
}

// ---- The controller's operations.

TEST_F(KontrolerNaKablu, WersjaProgramuKontrolera) {
  struct Przypadek {
    Bajty Odpowiedz_;
    std::string Wersja;
    uint8_t Blad;
  };
  // At most 12 bytes of the answer are used and zero bytes are dropped, so "AB", 00h and nine more
  // letters give 11 characters. A shorter answer is accepted as it is.
  const Przypadek przypadki[] = {
      {Odpowiedz(0, Tekst("DROMIX 01.00")), "DROMIX 01.00", 0},
      {Odpowiedz(0, Polacz({Tekst("AB"), {0x00}, Tekst("CDEFGHIJK")})), "ABCDEFGHIJK", 0},
      {Odpowiedz(0, Tekst("DROMIX 01.00 and more")), "DROMIX 01.00", 0},
      {Odpowiedz(0, Tekst("V1")), "V1", 0},
      {Odpowiedz(0x02), "", 36},
  };
  for (const auto& p : przypadki) {
    NumerBledu = 0;
    // A value left from before must not be returned when the controller refuses; the last row
    // expects an empty string.
    StringZwracanyPrzezFunkcje = "stale";
    u.Kroki({{DlugoscRamkiKodu(0), p.Odpowiedz_}});
    EXPECT_EQ(std::string(NumerWersjiProgramuKontroleraModemu()), p.Wersja);
    EXPECT_EQ(NumerBledu, p.Blad);
    u.CzekajNaSkrypt();
  }
}

// The stored password is what code 3 sends during recovery, so it may change only once the
// controller has accepted code 2. After a refusal the old one must stay.
TEST_F(KontrolerNaKablu, NoweHasloStajeSieAutoryzacjaTylkoPoSukcesie) {
  u.Kroki({{DlugoscRamkiKodu(8), Odpowiedz(0x02)}});
  WpisanieHaslaDlaAutoryzacjiDoKontroleraModemu("ZLEHASLO");
  EXPECT_EQ(NumerBledu, 36);
  EXPECT_EQ(Autoryzacja, "TERVO123");
  u.CzekajNaSkrypt();
  NumerBledu = 0;
  u.Kroki({{DlugoscRamkiKodu(8), Odpowiedz(0)}});
  WpisanieHaslaDlaAutoryzacjiDoKontroleraModemu("NOWEHASL");
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(Autoryzacja, "NOWEHASL");
  const Bajty oczekiwane = Polacz({RamkaKodu(2, Tekst("ZLEHASLO")), RamkaKodu(2, Tekst("NOWEHASL"))});
  EXPECT_EQ(Wyslane(oczekiwane.size()), oczekiwane);
}

TEST_F(KontrolerNaKablu, ParametryDodatkowe) {
  u.Kroki({{DlugoscRamkiKodu(2), Odpowiedz(0)}});
  UstawienieDodatkowychParametrowKontroleraModemu(0x21, 0x00);
  EXPECT_EQ(NumerBledu, 0);
  // Written out by hand to check the coding itself. L = 0Ch counts the 12 bytes after TERVO; 89h
  // is code 9 and A1h the data byte 21h, each with bit 7 set. The second group byte, A0h, has bit
  // 20h set for the second byte after it, so C8h stands for a checksum byte C8h, while 87h stands
  // for 07h.
  const Bajty oczekiwane = {0x54, 0x45, 0x52, 0x56, 0x4F, 0x80, 0x8C, 0x80, 0x80,
                            0x80, 0x80, 0x89, 0xA1, 0xA0, 0x80, 0xC8, 0x87};
  EXPECT_EQ(Wyslane(oczekiwane.size()), oczekiwane);
}

TEST_F(KontrolerNaKablu, BledyLinii) {
  // A line that takes no byte: 32; one that gives none: 33.
  OdinicjujPortSzeregowy();
  SetTimeOutMs(50);
  PoslanieKoduSterujacegoDoModemu(1);
  EXPECT_EQ(NumerBledu, 32);
  // Clears the 32 of the failed sending, so that the 33 below can come only from the reception.
  NumerBledu = 0;
  OdebranieRamkiZModemu();
  EXPECT_EQ(NumerBledu, 33);
}

}  // namespace
