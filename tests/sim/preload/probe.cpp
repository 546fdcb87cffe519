// Opens a serial port and drives its modem lines as the suite does, one step
// per argument: get, bis:BITS, bic:BITS, set:BITS (BITS as a number).  Prints
// "get BITS" (decimal) for every get, "error TEXT" when a request fails.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: tervoline_probe PORT get|bis:N|bic:N|set:N...\n", stderr);
    return 2;
  }
  int fd = open(argv[1], O_RDWR | O_NOCTTY);
  if (fd < 0) {
    std::printf("error open %s\n", std::strerror(errno));
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    std::string step = argv[i];
    int bits = 0;
    if (step == "get") {
      if (ioctl(fd, TIOCMGET, &bits) != 0) std::printf("error get %s\n", std::strerror(errno));
      else std::printf("get %d\n", bits);
      continue;
    }
    std::size_t colon = step.find(':');
    if (colon == std::string::npos) return 2;
    bits = std::atoi(step.c_str() + colon + 1);
    std::string op = step.substr(0, colon);
    unsigned long req = op == "bis" ? TIOCMBIS : op == "bic" ? TIOCMBIC : TIOCMSET;
    if (ioctl(fd, req, &bits) != 0) std::printf("error %s %s\n", op.c_str(), std::strerror(errno));
  }
  close(fd);
  return 0;
}
