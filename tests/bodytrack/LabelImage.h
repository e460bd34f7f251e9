// A picture of what the tracker found, to look at: depth as grey (near bright), each player's
// pixels tinted in a colour of its own, skeleton joints as small squares (white tracked,
// yellow inferred). Written as a PNG beside the test binary.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/bodytrack/BodyTracker.h"

namespace bttest {

// Writes the picture of a frame of width x height depth pixels (mm) and what was found in it.
// Returns the file written, or an empty string when it could not be written.
std::string WriteLabelImage(const std::string& name, const std::uint16_t* depthMm, int width,
                            int height, const bodytrack::Intrinsics& intrinsics,
                            const bodytrack::BodyFrame& found);

}  // namespace bttest
