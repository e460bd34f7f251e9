// Small single-precision geometry of the people tracker: points and directions in camera space
// (metres), and the floor-aligned axes its measurements use.
#pragma once

#include <cmath>

namespace bodytrack {

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s) {
  return {a.x * s, a.y * s, a.z * s};
}
inline float Dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 a) {
  return std::sqrt(Dot(a, a));
}
inline Vec3 Normalize(Vec3 a) {
  const float length = Length(a);
  return length > 0.0f ? a * (1.0f / length) : a;
}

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
