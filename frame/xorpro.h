// XOR check sums of the control-sequence protocol and the byte buffers of a
// control sequence.
#pragma once

#include <cstdint>
#include <span>

inline constexpr std::size_t DlugoscBuforaSekwencji = 1025;

// Data bytes of the next control sequence and bytes received in the last
// one, both used from index 1.
extern uint8_t BajtyDoPoslania[DlugoscBuforaSekwencji];
extern uint8_t BajtyOdebrane[DlugoscBuforaSekwencji];

// The start value XOR the `ile` bytes from index `pierwszy` on; bytes
// beyond the buffer are not read.
uint8_t SumaXORBajtow(std::span<const uint8_t> bufor, uint8_t start, uint32_t pierwszy, uint32_t ile);
uint8_t SumaXORBajtowOdebranych(uint8_t start, uint32_t pierwszy, uint32_t ile);
uint8_t SumaXORBajtowDoPoslania(uint8_t start, uint32_t pierwszy, uint32_t ile);
// The start value XOR the first ile - 1 received bytes from `pierwszy` on
// must equal the byte after them; otherwise error 46 ("niezgodna suma
// kontrolna") and false.  A count of 0 or a range beyond the buffer fails.
bool SprawdzSumeXORBajtowOdebranych(uint8_t start, uint32_t pierwszy, uint32_t ile);
