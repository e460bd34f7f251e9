// The command line: parsing gives either options or an error message, never both and never
// neither. Accepted options are in range and consistent, and written back as arguments they
// parse to the same options.
//
// Input: the arguments, separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/HeightText.h"
#include "entry/CommandLine.h"
#include "support/Require.h"

namespace {

using entry::Options;
using fuzz::Require;

// Splits on NUL bytes. A trailing NUL ends the last argument without adding an empty one, but two
// NULs in a row give an empty argument: "a\0\0b" gives "a", "", "b", while "a\0" gives only "a".
std::vector<std::string> SplitArguments(std::string_view input) {
  std::vector<std::string> arguments;
  while (!input.empty()) {
    const std::size_t end = input.find('\0');
    arguments.emplace_back(input.substr(0, end));
    // Without a further NUL, substr has already taken the rest, so the whole input is dropped and
    // the loop ends.
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  }
  return arguments;
}

// Writes options back as a command line for the round trip. Tracking and face tracker are always
// written, and any value other than kDepth or kDlib is written as "truth". Frames and size appear
// only with a snapshot, which matches CheckOptions' rule that they keep their defaults otherwise.
// A source other than demo, scene or replay adds no argument.
std::vector<std::string> ToArguments(const Options& o) {
  std::vector<std::string> arguments;
  if (o.showHelp) {
    arguments.push_back("--help");
  }
  if (o.showVersion) {
    arguments.push_back("--version");
  }
  if (o.source == Options::Source::kDemo) {
    arguments.push_back("--demo");
  } else if (o.source == Options::Source::kScene) {
    arguments.insert(arguments.end(), {"--scene", o.sceneFile});
  } else if (o.source == Options::Source::kReplay) {
    arguments.insert(arguments.end(), {"--replay", o.replayFolder});
  }
  if (o.loop) {
    arguments.push_back("--loop");
  }
  if (!o.recordFolder.empty()) {
    arguments.insert(arguments.end(), {"--record", o.recordFolder});
  }
  arguments.insert(
      arguments.end(),
      {"--tracking", o.tracking == sim::Tracking::kDepth ? "depth" : "truth", "--face-tracker",
       o.faceTracker == entry::FaceTracker::kDlib ? "dlib" : "truth"});
  if (!o.snapshotPath.empty()) {
    arguments.insert(arguments.end(),
                     {"--snapshot", o.snapshotPath, "--frames", std::to_string(o.frames), "--size",
                      std::to_string(o.width) + "x" + std::to_string(o.height)});
  }
  if (!o.heightText.empty()) {
    arguments.insert(arguments.end(), {"--height", o.heightText});
  }
  if (o.fullScreen) {
    arguments.push_back("--fullscreen");
  }
  if (o.calibrate) {
    arguments.push_back("--calibrate");
  }
  if (!o.measurementsPath.empty()) {
    arguments.insert(arguments.end(), {"--measurements", o.measurementsPath});
  }
  return arguments;
}

// Compares field by field every option that ToArguments writes, plus help and version.
bool Same(const Options& a, const Options& b) {
  return a.source == b.source && a.sceneFile == b.sceneFile && a.replayFolder == b.replayFolder &&
         a.loop == b.loop && a.recordFolder == b.recordFolder && a.tracking == b.tracking &&
         a.faceTracker == b.faceTracker && a.snapshotPath == b.snapshotPath &&
         a.frames == b.frames && a.width == b.width && a.height == b.height &&
         a.heightText == b.heightText && a.measurementsPath == b.measurementsPath &&
         a.fullScreen == b.fullScreen && a.calibrate == b.calibrate && a.showHelp == b.showHelp &&
         a.showVersion == b.showVersion;
}

void CheckOptions(const Options& o) {
  // A default-constructed Options gives the frames and size that must stay untouched when no
  // snapshot is asked for.
  const Options defaults;
  Require(o.frames >= 1 && o.frames <= 100000, "the picture count is from 1 to 100000");
  Require(o.width >= 1 && o.width <= 8192 && o.height >= 1 && o.height <= 8192,
          "the canvas sides are from 1 to 8192");
  // Comparing two booleans for equality states "exactly when": a scene source must have a file
  // name, and a file name needs a scene source.
  Require((o.source == Options::Source::kScene) == !o.sceneFile.empty(),
          "a scene file is given exactly when the frames come from a scene");
  Require((o.source == Options::Source::kReplay) == !o.replayFolder.empty(),
          "a recording folder is given exactly when the frames come from a recording");
  Require(!o.loop || o.source == Options::Source::kReplay, "only a recording loops");
  // The height answer must scan as a number with the program's own height scanner.
  Require(o.heightText.empty() ||
              heighttext::ScanHeight(o.heightText).kind == heighttext::ScanResult::Kind::kNumber,
          "a height answer is a number");
  Require(!o.snapshotPath.empty() || (o.frames == defaults.frames && o.width == defaults.width &&
                                      o.height == defaults.height),
          "pictures and size are set only for a snapshot");
  Require(o.snapshotPath.empty() || !o.fullScreen, "only a window is full screen");
  // Calibration excludes every output option, the height answer and full screen.
  Require(!o.calibrate || (o.snapshotPath.empty() && o.recordFolder.empty() &&
                           o.measurementsPath.empty() && o.heightText.empty() && !o.fullScreen),
          "a calibration only measures");
}

}  // namespace

// Splits the input, parses it, checks that exactly one of options and error results, checks the
// accepted options' invariants, then checks the round trip.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> arguments =
      SplitArguments(std::string_view(reinterpret_cast<const char*>(data), size));
  const entry::ParseResult result = entry::ParseCommandLine(arguments);
  // The inequality holds only when exactly one of the two is present.
  Require(result.options.has_value() != !result.error.empty(),
          "the command line gives options or an error message, never both, never neither");
  if (!result.options) {
    return 0;
  }
  CheckOptions(*result.options);
  // The rebuilt arguments must parse again and give equal options.
  const entry::ParseResult again = entry::ParseCommandLine(ToArguments(*result.options));
  Require(again.options.has_value() && Same(*again.options, *result.options),
          "accepted options written back as arguments parse to the same options");
  return 0;
}
