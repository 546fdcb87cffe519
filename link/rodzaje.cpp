// Device kinds.
#include "link/rodzaje.h"

#include <cstdlib>
#include <span>

#include "frame/bledy.h"
#include "frame/xorpro.h"
#include "link/parametr.h"
#include "link/sekwencj.h"
#include "link/typkasy.h"

// Answers what kind of device is connected and what it can do, from the type code and version held
// in the shared SzczegoloweDaneOTypieUrzadzenia. The plain predicates only compare those two
// numbers and exchange nothing with the device, so the type must be established before their
// answers mean anything. The functions that establish a fact may talk to the device; they keep the
// answer with a Znany mark and return false when it could not be obtained, which is different from
// a negative answer. Emulation replaces the type code and shifts the version, after which the
// predicates answer for the emulated model.
uint8_t KodOdeslijNajnizszyZajetyNrPLU = 0;

namespace {

// Read afresh at each call, so a type replaced by emulation takes effect at once.
int32_t Typ() { return SzczegoloweDaneOTypieUrzadzenia.KodTypu.Wartosc; }
int32_t Wersja() { return SzczegoloweDaneOTypieUrzadzenia.NumerWersji.Wartosc; }

bool TypZListy(std::span<const int32_t> lista) {
  const int32_t t = Typ();
  for (int32_t w : lista)
    if (w == t) return true;
  return false;
}

// ---- Type codes of the kinds.
constexpr int32_t TypyKasaQelnPolska[] = {22, 23, 29, 32, 35, 38, 100, 101};
constexpr int32_t TypyKasaQelnMaxPolska[] = {134, 135};
constexpr int32_t TypyKasaQelnMaxEPolska[] = {137, 138};
constexpr int32_t TypyKasaQelnWaga[] = {38};
constexpr int32_t TypyKasaBurikPolska[] = {28, 31, 103, 104};
constexpr int32_t TypyKasaBurikMaxPolska[] = {121, 122, 126};
constexpr int32_t TypyKasaBurikMaxEPolska[] = {140, 141, 142};
constexpr int32_t TypyKasaBurikMaxEPolskaNazwaTowaru34Znaki[] = {166, 167, 168};
constexpr int32_t TypyKasaVoskPolska[] = {43, 102, 136};
constexpr int32_t TypyKasaVoskEPolska[] = {143, 145};
constexpr int32_t TypyKasaVoskEPolskaNazwaTowaru34Znaki[] = {154, 155, 164, 165};
// A flat list that does not follow the other Vosk predicates: type 154 satisfies KasaVoskEPolska
// but not KasaVosk. A type added to one of them has to be considered here separately.
constexpr int32_t TypyKasaVosk[] = {43, 102, 136, 143, 145, 268};
constexpr int32_t TypyKasaPralPolska[] = {107, 132, 133};
constexpr int32_t TypyKasaPralEPolska[] = {139};
constexpr int32_t TypyKasaPralEPolskaNazwaTowaru34Znaki[] = {171};
constexpr int32_t TypyKasaWibPolska[] = {116};
constexpr int32_t TypyKasaHurnPolska[] = {108};
constexpr int32_t TypyKasaMobilna[] = {147, 163, 169, 170, 257};
constexpr int32_t TypyKasaOnline[] = {179, 266, 267, 268, 271, 272, 276};
constexpr int32_t TypyKasaV37[] = {147, 257, 264, 266, 273, 276, 5000, 5002};
// Exactly the types common to KasaV37 and KasaOnline, so a type added to both of those lists
// belongs here too.
constexpr int32_t TypyKasaV37Online[] = {266, 276};
constexpr int32_t TypyKasaZorpa[] = {272};
constexpr int32_t TypyKasaTundo[] = {4000, 4001};
constexpr int32_t TypyKasaKenijska[] = {5002, 5003, 5004};
constexpr int32_t TypyKasaWegierska[] = {117, 118, 127, 151, 152, 153, 156, 157};
// A subset of the KasaWegierska list. Rules that combine the two predicates rely on each of these
// types being in both.
constexpr int32_t TypyKasaWegierskaZTCU[] = {151, 152, 153, 156, 157};
// Holds the same eight types as the three lists of 34-character goods names taken together.
constexpr int32_t TypyKasaZeZmianamiTervoRJakVoskE2[] = {154, 155, 164, 165, 166, 167, 168, 171};
constexpr int32_t TypyDrukarkaYUN[] = {37, 61};
constexpr int32_t TypyDrukarkaGlotPolska[] = {124, 125};
constexpr int32_t TypyDrukarkaGlotEJPolska[] = {128, 129, 130, 131};
constexpr int32_t TypyDrukarkaFruvaPolska[] = {44, 105, 106};
constexpr int32_t TypyDrukarkaFruvaFPolska[] = {106};
constexpr int32_t TypySprawdzarkaCenWegierska[] = {119, 120};
constexpr int32_t TypySprawdzarkaCenPolskaIGeneracji[] = {39, 57};
constexpr int32_t TypySprawdzarkaCenPolskaIIGeneracji[] = {109, 110, 146};
constexpr int32_t TypyProgramatorDoKas[] = {36};

// ---- Printer facts under TervoESC.
constexpr int32_t TypyDrukarekFiskalnych[] = {1,   2,   5,   7,   8,   9,   13,  14,  17,  18,  34,  44,  45,  105,
                                              106, 113, 124, 125, 128, 129, 130, 144, 149, 150, 159, 160, 261};
constexpr int32_t TypyDrukarekAptecznych[] = {5, 18, 45, 106, 125, 130};
constexpr int32_t TypyDrukarekZFakturami[] = {129};
// Types whose pharmacy and invoice facts the TervoSTX identification decides
// (besides every type above the last TervoESC type).
constexpr int32_t TypyDrukarekRozstrzyganychTervoSTX[] = {149, 150, 159, 160, 261};
// The highest type whose printer facts are settled from the lists alone; from 172 on, a type not
// listed is asked through TervoSTX.
constexpr int32_t NajwyzszyTypTervoESC = 171;

constexpr int32_t PierwszyTypIIGeneracji = 100;
// Added to the version while another device is emulated: version 4 becomes 104. A value of 100 or
// more is therefore taken as already shifted.
constexpr int32_t PrzesuniecieWersjiEmulacji = 100;

constexpr uint8_t KodOdeslijNajnizszyZajetyNrPLUWegierska = 5;
constexpr uint8_t KodOdeslijNajnizszyZajetyNrPLUSprawdzarkaWegierska = 21;

template <std::size_t N>
bool BladZListy(const uint8_t (&lista)[N]) {
  for (uint8_t b : lista)
    if (b == NumerBledu) return true;
  return false;
}

// The device refused the probe's sequence: a valid negative answer.
constexpr uint8_t BledyOdmowySekwencji[] = {24, 208};
// PLU 1 holds no goods: the sequence was understood.
constexpr uint8_t BladBrakuTowaru = 202;

// A printer fact under TervoESC: listed types are printers, `rozstrzyga`
// types (and every type above the last TervoESC type) are decided by the
// TervoSTX identification.
bool UstalonoFaktDrukarki(FaktUrzadzenia<uint8_t>& fakt, std::span<const int32_t> lista,
                          std::span<const int32_t> rozstrzyga) {
  // A fact once established is returned without any exchange with the device.
  if (fakt.Znany) return true;
  // Under TervoSTX the identification has to fill in the fact itself, and the type lists are not
  // consulted.
  if (TypProtokoluTransmisji == ProtokolTervoSTX) {
    if (!OdczytanoTypUrzadzeniaIKontrolerowProtokolemTervoSTX()) return false;
    return fakt.Znany != 0 && NumerBledu == 0;
  }
  if (!UstalonoOdpowiedzNaFF()) return false;
  // For the invoice fact, type 129 is listed and gives yes, type 124 gives no without asking, and
  // type 150 is left to the TervoSTX identification.
  bool rozstrzygaTervoSTX = Typ() > NajwyzszyTypTervoESC || TypZListy(rozstrzyga);
  if (TypZListy(lista)) {
    fakt.Wartosc = 1;
  } else if (rozstrzygaTervoSTX) {
    if (!OdczytanoTypUrzadzeniaIKontrolerowProtokolemTervoSTX()) return false;
    // The identification may already have set the fact; only when it said nothing does the answer
    // become no.
    if (!fakt.Znany) fakt.Wartosc = 0;
  } else {
    fakt.Wartosc = 0;
  }
  // The fact is marked known only when no error is pending, so a failed attempt is repeated at the
  // next call.
  if (NumerBledu != 0) return false;
  fakt.Znany = 1;
  return true;
}

}  // namespace

// ---- Model families.
bool KasaIIGeneracji() { return Typ() >= PierwszyTypIIGeneracji; }
// The families are nested: 137 satisfies all three Qeln predicates, 134 this one and
// KasaQelnMaxPolska, and 22 only this one.
bool KasaQelnPolska() { return TypZListy(TypyKasaQelnPolska) || KasaQelnMaxPolska(); }
bool KasaQelnMaxPolska() { return TypZListy(TypyKasaQelnMaxPolska) || KasaQelnMaxEPolska(); }
bool KasaQelnMaxEPolska() { return TypZListy(TypyKasaQelnMaxEPolska); }
bool KasaQelnWaga() { return TypZListy(TypyKasaQelnWaga); }
bool KasaBurikPolska() { return TypZListy(TypyKasaBurikPolska) || KasaBurikMaxPolska(); }
bool KasaBurikMaxPolska() { return TypZListy(TypyKasaBurikMaxPolska) || KasaBurikMaxEPolska(); }
bool KasaBurikMaxEPolska() {
  return TypZListy(TypyKasaBurikMaxEPolska) || KasaBurikMaxEPolskaNazwaTowaru34Znaki();
}
bool KasaBurikMaxEPolskaNazwaTowaru34Znaki() { return TypZListy(TypyKasaBurikMaxEPolskaNazwaTowaru34Znaki); }
// Unlike the Qeln and Burik families, this one does not take in its E models: 143 satisfies
// KasaVoskEPolska but not KasaVoskPolska. The Pral predicates are split in the same way.
bool KasaVoskPolska() { return TypZListy(TypyKasaVoskPolska); }
bool KasaVoskEPolska() { return TypZListy(TypyKasaVoskEPolska) || KasaVoskEPolskaNazwaTowaru34Znaki(); }
bool KasaVoskEPolskaNazwaTowaru34Znaki() { return TypZListy(TypyKasaVoskEPolskaNazwaTowaru34Znaki); }
bool KasaVosk() { return TypZListy(TypyKasaVosk); }
bool KasaPralPolska() { return TypZListy(TypyKasaPralPolska); }
bool KasaPralEPolska() { return TypZListy(TypyKasaPralEPolska) || KasaPralEPolskaNazwaTowaru34Znaki(); }
bool KasaPralEPolskaNazwaTowaru34Znaki() { return TypZListy(TypyKasaPralEPolskaNazwaTowaru34Znaki); }
bool KasaPolskaNazwaTowaru34Znaki() {
  return KasaBurikMaxEPolskaNazwaTowaru34Znaki() || KasaVoskEPolskaNazwaTowaru34Znaki() ||
         KasaPralEPolskaNazwaTowaru34Znaki();
}
bool KasaWibPolska() { return TypZListy(TypyKasaWibPolska); }
bool KasaHurnPolska() { return TypZListy(TypyKasaHurnPolska); }
bool KasaMobilna() { return TypZListy(TypyKasaMobilna); }
bool KasaOnline() { return TypZListy(TypyKasaOnline); }
bool KasaV37() { return TypZListy(TypyKasaV37); }
bool KasaV37Online() { return TypZListy(TypyKasaV37Online); }
bool KasaZorpa() { return TypZListy(TypyKasaZorpa); }
bool KasaTundo() { return TypZListy(TypyKasaTundo); }
bool UrzadzenieZRekordamiFiskalnymiNowegoTypu() { return KasaTundo(); }
bool KasaKenijska() { return TypZListy(TypyKasaKenijska); }
bool KasaWegierska() { return TypZListy(TypyKasaWegierska); }
bool KasaWegierskaZTCU() { return TypZListy(TypyKasaWegierskaZTCU); }
bool KasaZeZmianamiTervoRJakVoskE2() {
  // Type 107 counts from version 103 only. Emulation also arrives at that number, by adding 100 to
  // version 3.
  return TypZListy(TypyKasaZeZmianamiTervoRJakVoskE2) || (Typ() == 107 && Wersja() >= 103);
}

// ---- Printers, price checkers, programmer.
bool DrukarkaYUN() { return TypZListy(TypyDrukarkaYUN); }
bool DrukarkaGlotPolska() { return TypZListy(TypyDrukarkaGlotPolska); }
bool DrukarkaGlotEJPolska() { return TypZListy(TypyDrukarkaGlotEJPolska); }
bool DrukarkaFruvaPolska() { return TypZListy(TypyDrukarkaFruvaPolska); }
bool DrukarkaFruvaFPolska() { return TypZListy(TypyDrukarkaFruvaFPolska); }
bool SprawdzarkaCenWegierska() { return TypZListy(TypySprawdzarkaCenWegierska); }
bool SprawdzarkaCenPolskaIGeneracji() { return TypZListy(TypySprawdzarkaCenPolskaIGeneracji); }
bool SprawdzarkaCenPolskaIIGeneracji() { return TypZListy(TypySprawdzarkaCenPolskaIIGeneracji); }
bool SprawdzarkaCenPolska() { return SprawdzarkaCenPolskaIGeneracji() || SprawdzarkaCenPolskaIIGeneracji(); }
bool SprawdzarkaCen() { return SprawdzarkaCenWegierska() || SprawdzarkaCenPolska(); }
bool ProgramatorDoKas() { return TypZListy(TypyProgramatorDoKas); }
bool UrzadzenieZNumeremNieUnikatowym() {
  return SprawdzarkaCen() || DrukarkaYUN() || ProgramatorDoKas();
}

// ---- Capabilities.
bool KasaPolskaWIBLubNowsza() { return Typ() >= 116 && !KasaWegierska(); }
// Types 123 to 125 are left out although 121 and 122 pass; 127 is above the limit but drops out as
// Hungarian.
bool KasaPolskaBurikuPSDLubNowsza() { return (Typ() == 121 || Typ() == 122 || Typ() >= 126) && !KasaWegierska(); }
bool KasaPolskaHomologacja2007() {
  // Type 107 needs version 3, types 100 to 104 need version 4. A version shifted by emulation
  // meets either limit, whatever the real one was.
  return (Typ() >= 100 && Typ() <= 104 && Wersja() >= 4) || (Typ() == 107 && Wersja() >= 3);
}
// The version matters only for the types without TCU; those with it pass at any version.
bool KasaWegierskaWIBZProgramem03LubNowsza() { return (KasaWegierska() && Wersja() > 2) || KasaWegierskaZTCU(); }
// Second-generation Qeln models are first excluded and the Max ones then let back in, so 100 and
// 101 fail while 134 passes.
bool KasaObslugujacaNarzuty() { return (KasaIIGeneracji() && !KasaQelnPolska()) || KasaQelnMaxPolska(); }
// Below type 116 only 103 and 104 can pass, and only from version 2; the older Burik types 28 and
// 31 fail the generation test. From 116 on the version is not looked at.
bool KasaObslugujacaSekwencjeA1h() { return (KasaIIGeneracji() && KasaBurikPolska() && Wersja() > 1) || Typ() > 115; }
// Types 117 to 120 fall in the gap between the two conditions and fail.
bool KasaObslugujacaSekwencje90hCNT() { return Typ() == 116 || Typ() > 120; }
bool KasaObslugujacaSekwencje90hCLR() {
  return (KasaIIGeneracji() && KasaBurikPolska() && Wersja() > 1) || KasaObslugujacaSekwencje90hCNT();
}
bool KasaZwracajacaPodwojnyBajtWeryfikacjiWSekwencji9Ah() { return Typ() == 116 || Typ() > 120; }
bool KasaObslugujaca3ZnakiWNazwieWaluty() {
  const auto& f = SzczegoloweDaneOTypieUrzadzenia.ObslugaSekwencji89hN48;
  // A positive probe answer is enough, but a negative one does not overrule the type rules. The
  // probe is not started here: UstalonoCzyKasaObslugujeSekwencje89hN48 must have run for its
  // answer to count.
  return (f.Znany && f.Wartosc) || KasaPolskaWIBLubNowsza() || KasaPolskaHomologacja2007() || KasaWegierskaZTCU();
}
bool KasaWymagajacaZapisywaniaTowarowPojedynczo() {
  // The limits compare the stored version, so emulation, which raises it by 100, takes a device
  // out of both version conditions. The last two conditions do not depend on the version.
  return (KasaWibPolska() && Wersja() < 2) || (KasaWegierska() && Wersja() <= 3 && !KasaWegierskaZTCU()) ||
         DrukarkaYUN() || KasaPolskaNazwaTowaru34Znaki();
}
// Besides answering, it stores the sequence code for this kind of device in
// KodOdeslijNajnizszyZajetyNrPLU, so it has to be called before that code is used. When the answer
// is false, the code keeps its previous value.
bool KasaObslugujacaNajnizszyZajetyNrPLU() {
  if (KasaWegierska()) {
    KodOdeslijNajnizszyZajetyNrPLU = KodOdeslijNajnizszyZajetyNrPLUWegierska;
    return true;
  }
  if (SprawdzarkaCenWegierska()) {
    KodOdeslijNajnizszyZajetyNrPLU = KodOdeslijNajnizszyZajetyNrPLUSprawdzarkaWegierska;
    return true;
  }
  return false;
}

// Makes the text and the function pointer from one identifier, so a row's name cannot differ from
// the predicate it calls.
#define PREDYKAT(nazwa) {#nazwa, nazwa}
const PredykatRodzajuUrzadzenia TablicaPredykatowRodzajowUrzadzen[] = {
    PREDYKAT(KasaIIGeneracji),
    PREDYKAT(KasaQelnPolska),
    PREDYKAT(KasaQelnMaxPolska),
    PREDYKAT(KasaQelnMaxEPolska),
    PREDYKAT(KasaQelnWaga),
    PREDYKAT(KasaBurikPolska),
    PREDYKAT(KasaBurikMaxPolska),
    PREDYKAT(KasaBurikMaxEPolska),
    PREDYKAT(KasaBurikMaxEPolskaNazwaTowaru34Znaki),
    PREDYKAT(KasaVoskPolska),
    PREDYKAT(KasaVoskEPolska),
    PREDYKAT(KasaVoskEPolskaNazwaTowaru34Znaki),
    PREDYKAT(KasaVosk),
    PREDYKAT(KasaPralPolska),
    PREDYKAT(KasaPralEPolska),
    PREDYKAT(KasaPralEPolskaNazwaTowaru34Znaki),
    PREDYKAT(KasaPolskaNazwaTowaru34Znaki),
    PREDYKAT(KasaWibPolska),
    PREDYKAT(KasaHurnPolska),
    PREDYKAT(KasaMobilna),
    PREDYKAT(KasaOnline),
    PREDYKAT(KasaV37),
    PREDYKAT(KasaV37Online),
    PREDYKAT(KasaZorpa),
    PREDYKAT(KasaTundo),
    PREDYKAT(UrzadzenieZRekordamiFiskalnymiNowegoTypu),
    PREDYKAT(KasaKenijska),
    PREDYKAT(KasaWegierska),
    PREDYKAT(KasaWegierskaZTCU),
    PREDYKAT(KasaZeZmianamiTervoRJakVoskE2),
    PREDYKAT(DrukarkaYUN),
    PREDYKAT(DrukarkaGlotPolska),
    PREDYKAT(DrukarkaGlotEJPolska),
    PREDYKAT(DrukarkaFruvaPolska),
    PREDYKAT(DrukarkaFruvaFPolska),
    PREDYKAT(SprawdzarkaCenWegierska),
    PREDYKAT(SprawdzarkaCenPolskaIGeneracji),
    PREDYKAT(SprawdzarkaCenPolskaIIGeneracji),
    PREDYKAT(SprawdzarkaCenPolska),
    PREDYKAT(SprawdzarkaCen),
    PREDYKAT(ProgramatorDoKas),
    PREDYKAT(UrzadzenieZNumeremNieUnikatowym),
    PREDYKAT(KasaPolskaWIBLubNowsza),
    PREDYKAT(KasaPolskaBurikuPSDLubNowsza),
    PREDYKAT(KasaPolskaHomologacja2007),
    PREDYKAT(KasaWegierskaWIBZProgramem03LubNowsza),
    PREDYKAT(KasaObslugujacaNarzuty),
    PREDYKAT(KasaObslugujacaSekwencjeA1h),
    PREDYKAT(KasaObslugujacaSekwencje90hCNT),
    PREDYKAT(KasaObslugujacaSekwencje90hCLR),
    PREDYKAT(KasaZwracajacaPodwojnyBajtWeryfikacjiWSekwencji9Ah),
    PREDYKAT(KasaObslugujaca3ZnakiWNazwieWaluty),
    PREDYKAT(KasaWymagajacaZapisywaniaTowarowPojedynczo),
};
#undef PREDYKAT
// Taken from the table itself, so a new row is counted without further changes.
// KasaObslugujacaNajnizszyZajetyNrPLU has no row; calling it changes a global.
const std::size_t LiczbaPredykatowRodzajowUrzadzen = std::size(TablicaPredykatowRodzajowUrzadzen);

// ---- Probes.

bool UstalonoCzyKasaObslugujeSekwencje6BhN2() {
  auto& f = SzczegoloweDaneOTypieUrzadzenia.ObslugaSekwencji6BhN2;
  // Checked before the remembered answer, so under TervoSTX an earlier yes is replaced by no,
  // without any exchange.
  if (TypProtokoluTransmisji == ProtokolTervoSTX) {
    f.Znany = 1;
    f.Wartosc = 0;
    return true;
  }
  if (f.Znany) return true;
  if (!UstalonoOdpowiedzNaFF()) return false;
  // Hungarian registers are answered with no and are not sent the sequence.
  if (KasaWegierska()) {
    f.Znany = 1;
    f.Wartosc = 0;
    return true;
  }
  // The bytes from index 1 on must be in place before the sequence is sent; the 3 in the call
  // matches the three filled here. The number 1 is laid out with its low byte first.
  BajtyDoPoslania[1] = 0x02;
  BajtyDoPoslania[2] = 0x01;
  BajtyDoPoslania[3] = 0x00;
  PoslanieSekwencjiSterujacej(0x6B, 1, 3, 17);
  if (NumerBledu == 0) {
    f.Wartosc = 1;
  } else if (NumerBledu == BladBrakuTowaru) {
    WyczyszczenieBleduIRozszerzenia();
    f.Wartosc = 1;
  } else if (BladZListy(BledyOdmowySekwencji)) {
    WyczyszczenieBleduIRozszerzenia();
    f.Wartosc = 0;
  } else {
    // Any other error says nothing about support. It stays in NumerBledu, the fact remains unknown
    // and the next call probes again.
    return false;
  }
  f.Znany = 1;
  return true;
}

bool UstalonoCzyKasaObslugujeSekwencje89hN48() {
  // Unlike the 6Bh probe, this one does not look at the protocol or establish the type first; a
  // known answer is the only thing that stops it from sending.
  auto& f = SzczegoloweDaneOTypieUrzadzenia.ObslugaSekwencji89hN48;
  if (f.Znany) return true;
  // 30h is the 48 of the function's name.
  BajtyDoPoslania[1] = 0x30;
  BajtyDoPoslania[2] = 0x01;
  PoslanieSekwencjiSterujacej(0x89, 1, 2, 9);
  if (NumerBledu == 0) {
    f.Wartosc = 1;
  } else if (BladZListy(BledyOdmowySekwencji)) {
    WyczyszczenieBleduIRozszerzenia();
    f.Wartosc = 0;
  } else {
    return false;
  }
  f.Znany = 1;
  return true;
}

// ---- Printer facts.

bool UstalonoCzyUrzadzenieJestDrukarkaFiskalna() {
  // With an empty last list only types above 171 can be referred to TervoSTX. Type 261 is itself
  // listed, so under TervoESC it gives yes at once.
  return UstalonoFaktDrukarki(SzczegoloweDaneOTypieUrzadzenia.DrukarkaFiskalna, TypyDrukarekFiskalnych, {});
}

bool UstalonoCzyUrzadzenieJestDrukarkaApteczna() {
  return UstalonoFaktDrukarki(SzczegoloweDaneOTypieUrzadzenia.DrukarkaApteczna, TypyDrukarekAptecznych,
                              TypyDrukarekRozstrzyganychTervoSTX);
}

bool UstalonoCzyUrzadzenieJestDrukarkaZFakturami() {
  return UstalonoFaktDrukarki(SzczegoloweDaneOTypieUrzadzenia.DrukarkaZFakturami, TypyDrukarekZFakturami,
                              TypyDrukarekRozstrzyganychTervoSTX);
}

// ---- Emulation.

bool WlaczonoEmulowanieInnegoUrzadzenia(int32_t typ) {
  if (!UstalonoOdpowiedzNaFF()) return false;
  auto& d = SzczegoloweDaneOTypieUrzadzenia;
  // Only the numeric value is replaced. The text of the type code stays as it was, and
  // WylaczonoEmulowanieInnegoUrzadzenia restores the real type from it.
  d.KodTypu.Wartosc = typ;
  // The shift is applied once: switching from one emulated type to another leaves 104 at 104.
  if (d.NumerWersji.Wartosc < PrzesuniecieWersjiEmulacji) d.NumerWersji.Wartosc += PrzesuniecieWersjiEmulacji;
  return true;
}

bool OpcjonalnieWlaczonoEmulowanieInnegoUrzadzenia(int32_t typRzeczywisty, int32_t typEmulowany) {
  if (!UstalonoOdpowiedzNaFF()) return false;
  if (Typ() == typRzeczywisty) return WlaczonoEmulowanieInnegoUrzadzenia(typEmulowany);
  // A device of another type needs no change, and that counts as success.
  return true;
}

bool OpcjonalnieWlaczonoEmulowanieInnychUrzadzen() {
  // Each pair is compared with the type as the earlier pairs left it. If one pair turns A into B,
  // a later pair starting from B applies as well, so the order of the table matters.
  for (const auto& p : TablicaParEmulacji)
    if (!OpcjonalnieWlaczonoEmulowanieInnegoUrzadzenia(p.Rzeczywisty, p.Emulowany)) return false;
  return true;
}

bool WylaczonoEmulowanieInnegoUrzadzenia() {
  if (!UstalonoOdpowiedzNaFF()) return false;
  auto& d = SzczegoloweDaneOTypieUrzadzenia;
  if (!d.KodTypu.Tekst.empty()) {
    char* koniec = nullptr;
    long rzeczywisty = std::strtol(d.KodTypu.Tekst.c_str(), &koniec, 10);
    // The text must be a number from beginning to end: "121" restores 121, while "121x" leaves the
    // present type code unchanged.
    if (koniec != d.KodTypu.Tekst.c_str() && *koniec == '\0') d.KodTypu.Wartosc = static_cast<int32_t>(rzeczywisty);
  }
  // Version 104 goes back to 4. A version below 100 was not shifted and stays.
  if (d.NumerWersji.Wartosc >= PrzesuniecieWersjiEmulacji) d.NumerWersji.Wartosc -= PrzesuniecieWersjiEmulacji;
  return true;
}

void UstawienieZmiennejOdczytacMaksymalnyMozliwyNumerTowaru(uint8_t wartosc) {
  OdczytacMaksymalnyMozliwyNumerTowaru = wartosc;
}
