#include "runtime/freenect/FloorCalibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "runtime/freenect/RawFormat.h"

namespace freenect {

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
// Fewer depth frames than this say nothing reliable.
constexpr int kMinFrames = 10;
// The sensor counts as moved when the mean of the first third of the accelerometer's readings
// and that of the last third lie more than this apart (degrees; single readings of a real
// sensor jitter by about a degree), or the floor's height spreads by more than this (metres)
// between the tenth and the ninetieth percentile of the frames.
constexpr double kMovedDegrees = 1.0;
constexpr double kOneGTolerance = 0.15;
constexpr double kMovedSpreadM = 0.03;

double Length(const std::array<double, 3>& v) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

double AngleDegrees(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  const double cosine = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (Length(a) * Length(b));
  return std::acos(std::clamp(cosine, -1.0, 1.0)) * kDegreesPerRadian;
}

// The mean direction of readings [first, last).
std::array<double, 3> Mean(const std::vector<std::array<double, 3>>& downs, std::size_t first,
                           std::size_t last) {
  std::array<double, 3> sum{};
  for (std::size_t i = first; i < last; ++i) {
    for (int k = 0; k < 3; ++k) sum[k] += downs[i][k];
  }
  const double length = Length(sum);
  return {sum[0] / length, sum[1] / length, sum[2] / length};
}

// Rounded to the one decimal printed, without a minus sign for a value that rounds to zero.
double OneDecimal(double value) {
  return std::round(value * 10.0) / 10.0 + 0.0;
}

double Percentile(const std::vector<double>& sorted, double share) {
  return sorted[static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1) + 0.5)];
}

}  // namespace

std::array<double, 2> PitchAndRoll(const std::array<double, 3>& down) {
  // A sensor pitched up by a and rolled by b reads down = (sin b cos a, cos b cos a, -sin a).
  const double pitch = std::asin(std::clamp(-down[2], -1.0, 1.0));
  const double roll = std::atan2(down[0], down[1]);
  return {pitch * kDegreesPerRadian, roll * kDegreesPerRadian};
}

std::string Describe(const Installation& installation) {
  char line[256];
  switch (installation.outcome) {
    case Installation::Outcome::kMeasured:
      std::snprintf(line, sizeof line,
                    "installation height %.1f cm, pitch %+.1f deg, roll %+.1f deg",
                    OneDecimal(installation.heightCm), OneDecimal(installation.pitchDeg),
                    OneDecimal(installation.rollDeg));
      return line;
    case Installation::Outcome::kNoFrames:
      std::snprintf(line, sizeof line,
                    "only %d depth frames with an accelerometer reading came from the sensor, "
                    "%d are needed: check that it is plugged in, with its power supply, and try "
                    "again",
                    installation.depthFrames, kMinFrames);
      return line;
    case Installation::Outcome::kNoFloor:
      return "no floor in view: tilt the sensor down so that the floor fills the lower part of "
             "the picture, then try again";
    case Installation::Outcome::kTooLittleFloor:
      std::snprintf(line, sizeof line,
                    "too little floor in view (found in %d of %d frames): clear the space in "
                    "front of the sensor, or tilt it down a little, then try again",
                    installation.floorFrames, installation.depthFrames);
      return line;
    case Installation::Outcome::kMoving:
      return "the sensor moved while it was measured: fix it firmly, keep it still, then try "
             "again";
    case Installation::Outcome::kFailed:
      return "the frames stopped: " + installation.failureMessage;
  }
  return {};
}

FloorCalibration::FloorCalibration(const DeviceRegistration* registration)
    : m_converter(registration) {}

void FloorCalibration::OnTilt(const RawTiltState& state) {
  const std::lock_guard lock(m_mutex);
  if (state.tiltStatus == TiltStatus::kMoving) {
    m_motorMoved = true;
  }
  m_levelling.Add(state);
  // As the levelling reads it: the accelerometer's z points backwards, the image's forwards.
  const std::array<double, 3> down{state.accelerometerX / kCountsPerG,
                                   state.accelerometerY / kCountsPerG,
                                   -state.accelerometerZ / kCountsPerG};
  const double length = Length(down);
  if (std::abs(length - 1.0) <= kOneGTolerance) {
    m_downs.push_back({down[0] / length, down[1] / length, down[2] / length});
  }
}

void FloorCalibration::OnDepth(const RawDepthFrame& frame) {
  const std::lock_guard lock(m_mutex);
  // Frames before the accelerometer's first reading are not levelled yet.
  if (m_downs.empty()) {
    return;
  }
  m_converter.ConvertDepth(frame, m_levelling.Current(), m_converted);
  ++m_depthFrames;
  if (m_converted.floor.trusted) {
    m_floorHeightsM.push_back(m_converted.floor.offset);
  }
}

void FloorCalibration::OnFailure(const std::string& message) {
  const std::lock_guard lock(m_mutex);
  m_failure = message;
}

int FloorCalibration::DepthFrames() const {
  const std::lock_guard lock(m_mutex);
  return m_depthFrames;
}

Installation FloorCalibration::Result() const {
  const std::lock_guard lock(m_mutex);
  Installation result;
  result.depthFrames = m_depthFrames;
  result.floorFrames = static_cast<int>(m_floorHeightsM.size());
  result.failureMessage = m_failure;
  if (m_depthFrames < kMinFrames) {
    result.outcome =
        m_failure.empty() ? Installation::Outcome::kNoFrames : Installation::Outcome::kFailed;
    return result;
  }
  const std::size_t third = m_downs.size() / 3;
  if (m_motorMoved ||
      (third > 0 && AngleDegrees(Mean(m_downs, 0, third), Mean(m_downs, m_downs.size() - third,
                                                               m_downs.size())) > kMovedDegrees)) {
    result.outcome = Installation::Outcome::kMoving;
    return result;
  }
  if (result.floorFrames == 0) {
    result.outcome = Installation::Outcome::kNoFloor;
    return result;
  }
  // People walking through may hide the floor now and then; most frames must see it.
  if (2 * result.floorFrames < m_depthFrames) {
    result.outcome = Installation::Outcome::kTooLittleFloor;
    return result;
  }
  std::vector<double> sorted = m_floorHeightsM;
  std::sort(sorted.begin(), sorted.end());
  if (Percentile(sorted, 0.9) - Percentile(sorted, 0.1) > kMovedSpreadM) {
    result.outcome = Installation::Outcome::kMoving;
    return result;
  }
  const std::array<double, 2> angles = PitchAndRoll(Mean(m_downs, 0, m_downs.size()));
  result.outcome = Installation::Outcome::kMeasured;
  result.heightCm = Percentile(sorted, 0.5) * 100.0;
  result.pitchDeg = angles[0];
  result.rollDeg = angles[1];
  return result;
}

}  // namespace freenect
