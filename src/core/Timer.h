#pragma once

#include "core/Types.h"

// Wall-clock intervals in microseconds. The clock is kept in 32 bits: it wraps
// about every 71.6 minutes and every difference is taken modulo 2^32.
class CTimer {
 public:
  CTimer() : m_start(0), m_stop(0) {}

  // tv_sec x 1,000,000 + tv_usec of gettimeofday, modulo 2^32.
  static u32 Now();

  void Start() { m_start = Now(); }
  void Stop() { m_stop = Now(); }
  // Time since the last Start.
  u32 Elapsed() const { return Now() - m_start; }
  u32 GetInterval() const { return m_stop - m_start; }

 private:
  u32 m_start;
  u32 m_stop;
};
