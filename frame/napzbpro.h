// Decimal texts of stretches of answer bytes (little-endian, unsigned or two's
// complement) with an implied decimal point.
#pragma once

#include <cstdint>
#include <span>

inline constexpr std::size_t DlugoscBajtowOpisujacych = 100;

// Clears the 100 bytes.
void ZerowanieBajtowOpisujacych(std::span<uint8_t, DlugoscBajtowOpisujacych> bufor);
// When the highest byte has its top bit set, replaces the bytes by the
// magnitude (two's complement negation over all of them) and gives true;
// otherwise false and the bytes stay.  At most 8 bytes are taken.
bool UjemnaLiczbaWKodzieU2(std::span<uint8_t> bajty);

// The number of bytes[pierwszy..ostatni] (bytes[pierwszy] the lowest; at
// most 8 bytes: a longer stretch is cut to its first 8, and indexes beyond
// the buffer are not read) in decimal, with `dziesietne` decimals after a
// "." and, with `zeZnakiem`, read as two's complement over the stretch.  The
// text is returned in StringZwracanyPrzezFunkcje.  An empty stretch
// (ostatni below pierwszy) is the number 0.
const char* NapisZBajtowOpisujacychOgolnie(std::span<const uint8_t> bajty, uint32_t pierwszy, uint32_t ostatni,
                                           uint8_t dziesietne, bool zeZnakiem);
const char* NapisZBajtowOpisujacych(std::span<const uint8_t> bajty, uint32_t pierwszy, uint32_t ostatni,
                                    uint8_t dziesietne);
const char* NapisZBajtowOpisujacychWKodzieU2(std::span<const uint8_t> bajty, uint32_t pierwszy, uint32_t ostatni,
                                             uint8_t dziesietne);
