// The idle pass: pacing of pictures, order of the steps, recovery of a failed, closed or
// silent sensor connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/NoSensorRuntime.h"
#include "support/FakeCanvas.h"
#include "support/ManualClock.h"
#include "support/RecordingDialog.h"

namespace {

using Calls = std::vector<std::string>;

// dialog is declared last because members are built in declaration order and it takes the shell,
// canvas, clock and runtime by reference.
class IdleLoopTest : public ::testing::Test {
 protected:
  platform::headless::HeadlessShell shell{{}};
  testsupport::FakeCanvas canvas;
  testsupport::ManualClock clock;
  runtime::NoSensorRuntime runtime;
  testsupport::RecordingDialog dialog{shell, canvas, clock, runtime};

  // The start-up has opened the connection, at 1000 ms.
  IdleLoopTest() { dialog.OpenSensor(); }

  // Clears the recorded calls first, so the result holds only this pass's steps; OnKickIdle must
  // return 1 every time.
  Calls Pass() {
    shell.calls.clear();
    EXPECT_EQ(dialog.OnKickIdle(0, 0), 1);
    return shell.calls;
  }

  // Passes every 100 ms from `from` to `to`; the times of those that restarted the connection.
  std::vector<std::uint32_t> RestartsBetween(std::uint32_t from, std::uint32_t to) {
    // A restart is CloseSensor directly followed by OpenSensor; std::search finds that pair
    // anywhere in the pass.
    const Calls restart = {"CloseSensor", "OpenSensor"};
    std::vector<std::uint32_t> restarts;
    for (std::uint32_t t = from; t <= to; t += 100) {
      clock.now = t;
      const Calls calls = Pass();
      if (std::search(calls.begin(), calls.end(), restart.begin(), restart.end()) != calls.end()) {
        restarts.push_back(t);
      }
    }
    return restarts;
  }
};

const Calls kPassWithoutPicture = {"AcquireFrames", "TrackFace:0", "TrackFace:1"};
const Calls kPassWithPicture = {"AcquireFrames", "RenderFrame", "TrackFace:0", "TrackFace:1"};

// Nothing has been drawn yet, so this pass only records 5000 as the start and sleeps 1 ms.
TEST_F(IdleLoopTest, FirstPassStartsTheClockAndDrawsNothing) {
  clock.now = 5000;
  EXPECT_EQ(Pass(), kPassWithoutPicture);
  EXPECT_EQ(dialog.m_lastRenderTime, 5000u);
  EXPECT_EQ(clock.sleeps, std::vector<std::uint32_t>{1});
}

struct PacingCase {
  std::uint32_t lastRender;
  std::uint32_t now;
  bool draws;
};

void PrintTo(const PacingCase& c, std::ostream* os) {
  *os << "last " << c.lastRender << " now " << c.now;
}

class IdlePacingTest : public IdleLoopTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(IdlePacingTest, DrawsOnlyWhenMoreThan33MsHavePassed) {
  const PacingCase c = GetParam();
  dialog.m_lastRenderTime = c.lastRender;
  clock.now = c.now;
  EXPECT_EQ(Pass(), c.draws ? kPassWithPicture : kPassWithoutPicture);
  // The picture's time is the pass's start time; without a picture nothing changes.
  EXPECT_EQ(dialog.m_lastRenderTime, c.draws ? c.now : c.lastRender);
}

// 1033 - 1000 = 33 ms is not enough and 34 is; equal times never draw.
INSTANTIATE_TEST_SUITE_P(
    Elapsed, IdlePacingTest,
    ::testing::Values(PacingCase{1000, 1033, false}, PacingCase{1000, 1034, true},
                      PacingCase{1000, 1000, false},
                      // The counter wraps: 2^32 - 16 to 16 is 32 ms, to 18 is 34 ms.
                      PacingCase{4294967280u, 16, false}, PacingCase{4294967280u, 18, true}));

// From 4294967000 to 0 is 296 ms across the wrap, so it draws and stores 0; then 40 restarts the
// clock, and 74 - 40 = 34 ms draws again.
TEST_F(IdleLoopTest, CounterReadingZeroInADrawingPassRestartsTheClock) {
  dialog.m_lastRenderTime = 4294967000u;
  clock.now = 0;
  EXPECT_EQ(Pass(), kPassWithPicture);
  EXPECT_EQ(dialog.m_lastRenderTime, 0u);
  // The next pass takes 0 as "not started": it restarts the clock and draws nothing.
  clock.now = 40;
  EXPECT_EQ(Pass(), kPassWithoutPicture);
  EXPECT_EQ(dialog.m_lastRenderTime, 40u);
  clock.now = 74;
  EXPECT_EQ(Pass(), kPassWithPicture);
}

// The open was at 1000, so at 2000 a full second has passed and the restart comes at once, after
// the pass's drawing and face tracking.
TEST_F(IdleLoopTest, FailedFetchInADrawingPassStillDrawsThenRestartsTheSensor) {
  dialog.m_lastRenderTime = 1000;
  clock.now = 2000;
  dialog.acquireResult = E_FAIL;
  const Calls expected = {"AcquireFrames", "RenderFrame", "TrackFace:0",
                          "TrackFace:1",   "CloseSensor", "OpenSensor"};
  EXPECT_EQ(Pass(), expected);
  EXPECT_EQ(clock.sleeps, std::vector<std::uint32_t>{1});
}

// At 1500 the clock starts and the failure waits; 1999 is 499 ms later and draws; at 2000 the
// restart comes although that fetch succeeded, and 2000 - 1999 = 1 ms gives no picture.
TEST_F(IdleLoopTest, FailedFetchWithinASecondOfTheOpenRestartsOnceTheSecondHasPassed) {
  clock.now = 1500;
  dialog.acquireResult = E_FAIL;
  EXPECT_EQ(Pass(), kPassWithoutPicture);
  dialog.acquireResult = S_OK;
  clock.now = 1999;
  EXPECT_EQ(Pass(), kPassWithPicture);
  clock.now = 2000;
  const Calls expected = {"AcquireFrames", "TrackFace:0", "TrackFace:1", "CloseSensor",
                          "OpenSensor"};
  EXPECT_EQ(Pass(), expected);
  clock.now = 3500;
  EXPECT_EQ(Pass(), kPassWithPicture);
}

// Every open fails, so after the pass at 2000 a restart comes at each whole second, even though
// fetches succeed from 2100 on.
TEST_F(IdleLoopTest, FailedOpenIsRetriedOnceASecond) {
  dialog.openSensorResult = E_FAIL;
  dialog.acquireResult = E_FAIL;
  clock.now = 2000;
  Pass();
  dialog.acquireResult = S_OK;
  EXPECT_EQ(RestartsBetween(2100, 5000), (std::vector<std::uint32_t>{3000, 4000, 5000}));

  // Once an open succeeds, the retries stop.
  dialog.openSensorResult = S_OK;
  clock.now = 6000;
  Pass();
  clock.now = 7000;
  EXPECT_EQ(Pass(), kPassWithPicture);
}

// Opened at 1000 with no frames arriving: restarts come at 3000 and, counting from that reopen, at
// 5000.
TEST_F(IdleLoopTest, ConnectionSilentForTwoSecondsIsRestarted) {
  dialog.framesArrive = false;
  EXPECT_EQ(RestartsBetween(1100, 5500), (std::vector<std::uint32_t>{3000, 5000}));
}

// A fetch result of 1 is not taken as failure, since no restart follows; the pass has no picture
// only because it is the first.
TEST_F(IdleLoopTest, PositiveResultOfTheFetchIsNoFailure) {
  dialog.acquireResult = 1;
  EXPECT_EQ(Pass(), kPassWithoutPicture);
}

TEST_F(IdleLoopTest, PicturesAreAtLeast34MsApartMeasuredBetweenPassStarts) {
  clock.now = 100;
  Pass();
  std::vector<std::uint32_t> drawnAt;
  for (std::uint32_t t = 101; t <= 300; ++t) {
    clock.now = t;
    const Calls calls = Pass();
    if (calls == kPassWithPicture) {
      drawnAt.push_back(t);
    }
  }
  // The clock starts at 100; each picture then comes 34 ms after the last: 134, 168, 202, 236,
  // 270.
  EXPECT_EQ(drawnAt, (std::vector<std::uint32_t>{134, 168, 202, 236, 270}));
}

}  // namespace
