// Identification, protocol detection and the device programs against
// simulated devices: TervoESC registers of both generations, a price
// checker, a fiscal printer, TervoSTX devices, over a pty and over TCP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks.h"
#include "harness.h"

namespace {

using tervo::harness::RunResult;
using tervo::harness::Shop;
using tervo::harness::SimConfig;

// The lines of a file that begin with the mark.
std::vector<std::string> Linie(const std::string& tekst, char znak) {
  std::vector<std::string> w;
  std::size_t p = 0;
  while (p < tekst.size()) {
    std::size_t k = tekst.find("\r\n", p);
    std::string l = tekst.substr(p, k == std::string::npos ? std::string::npos : k - p);
    if (!l.empty() && l[0] == znak) w.push_back(l.substr(1));
    if (k == std::string::npos) break;
    p = k + 2;
  }
  return w;
}

std::string Pole(const std::string& linia, int n) {
  std::size_t p = 0;
  for (int i = 1; i < n; ++i) {
    p = linia.find('\t', p);
    if (p == std::string::npos) return "";
    ++p;
  }
  return linia.substr(p, linia.find('\t', p) - p);
}

RunResult Uruchom(Shop& s, const std::string& program, const std::string& rejestr = "1") {
  s.WriteInput("WE.TXT", rejestr);
  return s.Run(program, {"WE.TXT", "WY.TXT"});
}

// The device's name in the third header line of the output.
std::string NazwaUrzadzenia(const Shop& s) {
  auto naglowek = Linie(s.Read("WY.TXT"), '#');
  return naglowek.size() >= 3 ? naglowek[2] : "";
}

constexpr const char* ZUrzadzenia = " (identyfikator odczytany z urzadzenia)";

TEST(IdentyfikacjaESC, RejestrZBlokamiICache) {
  Shop s;
  s.Attach("1", "COM1:9600:MUX0:0", {.fixture = "register_wib.fix"}, 1);
  RunResult r = Uruchom(s, "RdDeviceId");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(NazwaUrzadzenia(s), std::string("Wib 4000 PLU II gen. ver. 02") + ZUrzadzenia);
  EXPECT_EQ(Linie(s.Read("WY.TXT"), '$'), std::vector<std::string>{"ABC12345678 "});
  EXPECT_EQ(s.Read("PROT.TXT"), "$COM1\tMUX\t\r\n");
  auto cache = Linie(s.Read("ECRTBUF.TXT"), '$');
  ASSERT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache[0], "ABC12345678 \t01\t116\tWib\t4000\tII\t02\tWib 4000 PLU II gen. ver. 02");

  // The second run takes the maximum PLU from the cache and writes nothing new.
  r = Uruchom(s, "RdDeviceId");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_NE(NazwaUrzadzenia(s).find("(identyfikator odczytany z urzadzenia i pliku "), std::string::npos);
  EXPECT_EQ(Linie(s.Read("ECRTBUF.TXT"), '$').size(), 1u);
  EXPECT_EQ(s.Read("PROT.TXT"), "$COM1\tMUX\t\r\n");
}

TEST(IdentyfikacjaESC, RejestrBezBlokowINumerInny) {
  Shop s;
  s.Attach("7", "COM1:9600:MUX0:0", {.fixture = "register_burik_old.fix"}, 1);
  RunResult r = Uruchom(s, "RdDeviceId", "7");
  ASSERT_EQ(r.status, 0) << s.Report();
  // Type, version and letter from FEh, the maximum PLU by the search.
  EXPECT_EQ(NazwaUrzadzenia(s), std::string("Burik 3000 PLU II gen. ver. 05") + ZUrzadzenia);
  EXPECT_EQ(Linie(s.Read("WY.TXT"), '$'), std::vector<std::string>{"BDE 98765432"});

  // The same line of KONFIG.TXT under another register number: error 22.
  s.AddKonfigLine("8\tCOM1:9600:MUX0:0\t1");
  r = Uruchom(s, "RdDeviceId", "8");
  EXPECT_EQ(r.status, 22);
  EXPECT_NE(s.Report().find("22\t; pod podanym skojarzeniem kasa o innym numerze"), std::string::npos);
}

TEST(IdentyfikacjaESC, RetransmisjaPoCiszyWStarcie) {
  Shop s;
  auto& dev = s.Attach("7", "COM1:9600:MUX0:0",
                       {.fixture = "register_burik_old.fix", .script = "esc=FE/1 silent\n"}, 1);
  RunResult r = Uruchom(s, "RdDeviceId", "7");
  EXPECT_EQ(r.status, 0) << s.Report();
  dev.Stop();
  EXPECT_NE(dev.Exchanges().find("> 1B FE"), std::string::npos);
}

TEST(IdentyfikacjaESC, RodzajeUrzadzen) {
  const struct {
    const char* opis;
    std::string profil;
    std::string nazwa;
    bool wCache;
  } przypadki[] = {
      {"first generation",
       "protocols esc\ntype 28\nversion 1\nletter A\nunique BUR00000001\nnumber 01\nblocks nak\nmax_plu 1500\n",
       "Burik 1500 PLU I gen. ver. 01", true},
      {"price checker",
       "protocols esc\ntype 109\nversion 1\nletter A\nunique CHK00000001\nnumber 01\nblocks nak\nmax_plu 2000\n",
       "Sprawdzarka cen 2000 PLU ver. 01", false},
      {"fiscal printer",
       "protocols esc\ntype 124\nversion 1\nletter A\nunique GLT00000001\nnumber 01\nblocks nak\n",
       "Glot II gen. ver. 01", true},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    Shop s;
    auto& dev = s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = "[profile]\n" + p.profil}, 1);
    RunResult r = Uruchom(s, "RdDeviceId");
    dev.Stop();
    ASSERT_EQ(r.status, 0) << s.Report() << dev.Exchanges();
    EXPECT_EQ(NazwaUrzadzenia(s), p.nazwa + ZUrzadzenia);
    EXPECT_EQ(s.Exists("ECRTBUF.TXT") && !Linie(s.Read("ECRTBUF.TXT"), '$').empty(), p.wCache);
  }
}

TEST(IdentyfikacjaESC, OdmowySekwencji) {
  const struct {
    const char* opis;
    std::string profil;
    int status;
    std::string nazwa;
    std::string numer;
  } przypadki[] = {
      // FEh refused: the type from FFh, the version from 5Bh, no letter.
      {"FEh refused",
       "protocols esc\ntype 103\nversion 5\nletter B\nseq_fe no\nunique BDE98765432\nnumber 01\nblocks nak\n",
       0, "Burik 4000 PLU II gen. ver. 05", "BDE 98765432"},
      // 71h refused and 54h says the number is missing: error 101.
      {"no unique number", "protocols esc\ntype 103\nversion 5\nletter B\nnumber 01\nblocks nak\nstatus54 16\n", 101,
       "", ""},
      {"unique number refused", "protocols esc\ntype 103\nversion 5\nletter B\nnumber 01\nblocks nak\n", 24, "", ""},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    Shop s;
    s.Attach("1", "COM1:9600:MUX0:0", {.fixtureText = "[profile]\n" + p.profil}, 1);
    RunResult r = Uruchom(s, "RdDeviceId");
    ASSERT_EQ(r.status, p.status) << s.Report();
    if (p.status != 0) {
      // The output still carries its header after the failed identification.
      EXPECT_EQ(Linie(s.Read("WY.TXT"), '#').size(), 3u);
      continue;
    }
    EXPECT_EQ(NazwaUrzadzenia(s), p.nazwa + ZUrzadzenia);
    EXPECT_EQ(Linie(s.Read("WY.TXT"), '$'), std::vector<std::string>{p.numer});
  }
}

TEST(BuforTypowKas, ZlyPlikUsunietyIBrakKoncaLinii) {
  Shop s;
  s.Attach("1", "COM1:9600:MUX0:0", {.fixture = "register_wib.fix"}, 1);
  // A line with letters in field 3: the file goes, the device is asked.
  s.Write("ECRTBUF.TXT", "$ABC12345678 \t01\tabc\tWib\t9\tII\t02\tWib 9 PLU II gen. ver. 02\r\n");
  RunResult r = Uruchom(s, "RdDeviceId");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(NazwaUrzadzenia(s), std::string("Wib 4000 PLU II gen. ver. 02") + ZUrzadzenia);
  EXPECT_EQ(Linie(s.Read("ECRTBUF.TXT"), '$').size(), 1u);

  // A file whose last line has no line end gets one before the new line;
  // the line of another device stays.
  Shop t;
  t.Attach("1", "COM1:9600:MUX0:0", {.fixture = "register_wib.fix"}, 1);
  const std::string inny = "$XYZ\t02\t103\tBurik\t3000\tII\t05\tBurik 3000 PLU II gen. ver. 05";
  t.Write("ECRTBUF.TXT", inny);
  r = Uruchom(t, "RdDeviceId");
  ASSERT_EQ(r.status, 0) << t.Report();
  EXPECT_EQ(t.Read("ECRTBUF.TXT"),
            inny + "\r\n$ABC12345678 \t01\t116\tWib\t4000\tII\t02\tWib 4000 PLU II gen. ver. 02\r\n");

  // A device's line whose maximum PLU differs from the device's answer: the
  // file is believed (the device is not asked).
  Shop u;
  u.Attach("1", "COM1:9600:MUX0:0", {.fixture = "register_wib.fix"}, 1);
  u.Write("ECRTBUF.TXT", "$ABC12345678 \t01\t116\tWib\t77\tII\t02\tWib 77 PLU II gen. ver. 02\r\n");
  r = Uruchom(u, "RdDeviceId");
  ASSERT_EQ(r.status, 0) << u.Report();
  EXPECT_EQ(NazwaUrzadzenia(u).substr(0, 27), "Wib 77 PLU II gen. ver. 02 ");
}

TEST(IdentyfikacjaESC, LinieNaglowkaIStatus) {
  Shop s;
  // The Wib register, with the status sequences 55h, 56h and 57h defined.
  s.Attach("1", "COM1:9600:MUX0:0",
           {.fixtureText = "[profile]\nprotocols esc\ntype 116\nversion 2\nletter A\nshortname Wib\n"
                           "unique ABC12345678\nnumber 01\nmax_plu 4000\nheader_len 24\nheader_lines 6\n"
                           "header.1 SKLEP SPOZYWCZY\nheader.2 ul. Polna 1\nheader.2.attr 3\nheader_answer_len 42\nblocks yes\n"
                           "seq.55.confirm 81\nseq.56.confirm 00\nseq.57.confirm 00\n"},
           1);
  RunResult r = Uruchom(s, "RdHeaderLines");
  ASSERT_EQ(r.status, 0) << s.Report();
  auto linie = Linie(s.Read("WY.TXT"), '$');
  ASSERT_EQ(linie.size(), 6u);
  EXPECT_EQ(linie[0], "1\tSKLEP SPOZYWCZY         \t0\t0");
  EXPECT_EQ(Pole(linie[1], 3), "1");  // attribute bits 0 and 1
  EXPECT_EQ(Pole(linie[1], 4), "1");
  EXPECT_EQ(Pole(linie[2], 2), std::string(24, ' '));

  r = Uruchom(s, "RdDeviceStatus");
  ASSERT_EQ(r.status, 0) << s.Report();
  linie = Linie(s.Read("WY.TXT"), '$');
  ASSERT_EQ(linie.size(), 48u);
  EXPECT_EQ(linie[0].substr(0, 3), "01\t");
  EXPECT_EQ(linie[16], "17\t1");  // 55h answered 81h: its first and eighth bit
  EXPECT_EQ(linie[17], "18\t0");
  EXPECT_EQ(linie[23], "24\t1");
  EXPECT_EQ(linie[47], "48\t?");  // 53h is not asked of a Polish register
}

TEST(DetekcjaProtokolu, NowyPortDopisanyIZmienionyProtokolNadpisany) {
  Shop s;
  s.Attach("2", "COM1:9600:MUX0:0", {.fixture = "printer_stx.fix"}, 1);
  // The port answered TervoESC last time; another port's line stays.
  s.Write("PROT.TXT", "$COM2\tMUX\t\r\n$COM1\tMUX\t\r\n");
  RunResult r = Uruchom(s, "RdDeviceId", "2");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(s.Read("PROT.TXT"), "$COM2\tMUX\t\r\n$COM1\tSTX\t\r\n");
  EXPECT_EQ(Linie(s.Read("WY.TXT"), '$'), std::vector<std::string>{"FPX00000001"});
  // A fiscal printer: no PLU and no generation part.
  EXPECT_EQ(NazwaUrzadzenia(s), std::string("FP Tervo ver. 03") + ZUrzadzenia);
  EXPECT_EQ(Linie(s.Read("ECRTBUF.TXT"), '$'),
            std::vector<std::string>{"FPX00000001\t02\t150\tFP Tervo\t?????\t0\t03\tFP Tervo ver. 03"});

  // Next time TervoSTX is tried first and the file stays as it is.
  r = Uruchom(s, "RdDeviceId", "2");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(s.Read("PROT.TXT"), "$COM2\tMUX\t\r\n$COM1\tSTX\t\r\n");

  // A register of another port is appended.
  Shop t;
  t.Attach("1", "COM1:9600:MUX0:0", {.fixture = "register_wib.fix"}, 1);
  t.Write("PROT.TXT", "$COM2\tSTX\t\r\n");
  r = Uruchom(t, "RdDeviceId");
  ASSERT_EQ(r.status, 0) << t.Report();
  EXPECT_EQ(t.Read("PROT.TXT"), "$COM2\tSTX\t\r\n$COM1\tMUX\t\r\n");
}

TEST(DetekcjaProtokolu, ZapisanySTXAleRejestrESCZParzystosciaZKonfiguracji) {
  // A register configured without parity: after the failed TervoSTX probe
  // the TervoESC probe keeps the configured parity and finds it.
  Shop s;
  s.Attach("1", "COM1:9600:MUX0:0:N", {.fixture = "register_wib.fix"}, 1);
  s.Write("PROT.TXT", "$COM1\tSTX\t\r\n");
  RunResult r = Uruchom(s, "RdDeviceId");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(s.Read("PROT.TXT"), "$COM1\tMUX\t\r\n");
}

TEST(IdentyfikacjaSTX, NowszyRejestrESCMowiacySTX) {
  Shop s;
  s.Attach("3", "COM1:9600:MUX0:0", {.fixture = "register_newer.fix"}, 1);
  RunResult r = Uruchom(s, "RdDeviceId", "3");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(Linie(s.Read("WY.TXT"), '$'), std::vector<std::string>{"NEW00000150"});
  EXPECT_EQ(NazwaUrzadzenia(s), std::string("Tervo Max 9999 PLU II gen. ver. 01") + ZUrzadzenia);
  EXPECT_EQ(s.Read("PROT.TXT"), "$COM1\tMUX\t\r\n");
}

TEST(IdentyfikacjaSTX, NowszyTypBezSTXZostajeWESC) {
  // Type 150 is tried in TervoSTX; a device that does not answer stays in
  // TervoESC, and its printer facts take that answer without a second try.
  Shop s;
  auto& dev = s.Attach(
      "1", "COM1:9600:MUX0:0",
      {.fixtureText = "[profile]\nprotocols esc\ntype 150\nversion 1\nletter A\nunique ESC00000150\nnumber 01\n"
                      "blocks nak\n"},
      1);
  RunResult r = Uruchom(s, "RdDeviceId");
  ASSERT_EQ(r.status, 0) << s.Report();
  EXPECT_EQ(NazwaUrzadzenia(s), std::string("Tervo II gen. ver. 01") + ZUrzadzenia);
  EXPECT_EQ(Linie(s.Read("WY.TXT"), '$'), std::vector<std::string>{"ESC 00000150"});
  dev.Stop();
  const std::string w = dev.Exchanges();
  std::size_t ile = 0;
  for (std::size_t p = w.find("58 54 52"); p != std::string::npos; p = w.find("58 54 52", p + 1)) ++ile;  // "XTR"
  EXPECT_EQ(ile, 1u);
}

TEST(IdentyfikacjaSTX, StatusIOdmowaKonczacaListe) {
  Shop s;
  s.Write("TRANS.TXT", "");
  // The identification asks "YSR" first; the fourth one (word 3) is refused.
  s.Attach("2", "COM1:9600:STX0:0", {.fixture = "printer_stx.fix", .script = "stx=YSR/4 refuse 12 R\n"}, 1);
  RunResult r = Uruchom(s, "RdDeviceStatus", "2");
  ASSERT_EQ(r.status, 0) << s.Report();
  auto linie = Linie(s.Read("WY.TXT"), '$');
  ASSERT_EQ(linie.size(), 64u);
  EXPECT_EQ(linie[0], "1\t0");
  EXPECT_EQ(linie[63], "64\t0");
  // Every frame is in the transmission log.
  const std::string log = s.Read("TRANS.TXT");
  EXPECT_NE(log.find("PC > x02|x1C|XTR|x1D|^|"), std::string::npos) << log.substr(0, 400);
  EXPECT_NE(log.find("PC < x02|"), std::string::npos);
  // An STX association is never probed nor written to the cache.
  EXPECT_FALSE(s.Exists("PROT.TXT") && !s.Read("PROT.TXT").empty());
}

TEST(IdentyfikacjaSTX, BladUrzadzeniaZJegoOpisem) {
  Shop s;
  auto& dev = s.Attach("2", "COM1:9600:STX0:0", {.fixture = "printer_stx.fix", .script = "stx=YSR/2 refuse 7 V\n"}, 1);
  RunResult r = Uruchom(s, "RdDeviceStatus", "2");
  EXPECT_EQ(r.status, 236);
  // The device's own wording, in lower case, after the table text.
  EXPECT_NE(s.Report().find("236\t; blad nr 7 sekcji dane protokolu TervoSTX (brak papieru)"), std::string::npos)
      << s.Report();
  dev.Stop();
  const std::string w = dev.Exchanges();
  EXPECT_NE(w.find("58 48 52"), std::string::npos);  // "XHR"
  EXPECT_NE(w.find("59 45 52"), std::string::npos);  // "YER"
}

TEST(IdentyfikacjaSTX, ZlaSumaRamkiToBlad23) {
  Shop s;
  s.Attach("2", "COM1:9600:STX0:0", {.fixture = "printer_stx.fix", .script = "stx=FNR corrupt 3\n"}, 1);
  RunResult r = Uruchom(s, "RdDeviceId", "2");
  EXPECT_EQ(r.status, 23) << s.Report();
  // The output still carries its three header lines.
  EXPECT_EQ(Linie(s.Read("WY.TXT"), '#').size(), 3u);
}

TEST(IdentyfikacjaSTX, PrzezTCP) {
  const struct {
    const char* skojarzenie;
    const char* profil;
    const char* numer;
  } przypadki[] = {{"COM1:9600:STX6:1", "printer_stx.fix", "FPX00000001"},
                   {"COM1:9600:MUX6:1", "register_wib.fix", "ABC12345678 "}};
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.skojarzenie);
    Shop s;
    s.Attach("1", p.skojarzenie, {.fixture = p.profil}, 2, "Kasa", "127.0.0.1:1:127.0.0.1:{port}:ABCDEFGH:2:1");
    s.WriteInput("WE.TXT", "1");
    RunResult r = s.Run("RdDeviceId", {"WE.TXT", "WY.TXT"});
    // The register number of the profile differs from 1 in the first one.
    if (std::string(p.profil) == "printer_stx.fix") {
      EXPECT_EQ(r.status, 22) << s.Report();
      EXPECT_EQ(checks::LiniaBleduRaportu(s), "#22\t; pod podanym skojarzeniem kasa o innym numerze");
      EXPECT_TRUE(Linie(s.Read("WY.TXT"), '$').empty());
    } else {
      ASSERT_EQ(r.status, 0) << s.Report();
      EXPECT_EQ(Linie(s.Read("WY.TXT"), '$'), std::vector<std::string>{p.numer});
    }
  }
}

}  // namespace
