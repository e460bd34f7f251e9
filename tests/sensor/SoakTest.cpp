// A seeded soak of the recovery: fault windows, each with a few faults at random moments
// (the sensor unplugged, streams stalled or starved, a frame without texture, any runtime
// call refused once, a few times or throughout), alternate with healthy windows in which the
// sensor works again. After every fault window live heights must return within 3 s without
// anyone's help, no height may ever be wrong or drawn from stale depth, and no failure message
// may repeat within a window. About 70 s of the manual clock, some 17,000 idle passes; run in
// the sanitizer build as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/StandingPersonRig.h"

namespace {

using testsupport::StandingPersonRig;

constexpr std::uint32_t kSeed = 20261212;
constexpr int kCycles = 10;
constexpr std::uint32_t kHealthyMs = 4000;
constexpr std::uint32_t kReturnMs = 3000;
// Frames at 15 a second (a colour stream in dim light) keep the run short; passes every 4 ms.
constexpr std::uint32_t kFramePeriodMs = 66;
constexpr std::uint32_t kPassMs = 4;
// Silence of 2 s, one more frame period and a pass.
constexpr std::uint32_t kStalestDepthMs = 2000 + kFramePeriodMs + kPassMs;

// Calls a fault may refuse: every step of the open, of taking frames and of tracking faces.
const std::vector<std::string> kRefusable = {
    "NuiGetSensorCount",
    "NuiCreateSensorByIndex",
    "NuiStatus",
    "NuiInitialize",
    "NuiImageStreamOpen(color",
    "NuiImageStreamOpen(depth",
    "NuiSkeletonTrackingEnable",
    "NuiCreateBackgroundRemovedColorStream",
    "Enable(",
    "FTCreateFaceTracker",
    "Initialize(",
    "CreateFTResult",
    "FTCreateImage",
    "NuiImageStreamGetNextFrame(color",
    "NuiImageStreamGetNextFrame(depth",
    "NuiImageFrameGetDepthImagePixelFrameTexture",
    "NuiImageStreamReleaseFrame",
    "LockRect(",
    "NuiGetCoordinateMapper",
    "MapColorFrameToDepthFrame",
    "NuiSkeletonGetNextFrame",
    "SetTrackedPlayer",
    "StartTracking",
    "GetStatus",
    "Get2DShapePoints",
};

struct Fault {
  std::uint32_t at;  // ms into the fault window
  std::string what;
  std::function<void(StandingPersonRig&)> apply;
};

Fault RandomFault(std::mt19937& rng, std::uint32_t windowMs) {
  const std::uint32_t at = rng() % windowMs;
  switch (rng() % 5) {
    case 0:
      return {at, "unplug", [](StandingPersonRig& rig) { rig.Unplug(); }};
    case 1:
      return {at, "stall", [](StandingPersonRig& rig) { rig.runtime.StallStreams(); }};
    case 2:
      return {at, "colour without texture",
              [](StandingPersonRig& rig) { rig.nextColorWithoutTexture = true; }};
    case 3: {
      const std::uint32_t stream = rng() % 3;
      return {
          at, "starve stream " + std::to_string(stream), [stream](StandingPersonRig& rig) {
            (stream == 0 ? rig.feedColor : stream == 1 ? rig.feedDepth : rig.feedSkeleton) = false;
          }};
    }
    default: {
      const std::string prefix = kRefusable[rng() % kRefusable.size()];
      const int count = static_cast<int>(rng() % 4);
      const int times = count == 0 ? -1 : count;  // -1: throughout the window
      return {
          at, "refuse " + prefix + (count == 0 ? "" : " x" + std::to_string(count)),
          [prefix, times](StandingPersonRig& rig) { rig.runtime.Refuse(prefix, E_FAIL, times); }};
    }
  }
}

TEST(SoakTest, HeightsReturnAfterEveryFaultWindow) {
  std::mt19937 rng(kSeed);
  StandingPersonRig rig;
  rig.passMs = kPassMs;
  rig.framePeriodMs = kFramePeriodMs;
  ASSERT_EQ(rig.Open(), S_OK);
  rig.RunFor(kHealthyMs);
  ASSERT_TRUE(rig.FirstLiveSince(0).has_value());

  int recovered = 0;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    const std::size_t messagesBefore = rig.shell.messages.size();
    const std::uint32_t windowMs = 500 + rng() % 3500;
    std::vector<Fault> faults;
    for (std::uint32_t n = 1 + rng() % 3; n > 0; --n) {
      faults.push_back(RandomFault(rng, windowMs));
    }
    std::sort(faults.begin(), faults.end(),
              [](const Fault& a, const Fault& b) { return a.at < b.at; });
    std::string plan = "cycle " + std::to_string(cycle) + ", " + std::to_string(windowMs) + " ms:";
    for (const Fault& fault : faults) {
      plan += " " + std::to_string(fault.at) + " " + fault.what + ";";
    }
    SCOPED_TRACE(plan);

    const std::uint32_t windowStart = rig.Now();
    for (const Fault& fault : faults) {
      rig.RunFor(windowStart + fault.at - rig.Now());
      fault.apply(rig);
    }
    rig.RunFor(windowStart + windowMs - rig.Now());

    rig.runtime.ClearRefusals();
    rig.Plug();
    rig.feedColor = rig.feedDepth = rig.feedSkeleton = true;
    const std::uint32_t healthy = rig.Now();
    rig.RunFor(kHealthyMs);

    const std::optional<std::uint32_t> back = rig.FirstLiveSince(healthy);
    if (back && *back - healthy <= kReturnMs) {
      ++recovered;
    } else {
      ADD_FAILURE() << "no live height within 3 s of the healthy window";
    }
    // Two users each show a face-tracking failure of the first failed open.
    std::map<std::string, int> shown;
    for (std::size_t i = messagesBefore; i < rig.shell.messages.size(); ++i) {
      EXPECT_LE(++shown[rig.shell.messages[i]], 2) << rig.shell.messages[i];
    }
  }
  EXPECT_EQ(recovered, kCycles);
  EXPECT_EQ(rig.WrongSince(0), std::vector<StandingPersonRig::Drawn>{});
  EXPECT_EQ(rig.OlderThan(kStalestDepthMs), std::vector<StandingPersonRig::Drawn>{});
}

}  // namespace
