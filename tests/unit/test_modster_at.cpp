// AT strings to the telephone modem, and the modem's answers that stand
// before a controller frame on the same line.
#include "test_modster_pomoc.h"

namespace {

using namespace modster_testy;

struct NapisAT {
  const char* Nazwa;
  std::string Tekst_;
  Bajty NaLinii;
};

const NapisAT NapisyAT[] = {
    {"ZakonczonyCR", "ATZ", Tekst("ATZ\r")},
    {"Wybieranie", "ATDT0221234567", Tekst("ATDT0221234567\r")},
    {"PlusyBezCR", "+++", Tekst("+++")},
    {"DwaPlusyZCR", "++", Tekst("++\r")},
    {"PlusyZeSpacjaZCR", "+++ ", Tekst("+++ \r")},
    {"RozlaczenieZCR", "ATH0", Tekst("ATH0\r")},
    {"NajwyzejDwiescie55Znakow", std::string(300, 'A'), Polacz({Bajty(255, 'A'), {0x0D}})},
};

class KontrolerNapisyAT : public KontrolerNaKablu, public ::testing::WithParamInterface<NapisAT> {};

TEST_P(KontrolerNapisyAT, BajtyNaLiniiIProtokolPrzywrocony) {
  const auto& n = GetParam();
  TypTransportuTransmisji = TransportModem;  // no carrier needed for AT strings
  PoslanieNapisuDoModemu(n.Tekst_.c_str());
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(TypProtokoluTransmisji, ProtokolTervoESCWRamkachKontrolera);
  EXPECT_EQ(Wyslane(n.NaLinii.size()), n.NaLinii);
  TypTransportuTransmisji = TransportPortSzeregowy;
}

INSTANTIATE_TEST_SUITE_P(Napisy, KontrolerNapisyAT, ::testing::ValuesIn(NapisyAT),
                         [](const auto& i) { return std::string(i.param.Nazwa); });

TEST_F(KontrolerNaKablu, PustyNapisNicNieWysyla) {
  PoslanieNapisuDoModemu("");
  PoslanieNapisuDoModemu(nullptr);
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_TRUE(Wyslane().empty());
}

TEST_F(KontrolerNaKablu, NapisPoBledzieNieIdzie) {
  UstawienieBledu(29);
  PoslanieNapisuDoModemu("ATZ");
  EXPECT_EQ(NumerBledu, 29);
  EXPECT_TRUE(Wyslane().empty());
}

TEST_F(KontrolerNaKablu, NapisNieDoWyslaniaToBlad32) {
  OdinicjujPortSzeregowy();
  SetTimeOutMs(50);
  PoslanieNapisuDoModemu("ATZ");
  EXPECT_EQ(NumerBledu, 32);
  EXPECT_EQ(TypProtokoluTransmisji, ProtokolTervoESCWRamkachKontrolera);
}

TEST_F(KontrolerNaKablu, OdpowiedziModemuPrzedRamkaSaPomijane) {
  // The modem answers every command; nobody reads those answers, so they
  // still stand on the line when the controller's first frame comes.
  u.Kroki({{4, Tekst("\r\nOK\r\n")},
           {5, Tekst("\r\nOK\r\n")},
           {DlugoscRamkiKodu(0), Polacz({Tekst("\r\nCONNECT 9600\r\n"), Odpowiedz(0, Tekst("DROMIX 02.15"))})}});
  PoslanieNapisuDoModemu("ATZ");
  PoslanieNapisuDoModemu("ATE0");
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(std::string(NumerWersjiProgramuKontroleraModemu()), "DROMIX 02.15");
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(Wyslane(9 + DlugoscRamkiKodu(0)), Polacz({Tekst("ATZ\rATE0\r"), RamkaKodu(1)}));
}

}  // namespace
