// Temporary and flag files: the output file is replaced only by a complete
// temporary file, so that an interrupted run neither loses nor doubles data.
//
// The flag file records the full path of the output file it belongs to; an
// empty flag file (written by older runs) belongs to whichever output the
// run names.  The replacement is one rename within the file system, and a
// copy that is synced before the temporary file goes away across file
// systems.
#include "frame/tymczas.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "link/parametr.h"

namespace {

// Step numbers of error 237.
enum Krok : int32_t {
  KrokBrakZrodla = 1,
  KrokRozmiarZrodla = 2,
  KrokPamiec = 3,
  KrokOtwarcieZrodla = 4,
  KrokUtworzenieTymczasowego = 5,
  KrokOdczytZrodla = 6,
  KrokZapisTymczasowego = 7,
  KrokDopisanieOtwarcie = 8,
  KrokDopisanieLinii = 9,
  KrokBrakTymczasowego = 10,
  KrokUsuniecieWyjscia = 11,
  KrokZmianaNazwy = 12,
  KrokUsuniecieTymczasowego = 13,
  KrokUtworzenieFlagi = 14,
  KrokUsuniecieFlagi = 15,
  KrokCudzaFlaga = 21,  // the pair belongs to another output file of the same name
  KrokBlokada = 22,     // another run holds the temporary file
};

// The lock that keeps two runs from sharing one temporary file.
int PlikBlokady = -1;

bool Blad(int32_t krok) {
  UstawienieBledu(237, krok);
  return false;
}

// The output's full path as the flag file records it.
Napis PelnaSciezkaWyjscia() {
  Napis wynik;
  const char* wy = PelnaNazwaPlikuWyjsciowego();
  if (wy == nullptr) return wynik;
  if (wy[0] != '/') {
    char katalog[DlugoscBuforaNapisu];
    if (::getcwd(katalog, sizeof katalog) != nullptr) {
      wynik = katalog;
      if (wynik.size() == 0 || wynik[wynik.size() - 1] != '/') wynik.Dolacz('/');
    }
  }
  wynik.Dolacz(wy);
  return wynik;
}

// Copies a whole file in blocks into a newly created file, then writes
// `dopisek` after it in one write; the target is synced before it is closed.
int32_t SkopiowanoZawartosc(const char* zrodlo, const char* cel, int32_t krokOtwarciaCelu, int32_t krokZapisu,
                            std::string_view dopisek = {}, int32_t krokDopisku = 0) {
  int we = Moje_fopen(zrodlo, TrybOdczyt);
  if (we == -1) return KrokOtwarcieZrodla;
  int wy = Moje_fopen(cel, TrybZapisNowy);
  if (wy == -1) {
    Moje_fclose(we);
    return krokOtwarciaCelu;
  }
  static char bufor[65536];
  int32_t wynik = 0;
  // Within one file system the kernel copies (or shares) the blocks itself.
  bool kopiaJadra = true;
  while (kopiaJadra) {
    ssize_t n = ::copy_file_range(we, nullptr, wy, nullptr, 1 << 30, 0);
    if (n > 0) continue;
    if (n == 0) break;
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) wynik = krokZapisu;
    kopiaJadra = false;
  }
  for (; !kopiaJadra && wynik == 0;) {
    ssize_t n;
    do {
      n = ::read(we, bufor, sizeof bufor);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      wynik = KrokOdczytZrodla;
      break;
    }
    if (n == 0) break;
    if (!OdczytanoLubZapisanoDoPliku(1, wy, bufor, static_cast<std::size_t>(n))) {
      wynik = krokZapisu;
      break;
    }
  }
  Moje_fclose(we);
  if (wynik == 0 && !dopisek.empty() &&
      !OdczytanoLubZapisanoDoPliku(1, wy, const_cast<char*>(dopisek.data()), dopisek.size()))
    wynik = krokDopisku;
  if (!ZamknietoPlikBezBledu(&wy) && wynik == 0) wynik = krokZapisu;
  return wynik;
}

bool SkopiowanoDoPlikuTymczasowego(int* uchwytZrodla, const char* zrodlo, std::string_view dopisek = {}) {
  ZamknieciePliku(uchwytZrodla);
  ZamknieciePliku(&PlikTymczasowy);
  if (zrodlo == nullptr || !IstniejePlik(zrodlo)) {
    bool kartoteka = false;
    if (zrodlo != nullptr && IstniejePlikLubKartoteka(zrodlo, &kartoteka) && kartoteka)
      return Blad(KrokRozmiarZrodla);
    return Blad(KrokBrakZrodla);
  }
  int32_t wielkosc = 0;
  if (!UstalonoWielkoscPliku(zrodlo, &wielkosc)) return Blad(KrokRozmiarZrodla);
  int32_t krok = SkopiowanoZawartosc(zrodlo, PelnaNazwaPlikuTymczasowego.c_str(), KrokUtworzenieTymczasowego,
                                     KrokZapisTymczasowego, dopisek, KrokDopisanieLinii);
  if (krok != 0) return Blad(krok);
  return true;
}

// Which output the flag file names: empty for a flag of the old form.
bool OdczytanoWlascicielaFlagi(Napis& wlasciciel) {
  wlasciciel.Wyczysc();
  int f = Moje_fopen(PelnaNazwaPlikuFlagi.c_str(), TrybOdczyt);
  if (f == -1) return false;
  char bufor[DlugoscBuforaNapisu];
  ssize_t n;
  do {
    n = ::read(f, bufor, sizeof bufor - 1);
  } while (n < 0 && errno == EINTR);
  Moje_fclose(f);
  if (n < 0) return false;
  bufor[n] = '\0';
  std::size_t dl = std::strcspn(bufor, "\r\n");
  wlasciciel.Ustaw(std::string_view(bufor, dl));
  return true;
}

bool FlagaNalezyDoWyjscia(const Napis& wlasciciel) {
  if (wlasciciel.empty()) return true;
  Napis nasze = PelnaSciezkaWyjscia();
  if (wlasciciel.Widok() == nasze.Widok()) return true;
  return TenSamPlik(wlasciciel.c_str(), nasze.c_str());
}

}  // namespace

bool ZablokowanoPlikTymczasowy() {
  if (PelnaNazwaPlikuTymczasowego.empty()) return true;
  ZwolnieniePlikuTymczasowego();
  // "~LOCK_..." beside "~FILE_...": it stays in place between runs, so that
  // its lock always names the same file.
  Napis nazwa = PelnaNazwaPlikuTymczasowego;
  auto p = nazwa.Widok().rfind("~FILE_");
  if (p == std::string_view::npos) return true;
  Napis blokada(nazwa.Widok().substr(0, p));
  blokada.Dolacz("~LOCK_");
  blokada.Dolacz(nazwa.Widok().substr(p + 6));
  PlikBlokady = Moje_fopen(blokada.c_str(), TrybOdczytZapis);
  if (PlikBlokady == -1) return true;  // a directory that takes no lock file: no other run can share it either
  if (::flock(PlikBlokady, LOCK_EX | LOCK_NB) != 0) {
    Moje_fclose(PlikBlokady);
    PlikBlokady = -1;
    return Blad(KrokBlokada);
  }
  return true;
}

void ZwolnieniePlikuTymczasowego() {
  if (PlikBlokady != -1) Moje_fclose(PlikBlokady);
  PlikBlokady = -1;
}

bool IstniejePlikWejsciowy() { return ZdefiniowanoPlikWejsciowy() && IstniejePlik(PelnaNazwaPlikuWejsciowego()); }
bool IstniejePlikWyjsciowy() { return ZdefiniowanoPlikWyjsciowy() && IstniejePlik(PelnaNazwaPlikuWyjsciowego()); }
bool IstniejePlikTymczasowy() { return !PelnaNazwaPlikuTymczasowego.empty() && IstniejePlik(PelnaNazwaPlikuTymczasowego.c_str()); }
bool IstniejePlikFlagi() { return !PelnaNazwaPlikuFlagi.empty() && IstniejePlik(PelnaNazwaPlikuFlagi.c_str()); }

bool SkopiowanoPlikWejsciowyDoPlikuTymczasowego() {
  return SkopiowanoDoPlikuTymczasowego(&PlikWejsciowy, PelnaNazwaPlikuWejsciowego());
}

bool SkopiowanoPlikWyjsciowyDoPlikuTymczasowego() {
  return SkopiowanoDoPlikuTymczasowego(&PlikWyjsciowy, PelnaNazwaPlikuWyjsciowego());
}

bool ZapisanoLinieDanychDoPlikuTymczasowego(const char* tekst) {
  ZamknieciePliku(&PlikTymczasowy);
  if (!OtwartoPlik(&PlikTymczasowy, PelnaNazwaPlikuTymczasowego.c_str(), TrybDopisywanie))
    return Blad(KrokDopisanieOtwarcie);
  bool ok = ZapisanoDoPlikuLinieDanych(PlikTymczasowy, tekst);
  if (!ZamknietoPlikBezBledu(&PlikTymczasowy)) ok = false;
  if (!ok) {
    if (NumerBledu == 0) return Blad(KrokDopisanieLinii);
    return false;
  }
  return true;
}

void PorcjaLiniiDanych::Dodanie(std::string_view tekst) {
  Napis linia(tekst);
  if (TypProtokoluTransmisji == ProtokolTervoSTX && KonwertowacPlikiDlaProtokoluTervoSTX) {
    const uint16_t bezWypelnienia = 0xFFFF;
    KonwertowanieKompletnegoNapisuMiedzyProtokolamiTransmisji(linia, ProtokolTervoSTX, &bezWypelnienia, 1);
  }
  tekst_ += ZnakRozpoczynajacyDane;
  tekst_ += linia.Widok();
  tekst_ += KoniecLiniiTekstu.Widok();
  ++linie_;
}

bool ZapisanoPorcjeDoPlikuTymczasowego(const PorcjaLiniiDanych& porcja) {
  ZamknieciePliku(&PlikTymczasowy);
  if (!OtwartoPlik(&PlikTymczasowy, PelnaNazwaPlikuTymczasowego.c_str(), TrybDopisywanie))
    return Blad(KrokDopisanieOtwarcie);
  const std::string_view t = porcja.Tekst();
  bool ok = t.empty() || OdczytanoLubZapisanoDoPliku(1, PlikTymczasowy, const_cast<char*>(t.data()), t.size());
  if (!ZamknietoPlikBezBledu(&PlikTymczasowy)) ok = false;
  if (!ok) return Blad(KrokDopisanieLinii);
  return true;
}

bool SkopiowanoPlikWyjsciowyZPorcjaDoPlikuTymczasowego(const PorcjaLiniiDanych& porcja) {
  return SkopiowanoDoPlikuTymczasowego(&PlikWyjsciowy, PelnaNazwaPlikuWyjsciowego(), porcja.Tekst());
}

bool UtworzonoPlikFlagi() {
  int f = -1;
  if (!OtwartoPlik(&f, PelnaNazwaPlikuFlagi.c_str(), TrybZapisNowy)) return Blad(KrokUtworzenieFlagi);
  Napis wlasciciel = PelnaSciezkaWyjscia();
  bool ok = ZapisanoMoim_fprintf(f, wlasciciel.c_str());
  if (!ZamknietoPlikBezBledu(&f)) ok = false;
  if (!ok) {
    Moje_remove(PelnaNazwaPlikuFlagi.c_str());
    return Blad(KrokUtworzenieFlagi);
  }
  ZsynchronizowanoKartoteke(PelnaNazwaPlikuFlagi.c_str());
  return true;
}

bool NadpisanoPlikWyjsciowyPlikiemTymczasowym() {
  ZamknieciePliku(&PlikWyjsciowy);
  ZamknieciePliku(&PlikTymczasowy);
  if (!IstniejePlikTymczasowy()) return Blad(KrokBrakTymczasowego);
  const char* wy = PelnaNazwaPlikuWyjsciowego();
  if (wy == nullptr) return Blad(KrokZmianaNazwy);
  // One rename replaces the output atomically: at every moment the output
  // is either the old file or the new one.
  if (::rename(PelnaNazwaPlikuTymczasowego.c_str(), wy) == 0) {
    ZsynchronizowanoKartoteke(wy);
    return true;
  }
  if (errno != EXDEV) return Blad(KrokZmianaNazwy);
  // Across file systems: copy into the output and sync it; the temporary
  // file and the flag stay until the copy is on disk, so an interrupted copy
  // is simply done again by the next run.
  int32_t krok = SkopiowanoZawartosc(PelnaNazwaPlikuTymczasowego.c_str(), wy, KrokUsuniecieWyjscia, KrokZmianaNazwy);
  if (krok != 0) return Blad(krok == KrokOtwarcieZrodla ? KrokBrakTymczasowego : krok);
  ZsynchronizowanoKartoteke(wy);
  if (!Moje_remove(PelnaNazwaPlikuTymczasowego.c_str())) return Blad(KrokUsuniecieTymczasowego);
  return true;
}

bool SkasowanoPlikTymczasowy() {
  if (IstniejePlikTymczasowy() && !Moje_remove(PelnaNazwaPlikuTymczasowego.c_str()))
    return Blad(KrokUsuniecieTymczasowego);
  return true;
}

bool SkasowanoPlikFlagi() {
  if (IstniejePlikFlagi()) {
    if (!Moje_remove(PelnaNazwaPlikuFlagi.c_str())) return Blad(KrokUsuniecieFlagi);
    ZsynchronizowanoKartoteke(PelnaNazwaPlikuFlagi.c_str());
  }
  return true;
}

bool UwzglednionoIstnieniePlikuTymczasowegoIPlikuFlagi() {
  if (IstniejePlikFlagi() && IstniejePlikTymczasowy()) {
    Napis wlasciciel;
    if (!OdczytanoWlascicielaFlagi(wlasciciel)) return Blad(KrokUsuniecieFlagi);
    // A finished portion of another output file of the same name: it is
    // that file's run that puts it in place; this run touches nothing.
    if (!FlagaNalezyDoWyjscia(wlasciciel)) return Blad(KrokCudzaFlaga);
    if (!NadpisanoPlikWyjsciowyPlikiemTymczasowym()) return false;
  }
  if (NumerBledu == 0) SkasowanoPlikFlagi();
  if (NumerBledu == 0) SkasowanoPlikTymczasowy();
  return NumerBledu == 0;
}
