// The desktop mode: the program in a window, with the sensor attached to this machine or a
// simulated one running in real time.
#pragma once

#include <optional>

#include "entry/CommandLine.h"
#include "platform/StopSignals.h"
#include "runtime/sim/Scene.h"

namespace entry {

// Runs the program in a Qt window until the operator or a stop signal ends it. Returns the
// exit status (ExitStatus.h); without a display, kExitUsage before anything is opened.
int RunDesktop(int& argc, char** argv, const Options& options,
               const std::optional<sim::Scene>& scene, const platform::StopSignals& stopSignals);

}  // namespace entry
