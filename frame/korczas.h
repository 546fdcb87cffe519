// Process id and the keyboard test of the debug output.
#pragma once

#include <cstdint>

int32_t GetPid_();
// True when a character is waiting on standard input; it stays there for
// the next read from stdin.  For the test the terminal is put into
// non-canonical mode without echo and standard input into non-blocking
// mode; both are restored afterwards.
bool kbhit();
