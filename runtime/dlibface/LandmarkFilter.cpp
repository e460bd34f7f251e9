/*
 * Filter measures how far the raw landmarks' mean moved from the last filtered mean, in eye
 * distances. It then either restarts at the raw landmarks or moves each landmark towards its raw
 * position by one share, taken from a cut-off that rises with the smoothed speed. The returned
 * reference is a member, valid until the next call.
 */
#include "runtime/dlibface/LandmarkFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dlibface {

using runtime::FT_VECTOR2D;

namespace {

FT_VECTOR2D Centre(const Landmarks& landmarks) {
  FT_VECTOR2D sum{0.0f, 0.0f};
  for (const FT_VECTOR2D& p : landmarks) {
    sum.x += p.x;
    sum.y += p.y;
  }
  return {sum.x / kLandmarkCount, sum.y / kLandmarkCount};
}

// The share of a new sample that a first-order low-pass filter with this cut-off takes after
// this many seconds.
float Smoothing(float cutoffHz, float seconds) {
  const float tau = 1.0f / (2.0f * std::numbers::pi_v<float> * cutoffHz);
  // At 0.15 Hz tau is about 1.06 s, so at 30 pictures a second the share is 1 / (1 + 31.8), about
  // 0.03.
  return 1.0f / (1.0f + tau / seconds);
}

}  // namespace

const Landmarks& LandmarkFilter::Filter(const Landmarks& raw, float seconds) {
  const FT_VECTOR2D centre = Centre(raw);
  const float eyeDistance = std::max(std::hypot(RightEyeCentre(raw).x - LeftEyeCentre(raw).x,
                                                RightEyeCentre(raw).y - LeftEyeCentre(raw).y),
                                     1.0f);
  const float step = std::hypot(centre.x - m_centre.x, centre.y - m_centre.y) / eyeDistance;
  // Because the tests are negated, a NaN time or step also restarts the filter.
  if (!m_started || !(seconds > 0.0f) || !(step <= kResetEyeDistances)) {
    m_started = true;
    m_value = raw;
    m_centre = centre;
    m_speed = 0.0f;
    return m_value;
  }
  const float speed = step / seconds;
  m_speed += Smoothing(kSpeedCutoffHz, seconds) * (speed - m_speed);
  const float share =
      Smoothing(kMinCutoffHz + kSpeedCutoff * std::max(m_speed - kTrembleSpeed, 0.0f), seconds);
  for (int i = 0; i < kLandmarkCount; ++i) {
    m_value[i].x += share * (raw[i].x - m_value[i].x);
    m_value[i].y += share * (raw[i].y - m_value[i].y);
  }
  m_centre = Centre(m_value);
  return m_value;
}

}  // namespace dlibface
