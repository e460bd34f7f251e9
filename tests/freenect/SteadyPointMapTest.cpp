// A still scene through the real-sensor conversion: the colour-to-depth point map names the
// same depth pixel for a colour pixel frame after frame. Where several raw pixels meet on one
// colour pixel the nearest wins; with the sensor's depth noise deciding which of a still
// surface's neighbouring pixels that is, the depth-image row under a still face changed from
// frame to frame, and the height read there with it.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/freenect/FrameConverter.h"
#include "runtime/freenect/LevellingState.h"
#include "runtime/sim/RawRenderer.h"

namespace {

TEST(SteadyPointMapTest, AStillSceneKeepsItsPointsFrameAfterFrame) {
  sim::Scene scene;
  scene.noise = true;
  sim::Person person;
  person.heightCm = 170.0;
  person.path = {{0.0, 0.0, 3.0, 0.0}};  // time, x, z, facing
  scene.people.push_back(person);
  sim::RawRenderer renderer(scene);
  freenect::FrameConverter converter(nullptr);
  freenect::LevellingState levelling(true);
  freenect::ConvertedDepth converted;
  sim::RawFrame frame;
  freenect::RawDepthFrame depth;
  std::vector<runtime::NUI_DEPTH_IMAGE_POINT> before(freenect::kRawPixelCount);
  std::vector<runtime::NUI_DEPTH_IMAGE_POINT> now(freenect::kRawPixelCount);
  int compared = 0;
  int changed = 0;
  for (int i = 0; i < 40; ++i) {
    renderer.Render(i / 30.0, frame);
    levelling.Add(frame.tilt);
    depth.disparity = frame.disparity;
    converter.ConvertDepth(depth, levelling.Current(), converted);
    converted.WritePointMap(now.data(), now.size());
    // Points within 3.5 m, after the first second, once the filter has settled. Unsteadied,
    // about one in eight changed from frame to frame; silhouettes and holes still change.
    if (i > 30) {
      for (std::size_t p = 0; p < now.size(); ++p) {
        if (now[p].x < 0 || before[p].x < 0 || now[p].depth > 3500) continue;
        ++compared;
        changed += now[p].x != before[p].x || now[p].y != before[p].y;
      }
    }
    before.swap(now);
  }
  ASSERT_GT(compared, 100000);
  EXPECT_LT(changed, compared / 20) << changed << " of " << compared << " points changed";
}

}  // namespace
