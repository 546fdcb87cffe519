// One rule for what a device says and what the input says, the same in every
// program: a device text never splits or widens a line of the output, with
// the suite's own line end or a printable one of the server configuration;
// a sign or a value beyond its field in an unsigned input field is error 11
// with nothing sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "sales_shop.h"

namespace {

using sales_shop::Dane;
using sales_shop::LiniaBleduWejscia;
using sales_shop::OdPc;
using sales_shop::Wymiany;
using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::Simulator;

// A TervoESC register of the given type, program version 2.
std::string ProfilESC(int typ, const std::string& dodatki = "") { return sales_shop::RejestrESC(typ, 2, dodatki); }
std::string ProfilSTX(const std::string& dodatki = "") { return sales_shop::RejestrSTX(dodatki); }

Simulator& Podlacz(Shop& s, const std::string& fixture, const std::string& skrypt = "") {
  return sales_shop::PodlaczPrzezTCP(s, fixture, skrypt);
}

// The device text of every reader (fixture escapes): TAB, CR LF, NUL, ESC,
// and "|", the line end the shop's server configuration sets.
const std::string T = "a\\tb\\r\\nc\\x00d\\x1Be|f";
// The same without its NUL, for a text that is also the key a chained
// reader sends back (a request's text ends at a NUL).
const std::string K = "a\\tb\\r\\ncd\\x1Be|f";

// The server configuration that makes "|" the line end, and KONFIG.TXT and
// the input file written with it.
std::vector<std::string> UruchomZKoncemLinii(Shop& s, const std::string& program, RunResult* wynik,
                                             const std::vector<std::string>& dane = {}) {
  std::string cfg = s.Server().ConfigText(s.Dir(), {});
  cfg.replace(0, cfg.find("\r\n"), "$124");
  s.Write("SERWER.CFG", cfg);
  std::string konfig = s.KonfigText();
  for (std::size_t p; (p = konfig.find("\r\n")) != std::string::npos;) konfig.replace(p, 2, "|");
  s.WriteKonfigOnRun(false);
  s.Write("KONFIG.TXT", konfig);
  std::string we = "#1|#|#|";
  for (const auto& l : dane) we += "$" + l + "|";
  s.Write("WE.TXT", we);
  *wynik = s.Run(program, {"WE.TXT;WY.TXT;SERWER.CFG"});
  std::vector<std::string> linie;
  const std::string t = s.Read("WY.TXT");
  for (std::size_t a = 0; a < t.size();) {
    std::size_t e = t.find('|', a);
    if (e == std::string::npos) e = t.size();
    linie.push_back(t.substr(a, e - a));
    a = e + 1;
  }
  return linie;
}

RunResult Uruchom(Shop& s, const std::string& program, const std::vector<std::string>& dane) {
  s.WriteInput("WE.TXT", "1", dane);
  return s.Run(program, {"WE.TXT"});
}

std::size_t Pola(const std::string& l) { return static_cast<std::size_t>(std::count(l.begin(), l.end(), '\t')) + 1; }

// The data lines' field counts, in order.
std::vector<std::size_t> Uklad(const std::vector<std::string>& linie) {
  std::vector<std::size_t> u;
  for (const auto& l : linie)
    if (!l.empty() && l[0] == '$') u.push_back(Pola(l));
  return u;
}

struct Czytnik {
  const char* Program;
  std::function<std::string(const std::string& tekst)> Fixture;  // the device holding the text
  std::string Tekst;                                              // what the device text becomes
  std::vector<std::string> Wejscie{};                             // the input's data lines
  std::string Zwykly = "x";                                       // a plain text of the same place
  std::string Urzadzenia = T;                                     // the device text, when shorter
};

// A NUL adds nothing where the text may come back shorter, and keeps the
// width of a fixed-width field; ESC stays as the device sent it.
const std::string BezZera = "a b  cd\x1B" "e f";
const std::string ZeZerem = "a b  c d\x1B" "e f";

// Every reader that places device text into a line: the text with TAB,
// CR LF, NUL, ESC and the printable line end gives the same lines, each
// with the same fields, as a plain text in its place.
TEST(TekstUrzadzenia, KazdyCzytnikZachowujeLinieIPola) {
  // "@" in the sections is the text; "%" the text of a key the reader sends
  // back (without its NUL).
  const auto wstaw = [](std::string f, const std::string& t) {
    const std::string k = t == T ? K : "k" + t;  // (T is the only text with a NUL)
    for (std::size_t p; (p = f.find('@')) != std::string::npos;) f.replace(p, 1, t);
    for (std::size_t p; (p = f.find('%')) != std::string::npos;) f.replace(p, 1, k);
    return f;
  };
  const auto stx = [&](std::string sekcje) {
    return [=](const std::string& t) { return ProfilSTX(wstaw(sekcje, t)); };
  };
  const auto esc = [&](int typ, std::string sekcje) {
    return [=](const std::string& t) { return ProfilESC(typ, wstaw(sekcje, t)); };
  };
  const Czytnik czytniki[] = {
      {"RdKeyDefs", stx("[stx_keynums]\n100 M1\\x1EN5\\x1EO@\n101 F2\\x1EG12,50@\n"), BezZera},
      {"RdSerialDevs", stx("[stx_serial]\njA\tk1\tl2\tm3\tn4\to5\tp6\tq7\tr@\nj%\tk1\tl2\tm3\tn4\to5\tp6\tq7\trT\n"),
       BezZera},
      {"RdMemos", stx("[stx_notes]\ne1\tf%\tg3\n"), BezZera, {"1"}},
      {"RdShortcuts", stx("[stx_shortcuts]\ne1\th%\n"), BezZera, {"1"}},
      {"RdNetworks", stx("[stx_networks]\nA%\tB0\tC@\tD@\tE1\tF2\tG3\nB%\tB1\n"), BezZera},
      {"RdInvoiceCounters", stx("[stx_invoice]\nA 1\nB 2\nC @\nD @\n"), BezZera},
      {"RdSetupOne", stx("[stx_setup_XH]\nq @\n"), ZeZerem},
      {"RdSetupTwo", stx("[stx_setup_YY]\nq @\n"), ZeZerem},
      {"RdSetupThree", stx("[stx_setup_YA]\nq @\n"), ZeZerem},
      {"RdCashierDefs", stx("[cashiers]\n1 n=@ p=X\n"), BezZera},
      {"RdBufferNames", stx("[buffer_names]\n1 @\n"), BezZera},
      {"RdUnits", stx("stx_units 1\n[units]\n1 @\n"), "a \x1B", {}, "x", "a\\t\\x1B|"},
      {"RdDailyReports", stx("[daily_reports]\n1 I=@\n"), ZeZerem, {"1\t1"}},
      {"RdPayForms", stx("payform_count 1\n[payforms]\n1 n=@ X=2\n"), BezZera},
      {"RdPayForms (TervoESC)", esc(116, "payform_count 1\n[payforms]\n1 n=@\n"), BezZera},
      {"RdAllFooters", esc(37, "footer_count 1\n[footers]\n0 0 @\n"), ZeZerem},
      {"RdExtraBarcodes", stx("[goods]\n[barcodes]\n7 @\n"), ZeZerem},
      {"RdMainBarcodes", stx("[goods]\n7 n=A bt=@\n[barcodes]\n"), ZeZerem, {"7"}},
      {"RdGroups", esc(116, "group_max 1\n[groups]\n1 n=@\n"), BezZera},
      {"RdTares", esc(38, "[tares]\n2 7 @\n"), ZeZerem},
      {"RdCashierDefs (TervoESC)", esc(116, "[cashiers]\n1 n=@ p=P f=0\n"), BezZera},
      {"RdSellerNames", esc(116, "seller_max 1\n[sellers]\n1 @\n"), BezZera},
      {"RdUnits (TervoESC)", esc(116, "[units]\n1 @\n"), "a \x1B ", {}, "x", "a\\t\\x1B|"},
  };
  for (const auto& c : czytniki) {
    const std::string program = std::string(c.Program).substr(0, std::string(c.Program).find(' '));
    SCOPED_TRACE(c.Program);
    std::vector<std::string> wzor, linie;
    for (const bool zwykly : {true, false}) {
      Shop s;
      Podlacz(s, c.Fixture(zwykly ? c.Zwykly : c.Urzadzenia));
      RunResult r;
      (zwykly ? wzor : linie) = UruchomZKoncemLinii(s, program, &r, c.Wejscie);
      EXPECT_EQ(r.status, 0) << s.Report();
    }
    EXPECT_FALSE(Uklad(wzor).empty());
    EXPECT_EQ(Uklad(linie), Uklad(wzor));
    bool tekst = false;
    for (const auto& l : linie) {
      EXPECT_TRUE(!l.empty() && (l[0] == '#' || l[0] == '$')) << "a line without its mark: " << l;
      EXPECT_EQ(l.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << l;
      tekst = tekst || l.find(c.Tekst) != std::string::npos;
    }
    EXPECT_TRUE(tekst) << "the text as it stands in the line";
  }
}

// The device's wording of a refusal in the report: the report keeps its
// lines, ESC stays as the device sent it.
TEST(TekstUrzadzenia, RaportZachowujeLinie) {
  Shop s;
  Podlacz(s, ProfilSTX("stx_error.7 " + T + "\n"), "stx=YWW/1 refuse 7 a|b\n");
  EXPECT_EQ(Uruchom(s, "WrNetworks", {"M\t1"}).status, 236) << s.Report();
  const auto raport = s.Lines("RAPORT.TXT");
  EXPECT_EQ(raport.size(), 11u) << s.Report();
  ASSERT_GE(raport.size(), 2u);
  EXPECT_NE(raport[1].find("(a b  c d\x1B" "e|f)"), std::string::npos) << raport[1];
}

// ---- Signs and values beyond the field in the writers' unsigned fields ----------

struct Pisarz {
  const char* Program;
  std::string Fixture;
  const char* Zapis;  // the exchange that writes (never made)
  std::vector<std::string> Linie;  // each alone is error 11
};

TEST(LiczbyBezZnaku, ZnakIZaDuzaWartoscToBlad11) {
  const std::string klawisze = ProfilSTX("[stx_keynums]\n100 A123\\x1EB1\\x1EC0\\x1ED0\n101 E7\n");
  const std::string dev = ProfilSTX();
  const std::string siedem = "\t1\t1\t1\t1\t1\t1\tT";
  const Pisarz pisarze[] = {
      {"WrKeyDefs", klawisze, "stx yKW",
       {"033\t-0", "034\t-4294967295\t55\t0\t0\t0", "033\t+1\t5\t0\t0\t0", "033\t4294967297\t5\t0\t0\t0",
        "256\t1\t5\t0\t0\t0", "-33\t0"}},
      {"WrSerialDevs", dev, "stx YQW",
       {"A\t-1" + siedem, "A\t-0" + siedem, "A\t+1" + siedem, "A\t4294967296" + siedem,
        "A\t1\t1\t1\t1\t1\t1\t-4294967295\tT"}},
      {"WrMemos", dev, "stx YJW", {"-1\ttekst", "-0\ttekst", "+1\ttekst", "256\ttekst", "1\ttekst\t-1",
                                   "1\ttekst\t4294967296"}},
      {"WrShortcuts", dev, "stx YJW", {"-1\ttekst", "-0\ttekst", "256\ttekst", "1\ttekst\t-0"}},
      {"WrNetworks", dev, "stx YWW", {"N\t-0", "N\t-1", "N\t+1", "N\t2", "N\t4294967297"}},
      {"WrGroups", ProfilESC(116, "group_max 255\n"), "esc C6", {"-1\tNAZWA", "-0\tNAZWA", "256\tNAZWA"}},
      {"DelKeyDefs", klawisze, "stx yKW", {"-33", "+33", "-0", "256"}},
      {"DelKeyDefs", ProfilESC(116), "esc FA", {"-33", "+33", "256"}},
      {"WrKeyDefs", ProfilESC(116), "esc FA", {"-33\t2\t1", "033\t-2\t1", "033\t2\t-1", "256\t2\t1"}},
  };
  for (const auto& p : pisarze)
    for (const auto& l : p.Linie) {
      SCOPED_TRACE(std::string(p.Program) + " " + l);
      Shop s;
      auto& d = Podlacz(s, p.Fixture);
      EXPECT_EQ(Uruchom(s, p.Program, {l}).status, 11) << s.Report();
      d.Stop();
      EXPECT_EQ(Wymiany(d, p.Zapis), 0) << d.Exchanges();
    }
}

TEST(LiczbyBezZnaku, UjemnaOdpowiedzNieJestLiczbaBezZnaku) {
  // A device's "-1" where the key map and the definitions hold an unsigned
  // number gives no line for that key (the reader drops a bad answer per
  // key); 4294967295 written as -1 by the serial-device table comes back.
  Shop s;
  Podlacz(s, ProfilSTX("[stx_keynums]\n100 A-1\\x1EB0\\x1EC0\\x1ED0\n101 F2\\x1EG-5\n"
                       "[stx_serial]\njA\tk-1\tl2\tm3\tn4\to5\tp6\tq7\trT\n"));
  for (const char* program : {"RdKeyMap", "RdKeyDefs"}) {
    SCOPED_TRACE(program);
    s.WriteInput("WE.TXT", "1");
    ASSERT_EQ(s.Run(program, {"WE.TXT", "WY.TXT"}).status, 0) << s.Report();
    for (const auto& l : Dane(s.Read("WY.TXT"))) EXPECT_EQ(l.find("4294967295"), std::string::npos) << l;
  }
  s.WriteInput("WE.TXT", "1");
  ASSERT_EQ(s.Run("RdSerialDevs", {"WE.TXT", "WY.TXT"}).status, 0) << s.Report();
  EXPECT_EQ(Dane(s.Read("WY.TXT")), std::vector<std::string>{"A\t4294967295\t2\t3\t4\t5\t6\t7\tT"});
}

// ---- Key definitions: a code without a key number is passed over ---------------

TEST(KluczBezNumeru, PominietyPrzedTypem) {
  Shop s;
  auto& d = Podlacz(s, ProfilSTX("[stx_keynums]\n100 A123\\x1EB1\\x1EC0\\x1ED0\n101 E7\n102 E1\n"));
  // Code 10 has no key number; code 35 (key 102) is written.
  EXPECT_EQ(Uruchom(s, "WrKeyDefs", {"010", "035\t2\t9"}).status, 0) << s.Report();
  // A code with a key number still needs its type.
  EXPECT_EQ(Uruchom(s, "WrKeyDefs", {"034"}).status, 11) << s.Report();
  EXPECT_EQ(LiniaBleduWejscia(s).substr(0, 4), "4\t2\t");
  d.Stop();
  EXPECT_EQ(Wymiany(d, "stx yKW"), 1);
  EXPECT_NE(d.StateText().find("102 E9"), std::string::npos) << d.StateText();
}

// ---- Networks: a line the frame builder refuses fails alone ---------------------

TEST(SieciKazdaLinia, LiniaZBajtemSterujacymNieKonczyPracy) {
  struct Przypadek {
    const char* Opis;
    std::string Program, Skrypt;
    std::vector<std::string> We;
    int Blad;
    int Wysylek;
    std::string Raport;  // the start of report line 10: the first failing line, its field
  };
  const std::vector<Przypadek> przypadki = {
      {"a control byte, then a good line", "WrNetworks", "", {"Siec1\t0\t10.0.\x02" "0.1\t10.0.0.2", "Siec2\t1"}, 11, 1,
       "4\t3\t$Siec1"},
      {"refused, a control byte, a good line", "WrNetworks", "stx=YWW/1 refuse 7 A\n",
       {"Siec1\t1", "Siec2\t0\t10.0.\x02" "0.1\t10.0.0.2", "Siec3\t1"}, 236, 2, "4\t"},
      {"deleter: a control byte, then a good line", "DelNetworks", "", {"A\x1F" "B", "Siec3"}, 11, 1, "4\t1\t$A"},
      {"a time-out after a control byte ends the run", "WrNetworks", "stx=YWW/1 silent\n",
       {"Siec1\t0\t10.0.\x02" "0.1\t10.0.0.2", "Siec2\t1", "Siec3\t1"}, 0, 1, ""},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.Opis);
    Shop s;
    auto& d = Podlacz(s, ProfilSTX(), p.Skrypt);
    const int blad = Uruchom(s, p.Program, p.We).status;
    if (p.Blad != 0) {
      EXPECT_EQ(blad, p.Blad) << s.Report();
    } else {
      EXPECT_NE(blad, 0) << "a transport failure ends the run";
      EXPECT_NE(blad, 11) << s.Report();
    }
    d.Stop();
    EXPECT_EQ(Wymiany(d, p.Program == "WrNetworks" ? "stx YWW" : "stx YWD"), p.Wysylek);
    EXPECT_EQ(LiniaBleduWejscia(s).substr(0, p.Raport.size()), p.Raport) << s.Report();
  }
}

// ---- Messages: a restart counts the file as it stands ---------------------------

std::string Wiadomosci(int n) {
  std::string t = "[messages]\n";
  for (int k = 1; k <= n; ++k) {
    char r[40];
    std::snprintf(r, sizeof r, "%02X 24 01 %02X 10 00 34 12 41 ", k % 256, k % 28 + 1);
    t += r + std::string(240, static_cast<char>('A' + k % 26)) + "\n";
  }
  return t;
}

TEST(WiadomosciPoKonflikcie, LicznikiOpisujaPlik) {
  for (const char* skrypt : {"esc=6C/5 exterr 6C04\n", "esc=6C/2 exterr 6C03\n", ""}) {
    SCOPED_TRACE(skrypt);
    Shop s;
    auto& d = Podlacz(s, ProfilESC(116) + Wiadomosci(3), skrypt);
    s.WriteServerConfig("SERWER.CFG", {.outLinesEvery = 1});
    s.WriteInput("WE.TXT", "1");
    ASSERT_EQ(s.Run("RdMessages", {"WE.TXT;WY.TXT;SERWER.CFG"}).status, 0) << s.Report();
    d.Stop();
    const auto wy = Dane(s.Read("WY.TXT"));
    const auto linie = s.Lines("WY.TXT");
    const auto raport = Dane(s.Report());
    ASSERT_GE(raport.size(), 5u) << s.Report();
    EXPECT_EQ(raport[2], std::to_string(wy.size())) << "output data lines";
    EXPECT_EQ(raport[4], std::to_string(linie.size())) << "output lines";
    // The server's last count of the written lines is the file's.
    ASSERT_TRUE(s.Server().WaitFor('O', 3));
    int ostatni = -1;
    for (const auto& m : s.Server().Messages())
      if (m.code == 'O') ostatni = m.value;
    EXPECT_EQ(ostatni, static_cast<int>(wy.size()));
  }
}

// ---- A request that does not fit names the field that does not fit --------------

TEST(ZaDlugieZadanie, RaportWskazujePoleKtoreSieNieMiesci) {
  Shop s;
  auto& d = Podlacz(s, ProfilSTX());
  // "YQW", GS, then j and 2,001 characters, seven numbers sent as
  // -2147483648, and r with 2,001: 4,100 bytes; the text is the field
  // that does not fit.
  const std::string n = "2147483648";
  const std::string linia = std::string(2001, 'N') + "\t" + n + "\t" + n + "\t" + n + "\t" + n + "\t" + n + "\t" + n +
                            "\t" + n + "\t" + std::string(2001, 'T');
  EXPECT_EQ(Uruchom(s, "WrSerialDevs", {linia}).status, 11) << s.Report();
  EXPECT_EQ(LiniaBleduWejscia(s).substr(0, 4), "4\t9\t");
  d.Stop();
  EXPECT_EQ(Wymiany(d, "stx YQW"), 0);
}

}  // namespace
