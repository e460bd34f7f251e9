// The calibration run (--calibrate): about two seconds of frames from the attached sensor, a
// recording or a simulated scene; the floor fitted in the levelled depth gives the sensor's
// installation height, the accelerometer its pitch and roll. One line tells the operator what
// was measured or what to change. With the attached sensor the height is also saved in
// setup.ini, so the next start proposes it.
#pragma once

#include <optional>
#include <string>

#include "entry/CommandLine.h"
#include "runtime/freenect/FloorCalibration.h"
#include "runtime/sim/Scene.h"

namespace entry {

// Frames watched: two seconds at the sensor's 30 frames a second.
inline constexpr int kCalibrationFrames = 60;

// Measures a simulated scene from its start, as its raw recording would give it.
freenect::Installation CalibrateScene(const sim::Scene& scene);
// Measures the first two seconds of a recording folder (checked beforehand).
freenect::Installation CalibrateRecording(const std::string& folder);

// Runs the calibration the options ask for and prints its line (standard output on success,
// standard error otherwise). The exit status: kExitOk, kExitStartFailed when nothing could be
// measured, kExitOutputFailed when the measured height could not be saved.
int RunCalibrate(const Options& options, const std::optional<sim::Scene>& scene,
                 const std::string& moduleDirectory);

}  // namespace entry
