/*
 * Tests AcquireFrames against the fake runtime. It covers which signalled frames are taken and in
 * what order, and how colour, packed depth, extended depth and skeleton data land in the dialog's
 * buffers and point map. It also checks where each failing call stops the acquisition and what it
 * still releases. Other tests cover the per-connection flags that mark a buffer as filled by a
 * whole frame of the open connection. The helpers build uniformly filled frames and a one-skeleton
 * frame for pushing into the fake.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/SensorFixture.h"

namespace {

using testsupport::FakeColorFrame;
using testsupport::FakeDepthFrame;
using testsupport::SensorFixture;
using namespace runtime;

// rfind with position 0 matches only calls that begin with the prefix.
bool Called(const std::vector<std::string>& calls, const std::string& prefix) {
  return std::any_of(calls.begin(), calls.end(),
                     [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
}

FakeColorFrame ColorFilled(std::uint8_t value) {
  FakeColorFrame frame;
  std::fill(frame.pixels.begin(), frame.pixels.end(), value);
  return frame;
}

// Packed depth puts the millimetres above three low bits and sets those bits to 1: 2000 gives
// 16001. Values up to 8191 fit in 16 bits. The extended texture carries the same millimetres.
FakeDepthFrame DepthFilled(std::uint16_t millimetres) {
  FakeDepthFrame frame;
  std::fill(frame.pixels.begin(), frame.pixels.end(),
            static_cast<std::uint16_t>(millimetres << 3 | 1));
  std::fill(frame.extended.begin(), frame.extended.end(), NUI_DEPTH_IMAGE_PIXEL{1, millimetres});
  return frame;
}

// The id reappears in the expected SetTrackedPlayer call, as 42 does below.
NUI_SKELETON_FRAME OneTrackedSkeleton(std::uint32_t id) {
  NUI_SKELETON_FRAME frame{};
  frame.skeletonData[0] = testsupport::MakeSkeleton(NUI_SKELETON_TRACKED, id, 2.0f);
  return frame;
}

// With no event signalled, nothing is fetched and the colour pitch stays 0.
TEST_F(SensorFixture, NothingSignalledReturnsOkAndTouchesNothing) {
  OpenQuietly();
  EXPECT_EQ(dialog.AcquireFrames(), S_OK);
  EXPECT_TRUE(runtime.Calls().empty());
  EXPECT_EQ(dialog.m_colorPitch, 0);
}

// Expected order: colour is fetched, locked, copied, unlocked and released before depth. Depth
// maps colour to depth through the extended texture (307200 = 640*480 points) and releases the
// mapper and texture before reading the packed texture. Only then is the skeleton fetched,
// smoothed and its id set as the tracked player.
TEST_F(SensorFixture, TakesColourDepthAndSkeletonInOrder) {
  OpenQuietly();
  runtime.PushColorFrame(ColorFilled(7));
  runtime.PushDepthFrame(DepthFilled(2000));
  runtime.PushSkeletonFrame(OneTrackedSkeleton(42));
  EXPECT_EQ(dialog.AcquireFrames(), S_OK);
  EXPECT_EQ(runtime.Calls(),
            (std::vector<std::string>{
                "NuiImageStreamGetNextFrame(color,0)", "LockRect(colortexture,0,0x0)",
                "UnlockRect(colortexture,0)", "NuiImageStreamReleaseFrame(color)",
                "NuiImageStreamGetNextFrame(depth,0)",
                "NuiImageFrameGetDepthImagePixelFrameTexture(depth)", "LockRect(extended,0,0x0)",
                "NuiGetCoordinateMapper()", "MapColorFrameToDepthFrame(1,2,2,307200,307200)",
                "Release(mapper)", "UnlockRect(extended,0)", "Release(extended)",
                "LockRect(depthtexture,0,0x0)", "UnlockRect(depthtexture,0)",
                "NuiImageStreamReleaseFrame(depth)", "NuiSkeletonGetNextFrame(0)",
                "NuiTransformSmooth()", "SetTrackedPlayer(brstream1,42)"}));
  // 2560 is 640 pixels of 4 bytes.
  EXPECT_EQ(dialog.m_colorPitch, 2560);
  EXPECT_EQ(dialog.m_colorPixels.back(), 7);
  EXPECT_EQ(dialog.m_depthPixels[1234], (2000 << 3) | 1);
  // Index 640*3+5 is row 3, column 5: here each point map entry holds its own column, row and the
  // frame's 2000 mm.
  EXPECT_EQ(dialog.m_pDepthPoints[640 * 3 + 5].x, 5);
  EXPECT_EQ(dialog.m_pDepthPoints[640 * 3 + 5].y, 3);
  EXPECT_EQ(dialog.m_pDepthPoints[640 * 3 + 5].depth, 2000);
  EXPECT_EQ(dialog.m_userCount, 1);
  // Every fetched frame is released and the colour event is left unset.
  EXPECT_EQ(runtime.OutstandingFrames(), 0);
  EXPECT_FALSE(dialog.m_hNextColorFrameEvent->IsSet());
}

// Near mode follows each depth frame's own flag: a later frame without it clears it.
TEST_F(SensorFixture, DepthFrameRefreshesNearMode) {
  OpenQuietly();
  FakeDepthFrame frame = DepthFilled(600);
  frame.nearMode = true;
  runtime.PushDepthFrame(frame);
  dialog.AcquireFrames();
  EXPECT_TRUE(dialog.m_nearMode);
  runtime.PushDepthFrame(DepthFilled(600));
  dialog.AcquireFrames();
  EXPECT_FALSE(dialog.m_nearMode);
}

// A colour frame without a texture ends the acquisition with E_FAIL after a single call. The
// pushed depth and skeleton frames are left unprocessed, so no user is found.
TEST_F(SensorFixture, ColourFrameWithoutTextureFailsBeforeDepthAndSkeleton) {
  OpenQuietly();
  FakeColorFrame frame;
  frame.noTexture = true;
  runtime.PushColorFrame(frame);
  runtime.PushDepthFrame(DepthFilled(2000));
  runtime.PushSkeletonFrame(OneTrackedSkeleton(42));
  EXPECT_EQ(dialog.AcquireFrames(), E_FAIL);
  EXPECT_EQ(runtime.Calls(), std::vector<std::string>{"NuiImageStreamGetNextFrame(color,0)"});
  EXPECT_EQ(dialog.m_userCount, 0);
}

// Even without the extended texture, the depth frame is released as the last call. The skeleton is
// not fetched and the depth buffer keeps its zeros.
TEST_F(SensorFixture, DepthWithoutExtendedTextureReleasesTheFrameAndFails) {
  OpenQuietly();
  FakeDepthFrame frame = DepthFilled(2000);
  frame.noExtendedTexture = true;
  runtime.PushDepthFrame(frame);
  runtime.PushSkeletonFrame(OneTrackedSkeleton(42));
  EXPECT_EQ(dialog.AcquireFrames(), E_FAIL);
  const std::vector<std::string> calls = runtime.Calls();
  EXPECT_EQ(calls.back(), "NuiImageStreamReleaseFrame(depth)");
  EXPECT_FALSE(Called(calls, "NuiSkeletonGetNextFrame"));
  EXPECT_EQ(dialog.m_depthPixels[0], 0);
  EXPECT_EQ(runtime.OutstandingFrames(), 0);
}

TEST_F(SensorFixture, DepthFrameWithoutTextureFailsAndLeaksNoExtendedTexture) {
  OpenQuietly();
  FakeDepthFrame frame = DepthFilled(2000);
  frame.noTexture = true;
  runtime.PushDepthFrame(frame);
  const int live = runtime.LiveObjects();
  EXPECT_EQ(dialog.AcquireFrames(), E_FAIL);
  // An equal live-object count shows that the extended texture taken before the failure was
  // released.
  EXPECT_EQ(runtime.LiveObjects(), live);
}

// depthCopied is whether the depth buffer holds new data when the named release fails. A failed
// colour release returns before depth is fetched.
struct ReleaseFailure {
  const char* refused;
  bool depthCopied;
};

class FrameReleaseFailure : public SensorFixture,
                            public ::testing::WithParamInterface<ReleaseFailure> {};

TEST_P(FrameReleaseFailure, ReturnsItsCodeAtOnce) {
  constexpr HRESULT kCode = static_cast<HRESULT>(0x80070015u);
  OpenQuietly();
  runtime.Refuse(GetParam().refused, kCode);
  runtime.PushColorFrame(ColorFilled(9));
  runtime.PushDepthFrame(DepthFilled(1500));
  runtime.PushSkeletonFrame(OneTrackedSkeleton(42));
  EXPECT_EQ(dialog.AcquireFrames(), kCode);
  EXPECT_EQ(dialog.m_colorPixels[0], 9);  // the copy happened before the release
  // Only the depth case has its pixels copied before the refused release.
  EXPECT_EQ(dialog.m_depthPixels[0] != 0, GetParam().depthCopied);
  EXPECT_FALSE(Called(runtime.Calls(), "NuiSkeletonGetNextFrame"));
}

INSTANTIATE_TEST_SUITE_P(
    Streams, FrameReleaseFailure,
    ::testing::Values(ReleaseFailure{"NuiImageStreamReleaseFrame(color", false},
                      ReleaseFailure{"NuiImageStreamReleaseFrame(depth", true}));

// A refused SetTrackedPlayer returns its code before users are built: no user, and user 0 has no
// slot.
TEST_F(SensorFixture, PlayerChoiceFailureSkipsSkeletonProcessing) {
  constexpr HRESULT kCode = static_cast<HRESULT>(0x8000FFFFu);
  OpenQuietly();
  runtime.Refuse("SetTrackedPlayer", kCode);
  runtime.PushSkeletonFrame(OneTrackedSkeleton(42));
  EXPECT_EQ(dialog.AcquireFrames(), kCode);
  EXPECT_EQ(dialog.m_userCount, 0);
  EXPECT_EQ(dialog.m_users[0].skeletonSlot, -1);
}

// A failed fetch is not an error: the frame is treated as empty, so the user from the first
// acquisition is dropped and S_OK is returned.
TEST_F(SensorFixture, FailedSkeletonFetchProcessesAZeroedFrame) {
  OpenQuietly();
  runtime.PushSkeletonFrame(OneTrackedSkeleton(42));
  dialog.AcquireFrames();
  ASSERT_EQ(dialog.m_userCount, 1);
  runtime.Refuse("NuiSkeletonGetNextFrame");
  runtime.PushSkeletonFrame(OneTrackedSkeleton(42));
  EXPECT_EQ(dialog.AcquireFrames(), S_OK);
  EXPECT_EQ(dialog.m_userCount, 0);
  EXPECT_EQ(dialog.m_users[0].skeletonSlot, -1);
}

TEST_F(SensorFixture, SkeletonFrameIsProcessedAgainstTheLastDepthWithoutNewImages) {
  OpenQuietly();
  runtime.PushDepthFrame(DepthFilled(2000));
  dialog.AcquireFrames();
  runtime.ClearCalls();
  NUI_SKELETON_FRAME frame = OneTrackedSkeleton(42);
  // The head projects into the middle of depth pixel (400, 300).
  frame.skeletonData[0].skeletonPositions[NUI_SKELETON_POSITION_HEAD] = {
      80.5f / 285.63f, -60.5f / 285.63f, 2.0f, 1.0f};
  runtime.PushSkeletonFrame(frame);
  EXPECT_EQ(dialog.AcquireFrames(), S_OK);
  EXPECT_FALSE(Called(runtime.Calls(), "NuiImageStreamGetNextFrame"));
  EXPECT_EQ(dialog.m_userCount, 1);
  const Vector4& head = dialog.m_skeletons[0].skeletonPositions[NUI_SKELETON_POSITION_HEAD];
  // The expected x, 0.28008, is 80/285.63 rather than the 80.5/285.63 pushed. The head is thus
  // replaced from depth pixel column 400 at the 2 m of the earlier depth frame, with no new image
  // fetched.
  EXPECT_FLOAT_EQ(head.x, 0.28008f);
  EXPECT_FLOAT_EQ(head.z, 2.0f);
}

TEST_F(SensorFixture, WithoutPointMapDepthIsCopiedButNotMapped) {
  OpenQuietly();
  // Dropping the point map leaves nowhere to map into: the mapper is still taken, but no mapping
  // runs.
  dialog.m_pDepthPoints.reset();
  dialog.m_depthPointCount = 0;
  runtime.PushDepthFrame(DepthFilled(1000));
  EXPECT_EQ(dialog.AcquireFrames(), S_OK);
  const std::vector<std::string> calls = runtime.Calls();
  EXPECT_TRUE(Called(calls, "NuiGetCoordinateMapper"));
  EXPECT_FALSE(Called(calls, "MapColorFrameToDepthFrame"));
  EXPECT_EQ(dialog.m_depthPixels[0], (1000 << 3) | 1);
}

// Frames larger than the buffers are cut to the buffer sizes. A last colour byte of 3 shows that
// the whole buffer was still filled.
TEST_F(SensorFixture, CopiesNeverExceedTheBuffers) {
  OpenQuietly();
  FakeColorFrame big;
  big.pixels.assign(640 * 480 * 4 + 4096, 3);
  runtime.PushColorFrame(big);
  FakeDepthFrame bigDepth = DepthFilled(800);
  bigDepth.pixels.resize(640 * 480 + 999, 0xFFFF);
  runtime.PushDepthFrame(bigDepth);
  EXPECT_EQ(dialog.AcquireFrames(), S_OK);
  EXPECT_EQ(dialog.m_colorPixels.size(), 640u * 480 * 4);
  EXPECT_EQ(dialog.m_colorPixels.back(), 3);
  EXPECT_EQ(dialog.m_depthPixels.size(), 640u * 480);
}

TEST_F(SensorFixture, ShortExtendedDepthTextureIsNotMapped) {
  OpenQuietly();
  FakeDepthFrame frame = DepthFilled(1000);
  // 100 extended pixels are fewer than 640*480, so mapping is skipped while packed depth is still
  // copied.
  frame.extended.resize(100);
  runtime.PushDepthFrame(frame);
  EXPECT_EQ(dialog.AcquireFrames(), S_OK);
  EXPECT_FALSE(Called(runtime.Calls(), "MapColorFrameToDepthFrame"));
  EXPECT_EQ(dialog.m_depthPixels[0], (1000 << 3) | 1);
}

// Whether each buffer holds a frame of the open connection: set by a whole frame, cleared by
// the close and by the next open.
TEST_F(SensorFixture, BuffersAreMarkedOnlyByWholeFramesOfTheOpenConnection) {
  OpenQuietly();
  runtime.PushDepthFrame(DepthFilled(1000));
  ASSERT_EQ(dialog.AcquireFrames(), S_OK);
  EXPECT_TRUE(dialog.m_depthFrameSinceOpen);
  EXPECT_TRUE(dialog.m_pointMapSinceOpen);
  EXPECT_FALSE(dialog.m_colorFrameSinceOpen);
  runtime.PushColorFrame(ColorFilled(1));
  ASSERT_EQ(dialog.AcquireFrames(), S_OK);
  EXPECT_TRUE(dialog.m_colorFrameSinceOpen);

  dialog.CloseSensor();
  EXPECT_FALSE(dialog.m_colorFrameSinceOpen || dialog.m_depthFrameSinceOpen ||
               dialog.m_pointMapSinceOpen);
  // The flags are forced on so the check below proves that opening clears them, not only closing.
  dialog.m_colorFrameSinceOpen = dialog.m_depthFrameSinceOpen = dialog.m_pointMapSinceOpen = true;
  OpenQuietly();
  EXPECT_FALSE(dialog.m_colorFrameSinceOpen || dialog.m_depthFrameSinceOpen ||
               dialog.m_pointMapSinceOpen);
}

// spoil alters the fake or the frames before they are pushed; the three booleans are the flags
// each case expects afterwards.
struct PartialFrame {
  const char* name;
  std::function<void(testsupport::FakeNuiRuntime&, FakeColorFrame&, FakeDepthFrame&)> spoil;
  bool color;
  bool depth;
  bool pointMap;
};

// Lets gtest name a case by its name rather than by its bytes.
void PrintTo(const PartialFrame& c, std::ostream* os) {
  *os << c.name;
}

class PartialFrameTest : public SensorFixture,
                         public ::testing::WithParamInterface<PartialFrame> {};

TEST_P(PartialFrameTest, MarksOnlyWhatTheFrameFilled) {
  OpenQuietly();
  FakeColorFrame color = ColorFilled(1);
  FakeDepthFrame depth = DepthFilled(1000);
  GetParam().spoil(runtime, color, depth);
  runtime.PushColorFrame(color);
  runtime.PushDepthFrame(depth);
  dialog.AcquireFrames();
  EXPECT_EQ(dialog.m_colorFrameSinceOpen, GetParam().color);
  EXPECT_EQ(dialog.m_depthFrameSinceOpen, GetParam().depth);
  EXPECT_EQ(dialog.m_pointMapSinceOpen, GetParam().pointMap);
}

// Each spoil unmarks only what it touches. Short depth still leaves the point map marked, since
// mapping reads the extended texture, while a short extended texture, a failed mapping or a
// missing mapper unmark only the point map.
INSTANTIATE_TEST_SUITE_P(
    Frames, PartialFrameTest,
    ::testing::Values(
        PartialFrame{"Whole", [](auto&, auto&, auto&) {}, true, true, true},
        PartialFrame{"ShortColour", [](auto&, auto& c, auto&) { c.pixels.resize(100); }, false,
                     true, true},
        PartialFrame{"ShortDepth", [](auto&, auto&, auto& d) { d.pixels.resize(100); }, true, false,
                     true},
        PartialFrame{"ShortExtendedDepth", [](auto&, auto&, auto& d) { d.extended.resize(100); },
                     true, true, false},
        PartialFrame{"ColourNotLocked",
                     [](auto& r, auto&, auto&) { r.Refuse("LockRect(colortexture"); }, false, true,
                     true},
        PartialFrame{"MappingFails",
                     [](auto& r, auto&, auto&) { r.Refuse("MapColorFrameToDepthFrame"); }, true,
                     true, false},
        PartialFrame{"NoMapper", [](auto& r, auto&, auto&) { r.Refuse("NuiGetCoordinateMapper"); },
                     true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SensorFixture, NoStreamsOpenNoFramesTaken) {
  runtime.sensorCount = 0;
  dialog.OpenSensor();
  dialog.m_hNextColorFrameEvent->Set();
  EXPECT_EQ(dialog.AcquireFrames(), S_OK);
  // Without a sensor, a signalled colour event leads to no fetch: one runtime call is logged
  // across the open and the acquisition.
  EXPECT_EQ(runtime.Calls().size(), 1u);
}

}  // namespace
