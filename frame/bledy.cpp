// Error numbers, the error table, KOMENT.TXT and the error line.
#include "frame/bledy.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "frame/linie.h"
#include "frame/logi.h"
#include "frame/skladnia.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "frame/sysstrin.h"
#include "link/start.h"

// Zero means success. Other code tests it before working, so a number left here keeps later
// operations from starting.
uint8_t NumerBledu = 0;
// Detail of the errors that carry one, such as 234, 236 and 237. ZbudowanieOpisuBledu resets it
// for success and for errors without details.
int32_t NumerBleduRozszerzonego = 0;
// Text that fills "%s" in a description or is added in parentheses, depending on NumerBledu.
Napis DodatkowyNapisDlaBleduRozszerzonego;
Napis TekstowyOpisBledu;

namespace {

// Error index ranges and the external numbers they start at.
struct ZakresIndeksow {
  // Both ends belong to the range, and numer is the external number of pierwszy.
  unsigned pierwszy, ostatni;
  uint8_t numer;
};
// The ranges follow each other without a gap from 0 to 135, while the external numbers jump
// between them, for instance from 77 to 101.
constexpr ZakresIndeksow TablicaIndeksow[] = {
    {0, 77, 0}, {78, 82, 101}, {83, 94, 107}, {95, 95, 120}, {96, 96, 122},
    {97, 109, 200}, {110, 110, 215}, {111, 111, 217}, {112, 124, 220}, {125, 135, 234},
};

struct OpisBledu {
  // Wider than NumerBledu, because the table also holds extended numbers such as 0x6C01.
  int32_t numer;
  const char* tekst;  // UTF-8 here, CP1250 in every text the suite uses
};

// The error texts.  Numbers not listed have an empty text.
constexpr OpisBledu TablicaOpisowBledow[] = {
    {0, "akcja zakończona sukcesem"},
    {1, "brak nazwy pliku wejściowego"},
    {2, "zastrzeżona nazwa pliku wejściowego"},
    {3, "brak nazwy pliku wyjściowego"},
    {4, "zastrzeżona nazwa pliku wyjściowego"},
    {5, "jednakowe nazwy plików wejściowego i wyjściowego"},
    {6, "nie można otworzyć pliku wejściowego"},
    {7, "nie można otworzyć pliku konfiguracji"},
    {8, "nie można otworzyć pliku wyjściowego"},
    {9, "nie można otworzyć pliku raportu"},
    {10, "niekompletne dane w pliku wejściowym"},
    {11, "niepoprawny format pliku wejściowego"},
    {12, "niepoprawne dane w pliku wejściowym"},
    {13, "niekompletne dane w pliku konfiguracji"},
    {14, "brak skojarzenia w pliku konfiguracji"},
    {15, "niepoprawne dane w pliku konfiguracji"},
    {16, "niepoprawny format pliku konfiguracji"},
    {17, "nie można pisać do pliku wyjściowego"},
    {18, "nie można pisać do pliku raportu"},
    {19, "numer kasy poza zakresem"},
    {20, "timeout nadawania"},
    {21, "timeout odbierania"},
    {22, "pod podanym skojarzeniem kasa o innym numerze"},
    {23, "niepoprawna odpowiedź z kasy"},
    {24, "kasa odpowiedziała NAK na sekwencje sterującą"},
    {25, "rozkaz niedostępny w tej wersji programu kasy"},
    {26, "nie włączona opcja \"serwis z PC\""},
    {27, "nie można otworzyć pliku konfiguracji modemu"},
    {28, "niepoprawny format pliku konfiguracji modemu"},
    {29, "ciągle zestawione połączenie miedzy modemami"},
    {30, "brak połączenia miedzy modemami"},
    {31, "timeout obsługi sekwencji AT"},
    {32, "timeout nadawania do modemu/Dromix"},
    {33, "timeout odbierania z modemu/Dromix"},
    {34, "błąd sumy CRC w ramce z modemu kasowego/Dromix"},
    {35, "błąd sumy CRC w ramce do modemu kasowego/Dromix"},
    {36, "błąd rozkazu dla modemu kasowego/Dromix"},
    {37, "błąd ochrony pamięci konfiguracji modemu kasowego/Dromix"},
    {38, "błąd w pamięci konfiguracji modemu kasowego/Dromix"},
    {39, "brak autoryzacji dla modemu kasowego/Dromix"},
    {40, "niezdefiniowany timeout nadawania w modemie kasowym/Dromix"},
    {41, "niezdefiniowany timeout odbierania w modemie kasowym/Dromix"},
    {42, "błąd parzystości miedzy kasą i modemem kasowym/Dromix"},
    {43, "modem kasowy/Dromix zgłosił błąd spoza dopuszczalnego zakresu"},
    {44, "nie można odblokować transmisji w Windows"},
    {45, "kontroler modemu/Dromix nie obsługuje poprawnie drugiej odpowiedzi"},
    {46, "niezgodna suma kontrolna"},
    {47, "awaria drukarki"},
    {48, "brak papieru"},
    {49, "nadpisanie bajtu odebranego przez komputer (overrun)"},
    {50, "błąd parzystości bajtu odebranego przez komputer (parity error)"},
    {51, "błąd ramki bajtu odebranego przez komputer (framing error)"},
    {52, "nie można przełączyć kanału multipleksera"},
    {53, "dane nie mieszczą się w pojedynczej ramce"},
    {54, "błąd serwera kasowego - strona serwera"},
    {55, "błąd serwera kasowego - strona klienta"},
    {56, "zakończono działanie na żądanie serwera kasowego"},
    {57, "nie można wykonać funkcji specjalnej dla kasy Hurn"},
    {58, "uszkodzony obszar pamięci fiskalnej przeznaczony na rekordy fiskalne"},
    {59, "nie można otworzyć pliku buforującego typy kas"},
    {60, "niepoprawny format pliku buforującego typy kas"},
    {61, "niemożliwy zapis do pliku buforującego typy kas"},
    {62, "nie można otworzyć portu szeregowego"},
    {63, "timeout nadawania dla operacji TCP/IP"},
    {64, "timeout odbierania dla operacji TCP/IP"},
    {65, "inny błąd dla operacji TCP/IP"},
    {66, "odpowiedz o zmiennej długości niezgodna z deklaracją"},
    {67, "niepoprawna nazwa hosta lub niedostępny serwer DNS"},
    {68, "błąd rozkazu interfejsu sieciowego"},
    {69, "operacja niemożliwa w trybie szkoleniowym (wymagany tryb fiskalny)"},
    {70, "niepoprawny zakres raportów"},
    {71, "brak raportów w podanym zakresie"},
    {72, "operacja niemożliwa dla niezakończonego miesiąca"},
    {73, "operacja niemożliwa w trybie ZAPIS/ODCZYT (wymagany tryb TYLKO ODCZYT)"},
    {74, "operacja niemożliwa ponieważ inny wydruk jest w toku"},
    {75, "operacja niemożliwa ponieważ zwora serwisowa jest w pozycji serwisowej"},
    {76, "podano niewłaściwą datę lub hasło"},
    {77, "inny błąd dla raportów okresowych"},
    {101, "niemożliwe do wykonania ponieważ pamięć CMOS została skasowana (wezwij serwis)"},
    {102, "błąd w nazwie towaru"},
    {103, "błąd w stawce podatkowej towaru"},
    {104, "brak miejsca na opakowanie (max. 64 opakowań)"},
    {105, "błędny numer towaru"},
    {107, "brak miejsca w buforze na towary wiązane (max. 256 wiązań)"},
    {108, "za duży kod kreskowy"},
    {109, "za duża cena"},
    {110, "numer grupy towarowej poza dozwolonym zakresem"},
    {111, "numer jednostki poza dozwolonym zakresem"},
    {112, "błędna ilość miejsc po przecinku"},
    {113, "błąd w informacji o blokadzie towaru (nie 0 lub 1)"},
    {114, "błąd w informacji o opakowaniu (nie 0 lub 1)"},
    {115, "numer płatności poza dozwolonym zakresem"},
    {116, "numer pozycji karty rabatowej poza zakresem"},
    {117, "brak miejsca na kartę rabatową"},
    {118, "dane karty na pozycji są inne niż podane"},
    {120, "powtórzony kod kreskowy"},
    {122, "trwa kasowanie wszystkich dodatkowych kodów kreskowych"},
    {200, "pod podanym numerem towaru jest nowa nazwa lub stawka"},
    {201, "niemożliwe do wykonania ponieważ nie wszystkie dane zostały przeczytane"},
    {202, "pod podanym numerem towaru brak danych"},
    {203, "numer kasjera poza dozwolonym zakresem"},
    {204, "pod podanym numerem kasjera brak danych"},
    {205, "kasjer do skasowania ma otwartą zmianę"},
    {206, "w ciągu który ma być znakami tekstu jest kod mniejszy od 20H"},
    {207, "rabat albo narzut zbyt duży"},
    {208, "parametr N poza dozwolonym zakresem"},
    {209, "towar do skasowania lub zastąpienia ma niezerową sprzedaż lub zwroty jeżeli jest opakowaniem"},
    {210, "liczba wierszy do wysunięcia poza dozwolonym zakresem"},
    {211, "brak miejsca na barkod"},
    {212, "kasjer pracuje"},
    {213, "otwarty paragon"},
    {215, "numer pojemnika poza dozwolonym zakresem"},
    {217, "waga pojemnika poza dozwolonym zakresem"},
    {220, "w nazwie towaru występują same spacje lub znaki nieważne"},
    {221, "numer PLU zajęty przez inny towar"},
    {222, "wprowadzana nazwa istnieje już w bazie"},
    {223, "niezerowy licznik paragonów"},
    {224, "towar oznaczony jako nowo zdefiniowany"},
    {225, "towar oznaczony jako skasowany"},
    {226, "towar ma już raz zmienioną stawkę"},
    {227, "zwora serwisowa w pozycji normalnej"},
    {228, "klawisz nie może być definiowany i odczytywany"},
    {229, "brak miejsca na kwoty dla płatności z klawisza"},
    {230, "wartość wprowadzanej kwoty ograniczenia jest większa niż maksymalna dopuszczalna"},
    {231, "doba jest otwarta"},
    {232, "towar do zmiany lub skasowania jest użyty w bieżącym paragonie"},
    {234, "błąd rozszerzony"},
    {235, "błąd %s ramki protokołu TervoSTX"},
    {236, "błąd nr %s sekcji dane protokołu TervoSTX"},
    {237, "błąd nr %s operacji na pliku tymczasowym"},
    {238, "operacja niedostępna w protokole TervoSTX"},
    {239, "wymagany protokół TervoSTX"},
    {240, "błąd autoryzacji"},
    {241, "paragon został unieważniony (przyczyna unieważnienia %s)"},
    {242, "błąd nr %s operacji na pliku statusu Kavrel"},
    {243, "wprowadzany kod kreskowy istnieje już w bazie"},
    {0x6C01, "numer wiadomości zerowy lub za wysoki"},
    {0x6C02, "brak wiadomości o takim numerze"},
    {0x6C03, "wiadomości zostały zmienione lub usunięte od czasu rozpoczęcia operacji"},
    {0x6C04, "błędna kolejność operacji dla wiadomości kasjera"},
    {0x6C05, "brak miejsca na nowa wiadomość"},
    {0x6C06, "numer kasjera w wiadomości poza dozwolonym zakresem"},
    {0x6C07, "błąd w dacie lub czasie ważności wiadomości"},
    {0x6C08, "błąd w statusie wiadomości"},
    {0x6C09, "w tekście wiadomości jest znak mniejszy od 20h"},
    {0x6C0A, "nie ma wiadomości o takiej treści do skasowania"},
    {0x6C0B, "wiadomość nie została zapisana ponieważ system wiadomości kasjerskich jest wyłączony"},
    {0x6C0C, "nie można skasować wiadomości ponieważ trwa odczyt przez kasjera"},
    {0xD401, "błędna wartość indeksu X"},
    {0xD402, "błędna zawartość TYP"},
    {0xD403, "błędna zawartość ZAKRES"},
    {0xD404, "błędna zawartość RN"},
    {0xD405, "błędna zawartość PK"},
    {0xD406, "błędna zawartość PW"},
    {0xD407, "błędna zawartość PG"},
    {0xD408, "błędna zawartość PR"},
    {0xD409, "błędna zawartość CZAS"},
    {0xD40A, "błędna zawartość NAZWA"},
    {0xD40B, "rabat/narzut na paragon dla każdego towaru jest już zdefiniowany"},
    {0xD40C, "rabat/narzut na paragon dla tej grupy już zdefiniowano, lub dla tego PLU zdefiniowano już promocje"},
    {0xD40D, "dla promocji jeżeli progi są ilościowe to tylko dopuszczalne są tylko rabaty procentowe"},
    {0xD40E, "błędne dane daty lub czasu obowiązywania"},
};

// Fills the first "%s" of a text with a value; every other character is
// copied unchanged.  Without "%s" the text stays, or with `zastap` becomes
// the value.
void Wypelnienie(Napis& tekst, std::string_view wartosc, bool zastap) {
  std::string_view t = tekst.Widok();
  // A plain search, not printf: the text may come from KOMENT.TXT, and a stray percent sign there
  // must be copied as it stands.
  auto p = t.find("%s");
  if (p == std::string_view::npos) {
    // Happens for instance when KOMENT.TXT was opened but has no line for the number: the text is
    // then empty and the value is all there is to show.
    if (zastap) tekst = wartosc;
    return;
  }
  // t is a view into tekst, so the result is built aside and assigned only when both parts have
  // been copied.
  Napis wynik(t.substr(0, p));
  wynik.Dolacz(wartosc);
  wynik.Dolacz(t.substr(p + 2));
  tekst = wynik;
}

Napis Dziesietnie(int32_t liczba) {
  // The longest value, -2147483648, takes 11 characters and the closing zero.
  char b[16];
  std::snprintf(b, sizeof b, "%" PRId32, liczba);
  return Napis(b);
}

// Pads to at least four upper-case digits: 1 gives "0001" and 0x6C01 gives "6C01". The same form
// is the key under which extended errors are looked up in KOMENT.TXT.
Napis Szesnastkowo(int32_t liczba) {
  char b[16];
  std::snprintf(b, sizeof b, "%04" PRIX32, static_cast<uint32_t>(liczba));
  return Napis(b);
}

// Falls back to a bare relative name, looked up in the current directory, while no full name has
// been set.
const char* NazwaPlikuKomentarzy() {
  return PelnaNazwaPlikuKomentarzy.empty() ? "KOMENT.TXT" : PelnaNazwaPlikuKomentarzy.c_str();
}

// Field 2 of the first KOMENT.TXT line whose field 1 matches; false when the
// file cannot be opened (the built-in table is then used).
template <typename Dopasowanie>
bool OdczytanoOpisZPlikuKomentarzy(Dopasowanie pasuje, Napis& opis, bool* znaleziono) {
  // Cleared first, so that a missing file or a missing entry leaves an empty description and not
  // the caller's old text.
  opis.Wyczysc();
  *znaleziono = false;
  if (!OtwartoPlik(&PlikKomentarzy, NazwaPlikuKomentarzy(), TrybOdczyt)) return false;
  Napis linia, pole;
  for (;;) {
    bool jest = OdczytanoZPlikuLinie(PlikKomentarzy, linia);
    if (!jest) {
      // The reader returns false for an empty line as well as at the end. Without this test the
      // first blank line would end the search and hide the entries below it.
      if (OdczytanaLiniaZawieralaTylkoZnakKoncaLinii) continue;
      break;  // the end of the file, or a line over the limit
    }
    // Lines without a first field, or with one that does not match, are passed over.
    if (!NapisZawieraPodnapis(linia, 1, ZnakOddzielajacyDane, pole) || !pasuje(pole)) continue;
    *znaleziono = true;
    // The entry counts as found before its second field is read, so a line with a number alone
    // also ends the search.
    NapisZawieraPodnapis(linia, 2, ZnakOddzielajacyDane, opis);
    break;
  }
  ZamknieciePliku(&PlikKomentarzy);
  return true;
}

// True means that the file could be opened, not that it lists the number; an unlisted number gives
// true and an empty text.
bool OpisNumeruZPlikuKomentarzy(uint8_t numer, Napis& opis) {
  bool znaleziono = false;
  return OdczytanoOpisZPlikuKomentarzy(
      [numer](const Napis& pole) {
        uint8_t b = 0;
        return PoprawnaLiczbaTypuByte(pole, &b) && b == numer;
      },
      opis, &znaleziono);
}

}  // namespace

// Turns a running index into the number shown outside. Index 84 lies in the range 83 to 94, which
// starts at 107, so it gives 107 + (84 - 83) = 108.
uint8_t WartoscNumeruBledu(unsigned indeks) {
  for (const auto& z : TablicaIndeksow)
    if (indeks >= z.pierwszy && indeks <= z.ostatni) return static_cast<uint8_t>(z.numer + (indeks - z.pierwszy));
  // Reached for indices above 135, which no range covers.
  return 255;
}

// Leaves cel empty when the number is not in the table; otherwise the first entry with that number
// is converted to CP1250.
void OdczytanieOpisuBleduZTablicy(int32_t numer, Napis& cel) {
  cel.Wyczysc();
  for (const auto& o : TablicaOpisowBledow)
    if (o.numer == numer) return Utf8NaCp1250(o.tekst, cel);
}

const char* OpisTekstowyOstatniegoNumeruBledu(uint8_t tryb) {
  // The conversion works on a copy, because TekstowyOpisBledu must stay in CP1250 for
  // ZbudowanieLiniiBledu.
  Napis kopia = TekstowyOpisBledu;
  PrzekonwertowanoNapisDoZadanejStronyKodowej(kopia, 1, 1, tryb);
  // The returned pointer leads into this shared global, so its text lasts only until the global is
  // next changed, at the latest by the next call of this function.
  StringZwracanyPrzezFunkcje = kopia;
  return StringZwracanyPrzezFunkcje.c_str();
}

// Takes the base text for NumerBledu from KOMENT.TXT or the table and then adds the details that
// number carries. It has to run before ZbudowanieLiniiBledu, which prints the text left here.
void ZbudowanieOpisuBledu() {
  Napis& tekst = TekstowyOpisBledu;
  // Success takes its text straight from the table, without opening KOMENT.TXT, and drops details
  // left from an earlier error.
  if (NumerBledu == 0) {
    OdczytanieOpisuBleduZTablicy(0, tekst);
    NumerBleduRozszerzonego = 0;
    DodatkowyNapisDlaBleduRozszerzonego.Wyczysc();
    return;
  }
  tekst.Wyczysc();
  // The table is used only when the file cannot be opened. A file that opens but lacks the number
  // leaves the text empty.
  if (!OpisNumeruZPlikuKomentarzy(NumerBledu, tekst)) OdczytanieOpisuBleduZTablicy(NumerBledu, tekst);

  switch (NumerBledu) {
    // With the built-in texts and extended number 0x6C02 the result is "błąd rozszerzony 6C02
    // (brak wiadomości o takim numerze)".
    case 234: {
      if (!tekst.empty()) tekst.Dolacz(' ');
      const Napis hex = Szesnastkowo(NumerBleduRozszerzonego);
      tekst.Dolacz(hex.Widok());
      Napis opis;
      bool znaleziono = false;
      bool plik = OdczytanoOpisZPlikuKomentarzy(
          [&hex](const Napis& pole) {
            // The field is raised to upper case, so "6c02" in the file matches too. The comparison
            // is of text, not of values: "1" does not match "0001".
            Napis duze = pole;
            for (std::size_t i = 0; i < duze.size(); ++i) duze.UstawZnak(i, DuzaLiteraASCII(duze[i]));
            return duze.Widok() == hex.Widok();
          },
          opis, &znaleziono);
      if (!plik) OdczytanieOpisuBleduZTablicy(NumerBleduRozszerzonego, opis);
      // Without a description the hexadecimal number stands alone, with no empty parentheses after
      // it.
      if (!opis.empty()) {
        Wypelnienie(opis, DodatkowyNapisDlaBleduRozszerzonego, false);
        tekst.Dolacz(" (");
        tekst.Dolacz(opis.Widok());
        tekst.Dolacz(")");
      }
      break;
    }
    // These two take their value from the additional text, not from the extended number.
    case 235:
    case 241:
      Wypelnienie(tekst, DodatkowyNapisDlaBleduRozszerzonego, true);
      break;
    case 236: {
      Wypelnienie(tekst, Dziesietnie(NumerBleduRozszerzonego), true);
      // The query to the device below may overwrite the error globals, so both details are copied
      // before it.
      const int32_t rozszerzony = NumerBleduRozszerzonego;
      const Napis dodatkowy = DodatkowyNapisDlaBleduRozszerzonego;
      // Cleared for the query, because code such as LiniaGotowa refuses to work while an error is
      // pending.
      NumerBledu = 0;
      Napis slowa;
      // If the device gives no words, the text stays with the number alone.
      if (OdczytanoOpisBleduZUrzadzenia(rozszerzony, slowa) && !slowa.empty()) {
        tekst.Dolacz(" (");
        tekst.Dolacz(slowa.Widok());
        tekst.Dolacz(")");
        // The first "%s" of the base text was filled above, so this call normally reaches the one
        // in the device's words.
        Wypelnienie(tekst, dodatkowy, false);
      }
      // Restored whether the query succeeded or not, so that its own failure does not replace the
      // error being described.
      NumerBledu = 236;
      NumerBleduRozszerzonego = rozszerzony;
      DodatkowyNapisDlaBleduRozszerzonego = dodatkowy;
      break;
    }
    // Both show the extended number in decimal, unlike 234, which shows it in hexadecimal.
    case 237:
    case 242:
      Wypelnienie(tekst, Dziesietnie(NumerBleduRozszerzonego), true);
      // What became of the files, where the step says more than its number.
      if (NumerBledu == 237 && !DodatkowyNapisDlaBleduRozszerzonego.empty()) {
        Napis slowa;
        // For 237 the additional text is taken as UTF-8 and converted; cases 23, 235 and 241
        // insert theirs unchanged.
        Utf8NaCp1250(DodatkowyNapisDlaBleduRozszerzonego.c_str(), slowa);
        tekst.Dolacz(" (");
        tekst.Dolacz(slowa.Widok());
        tekst.Dolacz(")");
      }
      break;
    case 23:
      // The number serves only when there is no text. With 17 and the built-in description the
      // result is "niepoprawna odpowiedź z kasy (17)". The global itself is filled, so later
      // readers see the same detail.
      if (DodatkowyNapisDlaBleduRozszerzonego.empty() && NumerBleduRozszerzonego != 0)
        DodatkowyNapisDlaBleduRozszerzonego = Dziesietnie(NumerBleduRozszerzonego);
      if (!DodatkowyNapisDlaBleduRozszerzonego.empty()) {
        Napis w;
        // The space belongs to the base text; without one the result is just the parentheses.
        if (!tekst.empty()) {
          w = tekst;
          w.Dolacz(' ');
        }
        w.Dolacz('(');
        w.Dolacz(DodatkowyNapisDlaBleduRozszerzonego.Widok());
        w.Dolacz(')');
        tekst = w;
      }
      break;
    // The remaining errors have no details. Clearing both keeps values of an earlier error from
    // being reported with this one.
    default:
      NumerBleduRozszerzonego = 0;
      DodatkowyNapisDlaBleduRozszerzonego.Wyczysc();
      break;
  }
}

namespace {

enum class PlikBledu { Brak, Wejscie, Wyjscie, Konfiguracja, Raport, Modem, BuforTypow };

struct PlikDlaBledu {
  uint8_t numer;
  PlikBledu plik;
};
// Ties an error number to the kind of file it concerns. Each number appears once; those not
// listed, such as the time-outs 20 and 21, name no file.
constexpr PlikDlaBledu TablicaPlikowBledow[] = {
    {2, PlikBledu::Wejscie},       {5, PlikBledu::Wejscie},       {6, PlikBledu::Wejscie},
    {10, PlikBledu::Wejscie},      {11, PlikBledu::Wejscie},      {12, PlikBledu::Wejscie},
    {4, PlikBledu::Wyjscie},       {8, PlikBledu::Wyjscie},       {17, PlikBledu::Wyjscie},
    {7, PlikBledu::Konfiguracja},  {13, PlikBledu::Konfiguracja}, {14, PlikBledu::Konfiguracja},
    {15, PlikBledu::Konfiguracja}, {16, PlikBledu::Konfiguracja}, {9, PlikBledu::Raport},
    {18, PlikBledu::Raport},       {27, PlikBledu::Modem},        {28, PlikBledu::Modem},
    {59, PlikBledu::BuforTypow},   {60, PlikBledu::BuforTypow},   {61, PlikBledu::BuforTypow},
};

// The file a program named with its error, and that error.
Napis PlikBleduProgramu;
// Zero means that no program has named a file. The name counts only while the error reported has
// this same number.
uint8_t BladPlikuProgramu = 0;

// A name given through UstawienieBleduPliku goes before the table. The result is never null, but
// it points into storage owned elsewhere and should be used at once.
const char* NazwaPlikuBledu(uint8_t numer) {
  if (BladPlikuProgramu != 0 && BladPlikuProgramu == numer) return PlikBleduProgramu.c_str();
  PlikBledu p = PlikBledu::Brak;
  for (const auto& w : TablicaPlikowBledow)
    if (w.numer == numer) p = w.plik;
  const char* n = nullptr;
  switch (p) {
    // The input and output files are known by their place among the program's parameters, first
    // and second.
    case PlikBledu::Wejscie: n = ParametrProgramu(1); break;
    case PlikBledu::Wyjscie: n = ParametrProgramu(2); break;
    case PlikBledu::Konfiguracja: n = PelnaNazwaPlikuKonfiguracji.c_str(); break;
    case PlikBledu::Raport: n = PelnaNazwaPlikuRaportu.c_str(); break;
    case PlikBledu::Modem: n = PelnaNazwaPlikuKonfiguracjiModemu.c_str(); break;
    case PlikBledu::BuforTypow: n = PelnaNazwaPlikuBuforujacegoTypyKas.c_str(); break;
    case PlikBledu::Brak: break;
  }
  // ZbudowanieLiniiBledu reads the first character without a null test, so a missing name becomes
  // an empty string.
  return n ? n : "";
}

}  // namespace

// The name is bound to numer: if another error number is reported later, NazwaPlikuBledu ignores
// the name and goes by the table.
void UstawienieBleduPliku(uint8_t numer, std::string_view plik) {
  UstawienieBledu(numer);
  BladPlikuProgramu = numer;
  PlikBleduProgramu = plik;
}

// Afterwards an error with the same number gets its file from the table again.
void ZapomnieniePlikuBledu() {
  BladPlikuProgramu = 0;
  PlikBleduProgramu.Wyczysc();
}

// Builds the second header line as the number, a tab, a semicolon, the text and the file in
// parentheses. Error 6 for WE.TXT gives 6, a tab and "; nie można otworzyć pliku wejściowego
// (WE.TXT)" when naming files is switched on.
void ZbudowanieLiniiBledu() {
  Napis& linia = LinieNaglowka[1];
  linia = Dziesietnie(NumerBledu);
  const char* plik = NazwaPlikuBledu(NumerBledu);
  // A copy, since the cleaning and the conversion below must not alter the shared description.
  Napis tekst = TekstowyOpisBledu;
  // The text may contain words sent by the device, as with error 236. Cleaning comes before the
  // empty test, so that the test sees what would really be printed.
  OczyszczenieTekstuZUrzadzenia(tekst);
  // With neither a text nor a file the line is the bare number. A known file brings the separator
  // even when its name is not to be written.
  if (!tekst.empty() || *plik) {
    linia.Dolacz('\t');
    linia.Dolacz(';');
  }
  if (!tekst.empty()) {
    PrzekonwertowanoNapisDoZadanejStronyKodowej(tekst, 1, 3, 0);
    linia.Dolacz(' ');
    linia.Dolacz(tekst.Widok());
  }
  if (PisacWRaporcieNazwePlikuPowodujacegoBlad && *plik) {
    linia.Dolacz(" (");
    linia.Dolacz(plik);
    linia.Dolacz(")");
  }
}
