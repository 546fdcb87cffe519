// The mask routines of the table of secrets, one per form of the text, on
// the lines a black-box run reaches badly (separators inside values, marks,
// unreadable codes).
#include <gtest/gtest.h>

#include <string>

#include "frame/hasla.h"

namespace {

std::string Sekwencja(const std::string& linia, unsigned poleKodu) {
  Napis n(linia);
  ZamaskowanieLiniiSekwencjiTervoESC(n, poleKodu);
  return std::string(n.Widok());
}

TEST(MaskaLinii, SekwencjaTervoESC) {
  const struct {
    const char* linia;
    unsigned poleKodu;
    const char* kopia;
  } przypadki[] = {
      // From the data on, whatever the data hold; the separators stay.
      {"$177\t1\t24\t1\t3:'ab\x1D" "cd':'Q7W5'", 1, "$177\t1\t24\t1\t*****\x1D**********"},
      {"177\x1D" "1\x1D" "24\x1D" "1\x1D" "3:'Q7W5'", 1, "177\x1D" "1\x1D" "24\x1D" "1\x1D" "********"},
      {"$0\t176\t1\t1\t25\t3\t41H:42H", 2, "$0\t176\t1\t1\t25\t*\t*******"},
      {"$137\t1\t37\t1\t'%':3:'x'", 1, "$137\t1\t37\t1\t*********"},
      {"$137\t1\t2\t36\t38:3", 1, "$137\t1\t2\t36\t****"},
      {"$137\t1\t2\t36\t$27:3", 1, "$137\t1\t2\t36\t$27:3"},  // another sub-table
      {"$137\t1\t2\t36\tzz:3", 1, "$137\t1\t2\t36\t****"},   // a sub-table not to be read
      {"$x\t1\t1\t0\tQ7W5", 1, "$x\t1\t1\t0\t****"},          // a code not to be read
      {"$144\t1\t1\t0\t1", 1, "$144\t1\t1\t0\t1"},
      {"#1", 1, "#1"},
      {"$177\t1", 1, "$177\t1"},
  };
  for (const auto& p : przypadki) EXPECT_EQ(Sekwencja(p.linia, p.poleKodu), p.kopia) << p.linia;
}

TEST(MaskaLinii, ZadanieIOdpowiedzTervoSTX) {
  const struct {
    const char* linia;
    const char* mnemonikZadania;  // nullptr: the line is the request
    const char* kopia;
  } przypadki[] = {
      {"$CDW\tA2\tCQW57", nullptr, "$CDW\tA2\tC****"},
      {"CDW\x1D" "A2\x1D" "CQW57\x1D" "D1", nullptr, "CDW\x1D" "A2\x1D" "C****\x1D" "D1"},
      {"$CDW  \tCQW57", nullptr, "$CDW  \tC****"},
      {"$CDW\tC", nullptr, "$CDW\tC"},
      {"$CD\tCQW57", nullptr, "$CD\tCQW57"},
      {"$YYR\tCQW57", nullptr, "$YYR\tCQW57"},
      {"$C\tCQW57", nullptr, "$C\tCQW57"},  // the first field is never a secret one
      {"$0\tA1\tCZX98\x1E" "x", "CDR", "$0\tA1\tC******"},
      {"$0\tCZX98", "CDW", "$0\tCZX98"},
      {"$0\tHKLUCZ", "YWR", "$0\tH*****"},
  };
  for (const auto& p : przypadki) {
    Napis n(p.linia);
    if (p.mnemonikZadania)
      ZamaskowanieOdpowiedziTervoSTXWLinii(n, p.mnemonikZadania);
    else
      ZamaskowanieZadaniaTervoSTXWLinii(n);
    EXPECT_EQ(std::string(n.Widok()), p.kopia) << p.linia;
  }
}

// A frame's fields end at GS and FS only: a TAB the register put into a
// value is part of the value.
TEST(MaskaLinii, SekcjaRamkiTervoSTX) {
  std::string sekcja = "0\x1D" "Cab\tcd\x1D" "Dx";
  EXPECT_TRUE(ZamaskowanieSekcjiTervoSTX(sekcja.data(), sekcja.size(), "CDR", true));
  EXPECT_EQ(sekcja, "0\x1D" "C*****\x1D" "Dx");
  std::string bez = "0\x1D" "Cab";
  EXPECT_FALSE(ZamaskowanieSekcjiTervoSTX(bez.data(), bez.size(), "CDR", false));
  EXPECT_EQ(MnemonikZadania("CDW \x1D" "A1"), "CDW");
  EXPECT_EQ(MnemonikZadania("CD\x1D" "W"), "CD");
}

}  // namespace
