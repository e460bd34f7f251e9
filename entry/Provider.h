// The sensor provider the command line asks for: a simulated scene, a recording, or the
// sensor attached to this machine.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "entry/CommandLine.h"
#include "platform/Clock.h"
#include "runtime/FrameTiming.h"
#include "runtime/sim/Scene.h"
#include "runtime/stream/StreamRuntime.h"

namespace entry {

enum class Timing {
  kRealTime,  // frames come as time passes (a replay follows `clock`)
  kManual,    // nothing moves until AdvanceProvider
};

// The provider must outlive the dialog that uses it: the dialog holds its objects. A scene
// wins over the options' source; a replay's folder is taken as given (checked beforehand).
// With a record folder the sensor's or the replay's raw frames are also written there. The
// provider's messages for the operator (a failed source, a recording that stopped) go to
// standard error.
std::unique_ptr<stream::StreamRuntime> MakeProvider(const Options& options,
                                                    const std::optional<sim::Scene>& scene,
                                                    Timing timing, platform::Clock& clock);

// Manual timing: brings a simulated or replayed provider to `milliseconds` since the start.
// The attached sensor has its own time and ignores it.
void AdvanceProvider(stream::StreamRuntime& provider, std::uint32_t milliseconds);

// Has a replayed or attached sensor's provider time its depth frames with `timing`; the
// simulated one is not timed.
void TimeProvider(stream::StreamRuntime& provider, runtime::FrameTiming& timing);

}  // namespace entry
