// The fiscal-memory record reader over TervoSTX ("RRR") and TervoESC (9Ah on
// second-generation registers, E5h on first-generation ones).
#include "services/rekorpro.h"

#include <cstdio>
#include <string_view>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/napzbpro.h"
#include "frame/skladnia.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/pamfisk.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "link/typkasy.h"

namespace {

constexpr uint8_t BladNiepoprawnaOdpowiedz = 23;
constexpr uint8_t BladTimeoutuOdbioru = 21;
constexpr uint8_t BladSumyKontrolnej = 46;

constexpr uint8_t KodRekorduDrugiejGeneracji = 0x9A;
constexpr uint8_t KodRekorduPierwszejGeneracji = 0xE5;
// Bounds the requests for one record on a second-generation register when the check of the answer
// keeps failing; a transmission error ends the reading at once.
constexpr int ProbOdczytuRekordu = 100;
// The number FFFFh is never sent: the register reads it as this record.
constexpr uint16_t NumerZamiastFFFFh = 2076;
// TervoSTX records carry this bit in byte 0, TervoESC records in the type byte itself. A clear bit
// is written as 1 and a set bit as 0.
constexpr uint8_t FlagaRekorduKasowaniaRAM = 0x40;

// Kinds of records by the type byte (with 40h set), per protocol and
// generation; 0 is a kind not in the table ("?").
struct RodzajRekorduFiskalnego {
  uint8_t Typ;
  uint8_t Rodzaj;
};

// Kinds 4 and 5 are missing here because in this protocol they are recognised by byte 0 and the
// check, before the table is consulted.
constexpr RodzajRekorduFiskalnego RodzajeTervoSTX[] = {
    {0xFC, 1}, {0xFA, 2}, {0xEE, 3}, {0xDE, 6}, {0xF4, 7}, {0xF2, 8}, {0xE6, 9},
};
constexpr RodzajRekorduFiskalnego RodzajeDrugiejGeneracji[] = {
    {0xFC, 1}, {0xFA, 2}, {0xEE, 3}, {0xFE, 4}, {0xFF, 5}, {0xDE, 6},
};
// The same type byte can mean different kinds per generation: FEh is kind 5 here but kind 4 on
// second-generation registers, so the tables must not be merged.
constexpr RodzajRekorduFiskalnego RodzajePierwszejGeneracji[] = {
    {0xFA, 1}, {0xFB, 2}, {0xFC, 3}, {0xFD, 4}, {0xFE, 5},
};

template <std::size_t N>
uint8_t RodzajZTablicy(const RodzajRekorduFiskalnego (&t)[N], uint8_t typ) {
  for (const auto& r : t)
    if (r.Typ == typ) return r.Rodzaj;
  return 0;
}


// The kinds with a layout of their own. Kinds 7 to 9 of the TervoSTX table have none, so their
// lines stop after the date field.
constexpr uint8_t RodzajRaportuDobowego = 1;
constexpr uint8_t RodzajZmianyStawek = 2;
constexpr uint8_t RodzajKasowaniaRAM = 3;
constexpr uint8_t RodzajUszkodzony = 4;
constexpr uint8_t RodzajPusty = 5;
constexpr uint8_t RodzajZmianyWaluty = 6;

// Builds one output line in a Napis owned by the caller, which must outlive this object.
// Construction empties the target, so an earlier line in it is lost.
class LiniaRekordu {
 public:
  explicit LiniaRekordu(Napis& cel) : n_(cel) { n_.Wyczysc(); }
  void Dolacz(std::string_view s) { n_.Dolacz(s); }
  void Tab() { n_.Dolacz(ZnakOddzielajacyDane); }
  void Liczba(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%u", v);
    n_.Dolacz(b);
  }
  // An amount of five bytes, lowest first; with `odwrocona` every bit is
  // inverted.
  void Kwota(std::span<const uint8_t> b, std::size_t od, bool odwrocona) {
    // A byte past the end of the record is taken as 0 before the inversion. Inverted amounts make
    // a field of five FFh bytes come out as zero.
    uint8_t k[5] = {};
    for (std::size_t i = 0; i < 5; ++i) {
      uint8_t v = od + i < b.size() ? b[od + i] : 0;
      k[i] = odwrocona ? static_cast<uint8_t>(~v) : v;
    }
    n_.Dolacz(NapisZBajtowOpisujacych(k, 0, 4, 0));
  }
  // Takes the high byte first, as the records store rates, and swaps the pair into the
  // lowest-first order that Kwota also uses.
  void Stawka(uint8_t wysoki, uint8_t niski) {
    const uint8_t b[2] = {niski, wysoki};
    n_.Dolacz(NapisZBajtowOpisujacych(b, 0, 1, 2));
  }
  // Device characters: a byte that would break the line becomes a space.
  void Znak(uint8_t c) {
    // Zero bytes are dropped, not replaced, so a short text leaves no padding in its field.
    if (c == 0) return;
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    for (std::size_t i = 0; i < KoniecLiniiTekstu.size(); ++i)
      if (static_cast<uint8_t>(KoniecLiniiTekstu[i]) == c) c = ' ';
    n_.Dolacz(static_cast<char>(c));
  }

 private:
  Napis& n_;
};

// Reads past the end give 0, so the formatters can use fixed offsets on records of varying length.
uint8_t Bajt(std::span<const uint8_t> b, std::size_t i) { return i < b.size() ? b[i] : 0; }

// PoleC serves both the request and the answer, so after the answer is parsed it no longer holds
// what was sent.
TFraMeString PoleC, PoleD;

}  // namespace

// ---- TervoSTX ----------------------------------------------------------------------

bool OdczytnoDaneZRekorduWersjaTervoSTX(int32_t numer, std::span<uint8_t> cel) {
  // Fills cel with the raw bytes of one record and returns true only when the whole record was
  // decoded. A pending error stops it before anything is sent.
  if (NumerBledu) return false;
  if (!UstalonoDlugoscRekorduZPamieciFiskalnej()) return false;
  const int32_t dlugosc = SzczegoloweDaneOTypieUrzadzenia.DlugoscRekorduZPamieciFiskalnejTervoSTX.Wartosc;
  // The record length belongs to the connected device, so it is checked against the caller's
  // buffer before any byte is written there.
  if (dlugosc <= 0 || static_cast<std::size_t>(dlugosc) > cel.size()) {
    UstawienieBledu(BladNiepoprawnaOdpowiedz);
    return false;
  }
  char tekst[16];
  std::snprintf(tekst, sizeof tekst, "%d", numer);
  SetFrameHeaderForNextCommandId(&TF_RamkaDoPoslania);
  CStringToFrameString("RRR", 0, &TFS_Rozkaz);
  CStringToFrameString(tekst, 'C', &PoleC);
  MergeTFraMeStrings(&TF_RamkaDoPoslania.data_section, 0, ZnakGS, {&TFS_Rozkaz, &PoleC});
  if (SendFrame(TF_RamkaDoPoslania) != 0) return false;
  if (ReceiveAnswerFrame(TF_RamkaDoPoslania, &TF_RamkaOdebrana)) return false;

  const TFraMeString& ds = TF_RamkaOdebrana.data_section;
  // The error is set in advance so that each early return below reports it; only a fully decoded
  // record clears it.
  UstawienieBledu(BladNiepoprawnaOdpowiedz);
  // The answer must repeat the requested number, otherwise the data of another record would be
  // written under this one.
  if (!GetFieldFromSectionByDSC(ds, 'C', 1, 1, &PoleC) || !FrameStringContainsIntNumber(&PoleC, 0, false) ||
      PoleC.value != static_cast<uint32_t>(numer))
    return false;
  // The data come as hexadecimal text, two characters a byte, so a 44-byte record needs exactly 88
  // characters.
  if (!GetFieldFromSectionByDSC(ds, 'D', 1, 1, &PoleD) || PoleD.length != 2 * dlugosc) return false;
  for (int32_t k = 0; k < dlugosc; ++k) {
    uint8_t b = 0;
    // A pair that is not hexadecimal ends the decoding with cel partly filled; callers must not
    // use it after false.
    if (!PoprawnaLiczbaHEXTypuByte(std::string_view(PoleD.text + 2 * k, 2), &b)) return false;
    cel[static_cast<std::size_t>(k)] = b;
  }
  UstawienieBledu(0);
  return true;
}

void LiniaRekorduFiskalnegoTervoSTX(int32_t numer, std::span<const uint8_t> r, bool noweRekordy, Napis& cel) {
  uint8_t rodzaj = 0;
  // Byte 0 is judged before the check sum because it alone marks an empty or damaged record. The
  // CRC starts at byte 1 and includes the stored check bytes, so an intact record gives 0.
  if (Bajt(r, 0) == 0xFF)
    rodzaj = RodzajPusty;
  else if (Bajt(r, 0) == 0xFE)
    rodzaj = RodzajUszkodzony;
  else if (r.size() < 2 || CRC16(r.data() + 1, r.size() - 1) != 0)
    rodzaj = RodzajUszkodzony;
  else
    rodzaj = RodzajZTablicy(RodzajeTervoSTX, Bajt(r, 1));

  LiniaRekordu l(cel);
  char b[32];
  std::snprintf(b, sizeof b, "%d", numer);
  l.Dolacz(b);
  l.Tab();
  if (rodzaj == 0) {
    l.Dolacz(std::string_view(&ZnakOznaczajacyNieznaneDane, 1));
    return;
  }
  l.Liczba(rodzaj);
  if (rodzaj == RodzajUszkodzony || rodzaj == RodzajPusty) return;
  l.Tab();
  // The low byte comes first: 2Ch 01h gives 44 + 256 = 300.
  l.Liczba(Bajt(r, 5) + 256u * Bajt(r, 6));
  l.Tab();
  // The bytes are printed by their hexadecimal digits, so 25h appears as 25, not 37.
  std::snprintf(b, sizeof b, "%02x.%02x.%02x", Bajt(r, 2), Bajt(r, 3), Bajt(r, 4));
  l.Dolacz(b);
  l.Tab();
  if (rodzaj == RodzajKasowaniaRAM || rodzaj == RodzajZmianyWaluty) {
    std::snprintf(b, sizeof b, "%02x:%02x", Bajt(r, 7), Bajt(r, 8));
    l.Dolacz(b);
    l.Tab();
  }
  switch (rodzaj) {
    case RodzajRaportuDobowego: {
      // In the older layout seven amounts of five bytes fill bytes 7 to 41 and the counter follows
      // at 42. The newer layout starts them at 9 and keeps the counter at 79.
      const std::size_t licznik = noweRekordy ? 79 : 42;
      l.Liczba(Bajt(r, licznik) + 256u * Bajt(r, licznik + 1));
      const std::size_t pierwsza = noweRekordy ? 9 : 7;
      for (std::size_t k = 0; k < 7; ++k) {
        l.Tab();
        l.Kwota(r, pierwsza + 5 * k, true);
      }
      break;
    }
    case RodzajZmianyStawek:
      for (std::size_t k = 0; k < 7; ++k) {
        l.Tab();
        const uint8_t wysoki = Bajt(r, 7 + 2 * k), niski = Bajt(r, 8 + 2 * k);
        // Both bytes must match here; 80h or 40h with a nonzero low byte is written as an ordinary
        // rate.
        if (wysoki == 0x80 && niski == 0)
          l.Dolacz("REZERWA");
        else if (wysoki == 0x40 && niski == 0)
          l.Dolacz("ZWOLNIONA");
        else
          l.Stawka(wysoki, niski);
      }
      break;
    case RodzajKasowaniaRAM: l.Dolacz(Bajt(r, 0) & FlagaRekorduKasowaniaRAM ? "0" : "1"); break;
    case RodzajZmianyWaluty:
      for (std::size_t k = 9; k <= 11; ++k) l.Znak(Bajt(r, k));
      break;
    default: break;
  }
}

void OdczytajDaneZRekorduIZapiszJeNaDyskWersjaTervoSTX(int32_t numer) {
  if (NumerBledu) return;
  uint8_t rekord[NajdluzszyRekordFiskalnyTervoSTX] = {};
  if (!OdczytnoDaneZRekorduWersjaTervoSTX(numer, rekord)) return;
  // Read only after the successful call above, which has established the length and made sure it
  // fits the buffer.
  const auto dlugosc =
      static_cast<std::size_t>(SzczegoloweDaneOTypieUrzadzenia.DlugoscRekorduZPamieciFiskalnejTervoSTX.Wartosc);
  Napis linia;
  LiniaRekorduFiskalnegoTervoSTX(numer, std::span<const uint8_t>(rekord, dlugosc),
                                 UrzadzenieZRekordamiFiskalnymiNowegoTypu(), linia);
  ZapisanoLinieWyjscia(linia);
}

// ---- TervoESC -------------------------------------------------------------------------

void LiniaRekorduFiskalnegoTervoESC(uint16_t wyslany, uint8_t typWe, std::span<const uint8_t> b, bool drugaGeneracja,
                                    Napis& cel) {
  LiniaRekordu l(cel);
  char t[32];
  std::snprintf(t, sizeof t, "%04u", wyslany);
  l.Dolacz(t);
  l.Tab();
  // The flag is taken before the bit is forced on for the table search. On a second-generation
  // register AEh and EEh both give kind 3, the first written with 1, the second with 0.
  const bool flagaRAM = (typWe & FlagaRekorduKasowaniaRAM) == 0;
  const uint8_t typ = typWe | FlagaRekorduKasowaniaRAM;
  const uint8_t rodzaj = drugaGeneracja ? RodzajZTablicy(RodzajeDrugiejGeneracji, typ)
                                        : RodzajZTablicy(RodzajePierwszejGeneracji, typ);
  if (rodzaj == 0) {
    l.Dolacz(std::string_view(&ZnakOznaczajacyNieznaneDane, 1));
    return;
  }
  l.Liczba(rodzaj);
  if (rodzaj == RodzajUszkodzony || rodzaj == RodzajPusty) return;
  l.Tab();
  // Kind 3 has a single-byte number at byte 4; the other kinds use two bytes, lowest first.
  l.Liczba(rodzaj == RodzajKasowaniaRAM ? Bajt(b, 4) : Bajt(b, 4) + 256u * Bajt(b, 5));
  l.Tab();
  std::snprintf(t, sizeof t, "%02X.%02X.%02X", Bajt(b, 1), Bajt(b, 2), Bajt(b, 3));
  l.Dolacz(t);
  l.Tab();
  // Each of the four bytes holds one digit: 1, 2, 3, 0 gives 12:30.
  auto godzina = [&](std::size_t od) {
    std::snprintf(t, sizeof t, "%u%u:%u%u", Bajt(b, od), Bajt(b, od + 1), Bajt(b, od + 2), Bajt(b, od + 3));
    l.Dolacz(t);
  };
  switch (rodzaj) {
    case RodzajRaportuDobowego:
      l.Liczba(Bajt(b, 41) + 256u * Bajt(b, 42));
      for (std::size_t k = 0; k < 7; ++k) {
        l.Tab();
        // Only second-generation registers store the amounts inverted.
        l.Kwota(b, 6 + 5 * k, drugaGeneracja);
      }
      break;
    case RodzajZmianyStawek: {
      const std::size_t ile = drugaGeneracja ? 7 : 6;
      const uint8_t znacznikRezerwy = drugaGeneracja ? 0x80 : 0xFF;
      for (std::size_t k = 0; k < ile; ++k) {
        if (k) l.Tab();
        const uint8_t wysoki = Bajt(b, 6 + 2 * k), niski = Bajt(b, 7 + 2 * k);
        // Unlike in TervoSTX records, the high byte alone decides, and the reserve mark depends on
        // the generation. First-generation registers have six rates and no exempt mark.
        if (wysoki == znacznikRezerwy)
          l.Dolacz("REZERWA");
        else if (drugaGeneracja && wysoki == 0x40)
          l.Dolacz("ZWOLNIONA");
        else
          l.Stawka(wysoki, niski);
      }
      break;
    }
    case RodzajKasowaniaRAM:
      godzina(drugaGeneracja ? 6 : 5);
      l.Tab();
      l.Dolacz(flagaRAM ? "1" : "0");
      break;
    case RodzajZmianyWaluty:
      godzina(6);
      l.Tab();
      for (std::size_t k = 56; k <= 58; ++k) l.Znak(Bajt(b, k));
      break;
    default: break;
  }
}

void OdczytajDaneZRekorduIZapiszJeNaDyskWersjaTervoESC(int32_t numer) {
  if (NumerBledu) return;
  // Only the low 16 bits are sent. The line later shows the number actually sent, so a request for
  // 65535 appears as 2076.
  uint16_t wyslany = static_cast<uint16_t>(numer & 0xFFFF);
  if (wyslany == 0xFFFF) wyslany = NumerZamiastFFFFh;
  // Puts the number into the request, low byte first, and is called again before each sending.
  auto dane = [&] {
    BajtyDoPoslania[1] = static_cast<uint8_t>(wyslany & 0xFF);
    BajtyDoPoslania[2] = static_cast<uint8_t>(wyslany >> 8);
  };
  const bool drugaGeneracja = KasaIIGeneracji();
  uint8_t typ = 0;
  if (drugaGeneracja) {
    // A device with two check bytes answers a status, the type byte, the
    // data and a CRC-16 over type, data and check bytes; a device with one
    // answers the type byte, the data and an XOR byte over data and check.
    const bool dwaBajty = KasaZwracajacaPodwojnyBajtWeryfikacjiWSekwencji9Ah();
    // The first byte of an answer stands at index 255 and the remaining n bytes from index 1 on.
    const std::size_t n = DlugoscOdpowiedziRekorduFiskalnegoTervoESC - 1;
    bool dobry = false;
    for (int proba = 0; proba < ProbOdczytuRekordu && !dobry; ++proba) {
      dane();
      PoslanieSekwencjiSterujacej(KodRekorduDrugiejGeneracji, 1, 2,
                                  static_cast<uint8_t>(DlugoscOdpowiedziRekorduFiskalnegoTervoESC));
      if (NumerBledu) return;
      // An empty or damaged record begins with its type byte on every
      // device, also where a status comes first otherwise.
      typ = BajtyOdebrane[255];
      if (PierwszyBajtPustegoRekorduFiskalnego(typ)) {
        dobry = true;
        break;
      }
      // This test must follow the one for empty and damaged records: their type byte is nonzero
      // too and would be reported as a device status.
      if (dwaBajty && BajtyOdebrane[255] != 0) {
        UstawienieBledu(BladStatusuUrzadzenia(BajtyOdebrane[255]));
        return;
      }
      if (dwaBajty) typ = BajtyOdebrane[1];
      // An empty or damaged record is accepted without a check sum.
      if (PierwszyBajtPustegoRekorduFiskalnego(typ))
        dobry = true;
      else if (dwaBajty)
        dobry = CRC16(&BajtyOdebrane[1], n) == 0;
      else
        dobry = SumaXORBajtowOdebranych(0, 1, static_cast<uint32_t>(n)) == 0;
    }
    if (!dobry) {
      UstawienieBledu(BladSumyKontrolnej);
      return;
    }
    if (dwaBajty && !PierwszyBajtPustegoRekorduFiskalnego(BajtyOdebrane[255])) {
      // The data then stand where they stand on a device with one check byte.
      for (std::size_t k = 1; k < n; ++k) BajtyOdebrane[k] = BajtyOdebrane[k + 1];
      BajtyOdebrane[n] = 0;
    }
  } else {
    // The answer length depends on the kind of record, unknown beforehand, so the lengths are
    // tried from the longest. They match the formatter's last offsets: the counter ends at byte 42
    // (43 bytes), six rates at 17 (18), the time at 8 (9); an empty or damaged record is its type
    // byte alone.
    constexpr uint8_t Dlugosci[] = {43, 18, 9, 1};
    for (std::size_t k = 0; k < sizeof Dlugosci; ++k) {
      dane();
      PoslanieSekwencjiSterujacej(KodRekorduPierwszejGeneracji, 1, 2, Dlugosci[k]);
      // Only a timeout leads to the next length. It is cleared first, or it would outlive a later
      // success; after the last length it stays as the result.
      if (NumerBledu == BladTimeoutuOdbioru && k + 1 < sizeof Dlugosci) {
        UstawienieBledu(0);
        continue;
      }
      break;
    }
    if (NumerBledu) return;
    typ = BajtyOdebrane[255];
  }
  Napis linia;
  // 64 bytes cover the highest offset the formatter reads, 58 in a currency change.
  LiniaRekorduFiskalnegoTervoESC(wyslany, typ, std::span<const uint8_t>(BajtyOdebrane, 64), drugaGeneracja, linia);
  ZapisanoLinieWyjscia(linia);
}

void OdczytajDaneZRekorduIZapiszJeNaDysk(int32_t numer) {
  // Any protocol other than TervoSTX is handled as TervoESC.
  if (TypProtokoluTransmisji == ProtokolTervoSTX)
    OdczytajDaneZRekorduIZapiszJeNaDyskWersjaTervoSTX(numer);
  else
    OdczytajDaneZRekorduIZapiszJeNaDyskWersjaTervoESC(numer);
}
