// Someone walking past in front of a person who stands still: the two stay two people. The
// standing person keeps their slot and id while the passer-by goes by, and the pixels of one
// are not given to the other (a head taken into the other's player index would lend it its
// depth; an arm of the passer-by between the two once made them one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bodytrack/TrackedSim.h"
#include "runtime/sim/Cameras.h"
#include "sim/StandingScene.h"

namespace {

struct Case {
  std::string name;
  double standingCm;
  double standingX;
  double standingZ;
  double passerCm;
  double passerZ;
};

sim::Scene PasserByScene(const Case& c) {
  sim::Scene scene;
  scene.sensorHeightCm = 75.5;
  scene.noise = true;
  scene.loop = false;
  sim::Person passer;
  passer.heightCm = c.passerCm;
  passer.path = {{1.0, 2.2, c.passerZ, -90.0}, {3.5, -2.2, c.passerZ, -90.0}};
  scene.people = {simtest::StandingPerson(c.standingCm, c.standingX, c.standingZ), passer};
  return scene;
}

TEST(PasserByTest, StandingPersonAndPasserByStayApart) {
  const std::vector<Case> cases = {
      {"a taller passer-by 0.5 m in front, head above the picture", 150, 0.2, 2.0, 175, 1.4},
      {"a shorter passer-by 0.8 m in front, heads overlapping", 170, 0.0, 2.8, 150, 1.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bttest::TrackedSim tracked(PasserByScene(c));
    int standingSlot = -1;
    std::uint32_t standingId = 0;
    int worstTaken = 0;  // pixels of one labelled with the other's player index, worst frame
    int framesWithoutStanding = 0;
    for (int k = 0; k <= 120; ++k) {
      const sim::FrameSet& frames = tracked.Step(k / 30.0);
      const bodytrack::BodyFrame& out = tracked.Out();
      if (k == 25) {  // before the passer-by comes into the picture
        standingSlot = bttest::MatchPerson(frames, out, 1).slot;
        ASSERT_GE(standingSlot, 0);
        standingId = out.skeletons.skeletonData[standingSlot].trackingId;
      }
      if (k <= 25) continue;
      const auto& standing = out.skeletons.skeletonData[standingSlot];
      if (standing.trackingState == 0 || standing.trackingId != standingId) {
        ++framesWithoutStanding;
      }
      const int own = standingSlot + 1;
      int taken = 0;
      for (int i = 0; i < sim::kPixelCount; ++i) {
        const int truth = frames.extendedDepth[i].playerIndex;
        const int found = out.playerIndex[i];
        taken += (truth == 1 && found != 0 && found != own) || (truth == 2 && found == own) ? 1 : 0;
      }
      worstTaken = std::max(worstTaken, taken);
    }
    std::printf("%s: standing person missing in %d frames, at worst %d pixels taken\n",
                c.name.c_str(), framesWithoutStanding, worstTaken);
    EXPECT_EQ(framesWithoutStanding, 0);
    EXPECT_LT(worstTaken, 300);
  }
}

}  // namespace
