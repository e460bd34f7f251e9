// Recovery of a lost sensor by the idle pass: a connection that is closed, broken by a failed
// fetch or silent for 2 s is closed and re-opened, at most once a second; a failed open shows
// its messages once until a connection succeeds again. In every case live heights return
// within 3 s of the sensor coming back, and no height is ever drawn wrong or from depth older
// than the silence that triggers a restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/StandingPersonRig.h"

namespace {

using testsupport::StandingPersonRig;
using Messages = std::vector<std::string>;

constexpr std::uint32_t kReturnMs = 3000;
// Silence of 2 s, one more frame period and a pass.
constexpr std::uint32_t kStalestDepthMs = 2000 + 33 + 4;

class RecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rig.Open(), S_OK);
    rig.RunFor(1000);
    ASSERT_TRUE(rig.FirstLiveSince(0).has_value());
  }

  // Runs until 4 s after the sensor came back at `back`; live heights must have returned
  // within 3 s of it, and none may be wrong or drawn from stale depth.
  void ExpectHeightsReturn(std::uint32_t back) {
    rig.RunFor(back + 4000 - rig.Now());
    const std::optional<std::uint32_t> first = rig.FirstLiveSince(back);
    ASSERT_TRUE(first.has_value());
    EXPECT_LE(*first - back, kReturnMs);
    EXPECT_EQ(rig.WrongSince(0), std::vector<StandingPersonRig::Drawn>{});
    EXPECT_EQ(rig.OlderThan(kStalestDepthMs), std::vector<StandingPersonRig::Drawn>{});
  }

  StandingPersonRig rig;
};

struct UnplugCase {
  const char* name;
  std::uint32_t milliseconds;
  Messages messages;
};

void PrintTo(const UnplugCase& c, std::ostream* os) {
  *os << c.name;
}

class UnplugTest : public RecoveryTest, public ::testing::WithParamInterface<UnplugCase> {};

TEST_P(UnplugTest, HeightsReturnAndTheMessageShowsOnce) {
  rig.Unplug();
  rig.RunFor(GetParam().milliseconds);
  rig.Plug();
  ExpectHeightsReturn(rig.Now());
  EXPECT_EQ(rig.shell.messages, GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(
    Durations, UnplugTest,
    ::testing::Values(
        // Back before the silence is noticed: the restart finds the sensor there.
        UnplugCase{"TenthOfASecond", 100, {}},
        UnplugCase{"FiveSeconds", 5000, {"Kinectが接続されていません"}},
        UnplugCase{"TwentySeconds", 20000, {"Kinectが接続されていません"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecoveryTest, WhileUnpluggedTheOpenIsRetriedOnceASecond) {
  rig.Unplug();
  const int opens = rig.dialog.opens;
  rig.RunFor(10000);
  // Noticed after 2 s of silence, then retried every second.
  EXPECT_GE(rig.dialog.opens - opens, 8);
  EXPECT_LE(rig.dialog.opens - opens, 9);
}

// A failure shown once stays quiet only until a connection succeeds again.
TEST_F(RecoveryTest, AMessageShowsAgainAfterAConnectionSucceeded) {
  for (int round = 0; round < 2; ++round) {
    rig.Unplug();
    rig.RunFor(5000);
    rig.Plug();
    ExpectHeightsReturn(rig.Now());
  }
  EXPECT_EQ(rig.shell.messages,
            (Messages{"Kinectが接続されていません", "Kinectが接続されていません"}));
}

struct StepCase {
  const char* name;
  const char* refused;
  int times;
  Messages messages;
};

void PrintTo(const StepCase& c, std::ostream* os) {
  *os << c.name;
}

class RestartStepTest : public RecoveryTest, public ::testing::WithParamInterface<StepCase> {};

// A colour frame without texture makes the pass restart the connection, and one step of that
// open fails: the open is tried again a second later and succeeds.
TEST_P(RestartStepTest, FailingOnceIsRetriedAndHeightsReturn) {
  const StepCase& c = GetParam();
  rig.runtime.Refuse(c.refused, E_FAIL, c.times);
  rig.nextColorWithoutTexture = true;
  const int opens = rig.dialog.opens;
  ASSERT_TRUE(rig.RunUntilReopened(1000));
  ExpectHeightsReturn(rig.Now());
  EXPECT_EQ(rig.dialog.opens - opens, 2);
  EXPECT_EQ(rig.shell.messages, c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RestartStepTest,
    ::testing::Values(
        StepCase{"SensorCount", "NuiGetSensorCount", 1, {"ERROR:NuiGetSensorCount"}},
        StepCase{"SensorCreation", "NuiCreateSensorByIndex", 1, {"ERROR:NuiCreateSensorByIndex"}},
        StepCase{"Status", "NuiStatus", 1, {"Kinectが利用可能ではありません"}},
        StepCase{"Initialisation", "NuiInitialize", 1, {"ERROR:NuiInitialize"}},
        StepCase{
            "ColourStream", "NuiImageStreamOpen(color", 1, {"ERROR:NuiImageStreamOpen RGBカメラ"}},
        StepCase{
            "DepthStream", "NuiImageStreamOpen(depth", 2, {"ERROR:NuiImageStreamOpen 深度カメラ"}},
        StepCase{"SkeletonTracking",
                 "NuiSkeletonTrackingEnable",
                 1,
                 {"ERROR:NuiSkeletonTrackingEnable"}},
        StepCase{"BackgroundRemoval", "NuiCreateBackgroundRemovedColorStream", 1, {}},
        StepCase{"BackgroundRemovalEnable", "Enable(", 1, {}},
        StepCase{"FaceTracker", "FTCreateFaceTracker", 1, {"ERROR:FTCreateFaceTracker"}},
        StepCase{"FaceTrackerInitialisation", "Initialize(", 1, {"ERROR:FTInitialize"}},
        StepCase{"FaceResult", "CreateFTResult", 1, {"ERROR:CreateFTResult"}},
        StepCase{"ImageCreation", "FTCreateImage", 1, {"ERROR:FTCreateImage"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The same step failing on every try shows its message once, not once a second.
TEST_F(RecoveryTest, AStepFailingOnEveryTryShowsItsMessageOnce) {
  rig.runtime.Refuse("NuiInitialize");
  rig.nextColorWithoutTexture = true;
  const int opens = rig.dialog.opens;
  rig.RunFor(10000);
  EXPECT_EQ(rig.shell.messages, Messages{"ERROR:NuiInitialize"});
  EXPECT_GE(rig.dialog.opens - opens, 10);
  EXPECT_LE(rig.dialog.opens - opens, 11);

  rig.runtime.ClearRefusals();
  ExpectHeightsReturn(rig.Now());
}

// Streams that stop delivering on an open connection (no failure to see) are restarted once
// they have been silent for 2 s.
TEST_F(RecoveryTest, SilentStreamsAreRestarted) {
  rig.runtime.StallStreams();
  const int opens = rig.dialog.opens;
  rig.RunFor(1900);
  EXPECT_EQ(rig.dialog.opens, opens);
  ASSERT_TRUE(rig.RunUntilReopened(300));
  ExpectHeightsReturn(rig.Now());
  EXPECT_EQ(rig.dialog.opens, opens + 1);
  EXPECT_TRUE(rig.shell.messages.empty());
}

struct SilentStreamCase {
  const char* name;
  bool color;
  bool depth;
};

void PrintTo(const SilentStreamCase& c, std::ostream* os) {
  *os << c.name;
}

class OneSilentStreamTest : public RecoveryTest,
                            public ::testing::WithParamInterface<SilentStreamCase> {};

// One image stream going silent while the other delivers is restarted too: a silent depth
// stream would leave the heights frozen under a live picture.
TEST_P(OneSilentStreamTest, IsRestartedAfterTwoSeconds) {
  rig.feedColor = GetParam().color;
  rig.feedDepth = GetParam().depth;
  const int opens = rig.dialog.opens;
  rig.RunFor(1900);
  EXPECT_EQ(rig.dialog.opens, opens);
  rig.RunFor(300);
  EXPECT_EQ(rig.dialog.opens, opens + 1);
  rig.feedColor = rig.feedDepth = true;
  ExpectHeightsReturn(rig.Now());
}

INSTANTIATE_TEST_SUITE_P(Streams, OneSilentStreamTest,
                         ::testing::Values(SilentStreamCase{"Colour", false, true},
                                           SilentStreamCase{"Depth", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every fetch failing (here the release of each colour frame) restarts the connection at
// most once a second, not in every pass.
TEST_F(RecoveryTest, FailingFetchesRestartAtMostOnceASecond) {
  rig.runtime.Refuse("NuiImageStreamReleaseFrame(color");
  const int opens = rig.dialog.opens;
  rig.RunFor(5000);
  EXPECT_GE(rig.dialog.opens - opens, 5);
  EXPECT_LE(rig.dialog.opens - opens, 6);
  rig.runtime.ClearRefusals();
  ExpectHeightsReturn(rig.Now());
}

}  // namespace
