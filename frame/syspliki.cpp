// File layer over the POSIX descriptor calls.
#include "frame/syspliki.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "frame/bufodczyt.h"
#include "frame/linie.h"
#include "frame/sysproc.h"

char ZnakRozdzielajacyWNazwachKartotek = '/';
char ZnakRozdzielajacyNazweIRozszerzeniePliku = '.';
char ZnakRozdzielajacyNapedISciezkePliku = ':';

namespace {

constexpr mode_t PrawaNowegoPliku = 0640;

struct TrybOtwarcia {
  int tryb;
  int flagi;
};

constexpr TrybOtwarcia TablicaTrybow[] = {
    {TrybOdczyt, O_RDONLY},
    {TrybZapisNowy, O_WRONLY | O_CREAT | O_TRUNC},
    {TrybDopisywanie, O_WRONLY | O_CREAT | O_APPEND | O_SYNC},
    {TrybOdczytZapis, O_RDWR | O_CREAT},
};

int FlagiTrybu(int tryb) {
  for (const auto& t : TablicaTrybow)
    if (t.tryb == tryb) return t.flagi;
  return O_RDONLY;
}

// The character devices that may stand for a file: the memory devices that
// never block and hold nothing (null, zero, full; major number 1).
constexpr unsigned UrzadzeniaPamieciGlowny = 1;
constexpr unsigned UrzadzeniaPamieciPoboczne[] = {3, 5, 7};

// What the suite reads and writes as a file: a regular file, or one of the
// memory devices.  A FIFO, a socket, a directory or a terminal is refused:
// reading or writing it could wait for ever, or read garbage as data.
bool DozwolonyRodzajPliku(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return true;
  if (!S_ISCHR(st.st_mode) || major(st.st_rdev) != UrzadzeniaPamieciGlowny) return false;
  for (unsigned m : UrzadzeniaPamieciPoboczne)
    if (minor(st.st_rdev) == m) return true;
  return false;
}

}  // namespace

int Moje_open(const char* sciezka, int flagi) {
  if (sciezka == nullptr || *sciezka == '\0') return -1;
  // Look before opening, so that nothing else (a device, a FIFO) is ever
  // opened, and open without blocking, so that a FIFO put in the file's
  // place in between cannot hold the run either; then look again at what
  // was opened.
  struct stat st {};
  if (::stat(sciezka, &st) == 0 && !DozwolonyRodzajPliku(st)) return -1;
  int fd;
  do {
    fd = ::open(sciezka, flagi | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, PrawaNowegoPliku);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  const int stan = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !DozwolonyRodzajPliku(st) || stan < 0 ||
      ::fcntl(fd, F_SETFL, stan & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int Moje_fopen(const char* sciezka, int tryb) {
  int fd = Moje_open(sciezka, FlagiTrybu(tryb));
  if (fd >= 0) BuforOdczytuZapomnij(fd);
  return fd;
}

int Moje_fclose(int plik) {
  if (plik < 0) return -1;
  BuforOdczytuZapomnij(plik);
  // A failed close still releases the descriptor on Linux; report it all the
  // same so that the caller can tell the data may not have reached the disk.
  if (::close(plik) == 0) return -1;
  return plik;
}

void Moje_fflush(int plik) {
  if (plik != -1) ::fsync(plik);
}

int ZamknieciePliku(int* plik) {
  if (*plik == -1) return -1;
  Moje_fflush(*plik);
  int wynik = Moje_fclose(*plik);
  // The descriptor is gone either way (Linux releases it even when close
  // reports an error); never keep a number that may be reused.
  *plik = -1;
  return wynik;
}

bool ZamknietoPlikBezBledu(int* plik) {
  if (*plik == -1) return true;
  bool ok = true;
  if (::fsync(*plik) != 0 && errno != EINVAL && errno != EROFS) ok = false;
  BuforOdczytuZapomnij(*plik);
  if (::close(*plik) != 0) ok = false;
  *plik = -1;
  return ok;
}

bool OtwartoPlik(int* plik, const char* sciezka, int tryb) {
  Napis kopia(sciezka ? sciezka : "");
  *plik = Moje_fopen(kopia.c_str(), tryb);
  return *plik != -1;
}

bool MoznaOtworzycPlik(const char* sciezka, int tryb) {
  int plik = -1;
  if (!OtwartoPlik(&plik, sciezka, tryb)) return false;
  ZamknieciePliku(&plik);
  return true;
}

bool MoznaOtworzycPlikWyjsciowy() {
  return MoznaOtworzycPlik(PelnaNazwaPlikuWyjsciowego(), NadpisacPlikWyjsciowy ? TrybZapisNowy : TrybDopisywanie);
}

bool PrzesunietoWskaznikPliku(int plik, int rodzaj, int64_t przesuniecie, int64_t* pozycja) {
  // The block reader may hold bytes ahead of the logical position: put the
  // descriptor back where the caller believes it is before moving it.
  BuforOdczytuWyrownaj(plik);
  int skad = rodzaj == 1 ? SEEK_CUR : rodzaj == 2 ? SEEK_END : SEEK_SET;
  off_t p = ::lseek(plik, przesuniecie, skad);
  if (pozycja) *pozycja = p < 0 ? -1 : static_cast<int64_t>(p);
  return p >= 0;
}

bool OdczytanoLubZapisanoDoPliku(int kierunek, int plik, void* bufor, std::size_t dlugosc) {
  if (plik < 0) return false;
  if (kierunek == 0) {
    ssize_t n = BuforOdczytuCzytaj(plik, bufor, dlugosc);
    return n >= 0 && static_cast<std::size_t>(n) == dlugosc;
  }
  if (kierunek == 1) {
    BuforOdczytuWyrownaj(plik);
    ssize_t n;
    do {
      n = ::write(plik, bufor, dlugosc);
    } while (n < 0 && errno == EINTR);
    return n >= 0 && static_cast<std::size_t>(n) == dlugosc;
  }
  return false;
}

bool OdczytanoMoim_fgetc(int plik, uint8_t* znak) { return OdczytanoLubZapisanoDoPliku(0, plik, znak, 1); }

bool ZapisanoMoim_fputc(int plik, const uint8_t* znak) {
  uint8_t z = *znak;
  return OdczytanoLubZapisanoDoPliku(1, plik, &z, 1);
}

bool ZapisanoMoim_fprintf(int plik, const char* tekst) {
  std::size_t n = std::strlen(tekst);
  if (n == 0) return plik >= 0;
  return OdczytanoLubZapisanoDoPliku(1, plik, const_cast<char*>(tekst), n);
}

bool ZapisanoMoim_fprintfWTrybieTekstowym(int plik, const char* tekst) {
  // Text and end-of-line sequence in one write, so that an appended line is
  // never split between two writers.
  static char bufor[2 * DlugoscBuforaNapisu];
  std::size_t n = ::strnlen(tekst, MaksymalnaDlugoscNapisu);
  std::size_t k = KoniecLiniiTekstu.size();
  std::memcpy(bufor, tekst, n);
  std::memcpy(bufor + n, KoniecLiniiTekstu.c_str(), k);
  return OdczytanoLubZapisanoDoPliku(1, plik, bufor, n + k);
}

bool Moje_feof(int plik) {
  if (plik < 0) return true;
  if (BuforOdczytuMaDane(plik)) return false;
  off_t teraz = ::lseek(plik, 0, SEEK_CUR);
  if (teraz < 0) return true;
  struct stat st {};
  if (::fstat(plik, &st) != 0) return true;
  return teraz >= st.st_size;
}

int Moje_dup(int plik) { return ::dup(plik); }

bool Moje_remove(const char* sciezka) { return ::remove(sciezka) == 0; }

int Moje_fnsplit(const char* sciezka, Napis& naped, Napis& katalog, Napis& nazwa, Napis& rozszerzenie) {
  naped.Wyczysc();
  katalog.Wyczysc();
  nazwa.Wyczysc();
  rozszerzenie.Wyczysc();
  std::string_view reszta(sciezka ? sciezka : "");
  if (reszta.size() > MaksymalnaDlugoscNapisu) reszta = reszta.substr(0, MaksymalnaDlugoscNapisu);
  auto p = reszta.rfind(ZnakRozdzielajacyNapedISciezkePliku);
  if (p != std::string_view::npos) {
    naped = reszta.substr(0, p + 1);
    reszta = reszta.substr(p + 1);
  }
  p = reszta.rfind(ZnakRozdzielajacyWNazwachKartotek);
  if (p != std::string_view::npos) {
    katalog = reszta.substr(0, p + 1);
    reszta = reszta.substr(p + 1);
  }
  p = reszta.rfind(ZnakRozdzielajacyNazweIRozszerzeniePliku);
  if (p != std::string_view::npos) {
    nazwa = reszta.substr(0, p);
    rozszerzenie = reszta.substr(p);
  } else {
    nazwa = reszta;
  }
  return (naped.empty() ? 0 : 16) + (katalog.empty() ? 0 : 8) + (nazwa.empty() ? 0 : 4) +
         (rozszerzenie.empty() ? 0 : 2);
}

int Moje_mkdir(const char* sciezka) {
  std::string_view cala(sciezka ? sciezka : "");
  if (cala.empty() || cala.size() > MaksymalnaDlugoscNapisu) return -1;
  Napis kopia(cala);
  // Walk back to the deepest prefix that exists or can be made.
  for (;;) {
    if (kopia.empty() || kopia.Widok() == "//") return -1;
    bool sprawdz = kopia.size() == cala.size() || kopia[kopia.size() - 1] == '/';
    if (sprawdz && (::access(kopia.c_str(), F_OK) == 0 || ::mkdir(kopia.c_str(), 0777) == 0)) break;
    kopia.Skroc(kopia.size() - 1);
  }
  // Then forwards, making every directory below it.
  for (std::size_t i = kopia.size(); i < cala.size(); ++i) {
    kopia.Dolacz(cala[i]);
    if (cala[i] == '/' || i + 1 == cala.size()) {
      if (::mkdir(kopia.c_str(), 0777) != 0 && errno != EEXIST) return -1;
    }
  }
  struct stat st {};
  return ::stat(sciezka, &st) == 0 && S_ISDIR(st.st_mode) ? 0 : -1;
}

bool PlikiMajaJednakowaNazweIRozszerzenie(const char* a, const char* b) {
  Napis na, ka, ma, ra, nb, kb, mb, rb;
  Moje_fnsplit(a, na, ka, ma, ra);
  Moje_fnsplit(b, nb, kb, mb, rb);
  return ma.Widok() == mb.Widok() && ra.Widok() == rb.Widok();
}

bool IstniejePlikLubKartoteka(const char* sciezka, bool* kartoteka) {
  struct stat st {};
  if (sciezka == nullptr || ::stat(sciezka, &st) != 0) return false;
  if (kartoteka) *kartoteka = S_ISDIR(st.st_mode);
  return true;
}

bool IstniejePlik(const char* sciezka) {
  bool k = false;
  return IstniejePlikLubKartoteka(sciezka, &k) && !k;
}

bool IstniejeKartoteka(const char* sciezka) {
  bool k = false;
  return IstniejePlikLubKartoteka(sciezka, &k) && k;
}

bool UstalonoWielkoscPliku(const char* sciezka, int64_t* wielkosc) {
  struct stat st {};
  if (sciezka == nullptr || ::stat(sciezka, &st) != 0 || S_ISDIR(st.st_mode)) return false;
  *wielkosc = static_cast<int64_t>(st.st_size);
  return true;
}

bool TenSamPlik(const char* a, const char* b) {
  struct stat sa {}, sb {};
  if (a == nullptr || b == nullptr || ::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool ZsynchronizowanoKartoteke(const char* sciezka) {
  const std::string_view s(sciezka ? sciezka : "");
  const auto p = s.rfind('/');
  const std::string katalog = p == std::string_view::npos ? std::string(".") : std::string(s.substr(0, p + 1));
  int fd = ::open(katalog.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return ok;
}

bool ZanotowanoDlugoscPliku(int plik, int64_t* dlugosc) {
  struct stat st {};
  if (plik < 0 || ::fstat(plik, &st) != 0) return false;
  *dlugosc = static_cast<int64_t>(st.st_size);
  return true;
}

bool ObcietoPlikDoDlugosci(int plik, int64_t dlugosc) {
  if (plik < 0 || dlugosc < 0) return false;
  BuforOdczytuZapomnij(plik);
  int r;
  do {
    r = ::ftruncate(plik, static_cast<off_t>(dlugosc));
  } while (r != 0 && errno == EINTR);
  if (r != 0) return false;
  return ::fsync(plik) == 0 || errno == EINVAL || errno == EROFS;
}
