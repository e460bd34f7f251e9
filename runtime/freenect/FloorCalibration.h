// Measures the sensor's installation from its raw streams: the floor is fitted in the levelled
// depth of every frame (the people tracker's floor fit, after the accelerometer's levelling),
// and the accelerometer gives the pitch and roll. Frames come from any raw source: the
// attached sensor, a recording or a simulated scene.
//
//   freenect::FloorCalibration calibration(source.Registration());
//   source.Start(calibration, error);  ... about 2 s of frames ...
//   const freenect::Installation installation = calibration.Result();
//
// Sign conventions: pitch positive when the optical axis points up, roll positive when the
// picture is turned clockwise as seen from behind the sensor.
//
// Thread-safe: the sink's calls may come from a source's thread while another asks for the
// result.
#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runtime/freenect/FrameConverter.h"
#include "runtime/freenect/LevellingState.h"
#include "runtime/freenect/RawSource.h"

namespace freenect {

struct Installation {
  enum class Outcome {
    kMeasured,
    kNoFrames,        // too few depth frames with an accelerometer reading
    kNoFloor,         // nothing below the sensor that could be the floor
    kTooLittleFloor,  // some floor, but too little of it in most frames
    kMoving,          // the sensor turned or shifted while it was measured
    kFailed,          // the source failed (failureMessage says how)
  };
  Outcome outcome = Outcome::kNoFrames;
  double heightCm = 0.0;
  double pitchDeg = 0.0;
  double rollDeg = 0.0;
  int depthFrames = 0;
  int floorFrames = 0;  // frames whose floor was found
  std::string failureMessage;
};

// Pitch and roll (degrees) of a sensor whose accelerometer gives `down` in the depth
// camera's image axes (x right, y down, z forward).
std::array<double, 2> PitchAndRoll(const std::array<double, 3>& down);

// The one line the operator reads: what was measured, or what to change.
std::string Describe(const Installation& installation);

class FloorCalibration final : public RawSink {
 public:
  // registration: the device's own, or null for the typical calibration.
  explicit FloorCalibration(const DeviceRegistration* registration);

  void OnDepth(const RawDepthFrame& frame) override;
  void OnColour(const RawColourFrame&) override {}
  void OnTilt(const RawTiltState& state) override;
  void OnFailure(const std::string& message) override;
  // The end of a recording: what came before is measured.
  void OnEnd() override {}

  int DepthFrames() const;
  Installation Result() const;

 private:
  mutable std::mutex m_mutex;
  FrameConverter m_converter;
  LevellingState m_levelling{true};
  ConvertedDepth m_converted;
  // Every usable accelerometer reading as a unit down vector, in order.
  std::vector<std::array<double, 3>> m_downs;
  bool m_motorMoved = false;
  int m_depthFrames = 0;
  int m_lowFrames = 0;  // frames with points below the sensor but no floor found
  std::vector<double> m_floorHeightsM;
  std::string m_failure;
};

}  // namespace freenect
