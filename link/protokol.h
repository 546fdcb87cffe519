// Protocol detection and the protocol cache PROT.TXT: which protocol
// answered last on each port.
#pragma once

#include <cstdint>

#include "frame/napis.h"

// void WykrycieProtokoluTransmisji() is declared in link/start.h.

// The device answered the TervoESC probe (FFh).
bool UrzadzenieOdpowiadaNaProtokolESC();
// 0 when the device answered the TervoSTX probe ("XTR"), 1 when it did not.
int UrzadzenieOdpowiadaNaProtokolSTX();

// The cache key of a configuration line (false: the line has none and its
// protocol is not detected).
bool KluczProtokoluLiniiKonfiguracji(const char* linia, Napis& klucz);
