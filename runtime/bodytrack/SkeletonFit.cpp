/*
 * Fits one person's skeleton from the grid cells they cover. A first pass over the cells finds the
 * highest cell, whether any cell lies on the view's top edge, and the sum of their points; the
 * height of that top cell above the floor sets the scale of every proportion. The head, shoulder
 * centre, spine and hip centre come from the mean place of cells in horizontal slices near a
 * lateral axis, which is taken from the head slice. Arms and legs are placed by proportion, with a
 * hand moved out to the silhouette's edge when the arm reaches wide. Every joint goes through one
 * helper that turns floor axes into a point and lowers its tracking state when the top is cut or
 * the point falls outside the picture.
 */
#include "runtime/bodytrack/SkeletonFit.h"

#include <algorithm>
#include <cmath>

namespace bodytrack {

using namespace runtime;

namespace {

// Added to a slice's mean distance, because the sensor sees only the front surface and the joint
// lies behind it.
constexpr float kHeadDepthM = 0.065f;  // head centre behind the visible face and hair
constexpr float kTorsoDepthM = 0.07f;  // body axis behind the visible chest
// A body slice spans 10 cm in all, centred on the joint's height.
constexpr float kSliceM = 0.05f;       // half height of a measured slice
constexpr float kAxisReachM = 0.15f;   // a slice's cells within this of the axis
// With fewer cells than this, a central joint falls back to the axis and bodyDistance and is
// inferred.
constexpr int kMinSliceCells = 3;

// Half the height of a head for a standing height (m): heads grow slower than bodies.
float HeadHalfHeight(float height) {
  // For example, 1.72 m gives 0.06 + 0.0516 = 0.1116 m, so a head about 22 cm tall; 1.0 m gives
  // 0.09 m, so 18 cm.
  return 0.06f + 0.03f * height;
}

struct Slice {
  int cells = 0;
  double lateral = 0.0;
  double distance = 0.0;
};

// Mean place of the cells between two heights, within `reach` of a lateral place.
Slice MeasureSlice(const DepthGrid& grid, std::span<const std::int32_t> cells, float low,
                   float high, float axis, float reach) {
  Slice slice;
  for (const std::int32_t c : cells) {
    const float h = grid.aboveFloor[c];
    if (h < low || h > high || std::fabs(grid.lateral[c] - axis) > reach) continue;
    ++slice.cells;
    slice.lateral += grid.lateral[c];
    slice.distance += grid.distance[c];
  }
  // An empty slice keeps a lateral place and distance of zero, so callers check `cells` before
  // using them.
  if (slice.cells > 0) {
    slice.lateral /= slice.cells;
    slice.distance /= slice.cells;
  }
  return slice;
}

// Projects a camera-space point with the frame's pinhole intrinsics, with v growing downward. A
// point at or behind the camera, or one with NaN depth (the comparison is negated), is outside;
// where an in-view mask exists, the pixel must also be marked.
bool InsidePicture(const DepthFrame& frame, Vec3 p) {
  if (!(p.z > 0.0f)) return false;
  const Intrinsics& k = frame.intrinsics;
  const float u = k.cx + k.fx * p.x / p.z;
  const float v = k.cy - k.fy * p.y / p.z;
  if (!(u >= 0.0f && v >= 0.0f && u < static_cast<float>(frame.width) &&
        v < static_cast<float>(frame.height))) {
    return false;
  }
  // The mask is row-major with the frame's width, indexed by the truncated u and v.
  return frame.inView == nullptr ||
         frame.inView[static_cast<std::size_t>(v) * frame.width + static_cast<std::size_t>(u)] != 0;
}

}  // namespace

void FitSkeleton(const DepthGrid& grid, const FloorAxes& axes, const DepthFrame& frame,
                 std::span<const std::int32_t> cells, bool full, NUI_SKELETON_DATA& out) {
  // With no cells, `out` is left untouched, the position included.
  if (cells.empty()) return;
  float top = -1e9f;
  float topLateral = 0.0f;
  bool topCut = false;
  Vec3 sum;
  for (const std::int32_t c : cells) {
    if (grid.aboveFloor[c] > top) {
      top = grid.aboveFloor[c];
      topLateral = grid.lateral[c];
    }
    // A single cell on the view's top edge is enough to make every joint inferred at best, because
    // the true height is then unknown.
    topCut = topCut || grid.OnViewTop(c);
    sum = sum + grid.point[c];
  }
  const float height = top;
  // A 1.72 m top gives scale 1, so the limb offsets below are metres for a person of that height.
  const float scale = height / 1.72f;
  const float headHalf = HeadHalfHeight(height);

  // The head slice runs from 1.4 head halves below the top to 1 m above it, which in effect has no
  // upper limit, and stays within 0.2 m of the top cell laterally. At 1.72 m it starts at 1.564 m.
  const Slice head = MeasureSlice(grid, cells, top - 1.4f * headHalf, top + 1.0f, topLateral, 0.2f);
  const float axis = head.cells > 0 ? static_cast<float>(head.lateral) : topLateral;
  // At 1.72 m: shoulders at 1.72 − 0.2232 − 0.0516 = 1.445 m, hips at 0.912 m, and spine at 0.912
  // + 0.35 × 0.534 = 1.098 m.
  const float shoulderHeight = top - 2.0f * headHalf - 0.03f * height;
  const float hipHeight = 0.53f * height;
  const float spineHeight = hipHeight + 0.35f * (shoulderHeight - hipHeight);
  auto bodySlice = [&](float at) {
    return MeasureSlice(grid, cells, at - kSliceM, at + kSliceM, axis, kAxisReachM);
  };
  const Slice shoulders = bodySlice(shoulderHeight);
  const Slice spine = bodySlice(spineHeight);
  const Slice hips = bodySlice(hipHeight);

  // The body's distance along the floor, for joints without a slice of their own.
  const Slice* reference = hips.cells > 0 ? &hips : spine.cells > 0 ? &spine : &shoulders;
  // Both the slice distance and the fallback (the cells' mean point taken along the floor's
  // forward axis) get the torso depth added.
  const float bodyDistance =
      (reference->cells > 0 ? static_cast<float>(reference->distance)
                            : Dot(axes.forward, sum * (1.0f / static_cast<float>(cells.size())))) +
      kTorsoDepthM;

  const float count = static_cast<float>(cells.size());
  const Vec3 centre = sum * (1.0f / count);
  out.position = {centre.x, centre.y, centre.z, 1.0f};
  // The joint arrays are written only when `full` is set.
  if (!full) return;

  // A joint is tracked only when it is measured and the top is not cut. Falling outside the
  // picture overrides both and makes it not tracked.
  auto set = [&](int joint, float lateral, float h, float distance, bool measured) {
    const Vec3 p = axes.Point(lateral, h, distance);
    out.skeletonPositions[joint] = {p.x, p.y, p.z, 1.0f};
    NUI_SKELETON_POSITION_TRACKING_STATE state =
        measured && !topCut ? NUI_SKELETON_POSITION_TRACKED : NUI_SKELETON_POSITION_INFERRED;
    if (!InsidePicture(frame, p)) state = NUI_SKELETON_POSITION_NOT_TRACKED;
    out.skeletonPositionTrackingState[joint] = state;
  };
  auto central = [&](int joint, const Slice& slice, float h, float depth) {
    const bool measured = slice.cells >= kMinSliceCells;
    set(joint, measured ? static_cast<float>(slice.lateral) : axis, h,
        measured ? static_cast<float>(slice.distance) + depth : bodyDistance, measured);
  };
  central(NUI_SKELETON_POSITION_HEAD, head, top - headHalf, kHeadDepthM);
  central(NUI_SKELETON_POSITION_SHOULDER_CENTER, shoulders, shoulderHeight, kTorsoDepthM);
  central(NUI_SKELETON_POSITION_SPINE, spine, spineHeight, kTorsoDepthM);
  central(NUI_SKELETON_POSITION_HIP_CENTER, hips, hipHeight, kTorsoDepthM);

  // Arms: a hand reaching out lies at the silhouette's extreme between hip and shoulder
  // height; otherwise the arm hangs beside the body.
  const float shoulderWidth = 0.175f * scale;
  for (int side = 0; side < 2; ++side) {
    const float sign = side == 0 ? 1.0f : -1.0f;  // the person's left is the sensor's right
    const int shoulder =
        side == 0 ? NUI_SKELETON_POSITION_SHOULDER_LEFT : NUI_SKELETON_POSITION_SHOULDER_RIGHT;
    const float shoulderLateral = axis + sign * shoulderWidth;
    const float armTop = shoulderHeight - 0.02f * scale;
    float reach = 0.0f;
    float handHeight = armTop - 0.63f * scale;
    for (const std::int32_t c : cells) {
      const float h = grid.aboveFloor[c];
      const float outward = sign * (grid.lateral[c] - axis);
      // Only cells from 10 cm below the hip to 10 cm above the shoulder count. Because `reach`
      // starts at 0, only cells on this side of the axis can win, and the hand height follows
      // whichever cell lies farthest out.
      if (h < hipHeight - 0.1f || h > shoulderHeight + 0.1f || outward <= reach) continue;
      reach = outward;
      handHeight = h;
    }
    float handLateral = axis + sign * 0.2f * scale;
    // At scale 1, reaching counts only beyond 0.475 m from the axis; otherwise the hand hangs 0.2
    // m out, and the height found above is discarded.
    if (reach > shoulderWidth + 0.3f * scale) {
      handLateral = axis + sign * reach;
    } else {
      handHeight = armTop - 0.63f * scale;
    }
    auto along = [&](float t) {
      return std::pair{shoulderLateral + t * (handLateral - shoulderLateral),
                       armTop + t * (handHeight - armTop)};
    };
    set(shoulder, shoulderLateral, armTop, bodyDistance, false);
    // Elbow and wrist lie 48% and 87% of the way from shoulder to hand. `shoulder + 1..3` relies
    // on elbow, wrist and hand directly following the shoulder in the joint numbering.
    const auto [elbowLateral, elbowHeight] = along(0.48f);
    set(shoulder + 1, elbowLateral, elbowHeight, bodyDistance, false);
    const auto [wristLateral, wristHeight] = along(0.87f);
    set(shoulder + 2, wristLateral, wristHeight, bodyDistance, false);
    set(shoulder + 3, handLateral, handHeight, bodyDistance, false);

    // Legs: the mean lateral place of the cells on this side, below the knees.
    const int hip = side == 0 ? NUI_SKELETON_POSITION_HIP_LEFT : NUI_SKELETON_POSITION_HIP_RIGHT;
    // The leg slice runs from 8% to 30% of height (0.14 to 0.52 m at 1.72 m), laterally from the
    // axis to 0.24 scale out on this side.
    const Slice leg = MeasureSlice(grid, cells, 0.08f * height, 0.3f * height,
                                   axis + sign * 0.12f * scale, 0.12f * scale);
    const float legLateral =
        leg.cells >= kMinSliceCells ? static_cast<float>(leg.lateral) : axis + sign * 0.1f * scale;
    set(hip, axis + sign * 0.09f * scale, hipHeight, bodyDistance, false);
    set(hip + 1, legLateral, 0.28f * height, bodyDistance, false);
    set(hip + 2, legLateral, 0.045f * height, bodyDistance, false);
    set(hip + 3, legLateral, 0.02f * height, bodyDistance - 0.08f * scale, false);
  }
}

}  // namespace bodytrack
