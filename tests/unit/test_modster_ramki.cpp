// Controller frames: check sums, the 7-in-8 code and the frames the PC
// sends, byte for byte.  The expected bytes were worked out by hand from
// the frame layout (body, CRC-16/ARC, groups of seven).
#include "test_modster_pomoc.h"

namespace {

using namespace modster_testy;

// ---- Check sums.

TEST(KontrolerSumy, ZnaneWartosciCRC) {
  int32_t crc16 = 0;
  uint32_t crc32 = 0xFFFFFFFFu;
  for (char c : std::string("123456789")) {
    UaktualnienieZmiennejCRC16(crc16, static_cast<uint8_t>(c));
    UaktualnienieZmiennejCRC32(crc32, static_cast<uint8_t>(c));
  }
  EXPECT_EQ(crc16, 0xBB3D);
  EXPECT_EQ(crc32 ^ 0xFFFFFFFFu, 0xCBF43926u);
  // The frame's own sum runs the same way.
  SumaCRC16 = 0;
  for (char c : std::string("123456789")) UaktualnienieSumyCRC16(static_cast<uint8_t>(c));
  EXPECT_EQ(SumaCRC16, 0xBB3D);
}

// ---- The 7-in-8 code.

struct Kodowanie {
  const char* Nazwa;
  Bajty Cialo;
  Bajty Zakodowane;
};

Bajty Kolejne(std::size_t n) {
  Bajty b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i + 1);
  return b;
}

const Kodowanie Kodowania[] = {
    {"BajtyOd01Do07", {1, 2, 3, 4, 5, 6, 7}, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87}},
    {"FFhNaPoczatkuGrupy", {0xFF}, {0xC0, 0xFF}},
    {"Bit7WKazdejPozycji",
     {0x80, 0x00, 0x90, 0x00, 0x00, 0x00, 0xFF, 0x81},
     {0xD1, 0x80, 0x80, 0x90, 0x80, 0x80, 0x80, 0xFF, 0xC0, 0x81}},
    {"CzternascieBajtow",
     Kolejne(14),
     {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x80, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E}},
    {"PietnascieBajtow",
     Kolejne(15),
     {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x80, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x80, 0x8F}},
};

class KontrolerKod7w8 : public ::testing::TestWithParam<Kodowanie> {};

TEST_P(KontrolerKod7w8, KodowanieIOdkodowanie) {
  const auto& k = GetParam();
  ZerowanieRamki();
  for (uint8_t b : k.Cialo) WpisanieBajtuDoRamki(b, true);
  EXPECT_EQ(Bajty(Ramka, Ramka + WskaznikZapisuDoRamki), k.Zakodowane);
  EXPECT_EQ(IloscBajtowWRamcePoZabezpieczeniu(static_cast<int32_t>(k.Cialo.size())),
            static_cast<int32_t>(k.Zakodowane.size()));
  for (uint8_t z : k.Zakodowane) EXPECT_NE(z & 0x80, 0);
  WskaznikOdczytuZRamki = 0;
  LicznikKolowyRamki = 0;
  Bajty odkodowane;
  for (std::size_t i = 0; i < k.Cialo.size(); ++i) odkodowane.push_back(BajtOdkodowanyZRamki());
  EXPECT_EQ(odkodowane, k.Cialo);
}

INSTANTIATE_TEST_SUITE_P(Ciala, KontrolerKod7w8, ::testing::ValuesIn(Kodowania),
                         [](const auto& i) { return std::string(i.param.Nazwa); });

TEST(KontrolerKod7w8Rozmiary, RozmiarPoZabezpieczeniu) {
  const std::pair<int32_t, int32_t> pary[] = {{0, 0}, {1, 2}, {6, 7}, {7, 8}, {8, 10}, {14, 16}, {15, 18}, {223, 255}};
  for (auto [n, z] : pary) EXPECT_EQ(IloscBajtowWRamcePoZabezpieczeniu(n), z) << n;
}

TEST(KontrolerKod7w8Rozmiary, PomocnikTestowZgodnyZRamkamiLiczonymiRecznie) {
  // Answer 00h with the data 06h: body 06 00 06 60 03.
  EXPECT_EQ(Odpowiedz(0x00, {0x06}), (Bajty{0x54, 0x45, 0x52, 0x56, 0x4F, 0x80, 0x86, 0x80, 0x86, 0xE0, 0x83}));
  // Answer 10h without data: body 05 10 02 9C.
  EXPECT_EQ(Odpowiedz(0x10), (Bajty{0x54, 0x45, 0x52, 0x56, 0x4F, 0x88, 0x85, 0x90, 0x82, 0x9C}));
}

// ---- Frames on the line.

struct RamkaNaLinii {
  const char* Nazwa;
  bool Sterujacy;
  uint8_t Kod, NConfirm, NSend, NAnswer;
  bool PotwierdzenieIDane, ZmiennaDlugosc, StatusNaPoczatku;
  uint8_t DlugoscRekordu;
  uint8_t Kanal;
  int32_t Szybkosc;
  Bajty Dane;
  Bajty Oczekiwane;
};

const RamkaNaLinii RamkiNaLinii[] = {
    // Body 0B 00 00 00 00 07 03 F8 F1: only the channel and speed bits.
    {"Kod7JednaIloscDzwonkow",
     true,
     7,
     0,
     0,
     0,
     false,
     false,
     false,
     0,
     1,
     9600,
     {0x03},
     {0x54, 0x45, 0x52, 0x56, 0x4F, 0x80, 0x8B, 0x80, 0x80, 0x80, 0x80, 0x87, 0x83, 0xE0, 0xF8, 0xF1}},
    // Body 0C 3A 01 00 00 1B 90 01 46 40: channel 3 (2), 19200 (08h),
    // confirmation then data (10h), TervoESC (20h).
    {"Sekwencja90hKanal3Szybkosc19200",
     false,
     0x90,
     1,
     1,
     0,
     true,
     false,
     false,
     0,
     3,
     19200,
     {0x01},
     {0x54, 0x45, 0x52, 0x56, 0x4F, 0x81, 0x8C, 0xBA, 0x81, 0x80, 0x80, 0x9B, 0x90, 0x80, 0x81, 0xC6, 0xC0}},
    // A control code carries no counts, no record length and no sequence
    // flags, whatever the caller passes.
    {"Kod6BezLicznikowIFlagSekwencji",
     true,
     6,
     9,
     9,
     9,
     true,
     true,
     true,
     9,
     1,
     9600,
     {},
     {0x54, 0x45, 0x52, 0x56, 0x4F, 0x81, 0x8A, 0x80, 0x80, 0x80, 0x80, 0x86, 0x80, 0xC0, 0xA8}},
    // Body 0A 00 00 00 00 06 80 A8: the repeat, no data.
    {"Kod6Powtorzenie",
     true,
     6,
     0,
     0,
     0,
     false,
     false,
     false,
     0,
     1,
     9600,
     {},
     {0x54, 0x45, 0x52, 0x56, 0x4F, 0x81, 0x8A, 0x80, 0x80, 0x80, 0x80, 0x86, 0x80, 0xC0, 0xA8}},
};

class KontrolerRamkiNaLinii : public KontrolerNaKablu, public ::testing::WithParamInterface<RamkaNaLinii> {};

TEST_P(KontrolerRamkiNaLinii, BajtyRamki) {
  const auto& r = GetParam();
  NrKanaluWKontrolerzeModemu = r.Kanal;
  SzybkoscTransmisjiMiedzyKasaIKontrolerem = r.Szybkosc;
  UstawienieDanych(r.Dane);
  PoslanieRamkiDoModemu(r.Sterujacy, !r.Sterujacy, r.PotwierdzenieIDane, r.ZmiennaDlugosc, r.StatusNaPoczatku, r.Kod,
                        r.NConfirm, r.NSend, r.NAnswer, r.DlugoscRekordu);
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(Wyslane(r.Oczekiwane.size()), r.Oczekiwane);
}

INSTANTIATE_TEST_SUITE_P(Ramki, KontrolerRamkiNaLinii, ::testing::ValuesIn(RamkiNaLinii),
                         [](const auto& i) { return std::string(i.param.Nazwa); });

// Control codes with their own data bytes, answered with status 00h.
struct KodZDanymi {
  const char* Nazwa;
  uint8_t Kod;
  Bajty Oczekiwane;
};

const KodZDanymi KodyZDanymi[] = {
    {"Kod1Wersja", 1, {0x54, 0x45, 0x52, 0x56, 0x4F, 0x81, 0x8A, 0x80, 0x80, 0x80, 0x80, 0x81, 0xC1, 0x80, 0xEA}},
    // "NOWEHASL": body 13 00 00 00 00 02 4E 4F 57 45 48 41 53 4C 8A 52.
    {"Kod2NoweHaslo", 2, {0x54, 0x45, 0x52, 0x56, 0x4F, 0x80, 0x93, 0x80, 0x80, 0x80, 0x80, 0x82,
                          0xCE, 0x80, 0xCF, 0xD7, 0xC5, 0xC8, 0xC1, 0xD3, 0xCC, 0xC0, 0x8A, 0xD2}},
    // "TERVO123": body 13 00 00 00 00 03 54 45 52 56 4F 31 32 33 41 F8.
    {"Kod3Autoryzacja", 3, {0x54, 0x45, 0x52, 0x56, 0x4F, 0x80, 0x93, 0x80, 0x80, 0x80, 0x80, 0x83,
                            0xD4, 0x80, 0xC5, 0xD2, 0xD6, 0xCF, 0xB1, 0xB2, 0xB3, 0xA0, 0xC1, 0xF8}},
    {"Kod4TimeoutNadawania300",
     4,
     {0x54, 0x45, 0x52, 0x56, 0x4F, 0x80, 0x8C, 0x80, 0x80, 0x80, 0x80, 0x84, 0xAC, 0xB0, 0x81, 0x9C, 0x94}},
    // Body 0C 00 00 00 00 05 07 00 12 64: the receive time-out 7.
    {"Kod5TimeoutOdbierania7",
     5,
     {0x54, 0x45, 0x52, 0x56, 0x4F, 0x80, 0x8C, 0x80, 0x80, 0x80, 0x80, 0x85, 0x87, 0x80, 0x80, 0x92, 0xE4}},
    {"Kod8NastepnaCzesc",
     8,
     {0x54, 0x45, 0x52, 0x56, 0x4F, 0x80, 0x8A, 0x80, 0x80, 0x80, 0x80, 0x88, 0x81, 0x80, 0xEC}},
    // Body 0C 00 00 00 00 09 21 00 C8 07: the extra parameters 21h, 00h.
    {"Kod9DodatkoweParametry",
     9,
     {0x54, 0x45, 0x52, 0x56, 0x4F, 0x80, 0x8C, 0x80, 0x80, 0x80, 0x80, 0x89, 0xA1, 0xA0, 0x80, 0xC8, 0x87}},
};

class KontrolerKodyZDanymi : public KontrolerNaKablu, public ::testing::WithParamInterface<KodZDanymi> {};

TEST_P(KontrolerKodyZDanymi, DaneKoduIZachowaneDaneWywolujacego) {
  const auto& k = GetParam();
  NowaAutoryzacja = "NOWEHASL";
  TimeoutNadawania = 300;
  TimeoutOdbierania = 7;
  DodatkoweParametry1WKontrolerzeModemu = 0x21;
  DodatkoweParametry2WKontrolerzeModemu = 0x00;
  const Bajty daneWywolujacego = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9};
  UstawienieDanych(daneWywolujacego);
  u.Kroki({{k.Oczekiwane.size(), Odpowiedz(0)}});
  PoslanieKoduSterujacegoDoModemu(k.Kod);
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(Wyslane(k.Oczekiwane.size()), k.Oczekiwane);
  EXPECT_EQ(Bajty(BajtyDoPoslania + 1, BajtyDoPoslania + 10), daneWywolujacego);
}

INSTANTIATE_TEST_SUITE_P(Kody, KontrolerKodyZDanymi, ::testing::ValuesIn(KodyZDanymi),
                         [](const auto& i) { return std::string(i.param.Nazwa); });

TEST_F(KontrolerNaKablu, KodySpozaTablicySaOdrzucaneBezWysylania) {
  for (uint8_t kod : {0, 10, 11, 255}) {
    NumerBledu = 0;
    PoslanieKoduSterujacegoDoModemu(kod);
    EXPECT_EQ(NumerBledu, 36) << int(kod);
    NumerBledu = 0;
    ObslugaDodatkowychRozkazowKM(kod);
    EXPECT_EQ(NumerBledu, 36) << int(kod);
  }
  EXPECT_TRUE(Wyslane().empty());
}

TEST_F(KontrolerNaKablu, NajdluzszaSekwencjaWRamceINaDluzszaBlad) {
  // 214 data bytes: a body of 223 bytes, 255 after coding.
  for (int i = 1; i <= 215; ++i) BajtyDoPoslania[i] = static_cast<uint8_t>(i);
  PoslanieRamkiDoModemu(0, 1, 0, 0, 0, 0x20, 0, 215, 0, 0);
  EXPECT_EQ(NumerBledu, 53);
  NumerBledu = 0;
  PoslanieRamkiDoModemu(0, 1, 0, 0, 0, 0x20, 0, 214, 0, 0);
  EXPECT_EQ(NumerBledu, 0);
  Bajty w = Wyslane(260);
  ASSERT_EQ(w.size(), 260u);
  EXPECT_EQ(w[5], 0xC0);  // group byte: L = FFh has bit 7
  EXPECT_EQ(w[6], 0xFF);
  // The last data byte (D6h, body position 221) in the last full group.
  Bajty cialo{0xFF, 0x20, 0, 0, 0, 0x1B, 0x20};
  for (int i = 1; i <= 214; ++i) cialo.push_back(static_cast<uint8_t>(i));
  uint16_t crc = CRC16Bitowo(cialo);
  cialo.push_back(static_cast<uint8_t>(crc & 0xFF));
  cialo.push_back(static_cast<uint8_t>(crc >> 8));
  Bajty oczekiwane = Polacz({Tekst("TERVO"), Kod7w8(cialo)});
  EXPECT_EQ(w, oczekiwane);
}

TEST_F(KontrolerNaKablu, SekwencjaSilnikaWRamce) {
  // 90h with one confirmation byte and the data byte 01h: one frame, the
  // ACK taken from the controller's answer.
  NrKanaluWKontrolerzeModemu = 3;
  SzybkoscTransmisjiMiedzyKasaIKontrolerem = 19200;
  BajtyDoPoslania[1] = 0x01;
  const Bajty ramka = {0x54, 0x45, 0x52, 0x56, 0x4F, 0x81, 0x8C, 0xBA, 0x81,
                       0x80, 0x80, 0x9B, 0x90, 0x80, 0x81, 0xC6, 0xC0};
  u.Kroki({{ramka.size(), Odpowiedz(0, {0x06})}});
  PoslanieSekwencjiSterujacej(0x90, 1, 1, 0);
  EXPECT_EQ(NumerBledu, 0);
  EXPECT_EQ(Wyslane(ramka.size()), ramka);
}

TEST_F(KontrolerNaKablu, FlagiSekwencjiZeStatusemIRekordami) {
  // A2h with 56 answer bytes: records of 11 bytes (position 5), no
  // confirmation and no data; E5h is status first (40h).
  struct Przypadek {
    uint8_t Kod, NConfirm, NSend, NAnswer, Flagi, Rekord;
  };
  const Przypadek przypadki[] = {{0xA2, 1, 0, 56, 0x20, 11}, {0xE5, 0, 0, 1, 0x60, 0}, {0x20, 0, 2, 0, 0x20, 0}};
  for (const auto& p : przypadki) {
    Bajty pola{p.Flagi, p.NConfirm, p.NAnswer, p.Rekord, 0x1B, p.Kod};
    for (int i = 0; i < p.NSend; ++i) pola.push_back(0x55);
    Bajty ramka = RamkaKontrolera(pola);
    Bajty odpowiedz = p.Kod == 0xE5 ? Odpowiedz(0, {0xFD}) : Odpowiedz(0, {0x06, 0x00, 0xFF});
    for (int i = 1; i <= p.NSend; ++i) BajtyDoPoslania[i] = 0x55;
    u.Kroki({{ramka.size(), odpowiedz}});
    PoslanieSekwencjiSterujacej(p.Kod, p.NConfirm, p.NSend, p.NAnswer);
    EXPECT_EQ(NumerBledu, 0) << std::hex << int(p.Kod);
    u.CzekajNaSkrypt();
  }
  Bajty oczekiwane;
  for (const auto& p : przypadki) {
    Bajty pola{p.Flagi, p.NConfirm, p.NAnswer, p.Rekord, 0x1B, p.Kod};
    for (int i = 0; i < p.NSend; ++i) pola.push_back(0x55);
    Bajty r = RamkaKontrolera(pola);
    oczekiwane.insert(oczekiwane.end(), r.begin(), r.end());
  }
  EXPECT_EQ(Wyslane(oczekiwane.size()), oczekiwane);
}

TEST_F(KontrolerNaKablu, LiniaModemuBezNosnejToBlad30) {
  // A pseudo terminal has no carrier: on the modem line nothing goes out.
  TypTransportuTransmisji = TransportModem;
  EXPECT_FALSE(AktywnaLiniaCD());
  PoslanieKoduSterujacegoDoModemu(1);
  EXPECT_EQ(NumerBledu, 30);
  NumerBledu = 0;
  OdebranieRamkiZModemu();
  EXPECT_EQ(NumerBledu, 30);
  NumerBledu = 0;
  ObslugaDodatkowychRozkazowKM(7);
  EXPECT_EQ(NumerBledu, 30);
  EXPECT_TRUE(Wyslane().empty());
  TypTransportuTransmisji = TransportPortSzeregowy;
  EXPECT_TRUE(AktywnaLiniaCD());
  TypTransportuTransmisji = TransportTCPIP;
  EXPECT_TRUE(AktywnaLiniaCD());
  TypTransportuTransmisji = TransportPortSzeregowy;
}

}  // namespace
