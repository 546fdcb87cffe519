// What the raw senders hide in the copies of their lines (the report's line
// and the archive copies): their lines name the request they carry, so the
// secrets are found by what a line says through the table of secrets.  The
// masks are registered for the programs at load.
#pragma once

#include <cstdint>
#include <string_view>

// PushFramesEven/Odd: the output data lines (1, 2, ... in this run) that
// are the answer to a request whose answer carries a secret field, with
// the request's mnemonic, marked while the output is written.
void ZapomnienieTajnychSekcji();
void OznaczenieTajnejSekcji(uint32_t numerLinii, std::string_view mnemonikZadania);
