// Runs a command N times and prints the mean wall time of one run in
// microseconds and the largest peak resident memory of the runs in KB.
//   tervo_bench_measure N command [arguments...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int n = std::atoi(argv[1]);
  long najwiecej = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      // The command's own output is not part of the figure.
      if (FILE* f = std::freopen("/dev/null", "w", stdout)) (void)f;
      execvp(argv[2], argv + 2);
      _exit(127);
    }
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    if (ru.ru_maxrss > najwiecej) najwiecej = ru.ru_maxrss;
  }
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.1f %ld\n", static_cast<double>(us) / n, najwiecej);
  return 0;
}
