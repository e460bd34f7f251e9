// The skeleton smoothing of the runtime: no bias on still joints, no lasting lag on
// steady movement, bounded deviation on jumps, fresh start per skeleton and per joint.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/SkeletonSmoother.h"

namespace {

using namespace runtime;

// Fills only skeleton slot 2, tracked under the given id with every joint tracked. Each joint sits
// at a fixed offset from the body position, so joint 3 is at (x+0.03, y-0.09, z). The joints are
// distinct, but they all move together when x, y or z changes.
NUI_SKELETON_FRAME FrameWith(std::uint32_t trackingId, float x, float y, float z) {
  NUI_SKELETON_FRAME frame{};
  NUI_SKELETON_DATA& s = frame.skeletonData[2];
  s.trackingState = NUI_SKELETON_TRACKED;
  s.trackingId = trackingId;
  s.position = {x, y, z, 1.0f};
  for (int j = 0; j < NUI_SKELETON_POSITION_COUNT; ++j) {
    s.skeletonPositions[j] = {x + 0.01f * j, y - 0.03f * j, z, 1.0f};
    s.skeletonPositionTrackingState[j] = NUI_SKELETON_POSITION_TRACKED;
  }
  return frame;
}

// Euclidean distance over x, y and z only; w is ignored.
float Distance(const Vector4& a, const Vector4& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

TEST(SkeletonSmootherTest, StillSkeletonComesOutExactly) {
  runtime::SkeletonSmoother smoother;
  const NUI_SKELETON_FRAME raw = FrameWith(7, 0.123f, -0.456f, 3.21f);
  // Thirty identical frames must come out exactly equal on every pass, not just the first. This
  // shows the smoother adds no drift or rounding to a still skeleton, either on its joints or on
  // the body position.
  for (int k = 0; k < 30; ++k) {
    NUI_SKELETON_FRAME frame = raw;
    smoother.Smooth(frame);
    for (int j = 0; j < NUI_SKELETON_POSITION_COUNT; ++j) {
      ASSERT_EQ(frame.skeletonData[2].skeletonPositions[j].x,
                raw.skeletonData[2].skeletonPositions[j].x);
      ASSERT_EQ(frame.skeletonData[2].skeletonPositions[j].y,
                raw.skeletonData[2].skeletonPositions[j].y);
      ASSERT_EQ(frame.skeletonData[2].skeletonPositions[j].z,
                raw.skeletonData[2].skeletonPositions[j].z);
    }
    ASSERT_EQ(frame.skeletonData[2].position.x, raw.skeletonData[2].position.x);
  }
}

TEST(SkeletonSmootherTest, SteadyWalkIsFollowedWithoutLagOnceSettled) {
  runtime::SkeletonSmoother smoother;
  // The step per frame at 30 frames per second: over 60 frames the body moves 2.4 m from x = -1.
  const float step = 1.2f / 30.0f;  // 1.2 m/s
  float worstEarly = 0.0f;
  for (int k = 0; k < 60; ++k) {
    const NUI_SKELETON_FRAME raw = FrameWith(3, -1.0f + step * k, 0.0f, 3.0f);
    NUI_SKELETON_FRAME frame = raw;
    smoother.Smooth(frame);
    const float error = Distance(frame.skeletonData[2].skeletonPositions[3],
                                 raw.skeletonData[2].skeletonPositions[3]);
    // Frame 0 is left out because a skeleton's first frame comes out at its raw point. Frames 1 to
    // 4 show how far the output trails the raw joint while the trend builds.
    if (k > 0 && k < 5) worstEarly = std::max(worstEarly, error);
    // From frame 40 on, joint 3 must lie within 1 mm of the raw joint.
    if (k >= 40) {
      ASSERT_LT(error, 0.001f) << "frame " << k;
    }
  }
  // The filter does smooth: while the trend builds up it trails the raw joint.
  EXPECT_GT(worstEarly, 0.005f);
}

TEST(SkeletonSmootherTest, JumpIsFollowedWithinTheDeviationBound) {
  runtime::SkeletonSmoother smoother;
  // One frame at the origin seeds the smoother's state for tracking id 3.
  NUI_SKELETON_FRAME first = FrameWith(3, 0.0f, 0.0f, 3.0f);
  smoother.Smooth(first);
  NUI_SKELETON_FRAME jumped = FrameWith(3, 0.5f, 0.0f, 3.0f);
  const NUI_SKELETON_FRAME raw = jumped;
  smoother.Smooth(jumped);
  // The error is measured on the body position, which jumps 0.5 m in x. The bound of 0.0401 leaves
  // float rounding room above 4 cm, and the error must also be nonzero.
  const float error = Distance(jumped.skeletonData[2].position, raw.skeletonData[2].position);
  EXPECT_GT(error, 0.0f);
  EXPECT_LE(error, 0.0401f);
}

TEST(SkeletonSmootherTest, NewSkeletonAndReappearingJointStartFromTheirRawPoints) {
  runtime::SkeletonSmoother smoother;
  NUI_SKELETON_FRAME frame = FrameWith(3, 0.0f, 0.0f, 3.0f);
  smoother.Smooth(frame);
  // Another person in the same slot: no trace of the first.
  NUI_SKELETON_FRAME other = FrameWith(4, 0.8f, 0.1f, 2.0f);
  // A copy is kept because Smooth rewrites the frame in place.
  const NUI_SKELETON_FRAME otherRaw = other;
  // The tracking id changes from 3 to 4 in the same slot. The output must equal the raw point
  // exactly, so nothing may pull it back toward the first person at (0, 0, 3).
  smoother.Smooth(other);
  EXPECT_EQ(Distance(other.skeletonData[2].position, otherRaw.skeletonData[2].position), 0.0f);

  // A joint lost for a frame is left alone, then restarts from where it reappears.
  NUI_SKELETON_FRAME lost = FrameWith(4, 0.8f, 0.1f, 2.0f);
  // Joint 5 is marked not tracked and given far-off values. The smoother must pass them through
  // untouched.
  lost.skeletonData[2].skeletonPositionTrackingState[5] = NUI_SKELETON_POSITION_NOT_TRACKED;
  lost.skeletonData[2].skeletonPositions[5] = {9.0f, 9.0f, 9.0f, 1.0f};
  smoother.Smooth(lost);
  EXPECT_EQ(lost.skeletonData[2].skeletonPositions[5].x, 9.0f);
  NUI_SKELETON_FRAME back = FrameWith(4, 0.8f, 0.1f, 2.0f);
  // Joint 5 returns at (1.5, 0.5, 2.5), far from its last tracked x of about 0.85. It must come
  // out exactly there, not blended from its old state.
  back.skeletonData[2].skeletonPositions[5] = {1.5f, 0.5f, 2.5f, 1.0f};
  smoother.Smooth(back);
  EXPECT_EQ(back.skeletonData[2].skeletonPositions[5].x, 1.5f);
  EXPECT_EQ(back.skeletonData[2].skeletonPositions[5].z, 2.5f);
}

}  // namespace
