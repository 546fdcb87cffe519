// Feeds arbitrary text to every field extractor, checker, number reader and
// the code-page converter.  The first bytes choose the field number, the
// separator, the protocol and the code pages; the whole input is the text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "frame/io_util.h"
#include "frame/konwers.h"
#include "frame/linkonw.h"
#include "frame/napzbpro.h"
#include "frame/skladnia.h"
#include "frame/sysstrin.h"
#include "frame/xorpro.h"
#include "link/parametr.h"

namespace {

// Results are ignored here, so a run tells only whether a call survives the text. The field number
// k goes in as it comes, from 0 to 65535, so fields far past the end of the text are asked for
// too.
void Pola(std::string_view t, uint32_t k, char separator) {
  Napis cel;
  NapisZawieraPodnapis(t, k, separator, cel);
  NapisZawieraDana(t, k, cel);
  NapisZawieraDanaLubPustyString(t, k, cel);
  NapisZawieraPoddana(t, k, cel);
  NapisZawieraNazwePliku(t, k, cel);
  IleZnakowOddzielajacychDaneZawieraNapis(t);
  uint32_t poz = 0;
  // The pattern is the text's own second half, so it does occur in the text: "abcd" is searched
  // for "cd". An empty text gives an empty pattern.
  NapisZawieraWzorzec(t, t.substr(t.size() / 2), &poz);
  Napis sam(t);
  NapisZawieraDana(sam, k, sam);  // the field into its own line
}

void Liczby(std::string_view t) {
  // Both numbers start at zero and are shared by the readers below, so the size and text
  // conversions further down have a defined value even when every reader rejects the text.
  LiczbaSzesciobajtowa l6{};
  LiczbaOsmiobajtowa l8{};
  uint32_t u = 0;
  uint8_t b = 0;
  PoprawnaLiczbaOsmiobajtowa(t, l8);
  PoprawnaLiczbaSzesciobajtowaDec(t, l6);
  PoprawnaLiczbaSzesciobajtowaHex(t, l6);
  PoprawnaLiczbaSzesciobajtowaWCudzyslowie(t, l6);
  PoprawnaLiczbaSzesciobajtowa(t, l6);
  IleBajtowMaLiczba(l6);
  PoprawnaLiczbaTypuLong(t, &u);
  PoprawnaLiczbaZPodanegoZakresu(t, 10, 1000, &u);
  PoprawnaLiczbaTypuWord(t, &u);
  PoprawnaLiczbaTypuByte(t, &b);
  PoprawnaLiczbaHEXTypuByte(t, &b);
  PoprawnaLiczbaTypuBoolean(t, &b);
  PoprawnyNapisOpisujacyParzystosc(t, &b);
  atob(t);
  btoa(l8);
  Napis tekst;
  KonwersjaLiczbyOsmiobajtowejNaString(l8, tekst);
  KonwersjaLiczbySzesciobajtowejNaString(l6, tekst);

  uint8_t d = 0;
  double w = 0;
  // Each checker gets its own copy, so a change one makes to its text can't reach the next.
  Napis a(t), c(t), e(t), f(t), g(t), h(t), q(t);
  PoprawnaLiczbaZmiennoprzecinkowa(a, &u, &d, (t.size() & 1) != 0);
  PoprawnaLiczbaZmiennoprzecinkowaWynikDouble(c, &w);
  PoprawnaLiczbaTypuCena(e, &u);
  PoprawnyNapisTypuProcent(f);
  PoprawnyNapisTypuPrzelicznikWaluty(g);
  PoprawnyNapisTypuStawka(h);
  PoprawnyNapisWCudzyslowie(q);
}

void Daty(std::string_view t) {
  std::array<uint8_t, 9> czesci{};
  PoprawnyNapisTypuData(t, 0, czesci);
  PoprawnyNapisTypuGodzina(t, 0, czesci);
  Napis cel;
  PoprawnyNapisTypuDataIGodzinaKiedyTowarBylDefiniowanyLubSprzedany(t, cel);
  Napis p(t);
  PoprawnyNapisTypuPrzedrostekKoduKreskowego(p);
  uint32_t dni = 0;
  // The first byte is repeated in all four bytes, 12h giving 12121212h. The cast to uint8_t keeps
  // bytes from 80h up from being sign-extended before the multiplication.
  const uint32_t x = t.empty() ? 0 : static_cast<uint8_t>(t[0]) * 0x01010101u;
  ZwiekszenieGodziny(czesci, &dni, x, x, x);
}

void Teksty(std::string_view t, uint8_t z, uint8_t c, uint8_t tryb, uint32_t k) {
  Napis n(t);
  PrzekonwertowanoNapisDoZadanejStronyKodowej(n, z, c, tryb);
  WstepnePrzetworzenieLiniiTekstu(n);
  Napis m(t);
  NapisZLewejStronyZnakuRozdzielajacego(m, t.empty() ? '/' : t[0], (k & 1) != 0);
  Napis o(t);
  // With k at most 65535, k * 7 and k * 13 stay below 2^32, so large positions and lengths arrive
  // without wrapping.
  WyciecieFragmentuZNapisu(o, k, k * 7);
  UzupelnienieNapisuDoWymaganejDlugosci(o, k * 13, '*', tryb);
  Napis r(t);
  RozstrzelenieNapisuPodanymZnakiem(r, '.', k % 5);
  Napis s(t), u;
  RozstrzelenieDwochNapisow(u, s, t, k * 3, '-');
  DoklejenieTrzechNapisow(u, t, u, t);
  UsuniecieSpacjiNaPoczatkuIKoncuNapisu(s);

  char bufor[DlugoscBuforaItoa];
  int32_t v = 0;
  // At most four bytes are copied; a shorter text leaves the other bytes of v zero.
  std::memcpy(&v, t.data(), t.size() < sizeof v ? t.size() : sizeof v);
  itoa(v, bufor, static_cast<int>(k % 40));
  ltoa(v, bufor, 10);
  char liczba[24];
  // The fourth argument reaches 29, more than the 24 bytes of the buffer, so the size passed with
  // it has to be respected.
  NumToStr(v, liczba, sizeof liczba, k % 30, (k & 2) ? 'u' : 'i');
}

// The two bounds are independent of each other and of the text's length: k = 256 gives first 256
// and last 1.
void Bajty(std::string_view t, uint32_t pierwszy, uint32_t ostatni, uint8_t dziesietne) {
  std::span<const uint8_t> bajty(reinterpret_cast<const uint8_t*>(t.data()), t.size());
  NapisZBajtowOpisujacychOgolnie(bajty, pierwszy, ostatni, dziesietne, true);
  NapisZBajtowOpisujacych(bajty, pierwszy, ostatni, dziesietne);
  SumaXORBajtow(bajty, 0, pierwszy, ostatni);
  const std::size_t n = t.size() < DlugoscBuforaSekwencji ? t.size() : DlugoscBuforaSekwencji;
  std::memcpy(BajtyOdebrane, t.data(), n);
  SprawdzSumeXORBajtowOdebranych(0, pierwszy, ostatni);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, std::size_t rozmiar) {
  // Four bytes are taken for the choices and the text starts after them, so an input of exactly
  // four bytes tests the empty text.
  if (rozmiar < 4) return 0;
  const uint32_t k = dane[0] | (uint32_t{dane[1]} << 8);
  const char separator = static_cast<char>(dane[2]);
  const uint8_t wybor = dane[3];
  std::string_view t(reinterpret_cast<const char*>(dane + 4), rozmiar - 4);
  if (t.size() > MaksymalnaDlugoscNapisu) t = t.substr(0, MaksymalnaDlugoscNapisu);

  TypProtokoluTransmisji = (wybor & 1) ? ProtokolTervoSTX : ProtokolTervoESC;
  Pola(t, k, separator);
  Liczby(t);
  Daty(t);
  // The choice byte is split into bits 0-1, 2-4 and 5-7: B6h gives 2, 5 and 5. Bit 0 also chose
  // the protocol above.
  Teksty(t, static_cast<uint8_t>(wybor & 3), static_cast<uint8_t>((wybor >> 2) & 7),
         static_cast<uint8_t>(wybor >> 5), k);
  Bajty(t, k % 1100, dane[1], static_cast<uint8_t>(wybor));
  return 0;
}
