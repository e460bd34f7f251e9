// The program's command line: which frames to show (real sensor, built-in demo, a scene
// file, a recording), whether to record them, whether to run headless and write a snapshot, and
// where to log measurements.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/sim/Tracking.h"

namespace entry {

// The scene's ground truth, or the dlib tracker over the colour pictures.
enum class FaceTracker { kTruth, kDlib };

struct Options {
  enum class Source { kSensor, kDemo, kScene, kReplay };
  Source source = Source::kSensor;
  std::string sceneFile;
  // A recording folder to replay, and whether to start it again at its end.
  std::string replayFolder;
  bool loop = false;
  // A folder receiving what the sensor delivers, as a recording; empty: none.
  std::string recordFolder;
  // Where a simulated scene's player indices and skeletons come from.
  sim::Tracking tracking = sim::Tracking::kTruth;
  // Where a simulated scene's faces come from.
  FaceTracker faceTracker = FaceTracker::kTruth;

  // Headless run writing the picture after `frames` pictures to this PNG; empty: a window.
  std::string snapshotPath;
  int frames = 150;
  int width = 1280;
  int height = 720;
  // The text typed into the height dialog; empty: a headless run confirms the proposal, a
  // window shows the dialog.
  std::string heightText;
  // A window run starts full screen (F11 toggles it either way).
  bool fullScreen = false;
  // Measure the installation height, pitch and roll from the frames, print them and end.
  bool calibrate = false;

  // Whether the operator's status line is drawn (--no-status hides it).
  bool showStatus = true;

  // CSV file receiving one row per drawn height readout; empty: none.
  std::string measurementsPath;

  bool showHelp = false;
  bool showVersion = false;
};

struct ParseResult {
  std::optional<Options> options;
  std::string error;  // set when options is empty
};

// Parses the arguments after the program name. An option that takes a value accepts it as
// the next argument or after "=" ("--frames=10").
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// The text of --help.
std::string UsageText();

}  // namespace entry
