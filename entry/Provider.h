// The sensor provider the command line asks for: a simulated scene, or the sensor attached to
// this machine (none yet on Linux: it reports that no sensor is connected).
#pragma once

#include <memory>
#include <optional>

#include "entry/CommandLine.h"
#include "runtime/NuiRuntime.h"
#include "runtime/sim/Scene.h"
#include "runtime/sim/SimRuntime.h"
#include "runtime/sim/Tracking.h"

namespace entry {

// The provider must outlive the dialog that uses it: the dialog holds its objects.
// `tracking` and `faceTracker` apply to a simulated scene.
std::unique_ptr<runtime::NuiRuntime> MakeProvider(const std::optional<sim::Scene>& scene,
                                                  sim::SimRuntime::Timing timing,
                                                  sim::Tracking tracking = sim::Tracking::kTruth,
                                                  FaceTracker faceTracker = FaceTracker::kTruth);

}  // namespace entry
