/*
 * Builds the stream runtime the options ask for and forwards a few calls to it. ChosenProvider
 * picks a simulated runtime when a scene is given. Otherwise it picks a replay of a folder or the
 * attached sensor, passing either one the optional record folder. MakeProvider then sends the
 * runtime's operator messages to standard error. AdvanceProvider and TimeProvider only forward to
 * the runtime's own methods.
 */
#include "entry/Provider.h"

#include <cstdio>
#include <string>

#include "runtime/dlibface/DlibFaceTracking.h"
#include "runtime/freenect/FreenectRuntime.h"
#include "runtime/sim/SimRuntime.h"

namespace entry {

namespace {

std::unique_ptr<stream::StreamRuntime> ChosenProvider(const Options& options,
                                                      const std::optional<sim::Scene>& scene,
                                                      Timing timing, platform::Clock& clock) {
  // A scene takes precedence over options.source.
  if (scene) {
    // The entry Timing is mapped onto the simulated runtime's own enum; anything but kRealTime
    // becomes kManual.
    auto simulated = std::make_unique<sim::SimRuntime>(*scene,
                                                       timing == Timing::kRealTime
                                                           ? sim::SimRuntime::Timing::kRealTime
                                                           : sim::SimRuntime::Timing::kManual,
                                                       options.tracking);
    // With dlib chosen, the simulated runtime is handed the dlib factory functions for a face
    // tracker and its image.
    if (options.faceTracker == FaceTracker::kDlib) {
      simulated->UsePictureFaceTracker(dlibface::CreateFaceTracker, dlibface::CreateImage);
    }
    return simulated;
  }
  std::optional<std::filesystem::path> recordTo;
  // An empty record folder means no recording, so recordTo stays empty.
  if (!options.recordFolder.empty()) {
    recordTo = options.recordFolder;
  }
  if (options.source == Options::Source::kReplay) {
    return freenect::FreenectRuntime::ForRecording(options.replayFolder, options.loop,
                                                   timing == Timing::kRealTime ? &clock : nullptr,
                                                   recordTo);
  }
  return freenect::FreenectRuntime::ForAttachedSensor(recordTo);
}

// The provider's messages for the operator, one line each on standard error.
void ReportToStandardError(const std::string& message) {
  // The "vantolu: " prefix matches the program's other lines on standard error.
  std::fprintf(stderr, "vantolu: %s\n", message.c_str());
}

}  // namespace

std::unique_ptr<stream::StreamRuntime> MakeProvider(const Options& options,
                                                    const std::optional<sim::Scene>& scene,
                                                    Timing timing, platform::Clock& clock) {
  std::unique_ptr<stream::StreamRuntime> provider = ChosenProvider(options, scene, timing, clock);
  provider->SetReport(ReportToStandardError);
  return provider;
}

void AdvanceProvider(stream::StreamRuntime& provider, std::uint32_t milliseconds) {
  provider.AdvanceTo(milliseconds);
}

void TimeProvider(stream::StreamRuntime& provider, runtime::FrameTiming& timing) {
  // The address of the caller's timing object is passed, not a copy.
  provider.SetFrameTiming(&timing);
}

}  // namespace entry
