// The people tracker on simulated frames, against the simulator's ground truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "bodytrack/TrackedSim.h"
#include "runtime/sim/DemoScene.h"
#include "sim/StandingScene.h"

namespace {

using runtime::NUI_SKELETON_POSITION_HEAD;
using runtime::NUI_SKELETON_POSITION_SHOULDER_CENTER;
using runtime::NUI_SKELETON_POSITION_TRACKED;
using runtime::NUI_SKELETON_TRACKED;

struct StandingCase {
  std::string name;
  std::vector<sim::Person> people;
};

std::vector<StandingCase> StandingCases() {
  using simtest::StandingPerson;
  return {
      {"adult at 1.5 m, head above the picture", {StandingPerson(172, 0.0, 1.5)}},
      {"adult at 2.5 m", {StandingPerson(172, 0.3, 2.5)}},
      {"tall adult at 4 m", {StandingPerson(185, -0.4, 4.0)}},
      {"child at 1.5 m", {StandingPerson(118, 0.2, 1.5)}},
      {"two people apart", {StandingPerson(165, -0.6, 3.0), StandingPerson(150, 0.6, 2.2)}},
      {"two people side by side",
       {StandingPerson(178, -0.28, 3.0), StandingPerson(160, 0.28, 3.0)}},
  };
}

// Standing people, in view from the first frame, without and with depth noise: each is found
// with at least 0.9 overlap; the head joint lies within 5 cm of the head's centre and the
// shoulder centre within 8 cm, with the head tracked only when the top of the head is in the
// picture.
TEST(SimTrackingTest, StandingPeopleAreFoundWithTheirJoints) {
  for (const bool noise : {false, true}) {
    for (const StandingCase& c : StandingCases()) {
      SCOPED_TRACE(c.name + (noise ? ", noise on" : ", noise off"));
      sim::Scene scene;
      scene.people = c.people;
      scene.noise = noise;
      bttest::TrackedSim tracked(scene);
      const sim::FrameSet* frames = nullptr;
      for (int k = 0; k < 10; ++k) frames = &tracked.Step(k / 30.0);
      const bodytrack::BodyFrame& out = tracked.Out();
      EXPECT_TRUE(out.floor.trusted);
      EXPECT_NEAR(out.floor.offset, 0.755f, 0.02f);
      int slotsUsed = 0;
      for (const auto& s : out.skeletons.skeletonData) slotsUsed += s.trackingState != 0 ? 1 : 0;
      EXPECT_EQ(slotsUsed, static_cast<int>(c.people.size()));
      for (const sim::PersonView& person : frames->people) {
        const bttest::PersonMatch match = bttest::MatchPerson(*frames, out, person.playerIndex);
        ASSERT_GE(match.slot, 0) << "player " << person.playerIndex;
        EXPECT_GE(match.iou, 0.9) << "player " << person.playerIndex;
        const runtime::NUI_SKELETON_DATA& skeleton = out.skeletons.skeletonData[match.slot];
        ASSERT_EQ(skeleton.trackingState, NUI_SKELETON_TRACKED);
        const sim::SkeletonData& truth = frames->skeletons[person.playerIndex - 1];
        const bool headInPicture = truth.jointStates[sim::kHead] == sim::kJointTracked &&
                                   person.headTop.y / person.headTop.z * 571.26f < 240.0f;
        const float headError =
            bttest::JointError(skeleton, NUI_SKELETON_POSITION_HEAD, person.headCentre);
        const float shoulderError = bttest::JointError(
            skeleton, NUI_SKELETON_POSITION_SHOULDER_CENTER,
            {truth.joints[sim::kShoulderCentre].x, truth.joints[sim::kShoulderCentre].y,
             truth.joints[sim::kShoulderCentre].z});
        std::printf("%s, noise %s, player %d: overlap %.3f, head %.1f cm, shoulders %.1f cm\n",
                    c.name.c_str(), noise ? "on" : "off", person.playerIndex, match.iou,
                    headError * 100.0f, shoulderError * 100.0f);
        const bool headTracked =
            skeleton.skeletonPositionTrackingState[NUI_SKELETON_POSITION_HEAD] ==
            NUI_SKELETON_POSITION_TRACKED;
        EXPECT_EQ(headTracked, headInPicture);
        if (!headInPicture) continue;
        EXPECT_LT(headError, 0.05f);
        EXPECT_LT(shoulderError, 0.08f);
      }
    }
  }
}

}  // namespace
