// The fiscal-memory record reader and the record of the sales-position
// buffer by number, over a pseudo terminal on which the test plays the
// register byte by byte; and the fiscal-record lines from record bytes.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/linie.h"
#include "frame/syspliki.h"
#include "link/tervostx.h"
#include "services/opsppro.h"
#include "services/rekorpro.h"
#include "test_link_pty.h"

namespace {

// Reads the file from its start, wherever the offset stood, and leaves the offset at the end. With
// a descriptor that could not be opened, read fails at once and the result is an empty text.
std::string Zawartosc(int f) {
  ::lseek(f, 0, SEEK_SET);
  std::string t;
  char b[4096];
  ssize_t n;
  while ((n = ::read(f, b, sizeof b)) > 0) t.append(b, static_cast<std::size_t>(n));
  return t;
}

// Turns hex pairs into bytes, with spaces allowed between pairs. An empty text gives no bytes,
// which the rows for empty and damaged records use.
Bajty Hex(const std::string& t) {
  Bajty b;
  for (std::size_t i = 0; i + 1 < t.size();) {
    if (t[i] == ' ') {
      ++i;
      continue;
    }
    b.push_back(static_cast<uint8_t>(std::stoul(t.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return b;
}

// A CRC-16/ARC written here for the test's own frames and records.
uint16_t Crc(const uint8_t* p, std::size_t n) {
  // Starts from 0 and works bit by bit from the lowest bit, with the reflected polynomial A001h.
  // The well-known check text "123456789" gives BB3Dh. Being separate from the program's own sum,
  // it can expose an error there.
  uint16_t c = 0;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
  }
  return c;
}

// ---- Fiscal-record lines from record bytes -------------------------------------------

// TervoESC answers: index 0 unused, the data from index 1.
Bajty Odpowiedz(const std::string& dane) {
  // The leading 0 shifts the data by one, so the first byte of the text becomes byte 1: date at 1
  // to 3, number at 4 and 5. The rest is zeros up to 64 bytes, so fields a row does not give read
  // as 0.
  Bajty b{0};
  Bajty d = Hex(dane);
  b.insert(b.end(), d.begin(), d.end());
  b.resize(64, 0);
  return b;
}

// Seven inverted amounts 100, 200, ... 700 and the count 3 at bytes 41-42.
std::string KwotyOdwrocone() {
  // Each amount has five bytes, low byte first, with every bit inverted: 100 is 64h and becomes 9B
  // FF FF FF FF, 300 is 012Ch and becomes D3 FE FF FF FF. The three upper bytes are zero in all
  // seven amounts, hence the fixed FF.
  std::string t;
  for (int k = 1; k <= 7; ++k) {
    char b[32];
    // The inversion is done on an int and sets its high bits as well; without the mask %02X would
    // print eight digits instead of two.
    std::snprintf(b, sizeof b, "%02X %02X FF FF FF ", static_cast<unsigned>(~(k * 100) & 0xFF),
                  static_cast<unsigned>(~((k * 100) >> 8) & 0xFF));
    t += b;
  }
  return t;
}

// The type byte means different things in the two generations. FCh is a daily report in the second
// and a RAM reset in the first; FAh is tax rates in the second and a daily report in the first. A
// type must therefore be looked up together with the generation flag.
TEST(LiniaRekorduTervoESC, RodzajeIPolaWedlugGeneracji) {
  struct P {
    const char* Nazwa;
    uint16_t Numer;
    uint8_t Typ;
    std::string Dane;
    bool II;
    const char* Linia;
  };
  const std::string data = "24 01 17 ";
  // Tax rates stand high byte first, unlike the other numbers: 08 FC is 08FCh = 2300, written as
  // 23.00. 40 00 gives ZWOLNIONA, 80 00 gives REZERWA, and in the first generation FF 00 does too.
  // The time of a RAM reset has one digit per byte, so 01 02 03 00 is 12:30.
  const P przypadki[] = {
      {"daily report, amounts inverted", 7, 0xFC, data + "0C 00 " + KwotyOdwrocone() + "03 00", true,
       "0007\t1\t12\t24.01.17\t3\t100\t200\t300\t400\t500\t600\t700"},
      {"daily report, first generation: amounts as they are", 7, 0xFA,
       data + "0C 00 64 00 00 00 00 C8 00 00 00 00 2C 01 00 00 00 90 01 00 00 00 F4 01 00 00 00 58 02 00 00 00 BC 02 00 00 00 03 00",
       false, "0007\t1\t12\t24.01.17\t3\t100\t200\t300\t400\t500\t600\t700"},
      {"tax rates, second generation", 8, 0xFA, data + "0C 00 08 FC 03 20 01 F4 00 00 40 00 80 00 80 00", true,
       "0008\t2\t12\t24.01.17\t23.00\t8.00\t5.00\t0.00\tZWOLNIONA\tREZERWA\tREZERWA"},
      {"tax rates, first generation: six, FFh free", 8, 0xFB, data + "0C 00 08 FC 03 20 01 F4 00 00 FF 00 FF 00", false,
       "0008\t2\t12\t24.01.17\t23.00\t8.00\t5.00\t0.00\tREZERWA\tREZERWA"},
      {"RAM reset AEh: flag 1", 9, 0xAE, data + "05 00 01 02 03 00", true, "0009\t3\t5\t24.01.17\t12:30\t1"},
      {"RAM reset EEh: flag 0", 9, 0xEE, data + "05 00 01 02 03 00", true, "0009\t3\t5\t24.01.17\t12:30\t0"},
      {"RAM reset, first generation: time from byte 5", 9, 0xFC, data + "05 01 02 03 00", false,
       "0009\t3\t5\t24.01.17\t12:30\t0"},
      {"an unknown type", 10, 0xF9, data, true, "0010\t?"},
      {"a type of the other generation", 10, 0xFB, data, true, "0010\t?"},
      {"currency change", 11, 0xDE, data + "0C 00 01 02 03 00", true, "0011\t6\t12\t24.01.17\t12:30\tEUR"},
      {"empty record", 12, 0xFF, "", true, "0012\t5"},
      {"damaged record, first generation", 13, 0xFD, "", false, "0013\t4"},
      {"the number 2076 in place of FFFFh", 2076, 0xFF, "", true, "2076\t5"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Nazwa);
    Bajty b = Odpowiedz(p.Dane);
    // The currency name stands at bytes 56 to 58, far behind the bytes written in the row, so it
    // is set here and not padded out by hand in the table.
    if (p.Typ == 0xDE) {
      b[56] = 'E';
      b[57] = 'U';
      b[58] = 'R';
    }
    Napis l;
    LiniaRekorduFiskalnegoTervoESC(p.Numer, p.Typ, b, p.II, l);
    EXPECT_EQ(l.Widok(), p.Linia);
  }
}

// A TervoSTX record of 64 bytes with its CRC-16 in the last two.
Bajty RekordSTX(const std::string& poczatek, bool dobraSuma = true, std::size_t dlugosc = 64) {
  // The sum covers bytes 1 to length - 3, so byte 0 is left out; its low byte comes first. For 64
  // bytes that is a sum over bytes 1 to 61, stored at 62 and 63. For a bad sum the high byte is
  // changed by XOR with 5Ah, which can never give the same value again.
  Bajty r = Hex(poczatek);
  r.resize(dlugosc, 0);
  uint16_t c = Crc(r.data() + 1, dlugosc - 3);
  r[dlugosc - 2] = static_cast<uint8_t>(c & 0xFF);
  r[dlugosc - 1] = static_cast<uint8_t>((c >> 8) ^ (dobraSuma ? 0 : 0x5A));
  return r;
}

// The record kinds match the second generation of TervoESC, but here byte 0 and the check sum also
// decide. A record starting with FFh is empty without any sum, while a failing sum turns even a
// well-formed daily report into kind 4.
TEST(LiniaRekorduTervoSTX, RodzajeISumaKontrolna) {
  struct P {
    const char* Nazwa;
    Bajty Rekord;
    bool Nowe;
    const char* Linia;
  };
  // Amounts 1 and 2 inverted, for the older (from byte 7) and the new form
  // (from byte 9); counts at 42-43 and 79-80.
  Bajty dobowy = RekordSTX("40 FC 24 01 17 0C 00 FE FF FF FF FF FD FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF 07 00");
  // Built by hand, because RekordSTX pads with zeros and an inverted amount of zeros would read as
  // a huge number.
  Bajty nowy = Hex("40 FC 24 01 17 0C 00 00 00 FE FF FF FF FF FD FF FF FF FF");
  // FFh is an inverted 0, so the amounts after the second come out as 0.
  nowy.resize(256, 0xFF);
  // Both bytes of the count have to replace the FFh padding, since the count is not inverted: 09
  // 00 is 9.
  nowy[79] = 9;
  nowy[80] = 0;
  {
    // Same rule as in RekordSTX for 256 bytes: the sum runs over bytes 1 to 253 and is stored at
    // 254 and 255.
    uint16_t c = Crc(nowy.data() + 1, 253);
    nowy[254] = static_cast<uint8_t>(c);
    nowy[255] = static_cast<uint8_t>(c >> 8);
  }
  const P przypadki[] = {
      {"empty record: no check", Hex("FF 12 34"), false, "5\t5"},
      {"damaged record", Hex("FE"), false, "5\t4"},
      {"a failing check sum is a damaged record", RekordSTX("00 FC 24 01 17 0C 00", false), false, "5\t4"},
      {"daily report", dobowy, false, "5\t1\t12\t24.01.17\t7\t1\t2\t0\t0\t0\t0\t0"},
      {"daily report of the new form", nowy, true, "5\t1\t12\t24.01.17\t9\t1\t2\t0\t0\t0\t0\t0"},
      {"tax rates: an empty field 5", RekordSTX("00 FA 24 01 17 0C 00 08 FC 03 20 01 F4 00 00 40 00 80 00 80 00"), false,
       "5\t2\t12\t24.01.17\t\t23.00\t8.00\t5.00\t0.00\tZWOLNIONA\tREZERWA\tREZERWA"},
      {"RAM reset with bit 6 of byte 0 clear", RekordSTX("00 EE 24 01 17 0C 00 12 30"), false, "5\t3\t12\t24.01.17\t12:30\t1"},
      {"RAM reset with bit 6 set", RekordSTX("40 EE 24 01 17 0C 00 12 30"), false, "5\t3\t12\t24.01.17\t12:30\t0"},
      {"currency change", RekordSTX("00 DE 24 01 17 0C 00 12 30 45 55 52"), false, "5\t6\t12\t24.01.17\t12:30\tEUR"},
      {"GrandTotal ends with the TAB after the date", RekordSTX("00 F4 24 01 17 0C 00"), false, "5\t7\t12\t24.01.17\t"},
      {"KEY", RekordSTX("00 F2 24 01 17 0C 00"), false, "5\t8\t12\t24.01.17\t"},
      {"ACK", RekordSTX("00 E6 24 01 17 0C 00"), false, "5\t9\t12\t24.01.17\t"},
      {"another kind", RekordSTX("00 11 24 01 17 0C 00"), false, "5\t?"},
      {"a TAB in the currency name", RekordSTX("00 DE 24 01 17 0C 00 12 30 45 09 52"), false, "5\t6\t12\t24.01.17\t12:30\tE R"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Nazwa);
    Napis l;
    // Record number 5 is written as "5" here, while the TervoESC lines pad it to four digits, as
    // in "0007".
    LiniaRekorduFiskalnegoTervoSTX(5, p.Rekord, p.Nowe, l);
    EXPECT_EQ(l.Widok(), p.Linia);
  }
}

// ---- Over the line -------------------------------------------------------------------------

class NaLinii : public ::testing::Test {
 protected:
  // The link state is cleared first, so that the timeout and the port set after it remain in
  // force. The port is opened only once the pseudo terminal is ready.
  void SetUp() override {
    ZerowanieStanuLaczaDoTestu();
    // Kept small because one test leaves a request unanswered and has to wait this time out.
    TimeoutOdbierania = 1;
    ASSERT_TRUE(u.Gotowe());
    InicjujKompletniePortSzeregowy();
    ASSERT_EQ(NumerBledu, 0);
    KoniecLiniiTekstu = "\r\n";
    KonwertowacPlikiDlaProtokoluTervoSTX = 0;
    PisacNaglowekDoPlikuWyjsciowegoTylkoJesliSaDane = 0;
    PlikWyjsciowy = ::memfd_create("rekordy", 0);
    ASSERT_GE(PlikWyjsciowy, 0);
  }
  void TearDown() override {
    // The script uses members of the fixture, so it has to end before the descriptor is closed and
    // the object goes away.
    u.CzekajNaSkrypt();
    if (PlikWyjsciowy >= 0) ::close(PlikWyjsciowy);
    PlikWyjsciowy = -1;
    ZerowanieStanuLaczaDoTestu();
  }
  // Plays the register. A step of Kroki gives the number of bytes to take from the program and the
  // bytes to send back; an empty answer means silence.
  UrzadzenieTestowe u;
};

// A second-generation answer of one check byte: type, 61 data bytes, XOR.
Bajty OdpowiedzXOR(uint8_t typ, const std::string& dane, bool dobra = true) {
  // Gives 63 bytes. The XOR runs over the 61 data bytes and not over the type byte; a bad answer
  // has the lowest bit of the check byte flipped.
  Bajty b{typ};
  Bajty d = Hex(dane);
  d.resize(61, 0);
  uint8_t x = 0;
  for (auto v : d) x ^= v;
  b.insert(b.end(), d.begin(), d.end());
  b.push_back(dobra ? x : static_cast<uint8_t>(x ^ 1));
  return b;
}

// Of two check bytes: status, type, 59 data bytes, CRC-16 over the rest.
Bajty OdpowiedzCRC(uint8_t typ, const std::string& dane, bool dobra = true) {
  // Also 63 bytes. The CRC covers the type and the data, while the status 0 is put in front
  // afterwards and lies outside the sum.
  Bajty r{typ};
  Bajty d = Hex(dane);
  d.resize(59, 0);
  r.insert(r.end(), d.begin(), d.end());
  uint16_t c = Crc(r.data(), r.size());
  r.push_back(static_cast<uint8_t>(c));
  r.push_back(static_cast<uint8_t>((c >> 8) ^ (dobra ? 0 : 1)));
  Bajty b{0};
  b.insert(b.end(), r.begin(), r.end());
  return b;
}

// A request of four bytes is taken in two halves: 1B 9A gets the ACK, then the number 09 00, low
// byte first, gets the record. After the bad check byte the whole request is sent again, and just
// one line may reach the file.
TEST_F(NaLinii, Rekord9AhZJednymBajtemKontrolnymPonownieAzDoDobrego) {
  UstawienieTypuUrzadzenia(103);
  const std::string dane = "24 01 17 05 00 01 02 03 00";
  u.Kroki({{2, {0x06}}, {2, OdpowiedzXOR(0xAE, dane, false)}, {2, {0x06}}, {2, OdpowiedzXOR(0xAE, dane)}});
  OdczytajDaneZRekorduIZapiszJeNaDysk(9);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(Zawartosc(PlikWyjsciowy), "$0009\t3\t5\t24.01.17\t12:30\t1\r\n");
  EXPECT_EQ(u.Wszystkie(), (Bajty{0x1B, 0x9A, 0x09, 0x00, 0x1B, 0x9A, 0x09, 0x00}));
}

// After 100 answers with a bad check byte the reading gives up with error 46 and writes nothing.
// The 400 bytes are 100 requests of 4 bytes.
TEST_F(NaLinii, Rekord9AhStoRazyZlySumaToBlad46) {
  UstawienieTypuUrzadzenia(103);
  std::vector<UrzadzenieTestowe::Krok> kroki;
  for (int k = 0; k < 100; ++k) {
    kroki.push_back({2, {0x06}});
    kroki.push_back({2, OdpowiedzXOR(0xFC, "24 01 17", false)});
  }
  u.Kroki(kroki);
  OdczytajDaneZRekorduIZapiszJeNaDysk(7);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 46);
  EXPECT_EQ(Zawartosc(PlikWyjsciowy), "");
  EXPECT_EQ(u.Wszystkie().size(), 400u);
}

TEST_F(NaLinii, Rekord9AhZDwomaBajtamiKontrolnymi) {
  UstawienieTypuUrzadzenia(116);
  const std::string dane = "24 01 17 0C 00 01 02 03 00";
  // A bad CRC is asked again; the data then stand as on the other devices.
  u.Kroki({{2, {0x06}}, {2, OdpowiedzCRC(0xDE, dane, false)}, {2, {0x06}}, {2, OdpowiedzCRC(0xDE, dane)}});
  OdczytajDaneZRekorduIZapiszJeNaDysk(0xFFFF);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 0);
  // The currency name stands at bytes 56-58, zeros here: nothing.
  EXPECT_EQ(Zawartosc(PlikWyjsciowy), "$2076\t6\t12\t24.01.17\t12:30\t\r\n");
  Bajty wyslane = u.Wszystkie();
  ASSERT_GE(wyslane.size(), 4u);
  // The request for FFFFh goes out as record 2076 = 081Ch, low byte first, and the written line
  // carries 2076 as well.
  EXPECT_EQ(wyslane[2], 0x1C);
  EXPECT_EQ(wyslane[3], 0x08);
}

TEST_F(NaLinii, Rekord9AhStatusInnyNiz0ToBladUrzadzenia) {
  UstawienieTypuUrzadzenia(116);
  Bajty odp = OdpowiedzCRC(0xFC, "24 01 17");
  // The status is not part of the CRC, so the sum stays good and the error can come only from the
  // status. The request is not repeated: the script holds a single exchange.
  odp[0] = 2;
  u.Kroki({{2, {0x06}}, {2, odp}});
  OdczytajDaneZRekorduIZapiszJeNaDysk(3);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 102);
  EXPECT_EQ(Zawartosc(PlikWyjsciowy), "");
}

// The first generation is asked with E5h instead of 9Ah, and the scripted answer is just type and
// data, with no check bytes. Type FCh is a RAM reset here.
TEST_F(NaLinii, RekordE5hPierwszejGeneracjiPoTimeoucie) {
  UstawienieTypuUrzadzenia(28);
  // The first request gets the ACK and then nothing: asked again.
  u.Kroki({{2, {0x06}}, {2, {}}, {2, {0x06}}, {2, Hex("FC 24 01 17 05 01 02 03 00")}});
  OdczytajDaneZRekorduIZapiszJeNaDysk(7);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(Zawartosc(PlikWyjsciowy), "$0007\t3\t5\t24.01.17\t12:30\t0\r\n");
  EXPECT_EQ(u.Wszystkie(), (Bajty{0x1B, 0xE5, 0x07, 0x00, 0x1B, 0xE5, 0x07, 0x00}));
}

// ---- TervoSTX "RRR" ---------------------------------------------------------------------------

// The device's side of one TervoSTX exchange: reads the request to its ETX
// and answers with the same command id.
Bajty Ramka(const std::string& id, const std::string& dane) {
  // Frame: 02h, command id, 1Ch, data, four upper-case hex digits of the CRC, 03h. The sum covers
  // the id, the 1Ch and the data, but not the two frame bytes.
  std::string tresc = id + "\x1C" + dane;
  char crc[8];
  std::snprintf(crc, sizeof crc, "%04X", Crc(reinterpret_cast<const uint8_t*>(tresc.data()), tresc.size()));
  std::string r = "\x02" + tresc + crc + "\x03";
  return Bajty(r.begin(), r.end());
}

std::string Szesnastkowo(const Bajty& b) {
  std::string t;
  char x[4];
  for (auto v : b) {
    std::snprintf(x, sizeof x, "%02X", v);
    t += x;
  }
  return t;
}

// Repeats the set-up of NaLinii and then switches to TervoSTX; the order matters, since the base
// clears the link state.
class RekordySTX : public NaLinii {
 protected:
  void SetUp() override {
    NaLinii::SetUp();
    TypProtokoluTransmisji = ProtokolTervoSTX;
    NextCommandId = 41;  // the next request is 42
  }
  // Plays one answer to the next request.
  void Odpowiedz(const std::string& dane) {
    // The text is captured by value because the script still needs it after this method has
    // returned.
    u.Skrypt([this, dane] {
      Bajty zadanie;
      for (;;) {
        Bajty b = u.Czytaj(1, 3000);
        // If no byte comes in time, the script ends without an answer and the program under test
        // runs into its own error.
        if (b.empty()) return;
        zadanie.push_back(b[0]);
        if (b[0] == 0x03) break;
      }
      zadanie_ = std::string(zadanie.begin(), zadanie.end());
      // The id is fixed at 42, so a test has to set NextCommandId back to 41 before every further
      // request.
      u.Pisz(Ramka("42", dane));
    });
  }
  // Filled by the script with the whole request including its 03h; read it only after
  // CzekajNaSkrypt.
  std::string zadanie_;
};

TEST_F(RekordySTX, RekordRRR) {
  UstawienieTypuUrzadzenia(147);  // records of 64 bytes
  Bajty r = RekordSTX("00 EE 24 01 17 0C 00 12 30");
  // The literals are split because a hex escape takes all hex digits that follow: "\x1DC7" would
  // be read as one escape. The fields are status 0, the record number after C and the record in
  // hex after D.
  Odpowiedz("0\x1D" "C7\x1D" "D" + Szesnastkowo(r));
  OdczytajDaneZRekorduIZapiszJeNaDysk(7);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_NE(zadanie_.find("RRR\x1D" "C7"), std::string::npos);
  EXPECT_EQ(Zawartosc(PlikWyjsciowy), "$7\t3\t12\t24.01.17\t12:30\t1\r\n");
}

// Four answers that must not be accepted: another record number, a record one byte short, a
// character that is no hex digit, and no record field at all. In each case the result is error 23
// and no line.
TEST_F(RekordySTX, ZlaOdpowiedzRRRToBlad23) {
  UstawienieTypuUrzadzenia(147);
  const std::string d = Szesnastkowo(RekordSTX("00 EE 24 01 17 0C 00 12 30"));
  std::string zlyHex = d;
  // Position 10 is the first digit of byte 5, so the length stays right and just the digit is
  // wrong.
  zlyHex[10] = 'G';
  for (const std::string& odp : {"0\x1D" "C8\x1D" "D" + d, "0\x1D" "C7\x1D" "D" + d.substr(2), "0\x1D" "C7\x1D" "D" + zlyHex,
                                 std::string("0\x1D" "C7")}) {
    SCOPED_TRACE(odp.substr(0, 8));
    // The passes share the fixture, so the error of the previous pass and the used command id have
    // to be put back first.
    NumerBledu = 0;
    NextCommandId = 41;
    ASSERT_EQ(::ftruncate(PlikWyjsciowy, 0), 0);
    Odpowiedz(odp);
    OdczytajDaneZRekorduIZapiszJeNaDysk(7);
    u.CzekajNaSkrypt();
    EXPECT_EQ(NumerBledu, 23);
    EXPECT_EQ(Zawartosc(PlikWyjsciowy), "");
  }
}

// The two settings A and B give one value: A1 B1 is 2, A1 B0 is 1 and A0 B0 is 0. With true the
// device is asked, with false the value of the last question is returned.
TEST_F(RekordySTX, UstawieniaBitowePytaneOdNowaPrzyKazdymOdczycie) {
  UstawienieTypuUrzadzenia(179);
  Odpowiedz("0\x1D$A1\x1E" "B1");
  EXPECT_EQ(SprawdzUstawieniaBitoweDlaOdczytuBuforaWProtokoleSTX(true), 2);
  u.CzekajNaSkrypt();
  EXPECT_NE(zadanie_.find("YXR\x1D$"), std::string::npos);
  // A further portion of the same reading: the kept value, nothing asked.
  const std::size_t wyslano = u.Wszystkie().size();
  EXPECT_EQ(SprawdzUstawieniaBitoweDlaOdczytuBuforaWProtokoleSTX(false), 2);
  EXPECT_EQ(u.Wszystkie().size(), wyslano);
  // The next reading asks again, and a setting switched off is off.
  NextCommandId = 41;
  Odpowiedz("0\x1D$A1\x1E" "B0");
  EXPECT_EQ(SprawdzUstawieniaBitoweDlaOdczytuBuforaWProtokoleSTX(true), 1);
  u.CzekajNaSkrypt();
  NextCommandId = 41;
  Odpowiedz("0\x1D$A0\x1E" "B0");
  EXPECT_EQ(SprawdzUstawieniaBitoweDlaOdczytuBuforaWProtokoleSTX(true), 0);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 0);
  // An answer without field $: error 23.
  NextCommandId = 41;
  Odpowiedz("0");
  SprawdzUstawieniaBitoweDlaOdczytuBuforaWProtokoleSTX(true);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 23);
}

// ---- The sales-position buffer: one record by number ---------------------------------------

TEST_F(NaLinii, RekordBuforaPozycjiONumerze) {
  UstawienieTypuUrzadzenia(116, 2);
  auto& d = SzczegoloweDaneOTypieUrzadzenia;
  d.DlugoscPorcjiDanychWBuforzePozycji.Znany = 1;
  // The portion length without its check byte; the record below has exactly 37 bytes and its XOR
  // follows as the 38th.
  d.DlugoscPorcjiDanychWBuforzePozycji.Wartosc = 37;
  char sciezka[] = "/tmp/tervo-opsp-XXXXXX";
  int f = ::mkstemp(sciezka);
  ASSERT_GE(f, 0);
  ::close(f);
  // The output path is the second program parameter. The operation opens the file itself, so the
  // one from SetUp is closed and the global set to -1.
  TablicaParametrowProgramu[2] = sciezka;
  ::close(PlikWyjsciowy);
  PlikWyjsciowy = -1;

  Bajty rekord = Hex("05 34 12 07 00 01 00 00 00 00 10 27 00 00 02 00 98 31 2F 4A 1E 11 00 00 00 22 00 00 00 AB AD EF CE A4 03 00 00");
  uint8_t x = 0;
  for (auto v : rekord) x ^= v;
  rekord.push_back(x);
  Bajty odp{0x00};
  // The answer is 00, the 37 bytes with their XOR, and a closing FFh; neither the first nor the
  // last byte enters the XOR.
  odp.insert(odp.end(), rekord.begin(), rekord.end());
  odp.push_back(0xFF);
  u.Kroki({{2, {0x06}}, {2, odp}});
  ObsluzWskazanaPozycjeZBuforaPozycji(300);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 0);
  // 300 is 012Ch, sent low byte first as 2C 01.
  EXPECT_EQ(u.Wszystkie(), (Bajty{0x1B, 0x61, 0x2C, 0x01}));
  int g = ::open(sciezka, O_RDONLY);
  EXPECT_EQ(Zawartosc(g), "$1\t2\t4660\t5\t0\t0007\t1\t10000\t24.01.15\t10:30\t3\t10\t17\t34\t00\t4006381333931\r\n");
  ::close(g);

  // A portion length the describing bytes cannot hold: nothing is asked.
  NumerBledu = 0;
  d.DlugoscPorcjiDanychWBuforzePozycji.Wartosc = 120;
  ObsluzWskazanaPozycjeZBuforaPozycji(1);
  EXPECT_EQ(NumerBledu, 23);
  // Still the four bytes of the first request, which shows that the length is checked before
  // anything is sent.
  EXPECT_EQ(u.Wszystkie().size(), 4u);

  // A refusal of the record is error 25.
  NumerBledu = 0;
  // Without the valid length the call would stop at error 23 again and the refusal would never be
  // reached.
  d.DlugoscPorcjiDanychWBuforzePozycji.Wartosc = 37;
  u.Kroki({{2, {0x15}}});
  ObsluzWskazanaPozycjeZBuforaPozycji(2);
  u.CzekajNaSkrypt();
  EXPECT_EQ(NumerBledu, 25);
  ::unlink(sciezka);
  // The parameters are global; a later test must not find the path of the removed file there.
  TablicaParametrowProgramu[2].Wyczysc();
}

}  // namespace
