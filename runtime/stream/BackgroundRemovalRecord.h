// What the program asked of a device's background-removal stream, for tests to inspect.
#pragma once

#include <cstdint>

#include "runtime/NuiTypes.h"

namespace stream {

struct BackgroundRemovalRecord {
  bool enabled = false;
  runtime::NUI_IMAGE_RESOLUTION colorResolution{};
  runtime::NUI_IMAGE_RESOLUTION depthResolution{};
  bool eventGiven = false;
  std::uint32_t trackedPlayer = 0;  // last id handed to SetTrackedPlayer; 0 none
  int trackedPlayerCalls = 0;
};

}  // namespace stream
