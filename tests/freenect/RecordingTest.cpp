// Reading recordings: names, headers and sizes refused with clear messages, the pacing by
// the program's clock, looping, and a file that goes away during the replay.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <functional>

#include "freenect/RecordingFixture.h"
#include "platform/SystemClock.h"
#include "runtime/freenect/RawFormat.h"
#include "runtime/freenect/RecordingSource.h"
#include "support/DataDir.h"
#include "support/TempDir.h"

namespace {

using namespace freenect;
using freenecttest::WriteRecording;
using testsupport::WriteFile;

TEST(RecordingFormatTest, EntryNamesAreParsedOrRefused) {
  const std::optional<RecordingEntry> depth = ParseEntryName("d-1513096835.219278-2320228015.pgm");
  ASSERT_TRUE(depth);
  EXPECT_EQ(depth->kind, RecordingEntry::Kind::kDepth);
  EXPECT_DOUBLE_EQ(depth->seconds, 1513096835.219278);
  EXPECT_EQ(depth->timestamp, 2320228015u);
  EXPECT_EQ(ParseEntryName("r-1.5-7.ppm")->kind, RecordingEntry::Kind::kColour);
  EXPECT_EQ(ParseEntryName("a-1.5-7.dump")->kind, RecordingEntry::Kind::kTilt);
  for (const char* bad :
       {"", "d-1.5-7.ppm", "x-1.5-7.pgm", "d-1.5.pgm", "d--7.pgm", "d-1.5-99999999999.pgm",
        "d-1.5-7x.pgm", "d-abc-7.pgm", "a-1-2/../../etc.dump", "d-1.5-7.pgm.old", "d-nan-7.pgm"}) {
    EXPECT_FALSE(ParseEntryName(bad)) << bad;
  }
}

struct BadRecording {
  const char* name;
  std::function<void(const std::filesystem::path&, const std::vector<std::string>&)> spoil;
  const char* message;
};

TEST(RecordingFormatTest, MalformedRecordingsAreRefusedWithAMessage) {
  const std::vector<BadRecording> cases = {
      {"empty index", [](auto& dir, auto&) { WriteFile(dir / "INDEX.txt", ""); },
       "lists no frames"},
      {"blank index", [](auto& dir, auto&) { WriteFile(dir / "INDEX.txt", "\n\r\n\n"); },
       "lists no frames"},
      {"no index", [](auto& dir, auto&) { std::filesystem::remove(dir / "INDEX.txt"); },
       "no INDEX.txt"},
      {"index is a folder",
       [](auto& dir, auto&) {
         std::filesystem::remove(dir / "INDEX.txt");
         std::filesystem::create_directory(dir / "INDEX.txt");
       },
       "no INDEX.txt"},
      {"missing file", [](auto& dir, auto& names) { std::filesystem::remove(dir / names[3]); },
       "is missing"},
      {"strange name", [](auto& dir, auto&) { WriteFile(dir / "INDEX.txt", "picture.png\n"); },
       "line 1: not a recording file name"},
      {"escape bytes in a line",
       [](auto& dir, auto&) { WriteFile(dir / "INDEX.txt", "\n\x1b]0;x\x07\x1b[2J\n"); },
       "line 2: not a recording file name (d-, r- or a-<seconds>-<timestamp> with .pgm, .ppm or "
       ".dump): '\\x1B]0;x\\x07\\x1B[2J'"},
      {"truncated depth",
       [](auto& dir, auto& names) { std::filesystem::resize_file(dir / names[0], 600000); },
       "truncated or wrong size"},
      {"long depth",
       [](auto& dir, auto& names) { std::filesystem::resize_file(dir / names[0], 614418); },
       "truncated or wrong size"},
      {"wrong depth header",
       [](auto& dir, auto& names) {
         WriteFile(dir / names[0], "P5 320 240 65535\n" + std::string(320 * 240 * 2, '\0'));
       },
       "does not start with the header 'P5 640 480 65535'"},
      {"colour header on depth",
       [](auto& dir, auto& names) {
         WriteFile(dir / names[0], freenecttest::ColourFileBytes(1, 2, 3));
       },
       "does not start with the header"},
      {"no header line",
       [](auto& dir, auto& names) { WriteFile(dir / names[1], std::string(921615, 'x')); },
       "does not start with the header 'P6 640 480 255'"},
      {"empty colour", [](auto& dir, auto& names) { WriteFile(dir / names[1], ""); },
       "does not start with the header"},
      {"short tilt", [](auto& dir, auto& names) { WriteFile(dir / names[2], "abc"); },
       "has 3 bytes, not 12"},
      {"index over 16 MB",
       [](auto& dir, auto&) { std::filesystem::resize_file(dir / "INDEX.txt", (16u << 20) + 1); },
       "larger than 16 MB"},
      {"index of more than a million lines",
       [](auto& dir, auto& names) {
         WriteFile(dir / "INDEX.txt", names[0] + std::string(1000001, '\n'));
       },
       "more than 1000000 lines"},
      {"file is a folder",
       [](auto& dir, auto& names) {
         std::filesystem::remove(dir / names[0]);
         std::filesystem::create_directory(dir / names[0]);
       },
       "is missing"},
  };
  for (const BadRecording& c : cases) {
    testsupport::TempDir temp;
    const std::vector<std::string> names = WriteRecording(temp.path(), 2);
    c.spoil(temp.path(), names);
    std::string error;
    EXPECT_FALSE(CheckRecording(temp.path(), error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
  {
    // A million lines, blank ones included, are still read.
    testsupport::TempDir temp;
    const std::vector<std::string> names = WriteRecording(temp.path(), 1);
    WriteFile(temp.path() / "INDEX.txt", names[0] + std::string(1000000, '\n'));
    std::string error;
    EXPECT_TRUE(CheckRecording(temp.path(), error)) << error;
  }
  testsupport::TempDir temp;
  std::string error;
  EXPECT_FALSE(CheckRecording(temp.path() / "nothing", error));
  EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
  WriteRecording(temp.path(), 2);
  EXPECT_TRUE(CheckRecording(temp.path(), error)) << error;
}

// Collects what a source delivers.
struct Collector : RawSink {
  void OnDepth(const RawDepthFrame& frame) override {
    depths.push_back(frame.disparity[0]);
    depthTimes.push_back(frame.timeStampMs);
  }
  void OnColour(const RawColourFrame& frame) override { colours.push_back(frame.rgb[0]); }
  void OnTilt(const RawTiltState& state) override { tiltY.push_back(state.accelerometerY); }
  void OnFailure(const std::string& message) override { failures.push_back(message); }
  void OnEnd() override { ++ends; }

  std::vector<std::uint16_t> depths;
  std::vector<std::int64_t> depthTimes;
  std::vector<std::uint8_t> colours;
  std::vector<std::int16_t> tiltY;
  std::vector<std::string> failures;
  int ends = 0;
};

TEST(RecordingSourceTest, DeliversEntriesWhenTheClockReachesThem) {
  testsupport::TempDir temp;
  WriteRecording(temp.path(), 4);
  RecordingSource source(temp.path(), false, nullptr);
  Collector sink;
  std::string error;
  ASSERT_TRUE(source.Start(sink, error)) << error;
  EXPECT_EQ(sink.tiltY, (std::vector<std::int16_t>{819}));
  EXPECT_TRUE(sink.depths.empty());
  source.AdvanceTo(0);
  EXPECT_EQ(sink.depths, (std::vector<std::uint16_t>{600}));
  EXPECT_TRUE(sink.colours.empty());
  source.AdvanceTo(34);
  EXPECT_EQ(sink.depths, (std::vector<std::uint16_t>{600, 601}));
  EXPECT_EQ(sink.colours, (std::vector<std::uint8_t>{0}));
  // The first tilt reading came at Start, before any frame, and again in its place.
  EXPECT_EQ(sink.tiltY, (std::vector<std::int16_t>{819, 819}));
  source.AdvanceTo(10000);
  EXPECT_EQ(sink.depths, (std::vector<std::uint16_t>{600, 601, 602, 603}));
  EXPECT_EQ(sink.depthTimes, (std::vector<std::int64_t>{0, 33, 66, 100}));
  EXPECT_EQ(sink.colours.size(), 4u);
  // Without looping the source ends after its last entry, once; that is no failure.
  EXPECT_EQ(sink.ends, 1);
  source.AdvanceTo(20000);
  EXPECT_EQ(sink.depths.size(), 4u);
  EXPECT_EQ(sink.ends, 1);
  EXPECT_TRUE(sink.failures.empty());
}

struct ClockCase {
  const char* name;
  std::vector<double> seconds;  // of each depth frame
  std::vector<std::int64_t> dueMs;
  double companionS = 0.001;  // colour and tilt entries after each depth frame
};

void PrintTo(const ClockCase& c, std::ostream* os) {
  *os << c.name;
}

class RecordingClockTest : public ::testing::TestWithParam<ClockCase> {};

// Each frame is due a step after the one before it, whatever its seconds say: a step back
// counts as one frame time, a jump as five seconds. Frames come when due, not before or later.
TEST_P(RecordingClockTest, StepsAreClampedForward) {
  testsupport::TempDir temp;
  freenecttest::WriteRecordingAt(temp.path(), GetParam().seconds, GetParam().companionS);
  RecordingSource source(temp.path(), false, nullptr);
  Collector sink;
  std::string error;
  ASSERT_TRUE(source.Start(sink, error)) << error;
  std::vector<std::int64_t> deliveredAt;
  for (std::uint32_t ms = 0; ms <= 20000 && sink.ends == 0; ++ms) {
    source.AdvanceTo(ms);
    while (deliveredAt.size() < sink.depthTimes.size()) {
      deliveredAt.push_back(ms);
    }
  }
  ASSERT_EQ(sink.depthTimes.size(), GetParam().dueMs.size());
  for (std::size_t k = 0; k < sink.depthTimes.size(); ++k) {
    EXPECT_NEAR(sink.depthTimes[k], GetParam().dueMs[k], 1) << "frame " << k;
    EXPECT_NEAR(deliveredAt[k], GetParam().dueMs[k], 1) << "frame " << k;
  }
  EXPECT_EQ(sink.ends, 1);
  EXPECT_TRUE(sink.failures.empty());
}

// Colour and tilt entries 1 and 2 ms after each depth frame take part: the step from a tilt
// back to the next depth frame's earlier time is one frame time (33.3 ms). Listed at one time
// with their depth frame, they come a millisecond apart and the frames keep their pace.
INSTANTIATE_TEST_SUITE_P(
    Times, RecordingClockTest,
    ::testing::Values(ClockCase{"as recorded, 2.1 s apart", {100.0, 102.1, 104.2}, {0, 2100, 4200}},
                      ClockCase{"backwards", {100.0, 101.0, 99.0}, {0, 1000, 1035}},
                      ClockCase{"all at one time", {100.0, 100.0, 100.0}, {0, 35, 70}},
                      ClockCase{"an hour's jump", {100.0, 3700.0, 3700.5}, {0, 5002, 5502}},
                      ClockCase{"each frame's entries at one time",
                                {100.0, 100.0 + 1.0 / 30.0, 100.0 + 2.0 / 30.0, 100.1},
                                {0, 33, 67, 100},
                                0.0}),
    [](const ::testing::TestParamInfo<ClockCase>& info) {
      std::string name;
      for (const char c : std::string(info.param.name)) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

// One file listed many times at one time: the entries come a millisecond apart, not in one
// burst.
TEST(RecordingSourceTest, EntriesAtOneTimeComeAMillisecondApart) {
  testsupport::TempDir temp;
  const std::vector<std::string> names = WriteRecording(temp.path(), 1);
  std::string index;
  for (int k = 0; k < 200; ++k) {
    index += names[0] + "\n";
  }
  WriteFile(temp.path() / "INDEX.txt", index);
  RecordingSource source(temp.path(), false, nullptr);
  Collector sink;
  std::string error;
  ASSERT_TRUE(source.Start(sink, error)) << error;
  source.AdvanceTo(0);
  EXPECT_EQ(sink.depths.size(), 1u);
  source.AdvanceTo(99);
  EXPECT_EQ(sink.depths.size(), 100u);
  EXPECT_EQ(sink.ends, 0);
  source.AdvanceTo(199);
  EXPECT_EQ(sink.depths.size(), 200u);
  EXPECT_EQ(sink.ends, 1);
}

// A looping recording whose times run backwards goes round every few frame times, with its
// times going on forward: no round is ever due at once after the one before.
TEST(RecordingSourceTest, ALoopRunningBackwardsKeepsMovingForward) {
  testsupport::TempDir temp;
  freenecttest::WriteRecordingAt(temp.path(), {100.0, 50.0, 10.0});
  RecordingSource source(temp.path(), true, nullptr);
  Collector sink;
  std::string error;
  ASSERT_TRUE(source.Start(sink, error)) << error;
  source.AdvanceTo(10000);
  // A round: two steps back of a frame time each, four of 1 ms, a frame time to the next
  // round: 106 ms for three depth frames.
  EXPECT_NEAR(static_cast<double>(sink.depths.size()), 3 * 10000 / 106.0, 3.0);
  EXPECT_TRUE(std::is_sorted(sink.depthTimes.begin(), sink.depthTimes.end()));
  EXPECT_EQ(std::adjacent_find(sink.depthTimes.begin(), sink.depthTimes.end()),
            sink.depthTimes.end());
  EXPECT_EQ(sink.ends, 0);
}

TEST(RecordingSourceTest, LoopsOneFrameTimeAfterTheLastEntry) {
  testsupport::TempDir temp;
  WriteRecording(temp.path(), 3);
  RecordingSource source(temp.path(), true, nullptr);
  Collector sink;
  std::string error;
  ASSERT_TRUE(source.Start(sink, error)) << error;
  // Last entry at 66.7 + 2 ms; the second round starts 33.3 ms later.
  source.AdvanceTo(101);
  EXPECT_EQ(sink.depths, (std::vector<std::uint16_t>{600, 601, 602}));
  source.AdvanceTo(103);
  EXPECT_EQ(sink.depths, (std::vector<std::uint16_t>{600, 601, 602, 600}));
  // Rounds start every 102 ms: the tenth at 918 ms, its last frame at 985 ms.
  source.AdvanceTo(1000);
  EXPECT_EQ(sink.depths.size(), 30u);
  EXPECT_TRUE(sink.failures.empty());
}

TEST(RecordingSourceTest, AFileGoneDuringTheReplayFailsItOnce) {
  testsupport::TempDir temp;
  const std::vector<std::string> names = WriteRecording(temp.path(), 3);
  RecordingSource source(temp.path(), true, nullptr);
  Collector sink;
  std::string error;
  ASSERT_TRUE(source.Start(sink, error)) << error;
  source.AdvanceTo(10);
  std::filesystem::resize_file(temp.path() / names[3], 100);
  source.AdvanceTo(1000);
  EXPECT_EQ(sink.depths.size(), 1u);
  ASSERT_EQ(sink.failures.size(), 1u);
  EXPECT_NE(sink.failures[0].find(names[3]), std::string::npos) << sink.failures[0];
  source.AdvanceTo(2000);
  EXPECT_EQ(sink.failures.size(), 1u);
}

// The desktop's way: a thread of the source's own follows the system clock.
TEST(RecordingSourceTest, FollowsARunningClockOnItsOwnThread) {
  testsupport::TempDir temp;
  WriteRecording(temp.path(), 3);
  platform::SystemClock clock;
  RecordingSource source(temp.path(), false, &clock);
  struct LockedCollector : RawSink {
    void OnDepth(const RawDepthFrame&) override { ++depths; }
    void OnColour(const RawColourFrame&) override {}
    void OnTilt(const RawTiltState&) override {}
    void OnFailure(const std::string&) override {}
    void OnEnd() override {}
    std::atomic<int> depths{0};
  } sink;
  std::string error;
  ASSERT_TRUE(source.Start(sink, error)) << error;
  for (int waited = 0; waited < 2000 && sink.depths < 3; waited += 10) {
    clock.Sleep(10);
  }
  source.Stop();
  EXPECT_EQ(sink.depths, 3);
  // Nothing is delivered after Stop.
  const int delivered = sink.depths;
  clock.Sleep(50);
  EXPECT_EQ(sink.depths, delivered);
}

TEST(RecordingSourceTest, RefusesABadRecordingAtStart) {
  testsupport::TempDir temp;
  RecordingSource source(temp.path(), false, nullptr);
  Collector sink;
  std::string error;
  EXPECT_FALSE(source.Start(sink, error));
  EXPECT_NE(error.find("no INDEX.txt"), std::string::npos) << error;
}

TEST(RecordingFormatTest, SharedRealRecordingsAreWellFormed) {
  for (const char* name : {"walk-depth", "desk-rgbd"}) {
    const std::filesystem::path folder = testsupport::DataDir() / "real" / name;
    if (!std::filesystem::exists(folder)) {
      GTEST_SKIP() << "no shared recording at " << folder;
    }
    std::string error;
    EXPECT_TRUE(CheckRecording(folder, error)) << error;
    std::vector<RecordingEntry> entries;
    ASSERT_TRUE(ReadIndex(folder, entries, error));
    RawTiltState tilt;
    const auto firstTilt = std::find_if(entries.begin(), entries.end(), [](auto& e) {
      return e.kind == RecordingEntry::Kind::kTilt;
    });
    ASSERT_NE(firstTilt, entries.end());
    ASSERT_TRUE(ReadTiltFile(folder / firstTilt->name, tilt, error)) << error;
    // Both were recorded by a sensor standing about level: gravity mostly along +y.
    EXPECT_GT(tilt.accelerometerY, 700) << name;
  }
}

}  // namespace
