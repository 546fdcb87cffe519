// The modem lines of a pseudo-terminal, shared through a small mapped file
// between the simulator (device side: CTS, DSR, CD, RI), the line seam
// preloaded into a program under test (PC side: RTS, DTR) and the harness.
// Plain C layout so that the seam needs nothing but this header.
#pragma once

#include <stdint.h>

#define TSIM_LINE_MAGIC 0x54534C4Eu /* "TSLN" */
#define TSIM_LINE_EVENTS 256

/* Bits, the kernel's TIOCM_* values. */
struct tsim_line_event {
  uint32_t seq;       /* 1, 2, ...: number of the change */
  uint32_t out_lines; /* RTS/DTR after the change */
  int64_t usec;       /* CLOCK_REALTIME in microseconds */
};

#define TSIM_TERM_EVENTS 64

struct tsim_term_event {
  uint32_t seq;   /* 1, 2, ...: number of the tcsetattr call */
  uint32_t cflag; /* its c_cflag */
};

struct tsim_line_shm {
  uint32_t magic;
  uint32_t rdev;       /* device number of the pty slave these lines belong to */
  uint32_t in_lines;   /* written by the simulator: CTS, DSR, CD, RI */
  uint32_t out_lines;  /* written by the seam: RTS, DTR */
  uint32_t changes;    /* number of out_lines changes so far */
  int32_t program_pid; /* last process that touched the lines through the seam */
  uint32_t term_cflag; /* written by the seam: c_cflag of the program's last tcsetattr */
  uint32_t term_sets;  /* number of tcsetattr calls the seam has seen */
  struct tsim_line_event events[TSIM_LINE_EVENTS]; /* ring, index changes % N */
  struct tsim_term_event term_events[TSIM_TERM_EVENTS]; /* ring of the settings, index term_sets % N */
  /* A device whose flow control follows the bytes it takes (it drops CTS
   * once it has taken so many): with cts_follows_bytes set by the simulator,
   * the seam answers the program's TIOCMGET only once the simulator has taken
   * every byte the program wrote to the line, as a real line's state shows
   * the device's answer to the bytes already on the wire. */
  uint32_t cts_follows_bytes;
  uint32_t pc_written; /* written by the seam: bytes the program wrote to the line */
  uint32_t dev_taken;  /* written by the simulator: bytes it has taken */
};
