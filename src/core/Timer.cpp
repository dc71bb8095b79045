/*
 * Reads the wall clock as one wrapping 32-bit count of microseconds.
 */
#include "core/Timer.h"

#include <sys/time.h>

u32 CTimer::Now() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<u32>(tv.tv_sec) * 1000000u + static_cast<u32>(tv.tv_usec);
}
