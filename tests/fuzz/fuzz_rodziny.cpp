// Arbitrary device records and input lines into the decoders the program
// families share: the record-layout tables, the configuration bit lines,
// the chained-list walk and the walk over the numbers the device names as
// the next ones.
//
// The first byte chooses the decoder; the rest is its input:
//   0  a layout (count byte, then four bytes a field: kind, first byte,
//      width, bit and digits), the record image, then an input line;
//   1  the group, the byte count and the reader, then the input file of
//      bit lines;
//   2  the rules byte, then the device's keys, NUL-separated; a key that
//      begins with FFh is a refusal whose error is its next byte, an empty
//      key the end of the list;
//   3  the rules byte, the lowest and highest numbers, then the device's
//      next numbers, four bytes each (low first), FFFFFFFFh a refusal.
// A walk that goes back, repeats or goes on after its end stops the run.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "frame/bledy.h"
#include "frame/linie.h"
#include "frame/napis.h"
#include "frame/sysproc.h"
#include "frame/syspliki.h"
#include "frame/tablica.h"
#include "programs/uklady.h"
#include "programs/petle.h"
#include "services/bajtypro.h"

namespace {

struct Wejscie {
  const uint8_t* p;
  std::size_t n;
  uint8_t Bajt() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

void Uklady(Wejscie w) {
  constexpr int Rodzajow = 8;
  PoleRekordu pola[12];
  const std::size_t ile = 1 + w.Bajt() % std::size(pola);
  std::size_t dlugosc = 1;
  for (std::size_t i = 0; i < ile; ++i) {
    PoleRekordu& p = pola[i];
    p.Rodzaj = static_cast<RodzajPola>(w.Bajt() % Rodzajow);
    // A text whose length a byte gives follows that byte's field.
    if (p.Rodzaj == RodzajPola::TekstDlugosci && (i == 0 || pola[i - 1].Rodzaj != RodzajPola::Bajt))
      p.Rodzaj = RodzajPola::Tekst;
    const uint8_t od = w.Bajt(), szer = w.Bajt(), bity = w.Bajt();
    p.Szerokosc = static_cast<uint8_t>(1 + szer % 64);
    p.Bit = bity % 8;
    p.Cyfry = static_cast<uint8_t>((bity >> 3) % 6);
    if (p.Rodzaj == RodzajPola::Bajt) {
      // The range of an input byte.
      p.Najmniej = static_cast<uint8_t>(szer >> 4);
      p.Najwiecej = static_cast<uint8_t>(255 - (szer & 0x0F));
    }
    std::size_t bajtow = 1;
    switch (p.Rodzaj) {
      case RodzajPola::Slowo: bajtow = 2; break;
      case RodzajPola::Dlugie: bajtow = 4; break;
      case RodzajPola::Tekst:
      case RodzajPola::TekstBezZer:
      case RodzajPola::TekstDlugosci: bajtow = p.Szerokosc; break;
      default: break;
    }
    // Every field lies inside the image, as in the layouts of the programs.
    p.Od = static_cast<uint16_t>(std::min<std::size_t>(od, NajwiekszyObrazRekordu - bajtow));
    if (p.Rodzaj == RodzajPola::TekstDlugosci) {
      // Its length is the byte just before it: the byte field's.
      p.Od = std::max<uint16_t>(p.Od, 1);
      pola[i - 1].Od = static_cast<uint16_t>(p.Od - 1);
    }
    dlugosc = std::max(dlugosc, p.Od + bajtow);
  }
  const UkladRekordu uklad{std::span<const PoleRekordu>(pola, ile), dlugosc};
  ObrazRekordu obraz{};
  for (std::size_t i = 0; i < dlugosc; ++i) obraz[i] = w.Bajt();
  Napis linia;
  LiniaZRekordu(uklad, obraz, linia);
  // A device byte never makes a field of its own.
  if (static_cast<std::size_t>(std::count(linia.Widok().begin(), linia.Widok().end(), '\t')) != ile - 1)
    __builtin_trap();
  ObrazRekordu z{};
  NumerBledu = 0;
  if (RekordZLinii(uklad, std::string_view(reinterpret_cast<const char*>(w.p), w.n), z)) LiniaZRekordu(uklad, z, linia);
  NumerBledu = 0;
}

void LinieBitow(Wejscie w) {
  const uint8_t grupa = w.Bajt(), bajty = w.Bajt(), czytnik = w.Bajt();
  MaksymalnyNumerGrupyBajtowKonfiguracji = grupa;
  int plik = ::memfd_create("fuzz_bity", 0);
  if (plik < 0) return;
  if (::write(plik, w.p, w.n) != static_cast<ssize_t>(w.n)) {
    ::close(plik);
    return;
  }
  ::lseek(plik, 0, SEEK_SET);
  ZapomnienieBuforaOdczytu(plik);
  PlikWejsciowy = plik;
  NumerBledu = 0;
  std::memset(Tablica8kB, 0, sizeof Tablica8kB);
  if (czytnik & 1) OdczytanoBityWszystkichGrupZPlikuWejsciowego();
  else OdczytanoBityZPlikuWejsciowegoIUaktualnionoTablice8kB(grupa, static_cast<uint8_t>(1 + bajty % 3));
  NumerBledu = 0;
  Moje_fclose(plik);
  PlikWejsciowy = -1;
}

// Rules a walk may be given: none, the goods walks' two.
Odmowy Reguly(uint8_t b) {
  switch (b % 3) {
    case 1: return KoniecPrzy105;
    case 2: return BrakTowaruPomijanyKoniecPrzy105;
    default: return {};
  }
}

void Lancuch(Wejscie w) {
  const uint8_t r = w.Bajt();
  OpisLancucha opis{.Reguly = Reguly(r), .Najwiecej = static_cast<uint32_t>(r >> 2)};
  std::string_view reszta(reinterpret_cast<const char*>(w.p), w.n);
  std::set<std::string> dane;
  Napis oczekiwanyPoprzedni;
  bool koniec = false;
  uint32_t krokow = 0;
  NumerBledu = 0;
  PrzejsciePoLancuchu(opis, [&](const Napis& poprzedni, Napis& klucz) {
    // No step after the end, after an error, or past the bound.
    if (koniec || NumerBledu != 0 || (opis.Najwiecej && krokow >= opis.Najwiecej)) __builtin_trap();
    if (poprzedni.Widok() != oczekiwanyPoprzedni.Widok()) __builtin_trap();
    ++krokow;
    const std::size_t k = reszta.find('\0');
    const std::string_view t = reszta.substr(0, k);
    reszta = k == std::string_view::npos ? std::string_view() : reszta.substr(k + 1);
    if (t.empty()) {
      koniec = true;
      return false;
    }
    if (static_cast<uint8_t>(t[0]) == 0xFF) {
      UstawienieBledu(t.size() > 1 ? static_cast<uint8_t>(t[1]) : 23);
      return true;
    }
    const std::string s(t.substr(0, MaksymalnaDlugoscNapisu));
    // A key received before makes the walk stop at once.
    if (!dane.insert(s).second) koniec = true;
    klucz = Napis(s.c_str());
    oczekiwanyPoprzedni = klucz;
    return true;
  });
  NumerBledu = 0;
}

uint32_t Liczba(Wejscie& w) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(w.Bajt()) << (8 * i);
  return v;
}

void Kolejne(Wejscie w) {
  const uint8_t r = w.Bajt();
  const uint32_t najnizszy = Liczba(w), najwyzszy = Liczba(w);
  OpisKolejnych opis{.Reguly = Reguly(r)};
  int64_t ostatni = -1;
  bool koniec = false;
  NumerBledu = 0;
  PrzejsciePoKolejnychOd(najnizszy, najwyzszy, r & 4, opis, [&](uint32_t biezacy, uint32_t* nastepny) {
    // The walk goes forward only and stops at its end.
    if (koniec || NumerBledu != 0 || static_cast<int64_t>(biezacy) <= ostatni) __builtin_trap();
    ostatni = biezacy;
    if (w.n < 4) {
      *nastepny = 0;
      koniec = true;
      return;
    }
    const uint32_t v = Liczba(w);
    if (v == 0xFFFFFFFFu) return UstawienieBledu(std::max<uint8_t>(1, w.Bajt()));
    *nastepny = v;
    if (v == 0 || v <= biezacy) koniec = true;
  });
  NumerBledu = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dane, std::size_t ile) {
  if (ile < 1) return 0;
  Wejscie w{dane + 1, ile - 1};
  switch (dane[0] % 4) {
    case 0: Uklady(w); break;
    case 1: LinieBitow(w); break;
    case 2: Lancuch(w); break;
    default: Kolejne(w); break;
  }
  return 0;
}
