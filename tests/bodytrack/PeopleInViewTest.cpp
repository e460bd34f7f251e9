// People the tracker must find however little of them shows or however long they stand still:
// head and shoulders above the bottom of the picture or above a child in front, also where the
// picture's edges lie inside the frame (a re-projected frame); someone in view from the first
// frame; someone standing still while a passer-by walks slowly in front. And
// what it must let go: a human shape in view from the start that never moves.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bodytrack/TrackedSim.h"
#include "runtime/bodytrack/Tracks.h"
#include "sim/StandingScene.h"

namespace {

using simtest::StandingPerson;

struct Case {
  std::string name;
  sim::Scene scene;
  double atS;                 // tracked at 15 frames a second until then
  std::vector<int> found;     // player indices that must have a slot then
  std::vector<int> notFound;  // and those that must not
  bttest::ViewInset inset{};  // the frame's edges that carry no reading
};

// The edges the real sensor's levelled frames leave empty: its depth camera sees a little less
// than the nominal camera, and never fills its last columns.
constexpr bttest::ViewInset kReprojected{4, 12, 2, 40};

sim::Scene Scene(double sensorCm, std::vector<sim::Person> people) {
  sim::Scene scene;
  scene.sensorHeightCm = sensorCm;
  scene.noise = true;
  scene.loop = false;
  scene.people = std::move(people);
  return scene;
}

sim::Person Walking(double heightCm, std::vector<sim::PathKey> path) {
  sim::Person p;
  p.heightCm = heightCm;
  p.path = std::move(path);
  return p;
}

std::vector<Case> Cases() {
  const double neverMovedS = bodytrack::Tracks::kNeverMovedMs / 1000.0;
  return {
      {"90 cm child at 1.8 m, sensor at 120 cm: legs out of the picture",
       Scene(120, {StandingPerson(90, 0.0, 1.8)}),
       1.0,
       {1},
       {}},
      {"170 cm adult at 1.8 m, sensor at 160 cm: legs out of the picture",
       Scene(160, {StandingPerson(170, 0.0, 1.8)}),
       1.0,
       {1},
       {}},
      {"90 cm child at 1.8 m, sensor at 120 cm: legs out of a re-projected frame's view",
       Scene(120, {StandingPerson(90, 0.0, 1.8)}),
       1.0,
       {1},
       {},
       kReprojected},
      {"170 cm adult at 2.2 m, sensor at 160 cm: legs out of a re-projected frame's view",
       Scene(160, {StandingPerson(170, 0.1, 2.2)}),
       1.0,
       {1},
       {},
       kReprojected},
      {"175 cm adult 1.5 m right behind a 100 cm child",
       Scene(75.5, {StandingPerson(100, 0.0, 1.8), StandingPerson(175, 0.05, 3.3)}),
       1.0,
       {1, 2},
       {}},
      {"in view at the side of the picture from the first frame",
       Scene(75.5, {StandingPerson(165, 1.0, 2.2)}),
       0.2,
       {1},
       {}},
      {"standing still while a passer-by walks slowly in front, after they have gone",
       Scene(75.5, {StandingPerson(172, 0.1, 3.1),
                    Walking(165, {{1.5, -2.0, 1.7, 90.0}, {8.5, 2.0, 1.7, 90.0}})}),
       9.5,
       {1},
       {}},
      {"a human shape in view from the start that never moves",
       Scene(75.5, {StandingPerson(170, 0.0, 2.5)}),
       neverMovedS + 1.0,
       {},
       {1}},
      {"someone who walked in and has stood still as long",
       Scene(75.5, {Walking(170, {{0.0, -1.8, 2.5, 90.0}, {1.5, 0.0, 2.5, 0.0}})}),
       neverMovedS + 2.5,
       {1},
       {}},
  };
}

TEST(PeopleInViewTest, FoundFromWhatShowsAndKeptWhileStill) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    bttest::TrackedSim tracked(c.scene, true, c.inset);
    const sim::FrameSet* frames = nullptr;
    for (int k = 0; k <= static_cast<int>(c.atS * 15.0); ++k) frames = &tracked.Step(k / 15.0);
    for (const int player : c.found) {
      const bttest::PersonMatch match =
          bttest::MatchPerson(*frames, tracked.Out(), player, tracked.InView());
      std::printf("%s, player %d: slot %d, overlap %.3f\n", c.name.c_str(), player, match.slot,
                  match.iou);
      EXPECT_GE(match.slot, 0) << "player " << player;
      EXPECT_GE(match.iou, 0.8) << "player " << player;
    }
    for (const int player : c.notFound) {
      EXPECT_LT(bttest::MatchPerson(*frames, tracked.Out(), player).slot, 0) << "player " << player;
    }
  }
}

}  // namespace
