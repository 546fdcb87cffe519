// What the raw senders hide in the copies of their lines (the report's line
// and the archive copies): their lines name the request they carry, so the
// secret fields are found by what a line says, not by a fixed field number.
#pragma once

#include <cstdint>

#include "frame/napis.h"

// SendSequences: the data bytes and the answer bytes of the sequences that
// carry a cashier password (B0h, B1h, and 89h with the sub-tables 25h and
// 26h).  Input lines: field 5; output lines: fields 6 and 7.
void MaskowanieLiniiSendSequences(Napis& linia, bool wyjscie);

// PushFramesEven/Odd: field C of a "CDW" request and H of "YWW" and "YWR"
// requests; in the output, C of the answers to "CDR" and H of the answers
// to "YWR" and "YWW" (the output lines that the run marked while writing).
void MaskowanieLiniiPushFrames(Napis& linia, bool wyjscie);

// The output data lines (1, 2, ... in this run) that carry a secret field,
// and its letter.
void ZapomnienieTajnychSekcji();
void OznaczenieTajnejSekcji(uint32_t numerLinii, char litera);
// The letter of the secret field of a request's mnemonic (0 for none):
// `wOdpowiedzi` asks for the answer's field.
char LiteraTajnegoPola(std::string_view mnemonik, bool wOdpowiedzi);
