/*
 * Renders the demo scene at fixed times and checks what it shows. While standing, two tracked
 * people face the sensor, their heights read within 1 cm and their readouts stay inside the
 * picture. No face is visible while they walk, the room is empty at 19.5 s, and 20.5 s shows the
 * same scene time as 0.5 s.
 */
#include <gtest/gtest.h>

#include "runtime/sim/Cameras.h"
#include "runtime/sim/DemoScene.h"
#include "runtime/sim/Simulator.h"
#include "sim/ReadHeight.h"

namespace {

// The readout's digits: 48 x 64 picture pixels, the first centred 50 pixels left of and 80
// above the face point, the unit (60 wide) ending about 135 pixels right of it.
bool ReadoutInsidePicture(sim::Vec2 face) {
  // Half a digit is 24 wide and 32 tall, so the top edge lies 112 above the face point and the
  // leftmost edge 74.1 left of it. The unit, centred 104.9 to the right, ends at 134.9.
  return face.y - 80.0f - 32.0f >= 0.0f && face.x - 50.1f - 24.0f >= 0.0f &&
         face.x + 104.9f + 30.0f <= static_cast<float>(sim::kImageWidth);
}

TEST(DemoSceneTest, BothStandWithReadoutsWhollyInThePicture) {
  sim::Simulator simulator(sim::DemoScene());
  for (double t : {5.0, 7.5, 13.0, 15.0}) {
    const sim::FrameSet& f = simulator.Render(t);
    ASSERT_EQ(f.people.size(), 2u);
    for (const sim::PersonView& p : f.people) {
      SCOPED_TRACE(testing::Message() << "t " << t << ", player " << p.playerIndex);
      EXPECT_EQ(f.skeletons[p.playerIndex - 1].trackingState, runtime::NUI_SKELETON_TRACKED);
      ASSERT_EQ(p.face.visibility, sim::FaceVisibility::Visible);
      EXPECT_TRUE(ReadoutInsidePicture(p.face.shapePoints[runtime::kGlabellaPoint]));
      const auto height = simtest::ReadHeightCm(f, p, 75.5f);
      ASSERT_TRUE(height.has_value());
      EXPECT_LE(std::abs(*height - static_cast<int>(p.heightCm)), 1);
    }
  }
}

TEST(DemoSceneTest, NobodyFacesTheSensorWhileWalkingAndTheRoomEmptiesBeforeTheLoop) {
  sim::Simulator simulator(sim::DemoScene());
  for (double t : {1.5, 10.0, 17.5}) {
    for (const sim::PersonView& p : simulator.Render(t).people)
      EXPECT_NE(p.face.visibility, sim::FaceVisibility::Visible) << "t " << t;
  }
  for (const runtime::NUI_SKELETON_DATA& s : simulator.Render(19.5).skeletons)
    EXPECT_EQ(s.trackingState, runtime::NUI_SKELETON_NOT_TRACKED);
  EXPECT_EQ(simulator.Render(20.5).sceneTime, simulator.Render(0.5).sceneTime);
}

}  // namespace
