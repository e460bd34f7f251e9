// A sensor's streams in the runtime tests: opened as the program opens them, and a frame
// texture's bytes read out.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/NuiSensor.h"
#include "runtime/NuiTypes.h"

namespace testsupport {

// Initialises `sensor` for colour, depth with player index and skeletons and opens what the
// program opens: both image streams at 640 x 480 with two frames each, and skeleton tracking,
// each with the event given. Call it inside ASSERT_NO_FATAL_FAILURE: a failed call fails the
// test.
void OpenProgramStreams(runtime::INuiSensor& sensor, const runtime::EventHandle& colorEvent,
                        const runtime::EventHandle& depthEvent,
                        const runtime::EventHandle& skeletonEvent,
                        runtime::NuiStreamHandle& colorStream,
                        runtime::NuiStreamHandle& depthStream);

// A copy of the texture's bytes, locked and unlocked again; a failed lock fails the test.
std::vector<std::uint8_t> TextureBytes(runtime::INuiFrameTexture& texture);

}  // namespace testsupport
