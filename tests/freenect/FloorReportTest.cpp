// The real-sensor path reports the floor it finds in the levelled depth with every skeleton
// frame, as the runtime's floor plane: the program's measured installation height.
#include <gtest/gtest.h>

#include "runtime/freenect/FrameConverter.h"
#include "runtime/freenect/LevellingState.h"
#include "runtime/sim/RawRenderer.h"

namespace {

// Ten simulated noisy frames, at 30 a second, are run through the real-sensor path. The tilt
// reading is added before Current is read, so each frame is converted with a levelling rotation
// that already includes that frame. The floor plane comes from the last frame only.
runtime::Vector4 FloorAfterTenFrames(double heightCm, double pitchDeg, double rollDeg) {
  sim::Scene scene;
  scene.sensorHeightCm = heightCm;
  scene.sensorPitchDeg = pitchDeg;
  scene.sensorRollDeg = rollDeg;
  scene.noise = true;
  sim::RawRenderer renderer(scene);
  freenect::FrameConverter converter(nullptr);
  freenect::LevellingState levelling(true);
  freenect::ConvertedDepth converted;
  sim::RawFrame frame;
  freenect::RawDepthFrame depth;
  for (int i = 0; i < 10; ++i) {
    renderer.Render(i / 30.0, frame);
    levelling.Add(frame.tilt);
    depth.disparity = frame.disparity;
    converter.ConvertDepth(depth, levelling.Current(), converted);
  }
  return converted.skeletons.vFloorClipPlane;
}

TEST(FloorReportTest, ATiltedSensorReportsALevelFloorAtItsHeight) {
  // At 120 cm, pitched 5 degrees and rolled 3, the plane's normal must point straight up in
  // levelled axes, with the distance 1.20 m give or take 1 cm.
  const runtime::Vector4 floor = FloorAfterTenFrames(120.0, 5.0, 3.0);
  EXPECT_NEAR(floor.x, 0.0f, 1e-3f);
  EXPECT_NEAR(floor.y, 1.0f, 1e-3f);
  EXPECT_NEAR(floor.z, 0.0f, 1e-3f);
  EXPECT_NEAR(floor.w, 1.20f, 0.01f);
}

TEST(FloorReportTest, NoFloorInViewReportsNone) {
  // At 180 cm and pitched up 10 degrees, the test expects no floor to be found: a zero distance
  // and a zero normal component stand for "none".
  const runtime::Vector4 floor = FloorAfterTenFrames(180.0, 10.0, 0.0);
  EXPECT_EQ(floor.w, 0.0f);
  EXPECT_EQ(floor.y, 0.0f);
}

}  // namespace
