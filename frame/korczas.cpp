// Process id and keyboard test.
#include "frame/korczas.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

// Gives the process id and tests standard input for a waiting character by trying to read one. The
// read needs non-canonical, non-blocking input, or it would wait for Enter; the saved modes come
// back before the result is judged, and ungetc returns the character.
int32_t GetPid_() { return static_cast<int32_t>(getpid()); }

bool kbhit() {
  termios stary{};
  const bool terminal = tcgetattr(STDIN_FILENO, &stary) == 0;
  if (terminal) {
    termios nowy = stary;
    nowy.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    tcsetattr(STDIN_FILENO, TCSANOW, &nowy);
  }
  const int flagi = fcntl(STDIN_FILENO, F_GETFL, 0);
  if (flagi != -1) fcntl(STDIN_FILENO, F_SETFL, flagi | O_NONBLOCK);

  const int znak = std::fgetc(stdin);

  if (flagi != -1) fcntl(STDIN_FILENO, F_SETFL, flagi);
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &stary);
  if (znak == EOF) {
    std::clearerr(stdin);  // "no data yet" is not the end of the input
    return false;
  }
  std::ungetc(znak, stdin);
  return true;
}
