#include "entry/Provider.h"

#include "runtime/NoSensorRuntime.h"
#include "runtime/dlibface/DlibFaceTracking.h"

namespace entry {

std::unique_ptr<runtime::NuiRuntime> MakeProvider(const std::optional<sim::Scene>& scene,
                                                  sim::SimRuntime::Timing timing,
                                                  sim::Tracking tracking, FaceTracker faceTracker) {
  if (scene) {
    auto simulated = std::make_unique<sim::SimRuntime>(*scene, timing, tracking);
    if (faceTracker == FaceTracker::kDlib) {
      simulated->UsePictureFaceTracker(dlibface::CreateFaceTracker, dlibface::CreateImage);
    }
    return simulated;
  }
  return std::make_unique<runtime::NoSensorRuntime>();
}

}  // namespace entry
