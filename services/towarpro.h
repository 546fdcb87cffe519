// The goods (PLU) service: the PLU range of a device.
#pragma once

#include <cstdint>

// The highest PLU number the device can hold (0 for the devices that have
// no such query); true when NumerBledu is 0 at the end.
bool OdczytanoMaxNrPLU(int32_t* max);
// Whether the PLU lies beyond the device's highest possible PLU; true when
// that was found out.
bool SprawdzonoCzyNumerTowaruWiekszyNizMaksymalnyMozliwy(uint32_t plu, uint8_t* poza);
