// One frame set as the simulated sensor hands it to the streams: the frames the simulator
// rendered (their pixel records have the runtime's layouts; the point map kept as patches over
// the room's, see FrameTarget), the skeleton frame in the runtime's record, and the people's
// ground truth (faces) for the face tracker. The same frame is the colour, the depth and the
// skeleton streams' frame; it never changes while anyone holds it.
#pragma once

#include <cstdint>

#include "runtime/NuiTypes.h"
#include "runtime/sim/FrameTarget.h"
#include "runtime/sim/Simulator.h"
#include "runtime/stream/Frame.h"

namespace sim {

struct DeliveredFrame final : stream::Frame {
  DeliveredFrame() { rendered.pointMapInPatches = true; }

  std::uint32_t frameNumber = 0;
  std::int64_t timeStampMs = 0;
  FrameTarget rendered;
  runtime::NUI_SKELETON_FRAME skeletons{};
  const Simulator* simulator = nullptr;  // whose room the point map's patches lie over

  const FrameSet& Frames() const { return rendered.frames; }

  // stream::Frame
  std::int64_t TimeStampMs() const override { return timeStampMs; }
  std::optional<std::uint32_t> FrameNumber() const override { return frameNumber; }
  std::span<const std::uint8_t> Colour() const override { return Frames().color; }
  std::span<const std::uint16_t> Depth() const override { return Frames().depth; }
  std::span<const runtime::NUI_DEPTH_IMAGE_PIXEL> ExtendedDepth() const override {
    return Frames().extendedDepth;
  }
  const runtime::NUI_SKELETON_FRAME* Skeletons() const override { return &skeletons; }
  void WritePointMap(runtime::NUI_DEPTH_IMAGE_POINT* out, std::size_t count) const override;
};

// Renders the moment `seconds` into `out`, reusing out's storage, and stamps it.
void RenderDeliveredFrame(Simulator& simulator, double seconds, std::uint32_t frameNumber,
                          std::int64_t timeStampMs, DeliveredFrame& out);

}  // namespace sim
