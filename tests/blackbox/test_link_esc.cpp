// The TervoESC engine seen from outside: a whole program (tervo_escprog)
// sends the control sequences of its input file to a simulated register
// over a pty bound at /dev/ttyS0, and the bytes on the line, the answers,
// the errors, the transmission log and the report are checked.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "test_link_wspolne.h"

namespace {

using linkbb::DaneWyjscia;
using linkbb::LiczbaZapytan;
using linkbb::Pole;
using linkbb::Sekwencje;
using linkbb::WierszRaportu;
using linkbb::ZapisTransmisji;
using tervo::harness::MatchesGolden;
using tervo::harness::RunResult;
using tervo::harness::Shop;

constexpr const char* Port = "COM1:9600:MUX0:0";

// A register of the second generation whose sequences 90h to 94h, 72h and
// E5h are shaped by the fixture.
const std::string Rejestr =
    "[profile]\nprotocols esc\ntype 116\n"
    "seq.90.confirm 11 22\nseq.90.data 2\nseq.90.answer 00 AA BB\n"  // confirmation, data, answer
    "seq.91.ack no\nseq.91.data 2\nseq.91.answer 00 CC\n"            // data right after the code
    "seq.92.ack yes\n"                                                 // the ACK alone
    "seq.93.data 1\n"                                                  // ACK, then one data byte
    "seq.94.ack yes\n"                                                 // confirmation-exempt
    "seq.72.ack no\nseq.72.answer 05\n"                                // the status is the answer
    "seq.E5.ack no\nseq.E5.answer FC 01 02 03 04 05 06 07 08\n";      // the first byte gives the length

// The bytes on the line by direction: consecutive lines of one direction
// join, since how the bytes of one direction fall into the device's reads
// (and so into its exchanges) depends on timing, not on the program.
std::string PoKierunkach(const std::string& wymiany) {
  std::istringstream in(wymiany);
  std::vector<std::string> linie;
  for (std::string l; std::getline(in, l);) {
    if (l.empty()) continue;
    if (!linie.empty() && linie.back()[0] == l[0]) linie.back() += l.substr(1);
    else linie.push_back(l);
  }
  std::string w;
  for (const auto& l : linie) w += l + '\n';
  return w;
}

TEST(LinkEsc, BajtyNaLiniiIWLoguTransmisji) {
  Shop s;
  auto& dev = s.Attach("1", Port, {.fixtureText = Rejestr, .script = "esc=94 confirm 42\n"}, 1);
  s.Write("TRANS.TXT", "");
  RunResult r = Sekwencje(s, {"90\t3\t2\t3\t01 02", "91\t0\t2\t2\t0506", "92\t1\t0\t0", "93\t1\t1\t0\t7F",
                              "94\t1\t0\t0", "72\t0\t0\t1\t\t1", "E5\t0\t0\t1\t\t8"});
  dev.Stop();
  ASSERT_EQ(r.status, 0) << s.Report() << dev.Exchanges();

  // With confirmation bytes the code goes alone and the data follow the ACK;
  // without them the code and the data go in one piece.
  std::string diff;
  EXPECT_TRUE(MatchesGolden(PoKierunkach(dev.Exchanges()), R"(
# the protocol probe of the start sequence; its type byte is flushed
> 1B FF
< 06 ??
> 1B 90
< 06 11 22
> 01 02
< 00 AA BB
# no confirmation: the data follow the code
> 1B 91 05 06
< 00 CC
> 1B 92
< 06
> 1B 93
< 06
# the data byte after the ACK; the next request follows
> 7F 1B 94
< 42
> 1B 72
< 05
> 1B E5
< FC 01 02 03 04 05 06 07 08
)",
                            &diff))
      << diff << "\n"
      << dev.Exchanges();

  EXPECT_EQ(DaneWyjscia(s), (std::vector<std::string>{
                                "90\t0\t0000\tAA BB\t00",
                                "91\t0\t0000\tCC\t00",
                                "92\t0\t0000\t\t00",
                                "93\t0\t0000\t\t00",
                                "94\t0\t0000\t\t00",
                                "72\t0\t0000\t05\t05",                    // the status itself
                                "E5\t0\t0000\t01 02 03 04 05 06 07 08\tFC",  // FCh: eight more bytes
                            }));

  const std::vector<std::string> log = ZapisTransmisji(s);
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log.front().rfind("TestEsc START (", 0), 0u) << log.front();
  EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()),
            (std::vector<std::string>{
                "PC > x1B|xFF", "PC < x06",                                                  //
                "PC > x1B|x90", "PC < x06|x11|x22", "PC > x01|x02", "PC < x00|xAA|xBB",      //
                "PC > x1B|x91|x05|x06", "PC < x00|xCC",                                      //
                "PC > x1B|x92", "PC < x06",                                                  //
                "PC > x1B|x93", "PC < x06", "PC > x7F",                                      //
                "PC > x1B|x94", "PC < x42",                                                  //
                "PC > x1B|x72", "PC < x05",                                                  //
                "PC > x1B|xE5", "PC < xFC|x01|x02|x03|x04|x05|x06|x07|x08",                  //
                "0 ; akcja zakonczona sukcesem", "TestEsc STOP", "",
            }));

  // The report counts the probe and the seven sequences, the lines read and
  // written.
  EXPECT_EQ(WierszRaportu(s, 1), "8");
  EXPECT_EQ(WierszRaportu(s, 2), "7");
  EXPECT_EQ(WierszRaportu(s, 3), "7");
}

// The answer's first byte and the first confirmation byte, end to end: the
// error number the run ends with, in its output line, RAPORT.TXT and exit
// status.
TEST(LinkEsc, StatusyIPotwierdzenia) {
  const struct {
    const char* skrypt;
    const char* linia;  // the sequence 90h: 1 confirmation byte, 1 data byte
    int blad;
    const char* bajty;
  } przypadki[] = {
      {"esc=90 status 2", "90\t1\t1\t3\t01", 102, "00 00"},
      {"esc=90 status 5", "90\t1\t1\t3\t01", 105, "00 00"},
      {"esc=90 status 19", "90\t1\t1\t3\t01", 46, "00 00"},    // check sum
      {"esc=90 status 6", "90\t1\t1\t3\t01", 23, "00 00"},     // not in the table
      {"esc=90 status 110", "90\t1\t1\t3\t01", 23, "00 00"},   // not in the table
      {"esc=90 status 140", "90\t1\t1\t3\t01", 240, "00 00"},
      // Status 122: exactly two further bytes are read, whatever is declared.
      {"esc=90 status 122", "90\t1\t1\t10\t01\t2", 222, "00 00"},
      {"esc=90 confirm C8", "90\t1\t1\t3\t01", 26, "C8 00"},
      {"esc=90 confirm 01", "90\t1\t1\t3\t01", 101, "01 00"},
      {"esc=90 confirm 16", "90\t1\t1\t3\t01", 122, "16 00"},
      {"esc=90 confirm 65", "90\t1\t1\t3\t01", 201, "65 00"},
      {"esc=90 confirm 6C", "90\t1\t1\t3\t01", 24, "6C 00"},
      {"esc=90 nak", "90\t1\t1\t3\t01", 24, "15 00"},
      {"esc=90 confirm 33", "90\t1\t1\t3\t01", 23, "33 00"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.skrypt);
    Shop s;
    auto& dev = s.Attach(
        "1", Port, {.fixtureText = "[profile]\ntype 116\nseq.90.data 1\nseq.90.answer 00 AA BB\nseq.92.ack yes\n",
         .script = p.skrypt},
        1);
    RunResult r = Sekwencje(s, {p.linia, "92\t1\t0\t0"});
    dev.Stop();
    EXPECT_EQ(r.status, p.blad) << s.Report() << dev.Exchanges();
    auto wy = DaneWyjscia(s);
    ASSERT_EQ(wy.size(), 1u);  // the work stopped at the error
    EXPECT_EQ(wy[0], "90\t" + std::to_string(p.blad) + "\t0000\t" + p.bajty + "\t00");
    EXPECT_EQ(WierszRaportu(s, -1).rfind("0000", 0), 0u);
    EXPECT_EQ(LiczbaZapytan(dev, "1B 92"), 0);
  }
}

// Variable-length answers (A2h, records of 11 bytes): a record that begins
// with FFh ends the block early; a block without such an end record is
// error 66; a device that stops early is a time-out.
TEST(LinkEsc, OdpowiedziZmiennejDlugosci) {
  std::string bezKonca = "00";
  for (int i = 1; i <= 55; ++i) bezKonca += (i == 2 || i == 13) ? " FF" : " 01";  // FFh inside records only
  std::string krotka = "00";
  for (int i = 1; i <= 20; ++i) krotka += " 02";
  const struct {
    const char* opis;
    std::string odpowiedz;
    int blad;
    const char* bajty;  // the first 13 bytes after the status
  } przypadki[] = {
      {"end record first", "00 FF 11 22", 0, "FF 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"one record, then the end", "00 01 02 03 04 05 06 07 08 09 0A 0B FF", 0,
       "01 02 03 04 05 06 07 08 09 0A 0B FF 00"},
      {"no end record", bezKonca, 66, "01 FF 01 01 01 01 01 01 01 01 01 01 FF"},
      {"answer cut short", krotka, 21, "02 02 02 02 02 02 02 02 02 02 02 02 02"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    Shop s;
    auto& dev = s.Attach("1", Port, {.fixtureText = "[profile]\ntype 116\nseq.92.ack yes\nseq.A2.ack yes\nseq.A2.answer " + p.odpowiedz + "\n"},
                         1);
    RunResult r = Sekwencje(s, {"A2\t1\t0\t56\t\t13", "92\t1\t0\t0"});
    dev.Stop();
    EXPECT_EQ(r.status, p.blad) << s.Report() << dev.Exchanges();
    auto wy = DaneWyjscia(s);
    ASSERT_FALSE(wy.empty());
    EXPECT_EQ(wy[0], "A2\t" + std::to_string(p.blad) + "\t0000\t" + p.bajty + "\t00");
    // After a good block the next sequence goes out and finds the line clean.
    if (p.blad == 0) {
      ASSERT_EQ(wy.size(), 2u);
      EXPECT_EQ(wy[1], "92\t0\t0000\t\t00");
    }
  }
}

// Device status 134: the engine fetches the extended error with the pair of
// 1Dh queries; it stands beside error 234 in the report.  When the second
// query fails, its error stands and the extended number is 0.
TEST(LinkEsc, BladRozszerzony) {
  const struct {
    const char* skrypt;
    int blad;
    const char* rozszerzony;
  } przypadki[] = {
      {"esc=90 exterr 6C01\n", 234, "6C01"},
      {"esc=90 exterr 0102\nesc=1D/2 silent\n", 21, "0000"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.skrypt);
    Shop s;
    auto& dev = s.Attach("1", Port, {.fixtureText = Rejestr, .script = p.skrypt}, 1);
    RunResult r = Sekwencje(s, {"90\t3\t2\t3\t01 02"});
    dev.Stop();
    EXPECT_EQ(r.status, p.blad) << s.Report() << dev.Exchanges();
    EXPECT_EQ(WierszRaportu(s, -1), p.rozszerzony);
    auto wy = DaneWyjscia(s);
    ASSERT_EQ(wy.size(), 1u);
    EXPECT_EQ(Pole(wy[0], 2), std::to_string(p.blad));
    EXPECT_EQ(Pole(wy[0], 3), p.rozszerzony);
    // The two queries went out: 1Dh 01h, then 1Dh 02h.
    std::string diff;
    EXPECT_TRUE(MatchesGolden(dev.Exchanges(), R"(
> 1B FF
< 06 ??
> 1B 90
< 06 11 22
> 01 02
< 86
> 1B 1D
< 06
> 01
< 00 ?? 01
> 1B 1D
)" + std::string(p.blad == 234 ? "< 06\n> 02\n< 00 01\n" : ""),
                              &diff))
        << diff << "\n"
        << dev.Exchanges();
  }
}

// The Hungarian register with the tax control unit refuses its sequences
// with NAK until the program has answered its challenge; the engine does so
// once and sends the sequence again.  A register without the unit only
// gets error 24.
TEST(LinkEsc, AutoryzacjaPoNAK) {
  {
    SCOPED_TRACE("with the tax control unit");
    std::string tekst = linkbb::Plik(tervo::harness::FixtureDir() / "register_hu_tcu.fix");
    tekst.insert(tekst.find("[goods]"),
                 "seq.90.confirm 11 22\nseq.90.data 2\nseq.90.answer 00 AA BB\n"
                 "seq.91.ack no\nseq.91.data 1\nseq.91.answer 00 CC DD\n");
    // The identification authorises the program already (its PLU search
    // is refused); the device forgets it before 90h and again before 91h,
    // whose NAK then comes as the first answer byte of a sequence without
    // confirmation.
    Shop s;
    auto& dev = s.Attach("5", Port, {.fixtureText = tekst, .script = "esc=90/1 deauth\nesc=91/1 deauth\n"}, 1);
    RunResult r = Sekwencje(s, {"90\t3\t2\t3\t01 02", "91\t0\t1\t3\t07"}, "ident", "5");
    dev.Stop();
    ASSERT_EQ(r.status, 0) << s.Report() << dev.Exchanges();
    EXPECT_EQ(DaneWyjscia(s), (std::vector<std::string>{"90\t0\t0000\tAA BB\t00", "91\t0\t0000\tCC DD\t00"}));
    // Refused, the challenge, its answer (the CRC-32 of the 26 bytes, low
    // byte first), the sequence again with the caller's data.
    const std::string wyzwanie =
        "> 1B 0A\n< 06 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A\n"
        "> 1B 0B\n< 06\n> 5D 2F 26 BF\n< 00\n";
    EXPECT_NE(dev.Exchanges().find("> 1B 90\n< 15\n" + wyzwanie + "> 1B 90\n< 06 11 22\n> 01 02\n< 00 AA BB\n"),
              std::string::npos)
        << dev.Exchanges();
    // 91h: refused, authorised, sent again (its data byte of the refused
    // attempt may be flushed from the line before the device reads it).
    EXPECT_EQ(LiczbaZapytan(dev, "1B 91"), 2);
    EXPECT_EQ(LiczbaZapytan(dev, "1B 0B 5D 2F 26 BF"), 3);
    int autoryzacje = 0;
    for (const auto& n : dev.Notes())
      if (n == "authorised") ++autoryzacje;
    EXPECT_EQ(autoryzacje, 3);
  }
  {
    SCOPED_TRACE("without the unit");
    Shop s;
    auto& dev = s.Attach("1", Port, {.fixtureText = Rejestr, .script = "esc=90 nak\n"}, 1);
    RunResult r = Sekwencje(s, {"90\t3\t2\t3\t01 02"}, "ident");
    dev.Stop();
    EXPECT_EQ(r.status, 24) << s.Report() << dev.Exchanges();
    EXPECT_EQ(LiczbaZapytan(dev, "1B 0A"), 0);
  }
}

// How often a failing sequence goes out: once with retransmission off (as
// in the work of every program), up to four times with it on, up to twice
// for the first sequence of a run; only line errors are retried.  Every
// attempt counts in the report.
TEST(LinkEsc, LiczbaRetransmisji) {
  const struct {
    const char* tryb;
    const char* skrypt;
    int proby;
    int blad;
  } przypadki[] = {
      {"plain", "esc=98 silent", 1, 21},
      {"retr", "esc=98 silent", 4, 21},
      {"retr,first", "esc=98 silent", 2, 21},
      {"retr", "esc=98/1 silent", 2, 0},
      {"retr", "esc=98 status 19", 4, 46},  // check sum: retried
      {"retr", "esc=98 nak", 1, 24},        // never retried
      {"retr", "esc=98 status 2", 1, 102},  // a device status: not retried
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.tryb) + ": " + p.skrypt);
    Shop s;
    auto& dev = s.Attach("1", Port, {.fixtureText = "[profile]\ntype 116\nseq.98.answer 00 AA\n", .script = p.skrypt}, 1);
    RunResult r = Sekwencje(s, {"98\t1\t0\t2"}, p.tryb);
    dev.Stop();
    EXPECT_EQ(r.status, p.blad) << s.Report();
    EXPECT_EQ(LiczbaZapytan(dev, "1B 98"), p.proby) << dev.Exchanges();
    EXPECT_EQ(WierszRaportu(s, 1), std::to_string(1 + p.proby));  // the probe and the attempts
  }
}

// A damaged confirmation is a line error and is retried.  How many of the
// attempts reach the device whole depends on how the line is flushed
// between them, so only the retry itself is asserted.
TEST(LinkEsc, UszkodzonePotwierdzenieJestPonawiane) {
  Shop s;
  auto& dev = s.Attach("1", Port, {.fixtureText = "[profile]\ntype 116\nseq.98.answer 00 AA\n", .script = "esc=98 corrupt 1"}, 1);
  RunResult r = Sekwencje(s, {"98\t1\t0\t2"}, "retr");
  dev.Stop();
  EXPECT_EQ(r.status, 23) << s.Report();
  EXPECT_GE(LiczbaZapytan(dev, "1B 98"), 2) << dev.Exchanges();
  EXPECT_GE(std::stoi(WierszRaportu(s, 1)), 3);  // the probe and at least two attempts
}

// The cashier passwords of B0h, B1h and 89h (sub-tables 25h and 26h) travel
// to and from the device but never reach the transmission log.
TEST(LinkEsc, HaslaNieTrafiajaDoLogu) {
  // B1h: cashier 1, a name of 19 characters, the password "1234".
  std::string b1 = "01";
  for (int i = 0; i < 19; ++i) b1 += " 41";
  b1 += " 31 32 33 34";
  // 89h 25h: 34 data bytes, 22 to 34 secret ("5" repeated).
  std::string d89 = "25";
  for (int i = 2; i <= 21; ++i) d89 += " 42";
  for (int i = 22; i <= 34; ++i) d89 += " 35";
  // B0h: the answer's bytes 20 to 23 ("9876") are the password.
  std::string b0 = "00";
  for (int i = 1; i <= 19; ++i) b0 += " 43";
  b0 += " 39 38 37 36";
  // 89h 26h: received bytes 20 to 32 secret ("7").
  std::string a89 = "00";
  for (int i = 1; i <= 19; ++i) a89 += " 44";
  for (int i = 20; i <= 32; ++i) a89 += " 37";
  const std::string fix = "[profile]\ntype 116\n"
                          "seq.B1.data 24\nseq.B1.answer 00\n"
                          "seq.B0.data 1\nseq.B0.answer " + b0 + "\n"
                          "seq.89.data 34\nseq.89.answer 00\n";
  Shop s;
  auto& dev = s.Attach("1", Port, {.fixtureText = fix}, 1);
  s.Write("TRANS.TXT", "");
  RunResult r = Sekwencje(s, {"B1\t1\t24\t1\t" + b1, "B0\t1\t1\t24\t01", "89\t1\t34\t1\t" + d89});
  dev.Stop();
  ASSERT_EQ(r.status, 0) << s.Report() << dev.Exchanges();
  // The device got and sent the real bytes.
  EXPECT_NE(dev.Exchanges().find("41 31 32 33 34"), std::string::npos);
  EXPECT_NE(dev.Exchanges().find("43 39 38 37 36"), std::string::npos);
  EXPECT_NE(dev.Exchanges().find("42 35 35"), std::string::npos);
  auto wy = DaneWyjscia(s);
  ASSERT_EQ(wy.size(), 3u);
  EXPECT_NE(wy[1].find("43 39 38 37 36"), std::string::npos);  // the program has them

  std::string log;
  for (const auto& l : ZapisTransmisji(s)) log += l + "\n";
  for (const char* haslo : {"x31|x32|x33|x34", "x39|x38|x37|x36", "x35"}) EXPECT_EQ(log.find(haslo), std::string::npos) << haslo << "\n" << log;
  auto gwiazdki = [](int n) {
    std::string t;
    for (int i = 0; i < n; ++i) t += (i ? "|x**" : "x**");
    return t;
  };
  EXPECT_NE(log.find("x41|x41|" + gwiazdki(4) + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("x43|x43|" + gwiazdki(4) + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("x42|x42|" + gwiazdki(13) + "\n"), std::string::npos) << log;

  // The read direction of 89h (sub-table 26h) on a device of its own.
  Shop s2;
  auto& dev2 = s2.Attach("1", Port, {.fixtureText = "[profile]\ntype 116\nseq.89.data 1\nseq.89.answer " + a89 + "\n"}, 1);
  s2.Write("TRANS.TXT", "");
  r = Sekwencje(s2, {"89\t1\t1\t33\t26"});
  dev2.Stop();
  ASSERT_EQ(r.status, 0) << s2.Report() << dev2.Exchanges();
  log.clear();
  for (const auto& l : ZapisTransmisji(s2)) log += l + "\n";
  EXPECT_EQ(log.find("x37"), std::string::npos) << log;
  EXPECT_NE(log.find("PC < x00|x44|"), std::string::npos) << log;
  EXPECT_NE(log.find("x44|x44|" + gwiazdki(13) + "\n"), std::string::npos) << log;
}

}  // namespace
