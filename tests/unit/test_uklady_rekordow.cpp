// Record layouts: every kind of field both ways through one table, the
// input forms a hexadecimal field refuses, and a text whose length a byte
// of the record gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "programs/uklady.h"

namespace {

constexpr PoleRekordu Pola[] = {
    {RodzajPola::Bajt, 0, 0, 0, 3}, {RodzajPola::Slowo, 1},           {RodzajPola::Dlugie, 3},
    {RodzajPola::Flaga, 7, 0, 0},   {RodzajPola::Flaga, 7, 0, 7},     {RodzajPola::Hex, 8},
    {RodzajPola::Tekst, 9, 3},      {RodzajPola::TekstBezZer, 12, 3},
};
constexpr UkladRekordu Uklad{Pola, 15};

std::string Linia(const uint8_t* obraz) {
  Napis l;
  LiniaZRekordu(Uklad, obraz, l);
  return std::string(l.Widok());
}

TEST(UkladyRekordow, TamIZPowrotem) {
  ObrazRekordu o{};
  ASSERT_TRUE(RekordZLinii(Uklad, "7\t4660\t305419896\tY\tt\t1f\tab \tx y", o));
  const uint8_t oczekiwane[15] = {7, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x81, 0x1F, 'a', 'b', ' ', 'x', ' ', 'y'};
  EXPECT_EQ(std::memcmp(o, oczekiwane, sizeof oczekiwane), 0);
  EXPECT_EQ(Linia(o), "007\t4660\t305419896\t1\t1\t1f\tab \tx y");
  // A control byte of the device becomes a space; a NUL is one in a text,
  // nothing in a text without zeros.
  o[10] = '\0';
  o[13] = '\0';
  o[9] = '\t';
  EXPECT_EQ(Linia(o), "007\t4660\t305419896\t1\t1\t1f\t   \txy");
}

TEST(UkladyRekordow, ZleWejscie) {
  const char* const zle[] = {
      "256\t0\t0\t0\t0\t00\tabc\tabc",          // a byte
      "1\t65536\t0\t0\t0\t00\tabc\tabc",        // a word
      "1\t0\t4294967296\t0\t0\t00\tabc\tabc",   // a long
      "1\t0\t0\tX\t0\t00\tabc\tabc",            // a flag
      "1\t0\t0\t0\t0\t100\tabc\tabc",           // hexadecimal beyond a byte
      "1\t0\t0\t0\t0\t$1F\tabc\tabc",           // a mark of its own
      "1\t0\t0\t0\t0\t1Fh\tabc\tabc",
      "1\t0\t0\t0\t0\tG\tabc\tabc",             // no hexadecimal digit
      "1\t0\t0\t0\t0\tX1F\tabc\tabc",
      "1\t0\t0\t0\t0\tH1F\tabc\tabc",
      "1\t0\t0\t0\t0\t0X1F\tabc\tabc",
      "1\t0\t0\t0\t0\t'a'\tabc\tabc",
      "1\t0\t0\t0\t0\t00\tab\tabc",             // a text of 2
      "1\t0\t0\t0\t0\t00\tabc\tabcd",           // a text of 4
      "1\t0\t0\t0\t0\t00\tabc",                 // a field missing
      "1\t0\t\t0\t0\t00\tabc\tabc",             // a field empty
  };
  for (const char* l : zle) {
    ObrazRekordu o{};
    EXPECT_FALSE(RekordZLinii(Uklad, l, o)) << l;
  }
  ObrazRekordu o{};
  EXPECT_TRUE(RekordZLinii(Uklad, "1\t0\t0\tN\t0\t12\tabc\tabc", o));
  EXPECT_EQ(o[8], 0x12);
  EXPECT_EQ(o[7], 0);
}

// A text whose length the byte before it gives (the discount card's), and
// a byte with a range.
constexpr PoleRekordu PolaZDlugoscia[] = {
    {.Rodzaj = RodzajPola::Bajt, .Od = 0, .Najmniej = 1, .Najwiecej = 6},
    {.Rodzaj = RodzajPola::TekstDlugosci, .Od = 1, .Szerokosc = 6},
};
constexpr UkladRekordu UkladZDlugoscia{PolaZDlugoscia, 7};
static_assert(UkladWObrazie(Uklad) && UkladWObrazie(UkladZDlugoscia));

// A layout whose counted text has no length byte before it, or whose field
// runs past the image, is refused where it is written.
constexpr PoleRekordu DlugoscPrzedObrazem[] = {{.Rodzaj = RodzajPola::TekstDlugosci, .Od = 0, .Szerokosc = 6}};
constexpr PoleRekordu PoleZaObrazem[] = {{RodzajPola::Bajt, 0}, {RodzajPola::Dlugie, 3}};
static_assert(!UkladWObrazie(UkladRekordu{DlugoscPrzedObrazem, 7}));
static_assert(!UkladWObrazie(UkladRekordu{PoleZaObrazem, 6}));
static_assert(UkladWObrazie(UkladRekordu{PoleZaObrazem, 7}));

TEST(UkladyRekordow, TekstODlugosciZBajtuPrzed) {
  ObrazRekordu o{};
  ASSERT_TRUE(RekordZLinii(UkladZDlugoscia, "3\ta b", o));
  const uint8_t oczekiwane[7] = {3, 'a', ' ', 'b', 0, 0, 0};
  EXPECT_EQ(std::memcmp(o, oczekiwane, sizeof oczekiwane), 0);
  Napis l;
  LiniaZRekordu(UkladZDlugoscia, o, l);
  EXPECT_EQ(l.Widok(), "3\ta b");
  // Read: at most the six bytes whatever the length byte says, a NUL adds
  // nothing, a TAB or a line break is a space, any other byte stays as sent.
  const uint8_t z[7] = {9, 'a', 0, '\t', 0x1B, 0x7F, '\n'};
  std::memcpy(o, z, sizeof z);
  LiniaZRekordu(UkladZDlugoscia, o, l);
  EXPECT_EQ(l.Widok(), "9\ta \x1B\x7F ");
  for (const char* zla : {"0\t", "7\tabcdefg", "3\tab", "3\tabcd", "2"}) {
    ObrazRekordu p{};
    EXPECT_FALSE(RekordZLinii(UkladZDlugoscia, zla, p)) << zla;
  }
}

}  // namespace
