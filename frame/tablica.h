// The 8 KB work table shared by the services: configuration-byte storage,
// and a map of one bit per PLU number 0 to 65535.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t RozmiarTablicy8kB = 8192;
extern uint8_t Tablica8kB[RozmiarTablicy8kB];
