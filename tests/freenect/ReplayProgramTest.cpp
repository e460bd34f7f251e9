// The program over replayed recordings, through its idle loop: a recording follows its own
// clock (gaps longer than the live sensor's 2 s silence are the recording's own), is never
// opened again, ends without looping with its last picture kept and nobody measured, goes
// round with looping, and a file gone bad ends it with one message on standard error and no
// message box.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "freenect/RecordingFixture.h"
#include "runtime/freenect/FreenectRuntime.h"
#include "runtime/freenect/RawFormat.h"
#include "support/DataDir.h"
#include "support/StandingPersonRig.h"
#include "support/TempDir.h"

namespace {

// The dialog over a recording, idle passes 1 ms apart on a manual clock.
class ReplayProgram {
 public:
  ReplayProgram(const std::filesystem::path& recording, bool loop)
      : m_provider(freenect::FreenectRuntime::ForRecording(recording, loop, nullptr)) {
    m_provider->SetReport([this](const std::string& message) { reported += message + "\n"; });
    dialog.OpenSensor();
  }

  // Runs passes until `untilMs` after the open, noting each colour and depth frame the dialog
  // takes: when, and for colour the red of its first pixel.
  void RunUntil(std::uint32_t untilMs) {
    for (; m_ms <= untilMs; ++m_ms) {
      clock.now = kStart + m_ms;
      m_provider->AdvanceTo(m_ms);
      const std::uint32_t colourBefore = dialog.m_colorFrameTime;
      const std::uint32_t depthBefore = dialog.m_depthFrameTime;
      dialog.OnKickIdle(0, 0);
      if (dialog.m_colorFrameTime != colourBefore) {
        colourTakenAt.push_back(m_ms);
        colourRed.push_back(dialog.m_colorPixels[2]);
      }
      if (dialog.m_depthFrameTime != depthBefore) {
        depthTakenAt.push_back(m_ms);
      }
    }
  }

  runtime::ReplayState State() const { return m_provider->GetReplayState(); }

  std::vector<std::uint32_t> colourTakenAt;
  std::vector<std::uint8_t> colourRed;
  std::vector<std::uint32_t> depthTakenAt;
  std::string reported;  // the provider's messages, one line each

 private:
  // After the open at 1000, so that a frame taken in the first pass changes its time.
  static constexpr std::uint32_t kStart = 1001;
  std::unique_ptr<freenect::FreenectRuntime> m_provider;
  std::uint32_t m_ms = 0;

 public:
  platform::headless::HeadlessShell shell{{}};
  testsupport::FakeCanvas canvas;
  testsupport::ManualClock clock;
  testsupport::ReadoutOnlyDialog dialog{shell, canvas, clock, *m_provider};
};

std::vector<std::uint32_t> Gaps(const std::vector<std::uint32_t>& times) {
  std::vector<std::uint32_t> gaps;
  for (std::size_t i = 1; i < times.size(); ++i) {
    gaps.push_back(times[i] - times[i - 1]);
  }
  return gaps;
}

// Colour frames 3 s apart, longer than the 2 s after which a live sensor counts as lost.
TEST(ReplayProgramTest, GapsLongerThanTheSilenceArePlayedAndTheReplayEnds) {
  testsupport::TempDir temp;
  freenecttest::WriteRecordingAt(temp.path(), {100.0, 103.0, 106.0});
  ReplayProgram program(temp.path(), false);
  program.RunUntil(5000);
  EXPECT_FALSE(program.State().ended);
  program.RunUntil(12000);
  EXPECT_EQ(program.colourRed, (std::vector<std::uint8_t>{0, 1, 2}));
  EXPECT_EQ(Gaps(program.colourTakenAt), (std::vector<std::uint32_t>{3000, 3000}));
  EXPECT_EQ(program.dialog.opens, 1);
  EXPECT_TRUE(program.State().ended);
  EXPECT_EQ(program.State().failure, "");
  // The last picture stays; nobody is measured on it.
  EXPECT_EQ(program.dialog.m_colorPixels[2], 2);
  EXPECT_EQ(program.dialog.m_userCount, 0);
  EXPECT_TRUE(program.shell.messages.empty());
}

TEST(ReplayProgramTest, ALoopGoesRoundWithoutReopening) {
  testsupport::TempDir temp;
  freenecttest::WriteRecordingAt(temp.path(), {100.0, 103.0, 106.0});
  ReplayProgram program(temp.path(), true);
  // Rounds of 6 s and a frame time.
  program.RunUntil(12100);
  EXPECT_EQ(program.colourRed, (std::vector<std::uint8_t>{0, 1, 2, 0, 1, 2, 0}));
  EXPECT_EQ(program.dialog.opens, 1);
  EXPECT_FALSE(program.State().ended);
}

// Times running backwards, looped: the replay keeps moving forward a few frame times a round
// and the loop ends (no spinning in one pass).
TEST(ReplayProgramTest, ALoopWithTimesRunningBackwardsKeepsGoing) {
  testsupport::TempDir temp;
  freenecttest::WriteRecordingAt(temp.path(), {100.0, 50.0, 10.0});
  ReplayProgram program(temp.path(), true);
  program.RunUntil(2000);
  // A round of three frames every 106 ms.
  EXPECT_NEAR(static_cast<double>(program.depthTakenAt.size()), 3 * 2000 / 106.0, 3.0);
  const std::vector<std::uint32_t> gaps = Gaps(program.depthTakenAt);
  EXPECT_GE(*std::min_element(gaps.begin(), gaps.end()), 30u);
  EXPECT_EQ(program.dialog.opens, 1);
}

TEST(ReplayProgramTest, AFileGoneBadEndsTheReplayWithOneMessageAndNoBox) {
  testsupport::TempDir temp;
  const std::vector<std::string> names =
      freenecttest::WriteRecordingAt(temp.path(), {100.0, 101.0, 102.0});
  ReplayProgram program(temp.path(), true);
  program.RunUntil(10);
  std::filesystem::remove(temp.path() / names[3]);
  program.RunUntil(6000);
  EXPECT_TRUE(program.State().ended);
  EXPECT_NE(program.State().failure.find(names[3]), std::string::npos) << program.State().failure;
  std::size_t mentions = 0;
  for (std::size_t at = program.reported.find(names[3]); at != std::string::npos;
       at = program.reported.find(names[3], at + 1)) {
    ++mentions;
  }
  EXPECT_EQ(mentions, 1u) << program.reported;
  EXPECT_TRUE(program.shell.messages.empty());
  EXPECT_EQ(program.dialog.opens, 1);
  // The first picture stays.
  EXPECT_EQ(program.colourRed, (std::vector<std::uint8_t>{0}));
  EXPECT_EQ(program.dialog.m_userCount, 0);
}

std::filesystem::path Recording(const char* name) {
  return testsupport::DataDir() / "real" / name;
}

// The recording's colour frames, about 2.1 s apart, appear in turn, each when due.
TEST(ReplayProgramTest, DeskRgbdShowsAllSixColourFramesInTurn) {
  const std::filesystem::path folder = Recording("desk-rgbd");
  if (!std::filesystem::exists(folder)) {
    GTEST_SKIP() << "no shared recording at " << folder;
  }
  std::vector<freenect::RecordingEntry> entries;
  std::string error;
  ASSERT_TRUE(freenect::ReadIndex(folder, entries, error)) << error;
  std::vector<std::uint32_t> recordedGaps;
  double previous = -1.0;
  for (const freenect::RecordingEntry& entry : entries) {
    if (entry.kind == freenect::RecordingEntry::Kind::kColour) {
      if (previous >= 0.0) {
        recordedGaps.push_back(static_cast<std::uint32_t>((entry.seconds - previous) * 1000.0));
      }
      previous = entry.seconds;
    }
  }
  ASSERT_EQ(recordedGaps.size(), 5u);

  ReplayProgram program(folder, false);
  program.RunUntil(14000);
  ASSERT_EQ(program.colourTakenAt.size(), 6u);
  const std::vector<std::uint32_t> gaps = Gaps(program.colourTakenAt);
  for (std::size_t k = 0; k < gaps.size(); ++k) {
    EXPECT_NEAR(gaps[k], recordedGaps[k], 2) << "between colour frames " << k << " and " << k + 1;
    EXPECT_GT(gaps[k], 2100u);
  }
  EXPECT_EQ(program.dialog.opens, 1);
  EXPECT_TRUE(program.State().ended);
  EXPECT_TRUE(program.shell.messages.empty());
}

TEST(ReplayProgramTest, WalkDepthDeliversAllItsDepthFrames) {
  const std::filesystem::path folder = Recording("walk-depth");
  if (!std::filesystem::exists(folder)) {
    GTEST_SKIP() << "no shared recording at " << folder;
  }
  ReplayProgram program(folder, false);
  program.RunUntil(11000);
  EXPECT_EQ(program.depthTakenAt.size(), 74u);
  EXPECT_TRUE(program.colourTakenAt.empty());
  EXPECT_EQ(program.dialog.opens, 1);
  EXPECT_TRUE(program.State().ended);
  EXPECT_EQ(program.dialog.m_userCount, 0);
}

}  // namespace
