// The barcode text of an output line and the barcode of an input line, on
// registers of both generations.
#include <gtest/gtest.h>

#include <string>

#include "frame/bledy.h"
#include "frame/sysproc.h"
#include "link/parametr.h"
#include "link/typkasy.h"
#include "programs/goods/kodykreskowe.h"

namespace {

// The defaults are assigned first, so the protocol and type set after them are the values the code
// under test sees. NumerBledu is cleared here too, so an error left by one table row cannot fail
// the check of the next.
void Urzadzenie(int32_t typ, int32_t protokol = ProtokolTervoESC) {
  PrzypisanieZmiennymWartosciPoczatkowych();
  NumerBledu = 0;
  TypProtokoluTransmisji = protokol;
  auto& d = SzczegoloweDaneOTypieUrzadzenia;
  d.KodTypu.Znany = 1;
  d.KodTypu.Wartosc = typ;
}

// Short text is filled with leading zeros to 13 digits, or to 18 when the long form is asked for
// and the type has it: 116 does, 99 stays at 13. Outer spaces go first, so " 59 " becomes eleven
// zeros and 59. Text that is not all digits, or is already longer, comes back as it was, even
// 2^64, which no 64-bit number can hold.
TEST(KodyKreskowe, TekstKoduDoPliku) {
  struct Przypadek {
    int typ;
    const char* tekst;
    bool dluga;
    const char* wynik;
  } przypadki[] = {
      {116, "", false, "0000000000000"},
      {116, "", true, "000000000000000000"},
      {99, "", true, "0000000000000"},
      {116, " 59 ", false, "0000000000059"},
      {116, "12.5", true, "12.5"},
      {116, "12345678901234", false, "12345678901234"},
      {116, "18446744073709551616", true, "18446744073709551616"},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(std::string(p.tekst) + " " + std::to_string(p.typ));
    Urzadzenie(p.typ);
    Napis t(p.tekst);
    FormatowanieNapisuKodKreskowyDoPliku(t, p.dluga);
    EXPECT_EQ(std::string(t.Widok()), p.wynik);
    EXPECT_EQ(NumerBledu, 0);
  }
}

// The barcode is the second tab-separated field. Under TervoESC its limit is 13 digits on type 99
// and 18 on type 100, counted after leading zeros are dropped. Under TervoSTX the zeros count, so
// the same 19-character field is refused. There a third field of 1 keeps the text "0 59" whole
// while 2 cuts it to "59"; the number is 59 both times.
TEST(KodyKreskowe, KodZWiersza) {
  struct Przypadek {
    int typ;
    int32_t protokol;
    const char* linia;
    bool dobry;
    const char* tekst;
    uint64_t liczba;
  } przypadki[] = {
      {99, ProtokolTervoESC, "5\t1234567890123", true, "1234567890123", 1234567890123ull},
      {99, ProtokolTervoESC, "5\t12345678901234", false, "", 0},
      {100, ProtokolTervoESC, "5\t123456789012345678", true, "123456789012345678", 123456789012345678ull},
      {100, ProtokolTervoESC, "5\t1234567890123456789", false, "", 0},
      {99, ProtokolTervoESC, "5\t0000000000000012345\t1", true, "12345", 12345},
      {150, ProtokolTervoSTX, "5\t0000000000000012345\t1", false, "", 0},
      {150, ProtokolTervoSTX, "5\t0 59\t1", true, "0 59", 59},
      {150, ProtokolTervoSTX, "5\t0 59\t2", true, "59", 59},
      {150, ProtokolTervoSTX, "5\t   ", true, "0", 0},
      {150, ProtokolTervoSTX, "5\t12x", false, "", 0},
  };
  for (const auto& p : przypadki) {
    SCOPED_TRACE(p.linia);
    Urzadzenie(p.typ, p.protokol);
    Wiersz w;
    w.Linia = p.linia;
    KodZWiersza k;
    ASSERT_EQ(UstalonoKodZWiersza(w, 2, k), p.dobry);
    // A refused row has no text or number to compare; its "" and 0 merely fill the table.
    if (!p.dobry) continue;
    EXPECT_EQ(std::string(k.Tekst.Widok()), p.tekst);
    EXPECT_EQ(WartoscLiczbyOsmiobajtowej(k.Liczba), p.liczba);
  }
}

}  // namespace
