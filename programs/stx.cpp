// Requests and answer fields under TervoSTX.
#include "programs/stx.h"

#include "frame/bledy.h"
#include "frame/napis.h"
#include "link/rodzaje.h"
#include "programs/polastx.h"

// Sends TervoSTX requests and picks fields out of the answers. The requests made here go through
// ZadanieTervoSTX and the shared TF_RamkaDoPoslania and TF_RamkaOdebrana, so PoleOdpowiedzi and
// IlePolOdpowiedzi see the latest answer and have to be called before another request.
bool ZadanieTervoSTX(const char* mnemonik, std::initializer_list<const TFraMeString*> pola) {
  return WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, mnemonik, pola);
}

bool ZadanieONumer(const char* mnemonik, char litera, uint32_t numer) {
  TFraMeString pole;
  NumerDoPola(numer, litera, &pole);
  return ZadanieTervoSTX(mnemonik, {&pole});
}

bool PoleOdpowiedzi(char litera, TFraMeString* cel) {
  return GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, litera, 1, 1, cel);
}

bool OdmowaPola(char litera) {
  constexpr int32_t KodPolaOdrzuconego = 12;
  const char t[2] = {litera, 0};
  // All three must agree; a refusal naming another letter gives false, and the error stays set
  // either way.
  return NumerBledu == 236 && NumerBleduRozszerzonego == KodPolaOdrzuconego && DodatkowyNapisDlaBleduRozszerzonego == t;
}

bool WartoscBitowa(const TFraMeString& pole, char litera, bool podpole, TFraMeString* cel) {
  const bool znaleziono = podpole ? GetSubfieldFromFieldByDSC(pole, litera, 1, 1, cel)
                                  : GetFieldFromSectionByDSC(pole, litera, 1, 1, cel);
  if (!znaleziono) return false;
  if (!FrameStringContainsIntNumberFromSpecifiedRange(cel, 0, 1, 0, false)) {
    UstawienieBledu(23);
    return false;
  }
  return true;
}

uint32_t IlePolOdpowiedzi(char litera) { return LiczbaCzesciZLitera(TF_RamkaOdebrana.data_section, ZnakGS, litera); }

bool OdmowaPrzypisanDlaKasyV37() {
  constexpr uint8_t BladWersji = 25;
  // One return serves two cases: with an error already set it gives true, and with none, outside
  // TervoSTX or the V37 family, false.
  if (NumerBledu || !ProtokolemTervoSTX() || !KasaV37()) return NumerBledu != 0;
  UstawienieBledu(BladWersji);
  return true;
}
