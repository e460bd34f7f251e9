// The background model: learnt around people, first readings after a moment without anyone
// on them, revealed surfaces taken at once, something put down (a moved chair) taken in after a
// few seconds.
#include <gtest/gtest.h>

#include "runtime/bodytrack/BackgroundModel.h"

namespace {

using bodytrack::BackgroundModel;

constexpr std::int64_t kSettled = BackgroundModel::kSettleMs;

// Shows a cell the scene at z from 0 until its first reading is taken.
void LearnScene(BackgroundModel& model, int cell, float z) {
  for (std::int64_t ms = 0; ms <= kSettled; ms += 100) model.Learn(cell, z, false, ms);
}

TEST(BackgroundModelTest, LearnsTheSceneButNeverFromPeople) {
  BackgroundModel model;
  model.Resize(2);
  EXPECT_TRUE(model.Foreground(0, 3.0f)) << "nothing known yet";
  model.Learn(0, 3.0f, false, 0);
  model.Learn(1, 1.5f, true, 0);
  model.Learn(0, 3.0f, false, kSettled - 100);
  EXPECT_TRUE(model.Foreground(0, 3.0f)) << "someone may stand there, not found yet";
  model.Learn(0, 3.0f, false, kSettled);
  EXPECT_FALSE(model.Foreground(0, 3.0f));
  EXPECT_TRUE(model.Foreground(0, 2.0f));
  // A person standing still for a long time stays foreground.
  for (int ms = 0; ms <= 20000; ms += 100) model.Learn(1, 1.5f, true, ms);
  EXPECT_TRUE(model.Foreground(1, 1.5f));
}

TEST(BackgroundModelTest, RevealedSurfaceAtOnceMovedChairAfterAFewSeconds) {
  BackgroundModel model;
  model.Resize(1);
  LearnScene(model, 0, 2.0f);
  // Whatever stood there has gone: the wall behind shows.
  model.Learn(0, 4.0f, false, kSettled + 33);
  EXPECT_TRUE(model.Foreground(0, 2.0f));
  EXPECT_FALSE(model.Foreground(0, 4.0f));
  // A chair put down at 2.5 m: foreground until it has stood there for kAdoptMs.
  const std::int64_t put = kSettled + 1000;
  std::int64_t ms = put;
  for (; ms < put + BackgroundModel::kAdoptMs - 100; ms += 100) model.Learn(0, 2.5f, false, ms);
  EXPECT_TRUE(model.Foreground(0, 2.5f));
  for (; ms <= put + BackgroundModel::kAdoptMs + 100; ms += 100) model.Learn(0, 2.5f, false, ms);
  EXPECT_FALSE(model.Foreground(0, 2.5f));
  EXPECT_TRUE(model.Foreground(0, 1.5f));
}

// A person walks in and is found only after a second, stands still, and is hidden for one frame
// by a passer-by's gap: the seconds they stood there as a person do not count towards taking
// their reading in as background.
TEST(BackgroundModelTest, TimeCoveredByAPersonDoesNotCountTowardsAdopting) {
  BackgroundModel model;
  model.Resize(1);
  LearnScene(model, 0, 4.0f);
  const std::int64_t in = kSettled + 100;
  std::int64_t ms = in;
  for (; ms < in + 1000; ms += 100) model.Learn(0, 3.0f, false, ms);  // not yet found
  for (; ms < in + 1000 + 2 * BackgroundModel::kAdoptMs; ms += 100) model.Learn(0, 3.0f, true, ms);
  model.Learn(0, 3.0f, false, ms);  // missed for a frame
  EXPECT_TRUE(model.Foreground(0, 3.0f));
  for (ms += 100; ms < in + 1000 + 3 * BackgroundModel::kAdoptMs; ms += 100)
    model.Learn(0, 3.0f, true, ms);
  // Something that stays in front without being a person is still taken in after kAdoptMs.
  const std::int64_t left = ms;
  for (; ms < left + BackgroundModel::kAdoptMs - 100; ms += 100) model.Learn(0, 3.0f, false, ms);
  EXPECT_TRUE(model.Foreground(0, 3.0f));
  for (; ms <= left + BackgroundModel::kAdoptMs + 100; ms += 100) model.Learn(0, 3.0f, false, ms);
  EXPECT_FALSE(model.Foreground(0, 3.0f));
}

}  // namespace
