/*
 * Checks how PoseAt turns a person's timed path keys into a pose. It interpolates position, facing
 * and speed between keys and holds the end keys with zero speed. It also checks how SceneTime
 * wraps time for looping scenes, and that ValidateScene refuses out-of-range key values in scenes
 * built in code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/sim/Scene.h"

namespace {

sim::Person Walker() {
  sim::Person p;
  // Keys are (time, x, z, facing): (1, −1, 3, 90), (3, 1, 2, 0) and (4, 1, 2, −20).
  p.path = {{1.0, -1.0, 3.0, 90.0}, {3.0, 1.0, 2.0, 0.0}, {4.0, 1.0, 2.0, -20.0}};
  return p;
}

TEST(ScenePathTest, InterpolatesBetweenKeys) {
  // At 2.5 s the fraction between the first two keys is (2.5 − 1) / 2 = 0.75. That gives x = −1 +
  // 0.75 × 2 = 0.5, z = 3 − 0.75 = 2.25 and facing = 90 − 0.75 × 90 = 22.5. Speed is the segment's
  // length √5 over its 2 s.
  const sim::Pose pose = sim::PoseAt(Walker(), 2.5);
  EXPECT_DOUBLE_EQ(pose.x, 0.5);
  EXPECT_DOUBLE_EQ(pose.z, 2.25);
  EXPECT_DOUBLE_EQ(pose.facingDeg, 22.5);
  EXPECT_NEAR(pose.speed, std::sqrt(5.0) / 2.0, 1e-12);
}

TEST(ScenePathTest, HoldsTheEndsAndStandsStill) {
  const sim::Pose before = sim::PoseAt(Walker(), -5.0);
  EXPECT_DOUBLE_EQ(before.x, -1.0);
  EXPECT_DOUBLE_EQ(before.facingDeg, 90.0);
  EXPECT_DOUBLE_EQ(before.speed, 0.0);
  const sim::Pose after = sim::PoseAt(Walker(), 9.0);
  EXPECT_DOUBLE_EQ(after.x, 1.0);
  EXPECT_DOUBLE_EQ(after.facingDeg, -20.0);
  EXPECT_DOUBLE_EQ(after.speed, 0.0);
  const sim::Pose atKey = sim::PoseAt(Walker(), 3.0);
  EXPECT_DOUBLE_EQ(atKey.x, 1.0);
  EXPECT_DOUBLE_EQ(atKey.facingDeg, 0.0);
  EXPECT_DOUBLE_EQ(atKey.speed, 0.0);  // turning on the spot
}

TEST(ScenePathTest, LoopingWrapsTime) {
  sim::Scene scene;
  scene.durationS = 20.0;
  // Looping takes time modulo the duration: 25.5 wraps to 5.5 and 20 to 0.
  EXPECT_DOUBLE_EQ(sim::SceneTime(scene, 25.5), 5.5);
  EXPECT_DOUBLE_EQ(sim::SceneTime(scene, 20.0), 0.0);
  scene.loop = false;
  EXPECT_DOUBLE_EQ(sim::SceneTime(scene, 25.5), 25.5);
}

// Scenes built in code are checked like scene files: a NaN or huge facing would reach the
// renderer's float-to-integer conversions.
TEST(ScenePathTest, ValidationRefusesNumbersOutsideTheirRanges) {
  const struct {
    double sim::PathKey::*member;
    double value;
    const char* message;
  } cases[] = {
      {&sim::PathKey::facingDeg, std::nan(""),
       "people[0].path[1]: \"facing\" is nan; it must be from -3600 to 3600 degrees"},
      {&sim::PathKey::facingDeg, 1e300, "people[0].path[1]: \"facing\" is 1e+300;"},
      {&sim::PathKey::x, -HUGE_VAL,
       "people[0].path[1]: \"x\" is -inf; it must be from -50 to 50 m"},
      {&sim::PathKey::z, 50.5, "people[0].path[1]: \"z\" is 50.5;"},
      {&sim::PathKey::time, 86400.5, "people[0].path[1]: \"t\" is 86400.5;"},
  };
  for (const auto& c : cases) {
    sim::Scene scene;
    scene.people = {Walker()};
    // Sets one member of the second key through the member pointer. The message must start with
    // that key's position, people[0].path[1].
    scene.people[0].path[1].*c.member = c.value;
    try {
      sim::ValidateScene(scene);
      ADD_FAILURE() << c.message;
    } catch (const sim::SceneError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

}  // namespace
