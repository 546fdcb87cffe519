// The receipt-item memory of Hungarian registers: a first-in first-out
// memory of receipt items.  While it is switched on, every item line that
// the sales-position reader writes is also parsed back into a typed binary
// record and appended, so that a caller in the same process can take the
// items one by one; a test dump writes the memory to "OUTTEST.TXT".
//
// The memory is switched off at process start and no program of the suite
// switches it on, so the reader's hook returns at once in every program.
#pragma once

#include <cstddef>
#include <cstdint>

// 1 while the memory collects item lines; 0 at start.
extern uint8_t PassReceiptItemsThroughMemory;
// 1 after a read of an item, until the read is committed.
extern uint8_t ReceiptItemWaitForCommit;

// ---- The records, field by field, 4-byte aligned (the sizes are the same
// on every platform).
#pragma pack(push, 4)
struct PozycjaSprzedazy {  // kinds 1, 5, 6, 7: fields 2-6, 7, 8, 9+10, 11, 12, 13, 14, 15
  uint16_t Pola2Do6[5];
  double Pole7, Pole8;
  char DataICzas[11];
  uint16_t Pole11, Pole12;
  double Pole13;
  char Tekst[30];
  uint16_t Pole15;
};
struct PozycjaRodzaju2 {  // fields 2-6, 7, 8
  uint16_t Pola2Do6[5];
  double Pole7, Pole8;
};
struct PozycjaRodzaju3 {  // fields 2-6, 7, 8+9
  uint16_t Pola2Do6[5];
  double Pole7;
  char DataICzas[11];
};
struct PozycjaRodzaju4 {  // fields 2-5, 7, 8+9, 10+11; field 6 (0 or 1) in the spare bytes
  uint16_t Pola2Do5[4];
  double Pole7;
  char DataICzas1[11];
  char DataICzas2[11];
  uint16_t Pole6;
};
struct PozycjaRodzaju8 {  // fields 2, 3, 4 (text), 5, 6
  uint16_t Pole2, Pole3;
  char Tekst[30];
  uint16_t Pole5, Pole6;
};
#pragma pack(pop)
static_assert(sizeof(PozycjaSprzedazy) == 84 && sizeof(PozycjaRodzaju2) == 28 && sizeof(PozycjaRodzaju3) == 32 &&
              sizeof(PozycjaRodzaju4) == 40 && sizeof(PozycjaRodzaju8) == 38);

// Record sizes by kind (1-8; 0 for any other) and the largest.
std::size_t ItemSize(uint32_t rodzaj);
std::size_t MaxItemSize();

// Switches collecting on or off (off empties the memory and clears the
// commit flag); the new value.
uint8_t Set_PassReceiptItemsThroughMemory(uint8_t wlaczyc);

// Hands one item line (TAB-separated fields, field 1 the kind) just
// written to the output file to the memory.  It never sets an error: a
// line that does not parse is not kept.
void ZapisaniePozycjiDoPamieciDlaKasWegierskich(const char* liniaPozycji);

// Appends a copy of the record (ItemSize(rodzaj) bytes).
void AddReceiptItemToMemory(uint32_t rodzaj, const void* rekord);
// Copies the first item without removing it (kind 0 for an empty memory,
// which sets no commit flag); `rekord` holds MaxItemSize() bytes.
void ReadReceiptItemFromMemory(int32_t* rodzaj, void* rekord);
// Removes the item read last, once.
void CommitReadReceiptItemFromMemory();
// Removes the first item; false for an empty memory.
bool RemoveReceiptItemFromMemory();
// The number of items held.
std::size_t LiczbaPozycjiWPamieci();

// Writes the memory to "OUTTEST.TXT" (appended), while the memory is on and
// the register Hungarian.
void TestoweZapisaniePozycjiZPamieciDlaKasWegierskich();
