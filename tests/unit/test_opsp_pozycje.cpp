// The records of the sales-position buffer and their item lines: every
// record kind, written by hand, against the lines it must give.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/typkasy.h"
#include "services/opsppro.h"

namespace {

using Bajty = std::vector<uint8_t>;

// Reads pairs of hex digits and skips spaces between them: "05 34" gives the bytes 05h and 34h.
// The loop ends when fewer than two characters remain, so a lone digit at the end is dropped. A
// pair such as "GG" makes std::stoul throw, which fails the test.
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

// Copies the characters as they stand and adds no closing zero, so the text takes exactly as many
// record bytes as it has characters.
Bajty Tekst(const std::string& t) { return Bajty(t.begin(), t.end()); }

// Joins the parts in order, then forces the length: short content is padded with zeros and long
// content is cut without notice. The row "discount text up to d19 in mode 2" depends on the cut: 6
// bytes and 21 characters shrink to 20 bytes, which leaves the 14 characters "RABAT STALEGO ".
Bajty Razem(std::initializer_list<Bajty> czesci, std::size_t dlugosc) {
  Bajty b;
  for (const auto& c : czesci) b.insert(b.end(), c.begin(), c.end());
  b.resize(dlugosc, 0);
  return b;
}

// Clears the device record first, so that no fact set for one case reaches the next. Type and
// version are then marked as known by hand, because these tests open no link from which they could
// be read.
void UstawUrzadzenie(int32_t typ, int32_t wersja) {
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
  auto& d = SzczegoloweDaneOTypieUrzadzenia;
  d.KodTypu.Znany = 1;
  d.KodTypu.Wartosc = typ;
  d.NumerWersji.Znany = 1;
  d.NumerWersji.Wartosc = wersja;
}

class LiniePozycji : public ::testing::Test {
 protected:
  void SetUp() override {
    // Linie splits the output at this same "\r\n"; with another line end it would take several
    // lines for one.
    KoniecLiniiTekstu = "\r\n";
    TypProtokoluTransmisji = ProtokolTervoESC;
    KonwertowacPlikiDlaProtokoluTervoSTX = 0;
    PisacNaglowekDoPlikuWyjsciowegoTylkoJesliSaDane = 0;
    NumerBledu = 0;
    // A file that lives in memory only: nothing has to be removed from disk, and the lines can be
    // read back through the descriptor they were written to.
    PlikWyjsciowy = ::memfd_create("pozycje", 0);
    // A fatal failure in SetUp skips the test body but still runs TearDown, which is why TearDown
    // checks the descriptor before closing it.
    ASSERT_GE(PlikWyjsciowy, 0);
  }
  void TearDown() override {
    if (PlikWyjsciowy >= 0) ::close(PlikWyjsciowy);
    // The system may give the closed number to another file, so the global must not keep it.
    PlikWyjsciowy = -1;
    NumerBledu = 0;
    ZerowanieSzczegolowychDanychOTypieUrzadzenia();
  }

  // The lines (without the data mark) that one record gives.
  std::string Linie(int32_t typ, int32_t wersja, uint8_t tryb, const Bajty& rekord) {
    // Must come before KasaWegierska(), which takes no argument and so can answer only from state
    // set beforehand.
    UstawUrzadzenie(typ, wersja);
    const uint8_t kod = KodRekorduZBufora(rekord, KasaWegierska());
    // Left without a value on purpose: the decoding has to fill every byte that the writing step
    // uses.
    uint8_t d[DlugoscBajtowOpisujacych];
    DekodowanieRekorduZBufora(rekord, kod, tryb, d);
    // The length is passed in one byte. The longest record in the table has 43 bytes, so the cast
    // loses nothing here.
    ZapiszPozycjeZBufora(d, kod, tryb, static_cast<uint8_t>(rekord.size()));
    EXPECT_EQ(NumerBledu, 0);
    // After the writing the file offset stands behind the last line, so the file has to be read
    // from position 0 again.
    std::string t;
    ::lseek(PlikWyjsciowy, 0, SEEK_SET);
    char b[4096];
    ssize_t n;
    while ((n = ::read(PlikWyjsciowy, b, sizeof b)) > 0) t.append(b, static_cast<std::size_t>(n));
    std::string wynik;
    // Takes the text apart at each "\r\n", drops the leading '$' and joins the lines with '\n'.
    // Two payment lines "$4...\r\n$4...\r\n" therefore compare as "4...\n4...".
    for (std::size_t p = 0; p < t.size();) {
      std::size_t e = t.find("\r\n", p);
      // A last line without a line end is still taken whole; p then moves past the end of the text
      // and the loop stops.
      if (e == std::string::npos) e = t.size();
      std::string l = t.substr(p, e - p);
      EXPECT_EQ(l[0], '$');
      if (!wynik.empty()) wynik += '\n';
      wynik += l.substr(1);
      p = e + 2;
    }
    return wynik;
  }
};

// Registers: an older Polish one, a newer Polish one, a Hungarian one, one
// of the first generation.
constexpr int32_t Starsza = 103, Nowsza = 116, Wegierska = 117, PierwszaGeneracja = 28;

// The sale record used below: PLU 7, 12.306 pieces, amount 10000, the
// cashier and the register numbers 4660 and 2; from byte 16 the date
// 24.01.15 10 o'clock (year byte with bit 7 set), d21 3 and the six-bit
// number 10; byte 20 the minute 30.
const Bajty Sprzedaz = Hex("05 34 12 07 00 12 30 00 00 0B 10 27 00 00 02 00 98 31 2F 4A 1E");

// One row of the table: the device, the mode, the record bytes and the text that Linie must return
// for them.
struct Przypadek {
  const char* Nazwa;
  // Part of the case, because the same bytes can give other lines. The deposit amount 39 30 00 00
  // is 12345: type 103 writes it as 123.45 in a line of type 3, type 116 as 12345 in a line of
  // type 5. The version matters too: in mode 5 the Hungarian sale has one more field with version
  // 5 than with version 4.
  int32_t Typ, Wersja;
  // The record length goes with the mode: 16 bytes for 0, 20 for 2, 29 for 4, 33 for 5, 38 for 6
  // and 43 for 7. A new row has to keep the pair together.
  uint8_t Tryb;
  Bajty Rekord;
  // Several lines are joined with '\n', without the '$' mark and without a closing line end.
  const char* Oczekiwane;
};

// Numbers in the records stand low byte first. In the first row 34 12 is 1234h = 4660, 07 00 is
// PLU 0007, 12 30 00 00 is 3012h = 12306, which byte 9 with its 3 decimals turns into 12.306, and
// 10 27 00 00 is 2710h = 10000. The two F8h rows differ in kind by byte 25: 00 there gives the
// login line, 01 the logout line, hence the 14 zero bytes before it.
std::vector<Przypadek> Przypadki() {
  // Appended to the 21 bytes of Sprzedaz it fills bytes 21 to 28 of the 29-byte record. The
  // expected number shows that the set bit must be masked off before the eight bytes are read as
  // one value.
  const Bajty kodKreskowy = Hex("C1 B2 F6 FC 5D 05 00 80");  // 5901234123457, bit 7 of its last byte set
  // These bytes are plain binary: 18h is the year 24. The opening time in the F9h rows is
  // different: it is BCD and has no year. There 12 31 22 00 means 31 December 22:00, and since the
  // closing date is 24.01.02, the opening must be written with the year before, 23.12.31.
  const Bajty data = Hex("18 05 0A 0C 0F");                   // 24.05.10 12:15 (date in r3-r7 or r1-r5)
  return {
      {"sale, mode 0: no line type, 3 decimals", Starsza, 1, 0, Razem({Hex("05 34 12 07 00 12 30 00 00 03 10 27 00 00 02 00")}, 16),
       "2\t4660\t5\t0\t0007\t12.306\t10000"},
      {"sale, mode 0, no decimals", Starsza, 1, 0, Razem({Hex("05 34 12 07 00 12 30 00 00 00 10 27 00 00 02 00")}, 16),
       "2\t4660\t5\t0\t0007\t12306\t10000"},
      {"sale with bit 7 of byte 8: type 10, the quantity without that bit", Starsza, 1, 2,
       Razem({Hex("05 34 12 07 00 12 30 00 80 03 10 27 00 00 02 00 98 31 2F 4A")}, 20),
       "10\t2\t4660\t5\t0\t0007\t12.306\t10000\t24.01.15\t10\t3\t10"},
      {"sale with bit 7 of byte 2: type 11", Starsza, 1, 2,
       Razem({Hex("05 34 92 07 00 01 00 00 00 00 10 27 00 00 02 00")}, 20),
       "11\t2\t4660\t5\t0\t0007\t1\t10000\t00.00.00\t00\t0\t00"},
      {"sale with both bits: type 12", Starsza, 1, 2,
       Razem({Hex("05 34 92 07 00 01 00 00 80 00 10 27 00 00 02 00")}, 20),
       "12\t2\t4660\t5\t0\t0007\t1\t10000\t00.00.00\t00\t0\t00"},
      {"return on an older register: 9999 for zero numbers", Starsza, 1, 0,
       Razem({Hex("83 00 00 01 00 01 00 00 00 00 05 00 00 00 00 00")}, 16), "9999\t9999\t3\t0\t0001\t1\t5"},
      {"return on a newer register keeps 0", Nowsza, 1, 0, Razem({Hex("83 00 00 01 00 01 00 00 00 00 05 00 00 00 00 00")}, 16),
       "0\t0\t3\t0\t0001\t1\t5"},
      {"return, mode 2: type 2", Nowsza, 1, 2, Razem({Hex("83 00 00 01 00 01 00 00 00 00 05 00 00 00 00 00")}, 20),
       "2\t0\t0\t3\t0\t0001\t1\t5\t00.00.00\t00\t0\t00"},
      {"Hungarian return: type 5", Wegierska, 3, 2, Razem({Hex("83 00 00 01 00 01 00 00 00 00 05 00 00 00 00 00")}, 20),
       "5\t9999\t9999\t3\t0\t0001\t1\t5\t00.00.00\t00\t0\t00"},
      {"Hungarian return with bit 7 of byte 9: type 7", Wegierska, 3, 2,
       Razem({Hex("83 00 00 01 00 01 00 00 00 80 05 00 00 00 00 00")}, 20),
       "7\t9999\t9999\t3\t0\t0001\t1\t5\t00.00.00\t00\t0\t00"},
      {"Hungarian sale of number 65030", Wegierska, 3, 0, Razem({Hex("01 01 00 06 FE 01 00 00 00 00 02 00 00 00 01 00")}, 16),
       "1\t1\t1\t1\t0007\t1\t2"},
      {"Hungarian sale with bit 7 of byte 9: type 6", Wegierska, 3, 2,
       Razem({Hex("01 01 00 06 00 01 00 00 00 80 02 00 00 00 01 00")}, 20),
       "6\t1\t1\t1\t0\t0006\t1\t2\t00.00.00\t00\t0\t00"},
      {"sale, mode 4, barcode form", Starsza, 1, 4, Razem({Sprzedaz, kodKreskowy}, 29),
       "1\t2\t4660\t5\t0\t0007\t12.306\t10000\t24.01.15\t10:30\t3\t10\t5901234123457\t02"},
      {"return, mode 4, not Hungarian: ends with field 11", Starsza, 1, 4,
       Razem({Hex("83 00 00 01 00 01 00 00 00 00 05 00 00 00 00 00")}, 29),
       "2\t9999\t9999\t3\t0\t0001\t1\t5\t00.00.00\t00:00\t0\t00"},
      {"sale, mode 6", Nowsza, 1, 6, Razem({Sprzedaz, Hex("11 00 00 00 22 00 00 00 AB AD EF CE A4 03 00 00")}, 38),
       "1\t2\t4660\t5\t0\t0007\t12.306\t10000\t24.01.15\t10:30\t3\t10\t17\t34\t02\t4006381333931"},
      {"sale, mode 7: the bits of d40", Nowsza, 1, 7, Razem({Sprzedaz, Hex("11 00 00 00 22 00 00 00 AB AD EF CE A4 03 00 00 A5")}, 43),
       "1\t2\t4660\t5\t0\t0007\t12.306\t10000\t24.01.15\t10:30\t3\t10\t17\t34\t02\t4006381333931\t1\t0\t1\t0\t0\t1\t0\t1"},
      {"Hungarian sale, mode 5, program version 5", Wegierska, 5, 5,
       Razem({Hex("05 34 12 07 00 12 30 00 00 4B 10 27 00 00 02 00 98 31 2F 4A 1E 11 00 00 00 F2 2F CE 73 3A 0B")}, 33),
       "1\t2\t4660\t5\t0\t0007\t12.306\t10000\t24.01.15\t10:30\t3\t10\t17\t12345678901234\t3"},
      {"Hungarian sale, mode 5, program version 4", Wegierska, 4, 5,
       Razem({Hex("05 34 12 07 00 12 30 00 00 4B 10 27 00 00 02 00 98 31 2F 4A 1E 11 00 00 00 F2 2F CE 73 3A 0B")}, 33),
       "1\t2\t4660\t5\t0\t0007\t12.306\t10000\t24.01.15\t10:30\t3\t10\t17\t12345678901234"},
      {"discount, mode 2", Starsza, 1, 2, Razem({Hex("FE 0A 00 03 00 05"), Tekst("RABAT\r")}, 20), "3\t3\t10\t5\tRABAT"},
      {"discount text up to d19 in mode 2", Starsza, 1, 2, Razem({Hex("FE 0A 00 03 00 05"), Tekst("RABAT STALEGO KLIENTA")}, 20),
       "3\t3\t10\t5\tRABAT STALEGO "},
      {"discount text up to d30 on the second generation", Starsza, 1, 4,
       Razem({Hex("FE 0A 00 03 00 05"), Tekst("RABAT STALEGO KLIENTA")}, 29), "3\t3\t10\t5\tRABAT STALEGO KLIENTA"},
      {"discount text up to d19 on the first generation", PierwszaGeneracja, 1, 4,
       Razem({Hex("FE 0A 00 03 00 05"), Tekst("RABAT STALEGO KLIENTA")}, 29), "3\t3\t10\t5\tRABAT STALEGO "},
      {"discount text with a TAB", Starsza, 1, 2, Razem({Hex("FE 0A 00 03 00 05"), Tekst("A\tB\nC\r")}, 20), "3\t3\t10\t5\tA B C"},
      {"customer card (Hungarian), text of 24 at most", Wegierska, 3, 5,
       Razem({Hex("FE 01 00 02 00 00 85 1E"), Tekst("ABCDEFGHIJKLMNOPQRSTUVWXYZ")}, 33),
       "8\t2\t1\tABCDEFGHIJKLMNOPQRSTUVWX\t5\t1"},
      {"payments: one line per entry, signed amounts", Starsza, 1, 2,
       Razem({Hex("FC 01 00 2A 00 91 E8 03 00 00 00 0A FF FF FF FF FF 00")}, 20),
       "4\t42\t1\t1\t1\t1\t1000\n4\t42\t1\t2\t8\t0\t-1"},
      {"payments FDh on a Hungarian register", Wegierska, 3, 5, Razem({Hex("FD 01 00 2A 00 01 05 00 00 00 00 00")}, 33),
       "4\t42\t1\t1\t0\t0\t5"},
      {"payments, newer form: 19h takes the second amount first, 01h repeats its amount", Nowsza, 1, 6,
       Razem({Hex("EC 05 00 07 00 19 64 00 00 00 C8 00 00 00 01 2C 01 00 00 20 90 01 00 00 F4 01 00 00 00")}, 38),
       "4\t7\t5\t1\t1\t1\t200\t100\n4\t7\t5\t1\t0\t0\t300\t300\n4\t7\t5\t0\t2\t0\t400\t500"},
      {"Hungarian payments: forint decimals by the high nibble", Wegierska, 3, 5,
       Razem({Hex("FC 01 00 02 00 11 D2 04 00 00 63 00 00 00 02 0A 00 00 00 00")}, 33),
       "2\t2\t1\t1\t1\t0\t12.34\t99\n2\t2\t1\t2\t0\t0\t10\t10"},
      {"gift for a bonus card", Starsza, 1, 2, Razem({Hex("FB 18 02 23 49 1E 01 00 00 00 00 02 00 03 04 00 00 05 00 00")}, 20),
       "9\t24.02.03\t09:30\t10\t1\t2\t3\t4\t5"},
      {"cash deposit, older register", Starsza, 1, 2, Razem({Hex("FA 01 0C 00 18 03 0F 0E 2D 21 39 30 00 00")}, 20),
       "3\t00\t12\t1\t2\t1\t123.45\t24.03.15\t14:45"},
      {"cash deposit, newer register", Nowsza, 1, 2, Razem({Hex("FA 01 0C 00 18 03 0F 0E 2D 21 39 30 00 00")}, 20),
       "5\t00\t12\t1\t2\t1\t12345\t24.03.15\t14:45"},
      {"shift-close amounts: the opening in the year before", Starsza, 1, 6,
       Razem({Hex("F9 03 00 18 01 02 08 00 12 31 22 00 21 10 27 00 00 00")}, 38),
       "4\t00\t3\t1\t2\t1\t100.00\t23.12.31\t22:00\t24.01.02\t08:00"},
      {"shift-close amounts, newer register, opening the same year", Nowsza, 1, 6,
       Razem({Hex("F9 03 00 18 05 02 08 00 05 01 07 00 21 10 27 00 00 32 05 00 00 00 00")}, 38),
       "6\t00\t3\t1\t2\t1\t10000\t24.05.01\t07:00\t24.05.02\t08:00\n6\t00\t3\t2\t3\t1\t5\t24.05.01\t07:00\t24.05.02\t08:00"},
      {"shift-close statistics 1", Starsza, 1, 6,
       Razem({Hex("ED 02 00"), data, Hex("01 00 FE FF FF FF 03 00 04 00 00 00 05 00 06 00 00 00 07 00")}, 38),
       "7\t00\t2\t24.05.10\t12:15\t1\t-2\t3\t4\t5\t6\t7"},
      {"shift-close statistics 2", Starsza, 1, 6,
       Razem({Hex("EE 02 00"), data,
              Hex("01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00")},
             38),
       "8\t00\t2\t24.05.10\t12:15\t1\t2\t3\t4\t5\t6"},
      {"shift-close statistics 3 end with an empty field", Starsza, 1, 6,
       Razem({Hex("EF 02 00"), data, Hex("01 00 00 00 02 00 00 00 03 00 04 00 05 00 00 00")}, 38),
       "17\t00\t2\t24.05.10\t12:15\t1\t2\t3\t4\t5\t"},
      {"cashier login: 16 fields", Starsza, 1, 7,
       Razem({Hex("F8 02 00"), data, Hex("07 A5 00 00"), Tekst("JAN KOWALSKI"), Hex("FF 00")}, 43),
       "13\t00\t2\t24.05.10\t12:15\t07\t1\t0\t1\t0\t0\t1\t0\t1\t1\tJAN KOWALSKI "},
      {"cashier logout", Starsza, 1, 7, Razem({Hex("F8 02 00"), data, Hex("00 00 09"), Bajty(14, 0), Hex("01")}, 43),
       "14\t00\t24.05.10\t12:15\t9"},
      {"message read", Starsza, 1, 7, Razem({Hex("F6 18 05 0A 0C 0F 2A 00")}, 43), "15\t00\t24.05.10\t12:15\t42"},
      {"message sent", Starsza, 1, 7, Razem({Hex("F7 18 05 0A 0C 0F 03"), Tekst("DZIEN DOBRY")}, 43),
       "16\t00\t24.05.10\t12:15\t3\tDZIEN DOBRY"},
      {"buyer's tax number", Starsza, 1, 4, Razem({Hex("F5 01 00 02 00"), Tekst("PL1234567890")}, 29), "29\t2\t1\tPL1234567890"},
      {"record of another kind", Starsza, 1, 0, Hex("E5 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"),
       "?\tE5H:01H:02H:03H:04H:05H:06H:07H:08H:09H:0AH:0BH:0CH:0DH:0EH:0FH"},
  };
}

// Runs the whole table over one output file. The row's name is put on the trace, since a failure
// inside Linie would otherwise not tell which record caused it.
TEST_F(LiniePozycji, KazdyRodzajRekordu) {
  for (const auto& p : Przypadki()) {
    SCOPED_TRACE(p.Nazwa);
    // Both steps are needed: ftruncate leaves the offset where it was, and a write there would put
    // a gap of zero bytes before the next line.
    ASSERT_EQ(::ftruncate(PlikWyjsciowy, 0), 0);
    ::lseek(PlikWyjsciowy, 0, SEEK_SET);
    EXPECT_EQ(Linie(p.Typ, p.Wersja, p.Tryb, p.Rekord), p.Oczekiwane);
  }
}

// Checks the choice of the record code alone, without decoding. FEh gives 3 or 4 depending on the
// Hungarian flag, and the change from code 0 to code 1 lies between 80h and 81h.
TEST(KodyRekordow, PierwszyBajtIBity) {
  struct K {
    Bajty r;
    bool hu;
    uint8_t kod;
  };
  // Except for 80h the rows hold a single byte, so the code must be found without reading past the
  // end of a short record.
  const K k[] = {
      {Hex("FF"), false, KodKoncaPorcjiBuforaPozycji},
      {Hex("80 00 00 00 00 00 00 00 00"), false, 0},
      {Hex("81"), false, 1},
      {Hex("E4"), true, 2},
      {Hex("FE"), false, 3},
      {Hex("FE"), true, 4},
      {Hex("FC"), true, 5},
      {Hex("EB"), false, 22},
      {Hex("F0"), false, 22},
      {Hex("F4"), false, 22},
  };
  // The cast to int prints the first byte as a number; a uint8_t would be printed as a character.
  for (const auto& c : k) EXPECT_EQ(KodRekorduZBufora(c.r, c.hu), c.kod) << int(c.r[0]);
  // Byte 25 of a cashier record beyond a short record counts as 0: a login.
  EXPECT_EQ(KodRekorduZBufora(Hex("F8 00 00"), false), 14);
}

TEST(DekodowanieRekordow, TylkoWlasneBajtyRekordu) {
  // A 16-byte payment record of mode 0: its describing bytes end with it,
  // so the walk of the entries cannot run into the next record.
  UstawUrzadzenie(Starsza, 1);
  uint8_t d[DlugoscBajtowOpisujacych];
  // A filler other than zero, so that a byte the decoding leaves untouched shows up in the check
  // below.
  for (auto& b : d) b = 0xAA;
  // Entries start at byte 5 and take six bytes, a type and a five-byte amount. The second starts
  // at byte 11 and would need byte 16 for its amount, one more than this record has.
  const Bajty rekord = Hex("FC 01 00 2A 00 91 E8 03 00 00 00 0A FF FF FF FF");
  DekodowanieRekorduZBufora(rekord, 5, 0, d);
  // ASSERT stops at the first wrong byte and names its index, instead of reporting the whole rest
  // of the array.
  for (std::size_t k = 16; k < DlugoscBajtowOpisujacych; ++k) ASSERT_EQ(d[k], 0) << k;
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
}

}  // namespace
