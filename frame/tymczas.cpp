// Temporary and flag files: the output file is changed only from a complete
// temporary file, so that an interrupted run neither loses nor doubles data.
//
// A page of the sales readers is committed in proportion to the page: the
// temporary file holds the page's lines only, and the flag file records
// the output it belongs to (its file-system identity, its length before
// the page and its full path).  Completing cuts the output back to that
// length and appends the temporary file, so that completing twice gives the
// same file; it is done only onto that same file (by its path and inode: a
// remount may renumber the device) when what lies past that length is
// nothing or a beginning of the page, byte for byte; a file that holds the
// whole page there already is left as it is; anything else (another
// writer's lines) keeps the pair for an operator and cuts nothing (step
// 21).  A failed append is cut back at once.  A pair of the old form (a
// temporary file holding the whole new output; an empty flag, or one
// holding only the output's path) is completed by putting the temporary
// file in place of the output, as before.
//
// Locks: a run holds a lock on a "~LOCK_" file beside its temporary file
// (the usual lock-file protocol: the lock counts only while the file it was
// taken on is still the one at that path; the holder removes the file at
// the end of the run), and one on the output file itself, so that two runs
// on one temporary file, or on one output named from two report
// directories, exclude each other (step 22).
#include "frame/tymczas.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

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
  KrokUsuniecieWyjscia = 11,  // also: the output cannot be cut back
  KrokZmianaNazwy = 12,       // also: the page cannot be appended to the output
  KrokUsuniecieTymczasowego = 13,
  KrokUtworzenieFlagi = 14,
  KrokUsuniecieFlagi = 15,
  KrokCudzaFlaga = 21,   // the pair belongs to another output, or the output is no longer the one it was made for
  KrokBlokada = 22,      // another run holds the temporary file or the output, or no lock can be had
  KrokOdczytFlagi = 23,  // the flag file cannot be read (or is not of either form)
};

constexpr mode_t PrawaNowegoPliku = 0640;
// A temporary file holding a page the register has given away whose flag
// could not be made: read-only, and never discarded.
constexpr mode_t PrawaStronyBezFlagi = 0440;
constexpr int NajwiecejProbBlokady = 8;

// The mark of a flag file of the page form.
constexpr std::string_view ZnacznikFlagiStrony = "~PAGE\t";

struct Blokada {
  int Plik = -1;
  std::string Sciezka;  // the lock file removed at the end; empty for a lock on a file that stays
};
Blokada BlokadaTymczasowego, BlokadaWyjscia;

// The output's path resolved once at the start (links followed): the copy,
// the flag and the replacement all use it.
std::string SciezkaWyjscia;
bool WyjscieBylo = true;  // the output stood there before this run took its lock

// The lock file could not be made in the report directory: the run goes
// on under the output's own lock for as long as it needs no temporary file.
std::string BlokadaNiemozliwa;

// The output as the page in the temporary file was made against.
struct StanWyjscia {
  bool Jest = false;
  uint64_t Urzadzenie = 0, Inode = 0;
  int64_t Dlugosc = 0;
};
StanWyjscia StronaWTymczasowym;

bool Blad(int32_t krok) {
  UstawienieBledu(237, krok);
  DodatkowyNapisDlaBleduRozszerzonego.Wyczysc();
  return false;
}

bool BladZOpisem(int32_t krok, const char* opis) {
  UstawienieBledu(237, krok);
  DodatkowyNapisDlaBleduRozszerzonego = opis;
  return false;
}

// Without the lock file, a run that has no lock on its output either
// stops at once, naming the cause.
bool BladBezBlokady() {
  if (BlokadaNiemozliwa.empty() || BlokadaWyjscia.Plik != -1) return true;
  ZwolnieniePlikuTymczasowego();
  return BladZOpisem(KrokBlokada, BlokadaNiemozliwa.c_str());
}

// The temporary file is used only under its lock: without the lock file
// the step that needs it is refused, naming the cause.
bool WolnoUzycPlikuTymczasowego() {
  return BlokadaNiemozliwa.empty() || BladZOpisem(KrokBlokada, BlokadaNiemozliwa.c_str());
}

// Takes an exclusive lock on the file at `sciezka` (made when missing):
// the lock counts only when the file is still the one at that path.
// 1 taken, 0 held by another run, -1 no lock can be had, -2 the file is
// missing and cannot be made there.
int WzietoBlokade(const std::string& sciezka, Blokada& b, bool utworz) {
  for (int proba = 0; proba < NajwiecejProbBlokady; ++proba) {
    int fd;
    do {
      fd = ::open(sciezka.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (utworz ? O_CREAT : 0), PrawaNowegoPliku);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      struct stat jest {};
      return utworz && errno != EINTR && ::lstat(sciezka.c_str(), &jest) != 0 && errno == ENOENT ? -2 : -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return -1;
    }
    int r;
    do {
      r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
      const int e = errno;
      ::close(fd);
      return e == EWOULDBLOCK ? 0 : -1;
    }
    struct stat teraz {};
    if (::stat(sciezka.c_str(), &teraz) == 0 && teraz.st_dev == st.st_dev && teraz.st_ino == st.st_ino) {
      b.Plik = fd;
      return 1;
    }
    // The holder before removed the file after this run had opened it:
    // the lock is on a file that no longer stands at the path.
    ::close(fd);
  }
  return -1;
}

void ZwolnienieBlokady(Blokada& b) {
  if (b.Plik == -1) return;
  // Removed while still held, so that no run takes a lock on a file that
  // is about to go.
  if (!b.Sciezka.empty()) ::unlink(b.Sciezka.c_str());
  ::close(b.Plik);
  b.Plik = -1;
  b.Sciezka.clear();
}

std::string RozwiazanaSciezka(const char* sciezka) {
  namespace fs = std::filesystem;
  std::error_code e;
  fs::path a = fs::absolute(fs::path(sciezka), e);
  if (e) return sciezka;
  fs::path k = fs::weakly_canonical(a, e);
  return e || k.empty() ? a.string() : k.string();
}

// The output's full path as the flag file records it.
std::string PelnaSciezkaWyjscia() {
  if (!SciezkaWyjscia.empty()) return SciezkaWyjscia;
  const char* wy = PelnaNazwaPlikuWyjsciowego();
  return wy == nullptr ? std::string() : RozwiazanaSciezka(wy);
}

// Writes all of `n` bytes at `pozycja` (-1: at the descriptor's position).
bool ZapisanoCalosc(int fd, const char* dane, std::size_t n, int64_t pozycja = -1) {
  while (n > 0) {
    ssize_t w = pozycja < 0 ? ::write(fd, dane, n) : ::pwrite(fd, dane, n, static_cast<off_t>(pozycja));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    dane += w;
    n -= static_cast<std::size_t>(w);
    if (pozycja >= 0) pozycja += w;
  }
  return true;
}

// Copies a whole file in blocks into a newly created file, then writes
// `dopisek` after it; the target is synced before it is closed.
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
    if (!ZapisanoCalosc(wy, bufor, static_cast<std::size_t>(n))) {
      wynik = krokZapisu;
      break;
    }
  }
  Moje_fclose(we);
  if (wynik == 0 && !dopisek.empty() && !ZapisanoCalosc(wy, dopisek.data(), dopisek.size())) wynik = krokDopisku;
  if (!ZamknietoPlikBezBledu(&wy) && wynik == 0) wynik = krokZapisu;
  return wynik;
}

bool SkopiowanoDoPlikuTymczasowego(int* uchwytZrodla, const char* zrodlo, std::string_view dopisek = {}) {
  ZamknieciePliku(uchwytZrodla);
  ZamknieciePliku(&PlikTymczasowy);
  StronaWTymczasowym = {};
  if (!WolnoUzycPlikuTymczasowego()) return false;
  if (zrodlo == nullptr || !IstniejePlik(zrodlo)) {
    bool kartoteka = false;
    if (zrodlo != nullptr && IstniejePlikLubKartoteka(zrodlo, &kartoteka) && kartoteka) return Blad(KrokRozmiarZrodla);
    return Blad(KrokBrakZrodla);
  }
  int64_t wielkosc = 0;
  if (!UstalonoWielkoscPliku(zrodlo, &wielkosc)) return Blad(KrokRozmiarZrodla);
  int32_t krok = SkopiowanoZawartosc(zrodlo, PelnaNazwaPlikuTymczasowego.c_str(), KrokUtworzenieTymczasowego,
                                     KrokZapisTymczasowego, dopisek, KrokDopisanieLinii);
  if (krok != 0) return Blad(krok);
  return true;
}

// What the flag file says.
struct Flaga {
  bool Strona = false;  // the page form; otherwise the old form
  StanWyjscia Wyjscie;
  std::string Wlasciciel;  // the output's path, whole (empty in an old flag: whichever output the run names)
};

bool OdczytanoFlage(Flaga& f) {
  f = {};
  int fd = Moje_fopen(PelnaNazwaPlikuFlagi.c_str(), TrybOdczyt);
  if (fd == -1) return false;
  std::string tresc;
  char bufor[4096];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, bufor, sizeof bufor);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    tresc.append(bufor, static_cast<std::size_t>(n));
    if (tresc.size() > 4 * DlugoscBuforaNapisu) {
      ok = false;
      break;
    }
  }
  Moje_fclose(fd);
  if (!ok) return false;
  // A flag whose length reached the disk but not its bytes (a crash while
  // it was made, before anything of its page went into the output) reads
  // as an empty flag; a NUL byte amid other text is no name of any file.
  const auto nul = tresc.find('\0');
  if (nul != std::string::npos) {
    if (tresc.find_first_not_of('\0') != std::string::npos) return false;
    tresc.clear();
  }
  if (tresc.compare(0, ZnacznikFlagiStrony.size(), ZnacznikFlagiStrony) != 0) {
    f.Wlasciciel = tresc;  // compared whole: a name may hold any character
    return true;
  }
  std::string_view reszta = std::string_view(tresc).substr(ZnacznikFlagiStrony.size());
  uint64_t liczby[3] = {};
  for (auto& l : liczby) {
    const auto tab = reszta.find('\t');
    if (tab == std::string_view::npos || tab == 0 || tab > 20) return false;
    uint64_t w = 0;
    for (char c : reszta.substr(0, tab)) {
      if (c < '0' || c > '9') return false;
      w = w * 10 + static_cast<uint64_t>(c - '0');
    }
    l = w;
    reszta = reszta.substr(tab + 1);
  }
  if (liczby[2] > static_cast<uint64_t>(INT64_MAX)) return false;
  f.Strona = true;
  f.Wyjscie = {true, liczby[0], liczby[1], static_cast<int64_t>(liczby[2])};
  f.Wlasciciel = std::string(reszta);
  return !f.Wlasciciel.empty();
}

bool PlikTymczasowyZaczynaSieLiniaDanych() {
  int fd = Moje_fopen(PelnaNazwaPlikuTymczasowego.c_str(), TrybOdczyt);
  if (fd == -1) return false;
  char pierwszy = 0;
  const bool ok = ::read(fd, &pierwszy, 1) == 1;
  Moje_fclose(fd);
  return ok && pierwszy == ZnakRozpoczynajacyDane;
}

bool FlagaNalezyDoWyjscia(const Flaga& f) {
  if (f.Wlasciciel.empty()) return true;
  const std::string nasze = PelnaSciezkaWyjscia();
  if (f.Wlasciciel == nasze) return true;
  if (f.Strona) {
    struct stat st {};
    return ::stat(nasze.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_dev) == f.Wyjscie.Urzadzenie &&
           static_cast<uint64_t>(st.st_ino) == f.Wyjscie.Inode;
  }
  return TenSamPlik(f.Wlasciciel.c_str(), nasze.c_str());
}

// Reads all of `n` bytes at `pozycja`.
bool OdczytanoCalosc(int fd, char* dane, std::size_t n, int64_t pozycja) {
  while (n > 0) {
    const ssize_t r = ::pread(fd, dane, n, static_cast<off_t>(pozycja));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    dane += r;
    n -= static_cast<std::size_t>(r);
    pozycja += r;
  }
  return true;
}

// What the output holds past the length its page was made against.
enum class PoDlugosci {
  Nic,       // it ends there: the page goes after it
  Poczatek,  // a beginning of the page (a completion cut short): cut back, the page again
  Strona,    // the whole page, and maybe more after it: the page is in
  Obce,      // anything else: not this page's to cut
};

PoDlugosci CoPoDlugosci(int o, int64_t rozmiar, int64_t dlugosc, const std::string& strona) {
  if (rozmiar == dlugosc) return PoDlugosci::Nic;
  if (rozmiar < dlugosc) return PoDlugosci::Obce;
  const int64_t za = rozmiar - dlugosc;
  const std::size_t n = static_cast<std::size_t>(std::min<int64_t>(za, static_cast<int64_t>(strona.size())));
  std::string jest(n, '\0');
  if (!OdczytanoCalosc(o, jest.data(), n, dlugosc) || jest.compare(0, n, strona, 0, n) != 0) return PoDlugosci::Obce;
  return n == strona.size() ? PoDlugosci::Strona : PoDlugosci::Poczatek;
}

// The page form of the completion onto the file at `wy`: the temporary
// file appended at the length the page was made against, synced.  Done
// only onto that same file (its inode; its device too unless `wy` is the
// path the flag records, which a remount keeps while it renumbers the
// device) when what lies past that length is nothing or a beginning of
// the page; a file that already holds the whole page there is left as it
// is.  A failed append cuts the output back to that length at once, so
// that no torn line stays in it; the pair stays for the next run.
bool DopisanoStroneDoPliku(const StanWyjscia& s, const std::string& wy, bool sciezkaZFlagi) {
  ZamknieciePliku(&PlikWyjsciowy);
  ZamknieciePliku(&PlikTymczasowy);
  std::string strona;
  {
    int t = Moje_fopen(PelnaNazwaPlikuTymczasowego.c_str(), TrybOdczyt);
    if (t == -1) return Blad(KrokBrakTymczasowego);
    struct stat st {};
    const bool ok = ::fstat(t, &st) == 0 && st.st_size >= 0 &&
                    (strona.resize(static_cast<std::size_t>(st.st_size)), OdczytanoCalosc(t, strona.data(), strona.size(), 0));
    ::close(t);
    if (!ok) return Blad(KrokBrakTymczasowego);
  }
  int o;
  do {
    o = ::open(wy.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  } while (o < 0 && errno == EINTR);
  struct stat so {};
  const bool tenSam = o >= 0 && ::fstat(o, &so) == 0 && S_ISREG(so.st_mode) &&
                      static_cast<uint64_t>(so.st_ino) == s.Inode &&
                      (sciezkaZFlagi || static_cast<uint64_t>(so.st_dev) == s.Urzadzenie);
  const PoDlugosci po = tenSam ? CoPoDlugosci(o, so.st_size, s.Dlugosc, strona) : PoDlugosci::Obce;
  if (po == PoDlugosci::Obce) {
    if (o >= 0) ::close(o);
    return BladZOpisem(KrokCudzaFlaga,
                       "plik wyjściowy nie jest tym, do którego zapisano stronę; pliki tymczasowy i flagi "
                       "zachowane dla operatora");
  }
  if (po == PoDlugosci::Strona) {
    ::close(o);
    return true;
  }
  int32_t krok = 0;
  if (po == PoDlugosci::Poczatek && ::ftruncate(o, static_cast<off_t>(s.Dlugosc)) != 0) krok = KrokUsuniecieWyjscia;
  if (krok == 0 && !ZapisanoCalosc(o, strona.data(), strona.size(), s.Dlugosc)) krok = KrokZmianaNazwy;
  if (krok == 0 && ::fsync(o) != 0 && errno != EINVAL && errno != EROFS) krok = KrokZmianaNazwy;
  // ftruncate needs no space: the output is whole again at once.
  if (krok == KrokZmianaNazwy && ::ftruncate(o, static_cast<off_t>(s.Dlugosc)) == 0) ::fsync(o);
  if (::close(o) != 0 && krok == 0) krok = KrokZmianaNazwy;
  if (krok != 0) return Blad(krok);
  return true;
}

bool DopisanoStroneDoWyjscia(const StanWyjscia& s) { return DopisanoStroneDoPliku(s, PelnaSciezkaWyjscia(), true); }

// After the output was replaced by another file, the lock is taken on the
// file that now stands there.
bool ZablokowanoNoweWyjscie() {
  if (BlokadaWyjscia.Plik == -1) return true;
  ZwolnienieBlokady(BlokadaWyjscia);
  return WzietoBlokade(SciezkaWyjscia, BlokadaWyjscia, false) != 0 || Blad(KrokBlokada);
}

// The old form of the completion: the temporary file, holding the whole
// new output, put in the output's place with the old file's mode and owner.
bool PostawionoPlikTymczasowyZaWyjscie() {
  ZamknieciePliku(&PlikWyjsciowy);
  ZamknieciePliku(&PlikTymczasowy);
  if (!IstniejePlikTymczasowy()) return Blad(KrokBrakTymczasowego);
  const std::string wy = PelnaSciezkaWyjscia();
  if (wy.empty()) return Blad(KrokZmianaNazwy);
  struct stat stare {};
  const bool bylo = ::stat(wy.c_str(), &stare) == 0;
  auto prawa = [&](const char* plik) {
    if (!bylo) return;
    if (::chmod(plik, stare.st_mode & 07777) != 0) {
    }
    if (::chown(plik, stare.st_uid, stare.st_gid) != 0) {
    }
  };
  prawa(PelnaNazwaPlikuTymczasowego.c_str());
  // One rename replaces the output atomically: at every moment the output
  // is either the old file or the new one.
  if (::rename(PelnaNazwaPlikuTymczasowego.c_str(), wy.c_str()) == 0) {
    if (!ZsynchronizowanoKartoteke(wy.c_str())) {
      UstawienieBledu(17);
      return false;
    }
    return ZablokowanoNoweWyjscie();
  }
  if (errno != EXDEV) return Blad(KrokZmianaNazwy);
  // Across file systems: a copy made beside the output, synced, then
  // renamed over it; the temporary file goes only after that.
  const auto ukosnik = wy.rfind('/');
  std::string kopia = wy.substr(0, ukosnik + 1);
  const auto t = PelnaNazwaPlikuTymczasowego.Widok();
  const auto ut = t.rfind('/');
  kopia += std::string(ut == std::string_view::npos ? t : t.substr(ut + 1));
  int32_t krok =
      SkopiowanoZawartosc(PelnaNazwaPlikuTymczasowego.c_str(), kopia.c_str(), KrokZmianaNazwy, KrokZmianaNazwy);
  if (krok != 0) {
    ::unlink(kopia.c_str());
    return Blad(krok == KrokOtwarcieZrodla ? KrokBrakTymczasowego : krok);
  }
  prawa(kopia.c_str());
  if (::rename(kopia.c_str(), wy.c_str()) != 0) {
    ::unlink(kopia.c_str());
    return Blad(KrokZmianaNazwy);
  }
  if (!ZsynchronizowanoKartoteke(wy.c_str())) {
    UstawienieBledu(17);
    return false;
  }
  if (!Moje_remove(PelnaNazwaPlikuTymczasowego.c_str())) return Blad(KrokUsuniecieTymczasowego);
  return ZablokowanoNoweWyjscie();
}

}  // namespace

void ZapomnienieStanuPlikuTymczasowego() {
  ZwolnieniePlikuTymczasowego();
  StronaWTymczasowym = {};
  SciezkaWyjscia.clear();
  WyjscieBylo = true;
  BlokadaNiemozliwa.clear();
}

bool ZablokowanoPlikTymczasowy() {
  ZapomnienieStanuPlikuTymczasowego();
  if (PelnaNazwaPlikuTymczasowego.empty()) return true;
  // "~LOCK_..." beside "~FILE_...", removed again at the end of the run.
  const std::string_view nazwa = PelnaNazwaPlikuTymczasowego.Widok();
  const auto p = nazwa.rfind("~FILE_");
  if (p != std::string_view::npos) {
    std::string blokada(nazwa.substr(0, p));
    blokada += "~LOCK_";
    blokada += nazwa.substr(p + 6);
    const int r = WzietoBlokade(blokada, BlokadaTymczasowego, true);
    if (r == -2) {
      BlokadaNiemozliwa = "nie można utworzyć pliku blokady " + blokada;
    } else if (r != 1) {
      return Blad(KrokBlokada);
    } else {
      BlokadaTymczasowego.Sciezka = blokada;
    }
  }
  if (!WymaganyPlikWyjsciowy || !ZdefiniowanoPlikWyjsciowy()) return BladBezBlokady();
  // The output, by the file it is: two report directories may name it.
  SciezkaWyjscia = RozwiazanaSciezka(PelnaNazwaPlikuWyjsciowego());
  struct stat st {};
  const bool bylo = ::stat(SciezkaWyjscia.c_str(), &st) == 0;
  WyjscieBylo = bylo;
  if (bylo && !S_ISREG(st.st_mode)) return BladBezBlokady();  // not a file: the output's own checks refuse it
  const int r = WzietoBlokade(SciezkaWyjscia, BlokadaWyjscia, true);
  if (r == 0) {
    ZwolnieniePlikuTymczasowego();
    return Blad(KrokBlokada);
  }
  if (r < 0) return BladBezBlokady();  // no output can be made there: error 8 follows
  // A newly made output is on disk as a name before any sale goes into it.
  if (!bylo && !ZsynchronizowanoKartoteke(SciezkaWyjscia.c_str())) {
    ZwolnieniePlikuTymczasowego();
    UstawienieBledu(17);
    return false;
  }
  return true;
}

void ZwolnieniePlikuTymczasowego() {
  ZwolnienieBlokady(BlokadaWyjscia);
  ZwolnienieBlokady(BlokadaTymczasowego);
}

bool IstniejePlikWejsciowy() { return ZdefiniowanoPlikWejsciowy() && IstniejePlik(PelnaNazwaPlikuWejsciowego()); }
bool IstniejePlikWyjsciowy() { return ZdefiniowanoPlikWyjsciowy() && IstniejePlik(PelnaNazwaPlikuWyjsciowego()); }
bool IstniejePlikTymczasowy() {
  return !PelnaNazwaPlikuTymczasowego.empty() && IstniejePlik(PelnaNazwaPlikuTymczasowego.c_str());
}
bool IstniejePlikFlagi() { return !PelnaNazwaPlikuFlagi.empty() && IstniejePlik(PelnaNazwaPlikuFlagi.c_str()); }

bool SkopiowanoPlikWejsciowyDoPlikuTymczasowego() {
  return SkopiowanoDoPlikuTymczasowego(&PlikWejsciowy, PelnaNazwaPlikuWejsciowego());
}

bool SkopiowanoPlikWyjsciowyDoPlikuTymczasowego() {
  return SkopiowanoDoPlikuTymczasowego(&PlikWyjsciowy, PelnaNazwaPlikuWyjsciowego());
}

bool ZapisanoLinieDanychDoPlikuTymczasowego(const char* tekst) {
  ZamknieciePliku(&PlikTymczasowy);
  if (!WolnoUzycPlikuTymczasowego()) return false;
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
  if (!WolnoUzycPlikuTymczasowego()) return false;
  if (!OtwartoPlik(&PlikTymczasowy, PelnaNazwaPlikuTymczasowego.c_str(), TrybDopisywanie))
    return Blad(KrokDopisanieOtwarcie);
  const std::string_view t = porcja.Tekst();
  bool ok = t.empty() || OdczytanoLubZapisanoDoPliku(1, PlikTymczasowy, const_cast<char*>(t.data()), t.size());
  if (!ZamknietoPlikBezBledu(&PlikTymczasowy)) ok = false;
  if (!ok) return Blad(KrokDopisanieLinii);
  return true;
}

bool PrzygotowanoStroneWPlikuTymczasowym(const PorcjaLiniiDanych& porcja) {
  ZamknieciePliku(&PlikTymczasowy);
  StronaWTymczasowym = {};
  if (!WolnoUzycPlikuTymczasowego()) return false;
  const std::string wy = PelnaSciezkaWyjscia();
  struct stat st {};
  if (wy.empty() || ::stat(wy.c_str(), &st) != 0) return Blad(KrokBrakZrodla);
  if (!S_ISREG(st.st_mode)) return Blad(KrokRozmiarZrodla);
  if (!OtwartoPlik(&PlikTymczasowy, PelnaNazwaPlikuTymczasowego.c_str(), TrybZapisNowy))
    return Blad(KrokUtworzenieTymczasowego);
  const std::string_view t = porcja.Tekst();
  bool ok = ZapisanoCalosc(PlikTymczasowy, t.data(), t.size());
  if (!ZamknietoPlikBezBledu(&PlikTymczasowy) && ok) return Blad(KrokZapisTymczasowego);
  if (!ok) return Blad(KrokDopisanieLinii);
  StronaWTymczasowym = {true, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                        static_cast<int64_t>(st.st_size)};
  return true;
}

bool UtworzonoPlikFlagi() {
  int f = -1;
  if (!OtwartoPlik(&f, PelnaNazwaPlikuFlagi.c_str(), TrybZapisNowy)) return Blad(KrokUtworzenieFlagi);
  std::string tresc;
  const std::string wlasciciel = PelnaSciezkaWyjscia();
  if (StronaWTymczasowym.Jest) {
    char liczby[80];
    std::snprintf(liczby, sizeof liczby, "%" PRIu64 "\t%" PRIu64 "\t%" PRId64 "\t", StronaWTymczasowym.Urzadzenie,
                  StronaWTymczasowym.Inode, StronaWTymczasowym.Dlugosc);
    tresc = std::string(ZnacznikFlagiStrony) + liczby;
  }
  tresc += wlasciciel;
  bool ok = ZapisanoCalosc(f, tresc.data(), tresc.size());
  if (!ZamknietoPlikBezBledu(&f)) ok = false;
  if (!ok || !ZsynchronizowanoKartoteke(PelnaNazwaPlikuFlagi.c_str())) {
    Moje_remove(PelnaNazwaPlikuFlagi.c_str());
    return Blad(KrokUtworzenieFlagi);
  }
  return true;
}

bool NadpisanoPlikWyjsciowyPlikiemTymczasowym() {
  if (StronaWTymczasowym.Jest) return DopisanoStroneDoWyjscia(StronaWTymczasowym);
  return PostawionoPlikTymczasowyZaWyjscie();
}

bool SkasowanoPlikTymczasowy() {
  if (IstniejePlikTymczasowy() && !Moje_remove(PelnaNazwaPlikuTymczasowego.c_str()))
    return Blad(KrokUsuniecieTymczasowego);
  StronaWTymczasowym = {};
  return true;
}

bool SkasowanoPlikFlagi() {
  if (IstniejePlikFlagi()) {
    if (!Moje_remove(PelnaNazwaPlikuFlagi.c_str())) return Blad(KrokUsuniecieFlagi);
    // The page is in the output for good only once the flag is gone from
    // the directory too.
    if (!ZsynchronizowanoKartoteke(PelnaNazwaPlikuFlagi.c_str())) {
      UstawienieBledu(17);
      return false;
    }
  }
  return true;
}

namespace {

bool BladCudzejPary(const Flaga& f) {
  std::string opis = "pliki tymczasowy i flagi należą do pliku wyjściowego ";
  opis += f.Wlasciciel;
  opis += "; zachowane dla operatora";
  return BladZOpisem(KrokCudzaFlaga, opis.c_str());
}

// A page of an output whose name now leads to another file (a link moved
// on after a crash): when the file the flag records still stands at its
// path, as the page was made against it, the page is completed onto that
// file under its lock, and the run goes on with its own output.
bool DopisanoStroneDoZapisanegoPliku(const Flaga& f) {
  struct stat st {};
  if (!f.Strona || ::stat(f.Wlasciciel.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_ino) != f.Wyjscie.Inode)
    return BladCudzejPary(f);
  Blokada b;
  const int r = WzietoBlokade(f.Wlasciciel, b, false);
  if (r != 1) return r == 0 ? Blad(KrokBlokada) : BladCudzejPary(f);
  const bool ok = DopisanoStroneDoPliku(f.Wyjscie, f.Wlasciciel, true);
  ZwolnienieBlokady(b);
  if (!ok && NumerBleduRozszerzonego == KrokCudzaFlaga) return BladCudzejPary(f);
  return ok;
}

bool UwzglednionoPare() {
  if ((IstniejePlikFlagi() || IstniejePlikTymczasowy()) && !WolnoUzycPlikuTymczasowego()) return false;
  struct stat t {};
  if (!IstniejePlikFlagi() && ::stat(PelnaNazwaPlikuTymczasowego.c_str(), &t) == 0 && S_ISREG(t.st_mode) &&
      (t.st_mode & 0222) == 0) {
    std::string opis = "strona oddana przez kasę bez pliku flagi; plik tymczasowy ";
    opis += PelnaNazwaPlikuTymczasowego.Widok();
    opis += " zachowany dla operatora";
    return BladZOpisem(KrokCudzaFlaga, opis.c_str());
  }
  if (IstniejePlikFlagi() && IstniejePlikTymczasowy()) {
    Flaga f;
    // An unreadable flag is a step of its own: nothing is touched.
    if (!OdczytanoFlage(f))
      return BladZOpisem(KrokOdczytFlagi, "plik flagi nieczytelny; pliki tymczasowy i flagi zachowane dla operatora");
    if (!FlagaNalezyDoWyjscia(f)) {
      // A finished page of another output file of the same name: put in
      // place only onto the file it was made against, never onto this one.
      if (!DopisanoStroneDoZapisanegoPliku(f)) return false;
    } else {
      if (!f.Strona && f.Wlasciciel.empty() && PlikTymczasowyZaczynaSieLiniaDanych()) {
        // An empty flag beside a page (not a whole output, which begins
        // with its header): the output ends where the page was made
        // against, as nothing of the page goes into it before the flag
        // is on disk.
        struct stat so {};
        const std::string wy = PelnaSciezkaWyjscia();
        if (::stat(wy.c_str(), &so) != 0)
          return BladZOpisem(KrokCudzaFlaga, "brak pliku wyjściowego; pliki tymczasowy i flagi zachowane dla operatora");
        f.Strona = true;
        f.Wyjscie = {true, static_cast<uint64_t>(so.st_dev), static_cast<uint64_t>(so.st_ino),
                     static_cast<int64_t>(so.st_size)};
      }
      if (f.Strona ? !DopisanoStroneDoWyjscia(f.Wyjscie) : !PostawionoPlikTymczasowyZaWyjscie()) return false;
    }
  }
  if (NumerBledu == 0) SkasowanoPlikFlagi();
  if (NumerBledu == 0) SkasowanoPlikTymczasowy();
  return NumerBledu == 0;
}

}  // namespace

bool UwzglednionoIstnieniePlikuTymczasowegoIPlikuFlagi() {
  if (UwzglednionoPare()) return true;
  // A run refused at its start leaves no output that only its lock made.
  if (PlikWyjsciowy == -1 && !WyjscieBylo && !SciezkaWyjscia.empty()) {
    struct stat st {};
    if (::stat(SciezkaWyjscia.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 &&
        ::unlink(SciezkaWyjscia.c_str()) == 0)
      ZsynchronizowanoKartoteke(SciezkaWyjscia.c_str());
  }
  return false;
}

void ZabezpieczenieStronyBezFlagi() {
  const uint8_t blad = NumerBledu;
  const int32_t krok = NumerBleduRozszerzonego;
  WyczyszczenieBleduIRozszerzenia();
  // An empty flag needs no new file and no new block: a second name of the
  // lock file this run holds.  It says that the output ends where the page
  // was made against, which holds until the page goes in (a failed append
  // is cut back).
  bool para = false;
  if (StronaWTymczasowym.Jest && BlokadaTymczasowego.Plik != -1 && !BlokadaTymczasowego.Sciezka.empty() &&
      ::link(BlokadaTymczasowego.Sciezka.c_str(), PelnaNazwaPlikuFlagi.c_str()) == 0) {
    para = ZsynchronizowanoKartoteke(PelnaNazwaPlikuFlagi.c_str());
    if (!para) ::unlink(PelnaNazwaPlikuFlagi.c_str());
  }
  const bool dopisana = NadpisanoPlikWyjsciowyPlikiemTymczasowym();
  UstawienieBledu(0, 0);
  if (dopisana) {
    // With the page in the output an empty flag must not stay beside it:
    // the flag goes first; the temporary file after it all the same.
    if (para) SkasowanoPlikFlagi();
    UstawienieBledu(0, 0);
    SkasowanoPlikTymczasowy();
  }
  UstawienieBledu(blad, krok);
  std::string opis;
  if (dopisana) {
    opis = "strona zapisana w pliku wyjściowym";
  } else if (para) {
    opis = "strona zachowana w plikach tymczasowym i flagi; następne uruchomienie dopisze ją do pliku wyjściowego";
  } else {
    // Neither a flag nor the output: the temporary file, made read-only
    // (which needs no space), is one that no start discards.
    opis = "strona oddana przez kasę jest tylko w pliku tymczasowym ";
    opis += PelnaNazwaPlikuTymczasowego.Widok();
    if (::chmod(PelnaNazwaPlikuTymczasowego.c_str(), PrawaStronyBezFlagi) == 0) opis += ", zachowanym dla operatora";
  }
  DodatkowyNapisDlaBleduRozszerzonego = opis.c_str();
}
