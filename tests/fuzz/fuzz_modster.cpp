// Arbitrary bytes into the controller's answer parser: the synchronisation
// hunt, the 7-in-8 decoding, the CRC check, the status table, two-part
// answers and the masking of the frame log; then the engine reads the
// answer buffer to its end.
//
// The first input byte chooses the sequence whose answer is awaited (the
// masking depends on it), its confirmation count and whether a first part
// is held.  The rest goes in twice: as it is (so the CRC is mostly wrong),
// and as the body of a frame with the right length and CRC, so that the
// status table and the answer buffer see the bytes too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "frame/bledy.h"
#include "frame/logi.h"
#include "frame/xorpro.h"
#include "link/modster.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/sockpro.h"

namespace {

struct Sekwencja {
  uint8_t Kod;
  uint8_t Podtabela;
};
constexpr Sekwencja Sekwencje[] = {{0xB0, 0}, {0xB1, 0}, {0x89, 0x25}, {0x89, 0x26}, {0x90, 0}, {0xA2, 0}};

uint16_t CRC16(const std::vector<uint8_t>& b) {
  int32_t c = 0;
  for (uint8_t x : b) UaktualnienieZmiennejCRC16(c, x);
  return static_cast<uint16_t>(c);
}

// "TERVO" and the coded body (L, the given bytes, the CRC).
std::vector<uint8_t> PoprawnaRamka(const uint8_t* dane, std::size_t n) {
  if (n > 219) n = 219;  // L is one byte
  std::vector<uint8_t> cialo{0};
  cialo.insert(cialo.end(), dane, dane + n);
  if (cialo.size() < 2) cialo.push_back(0);  // the status
  cialo[0] = static_cast<uint8_t>(IloscBajtowWRamcePoZabezpieczeniu(static_cast<int32_t>(cialo.size()) + 2));
  const uint16_t crc = CRC16(cialo);
  cialo.push_back(static_cast<uint8_t>(crc & 0xFF));
  cialo.push_back(static_cast<uint8_t>(crc >> 8));
  ZerowanieRamki();
  for (uint8_t b : cialo) WpisanieBajtuDoRamki(b, false);
  std::vector<uint8_t> w(Synchronizacja, Synchronizacja + DlugoscSynchronizacji);
  w.insert(w.end(), Ramka, Ramka + WskaznikZapisuDoRamki);
  return w;
}

void CzytanieOdpowiedzi() {
  const int32_t protokol = TypProtokoluTransmisji;
  TypProtokoluTransmisji = ProtokolTervoESCWRamkachKontrolera;
  for (int i = 0; i < 2048 && NumerBledu == 0; ++i) BajtOdebranyZUrzadzenia();
  TypProtokoluTransmisji = protokol;
  NumerBledu = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, std::size_t n) {
  if (n < 1) return 0;
  const uint8_t wybor = dane[0];
  ++dane;
  --n;

  // No line: a frame sent fails at once (no socket), but it marks the
  // sequence whose answer is awaited.
  TypTransportuTransmisji = TransportTCPIP;
  TypProtokoluTransmisji = ProtokolTervoESCWRamkachKontrolera;
  GniazdoTCPIP[SelektorTCPIP] = -1;
  LogowacTransmisje = 1;
  TymczasoweWylaczenieLoga = 0;
  const auto& s = Sekwencje[(wybor & 0x07) % (sizeof Sekwencje / sizeof Sekwencje[0])];
  std::memset(BajtyDoPoslania, 0, sizeof BajtyDoPoslania);
  BajtyDoPoslania[1] = s.Podtabela;
  NumerBledu = 0;
  PoslanieRamkiDoModemu(0, 1, 1, 0, 0, s.Kod, static_cast<uint8_t>(wybor >> 4), 2, 40, 0);
  NumerBledu = 0;
  OdebranoPierwszaCzescDanych = (wybor & 0x08) ? 1 : 0;
  MaksymalnyWskaznikOdczytuZBuforaModemu = (wybor & 0x08) ? 200 : 0;

  LogTransmisjiProtokolemDromix.Wyczysc();
  OdebranieRamkiZBloku(dane, n);
  if (NumerBledu == 0 || NumerBledu == 53) CzytanieOdpowiedzi();
  NumerBledu = 0;

  const std::vector<uint8_t> ramka = PoprawnaRamka(dane, n);
  OdebranieRamkiZBloku(ramka.data(), ramka.size());
  if (NumerBledu == 0 || NumerBledu == 53) CzytanieOdpowiedzi();
  NumerBledu = 0;
  // A second part after the first.
  OdebranieRamkiZBloku(ramka.data(), ramka.size());
  if (NumerBledu == 0) CzytanieOdpowiedzi();

  NumerBledu = 0;
  LogowacTransmisje = 0;
  LogTransmisjiProtokolemDromix.Wyczysc();
  return 0;
}
