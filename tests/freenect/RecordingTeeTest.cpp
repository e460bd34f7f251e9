// Recording what a source delivers while it plays: times that start over or run back (a
// looping or re-opened replay, a recording whose times run backwards) go on forward in the
// new recording, which then replays in order with every frame, none written over.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "runtime/freenect/RawFormat.h"
#include "runtime/freenect/RecordingTee.h"
#include "support/TempDir.h"

namespace {

using namespace freenect;

// A source the test drives by hand.
class HandSource final : public RawSource {
 public:
  bool Start(RawSink& sink, std::string&) override {
    sink_ = &sink;
    return true;
  }
  void Stop() override {}
  void SetTiltDegrees(double) override {}
  const DeviceRegistration* Registration() const override { return nullptr; }
  void AdvanceTo(std::uint32_t) override {}

  RawSink* sink_ = nullptr;
};

struct NullSink : RawSink {
  void OnDepth(const RawDepthFrame&) override { ++depths; }
  void OnColour(const RawColourFrame&) override { ++colours; }
  void OnTilt(const RawTiltState&) override {}
  void OnFailure(const std::string&) override {}
  void OnEnd() override {}
  int depths = 0;
  int colours = 0;
};

TEST(RecordingTeeTest, TimesThatStartOverOrRunBackGoOnForward) {
  testsupport::TempDir temp;
  const auto recording = std::make_shared<SharedRecording>(temp.path() / "rec");
  NullSink program;
  RawDepthFrame depth;
  depth.disparity.assign(kRawPixelCount, 700);
  RawColourFrame colour;
  colour.rgb.assign(kRawPixelCount * 3, 9);
  // Two connections one after the other, as a re-opened replay: each starts its times at 0;
  // the second's run backwards, below zero too.
  const std::vector<std::vector<std::int64_t>> connections = {{0, 33, 66, 100},
                                                              {0, 33, -500, 33, 33}};
  int frames = 0;
  for (const std::vector<std::int64_t>& times : connections) {
    auto source = std::make_unique<HandSource>();
    HandSource& hand = *source;
    RecordingTee tee(std::move(source), recording);
    std::string error;
    ASSERT_TRUE(tee.Start(program, error));
    for (const std::int64_t ms : times) {
      depth.timeStampMs = ms;
      colour.timeStampMs = ms + 1;
      hand.sink_->OnDepth(depth);
      hand.sink_->OnTilt(RawTiltState{});
      hand.sink_->OnColour(colour);
      ++frames;
    }
  }
  EXPECT_EQ(program.depths, frames);
  EXPECT_EQ(program.colours, frames);

  std::vector<RecordingEntry> entries;
  std::string error;
  ASSERT_TRUE(ReadIndex(temp.path() / "rec", entries, error)) << error;
  EXPECT_TRUE(CheckRecording(temp.path() / "rec", error)) << error;
  ASSERT_EQ(entries.size(), 3u * frames);
  std::set<std::string> names;
  std::map<RecordingEntry::Kind, double> last;
  for (const RecordingEntry& entry : entries) {
    names.insert(entry.name);
    if (last.count(entry.kind) != 0) {
      EXPECT_GT(entry.seconds, last[entry.kind]) << entry.name;
    }
    last[entry.kind] = entry.seconds;
  }
  // No file was written over.
  EXPECT_EQ(names.size(), entries.size());
  std::size_t files = 0;
  for (const auto& file : std::filesystem::directory_iterator(temp.path() / "rec")) {
    files += file.path().filename() != "INDEX.txt";
  }
  EXPECT_EQ(files, entries.size());
}

}  // namespace
