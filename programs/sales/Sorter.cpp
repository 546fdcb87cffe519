// Sorter: marks, in a sales file, the lines that must not be counted:
// under TervoSTX the header lines after the first three, under TervoESC
// also every line of a PLU but its last.
#include <unistd.h>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "link/parametr.h"
#include "programs/program.h"
#include "services/sortpro.h"

namespace {

constexpr uint8_t BladZapisuZnacznika = 17;  // a mark that cannot be written is a write error

// Header lines after the first three become comments; data and comment
// lines stay; empty lines are passed over; anything else is error 11.
void OznaczenieNaglowkowTervoSTX() {
  int64_t pozycja = 0;
  if (!PrzesunietoWskaznikPliku(PlikWejsciowy, 1, 0, &pozycja)) return UstawienieBledu(11);
  Napis linia;
  for (;;) {
    const int64_t poczatek = pozycja;
    bool jest = OdczytanoZPlikuLinie(PlikWejsciowy, linia);
    pozycja += static_cast<int64_t>(linia.size() +
                                    (OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii ? KoniecLiniiTekstu.size() : 0));
    if (!jest) {
      if (OdczytanaLiniaZawieralaTylkoZnakKoncaLinii) continue;
      if (OdczytanaLiniaBylaZaDluga || OdczytanaLiniaBladOdczytu) UstawienieBledu(11);
      break;
    }
    const char znak = linia[0];
    if (znak == ZnakRozpoczynajacyNaglowek) {
      const char komentarz = ZnakRozpoczynajacyKomentarz;
      if (::pwrite(PlikWejsciowy, &komentarz, 1, poczatek) != 1) return UstawienieBledu(BladZapisuZnacznika);
    } else if (znak != ZnakRozpoczynajacyDane && znak != ZnakRozpoczynajacyKomentarz) {
      return UstawienieBledu(11);
    }
    if (!OdczytanaLiniaBylaZakonczonaZnakiemKoncaLinii) break;
  }
  ZapomnienieBuforaOdczytu(PlikWejsciowy);
}

}  // namespace

void Praca_Sorter() {
  if (NumerBledu) return;
  ZamknieciePliku(&PlikWejsciowy);
  if (!OtwartoPlik(&PlikWejsciowy, PelnaNazwaPlikuWejsciowego(), TrybOdczytZapis)) return UstawienieBledu(6);
  Napis linia;
  uint8_t zly = 0;
  for (int i = 0; i < 3; ++i)
    if (!OdczytanoZPlikuLinieNaglowka(PlikWejsciowy, linia, &zly)) return UstawienieBledu(11);
  if (TypProtokoluTransmisji == ProtokolTervoSTX) return OznaczenieNaglowkowTervoSTX();

  int64_t poczatek = 0;
  if (!PrzesunietoWskaznikPliku(PlikWejsciowy, 1, 0, &poczatek)) return UstawienieBledu(11);
  PoPierwszejLiniiWTrakcieObrobki = poczatek;
  if (PoprawniePosortowanoZUzyciemPlikuTymczasowego() || NumerBledu) return;
  // No temporary file could be made: the same marking in place.
  PosortowanoPlikWejsciowyBezPlikuTymczasowego(poczatek);
}
