// Raw byte helpers of the control-sequence protocol: bytes handed to the
// line and taken from it as they are, outside any control sequence.
#pragma once

#include <cstddef>
#include <cstdint>

// Sends `ile` bytes as they are; error 234 with extended number 1 when no
// transmission is set up, 2 when the protocol is not plain TervoESC; error
// 20 on a time-out.  Returns NumerBledu.
uint8_t PoslanieNBajtow(const uint8_t* bajty, std::size_t ile);
// Receives `ile` bytes one by one, stopping at the first error (234 with 3
// or 4 in the cases above).  Returns NumerBledu.
uint8_t OdebranieNBajtow(uint8_t* bufor, std::size_t ile);
// Receives bytes into the buffer (at most `pojemnosc`) until the last
// `dlugoscWzorca` bytes received equal the pattern or an error occurs; the
// count received goes to `odebrano` (234 with 5 or 6 in the cases above).
uint8_t OdebranieBajtowZawierajacychWzorzec(uint8_t* bufor, std::size_t pojemnosc, const uint8_t* wzorzec,
                                            std::size_t dlugoscWzorca, std::size_t* odebrano);
