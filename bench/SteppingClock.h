// A clock for benchmarks: it advances stepMs (1 unless told) per reading and does not sleep,
// so an idle pass is measured without its 1 ms sleep. A step of 0 makes time stand still.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

class SteppingClock : public platform::Clock {
 public:
  explicit SteppingClock(std::uint32_t stepMs = 1) : m_stepMs(stepMs) {}
  std::uint32_t TimeGetTime() override { return m_now += m_stepMs; }
  void Sleep(std::uint32_t) override {}

 private:
  std::uint32_t m_stepMs;
  std::uint32_t m_now = 1;
};
