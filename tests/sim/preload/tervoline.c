/* The line seam of the tests: preloaded into a program under test, it
 * answers the modem-line requests (TIOCMGET, TIOCMSET, TIOCMBIS, TIOCMBIC)
 * on the pseudo-terminals that stand in for serial ports, which have no
 * modem lines of their own.  The line states live in the mapped files that
 * the simulators create; TERVO_LINE_FILES names them, separated by ":".
 * Any other descriptor and request goes to the system unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "../src/lineshm.h"

#define MAX_LINES 16

typedef int (*ioctl_fn)(int, unsigned long, ...);
typedef int (*tcsetattr_fn)(int, int, const struct termios*);

static ioctl_fn real_ioctl;
static tcsetattr_fn real_tcsetattr;
static struct tsim_line_shm* lines[MAX_LINES];
static int line_count;
static pthread_once_t once = PTHREAD_ONCE_INIT;

static void map_one(const char* path) {
  if (line_count >= MAX_LINES || !*path) return;
  int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  void* p = mmap(NULL, sizeof(struct tsim_line_shm), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (p == MAP_FAILED) return;
  struct tsim_line_shm* l = (struct tsim_line_shm*)p;
  if (l->magic != TSIM_LINE_MAGIC) {
    munmap(p, sizeof *l);
    return;
  }
  lines[line_count++] = l;
}

/* The line files named by TERVO_LINE_FILES, mapped again whenever the
 * variable changes (a test binary that carries the seam itself starts a
 * device per test). */
static char mapped_env[4096];
static pthread_mutex_t map_lock = PTHREAD_MUTEX_INITIALIZER;

static void map_lines(void) {
  const char* env = getenv("TERVO_LINE_FILES");
  if (!env) env = "";
  if (strncmp(env, mapped_env, sizeof mapped_env) == 0) return;
  pthread_mutex_lock(&map_lock);
  for (int i = 0; i < line_count; ++i) munmap(lines[i], sizeof(struct tsim_line_shm));
  line_count = 0;
  size_t n = strlen(env);
  if (n >= sizeof mapped_env) n = sizeof mapped_env - 1;
  memcpy(mapped_env, env, n);
  mapped_env[n] = 0;
  char buf[4096];
  memcpy(buf, mapped_env, n + 1);
  char* save = NULL;
  for (char* tok = strtok_r(buf, ":", &save); tok; tok = strtok_r(NULL, ":", &save)) map_one(tok);
  pthread_mutex_unlock(&map_lock);
}

static void init(void) {
  *(void**)(&real_ioctl) = dlsym(RTLD_NEXT, "ioctl");
  *(void**)(&real_tcsetattr) = dlsym(RTLD_NEXT, "tcsetattr");
}

static struct tsim_line_shm* line_of(int fd) {
  struct stat st;
  map_lines();
  if (line_count == 0 || fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return NULL;
  for (int i = 0; i < line_count; ++i)
    if (__atomic_load_n(&lines[i]->rdev, __ATOMIC_ACQUIRE) == (uint32_t)st.st_rdev) return lines[i];
  return NULL;
}

static void set_out(struct tsim_line_shm* l, uint32_t out) {
  out &= (uint32_t)(TIOCM_RTS | TIOCM_DTR);
  __atomic_store_n(&l->program_pid, (int32_t)getpid(), __ATOMIC_RELEASE);
  uint32_t before = __atomic_load_n(&l->out_lines, __ATOMIC_ACQUIRE);
  if (before == out) return;
  __atomic_store_n(&l->out_lines, out, __ATOMIC_RELEASE);
  uint32_t seq = __atomic_add_fetch(&l->changes, 1u, __ATOMIC_ACQ_REL);
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tsim_line_event* e = &l->events[seq % TSIM_LINE_EVENTS];
  e->out_lines = out;
  e->usec = (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
  __atomic_store_n(&e->seq, seq, __ATOMIC_RELEASE);
}

/* A file system that came back under another device number (a remount of
 * a network, loop or USB disk): with TERVO_DEV_SHIFT=N in the environment
 * every file the program looks at shows its device number plus N, the same
 * inode and everything else as it is. */
typedef int (*stat_fn)(const char*, struct stat*);
typedef int (*fstat_fn)(int, struct stat*);
typedef int (*fstatat_fn)(int, const char*, struct stat*, int);
static stat_fn real_stat, real_lstat;
static fstat_fn real_fstat;
static fstatat_fn real_fstatat;
static pthread_once_t stat_once = PTHREAD_ONCE_INIT;
static dev_t shift_of_dev;

static void stat_init(void) {
  *(void**)(&real_stat) = dlsym(RTLD_NEXT, "stat");
  *(void**)(&real_lstat) = dlsym(RTLD_NEXT, "lstat");
  *(void**)(&real_fstat) = dlsym(RTLD_NEXT, "fstat");
  *(void**)(&real_fstatat) = dlsym(RTLD_NEXT, "fstatat");
  const char* e = getenv("TERVO_DEV_SHIFT");
  shift_of_dev = e ? (dev_t)strtoull(e, NULL, 0) : 0;
}

static int shifted(int r, struct stat* st) {
  if (r == 0 && st) st->st_dev += shift_of_dev;
  return r;
}

int stat(const char* path, struct stat* st) {
  pthread_once(&stat_once, stat_init);
  if (!real_stat) {
    errno = ENOSYS;
    return -1;
  }
  return shifted(real_stat(path, st), st);
}

int lstat(const char* path, struct stat* st) {
  pthread_once(&stat_once, stat_init);
  if (!real_lstat) {
    errno = ENOSYS;
    return -1;
  }
  return shifted(real_lstat(path, st), st);
}

int fstat(int fd, struct stat* st) {
  pthread_once(&stat_once, stat_init);
  if (!real_fstat) {
    errno = ENOSYS;
    return -1;
  }
  return shifted(real_fstat(fd, st), st);
}

int fstatat(int dirfd, const char* path, struct stat* st, int flags) {
  pthread_once(&stat_once, stat_init);
  if (!real_fstatat) {
    errno = ENOSYS;
    return -1;
  }
  return shifted(real_fstatat(dirfd, path, st, flags), st);
}

/* A line whose device drops CTS after so many bytes: the program's next
 * look at the lines waits (a while at most) until the simulator has taken
 * every byte written, so that the bytes sent before the drop are exactly
 * those the device took, however the two processes are scheduled. */
static int any_cts_follows_bytes(void) {
  map_lines();
  for (int i = 0; i < line_count; ++i)
    if (__atomic_load_n(&lines[i]->cts_follows_bytes, __ATOMIC_ACQUIRE)) return 1;
  return 0;
}

static void wait_until_taken(struct tsim_line_shm* l) {
  if (!__atomic_load_n(&l->cts_follows_bytes, __ATOMIC_ACQUIRE)) return;
  const struct timespec nap = {0, 200000};
  for (int i = 0; i < 10000; ++i) { /* 2 s at the most */
    if ((int32_t)(__atomic_load_n(&l->dev_taken, __ATOMIC_ACQUIRE) -
                  __atomic_load_n(&l->pc_written, __ATOMIC_ACQUIRE)) >= 0)
      return;
    nanosleep(&nap, NULL);
  }
}

typedef ssize_t (*write_fn)(int, const void*, size_t);
static write_fn real_write;

ssize_t write(int fd, const void* buf, size_t n) {
  pthread_once(&once, init);
  if (!real_write) *(void**)(&real_write) = dlsym(RTLD_NEXT, "write");
  if (!real_write) {
    errno = ENOSYS;
    return -1;
  }
  ssize_t r = real_write(fd, buf, n);
  if (r > 0) {
    int saved = errno;
    if (any_cts_follows_bytes()) {
      struct tsim_line_shm* l = line_of(fd);
      if (l) __atomic_add_fetch(&l->pc_written, (uint32_t)r, __ATOMIC_ACQ_REL);
    }
    errno = saved;
  }
  return r;
}

int ioctl(int fd, unsigned long request, ...) {
  va_list ap;
  va_start(ap, request);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  pthread_once(&once, init);
  if (request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC) {
    struct tsim_line_shm* l = line_of(fd);
    if (l) {
      if (!arg) {
        errno = EFAULT;
        return -1;
      }
      int* bits = (int*)arg;
      uint32_t out = __atomic_load_n(&l->out_lines, __ATOMIC_ACQUIRE);
      switch (request) {
        case TIOCMGET:
          __atomic_store_n(&l->program_pid, (int32_t)getpid(), __ATOMIC_RELEASE);
          wait_until_taken(l);
          *bits = (int)(out | (__atomic_load_n(&l->in_lines, __ATOMIC_ACQUIRE) &
                               (uint32_t)(TIOCM_CTS | TIOCM_DSR | TIOCM_CD | TIOCM_RI)));
          return 0;
        case TIOCMSET: set_out(l, (uint32_t)*bits); return 0;
        case TIOCMBIS: set_out(l, out | (uint32_t)*bits); return 0;
        default: set_out(l, out & ~(uint32_t)*bits); return 0;
      }
    }
  }
  if (!real_ioctl) {
    errno = ENOSYS;
    return -1;
  }
  return real_ioctl(fd, request, arg);
}

/* A pty keeps no parity, and some kernels refuse to set it again on a second
 * opening: the seam records what the program asks for (the simulator notes
 * it) and lets the line take the rest without parity. */
int tcsetattr(int fd, int action, const struct termios* t) {
  pthread_once(&once, init);
  if (!real_tcsetattr) {
    errno = ENOSYS;
    return -1;
  }
  struct tsim_line_shm* l = t ? line_of(fd) : NULL;
  if (!l) return real_tcsetattr(fd, action, t);
  struct termios copy = *t;
  __atomic_store_n(&l->term_cflag, (uint32_t)t->c_cflag, __ATOMIC_RELEASE);
  uint32_t seq = __atomic_load_n(&l->term_sets, __ATOMIC_ACQUIRE) + 1u;
  struct tsim_term_event* e = &l->term_events[seq % TSIM_TERM_EVENTS];
  e->cflag = (uint32_t)t->c_cflag;
  __atomic_store_n(&e->seq, seq, __ATOMIC_RELEASE);
  __atomic_store_n(&l->term_sets, seq, __ATOMIC_RELEASE);
  copy.c_cflag &= ~(tcflag_t)(PARENB | PARODD);
  return real_tcsetattr(fd, action, &copy);
}

/* What a program has written to a real line is on its way once the
 * transmitter has drained; a pty keeps it in the device's input until the
 * simulator reads it, where a flush of the program's output would take it
 * back.  On the simulated lines an output flush flushes the input only. */
typedef int (*tcflush_fn)(int, int);
static tcflush_fn real_tcflush;

int tcflush(int fd, int queue) {
  pthread_once(&once, init);
  if (!real_tcflush) *(void**)(&real_tcflush) = dlsym(RTLD_NEXT, "tcflush");
  if (!real_tcflush) {
    errno = ENOSYS;
    return -1;
  }
  if (line_of(fd)) {
    if (queue == TCOFLUSH) return 0;
    if (queue == TCIOFLUSH) queue = TCIFLUSH;
  }
  return real_tcflush(fd, queue);
}
