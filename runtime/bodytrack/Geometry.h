// The people tracker's geometry: the shared camera-space vector (metres), and the
// floor-aligned axes its measurements use.
#pragma once

#include "runtime/Vec3.h"

namespace bodytrack {

using runtime::Cross;
using runtime::Dot;
using runtime::Length;
using runtime::Normalize;
using runtime::Vec3;

// Axes aligned with the floor: `up` is the floor's normal, `right` the camera's x axis laid
// flat, `forward` away from the sensor along the floor. A camera-space point p has the height
// Dot(up, p) + floorOffset above the floor, the lateral place Dot(right, p) and the distance
// Dot(forward, p) along the floor.
struct FloorAxes {
  Vec3 right{1.0f, 0.0f, 0.0f};
  Vec3 up{0.0f, 1.0f, 0.0f};
  Vec3 forward{0.0f, 0.0f, 1.0f};
  float floorOffset = 0.0f;

  // The camera-space point at a lateral place, height above the floor and distance.
  Vec3 Point(float lateral, float height, float distance) const {
    return right * lateral + up * (height - floorOffset) + forward * distance;
  }
};

// Axes for a floor normal (unit length, pointing up) and offset.
inline FloorAxes MakeFloorAxes(Vec3 up, float floorOffset) {
  FloorAxes axes;
  axes.up = up;
  axes.right = Normalize(Vec3{1.0f, 0.0f, 0.0f} - up * up.x);
  axes.forward = Cross(axes.right, axes.up);
  axes.floorOffset = floorOffset;
  return axes;
}

}  // namespace bodytrack
