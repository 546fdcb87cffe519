// RdHeaderLines: the receipt header lines, in TervoESC, in TervoSTX and in
// the form of the online registers.
#include <cstdio>

#include "frame/bledy.h"
#include "frame/sysproc.h"
#include "frame/xorpro.h"
#include "link/identyf.h"
#include "link/parametr.h"
#include "link/rodzaje.h"
#include "link/sekwencj.h"
#include "link/tervostx.h"
#include "link/typkasy.h"
#include "programs/petle.h"
#include "programs/polastx.h"
#include "programs/program.h"
#include "programs/stx.h"
#include "programs/wyjscie.h"

namespace {

// Reads the header line by line and writes each line as its number, its text and its attribute
// values. Online registers are asked with "yHR" and some of their lines are put together from
// several parts; other devices are asked by line number, over TervoSTX until a refusal and over
// TervoESC up to the known line count. The answer buffers are shared, so the parts of one answer
// are taken out before the next request. Error 23 is set before an answer is parsed and cleared
// after it, so leaving early reports a wrong answer.
constexpr uint8_t KodLiniiNaglowka = 0x9D;
constexpr uint8_t KodLiniiNaglowkaApteczna = 0x9E;
constexpr uint8_t DlugoscOdpowiedziLinii = 42;
// The text bytes an answer carries (bytes 2 to 41).
constexpr int ZnakowWOdpowiedzi = 40;
constexpr uint8_t DlugoscLiniiGlotEJ = 40;
constexpr int NajwyzszyNumerLinii = 255;
constexpr int LiniiOnline = 8;

// One "yHR" request with one field; true with the answer in the shared
// record.
bool ZadanieyHR(const TFraMeString& pole) {
  return WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "yHR", {&pole});
}

// The values C, D and E (0 or 1) of a field's sub-fields.
bool DolaczonoCDE(Napis& linia, const TFraMeString& pole) {
  // The order of the letters is the order of the output columns. On false the line may be partly
  // filled, and the callers drop it.
  for (char litera : {'C', 'D', 'E'}) {
    TFraMeString v;
    if (!WartoscBitowa(pole, litera, true, &v)) return false;
    DolaczPole(linia, v.Widok());
  }
  return true;
}

bool Podpole(const TFraMeString& pole, char litera, TFraMeString* cel) {
  return GetSubfieldFromFieldByDSC(pole, litera, 1, 1, cel);
}

// Looks in the last answer received, so it has a meaning only after a successful request.
bool Pole(char litera, TFraMeString* cel) {
  return GetFieldFromSectionByDSC(TF_RamkaOdebrana.data_section, litera, 1, 1, cel);
}

void LinieOnline() {
  for (int i = 1; i <= LiniiOnline; ++i) {
    const TekstNumeru numer(static_cast<uint32_t>(i));
    TFraMeString a, v;
    CStringToFrameString(numer.c_str(), 'a', &a);
    MergeTFraMeStrings(&v, 'v', ZnakRS, {&a});
    v.present = 1;
    if (!ZadanieyHR(v)) return;
    UstawienieBledu(23);
    TFraMeString pole, b;
    if (!Pole('v', &pole) || !Podpole(pole, 'b', &b)) return;
    Napis linia(numer.Widok());
    DolaczPole(linia, b.Widok());
    if (!DolaczonoCDE(linia, pole)) return;
    WyczyszczenieBleduIRozszerzenia();
    if (!ZapisanoLinieWyjscia(linia)) return;
  }

  TFraMeString w;
  ResetFrameString(&w);
  w.dsc = 'w';
  if (!ZadanieyHR(w)) return;
  UstawienieBledu(23);
  TFraMeString pw, a, c, d, e, pb, f, g, pc, h;
  // The case of a letter matters: element 'c' is text, while sub-field 'C' is one of the 0 or 1
  // values read by DolaczonoCDE.
  if (!Pole('w', &pw) || !Podpole(pw, 'A', &a) || !GetElementFromSubfieldByDSC(a, 'c', 1, 1, &c) ||
      !Podpole(pw, 'd', &d) || !Podpole(pw, 'e', &e))
    return;
  Napis l10("10");
  Napis t(c.Widok());
  t.Dolacz(' ');
  t.Dolacz(d.Widok());
  // With c "Main", d "5" and e "7" the text is "Main 5 / 7"; with an empty e it is "Main 5".
  if (e.length > 0) {
    t.Dolacz(" / ");
    t.Dolacz(e.Widok());
  }
  DolaczPole(l10, t.Widok());
  if (!DolaczonoCDE(l10, pw)) return;
  if (!Pole('B', &pb) || !Podpole(pb, 'f', &f) || !Podpole(pb, 'g', &g)) return;
  Napis l11("11");
  t = g.Widok();
  t.Dolacz(' ');
  t.Dolacz(f.Widok());
  DolaczPole(l11, t.Widok());
  if (!DolaczonoCDE(l11, pb)) return;
  if (!Pole('C', &pc) || !Podpole(pc, 'h', &h)) return;
  Napis l12("12");
  t.Wyczysc();
  if (h.length > 0) {
    t = "POCZTA: ";
    t.Dolacz(h.Widok());
  }
  DolaczPole(l12, t.Widok());
  if (!DolaczonoCDE(l12, pc)) return;
  WyczyszczenieBleduIRozszerzenia();
  if (!ZapisanoLinieWyjscia(l10) || !ZapisanoLinieWyjscia(l11) || !ZapisanoLinieWyjscia(l12)) return;

  TFraMeString x;
  ResetFrameString(&x);
  x.dsc = 'x';
  if (!ZadanieyHR(x)) return;
  UstawienieBledu(23);
  TFraMeString px, nip;
  if (!Pole('x', &px) || !Podpole(px, 'i', &nip)) return;
  Napis l13("13");
  t = "NIP: ";
  t.Dolacz(nip.Widok());
  DolaczPole(l13, t.Widok());
  if (!DolaczonoCDE(l13, px)) return;
  WyczyszczenieBleduIRozszerzenia();
  ZapisanoLinieWyjscia(l13);
}

void LinieTervoSTX() {
  for (int i = 1; i <= NajwyzszyNumerLinii; ++i) {
    const TekstNumeru numer(static_cast<uint32_t>(i));
    TFraMeString a;
    CStringToFrameString(numer.c_str(), 'A', &a);
    if (!WykonanoZadanieTervoSTX(TF_RamkaDoPoslania, TF_RamkaOdebrana, "YHR", {&a})) {
      // A refusal of field A means there is no such line and ends the reading without an error.
      if (OdmowaPola('A')) WyczyszczenieBleduIRozszerzenia();
      return;
    }
    UstawienieBledu(23);
    TFraMeString pa, pb;
    if (!Pole('A', &pa) || !FrameStringContainsIntNumber(&pa, 0, false) || pa.value == 0 || !Pole('B', &pb)) return;
    Napis linia(numer.Widok());
    DolaczPole(linia, pb.Widok());
    for (char litera : {'C', 'D', 'E'}) {
      TFraMeString v;
      // Here the values are fields of the answer itself, not sub-fields of one field as in
      // DolaczonoCDE.
      if (!WartoscBitowa(TF_RamkaOdebrana.data_section, litera, false, &v)) return;
      DolaczPole(linia, v.Widok());
    }
    WyczyszczenieBleduIRozszerzenia();
    if (!ZapisanoLinieWyjscia(linia)) return;
  }
}

void LinieTervoESC() {
  if (!UstalonoOdpowiedzNaFF()) return;
  const auto& d = SzczegoloweDaneOTypieUrzadzenia;
  const int dlugosc = DrukarkaGlotEJPolska() ? DlugoscLiniiGlotEJ : d.MaxDlugoscLiniiNaglowka.Wartosc;
  // Only these registers get a second attribute column, in known and unknown lines alike.
  const bool drugiBit = KasaWegierska() || KasaPolskaWIBLubNowsza();
  for (int i = 1; i <= d.IloscLiniiNaglowka.Wartosc; ++i) {
    if (!UstalonoCzyUrzadzenieJestDrukarkaApteczna()) return;
    // Stored just before sending, after the printer check, so nothing that check puts in the
    // shared buffer can replace the line number.
    BajtyDoPoslania[1] = static_cast<uint8_t>(i);
    PoslanieSekwencjiSterujacej(d.DrukarkaApteczna.Wartosc ? KodLiniiNaglowkaApteczna : KodLiniiNaglowka, 1, 1,
                                DlugoscOdpowiedziLinii);
    if (NumerBledu != 0 && NumerBledu != 24) return;
    char numer[8];
    std::snprintf(numer, sizeof numer, "%d", i);
    Napis linia(numer);
    Napis tekst;
    // An unreadable line keeps its place and width: "?" fills the text and each attribute, and the
    // loop goes on.
    if (NumerBledu == 24) {
      for (int k = 0; k < dlugosc; ++k) tekst.Dolacz('?');
      DolaczPole(linia, tekst.Widok());
      DolaczPole(linia, "?");
      if (drugiBit) DolaczPole(linia, "?");
      WyczyszczenieBleduIRozszerzenia();
    } else {
      const uint8_t atrybut = BajtyOdebrane[1];
      // Zero bytes are skipped and do not end the text: "A", 0, "B" gives "AB". The second bound
      // keeps the reading within the 40 text bytes of the answer.
      for (int k = 0; k < dlugosc && k < ZnakowWOdpowiedzi; ++k)
        if (BajtyOdebrane[2 + k] != 0) tekst.Dolacz(static_cast<char>(BajtyOdebrane[2 + k]));
      // Pads with spaces to the full line length; a failed append also ends the loop, which could
      // otherwise run forever.
      while (tekst.size() < static_cast<std::size_t>(dlugosc) && tekst.Dolacz(' ')) {
      }
      DolaczPole(linia, tekst.Widok());
      // Bit 0 is the first attribute and bit 1 the second, so a value of 2 gives "0" and then "1".
      DolaczPole(linia, (atrybut & 1) ? "1" : "0");
      if (drugiBit) DolaczPole(linia, (atrybut & 2) ? "1" : "0");
    }
    if (!ZapisanoLinieWyjscia(linia)) return;
  }
}

}  // namespace

void Praca_RdHeaderLines() {
  if (NumerBledu) return;
  // Online registers branch off first, because their line numbers are fixed and need neither the
  // line count nor the length.
  if (KasaOnline()) return LinieOnline();
  if (!UstalonoIloscLiniiNaglowka() || !UstalonoMaxDlugoscLiniiNaglowka()) {
    // Keeps a more exact error that is already set; 23 is used only when there is none.
    UstawienieBleduJesliBrak(23);
    return;
  }
  if (TypProtokoluTransmisji == ProtokolTervoSTX)
    LinieTervoSTX();
  else
    LinieTervoESC();
}
