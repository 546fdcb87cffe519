/* A preloaded clock of a program's file work: the time spent in open,
 * read, write, lseek, fsync and close on regular files.  At exit it writes
 * "nanoseconds calls" to the file named by TERVO_FILECLOCK.  Benchmarks
 * only; nothing of the suite links it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#define NAJWIECEJ_DESKRYPTOROW 4096

/* One flag for each descriptor number, set when it refers to a regular file. Numbers from 4096 up
   have no flag, so their calls pass through untimed. */
static unsigned char zwykly[NAJWIECEJ_DESKRYPTOROW];
static long long nanosekundy;
static long wywolania;

static long long teraz(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int plikZwykly(int fd) { return fd >= 0 && fd < NAJWIECEJ_DESKRYPTOROW && zwykly[fd]; }

/* Rewrites the flag on every open, so a reused descriptor number does not keep the kind of its
   former file. Only open and openat call it; descriptors gained in other ways are not marked here. */
static void oznacz(int fd) {
  struct stat st;
  if (fd >= 0 && fd < NAJWIECEJ_DESKRYPTOROW) zwykly[fd] = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

/* Adds the time since od and one call. Calls that return an error on a marked descriptor are
   counted too. */
static void dolicz(long long od) {
  nanosekundy += teraz() - od;
  ++wywolania;
}

/* Looks up the next definition of the function after this library, normally the one in libc;
   calling it by its plain name would re-enter the wrapper. The pointer is static, so the lookup is
   done once per wrapper. memcpy is used because ISO C defines no conversion from an object pointer
   to a function pointer. */
#define PRAWDZIWA(nazwa)                                       \
  static __typeof__(&nazwa) prawdziwa_##nazwa;                 \
  if (!prawdziwa_##nazwa) {                                    \
    void* symbol = dlsym(RTLD_NEXT, #nazwa);                   \
    memcpy(&prawdziwa_##nazwa, &symbol, sizeof symbol);        \
  }

int open(const char* sciezka, int flagi, ...) {
  PRAWDZIWA(open);
  mode_t tryb = 0;
  if (flagi & (O_CREAT | O_TMPFILE)) {
    va_list a;
    va_start(a, flagi);
    tryb = (mode_t)va_arg(a, int);
    va_end(a);
  }
  long long od = teraz();
  int fd = prawdziwa_open(sciezka, flagi, tryb);
  oznacz(fd);
  /* A failed open returns -1, which plikZwykly rejects, so only successful opens of regular files
     are counted. */
  if (plikZwykly(fd)) dolicz(od);
  return fd;
}

int openat(int katalog, const char* sciezka, int flagi, ...) {
  PRAWDZIWA(openat);
  mode_t tryb = 0;
  if (flagi & (O_CREAT | O_TMPFILE)) {
    va_list a;
    va_start(a, flagi);
    tryb = (mode_t)va_arg(a, int);
    va_end(a);
  }
  long long od = teraz();
  int fd = prawdziwa_openat(katalog, sciezka, flagi, tryb);
  oznacz(fd);
  if (plikZwykly(fd)) dolicz(od);
  return fd;
}

ssize_t read(int fd, void* b, size_t n) {
  PRAWDZIWA(read);
  if (!plikZwykly(fd)) return prawdziwa_read(fd, b, n);
  long long od = teraz();
  ssize_t w = prawdziwa_read(fd, b, n);
  dolicz(od);
  return w;
}

ssize_t write(int fd, const void* b, size_t n) {
  PRAWDZIWA(write);
  if (!plikZwykly(fd)) return prawdziwa_write(fd, b, n);
  long long od = teraz();
  ssize_t w = prawdziwa_write(fd, b, n);
  dolicz(od);
  return w;
}

off_t lseek(int fd, off_t p, int skad) {
  PRAWDZIWA(lseek);
  if (!plikZwykly(fd)) return prawdziwa_lseek(fd, p, skad);
  long long od = teraz();
  off_t w = prawdziwa_lseek(fd, p, skad);
  dolicz(od);
  return w;
}

int fsync(int fd) {
  PRAWDZIWA(fsync);
  if (!plikZwykly(fd)) return prawdziwa_fsync(fd);
  long long od = teraz();
  int w = prawdziwa_fsync(fd);
  dolicz(od);
  return w;
}

int close(int fd) {
  PRAWDZIWA(close);
  if (!plikZwykly(fd)) return prawdziwa_close(fd);
  long long od = teraz();
  int w = prawdziwa_close(fd);
  dolicz(od);
  /* The number may next belong to a socket or a pipe, whose reads and writes must not be timed. */
  zwykly[fd] = 0;
  return w;
}

/* Runs on exit() or a return from main, not after _exit or a fatal signal. The file is opened with
   "w", so when several processes share the variable the last one to finish leaves its figures. */
__attribute__((destructor)) static void zapis(void) {
  const char* cel = getenv("TERVO_FILECLOCK");
  if (!cel) return;
  FILE* f = fopen(cel, "w");
  if (!f) return;
  fprintf(f, "%lld %ld\n", nanosekundy, wywolania);
  fclose(f);
}
