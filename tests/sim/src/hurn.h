// The Hurn register with its special keyboard ("persona hurn" in the
// profile): key presses (F9h, ACK and one answer byte), the state queries
// 9Bh, 94h, 95h, 96h (the one confirmation byte is the status) and 66h (two
// status bytes), and the user-data lines (9Dh) that the keys type.
//
// The key model: ten ESC presses reach the top of the menu; the menu key,
// "7" and CR open the editor of the user data; a line digit, "1" and CR
// open that line (emptied); then every three digits and a CR type the
// character of that code into the line.  ESC leaves the editor.
//
// Profile: persona hurn; hurn_9b, hurn_94, hurn_95, hurn_96 HEX (status
// bytes, defaults 01, 00, 00, 40); hurn_66 "HEX HEX" (00 00); hurn_form N
// (the form of the 9Dh answer: 0 forty bytes, 1 twenty, 2 or more as
// given); rts_loop yes (the keyboard loops RTS back to DSR); lines_in for
// CD.  State: [hurn] line.N (the user lines), keys (the presses counted).
#pragma once

#include <cstdint>

#include "sim.h"

namespace tsim {

bool IsHurn(Session& s);
const EscEntry* FindHurnEsc(std::uint8_t code);

}  // namespace tsim
