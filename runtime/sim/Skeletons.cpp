// Skeleton slot content from a posed body.
#include "runtime/sim/Skeletons.h"

#include "runtime/sim/Cameras.h"

namespace sim {

namespace {

bool InsideDepthImage(Vec3 p) {
  // Written as a negation so that a NaN depth also returns false; points at or behind the camera
  // plane are never projected.
  if (!(p.z > 0.0f)) return false;
  const Vec2 d = kDepthCamera.Project(p);
  // The bounds are strict, so a projection exactly on column 0, row 0, x = 640 or y = 480 counts
  // as outside.
  return d.x > 0.0f && d.y > 0.0f && d.x < static_cast<float>(kImageWidth) &&
         d.y < static_cast<float>(kImageHeight);
}

runtime::Vector4 Point(Vec3 p) {
  return {p.x, p.y, p.z, 1.0f};
}

}  // namespace

runtime::NUI_SKELETON_DATA ObserveSkeleton(const Body& body) {
  runtime::NUI_SKELETON_DATA data{};
  const Vec3 hip = body.joints[runtime::NUI_SKELETON_POSITION_HIP_CENTER];
  // If the hip falls outside the image, the slot stays zeroed and the person is not tracked at
  // all.
  if (!InsideDepthImage(hip)) return data;
  data.trackingId = static_cast<std::uint32_t>(body.playerIndex);
  data.position = Point(hip);
  // A hip at z = 4.5 fills only the slot position; every joint position and joint state stays
  // zeroed.
  if (hip.z > kSkeletonRangeM) {
    data.trackingState = runtime::NUI_SKELETON_POSITION_ONLY;
    return data;
  }
  data.trackingState = runtime::NUI_SKELETON_TRACKED;
  for (int j = 0; j < runtime::NUI_SKELETON_POSITION_COUNT; ++j) {
    data.skeletonPositions[j] = Point(body.joints[j]);
    // With the hip tracked, each joint is judged on its own, so a hand off the image edge is not
    // tracked while the body is.
    data.skeletonPositionTrackingState[j] = InsideDepthImage(body.joints[j])
                                                ? runtime::NUI_SKELETON_POSITION_TRACKED
                                                : runtime::NUI_SKELETON_POSITION_NOT_TRACKED;
  }
  return data;
}

}  // namespace sim
