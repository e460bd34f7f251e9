/*
 * Runs the body tracker on the simulator's rendered depth and scores the result against the
 * simulator's per-pixel player labels and joints. TrackedSim owns one simulator and one tracker.
 * Each Step renders a moment, copies its depth with out-of-view pixels set to 0, and tracks that
 * copy into the frame Out returns. MatchPerson and JointError then compare that frame with the
 * FrameSet the same Step returned.
 */
#include "bodytrack/TrackedSim.h"

#include <array>
#include <cmath>

#include "runtime/sim/Cameras.h"

namespace bttest {

TrackedSim::TrackedSim(sim::Scene scene, bool gravityKnown, ViewInset inset)
    : m_simulator(std::move(scene)),
      m_gravityKnown(gravityKnown),
      m_depthMm(sim::kPixelCount),
      m_inView(sim::kPixelCount, 1),
      m_inset(inset.top + inset.bottom + inset.left + inset.right > 0) {
  // Builds the in-view mask once. With inset.top 10, rows 0 to 9 read 0, so they arrive as missing
  // depth in every step.
  for (int v = 0; v < sim::kImageHeight; ++v) {
    for (int u = 0; u < sim::kImageWidth; ++u) {
      const bool in = v >= inset.top && v < sim::kImageHeight - inset.bottom && u >= inset.left &&
                      u < sim::kImageWidth - inset.right;
      m_inView[v * sim::kImageWidth + u] = in ? 1 : 0;
    }
  }
}

const sim::FrameSet& TrackedSim::Step(double seconds) {
  const sim::FrameSet& frames = m_simulator.Render(seconds);
  for (int i = 0; i < sim::kPixelCount; ++i) {
    m_depthMm[i] = m_inView[i] != 0 ? frames.extendedDepth[i].depth : 0;
  }
  bodytrack::DepthFrame frame;
  frame.depthMm = m_depthMm.data();
  frame.width = sim::kImageWidth;
  frame.height = sim::kImageHeight;
  frame.intrinsics = kNominalCamera;
  if (m_gravityKnown) frame.gravity = std::array<float, 3>{0.0f, -1.0f, 0.0f};
  // Whole milliseconds, rounded: steps at 1/30 s give 33, 67 and 100.
  frame.timeStampMs = std::llround(seconds * 1000.0);
  if (m_inset) frame.inView = m_inView.data();
  m_tracker.Track(frame, m_out);
  return frames;
}

PersonMatch MatchPerson(const sim::FrameSet& frames, const bodytrack::BodyFrame& out,
                        int playerIndex, const std::uint8_t* inView) {
  // Indexed by tracker label 0 to 6, where 0 is nobody. Both arrays count the pixels each label
  // holds, the second only those that are also the person's true pixels.
  std::array<int, 7> overlap{};
  std::array<int, 7> found{};
  PersonMatch match;
  for (int i = 0; i < sim::kPixelCount; ++i) {
    const int label = out.playerIndex[i];
    const bool truth =
        frames.extendedDepth[i].playerIndex == playerIndex && (inView == nullptr || inView[i] != 0);
    ++found[label];
    match.truePixels += truth ? 1 : 0;
    overlap[label] += truth ? 1 : 0;
  }
  for (int label = 1; label <= 6; ++label) {
    if (overlap[label] == 0) continue;
    // Intersection over union: 900 shared pixels out of 1000 true and 950 found gives 900 / 1050 =
    // 0.857. The strict comparison keeps the lower label on a tie, and a person no label overlaps
    // keeps slot -1.
    const double iou =
        static_cast<double>(overlap[label]) / (match.truePixels + found[label] - overlap[label]);
    if (iou > match.iou) {
      match.iou = iou;
      match.slot = label - 1;
    }
  }
  return match;
}

float JointError(const runtime::NUI_SKELETON_DATA& skeleton, int joint, sim::Vec3 truth) {
  const runtime::Vector4& p = skeleton.skeletonPositions[joint];
  return std::hypot(p.x - truth.x, p.y - truth.y, p.z - truth.z);
}

}  // namespace bttest
