// The program frame seen from outside: command lines, the report, the
// comments file, the server-configuration file, the logs and the archive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "runner.h"

using namespace bb;

namespace {

// Second line of a successful report without its "#": the error number, a tab, then the text. The
// transmission log shows the same text with a space in place of the tab, so this constant does not
// fit there.
const std::string kOk = "0\t; akcja zakonczona sukcesem";

// Starting point of nearly every test: a directory holding a configuration file and a three-line
// input with which a run succeeds. A test then overwrites or adds just the file it is about, so
// the status it expects can be put down to that change.
struct Uklad {
  Katalog k;
  Uklad() {
    k.ZapiszLinie("KONFIG.TXT", {LiniaKonfiguracji()});
    k.ZapiszLinie("in.txt", NaglowekWejscia());
  }
  // Puts the program's path before the arguments and runs it on the files of k. The value returned
  // is the exit status, which the tests compare directly with the program's error numbers; 0 is
  // success.
  int ShowBuild(const std::vector<std::string>& argumenty) {
    std::vector<std::string> a{Program("ShowBuild")};
    a.insert(a.end(), argumenty.begin(), argumenty.end());
    return Uruchom(a, k.Sciezka());
  }
  // Same as ShowBuild but for the test program, whose first argument picks its behaviour ("echo",
  // "noout", "portions", "fail:212"). The input name is therefore the second argument here, and
  // the output name the third.
  int Test(const std::vector<std::string>& argumenty) {
    std::vector<std::string> a{Program("tervo_testprog")};
    a.insert(a.end(), argumenty.begin(), argumenty.end());
    return Uruchom(a, k.Sciezka());
  }
  // A report of fewer than two lines gives "", so the comparison in the test fails with a readable
  // message instead of reading past the end of the vector.
  std::string LiniaBledu() {
    auto l = k.Linie("RAPORT.TXT");
    return l.size() > 1 ? l[1] : "";
  }
  // The index counts from 0: LiniaRaportu(9) is the tenth line. A line that is absent and a line
  // that is empty both come back as "", so expect a non-empty text when the presence of the line
  // matters.
  std::string LiniaRaportu(std::size_t i) {
    auto l = k.Linie("RAPORT.TXT");
    return l.size() > i ? l[i] : "";
  }
};

}  // namespace

TEST(ShowBuild, WritesTheLibraryVersionWithoutADevice) {
  Uklad u;
  ASSERT_EQ(u.ShowBuild({"in.txt", "out.txt"}), 0);
  auto out = u.k.Linie("out.txt");
  // Three header lines and one data line. The size is asserted because the indexing below would be
  // undefined on a shorter vector.
  ASSERT_EQ(out.size(), 4u);
  // BezDaty puts the words DATA and CZAS where the date and time stood, which makes the line
  // comparable from one run to the next.
  EXPECT_EQ(BezDaty(out[0]), "#1\tCOM1:9600:MUX0:0\t3\tDATA\tCZAS\tShowBuild\tLIN 17.01.2024\tin.txt\tout.txt");
  EXPECT_EQ(out[1], "#");
  EXPECT_EQ(out[2], "#kasa testowa (identyfikator z pliku KONFIG.TXT)");
  EXPECT_EQ(out[3], "$LIN 17.01.2024");
}

TEST(Report, HasThreeHeaderLinesAndEightDataLines) {
  Uklad u;
  ASSERT_EQ(u.ShowBuild({"in.txt", "out.txt"}), 0);
  auto r = u.k.Linie("RAPORT.TXT");
  // Indexes 0 to 2 are the "#" header lines, 3 to 10 the eight "$" data lines.
  ASSERT_EQ(r.size(), 11u);
  EXPECT_EQ(BezDaty(r[0]), "#1\tCOM1:9600:MUX0:0\t3\tDATA\tCZAS\tShowBuild\tLIN 17.01.2024\tin.txt\tout.txt");
  EXPECT_EQ(r[1], "#" + kOk);
  EXPECT_EQ(r[2], "#kasa testowa (identyfikator z pliku KONFIG.TXT)");
  // sequences, input data lines, output data lines, input lines, output lines
  EXPECT_EQ(r[3], "$0");
  EXPECT_EQ(r[4], "$0");
  EXPECT_EQ(r[5], "$1");
  // The input holds nothing but its three header lines, hence 3 lines read and 0 data lines. The
  // output has those three and the version line, hence 4 lines with 1 of data.
  EXPECT_EQ(r[6], "$3");
  EXPECT_EQ(r[7], "$4");
  EXPECT_EQ(r[8], "$00000\t00000");
  EXPECT_EQ(r[9], "$3\t0\t#");
  EXPECT_EQ(r[10], "$0000");
}

// One refused command line. The name becomes part of the test's name, so it must be unique and
// made of letters and digits. The expected line is given without its leading "#", which the test
// adds.
struct PrzypadekBledu {
  const char* nazwa;
  std::vector<std::string> argumenty;
  int blad;
  const char* linia;  // the error line of the report
};

// The parametrised cases are registered under Errors/CommandLine, apart from the plain
// TEST(CommandLine, ...) cases further down, which do not use this class.
class CommandLine : public ::testing::TestWithParam<PrzypadekBledu> {};

TEST_P(CommandLine, EndsWithItsErrorAndReportsIt) {
  const auto& p = GetParam();
  Uklad u;
  // Two files with names close to the reserved RAPORT.TXT lie in the directory during each case;
  // the expected errors must come out the same with them there.
  u.k.Zapisz("raport.txt", "#1\r\n#\r\n#\r\n");
  u.k.Zapisz("RAPORT.TXT.in", "");
  EXPECT_EQ(u.ShowBuild(p.argumenty), p.blad);
  EXPECT_EQ(u.LiniaBledu(), std::string("#") + p.linia);
}

// The cases also fix the order of the checks. "sub/RAPORT.TXT" gives 2 and not 6 although no
// directory sub was made, so the name is judged before the file is opened, and by its last part
// alone. "./in.txt" counts as the same file as "in.txt", and the report quotes the name as given
// for the input.
INSTANTIATE_TEST_SUITE_P(
    Errors, CommandLine,
    ::testing::Values(
        PrzypadekBledu{"NoArguments", {}, 1, "1\t; brak nazwy pliku wejsciowego"},
        PrzypadekBledu{"ReservedInput", {"sub/RAPORT.TXT", "out.txt"}, 2,
                       "2\t; zastrzezona nazwa pliku wejsciowego (sub/RAPORT.TXT)"},
        PrzypadekBledu{"NoOutput", {"in.txt"}, 3, "3\t; brak nazwy pliku wyjsciowego"},
        PrzypadekBledu{"ReservedOutput", {"in.txt", "KONFIG.TXT"}, 4,
                       "4\t; zastrzezona nazwa pliku wyjsciowego (KONFIG.TXT)"},
        PrzypadekBledu{"SameNames", {"in.txt", "in.txt"}, 5,
                       "5\t; jednakowe nazwy plikow wejsciowego i wyjsciowego (in.txt)"},
        PrzypadekBledu{"SameFileThroughDot", {"in.txt", "./in.txt"}, 5,
                       "5\t; jednakowe nazwy plikow wejsciowego i wyjsciowego (in.txt)"},
        PrzypadekBledu{"NoInputFile", {"missing.txt", "out.txt"}, 6,
                       "6\t; nie mozna otworzyc pliku wejsciowego (missing.txt)"},
        PrzypadekBledu{"OutputInMissingDirectory", {"in.txt", "no/such/out.txt"}, 8,
                       "8\t; nie mozna otworzyc pliku wyjsciowego (no/such/out.txt)"}),
    [](const auto& przypadek) { return przypadek.param.nazwa; });

// The reserved name is matched with its case: RAPORT.TXT is refused with 2, raport.txt is read
// like another input.
TEST(CommandLine, LowerCaseReportNameIsAnOrdinaryInput) {
  Uklad u;
  u.k.ZapiszLinie("raport.txt", NaglowekWejscia());
  EXPECT_EQ(u.ShowBuild({"raport.txt", "out.txt"}), 0);
}

TEST(CommandLine, OutputThatIsALinkToTheInputIsRefused) {
  Uklad u;
  // The link target is relative to the directory of the link, so link.txt leads to the in.txt
  // beside it. The two names differ, so comparing names alone would let this through.
  ASSERT_EQ(::symlink("in.txt", (u.k / "link.txt").c_str()), 0);
  EXPECT_EQ(u.ShowBuild({"in.txt", "link.txt"}), 5);
  // Opening the link for writing would have emptied the input. Three lines still there show that
  // the refusal came before the opening.
  EXPECT_EQ(u.k.Linie("in.txt").size(), 3u) << "the input must not be truncated";
}

TEST(CommandLine, OutputThatIsTheProtocolCacheIsRefused) {
  Uklad u;
  u.k.Zapisz("PROT.TXT", "$COM1\tMUX\t\r\n");
  // PROT.TXT is neither the input nor a link to it, yet it ends with the same error 5. The content
  // is then compared whole, to show that the refused run did not write to it.
  EXPECT_EQ(u.ShowBuild({"in.txt", "PROT.TXT"}), 5);
  EXPECT_EQ(u.k.Czytaj("PROT.TXT"), "$COM1\tMUX\t\r\n");
}

TEST(CommandLine, NoConfigurationFileIsError7) {
  // A bare Katalog instead of Uklad, whose constructor would write the KONFIG.TXT that has to be
  // absent here.
  Katalog k;
  k.ZapiszLinie("in.txt", NaglowekWejscia());
  EXPECT_EQ(Uruchom({Program("ShowBuild"), "in.txt", "out.txt"}, k.Sciezka()), 7);
  auto r = k.Linie("RAPORT.TXT");
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[1], "#7\t; nie mozna otworzyc pliku konfiguracji (KONFIG.TXT)");
}

TEST(CommandLine, ArgumentsOverTheLimitAreRefusedNotCut) {
  Uklad u;
  std::string dluga(5000, 'a');
  // A name too long ends with the same numbers as a file that cannot be opened, 6 for the input
  // and 8 for the output. If the output name were cut to fit, the run could succeed and leave its
  // data under a name nobody gave.
  EXPECT_EQ(u.ShowBuild({dluga, "out.txt"}), 6);
  EXPECT_EQ(u.ShowBuild({"in.txt", dluga}), 8);
}

// The first argument can hold up to three names parted by semicolons: input, output and server
// configuration. The second argument serves as the output only when the second name is absent or
// empty.
TEST(CommandLine, FirstArgumentCarriesOutputAndServerConfiguration) {
  Uklad u;
  // The output named in the first argument wins over the second argument.
  EXPECT_EQ(u.ShowBuild({"in.txt;named.txt", "other.txt"}), 0);
  EXPECT_TRUE(u.k.Istnieje("named.txt"));
  EXPECT_FALSE(u.k.Istnieje("other.txt"));
  // An empty name keeps the second argument.
  EXPECT_EQ(u.ShowBuild({"in.txt;", "second.txt"}), 0);
  EXPECT_TRUE(u.k.Istnieje("second.txt"));
}

// With no output to name, the places shift: the server configuration is the second name in the
// first argument, not the third. The missing file named there gives 54, which proves that it was
// looked for.
TEST(CommandLine, ProgramWithoutOutputIgnoresASecondArgument) {
  Uklad u;
  EXPECT_EQ(u.Test({"noout", "in.txt", "ignored.txt"}), 0);
  EXPECT_FALSE(u.k.Istnieje("ignored.txt"));
  // Its second name in the first argument is the server-configuration file.
  EXPECT_EQ(u.Test({"noout", "in.txt;missing.cfg"}), 54);
}

// Error 13 means no line but comments, 14 no line for the register the input asks for, 16 a faulty
// line. In the third case the faulty line belongs to register 2 and stands before a good line for
// register 1, and the result is still 16: a fault on the way to the wanted line stops the search.
TEST(Configuration, ErrorsOfTheConfigurationLine) {
  struct Przypadek {
    std::vector<std::string> konfig;
    int blad;
  } przypadki[] = {
      {{";only a comment"}, 13},
      {{LiniaKonfiguracji("2")}, 14},
      {{LiniaKonfiguracji("2", "COM1:9600:MUX9:0"), LiniaKonfiguracji()}, 16},
      {{"#not a data line"}, 16},
      {{LiniaKonfiguracji("1", "COM1:9600:MUX0:0", "70000\tx")}, 16},
      {{"$1\tCOM1:9600:MUX0:0\t3\tx" + std::string(5000, 'y')}, 16},
  };
  for (const auto& p : przypadki) {
    Uklad u;
    u.k.ZapiszLinie("KONFIG.TXT", p.konfig);
    // The first 60 characters are enough to tell the cases apart and keep the 5000-character line
    // out of the failure message.
    EXPECT_EQ(u.ShowBuild({"in.txt", "out.txt"}), p.blad) << p.konfig[0].substr(0, 60);
  }
}

TEST(Configuration, Error14ReportsTheLinesOfTheConfigurationFile) {
  Uklad u;
  u.k.ZapiszLinie("KONFIG.TXT", {LiniaKonfiguracji("2"), LiniaKonfiguracji("3")});
  ASSERT_EQ(u.ShowBuild({"in.txt", "out.txt"}), 14);
  auto r = u.k.Linie("RAPORT.TXT");
  ASSERT_EQ(r.size(), 11u);
  EXPECT_EQ(r[9], "$3\t0\t");
}

TEST(Configuration, SuperiorFileWinsAndFallsBackForAMissingRegister) {
  Uklad u;
  // KONFIG.$$$ is asked first. The third header line of the output names the file that supplied
  // the register's line, and the test tells the two sources apart by it.
  u.k.ZapiszLinie("KONFIG.$$$", {LiniaKonfiguracji("1", "COM1:9600:MUX0:0", "3\tsuperior")});
  ASSERT_EQ(u.ShowBuild({"in.txt", "out.txt"}), 0);
  EXPECT_EQ(u.k.Linie("out.txt")[2], "#superior (identyfikator z pliku KONFIG.$$$)");
  // Now the superior file only knows register 2. The input asks for 1, so the line is taken from
  // KONFIG.TXT and the run still succeeds instead of ending with 14.
  u.k.ZapiszLinie("KONFIG.$$$", {LiniaKonfiguracji("2", "COM1:9600:MUX0:0", "3\tsuperior")});
  ASSERT_EQ(u.ShowBuild({"in.txt", "out.txt"}), 0);
  EXPECT_EQ(u.k.Linie("out.txt")[2], "#kasa testowa (identyfikator z pliku KONFIG.TXT)");
}

TEST(Configuration, RegisterNumbersMatchWithoutLeadingZeros) {
  Uklad u;
  // Spaces around the number and zeros before it do not count: " 7 " in the configuration matches
  // "007" in the input. "7A" is not read as 7 and finds no line, hence 14.
  u.k.ZapiszLinie("KONFIG.TXT", {LiniaKonfiguracji(" 7 ")});
  u.k.ZapiszLinie("in.txt", NaglowekWejscia("007"));
  EXPECT_EQ(u.ShowBuild({"in.txt", "out.txt"}), 0);
  u.k.ZapiszLinie("in.txt", NaglowekWejscia("7A"));
  EXPECT_EQ(u.ShowBuild({"in.txt", "out.txt"}), 14);
}

// Error 10 is a header with too few lines, 11 a header line of the wrong form. "$1" alone is both
// too short and wrong and gives 11, so the form of a line is judged as it is read. A first line of
// just "#" lacks the register number and also gives 11, as does an overlong line.
TEST(InputFile, MissingOrMalformedHeaderLines) {
  struct Przypadek {
    std::string wejscie;
    int blad;
  } przypadki[] = {
      {"", 10},
      {"#1\r\n#\r\n", 10},
      {"$1\r\n", 11},
      {"#\r\n#\r\n#\r\n", 11},
      {"#1\r\n" + std::string(5000, 'x') + "\r\n#\r\n", 11},
  };
  for (const auto& p : przypadki) {
    Uklad u;
    u.k.Zapisz("in.txt", p.wejscie);
    EXPECT_EQ(u.ShowBuild({"in.txt", "out.txt"}), p.blad) << p.wejscie.substr(0, 40);
  }
}

TEST(InputFile, LineFaultReportsLineFieldAndTextWithPasswordsMasked) {
  Uklad u;
  u.k.ZapiszLinie("in.txt", {"#1", "#", "#", "$a\tb\tsecret", "; comment", "", "#late header"});
  ASSERT_EQ(u.Test({"echo", "in.txt", "out.txt"}), 11);
  EXPECT_EQ(u.LiniaRaportu(4), "$1");                   // input data lines
  EXPECT_EQ(u.LiniaRaportu(6), "$7");                   // input lines
  EXPECT_EQ(u.LiniaRaportu(9), "$7\t0\t#late header");  // the line that stopped the run
  auto out = u.k.Linie("out.txt");
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[3], "$a\tb\tsecret");  // the output itself is the program's data
  // A data line refused by the program: its field and its text, the password masked.
  u.k.ZapiszLinie("in.txt", {"#1", "#", "#", "$a\tb\tc", "$bad\tb\tsecret"});
  ASSERT_EQ(u.Test({"echo", "in.txt", "out.txt"}), 12);
  EXPECT_EQ(u.LiniaRaportu(9), "$5\t1\t$bad\tb\t******");
}

TEST(CommentsFile, OverridesTheBuiltInTexts) {
  Uklad u;
  // Each line is an error number, a tab and the text; a line starting with ";" is a comment. The
  // line for 0 is there to show that it has no effect.
  u.k.ZapiszLinie("KOMENT.TXT", {"; texts of the shop", "6\tno input today", "0\tall good"});
  EXPECT_EQ(u.ShowBuild({"missing.txt", "out.txt"}), 6);
  // Only the text comes from the file. The name of the file concerned is still added in brackets
  // after it.
  EXPECT_EQ(u.LiniaBledu(), "#6\t; no input today (missing.txt)");
  EXPECT_EQ(u.ShowBuild({"in.txt", "out.txt"}), 0);
  EXPECT_EQ(u.LiniaBledu(), "#" + kOk) << "error 0 always has the built-in text";
  // A file without a line for the error: the bare number and the file.
  u.k.ZapiszLinie("KOMENT.TXT", {"7\tx"});
  EXPECT_EQ(u.ShowBuild({"missing.txt", "out.txt"}), 6);
  EXPECT_EQ(u.LiniaBledu(), "#6\t; (missing.txt)");
  // Error 212 has no line in KOMENT.TXT and no file to name, so nothing follows the number, not
  // even the "; " that stands before a text or a name.
  EXPECT_EQ(u.Test({"fail:212", "in.txt", "out.txt"}), 212);
  EXPECT_EQ(u.LiniaBledu(), "#212");
}

TEST(CommentsFile, Error237WithoutPercentSBecomesTheStepNumber) {
  Uklad u;
  u.k.ZapiszLinie("KOMENT.TXT", {"237\tkrok"});
  u.k.ZapiszLinie("in.txt", {"#1", "#", "#", "$line"});
  // A directory with this name and an existing out.txt are in place before the run, and in that
  // state the "portions" run ends with 237.
  ASSERT_TRUE(::mkdir((u.k / "~FILE_SALES_out.txt").c_str(), 0755) == 0);
  u.k.Zapisz("out.txt", "");
  EXPECT_EQ(u.Test({"portions", "in.txt", "out.txt"}), 237);
  // The text "krok" has no %s to take the step number, so the number 5 appears instead of the
  // text, not after it.
  EXPECT_EQ(u.LiniaBledu(), "#237\t; 5");
}

namespace {

// Thirteen lines whose meaning depends on their position, so tests change them by index: 0 is the
// line end as byte values, 2 the report, 6 the queue id, 7 a boolean, 12 the interval. The report
// is sent to rep, away from its usual place, which lets a test see that the file was obeyed. The
// caller must make rep first.
std::vector<std::string> KonfiguracjaSerwera(const std::string& katalog) {
  return {"$13:10",
          "$" + katalog + "/KONFIG.TXT",
          "$" + katalog + "/rep/RAPORT.TXT",
          "$" + katalog + "/KOMENT.TXT",
          "$" + katalog + "/MODKONF.TXT",
          "$" + katalog + "/ECRTBUF.TXT",
          "$0",
          "$0",
          "$0",
          "$1",
          "$0",
          "$0",
          "$16777215"};
}

}  // namespace

TEST(ServerConfiguration, PutsTheReportWhereItSays) {
  Uklad u;
  ::mkdir((u.k / "rep").c_str(), 0755);
  auto s = KonfiguracjaSerwera(u.k.Sciezka().string());
  u.k.ZapiszLinie("serv.cfg", s);
  ASSERT_EQ(u.ShowBuild({"in.txt;out.txt;serv.cfg"}), 0);
  // The report must be in one place only: in rep as the file says, and not also in the working
  // directory.
  EXPECT_TRUE(u.k.Istnieje("rep/RAPORT.TXT"));
  EXPECT_FALSE(u.k.Istnieje("RAPORT.TXT"));
}

// Each case changes one line of a valid file. The limits are tried from both sides: the valid file
// already holds 16777215, the largest 24-bit value, and 16777216 is refused; a fourteenth line may
// be 2 but not 3.
TEST(ServerConfiguration, FaultyFilesAreError54) {
  struct Przypadek {
    const char* opis;
    int linia;            // line to change (0-based), -1 to drop the last line, 13 to add one
    std::string tresc;
    int blad;
  } przypadki[] = {
      {"valid", 0, "$13:10", 0},
      {"twelve lines", -1, "", 54},
      {"fourteenth line 2", 13, "$2", 0},
      {"fourteenth line 3", 13, "$3", 54},
      {"interval over 24 bits", 12, "$16777216", 54},
      {"boolean as letter", 7, "$t", 0},
      {"boolean 2", 7, "$2", 54},
      {"queue id not a number", 6, "$x", 54},
      {"line end byte 0", 0, "$13:0", 54},
      {"line end byte 256", 0, "$256", 54},
  };
  for (const auto& p : przypadki) {
    Uklad u;
    ::mkdir((u.k / "rep").c_str(), 0755);
    // A fresh copy for each case. Index 13 is one past the end of the 13 lines, so it has to be
    // appended; assigning to it would write outside the vector.
    auto s = KonfiguracjaSerwera(u.k.Sciezka().string());
    if (p.linia == -1)
      s.pop_back();
    else if (p.linia == 13)
      s.push_back(p.tresc);
    else
      s[static_cast<std::size_t>(p.linia)] = p.tresc;
    u.k.ZapiszLinie("serv.cfg", s);
    EXPECT_EQ(u.ShowBuild({"in.txt;out.txt;serv.cfg"}), p.blad) << p.opis;
    if (p.blad == 54) {
      // The report goes where the file had put it before its fault.
      auto r = u.k.Linie(u.k.Istnieje("rep/RAPORT.TXT") ? "rep/RAPORT.TXT" : "RAPORT.TXT");
      // ASSERT leaves the whole test function, so a short report here also skips the remaining
      // cases, while the EXPECT checks let the loop go on.
      ASSERT_GE(r.size(), 2u) << p.opis;
      EXPECT_EQ(r[1], "#54\t; blad serwera kasowego - strona serwera") << p.opis;
    }
  }
}

TEST(ServerConfiguration, SetsTheLineEnd) {
  Uklad u;
  ::mkdir((u.k / "rep").c_str(), 0755);
  auto s = KonfiguracjaSerwera(u.k.Sciezka().string());
  // A single byte, 10. KONFIG.TXT and in.txt are therefore written with "\n" as well, while
  // serv.cfg, which brings the setting, keeps the default line end of the helper.
  s[0] = "$10";
  u.k.ZapiszLinie("serv.cfg", s);
  u.k.ZapiszLinie("KONFIG.TXT", {LiniaKonfiguracji()}, "\n");
  u.k.ZapiszLinie("in.txt", NaglowekWejscia(), "\n");
  ASSERT_EQ(u.ShowBuild({"in.txt;out.txt;serv.cfg"}), 0);
  auto out = u.k.Linie("out.txt", "\n");
  ASSERT_EQ(out.size(), 4u);
  // The output is split at "\n" alone, so a carriage return left before it would show at the end
  // of this line and fail the comparison.
  EXPECT_EQ(out[3], "$LIN 17.01.2024");
}

TEST(TransmissionLog, StartAndStopLinesWhenTheLogExists) {
  Uklad u;
  ASSERT_EQ(u.ShowBuild({"in.txt", "out.txt"}), 0);
  // The program does not create the log by itself. An empty TRANS.TXT made beforehand switches
  // logging on, and the second run adds its lines to it.
  EXPECT_FALSE(u.k.Istnieje("TRANS.TXT"));
  u.k.Zapisz("TRANS.TXT", "");
  ASSERT_EQ(u.ShowBuild({"in.txt", "out.txt"}), 0);
  auto log = u.k.Linie("TRANS.TXT");
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(BezDaty(log[0]), "[DATA CZAS]: ShowBuild START (LIN 17.01.2024)");
  EXPECT_EQ(BezDaty(log[1]), "[DATA CZAS]: 0 ; akcja zakonczona sukcesem");
  EXPECT_EQ(BezDaty(log[2]), "[DATA CZAS]: ShowBuild STOP");
  EXPECT_EQ(log[3], "");
}

TEST(Archive, CopiesTheFilesOfTheRunWithSecretsMasked) {
  Uklad u;
  ::mkdir((u.k / "$$$").c_str(), 0755);
  // Making the directory $$$ switches the archive on. The fifth field here is an authorisation and
  // two numbers; only the first part is secret.
  u.k.ZapiszLinie("KONFIG.TXT", {LiniaKonfiguracji("1", "COM1:9600:MUX7:1", "3\tkabel\tABCDEFGH:5:3")});
  u.k.ZapiszLinie("in.txt", {"#1", "#", "#", "$a\tb\tpin1234", "", "$c\td\tx"});
  ASSERT_EQ(u.Test({"echo", "in.txt", "out.txt"}), 0);
  auto in = u.k.Linie("$$$/IN.TXT");
  // A START line comes first, so the lines of in.txt are shifted by one: its fourth line is in[4].
  // After the six lines come STOP and an empty one, nine in all.
  ASSERT_EQ(in.size(), 9u);
  EXPECT_EQ(BezDaty(in[0]), "[DATA CZAS]: TestEcho START");
  // The mask keeps the length: seven asterisks for "pin1234", and one for the "x" two lines below.
  EXPECT_EQ(in[4], "$a\tb\t*******");
  EXPECT_EQ(in[5], "");
  EXPECT_EQ(in[6], "$c\td\t*");
  EXPECT_EQ(BezDaty(in[7]), "[DATA CZAS]: TestEcho STOP");
  EXPECT_EQ(in[8], "");
  auto out = u.k.Linie("$$$/OUT.TXT");
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[4], "$a\tb\t*******");
  // The third header line carries the identifier and the fifth configuration field, so the
  // authorisation has to be masked here too; the numbers 5 and 3 stay readable.
  EXPECT_EQ(out[3], "#kabel (identyfikator z pliku KONFIG.TXT)\t********:5:3");
  auto konfig = u.k.Linie("$$$/KONFIG.TXT");
  ASSERT_EQ(konfig.size(), 4u);
  EXPECT_EQ(konfig[1], "$1\tCOM1:9600:MUX7:1\t3\tkabel\t********:5:3");
  EXPECT_TRUE(u.k.Istnieje("$$$/RAPORT.TXT"));
  // No server configuration was named on the command line, so there is none to copy.
  EXPECT_FALSE(u.k.Istnieje("$$$/SERWKONF.TXT"));
  // The report itself never holds the secret either.
  EXPECT_EQ(u.k.Czytaj("RAPORT.TXT").find("ABCDEFGH"), std::string::npos);
  EXPECT_EQ(u.k.Czytaj("$$$/RAPORT.TXT").find("ABCDEFGH"), std::string::npos);
}

TEST(Archive, WithTheLogTheCopiesPointToIt) {
  Uklad u;
  ::mkdir((u.k / "$$$").c_str(), 0755);
  u.k.Zapisz("TRANS.TXT", "");
  ASSERT_EQ(u.ShowBuild({"in.txt", "out.txt"}), 0);
  auto in = u.k.Linie("$$$/IN.TXT");
  ASSERT_GE(in.size(), 1u);
  // With a log present the START line of the copy ends with a pointer to TRANS.TXT; in the test
  // above, without a log, it does not.
  EXPECT_EQ(BezDaty(in[0]), "[DATA CZAS]: ShowBuild START (LIN 17.01.2024) <- patrz TRANS.TXT");
}

namespace {

// Both secrets have eight characters, so each shows as eight asterisks in the expected lines. They
// differ from each other so that a failed search tells which of them got out.
const std::string kAutoryzacja = "TAJNE123";  // the controller authorisation planted in field 5
const std::string kPin = "PIN98765";          // a cashier password (field 3 of the test program's lines)

// Every file under a directory that holds the text.
std::vector<std::string> PlikiZTekstem(const fs::path& katalog, const std::string& tekst) {
  std::vector<std::string> wynik;
  for (const auto& e : fs::recursive_directory_iterator(katalog)) {
    // Directories and special files are passed over; opening a FIFO for reading would block until
    // something wrote to it.
    if (!e.is_regular_file()) continue;
    std::ifstream f(e.path(), std::ios::binary);
    // The file is read whole and in binary, so line ends play no part in the search. Paths are
    // returned relative to the directory, and a failed comparison with the empty list then names
    // the files that hold the text.
    std::string t((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (t.find(tekst) != std::string::npos) wynik.push_back(fs::relative(e.path(), katalog).string());
  }
  return wynik;
}

struct PrzypadekSekretu {
  const char* nazwa;
  std::vector<std::string> konfig;
  std::vector<std::string> dane;  // input lines after the three header lines
  int blad;
  std::string linia10;  // line 10 of the report, "" not examined
};

// GoogleTest finds this by the type's namespace, so it must stay in the same one as the struct.
// Without it the parameter would be printed as raw bytes.
void PrintTo(const PrzypadekSekretu& p, std::ostream* os) { *os << p.nazwa; }

class Secrets : public ::testing::TestWithParam<PrzypadekSekretu> {};

}  // namespace

// With the log and the archive on, no file the run leaves holds the
// authorisation or the cashier password, whatever is wrong with the lines.
TEST_P(Secrets, NoFileTheRunLeavesHoldsThem) {
  const auto& p = GetParam();
  Uklad u;
  ::mkdir((u.k / "$$$").c_str(), 0755);
  u.k.Zapisz("TRANS.TXT", "");
  u.k.ZapiszLinie("KONFIG.TXT", p.konfig);
  std::vector<std::string> wejscie = NaglowekWejscia();
  wejscie.insert(wejscie.end(), p.dane.begin(), p.dane.end());
  u.k.ZapiszLinie("in.txt", wejscie);
  ASSERT_EQ(u.Test({"echo", "in.txt", "out.txt"}), p.blad);
  // The report is checked before the search below, to show that the faulty line is still quoted in
  // a useful form and not simply left out.
  if (!p.linia10.empty()) {
    EXPECT_EQ(u.LiniaRaportu(9), p.linia10);
  }
  // The copies must exist, otherwise the search could succeed merely because the archive was never
  // written.
  EXPECT_TRUE(u.k.Istnieje("$$$/KONFIG.TXT"));
  EXPECT_TRUE(u.k.Istnieje("$$$/IN.TXT"));
  // The files of the shop hold them, and the output is the program's data
  // (the echo copies its input); every other file must not.
  for (const char* plik : {"KONFIG.TXT", "in.txt", "out.txt"}) fs::remove(u.k / plik);
  // Only the three files at the top were removed. Their archive copies under $$$ are still there
  // and are searched together with the report and the log.
  EXPECT_EQ(PlikiZTekstem(u.k.Sciezka(), kAutoryzacja), std::vector<std::string>{});
  EXPECT_EQ(PlikiZTekstem(u.k.Sciezka(), kPin), std::vector<std::string>{});
}

// The expected lines read: line number, field counted from 1 (0 for the line as a whole), then the
// masked text. With a valid association "TAJNE123:5:3" becomes "********:5:3". With a faulty one
// each part is masked at its own length and the colons stay: "T1:TAJNE123:5:5:3" becomes
// "**:********:*:*:*".
INSTANTIATE_TEST_SUITE_P(
    Frame, Secrets,
    ::testing::Values(
        // A mistyped association: which sub-field is the authorisation cannot
        // be told, so all of field 5 is masked.
        PrzypadekSekretu{"RefusedStxWord",
                         {LiniaKonfiguracji("1", "COM1:9600:STX7:1", "3\tkabel\t" + kAutoryzacja + ":5:3")},
                         {"$a\tb\t" + kPin},
                         16,
                         "$1\t2\t$1\tCOM1:9600:STX7:1\t3\tkabel\t********:*:*"},
        PrzypadekSekretu{"MistypedWord",
                         {LiniaKonfiguracji("1", "COM1:9600:MX5:1", "3\tsiec\th:1:" + kAutoryzacja + ":2:x:3:3")},
                         {"$a\tb\t" + kPin},
                         16,
                         "$1\t2\t$1\tCOM1:9600:MX5:1\t3\tsiec\t*:*:********:*:*:*:*"},
        PrzypadekSekretu{"NumberBeyondTheTable",
                         {LiniaKonfiguracji("1", "COM1:9600:MUX9:1", "3\tmodem\tT1:" + kAutoryzacja + ":5:5:3")},
                         {"$a\tb\t" + kPin},
                         16,
                         "$1\t2\t$1\tCOM1:9600:MUX9:1\t3\tmodem\t**:********:*:*:*"},
        // A good association with a later fault: the line shows the field
        // that failed, with the authorisation masked.
        PrzypadekSekretu{"TimeOutOutOfRange",
                         {LiniaKonfiguracji("1", "COM1:9600:MUX7:1", "70000\tkabel\t" + kAutoryzacja + ":5:3")},
                         {"$a\tb\t" + kPin},
                         16,
                         "$1\t3\t$1\tCOM1:9600:MUX7:1\t70000\tkabel\t********:5:3"},
        PrzypadekSekretu{"LineWithoutItsMark",
                         {"1\tCOM1:9600:MUX7:1\t3\tkabel\t" + kAutoryzacja + ":5:3"},
                         {"$a\tb\t" + kPin},
                         16,
                         "$1\t0\t1\tCOM1:9600:MUX7:1\t3\tkabel\t********:5:3"},
        // A kept old line and the line in use: both masked in the archive.
        PrzypadekSekretu{"CommentedOutLine",
                         {";$1\tCOM1:9600:MUX7:1\t3\tstary kabel\t" + kAutoryzacja + ":5:3", LiniaKonfiguracji(),
                          LiniaKonfiguracji("2", "COM1:9600:MUX0:0", "3\tbez kabla\t" + kAutoryzacja + ":5:3")},
                         {"$a\tb\t" + kPin},
                         0,
                         ""},
        // A malformed input line in the report keeps no password either.
        PrzypadekSekretu{"MalformedInputLine",
                         {LiniaKonfiguracji()},
                         {"$a\tb\tc", "x\tb\t" + kPin},
                         11,
                         "$5\t0\tx\tb\t********"},
        PrzypadekSekretu{"InputLineKeptAsComment", {LiniaKonfiguracji()}, {";$a\tb\t" + kPin, "$c\td\te"}, 0, ""}),
    [](const auto& przypadek) { return przypadek.param.nazwa; });

TEST(Archive, CommentedOutConfigurationLinesAreMaskedToo) {
  Uklad u;
  ::mkdir((u.k / "$$$").c_str(), 0755);
  u.k.ZapiszLinie("KONFIG.TXT", {";$1\tCOM1:9600:MUX7:1\t3\tstary\tOLDSECRT:5:3", LiniaKonfiguracji()});
  ASSERT_EQ(u.ShowBuild({"in.txt", "out.txt"}), 0);
  auto konfig = u.k.Linie("$$$/KONFIG.TXT");
  // START, the two configuration lines, STOP and an empty line. The commented-out line keeps its
  // ";" and is masked like a live one, while the line in use has no secret and must come through
  // unchanged.
  ASSERT_EQ(konfig.size(), 5u);
  EXPECT_EQ(konfig[1], ";$1\tCOM1:9600:MUX7:1\t3\tstary\t********:5:3");
  EXPECT_EQ(konfig[2], LiniaKonfiguracji());
}

namespace {

// The object is made at plik, relative to the test directory, and replaces a file that Uklad may
// already have put there. The arguments then lead the program to it, directly or, for KONFIG.TXT,
// by its fixed name.
struct PrzypadekPliku {
  const char* nazwa;
  enum Rodzaj { Fifo, Kartoteka } rodzaj;
  const char* plik;  // what is made in the file's place
  std::vector<std::string> argumenty;
  int blad;
  const char* linia;  // the error line of the report
};

void PrintTo(const PrzypadekPliku& p, std::ostream* os) { *os << p.nazwa; }

class NotARegularFile : public ::testing::TestWithParam<PrzypadekPliku> {};

}  // namespace

// A FIFO or a directory in a file's place is refused at once with the
// file's error; the run writes its report and never waits.
TEST_P(NotARegularFile, IsRefusedAtOnceWithTheFilesError) {
  const auto& p = GetParam();
  Uklad u;
  ::mkdir((u.k / "rep").c_str(), 0755);
  // Written for each case but named in the arguments of only one, where it is then replaced by a
  // FIFO.
  u.k.ZapiszLinie("serv.cfg", KonfiguracjaSerwera(u.k.Sciezka().string()));
  const fs::path miejsce = u.k / p.plik;
  // mkfifo and mkdir fail on a name that exists, so KONFIG.TXT and serv.cfg have to go first. For
  // names not there yet the removal does nothing.
  fs::remove(miejsce);
  const int zrobiono =
      p.rodzaj == PrzypadekPliku::Fifo ? ::mkfifo(miejsce.c_str(), 0644) : ::mkdir(miejsce.c_str(), 0755);
  ASSERT_EQ(zrobiono, 0);
  // A run that waits for ever is ended by the time limit (status 124).
  std::vector<std::string> a{"timeout", "10", Program("ShowBuild")};
  a.insert(a.end(), p.argumenty.begin(), p.argumenty.end());
  EXPECT_EQ(Uruchom(a, u.k.Sciezka()), p.blad);
  EXPECT_EQ(u.LiniaBledu(), std::string("#") + p.linia);
  // The server configuration is either not given or refused before it is read, so the report must
  // be in the test directory, where LiniaBledu has just read it.
  EXPECT_FALSE(u.k.Istnieje("rep/RAPORT.TXT"));
}

// The errors are those of a file that cannot be opened: 6 for the input, 7 for the configuration,
// 8 for the output, 54 for the server configuration.
INSTANTIATE_TEST_SUITE_P(
    Frame, NotARegularFile,
    ::testing::Values(
        PrzypadekPliku{"FifoAsInput", PrzypadekPliku::Fifo, "we.fifo", {"we.fifo", "out.txt"}, 6,
                       "6\t; nie mozna otworzyc pliku wejsciowego (we.fifo)"},
        PrzypadekPliku{"FifoAsOutput", PrzypadekPliku::Fifo, "wy.fifo", {"in.txt", "wy.fifo"}, 8,
                       "8\t; nie mozna otworzyc pliku wyjsciowego (wy.fifo)"},
        PrzypadekPliku{"FifoAsServerConfiguration", PrzypadekPliku::Fifo, "serv.cfg", {"in.txt;out.txt;serv.cfg"},
                       54, "54\t; blad serwera kasowego - strona serwera"},
        PrzypadekPliku{"FifoAsConfiguration", PrzypadekPliku::Fifo, "KONFIG.TXT", {"in.txt", "out.txt"}, 7,
                       "7\t; nie mozna otworzyc pliku konfiguracji (KONFIG.TXT)"},
        PrzypadekPliku{"DirectoryAsInput", PrzypadekPliku::Kartoteka, "wejscie", {"wejscie", "out.txt"}, 6,
                       "6\t; nie mozna otworzyc pliku wejsciowego (wejscie)"}),
    [](const auto& przypadek) { return przypadek.param.nazwa; });

// The exception to the cases above: /dev/null is not a regular file either, but it is accepted. As
// input it opens and turns out empty, so the error is 10 for the missing header and not 6.
TEST(CommandLine, TheNullDeviceIsAnEmptyInputAndAnOutput) {
  Uklad u;
  EXPECT_EQ(u.ShowBuild({"/dev/null", "out.txt"}), 10);
  EXPECT_EQ(u.ShowBuild({"in.txt", "/dev/null"}), 0);
}
