// Article commands over TervoSTX.
#include "services/article.h"

#include <cstdio>

#include "frame/bledy.h"
#include "link/tervostx.h"
#include "link/typkasy.h"

// Asks the register over TervoSTX about its goods with a single "AIR" frame, then takes fields R,
// S, T and U from the answer one after another. It works in the shared command and answer frames,
// and nothing is sent while an error is already set.
bool OdczytanoInformacjeOTowarachProtokolemTervoSTX(int32_t* max, int32_t* ile, int32_t* najnizszy,
                                                    int32_t* najwyzszy) {
  if (NumerBledu != 0) return false;
  SetFrameHeaderForNextCommandId(&TF_RamkaDoPoslania);
  CStringToFrameString("AIR", 0, &TFS_Rozkaz);
  MergeTFraMeStrings(&TF_RamkaDoPoslania.data_section, 0, ZnakGS, {&TFS_Rozkaz});
  if (SendFrame(TF_RamkaDoPoslania) != 0) return false;
  if (ReceiveAnswerFrame(TF_RamkaDoPoslania, &TF_RamkaOdebrana)) return false;
  struct PoleInformacji {
    char Litera;
    int32_t* Cel;
  };
  const PoleInformacji pola[] = {{'R', max}, {'S', ile}, {'T', najnizszy}, {'U', najwyzszy}};
  for (const auto& p : pola) {
    TFraMeString s;
    if (!GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, p.Litera, 1, 1, &s)) return false;
    if (!FrameStringContainsIntNumber(&s, 0, false)) return false;
    *p.Cel = static_cast<int32_t>(s.value);
    // Field R also goes into the device record at once, as number and text, so the record stays
    // updated even when S, T or U then fails.
    if (p.Litera == 'R') {
      auto& f = SzczegoloweDaneOTypieUrzadzenia.MaksymalnyNumerTowaru;
      f.Wartosc = static_cast<int32_t>(s.value);
      char t[16];
      std::snprintf(t, sizeof t, "%u", s.value);
      f.Tekst = t;
      f.Znany = 1;
    }
  }
  return true;
}
