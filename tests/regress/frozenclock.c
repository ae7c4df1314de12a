/* Frozen wall clock for the identity check: loaded with LD_PRELOAD so that
 * two builds run over the same case read the same calendar time (the seed
 * drawn when no -SV is given, and every printed elapsed time). */
#define _GNU_SOURCE
#include <stddef.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <sys/time.h>
#include <time.h>

#ifndef FROZEN_TIME
#define FROZEN_TIME 1234567890L
#endif

time_t time(time_t *t) {
  if (t) *t = (time_t)FROZEN_TIME;
  return (time_t)FROZEN_TIME;
}

int gettimeofday(struct timeval *tv, void *tz) {
  (void)tz;
  {
    tv->tv_sec = (time_t)FROZEN_TIME;
    tv->tv_usec = 0;
  }
  return 0;
}

/* Only the calendar clocks are frozen: the monotonic ones keep running, so
 * that timed waits (a sweep's workers polled every 100 ms) still end. */
int clock_gettime(clockid_t id, struct timespec *ts) {
  if (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE) {
    ts->tv_sec = (time_t)FROZEN_TIME;
    ts->tv_nsec = 0;
    return 0;
  }
  return (int)syscall(SYS_clock_gettime, id, ts);
}

clock_t clock(void) { return (clock_t)0; }
