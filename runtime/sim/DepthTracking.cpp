/*
 * Runs the people tracker on each rendered frame and writes what it finds over the simulator's
 * ground-truth player indices and skeletons. Apply copies the extended pixels' depths into a
 * reused millimetre buffer and hands that buffer to the tracker with the depth camera's
 * intrinsics. It then rewrites both depth images and the skeleton frame from the result held in
 * m_found.
 */
#include "runtime/sim/DepthTracking.h"

#include <array>

#include "runtime/sim/Cameras.h"

namespace sim {

DepthTracking::DepthTracking() : m_depthMm(kPixelCount) {}

void DepthTracking::Apply(DeliveredFrame& frame) {
  FrameSet& frames = frame.rendered.frames;
  for (int i = 0; i < kPixelCount; ++i) m_depthMm[i] = frames.extendedDepth[i].depth;
  bodytrack::DepthFrame depth;
  depth.depthMm = m_depthMm.data();
  depth.width = kImageWidth;
  depth.height = kImageHeight;
  depth.intrinsics = {kDepthCamera.focal, kDepthCamera.focal, kDepthCamera.centreX,
                      kDepthCamera.centreY};
  depth.gravity = std::array<float, 3>{0.0f, -1.0f, 0.0f};
  depth.timeStampMs = frame.timeStampMs;
  m_tracker.Track(depth, m_found);

  constexpr auto kPlayerMask =
      static_cast<std::uint16_t>((1u << runtime::NUI_IMAGE_PLAYER_INDEX_SHIFT) - 1u);
  for (int i = 0; i < kPixelCount; ++i) {
    const std::uint8_t player = m_found.playerIndex[i];
    frames.extendedDepth[i].playerIndex = player;
    // Clears only the low player-index bits and ORs in the tracker's index, so the packed depth
    // bits above them stay as rendered.
    frames.depth[i] = static_cast<std::uint16_t>((frames.depth[i] & ~kPlayerMask) | player);
  }
  frame.skeletons.skeletonData = m_found.skeletons.skeletonData;
  frame.skeletons.vFloorClipPlane = m_found.skeletons.vFloorClipPlane;
}

}  // namespace sim
