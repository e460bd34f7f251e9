// The landmark filter: a still face trembling by a fraction of a pixel comes out nearly still,
// a face that moves is followed closely and has caught up within half a second of a real
// change, and a jump or a reset takes the new face as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "runtime/dlibface/LandmarkFilter.h"

namespace {

using dlibface::LandmarkFilter;
using dlibface::Landmarks;

constexpr float kFrameS = 1.0f / 30.0f;

// A face of landmarks spread over a box whose eyes lie `eyeDistance` apart, shifted by (dx, dy).
Landmarks Face(float eyeDistance, float dx, float dy) {
  Landmarks face{};
  for (int i = 0; i < dlibface::kLandmarkCount; ++i) {
    face[i] = {dx + eyeDistance * static_cast<float>(i % 9) / 4.0f,
               dy + eyeDistance * static_cast<float>(i / 9) / 4.0f};
  }
  for (int i = 36; i < 42; ++i) face[i] = {dx, dy};
  for (int i = 42; i < 48; ++i) face[i] = {dx + eyeDistance, dy};
  return face;
}

float Glabella(const Landmarks& face) {
  return dlibface::Glabella(face).y;
}

TEST(LandmarkFilterTest, AStillFaceTremblingByHalfAPixelStaysWithinAFifth) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> tremble(-0.5f, 0.5f);
  LandmarkFilter filter;
  const float truth = Glabella(Face(12.0f, 300.0f, 100.0f));
  float largest = 0.0f;
  for (int frame = 0; frame < 300; ++frame) {
    const float y = Glabella(
        filter.Filter(Face(12.0f, 300.0f + tremble(random), 100.0f + tremble(random)), kFrameS));
    if (frame >= 30) largest = std::max(largest, std::fabs(y - truth));
  }
  EXPECT_LT(largest, 0.2f);
}

struct ChangeCase {
  const char* name;
  float eyeDistance;  // pixels
  float rise;         // pixels the face moves up
  float riseS;        // over this long
};

class LandmarkFilterChangeTest : public testing::TestWithParam<ChangeCase> {};

// A child stepping onto a box, a person straightening up: the filtered face has caught up to
// within half a pixel half a second after the change began.
TEST_P(LandmarkFilterChangeTest, FollowsARealChangeWithinHalfASecond) {
  const ChangeCase& c = GetParam();
  LandmarkFilter filter;
  for (int frame = 0; frame < 30; ++frame)
    filter.Filter(Face(c.eyeDistance, 300.0f, 200.0f), kFrameS);
  float y = 0.0f;
  for (int frame = 1; frame * kFrameS <= 0.5f + 1e-4f; ++frame) {
    const float t = static_cast<float>(frame) * kFrameS;
    const float done = std::min(t / c.riseS, 1.0f);
    y = Glabella(filter.Filter(Face(c.eyeDistance, 300.0f, 200.0f - done * c.rise), kFrameS));
  }
  EXPECT_NEAR(y, Glabella(Face(c.eyeDistance, 300.0f, 200.0f - c.rise)), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Changes, LandmarkFilterChangeTest,
                         testing::Values(ChangeCase{"ChildOnABoxAt2m", 17.0f, 50.0f, 0.3f},
                                         ChangeCase{"SmallStepAt4m", 8.0f, 4.0f, 0.2f},
                                         ChangeCase{"SlowRiseAt3m", 11.0f, 10.0f, 0.4f}),
                         [](const auto& info) { return info.param.name; });

TEST(LandmarkFilterTest, AJumpOrAResetTakesTheNewFaceAsItIs) {
  LandmarkFilter filter;
  for (int frame = 0; frame < 10; ++frame) filter.Filter(Face(12.0f, 300.0f, 100.0f), kFrameS);
  const Landmarks jumped = Face(12.0f, 300.0f, 110.0f);  // almost one eye distance
  EXPECT_FLOAT_EQ(Glabella(filter.Filter(jumped, kFrameS)), Glabella(jumped));

  const Landmarks near = Face(12.0f, 300.0f, 111.0f);
  EXPECT_NE(Glabella(filter.Filter(near, kFrameS)), Glabella(near));
  filter.Reset();
  EXPECT_FLOAT_EQ(Glabella(filter.Filter(near, kFrameS)), Glabella(near));
}

}  // namespace
