// The fiscal-memory facts of the device record as identification finds
// them in the device-data blocks of a simulated register: the numbers of
// the blocks (high byte first), the defaults without the blocks, and the
// header area of the fiscal memory computed from them and read record by
// record, with the bounds the device's numbers must keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/identyf.h"
#include "link/pamfisk.h"
#include "reserve/rekordy.h"
#include "test_goods_sim.h"

using namespace towary_testy;

namespace {

// A second-generation register (type 116, two check bytes per fiscal
// record) that offers its device-data blocks; `dodatki` adds profile lines.
std::string Profil(const std::string& dodatki, const std::string& rekordy = "") {
  return "[profile]\nprotocols esc\ntype 116\nversion 2\nletter A\nshortname Wib\nunique ABC12345678\n"
         "max_plu 4000\n" +
         dodatki + "[fiscal_memory]\n" + rekordy;
}

// The link up and the device record empty, as at the start of an operation;
// then the identification of the device from its blocks.
void Identyfikacja(const Symulator& s) {
  ASSERT_TRUE(Polaczono(s, ProtokolTervoESC, 0));
  ZerowanieSzczegolowychDanychOTypieUrzadzenia();
  ZerowanieTablicyDanychUrzadzeniaWKomputerze();
  ASSERT_TRUE(OdczytanoTypUrzadzeniaFizycznieZUrzadzenia()) << NumerBledu;
  ASSERT_EQ(SzczegoloweDaneOTypieUrzadzenia.KodTypu.Wartosc, 116);
}

// The fiscal records kept from an earlier test are forgotten.
void BezRekordowZTablicy() {
  ASSERT_TRUE(UstalonoDlugoscRekorduZPamieciFiskalnej());
  ASSERT_TRUE(UstalonoMaxNrRekorduObjetegoSumaKontrolna());
  ASSERT_TRUE(WykonanoResetTablicyRekordZPamieciFiskalnej());
}

struct Fakty {
  int32_t maxRekord, wielkosc, ram;
  uint8_t dlugosc, ackKey;
};

Fakty OdczytaneFakty() {
  auto& d = SzczegoloweDaneOTypieUrzadzenia;
  EXPECT_TRUE(UstalonoMaxNrRekorduObjetegoSumaKontrolna());
  EXPECT_TRUE(UstalonoWielkoscPamieciFiskalnej());
  EXPECT_TRUE(UstalonoWielkoscPamieciRAMiRTC());
  EXPECT_TRUE(UstalonoDlugoscRekorduZPamieciFiskalnej());
  EXPECT_TRUE(UstalonoCzyUrzadzenieZapisujeRekordyACKKEYGrandTotal());
  EXPECT_EQ(NumerBledu, 0);
  return {d.MaxNrRekorduObjetegoSumaKontrolna.Wartosc, d.WielkoscPamieciFiskalnej.Wartosc,
          d.WielkoscPamieciRAMiRTC.Wartosc, d.DlugoscRekorduZPamieciFiskalnej.Wartosc,
          d.ZapisRekordowACKKEYGrandTotal.Wartosc};
}

TEST(FaktyPamieciFiskalnej, ZBlokowUrzadzenia) {
  struct Przypadek {
    const char* opis;
    std::string profil;
    Fakty fakty;
  };
  // Numbers whose two bytes differ, so that the byte order shows.
  const Przypadek przypadki[] = {
      {"blocks with the device's numbers",
       "checksum_records 4660\nrecord_len 40\nfm_blocks 7\nram_size 548929\nack_key_gt 0\n",
       {4659, 524288, 548929, 40, 0}},
      {"numbers at the top of their bytes",
       "checksum_records 65535\nrecord_len 255\nfm_blocks 0\nram_size 16909060\nack_key_gt 3\n",
       {65534, 65536, 16909060, 255, 1}},
      {"blocks as the simulator has them by default", "", {2059, 131072, 0, 63, 1}},
      // Without blocks: the defaults and the tables by type.
      {"no blocks", "blocks nak\n", {2059, 131072, 548929, 63, 1}},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    Symulator sym(Profil(p.profil));
    Identyfikacja(sym);
    const Fakty f = OdczytaneFakty();
    EXPECT_EQ(f.maxRekord, p.fakty.maxRekord);
    EXPECT_EQ(f.wielkosc, p.fakty.wielkosc);
    EXPECT_EQ(f.ram, p.fakty.ram);
    EXPECT_EQ(f.dlugosc, p.fakty.dlugosc);
    EXPECT_EQ(f.ackKey, p.fakty.ackKey);
    // Each block asked once for all the facts.
    Rozlaczenie();
    sym.Stop();
    EXPECT_LE(sym.Sekwencje(0x1D).size(), 3u);
  }
}

// CRC-16 (polynomial A001h reflected, start 0) of the record bytes.
uint16_t Crc16(const std::vector<uint8_t>& b) {
  uint16_t c = 0;
  for (uint8_t v : b) {
    c ^= v;
    for (int i = 0; i < 8; ++i) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
  }
  return c;
}

// Record n as the register answers it to 9Ah, from position 1: status 0,
// the type byte FCh, the data bytes (the record number's low byte, then
// 1, 2, 3, ...) up to 59 of them, and the CRC-16 of type and data.
std::vector<uint8_t> ObrazRekordu(uint32_t n) {
  std::vector<uint8_t> r{0xFC, static_cast<uint8_t>(n & 0xFF)};
  for (int i = 1; r.size() < 60; ++i) r.push_back(static_cast<uint8_t>(i));
  const uint16_t crc = Crc16(r);
  r.push_back(static_cast<uint8_t>(crc & 0xFF));
  r.push_back(static_cast<uint8_t>(crc >> 8));
  r.insert(r.begin(), 0x00);
  return r;
}

std::string RekordyWProfilu(uint32_t od, uint32_t do_) {
  std::string t;
  for (uint32_t n = od; n <= do_; ++n) {
    char b[64];
    std::snprintf(b, sizeof b, "%u FC %02X", n, n & 0xFF);
    t += b;
    for (int i = 1; i < 59; ++i) {
      std::snprintf(b, sizeof b, " %02X", i);
      t += b;
    }
    t += "\n";
  }
  return t;
}

// The header area lies in records first..last: of the first from position
// c, of the last up to position e.
TEST(FaktyPamieciFiskalnej, ObszarNaglowka) {
  struct Przypadek {
    const char* opis;
    std::string profil;
    uint32_t pierwszy, c, ostatni, e, pelne, reszta, liczba;
  };
  // A memory of 65536 bytes in records of 63: 65536 mod 63 = 16.
  const Przypadek przypadki[] = {
      // (65536 - 256) mod 63 = 12: the area starts at byte 13 of record 1036.
      {"start at 256", "fm_blocks 0\nfm_start 256\n", 1036, 13, 1040, 16, 1036, 12, 1042},
      // The area ends on a record boundary: part of one record only.
      {"start at 16", "fm_blocks 0\nfm_start 16\n", 1041, 1, 1041, 16, 1040, 63, 1042},
      {"start at 17", "fm_blocks 0\nfm_start 17\n", 1039, 63, 1040, 16, 1039, 62, 1042},
      // Twice the memory: (131072 - 4096) mod 63 = 31.
      {"start at 4096 of 128 KB", "fm_blocks 1\nfm_start 4096\n", 2015, 32, 2080, 32, 2015, 31, 2082},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.opis);
    Symulator sym(Profil(p.profil + "checksum_records 4000\n", RekordyWProfilu(p.pierwszy, p.ostatni)));
    Identyfikacja(sym);
    BezRekordowZTablicy();
    ASSERT_TRUE(OdczytanoInformacjeOPamieciFiskalnej()) << NumerBledu;
    const auto& o = SzczegoloweDaneOTypieUrzadzenia.ObszarNaglowka;
    EXPECT_EQ(o.PierwszyRekord, p.pierwszy);
    EXPECT_EQ(o.PozycjaWPierwszymRekordzie, p.c);
    EXPECT_EQ(o.OstatniRekord, p.ostatni);
    EXPECT_EQ(o.PozycjaWOstatnimRekordzie, p.e);
    EXPECT_EQ(o.PelneRekordy, p.pelne);
    EXPECT_EQ(o.Reszta, p.reszta);
    EXPECT_EQ(o.LiczbaRekordow, p.liczba);
    // The area holds as many bytes as the start value, taken from the
    // records' answers in order.
    std::vector<uint8_t> oczekiwane;
    for (uint32_t n = p.pierwszy; n <= p.ostatni; ++n) {
      const auto r = ObrazRekordu(n);
      const uint32_t od = n == p.pierwszy ? p.c : 1, do_ = n == p.ostatni ? p.e : 63;
      for (uint32_t i = od; i <= do_; ++i) oczekiwane.push_back(r[i - 1]);
    }
    EXPECT_EQ(std::vector<uint8_t>(o.Bufor, o.Bufor + o.LiczbaBajtow), oczekiwane);
    // A second request is answered from the record.
    ASSERT_TRUE(OdczytanoInformacjeOPamieciFiskalnej());
    WykonanoResetTablicyRekordZPamieciFiskalnej();
    Rozlaczenie();
    sym.Stop();
    // Each record of the area asked once, by its number.
    std::vector<uint32_t> zapytane, oczekiwaneNumery;
    std::istringstream t(sym.Transkrypt());
    for (std::string l; std::getline(t, l);)
      if (auto k = l.find("# fiscal record "); k != std::string::npos)
        zapytane.push_back(static_cast<uint32_t>(std::stoul(l.substr(k + 16))));
    for (uint32_t n = p.pierwszy; n <= p.ostatni; ++n) oczekiwaneNumery.push_back(n);
    EXPECT_EQ(zapytane, oczekiwaneNumery);
  }
}

// Numbers that describe no area inside the memory: error 23, no record
// asked.
TEST(FaktyPamieciFiskalnej, ObszarPozaPamieciaBlad23) {
  const char* przypadki[] = {
      "record_len 0\n",                  // records of no length
      "fm_blocks 0\nfm_start 15\n",      // the area would begin before byte 0
      "fm_blocks 0\nfm_start 1\n",
      "fm_blocks 0\nrecord_len 64\nfm_start 0\n",  // an empty area
  };
  for (const char* p : przypadki) {
    SCOPED_TRACE(p);
    Symulator sym(Profil(p));
    Identyfikacja(sym);
    EXPECT_FALSE(OdczytanoInformacjeOPamieciFiskalnej());
    EXPECT_EQ(NumerBledu, 23);
    EXPECT_EQ(SzczegoloweDaneOTypieUrzadzenia.ObszarNaglowka.Odczytany, 0);
    Rozlaczenie();
    sym.Stop();
    EXPECT_TRUE(sym.Sekwencje(0x9A).empty());
  }
}

}  // namespace
