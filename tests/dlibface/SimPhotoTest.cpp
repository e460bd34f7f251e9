// The tracker on simulated people wearing a photographed face: found with the head hint at
// near, middle and far distances with the glabella where the simulator put it, followed while
// they face the sensor, and lost within a few frames once they turn away.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TrackerRig.h"
#include "runtime/dlibface/FacePhotoLoader.h"
#include "runtime/sim/ScenePhotos.h"
#include "runtime/sim/Simulator.h"
#include "sim/StandingScene.h"

namespace dlibfacetest {
namespace {

using runtime::FTHeadHints;

constexpr float kGlabellaTolerancePx = 2.0f;
constexpr double kFrameS = 1.0 / 30.0;

// The hints the program hands the tracker: the neck and head centre (ground truth here).
FTHeadHints HintsFor(const sim::PersonView& person) {
  const sim::Vec3 head = person.headCentre;
  return {{{head.x, head.y - 0.2f, head.z}, {head.x, head.y, head.z}}};
}

float GlabellaError(TrackerRig& rig, const sim::PersonView& person) {
  const auto found = rig.Glabella();
  if (!found) return INFINITY;
  const sim::Vec2 truth = person.face.shapePoints[runtime::kGlabellaPoint];
  return std::hypot(found->x - truth.x, found->y - truth.y);
}

// Where the person stands, and a height whose head is inside the picture there (the sensor
// at 75.5 cm sees heads up to about 140 cm at 1.5 m).
struct Placement {
  double z;
  double heightCm;
};

class SimPhotoTest : public testing::TestWithParam<Placement> {
 protected:
  void SetUp() override {
    m_photoFile = FacePhotoFile("grace_hopper.jpg");
    if (m_photoFile.empty()) GTEST_SKIP() << MissingPhotoMessage("grace_hopper.jpg");
  }

  // One person wearing the photo, facing the sensor and then, from 1 s, turning to face +x
  // (90 degrees away) by 1.3 s.
  sim::Scene TurningScene(Placement placement) const {
    const double z = placement.z;
    sim::Scene scene = simtest::StandingScene(placement.heightCm, 0.1, z);
    scene.people[0].path = {{0.0, 0.1, z, 0.0}, {1.0, 0.1, z, 0.0}, {1.3, 0.1, z, 90.0}};
    scene.people[0].facePhotoFile = m_photoFile;
    sim::LoadFacePhotos(scene, dlibface::LoadFacePhoto);
    return scene;
  }

  std::filesystem::path m_photoFile;
};

TEST_P(SimPhotoTest, FindsAndFollowsTheFaceThenLosesItWhenTurnedAway) {
  sim::Simulator simulator(TurningScene(GetParam()));
  TrackerRig rig;

  const sim::FrameSet& first = simulator.Render(0.0);
  Picture picture = Picture::FromSimulatedColour(first.color);
  picture.WritePng(testing::TempDir() + "dlibface_sim_photo_" +
                   std::to_string(static_cast<int>(GetParam().z * 10)) + "dm.png");
  const FTHeadHints hints = HintsFor(first.people[0]);
  ASSERT_EQ(rig.Step(picture, true, &hints), S_OK);
  EXPECT_LE(GlabellaError(rig, first.people[0]), kGlabellaTolerancePx);

  for (int frame = 1; frame * kFrameS < 1.0; frame += 5) {
    const sim::FrameSet& frames = simulator.Render(frame * kFrameS);
    picture = Picture::FromSimulatedColour(frames.color);
    const FTHeadHints followed = HintsFor(frames.people[0]);
    ASSERT_EQ(rig.Step(picture, false, &followed), S_OK) << "frame " << frame;
    EXPECT_LE(GlabellaError(rig, frames.people[0]), kGlabellaTolerancePx) << "frame " << frame;
  }

  // Turned away from 1.3 s: lost within a few frames.
  int framesUntilLost = 0;
  for (double t = 1.3; rig.Status() >= 0 && framesUntilLost < 10; t += kFrameS) {
    const sim::FrameSet& frames = simulator.Render(t);
    picture = Picture::FromSimulatedColour(frames.color);
    const FTHeadHints turned = HintsFor(frames.people[0]);
    rig.Step(picture, false, &turned);
    ++framesUntilLost;
  }
  EXPECT_LT(rig.Status(), 0);
  EXPECT_LE(framesUntilLost, 3);
}

INSTANTIATE_TEST_SUITE_P(Distances, SimPhotoTest,
                         testing::Values(Placement{1.5, 130.0}, Placement{2.5, 160.0},
                                         Placement{3.5, 175.0}),
                         [](const auto& info) {
                           return "At" + std::to_string(static_cast<int>(info.param.z * 10)) + "dm";
                         });

}  // namespace
}  // namespace dlibfacetest
