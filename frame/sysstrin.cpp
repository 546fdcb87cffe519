// Text helpers and the code-page conversion of Polish letters.
#include "frame/sysstrin.h"

#include <cstring>

Napis StringZwracanyPrzezFunkcje;

namespace {

// Rows 4-11 must be the halves of rows 0-3.
constexpr bool PoprawnaTablicaLiter() {
  // Column i folds onto the letter's place among the nine: for s = 0 and i = 10, row 4 must hold
  // 0x86, the ć of row 0, and row 8 must hold 0x8F, the Ć at column 9 + 1.
  for (int s = 0; s < 4; ++s) {
    for (int i = 0; i < 18; ++i) {
      if (TablicaLiterPolskich[4 + s][i] != TablicaLiterPolskich[s][i % 9]) return false;
      if (TablicaLiterPolskich[8 + s][i] != TablicaLiterPolskich[s][9 + i % 9]) return false;
    }
  }
  return true;
}
// A mistyped byte in the lower-case or upper-case rows stops the build instead of giving wrong
// letters at run time.
static_assert(PoprawnaTablicaLiter(), "letter case rows");

char ZnakZBajtu(uint8_t b) { return static_cast<char>(b); }
// The table holds values 0 to 255, while a plain char may be signed; without this cast 0xA5 could
// compare as a negative number and never match.
uint8_t BajtZeZnaku(char c) { return static_cast<uint8_t>(c); }

// Looks the byte up in the source row and takes the same column of the target row: 0xA5 in CP852
// is column 0, which gives 0xB9 in CP1250. A byte missing from the source row stays unchanged.
void PrzekonwertowanieZnaku(char& c, uint8_t zrodlo, std::size_t wierszCelu) {
  const uint8_t b = BajtZeZnaku(c);
  for (std::size_t i = 0; i < 18; ++i) {
    if (TablicaLiterPolskich[zrodlo][i] == b) {
      c = ZnakZBajtu(TablicaLiterPolskich[wierszCelu][i]);
      return;
    }
  }
}

// Page 1 with the lower-case mode gives row 5. The first-letter modes get the plain page row here,
// since PrzekonwertowanieZnakow changes their first letter in a second pass.
std::size_t WierszCelu(uint8_t cel, uint8_t tryb) {
  if (tryb == WielkoscLiterMale) return 4u + cel;
  if (tryb == WielkoscLiterDuze) return 8u + cel;
  return cel;
}

// The conversion of `n` characters in place (the pages are valid).
void PrzekonwertowanieZnakow(char* t, std::size_t n, uint8_t zrodlo, uint8_t cel, uint8_t tryb) {
  const std::size_t wiersz = WierszCelu(cel, tryb);
  for (std::size_t i = 0; i < n; ++i) PrzekonwertowanieZnaku(t[i], zrodlo, wiersz);
  // The table covers the letters of the source row only, so the remaining plain letters, such as
  // "B", need this separate pass.
  if (tryb == WielkoscLiterMale) {
    for (std::size_t i = 0; i < n; ++i) t[i] = MalaLiteraASCII(t[i]);
  } else if (tryb == WielkoscLiterDuze) {
    for (std::size_t i = 0; i < n; ++i) t[i] = DuzaLiteraASCII(t[i]);
  } else if (n > 0 && tryb == WielkoscLiterPierwszaMala) {
    // The text is already in page `cel`, so the first character is looked up there and not in
    // `zrodlo`. The recursion ends after one level because it passes a whole-text mode.
    PrzekonwertowanieZnakow(t, 1, cel, cel, WielkoscLiterMale);
  } else if (n > 0 && tryb == WielkoscLiterPierwszaDuza) {
    PrzekonwertowanieZnakow(t, 1, cel, cel, WielkoscLiterDuze);
  }
}

}  // namespace

bool JednakoweNapisy(std::string_view a, std::string_view b) { return a == b; }

void ZerowanieNapisu(Napis& tekst) { tekst.Wyczysc(); }

void DolaczenieZnakuDoNapisu(Napis& tekst, char znak) { tekst.Dolacz(znak); }

void DolaczenieNapisuDoZnaku(char znak, Napis& tekst) { tekst.Poprzedz(std::string_view(&znak, 1)); }

void DolaczenieSpacjiDoNapisu(Napis& tekst) { tekst.Dolacz(' '); }

void DolaczenieNapisuDoSpacji(Napis& tekst) { tekst.Poprzedz(" "); }

void WyciecieFragmentuZNapisu(Napis& tekst, uint32_t pierwszy, uint32_t ostatni) {
  const std::size_t dl = tekst.size();
  // An empty text ends here too, as every non-zero start lies beyond its length.
  if (pierwszy == 0 || pierwszy > dl || ostatni < pierwszy) {
    tekst.Ustaw({});
    return;
  }
  const std::size_t koniec = ostatni < dl ? ostatni : dl;
  // For "ABCDE" with 2 and 9 the end is clipped to 5, so four characters from offset 1 remain:
  // "BCDE".
  tekst.Ustaw(tekst.Widok().substr(pierwszy - 1, koniec - pierwszy + 1));
}

// The text already in `cel` stays in front: "x" with "a", "b" and "c" becomes "xabc".
void DoklejenieTrzechNapisow(Napis& cel, std::string_view a, std::string_view b, std::string_view c) {
  Napis wynik(cel);  // the parts may be views of `cel` itself
  wynik.Dolacz(a);
  wynik.Dolacz(b);
  wynik.Dolacz(c);
  cel = wynik;
}

const char* NapisZLewejStronyZnakuRozdzielajacego(Napis& tekst, char separator, bool zSeparatorem) {
  const std::size_t p = tekst.Widok().rfind(separator);
  if (p == std::string_view::npos) {
    StringZwracanyPrzezFunkcje.Ustaw({});
    return StringZwracanyPrzezFunkcje.c_str();
  }
  // For "a/b/c" the last "/" is at 3: with the separator the split is at 4, giving "a/b/" and
  // leaving "c"; without it the split is at 3, giving "a/b" and leaving "/c".
  const std::size_t podzial = zSeparatorem ? p + 1 : p;
  Napis reszta(tekst.Widok().substr(podzial));
  StringZwracanyPrzezFunkcje.Ustaw(tekst.Widok().substr(0, podzial));
  tekst = reszta;
  return StringZwracanyPrzezFunkcje.c_str();
}

bool NapisZawieraZnak(std::string_view tekst, char znak) {
  return tekst.find(znak) != std::string_view::npos;
}

uint32_t UzupelnienieNapisuDoWymaganejDlugosci(Napis& tekst, uint32_t dlugosc, char znak, uint8_t tryb) {
  if (tryb > 3) return static_cast<uint32_t>(tekst.size());
  const std::size_t cel = dlugosc < MaksymalnaDlugoscNapisu ? dlugosc : MaksymalnaDlugoscNapisu;
  const std::size_t dl = tekst.size();
  // A text that is long enough is returned as it is; padding never shortens it.
  if (dl >= cel) return static_cast<uint32_t>(dl);
  const std::size_t brak = cel - dl;
  std::size_t przod = 0;
  // Only the number of characters in front is chosen here; the rest of `brak` goes to the end.
  // With 3 missing, mode 2 puts 2 in front and 1 at the end, and mode 3 puts 1 in front and 2 at
  // the end.
  switch (tryb) {
    case 0: przod = brak; break;
    case 1: przod = 0; break;
    case 2: przod = (brak + 1) / 2; break;  // front first
    default: przod = brak / 2; break;       // end first
  }
  Napis wynik;
  for (std::size_t i = 0; i < przod; ++i) wynik.Dolacz(znak);
  wynik.Dolacz(tekst.Widok());
  for (std::size_t i = przod; i < brak; ++i) wynik.Dolacz(znak);
  tekst = wynik;
  return static_cast<uint32_t>(tekst.size());
}

uint32_t UzupelnienieNapisuZLewejStrony(Napis& tekst, uint32_t dlugosc, char znak) {
  return UzupelnienieNapisuDoWymaganejDlugosci(tekst, dlugosc, znak, 0);
}

uint32_t UzupelnienieNapisuZPrawejStrony(Napis& tekst, uint32_t dlugosc, char znak) {
  return UzupelnienieNapisuDoWymaganejDlugosci(tekst, dlugosc, znak, 1);
}

uint32_t CentrowanieNapisu_NajpierwZnakZLewej(Napis& tekst, uint32_t dlugosc, char znak) {
  return UzupelnienieNapisuDoWymaganejDlugosci(tekst, dlugosc, znak, 2);
}

uint32_t CentrowanieNapisu_NajpierwZnakZPrawej(Napis& tekst, uint32_t dlugosc, char znak) {
  return UzupelnienieNapisuDoWymaganejDlugosci(tekst, dlugosc, znak, 3);
}

void RozstrzelenieDwochNapisow(Napis& cel, Napis& pierwszy, std::string_view drugi, uint32_t szerokosc,
                               char znak) {
  const Napis prawy(drugi);  // `drugi` may be a view of `cel` or `pierwszy`
  // The result of Dolacz ends the loop when `pierwszy` takes no more, as a width beyond its
  // capacity could not be reached. The padding stays in `pierwszy` for the caller unless `cel` is
  // the same object.
  while (pierwszy.size() + prawy.size() < szerokosc && pierwszy.Dolacz(znak)) {
  }
  Napis wynik(pierwszy);
  wynik.Dolacz(prawy.Widok());
  cel = wynik;
}

void RozstrzelenieNapisuPodanymZnakiem(Napis& tekst, char znak, uint32_t ile) {
  // Built in a separate buffer because the loop reads `tekst` by its size. The last character gets
  // its copies too: "ab" with one "-" becomes "a-b-".
  Napis wynik;
  for (std::size_t i = 0; i < tekst.size(); ++i) {
    if (!wynik.Dolacz(tekst[i])) break;
    for (uint32_t k = 0; k < ile; ++k) {
      if (!wynik.Dolacz(znak)) break;
    }
    // The break above leaves only the inner loop; this one ends the outer loop once the result is
    // full.
    if (wynik.size() >= MaksymalnaDlugoscNapisu) break;
  }
  tekst = wynik;
}

void RozstrzelenieNapisuSpacjami(Napis& tekst) { RozstrzelenieNapisuPodanymZnakiem(tekst, ' ', 1); }

// The result tells whether the code was printable, not whether the character still fitted. Codes
// from 32 up, except 254, are appended unchanged, with no code-page conversion.
bool DodanoZnakDrukowalnyV37DoNapisu(uint8_t kod, Napis& tekst, bool spacja) {
  char c;
  switch (kod) {
    case 29: c = ' '; break;
    case 30: c = ','; break;
    case 31: c = '.'; break;
    case 254: c = '-'; break;
    default:
      if (kod < 32) return false;
      c = static_cast<char>(kod);
      break;
  }
  tekst.Dolacz(c);
  if (spacja) tekst.Dolacz(' ');
  return true;
}

bool PrzekonwertowanoNapisDoZadanejStronyKodowej(char* tekst, uint8_t zrodlo, uint8_t cel, uint8_t tryb) {
  // The limit of 3 keeps row 8 + `cel` inside the twelve rows. `tryb` is not checked: a value
  // above 4 acts like mode 0.
  if (tekst == nullptr || zrodlo > 3 || cel > 3) return false;
  PrzekonwertowanieZnakow(tekst, std::strlen(tekst), zrodlo, cel, tryb);
  return true;
}

bool PrzekonwertowanoNapisDoZadanejStronyKodowej(Napis& tekst, uint8_t zrodlo, uint8_t cel, uint8_t tryb) {
  if (zrodlo > 3 || cel > 3) return false;
  PrzekonwertowanieZnakow(tekst.Bufor(), tekst.size(), zrodlo, cel, tryb);
  return true;
}

bool PrzekonwertowanoZnakDoZadanejStronyKodowej(char* znak, uint8_t zrodlo, uint8_t cel, uint8_t tryb) {
  if (znak == nullptr || zrodlo > 3 || cel > 3) return false;
  // With a length of one, the first-letter modes 3 and 4 give the same result as modes 1 and 2.
  PrzekonwertowanieZnakow(znak, 1, zrodlo, cel, tryb);
  return true;
}

void Utf8NaCp1250(std::string_view zrodlo, Napis& cel) {
  // The letters of TablicaLiterPolskich, in its order.
  static constexpr char16_t Kody[18] = {u'ą', u'ć', u'ę', u'ł', u'ń', u'ó', u'ś', u'ź', u'ż',
                                        u'Ą', u'Ć', u'Ę', u'Ł', u'Ń', u'Ó', u'Ś', u'Ź', u'Ż'};
  // The target is cleared before the source is read, so `zrodlo` must not be a view of `cel`.
  cel.Wyczysc();
  for (std::size_t i = 0; i < zrodlo.size();) {
    const auto c = static_cast<unsigned char>(zrodlo[i]);
    if (c < 0x80) {
      cel.Dolacz(static_cast<char>(c));
      ++i;
      continue;
    }
    char16_t kod = 0;
    // A lead byte at the very end gets 0 here, which is no continuation byte, so nothing past the
    // text is read.
    const auto d = i + 1 < zrodlo.size() ? static_cast<unsigned char>(zrodlo[i + 1]) : 0;
    if ((c & 0xE0) == 0xC0 && (d & 0xC0) == 0x80) {
      // For ą, the bytes C4 85 give (4 << 6) | 5 = 0x105.
      kod = static_cast<char16_t>(((c & 0x1F) << 6) | (d & 0x3F));
      i += 2;
    } else {
      // Stepping a single byte leaves `kod` at 0, which matches no letter, so a three-byte
      // character becomes three question marks.
      ++i;
    }
    char znak = '?';
    for (std::size_t k = 0; k < 18; ++k)
      if (Kody[k] == kod) znak = static_cast<char>(TablicaLiterPolskich[StronaKodowaCP1250][k]);
    cel.Dolacz(znak);
  }
}

// Latin2 means CP852 in these wrappers and Windows means CP1250; mode 0 keeps the letter case.
bool PrzekonwertowanoNapisZLatin2NaWindows(Napis& tekst) {
  return PrzekonwertowanoNapisDoZadanejStronyKodowej(tekst, StronaKodowaCP852, StronaKodowaCP1250, 0);
}

bool PrzekonwertowanoNapisZWindowsNaLatin2(Napis& tekst) {
  return PrzekonwertowanoNapisDoZadanejStronyKodowej(tekst, StronaKodowaCP1250, StronaKodowaCP852, 0);
}

// Polish letters lose their marks, so 0xA5 (ą) becomes "a"; other bytes above 127 stay as they
// are.
bool PrzekonwertowanoNapisZLatin2NaPlainText(Napis& tekst) {
  return PrzekonwertowanoNapisDoZadanejStronyKodowej(tekst, StronaKodowaCP852, StronaKodowaASCII, 0);
}

bool PrzekonwertowanoNapisZWindowsNaPlainText(Napis& tekst) {
  return PrzekonwertowanoNapisDoZadanejStronyKodowej(tekst, StronaKodowaCP1250, StronaKodowaASCII, 0);
}
