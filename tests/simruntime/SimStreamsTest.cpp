// What the simulated sensor's streams add to the runtime contract (RuntimeContractTest): the
// manual clock's frame times, each frame's own rendered point map, near mode.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "runtime/ReleasePtr.h"
#include "runtime/sim/SimRuntime.h"
#include "runtime/sim/Simulator.h"
#include "sim/StandingScene.h"
#include "support/SensorStreams.h"

namespace {

using namespace runtime;

// A person walking across the picture, so that every frame differs.
sim::Scene WalkingScene() {
  sim::Scene scene = simtest::StandingScene(170.0, -1.0, 3.0, 90.0);
  scene.people[0].path.push_back({4.0, 1.0, 3.0, 90.0});
  return scene;
}

class SimStreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    INuiSensor* created = nullptr;
    ASSERT_EQ(runtime.NuiCreateSensorByIndex(0, &created), S_OK);
    sensor.reset(created);
    ASSERT_NO_FATAL_FAILURE(testsupport::OpenProgramStreams(
        *sensor, colorEvent, depthEvent, skeletonEvent, colorStream, depthStream));
  }

  sim::SimRuntime runtime{WalkingScene(), sim::SimRuntime::Timing::kManual};
  ReleasePtr<INuiSensor> sensor;
  EventHandle colorEvent = std::make_shared<platform::ManualResetEvent>();
  EventHandle depthEvent = std::make_shared<platform::ManualResetEvent>();
  EventHandle skeletonEvent = std::make_shared<platform::ManualResetEvent>();
  NuiStreamHandle colorStream = kInvalidStreamHandle;
  NuiStreamHandle depthStream = kInvalidStreamHandle;
};

// Frame k is due k * 1000 / 30 ms after the start, numbered k and stamped with its due time.
TEST_F(SimStreamsTest, ManualTimingMakesFrameKDueAtKThirtiethsOfASecond) {
  runtime.AdvanceTo(0);
  NUI_IMAGE_FRAME first{};
  ASSERT_EQ(sensor->NuiImageStreamGetNextFrame(colorStream, 0, &first), S_OK);
  EXPECT_EQ(first.frameNumber, 0u);
  EXPECT_EQ(first.timeStamp, 0);
  EXPECT_EQ(sensor->NuiImageStreamReleaseFrame(colorStream, &first), S_OK);

  // Nothing newer is due at 33 ms (frame 1 is due at 33.3 ms), nor at an earlier time.
  runtime.AdvanceTo(33);
  runtime.AdvanceTo(10);
  EXPECT_FALSE(colorEvent->IsSet());

  runtime.AdvanceTo(34);
  EXPECT_TRUE(colorEvent->IsSet());
  NUI_IMAGE_FRAME next{};
  ASSERT_EQ(sensor->NuiImageStreamGetNextFrame(colorStream, 0, &next), S_OK);
  EXPECT_EQ(next.frameNumber, 1u);
  EXPECT_EQ(next.timeStamp, 33);
  EXPECT_EQ(sensor->NuiImageStreamReleaseFrame(colorStream, &next), S_OK);

  // A late call skips to the newest frame due, as a sensor drops frames.
  runtime.AdvanceTo(1000);
  NUI_SKELETON_FRAME skeletons{};
  ASSERT_EQ(sensor->NuiSkeletonGetNextFrame(0, &skeletons), S_OK);
  EXPECT_EQ(skeletons.frameNumber, 30u);
  EXPECT_EQ(skeletons.timeStamp, 1000);
}

TEST_F(SimStreamsTest, MapperGivesThePointMapOfTheExtendedDepthsOwnFrame) {
  // Each frame held with its extended depth and mapped; frame 1 s mapped after frame 2 s came.
  struct Held {
    NUI_IMAGE_FRAME frame{};
    ReleasePtr<INuiFrameTexture> extended;
    NUI_LOCKED_RECT locked{};
  };
  std::vector<Held> held(2);
  for (int i = 0; i < 2; ++i) {
    runtime.AdvanceTo(1000 * (i + 1));
    ASSERT_EQ(sensor->NuiImageStreamGetNextFrame(depthStream, 0, &held[i].frame), S_OK);
    bool nearMode = true;
    INuiFrameTexture* extended = nullptr;
    ASSERT_EQ(sensor->NuiImageFrameGetDepthImagePixelFrameTexture(depthStream, &held[i].frame,
                                                                  &nearMode, &extended),
              S_OK);
    EXPECT_FALSE(nearMode);
    held[i].extended.reset(extended);
    ASSERT_EQ(held[i].extended->LockRect(0, &held[i].locked, 0), S_OK);
    ASSERT_EQ(held[i].locked.size, 640 * 480 * 4);
  }

  INuiCoordinateMapper* mapperObject = nullptr;
  ASSERT_EQ(sensor->NuiGetCoordinateMapper(&mapperObject), S_OK);
  ReleasePtr<INuiCoordinateMapper> mapper(mapperObject);
  std::vector<std::vector<NUI_DEPTH_IMAGE_POINT>> maps(
      2, std::vector<NUI_DEPTH_IMAGE_POINT>(640 * 480));
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(mapper->MapColorFrameToDepthFrame(
                  NUI_IMAGE_TYPE_COLOR, NUI_IMAGE_RESOLUTION_640x480, NUI_IMAGE_RESOLUTION_640x480,
                  640 * 480, reinterpret_cast<const NUI_DEPTH_IMAGE_PIXEL*>(held[i].locked.pBits),
                  640 * 480, maps[i].data()),
              S_OK);
  }

  // The point map of each frame agrees with that frame's depth: the colour pixel's depth
  // point carries the depth of the extended pixel it lands on, wherever it lands on a person.
  // Each map is the one rendered with its own frame, though a newer frame came meanwhile.
  sim::Simulator truth(WalkingScene());
  for (int i = 0; i < 2; ++i) {
    const sim::FrameSet& frames = truth.Render(i + 1.0);
    ASSERT_EQ(frames.pointMap.size(), maps[i].size());
    EXPECT_EQ(
        std::memcmp(frames.pointMap.data(), maps[i].data(), maps[i].size() * sizeof maps[i][0]), 0)
        << "frame " << i;
  }
  EXPECT_NE(std::memcmp(maps[0].data(), maps[1].data(), maps[0].size() * sizeof maps[0][0]), 0);

  for (Held& h : held) {
    h.extended->UnlockRect(0);
    h.extended.reset();
    EXPECT_EQ(sensor->NuiImageStreamReleaseFrame(depthStream, &h.frame), S_OK);
  }
}

// The simulated sensor has near mode, and says so on the extended depth.
TEST_F(SimStreamsTest, NearModeIsReportedOnTheExtendedDepth) {
  NuiStreamHandle handle = kInvalidStreamHandle;
  EXPECT_EQ(sensor->NuiImageStreamOpen(
                NUI_IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX, NUI_IMAGE_RESOLUTION_640x480,
                NUI_IMAGE_STREAM_FLAG_ENABLE_NEAR_MODE, 2, depthEvent, &handle),
            S_OK);
  runtime.AdvanceTo(500);
  NUI_IMAGE_FRAME frame{};
  ASSERT_EQ(sensor->NuiImageStreamGetNextFrame(handle, 0, &frame), S_OK);
  bool nearMode = false;
  INuiFrameTexture* extended = nullptr;
  ASSERT_EQ(
      sensor->NuiImageFrameGetDepthImagePixelFrameTexture(handle, &frame, &nearMode, &extended),
      S_OK);
  EXPECT_TRUE(nearMode);
  extended->Release();
  EXPECT_EQ(sensor->NuiImageStreamReleaseFrame(handle, &frame), S_OK);
}

}  // namespace
