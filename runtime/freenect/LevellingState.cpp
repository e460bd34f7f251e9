/*
 * Keeps the levelling rotation in step with the averaged gravity, and replaces it only when the
 * new rotation differs from the one in use by more than kTurnRadians. Add, Current and Reset all
 * share one mutex.
 */
#include "runtime/freenect/LevellingState.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace freenect {

namespace {

double Angle(const Rotation& a, const Rotation& b) {
  // The largest difference of an element, which for small turns is the angle between them.
  double largest = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    largest = std::max(largest, std::abs(a[i] - b[i]));
  }
  return largest;
}

}  // namespace

void LevellingState::Add(const RawTiltState& state) {
  // With levelling off, readings are dropped before the lock is taken, so Current stays the
  // identity.
  if (!m_on) {
    return;
  }
  std::lock_guard lock(m_mutex);
  if (!m_gravity.Add(state)) {
    return;
  }
  // Add returned true, so at least one reading has been counted and Down cannot be empty here.
  const std::optional<std::array<double, 3>> down = m_gravity.Down();
  const Rotation rotation = LevellingRotation(*down);
  if (Angle(rotation, m_rotation) > kTurnRadians) {
    m_rotation = rotation;
  }
}

Rotation LevellingState::Current() const {
  std::lock_guard lock(m_mutex);
  return m_rotation;
}

void LevellingState::Reset() {
  std::lock_guard lock(m_mutex);
  m_gravity = GravityAverage();
  m_rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
}

}  // namespace freenect
