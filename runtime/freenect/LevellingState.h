// The levelling rotation in use, from the accelerometer readings so far (GravityAverage).
// A new rotation is taken only when the averaged gravity has turned by more than a small
// angle, so that the smallest wander of the average does not make the converter prepare its
// projection again. Until a reading has come, or with levelling off, the sensor is taken
// as level.
//
// Thread safety: every member function may be called from any thread; none waits for more
// than another's few arithmetic steps.
#pragma once

#include <mutex>

#include "runtime/freenect/Levelling.h"
#include "runtime/freenect/RawFormat.h"

namespace freenect {

class LevellingState {
 public:
  // How far (radians) the averaged gravity must turn before the rotation follows: a face 4 m
  // away moves less than a millimetre.
  static constexpr double kTurnRadians = 1.7e-4;  // 0.01 degrees

  explicit LevellingState(bool on) : m_on(on) {}

  void Add(const RawTiltState& state);
  Rotation Current() const;
  // Forgets every reading: level again.
  void Reset();

 private:
  const bool m_on;
  mutable std::mutex m_mutex;  // guards everything below
  GravityAverage m_gravity;
  Rotation m_rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

}  // namespace freenect
