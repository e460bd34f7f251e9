#include "runtime/freenect/Levelling.h"

#include <cmath>
#include <numbers>

#include "runtime/freenect/RawFormat.h"

namespace freenect {

namespace {

double Length(const std::array<double, 3>& v) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Readings whose length is not within this share of one g are ignored.
constexpr double kOneGTolerance = 0.15;

}  // namespace

Rotation LevellingRotation(const std::array<double, 3>& down) {
  const double length = Length(down);
  if (!(length > 0.0)) {
    return {1, 0, 0, 0, 1, 0, 0, 0, 1};
  }
  const std::array<double, 3> a{down[0] / length, down[1] / length, down[2] / length};
  // Axis a x (0, 1, 0) = (-a.z, 0, a.x), sine = its length, cosine = a.y (Rodrigues).
  const double kx = -a[2];
  const double kz = a[0];
  const double s = std::sqrt(kx * kx + kz * kz);
  const double c = a[1];
  if (s < 1e-12) {
    if (c > 0.0) {
      return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    }
    // Upside down: half a turn about the optical axis.
    return {-1, 0, 0, 0, -1, 0, 0, 0, 1};
  }
  const double ux = kx / s;
  const double uz = kz / s;
  const double t = 1.0 - c;
  // R = c I + s [u]x + t u u^T with u = (ux, 0, uz).
  return {c + t * ux * ux, -s * uz, t * ux * uz,  //
          s * uz,          c,       -s * ux,      //
          t * ux * uz,     s * ux,  c + t * uz * uz};
}

bool GravityAverage::Add(const RawTiltState& state) {
  // The accelerometer's z points backwards; the image's forwards.
  const std::array<double, 3> reading{state.accelerometerX / kCountsPerG,
                                      state.accelerometerY / kCountsPerG,
                                      -state.accelerometerZ / kCountsPerG};
  const double length = Length(reading);
  if (std::abs(length - 1.0) > kOneGTolerance) {
    return false;
  }
  if (m_count > 0) {
    const std::array<double, 3> mean{m_sum[0] / m_count, m_sum[1] / m_count, m_sum[2] / m_count};
    const double cosine = (mean[0] * reading[0] + mean[1] * reading[1] + mean[2] * reading[2]) /
                          (Length(mean) * length);
    if (cosine < std::cos(kStillDegrees * std::numbers::pi / 180.0)) {
      m_sum = {};
      m_count = 0;
    } else if (m_count == kWindow) {
      // Keep the window's size by letting the mean stand for one reading less.
      for (int k = 0; k < 3; ++k) {
        m_sum[k] -= mean[k];
      }
      --m_count;
    }
  }
  for (int k = 0; k < 3; ++k) {
    m_sum[k] += reading[k];
  }
  ++m_count;
  return true;
}

std::optional<std::array<double, 3>> GravityAverage::Down() const {
  if (m_count == 0) {
    return std::nullopt;
  }
  const double length = Length(m_sum);
  return std::array<double, 3>{m_sum[0] / length, m_sum[1] / length, m_sum[2] / length};
}

}  // namespace freenect
