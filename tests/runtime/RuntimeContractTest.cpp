// The runtime interfaces' contract, run against every provider the program or its tests use:
// the simulator, the replay of a recording and the scriptable test fake. Streams and their
// events, frames that stay put while held, the extended depth and the mapper, shutting down,
// failure and recovery, objects that outlive their runtime.
//
// Each provider comes with a driver: Next() makes a newer colour, depth and skeleton frame
// ready; Fail() takes the source away and Recover() brings it back. Traits say which parts of
// the contract a provider keeps: the test fake serves what a test scripts and checks no caller
// (kChecksCallers false), the simulator cannot fail, and the fake's objects live as long as
// the fake does.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "freenect/RecordingFixture.h"
#include "runtime/ReleasePtr.h"
#include "runtime/freenect/FreenectRuntime.h"
#include "runtime/sim/SimRuntime.h"
#include "sim/StandingScene.h"
#include "support/FakeNuiRuntime.h"
#include "support/SensorStreams.h"
#include "support/TempDir.h"

namespace {

using namespace runtime;

constexpr std::size_t kPixels = 640 * 480;

class SimulatorDriver {
 public:
  static constexpr bool kChecksCallers = true;
  static constexpr bool kCanFail = false;
  static constexpr bool kOutlivesRuntime = true;

  NuiRuntime& Runtime() { return *m_runtime; }
  void Next() {
    m_ms += 100;
    m_runtime->AdvanceTo(m_ms);
  }
  void Fail() {}
  void Recover() {}
  void DropRuntime() { m_runtime.reset(); }

 private:
  // A person walking across the picture, so that every frame differs.
  static sim::Scene WalkingScene() {
    sim::Scene scene = simtest::StandingScene(170.0, -1.0, 3.0, 90.0);
    scene.people[0].path.push_back({4.0, 1.0, 3.0, 90.0});
    return scene;
  }

  std::unique_ptr<sim::SimRuntime> m_runtime =
      std::make_unique<sim::SimRuntime>(WalkingScene(), sim::SimRuntime::Timing::kManual);
  std::uint32_t m_ms = 0;
};

class ReplayDriver {
 public:
  static constexpr bool kChecksCallers = true;
  static constexpr bool kCanFail = true;
  static constexpr bool kOutlivesRuntime = true;

  ReplayDriver() { m_names = freenecttest::WriteRecording(m_temp.path(), 3); }

  NuiRuntime& Runtime() { return *m_runtime; }
  // Frames 1/30 s apart, each colour frame 1 ms after its depth frame, one frame's pause
  // before the recording starts over: a step of 40 ms brings a newer frame of each. The first
  // call after a sensor starts starts the replay's clock.
  void Next() {
    m_runtime->AdvanceTo(m_ms);
    m_ms += 40;
    m_runtime->AdvanceTo(m_ms);
  }
  // A file of the looped recording goes missing.
  void Fail() {
    std::filesystem::remove(m_temp.path() / m_names[6]);
    m_ms += 200;
    m_runtime->AdvanceTo(m_ms);
  }
  void Recover() { freenecttest::WriteRecording(m_temp.path(), 3); }
  void DropRuntime() { m_runtime.reset(); }

 private:
  testsupport::TempDir m_temp;
  std::vector<std::string> m_names;
  std::unique_ptr<freenect::FreenectRuntime> m_runtime =
      freenect::FreenectRuntime::ForRecording(m_temp.path(), true, nullptr);
  std::uint32_t m_ms = 0;
};

class FakeDriver {
 public:
  static constexpr bool kChecksCallers = false;
  static constexpr bool kCanFail = true;
  static constexpr bool kOutlivesRuntime = false;

  // Like a sensor, the fake keeps only the newest frame of each stream.
  FakeDriver() { m_runtime.frameLimit = 1; }

  NuiRuntime& Runtime() { return m_runtime; }
  void Next() {
    ++m_frames;
    testsupport::FakeColorFrame colour;
    std::fill(colour.pixels.begin(), colour.pixels.end(), static_cast<std::uint8_t>(m_frames));
    m_runtime.PushColorFrame(std::move(colour));
    testsupport::FakeDepthFrame depth;
    const auto mm = static_cast<std::uint16_t>(1000 + m_frames);
    std::fill(depth.pixels.begin(), depth.pixels.end(), static_cast<std::uint16_t>(mm << 3));
    for (NUI_DEPTH_IMAGE_PIXEL& pixel : depth.extended) {
      pixel.depth = mm;
    }
    m_runtime.PushDepthFrame(std::move(depth));
    NUI_SKELETON_FRAME skeletons{};
    skeletons.timeStamp = m_frames;
    m_runtime.PushSkeletonFrame(skeletons);
  }
  void Fail() { m_runtime.Unplug(); }
  void Recover() { m_runtime.Plug(); }
  void DropRuntime() {}

 private:
  testsupport::FakeNuiRuntime m_runtime;
  int m_frames = 0;
};

template <class Driver>
class RuntimeContractTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Open()); }

  // A new sensor, initialised, with both image streams open and skeleton tracking enabled.
  void Open() {
    sensor.reset();
    INuiSensor* created = nullptr;
    ASSERT_EQ(driver.Runtime().NuiCreateSensorByIndex(0, &created), S_OK);
    sensor.reset(created);
    ASSERT_NO_FATAL_FAILURE(testsupport::OpenProgramStreams(
        *sensor, colorEvent, depthEvent, skeletonEvent, colorStream, depthStream));
  }

  std::vector<NUI_DEPTH_IMAGE_POINT> Map(INuiCoordinateMapper& mapper,
                                         const NUI_DEPTH_IMAGE_PIXEL* pixels, HRESULT* hr) {
    std::vector<NUI_DEPTH_IMAGE_POINT> points(kPixels);
    *hr = mapper.MapColorFrameToDepthFrame(NUI_IMAGE_TYPE_COLOR, NUI_IMAGE_RESOLUTION_640x480,
                                           NUI_IMAGE_RESOLUTION_640x480, kPixels, pixels, kPixels,
                                           points.data());
    return points;
  }

  Driver driver;
  ReleasePtr<INuiSensor> sensor;
  EventHandle colorEvent = std::make_shared<platform::ManualResetEvent>();
  EventHandle depthEvent = std::make_shared<platform::ManualResetEvent>();
  EventHandle skeletonEvent = std::make_shared<platform::ManualResetEvent>();
  NuiStreamHandle colorStream = kInvalidStreamHandle;
  NuiStreamHandle depthStream = kInvalidStreamHandle;
};

using Drivers = ::testing::Types<SimulatorDriver, ReplayDriver, FakeDriver>;

class DriverNames {
 public:
  template <class Driver>
  static std::string GetName(int) {
    if (std::is_same_v<Driver, SimulatorDriver>) return "Simulator";
    if (std::is_same_v<Driver, ReplayDriver>) return "Replay";
    return "TestFake";
  }
};

TYPED_TEST_SUITE(RuntimeContractTest, Drivers, DriverNames);

TYPED_TEST(RuntimeContractTest, OneSensorIsAttached) {
  int count = -1;
  EXPECT_EQ(this->driver.Runtime().NuiGetSensorCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(this->sensor->NuiStatus(), S_OK);
  if constexpr (TypeParam::kChecksCallers) {
    INuiSensor* other = nullptr;
    EXPECT_LT(this->driver.Runtime().NuiCreateSensorByIndex(1, &other), 0);
    EXPECT_EQ(other, nullptr);
  }
}

TYPED_TEST(RuntimeContractTest, EventsAreSetPerNewFrameAndResetWhenTaken) {
  EXPECT_FALSE(this->colorEvent->IsSet());
  EXPECT_FALSE(this->depthEvent->IsSet());
  EXPECT_FALSE(this->skeletonEvent->IsSet());
  this->driver.Next();
  EXPECT_TRUE(this->colorEvent->IsSet());
  EXPECT_TRUE(this->depthEvent->IsSet());
  EXPECT_TRUE(this->skeletonEvent->IsSet());

  NUI_IMAGE_FRAME colour{};
  ASSERT_EQ(this->sensor->NuiImageStreamGetNextFrame(this->colorStream, 0, &colour), S_OK);
  EXPECT_FALSE(this->colorEvent->IsSet());
  EXPECT_TRUE(this->depthEvent->IsSet());
  EXPECT_EQ(this->sensor->NuiImageStreamReleaseFrame(this->colorStream, &colour), S_OK);
  NUI_IMAGE_FRAME depth{};
  ASSERT_EQ(this->sensor->NuiImageStreamGetNextFrame(this->depthStream, 0, &depth), S_OK);
  EXPECT_FALSE(this->depthEvent->IsSet());
  EXPECT_EQ(this->sensor->NuiImageStreamReleaseFrame(this->depthStream, &depth), S_OK);
  NUI_SKELETON_FRAME skeletons{};
  ASSERT_EQ(this->sensor->NuiSkeletonGetNextFrame(0, &skeletons), S_OK);
  EXPECT_FALSE(this->skeletonEvent->IsSet());

  // Nothing newer: nothing to take, and no texture handed out.
  NUI_IMAGE_FRAME none{};
  EXPECT_LT(this->sensor->NuiImageStreamGetNextFrame(this->colorStream, 0, &none), 0);
  EXPECT_EQ(none.pFrameTexture, nullptr);
  EXPECT_LT(this->sensor->NuiSkeletonGetNextFrame(0, &skeletons), 0);
  if constexpr (TypeParam::kChecksCallers) {
    // A frame is released once.
    EXPECT_LT(this->sensor->NuiImageStreamReleaseFrame(this->colorStream, &colour), 0);
  }

  this->driver.Next();
  EXPECT_TRUE(this->colorEvent->IsSet());
  ASSERT_EQ(this->sensor->NuiImageStreamGetNextFrame(this->colorStream, 0, &colour), S_OK);
  EXPECT_EQ(this->sensor->NuiImageStreamReleaseFrame(this->colorStream, &colour), S_OK);
}

TYPED_TEST(RuntimeContractTest, HeldFramesStayUnchangedWhileNewerFramesArrive) {
  this->driver.Next();
  NUI_IMAGE_FRAME colour{};
  NUI_IMAGE_FRAME depth{};
  ASSERT_EQ(this->sensor->NuiImageStreamGetNextFrame(this->colorStream, 0, &colour), S_OK);
  ASSERT_EQ(this->sensor->NuiImageStreamGetNextFrame(this->depthStream, 0, &depth), S_OK);
  const std::vector<std::uint8_t> colourBytes = testsupport::TextureBytes(*colour.pFrameTexture);
  const std::vector<std::uint8_t> depthBytes = testsupport::TextureBytes(*depth.pFrameTexture);
  ASSERT_EQ(colourBytes.size(), kPixels * 4);
  ASSERT_EQ(depthBytes.size(), kPixels * 2);

  bool newerDiffers = false;
  for (int step = 0; step < 5; ++step) {
    this->driver.Next();
    NUI_IMAGE_FRAME newer{};
    ASSERT_EQ(this->sensor->NuiImageStreamGetNextFrame(this->colorStream, 0, &newer), S_OK);
    newerDiffers = newerDiffers || testsupport::TextureBytes(*newer.pFrameTexture) != colourBytes;
    EXPECT_EQ(this->sensor->NuiImageStreamReleaseFrame(this->colorStream, &newer), S_OK);
  }
  EXPECT_TRUE(newerDiffers);
  EXPECT_EQ(testsupport::TextureBytes(*colour.pFrameTexture), colourBytes);
  EXPECT_EQ(testsupport::TextureBytes(*depth.pFrameTexture), depthBytes);
  EXPECT_EQ(this->sensor->NuiImageStreamReleaseFrame(this->colorStream, &colour), S_OK);
  EXPECT_EQ(this->sensor->NuiImageStreamReleaseFrame(this->depthStream, &depth), S_OK);
}

// The extended depth of a held depth frame agrees with its packed pixels, and the mapper gives
// that frame's own point map, however many frames came since.
TYPED_TEST(RuntimeContractTest, ExtendedDepthAndMapperBelongToTheHeldFrame) {
  this->driver.Next();
  NUI_IMAGE_FRAME depth{};
  ASSERT_EQ(this->sensor->NuiImageStreamGetNextFrame(this->depthStream, 0, &depth), S_OK);
  const std::vector<std::uint8_t> packedBytes = testsupport::TextureBytes(*depth.pFrameTexture);
  bool nearMode = true;
  INuiFrameTexture* created = nullptr;
  ASSERT_EQ(this->sensor->NuiImageFrameGetDepthImagePixelFrameTexture(this->depthStream, &depth,
                                                                      &nearMode, &created),
            S_OK);
  ReleasePtr<INuiFrameTexture> extended(created);
  EXPECT_FALSE(nearMode);
  NUI_LOCKED_RECT locked{};
  ASSERT_EQ(extended->LockRect(0, &locked, 0), S_OK);
  ASSERT_EQ(locked.size, static_cast<std::int32_t>(kPixels * sizeof(NUI_DEPTH_IMAGE_PIXEL)));
  const auto* pixels = reinterpret_cast<const NUI_DEPTH_IMAGE_PIXEL*>(locked.pBits);
  std::vector<std::uint16_t> packed(kPixels);
  std::memcpy(packed.data(), packedBytes.data(), packedBytes.size());
  std::size_t disagreeing = 0;
  for (std::size_t i = 0; i < kPixels; ++i) {
    disagreeing += (packed[i] >> 3) != pixels[i].depth;
  }
  EXPECT_EQ(disagreeing, 0u);

  INuiCoordinateMapper* mapperObject = nullptr;
  ASSERT_EQ(this->sensor->NuiGetCoordinateMapper(&mapperObject), S_OK);
  ReleasePtr<INuiCoordinateMapper> mapper(mapperObject);
  HRESULT hr = E_FAIL;
  const std::vector<NUI_DEPTH_IMAGE_POINT> first = this->Map(*mapper, pixels, &hr);
  ASSERT_EQ(hr, S_OK);
  for (int step = 0; step < 3; ++step) {
    this->driver.Next();
  }
  const std::vector<NUI_DEPTH_IMAGE_POINT> again = this->Map(*mapper, pixels, &hr);
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(std::memcmp(first.data(), again.data(), kPixels * sizeof first[0]), 0);

  if constexpr (TypeParam::kChecksCallers) {
    // Pixels that are no held extended-depth texture's cannot be mapped.
    std::vector<NUI_DEPTH_IMAGE_PIXEL> foreign(kPixels);
    this->Map(*mapper, foreign.data(), &hr);
    EXPECT_LT(hr, 0);
  }
  extended->UnlockRect(0);
  extended.reset();
  EXPECT_EQ(this->sensor->NuiImageStreamReleaseFrame(this->depthStream, &depth), S_OK);
}

TYPED_TEST(RuntimeContractTest, ShutdownStopsTheEvents) {
  this->sensor->NuiShutdown();
  this->driver.Next();
  EXPECT_FALSE(this->colorEvent->IsSet());
  EXPECT_FALSE(this->depthEvent->IsSet());
  EXPECT_FALSE(this->skeletonEvent->IsSet());

  // Initialised and opened again, frames come again.
  ASSERT_NO_FATAL_FAILURE(this->Open());
  this->driver.Next();
  EXPECT_TRUE(this->colorEvent->IsSet());
  EXPECT_TRUE(this->depthEvent->IsSet());
}

TYPED_TEST(RuntimeContractTest, StreamsAndBackgroundRemovalNeedAnInitialisedSensor) {
  if constexpr (!TypeParam::kChecksCallers) {
    GTEST_SKIP() << "the test fake accepts every call a test scripts";
  } else {
    INuiBackgroundRemovedColorStream* stream = nullptr;
    EXPECT_LT(this->driver.Runtime().NuiCreateBackgroundRemovedColorStream(nullptr, &stream), 0);
    ASSERT_EQ(
        this->driver.Runtime().NuiCreateBackgroundRemovedColorStream(this->sensor.get(), &stream),
        S_OK);
    ReleasePtr<INuiBackgroundRemovedColorStream> removal(stream);
    EXPECT_EQ(removal->Enable(NUI_IMAGE_RESOLUTION_640x480, NUI_IMAGE_RESOLUTION_640x480,
                              std::make_shared<platform::ManualResetEvent>()),
              S_OK);
    EXPECT_LT(removal->SetTrackedPlayer(0), 0);  // names no skeleton
    EXPECT_EQ(removal->SetTrackedPlayer(42), S_OK);

    this->sensor->NuiShutdown();
    NuiStreamHandle handle = kInvalidStreamHandle;
    EXPECT_LT(this->sensor->NuiImageStreamOpen(NUI_IMAGE_TYPE_COLOR, NUI_IMAGE_RESOLUTION_640x480,
                                               0, 2, this->colorEvent, &handle),
              0);
    EXPECT_LT(this->sensor->NuiSkeletonTrackingEnable(this->skeletonEvent, 0), 0);
    EXPECT_LT(this->sensor->NuiCameraElevationSetAngle(0), 0);
    stream = nullptr;
    EXPECT_LT(
        this->driver.Runtime().NuiCreateBackgroundRemovedColorStream(this->sensor.get(), &stream),
        0);
    EXPECT_EQ(stream, nullptr);
  }
}

// A failed source shows in the sensor's status; once it is back, a new sensor delivers again.
TYPED_TEST(RuntimeContractTest, AFailedSourceShowsAndANewSensorRecovers) {
  if constexpr (!TypeParam::kCanFail) {
    GTEST_SKIP() << "the simulator cannot fail";
  } else {
    this->driver.Next();
    this->driver.Fail();
    EXPECT_LT(this->sensor->NuiStatus(), 0);

    this->driver.Recover();
    ASSERT_NO_FATAL_FAILURE(this->Open());
    EXPECT_EQ(this->sensor->NuiStatus(), S_OK);
    this->driver.Next();
    ASSERT_TRUE(this->colorEvent->IsSet());
    NUI_IMAGE_FRAME colour{};
    ASSERT_EQ(this->sensor->NuiImageStreamGetNextFrame(this->colorStream, 0, &colour), S_OK);
    EXPECT_EQ(this->sensor->NuiImageStreamReleaseFrame(this->colorStream, &colour), S_OK);
  }
}

TYPED_TEST(RuntimeContractTest, ObjectsOutliveTheRuntime) {
  if constexpr (!TypeParam::kOutlivesRuntime) {
    GTEST_SKIP() << "the test fake owns its objects";
  } else {
    this->driver.Next();
    NUI_IMAGE_FRAME depth{};
    ASSERT_EQ(this->sensor->NuiImageStreamGetNextFrame(this->depthStream, 0, &depth), S_OK);
    this->driver.DropRuntime();
    EXPECT_EQ(testsupport::TextureBytes(*depth.pFrameTexture).size(), kPixels * 2);
    EXPECT_EQ(this->sensor->NuiImageStreamReleaseFrame(this->depthStream, &depth), S_OK);
    this->sensor->NuiShutdown();
  }
}

}  // namespace
