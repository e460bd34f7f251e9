// The people tracker on simulated frames, against the simulator's ground truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "bodytrack/LabelImage.h"
#include "bodytrack/TrackedSim.h"
#include "runtime/sim/Cameras.h"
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
      {"small child at 2 m", {StandingPerson(90, -0.3, 2.0)}},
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
        const runtime::NUI_SKELETON_DATA& truth = frames->skeletons[person.playerIndex - 1];
        const bool headInPicture =
            truth.skeletonPositionTrackingState[runtime::NUI_SKELETON_POSITION_HEAD] ==
                runtime::NUI_SKELETON_POSITION_TRACKED &&
            person.headTop.y / person.headTop.z * 571.26f < 240.0f;
        const float headError =
            bttest::JointError(skeleton, NUI_SKELETON_POSITION_HEAD, person.headCentre);
        const float shoulderError = bttest::JointError(
            skeleton, NUI_SKELETON_POSITION_SHOULDER_CENTER,
            {truth.skeletonPositions[runtime::NUI_SKELETON_POSITION_SHOULDER_CENTER].x,
             truth.skeletonPositions[runtime::NUI_SKELETON_POSITION_SHOULDER_CENTER].y,
             truth.skeletonPositions[runtime::NUI_SKELETON_POSITION_SHOULDER_CENTER].z});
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

// The demo (two people walking in, standing, crossing each other twice, walking out) with
// depth noise, at 15 frames a second: each person keeps one tracking id while in view, and
// is found with at least 0.9 overlap whenever most of them is visible.
TEST(SimTrackingTest, DemoCrossingKeepsIdsAndOverlap) {
  sim::Scene scene = sim::DemoScene();
  scene.noise = true;
  bttest::TrackedSim tracked(scene);
  struct Seen {
    int player;
    bttest::PersonMatch match;
    std::uint32_t id;
  };
  std::vector<Seen> seen;
  std::map<int, int> maxPixels;
  for (int k = 0; k < 300; ++k) {
    const sim::FrameSet& frames = tracked.Step(k / 15.0);
    for (const sim::PersonView& person : frames.people) {
      const bttest::PersonMatch match =
          bttest::MatchPerson(frames, tracked.Out(), person.playerIndex);
      maxPixels[person.playerIndex] = std::max(maxPixels[person.playerIndex], match.truePixels);
      if (match.truePixels < 2000) continue;  // entering or leaving the picture
      ASSERT_GE(match.slot, 0) << "player " << person.playerIndex << " at " << k / 15.0 << " s";
      seen.push_back(
          {person.playerIndex, match, tracked.Out().skeletons.skeletonData[match.slot].trackingId});
    }
    if (k == 150) {  // the two cross each other
      bttest::WriteLabelImage("bodytrack-demo-crossing", tracked.DepthMm(), sim::kImageWidth,
                              sim::kImageHeight, bttest::kNominalCamera, tracked.Out());
    }
  }
  for (const int player : {1, 2}) {
    int switches = 0;
    int measured = 0;
    double iouSum = 0.0;
    double worstIou = 1.0;
    std::uint32_t id = 0;
    for (const Seen& s : seen) {
      if (s.player != player) continue;
      switches += id != 0 && s.id != id ? 1 : 0;
      id = s.id;
      // Overlap while most of the person is visible (not behind the other, not at the side).
      if (s.match.truePixels < 0.9 * maxPixels[player]) continue;
      iouSum += s.match.iou;
      worstIou = std::min(worstIou, s.match.iou);
      ++measured;
    }
    std::printf(
        "demo with noise, player %d: %d id switches, overlap mean %.3f, worst %.3f "
        "(%d frames)\n",
        player, switches, iouSum / std::max(1, measured), worstIou, measured);
    EXPECT_EQ(switches, 0) << "player " << player;
    EXPECT_GT(measured, 100) << "player " << player;
    EXPECT_GE(worstIou, 0.9) << "player " << player;
  }
}

// An empty room with depth noise: nobody is found in 300 frames.
TEST(SimTrackingTest, NobodyInTheEmptyRoom) {
  sim::Scene scene;
  scene.noise = true;
  bttest::TrackedSim tracked(scene);
  for (int k = 0; k < 300; ++k) {
    tracked.Step(k / 30.0);
    const bodytrack::BodyFrame& out = tracked.Out();
    ASSERT_TRUE(out.floor.trusted) << "frame " << k;
    ASSERT_TRUE(std::all_of(out.playerIndex.begin(), out.playerIndex.end(),
                            [](std::uint8_t p) { return p == 0; }))
        << "frame " << k;
    for (const auto& s : out.skeletons.skeletonData) ASSERT_EQ(s.trackingState, 0) << "frame " << k;
  }
}

}  // namespace

namespace {

// A person hidden for half a second gets back their id and slot; hidden for longer than a
// second they come back as someone new, with an id never used before.
TEST(SimTrackingTest, HiddenPersonGetsBackIdWithinASecond) {
  sim::Simulator person(simtest::StandingScene(170, 0.4, 2.5));
  sim::Simulator empty(sim::Scene{});
  bodytrack::BodyTracker tracker;
  bodytrack::BodyFrame out;
  std::vector<std::uint16_t> mm(sim::kPixelCount);
  auto step = [&](sim::Simulator& simulator, int ms) {
    const sim::FrameSet& frames = simulator.Render(ms / 1000.0);
    for (int i = 0; i < sim::kPixelCount; ++i) mm[i] = frames.extendedDepth[i].depth;
    bodytrack::DepthFrame frame{mm.data(),
                                sim::kImageWidth,
                                sim::kImageHeight,
                                bttest::kNominalCamera,
                                std::array<float, 3>{0, -1, 0},
                                ms};
    tracker.Track(frame, out);
  };
  // Where the person is found: slot and id, or -1 and 0.
  auto found = [&] {
    for (int s = 0; s < runtime::NUI_SKELETON_COUNT; ++s) {
      if (out.skeletons.skeletonData[s].trackingState != 0)
        return std::pair{s, out.skeletons.skeletonData[s].trackingId};
    }
    return std::pair{-1, 0u};
  };
  int ms = 0;
  for (; ms < 2000; ms += 33) step(empty, ms);  // the room is learnt first
  for (; ms < 3000; ms += 33) step(person, ms);
  const auto [slot, id] = found();
  ASSERT_GE(slot, 0);
  EXPECT_NE(id, 0u);
  for (const int hiddenMs : {500, 1500}) {
    const int back = ms + hiddenMs;
    for (; ms < back; ms += 33) {
      step(empty, ms);
      EXPECT_EQ(found().first, -1);
    }
    for (const int until = ms + 300; ms < until; ms += 33) step(person, ms);
    const auto [slotAfter, idAfter] = found();
    if (hiddenMs < 1000) {
      EXPECT_EQ(slotAfter, slot);
      EXPECT_EQ(idAfter, id);
    } else {
      EXPECT_GE(slotAfter, 0);
      EXPECT_GT(idAfter, id);
    }
  }
}

// Unusable frames give a clear result: nobody, an untrusted floor, a player index per pixel
// when the size makes sense; and the tracker goes on with good frames afterwards.
TEST(SimTrackingTest, UnusableFramesGiveNobody) {
  sim::Simulator simulator(simtest::StandingScene(170, 0.0, 2.5));
  const sim::FrameSet& frames = simulator.Render(0.0);
  std::vector<std::uint16_t> good(sim::kPixelCount);
  for (int i = 0; i < sim::kPixelCount; ++i) good[i] = frames.extendedDepth[i].depth;
  const std::vector<std::uint16_t> zeros(sim::kPixelCount, 0);
  const std::vector<std::uint16_t> allMax(sim::kPixelCount, 0xffff);
  const std::vector<std::uint16_t> small(320 * 240, 2000);
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    bodytrack::DepthFrame frame;
    std::size_t pixels;
  };
  const bodytrack::Intrinsics k = bttest::kNominalCamera;
  const std::vector<Case> cases = {
      {"zeros", {zeros.data(), 640, 480, k, {}, 0}, zeros.size()},
      {"all max", {allMax.data(), 640, 480, k, {}, 33}, allMax.size()},
      {"NaN focal length", {good.data(), 640, 480, {nan, nan, 320, 240}, {}, 66}, good.size()},
      {"infinite centre", {good.data(), 640, 480, {571, 571, INFINITY, 240}, {}, 99}, good.size()},
      {"zero focal length", {good.data(), 640, 480, {0, 571, 320, 240}, {}, 132}, good.size()},
      {"another size", {small.data(), 320, 240, k, {}, 198}, small.size()},
      {"no pixels", {nullptr, 640, 480, k, {}, 231}, good.size()},
      {"negative size", {good.data(), -640, 480, k, {}, 264}, 0},
  };
  bodytrack::BodyTracker tracker;
  bodytrack::BodyFrame out;
  tracker.Track({good.data(), 640, 480, k, {}, 0}, out);  // the first frame fixes the size
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tracker.Track(c.frame, out);
    EXPECT_FALSE(out.floor.trusted);
    EXPECT_EQ(out.playerIndex.size(), c.pixels);
    EXPECT_TRUE(std::all_of(out.playerIndex.begin(), out.playerIndex.end(),
                            [](std::uint8_t p) { return p == 0; }));
    for (const auto& s : out.skeletons.skeletonData) EXPECT_EQ(s.trackingState, 0);
  }
  // Gravity that is no direction counts as unknown; the frame itself is good.
  tracker.Track({good.data(), 640, 480, k, std::array{nan, nan, nan}, 300}, out);
  EXPECT_TRUE(out.floor.trusted);
  EXPECT_TRUE(std::any_of(out.playerIndex.begin(), out.playerIndex.end(),
                          [](std::uint8_t p) { return p != 0; }));
}

}  // namespace

namespace {

// A band without depth across the neck (hair, a scarf, glasses reading nothing) cuts the head
// off the body in the picture: the head still belongs to its body, and the head joint is found.
TEST(SimTrackingTest, HeadCutOffByAHoleStaysWithItsBody) {
  sim::Simulator simulator(simtest::StandingScene(172, 0.2, 2.8));
  const sim::FrameSet& frames = simulator.Render(0.0);
  const sim::PersonView& person = frames.people[0];
  const runtime::NUI_SKELETON_DATA& truth = frames.skeletons[0];
  const float neckY =
      0.5f * (person.headCentre.y +
              truth.skeletonPositions[runtime::NUI_SKELETON_POSITION_SHOULDER_CENTER].y);
  const int neckRow = static_cast<int>(240.0f - 571.26f * neckY / person.headCentre.z);
  std::vector<std::uint16_t> mm(sim::kPixelCount);
  for (int i = 0; i < sim::kPixelCount; ++i) {
    const int row = i / sim::kImageWidth;
    mm[i] = std::abs(row - neckRow) <= 4 ? 0 : frames.extendedDepth[i].depth;
  }
  bodytrack::BodyTracker tracker;
  bodytrack::BodyFrame out;
  for (int k = 0; k < 3; ++k) {
    tracker.Track({mm.data(), sim::kImageWidth, sim::kImageHeight, bttest::kNominalCamera,
                   std::array<float, 3>{0, -1, 0}, k * 33},
                  out);
  }
  bttest::WriteLabelImage("bodytrack-head-hole", mm.data(), sim::kImageWidth, sim::kImageHeight,
                          bttest::kNominalCamera, out);
  int found = 0;
  for (const auto& s : out.skeletons.skeletonData) found += s.trackingState != 0 ? 1 : 0;
  EXPECT_EQ(found, 1);
  int headPixels = 0;
  int headWithBody = 0;
  const int bodyPlayer = out.playerIndex[(neckRow + 40) * sim::kImageWidth +
                                         static_cast<int>(320.0f + 571.26f * 0.2f / 2.8f)];
  ASSERT_NE(bodyPlayer, 0);
  for (int i = 0; i < (neckRow - 4) * sim::kImageWidth; ++i) {
    if (frames.extendedDepth[i].playerIndex == 0 || mm[i] == 0) continue;
    ++headPixels;
    headWithBody += out.playerIndex[i] == bodyPlayer ? 1 : 0;
  }
  ASSERT_GT(headPixels, 500);
  EXPECT_GT(headWithBody, 0.95 * headPixels);
  const auto& skeleton = out.skeletons.skeletonData[bodyPlayer - 1];
  EXPECT_LT(bttest::JointError(skeleton, NUI_SKELETON_POSITION_HEAD, person.headCentre), 0.05f);
}

}  // namespace

namespace {

// Of three people, the two nearest get skeletons; the third is followed by position only.
TEST(SimTrackingTest, TwoNearestAreFullyTracked) {
  sim::Scene scene;
  scene.people = {simtest::StandingPerson(170, -0.9, 3.6), simtest::StandingPerson(160, 0.0, 2.0),
                  simtest::StandingPerson(180, 0.9, 2.8)};
  bttest::TrackedSim tracked(scene);
  const sim::FrameSet* frames = nullptr;
  for (int k = 0; k < 5; ++k) frames = &tracked.Step(k / 30.0);
  for (const sim::PersonView& person : frames->people) {
    const bttest::PersonMatch match =
        bttest::MatchPerson(*frames, tracked.Out(), person.playerIndex);
    ASSERT_GE(match.slot, 0);
    const auto& skeleton = tracked.Out().skeletons.skeletonData[match.slot];
    EXPECT_EQ(skeleton.trackingState, person.headCentre.z > 3.0f
                                          ? runtime::NUI_SKELETON_POSITION_ONLY
                                          : runtime::NUI_SKELETON_TRACKED)
        << "player " << person.playerIndex;
    EXPECT_NEAR(skeleton.position.z, person.headCentre.z, 0.2f);
  }
}

}  // namespace
