// What the benchmarks that run the suite's programs against the device
// simulator share: files, and a simulator started on a TCP port.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tervo_bench {

namespace fs = std::filesystem;

inline std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Write(const fs::path& p, const std::string& t) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << t;
}

struct Device {
  pid_t pid = -1;
  int port = 0;
};

// Starts `bin`/tervosim with a fixture on a free TCP port of the loopback
// address; `extra` are further options (transcript, state file).
inline Device StartDevice(const fs::path& bin, const fs::path& dir, const fs::path& fixture,
                          const std::vector<std::string>& extra = {}) {
  Device d;
  std::fflush(stdout);
  fs::remove(dir / "ready");
  std::vector<std::string> a = {(bin / "tervosim").string(), "--fixture", fixture.string(), "--tcp", "0",
                                "--ready", (dir / "ready").string()};
  a.insert(a.end(), extra.begin(), extra.end());
  d.pid = fork();
  if (d.pid == 0) {
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  for (int i = 0; i < 5000 && d.port == 0; ++i) {
    std::istringstream r(Read(dir / "ready"));
    std::string w;
    while (r >> w)
      if (w == "tcp") r >> d.port;
    if (d.port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return d;
}

inline void StopDevice(Device& d) {
  if (d.pid <= 0) return;
  kill(d.pid, SIGTERM);
  int st = 0;
  waitpid(d.pid, &st, 0);
  d.pid = -1;
}

// A program of the suite run in `dir` to its end: its exit status, wall
// time and CPU time (user and system).
struct Run {
  int status = -1;
  double wallS = 0;
  double cpuS = 0;
};

inline Run RunProgram(const fs::path& bin, const fs::path& dir, const std::vector<std::string>& args) {
  Run r;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<std::string> a = args;
    a[0] = (bin / a[0]).string();
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int st = 0;
  struct rusage ru {};
  wait4(pid, &st, 0, &ru);
  r.wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.cpuS = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// The exchanges of a simulator transcript in order, each as its kind and
// code ("esc BD", "stx ADR").
inline std::vector<std::string> ExchangeList(const fs::path& transcript) {
  std::vector<std::string> v;
  std::ifstream in(transcript);
  std::string l;
  while (std::getline(in, l)) {
    std::size_t p = l.find("# exchange ");
    if (p == std::string::npos) continue;
    std::istringstream w(l.substr(p + 11));
    std::string n, kind, code;
    w >> n >> kind >> code;
    v.push_back(kind + " " + code);
  }
  return v;
}

// The same counted by kind and code.
inline std::map<std::string, long> Exchanges(const fs::path& transcript) {
  std::map<std::string, long> m;
  for (const auto& e : ExchangeList(transcript)) ++m[e];
  return m;
}

inline long Total(const std::map<std::string, long>& m) {
  long t = 0;
  for (const auto& [k, v] : m) t += v;
  return t;
}

}  // namespace tervo_bench
