// The private /dev of a run on the road an ordinary user's runs take: a user
// namespace (the caller is root in it) with the mount namespace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "harness.h"

namespace {

using tervo::harness::RunResult;
using tervo::harness::Shop;
namespace fs = std::filesystem;

// The machine's /dev as names and the devices they stand for, and the mounts
// on it, as this process sees them.
struct Dev {
  std::map<std::string, std::pair<dev_t, ino_t>> entries;
  std::string mounts;
  bool operator==(const Dev&) const = default;
};

Dev MachineDev() {
  Dev d;
  for (const auto& e : fs::directory_iterator("/dev")) {
    struct stat st {};
    if (lstat(e.path().c_str(), &st) == 0) d.entries[e.path().filename().string()] = {st.st_rdev, st.st_ino};
  }
  std::ifstream in("/proc/self/mountinfo");
  for (std::string l; std::getline(in, l);)
    if (l.find(" /dev") != std::string::npos) d.mounts += l + "\n";
  return d;
}

// A pseudo-terminal of the test's own; the slave stays open so that the
// master keeps what the run wrote.
struct Pty {
  int master = -1, slave = -1;
  std::string path;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    path = ptsname(master);
    slave = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  std::string Read(std::size_t n) const {
    std::string got;
    while (got.size() < n) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      char b[64];
      ssize_t k = read(master, b, sizeof b);
      if (k <= 0) break;
      got.append(b, static_cast<std::size_t>(k));
    }
    return got;
  }
};

TEST(Shop, RunInAUserNamespaceSeesThePtyAtItsPortAndLeavesTheMachinesDevAlone) {
  Pty pty;
  ASSERT_GE(pty.slave, 0) << "no pseudo-terminal";
  const Dev before = MachineDev();
  Shop shop;
  shop.UseUserNamespace(true);
  shop.BindPort(3, pty.path);
  RunResult r = shop.Run("/bin/sh", {"-c",
                                     "id -u; test -c /dev/ttyS2 && printf hello > /dev/ttyS2 && "
                                     "echo > made-inside && ls /dev | tr '\\n' ' '"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pty.Read(5), "hello");
  EXPECT_EQ(r.out.substr(0, 2), "0\n") << "the caller is root inside";
  const std::string listing = r.out.substr(2);
  EXPECT_NE(listing.find("ttyS2 "), std::string::npos) << listing;
  EXPECT_NE(listing.find("null "), std::string::npos) << listing;
  EXPECT_EQ(listing.find("ttyS0"), std::string::npos) << listing;
  // Outside, the files of the run are the caller's, and /dev is as it was.
  struct stat st {};
  ASSERT_EQ(stat((shop.Dir() / "made-inside").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_TRUE(MachineDev() == before);
}

}  // namespace
