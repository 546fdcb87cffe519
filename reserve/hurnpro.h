// The special keyboard of the Hurn register.
#pragma once

#include <cstdint>

// Why the special function cannot run: 0 it can, 256 the keyboard's
// hardware was not found, 257 it was found but is not connected properly.
extern int32_t DlaczegoNiemozliwaFunkcjaSpecjalna;
// The special functions need the keyboard's hardware (clear in every
// program).
extern uint8_t WymaganySprzetDoFunkcjiSpecjalnych;

// Checks the keyboard before an exchange; error 57 when it is required and
// not ready.
void WykrywanieHardwareDoFunkcjiSpecjalnejDlaKasyHurn();
