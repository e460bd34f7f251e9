// The background model: learnt around people, revealed surfaces taken at once, something put
// down (a moved chair) taken in after a few seconds.
#include <gtest/gtest.h>

#include "runtime/bodytrack/BackgroundModel.h"

namespace {

using bodytrack::BackgroundModel;

TEST(BackgroundModelTest, LearnsTheSceneButNeverFromPeople) {
  BackgroundModel model;
  model.Resize(2);
  EXPECT_TRUE(model.Foreground(0, 3.0f)) << "nothing known yet";
  model.Learn(0, 3.0f, false, 0);
  model.Learn(1, 1.5f, true, 0);
  EXPECT_FALSE(model.Foreground(0, 3.0f));
  EXPECT_TRUE(model.Foreground(0, 2.0f));
  // A person standing still for a long time stays foreground.
  for (int ms = 0; ms <= 20000; ms += 100) model.Learn(1, 1.5f, true, ms);
  EXPECT_TRUE(model.Foreground(1, 1.5f));
}

TEST(BackgroundModelTest, RevealedSurfaceAtOnceMovedChairAfterAFewSeconds) {
  BackgroundModel model;
  model.Resize(1);
  model.Learn(0, 2.0f, false, 0);
  model.Learn(0, 4.0f, false, 33);  // whatever stood there has gone: the wall behind shows
  EXPECT_TRUE(model.Foreground(0, 2.0f));
  EXPECT_FALSE(model.Foreground(0, 4.0f));
  // A chair put down at 2.5 m: foreground until it has stood there for kAdoptMs.
  std::int64_t ms = 1000;
  for (; ms < 1000 + BackgroundModel::kAdoptMs - 100; ms += 100) model.Learn(0, 2.5f, false, ms);
  EXPECT_TRUE(model.Foreground(0, 2.5f));
  for (; ms <= 1000 + BackgroundModel::kAdoptMs + 100; ms += 100) model.Learn(0, 2.5f, false, ms);
  EXPECT_FALSE(model.Foreground(0, 2.5f));
  EXPECT_TRUE(model.Foreground(0, 1.5f));
}

}  // namespace
