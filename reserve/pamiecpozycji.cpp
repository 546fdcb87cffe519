// The receipt-item memory.
#include "reserve/pamiecpozycji.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include "frame/linie.h"
#include "frame/skladnia.h"
#include "frame/syspliki.h"
#include "frame/sysproc.h"
#include "link/parametr.h"
#include "link/rodzaje.h"

// Holds receipt items in a first-in, first-out list until a reader takes them. A text line is
// split into fields, checked and packed into the record of its kind (1 to 8), which is appended at
// the tail. Taking an item has two steps: the read copies the head and marks it, and the commit
// removes it, so an item stays in the list until its reader confirms it. Switching the memory off
// empties the list, and a test dump turns the waiting records back into text without removing
// them.
uint8_t PassReceiptItemsThroughMemory = 0;
// 1 between a successful read and its commit; it tells the commit that the head has been handed
// out.
uint8_t ReceiptItemWaitForCommit = 0;

namespace {

// The record is raw bytes whose length is not stored: it follows from Rodzaj through ItemSize, so
// the two must agree.
struct Wezel {
  int32_t Rodzaj = 0;
  std::unique_ptr<uint8_t[]> Rekord;
  std::unique_ptr<Wezel> Nastepny;
  Wezel() = default;
  Wezel(const Wezel&) = delete;
  Wezel& operator=(const Wezel&) = delete;
  // The rest of the list is freed node by node, not one stack frame per
  // item: the memory may hold millions when the process ends.
  ~Wezel() {
    while (Nastepny) Nastepny = std::move(Nastepny->Nastepny);
  }
};

// The list: its head owns the nodes, the tail points at the last one.
std::unique_ptr<Wezel> FirstReceiptItemInMemory;
// Owns nothing, and is null exactly when the list is empty.
Wezel* LastReceiptItemInMemory = nullptr;
std::size_t Liczba = 0;

void OproznieniePamieci() {
  while (RemoveReceiptItemFromMemory()) {
  }
  // The marked item is gone too; a mark left here would make a later commit drop an item nobody
  // has read.
  ReceiptItemWaitForCommit = 0;
}

// ---- Reading the fields of a line.

class Pola {
 public:
  explicit Pola(const char* linia) : linia_(linia) {}
  bool Word(uint32_t k, uint16_t* v) {
    Napis p;
    uint32_t w = 0;
    if (!NapisZawieraDana(linia_, k, p) || !PoprawnaLiczbaTypuWord(p.Widok(), &w)) return false;
    *v = static_cast<uint16_t>(w);
    return true;
  }
  // Through a local: the records' doubles are 4-byte aligned.
  bool Double(uint32_t k, void* pole) {
    Napis p;
    double v = 0;
    if (!NapisZawieraDana(linia_, k, p) || !PoprawnaLiczbaZmiennoprzecinkowaWynikDouble(p, &v)) return false;
    std::memcpy(pole, &v, sizeof v);
    return true;
  }
  bool DataICzas(uint32_t kData, uint32_t kCzas, char (&cel)[11]) {
    Napis d, c;
    uint8_t data[9] = {}, czas[9] = {};
    if (!NapisZawieraDana(linia_, kData, d) || !PoprawnyNapisTypuData(d.Widok(), 0, data)) return false;
    if (!NapisZawieraDana(linia_, kCzas, c) || !PoprawnyNapisTypuGodzina(c.Widok(), 0, czas)) return false;
    // Ten digits and the terminator fill the 11 bytes exactly; the remainders hold each part to
    // two digits. Date parts 24, 3, 7 and time parts 9, 5 give "2403070905".
    std::snprintf(cel, sizeof cel, "%02d%02d%02d%02d%02d", data[0] % 100, data[1] % 100, data[2] % 100, czas[0] % 100,
                  czas[1] % 100);
    return true;
  }
  bool Tekst(uint32_t k, char (&cel)[30]) {
    Napis p;
    // At most 29 characters fit beside the terminator; a longer text rejects the line instead of
    // being cut.
    if (!NapisZawieraDanaLubPustyString(linia_, k, p) || p.size() >= sizeof cel) return false;
    std::memset(cel, 0, sizeof cel);
    std::memcpy(cel, p.c_str(), p.size());
    return true;
  }
  bool Boolean(uint32_t k, uint16_t* v) {
    Napis p;
    uint8_t b = 0;
    if (!NapisZawieraDana(linia_, k, p) || !PoprawnaLiczbaTypuBoolean(p.Widok(), &b)) return false;
    *v = b;
    return true;
  }
  bool Jest(uint32_t k) {
    Napis p;
    return NapisZawieraDanaLubPustyString(linia_, k, p);
  }

 private:
  std::string_view linia_;
};

// Field 2 goes to element 0 and field 6 to element 4. On failure the earlier elements stay filled,
// and the callers drop the whole record.
bool Pola2Do6(Pola& p, uint16_t (&cel)[5]) {
  for (uint32_t k = 0; k < 5; ++k)
    if (!p.Word(2 + k, &cel[k])) return false;
  return true;
}

// ---- The dump.

std::string Data(const char* dc) {
  char t[16];
  // Takes the first six of the ten digits: "2403070905" gives "24.03.07", and Czas makes "09:05"
  // of the rest.
  std::snprintf(t, sizeof t, "%c%c.%c%c.%c%c", dc[0], dc[1], dc[2], dc[3], dc[4], dc[5]);
  return t;
}
std::string Czas(const char* dc) {
  char t[8];
  std::snprintf(t, sizeof t, "%c%c:%c%c", dc[6], dc[7], dc[8], dc[9]);
  return t;
}

// A dumped line: numeric fields (reformatted under TervoSTX) and the text
// of the item as it was received.
class LiniaZrzutu {
 public:
  void Liczba(const char* wzor, double v) { Pole(wzor, v, true); }
  // An amount with the decimals it carries and no more (1234.56, 7): the
  // shortest text that reads back as the same number.
  void Kwota(double v) {
    // Fixed notation can need over 300 characters (1e308 has 309 digits); one byte is held back
    // for the terminator.
    char t[400];
    const auto w = std::to_chars(t, t + sizeof t - 1, v, std::chars_format::fixed);
    if (w.ec != std::errc{}) return Liczba("%.0f", v);
    *w.ptr = '\0';
    Dodaj(t, true);
  }
  void Calkowita(const char* wzor, int v) {
    char t[64];
    std::snprintf(t, sizeof t, wzor, v);
    Dodaj(t, true);
  }
  void Tekst(std::string_view t) { Dodaj(t, false); }
  const Napis& Wynik() const { return linia_; }

 private:
  void Pole(const char* wzor, double v, bool liczbowe) {
    char t[64];
    std::snprintf(t, sizeof t, wzor, v);
    Dodaj(t, liczbowe);
  }
  void Dodaj(std::string_view t, bool liczbowe) {
    Napis p(t);
    // Texts skip the conversion, so an item's name is not altered as if it were a number.
    if (liczbowe && ProtokolemTervoSTX() && KonwertowacPlikiDlaProtokoluTervoSTX)
      KonwertowaniePojedynczegoNapisuMiedzyProtokolamiTransmisji(p, ProtokolTervoSTX, 0xFFFF);
    // The separator goes before each field but the first, so an empty last field still leaves a
    // separator at the end.
    if (!pierwsze_) linia_.Dolacz(ZnakOddzielajacyDane);
    pierwsze_ = false;
    linia_.Dolacz(p.Widok());
  }
  Napis linia_;
  bool pierwsze_ = true;
};

// Writes the fields in the order in which the parser numbers them. The bytes are copied into a
// typed local first, and a kind without a case gives its number alone.
Napis LiniaPozycji(const Wezel& w) {
  LiniaZrzutu l;
  l.Calkowita("%d", w.Rodzaj);
  const uint8_t* r = w.Rekord.get();
  switch (w.Rodzaj) {
    case 1:
    case 5:
    case 6:
    case 7: {
      PozycjaSprzedazy p;
      std::memcpy(&p, r, sizeof p);
      for (int k = 0; k < 4; ++k) l.Calkowita("%d", p.Pola2Do6[k]);
      // The fifth number is padded to four digits: 7 becomes "0007".
      l.Calkowita("%04d", p.Pola2Do6[4]);
      l.Liczba("%.3f", p.Pole7);
      l.Kwota(p.Pole8);
      l.Tekst(Data(p.DataICzas));
      l.Tekst(Czas(p.DataICzas));
      l.Calkowita("%d", p.Pole11);
      l.Calkowita("%02d", p.Pole12);
      l.Kwota(p.Pole13);
      l.Tekst(std::string_view(p.Tekst, strnlen(p.Tekst, sizeof p.Tekst)));
      // The optional field 15 is held as 0 when absent, so a 0 that was received is not printed
      // either.
      if (p.Pole15 != 0) l.Calkowita("%d", p.Pole15);
      break;
    }
    case 2: {
      PozycjaRodzaju2 p;
      std::memcpy(&p, r, sizeof p);
      for (auto v : p.Pola2Do6) l.Calkowita("%d", v);
      l.Kwota(p.Pole7);
      l.Kwota(p.Pole8);
      break;
    }
    case 3: {
      PozycjaRodzaju3 p;
      std::memcpy(&p, r, sizeof p);
      l.Calkowita("%02d", p.Pola2Do6[0]);
      for (int k = 1; k < 5; ++k) l.Calkowita("%d", p.Pola2Do6[k]);
      l.Kwota(p.Pole7);
      l.Tekst(Data(p.DataICzas));
      l.Tekst(Czas(p.DataICzas));
      break;
    }
    case 4: {
      PozycjaRodzaju4 p;
      std::memcpy(&p, r, sizeof p);
      l.Calkowita("%02d", p.Pola2Do5[0]);
      for (int k = 1; k < 4; ++k) l.Calkowita("%d", p.Pola2Do5[k]);
      l.Calkowita("%d", p.Pole6);
      l.Kwota(p.Pole7);
      l.Tekst(Data(p.DataICzas1));
      l.Tekst(Czas(p.DataICzas1));
      l.Tekst(Data(p.DataICzas2));
      l.Tekst(Czas(p.DataICzas2));
      break;
    }
    case 8: {
      PozycjaRodzaju8 p;
      std::memcpy(&p, r, sizeof p);
      l.Calkowita("%d", p.Pole2);
      l.Calkowita("%d", p.Pole3);
      l.Tekst(std::string_view(p.Tekst, strnlen(p.Tekst, sizeof p.Tekst)));
      l.Calkowita("%d", p.Pole5);
      l.Calkowita("%d", p.Pole6);
      l.Tekst("");  // the line ends with a TAB
      break;
    }
    default: break;
  }
  return l.Wynik();
}

}  // namespace

// Both the storing and the reading copy take their length from here; 0 means an unknown kind, with
// no bytes to copy.
std::size_t ItemSize(uint32_t rodzaj) {
  switch (rodzaj) {
    case 1:
    case 5:
    case 6:
    case 7: return sizeof(PozycjaSprzedazy);
    case 2: return sizeof(PozycjaRodzaju2);
    case 3: return sizeof(PozycjaRodzaju3);
    case 4: return sizeof(PozycjaRodzaju4);
    case 8: return sizeof(PozycjaRodzaju8);
    default: return 0;
  }
}

std::size_t MaxItemSize() { return sizeof(PozycjaSprzedazy); }

uint8_t Set_PassReceiptItemsThroughMemory(uint8_t wlaczyc) {
  PassReceiptItemsThroughMemory = wlaczyc ? 1 : 0;
  // Switching off discards the items still waiting, including one that was read but not committed.
  if (!PassReceiptItemsThroughMemory) OproznieniePamieci();
  return PassReceiptItemsThroughMemory;
}

// A line is stored whole or not at all: the first field that fails ends the call without an error,
// and the list stays unchanged.
void ZapisaniePozycjiDoPamieciDlaKasWegierskich(const char* liniaPozycji) {
  if (liniaPozycji == nullptr) return;
  if (!PassReceiptItemsThroughMemory || !KasaWegierska()) return;
  // The line's numbers are read without touching the report's field number
  // (the line is the output's, not the input's).
  Pola p(liniaPozycji);
  Napis pole;
  uint8_t rodzaj = 0;
  if (!NapisZawieraDana(liniaPozycji, 1, pole) || !PoprawnaLiczbaTypuByte(pole.Widok(), &rodzaj) || rodzaj < 1 ||
      rodzaj > 8)
    return;
  switch (rodzaj) {
    case 1:
    case 5:
    case 6:
    case 7: {
      PozycjaSprzedazy r{};
      if (!Pola2Do6(p, r.Pola2Do6) || !p.Double(7, &r.Pole7) || !p.Double(8, &r.Pole8) ||
          !p.DataICzas(9, 10, r.DataICzas) || !p.Word(11, &r.Pole11) || !p.Word(12, &r.Pole12) ||
          !p.Double(13, &r.Pole13) || !p.Tekst(14, r.Tekst))
        return;
      // Field 15 may be missing and then keeps the 0 from the initialisation; when present it must
      // be a valid number.
      if (p.Jest(15) && !p.Word(15, &r.Pole15)) return;
      return AddReceiptItemToMemory(rodzaj, &r);
    }
    case 2: {
      PozycjaRodzaju2 r{};
      if (!Pola2Do6(p, r.Pola2Do6) || !p.Double(7, &r.Pole7) || !p.Double(8, &r.Pole8)) return;
      return AddReceiptItemToMemory(rodzaj, &r);
    }
    case 3: {
      PozycjaRodzaju3 r{};
      if (!Pola2Do6(p, r.Pola2Do6) || !p.Double(7, &r.Pole7) || !p.DataICzas(8, 9, r.DataICzas)) return;
      return AddReceiptItemToMemory(rodzaj, &r);
    }
    case 4: {
      PozycjaRodzaju4 r{};
      // Four plain numbers here, not five: field 6 is read as a boolean, so Pola2Do6 does not fit.
      for (uint32_t k = 0; k < 4; ++k)
        if (!p.Word(2 + k, &r.Pola2Do5[k])) return;
      if (!p.Boolean(6, &r.Pole6) || !p.Double(7, &r.Pole7) || !p.DataICzas(8, 9, r.DataICzas1) ||
          !p.DataICzas(10, 11, r.DataICzas2))
        return;
      return AddReceiptItemToMemory(rodzaj, &r);
    }
    case 8: {
      PozycjaRodzaju8 r{};
      if (!p.Word(2, &r.Pole2) || !p.Word(3, &r.Pole3) || !p.Tekst(4, r.Tekst) || !p.Word(5, &r.Pole5) ||
          !p.Word(6, &r.Pole6))
        return;
      return AddReceiptItemToMemory(rodzaj, &r);
    }
    default: return;
  }
}

void AddReceiptItemToMemory(uint32_t rodzaj, const void* rekord) {
  const std::size_t n = ItemSize(rodzaj);
  auto w = std::make_unique<Wezel>();
  w->Rodzaj = static_cast<int32_t>(rodzaj);
  // The bytes start as zeros, so a null record gives a zeroed item. An unknown kind is still
  // queued, with one unused byte.
  w->Rekord = std::make_unique<uint8_t[]>(n > 0 ? n : 1);
  if (n > 0 && rekord != nullptr) std::memcpy(w->Rekord.get(), rekord, n);
  // Taken before the move, which leaves w null.
  Wezel* nowy = w.get();
  if (LastReceiptItemInMemory)
    LastReceiptItemInMemory->Nastepny = std::move(w);
  else
    FirstReceiptItemInMemory = std::move(w);
  LastReceiptItemInMemory = nowy;
  ++Liczba;
}

void ReadReceiptItemFromMemory(int32_t* rodzaj, void* rekord) {
  if (!FirstReceiptItemInMemory) {
    // Nothing read: nothing to commit (an item added meanwhile stays).
    if (rodzaj) *rodzaj = 0;
    return;
  }
  const Wezel& w = *FirstReceiptItemInMemory;
  if (rodzaj) *rodzaj = w.Rodzaj;
  // The buffer must hold ItemSize of the head's kind, which the caller may not know before the
  // call. Reading again without a commit returns the same item.
  if (rekord) std::memcpy(rekord, w.Rekord.get(), ItemSize(static_cast<uint32_t>(w.Rodzaj)));
  ReceiptItemWaitForCommit = 1;
}

void CommitReadReceiptItemFromMemory() {
  if (!ReceiptItemWaitForCommit) return;
  // Cleared first, so a second commit without a new read removes nothing. Items added since the
  // read went to the tail, so the head is still the one that was read.
  ReceiptItemWaitForCommit = 0;
  RemoveReceiptItemFromMemory();
}

bool RemoveReceiptItemFromMemory() {
  if (!FirstReceiptItemInMemory) return false;
  std::unique_ptr<Wezel> pierwszy = std::move(FirstReceiptItemInMemory);
  // The rest of the list is detached before the old head is freed at the end of the function;
  // otherwise its destructor would free every item behind it.
  FirstReceiptItemInMemory = std::move(pierwszy->Nastepny);
  // Without this the next add would link its node through a pointer to freed memory.
  if (!FirstReceiptItemInMemory) LastReceiptItemInMemory = nullptr;
  --Liczba;
  return true;
}

std::size_t LiczbaPozycjiWPamieci() { return Liczba; }

void TestoweZapisaniePozycjiZPamieciDlaKasWegierskich() {
  if (!PassReceiptItemsThroughMemory || !KasaWegierska()) return;
  int plik = Moje_fopen("OUTTEST.TXT", TrybDopisywanie);
  if (plik == -1) return;
  if (ZapisanoDoPlikuNaglowek(plik)) {
    // Walks the list without taking items, so the dump changes neither the queue nor the commit
    // mark.
    for (const Wezel* w = FirstReceiptItemInMemory.get(); w != nullptr; w = w->Nastepny.get()) {
      Napis linia = LiniaPozycji(*w);
      linia.Poprzedz("$");
      // A failed write ends the dump, but the file is still closed below.
      if (!ZapisanoDoPlikuLinie(plik, linia.c_str())) break;
    }
  }
  ZamknieciePliku(&plik);
}
