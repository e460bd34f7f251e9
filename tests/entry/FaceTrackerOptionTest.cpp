// --face-tracker: the simulator's own face tracker or the dlib tracker over the pictures.
#include <gtest/gtest.h>

#include "entry/CommandLine.h"

namespace {

using entry::FaceTracker;
using entry::ParseCommandLine;

// Without --face-tracker the choice is kTruth; the words truth and dlib select the two trackers,
// and the usage text must list the option with both words.
TEST(FaceTrackerOptionTest, TruthByDefaultDlibWhenAsked) {
  EXPECT_EQ(ParseCommandLine({"--demo"}).options->faceTracker, FaceTracker::kTruth);
  EXPECT_EQ(ParseCommandLine({"--demo", "--face-tracker", "truth"}).options->faceTracker,
            FaceTracker::kTruth);
  EXPECT_EQ(ParseCommandLine({"--demo", "--face-tracker", "dlib"}).options->faceTracker,
            FaceTracker::kDlib);
  EXPECT_NE(entry::UsageText().find("--face-tracker truth|dlib"), std::string::npos);
}

// A missing value and an unknown value both produce this exact message, compared whole rather than
// by substring.
TEST(FaceTrackerOptionTest, AnythingElseIsRefused) {
  for (const auto& arguments : {std::vector<std::string>{"--face-tracker"},
                                std::vector<std::string>{"--face-tracker", "vendor"}}) {
    const auto result = ParseCommandLine(arguments);
    EXPECT_FALSE(result.options);
    EXPECT_EQ(result.error, "--face-tracker needs truth or dlib");
  }
}

}  // namespace
