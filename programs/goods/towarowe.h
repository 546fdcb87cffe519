// The goods record programs on the drivers of programs/petle.h: the loop
// over the PLU numbers that an input file lists (a line loop after the
// occupied-range query), the walk over the occupied PLU range of the device
// (a next-number walk), the goods write run and the clear-all of a
// Hungarian register.
#pragma once

#include <cstdint>

// A per-PLU service: takes the PLU from *biezacy, advances it to the next
// PLU to visit and does nothing for a PLU outside [najnizszy, najwyzszy].
using UslugaNaNrPLU = void (*)(uint32_t* biezacy, uint32_t najnizszy, uint32_t najwyzszy);

// Field 1 of every data line of the input file is a PLU number; the service
// is called with each in order.
void PetlaPoNrPLUZPlikuWejsciowego(UslugaNaNrPLU usluga);
// The service is called from the lowest occupied PLU while the current PLU
// is not above the highest; an empty PLU (202, of a delete, or the one a
// read clears) is passed over.  `ponownie`: under TervoSTX, after such a
// PLU, asks the record last handled again for the next PLU the device names
// (see OpisKolejnych::Ponownie); null for the walks that delete.
void PrzejsciePoZakresieNrPLU(UslugaNaNrPLU usluga, void (*ponownie)(uint32_t plu, uint32_t* nastepny) = nullptr);
// One sequence that clears every goods of a Hungarian register.
void SkasowanieWszystkichTowarowKasyWegierskiej();
// The goods write run; `czesciowy` 1 writes number, group, unit, barcode
// and price only.
void ZapisTowarowZPlikuWejsciowego(uint8_t czesciowy);
