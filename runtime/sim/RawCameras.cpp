// Poses of the raw cameras: the sensor's rotation applied to the typical calibration.
#include "runtime/sim/RawCameras.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "runtime/sim/Cameras.h"

namespace sim {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;
using Vector = std::array<double, 3>;

Vector Apply(const Matrix& m, const Vector& v) {
  Vector r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

Vec3 ToVec3(const Vector& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// Takes a vector given in the sensor's image axes (x right, y down, z forward) into the scene's
// camera space (y up): flip y, turn about the optical axis by the roll, then about the x axis
// by the pitch.
class SensorRotation {
 public:
  SensorRotation(double pitchDeg, double rollDeg) {
    const double a = pitchDeg * std::numbers::pi / 180.0;
    const double b = rollDeg * std::numbers::pi / 180.0;
    // Pitch up: the optical axis (0, 0, 1) goes to (0, sin a, cos a).
    const Matrix pitch{{{1, 0, 0}, {0, std::cos(a), std::sin(a)}, {0, -std::sin(a), std::cos(a)}}};
    // Roll clockwise from behind: the right axis (1, 0, 0) goes to (cos b, -sin b, 0).
    const Matrix roll{{{std::cos(b), std::sin(b), 0}, {-std::sin(b), std::cos(b), 0}, {0, 0, 1}}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) sum += pitch[i][k] * roll[k][j];
        m_yUp[i][j] = sum;
      }
  }

  Vector operator()(const Vector& image) const {
    return Apply(m_yUp, {image[0], -image[1], image[2]});
  }

 private:
  Matrix m_yUp{};
};

RawCamera Place(const raw::PinholeCamera& intrinsics, const SensorRotation& rotation,
                const Vector& origin, const Vector& x, const Vector& y, const Vector& z) {
  RawCamera c;
  c.fx = static_cast<float>(intrinsics.fx);
  c.fy = static_cast<float>(intrinsics.fy);
  c.cx = static_cast<float>(intrinsics.cx);
  c.cy = static_cast<float>(intrinsics.cy);
  c.origin = ToVec3(rotation(origin));
  c.xAxis = ToVec3(rotation(x));
  c.yAxis = ToVec3(rotation(y));
  c.zAxis = ToVec3(rotation(z));
  return c;
}

}  // namespace

RawCamera::Footprint RawCamera::BoxFootprint(Vec3 lo, Vec3 hi) const {
  Footprint f;
  float minU = 0.0f, maxU = 0.0f, minV = 0.0f, maxV = 0.0f;
  float nearest = 0.0f, farthest = 0.0f;
  bool first = true;
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
    const Vec3 q = ToImageAxes(p);
    const float u = q.z > 0.0f ? cx + fx * q.x / q.z : 0.0f;
    const float v = q.z > 0.0f ? cy + fy * q.y / q.z : 0.0f;
    if (first) {
      minU = maxU = u;
      minV = maxV = v;
      nearest = farthest = q.z;
      first = false;
    }
    minU = std::min(minU, u);
    maxU = std::max(maxU, u);
    minV = std::min(minV, v);
    maxV = std::max(maxV, v);
    nearest = std::min(nearest, q.z);
    farthest = std::max(farthest, q.z);
  }
  f.nearestZ = nearest;
  if (farthest <= 0.0f) return f;
  if (nearest < 0.05f) {
    f.rect = {0, 0, kImageWidth, kImageHeight};
    return f;
  }
  auto bound = [](float value, int limit) {
    return static_cast<int>(std::clamp(value, 0.0f, static_cast<float>(limit)));
  };
  // Rays pass through whole coordinates: a pixel more on each side covers rounding.
  f.rect.x0 = bound(std::floor(minU), kImageWidth);
  f.rect.x1 = bound(std::floor(maxU) + 2.0f, kImageWidth);
  f.rect.y0 = bound(std::floor(minV), kImageHeight);
  f.rect.y1 = bound(std::floor(maxV) + 2.0f, kImageHeight);
  return f;
}

RawCameras MakeRawCameras(double pitchDeg, double rollDeg) {
  const SensorRotation rotation(pitchDeg, rollDeg);
  RawCameras cameras;
  cameras.depth =
      Place(raw::kTypicalDepthCamera, rotation, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  // P_colour = R (P_depth - T): the colour camera sits at T, its axes are R's rows.
  const auto& r = raw::kTypicalDepthToColourRotation;
  const auto& t = raw::kTypicalDepthToColourTranslation;
  cameras.colour = Place(raw::kTypicalColourCamera, rotation, {t[0], t[1], t[2]},
                         {r[0], r[1], r[2]}, {r[3], r[4], r[5]}, {r[6], r[7], r[8]});
  return cameras;
}

Vec3 GravityCounts(const RawCamera& depthCamera) {
  // Gravity is -y in the scene's camera space; its components along the accelerometer's axes
  // (the image's x and y, and z pointing backwards).
  const auto g = static_cast<float>(raw::kCountsPerG);
  return {-depthCamera.xAxis.y * g, -depthCamera.yAxis.y * g, depthCamera.zAxis.y * g};
}

}  // namespace sim
