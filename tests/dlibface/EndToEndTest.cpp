// The whole program headless over the simulated sensor with only the parts a real sensor
// uses: people found in depth, faces found in the colour pictures by the dlib tracker. Two
// people wearing photographed faces stand facing the sensor; every height drawn is theirs.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "TrackerRig.h"
#include "entry/MeasurementLog.h"
#include "entry/SnapshotMode.h"
#include "runtime/dlibface/FacePhotoLoader.h"
#include "runtime/sim/ScenePhotos.h"
#include "sim/StandingScene.h"
#include "support/TempDir.h"

namespace {

constexpr int kToleranceCm = 2;

TEST(EndToEndTest, TwoPhotographedPeopleReadTheirHeightsWithDepthAndDlibTracking) {
  // The astronaut where the shared data holds her, else Grace Hopper twice.
  const std::filesystem::path hopper = dlibfacetest::FacePhotoFile("grace_hopper.jpg");
  std::filesystem::path second = dlibfacetest::FacePhotoFile("astronaut.png");
  if (hopper.empty()) GTEST_SKIP() << dlibfacetest::MissingPhotoMessage("grace_hopper.jpg");
  if (second.empty()) second = hopper;
  // On the left, further away; on the right, nearer and shorter.
  sim::Scene scene;
  scene.durationS = 60.0;
  scene.loop = false;
  scene.people = {simtest::StandingPerson(165.0, -0.45, 3.3),
                  simtest::StandingPerson(125.0, 0.45, 2.2)};
  scene.people[0].facePhotoFile = hopper;
  scene.people[1].facePhotoFile = second;
  sim::LoadFacePhotos(scene, dlibface::LoadFacePhoto);

  testsupport::TempDir dir;
  testsupport::InstallImages(dir.path());
  entry::Options options;
  options.source = entry::Options::Source::kScene;
  options.tracking = sim::Tracking::kDepth;
  options.faceTracker = entry::FaceTracker::kDlib;
  options.snapshotPath = (dir.path() / "shot.png").string();
  options.measurementsPath = (dir.path() / "log.csv").string();
  options.frames = 60;
  options.width = 640;
  options.height = 480;
  options.heightText = "75.5";
  ASSERT_EQ(entry::RunSnapshot(options, scene, dir.WithSlash()), 0);
  std::filesystem::copy_file(dir.path() / "shot.png",
                             testing::TempDir() + "dlibface_end_to_end.png",
                             std::filesystem::copy_options::overwrite_existing);

  std::istringstream log(testsupport::ReadFile(dir.path() / "log.csv"));
  std::string line;
  int rowsLeft = 0;
  int rowsRight = 0;
  bool usersRead[2] = {false, false};
  while (std::getline(log, line)) {
    const auto row = entry::ParseMeasurementRow(line);
    if (!row) continue;
    const Measurement& m = row->measurement;
    // The person on the left has their face left of the picture's middle.
    const bool left = m.faceX < 320.0f;
    const int truth = left ? 165 : 125;
    EXPECT_LE(std::abs(m.heightCm - truth), kToleranceCm) << line;
    (left ? rowsLeft : rowsRight)++;
    usersRead[m.userIndex == 0 ? 0 : 1] = true;
  }
  EXPECT_GT(rowsLeft, 0);
  EXPECT_GT(rowsRight, 0);
  EXPECT_TRUE(usersRead[0] && usersRead[1]);
}

}  // namespace
