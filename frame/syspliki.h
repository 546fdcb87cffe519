// File layer: the four open modes, closing with sync, end-of-file test and
// path splitting.  No routine here sets the error state; callers choose the
// error.  A closed file is the descriptor -1.
#pragma once

#include <cstdint>

#include "frame/napis.h"

inline constexpr int TrybOdczyt = 0;         // read only
inline constexpr int TrybZapisNowy = 1;      // write, create, truncate
inline constexpr int TrybDopisywanie = 2;    // write, create, append, synchronous
inline constexpr int TrybOdczytZapis = 3;    // read and write, create

extern char ZnakRozdzielajacyWNazwachKartotek;         // '/'
extern char ZnakRozdzielajacyNazweIRozszerzeniePliku;  // '.'
extern char ZnakRozdzielajacyNapedISciezkePliku;       // ':'

// Opens a regular file (or a memory device such as /dev/null) with the
// given open flags and permission 0640 for a created file, never blocking
// and never opening anything else; -1 on failure.
int Moje_open(const char* sciezka, int flagi);
int Moje_fopen(const char* sciezka, int tryb);
int Moje_fclose(int plik);
void Moje_fflush(int plik);
// Syncs and closes; stores the result of Moje_fclose into the handle (-1, or
// the descriptor when the close failed) and returns it.
int ZamknieciePliku(int* plik);
// Like ZamknieciePliku, but tells whether the data reached the disk.
bool ZamknietoPlikBezBledu(int* plik);
bool OtwartoPlik(int* plik, const char* sciezka, int tryb);
bool MoznaOtworzycPlik(const char* sciezka, int tryb);
bool MoznaOtworzycPlikWyjsciowy();
// Offsets and sizes are 64-bit: a sales file may grow past 2 GiB.
bool PrzesunietoWskaznikPliku(int plik, int rodzaj, int64_t przesuniecie, int64_t* pozycja);
bool OdczytanoLubZapisanoDoPliku(int kierunek, int plik, void* bufor, std::size_t dlugosc);
bool OdczytanoMoim_fgetc(int plik, uint8_t* znak);
bool ZapisanoMoim_fputc(int plik, const uint8_t* znak);
bool ZapisanoMoim_fprintf(int plik, const char* tekst);
bool ZapisanoMoim_fprintfWTrybieTekstowym(int plik, const char* tekst);
bool Moje_feof(int plik);
int Moje_dup(int plik);
bool Moje_remove(const char* sciezka);
int Moje_fnsplit(const char* sciezka, Napis& naped, Napis& katalog, Napis& nazwa, Napis& rozszerzenie);
int Moje_mkdir(const char* sciezka);
bool PlikiMajaJednakowaNazweIRozszerzenie(const char* a, const char* b);
bool IstniejePlikLubKartoteka(const char* sciezka, bool* kartoteka);
bool IstniejePlik(const char* sciezka);
bool IstniejeKartoteka(const char* sciezka);
bool UstalonoWielkoscPliku(const char* sciezka, int64_t* wielkosc);

// The same file (device and inode), whatever the names; false when either
// cannot be examined.
bool TenSamPlik(const char* a, const char* b);
// Syncs the directory that holds the path: everything before its last "/"
// (a ":" in a name is part of the name here), the current directory when
// there is none.
bool ZsynchronizowanoKartoteke(const char* sciezka);

// A group of writes that must land whole (a page of lines, a header): note
// the file's length before it, and on a failed or short write cut the file
// back to that length, so that no torn line stays for the next writer to
// fuse with.  Both return false when the call on the file failed.
bool ZanotowanoDlugoscPliku(int plik, int64_t* dlugosc);
bool ObcietoPlikDoDlugosci(int plik, int64_t dlugosc);
