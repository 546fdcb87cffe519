// What a failed run must leave behind: the error line of its report, and
// the run's files as they were.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

namespace checks {

// Line 2 of RAPORT.TXT: "#N\t; text" (empty when there is no report).
inline std::string LiniaBleduRaportu(const tervo::harness::Shop& s) {
  if (!s.Exists("RAPORT.TXT")) return "";
  auto l = s.Lines("RAPORT.TXT");
  return l.size() > 1 ? l[1] : "";
}

// Every file below the run's directory with its contents, and every
// directory; the report and the device caches, which every run writes, are
// left out, and so is KONFIG.TXT, which the harness writes.
inline std::map<std::string, std::string> StanPlikow(const tervo::harness::Shop& s) {
  static const std::set<std::string> kPomijane = {"RAPORT.TXT", "ECRTBUF.TXT", "PROT.TXT", "KONFIG.TXT"};
  std::map<std::string, std::string> w;
  for (const auto& e : std::filesystem::recursive_directory_iterator(s.Dir())) {
    const std::string nazwa = std::filesystem::relative(e.path(), s.Dir()).string();
    if (kPomijane.count(nazwa)) continue;
    w[nazwa] = e.is_directory() ? std::string("(directory)") : s.Read(nazwa);
  }
  return w;
}

// The names of the files a run made, removed or changed.
inline std::vector<std::string> Zmiany(const std::map<std::string, std::string>& przed,
                                       const std::map<std::string, std::string>& po) {
  std::vector<std::string> w;
  for (const auto& [n, t] : przed) {
    auto p = po.find(n);
    if (p == po.end()) w.push_back(n + " removed");
    else if (p->second != t) w.push_back(n + " changed");
  }
  for (const auto& [n, t] : po)
    if (!przed.count(n)) w.push_back(n + " made");
  return w;
}

// A small file system of its own for the output file, mounted in the
// shop's directory (and seen by the runs' private mount namespaces).
class MalyDysk {
 public:
  MalyDysk(const tervo::harness::Shop& s, const char* rozmiar) : katalog_(s.Dir() / "maly") {
    std::filesystem::create_directory(katalog_);
    const std::string opcje = std::string("size=") + rozmiar;
    zamontowano_ = ::mount("tmpfs", katalog_.c_str(), "tmpfs", 0, opcje.c_str()) == 0;
  }
  ~MalyDysk() {
    if (zamontowano_) ::umount2(katalog_.c_str(), MNT_DETACH);
  }
  bool Gotowy() const { return zamontowano_; }

 private:
  std::filesystem::path katalog_;
  bool zamontowano_ = false;
};

// Runs a test body where it may mount a small file system of its own: as
// root right here; otherwise in a child process given its own user and
// mount namespace, the caller mapped to root there (the shop's runs inside
// then take the root road).  The child's failures fail the test here.
inline void ZWlasnymiMontowaniami(const std::function<void()>& cialo) {
  if (::geteuid() == 0) return cialo();
  tervo::harness::RequirePrivateDev();
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  std::fflush(stdout);
  const pid_t p = ::fork();
  if (p == 0) {
    auto zapisz = [](const char* plik, const std::string& t) {
      const int fd = ::open(plik, O_WRONLY | O_CLOEXEC);
      const bool ok = fd >= 0 && ::write(fd, t.data(), t.size()) == static_cast<ssize_t>(t.size());
      if (fd >= 0) ::close(fd);
      return ok;
    };
    if (tervo::harness::Unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !zapisz("/proc/self/setgroups", "deny") ||
        !zapisz("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !zapisz("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      std::fprintf(stderr, "the test's own user and mount namespace could not be set up\n");
      std::_Exit(2);
    }
    cialo();
    std::fflush(stdout);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int st = 0;
  ::waitpid(p, &st, 0);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "the body run in its own namespace failed (status " << st << ")";
}

}  // namespace checks
