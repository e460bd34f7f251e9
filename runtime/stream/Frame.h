// One frame a source hands to the streams. The source's own frame type derives from it and
// keeps the pixels; the streams and the textures over it share it read-only, and it never
// changes while anyone holds it. A depth frame has the depth planes, the skeletons and the
// point map; a colour frame the colour plane; one frame may have both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "runtime/NuiTypes.h"

namespace stream {

// Both images are 640 x 480, row by row.
inline constexpr int kImageWidth = 640;
inline constexpr int kImageHeight = 480;
inline constexpr int kPixelCount = kImageWidth * kImageHeight;

class Frame {
 public:
  virtual ~Frame() = default;

  virtual std::int64_t TimeStampMs() const = 0;
  // The sensor's own frame number; none: each stream numbers its frames from 1.
  virtual std::optional<std::uint32_t> FrameNumber() const { return std::nullopt; }
  // When the frame's raw data arrived (FrameTiming's clock), for frames that are timed.
  virtual std::int64_t ArrivalNs() const { return 0; }

  // Colour pixels: blue, green, red, unused.
  virtual std::span<const std::uint8_t> Colour() const { return {}; }
  // Depth pixels: mm << 3 | player index.
  virtual std::span<const std::uint16_t> Depth() const { return {}; }
  virtual std::span<const runtime::NUI_DEPTH_IMAGE_PIXEL> ExtendedDepth() const { return {}; }
  // The skeleton frame that goes with a depth frame; null for a colour frame.
  virtual const runtime::NUI_SKELETON_FRAME* Skeletons() const { return nullptr; }
  // The depth points of the first `count` colour pixels (at most one image), for a depth
  // frame; called only while the frame's source exists.
  virtual void WritePointMap(runtime::NUI_DEPTH_IMAGE_POINT* out, std::size_t count) const = 0;
};

}  // namespace stream
