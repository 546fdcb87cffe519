// The link at the identification of a run: a TervoSTX device behind the
// ESC 01h multiplexer, a TervoESC device behind the modem controller (no
// TervoSTX frame can travel there), the price precision that must be the
// answer to its own request, and the channel range of the modem line with
// the controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "test_link_wspolne.h"

namespace {

using linkbb::DaneWyjscia;
using tervo::harness::RunResult;
using tervo::harness::Shop;

// The switch of the kind-3 multiplexer is ESC 01h and the channel also
// under TervoSTX, before the first frame; the printer on channel 2 is then
// identified.
TEST(LinkIdentyfikacja, TervoSTXZaMultiplekseremESC01h) {
  Shop s;
  auto& dev = s.Attach("2", "COM1:9600:STX3:2", {.fixture = "printer_stx.fix", .mux = 3, .channel = 2}, 1);
  s.WriteInput("WE.TXT", "2");
  RunResult r = s.Run("RdDeviceId", {"WE.TXT", "WY.TXT"});
  dev.Stop();
  ASSERT_EQ(r.status, 0) << s.Report() << dev.TranscriptText();
  EXPECT_EQ(DaneWyjscia(s), std::vector<std::string>{"FPX00000001"});
  const auto odPc = dev.BytesFromPc();
  ASSERT_GE(odPc.size(), 4u);
  EXPECT_EQ(std::vector<std::uint8_t>(odPc.begin(), odPc.begin() + 4), (std::vector<std::uint8_t>{0x1B, 0x01, 0x02, 0x02}))
      << dev.TranscriptText();
  EXPECT_TRUE(dev.HasNote("multiplexer channel 2"));
}

// Behind the controller only TervoESC sequences travel: the printer facts
// that the TervoSTX identification would decide (type 150) stay unknown and
// no frame is tried; the identification succeeds.
TEST(LinkIdentyfikacja, ZaKontroleremBezRamekTervoSTX) {
  Shop s;
  auto& dev = s.Attach("1", "COM1:9600:MUX7:1",
                       {.fixtureText = "[profile]\nprotocols esc\ntype 150\nversion 1\nletter A\nshortname Drukarka\n"
                                       "unique DRK000000150\nnumber 01\nblocks yes\n",
                        .controller = true},
                       2, "Kasa", "TERVO123:2:1");
  s.Write("TRANS.TXT", "");
  s.WriteInput("WE.TXT", "1");
  RunResult r = s.Run("RdDeviceId", {"WE.TXT", "WY.TXT"});
  dev.Stop();
  ASSERT_EQ(r.status, 0) << s.Report() << s.Read("TRANS.TXT");
  EXPECT_EQ(DaneWyjscia(s), std::vector<std::string>{"DRK000000150"});
  for (const auto& n : dev.Notes()) EXPECT_EQ(n.find(" stx "), std::string::npos) << n;
}

// A frame of another request and then silence, in place of the answer to
// the price-precision request: the run ends with the time-out, and no goods
// line is written at a precision that was never told.
TEST(LinkIdentyfikacja, PrecyzjaCenBezOdpowiedziToTimeout) {
  Shop s;
  auto& dev = s.Attach("3", "COM1:9600:STX6:1",
                       {.fixtureText = "[profile]\nprotocols stx\ntype 150\nversion 1\nletter A\nshortname Tervo Max\n"
                                       "unique NEW00000150\nnumber 03\nstx_kind ECR\nmax_plu 100\n"
                                       "price_precision 2\n[goods]\n",
                        .script = "stx=YYR/2 stray\n"},
                       2, "Kasa", "127.0.0.1:1:127.0.0.1:{port}:ABCDEFGH:1:1");
  s.WriteInput("WE.TXT", "3",
               {Shop::Line({"17", "Mleko", "1", "2", "3", "1", "0", "5901234567890", "1250", "0", "0", "1", "0", "2",
                            "opis", "5"})});
  RunResult r = s.Run("WrGoods", {"WE.TXT"});
  ASSERT_EQ(r.status, 0) << s.Report();
  s.WriteInput("WE.TXT", "3");
  r = s.Run("RdAllGoods", {"WE.TXT", "WY.TXT"});
  dev.Stop();
  EXPECT_EQ(r.status, 64) << s.Report() << dev.TranscriptText();
  EXPECT_TRUE(DaneWyjscia(s).empty());
  EXPECT_EQ(linkbb::WierszRaportu(s, 3), "0") << s.Report();
}

// The controller's frame flags hold the channel in three bits: a modem-line
// association with the controller names channels 1 to 8.
TEST(LinkIdentyfikacja, KanalMUX8PowyzejOsmiuToBlad16) {
  const struct {
    const char* skojarzenie;
    int blad;
  } przypadki[] = {
      {"COM1:9600:MUX8:8", 62},  // accepted; there is no port to open here
      {"COM1:9600:MUX8:9", 16},
      {"COM1:19200:MUX8:16", 16},
      {"COM1:9600:MUX8:0", 16},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.skojarzenie);
    Shop s;
    s.AddKonfigLine(std::string("1\t") + p.skojarzenie + "\t3\tKasa\tP123:TERVO123:5:5:1");
    s.WriteInput("WE.TXT", "1");
    RunResult r = s.Run("RdDeviceId", {"WE.TXT", "WY.TXT"});
    EXPECT_EQ(r.status, p.blad) << s.Report();
  }
}

}  // namespace
