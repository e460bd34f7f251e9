/*
 * Turns 68 landmarks into named points. The glabella and eye centres are means of consecutive
 * landmarks. The 20-point shape copies landmarks through a table, and its two -1 entries are
 * computed afterwards from the glabella and the nose tip (landmark 30).
 */
#include "runtime/dlibface/FaceShape.h"

namespace dlibface {

using runtime::FT_VECTOR2D;

namespace {

FT_VECTOR2D Mean(const Landmarks& landmarks, int first, int count) {
  FT_VECTOR2D sum{0.0f, 0.0f};
  for (int i = first; i < first + count; ++i) {
    sum.x += landmarks[i].x;
    sum.y += landmarks[i].y;
  }
  return {sum.x / static_cast<float>(count), sum.y / static_cast<float>(count)};
}

}  // namespace

FT_VECTOR2D Glabella(const Landmarks& landmarks) {
  return Mean(landmarks, 21, 2);
}

FT_VECTOR2D RightEyeCentre(const Landmarks& landmarks) {
  return Mean(landmarks, 36, 6);
}

FT_VECTOR2D LeftEyeCentre(const Landmarks& landmarks) {
  return Mean(landmarks, 42, 6);
}

ShapePoints ShapeFromLandmarks(const Landmarks& landmarks) {
  static constexpr int kFromLandmark[kShapePointCount] = {17, 21, 22, 26, 36, 39, 42, 45, 30, 48,
                                                          54, 51, 57, 8,  -1, -1, 2,  14, 4,  12};
  ShapePoints shape{};
  for (int i = 0; i < kShapePointCount; ++i) {
    if (kFromLandmark[i] >= 0) {
      shape[i] = landmarks[kFromLandmark[i]];
    }
  }
  const FT_VECTOR2D glabella = Glabella(landmarks);
  const FT_VECTOR2D nose = landmarks[30];
  shape[runtime::kGlabellaPoint] = glabella;
  // With the glabella at (100, 80) and the nose tip at (100, 130), the forehead point lands at
  // (100, 40), moved up by 0.8 of their 50-pixel distance.
  shape[14] = {glabella.x + 0.8f * (glabella.x - nose.x),
               glabella.y + 0.8f * (glabella.y - nose.y)};
  return shape;
}

}  // namespace dlibface
