/*
 * Checks the timer's 32-bit microsecond clock and its intervals through differences taken in
 * unsigned arithmetic, which stay right when the clock wraps.
 */
#include "core/Timer.h"

#include <gtest/gtest.h>

#include <sys/time.h>
#include <unistd.h>

TEST(Timer, ClockIsMicrosecondsModulo32Bits) {
  timeval tv;
  gettimeofday(&tv, nullptr);
  const u32 expected = static_cast<u32>(static_cast<u64>(tv.tv_sec) * 1000000u + static_cast<u64>(tv.tv_usec));
  const u32 now = CTimer::Now();
  EXPECT_LT(static_cast<u32>(now - expected), 1000000u);
}

TEST(Timer, IntervalsAndElapsed) {
  CTimer t;
  EXPECT_EQ(0u, t.GetInterval());

  const u32 before = CTimer::Now();
  t.Start();
  const u32 after = CTimer::Now();
  EXPECT_LT(t.Elapsed(), 1000000u);

  // No Stop yet: the interval is 0 - start, modulo 2^32.
  const u32 start = static_cast<u32>(0u - t.GetInterval());
  // Taking before off both sides keeps this test of start lying between the two readings valid
  // even if the clock wraps among them.
  EXPECT_LE(static_cast<u32>(start - before), static_cast<u32>(after - before));

  usleep(2000);
  t.Stop();
  EXPECT_GE(t.GetInterval(), 2000u);
  EXPECT_LT(t.GetInterval(), 5000000u);
  EXPECT_GE(t.Elapsed(), t.GetInterval());
}
