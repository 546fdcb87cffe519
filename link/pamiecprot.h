// The protocol cache PROT.TXT as the tools that reach no device read it.
#pragma once

#include <cstdint>

#include "frame/napis.h"

// The key under which PROT.TXT keeps the protocol of a register, from the
// register's line of the standard configuration file; false when the
// association has none (only MUX0, MUX4 and MUX5 are cached).
bool KluczRejestruWPlikuProtokolu(const Napis& liniaKonfiguracji, Napis& klucz);

// A program that opens no transport speaks of its register in the protocol
// that PROT.TXT last recorded for the register's port, or else in the one
// of the configuration line.  Nothing is probed and nothing is written.
void UstalenieProtokoluZPlikuProtokolu();

// The protocol that a program reaching no device is to speak, whatever
// PROT.TXT says: the collection cycle sets it around its tidy steps to the
// protocol its sales step spoke (-1: none).  Not reset by the run skeleton.
extern int32_t ProtokolNarzuconyNarzedziom;
