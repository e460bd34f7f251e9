/*
 * Tests the dialog's face tracking against the fake runtime behind SensorFixture. The areas
 * covered are face-object creation failures during the open, TrackFace's start, continue and reset
 * cycle, the head hint built from a skeleton's neck and head, and how shape points are copied. It
 * also checks that tracking waits until both streams of the current connection have delivered a
 * frame. FaceFixture opens the sensor, takes one colour and one depth frame and clears the call
 * log, so each test's expected call list holds only its own steps.
 */
#include <string>
#include <vector>

#include "support/SensorFixture.h"

namespace {

using testsupport::MakeSkeleton;
using testsupport::SensorFixture;
using namespace runtime;

// refused is a prefix of the runtime call the fake fails; message is the text the shell is
// expected to show for that failure.
struct CreationFailure {
  const char* refused;
  const char* message;
};

class FaceCreationFailure : public SensorFixture,
                            public ::testing::WithParamInterface<CreationFailure> {};

// Each message is expected twice, once per user in m_users. OpenSensor still returns S_OK and
// keeps full-size buffers: 640*480*4 colour bytes and 640*480 depth values.
TEST_P(FaceCreationFailure, ShowsItsMessageForEachUserAndTheOpenGoesOn) {
  runtime.Refuse(GetParam().refused);
  EXPECT_EQ(dialog.OpenSensor(), S_OK);
  EXPECT_EQ(shell.messages, (std::vector<std::string>{GetParam().message, GetParam().message}));
  EXPECT_EQ(dialog.m_colorPixels.size(), 640u * 480 * 4);
  EXPECT_EQ(dialog.m_depthPixels.size(), 640u * 480);
  // A step with missing objects calls nothing and clears the tracked flag.
  dialog.m_users[0].faceTracked = true;
  // The log is cleared so the empty-calls check below covers only this TrackFace step.
  runtime.ClearCalls();
  EXPECT_EQ(dialog.TrackFace(0), S_OK);
  EXPECT_TRUE(runtime.Calls().empty());
  EXPECT_FALSE(dialog.m_users[0].faceTracked);
  // Closing after a partial creation must release every object that was made, leaving none live in
  // the fake.
  dialog.CloseSensor();
  EXPECT_EQ(runtime.LiveObjects(), 0);
}

// The refused prefix and the shown message do not always match: refusing "Initialize(" is expected
// to show "ERROR:FTInitialize".
INSTANTIATE_TEST_SUITE_P(
    Steps, FaceCreationFailure,
    ::testing::Values(CreationFailure{"FTCreateFaceTracker", "ERROR:FTCreateFaceTracker"},
                      CreationFailure{"Initialize(", "ERROR:FTInitialize"},
                      CreationFailure{"CreateFTResult", "ERROR:CreateFTResult"},
                      CreationFailure{"FTCreateImage", "ERROR:FTCreateImage"}));

TEST_F(SensorFixture, OneImageMissingIsEnoughToFail) {
  // The count of 1 fails only the first FTCreateImage call. Only user 0's colour image stays null,
  // while its depth image and user 1's colour image are created, and a single message is shown.
  runtime.Refuse("FTCreateImage", E_FAIL, 1);
  EXPECT_EQ(dialog.OpenSensor(), S_OK);
  EXPECT_EQ(shell.messages, std::vector<std::string>{"ERROR:FTCreateImage"});
  EXPECT_EQ(dialog.m_pFaceColorImage[0], nullptr);
  EXPECT_NE(dialog.m_pFaceDepthImage[0], nullptr);
  EXPECT_NE(dialog.m_pFaceColorImage[1], nullptr);
}

// Both image streams have delivered their first frame on the open connection.
class FaceFixture : public SensorFixture {
 protected:
  void SetUp() override {
    OpenQuietly();
    TakeFirstFrames();
    // Gives every step 87 points at (100, 200), so tests can check both the copied count and the
    // copied values.
    runtime.shapePoints.assign(87, FT_VECTOR2D{100.0f, 200.0f});
  }
  void TakeFirstFrames() {
    runtime.PushColorFrame({});
    runtime.PushDepthFrame({});
    ASSERT_EQ(dialog.AcquireFrames(), S_OK);
    // The calls made by the first acquisition are cleared, so expectations start at the test's own
    // TrackFace.
    runtime.ClearCalls();
  }
  // User 0 follows skeleton slot 1 whose neck and head are in the given state.
  void GiveUserASkeleton(NUI_SKELETON_POSITION_TRACKING_STATE headState) {
    // skeletonSlot 2 selects m_skeletons[1], so the slot number is one more than the array index;
    // the hint test below uses -1 for no skeleton.
    dialog.m_users[0].skeletonSlot = 2;
    dialog.m_skeletons[1] = MakeSkeleton(NUI_SKELETON_TRACKED, 7, 2.0f);
    // Neck (0.1, 0.2, 2.0) and head (0.1, 0.5, 2.1) reappear in the expected hint string, neck
    // first and head second.
    dialog.m_skeletons[1].skeletonPositions[NUI_SKELETON_POSITION_SHOULDER_CENTER] = {0.1f, 0.2f,
                                                                                      2.0f, 1.0f};
    dialog.m_skeletons[1].skeletonPositions[NUI_SKELETON_POSITION_HEAD] = {0.1f, 0.5f, 2.1f, 1.0f};
    dialog.m_skeletons[1].skeletonPositionTrackingState[NUI_SKELETON_POSITION_HEAD] = headState;
  }
};

TEST_F(FaceFixture, StartContinueAndResetCycle) {
  GiveUserASkeleton(NUI_SKELETON_POSITION_TRACKED);
  // One status is consumed per step: start succeeds, continue succeeds, the third step fails and
  // loses the face, and the fourth starts again.
  runtime.faceStatuses = {S_OK, S_OK, E_FAIL, S_OK};

  EXPECT_EQ(dialog.TrackFace(0), S_OK);
  // Each step attaches the user's colour image (640 wide, stride 2560 = 640*4) and depth image
  // (stride 1280 = 640*2) before tracking. So the tracking call is the third entry.
  EXPECT_EQ(runtime.Calls(),
            (std::vector<std::string>{
                "Attach(image1,640,480,5,2560)", "Attach(image2,640,480,8,1280)",
                "StartTracking(tracker1,image1,image2,1.0,0,0,hint(0.100,0.200,2.000;0.100,0.500,"
                "2.100),result1)",
                "GetStatus(result1)", "Get2DShapePoints(result1)"}));
  EXPECT_TRUE(dialog.m_users[0].faceTracked);
  EXPECT_EQ(dialog.m_users[0].shapePointCount, 87u);
  EXPECT_EQ(dialog.m_users[0].shapePoints[15].x, 100.0f);
  // Attached in place: the images read the acquisition buffers themselves.
  EXPECT_EQ(runtime.AttachedData().at("image1"), dialog.m_colorPixels.data());
  EXPECT_EQ(runtime.AttachedData().at("image2"), dialog.m_depthPixels.data());

  runtime.ClearCalls();
  dialog.TrackFace(0);
  // rfind with position 0 is a starts-with test. Once a face is tracked, the next step continues
  // instead of starting.
  EXPECT_EQ(runtime.Calls()[2].rfind("ContinueTracking(tracker1,", 0), 0u);

  runtime.ClearCalls();
  dialog.TrackFace(0);  // the face is lost
  const std::vector<std::string> lost = runtime.Calls();
  EXPECT_EQ(lost[2].rfind("ContinueTracking(", 0), 0u);
  // A failed status resets the result as the last call and clears the user's tracked flag, points
  // and count.
  EXPECT_EQ(lost.back(), "Reset(result1)");
  EXPECT_FALSE(dialog.m_users[0].faceTracked);
  EXPECT_EQ(dialog.m_users[0].shapePoints, nullptr);
  EXPECT_EQ(dialog.m_users[0].shapePointCount, 0u);

  runtime.ClearCalls();
  dialog.TrackFace(0);
  // After a loss, the next step starts tracking again rather than continuing.
  EXPECT_EQ(runtime.Calls()[2].rfind("StartTracking(", 0), 0u);
  EXPECT_TRUE(dialog.m_users[0].faceTracked);
}

struct HintCase {
  const char* name;
  int slot;
  NUI_SKELETON_TRACKING_STATE skeletonState;
  NUI_SKELETON_POSITION_TRACKING_STATE headState;
  NUI_SKELETON_POSITION_TRACKING_STATE neckState;
  HRESULT expected;
};

class HeadHint : public FaceFixture, public ::testing::WithParamInterface<HintCase> {};

// Builds the standard skeleton with the case's head state, then overrides the slot, the skeleton's
// tracking state and the neck state.
TEST_P(HeadHint, FollowsTheSkeletonStates) {
  const HintCase& c = GetParam();
  GiveUserASkeleton(c.headState);
  dialog.m_users[0].skeletonSlot = c.slot;
  dialog.m_skeletons[1].trackingState = c.skeletonState;
  dialog.m_skeletons[1].skeletonPositionTrackingState[NUI_SKELETON_POSITION_SHOULDER_CENTER] =
      c.neckState;
  // The hints are zeroed first, so the failing cases can check that nothing was written.
  FTHeadHints hints{};
  EXPECT_EQ(dialog.GetHeadHint(0, &hints), c.expected);
  // hints[0] carries the neck and hints[1] the head.
  if (c.expected == S_OK) {
    EXPECT_EQ(hints[0].y, 0.2f);
    EXPECT_EQ(hints[1].y, 0.5f);
    EXPECT_EQ(hints[1].z, 2.1f);
  } else {
    EXPECT_EQ(hints[0].y, 0.0f);
  }
}

// Only a fully tracked skeleton with tracked head and neck gives S_OK. No slot, an inferred head
// or neck, or a position-only skeleton each give E_FAIL.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadHint,
    ::testing::Values(
        HintCase{"Tracked", 2, NUI_SKELETON_TRACKED, NUI_SKELETON_POSITION_TRACKED,
                 NUI_SKELETON_POSITION_TRACKED, S_OK},
        HintCase{"NoSkeleton", -1, NUI_SKELETON_TRACKED, NUI_SKELETON_POSITION_TRACKED,
                 NUI_SKELETON_POSITION_TRACKED, E_FAIL},
        HintCase{"HeadInferred", 2, NUI_SKELETON_TRACKED, NUI_SKELETON_POSITION_INFERRED,
                 NUI_SKELETON_POSITION_TRACKED, E_FAIL},
        HintCase{"NeckInferred", 2, NUI_SKELETON_TRACKED, NUI_SKELETON_POSITION_TRACKED,
                 NUI_SKELETON_POSITION_INFERRED, E_FAIL},
        HintCase{"SkeletonPositionOnly", 2, NUI_SKELETON_POSITION_ONLY,
                 NUI_SKELETON_POSITION_TRACKED, NUI_SKELETON_POSITION_TRACKED, E_FAIL}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaceFixture, NullHintsIsAPointerError) {
  GiveUserASkeleton(NUI_SKELETON_POSITION_TRACKED);
  EXPECT_EQ(dialog.GetHeadHint(0, nullptr), E_POINTER);
}

// A failed hint does not stop the step: tracking starts with "nohint".
TEST_F(FaceFixture, InferredHeadTracksWithoutHint) {
  GiveUserASkeleton(NUI_SKELETON_POSITION_INFERRED);
  dialog.TrackFace(0);
  EXPECT_EQ(runtime.Calls()[2], "StartTracking(tracker1,image1,image2,1.0,0,0,nohint,result1)");
}

// User 1 has no skeleton, yet its step runs with its own tracker2, images 3 and 4 and result2.
TEST_F(FaceFixture, UserWithoutSkeletonStillRunsAStepWithoutHint) {
  runtime.faceStatus = S_OK;
  dialog.TrackFace(1);
  EXPECT_EQ(runtime.Calls()[2], "StartTracking(tracker2,image3,image4,1.0,0,0,nohint,result2)");
  EXPECT_TRUE(dialog.m_users[1].faceTracked);
}

TEST_F(FaceFixture, ShapePointFailureWritesTheDebugLineAndKeepsTheFace) {
  constexpr HRESULT kCode = static_cast<HRESULT>(0x80070490u);
  runtime.faceStatus = S_OK;
  dialog.TrackFace(0);
  ASSERT_EQ(dialog.m_users[0].shapePointCount, 87u);
  // The refused shape-point call's code is returned from the step and a debug line is written. The
  // face stays tracked, but its points are cleared.
  runtime.Refuse("Get2DShapePoints", kCode);
  EXPECT_EQ(dialog.TrackFace(0), kCode);
  EXPECT_EQ(shell.debugOutput, std::vector<std::string>{"Get2DShapePoints Failed\n"});
  EXPECT_TRUE(dialog.m_users[0].faceTracked);
  EXPECT_EQ(dialog.m_users[0].shapePoints, nullptr);
  EXPECT_EQ(dialog.m_users[0].shapePointCount, 0u);
}

TEST_F(FaceFixture, ShortOrEmptyShapePointListsKeepATruthfulCount) {
  runtime.faceStatus = S_OK;
  runtime.shapePoints.assign(5, FT_VECTOR2D{1.0f, 2.0f});
  dialog.TrackFace(0);
  EXPECT_EQ(dialog.m_users[0].shapePointCount, 5u);
  // An empty list in the fake makes the result offer a null list. The user then keeps the face but
  // holds a null pointer and a count of 0, not the previous 5.
  runtime.shapePoints.clear();  // the result offers a null list
  dialog.TrackFace(0);
  EXPECT_TRUE(dialog.m_users[0].faceTracked);
  EXPECT_EQ(dialog.m_users[0].shapePoints, nullptr);
  EXPECT_EQ(dialog.m_users[0].shapePointCount, 0u);
}

// Until both streams of the connection have delivered, the buffers hold the last connection's
// pictures (or zeros): no tracking step runs on them.
TEST_F(FaceFixture, TrackingWaitsForTheConnectionsFirstColourAndDepthFrames) {
  runtime.faceStatus = S_OK;
  // The reopen starts a new connection. Neither the first step nor a step after depth alone may
  // call the runtime.
  dialog.CloseSensor();
  OpenQuietly();
  dialog.TrackFace(0);
  runtime.PushDepthFrame({});
  dialog.AcquireFrames();
  runtime.ClearCalls();
  dialog.TrackFace(0);
  EXPECT_TRUE(runtime.Calls().empty());
  EXPECT_FALSE(dialog.m_users[0].faceTracked);

  runtime.PushColorFrame({});
  dialog.AcquireFrames();
  runtime.ClearCalls();
  dialog.TrackFace(0);
  // tracker3 shows that the tracking step uses objects created by the reopen, not the first open's
  // tracker1.
  EXPECT_EQ(runtime.Calls()[2].rfind("StartTracking(tracker3,", 0), 0u);
  EXPECT_TRUE(dialog.m_users[0].faceTracked);
}

// The close releases the results, so the user's pointer into their shape points is cleared along
// with the count.
TEST_F(FaceFixture, CloseForgetsTheShapePointsOfTheReleasedResults) {
  runtime.faceStatus = S_OK;
  dialog.TrackFace(0);
  dialog.CloseSensor();
  EXPECT_FALSE(dialog.m_users[0].faceTracked);
  EXPECT_EQ(dialog.m_users[0].shapePoints, nullptr);
  EXPECT_EQ(dialog.m_users[0].shapePointCount, 0u);
}

}  // namespace
