// What the real-sensor runtime over a recording adds to the runtime contract
// (RuntimeContractTest): near mode refused, the converted pixels and point map, a replay's
// end and a file that goes bad.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "freenect/RecordingFixture.h"
#include "runtime/ReleasePtr.h"
#include "runtime/freenect/FreenectRuntime.h"
#include "support/SensorStreams.h"
#include "support/TempDir.h"

namespace {

using namespace runtime;

class FreenectRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    names = freenecttest::WriteRecording(temp.path(), 3);
    provider = freenect::FreenectRuntime::ForRecording(temp.path(), false, nullptr);
  }

  void Open() {
    INuiSensor* created = nullptr;
    ASSERT_EQ(provider->NuiCreateSensorByIndex(0, &created), S_OK);
    sensor.reset(created);
    ASSERT_EQ(sensor->NuiStatus(), S_OK);
    ASSERT_NO_FATAL_FAILURE(testsupport::OpenProgramStreams(
        *sensor, colorEvent, depthEvent, skeletonEvent, colorStream, depthStream));
  }

  testsupport::TempDir temp;
  std::vector<std::string> names;
  std::unique_ptr<freenect::FreenectRuntime> provider;
  ReleasePtr<INuiSensor> sensor;
  EventHandle colorEvent = std::make_shared<platform::ManualResetEvent>();
  EventHandle depthEvent = std::make_shared<platform::ManualResetEvent>();
  EventHandle skeletonEvent = std::make_shared<platform::ManualResetEvent>();
  NuiStreamHandle colorStream = kInvalidStreamHandle;
  NuiStreamHandle depthStream = kInvalidStreamHandle;
};

TEST_F(FreenectRuntimeTest, NearModeIsRefused) {
  Open();
  NuiStreamHandle near = kInvalidStreamHandle;
  EXPECT_LT(sensor->NuiImageStreamOpen(
                NUI_IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX, NUI_IMAGE_RESOLUTION_640x480,
                NUI_IMAGE_STREAM_FLAG_ENABLE_NEAR_MODE, 2, depthEvent, &near),
            0);
  // Skeleton tracking in near range is accepted: people are found the same way.
  EXPECT_EQ(sensor->NuiSkeletonTrackingEnable(skeletonEvent,
                                              NUI_SKELETON_TRACKING_FLAG_ENABLE_IN_NEAR_RANGE),
            S_OK);
  EXPECT_EQ(sensor->NuiCameraElevationSetAngle(0), S_OK);
}

TEST_F(FreenectRuntimeTest, FramesArriveWithTheClockConvertedAndMapped) {
  Open();
  EXPECT_FALSE(colorEvent->IsSet());
  provider->AdvanceTo(1000);  // the first call starts the recording's clock
  EXPECT_TRUE(depthEvent->IsSet());
  EXPECT_TRUE(skeletonEvent->IsSet());
  EXPECT_FALSE(colorEvent->IsSet());
  provider->AdvanceTo(1002);
  ASSERT_TRUE(colorEvent->IsSet());

  NUI_IMAGE_FRAME colour{};
  ASSERT_EQ(sensor->NuiImageStreamGetNextFrame(colorStream, 0, &colour), S_OK);
  EXPECT_FALSE(colorEvent->IsSet());
  const std::vector<std::uint8_t> first = testsupport::TextureBytes(*colour.pFrameTexture);
  ASSERT_EQ(first.size(), 640u * 480u * 4u);
  // RGB (0, 20, 30) arrives as blue, green, red, unused.
  EXPECT_EQ((std::vector<std::uint8_t>(first.begin(), first.begin() + 4)),
            (std::vector<std::uint8_t>{30, 20, 0, 0}));
  provider->AdvanceTo(1100);
  EXPECT_EQ(sensor->NuiImageStreamReleaseFrame(colorStream, &colour), S_OK);

  NUI_IMAGE_FRAME colourAgain{};
  ASSERT_EQ(sensor->NuiImageStreamGetNextFrame(colorStream, 0, &colourAgain), S_OK);
  EXPECT_EQ(testsupport::TextureBytes(*colourAgain.pFrameTexture)[2], 2);  // the third frame's red
  sensor->NuiImageStreamReleaseFrame(colorStream, &colourAgain);

  NUI_IMAGE_FRAME depth{};
  ASSERT_EQ(sensor->NuiImageStreamGetNextFrame(depthStream, 0, &depth), S_OK);
  const std::vector<std::uint8_t> packed = testsupport::TextureBytes(*depth.pFrameTexture);
  ASSERT_EQ(packed.size(), 640u * 480u * 2u);
  bool nearMode = true;
  INuiFrameTexture* extended = nullptr;
  ASSERT_EQ(sensor->NuiImageFrameGetDepthImagePixelFrameTexture(depthStream, &depth, &nearMode,
                                                                &extended),
            S_OK);
  EXPECT_FALSE(nearMode);
  NUI_LOCKED_RECT locked{};
  ASSERT_EQ(extended->LockRect(0, &locked, 0), S_OK);
  const auto* pixels = reinterpret_cast<const NUI_DEPTH_IMAGE_PIXEL*>(locked.pBits);
  // The packed and extended pixels agree; the centre sees the flat wall of disparity 602 (the
  // temporal filter, taking the three frames' walls 1.4 mm apart for one still surface, lags
  // the last by up to 3 mm).
  const std::size_t centre = 240 * 640 + 320;
  std::uint16_t packedCentre = 0;
  std::memcpy(&packedCentre, packed.data() + 2 * centre, 2);
  EXPECT_EQ(packedCentre >> 3, pixels[centre].depth);
  EXPECT_NEAR(pixels[centre].depth, 1000.0 / (602 * -0.0030711016 + 3.3309495161), 3.0);

  INuiCoordinateMapper* mapper = nullptr;
  ASSERT_EQ(sensor->NuiGetCoordinateMapper(&mapper), S_OK);
  std::vector<NUI_DEPTH_IMAGE_POINT> points(640 * 480);
  ASSERT_EQ(mapper->MapColorFrameToDepthFrame(NUI_IMAGE_TYPE_COLOR, NUI_IMAGE_RESOLUTION_640x480,
                                              NUI_IMAGE_RESOLUTION_640x480, 640 * 480, pixels,
                                              640 * 480, points.data()),
            S_OK);
  // The colour camera's centre lies about 25 rows below the depth camera's (cy 267 vs 243),
  // so the colour picture's middle sees about 35 nominal rows higher; the 2 cm between the
  // cameras moves it about 15 columns right at this wall's 0.7 m.
  EXPECT_NEAR(points[centre].x, 335, 15);
  EXPECT_NEAR(points[centre].y, 205, 15);
  EXPECT_NEAR(points[centre].depth, pixels[centre].depth, 2);
  mapper->Release();
  extended->UnlockRect(0);
  extended->Release();
  EXPECT_EQ(sensor->NuiImageStreamReleaseFrame(depthStream, &depth), S_OK);

  NUI_SKELETON_FRAME skeletons{};
  EXPECT_EQ(sensor->NuiSkeletonGetNextFrame(0, &skeletons), S_OK);
  // The recording has ended by now: its empty last skeleton frame waits.
  EXPECT_TRUE(provider->GetReplayState().ended);
  EXPECT_TRUE(skeletonEvent->IsSet());
  EXPECT_EQ(sensor->NuiTransformSmooth(&skeletons), S_OK);
}

// The program asks the runtime how far the replay has come: playing, then ended after the
// last entry, with one last skeleton frame with nobody in it after the last real one.
TEST_F(FreenectRuntimeTest, AReplayEndsAfterItsLastEntryWithNobodyInView) {
  EXPECT_TRUE(provider->GetReplayState().replay);
  EXPECT_FALSE(provider->GetReplayState().ended);
  Open();
  provider->AdvanceTo(0);
  provider->AdvanceTo(60);
  EXPECT_FALSE(provider->GetReplayState().ended);
  provider->AdvanceTo(100);
  const ReplayState state = provider->GetReplayState();
  EXPECT_TRUE(state.replay);
  EXPECT_TRUE(state.ended);
  EXPECT_EQ(state.failure, "");
  EXPECT_EQ(sensor->NuiStatus(), S_OK);
  // The last depth frame's skeletons first, then the empty frame, then nothing.
  NUI_SKELETON_FRAME skeletons{};
  ASSERT_TRUE(skeletonEvent->IsSet());
  EXPECT_EQ(sensor->NuiSkeletonGetNextFrame(0, &skeletons), S_OK);
  EXPECT_NE(skeletons.timeStamp, 0);
  ASSERT_TRUE(skeletonEvent->IsSet());
  skeletons = NUI_SKELETON_FRAME{};
  EXPECT_EQ(sensor->NuiSkeletonGetNextFrame(0, &skeletons), S_OK);
  EXPECT_EQ(skeletons.timeStamp, 0);
  for (const NUI_SKELETON_DATA& skeleton : skeletons.skeletonData) {
    EXPECT_EQ(skeleton.trackingState, NUI_SKELETON_NOT_TRACKED);
  }
  EXPECT_FALSE(skeletonEvent->IsSet());
  EXPECT_LT(sensor->NuiSkeletonGetNextFrame(0, &skeletons), 0);
  provider->AdvanceTo(5000);
  EXPECT_FALSE(skeletonEvent->IsSet());
}

// A file that goes bad during the replay ends it with the file's message; the acquisition
// does not fail (nothing would bring a recording back), and the frames read before it are
// still there to take.
TEST_F(FreenectRuntimeTest, AFileGoneBadEndsTheReplayWithItsMessage) {
  Open();
  provider->AdvanceTo(0);
  NUI_IMAGE_FRAME depth{};
  ASSERT_EQ(sensor->NuiImageStreamGetNextFrame(depthStream, 0, &depth), S_OK);
  std::filesystem::remove(temp.path() / names[3]);
  provider->AdvanceTo(100);
  const ReplayState state = provider->GetReplayState();
  EXPECT_TRUE(state.ended);
  EXPECT_NE(state.failure.find(names[3]), std::string::npos) << state.failure;
  EXPECT_LT(sensor->NuiStatus(), 0);
  EXPECT_FALSE(depthEvent->IsSet());
  ASSERT_TRUE(colorEvent->IsSet());
  NUI_IMAGE_FRAME colour{};
  ASSERT_EQ(sensor->NuiImageStreamGetNextFrame(colorStream, 0, &colour), S_OK);
  EXPECT_FALSE(colorEvent->IsSet());
  EXPECT_EQ(sensor->NuiImageStreamReleaseFrame(colorStream, &colour), S_OK);
  // The first frame's skeletons, then the empty last frame.
  for (int take = 0; take < 2; ++take) {
    ASSERT_TRUE(skeletonEvent->IsSet()) << take;
    NUI_SKELETON_FRAME skeletons{};
    EXPECT_EQ(sensor->NuiSkeletonGetNextFrame(0, &skeletons), S_OK);
  }
  EXPECT_FALSE(skeletonEvent->IsSet());
  EXPECT_EQ(sensor->NuiImageStreamReleaseFrame(depthStream, &depth), S_OK);
}

}  // namespace
