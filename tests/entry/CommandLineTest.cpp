// The command line: every option, and the mistakes an operator makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/CommandLine.h"

namespace {

using entry::Options;
using entry::ParseCommandLine;

// An empty argument list parses and selects the live sensor; with no snapshot or measurements path
// set, the run shows a window.
TEST(CommandLineTest, NoArgumentsMeansTheSensorInAWindow) {
  const auto result = ParseCommandLine({});
  ASSERT_TRUE(result.options);
  EXPECT_EQ(result.options->source, Options::Source::kSensor);
  EXPECT_TRUE(result.options->snapshotPath.empty());
  EXPECT_TRUE(result.options->measurementsPath.empty());
}

// --size is split at the x into width and height, --frames becomes an integer, and --height is
// kept only as text in heightText; naming a scene file sets the source to kScene.
TEST(CommandLineTest, ReadsEveryOption) {
  const auto result = ParseCommandLine({"--scene", "room.json", "--snapshot", "out.png", "--frames",
                                        "12", "--size", "640x360", "--height", "80.5",
                                        "--measurements", "m.csv", "--tracking", "depth"});
  ASSERT_TRUE(result.options) << result.error;
  const Options& o = *result.options;
  EXPECT_EQ(o.source, Options::Source::kScene);
  EXPECT_EQ(o.sceneFile, "room.json");
  EXPECT_EQ(o.snapshotPath, "out.png");
  EXPECT_EQ(o.frames, 12);
  EXPECT_EQ(o.width, 640);
  EXPECT_EQ(o.height, 360);
  EXPECT_EQ(o.heightText, "80.5");
  EXPECT_EQ(o.measurementsPath, "m.csv");
  // The word depth maps to sim::Tracking::kDepth.
  EXPECT_EQ(o.tracking, sim::Tracking::kDepth);
}

// --help and --version do not stop parsing; they are only recorded, so --demo still sets the
// source. Without --tracking, a demo uses kTruth.
TEST(CommandLineTest, DemoHelpAndVersion) {
  const auto result = ParseCommandLine({"--demo", "--help", "--version"});
  ASSERT_TRUE(result.options);
  EXPECT_EQ(result.options->source, Options::Source::kDemo);
  EXPECT_EQ(result.options->tracking, sim::Tracking::kTruth);
  EXPECT_TRUE(result.options->showHelp);
  EXPECT_TRUE(result.options->showVersion);
}

// --height and --fullscreen are accepted without --snapshot; fullScreen stays false unless asked,
// as the last line checks on a plain demo.
TEST(CommandLineTest, AWindowRunTakesTheHeightAndFullScreen) {
  const auto result = ParseCommandLine({"--demo", "--height", "120", "--fullscreen"});
  ASSERT_TRUE(result.options) << result.error;
  EXPECT_TRUE(result.options->snapshotPath.empty());
  EXPECT_EQ(result.options->heightText, "120");
  EXPECT_TRUE(result.options->fullScreen);
  EXPECT_FALSE(ParseCommandLine({"--demo"}).options->fullScreen);
}

// showStatus defaults to true; --no-status may come before the source option and still applies to
// a snapshot run.
TEST(CommandLineTest, NoStatusHidesTheStatusLineInAWindowAndASnapshot) {
  EXPECT_TRUE(ParseCommandLine({"--demo"}).options->showStatus);
  EXPECT_FALSE(ParseCommandLine({"--demo", "--no-status"}).options->showStatus);
  const auto snapshot = ParseCommandLine({"--no-status", "--demo", "--snapshot", "a.png"});
  ASSERT_TRUE(snapshot.options) << snapshot.error;
  EXPECT_FALSE(snapshot.options->showStatus);
}

// --calibrate combines with each source: the sensor by default, a replay given in the equals form,
// and a scene; without the flag, calibrate is false.
TEST(CommandLineTest, CalibrationTakesTheSensorARecordingOrAScene) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--calibrate"},
                                                    {"--calibrate", "--replay=rec"},
                                                    {"--scene", "s.json", "--calibrate"}}) {
    const auto result = ParseCommandLine(arguments);
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_TRUE(result.options->calibrate);
  }
  EXPECT_FALSE(ParseCommandLine({}).options->calibrate);
}

// Every option that takes a value, written "--name=value", parses as "--name value" does; the
// value is everything after the first "=".
TEST(CommandLineTest, ValuesAfterAnEqualsSignParseAsSeparateArguments) {
  // The two tables are parallel, row i of one against row i of the other; the second row covers
  // the replay source and --loop, which takes no value.
  const std::vector<std::vector<std::string>> separate = {
      {"--scene", "a=b.json", "--snapshot", "out.png", "--frames", "12", "--size", "640x360",
       "--height", "80.5", "--measurements", "m.csv", "--tracking", "depth", "--face-tracker",
       "dlib", "--record", "rec"},
      {"--replay", "rec", "--loop", "--height", "121.3"},
  };
  const std::vector<std::vector<std::string>> attached = {
      {"--scene=a=b.json", "--snapshot=out.png", "--frames=12", "--size=640x360", "--height=80.5",
       "--measurements=m.csv", "--tracking=depth", "--face-tracker=dlib", "--record=rec"},
      {"--replay=rec", "--loop", "--height=121.3"},
  };
  // Both forms must parse, and every option field is then compared pairwise, so a field read in
  // only one form makes the check fail.
  for (std::size_t i = 0; i < separate.size(); ++i) {
    const auto a = ParseCommandLine(separate[i]);
    const auto b = ParseCommandLine(attached[i]);
    ASSERT_TRUE(a.options) << a.error;
    ASSERT_TRUE(b.options) << b.error;
    EXPECT_EQ(b.options->source, a.options->source);
    EXPECT_EQ(b.options->sceneFile, a.options->sceneFile);
    EXPECT_EQ(b.options->replayFolder, a.options->replayFolder);
    EXPECT_EQ(b.options->recordFolder, a.options->recordFolder);
    EXPECT_EQ(b.options->loop, a.options->loop);
    EXPECT_EQ(b.options->snapshotPath, a.options->snapshotPath);
    EXPECT_EQ(b.options->frames, a.options->frames);
    EXPECT_EQ(b.options->width, a.options->width);
    EXPECT_EQ(b.options->height, a.options->height);
    EXPECT_EQ(b.options->heightText, a.options->heightText);
    EXPECT_EQ(b.options->measurementsPath, a.options->measurementsPath);
    EXPECT_EQ(b.options->tracking, a.options->tracking);
    EXPECT_EQ(b.options->faceTracker, a.options->faceTracker);
  }
  // The scene name itself contains an equals sign and must stay whole.
  EXPECT_EQ(ParseCommandLine({"--scene=a=b.json"}).options->sceneFile, "a=b.json");
}

// One command line that must be refused, and a fragment that its error message must contain.
struct BadCase {
  std::vector<std::string> arguments;
  const char* mentions;
};

class CommandLineErrorTest : public ::testing::TestWithParam<BadCase> {};

// Refusal means no options at all; the message is matched by substring, so it may say more than
// the fragment.
TEST_P(CommandLineErrorTest, RefusesWithAMessageNamingTheProblem) {
  const auto result = ParseCommandLine(GetParam().arguments);
  EXPECT_FALSE(result.options);
  EXPECT_NE(result.error.find(GetParam().mentions), std::string::npos) << result.error;
}

// The table covers missing values, unknown values, two sources at once, and range checks on
// --frames and --size (zero frames, trailing text, no x, zero or 99999 width). It also covers
// snapshot-only options without --snapshot in either value form, flags given a value, empty values
// after the equals sign, options that --calibrate rejects, and heights that are not numbers,
// including nan.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineErrorTest,
    ::testing::Values(BadCase{{"--bogus"}, "--bogus"}, BadCase{{"--scene"}, "--scene"},
                      BadCase{{"--demo", "--tracking"}, "--tracking"},
                      BadCase{{"--demo", "--tracking", "skeleton"}, "--tracking"},
                      BadCase{{"--demo", "--scene", "x.json"}, "cannot be combined"},
                      BadCase{{"--snapshot"}, "--snapshot"},
                      BadCase{{"--snapshot", "a.png", "--frames", "0"}, "--frames"},
                      BadCase{{"--snapshot", "a.png", "--frames", "12x"}, "--frames"},
                      BadCase{{"--snapshot", "a.png", "--size", "1280"}, "--size"},
                      BadCase{{"--snapshot", "a.png", "--size", "0x720"}, "--size"},
                      BadCase{{"--snapshot", "a.png", "--size", "99999x720"}, "--size"},
                      BadCase{{"--size", "640x480"}, "--snapshot only"},
                      BadCase{{"--frames=10"}, "--snapshot only"},
                      BadCase{{"--snapshot", "a.png", "--fullscreen"}, "--fullscreen"},
                      BadCase{{"--demo=yes"}, "--demo takes no value"},
                      BadCase{{"--fullscreen=1"}, "--fullscreen takes no value"},
                      BadCase{{"--no-status=1"}, "--no-status takes no value"},
                      BadCase{{"--height="}, "--height"}, BadCase{{"--scene="}, "--scene"},
                      BadCase{{"--bogus=1"}, "unknown option: --bogus"},
                      BadCase{{"--calibrate", "--snapshot", "a.png"}, "--calibrate"},
                      BadCase{{"--calibrate", "--height", "80"}, "--calibrate"},
                      BadCase{{"--calibrate", "--fullscreen"}, "--calibrate"},
                      BadCase{{"--snapshot", "a.png", "--height", "abc"}, "--height"},
                      BadCase{{"--snapshot", "a.png", "--height", "nan"}, "--height"},
                      BadCase{{"--measurements"}, "--measurements"}));

}  // namespace
