// TervoSTX frames: the wire bytes, the log line, the answer parser, result
// codes, look-ups, value checks and the command-id counter.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "frame/bledy.h"
#include "frame/raport.h"
#include "link/parametr.h"
#include "link/start.h"
#include "link/tervostx.h"

namespace {

using Bajty = std::vector<uint8_t>;

Bajty Z(const std::string& s) { return Bajty(s.begin(), s.end()); }

// CRC-16/ARC bit by bit, as the check characters are defined.
uint16_t CrcWzorcowy(const Bajty& b) {
  // With a start value of 0 a leading zero byte leaves the CRC at 0, and an empty input gives
  // 0000.
  uint16_t crc = 0;
  for (uint8_t x : b) {
    crc ^= x;
    // Bits leave at the low end, and each 1 shifted out folds in 0xA001, the bit-reversed form of
    // the polynomial 0x8005. The single byte 01h goes A001, F001, D801, CC01, C601, C301, C181 and
    // ends as C0C1.
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  return crc;
}

// A received frame around the bytes between STX and the check characters.
Bajty Ramka(const std::string& wnetrze) {
  char c[8];
  // The check covers the header, FS and data but not STX, as STX is put in front afterwards. Four
  // upper-case digits with leading zeros are required, because the next line copies exactly four
  // characters out of the buffer.
  std::snprintf(c, sizeof c, "%04X", CrcWzorcowy(Z(wnetrze)));
  return Z("\x02" + wnetrze + std::string(c, 4) + "\x03");
}

// The fixture has no members for state: error number, extended error, transformation and id
// counter are globals shared by the tests, so a test that leaves one changed would alter the next
// one's result without the resets in SetUp.
class Ramki : public ::testing::Test {
 protected:
  void SetUp() override {
    NumerBledu = 0;
    NumerBleduRozszerzonego = 0;
    DodatkowyNapisDlaBleduRozszerzonego.Wyczysc();
    DataTransformation.Wyczysc();
    // At 0 the next id may come from FRAMENR.TXT, as NumerRozkazuZPlikuIZawiniecie shows. SetUp
    // and TearDown therefore both delete the file, or one left over would shift the ids of later
    // tests.
    NextCommandId = 0;
    TypProtokoluTransmisji = ProtokolTervoESC;
    ::unlink("FRAMENR.TXT");
  }
  void TearDown() override { ::unlink("FRAMENR.TXT"); }

  static Bajty Zakoduj(const TFraMe& r) {
    Bajty b(9000);
    // ZakodowanieRamki returns the number of bytes it wrote, so the generous buffer is cut down to
    // the frame itself and can be compared byte for byte.
    b.resize(ZakodowanieRamki(r, b.data(), b.size()));
    return b;
  }
  // Builds a request the way a caller does: the header takes the next command id, then the data
  // section is the mnemonic followed by the fields. Each call uses up one id, so a test that wants
  // id 5 sets NextCommandId to 4 first.
  static void Zadanie(TFraMe& r, std::initializer_list<const TFraMeString*> pola, const char* mnemonik) {
    SetFrameHeaderForNextCommandId(&r);
    TFraMeString m;
    CStringToFrameString(mnemonik, 0, &m);
    std::vector<const TFraMeString*> wszystkie{&m};
    wszystkie.insert(wszystkie.end(), pola.begin(), pola.end());
    TFraMeString sekcja;
    // The mnemonic is merged alone and the fields are appended one by one, because their number is
    // known only at run time. Each append brings its own GS, so a request without fields has no
    // trailing separator.
    MergeTFraMeStrings(&sekcja, 0, ZnakGS, {&m});
    for (const auto* p : pola) ConcatTFraMeStrings(&sekcja, ZnakGS, {p});
    r.data_section = sekcja;
  }
};

// The worked example: "YYR" with the bare field D and command id 5.
TEST_F(Ramki, PrzykladZapytaniaOPrecyzje) {
  NextCommandId = 4;
  TFraMe r;
  TFraMeString d;
  // Resetting the string makes it count as a field even without text, so that setting dsc gives a
  // bare "D" on the wire. A default-constructed TFraMeString would be left out of the merge, as
  // SklejanieWartosci shows.
  ResetFrameString(&d);
  d.dsc = 'D';
  Zadanie(r, {&d}, "YYR");
  EXPECT_EQ(Zakoduj(r), (Bajty{0x02, 0x35, 0x1C, 0x59, 0x59, 0x52, 0x1D, 0x44, 0x37, 0x43, 0x43, 0x31, 0x03}));

  Napis linia;
  // Encoding takes the frame as const and draws no new id, so this second encoding still carries
  // id 5.
  const Bajty b = Zakoduj(r);
  ZbudowanieLiniiLoguRamki(b.data(), b.size(), false, linia);
  // Control bytes appear as xNN and each piece is set apart by a bar, while printable text stays
  // as it is. The check characters are readable here because the request holds no password;
  // compare MaskowanieHaslaIKlucza.
  EXPECT_EQ(linia.Widok(), "PC > x02|5|x1C|YYR|x1D|D|7CC1|x03");
}

// Header parts equal to their default are not sent: id 1 and the transformation NDT both
// disappear. REP is the fifth header part, so four GS must stand before it even when the parts
// between are empty, and they stay when the id itself is left out.
TEST_F(Ramki, NaglowekWedlugNumeruIPrzeksztalcenia) {
  const struct {
    int32_t poprzedni;
    const char* przeksztalcenie;
    std::string naglowek;
  } przypadki[] = {
      {0, "", ""},                                  // id 1: empty header, the frame begins 02h 1Ch
      {41, "", "42"},
      {41, "REP", "42\x1D\x1D\x1D\x1DREP"},
      {41, "NDT", "42"},
      {0, "REP", "\x1D\x1D\x1D\x1DREP"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.naglowek);
    NextCommandId = p.poprzedni;
    if (p.poprzedni == 0) NextCommandId = -1;  // the next id is 1
    DataTransformation = p.przeksztalcenie;
    TFraMe r;
    Zadanie(r, {}, "XTR");
    const Bajty b = Zakoduj(r);
    // Skipping STX and cutting at the first FS leaves just the header; for id 1 without a
    // transformation FS comes at once and the result is empty.
    std::string s(b.begin() + 1, b.end());
    EXPECT_EQ(s.substr(0, s.find('\x1C')), p.naglowek);
  }
}

TEST_F(Ramki, NumerRozkazuZPlikuIZawiniecie) {
  // FRAMENR.TXT is read from the current directory: a directory of this
  // test's own, so that tests running beside it never see its files.
  char wzor[] = "/tmp/tervo-framenr-XXXXXX";
  // mkdtemp replaces the X characters in the array itself, so from here on wzor holds the real
  // directory name and must be a writable array.
  ASSERT_NE(mkdtemp(wzor), nullptr);
  const std::filesystem::path przed = std::filesystem::current_path();
  std::filesystem::current_path(wzor);
  // A guard object, so that the old working directory comes back even when an assertion ends the
  // test early. The directory is left before it is removed, and remove_all takes an error code so
  // that a failed removal does not throw out of the destructor.
  struct Powrot {
    std::filesystem::path dokad, katalog;
    ~Powrot() {
      std::filesystem::current_path(dokad);
      std::error_code e;
      std::filesystem::remove_all(katalog, e);
    }
  } powrot{przed, wzor};
  // The file holds the last id used, so 41 gives 42. Leading digits are enough (12x gives 13),
  // while no number, a negative one or no file starts again at 1. 999999999 also leads to 1, since
  // 1000000000 would be refused as a command id in RozbiorOdpowiedzi.
  const struct {
    const char* plik;  // field 1 of FRAMENR.TXT, nullptr: no file
    int32_t pierwszy;
  } przypadki[] = {{nullptr, 1}, {"41", 42}, {"-1", 1}, {"-7", 1}, {"999999999", 1}, {"abc", 1}, {"12x", 13}};
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.plik ? p.plik : "(none)");
    // Without this reset the counter would simply go on from the previous row and the row's file
    // would not decide the id.
    NextCommandId = 0;
    ::unlink("FRAMENR.TXT");
    // The number stands between the dollar sign and the first tab; REP is the second field and
    // must not disturb it.
    if (p.plik) std::ofstream("FRAMENR.TXT") << "$" << p.plik << "\tREP\r\n";
    TFraMe r;
    SetFrameHeaderForNextCommandId(&r);
    EXPECT_EQ(static_cast<int32_t>(r.command_id.value), p.pierwszy);
  }
  // After the highest id an answer can carry comes 1, never 0 or a negative id.
  NextCommandId = NajwyzszyNumerRozkazu - 1;
  TFraMe r;
  SetFrameHeaderForNextCommandId(&r);
  EXPECT_EQ(r.command_id.value, static_cast<uint32_t>(NajwyzszyNumerRozkazu));
  // This call goes on from the counter left by the one before, so it is the step across the upper
  // limit.
  SetFrameHeaderForNextCommandId(&r);
  EXPECT_EQ(r.command_id.value, 1u);
  // Adding one to INT32_MAX would overflow a signed integer, so the counter has to be brought back
  // into range without relying on that sum.
  NextCommandId = INT32_MAX;
  SetFrameHeaderForNextCommandId(&r);
  EXPECT_EQ(r.command_id.value, 1u);
}

TEST_F(Ramki, SklejanieWartosci) {
  TFraMeString m, daszek, pominiete;
  CStringToFrameString("XTR", 0, &m);
  ResetFrameString(&daszek);
  daszek.dsc = '^';
  TFraMeString s;
  MergeTFraMeStrings(&s, 0, ZnakGS, {&m, &daszek});
  EXPECT_EQ(std::string(s.Widok()), "XTR\x1D^");
  // Strings never filled in are skipped together with their separator, so optional fields can be
  // passed without leaving empty GS positions. The merge also replaces the former content of s.
  MergeTFraMeStrings(&s, 0, ZnakGS, {&m, &pominiete, &pominiete});
  EXPECT_EQ(std::string(s.Widok()), "XTR");
  // Sub-fields with RS, a further one appended.
  TFraMeString a, b, v;
  CStringToFrameString("1", 'a', &a);
  CStringToFrameString("x", 'b', &b);
  MergeTFraMeStrings(&v, 'v', ZnakRS, {&a});
  ConcatTFraMeStrings(&v, ZnakRS, {&b});
  MergeTFraMeStrings(&s, 0, ZnakGS, {&m, &v});
  // The field's descriptor v stands directly before its first sub-field, with no RS between. The
  // literal is split because a hex escape takes in all hex digits that follow, so an unsplit \x1Eb
  // would be read as one character; the same split recurs in later tests.
  EXPECT_EQ(std::string(s.Widok()), "XTR\x1Dva1\x1E" "bx");
}

TEST_F(Ramki, WartoscZeZnakiemRamkiOdrzucona) {
  ZerowanieStrukturyTypDaneKompletneDoRaportu(DaneKompletneDoRaportu);
  // These are STX, ETX and the four separators FS, GS, RS and US. A value holding one would change
  // where the receiver sees a field or the frame end, so the whole value is refused and left
  // absent, not stripped of the character.
  for (const char* zly : {"a\x1D" "b", "\x02", "x\x03", "\x1C", "\x1E", "\x1F"}) {
    NumerBledu = 0;
    TFraMeString t;
    // The last argument is the number of the input field; on error it is stored in
    // Wejscie.NumerPola so that the report can point to the field at fault.
    CStringToFrameString(zly, 'B', &t, 2);
    EXPECT_EQ(NumerBledu, 11);
    EXPECT_EQ(t.length, 0);
    EXPECT_EQ(t.present, 0);
    EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.NumerPola, 2);
  }
  NumerBledu = 0;
  TFraMeString t;
  CStringToFrameString(" 42 ", 'A', &t);
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(t.value, 42u);
  EXPECT_EQ(t.present, 1);
}

TEST_F(Ramki, ZaDlugaWartoscNieJestUcinana) {
  // A request that does not fit a value is not cut: error 11 names the
  // input field of the first part that does not fit, and nothing is left
  // to send.  Exactly full still fits.
  struct P {
    const char* Nazwa;
    std::size_t Dlugosc;  // of field 2's text
    uint8_t Blad;
    uint8_t Pole;
  };
  // The section is ADW (3), GS and B (2), the text, then GS and C (2), so 7 characters are
  // overhead. With capacity N a text of N-7 fills it exactly. At N-6 the part up to the text makes
  // N-1 and still fits, so field 3 is blamed. At N the text fits a value alone but not behind the
  // mnemonic, so field 2 is blamed.
  const P przypadki[] = {
      {"exactly full", DlugoscTekstuTFraMeString - 3 - 2 - 2, 0, 0},
      {"one character over, in the last part", DlugoscTekstuTFraMeString - 3 - 2 - 1, 11, 3},
      {"the long part itself over", DlugoscTekstuTFraMeString, 11, 2},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Nazwa);
    NumerBledu = 0;
    ZerowanieStrukturyTypDaneKompletneDoRaportu(DaneKompletneDoRaportu);
    TFraMeString m, dlugi, krotki, s;
    CStringToFrameString("ADW", 0, &m);
    const std::string tekst(p.Dlugosc, 'N');
    CStringToFrameString(tekst.c_str(), 'B', &dlugi, 2);
    // An empty text still makes a present field and costs its GS and descriptor, which is what
    // tips the second row over.
    CStringToFrameString("", 'C', &krotki, 3);
    MergeTFraMeStrings(&s, 0, ZnakGS, {&m, &dlugi, &krotki});
    EXPECT_EQ(NumerBledu, p.Blad);
    EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.NumerPola, p.Pole);
    // After an overflow the merged string is empty, not cut, so no shortened request can be sent
    // by mistake.
    EXPECT_EQ(static_cast<std::size_t>(s.length), p.Blad ? 0 : DlugoscTekstuTFraMeString);
  }
  // A text longer than a value holds is refused on its own.
  NumerBledu = 0;
  TFraMeString t;
  const std::string zaDlugi(DlugoscTekstuTFraMeString + 1, 'x');
  CStringToFrameString(zaDlugi.c_str(), 'B', &t, 2);
  EXPECT_EQ(NumerBledu, 11);
  EXPECT_EQ(t.length, 0);
  // Sub-fields appended to a field the same way.
  NumerBledu = 0;
  TFraMeString v, a;
  // One character of room is left, but appending needs four: RS, the descriptor a and the two
  // digits. The failed append also empties v, whose earlier content was valid, and names field 7,
  // the one being appended.
  CStringToFrameString(std::string(DlugoscTekstuTFraMeString - 1, 'y').c_str(), 'v', &v);
  CStringToFrameString("12", 'a', &a, 7);
  ConcatTFraMeStrings(&v, ZnakRS, {&a});
  EXPECT_EQ(NumerBledu, 11);
  EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.NumerPola, 7);
  EXPECT_EQ(v.length, 0);
  NumerBledu = 0;
}

TEST_F(Ramki, MaskowanieHaslaIKlucza) {
  TFraMe r;
  TFraMeString h, a;
  CStringToFrameString("SEKRET", 'H', &h);
  CStringToFrameString("1", 'A', &a);
  NextCommandId = 4;
  Zadanie(r, {&a, &h}, "YWW");
  const Bajty b = Zakoduj(r);
  Napis linia;
  ZbudowanieLiniiLoguRamki(b.data(), b.size(), false, linia);
  // The check characters are masked as well, since they are computed over the password and would
  // say something about it. Ordinary fields such as A1 stay readable.
  EXPECT_EQ(linia.Widok(), "PC > x02|5|x1C|YWW|x1D|A1|x1D|H******|****|x03");
  // The bytes on the wire are not changed.
  EXPECT_NE(std::string(b.begin(), b.end()).find("SEKRET"), std::string::npos);
}

TEST_F(Ramki, RozbiorOdpowiedzi) {
  TFraMe r;
  // The worked example as received, also with lower-case check characters.
  const Bajty przyklad{0x02, 0x35, 0x1C, 0x59, 0x59, 0x52, 0x1D, 0x44, 0x37, 0x43, 0x43, 0x31, 0x03};
  EXPECT_EQ(SprawdzenieIRozbiorRamki(przyklad.data(), przyklad.size(), &r), 0);
  EXPECT_EQ(r.command_id.value, 5u);
  EXPECT_EQ(std::string(r.data_section.Widok()), "YYR\x1D" "D");
  Bajty male = przyklad;
  // Bytes 8 to 11 hold the check characters 7CC1, so these two lines turn it into 7cc1, which must
  // count as the same number. Byte 11, changed further down, makes it 7CC2 and the frame is
  // refused.
  male[9] = 'c';
  male[10] = 'c';
  EXPECT_EQ(SprawdzenieIRozbiorRamki(male.data(), male.size(), &r), 0);
  Bajty zla = przyklad;
  zla[11] = '2';
  EXPECT_EQ(SprawdzenieIRozbiorRamki(zla.data(), zla.size(), &r), 23);

  // An empty header: id 1, frame 1 of 1; a second FS ends the data section.
  const Bajty pusty = Ramka("\x1C" "0\x1D" "Babc\x1C" "dropped");
  EXPECT_EQ(SprawdzenieIRozbiorRamki(pusty.data(), pusty.size(), &r), 0);
  EXPECT_EQ(r.command_id.value, 1u);
  EXPECT_EQ(r.frame_no.value, 1u);
  EXPECT_EQ(std::string(r.data_section.Widok()), "0\x1D" "Babc");

  // The header parts in order are id, a two-letter part, frame number, highest frame number,
  // transformation, direction and sender. Frame 2 of 1 is refused, yet 5 of 0 passes, so a highest
  // number of 0 switches that comparison off. Most refusals name the part and its value in the
  // additional text; a frame without any FS leaves that text empty.
  const struct {
    std::string wnetrze;
    uint8_t blad;
    std::string dodatkowy;
  } przypadki[] = {
      {"7\x1DSA\x1C" "0", 0, ""},
      {"7\x1DXY\x1C" "0", 235, "XY"},
      {"7\x1D\x1D" "2\x1D" "1\x1C" "0", 23,
       "TervoSTX:frame_from_dev->header->frame_no->\"2\" > TervoSTX:frame_from_dev->header->max_frame_no->\"1\""},
      {"7\x1D\x1D" "5\x1D" "0\x1C" "0", 0, ""},
      {"1000000000\x1C" "0", 23, "TervoSTX:frame_from_dev->header->command_id->\"1000000000\""},
      {"7\x1D\x1D\x1D\x1DXYZ\x1C" "0", 23, "TervoSTX:frame_from_dev->header->data_transformation->\"XYZ\""},
      {"7\x1D\x1D\x1D\x1D\x1D" "ab\x1C" "0", 23, "TervoSTX:frame_from_dev->header->direction->\"ab\""},
      {"7\x1D\x1D\x1D\x1D\x1D\x1D" "0123456789\x1C" "0", 23, "TervoSTX:frame_from_dev->header->sender->\"0123456789\""},
      {"7 no FS", 23, ""},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.wnetrze);
    // Rows that expect an empty text would otherwise see the one left by the row before.
    DodatkowyNapisDlaBleduRozszerzonego.Wyczysc();
    const Bajty b = Ramka(p.wnetrze);
    EXPECT_EQ(SprawdzenieIRozbiorRamki(b.data(), b.size(), &r), p.blad);
    EXPECT_EQ(std::string(DodatkowyNapisDlaBleduRozszerzonego.Widok()), p.dodatkowy);
  }
  // 1024 bytes from STX to ETX are accepted, 1025 are not.
  const Bajty najdluzsza = Ramka("\x1C" + std::string(1024 - 7, 'x'));
  ASSERT_EQ(najdluzsza.size(), 1024u);
  EXPECT_EQ(SprawdzenieIRozbiorRamki(najdluzsza.data(), najdluzsza.size(), &r), 0);
  const Bajty zaDluga = Ramka("\x1C" + std::string(1024 - 6, 'x'));
  EXPECT_EQ(SprawdzenieIRozbiorRamki(zaDluga.data(), zaDluga.size(), &r), 23);
}

TEST_F(Ramki, KodyWynikuNaBledy) {
  // The same result code can mean different errors depending on the request and the fields after
  // it: 12 with D after ADW is 110, while 12 with V after YKR has no meaning of its own and
  // becomes 236, with the code and the text kept. Codes 104 and 105 also yield the PLU number from
  // A17, but an unexpected extra field turns the answer into 23 and yields no number.
  const struct {
    const char* mnemonik;
    std::string odpowiedz;
    uint8_t blad;
    int32_t rozszerzony;
    std::string dodatkowy;
    int32_t plu;
  } przypadki[] = {
      {"YKR", "0", 0, 0, "", 0},
      {"YKR", "", 0, 0, "", 0},
      {"ADW", "12\x1D" "D", 110, 0, "", 0},
      {"YKR", "12\x1DV", 236, 12, "V", 0},
      {"SLR", "1\x1DSLR", 25, 0, "", 0},
      {"YKR", "1", 23, 0, "", 0},
      {"YKR", "1\x1DQx", 236, 1, "Qx", 0},
      {"ADW", "104\x1D" "A17", 222, 0, "", 17},
      {"ADW", "105\x1DXA17", 243, 0, "", 17},
      {"ADW", "104\x1D" "A17\x1D" "B1", 23, 0, "", 0},
      {"ADR", "101", 202, 0, "", 0},
      {"YKR", "503", 71, 0, "", 0},
      {"YKR", "999\x1D" "Bx", 236, 999, "Bx", 0},
      {"YKR", "x1", 23, 0, "", 0},
      {"CDW", "12\x1D" "Aa", 203, 0, "", 0},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.mnemonik) + " " + p.odpowiedz);
    TFraMe z, o;
    CStringToFrameString(p.mnemonik, 0, &z.data_section);
    o.data_section.UstawTekst(p.odpowiedz);
    // Nothing is reset between the rows on purpose of the check: a row expecting 0 or an empty
    // text after one that set 12, V or 17 passes only if the call itself clears the extended code,
    // the text and the PLU number.
    EXPECT_EQ(IsErrorInAnswerFrame(z, o), p.blad != 0);
    EXPECT_EQ(NumerBledu, p.blad);
    EXPECT_EQ(NumerBleduRozszerzonego, p.rozszerzony);
    EXPECT_EQ(std::string(DodatkowyNapisDlaBleduRozszerzonego.Widok()), p.dodatkowy);
    EXPECT_EQ(NrPLUWKonflikcieDlaProtokoluTervoSTX, p.plu);
  }
}

TEST_F(Ramki, WyszukiwaniePol) {
  TFraMeString s, c;
  s.UstawTekst("0\x1D" "Babc\x1D" "C");
  // With 1, 1 the descriptor has to occur exactly once: missing and doubled fields both end in
  // error 23. The result comes without its descriptor.
  EXPECT_TRUE(GetFieldFromSectionByDSC(s, 'B', 1, 1, &c));
  EXPECT_EQ(std::string(c.Widok()), "abc");
  EXPECT_FALSE(GetFieldFromSectionByDSC(s, 'D', 1, 1, &c));
  EXPECT_EQ(NumerBledu, 23);
  NumerBledu = 0;
  s.UstawTekst("0\x1D" "Ba\x1D" "Bb");
  EXPECT_FALSE(GetFieldFromSectionByDSC(s, 'B', 1, 1, &c));
  EXPECT_EQ(NumerBledu, 23);
  NumerBledu = 0;
  s.UstawTekst("0\x1D" "Babc\x1D" "C");
  // Positions count from 1 and the first is the result code. A position past the end gives an
  // empty string and no error, so the caller has to look at the length.
  GetFieldFromSectionByNumber(s, 1, &c);
  EXPECT_EQ(std::string(c.Widok()), "0");
  GetFieldFromSectionByNumber(s, 5, &c);
  EXPECT_EQ(c.length, 0);
  // A field keeps its sub-fields whole; a sub-field its elements.
  s.UstawTekst("0\x1DSA4\x1E" "B0000\x1F" "1");
  TFraMeString pole, b;
  // Look-ups go down one level at a time: GS splits the section into fields, RS a field into
  // sub-fields, US a sub-field into elements. Each level leaves the separators of the deeper ones
  // in place for the next call.
  ASSERT_TRUE(GetFieldFromSectionByDSC(s, 'S', 1, 1, &pole));
  EXPECT_EQ(std::string(pole.Widok()), "A4\x1E" "B0000\x1F" "1");
  ASSERT_TRUE(GetSubfieldFromFieldByDSC(pole, 'B', 1, 1, &b));
  EXPECT_EQ(std::string(b.Widok()), "0000\x1F" "1");
  EXPECT_EQ(NumerBledu, 0);
}

TEST_F(Ramki, SprawdzanieWartosci) {
  using Sprawdzenie = bool (*)(TFraMeString*);
  // A check that succeeds may rewrite the string in place, here to the form in wy; one that fails
  // leaves it as received. So 240117 becomes 24.01.17, 123059 loses its seconds, and a card text
  // of 40 characters is shortened to 14 while 41 are refused.
  const struct {
    Sprawdzenie f;
    const char* we;
    bool ok;
    const char* wy;
  } przypadki[] = {
      {FrameStringContainsDate, "240117", true, "24.01.17"},
      {FrameStringContainsDate, "241301", false, "241301"},
      {FrameStringContainsDate, "000000", true, "00.00.00"},
      {FrameStringContainsTime, "1230", true, "12:30"},
      {FrameStringContainsTime, "123059", true, "12:30"},
      {FrameStringContainsTime, "2460", false, "2460"},
      {FrameStringContainsPercent, "5.5", true, "5.5"},
      {FrameStringContainsPercent, "100.0", true, "100"},
      {FrameStringContainsPercent, "12,0", true, "12"},
      {FrameStringContainsPercent, "100.1", false, "100.1"},
      {FrameStringContainsPercent, "5", false, "5"},
      {FrameStringContainsPercent, "5.25", false, "5.25"},
      {FrameStringContainsBarcodePrefix, "", true, "  "},
      {FrameStringContainsBarcodePrefix, " A", false, " A"},
      {FrameStringContainsBarcodePrefix, "A", false, "A"},
      {FrameStringContainsDiscountCardText, "0123456789012345678901234567890123456789", true, "01234567890123"},
      {FrameStringContainsDiscountCardText, "01234567890123456789012345678901234567890", false,
       "01234567890123456789012345678901234567890"},
      {FrameStringContainsZero, "0,000", true, "0,000"},
      {FrameStringContainsZero, "0.", false, "0."},
      {FrameStringContainsQuantity, "001,500", true, "1.500"},
      {FrameStringContainsQuantity, "1.5000", false, "1.5000"},
      {FrameStringContainsBarcode, "  123  ", true, "123"},
      {FrameStringContainsBarcode, "   ", false, "   "},
      {FrameStringContainsCurrencyConversionRate, "4,1234567", true, "4.1234567"},
      {FrameStringContainsCurrencyConversionRate, "4,", false, "4,"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.we);
    TFraMeString s;
    s.UstawTekst(p.we);
    EXPECT_EQ(p.f(&s), p.ok);
    EXPECT_EQ(std::string(s.Widok()), p.wy);
  }
}

TEST_F(Ramki, CenyWPrecyzjach) {
  // Going from precision 2 to 0 takes the separator out and keeps the zeros, so 0,05 becomes 005.
  // From 0 to 2 a comma is put in and zeros are filled up on the left, so 5 becomes 0,05. With
  // equal precisions the text keeps its own separator, and 12.5 is refused because one decimal
  // does not match two.
  const struct {
    const char* we;
    int32_t pWe, pWy;
    bool ok;
    const char* wy;
  } przypadki[] = {
      {"12.50", 2, 0, true, "1250"}, {"0,05", 2, 0, true, "005"}, {"1250", 0, 2, true, "12,50"},
      {"5", 0, 2, true, "0,05"},     {"12.50", 2, 2, true, "12.50"}, {"12.5", 2, 0, false, "12.5"},
      {"12", 2, 0, true, "12"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.we);
    TFraMeString s;
    s.UstawTekst(p.we);
    EXPECT_EQ(FrameStringContainsPriceOrAmount(&s, p.pWe, p.pWy), p.ok);
    EXPECT_EQ(std::string(s.Widok()), p.wy);
  }
  TFraMeString s;
  s.UstawTekst(" 42 ");
  EXPECT_TRUE(FrameStringContainsIntNumber(&s, 0, false));
  EXPECT_EQ(s.value, 42u);
  // Spaces around a number are accepted, but not between its digits, and an empty text is no
  // number.
  for (const char* zly : {"42a", "4 2", ""}) {
    s.UstawTekst(zly);
    EXPECT_FALSE(FrameStringContainsIntNumber(&s, 0, false)) << zly;
  }
  // A sign is no part of an unsigned number; the signed reading gives the
  // complement, so that 4294967295 sent as -1 comes back.
  for (const char* zly : {"-1", "-0", "+5", "-4294967295", " - 1"}) {
    s.UstawTekst(zly);
    EXPECT_FALSE(FrameStringContainsIntNumber(&s, 0, false)) << zly;
    EXPECT_FALSE(FrameStringContainsIntNumberFromSpecifiedRange(&s, 0, 0xFFFFFFFFu, 0, false)) << zly;
    EXPECT_FALSE(FrameStringContainsBitNumber(&s)) << zly;
  }
  s.UstawTekst("-1");
  EXPECT_TRUE(FrameStringContainsSignedIntNumber(&s, 0, false));
  EXPECT_EQ(s.value, 4294967295u);
  s.UstawTekst(" +7 ");
  EXPECT_TRUE(FrameStringContainsSignedIntNumber(&s, 0, false));
  EXPECT_EQ(s.value, 7u);
  // Trimming keeps one digit before the end or the separator, so 000 leaves 0 and not an empty
  // text; a comma becomes a point on the way.
  s.UstawTekst("000");
  FrameStringTrimLeftZeros(&s);
  EXPECT_EQ(std::string(s.Widok()), "0");
  s.UstawTekst("00,5");
  FrameStringTrimLeftZeros(&s);
  EXPECT_EQ(std::string(s.Widok()), "0.5");
}

TEST_F(Ramki, PrecyzjaCenPodTervoESCBezWymiany) {
  TypProtokoluTransmisji = ProtokolTervoESC;
  // An unchanged counter shows that no request header was made. This fixture opens no port, so the
  // default of 2 has to come without any exchange.
  const uint32_t id = static_cast<uint32_t>(NextCommandId);
  EXPECT_EQ(GetGlobalPricePrecision(), 2);
  EXPECT_EQ(static_cast<uint32_t>(NextCommandId), id);
  EXPECT_EQ(NumerBledu, 0);
}

}  // namespace

