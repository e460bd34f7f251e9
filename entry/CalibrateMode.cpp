#include "entry/CalibrateMode.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/HeightText.h"
#include "app/IniProfile.h"
#include "entry/ExitStatus.h"
#include "platform/FilePlaces.h"
#include "runtime/freenect/LibfreenectSource.h"
#include "runtime/freenect/RecordingSource.h"
#include "runtime/sim/RawRecorder.h"
#include "runtime/sim/RawRenderer.h"

namespace entry {
namespace {

constexpr double kFrameMs = 1000.0 / sim::kRawFrameRate;
// How long the attached sensor may take to deliver its frames.
constexpr auto kSensorTimeLimit = std::chrono::seconds(8);

// The attached sensor, watched in real time. Empty when there is none.
std::optional<freenect::Installation> CalibrateAttachedSensor(std::string& error) {
  auto context = std::make_shared<freenect::LibfreenectContext>();
  if (context->DeviceCount() == 0) {
    error =
        "no sensor is attached (Kinectが接続されていません): plug it in, with its power "
        "supply, and check that you may open it (group plugdev)";
    return std::nullopt;
  }
  freenect::LibfreenectSource source(context);
  // The device's registration is known once the source has started; the floor is measured in
  // depth alone, for which the typical calibration serves as well.
  freenect::FloorCalibration calibration(nullptr);
  if (!source.Start(calibration, error)) {
    return std::nullopt;
  }
  const auto deadline = std::chrono::steady_clock::now() + kSensorTimeLimit;
  while (calibration.DepthFrames() < kCalibrationFrames &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  source.Stop();
  return calibration.Result();
}

// Saves the height as the dialog would at exit; false when the file cannot be written.
bool SaveHeight(double heightCm, const std::string& moduleDirectory, std::string& path) {
  const platform::FilePlaces places = platform::FindFilePlaces(moduleDirectory);
  path = places.settingsFile;
  // The height as printed, so that the dialog proposes the number the operator read.
  const float rounded = static_cast<float>(std::round(heightCm * 10.0) / 10.0);
  return platform::MakeSettingsFolder(places) &&
         ini::WriteProfileString("KINECT", "HEIGHT", heighttext::FormatFixed(rounded), path);
}

}  // namespace

freenect::Installation CalibrateScene(const sim::Scene& scene) {
  sim::RawRenderer renderer(scene);
  freenect::FloorCalibration calibration(nullptr);
  sim::RawFrame frame;
  raw::RawDepthFrame depth;
  for (int i = 0; i < kCalibrationFrames; ++i) {
    renderer.Render(i / sim::kRawFrameRate, frame);
    calibration.OnTilt(frame.tilt);
    depth.disparity.swap(frame.disparity);
    depth.timeStampMs = static_cast<std::int64_t>(i * kFrameMs);
    calibration.OnDepth(depth);
    frame.disparity.swap(depth.disparity);
  }
  return calibration.Result();
}

freenect::Installation CalibrateRecording(const std::string& folder) {
  freenect::RecordingSource source(folder, false, nullptr);
  freenect::FloorCalibration calibration(nullptr);
  std::string error;
  if (!source.Start(calibration, error)) {
    calibration.OnFailure(error);
    return calibration.Result();
  }
  for (int i = 1; i <= kCalibrationFrames; ++i) {
    source.AdvanceTo(static_cast<std::uint32_t>(i * kFrameMs));
  }
  source.Stop();
  return calibration.Result();
}

int RunCalibrate(const Options& options, const std::optional<sim::Scene>& scene,
                 const std::string& moduleDirectory) {
  freenect::Installation installation;
  if (scene) {
    installation = CalibrateScene(*scene);
  } else if (options.source == Options::Source::kReplay) {
    installation = CalibrateRecording(options.replayFolder);
  } else {
    std::string error;
    const std::optional<freenect::Installation> measured = CalibrateAttachedSensor(error);
    if (!measured) {
      std::fprintf(stderr, "vantolu: %s\n", error.c_str());
      return kExitStartFailed;
    }
    installation = *measured;
  }
  const std::string line = freenect::Describe(installation);
  if (installation.outcome != freenect::Installation::Outcome::kMeasured) {
    std::fprintf(stderr, "vantolu: %s\n", line.c_str());
    return kExitStartFailed;
  }
  // Only the attached sensor's measurement describes this booth; a recording's or a scene's
  // is printed, not saved.
  if (scene || options.source == Options::Source::kReplay) {
    std::printf("%s\n", line.c_str());
    return kExitOk;
  }
  std::string path;
  if (!SaveHeight(installation.heightCm, moduleDirectory, path)) {
    std::printf("%s\n", line.c_str());
    std::fprintf(stderr, "vantolu: cannot save the height in %s\n", path.c_str());
    return kExitOutputFailed;
  }
  std::printf("%s; saved in %s, proposed at the next start\n", line.c_str(), path.c_str());
  return kExitOk;
}

}  // namespace entry
