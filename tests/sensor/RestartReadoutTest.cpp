// After a restart of the connection the readout measures only from the new connection's
// frames: until its first depth frame is mapped nothing is drawn or logged.
#include <gtest/gtest.h>

#include "support/StandingPersonRig.h"

namespace {

using testsupport::StandingPersonRig;

TEST(RestartReadoutTest, NothingIsDrawnUntilTheNewConnectionsDepthArrives) {
  StandingPersonRig rig;
  ASSERT_EQ(rig.Open(), S_OK);
  rig.RunFor(1500);
  ASSERT_TRUE(rig.FirstDrawnSince(0).has_value());

  // A colour frame without texture makes the pass restart the connection; the depth stream
  // comes back 60 passes after the restart.
  rig.nextColorWithoutTexture = true;
  rig.feedDepth = false;
  ASSERT_TRUE(rig.RunUntilReopened(200));
  const std::uint32_t restarted = rig.Now();
  for (int pass = 0; pass < 60; ++pass) {
    rig.Pass();
  }
  EXPECT_EQ(rig.FirstDrawnSince(restarted + 1), std::nullopt);

  rig.feedDepth = true;
  const std::uint32_t depthBack = rig.Now();
  rig.RunFor(500);
  EXPECT_TRUE(rig.FirstLiveSince(depthBack).has_value());
  EXPECT_EQ(rig.WrongSince(0), std::vector<StandingPersonRig::Drawn>{});
}

}  // namespace
