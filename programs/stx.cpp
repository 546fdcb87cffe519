// Requests and answer fields under TervoSTX.
#include "programs/stx.h"

#include "frame/bledy.h"
#include "frame/napis.h"
#include "link/rodzaje.h"
#include "programs/wyjscie.h"

void WartoscPolaRamki(std::string_view tekst, char litera, uint8_t pole, TFraMeString* cel) {
  const Napis t(tekst);
  CStringToFrameString(t.c_str(), litera, cel, pole);
}

bool ZadanieTervoSTX(const char* mnemonik, std::initializer_list<const TFraMeString*> pola) {
  return WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, mnemonik, pola);
}

bool ZadanieONumer(const char* mnemonik, char litera, uint32_t numer) {
  Napis tekst;
  DolaczenieLiczby(tekst, numer);
  TFraMeString pole;
  WartoscPolaRamki(tekst.Widok(), litera, 0, &pole);
  return ZadanieTervoSTX(mnemonik, {&pole});
}

bool PoleOdpowiedzi(char litera, TFraMeString* cel) {
  return GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, litera, 1, 1, cel);
}

bool CalaLiczbaBezZnaku(std::string_view tekst, uint32_t* wartosc) {
  while (!tekst.empty() && tekst.front() == ' ') tekst.remove_prefix(1);
  while (!tekst.empty() && tekst.back() == ' ') tekst.remove_suffix(1);
  if (tekst.empty()) return false;
  uint64_t v = 0;
  for (char c : tekst)
    if (c < '0' || c > '9' || (v = v * 10 + static_cast<uint64_t>(c - '0')) > UINT32_MAX) return false;
  *wartosc = static_cast<uint32_t>(v);
  return true;
}

bool LiczbaWPoluOdpowiedzi(char litera, TFraMeString* cel) {
  if (!PoleOdpowiedzi(litera, cel)) return false;
  if (CalaLiczbaBezZnaku(cel->Widok(), &cel->value)) return true;
  UstawienieBledu(23);
  return false;
}

bool OdmowaPola(char litera) {
  constexpr int32_t KodPolaOdrzuconego = 12;
  const char t[2] = {litera, 0};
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
  if (NumerBledu || !ProtokolemTervoSTX() || !KasaV37()) return NumerBledu != 0;
  UstawienieBledu(BladWersji);
  return true;
}
