// The round trip: a simulated scene recorded as the real sensor would deliver it (typical
// intrinsics, quantised disparity with noise and holes, colour camera aside, a sensor pitched
// and rolled) and replayed through the real-sensor runtime and the whole program (people from
// depth, faces found by dlib in the colour picture). The height the readout shows must be the
// person's true height within 3 cm, and within 1.5 cm on average over the cases; without the
// levelling the tilted cases must fail, which shows the test measures what it claims.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "display/HeightReadout.h"
#include "runtime/dlibface/FacePhotoLoader.h"
#include "runtime/freenect/FreenectRuntime.h"
#include "runtime/sim/RawRecorder.h"
#include "runtime/sim/ScenePhotos.h"
#include "support/DataDir.h"
#include "support/ManualClock.h"
#include "support/SensorFixture.h"
#include "support/SensorTestDialog.h"
#include "support/TempDir.h"

namespace {

struct RoundTripCase {
  double heightCm;
  double x;
  double z;
  double sensorCm;
  double pitchDeg;
  double rollDeg;
};

// Frames recorded per case (0.6 s), and the picture whose heights are read: the face tracker
// and the smoothing have settled by then.
constexpr int kFrames = 18;

std::filesystem::path FacePhotoFile() {
  return testsupport::DataDir() / "faces" / "grace_hopper.jpg";
}

// Records the case's scene and replays it through the program; the heights shown for user
// record 0 in the passes after the first few.
std::vector<std::int32_t> ShownHeights(const RoundTripCase& c, bool levelling) {
  sim::Scene scene;
  scene.sensorHeightCm = c.sensorCm;
  scene.sensorPitchDeg = c.pitchDeg;
  scene.sensorRollDeg = c.rollDeg;
  scene.noise = true;
  sim::Person person;
  person.heightCm = c.heightCm;
  person.path = {{0.0, c.x, c.z, 0.0}};
  person.facePhotoFile = FacePhotoFile();
  scene.people = {person};
  sim::LoadFacePhotos(scene, dlibface::LoadFacePhoto);

  testsupport::TempDir temp;
  const std::filesystem::path folder = temp.path() / "recording";
  sim::RawRecorder recorder(scene);
  EXPECT_EQ(recorder.Record(folder, kFrames, 1000.0), "");

  auto runtime = freenect::FreenectRuntime::ForRecording(folder, false, nullptr);
  runtime->SetLevelling(levelling);
  platform::headless::HeadlessShell shell{{}};
  testsupport::FakeCanvas canvas;
  testsupport::ManualClock clock;
  testsupport::SensorTestDialog dialog{shell, canvas, clock, *runtime};
  EXPECT_EQ(dialog.OpenSensor(), S_OK);
  std::vector<std::int32_t> heights;
  for (int pass = 0; pass < kFrames; ++pass) {
    runtime->AdvanceTo(static_cast<std::uint32_t>(pass * 1000 / 30 + 1));
    clock.now += 34;
    dialog.OnKickIdle(0, 0);
    const TrackedUser& user = dialog.m_users[0];
    if (pass < 6 || user.skeletonSlot == -1 || !user.faceTracked || user.shapePointCount <= 15) {
      continue;
    }
    const int cx = static_cast<int>(user.shapePoints[15].x);
    const int cy = static_cast<int>(user.shapePoints[15].y);
    if (cx < 0 || cy < 0 || cx >= 640 || cy >= 480) {
      continue;
    }
    const runtime::NUI_DEPTH_IMAGE_POINT point = dialog.m_pDepthPoints[cy * 640 + cx];
    if (point.x < 0 || point.y < 0 || point.x >= 640 || point.y >= 480) {
      continue;
    }
    const std::uint32_t depthMm = dialog.m_depthPixels[point.y * 640 + point.x] >> 3u;
    const std::optional<std::int32_t> height =
        HeightFromDepth(point.y, depthMm, static_cast<float>(c.sensorCm));
    if (depthMm != 0 && height) {
      heights.push_back(*height);
    }
  }
  dialog.CloseSensor();
  return heights;
}

// The shown height is truncated to whole centimetres: compare its middle, +0.5 cm.
double Error(std::int32_t shown, double truthCm) {
  return shown + 0.5 - truthCm;
}

const RoundTripCase kCases[] = {
    {172, -0.3, 2.5, 120, 5, 3}, {150, 0.2, 2.4, 75.5, 0, 0},  {200, 0.0, 3.0, 120, -5, 0},
    {105, 0.3, 2.0, 75.5, 5, 0}, {185, -0.4, 4.0, 120, 0, 3},  {130, 0.0, 3.5, 75.5, -5, 3},
    {165, 0.5, 2.2, 120, 5, 0},  {120, -0.2, 1.8, 75.5, 0, 3},
};

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(FacePhotoFile())) {
      GTEST_SKIP() << "no face photograph at " << FacePhotoFile();
    }
  }
};

TEST_P(RoundTripTest, ShownHeightIsTheTrueHeight) {
  const RoundTripCase& c = GetParam();
  const std::vector<std::int32_t> heights = ShownHeights(c, true);
  ASSERT_GE(heights.size(), 6u) << "the face was not followed";
  double sum = 0.0;
  double worst = 0.0;
  for (std::int32_t shown : heights) {
    sum += Error(shown, c.heightCm);
    worst = std::max(worst, std::abs(Error(shown, c.heightCm)));
  }
  const double mean = sum / static_cast<double>(heights.size());
  std::printf(
      "round trip %5.1f cm at %.1f m, sensor %5.1f cm, pitch %+3.0f, roll %+3.0f: "
      "%zu readings, mean error %+.2f cm, largest %.2f cm\n",
      c.heightCm, c.z, c.sensorCm, c.pitchDeg, c.rollDeg, heights.size(), mean, worst);
  EXPECT_LE(worst, 3.0);
  EXPECT_LE(std::abs(mean), 1.5);
}

INSTANTIATE_TEST_SUITE_P(PeopleAndSensors, RoundTripTest, ::testing::ValuesIn(kCases));

// The same tilted scenes without levelling: the test above would fail them.
TEST(RoundTripWithoutLevellingTest, TiltedSensorsGiveWrongHeights) {
  if (!std::filesystem::exists(FacePhotoFile())) {
    GTEST_SKIP() << "no face photograph at " << FacePhotoFile();
  }
  for (const RoundTripCase& c : {kCases[2], kCases[3]}) {
    const std::vector<std::int32_t> heights = ShownHeights(c, false);
    double worst = 0.0;
    for (std::int32_t shown : heights) {
      worst = std::max(worst, std::abs(Error(shown, c.heightCm)));
    }
    std::printf("without levelling, pitch %+3.0f: %zu readings, largest error %.1f cm\n",
                c.pitchDeg, heights.size(), worst);
    // Either the face is lost (its hint points elsewhere) or the height is plainly wrong.
    EXPECT_TRUE(heights.empty() || worst > 3.0) << c.heightCm;
  }
}

}  // namespace
