// The fiscal-printer test operations, driven in-process through the run
// skeleton against the simulator's fiscal printer, in both protocols over a
// pseudo-terminal and TCP/IP: the number helpers, a whole receipt, the bytes
// and fields of the steps, the waiting and rate loops, failures.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "frame/bledy.h"
#include "frame/sysstrin.h"
#include "link/parametr.h"
#include "reserve/drukrek.h"
#include "reserve/testydf.h"
#include "test_testydf_sterownik.h"

namespace {

using testydf_testy::Droga;
using testydf_testy::Drukarka;
using testydf_testy::Przerwy;
using testydf_testy::Stan;
using testydf_testy::Sterownik;
using testydf_testy::Ustawienia;

// Errors live in globals that outlast a call, so a case that ends in error 11 would still show in
// the next case's check of NumerBledu unless all three are reset first.
void Czysto() {
  NumerBledu = 0;
  NumerBleduRozszerzonego = 0;
  DodatkowyNapisDlaBleduRozszerzonego.Wyczysc();
}

// ---- number helpers ------------------------------------------------------------

TEST(TestyDFLiczby, TekstLiczby) {
  // The value w is shown with d places after the comma and at least one digit before it: 5 with 2
  // places gives "0,05". The last two cases ask for at least as many places as the number has
  // digits, so zeros must fill the gap without the value losing any digits.
  const struct {
    uint32_t w, d;
    const char* t;
  } p[] = {{1234, 2, "12,34"}, {5, 2, "0,05"}, {7, 0, "7"},           {100, 2, "1,00"},
           {0, 3, "0,000"},    {123, 0, "123"}, {7, 12, "0,000000000007"}, {4294967295u, 10, "0,4294967295"}};
  for (const auto& c : p) EXPECT_EQ(std::string(LiczbaZmiennoprzecinkowaZLiczbyCalkowitej(c.w, c.d)), c.t) << c.w;
}

TEST(TestyDFLiczby, PrecyzjaIMnozenie) {
  // Dropping places rounds half up: 12345 from 3 places to 1 is 123,45 and gives 123, while 12350
  // gives 123,5 and so 124. Adding places multiplies, 5 becoming 500. When the result does not fit
  // 32 bits, as 5 with 10 more places, the value stays as it was and error 11 is set.
  const struct {
    uint32_t w;
    int32_t od, na;
    uint32_t wynik;
    uint8_t blad;
  } k[] = {{12345, 3, 1, 123, 0}, {12350, 3, 1, 124, 0}, {149, 2, 0, 1, 0},     {150, 2, 0, 2, 0},
           {7, 2, 2, 7, 0},       {5, 0, 2, 500, 0},     {4294967295u, 25, 0, 0, 0}, {5, 0, 10, 5, 11}};
  for (const auto& c : k) {
    Czysto();
    uint32_t v = c.w;
    KonwersjaPrecyzji(&v, c.od, c.na);
    EXPECT_EQ(v, c.wynik) << c.w << " " << c.od << "->" << c.na;
    EXPECT_EQ(NumerBledu, c.blad);
  }
  // The last conversion case leaves error 11 behind; it is cleared before the multiplications
  // start.
  Czysto();
  // The product's places are the sum of both factors' places, and trailing zeros are then dropped
  // with their places: 1,50 * 2,000 is 300000 with 5 places and comes back as 3 with none, while
  // 1,25 * 3 stays 375 with 2. A zero product comes back with no places.
  const struct {
    uint32_t a, pa, b, pb, iloczyn, p;
  } m[] = {{150, 2, 2000, 3, 3, 0}, {125, 2, 3, 0, 375, 2}, {0, 3, 77, 2, 0, 0}, {65536, 0, 65537, 0, 65536, 0}};
  for (const auto& c : m) {
    uint32_t i = 0, p = 0;
    MnozenieLiczbZOkreslonaPrecyzja(c.a, c.pa, c.b, c.pb, &i, &p);
    EXPECT_EQ(i, c.iloczyn) << c.a << "*" << c.b;
    EXPECT_EQ(p, c.p);
  }
}

TEST(TestyDFLiczby, WartoscLiniiILosowanie) {
  // The value is the quantity, with d decimals, times the price, rounded half up once: 1,500 * 399
  // = 598,5 gives 599 and 0,333 * 100 = 33,3 gives 33. A value beyond 32 bits returns false with
  // error 11; 40 decimals shrink even the largest factors to 0, which is a success.
  const struct {
    uint32_t ilosc, d, cena, wartosc;
    bool ok;
  } p[] = {{1, 0, 250, 250, true},    {333, 3, 100, 33, true},  {5, 1, 1, 1, true},
           {1500, 3, 399, 599, true}, {4294967295u, 0, 2, 0, false}, {4294967295u, 40, 4294967295u, 0, true}};
  for (const auto& c : p) {
    Czysto();
    uint32_t w = 0;
    EXPECT_EQ(WartoscLinii(c.ilosc, c.d, c.cena, &w), c.ok);
    // The output is compared only on success; on failure the error number is what counts.
    if (c.ok) {
      EXPECT_EQ(w, c.wartosc);
    }
    else EXPECT_EQ(NumerBledu, 11);
  }
  Czysto();
  EXPECT_EQ(WylosujLiczbeTypuLong(9, 9), 9u);
  for (int i = 0; i < 200; ++i) {
    const uint32_t v = WylosujLiczbeTypuLong(20, 10);  // the bounds in either order
    EXPECT_GE(v, 10u);
    EXPECT_LE(v, 20u);
  }
  // With even draws over the full range, each of the 200 has about one chance in two of passing
  // 0x80000000, so a run without a high value is practically impossible. A generator limited to 31
  // bits would never get there.
  bool wysoka = false;
  for (int i = 0; i < 200; ++i) wysoka = wysoka || WylosujLiczbeTypuLong(0, UINT32_MAX) > 0x80000000u;
  EXPECT_TRUE(wysoka) << "the whole 32-bit range is drawn";
  // The pending error carries 709 and the call names 710, so it must return 0 and leave 236 in
  // place.
  UstawienieBledu(236, 709);
  EXPECT_EQ(AnulowanoKonkretnyBlad(0, 710, ""), 0) << "another extended number stays";
  EXPECT_EQ(NumerBledu, 236);
  // The error set on purpose above must not stay in the globals for whatever runs next in this
  // process.
  Czysto();
}

// ---- a whole receipt -------------------------------------------------------------

struct Paragon {
  uint32_t suma = 0;       // the caller's running total
  uint32_t naLiczniku = 0; // the receipt totals of the printer before closing
  // Seven totals that PobranoLicznikiKwotowe fills together with the sum; the tests compare only
  // the sum.
  uint32_t pozycji[7] = {};
};

// The first three steps end the receipt early when they fail. The later results can be ignored,
// because a step called with an error pending does nothing and returns 0, and the error still
// reaches the result of Uruchom.
void CalyParagon(Paragon& p) {
  // Rates are in hundredths of a percent, so 2300 is 23,00 %. The two marks stand for rates
  // without a percentage; TervoSTX sends them as "=" and "?".
  const uint32_t stawki[7] = {2300, 800, 500, 0, ZnacznikStawkiZwolnionej, ZnacznikStawkiRezerwowej, ZnacznikStawkiRezerwowej};
  if (!WprowadzonoStawki(stawki)) return;
  if (!CzekaniePrzedRozpoczeciemWydruku(0, 1)) return;
  if (!OtwartoParagon(1, 1)) return;
  Napis nazwa("Chleb"), t2, t3;
  // 1,500 pieces at 3,99 make 598,5, rounded to 599. The discount of 50 lowers the running total
  // only under TervoSTX, which is why the expected totals of the two protocols differ.
  WydrukowanoPozycje(1, 1, 1, 1, nazwa, 'A', 399, 3, 1500, t2, t3, 1, 1, 50, 0, &p.suma);  // 599 - 50 (STX)
  nazwa = "Mleko";
  WydrukowanoPozycje(1, 1, 2, 1, nazwa, 'B', 250, 0, 2, t2, t3, 0, 0, 0, 0, &p.suma);  // 500
  nazwa = "Maslo";
  WydrukowanoPozycje(1, 1, 3, 1, nazwa, 'C', 700, 0, 1, t2, t3, 0, 0, 0, 0, &p.suma);  // 700
  nazwa = "Maslo";
  WydrukowanoPozycje(1, 1, 4, 0, nazwa, 'C', 700, 0, 1, t2, t3, 0, 0, 0, 0, &p.suma);  // storno
  Napis tekst("Mleko");
  RabatNarzutDoPozycji(1, 1, 5, 1, 20, 0, 'B', tekst, &p.suma);
  // Packaging takes no pointer to the total, so its value never enters p.suma.
  WydrukowanoOpakowanie(1, 1, 6, 2, 0, 50, 7, 1, 1);
  RabatNarzutPodsuma(1, 1, 7, 1, 0, 1000, 2, 0, 0, &p.suma);  // 10 %
  PobranoLicznikiKwotowe(3, &p.naLiczniku, p.pozycji);
  // The third argument 0 closes the receipt with the given total; 1 cancels it instead.
  ZamknietoParagon(1, 1, 0, 0, p.suma);
}

TEST(TestyDF, CalyParagonWObuProtokolachIDrogach) {
  for (bool stx : {false, true}) {
    for (Droga d : {Droga::Pty, Droga::Tcp}) {
      SCOPED_TRACE(std::string(stx ? "TervoSTX" : "TervoESC") + (d == Droga::Pty ? " pty" : " TCP"));
      Sterownik s(Drukarka(stx), d, {.tervoSTX = stx});
      Paragon p;
      ASSERT_EQ(s.Uruchom([&] { CalyParagon(p); }), 0) << s.Plik("RAPORT.TXT");
      EXPECT_EQ(p.naLiczniku, p.suma) << "the printer's receipt totals add up to the caller's total";
      // 599 (-50 under TervoSTX) + 500 - 20, then 10 % off.
      const uint32_t przed = (stx ? 549u : 599u) + 500u - 20u;
      // Under TervoSTX przed is 549 + 500 - 20 = 1029, the discount (1029 + 5) / 10 = 103 and the
      // total 926. Under TervoESC it is 1079, 108 and 971. Adding 5 before the division rounds the
      // discount half up, as the step does.
      EXPECT_EQ(p.suma, przed - (przed + 5) / 10);
      // The state and the transcript are read after Stop, here and in the other tests, so they
      // show what the printer ended with.
      s.Urzadzenie().Stop();
      const std::string st = s.Urzadzenie().Stan();
      // 16384 and 32768 are the marks 0x4000 and 0x8000 as numbers, so the printer has received
      // them as flags and not as percentages.
      EXPECT_EQ(Stan(st, "printer", "rates"), "2300 800 500 0 16384 32768 32768");
      EXPECT_EQ(Stan(st, "printer", "state"), "closed");
      // This counts packaging lines, not pieces: the one line above was for a quantity of 2.
      EXPECT_EQ(Stan(st, "printer", "packaging"), "1");
      const std::string log = s.Plik("TESTYDF.TXT");
      for (const char* l : {"Wprowadzenie stawek podatkowych:", "Czekanie na zakonczenie wydruku:",
                            "Otwarcie paragonu 1/1:", "Pozycja sprzedazy 1/1/4:", "Rabat 1/1/5:", "Opakowanie 1/1/6:",
                            "Rabat (podsuma) 1/1/7:", "Zamkniecie paragonu 1/1:"})
        EXPECT_NE(log.find(l), std::string::npos) << l;
      EXPECT_NE(log.find("PC > "), std::string::npos) << "the exchanges follow the steps' lines";
      // The pauses: 1,000 ms before the rates; under TervoESC 500 ms before
      // the rates' attempt and 500 ms before the wait.
      EXPECT_EQ(Przerwy::SumaMs, stx ? 1000 : 2000);
    }
  }
}

// Plays the same receipt with the test log off and then on, and compares the bytes sent and
// received: writing the log must not add, drop or change an exchange.
TEST(TestyDF, BezLoguTestowTeSameWymiany) {
  std::string transkrypt[2];
  for (int log = 0; log < 2; ++log) {
    Sterownik s(Drukarka(false), Droga::Tcp, {.logTestow = log == 1});
    Paragon p;
    ASSERT_EQ(s.Uruchom([&] { CalyParagon(p); }), 0);
    EXPECT_EQ(s.Istnieje("TESTYDF.TXT"), log == 1);
    s.Urzadzenie().Stop();
    // The bytes each way, whatever pieces they came in.
    std::istringstream in(s.Urzadzenie().Transkrypt());
    // The bytes are gathered separately for each direction, since TCP may split the same stream at
    // different points from one run to the next. The order between the two directions is therefore
    // not compared.
    std::string l, od, doPc;
    while (std::getline(in, l)) {
      // " PC> " is five characters long, so + 5 leaves just the bytes. The added space keeps the
      // last byte of one piece apart from the first of the next.
      if (l.find(" PC> ") != std::string::npos) od += l.substr(l.find(" PC> ") + 5) + " ";
      if (l.find(" PC< ") != std::string::npos) doPc += l.substr(l.find(" PC< ") + 5) + " ";
    }
    // The bar marks where one direction ends, so bytes moved from one direction to the other
    // cannot produce an equal string.
    transkrypt[log] = od + "|" + doPc;
  }
  EXPECT_EQ(transkrypt[0], transkrypt[1]);
}

// ---- bytes and fields -------------------------------------------------------------

TEST(TestyDF, BajtySekwencjiESC) {
  Sterownik s(Drukarka(false), Droga::Tcp);
  ASSERT_EQ(s.Uruchom([&] {
    const uint32_t stawki[7] = {2300, 800, 500, 0, ZnacznikStawkiZwolnionej, ZnacznikStawkiRezerwowej, ZnacznikStawkiRezerwowej};
    WprowadzonoStawki(stawki);
    // The name is two characters longer than the 28 a TervoESC line holds, and text 2 is two
    // shorter than its four-byte field, so one call covers both cutting and padding.
    Napis nazwa(std::string(30, 'N').c_str()), t2("AB"), t3;
    uint32_t suma = 0;
    WydrukowanoPozycje(0, 0, 0, 1, nazwa, 'E', 100, 0, 3, t2, t3, 0, 0, 0, 0, &suma);
    EXPECT_EQ(nazwa.size(), 28u) << "cut in the caller's buffer";
    Napis fak("Firma ABC");
    OtwartoFakture(0, 0, fak, Napis(), 1, 0);
    // The step pads the first text with spaces to 20 characters, and does it in the caller's own
    // buffer.
    EXPECT_EQ(fak.Widok(), "Firma ABC           ");
  }), 0);
  s.Urzadzenie().Stop();
  // Only checks that the rates went out as a D5h sequence; their values are checked in the
  // printer's state below.
  const auto d5 = s.Urzadzenie().Sekwencje(0xD5);
  ASSERT_FALSE(d5.empty());
  const std::string st = s.Urzadzenie().Stan();
  EXPECT_EQ(Stan(st, "printer", "rates"), "2300 800 500 0 16384 32768 32768");
  // The line: " ", 28 name bytes, 00, quantity, decimals, text 2, price, 1Bh, F (E rotated), value.
  const std::string linia = Stan(st, "printer", "last_line");
  // The dump gives each byte two hex digits and a space, so byte n starts at character n * 3. Byte
  // 0 is the leading space, 20h.
  EXPECT_EQ(linia.substr(0, 3), "20 ");
  EXPECT_EQ(linia.substr(29 * 3, 3), "00 ");
  // Quantity 3 takes four bytes, lowest first, and the decimals one byte, 0.
  EXPECT_EQ(linia.substr(30 * 3, 15), "03 00 00 00 00 ") << linia;
  EXPECT_EQ(linia.substr(35 * 3, 12), "41 42 20 20 ") << linia;
  EXPECT_EQ(linia.substr(43 * 3, 6), "1B 46 ") << linia;
  // 3 pieces at 100 make 300, which is 12Ch and goes lowest byte first. Nothing follows the value,
  // so the rest of the dump is compared whole.
  EXPECT_EQ(linia.substr(45 * 3), "2C 01 00 00") << linia;
  // The dump shows the final space as "\s": 9 characters of text, 10 spaces and that mark make the
  // 20 of the padded field.
  EXPECT_EQ(Stan(st, "printer", "invoice"), "Firma ABC" + std::string(10, ' ') + "\\s");
}

TEST(TestyDF, LiteryStawekObracaneDlaESC) {
  // The last three rate places rotate, the fifth to the sixth, the sixth to the seventh and the
  // seventh to the fifth, whether the rate comes as a letter, a digit or a raw number; the last
  // case is the byte values 6 and 7, not characters. 'A' stays as it is.
  const struct {
    char z, na;
  } p[] = {{'A', 'A'}, {'E', 'F'}, {'F', 'G'}, {'G', 'E'}, {'5', '6'}, {'7', '5'}, {6, 7}};
  for (const auto& c : p) {
    Sterownik s(Drukarka(false), Droga::Tcp);
    ASSERT_EQ(s.Uruchom([&] {
      Napis n("x"), t2, t3;
      // A null total is allowed: the line is still printed and there is simply no sum to update.
      WydrukowanoPozycje(0, 0, 0, 1, n, c.z, 1, 0, 1, t2, t3, 0, 0, 0, 0, nullptr);
    }), 0);
    s.Urzadzenie().Stop();
    const std::string linia = Stan(s.Urzadzenie().Stan(), "printer", "last_line");
    char b[4];
    std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(c.na));
    // Byte 44 is the rate letter, right after the 1Bh at byte 43.
    EXPECT_EQ(linia.substr(44 * 3, 2), b) << static_cast<int>(c.z);
  }
}

TEST(TestyDF, PolaTervoSTXIPominiecia) {
  Sterownik s(Drukarka(true), Droga::Tcp, {.tervoSTX = true});
  ASSERT_EQ(s.Uruchom([&] {
    // The same 30-character name that TervoESC cuts to 28 must arrive whole under TervoSTX.
    Napis n(std::string(30, 'N').c_str()), t2, t3;
    // 1,500 * 2,50 gives the value 3,75. The discount is a percentage, because the flag after the
    // discount flag is 0, and 1050 with 2 places becomes 10,50.
    WydrukowanoPozycje(0, 0, 0, 0, n, 'B', 250, 3, 1500, t2, t3, 1, 0, 1050, 2, nullptr);
    Napis pusty;
    // An empty text leaves out the text field, and with storno set the rate letter is left out as
    // well, although 'A' is passed.
    RabatNarzutDoPozycji(0, 0, 0, 0, 125, 1, 'A', pusty, nullptr);
    RabatNarzutPodsuma(0, 0, 0, 1, 1, 300, 0, 0, 'C', nullptr);
    // Each of the two closing flags is sent only when it is 0, so this line ends with D0 and has
    // no field E.
    WydrukowanoOpakowanie(0, 0, 0, 2500, 3, 50, 12, 0, 1);
    ZamknietoParagon(0, 0, 1, 1, 0);
  }), 0);
  s.Urzadzenie().Stop();
  const std::string st = s.Urzadzenie().Stan();
  // G: A name (whole), B letter, C quantity, D price, E value, F storno, I discount (A 1, C percent).
  EXPECT_EQ(Stan(st, "printer", "last_line"), "A" + std::string(30, 'N') +
                                                  "\\x1EBB\\x1EC1,500\\x1ED2,50\\x1EE3,75\\x1EF0\\x1EIA1\\x1FC10,50");
  EXPECT_EQ(Stan(st, "printer", "last_discount"), "AA0\\x1FB1,25\\x1EB0");
  EXPECT_EQ(Stan(st, "printer", "last_subtotal"), "AA1\\x1FB3,00\\x1ECC");
  EXPECT_EQ(Stan(st, "printer", "last_packaging"), "A2,500\\x1EB0,50\\x1EC12\\x1ED0");
  EXPECT_EQ(Stan(st, "printer", "state"), "closed");
  EXPECT_EQ(Stan(st, "printer", "cancelled_count"), "1");
}

// The TervoSTX requests the device received, in order: the data section
// of each frame (mnemonic and fields) with GS shown as "|", RS as "^" and
// US as "~".
std::vector<std::string> ZadaniaSTX(const std::string& transkrypt) {
  std::istringstream in(transkrypt);
  // The received bytes are first joined into one string, because a frame can be spread over
  // several transcript lines.
  std::string l, bajty;
  while (std::getline(in, l)) {
    const std::size_t p = l.find(" PC> ");
    if (p == std::string::npos) continue;
    std::istringstream b(l.substr(p + 5));
    std::string h;
    while (b >> h) bajty += static_cast<char>(std::stoi(h, nullptr, 16));
  }
  std::vector<std::string> w;
  // Each pass starts at an STX (02h) and looks for the first FS (1Ch) and ETX (03h) after it. What
  // stands between STX and FS is skipped, as it is not part of the compared data.
  for (std::size_t od = bajty.find('\x02'); od != std::string::npos; od = bajty.find('\x02', od + 1)) {
    const std::size_t fs = bajty.find('\x1C', od), etx = bajty.find('\x03', od);
    // Four bytes stand between the data and ETX, so a frame with ETX nearer than five places after
    // FS has no room for them. A cut or short frame ends the search.
    if (fs == std::string::npos || etx == std::string::npos || etx < fs + 5) break;
    std::string d;
    // With FS at 4 and ETX at 12 the data is substr(5, 3), bytes 5 to 7, such as "LOR"; bytes 8 to
    // 11 are the four left out.
    for (char c : bajty.substr(fs + 1, etx - 4 - fs - 1)) d += c == '\x1D' ? '|' : c == '\x1E' ? '^' : c == '\x1F' ? '~' : c;
    w.push_back(d);
    // The search goes on after this frame's ETX, so nothing inside the frame can be taken for the
    // start of another.
    od = etx;
  }
  return w;
}

// Every TervoSTX request of the steps, byte for byte: each variant of the
// item line (sale and return, texts, discount or markup by amount or by
// percentage), the line and subtotal discounts, the invoice, the close and
// the cancel, the packaging line, the daily report, the printer state, the
// rates and the counters.  A text with a frame control byte, a
// percentage beyond 32 bits and a request beyond one value are error 11
// with no input field named, and nothing is sent.
TEST(TestyDF, ZadaniaTervoSTXBajtPoBajcie) {
  const uint32_t stawki[7] = {2300, 800, 500, 0, ZnacznikStawkiZwolnionej, ZnacznikStawkiRezerwowej, ZnacznikStawkiRezerwowej};
  // wartosc is an amount when kwotowy is 1, otherwise a percentage with precyzja decimals that is
  // rounded half up to hundredths: 12345 with 3 gives 12,35 and 4 with 3 gives 0,00. 50000000 with
  // none would be 5000000000 hundredths, beyond 32 bits, hence error 11.
  auto pozycja = [](uint8_t sprzedaz, const char* nazwa, char litera, uint32_t cena, uint32_t dziesietne, uint32_t ilosc,
                    const char* t2, const char* t3, uint8_t rabat, uint8_t kwotowy, uint32_t wartosc, uint32_t precyzja) {
    Napis n(nazwa), a(t2), b(t3);
    WydrukowanoPozycje(0, 0, 0, sprzedaz, n, litera, cena, dziesietne, ilosc, a, b, rabat, kwotowy, wartosc, precyzja,
                       nullptr);
  };
  // A storno adds field B0. Without a text it carries no rate letter; with a text the letter field
  // is sent, even if empty, ahead of the text.
  auto rabatPozycji = [](uint8_t rabat, uint32_t kwota, uint8_t storno, char litera, const char* tekst) {
    Napis t(tekst);
    RabatNarzutDoPozycji(0, 0, 0, rabat, kwota, storno, litera, t, nullptr);
  };
  // The first text is sent even when empty. An empty second text, the number 1 and the flag 1 each
  // leave their field out, so a plain invoice is just "LOI|DA" and the name.
  auto faktura = [](const char* t1, const char* t2, uint32_t numer, uint8_t flaga) {
    Napis a(t1);
    OtwartoFakture(0, 0, a, Napis(t2), numer, flaga);
  };
  // After "LIT|G" come the A, these 4075 characters and the 18 of "^BA^C1^D0,01^E0,01", 4094 in
  // all. That still goes out; one character more is refused with error 11.
  const std::string dlugaNazwa(4075, 'N');
  const struct {
    const char* opis;
    std::function<void()> kroki;
    // The exact list of requests in order; an empty list means that nothing may have been sent.
    std::vector<std::string> zadania;
    uint8_t blad = 0;
    // Behaviour lines for the simulated printer, used by the cases that need other answers than
    // its usual ones.
    std::string profil = "";
  } p[] = {
      {"a sale without texts or discount", [&] { pozycja(1, "Chleb", 'A', 399, 3, 1500, "", "", 0, 0, 0, 0); },
       {"LIT|GAChleb^BA^C1,500^D3,99^E5,99"}},
      {"a return with both texts", [&] { pozycja(0, "Mleko", 'B', 250, 0, 2, "T2", "Tekst 3", 0, 0, 0, 0); },
       {"LIT|GAMleko^BB^C2^D2,50^E5,00^F0^GT2^HTekst 3"}},
      {"text 3 only", [&] { pozycja(1, "Maslo", 'C', 700, 0, 1, "", "x", 0, 0, 0, 0); },
       {"LIT|GAMaslo^BC^C1^D7,00^E7,00^Hx"}},
      {"an amount discount", [&] { pozycja(1, "Ser", 'A', 1000, 0, 1, "", "", 1, 1, 50, 0); },
       {"LIT|GASer^BA^C1^D10,00^E10,00^IA1~B0,50"}},
      {"an amount markup on a return with a text",
       [&] { pozycja(0, "Ser", 'D', 1000, 0, 1, "T", "", 0, 1, 7, 0); },
       {"LIT|GASer^BD^C1^D10,00^E10,00^F0^GT^IA0~B0,07"}},
      {"a percentage markup of three decimals, half up", [&] { pozycja(1, "Kawa", 'A', 100, 0, 1, "", "", 0, 0, 12345, 3); },
       {"LIT|GAKawa^BA^C1^D1,00^E1,00^IA0~C12,35"}},
      {"a whole percentage discount", [&] { pozycja(1, "Kawa", 'A', 100, 0, 1, "", "", 1, 0, 10, 0); },
       {"LIT|GAKawa^BA^C1^D1,00^E1,00^IA1~C10,00"}},
      {"a percentage that rounds to nothing", [&] { pozycja(1, "Kawa", 'A', 100, 0, 1, "", "", 1, 0, 4, 3); },
       {"LIT|GAKawa^BA^C1^D1,00^E1,00^IA1~C0,00"}},
      {"an empty name and no rate letter", [&] { pozycja(1, "", 0, 1, 0, 1, "", "", 0, 0, 0, 0); },
       {"LIT|GA^B^C1^D0,01^E0,01"}},
      // The simulated printer takes frames of up to 1024 bytes: it does
      // not answer this one.
      {"the longest line that goes", [&] { pozycja(1, dlugaNazwa.c_str(), 'A', 1, 0, 1, "", "", 0, 0, 0, 0); },
       {"LIT|GA" + dlugaNazwa + "^BA^C1^D0,01^E0,01"}, 64},
      {"a line one character longer", [&] { pozycja(1, (dlugaNazwa + "N").c_str(), 'A', 1, 0, 1, "", "", 0, 0, 0, 0); },
       {}, 11},
      {"a line beyond one value",
       [&] { pozycja(1, (dlugaNazwa + "NNNNN").c_str(), 'A', 1, 0, 1, "", "", 0, 0, 0, 0); }, {}, 11},
      {"a name with a control byte", [&] { pozycja(1, "zla\x1Enazwa", 'A', 1, 0, 1, "", "", 0, 0, 0, 0); }, {}, 11},
      {"text 2 with a control byte", [&] { pozycja(1, "x", 'A', 1, 0, 1, "a\x1F", "", 1, 1, 5, 0); }, {}, 11},
      {"text 3 with a control byte", [&] { pozycja(0, "x", 'A', 1, 0, 1, "", "\x03", 0, 0, 0, 0); }, {}, 11},
      {"a percentage beyond 32 bits", [&] { pozycja(1, "x", 'A', 1, 0, 1, "", "", 1, 0, 50000000, 0); }, {}, 11},
      {"a line discount with its text", [&] { rabatPozycji(1, 20, 0, 'B', "Mleko"); }, {"LIS|JAA1~B0,20^CB^DMleko"}},
      {"a storno markup of the last line", [&] { rabatPozycji(0, 125, 1, 'A', ""); }, {"LIS|JAA0~B1,25^B0"}},
      {"a storno discount with a text and no rate letter", [&] { rabatPozycji(1, 5, 1, 0, "X"); },
       {"LIS|JAA1~B0,05^B0^C^DX"}},
      {"a line discount text with a control byte", [&] { rabatPozycji(1, 5, 0, 'A', "a\x1D"); }, {}, 11},
      {"a subtotal discount by amount with a rate",
       [&] { RabatNarzutPodsuma(0, 0, 0, 1, 1, 300, 0, 0, 'C', nullptr); }, {"LDS|IAA1~B3,00^CC"}},
      {"a storno subtotal markup by percentage",
       [&] { RabatNarzutPodsuma(0, 0, 0, 0, 0, 1000, 2, 1, 0, nullptr); }, {"LDS|IAA0~C10,00^B0"}},
      {"a subtotal percentage of four decimals",
       [&] { RabatNarzutPodsuma(0, 0, 0, 1, 0, 123456, 4, 0, 'A', nullptr); }, {"LDS|IAA1~C12,35^CA"}},
      {"a subtotal percentage beyond 32 bits",
       [&] { RabatNarzutPodsuma(0, 0, 0, 1, 0, 50000000, 0, 0, 0, nullptr); }, {}, 11},
      {"an invoice of one text", [&] { faktura("Firma", "", 1, 1); }, {"LOI|DAFirma"}},
      {"an invoice of every field", [&] { faktura("Firma", "NIP 123", 7, 0); }, {"LOI|DAFirma^BNIP 123^C7^D0"}},
      {"an invoice without a first text", [&] { faktura("", "", 0, 1); }, {"LOI|DA^C0"}},
      {"an invoice text with a control byte", [&] { faktura("Firma", "\x02", 1, 1); }, {}, 11},
      {"a receipt opened and closed", [&] {
         OtwartoParagon(0, 0);
         // 1234 is sent as 12,34; in a cancel the total is ignored, which the next case shows with
         // 99.
         ZamknietoParagon(0, 0, 0, 0, 1234);
       }, {"LOR", "LCL|RA12,34"}},
      {"an invoice cancelled", [&] { ZamknietoParagon(0, 0, 1, 1, 99); }, {"LCL|RB"}},
      {"packaging of both kinds", [&] {
         // The three calls set the last two flags to 0 and 1, 1 and 0, then 1 and 1, giving D0, E0
         // and neither field.
         WydrukowanoOpakowanie(0, 0, 0, 2500, 3, 50, 12, 0, 1);
         WydrukowanoOpakowanie(0, 0, 0, 1, 0, 5, 1, 1, 0);
         WydrukowanoOpakowanie(0, 0, 0, 1, 0, 5, 1, 1, 1);
       }, {"LRP|HA2,500^B0,50^C12^D0", "LRP|HA1^B0,05^C1^E0", "LRP|HA1^B0,05^C1"}},
      {"the daily report", [&] { WymuszonoRaportDobowy(); }, {"RRP|I1|J1"}},
      {"the printer's state, with and without field A", [&] {
         // The first call gets 711, sends LCP and asks again, now getting 0. The second call gets
         // 0 at once. The first argument decides whether field A carries "0" or is empty.
         CzekaniePrzedRozpoczeciemWydruku(1, 0);
         CzekaniePrzedRozpoczeciemWydruku(0, 0);
       }, {"LPC|A0", "LCP", "LPC|A0", "LPC|A"}, 0, "printer_lpc 711 0 0\n"},
      {"the rates", [&] { WprowadzonoStawki(stawki); }, {"FTW|AA23,00^B08,00^C05,00^D00,00^E=^F?^G?"}},
      {"the counters", [&] {
         uint32_t suma = 0, ile = 0, w[7] = {};
         PobranoLicznikiKwotowe(3, &suma, w);
         PobranoLicznikiIlosciowe(2, &ile);
       }, {"SAR|C3", "SQR|A2"}},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.opis);
    // The short timeout matters for the one long line that the printer leaves unanswered, which
    // ends with error 64.
    Sterownik s(Drukarka(true, c.profil), Droga::Tcp, {.tervoSTX = true, .timeout = 1});
    EXPECT_EQ(s.Uruchom([&] {
      c.kroki();
      // Looked at inside the run, right after the steps, while their error is still pending.
      if (NumerBledu == 11) {
        EXPECT_EQ(DaneKompletneDoRaportu.Wejscie.NumerPola, 0) << "no input field is named";
      }
    }), c.blad) << s.Plik("RAPORT.TXT");
    s.Urzadzenie().Stop();
    EXPECT_EQ(ZadaniaSTX(s.Urzadzenie().Transkrypt()), c.zadania);
  }
}

// ---- the waiting and rate loops -----------------------------------------------------

TEST(TestyDF, CzekanieTervoSTX) {
  // The profile lists the printer's successive answers to LPC, and the last one repeats. 709 means
  // asking again, 711 means sending LCP first, and 416 forces the daily report if raport allows
  // it, but only once: a second 416 ends the wait with error 236 and 416 as its extended number.
  const struct {
    const char* nazwa;
    std::string profil;
    uint8_t raport;
    uint8_t blad;
    int32_t rozszerzony;
    int lpc, lcp, rrp;
  } p[] = {
      {"709, 711, then free", "printer_lpc 709 711 0\n", 1, 0, 0, 3, 1, 0},
      {"416 with the report allowed", "printer_lpc 416 0\n", 1, 0, 0, 2, 0, 1},
      {"416 without it", "printer_lpc 416\n", 0, 236, 416, 1, 0, 0},
      {"416 again after the report", "printer_lpc 416\n", 1, 236, 416, 2, 0, 1},
      {"an unknown state", "printer_lpc 712\n", 1, 236, 712, 1, 0, 0},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.nazwa);
    Sterownik s(Drukarka(true, c.profil), Droga::Tcp, {.tervoSTX = true});
    EXPECT_EQ(s.Uruchom([&] { CzekaniePrzedRozpoczeciemWydruku(1, c.raport); }), c.blad);
    s.Urzadzenie().Stop();
    EXPECT_EQ(s.Urzadzenie().LiczbaWymian("stx LPC"), c.lpc);
    EXPECT_EQ(s.Urzadzenie().LiczbaWymian("stx LCP"), c.lcp);
    EXPECT_EQ(s.Urzadzenie().LiczbaWymian("stx RRP"), c.rrp);
    if (c.blad == 236) {
      EXPECT_NE(s.Plik("RAPORT.TXT").find(std::to_string(c.rozszerzony)), std::string::npos);
    }
  }
}

TEST(TestyDF, CzekanieTervoESC) {
  // The last five numbers are how often each sequence must go out. A 04h answer forces the report
  // (25h) only with permission and at most once, and the wait then ends without error even if 04h
  // comes back. 06h leads on to 54h, where bit 7 ends the wait, and otherwise to 55h.
  const struct {
    const char* nazwa;
    std::string profil;
    uint8_t raport;
    int f5, s54, s55, s2a, s25;
  } p[] = {
      {"free at once", "", 1, 1, 0, 0, 0, 0},
      {"04h without permission: no 54h", "printer_f5 04\n", 0, 1, 0, 0, 0, 0},
      {"04h: the report, then free", "printer_f5 04 00\n", 1, 2, 0, 0, 0, 1},
      {"04h twice: the report once", "printer_f5 04\n", 1, 2, 0, 0, 0, 1},
      {"06h, 54h bit 7: free", "printer_f5 06\nprinter_54 80\n", 1, 1, 1, 0, 0, 0},
      {"state 011 sends 2Ah, then 000", "printer_f5 06\nprinter_54 00\nprinter_55 41 00\n", 1, 2, 2, 2, 1, 0},
      {"55h bit 4 asks again", "printer_f5 06 00\nprinter_54 00\nprinter_55 10\n", 1, 2, 1, 1, 0, 0},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.nazwa);
    Sterownik s(Drukarka(false, c.profil), Droga::Tcp);
    EXPECT_EQ(s.Uruchom([&] { CzekaniePrzedRozpoczeciemWydruku(0, c.raport); }), 0);
    // The pause is made once before the wait: the cases that ask F5h twice still total 500 ms.
    EXPECT_EQ(Przerwy::SumaMs, 500);
    s.Urzadzenie().Stop();
    auto& u = s.Urzadzenie();
    EXPECT_EQ(u.LiczbaWymian("esc F5"), c.f5);
    EXPECT_EQ(u.LiczbaWymian("esc 54"), c.s54);
    EXPECT_EQ(u.LiczbaWymian("esc 55"), c.s55);
    EXPECT_EQ(u.LiczbaWymian("esc 2A"), c.s2a);
    EXPECT_EQ(u.LiczbaWymian("esc 25"), c.s25);
  }
}

TEST(TestyDF, StawkiTervoSTXIRaportRaz) {
  // The first 416 forces the daily report, the second only repeats the request and the third
  // attempt is accepted: three FTW and one RRP. Unlike in the wait, a 416 after the report is not
  // yet an error here.
  Sterownik s(Drukarka(true, "printer_ftw 416 416 0\n"), Droga::Tcp, {.tervoSTX = true});
  const uint32_t stawki[7] = {2300, 800, 500, 0, ZnacznikStawkiZwolnionej, ZnacznikStawkiRezerwowej, ZnacznikStawkiRezerwowej};
  EXPECT_EQ(s.Uruchom([&] { WprowadzonoStawki(stawki); }), 0);
  s.Urzadzenie().Stop();
  EXPECT_EQ(s.Urzadzenie().LiczbaWymian("stx FTW"), 3);
  EXPECT_EQ(s.Urzadzenie().LiczbaWymian("stx RRP"), 1);
  EXPECT_EQ(Stan(s.Urzadzenie().Stan(), "printer", "rates_text"),
            "A23,00\\x1EB08,00\\x1EC05,00\\x1ED00,00\\x1EE=\\x1EF?\\x1EG?");
}

TEST(TestyDF, StawkiTervoESCPoSprzedazy) {
  // The day holds sales: D5h is refused until the daily report is forced.
  Sterownik s(Drukarka(false, "printer_report_needed yes\nprinter_54 00\nprinter_55 00\n[printer]\nday 100 0 0 0 0 0 0\n"),
              Droga::Tcp);
  const uint32_t stawki[7] = {2300, 800, 500, 0, 0, 0, 0};
  EXPECT_EQ(s.Uruchom([&] { WprowadzonoStawki(stawki); }), 0) << s.Plik("RAPORT.TXT");
  s.Urzadzenie().Stop();
  auto& u = s.Urzadzenie();
  // The first D5h is refused, DAh is asked once and shows the sales, 25h forces the report, and
  // the second D5h is accepted.
  EXPECT_EQ(u.LiczbaWymian("esc D5"), 2);
  EXPECT_EQ(u.LiczbaWymian("esc DA"), 1);
  EXPECT_EQ(u.LiczbaWymian("esc 25"), 1);
  EXPECT_EQ(Stan(u.Stan(), "printer", "reports"), "1");
  // One attempt costs 1000 + 500 ms; the forced report and the second attempt add the same again,
  // 3000 ms in all.
  EXPECT_EQ(Przerwy::SumaMs, 1000 + 500 + 1000 + 500);
}

// A printer that refuses D5h and still shows sales after it has taken the
// forced daily report: the step forces one report and ends with the
// refusal, however long it might repeat; with its time up it forces none.
TEST(TestyDF, StawkiTervoESCRaportWymuszonyRaz) {
  // With 2000 ms there is room for one report and a second D5h; with 0 the first refusal is final.
  // Both end with error 24.
  const struct {
    uint32_t czasMs;
    int d5, raporty;
  } p[] = {{2000, 2, 1}, {0, 1, 0}};
  // The limit is a global shared by the tests, so its value is kept here and put back at the end.
  const uint32_t przed = CzasNaPowtorzeniaTestowDFMs;
  for (const auto& c : p) {
    SCOPED_TRACE(c.czasMs);
    CzasNaPowtorzeniaTestowDFMs = c.czasMs;
    Sterownik s(Drukarka(false, "printer_54 00\nprinter_55 00\n[printer]\nday 100 0 0 0 0 0 0\n"), Droga::Tcp, {},
                "esc=D5 nak\nesc=DA corrupt 2\n");
    const uint32_t stawki[7] = {2300, 800, 500, 0, 0, 0, 0};
    EXPECT_EQ(s.Uruchom([&] { WprowadzonoStawki(stawki); }), 24) << s.Plik("RAPORT.TXT");
    s.Urzadzenie().Stop();
    EXPECT_EQ(s.Urzadzenie().LiczbaWymian("esc 25"), c.raporty);
    EXPECT_EQ(s.Urzadzenie().LiczbaWymian("esc D5"), c.d5);
  }
  // The loop uses EXPECT checks, which do not leave the test when they fail, so this line is still
  // reached and later tests get their usual limit.
  CzasNaPowtorzeniaTestowDFMs = przed;
}

// Percentage discounts and markups in 64 bits, half up to hundredths; an
// amount beyond 32 bits is error 11 and leaves the total as it was.
TEST(TestyDF, ProcentOdDuzejKwoty) {
  // 12345679 * 2345 = 28950617255 needs more than 32 bits; divided by 10000 it gives 2895061,7,
  // rounded to 2895062, which leaves 9450617. 5 % of 10 is 0,5 and rounds to 1, leaving 9. A
  // markup of 200,00 % on 4000000000 cannot fit, so the total stays.
  const struct {
    const char* nazwa;
    bool stx;
    bool linia;
    uint8_t rabat;
    uint32_t suma, procent, precyzja, wynik;
    uint8_t blad;
  } p[] = {
      {"23,45 % off a subtotal, TervoESC", false, false, 1, 12345679, 2345, 2, 9450617, 0},
      {"23,45 % off a subtotal, TervoSTX", true, false, 1, 12345679, 2345, 2, 9450617, 0},
      {"23,45 % off a line, TervoSTX", true, true, 1, 12345679, 2345, 2, 9450617, 0},
      {"half up", false, false, 1, 10, 5, 0, 9, 0},
      {"a markup beyond 32 bits", false, false, 0, 4000000000u, 20000, 2, 4000000000u, 11},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.nazwa);
    Sterownik s(Drukarka(c.stx), Droga::Tcp, {.tervoSTX = c.stx});
    // The item line adds its own value, so the total starts at 0 there; the subtotal discount
    // needs a total to work on.
    uint32_t suma = c.linia ? 0 : c.suma;
    EXPECT_EQ(s.Uruchom([&] {
      if (c.linia) {
        Napis n("Towar"), t2, t3;
        WydrukowanoPozycje(1, 1, 1, 1, n, 'A', c.suma, 0, 1, t2, t3, c.rabat, 0, c.procent, c.precyzja, &suma);
      } else {
        RabatNarzutPodsuma(1, 1, 1, c.rabat, 0, c.procent, c.precyzja, 0, 0, &suma);
      }
    }), c.blad) << s.Plik("RAPORT.TXT");
    EXPECT_EQ(suma, c.wynik);
  }
}

// The rate marks of the test steps and the rate flags of the printing data
// live side by side.
static_assert(ZnacznikStawkiZwolnionej == 0x4000 && ZnacznikStawkiRezerwowej == 0x8000 && StawkaZwolniona == 0x01);

// The time a loop may repeat on the device's word is bounded.
TEST(TestyDF, PowtorzeniaOgraniczoneCzasem) {
  const uint32_t przed = CzasNaPowtorzeniaTestowDFMs;
  // Each printer below gives an answer that makes the loop ask again, and repeats it without end,
  // so only this limit can stop the step, with error 74. A small value keeps the test short.
  CzasNaPowtorzeniaTestowDFMs = 300;
  {
    Sterownik s(Drukarka(true, "printer_lpc 709\n"), Droga::Tcp, {.tervoSTX = true});
    EXPECT_EQ(s.Uruchom([&] { CzekaniePrzedRozpoczeciemWydruku(0, 1); }), 74);
  }
  {
    Sterownik s(Drukarka(true, "printer_rrp 709\n"), Droga::Tcp, {.tervoSTX = true});
    EXPECT_EQ(s.Uruchom([&] { WymuszonoRaportDobowy(); }), 74);
  }
  {
    // 55h with bit 4 set sends the wait back to F5h, which again answers 06h, so the whole round
    // of three questions repeats until the time is up.
    Sterownik s(Drukarka(false, "printer_f5 06\nprinter_54 00\nprinter_55 10\n"), Droga::Tcp);
    EXPECT_EQ(s.Uruchom([&] { CzekaniePrzedRozpoczeciemWydruku(0, 1); }), 74);
  }
  // Restores the shared limit, which would otherwise cut short the repeats of the tests that
  // follow.
  CzasNaPowtorzeniaTestowDFMs = przed;
}

// ---- failures ---------------------------------------------------------------------

TEST(TestyDF, CiszaKonczyKrokINastepnyNicNieWysyla) {
  for (bool stx : {false, true}) {
    SCOPED_TRACE(stx ? "TervoSTX" : "TervoESC");
    Sterownik s(Drukarka(stx), Droga::Tcp, {.tervoSTX = stx, .timeout = 1},
                stx ? "stx=LOR silent\n" : "esc=21 silent\n");
    // Starts at a value the step does not return here, so the 0 checked below proves that the
    // second call was made and gave 0.
    uint8_t drugi = 9;
    const uint8_t wynik = s.Uruchom([&] {
      OtwartoParagon(1, 1);
      Napis n("x"), t2, t3;
      uint32_t suma = 77;
      // The opening has already failed for want of an answer, so this step finds the error
      // pending, sends nothing and leaves suma alone.
      drugi = WydrukowanoPozycje(1, 1, 1, 1, n, 'A', 1, 0, 1, t2, t3, 0, 0, 0, 0, &suma);
      EXPECT_EQ(suma, 77u) << "the total is untouched";
    });
    EXPECT_EQ(wynik, stx ? 64 : 64) << s.Plik("RAPORT.TXT");
    EXPECT_EQ(drugi, 0);
    s.Urzadzenie().Stop();
    EXPECT_EQ(s.Urzadzenie().LiczbaWymian(stx ? "stx LIT" : "esc 06"), 0);
  }
}

TEST(TestyDF, UniewaznienieIOpakowanieOdrzucone) {
  // A refused packaging line normally ends in 24. When the printer answers 07 to the 50h question
  // after the refusal, the whole receipt is void and the error is 241, with a reason in the
  // report. The same 241 follows an item line after which the printer voids the receipt.
  const struct {
    const char* nazwa;
    std::string profil;
    bool opakowanie;
    uint8_t blad;
    const char* przyczyna;
  } p[] = {
      {"voided after the line", "printer_void_after 1\n", false, 241, "V"},
      {"packaging refused, the line only", "printer_17 15\n", true, 24, ""},
      {"packaging refused, the receipt voided", "printer_17 15\nprinter_50_after_17 07\n", true, 241, "07"},
  };
  for (const auto& c : p) {
    SCOPED_TRACE(c.nazwa);
    Sterownik s(Drukarka(false, c.profil), Droga::Tcp);
    const uint8_t w = s.Uruchom([&] {
      Napis n("x"), t2, t3;
      if (c.opakowanie) {
        WydrukowanoOpakowanie(0, 0, 0, 1, 0, 50, 1, 1, 1);
      } else {
        WydrukowanoPozycje(0, 0, 0, 1, n, 'A', 1, 0, 1, t2, t3, 0, 0, 0, 0, nullptr);
      }
    });
    EXPECT_EQ(w, c.blad) << s.Plik("RAPORT.TXT");
    if (*c.przyczyna) {
      EXPECT_NE(s.Plik("RAPORT.TXT").find(std::string("(przyczyna") ), std::string::npos);
    }
  }
}

TEST(TestyDF, LicznikiNieznanyTypIInnyTyp) {
  {
    Sterownik s(Drukarka(false), Droga::Tcp);
    // Values other than 0 show whether an output was cleared or left alone: the unknown type 4
    // sets the sum to 0, whereas the mismatched answer below leaves both outputs as they were.
    uint32_t suma = 5, w[7] = {1, 1, 1, 1, 1, 1, 1};
    // The step returns 1 and the run ends with 0: an unknown type is passed over without an error
    // and without a request.
    EXPECT_EQ(s.Uruchom([&] { EXPECT_EQ(PobranoLicznikiKwotowe(4, &suma, w), 1); }), 0);
    EXPECT_EQ(suma, 0u);
    s.Urzadzenie().Stop();
    EXPECT_EQ(s.Urzadzenie().LiczbaWymian("esc DA") + s.Urzadzenie().LiczbaWymian("esc 85"), 0);
  }
  {
    // The device answers for type 2 when type 1 was asked: nothing taken.
    Sterownik s(Drukarka(true), Droga::Tcp, {.tervoSTX = true}, "stx=SAR set-field C 2\n");
    uint32_t suma = 5, w[7] = {1, 1, 1, 1, 1, 1, 1};
    // The type in the answer is compared with the one asked for before anything is copied, so a
    // mismatch returns 1 with no error.
    EXPECT_EQ(s.Uruchom([&] { EXPECT_EQ(PobranoLicznikiKwotowe(1, &suma, w), 1); }), 0);
    EXPECT_EQ(suma, 5u);
    EXPECT_EQ(w[0], 1u);
  }
  {
    // A type beyond one digit is refused before it is sent.
    Sterownik s(Drukarka(true), Droga::Tcp, {.tervoSTX = true});
    EXPECT_EQ(s.Uruchom([&] { PobranoLicznikiIlosciowe(12, nullptr); }), 11);
    s.Urzadzenie().Stop();
    EXPECT_EQ(s.Urzadzenie().LiczbaWymian("stx SQR"), 0);
  }
  {
    // Five bytes 01 02 03 04 05: a counter beyond 32 bits is refused.
    Sterownik s(Drukarka(false, "[printer]\nday 21542142465 0 0 0 0 0 0\n"), Droga::Tcp);
    // 21542142465 is 0504030201h. Its low four bytes alone would read as 67305985, a believable
    // total, so the fifth byte has to be checked; the result is error 23.
    uint32_t suma = 0;
    EXPECT_EQ(s.Uruchom([&] { PobranoLicznikiKwotowe(1, &suma, nullptr); }), 23);
  }
}

// The ESC rate step that cannot force the report ends the run: one error
// line in the report.
TEST(TestyDF, RaportNieWymuszonyKonczyPrace) {
  Sterownik s(Drukarka(false, "printer_report_needed yes\nprinter_54 00\nprinter_55 00\n[printer]\nday 100 0 0 0 0 0 0\n"),
              Droga::Tcp, {}, "esc=25 nak\n");
  const uint32_t stawki[7] = {};
  // The refused report leaves the rates unset, so the step returns 0 and the run carries error 24.
  const uint8_t w = s.Uruchom([&] { EXPECT_EQ(WprowadzonoStawki(stawki), 0); });
  EXPECT_EQ(w, 24);
  const std::string raport = s.Plik("RAPORT.TXT");
  // The first and the last "#24" are at the same place, so the error is not written twice.
  EXPECT_EQ(raport.find("#24"), raport.rfind("#24")) << raport;
}

TEST(TestyDF, KrokPrzyUstawionymBledzieNicNieRobi) {
  Sterownik s(Drukarka(false), Droga::Tcp);
  s.Uruchom([&] {
    // Any pending error will do; 23 is set by hand so that nothing is exchanged beforehand. Both
    // steps must then return 0 and leave the total at 10.
    UstawienieBledu(23);
    uint32_t suma = 10;
    Napis n("x"), t2, t3;
    EXPECT_EQ(WydrukowanoPozycje(0, 0, 0, 1, n, 'A', 5, 0, 1, t2, t3, 0, 0, 0, 0, &suma), 0);
    EXPECT_EQ(RabatNarzutPodsuma(0, 0, 0, 1, 1, 3, 0, 0, 0, &suma), 0);
    EXPECT_EQ(suma, 10u);
  });
  s.Urzadzenie().Stop();
  EXPECT_EQ(s.Urzadzenie().LiczbaWymian("esc 06"), 0);
}

// The test log holds each step's line, its exchanges and the run's error
// line, with or without the transmission log; a cashier password (B1h) and
// a network key ("YWW") stay masked in both.  A text with a frame control
// byte, or a value beyond its field, is refused before anything is sent.
TEST(TestyDF, LogTestowIUkryteSekrety) {
  // All four combinations of protocol and transmission log are run, because masking has to hold in
  // each file and for each protocol's own secret.
  for (bool stx : {false, true}) {
    for (bool trans : {false, true}) {
      SCOPED_TRACE(std::string(stx ? "TervoSTX" : "TervoESC") + (trans ? " with TRANS.TXT" : ""));
      Sterownik s(Drukarka(stx, "seq.B1.data 24\n"), Droga::Tcp, {.tervoSTX = stx, .logTransmisji = trans});
      int wymianPrzed = 0;
      const uint8_t w = s.Uruchom([&] {
        OtwartoParagon(1, 2);
        if (stx) {
          TFraMeString a, h;
          CStringToFrameString("SIEC", 'A', &a);
          CStringToFrameString("QW57KLUCZ", 'H', &h);
          WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "YWW", {&a, &h});
          // Whatever the printer made of this request, a pending error would turn the next step
          // into one that does nothing, and the expected 11 would never arise.
          NumerBledu = 0;
        } else {
          // Fills indexes 0 to 24 with spaces and puts the marker in the last four, 21 to 24, so
          // the log checks have a known text to look for.
          std::memset(BajtyDoPoslania, 0x20, 25);
          std::memcpy(&BajtyDoPoslania[21], "QW57", 4);
          PoslanieSekwencjiSterujacej(0xB1, 1, 24, 0);
        }
        wymianPrzed = 1;
        // Each protocol gets an input it must refuse by itself: a name containing STX (02h) for
        // TervoSTX, and 70000 in a packaging field too small for it for TervoESC.
        if (stx) {
          Napis n("zla\x02nazwa"), t2, t3;
          WydrukowanoPozycje(1, 2, 1, 1, n, 'A', 100, 0, 1, t2, t3, 0, 0, 0, 0, nullptr);
        } else {
          WydrukowanoOpakowanie(1, 2, 1, 1, 0, 50, 70000, 1, 1);
        }
      });
      EXPECT_EQ(w, 11);
      EXPECT_EQ(wymianPrzed, 1);
      s.Urzadzenie().Stop();
      EXPECT_EQ(s.Urzadzenie().LiczbaWymian(stx ? "stx LIT" : "esc 17"), 0) << "refused before sending";
      const std::string log = s.Plik("TESTYDF.TXT");
      EXPECT_NE(log.find("Otwarcie paragonu 1/2:"), std::string::npos) << log;
      // The step's heading is in the log although the step was refused, so it is written whether
      // or not anything is sent.
      EXPECT_NE(log.find(stx ? "Pozycja sprzedazy 1/2/1:" : "Opakowanie 1/2/1:"), std::string::npos) << log;
      EXPECT_NE(log.find("PC > "), std::string::npos) << log;
      EXPECT_NE(log.find("PC < "), std::string::npos) << log;
      EXPECT_NE(log.find("11"), std::string::npos) << "the run's error line";
      // The marker is searched for in two forms, as plain text and as the hex codes 51 57 35 37 of
      // its four characters, since a log may write bytes either way.
      for (const std::string& plik : {std::string("TESTYDF.TXT"), std::string("TRANS.TXT")}) {
        const std::string t = s.Plik(plik);
        EXPECT_EQ(t.find("QW57"), std::string::npos) << plik << "\n" << t;
        EXPECT_EQ(t.find("x51|x57|x35|x37"), std::string::npos) << plik << "\n" << t;
      }
      // The transmission log has to hold exchanges only when it is switched on; the masking checks
      // above run in both cases.
      if (trans) {
        EXPECT_NE(s.Plik("TRANS.TXT").find("PC > "), std::string::npos);
      }
    }
  }
}

}  // namespace
