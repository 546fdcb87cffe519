// The article data commands "ADW", "ADR" and "ADD".
#include "services/artykul.h"

#include <cstdio>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/raport.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "link/rodzaje.h"
#include "link/tervostx.h"
#include "services/towary.h"

namespace {

// The letters of the goods line's fields 1 to 17, in order.
constexpr char LiteryPol[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'a'};
constexpr uint32_t LiczbaPol = sizeof LiteryPol;
constexpr uint32_t PoleKoduKreskowego = 8;
constexpr uint32_t PoleCeny = 9;
constexpr uint32_t PolePowiazanegoPLU = 16;
constexpr uint32_t PoleDaty = 17;

constexpr const char* Mnemoniki[] = {"ADW", "ADR", "ADD"};

// The fields a partial write sends: number, group, unit, barcode, price.
constexpr uint32_t PolaZapisuCzesciowego[] = {1, 4, 6, 8, 9};

// The checks of an "ADR" answer's fields.
enum class Sprawdzenie : uint8_t { Liczba, Flaga, Cena, Tekst };
constexpr Sprawdzenie SprawdzeniaOdczytu[] = {
    Sprawdzenie::Liczba, Sprawdzenie::Tekst, Sprawdzenie::Liczba, Sprawdzenie::Liczba, Sprawdzenie::Liczba,
    Sprawdzenie::Liczba, Sprawdzenie::Flaga, Sprawdzenie::Tekst,  Sprawdzenie::Cena,   Sprawdzenie::Flaga,
    Sprawdzenie::Flaga,  Sprawdzenie::Flaga, Sprawdzenie::Flaga,  Sprawdzenie::Liczba, Sprawdzenie::Tekst,
    Sprawdzenie::Liczba};

TFraMeString Pola[LiczbaPol];

// A number given with a minus is stored as its two's complement: it is not
// the PLU of that value.
bool LiczbaUjemnaWPolu(const TFraMeString& p) { return p.Widok().find('-') != std::string_view::npos; }

bool PoprawnaDataArtykulu(std::string_view t) {
  if (t.empty()) return true;
  if (t.size() != 10) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const bool kropka = i == 4 || i == 7;
    if (kropka ? t[i] != '.' : (t[i] < '0' || t[i] > '9')) return false;
  }
  return true;
}

// Fields A to P and a of a read answer, checked; true when all pass.  The
// answer must be the goods asked for: field A is the PLU of the request.
bool OdczytanoPolaOdpowiedzi(uint32_t plu, Napis& linia) {
  const TFraMeString& sekcja = TF_RamkaOdebrana.data_section;
  for (uint32_t i = 0; i < PolePowiazanegoPLU; ++i) {
    TFraMeString& p = Pola[i];
    if (!GetFieldFromSectionByDSC(sekcja, LiteryPol[i], 1, 1, &p)) return false;
    if (i == 0 && (!FrameStringContainsIntNumber(&p, 0, false) || p.value != plu || LiczbaUjemnaWPolu(p))) return false;
    switch (SprawdzeniaOdczytu[i]) {
      case Sprawdzenie::Liczba:
        if (!FrameStringContainsIntNumber(&p, 0, false)) return false;
        break;
      case Sprawdzenie::Flaga:
        if (!FrameStringContainsIntNumberFromSpecifiedRange(&p, 0, 1, 0, false)) return false;
        break;
      case Sprawdzenie::Cena:
        if (!FrameStringContainsPriceOrAmount(&p, GlobalPricePrecision, GetPrecision(2))) return false;
        // A whole number of the smallest unit, as the goods lines carry it.
        while (p.length > 1 && p.text[0] == '0') p.UstawTekst(p.Widok().substr(1));
        break;
      case Sprawdzenie::Tekst:
        break;
    }
  }
  TFraMeString& data = Pola[PoleDaty - 1];
  ResetFrameString(&data);
  if (KasaKenijska()) {
    if (!GetFieldFromSectionByDSC(sekcja, 'a', 1, 1, &data) || !PoprawnaDataArtykulu(data.Widok())) return false;
  }
  linia.Wyczysc();
  for (uint32_t i = 0; i < PolePowiazanegoPLU; ++i) {
    if (i) linia.Dolacz(ZnakOddzielajacyDane);
    if (i + 1 == PoleKoduKreskowego && Pola[i].length == 0) {
      linia.Dolacz("0000000000000");
      continue;
    }
    DolaczenieTekstuUrzadzeniaDoLinii(linia, Pola[i].Widok(), ZeroWTekscie::ZachowujeSzerokosc);
  }
  if (KasaKenijska()) {
    linia.Dolacz(ZnakOddzielajacyDane);
    linia.Dolacz(data.Widok());
  }
  return true;
}

// The values of a goods line to write; false with error 11 when one cannot
// be sent.
bool PrzygotowanoPolaZapisu(const Napis& linia) {
  for (uint32_t i = 0; i < LiczbaPol; ++i) {
    Napis pole;
    if (i + 1 == PoleDaty && !KasaKenijska()) pole.Wyczysc();
    else NapisZawieraDanaLubPustyString(linia.Widok(), i + 1, pole);
    if (i + 1 == PolePowiazanegoPLU && pole == std::string_view("-1")) pole.Wyczysc();
    CStringToFrameString(pole.c_str(), LiteryPol[i], &Pola[i], static_cast<uint8_t>(i + 1));
    if (NumerBledu) return false;
    if (i != 0) Pola[i].present = 0;
  }
  TFraMeString& kod = Pola[PoleKoduKreskowego - 1];
  if (FrameStringContainsIntNumberFromSpecifiedRange(&kod, 0, 0, 0, true)) {
    kod.UstawTekst({});
    kod.present = 1;
  }
  TFraMeString& cena = Pola[PoleCeny - 1];
  TFraMeString kopia = cena;
  if (!FrameStringContainsPriceOrAmount(&kopia, GetPrecision(2), GlobalPricePrecision)) {
    kopia = cena;
    if (!FrameStringContainsPriceOrAmount(&kopia, GlobalPricePrecision, GlobalPricePrecision)) {
      UstawienieBledu(11);
      DaneKompletneDoRaportu.Wejscie.NumerPola = PoleCeny;
      return false;
    }
  }
  cena.UstawTekst(kopia.Widok());
  return true;
}

}  // namespace

uint8_t ArticleDataOperation(uint8_t operacja, Napis& linia, uint32_t* nastepny) {
  if (NumerBledu) return NumerBledu;
  if (operacja > OperacjaArtykuluKasowanie) {
    UstawienieBledu(11);
    return NumerBledu;
  }
  uint32_t plu = 0;
  Napis pierwsze;
  if (NapisZawieraDana(linia.Widok(), 1, pierwsze)) PoprawnaLiczbaTypuLong(pierwsze.Widok(), &plu);

  SetFrameHeaderForNextCommandId(&TF_RamkaDoPoslania);
  CStringToFrameString(Mnemoniki[operacja], 0, &TFS_Rozkaz);
  TFraMeString& sekcja = TF_RamkaDoPoslania.data_section;
  if (operacja == OperacjaArtykuluZapis) {
    if (!PrzygotowanoPolaZapisu(linia)) return NumerBledu;
    if (CzesciowyZapisDanychOTowarze == 1) {
      const TFraMeString* p[5];
      for (std::size_t k = 0; k < 5; ++k) p[k] = &Pola[PolaZapisuCzesciowego[k] - 1];
      MergeTFraMeStrings(&sekcja, 0, ZnakGS, {&TFS_Rozkaz, p[0], p[1], p[2], p[3], p[4]});
    } else {
      MergeTFraMeStrings(&sekcja, 0, ZnakGS,
                         {&TFS_Rozkaz, &Pola[0], &Pola[1], &Pola[2], &Pola[3], &Pola[4], &Pola[5], &Pola[6],
                          &Pola[7], &Pola[8], &Pola[9], &Pola[10], &Pola[11], &Pola[12], &Pola[13], &Pola[14],
                          &Pola[15], &Pola[16]});
    }
  } else {
    CStringToFrameString(pierwsze.c_str(), 'A', &Pola[0]);
    if (NumerBledu) return NumerBledu;
    MergeTFraMeStrings(&sekcja, 0, ZnakGS, {&TFS_Rozkaz, &Pola[0]});
  }

  if (SendFrame(TF_RamkaDoPoslania) == 0) ReceiveAnswerFrame(TF_RamkaDoPoslania, &TF_RamkaOdebrana);

  TFraMeString q;
  if (NumerBledu == 0 && operacja != OperacjaArtykuluZapis) {
    UstawienieBledu(23);
    Napis odczytana;
    const bool pola = operacja == OperacjaArtykuluOdczyt ? OdczytanoPolaOdpowiedzi(plu, odczytana) : true;
    if (pola && GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, 'Q', 1, 1, &q) &&
        FrameStringContainsIntNumber(&q, 0, false)) {
      NumerBledu = 0;
      if (operacja == OperacjaArtykuluOdczyt) linia = odczytana;
      // A next PLU that does not lie above the one asked would never end a
      // walk through the goods.
      if (q.value != 0 && q.value <= plu) UstawienieBledu(23);
    } else {
      UstawienieBledu(23);
    }
  }
  if (nastepny) *nastepny = NumerBledu == 0 ? q.value : plu + 1;
  return NumerBledu;
}

void ArticleDataWrite(Napis& linia) {
  uint32_t wlasny = 0;
  ArticleDataOperation(OperacjaArtykuluZapis, linia, &wlasny);
}

uint8_t ArticleDataRead(Napis& linia, uint32_t* nastepny) {
  return ArticleDataOperation(OperacjaArtykuluOdczyt, linia, nastepny);
}

uint8_t ArticleDataDelete(Napis& linia, uint32_t* nastepny) {
  return ArticleDataOperation(OperacjaArtykuluKasowanie, linia, nastepny);
}
