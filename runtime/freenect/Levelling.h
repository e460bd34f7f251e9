// Levelling from the accelerometer. The reading is gravity along the accelerometer's axes
// (see Calibration.h), turned here into the depth camera's image axes (x right, y down,
// z forward). Readings are averaged while the sensor is
// still; a reading that differs from the average by more than a small angle (the sensor was
// moved, or the tilt motor turned) starts a new average, and readings far from one g (the
// sensor is being shaken) are ignored.
//
// The levelling rotation turns camera points so that gravity points straight down. It turns
// about an axis in the camera's horizontal plane only, so it undoes pitch and roll and adds
// no turn about the vertical.
#pragma once

#include <array>
#include <optional>

#include "runtime/freenect/RawFormat.h"

namespace freenect {

// Row-major 3 x 3 rotation.
using Rotation = std::array<double, 9>;

// The rotation taking the unit vector along `down` (image axes) to (0, 1, 0); identity for a
// zero vector.
Rotation LevellingRotation(const std::array<double, 3>& down);

class GravityAverage {
 public:
  // How far (degrees) a reading may turn from the average and still count as still.
  static constexpr double kStillDegrees = 1.0;
  // Readings averaged at most; older ones drop out.
  static constexpr int kWindow = 30;

  // Adds one reading; true when the average changed.
  bool Add(const RawTiltState& state);

  // The averaged down direction in image axes, unit length; empty before the first usable
  // reading.
  std::optional<std::array<double, 3>> Down() const;

 private:
  std::array<double, 3> m_sum{};
  int m_count = 0;
};

}  // namespace freenect
